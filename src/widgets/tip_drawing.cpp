/*
 * Measures, places and paints a tip, either a plain box or a balloon with a stem. tip_body_size
 * gives the body that place_tip needs; place_tip picks the side of the pointer, and render_tip
 * paints an image of the resulting window with the outline of tip_region. The offsets carry the
 * stem between them: a positive v_offset puts it on top, a negative one at the bottom, and the
 * sign of h_offset chooses the left or right end.
 */
#include "widgets/tip_drawing.h"

#include <QFontMetrics>
#include <QPainter>

QSize text_extent(const QFont& font, const QString& text, bool bold)
{
    // A tip without text thus adds no height to the body.
    if (text.isEmpty())
        return {0, 0};
    QFont f = font;
    f.setBold(bold);
    // No wrapping is asked for, so the empty rectangle sets no limit and lines break only where
    // the text has line breaks.
    const QRect r = QFontMetrics(f).boundingRect(QRect(0, 0, 0, 0), Qt::AlignLeft | Qt::TextExpandTabs, text);
    return {r.width(), r.height()};
}

QSize tip_body_size(const TipLooks& looks, TipContent& content)
{
    // Changes the caller's content: an empty title becomes a blank, which still measures as a
    // line.
    if (content.title.isEmpty())
        content.title = QStringLiteral(" ");
    int w = 0, h = 0;
    const QSize t = text_extent(looks.font, content.title, true);
    h += t.height();
    w = std::max(w, t.width());
    if (!content.icon.isNull()) {
        // The icon adds to both width and height. A title of 80 by 16, an icon of 16 and a text of
        // 100 by 32 give 121 by 64, and with the margins below 141 by 77.
        w += 25 + looks.icon_size;
        h += looks.icon_size;
    }
    const QSize x = text_extent(looks.font, content.text, false);
    h += x.height();
    w = std::max(w, x.width());
    const bool titled = !content.title.trimmed().isEmpty();
    return {w + 20, titled ? h + 13 : h};
}

TipPlacement place_tip(QPoint pointer, QSize body, QSize screen, bool balloon)
{
    const int px = pointer.x(), py = pointer.y(), W = body.width(), H = body.height();
    TipPlacement t;
    int x, y;
    // The tip goes to the right of the pointer unless it would pass the screen's edge: on a screen
    // 1000 wide, a body of 200 at x 900 starts at 700 instead.
    if (screen.width() < px + W) {
        x = px - W;
        t.h_offset = -17;
    } else {
        x = px + 1;
        t.h_offset = 17;
    }
    // Above is preferred wherever the body and 20 pixels more fit. For a body 80 high, a pointer
    // at y 100 gets the tip above; at 99 it goes below, provided the screen reaches that far.
    if (screen.height() < py + H || py - H - 20 >= 0) {
        y = py - H;
        t.v_offset = -17;
    } else {
        y = py + 1;
        t.v_offset = 17;
    }
    if (!balloon)
        t.h_offset = t.v_offset = 0;
    // Moves the window sideways so that the stem, which sits about 18 pixels in from its end,
    // meets the pointer: at x 900 with the tip to the right the window starts at 884 and the
    // stem's tip is at 902. The height takes in the 17 rows of the stem.
    t.window = QRect(x - t.h_offset, y + t.v_offset, W, H + std::abs(t.v_offset));
    return t;
}

namespace {

void cut(QRegion& r, int x1, int y, int x2) // columns x1..x2 of row y
{
    // In a narrow window some ranges come out reversed; they cut nothing.
    if (x2 >= x1)
        r -= QRegion(x1, y, x2 - x1 + 1, 1);
}

} // namespace

QRegion tip_region(int W, int H, int v_offset, int h_offset, bool balloon)
{
    const int Ht = H + std::abs(v_offset);
    QRegion r(0, 0, W, Ht);
    if (!balloon)
        return r;
    const bool top = v_offset > 0;
    // k counts from the stem's tip towards the body. Row k keeps k + 1 columns, from 18 on: only
    // column 18 at the tip and 18 to 34 at k 16. A negative h_offset mirrors this at the right
    // end.
    for (int k = 0; k <= 16; ++k) {
        const int row = top ? k : Ht - 1 - k;
        if (h_offset >= 0) {
            cut(r, 0, row, 17);
            cut(r, 35, row, W - 1);
            if (k <= 15)
                cut(r, 19 + k, row, 34);
        } else {
            cut(r, W - 17, row, W - 1);
            cut(r, 0, row, W - 36);
            cut(r, W - 35, row, W - 19 - k);
        }
    }
    // First and last row of the body without the stem, so that the corners are rounded on the
    // body.
    const int T = top ? 17 : 0, B = top ? Ht - 1 : H - 1;
    // Rounded corners: how many pixels go from each edge, row by row inwards.
    const int left_top[5] = {5, 4, 2, 1, 1}, other[5] = {5, 3, 2, 1, 1};
    for (int i = 0; i < 5; ++i) {
        cut(r, 0, T + i, left_top[i] - 1);
        cut(r, 0, B - i, other[i] - 1);
        cut(r, W - other[i], T + i, W - 1);
        cut(r, W - other[i], B - i, W - 1);
    }
    return r;
}

