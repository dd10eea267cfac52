/*
 * Prints small workbooks to PDF and reads the files back with the poppler command-line tools, so
 * page counts, paper sizes and text are judged from the finished document and not just from what
 * the printing code reports. A printing test builds a book, prints it through a printer bound to a
 * temporary file, then asks pdfinfo or pdftotext about that file. Where the tool a test names is
 * not installed, the test is skipped. The header code parser and the page setup dialog are tested
 * directly, without a PDF. Dialog answers are queued beforehand in a scripted service, which also
 * records which dialogs were shown.
 */
#include "workbook/page_setup_dialog.h"
#include "workbook/sheet_print.h"
#include "workbook/workbook.h"
#include "support/fixtures.h"
#include "workbook_sample.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLineEdit>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <gtest/gtest.h>

namespace {

// Output of a poppler tool, or nullopt when it is not installed.
std::optional<QString> poppler(const QString& tool, const QStringList& args)
{
    if (QStandardPaths::findExecutable(tool).isEmpty()) return std::nullopt;
    QProcess p;
    p.start(tool, args);
    // A tool that fails to start or runs past 20 seconds also gives nullopt, so callers see one
    // kind of failure.
    if (!p.waitForFinished(20000)) return std::nullopt;
    return QString::fromUtf8(p.readAllStandardOutput());
}

// GTEST_SKIP returns from the enclosing function, so this belongs directly in a test body, ahead
// of the work that needs the tool. The argument must be a string literal because it is joined to
// the message at compile time.
#define NEED(tool)                                                                   \
    if (QStandardPaths::findExecutable(tool).isEmpty())                              \
    GTEST_SKIP() << tool " (poppler-utils) is not installed"

// Pages in the file as pdfinfo counts them, or -1 when there is no output to match, a value no
// real count can equal.
int page_count(const QString& pdf)
{
    auto info = poppler("pdfinfo", {pdf});
    auto m = QRegularExpression("Pages:\\s+(\\d+)").match(info.value_or(""));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// Text of one page, counted from 1: the same number is given as first and last page, and "-" sends
// the text to standard output. A failed run gives an empty string.
QString page_text(const QString& pdf, int page)
{
    return poppler("pdftotext", {"-f", QString::number(page), "-l", QString::number(page), pdf, "-"})
        .value_or("");
}

// Height in points of the first word of a page that contains `word`.
double word_height(const QString& pdf, const QString& word)
{
    // With -bbox, pdftotext writes each word as an element carrying its box, so the height is yMax
    // minus yMin. A word that is not found gives -1.
    const QString html = poppler("pdftotext", {"-bbox", pdf, "-"}).value_or("");
    QRegularExpression re(QStringLiteral("yMin=\"([0-9.]+)\"[^>]*yMax=\"([0-9.]+)\">([^<]*)</word>"));
    for (auto it = re.globalMatch(html); it.hasNext();) {
        auto m = it.next();
        if (m.captured(3).contains(word)) return m.captured(2).toDouble() - m.captured(1).toDouble();
    }
    return -1;
}

class WorkbookPrint : public HomeTest {
protected:
    QString pdf(const char* name) const { return temp_path(name); }
    // The caller owns the printer. Passed as a temporary, it lives until the end of the printing
    // statement, so it is already destroyed when the next statement reads the file.
    std::unique_ptr<QPrinter> printer_to(const QString& file)
    {
        auto p = std::make_unique<QPrinter>(QPrinter::HighResolution);
        p->setOutputFormat(QPrinter::PdfFormat);
        p->setOutputFileName(file);
        return p;
    }
};

}  // namespace

TEST_F(WorkbookPrint, WholeBookGivesLandscapeA4WithBothSheets)
{
    NEED("pdfinfo");
    Workbook b = workbook_sample::report_book();
    // Sheet 2 takes over sheet 1's setup with another footer, so the single paper size checked
    // below fits both sheets.
    wb::PageSetup p = b.page_setup(1);
    p.footer = QStringLiteral("&12报表类型:X");
    b.set_page_setup(2, p);
    b.set_print_area(1, QStringLiteral("$a$1:$h$30"));
    const QString file = pdf("book.pdf");
    QString error;
    // Sheet 2's 40 rows take two landscape pages.
    EXPECT_EQ(wb::print_sheets(b, *printer_to(file), wb::PrintWhich::All, &error), 3) << error.toStdString();
    // The count returned by the printing code is checked against the one in the file itself.
    EXPECT_EQ(page_count(file), 3);
    const QString info = poppler("pdfinfo", {file}).value_or("");
    EXPECT_TRUE(info.contains(QRegularExpression("Page size:\\s+842 x 595 pts \\(A4\\)"))) << info.toStdString();
    EXPECT_TRUE(page_text(file, 1).contains(QStringLiteral("性能报表")));
    EXPECT_TRUE(page_text(file, 1).contains(QStringLiteral("δu%: 12.34")));
    EXPECT_TRUE(page_text(file, 3).contains(QStringLiteral("末行")));
    EXPECT_TRUE(page_text(file, 2).contains(QStringLiteral("-0.5")));
    EXPECT_TRUE(page_text(file, 2).contains(QStringLiteral("报表类型:X")));
    // Column C has width 0: hidden on paper too.
    EXPECT_FALSE(page_text(file, 1).contains(QStringLiteral("230.456")));
}

TEST_F(WorkbookPrint, PrintAreaAndRowBreakMakePages)
{
    NEED("pdfinfo");
    Workbook b;
    for (int r = 1; r <= 51; ++r) b.set_text(1, r, 1, QStringLiteral("row%1").arg(r));
    b.set_print_area(1, QStringLiteral("$a$1:$h$51"));
    // The break falls before row 35: page 1 ends with row 34 and page 2 holds rows 35 to 51.
    b.add_row_break(1, 35);
    const QString file = pdf("break.pdf");
    EXPECT_EQ(wb::print_sheets(b, *printer_to(file), wb::PrintWhich::Active), 2);
    EXPECT_EQ(page_count(file), 2);
    EXPECT_TRUE(page_text(file, 1).contains("row34"));
    EXPECT_FALSE(page_text(file, 1).contains("row35"));
    EXPECT_TRUE(page_text(file, 2).contains("row35"));
    EXPECT_TRUE(page_text(file, 2).contains("row51"));

    // An area ending at row 0 prints nothing, without an error.
    b.set_print_area(1, QStringLiteral("$a$1:$p$0"));
    const QString none = pdf("none.pdf");
    QString error;
    EXPECT_EQ(wb::print_sheets(b, *printer_to(none), wb::PrintWhich::Active, &error), 0);
    EXPECT_TRUE(error.isEmpty());
    EXPECT_TRUE(dialogs_.shown().empty());
}

TEST_F(WorkbookPrint, FooterPrintsAtTwelvePoints)
{
    NEED("pdftotext");
    Workbook b;
    b.set_text(1, 1, 1, QStringLiteral("cellword"));
    wb::PageSetup p;
    p.footer = QStringLiteral("&12footword && more");
    p.header = QStringLiteral("&Lheadleft&R&20bigword");
    b.set_page_setup(1, p);
    const QString file = pdf("footer.pdf");
    ASSERT_EQ(wb::print_sheets(b, *printer_to(file), wb::PrintWhich::Active), 1);
    // Only ratios are compared, because a word's box is not exactly its point size. Against the 10
    // point cell, the &12 footer should give 12 / 10 = 1.2 and the &20 header 20 / 10 = 2.0.
    const double cell = word_height(file, "cellword");  // 10 points
    const double foot = word_height(file, "footword");
    const double big = word_height(file, "bigword");
    ASSERT_GT(cell, 0);
    EXPECT_NEAR(foot / cell, 1.2, 0.05);
    EXPECT_NEAR(big / cell, 2.0, 0.08);
    EXPECT_TRUE(page_text(file, 1).contains("footword & more"));
}

TEST_F(WorkbookPrint, FlaggedSheetsFollowTheActiveSheet)
{
    NEED("pdftotext");
    Workbook b;
    b.set_sheet_count(6);
    for (int s = 1; s <= 6; ++s) b.set_text(s, 1, 1, QStringLiteral("sheet%1text").arg(s));
    b.set_active_sheet(4);
    const QString file = pdf("flagged.pdf");
    // With no flag set by hand, the active sheet alone counts as flagged. Flagging sheet 2 later
    // adds to it, and the result comes in sheet order: 2, 4.
    EXPECT_EQ(wb::sheets_to_print(b, wb::PrintWhich::Flagged), std::vector<int>{4});
    EXPECT_EQ(wb::print_sheets(b, *printer_to(file), wb::PrintWhich::Flagged), 1);
    EXPECT_TRUE(page_text(file, 1).contains("sheet4text"));
    b.set_print_flag(2, true);
    EXPECT_EQ(wb::sheets_to_print(b, wb::PrintWhich::Flagged), (std::vector<int>{2, 4}));
}

TEST_F(WorkbookPrint, DialogCanCancelOrPrint)
{
    NEED("pdfinfo");
    Workbook b = workbook_sample::report_book();
    app().print_pdf_dir = temp_path("");
    auto printer = wb::make_printer(app().print_pdf_dir);
    EXPECT_EQ(printer->outputFileName(), temp_path("print-1.pdf"));
    // No answer is queued yet, so the dialog counts as cancelled: it is shown, returns 0 pages and
    // leaves no file. The same printer then prints under the same name once true is queued.
    EXPECT_EQ(wb::print_sheets_with_dialog(dialogs(), b, *printer, wb::PrintWhich::Active), 0);
    ASSERT_EQ(dialogs_.shown().size(), 1u);
    EXPECT_EQ(dialogs_.shown()[0].kind, ScriptedDialogs::Kind::Print);
    EXPECT_FALSE(QFile::exists(temp_path("print-1.pdf")));
    dialogs_.push(true);
    const int pages = wb::print_sheets_with_dialog(dialogs(), b, *printer, wb::PrintWhich::Active);
    EXPECT_GE(pages, 2);
    EXPECT_EQ(page_count(temp_path("print-1.pdf")), pages);
    EXPECT_EQ(wb::make_printer(app().print_pdf_dir)->outputFileName(), temp_path("print-2.pdf"));
    // Printing changes nothing in the book.
    EXPECT_TRUE(b == workbook_sample::report_book());
}

TEST(WorkbookHeader, AmpersandCodes)
{
    const wb::HeaderFields f{2, 5, QStringLiteral("突加U"), QStringLiteral("bg.vts")};
    // Text starts in the center until &L or &R moves it. &B switches bold on and off and starts a
    // new piece, hence two center pieces; the closing &B adds no empty third. &P/&N gives 2/5 from
    // the fields above.
    auto h = wb::parse_header(QStringLiteral("&12报表类型:&A  &&  &B产品&B&L&P/&N&R&F"), f);
    ASSERT_EQ(h.center.size(), 2u);
    EXPECT_EQ(h.center[0].text, QStringLiteral("报表类型:突加U  &  "));
    EXPECT_EQ(h.center[0].points, 12);
    EXPECT_TRUE(h.center[1].bold);
    EXPECT_EQ(h.center[1].text, QStringLiteral("产品"));
    ASSERT_EQ(h.left.size(), 1u);
    EXPECT_EQ(h.left[0].text, "2/5");
    ASSERT_EQ(h.right.size(), 1u);
    EXPECT_EQ(h.right[0].text, "bg.vts");
    EXPECT_TRUE(wb::parse_header(QString(), f).center.empty());
    // A lone & at the end is dropped.
    EXPECT_EQ(wb::parse_header("a&", f).center[0].text, "a");
}

TEST(WorkbookHeader, UserTextPrintsAsGiven)
{
    // Unescaped, these would act as codes: "G&R-17" would move to the right part and "&&" would
    // shrink to one &. Escaped, each must stay a single plain piece in the center, at the size set
    // before it.
    const QString texts[] = {"A&B公司", "G&R-17", "&&", "&B&L&12", "100%&", "&"};
    for (const QString& t : texts) {
        const auto h = wb::parse_header("&12报表类型:" + wb::header_literal(t), {});
        ASSERT_EQ(h.center.size(), 1u) << t.toStdString();
        EXPECT_EQ(h.center[0].text, "报表类型:" + t);
        EXPECT_EQ(h.center[0].points, 12);
        EXPECT_FALSE(h.center[0].bold);
        EXPECT_TRUE(h.left.empty() && h.right.empty()) << t.toStdString();
    }
}

TEST(WorkbookPageSetup, DialogShowsAndReturnsTheSetup)
{
    wb::PageSetup p;
    p.footer = QStringLiteral("&12报表类型:X");
    p.paper = wb::PaperA3;
    p.scale = 80;
    PageSetupDialog dlg(p);
    // An untouched dialog must give back the setup it was opened with.
    EXPECT_TRUE(dlg.result_setup() == p);
    dlg.findChild<QCheckBox*>("landscape")->setChecked(true);
    dlg.findChild<QLineEdit*>("header")->setText("&Lleft");
    dlg.findChild<QDoubleSpinBox*>("margin_top")->setValue(0.5);
    auto* paper = dlg.findChild<QComboBox*>("paper");
    // The paper is chosen by its stored value, not its position, so the order of the list may
    // change. The widgets are found by object name, which the dialog must keep.
    paper->setCurrentIndex(paper->findData(int(wb::PaperA4)));
    const wb::PageSetup r = dlg.result_setup();
    EXPECT_TRUE(r.landscape);
    EXPECT_EQ(r.header, "&Lleft");
    EXPECT_EQ(r.footer, p.footer);
    EXPECT_EQ(r.margin_top, 0.5);
    EXPECT_EQ(r.paper, wb::PaperA4);
    EXPECT_EQ(r.scale, 80);
}

TEST_F(WorkbookPrint, PageSetupGoesThroughTheDialogService)
{
    wb::PageSetup p;
    p.footer = "x";
    // Without a queued answer the call returns false, yet the dialog is still recorded, so two are
    // expected below.
    EXPECT_FALSE(dialogs().page_setup(p));
    dialogs_.push(true);
    EXPECT_TRUE(dialogs().page_setup(p));
    ASSERT_EQ(dialogs_.shown().size(), 2u);
    EXPECT_EQ(dialogs_.shown()[1].kind, ScriptedDialogs::Kind::PageSetup);
    EXPECT_EQ(p.footer, "x");
}

TEST_F(WorkbookPrint, HeadingsPrintWhenAsked)
{
    NEED("pdftotext");
    Workbook b;
    // The cell is in row 5 and the heading on row 3, so the heading of an empty row must print
    // too. The cell's text has no capital C, which leaves the column heading to supply it.
    b.set_text(1, 5, 3, "cell");
    b.set_row_heading(1, 3, QStringLiteral("召测"));
    const QString plain = pdf("plain.pdf"), headed = pdf("headed.pdf");
    ASSERT_EQ(wb::print_sheets(b, *printer_to(plain), wb::PrintWhich::Active), 1);
    wb::PageSetup p;
    p.headings = true;
    b.set_page_setup(1, p);
    ASSERT_EQ(wb::print_sheets(b, *printer_to(headed), wb::PrintWhich::Active), 1);
    EXPECT_FALSE(page_text(plain, 1).contains(QStringLiteral("召测")));
    EXPECT_TRUE(page_text(headed, 1).contains(QStringLiteral("召测")));
    EXPECT_TRUE(page_text(headed, 1).contains("C"));
}

TEST_F(WorkbookPrint, EachSheetPrintsOnItsOwnPaper)
{
    NEED("pdfinfo");
    Workbook b;
    b.set_sheet_count(2);
    b.set_text(1, 1, 1, "one");
    b.set_text(2, 1, 1, "two");
    wb::PageSetup p;
    p.landscape = true;
    b.set_page_setup(1, p);
    // The same setup object is changed and reused, so sheet 1 must keep the landscape A4 it was
    // given. Both pages are 595 points high; the widths, 842 and 420, tell them apart.
    p.landscape = false;
    p.paper = wb::PaperA5;
    b.set_page_setup(2, p);
    const QString file = pdf("mixed.pdf");
    ASSERT_EQ(wb::print_sheets(b, *printer_to(file), wb::PrintWhich::All), 2);
    const QString info = poppler("pdfinfo", {"-f", "1", "-l", "2", file}).value_or("");
    EXPECT_TRUE(info.contains(QRegularExpression("Page +1 size: +842 x 595 pts \\(A4\\)"))) << info.toStdString();
    EXPECT_TRUE(info.contains(QRegularExpression("Page +2 size: +420 x 595 pts \\(A5\\)"))) << info.toStdString();
}
