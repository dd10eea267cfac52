// The shipped report templates print as they are signed and filed: the whole
// record on one page, or (a growing log) one page wide with its column
// headings on every page.
#include "workbook/pdf_probe.h"
#include "workbook/sheet_print.h"
#include "workbook/workbook.h"
#include "support/fixtures.h"

#include <QDir>
#include <QPrinter>
#include <gtest/gtest.h>
#include <vector>

namespace {

using namespace testing_support;

// One template's print case. name also becomes the test's name and the base of its PDF and PNG
// files, so it must be unique and hold only letters, digits and underscores.
struct PrintRow {
    const char* name;
    const char* file;
    int log_rows;       // rows written from row 12 on, as a running log fills them
    int pages;
    const char* first;  // on the first page
    std::vector<const char*> every;  // on every page
};

class TemplatePrint : public HomeTest, public ::testing::WithParamInterface<PrintRow> {};

}  // namespace

TEST_P(TemplatePrint, PrintsWholeAndInOrder)
{
    NEED_POPPLER();
    const PrintRow& r = GetParam();
    Workbook b;
    QString error;
    ASSERT_TRUE(b.load(QDir(factory_dir()).filePath(QString::fromUtf8(r.file)), &error)) << qPrintable(error);
    // Taken before the fill, so the log rows stay as wide as the template's own columns.
    const int cols = b.last_col(1);
    // Every column of row 12 + k gets the same number: with 60 log rows, rows 12 to 71 hold "1.5"
    // to "60.5".
    for (int k = 0; k < r.log_rows; ++k)
        for (int c = 1; c <= cols; ++c) b.set_text(1, 12 + k, c, QStringLiteral("%1.5").arg(k + 1));
    const QString file = temp_path(QStringLiteral("%1.pdf").arg(r.name));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(file);
    EXPECT_EQ(wb::print_sheets(b, printer, wb::PrintWhich::Active), r.pages) << r.name;
    // The file's own page count must agree with the one the print returned; a mismatch stops here,
    // because the loop below reads pages 1 to r.pages.
    ASSERT_EQ(pdf_probe::pages(file), r.pages) << r.name;
    const QString all = pdf_probe::text(file);
    EXPECT_TRUE(pdf_probe::text(file, 1).contains(QString::fromUtf8(r.first))) << all.toStdString();
    for (int p = 1; p <= r.pages; ++p)
        for (const char* text : r.every)
            EXPECT_TRUE(pdf_probe::text(file, p).contains(QString::fromUtf8(text)))
                << r.name << " page " << p << ": " << text;
    // The last reading has to reach the last page, so rows dropped at the end are noticed: 60 rows
    // look for "60.5" on page 3.
    if (r.log_rows > 0)
        EXPECT_TRUE(pdf_probe::text(file, r.pages).contains(QStringLiteral("%1.5").arg(r.log_rows)));
    // The picture is not checked; it only lets a person look at the page.
    pdf_probe::page_image(file, 1).save(temp_path(QStringLiteral("%1.png").arg(r.name)));
}

// vxj.vts comes twice, with 12 rows for one page and 60 rows for three, so the repeated headings
// are tested across page breaks.
INSTANTIATE_TEST_SUITE_P(
    Shipped, TemplatePrint,
    ::testing::Values(PrintRow{"factory", "vcc.vts", 12, 1, "机组出厂记录", {"检定："}},
                      PrintRow{"factory_single", "vcc1.vts", 12, 1, "机组出厂记录", {"检定："}},
                      PrintRow{"continuous", "vxj.vts", 12, 1, "机组连续工况试验测试报告表", {"序号", "时间", "备注"}},
                      PrintRow{"continuous_long", "vxj.vts", 60, 3, "机组连续工况试验测试报告表",
                               {"序号", "时间", "备注"}},
                      PrintRow{"continuous_single", "vxj1.vts", 12, 1, "机组连续工况试验测试报告表",
                               {"序号", "时间", "备注"}},
                      PrintRow{"accuracy", "jdcx.vts", 0, 1, "稳压精度测量报告", {"测量日期"}}),
    [](const auto& info) { return std::string(info.param.name); });
