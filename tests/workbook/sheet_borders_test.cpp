// A sheet's borders as the screen and the printer draw them: drawn a block
// at a time, they look exactly as each cell's own four edges drawn on their
// own, for every kind of line, where kinds meet, at screen and print scales.
#include "workbook/sheet_paint.h"
#include "workbook/workbook.h"
#include "workbook/workbook_sheet.h"

#include <QImage>
#include <QPainter>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

using wb::CellRange;
using wb::SheetGrid;

// Thin lines in a table, a medium box inside, thick and double edges, a
// dotted row and cells where different kinds share a line; one ink, or a
// second ink on a few cells.
QByteArray borders_book(bool second_ink)
{
    QByteArray vts = "vts 1\nsheet \"s\"\nwidth A:F 1100\nwidth C 700\n"
                     "style A1:F9 border=thin\n"
                     "style B2:D4 border=medium\n"
                     "style C3 border=thick\n"
                     "style E6 left=double right=double\n"
                     "style A9:F9 bottom=dotted\n"
                     "style F2:F5 right=medium\n"
                     "style D7:E7 top=double\n";
    if (second_ink)
        vts += "style B6:C7 bordercolor=#c00000\n";
    return vts + "end\n";
}

QImage white(QSize size)
{
    QImage img(size, QImage::Format_RGB32);
    img.fill(Qt::white);
    return img;
}

// One edge as a cell draws it: a line of the border's width (dots for a
// dotted one, two thin lines for a double one), square ends.
void edge(QPainter& p, wb::Border b, QRgb ink, QPointF a, QPointF z, double k)
{
    if (b == wb::Border::None) return;
    QPen pen{QColor::fromRgba(ink)};
    pen.setWidthF(std::max(wb::border_twips(b) * k, 0.5));
    pen.setCapStyle(Qt::SquareCap);
    if (b == wb::Border::Dotted) pen.setStyle(Qt::DotLine);
    p.setPen(pen);
    if (b != wb::Border::Double) {
        p.drawLine(a, z);
        return;
    }
    pen.setWidthF(std::max(10 * k, 0.5));
    p.setPen(pen);
    const QPointF d = a.y() == z.y() ? QPointF(0, 15 * k) : QPointF(15 * k, 0);
    p.drawLine(a - d, z - d);
    p.drawLine(a + d, z + d);
}

// Every cell's four edges, one cell after the other in the order the cells
// are stored, inside the block.
void each_cells_edges(QPainter& p, const wb::Sheet& sh, const SheetGrid& g)
{
    const CellRange& b = g.block();
    p.setClipRect(g.range_rect(b));
    for (int c = b.c1; c <= b.c2; ++c)
        for (int r = b.r1; r <= b.r2; ++r) {
            const wb::CellFormat& f = sh.format_at(r, c);
            const QRectF q = g.cell_rect(r, c);
            edge(p, f.left, f.border_color, q.topLeft(), q.bottomLeft(), g.k());
            edge(p, f.top, f.border_color, q.topLeft(), q.topRight(), g.k());
            edge(p, f.right, f.border_color, q.topRight(), q.bottomRight(), g.k());
            edge(p, f.bottom, f.border_color, q.bottomLeft(), q.bottomRight(), g.k());
        }
}

wb::PaintOptions bare_cells()
{
    wb::PaintOptions o;
    o.gridlines = false;
    o.white_background = false;
    return o;
}

}  // namespace

