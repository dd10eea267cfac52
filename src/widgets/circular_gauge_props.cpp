// Setters of the gauge's colours, texts, ticks and window settings.
#include "widgets/circular_gauge.h"

// Repaints in any mode, since the start colour also paints the plain arc without Fade or Gradient.
// The resolved copy must be renewed first because the drawing reads that one.
void CircularGauge::SetStartColor(ColorValue c)
{
    st_.StartColor = c;
    start_resolved_ = translate_color(c);
    Repaint();
    announce("StartColor");
}

void CircularGauge::SetMidColor(ColorValue c)
{
    st_.MidColor = c;
    mid_resolved_ = translate_color(c);
    // The middle colour counts only in a three-colour blend, and a blend only with Fade or
    // Gradient.
    if (st_.Tricolor && (st_.Fade || st_.Gradient))
        Repaint();
    announce("MidColor");
}

void CircularGauge::SetEndColor(ColorValue c)
{
    st_.EndColor = c;
    end_resolved_ = translate_color(c);
    if (st_.Gradient || st_.Fade)
        Repaint();
    announce("EndColor");
}

void CircularGauge::SetBorderColor(ColorValue c)
{
    st_.BorderColor = c;
    if (st_.ShowBorder)
        Repaint();
    announce("BorderColor");
}

void CircularGauge::SetCircleColor(ColorValue c)
{
    st_.CircleColor = c;
    if (st_.ShowCircle)
        Repaint();
    announce("CircleColor");
}

void CircularGauge::SetNeedleColor(ColorValue c)
{
    st_.NeedleColor = c;
    if (st_.ShowNeedle)
        Repaint();
    announce("NeedleColor");
}

void CircularGauge::SetTextColor(ColorValue c)
{
    st_.TextColor = c;
    if (st_.ShowValue)
        Repaint();
    announce("TextColor");
}

void CircularGauge::SetTextShadowColor(ColorValue c)
{
    st_.TextShadowColor = c;
    if (st_.ShowValue && st_.TextShadow)
        Repaint();
    announce("TextShadowColor");
}

void CircularGauge::SetTickColor(ColorValue c)
{
    st_.TickColor = c;
    if (st_.TickStyle != 0)
        Repaint();
    announce("TickColor");
}

void CircularGauge::SetTextOffsetX(int v)
{
    st_.TextOffsetX = v;
    if (st_.ShowValue)
        Repaint();
    announce("TextOffsetX");
}

void CircularGauge::SetTextOffsetY(int v)
{
    st_.TextOffsetY = v;
    if (st_.ShowValue)
        Repaint();
    announce("TextOffsetY");
}

void CircularGauge::SetTextShadowXOffset(int v)
{
    st_.TextShadowXOffset = v;
    if (st_.ShowValue && st_.TextShadow)
        Repaint();
    announce("TextShadowXOffset");
}

void CircularGauge::SetTextShadowYOffset(int v)
{
    st_.TextShadowYOffset = v;
    if (st_.ShowValue && st_.TextShadow)
        Repaint();
    announce("TextShadowYOffset");
}

void CircularGauge::SetTickFrequency(float v)
{
    // In value units, not degrees: 25 in a range of 0..100 on a full circle gives steps of 90
    // degrees. Zero draws no ticks.
    st_.TickFrequency = v;
    if (st_.TickStyle != 0)
        Repaint();
    announce("TickFrequency");
}

void CircularGauge::SetTickPosition(int v)
{
    st_.TickPosition = v;
    // Position, size and style of the ticks all go into calc_geometry, so the radius is worked out
    // again before the redraw.
    if (st_.AutoSize)
        apply_geometry();
    if (st_.TickStyle != 0)
        Repaint();
    announce("TickPosition");
}

void CircularGauge::SetTickSize(int v)
{
    st_.TickSize = v;
    if (st_.AutoSize)
        apply_geometry();
    if (st_.TickStyle != 0)
        Repaint();
    announce("TickSize");
}

void CircularGauge::SetTickStyle(int v)
{
    st_.TickStyle = v;
    if (st_.AutoSize)
        apply_geometry();
    // Repaints for style 0 too, as the ticks drawn before must disappear.
    Repaint();
    announce("TickStyle");
}

void CircularGauge::SetTickWidth(int v)
{
    st_.TickWidth = v < 1 ? 1 : v;
    if (st_.TickStyle != 0)
        Repaint();
    announce("TickWidth");
}

void CircularGauge::SetGaugeFont(const QFont& f)
{
    // Repaint measures and draws the value with font(), so the widget's font has to be set first.
    setFont(f);
    Repaint();
    announce("Font");
}

void CircularGauge::SetBackColor(ColorValue c)
{
    back_color_ = c;
    // Under AutoMask the mask colour follows the background, and must do so before Repaint, which
    // cuts the shape from the new drawing.
    if (st_.AutoMask)
        mask_color_ = c;
    Repaint();
    announce("BackColor");
}

void CircularGauge::SetMaskColor(ColorValue c)
{
    mask_color_ = c;
    // Only the window's shape depends on this colour, so the kept image needs no redraw.
    apply_window_mask();
    announce("MaskColor");
}

void CircularGauge::SetInset(bool on)
{
    // Inset() reads the frame shape back; no separate flag is kept.
    setFrameStyle(on ? (QFrame::Panel | QFrame::Sunken) : QFrame::NoFrame);
    setLineWidth(1);
    announce("Inset");
}

void CircularGauge::SetUseMask(bool on)
{
    // AutoMask holds the mask on: passing false has no effect on it until AutoMask is off.
    transparent_ = on || st_.AutoMask;
    apply_window_mask();
    announce("UseMask");
}

void CircularGauge::SetPicture(const QPixmap& p)
{
    picture_ = p;
    // compose_mask skips a null picture and would leave the old stretched copy, which Repaint
    // would go on drawing, so it is dropped here.
    if (picture_.isNull())
        back_stretched_ = QImage();
    else
        compose_mask();
    Repaint();
    announce("Picture");
}

void CircularGauge::SetMaskPicture(const QPixmap& p)
{
    mask_picture_ = p;
    if (mask_picture_.isNull())
        mask_stretched_ = QImage();
    else
        compose_mask();
    // Needed after the mask picture is removed: with AutoMask off, the null image makes this clear
    // the window's shape.
    apply_window_mask();
    Repaint();
    announce("MaskPicture");
}
