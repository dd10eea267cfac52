/*
 * Turns the chosen sheets into pages on a QPrinter. print_sheets is the common way in, with or
 * without a dialog first, and print_pages does the work sheet by sheet: print_block picks the
 * cells, the page setup gives the content rectangle and the scale k, bands cuts columns and rows
 * into pages, and paint_block draws each piece. Header and footer go on last, parsed anew for each
 * page because their codes carry the page number. One painter and one PrintJob span the whole run,
 * so sheets share a document, and begin, new_page and end must come in that order.
 */
#include "workbook/sheet_print.h"

#include "platform/app_state.h"
#include "platform/dialogs.h"
#include "platform/format.h"
#include "workbook/print_job.h"
#include "workbook/sheet_paint.h"
#include "workbook/workbook_sheet.h"

#include <QDateTime>
#include <QDir>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPainter>
#include <QPrinter>
#include <algorithm>
#include <cmath>
#include <functional>

namespace wb {
namespace {

// A paper code without a case here falls back to A4.
QPageSize page_size(int paper)
{
    switch (paper) {
    case PaperLetter: return QPageSize(QPageSize::Letter);
    case PaperA3: return QPageSize(QPageSize::A3);
    case PaperA5: return QPageSize(QPageSize::A5);
    case PaperB5: return QPageSize(QPageSize::B5);
    default: return QPageSize(QPageSize::A4);
    }
}

// Both ends are inclusive; the same type serves columns, rows and the rows under a picture.
struct Band { int first, last; };

// Splits first..last into bands that fit `room` device units; `breaks`
// force a band to start at a row. A band that would end inside one of the
// `keep` spans (a picture's rows) ends before it instead, when the span
// starts inside the band, so that a picture prints whole on one page.
std::vector<Band> bands(int first, int last, double room, double k,
                        const std::function<int(int)>& size, const std::vector<int>& breaks,
                        const std::vector<Band>& keep = {})
{
    std::vector<Band> out;
    int start = first;
    double used = 0;
    for (int i = first; i <= last; ++i) {
        const double w = size(i) * k;
        // The binary search needs breaks in ascending order. A break at the band's own first row
        // is ignored, so no empty band comes out.
        const bool forced = i > start && std::binary_search(breaks.begin(), breaks.end(), i);
        // A band takes its first row even when that row alone exceeds the room, otherwise the
        // split would not advance. The small tolerance keeps rounding from pushing the last row of
        // a block scaled to fit exactly onto another page.
        if (i > start && (forced || used + w > room + 1e-6)) {
            // With rows of 100 units, room 350 and a picture on rows 3 to 5, the overflow comes at
            // row 4 and at moves back to 3: the band becomes 1..2 and the next starts at the
            // picture. A picture that already starts its band is not moved again, so one taller
            // than the page is split. Forced breaks ignore pictures.
            int at = i;
            if (!forced)
                for (const Band& span : keep)
                    if (span.first > start && span.first < at && span.last >= i) at = span.first;
            out.push_back({start, at - 1});
            start = at;
            used = 0;
            // Rows between at and i were already passed by the loop, so their sizes are counted
            // again for the new band; row i is added below.
            for (int j = at; j < i; ++j) used += size(j) * k;
        }
        used += w;
    }
    out.push_back({start, last});
    return out;
}

// The rows each picture of a sheet covers.
std::vector<Band> picture_rows(const Sheet& sh)
{
    std::vector<Band> out;
    for (const auto& p : sh.pictures) {
        const double top = std::min(p.anchor.y1, p.anchor.y2), bottom = std::max(p.anchor.y1, p.anchor.y2);
        // Anchors count rows from 0 with fractions, bands from 1: a picture from 2.5 to 5.0 covers
        // rows 3 to 5. The max keeps a picture of no height on one row, since 3.0 to 3.0 would
        // otherwise give 4..3.
        const int first = int(std::floor(top)) + 1, last = std::max(first, int(std::ceil(bottom)));
        out.push_back({first, last});
    }
    return out;
}

// Draws one section in two passes: the first measures the runs, because right and centre alignment
// need the total width and runs of different sizes share one baseline. y is the top edge of the
// text when top is set, else its bottom edge.
void draw_section(QPainter& p, const std::vector<HeaderRun>& runs, double left, double right,
                  double y, bool top, Qt::Alignment align)
{
    if (runs.empty()) return;
    double width = 0, ascent = 0, descent = 0;
    std::vector<QFont> fonts;
    for (const auto& r : runs) {
        QFont f;
        f.setPointSizeF(r.points);
        f.setBold(r.bold);
        // Measuring against the painter's device gives widths in printer units; screen metrics
        // would misplace the text.
        QFontMetricsF m(f, p.device());
        width += m.horizontalAdvance(r.text);
        ascent = std::max(ascent, m.ascent());
        descent = std::max(descent, m.descent());
        fonts.push_back(f);
    }
    double x = align == Qt::AlignLeft ? left : align == Qt::AlignRight ? right - width
                                                                       : (left + right - width) / 2;
    const double baseline = top ? y + ascent : y - descent;
    for (std::size_t i = 0; i < runs.size(); ++i) {
        p.setFont(fonts[i]);
        p.setPen(Qt::black);
        p.drawText(QPointF(x, baseline), runs[i].text);
        x += QFontMetricsF(fonts[i], p.device()).horizontalAdvance(runs[i].text);
    }
}

void draw_header(QPainter& p, const HeaderText& h, double left, double right, double y, bool top)
{
    draw_section(p, h.left, left, right, y, top, Qt::AlignLeft);
    draw_section(p, h.center, left, right, y, top, Qt::AlignHCenter);
    draw_section(p, h.right, left, right, y, top, Qt::AlignRight);
}

}  // namespace

// Text gathers in a buffer that flush turns into a run with the size and boldness in force, so a
// code that changes style or section has to flush first. "&L&12Page &P" on page 3 gives one left
// run "Page 3" at 12 points. Text before any section code goes to the centre, and size and
// boldness carry over from one section to the next.
HeaderText parse_header(const QString& codes, const HeaderFields& fields)
{
    HeaderText out;
    std::vector<HeaderRun>* section = &out.center;
    double points = 10;
    bool bold = false;
    QString text;
    auto flush = [&] {
        if (!text.isEmpty()) section->push_back({text, points, bold});
        text.clear();
    };
    for (qsizetype i = 0; i < codes.size(); ++i) {
        const QChar c = codes[i];
        // A lone "&" at the very end is dropped.
        if (c != u'&' || i + 1 >= codes.size()) {
            if (c != u'&') text += c;
            continue;
        }
        const QChar n = codes[++i];
        if (n.isDigit()) {
            int size = 0;
            while (i < codes.size() && codes[i].isDigit() && size < 1000) size = size * 10 + codes[i++].digitValue();
            // The digit loop stops one past the number and the for loop advances again, so step
            // back or the next character would be lost.
            --i;
            flush();
            // Sizes are held to 1..409, so "&0" gives 1 point.
            points = std::clamp(size, 1, 409);
            continue;
        }
        switch (n.toUpper().unicode()) {
        case '&': text += u'&'; break;
        case 'B': flush(); bold = !bold; break;
        case 'L': flush(); section = &out.left; break;
        case 'C': flush(); section = &out.center; break;
        case 'R': flush(); section = &out.right; break;
        case 'P': text += QString::number(fields.page); break;
        case 'N': text += QString::number(fields.pages); break;
        // The name goes straight into the output text, so an "&" inside it starts no code.
        case 'A': text += fields.sheet; break;
        case 'F': text += fields.file; break;
        case 'D': text += fmt::date_ymd(QDate::currentDate()); break;
        case 'T': text += fmt::time_hms(QTime::currentTime()); break;
        case '"':  // a font name: the printer's own font is used
            // Without a closing quote this skips the rest of the codes.
            while (i + 1 < codes.size() && codes[++i] != u'"') {}
            break;
        default: break;  // unknown codes print nothing
        }
    }
    flush();
    return out;
}

// "R&D" becomes "R&&D", which parse_header turns back into "R&D".
QString header_literal(const QString& text)
{
    QString out = text;
    return out.replace(u'&', QStringLiteral("&&"));
}

std::vector<int> sheets_to_print(const Workbook& book, PrintWhich which)
{
    std::vector<int> out;
    for (int s = 1; s <= book.sheet_count(); ++s)
        if (which == PrintWhich::All || (which == PrintWhich::Active && s == book.active_sheet())
            || (which == PrintWhich::Flagged && book.print_flag(s)))
            out.push_back(s);
    return out;
}

CellRange print_block(const Workbook& book, int s)
{
    const Sheet* sh = book.sheet(s);
    // Last row 0 before first row 1 makes the range empty, which callers test instead of a missing
    // sheet.
    if (!sh) return {1, 1, 0, 0};
    // A print area that does not parse falls through to the used cells.
    if (!sh->print_area.isEmpty())
        if (auto r = parse_a1(sh->print_area)) return *r;
    int rows = book.last_row(s), cols = book.last_col(s);
    for (const auto& p : sh->pictures) {
        // Pictures can reach past the last used cell; a right edge at 5.2 columns pulls in column
        // 6.
        cols = std::max(cols, int(std::ceil(std::max(p.anchor.x1, p.anchor.x2))));
        rows = std::max(rows, int(std::ceil(std::max(p.anchor.y1, p.anchor.y2))));
    }
    return {1, 1, std::min(rows, kMaxRow), std::min(cols, kMaxCol)};
}

namespace {

// Returns the pages printed over all sheets, or -1 with *error left to the job. Pages run down the
// rows of one column band before moving to the next.
int print_pages(const Workbook& book, QPrinter& printer, PrintWhich which, QString* error)
{
    QPainter painter;
    PrintJob job(printer);
    int printed = 0;
    for (int s : sheets_to_print(book, which)) {
        const Sheet* sh = book.sheet(s);
        const CellRange block = print_block(book, s);
        // This also covers a null sh, for which print_block returns an empty range, so it must
        // stay ahead of the first use of sh.
        if (block.empty()) continue;
        const PageSetup& ps = sh->page;
        const QPageLayout layout(page_size(ps.paper),
                                 ps.landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                                 QMarginsF(0, 0, 0, 0), QPageLayout::Inch);
        if (printed == 0) printer.setFullPage(true);
        // Set before begin or new_page opens the sheet's first page, so that each sheet can have
        // its own paper. The layout's margins are zero because content applies the sheet's own.
        printer.setPageLayout(layout);
        const double res = printer.resolution();
        const QRectF full = layout.fullRectPixels(int(res));
        const QRectF content(full.left() + ps.margin_left * res, full.top() + ps.margin_top * res,
                             full.width() - (ps.margin_left + ps.margin_right) * res,
                             full.height() - (ps.margin_top + ps.margin_bottom) * res);
        // Margins that leave no room skip the sheet without an error.
        if (content.width() <= 0 || content.height() <= 0) continue;
        // Printed headings take a strip at the left and on top of every
        // page (twips here, scaled below with the cells).
        const int heading_w = ps.headings ? std::max(sh->row_heading_width, 400) : 0;
        const int heading_h = ps.headings ? std::max(sh->col_heading_height, 200) : 0;
        // Device units per twip, 1440 twips to the inch: at 600 dpi and 50 % this is about 0.208.
        // The fits below only ever reduce it.
        double k = res / 1440.0 * ps.scale / 100.0;
        // A fit shrinks the cells and the heading strips together.
        if (ps.fit_to_width || ps.fit_to_page) {
            const double w = double(sh->col_x(block.c2 + 1) - sh->col_x(block.c1) + heading_w) * k;
            if (w > content.width()) k *= content.width() / w;
        }
        if (ps.fit_to_page) {
            const double h = double(sh->row_y(block.r2 + 1) - sh->row_y(block.r1) + heading_h) * k;
            if (h > content.height()) k *= content.height() / h;
        }
        // Title rows repeat on top of every page that does not start with them.
        const bool titles = ps.title_row_first > 0 && ps.title_row_last >= ps.title_row_first
                            && !ps.fit_to_page;
        // Every page gives up this height, as bands works with a single room for all of them.
        const double th = titles ? double(sh->row_y(ps.title_row_last + 1) - sh->row_y(ps.title_row_first)) * k : 0;
        const double hw = heading_w * k, hh = heading_h * k;
        const auto cols = bands(block.c1, block.c2, content.width() - hw, k,
                                [sh](int c) { return sh->col_width(c); }, {});
        const auto rows = bands(block.r1, block.r2, content.height() - hh - th, k,
                                [sh](int r) { return sh->row_height(r); }, sh->row_breaks,
                                picture_rows(*sh));
        // Both splits are done before drawing starts, so the total is known for "&N" on the first
        // page.
        const int pages = int(cols.size() * rows.size());
        PaintOptions opt;
        opt.gridlines = ps.gridlines;
        opt.monochrome = ps.black_white;
        // Takes in the fits as well as the set scale, so texts shrink along with their cells.
        opt.font_zoom = k / (res / 1440.0);  // point sizes follow the scale
        int page = 0;
        for (const Band& cb : cols) {
            for (const Band& rb : rows) {
                if (printed == 0) {
                    if (!job.begin(painter, error)) return -1;
                } else if (!job.new_page(error)) {
                    // The painter was declared before job and would outlive it, so it is ended
                    // here while job still exists.
                    painter.end();
                    return -1;
                }
                ++printed;
                ++page;
                const CellRange part{rb.first, cb.first, rb.last, cb.last};
                const double w = double(sh->col_x(cb.last + 1) - sh->col_x(cb.first)) * k;
                const double h = double(sh->row_y(rb.last + 1) - sh->row_y(rb.first)) * k;
                QPointF origin = content.topLeft() + QPointF(hw, hh);
                if (ps.center_h) origin.rx() += std::max(0.0, (content.width() - hw - w) / 2);
                if (ps.center_v) origin.ry() += std::max(0.0, (content.height() - hh - h) / 2);
                painter.save();
                painter.setClipRect(content);
                // Title rows are repeated only on pages starting below them; the page's own rows
                // then move down by th.
                if (titles && rb.first > ps.title_row_last) {
                    const CellRange head{ps.title_row_first, cb.first, ps.title_row_last, cb.last};
                    const SheetGrid title_grid(*sh, head, origin, k);
                    paint_block(painter, book, s, title_grid, opt);
                    origin.ry() += th;
                }
                const SheetGrid grid(*sh, part, origin, k);
                paint_block(painter, book, s, grid, opt);
                if (ps.headings) paint_print_headings(painter, book, s, grid, hw, hh, opt.font_zoom);
                // Lifts the clip to the content area, since header and footer are placed from the
                // paper's edges and may lie in the margins.
                painter.restore();
                // page and pages start over with each sheet, unlike printed.
                const HeaderFields fields{page, pages, sh->name, {}};
                const double left = content.left(), right = content.right();
                draw_header(painter, parse_header(ps.header, fields), left, right,
                            full.top() + ps.margin_header * res, true);
                draw_header(painter, parse_header(ps.footer, fields), left, right,
                            full.bottom() - ps.margin_footer * res, false);
            }
        }
    }
    // With no page printed the job was never begun, so there is nothing to end.
    if (printed > 0 && !job.end(painter, error)) return -1;
    return printed;
}

}  // namespace

int print_sheets(const Workbook& book, QPrinter& printer, PrintWhich which, QString* error)
{
    QString why;
    const int printed = print_pages(book, printer, which, &why);
    if (printed < 0) {
        // The message goes to one place only: the caller's string if given, else a box.
        if (error) *error = why;
        else dialogs().message(why);
    }
    return printed;
}

int print_sheets_with_dialog(Dialogs& d, const Workbook& book, QPrinter& printer,
                             PrintWhich which, QString* error)
{
    if (!d.print_setup(printer)) return 0;
    return print_sheets(book, printer, which, error);
}

int print_sheets_direct(Dialogs& d, const Workbook& book, QPrinter& printer, PrintWhich which,
                        QString* error)
{
    if (!has_destination(printer) && !d.print_setup(printer)) return 0;
    return print_sheets(book, printer, which, error);
}

std::unique_ptr<QPrinter> make_printer(const QString& pdf_dir)
{
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    if (!pdf_dir.isEmpty()) {
        const QDir dir(pdf_dir);
        int n = 1;
        while (dir.exists(QStringLiteral("print-%1.pdf").arg(n))) ++n;
        print_to_pdf(*printer, dir.filePath(QStringLiteral("print-%1.pdf").arg(n)));
    }
    return printer;
}

}  // namespace wb