TEST(SheetBorders, ABlockLooksAsEachCellsOwnEdgesDrawnApart)
{
    const CellRange all{1, 1, 9, 6};
    struct Scale {
        double k;       // device units per twip
        QPointF origin;
        bool antialiased;
    };
    const Scale scales[] = {
        {1.0 / 15, {3, 2}, false},         // the screen at 100 %
        {1.0 / 15 * 1.37, {5.5, 4.25}, false},  // zoomed, off the pixel grid
        {0.2, {10, 10}, false},            // a page at print resolution
        {1.0 / 15, {3, 2}, true},          // a painter that blends
    };
    for (bool second_ink : {false, true}) {
        wb::Workbook book;
        QString error;
        ASSERT_TRUE(book.load_from_bytes(borders_book(second_ink), &error)) << qPrintable(error);
        const wb::Sheet& sh = *book.sheet(1);
        for (const Scale& sc : scales) {
            SCOPED_TRACE(testing::Message() << "k " << sc.k << (second_ink ? ", two inks" : "")
                                            << (sc.antialiased ? ", antialiased" : ""));
            const SheetGrid g(sh, all, sc.origin, sc.k);
            const QSize size = g.range_rect(all).adjusted(0, 0, 20, 20).toAlignedRect().size()
                               + QSize(int(sc.origin.x()), int(sc.origin.y()));
            QImage whole = white(size), apart = white(size);
            {
                QPainter p(&whole);
                p.setRenderHint(QPainter::Antialiasing, sc.antialiased);
                wb::paint_block(p, book, 1, g, bare_cells());
            }
            {
                QPainter p(&apart);
                p.setRenderHint(QPainter::Antialiasing, sc.antialiased);
                each_cells_edges(p, sh, g);
            }
            int differ = 0;
            for (int y = 0; y < size.height(); ++y)
                for (int x = 0; x < size.width(); ++x)
                    differ += whole.pixel(x, y) != apart.pixel(x, y);
            EXPECT_EQ(differ, 0);
            EXPECT_NE(whole, white(size)) << "the borders are drawn";
        }
    }
}

TEST(SheetBorders, ALineOnAWholePixelStaysThereWhereverItsBlockIsDrawn)
{
    // Rows of 33 1/3 pixels at 100 %: after twelve of them the edges lie on
    // whole pixels again, where a rounding error either side would put a
    // thin line a pixel off.
    wb::Workbook book;
    for (int r = 1; r <= 12; ++r) book.set_row_height(1, r, 500);
    wb::FormatPatch thin;
    thin.borders(wb::Border::Thin);
    book.apply_format(1, {10, 1, 16, 4}, thin);
    const wb::Sheet& sh = *book.sheet(1);
    const double k = 96 / 1440.0;
    const CellRange all{1, 1, 16, 4};
    const SheetGrid g(sh, all, {40, 19}, k);
    const QSize size = g.range_rect(all).toAlignedRect().adjusted(0, 0, 60, 60).size() + QSize(40, 19);
    const auto paint = [&](const SheetGrid& grid, QPoint by) {
        QImage img = white(size + QSize(by.x(), by.y()));
        QPainter p(&img);
        p.translate(by);  // where the widget lies in its window
        p.setClipRect(grid.range_rect(grid.block()));
        wb::paint_block(p, book, 1, grid, bare_cells());
        return img;
    };
    const QImage whole = paint(g, {});
    ASSERT_NE(whole, white(size)) << "the borders are drawn";
    // The rows past the twelfth: drawn in a window, and as a strip of the
    // view that a change repaints alone.
    const CellRange low{13, 1, 16, 4};
    const QRect strip = g.range_rect(low).toAlignedRect().adjusted(0, 2, 0, -2);
    for (const QPoint by : {QPoint(0, 0), QPoint(7, 31), QPoint(301, 268)}) {
        SCOPED_TRACE(testing::Message() << "moved by " << by.x() << ", " << by.y());
        const QImage moved = paint(g, by);
        const QImage part = paint(SheetGrid(sh, low, QPointF(g.x(low.c1), g.y(low.r1)), k), by);
        int differ = 0, differ_part = 0;
        for (int y = strip.top(); y <= strip.bottom(); ++y)
            for (int x = strip.left(); x <= strip.right(); ++x) {
                differ += whole.pixel(x, y) != moved.pixel(x + by.x(), y + by.y());
                differ_part += whole.pixel(x, y) != part.pixel(x + by.x(), y + by.y());
            }
        EXPECT_EQ(differ, 0) << "in a window";
        EXPECT_EQ(differ_part, 0) << "as a strip";
    }
}
