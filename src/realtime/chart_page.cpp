/*
 * Draws the chart into an image and lays it out with the log on one sheet of a workbook, then
 * makes the formerly active sheet active again. One cell range serves both the size query and the
 * placement, so a caller can render at the size the sheet will show.
 */
#include "realtime/chart_page.h"

#include "platform/app_state.h"
#include "workbook/sheet_print.h"
#include "workbook/sheet_paint.h"
#include "workbook/workbook.h"

#include <QChartView>
#include <QPainter>
#include <QPrinter>

namespace realtime {

QImage chart_picture(QChartView* view)
{
    if (!view)
        return {};
    QImage img(800, 400, QImage::Format_RGB32);
    // A new QImage has undefined pixels, and render() keeps the aspect ratio by default, so a view
    // not shaped 2:1 leaves white margins.
    img.fill(Qt::white);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    view->render(&p, QRectF(img.rect()), view->viewport()->rect());
    return img;
}

namespace {
// First row, first column, last row, last column: A1:L30, to be kept in step with the print area
// set below.
const wb::CellRange kPictureCells{1, 1, 30, 12};
constexpr int kHeadingRow = 31;
}  // namespace

QSizeF chart_picture_size(const wb::Workbook& print_book)
{
    return wb::anchor_size_px(print_book, kChartSheet, wb::range_anchor(kPictureCells));
}

void print_chart_sheet(wb::Workbook& book, const wb::Workbook& rt_log, const QImage& picture, bool print)
{
    if (book.sheet_count() < kChartSheet)
        return;
    const int previous = book.active_sheet();
    book.set_active_sheet(kChartSheet);

    // The page's former picture goes; a chart that could not be drawn
    // leaves the former picture in place.
    const int old = book.first_object(kChartSheet);
    QImage keep;
    if (old > 0) {
        for (const wb::Picture& pic : book.pictures(kChartSheet))
            if (pic.id == old)
                keep = pic.image;
        book.delete_object(kChartSheet, old);
    }
    const QImage& shown = picture.isNull() ? keep : picture;
    if (!shown.isNull())
        book.add_picture(kChartSheet, shown, wb::range_anchor(kPictureCells));

    // Source rows 1 to 65501 land on rows 32 to 65532, columns A to J.
    if (rt_log.sheet_count() >= 1)
        book.copy_range(rt_log, 1, {1, 1, 65501, 10}, kChartSheet, 32, 1);

    wb::PageSetup ps = book.page_setup(kChartSheet);
    ps.header.clear();
    ps.footer.clear();
    ps.gridlines = true;  // the page prints its cell grid
    // One page wide whatever the columns' widths; the log's headings on
    // every page.
    ps.fit_to_width = true;
    ps.title_row_first = ps.title_row_last = kHeadingRow;
    book.set_page_setup(kChartSheet, ps);
    book.set_print_area(kChartSheet, QStringLiteral("$a$1:$l$30"));

    if (print) {
        auto printer = wb::make_printer(app().print_pdf_dir);
        // Active means the sheet made active above, so the former one may return only after this
        // call.
        wb::print_sheets_with_dialog(dialogs(), book, *printer, wb::PrintWhich::Active);
    }
    book.set_active_sheet(previous);
}

}  // namespace realtime
