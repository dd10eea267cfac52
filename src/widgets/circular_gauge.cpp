/*
 * Keeps the gauge's settings in st_ and turns changes to them into a redraw of image_, which
 * paintEvent merely copies to the screen. A setter stores its value, adjusted where a range
 * applies, refreshes what depends on it, calls Repaint if the picture can change, and announces
 * the property last, so listeners read the finished state. A resize works in the same direction:
 * geometry first, then stretched pictures, then Repaint. The window shape comes from mask_color_
 * and either the drawn image or the mask picture.
 */
#include "widgets/circular_gauge.h"

#include <QBitmap>
#include <QPainter>
#include <QRegion>

CircularGauge::CircularGauge(QWidget* parent) : QFrame(parent)
{
    setFrameShape(QFrame::NoFrame);
    RecheckColors();
    compose_mask();
}

GaugeColors CircularGauge::colors() const
{
    return {start_resolved_, mid_resolved_, end_resolved_, st_.Tricolor};
}

QColor CircularGauge::colorAt(float f) const { return to_qcolor(color_at(colors(), f)); }

// The drawing reads these resolved copies, not the colours in st_. Nothing is redrawn here, so a
// caller that wants to see new colours follows with Repaint.
void CircularGauge::RecheckColors()
{
    start_resolved_ = translate_color(st_.StartColor);
    mid_resolved_ = translate_color(st_.MidColor);
    end_resolved_ = translate_color(st_.EndColor);
}

// Overwrites the centre and radius in st_ without a redraw or an announcement. Callers test
// AutoSize first and repaint afterwards.
void CircularGauge::apply_geometry()
{
    const QSize client = contentsRect().size();
    const GaugeGeometry g = calc_geometry(client.width(), client.height(), width(), height(),
                                          st_.BorderWidth, st_.TickStyle, st_.TickPosition,
                                          st_.TickSize);
    st_.XCenter = g.x_center;
    st_.YCenter = g.y_center;
    st_.Radius = g.radius;
}

void CircularGauge::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    if (st_.AutoSize)
        apply_geometry();
    // The stretched copies have the old size, so they are rebuilt before Repaint draws with them.
    if (!picture_.isNull() || !mask_picture_.isNull())
        compose_mask();
    Repaint();
}

void CircularGauge::paintEvent(QPaintEvent* event)
{
    {
        // The inner block ends this painter before QFrame opens its own: a widget takes one active
        // painter at a time.
        QPainter p(this);
        p.fillRect(rect(), to_qcolor(back_color_));
        p.drawImage(contentsRect().topLeft(), image_);
    }
    QFrame::paintEvent(event);
}

void CircularGauge::AutoSizeToPicture()
{
    if (picture_.isNull())
        return;
    // The frame takes room on both sides: with a frame 1 pixel wide, a 100 x 80 picture needs a
    // widget of 102 x 82.
    const int frame = Inset() ? 2 * frameWidth() : 0;
    resize(picture_.width() + frame, picture_.height() + frame);
}

void CircularGauge::compose_mask()
{
    // At least 1 x 1, as scaling to an empty size would give a null image.
    const QSize client = contentsRect().size().expandedTo(QSize(1, 1));
    // Halftone-like stretching: the picture is smoothed, not just sampled.
    if (!picture_.isNull())
        back_stretched_ = picture_.toImage().scaled(client, Qt::IgnoreAspectRatio,
                                                    Qt::SmoothTransformation);
    if (!mask_picture_.isNull())
        mask_stretched_ = mask_picture_.toImage().scaled(client, Qt::IgnoreAspectRatio,
                                                         Qt::SmoothTransformation);
    apply_window_mask();
}

void CircularGauge::apply_window_mask()
{
    // With AutoMask the gauge's own drawing gives the shape, so image_ must be finished before
    // this runs.
    const QImage& src = st_.AutoMask ? image_ : mask_stretched_;
    if (!transparent_ || src.isNull()) {
        clearMask();
        return;
    }
    // RGB32 makes the pixels opaque, as rgb() is, so the comparison of whole pixel values depends
    // on colour alone.
    const QImage m = src.convertToFormat(QImage::Format_RGB32)
                         .createMaskFromColor(to_qcolor(mask_color_).rgb(), Qt::MaskOutColor);
    QRegion shown(QBitmap::fromImage(m));
    // The image starts at the contents' corner but setMask counts from the widget's. The frame
    // lies outside the contents and is added back, or it would be cut off.
    shown.translate(contentsRect().topLeft());
    if (Inset())
        shown += QRegion(rect()).subtracted(QRegion(contentsRect()));
    setMask(shown);
}

// ---- setters: store, normalise, announce, redraw where the picture changes

