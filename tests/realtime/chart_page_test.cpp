// The real-time chart's printable page in print_book.
#include "workbook/sheet_print.h"
#include "workbook/workbook.h"
#include "realtime/chart_page.h"
#include "support/fixtures.h"

#include <QDir>
#include <gtest/gtest.h>

class ChartPageTest : public HomeTest {
protected:
    void SetUp() override
    {
        HomeTest::SetUp();
        book.set_sheet_count(19);
        // Differs from the chart's sheet 18, so the tests can see that composing and printing
        // leave the user's sheet active.
        book.set_active_sheet(3);
        log.set_sheet_count(1);
        // Eleven columns are filled, one more than the page takes, so that the cut after the tenth
        // shows.
        for (int r = 1; r <= 3; ++r)
            for (int c = 1; c <= 11; ++c)
                log.set_text(1, r, c, QStringLiteral("r%1c%2").arg(r).arg(c));
        pic = QImage(800, 400, QImage::Format_RGB32);
        pic.fill(Qt::red);
    }
    wb::Workbook book, log;
    QImage pic;
};

TEST_F(ChartPageTest, ComposesPictureLogAndPrintAreaAndKeepsTheActiveSheet)
{
    realtime::print_chart_sheet(book, log, pic, false);
    EXPECT_EQ(book.active_sheet(), 3);
    ASSERT_EQ(book.pictures(18).size(), 1u);
    EXPECT_EQ(book.pictures(18)[0].anchor, (wb::Anchor{0, 0, 12, 30}));
    // Log row r lands on sheet row r + 31: row 1 on 32, row 3 on 34.
    EXPECT_EQ(book.text(18, 32, 1), "r1c1");
    EXPECT_EQ(book.text(18, 34, 10), "r3c10");
    EXPECT_EQ(book.text(18, 32, 11), "");  // ten columns only
    // The log rows from 32 on lie outside this print block.
    EXPECT_EQ(wb::print_block(book, 18), (wb::CellRange{1, 1, 30, 12}));
    EXPECT_TRUE(dialogs_.shown().empty());

    // A second page replaces the picture; a chart that cannot be drawn keeps it.
    realtime::print_chart_sheet(book, log, QImage(), false);
    ASSERT_EQ(book.pictures(18).size(), 1u);
    EXPECT_EQ(book.pictures(18)[0].image.pixelColor(10, 10), QColor(Qt::red));
}

TEST_F(ChartPageTest, PrintingAsksThePrintDialogAndPrintsTheChartSheet)
{
    // Prints go to this directory as PDF files, so counting them tells whether a print took place.
    app().print_pdf_dir = temp_path("pdf");
    QDir().mkpath(app().print_pdf_dir);
    realtime::print_chart_sheet(book, log, pic, true);  // the scripted dialog cancels
    EXPECT_EQ(dialogs_.shown().size(), 1u);
    EXPECT_TRUE(QDir(app().print_pdf_dir).entryList(QDir::Files).isEmpty());
    // Queues one acceptance for the next dialog; without it the dialog above counted as cancelled
    // and left no file.
    dialogs_.push(true);
    realtime::print_chart_sheet(book, log, pic, true);
    EXPECT_EQ(QDir(app().print_pdf_dir).entryList(QDir::Files).size(), 1u);
    EXPECT_EQ(book.active_sheet(), 3);
}
