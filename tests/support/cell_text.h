#pragma once
// Whether a cell's text shows whole in a sheet view, measured as the view
// draws it: the font of the cell's format at the view's zoom, on the
// view's own screen, against the cell's width (the merge it heads
// included) less the padding either side.
#include "workbook/sheet_paint.h"
#include "workbook/sheet_view.h"

#include <QFontMetricsF>
#include <QString>
#include <gtest/gtest.h>

namespace testing_support {

// How wide `text` is drawn in cell (r, c) of the view's active sheet, and
// the room the cell gives it, in the view's pixels.
struct CellText {
    double text = 0, room = 0;
};

inline CellText cell_text(const SheetView* v, int r, int c, const QString& text)
{
    const Workbook& book = *v->workbook();
    const int s = book.active_sheet();
    const QWidget* canvas = v->findChild<QWidget*>(QStringLiteral("sheet_canvas"));
    wb::PaintOptions opt;
    opt.font_zoom = v->zoom();
    const QFontMetricsF fm(wb::cell_font(book.format(s, r, c), opt), canvas);
    const auto m = book.merge_at(s, r, c);
    const int c2 = m && m->r1 == r && m->c1 == c ? m->c2 : c;
    const QRect first = v->cell_rect(r, c), last = v->cell_rect(r, c2);
    const double per_twip = book.col_width(s, c) > 0 ? double(first.width()) / book.col_width(s, c) : 0;
    const double pad = wb::k_cell_padding_twips * per_twip;
    return {fm.horizontalAdvance(text), double(last.right() - first.left() + 1) - pad};
}

// The cell shows `text` whole; the failure names the cell and the widths.
inline ::testing::AssertionResult shows_whole(const SheetView* v, int r, int c, const QString& text)
{
    const CellText t = cell_text(v, r, c, text);
    if (t.text <= t.room)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << v->objectName().toStdString() << " R" << r << "C" << c << " \""
                                         << text.toStdString() << "\" is " << t.text << " px wide in a room of "
                                         << t.room << " px";
}

}  // namespace testing_support
