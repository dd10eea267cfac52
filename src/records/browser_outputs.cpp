#include "records/browser_outputs.h"

#include "records/curve_page.h"
#include "shell/steady_print.h"
#include "workbook/sheet_print.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace records {

namespace {

constexpr int kCurveSheets = 6;  // the sudden-load curves; 7 and 8 are the harmonics
// The value cells of the result rows, which the tests write into both books.
constexpr int kFirstResultRow = 13, kLastResultRow = 16;
constexpr int kResultCols[] = {3, 6, 8};

// A position in cell units (x = 1 is the left edge of column 2) to twips
// from the sheet's left or top edge, and back.
double to_twips(double units, const std::function<int(int)>& size)
{
    double t = 0;
    int i = 1;
    for (; i <= int(std::floor(units)); ++i)
        t += size(i);
    return t + (units - (i - 1)) * size(i);
}

double to_units(double twips, const std::function<int(int)>& size, int most)
{
    double left = 0;
    for (int i = 1; i <= most; ++i) {
        const int w = size(i);
        if (w > 0 && twips < left + w)
            return (i - 1) + (twips - left) / w;
        left += w;
    }
    return most;
}

// The rows that picture p spans on sheet s grown or shrunk alike, so that
// its box takes the shape of its image at the width of its columns.
void shape_rows(Workbook& book, int s, const wb::Picture& p)
{
    const QSize image = p.image.size();
    const auto width = [&book, s](int c) { return book.col_width(s, c); };
    const auto height = [&book, s](int r) { return book.row_height(s, r); };
    const double y1 = std::min(p.anchor.y1, p.anchor.y2), y2 = std::max(p.anchor.y1, p.anchor.y2);
    const double w = std::abs(to_twips(p.anchor.x2, width) - to_twips(p.anchor.x1, width));
    const double h = to_twips(y2, height) - to_twips(y1, height);
    if (image.isEmpty() || w <= 0 || h <= 0)
        return;
    const double k = w * image.height() / image.width() / h;
    for (int r = int(std::floor(y1)) + 1; r <= int(std::ceil(y2)); ++r)
        book.set_row_height(s, r, int(std::lround(book.row_height(s, r) * k)));
}

}  // namespace

wb::Anchor in_proportion(const Workbook& book, int s, const wb::Anchor& at, QSize image)
{
    if (image.isEmpty())
        return at;
    const auto width = [&book, s](int c) { return book.col_width(s, c); };
    const auto height = [&book, s](int r) { return book.row_height(s, r); };
    const double x1 = to_twips(std::min(at.x1, at.x2), width), x2 = to_twips(std::max(at.x1, at.x2), width);
    const double y1 = to_twips(std::min(at.y1, at.y2), height), y2 = to_twips(std::max(at.y1, at.y2), height);
    const double w = x2 - x1, h = y2 - y1;
    if (w <= 0 || h <= 0)
        return at;
    const double shape = double(image.width()) / image.height();
    wb::Anchor out = at;
    if (w / h > shape) {
        const double keep = h * shape, left = x1 + (w - keep) / 2;
        out.x1 = to_units(left, width, wb::kMaxCol);
        out.x2 = to_units(left + keep, width, wb::kMaxCol);
        out.y1 = std::min(at.y1, at.y2);
        out.y2 = std::max(at.y1, at.y2);
    } else {
        out.x1 = std::min(at.x1, at.x2);
        out.x2 = std::max(at.x1, at.x2);
        out.y1 = std::min(at.y1, at.y2);
        out.y2 = to_units(y1 + w / shape, height, wb::kMaxRow);
    }
    return out;
}

void keep_picture_proportions(Workbook& book, int s, const Workbook& anchored)
{
    if (s <= anchored.sheet_count())
        for (const wb::Picture& p : anchored.pictures(s))
            book.set_picture_anchor(s, p.id, in_proportion(book, s, p.anchor, p.image.size()));
}

void keep_picture_proportions(Workbook& book, const Workbook& anchored)
{
    for (int s = 1; s <= book.sheet_count(); ++s)
        keep_picture_proportions(book, s, anchored);
}

Workbook steady_paper(const Workbook& as_read) { return steady_print::print_book(as_read); }

Workbook transient_paper(const Workbook& as_read, const TransientPaper& in)
{
    Workbook out = as_read;
    for (int s = 1; s <= std::min(kCurveSheets, out.sheet_count()); ++s) {
        const bool flagged = out.print_flag(s);
        const bool twin = in.print_twin && s <= in.print_twin->sheet_count();
        if (twin && in.draw_curve) {
            // The main window's page: print_book's sheet with the record's
            // results and its curve drawn for paper.
            out.replace_sheet(s, *in.print_twin, s);
            while (const int id = out.first_object(s))
                out.delete_object(s, id);
            for (int r = kFirstResultRow; r <= kLastResultRow; ++r)
                for (int c : kResultCols)
                    out.set_text(s, r, c, as_read.text(s, r, c));
            in.draw_curve(out, s);
            stamp_curve_page(out, s, in.page);
        } else {
            // The record's own sheet and picture: the rows under the curve
            // take its shape, so that it spans its columns and the results
            // follow right below it, as on the main window's page.
            if (!out.pictures(s).empty())
                shape_rows(out, s, out.pictures(s).front());
            keep_picture_proportions(out, s, as_read);
            wb::PageSetup p = out.page_setup(s);
            p.landscape = true;
            p.fit_to_page = true;
            p.center_h = true;
            p.header = QStringLiteral("&16") + wb::header_literal(in.page.title);
            // Named as the main window's pages name it: tran_book's own
            // sheet names are the tabs' short ones.
            p.footer = curve_title_line(twin ? in.print_twin->sheet_name(s) : out.sheet_name(s), in.page.genset_no);
            out.set_page_setup(s, p);
        }
        out.set_print_flag(s, flagged);
    }
    for (int s = kCurveSheets + 1; s <= out.sheet_count(); ++s)
        keep_picture_proportions(out, s, as_read);
    return out;
}

Workbook exported(const Workbook& as_read, int tab)
{
    Workbook out = as_read;
    if (tab == 1)
        keep_picture_proportions(out, as_read);
    return out;
}

}  // namespace records
