/*
 * Paints the program's pictures in code; only the program icon comes from an SVG resource. Some
 * functions return pixmaps of a set size, while the tool bar and program icons hand a drawing
 * routine to widgets::painted_icon, which supplies painter and rectangle. ItemIcons is the one
 * with state: its constructor prepares the digit outlines that each later call draws.
 */
#include "shell/icons.h"

#include "widgets/painted_icon.h"

#include <QGlyphRun>
#include <QGuiApplication>
#include <QImageReader>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QRadialGradient>
#include <QTextLayout>

#include <cmath>

// The icon lives in the core library's resources, which a static library
// registers only when asked (outside any namespace, as Qt wants).
static void load_program_icon_resource() { Q_INIT_RESOURCE(program_icon); }

namespace icons {

namespace {

// A new QPixmap has undefined contents, so it is cleared before anything is drawn on it.
QPixmap blank(int w, int h)
{
    QPixmap p(w, h);
    p.fill(Qt::transparent);
    return p;
}

void meter(QPainter& g, QRectF r, QColor c)
{
    g.setPen(QPen(c.darker(160), 1.5));
    g.setBrush(c);
    g.drawRoundedRect(r, 3, 3);
    g.setPen(QPen(Qt::white, 1.5));
    // The needle turns on a point a fifth of the height above the bottom edge. For the 26 x 22 box
    // at (2, 4) that is (15, 21.6), with the needle's tip at (20.2, 11.7).
    const QPointF ctr(r.center().x(), r.bottom() - r.height() * 0.2);
    // Qt counts arc angles in sixteenths of a degree: this one starts at 30 degrees and sweeps
    // 120, arching over the pivot.
    g.drawArc(QRectF(ctr.x() - r.width() * 0.35, ctr.y() - r.width() * 0.35, r.width() * 0.7,
                     r.width() * 0.7), 30 * 16, 120 * 16);
    g.drawLine(ctr, QPointF(ctr.x() + r.width() * 0.2, ctr.y() - r.height() * 0.45));
}

}  // namespace

QList<QPixmap> group_icons()
{
    QList<QPixmap> out;
    for (int i = 0; i < 3; ++i) {
        QPixmap p = blank(32, 32);
        QPainter g(&p);
        g.setRenderHint(QPainter::Antialiasing);
        if (i == 0) {
            meter(g, QRectF(2, 4, 26, 22), QColor(40, 110, 190));
        } else if (i == 1) {  // a wave on a screen
            g.setPen(QPen(QColor(30, 90, 40), 1.5));
            g.setBrush(QColor(60, 160, 80));
            g.drawRoundedRect(QRectF(2, 4, 26, 22), 3, 3);
            QPainterPath wave;
            wave.moveTo(5, 15);
            // Control points at y = 3 and y = 27 pull the curve above and then below the middle
            // line at 15.
            wave.cubicTo(10, 3, 14, 27, 19, 15);
            wave.cubicTo(22, 8, 25, 12, 26, 15);
            g.setPen(QPen(Qt::white, 2));
            g.setBrush(Qt::NoBrush);
            g.drawPath(wave);
        } else {  // a report sheet
            g.setPen(QPen(QColor(120, 90, 20), 1.5));
            g.setBrush(QColor(250, 240, 200));
            g.drawRect(QRectF(6, 2, 19, 25));
            // Gives text lines at y = 8, 12, 16 and 20.
            for (int y = 8; y < 24; y += 4)
                g.drawLine(QPointF(9, y), QPointF(22, y));
        }
        // Painting ends before the pixmap is copied into the list, so the copy shares finished
        // data with no painter active on it.
        g.end();
        out << p;
    }
    return out;
}

ItemIcons::ItemIcons()
{
    // The digit is the application font's outline, scaled into the disc
    // and thickened a little: the font is loaded already, where a small
    // bold one would cost a font of its own at start-up. The outlines are
    // taken here, at once: one taken later, once the window has shown its
    // text, can come out a little apart. They are taken as one run: the
    // font sets itself up at its design size for each outline taken.
    QString run;
    for (int i = 0; i < item_icon_count; ++i)
        run += QString::number(i + 1);
    QPainterPath outline;
    outline.addText(0, 0, QGuiApplication::font(), run);
    // Lays out the same string in the same font to learn where each glyph's pen position lies; the
    // path alone does not tell which contour belongs to which digit.
    QTextLayout layout(run, QGuiApplication::font());
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    const QList<QGlyphRun> glyphs = layout.glyphRuns();
    // More than one glyph run leaves the list empty, which leads to the fallback below.
    const QList<QPointF> pen = glyphs.size() == 1 ? glyphs[0].positions() : QList<QPointF>();
    digits_ = QList<QPainterPath>(item_icon_count);
    if (pen.size() != item_icon_count) {  // not one glyph a digit: one outline each
        for (int i = 0; i < item_icon_count; ++i)
            digits_[i].addText(0, 0, QGuiApplication::font(), QString::number(i + 1));
        return;
    }
    // Each closed part of the run goes to the digit whose advance holds its middle.
    auto add_part = [&](const QPainterPath& part) {
        // Walks back from the last digit to the first pen position not right of the middle. With
        // pens at 0, 10 and 20 and a middle of 14, it stops at index 1, and the part moves left by
        // 10 to start at its own origin. A hole, as in a 4 or 6, has its middle within the same
        // advance and so joins its digit.
        const double mid = part.boundingRect().center().x();
        int i = item_icon_count - 1;
        while (i > 0 && mid < pen[i].x())
            --i;
        digits_[i].addPath(part.translated(-pen[i].x(), 0));
    };
    QPainterPath part;
    for (int e = 0; e < outline.elementCount(); ++e) {
        const QPainterPath::Element el = outline.elementAt(e);
        // A move-to begins a new contour, so the one collected so far is complete and is handed
        // over first.
        if (el.isMoveTo()) {
            if (!part.isEmpty())
                add_part(part);
            part = QPainterPath();
            part.moveTo(el);
        } else if (el.isLineTo()) {
            part.lineTo(el);
        } else if (el.isCurveTo() && e + 2 < outline.elementCount()) {
            // QPainterPath stores a cubic curve as three elements: the first control point, then
            // the second and the end point as data. The two extra ones are skipped here.
            part.cubicTo(el, outline.elementAt(e + 1), outline.elementAt(e + 2));
            e += 2;
        }
    }
    // The last contour has no move-to after it and is handed over separately.
    if (!part.isEmpty())
        add_part(part);
    // New paths start with Qt's default fill rule; taking over the outline's keeps the holes in
    // the digits as the font draws them.
    for (QPainterPath& d : digits_)
        d.setFillRule(outline.fillRule());
}

QPixmap ItemIcons::operator()(int index) const
{
    const QColor colours[item_icon_count] = {QColor(40, 110, 190), QColor(200, 120, 30),
                                             QColor(60, 160, 80), QColor(160, 60, 160),
                                             QColor(200, 50, 50), QColor(60, 140, 160)};
    QPixmap p = blank(16, 16);
    // An index out of range gives an empty transparent picture of the usual size. Valid ones count
    // from 0 and show index + 1.
    if (index < 0 || index >= digits_.size())
        return p;
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(QPen(colours[index].darker(150), 1));
    g.setBrush(colours[index]);
    g.drawEllipse(QRectF(1.5, 1.5, 13, 13));
    const QPainterPath& digit = digits_[index];
    const QRectF box = digit.boundingRect();
    if (!box.isEmpty()) {
        // Scales the digit to 8 pixels high: a box 10 units high gives k = 0.8. The translation
        // puts the middle of the box on (8, 8), the disc's centre, whatever the outline's offset
        // from its baseline. An empty box is skipped, since its height would be the divisor.
        const double k = 8.0 / box.height();
        g.translate(8 - box.center().x() * k, 8 - box.center().y() * k);
        g.scale(k, k);
        // The pen is scaled along with the path, so dividing by k keeps the stroke 0.9 pixels
        // wide.
        g.setPen(QPen(Qt::white, 0.9 / k));
        g.setBrush(Qt::white);
        g.drawPath(digit);
    }
    return p;
}

QPixmap desk(int w, int h)
{
    // At least one pixel each way, as a QPixmap without area cannot be painted on.
    QPixmap p(qMax(w, 1), qMax(h, 1));
    QPainter g(&p);
    QLinearGradient bg(0, 0, 0, p.height());
    bg.setColorAt(0, QColor(28, 58, 102));
    bg.setColorAt(1, QColor(12, 26, 52));
    g.fillRect(p.rect(), bg);
    g.setRenderHint(QPainter::Antialiasing);
    // three phase waves across the desk
    const QColor phase[3] = {QColor(230, 200, 40, 90), QColor(60, 200, 90, 90), QColor(220, 60, 60, 90)};
    for (int k = 0; k < 3; ++k) {
        QPainterPath path;
        for (int x = 0; x <= p.width(); x += 4) {
            // Two full periods across the width, with each wave shifted by 2.0944, a third of a
            // turn. At a height of 500 the curves swing 60 pixels either side of y = 360.
            const double y = p.height() * 0.72 + p.height() * 0.12
                             * std::sin((x / double(qMax(p.width(), 1))) * 6.2832 * 2 + k * 2.0944);
            if (x == 0)
                path.moveTo(x, y);
            else
                path.lineTo(x, y);
        }
        g.setPen(QPen(phase[k], 3));
        g.drawPath(path);
    }
    return p;
}

QPixmap alarm_switch(int index)
{
    QPixmap p = blank(24, 24);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    // Even indexes are the on state: 0 and 1 are the speaker on and off, 2 and 3 the lamp on and
    // off. The off pictures get the red stroke at the end.
    const bool on = index % 2 == 0;
    if (index < 2) {  // a speaker
        g.setPen(QPen(Qt::black, 1));
        g.setBrush(on ? QColor(40, 150, 60) : QColor(150, 150, 150));
        g.drawPolygon(QPolygonF({QPointF(3, 9), QPointF(8, 9), QPointF(14, 4), QPointF(14, 20),
                                 QPointF(8, 15), QPointF(3, 15)}));
        g.setBrush(Qt::NoBrush);
        if (on) {
            // Both arcs run from -60 to +60 degrees, opening to the right of the speaker as sound
            // waves.
            g.drawArc(QRectF(12, 7, 6, 10), -60 * 16, 120 * 16);
            g.drawArc(QRectF(12, 4, 10, 16), -60 * 16, 120 * 16);
        }
    } else {  // a lamp
        QRadialGradient rg(12, 10, 9);
        rg.setColorAt(0, on ? QColor(255, 240, 120) : QColor(220, 220, 220));
        rg.setColorAt(1, on ? QColor(230, 140, 0) : QColor(120, 120, 120));
        g.setPen(QPen(Qt::black, 1));
        g.setBrush(rg);
        g.drawEllipse(QRectF(4, 2, 16, 16));
        g.setBrush(QColor(90, 90, 90));
        g.drawRect(QRectF(8, 18, 8, 4));
    }
    if (!on) {
        g.setPen(QPen(QColor(200, 0, 0), 2));
        g.drawLine(QPointF(3, 21), QPointF(21, 3));
    }
    return p;
}

// Index 0 has the knob on the left of a blue track, any other index on the right of an orange one.
QPixmap mode_switch(int index)
{
    QPixmap p = blank(32, 24);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(QPen(Qt::black, 1));
    g.setBrush(index == 0 ? QColor(40, 120, 200) : QColor(200, 130, 30));
    g.drawRoundedRect(QRectF(1, 4, 30, 16), 8, 8);
    g.setBrush(Qt::white);
    g.drawEllipse(QRectF(index == 0 ? 3 : 15, 6, 12, 12));
    return p;
}

QPixmap login_face()
{
    QPixmap p(492, 223);
    p.fill(QColor(255, 0, 0));  // everything outside the rounded face is cut away
    QPainter g(&p);
    // Without antialiasing no edge pixel mixes the red with the face, so the red stays one exact
    // colour right up to the outline.
    g.setRenderHint(QPainter::Antialiasing, false);
    QLinearGradient bg(0, 0, 0, 223);
    bg.setColorAt(0, QColor(214, 226, 242));
    bg.setColorAt(1, QColor(168, 190, 222));
    QPainterPath face;
    face.addRoundedRect(QRectF(1, 1, 490, 221), 18, 18);
    g.fillPath(face, bg);
    QLinearGradient title(0, 0, 0, 36);
    title.setColorAt(0, QColor(52, 92, 160));
    title.setColorAt(1, QColor(28, 60, 120));
    // The clip rounds the title band's upper corners to the face. It is lifted before the border
    // is drawn so that the stroke keeps its full width.
    g.setClipPath(face);
    g.fillRect(QRect(0, 0, 492, 36), title);
    g.setClipping(false);
    g.setPen(QPen(QColor(28, 60, 120), 1));
    g.setBrush(Qt::NoBrush);
    g.drawPath(face);
    return p;
}

namespace {

// The tool bar pictures are drawn on a 24 x 24 grid, scaled to the size shown.
void on_grid(QPainter& g, const QRectF& r)
{
    // Move first, then scale: the offset is in the target's units and must not be multiplied. In a
    // 48 x 48 rectangle the scale is 2, so grid point (12, 12) falls 24 units from its corner.
    g.translate(r.topLeft());
    g.scale(r.width() / 24.0, r.height() / 24.0);
}

const QColor k_ink(40, 40, 40);

void sliders(QPainter& g)  // the meter's parameters
{
    const double knobs[3] = {7, 15, 10};
    for (int i = 0; i < 3; ++i) {
        // The rails lie at y = 5.5, 12 and 18.5, each knob centred on its own.
        const double y = 5.5 + i * 6.5;
        g.setPen(QPen(QColor(90, 90, 90), 2, Qt::SolidLine, Qt::RoundCap));
        g.drawLine(QPointF(3, y), QPointF(21, y));
        g.setPen(QPen(k_ink, 1));
        g.setBrush(QColor(40, 110, 190));
        g.drawRoundedRect(QRectF(knobs[i] - 2.5, y - 3.5, 5, 7), 1.5, 1.5);
    }
}

void floppy(QPainter& g)  // save
{
    g.setPen(QPen(QColor(20, 60, 120), 1));
    g.setBrush(QColor(40, 110, 190));
    QPainterPath body;
    body.moveTo(3, 3);
    body.lineTo(18, 3);
    // This step from (18, 3) to (21, 6) cuts off the corner. The parts painted afterwards lie on
    // top of the body.
    body.lineTo(21, 6);
    body.lineTo(21, 21);
    body.lineTo(3, 21);
    body.closeSubpath();
    g.drawPath(body);
    g.setBrush(Qt::white);
    g.drawRect(QRectF(6, 3.5, 11, 7));
    g.setBrush(QColor(20, 60, 120));
    g.drawRect(QRectF(13, 4.5, 2.5, 5));
    g.setBrush(QColor(220, 220, 220));
    g.drawRect(QRectF(6, 14, 12, 7));
}

void magnifier(QPainter& g)  // look up the records
{
    // The handle is drawn first so that the lens covers its rounded inner end.
    g.setPen(QPen(QColor(120, 90, 20), 4, Qt::SolidLine, Qt::RoundCap));
    g.drawLine(QPointF(14.5, 14.5), QPointF(21, 21));
    g.setPen(QPen(k_ink, 2));
    g.setBrush(QColor(200, 225, 250));
    g.drawEllipse(QPointF(9.5, 9.5), 6.5, 6.5);
    g.setPen(QPen(Qt::white, 1.5, Qt::SolidLine, Qt::RoundCap));
    g.drawArc(QRectF(5.5, 5.5, 8, 8), 100 * 16, 70 * 16);
}

void sheet(QPainter& g, const QRectF& r, QColor fill)
{
    // Leaves its pen and brush set on the painter, so callers choose their own again before
    // drawing on.
    g.setPen(QPen(k_ink, 1));
    g.setBrush(fill);
    g.drawRect(r);
}

void export_sheet(QPainter& g)  // a sheet with an arrow out of it
{
    sheet(g, QRectF(2.5, 2.5, 13, 18), Qt::white);
    g.setPen(QPen(QColor(60, 160, 80), 1));
    for (double y = 6.5; y < 19; y += 3)
        g.drawLine(QPointF(4.5, y), QPointF(13.5, y));
    g.drawLine(QPointF(8.5, 4.5), QPointF(8.5, 18.5));
    g.setPen(QPen(QColor(160, 80, 0), 1));
    g.setBrush(QColor(230, 130, 20));
    // Drawn last, as the arrow crosses the sheet's right edge at 15.5.
    g.drawPolygon(QPolygonF({QPointF(10, 11), QPointF(16, 11), QPointF(16, 7.5), QPointF(22.5, 13.5),
                             QPointF(16, 19.5), QPointF(16, 16), QPointF(10, 16)}));
}

void report(QPainter& g)  // a report page with a bar chart
{
    sheet(g, QRectF(3.5, 2.5, 17, 19), QColor(250, 240, 200));
    const QColor bars[3] = {QColor(40, 110, 190), QColor(60, 160, 80), QColor(200, 50, 50)};
    const double heights[3] = {7, 12, 9};
    g.setPen(Qt::NoPen);
    for (int i = 0; i < 3; ++i) {
        g.setBrush(bars[i]);
        // Bars stand on the line y = 18.5, so the top is that less the height: a height of 7
        // starts at 11.5.
        g.drawRect(QRectF(6 + i * 4.5, 18.5 - heights[i], 3, heights[i]));
    }
    g.setPen(QPen(k_ink, 1));
    g.drawLine(QPointF(5.5, 18.5), QPointF(18.5, 18.5));
}

void printer(QPainter& g)
{
    // Painted back to front: the feed sheet, the body over its lower edge, then the printed sheet
    // over the body.
    sheet(g, QRectF(6.5, 2.5, 11, 7), Qt::white);
    g.setPen(QPen(k_ink, 1));
    g.setBrush(QColor(150, 150, 150));
    g.drawRoundedRect(QRectF(2.5, 8.5, 19, 9), 2, 2);
    g.setBrush(QColor(60, 160, 80));
    g.drawEllipse(QPointF(18, 11.5), 1, 1);
    sheet(g, QRectF(6.5, 14.5, 11, 7), Qt::white);
    g.setPen(QPen(QColor(120, 120, 120), 1));
    g.drawLine(QPointF(8.5, 17.5), QPointF(15.5, 17.5));
}

}  // namespace

// Maps a tool bar button number to its drawing routine. Numbers not listed get a null icon.
QIcon toolbar_icon(int button)
{
    void (*draw)(QPainter&) = nullptr;
    switch (button) {
    case 1: draw = sliders; break;
    case 4: draw = floppy; break;
    case 6: draw = magnifier; break;
    case 8: draw = export_sheet; break;
    case 10: draw = report; break;
    case 12: draw = printer; break;
    default: return {};
    }
    // The routine is captured by value because the icon may paint long after this function has
    // returned.
    return widgets::painted_icon([draw](QPainter& g, const QRectF& r) {
        on_grid(g, r);
        draw(g);
    });
}

QIcon program_icon()
{
    // Has to run before the ":/icons" path is read, otherwise the picture would not be found in a
    // statically linked program.
    load_program_icon_resource();
    // Drawn from its picture when the window system first asks for a size,
    // through Qt's SVG plug-in: the SVG library loads only then.
    return widgets::painted_icon([](QPainter& g, const QRectF& r) {
        QImageReader reader(QStringLiteral(":/icons/gentest.svg"), "svg");
        // Set before read(), so the vector picture is rendered at the requested size and not
        // enlarged from a smaller image.
        reader.setScaledSize(r.size().toSize());
        g.drawImage(r.topLeft(), reader.read());
    });
}

}  // namespace icons
