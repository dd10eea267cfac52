#include "perfreport/curve_print.h"

#include "platform/app_state.h"
#include "platform/dialogs.h"
#include "workbook/sheet_print.h"

#include <QPrinter>
#include <vector>

namespace perfreport {

constexpr int kCurveSheets = 8;

int print_curve_sheets(Workbook& tran, Workbook& print, const CurvePrintInputs& in)
{
    print.set_active_sheet(tran.active_sheet());
    // Only the curves asked for: other prints from this book (the real-time
    // chart page) leave their sheets flagged as they make them active.
    for (int i = 1; i <= print.sheet_count(); ++i)
        print.set_print_flag(i, false);
    // The sheets to print: those flagged in tran, the first one active.
    std::vector<int> sheets;
    for (int i = 1; i <= kCurveSheets; ++i) {
        const bool on = tran.print_flag(i);
        if (on && sheets.empty())
            print.set_active_sheet(i);
        print.set_print_flag(i, on);
        if (on)
            sheets.push_back(i);
    }
    // Every page is a page of its own curve: the report title, the curve's
    // results, the logo and the footer naming that curve.
    std::vector<std::pair<int, int>> logos;  // sheet, picture id
    for (int s : sheets) {
        print.set_text(s, 13, 6, tran.text(s, 13, 6));
        print.set_text(s, 13, 8, tran.text(s, 13, 8));
        if (const int logo = records::stamp_curve_page(print, s, in))
            logos.emplace_back(s, logo);
    }
    int pages = 0;
    if (!sheets.empty()) {
        auto printer = wb::make_printer(app().print_pdf_dir);
        QString error;
        pages = wb::print_sheets_with_dialog(dialogs(), print, *printer, wb::PrintWhich::Flagged,
                                             &error);
        if (pages < 0) {
            dialogs().message(error);
            pages = 0;
        }
    }
    for (int s : sheets) {
        wb::PageSetup ps = print.page_setup(s);
        ps.landscape = false;
        print.set_page_setup(s, ps);
    }
    for (const auto& [s, id] : logos)
        if (id > 0)
            print.delete_object(s, id);
    return pages;
}

int print_masked(Workbook& tran, Workbook& print, int mask, const CurvePrintInputs& in)
{
    if (mask == 0)
        return 0;
    bool first = true;
    for (int i = 1; i <= kCurveSheets; ++i) {
        const bool on = (mask >> (i - 1)) & 1;
        if (on && first) {
            tran.set_active_sheet(i);
            first = false;
        }
        tran.set_print_flag(i, on);
    }
    const int pages = print_curve_sheets(tran, print, in);
    for (int i = 1; i <= kCurveSheets; ++i)
        tran.set_print_flag(i, false);
    return pages;
}

}  // namespace perfreport
