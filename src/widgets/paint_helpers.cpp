#include "widgets/paint_helpers.h"

#include <QFrame>
#include <QPainter>
#include <QRegion>
#include <QWidget>
#include <algorithm>
#include <cmath>

void draw_transparent(QPainter& dest, const QImage& src, int src_x, int src_y, int cell_width,
                      int cell_height, int dest_x, int dest_y, QColor trans_color)
{
    if (cell_width <= 0 || cell_height <= 0 || src.isNull())
        return;
    // Build the cell with alpha 0 where it has the key colour, then blend it:
    // the masked copy of a keyed bitmap without touching pixels around it.
    QImage cell(cell_width, cell_height, QImage::Format_ARGB32);
    cell.fill(Qt::transparent);
    const QRgb key = trans_color.rgb() & 0xFFFFFF;
    const QImage s = src.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < cell_height; ++y) {
        const int sy = src_y + y;
        if (sy < 0 || sy >= s.height())
            continue;
        const auto* in = reinterpret_cast<const QRgb*>(s.constScanLine(sy));
        auto* out = reinterpret_cast<QRgb*>(cell.scanLine(y));
        for (int x = 0; x < cell_width; ++x) {
            const int sx = src_x + x;
            if (sx < 0 || sx >= s.width())
                continue;
            const QRgb p = in[sx] & 0xFFFFFF;
            if (p != key)
                out[x] = 0xFF000000 | p;
        }
    }
    dest.save();
    dest.setCompositionMode(QPainter::CompositionMode_SourceOver);
    dest.drawImage(dest_x, dest_y, cell);
    dest.restore();
}

namespace {

// A line of the bevel: axis-parallel, one pixel wide, stopping short of its
// end point like the line primitive the frames were designed with.
void bevel_line(QPainter& p, int x1, int y1, int x2, int y2, int level)
{
    const QColor c(level, level, level);
    if (y1 == y2) {
        if (x2 > x1)
            p.fillRect(x1, y1, x2 - x1, 1, c);
    } else if (y2 > y1) {
        p.fillRect(x1, y1, 1, y2 - y1, c);
    }
}

void ring(QPainter& p, const QRect& r, int k, int top_left, int bottom_right)
{
    const int L = r.x(), T = r.y(), W = r.width(), H = r.height();
    bevel_line(p, L - k, T - k, L - k, T + H + k, top_left);
    bevel_line(p, L - k, T - k, L + W + k, T - k, top_left);
    bevel_line(p, L + W + k, T - k, L + W + k, T + H + k, bottom_right);
    bevel_line(p, L - k, T + H + k, L + W + k + 1, T + H + k, bottom_right);
}

} // namespace

void draw_3d_frame(QPainter& container, const QRect& ctl, int width, int style, int many)
{
    if (style > 4)
        style = 3;
    static constexpr int levels[5][4] = {
        {240, 128, 240, 128}, {240, 128, 128, 240}, {128, 240, 240, 128},
        {128, 240, 128, 240}, {192, 192, 192, 192}};
    int lv[4] = {0, 0, 0, 0};
    if (style >= 0)
        std::copy(std::begin(levels[style]), std::end(levels[style]), lv);
    const int outer = width + 1;
    if (many != 0) {
        for (int k = outer; k >= 1; --k)
            ring(container, ctl, k, lv[0], lv[1]);
    } else {
        ring(container, ctl, outer, lv[0], lv[1]);
    }
    ring(container, ctl, 1, lv[2], lv[3]);
}

void draw_3d_frame(QPainter& container, QWidget* ctl, int width, int style, int many)
{
    if (!ctl)
        return;
    if (auto* f = qobject_cast<QFrame*>(ctl))
        f->setFrameShape(QFrame::NoFrame);
    draw_3d_frame(container, ctl->geometry(), width, style, many);
}

QPolygon form_corner_polygon(int width, int height)
{
    return QPolygon({QPoint(0, 0), QPoint(width - 6, 0), QPoint(width, 6), QPoint(width, height),
                     QPoint(6, height), QPoint(0, height - 6)});
}

void shape_form_corners(QWidget* frm)
{
    if (!frm)
        return;
    frm->setMask(QRegion(form_corner_polygon(frm->width(), frm->height()), Qt::OddEvenFill));
}

namespace {

QRgb mix(QColor a, QColor b, int i, int n)
{
    if (n <= 1)
        return a.rgb();
    auto ch = [&](int x, int y) { return x + (y - x) * i / (n - 1); };
    return qRgb(ch(a.red(), b.red()), ch(a.green(), b.green()), ch(a.blue(), b.blue()));
}

// Rows of one colour each, written straight into the lines of the skin's
// RGB32 image (r lies inside it).
void vertical_gradient(QImage& img, QRect r, QColor top, QColor bottom)
{
    for (int y = 0; y < r.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(r.y() + y)) + r.x();
        std::fill(line, line + r.width(), mix(top, bottom, y, r.height()));
    }
}

void draw_house(QImage& img, int ox, int oy)
{
    QPainter p(&img);
    p.fillRect(ox, oy, 16, 16, Qt::white);
    const QColor roof(160, 40, 32), wall(236, 220, 180), line(64, 64, 64);
    for (int i = 0; i < 6; ++i) // roof: rows widening downwards
        p.fillRect(ox + 7 - i, oy + 2 + i, 2 + 2 * i, 1, roof);
    p.fillRect(ox + 3, oy + 8, 10, 6, wall);
    p.setPen(line);
    p.drawRect(ox + 3, oy + 8, 9, 6);
    p.fillRect(ox + 7, oy + 10, 2, 4, line); // door
    p.fillRect(ox + 11, oy + 3, 1, 3, line); // chimney
}

} // namespace

QImage menu_skin()
{
    QImage img(350, 46, QImage::Format_RGB32);
    img.fill(Qt::white);
    const QColor grey(128, 128, 128);
    // Button backgrounds: one 10 x 32 column per state, grey bottom line.
    vertical_gradient(img, QRect(0, 0, 10, 31), QColor(255, 255, 255), QColor(213, 209, 201));
    const QColor flat[3] = {QColor(182, 189, 210), QColor(133, 146, 181), QColor(212, 213, 216)};
    for (int s = 1; s <= 3; ++s)
        vertical_gradient(img, QRect(10 * s, 0, 10, 31), flat[s - 1], flat[s - 1]);
    for (int x = 0; x < 40; ++x)
        img.setPixel(x, 31, grey.rgb());
    // Header bar and grip: the same gradient, the grip with a row of dots.
    const QColor head_top(212, 208, 200);
    vertical_gradient(img, QRect(0, 32, 10, 7), head_top, grey);
    vertical_gradient(img, QRect(0, 39, 40, 7), head_top, grey);
    for (int x = 5; x < 36; x += 3)
        img.setPixel(x, 42, qRgb(40, 50, 71));
    // Top edge of the control: white over grey.
    for (int x = 40; x < 50; ++x) {
        img.setPixel(x, 0, qRgb(255, 255, 255));
        img.setPixel(x, 1, grey.rgb());
    }
    draw_house(img, 50, 30);
    return img;
}
