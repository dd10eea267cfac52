// Page setups that make a sheet print as it is filed: shrunk to one page,
// and column headings repeated on every page.
#include "platform/pdf_probe.h"
#include "platform/sheet_print.h"
#include "platform/workbook.h"
#include "support/fixtures.h"

#include <QPrinter>
#include <gtest/gtest.h>

namespace {

struct FitRow {
    const char* name;
    int rows, cols;
    bool fit_page, titles;
    // The page count expected both from the print call and from the finished PDF.
    int pages;
};

// The parameter interface is added by itself because TestWithParam would bring in a second test
// base class beside the fixture's.
class PageFit : public HomeTest, public ::testing::WithParamInterface<FitRow> {};

}  // namespace

TEST_P(PageFit, PrintsOnThePagesItsSetupAsksFor)
{
    NEED_POPPLER();
    const FitRow& r = GetParam();
    Workbook b;
    b.set_text(1, 1, 1, QStringLiteral("项目"));
    for (int c = 2; c <= r.cols; ++c) b.set_text(1, 1, c, QStringLiteral("列%1").arg(c));
    for (int row = 2; row <= r.rows; ++row)
        for (int c = 1; c <= r.cols; ++c) b.set_text(1, row, c, QStringLiteral("r%1c%2").arg(row).arg(c));
    wb::PageSetup ps = b.page_setup(1);
    ps.fit_to_page = r.fit_page;
    // Row 1 alone is the heading, so the first and last title rows are the same.
    if (r.titles) ps.title_row_first = ps.title_row_last = 1;
    b.set_page_setup(1, ps);
    const QString file = temp_path(QStringLiteral("%1.pdf").arg(r.name));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(file);
    EXPECT_EQ(wb::print_sheets(b, printer, wb::PrintWhich::Active), r.pages);
    EXPECT_EQ(pdf_probe::pages(file), r.pages);
    // The last sheet row must be on the last page: with 120 rows that is the cell r120c1, which
    // shows that nothing was cut off.
    const QString last = pdf_probe::text(file, r.pages);
    EXPECT_TRUE(last.contains(QStringLiteral("r%1c1").arg(r.rows)));
    // The heading text stands only in row 1. It can reach the last page in two ways: by being
    // repeated, or because there is just one page.
    EXPECT_EQ(last.contains(QStringLiteral("项目")), r.titles || r.pages == 1) << r.name;

    // The setup survives the book's file.
    Workbook again;
    ASSERT_TRUE(again.load_from_bytes(b.to_bytes()));
    EXPECT_EQ(again.page_setup(1), b.page_setup(1));
}

// Each name serves as both test name and PDF file name, so it keeps to letters and underscores.
INSTANTIATE_TEST_SUITE_P(Rows, PageFit,
                         ::testing::Values(FitRow{"plain", 120, 4, false, false, 3},
                                           FitRow{"titles", 120, 4, false, true, 3},
                                           FitRow{"one_page", 120, 14, true, false, 1}),
                         [](const auto& info) { return std::string(info.param.name); });