namespace {

void gradient(QPainter& p, QRect rect, ColorValue start, ColorValue end, bool horizontal)
{
    auto ch = [](ColorValue c, int shift) { return float((c >> shift) & 0xFF); };
    // The rectangle is taken to start at 0, where this equals its width or height. From 0 to 200
    // over 100 columns the step is 2, so column 50 gets 100. A span of 0 must not reach the
    // division.
    const int span = horizontal ? rect.right() + 1 : rect.bottom() + 1;
    if (span <= 0)
        return;
    for (int i = 0; i <= span; ++i) {
        auto at = [&](int shift) {
            const float step = (ch(end, shift) - ch(start, shift)) / float(span);
            return std::clamp(nearest(ch(start, shift) + step * float(i)), 0, 255);
        };
        const QColor c(at(0), at(8), at(16));
        if (horizontal)
            p.fillRect(rect.left() + i, rect.top(), 1, rect.height(), c);
        else
            p.fillRect(rect.left(), rect.top() + i, rect.width(), 1, c);
    }
}

// The inner boundary pixels of a region: a frame one pixel wide.
QRegion frame_of(const QRegion& r)
{
    // A pixel is inside when its four neighbours belong to the region too: a 5 by 5 square keeps 3
    // by 3, which leaves a frame of 16 pixels.
    const QRegion inner = r & r.translated(1, 0) & r.translated(-1, 0) & r.translated(0, 1) &
                          r.translated(0, -1);
    return r - inner;
}

} // namespace

QImage render_tip(TipLooks& looks, const TipContent& content, const TipPlacement& place)
{
    const int W = place.window.width(), Ht = place.window.height();
    const int H = Ht - std::abs(place.v_offset);
    // An image with a side of 0 would be null and could not be painted on, hence at least one
    // pixel each way.
    QImage img(std::max(1, W), std::max(1, Ht), QImage::Format_RGB32);
    img.fill(Qt::black);
    QPainter p(&img);
    const QRect all(0, 0, W, Ht);
    switch (looks.back_style) {
    case 1: p.fillRect(all, to_qcolor(looks.back_color)); break;
    case 4:
        if (!looks.picture.isNull())
            p.drawTiledPixmap(all, looks.picture);
        break;
    default:
        // The translated colours are written back, so drawing a gradient changes the caller's
        // looks.
        looks.gradient_start = translate_color(looks.gradient_start);
        looks.gradient_end = translate_color(looks.gradient_end);
        gradient(p, all, looks.gradient_start, looks.gradient_end, looks.back_style == 2);
        break;
    }
    const QRegion shape = tip_region(W, H, place.v_offset, place.h_offset, looks.style != 0);
    for (const QRect& r : frame_of(shape))
        p.fillRect(r, to_qcolor(looks.text_color));

    // A stem on top pushes the contents down by its height; one at the bottom does not move them.
    const int S = place.v_offset > 0 ? place.v_offset : 0;
    const bool has_icon = !content.icon.isNull();
    const int is = looks.icon_size;
    // An icon may give a smaller pixmap than asked for, so it is scaled to the full size.
    if (has_icon)
        p.drawPixmap(12, 8 + S, content.icon.pixmap(is, is).scaled(is, is));

    QFont bold = looks.font, plain = looks.font;
    bold.setBold(true);
    plain.setBold(false);
    p.setPen(to_qcolor(looks.text_color));
    const int flags = Qt::AlignLeft | Qt::AlignTop | Qt::TextExpandTabs | Qt::TextDontClip;
    const QString title = content.title.isEmpty() ? QStringLiteral(" ") : content.title;
    const QPoint title_at = has_icon ? QPoint(S + 20 + is, nearest(S + is / 2.0 + 1))
                                     : QPoint(10, S + 6);
    p.setFont(bold);
    p.drawText(QRect(title_at, QSize(4000, 4000)), flags, title);
    const int h1 = text_extent(plain, title, false).height();
    // The text starts below title and icon. With S 0 and a line height of 16, a title alone puts
    // it at 5 + 3 + 16 = 24, with an icon of 32 at 53; a blank title without icon gives 5 + 3 = 8.
    int top = S + 5;
    if (!title.trimmed().isEmpty())
        top += (has_icon ? is : 3) + h1;
    else
        top += nearest(h1 / 2.0 - 5) + (has_icon ? is : 0);
    p.setFont(plain);
    p.drawText(QRect(QPoint(10, top), QSize(4000, 4000)), flags, content.text);
    return img;
}