void CircularGauge::SetValue(int v)
{
    st_.Value = v < st_.Min ? st_.Min : (v > st_.Max ? st_.Max : v);
    Repaint();
    announce("Value");
}

void CircularGauge::SetMin(int v)
{
    st_.Min = v < 0 ? 0 : v;
    Repaint();
    announce("Min");
}

void CircularGauge::SetMax(int v)
{
    st_.Max = v;
    Repaint();
    announce("Max");
}

void CircularGauge::SetOffsetAngle(int v)
{
    // Wraps into 0..359: -90 becomes 270 and 360 becomes 0.
    while (v < 0)
        v += 360;
    while (v >= 360)
        v -= 360;
    st_.OffsetAngle = v;
    Repaint();
    announce("OffsetAngle");
}

void CircularGauge::SetSpan(int v)
{
    while (v < 0)
        v += 360;
    // Unlike the offset, 360 stays, as it means the full circle. The minimum applies after
    // wrapping: 370 becomes 10 and then 45.
    while (v > 360)
        v -= 360;
    st_.Span = v < 45 ? 45 : v;
    Repaint();
    announce("Span");
}

void CircularGauge::SetBorderWidth(int v)
{
    if (v < 1)
        v = 1;
    // A radius of 1 or less leaves no valid width below it: keep 1 then.
    if (v >= st_.Radius)
        v = std::max(1, st_.Radius - 1);
    st_.BorderWidth = v;
    if (st_.AutoSize)
        apply_geometry();
    if (st_.ShowBorder)
        Repaint();
    announce("BorderWidth");
}

// With AutoSize on, the next apply_geometry replaces a radius or centre set by hand.
void CircularGauge::SetRadius(int v) { st_.Radius = v; Repaint(); announce("Radius"); }
void CircularGauge::SetXCenter(int v) { st_.XCenter = v; Repaint(); announce("XCenter"); }
void CircularGauge::SetYCenter(int v) { st_.YCenter = v; Repaint(); announce("YCenter"); }

void CircularGauge::SetAutoSize(bool on)
{
    st_.AutoSize = on;
    if (on) {
        apply_geometry();
        Repaint();
    }
    announce("AutoSize");
}

void CircularGauge::SetAutoMask(bool on)
{
    st_.AutoMask = on;
    if (on) {
        mask_color_ = back_color_;
        transparent_ = true;
    }
    Repaint();
    announce("AutoMask");
}

void CircularGauge::SetShowArc(bool on)
{
    st_.ShowArc = on;
    // Arc and needle are not both left off: hiding one shows the other. The nested call passes
    // true, so it goes no deeper; it also repaints and announces its own property first.
    if (on)
        Repaint();
    else
        SetShowNeedle(true);
    announce("ShowArc");
}

void CircularGauge::SetShowNeedle(bool on)
{
    st_.ShowNeedle = on;
    if (on)
        Repaint();
    else
        SetShowArc(true);
    announce("ShowNeedle");
}

void CircularGauge::SetShowValue(bool on) { st_.ShowValue = on; Repaint(); announce("ShowValue"); }

void CircularGauge::SetShowValueAsPercent(bool on)
{
    st_.ShowValueAsPercent = on;
    if (on)
        st_.ShowValue = true;
    if (st_.ShowValue)
        Repaint();
    announce("ShowValueAsPercent");
}

void CircularGauge::SetShowBorder(bool on) { st_.ShowBorder = on; Repaint(); announce("Border"); }
void CircularGauge::SetShowCircle(bool on) { st_.ShowCircle = on; Repaint(); announce("ShowCircle"); }

void CircularGauge::SetShowZeroLine(bool on)
{
    st_.ShowZeroLine = on;
    // The zero line is the arc's single radial at angle 0, which matters only while the value
    // stands at Min.
    if (st_.Value == st_.Min)
        Repaint();
    announce("ShowZeroLine");
}

void CircularGauge::SetClockwise(bool on) { st_.Clockwise = on; Repaint(); announce("Clockwise"); }
void CircularGauge::SetFade(bool on) { st_.Fade = on; Repaint(); announce("Fade"); }
void CircularGauge::SetGradient(bool on) { st_.Gradient = on; Repaint(); announce("Gradient"); }

void CircularGauge::SetTricolor(bool on)
{
    st_.Tricolor = on;
    // The middle colour reaches the picture only through color_at, which the drawing uses for Fade
    // and Gradient.
    if (st_.Fade || st_.Gradient)
        Repaint();
    announce("Tricolor");
}

void CircularGauge::SetTextShadow(bool on)
{
    st_.TextShadow = on;
    if (st_.ShowValue)
        Repaint();
    announce("TextShadow");
}
