/*
 * Clicks the report window's buttons and checks what follows in its book, message boxes, template
 * files, export and printed PDFs. The window reads its input through the callbacks of
 * `PerformanceReportHost`, which lead back to the fixture's own books, so a test changes a source
 * cell and then asks for a new fill. Answers are queued in `dialogs_` before the click that opens
 * the box, and the messages pile up there until a test clears them. The curve sheet test needs no
 * window and calls the print functions directly on two books.
 */
#include "perfreport/curve_print.h"
#include "perfreport/performance_report_window.h"
#include "platform/app_state.h"
#include "workbook/pdf_probe.h"
#include "workbook/xlsx_probe.h"
#include "support/fixtures.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace perfreport;

namespace {

// The callbacks in `host_` capture `this` and hand out the addresses of the member books. Each
// test makes its window as a local, so the window is gone before the books are.
class Window : public HomeTest {
protected:
    void SetUp() override
    {
        HomeTest::SetUp();
        steady_.set_sheet_count(11);
        tran_.set_sheet_count(8);
        // The cell the tests follow: sheet 1, row 1, column 2 here comes out in the report at
        // sheet 1, row 18, column 3.
        steady_.set_text(1, 1, 2, "231");
        host_.steady = [this] { return &steady_; };
        host_.tran = [this] { return &tran_; };
        // `serial_` is read at each call, so a test can change it while its window is open.
        // Indexes other than 1 give an empty text.
        host_.gen_param = [this](int k) { return k == 1 ? serial_ : QString(); };
        app().print_pdf_dir = temp_path("pdf");
        QDir().mkpath(app().print_pdf_dir);
    }
    // Counts print jobs, not pages: a job of four sheets still adds one file.
    int pdfs() const { return int(QDir(app().print_pdf_dir).entryList({"*.pdf"}).size()); }
    Workbook steady_, tran_;
    PerformanceReportHost host_;
    QString serial_ = "A123";
};

}  // namespace

TEST_F(Window, LoadLanguageAndRefresh)
{
    PerformanceReportWindow w(host_);
    w.Form_Load();
    EXPECT_TRUE(dialogs_.messages().empty());
    EXPECT_EQ(w.book().text(1, 18, 3), "231");
    EXPECT_EQ(w.book().text(1, 3, 2), "产品型号");
    EXPECT_TRUE(w.book().page_setup(1).landscape);
    w.xpcmdbutton11->click();
    EXPECT_EQ(w.xpcmdbutton11->text(), "中文报表");
    EXPECT_EQ(w.book().text(1, 3, 2), "Model");
    // Sheet 3 is chosen so that the two fills can be told apart: the refresh stays on it, the
    // language switch further down goes back to sheet 1.
    w.book().set_active_sheet(3);
    // The report holds filled-in values, so the new 232 shows after the next fill.
    steady_.set_text(1, 1, 2, "232");
    w.xpcmdbutton4->click();
    EXPECT_EQ(w.book().active_sheet(), 3);
    EXPECT_EQ(w.book().text(1, 3, 2), "Model");
    EXPECT_EQ(w.book().text(1, 18, 3), "232");
    w.xpcmdbutton11->click();
    // The caption names the language the next click will bring, not the one shown.
    EXPECT_EQ(w.xpcmdbutton11->text(), "英文报表");
    EXPECT_EQ(w.book().text(1, 3, 2), "产品型号");
    EXPECT_EQ(w.book().active_sheet(), 1);
    // English goes up first, so that the main window's fill has a language to change.
    w.xpcmdbutton11->click();
    ASSERT_TRUE(w.main_refresh());  // the main window's fill: Chinese again
    EXPECT_EQ(w.xpcmdbutton11->text(), "英文报表");
    EXPECT_EQ(w.book().text(1, 3, 2), "产品型号");
}

TEST_F(Window, MissingTemplateIsReported)
{
    QFile::remove(path("bg.vts"));
    PerformanceReportWindow w(host_);
    w.Form_Load();
    // A fatal check, because the next line reads the first message.
    ASSERT_EQ(dialogs_.messages().size(), 1u);
    EXPECT_TRUE(dialogs_.messages()[0].contains("bg.vts"));
}

TEST_F(Window, TemplateSaveNeedsAdministratorAndConfirmation)
{
    PerformanceReportWindow w(host_);
    w.Form_Load();
    // The template's bytes before any save, to compare with the file after the cancelled one.
    const QByteArray before = [&] { QFile f(path("bg.vts")); f.open(QIODevice::ReadOnly); return f.readAll(); }();
    app().user_level = 0;
    w.xpcmdbutton9->click();
    EXPECT_EQ(dialogs_.messages().back(), "此功能需要管理员权限");
    // Level 1 passes the administrator check and reaches the question, which takes the queued
    // Cancel.
    app().user_level = 1;
    dialogs_.push(Answer::Cancel);
    w.xpcmdbutton9->click();
    QFile f(path("bg.vts"));
    f.open(QIODevice::ReadOnly);
    EXPECT_EQ(f.readAll(), before);
    f.close();
    w.xpcmdbutton11->click();  // English shown: the save goes to bge.vts
    dialogs_.push(Answer::Ok);
    w.xpcmdbutton9->click();
    Workbook saved;
    ASSERT_TRUE(saved.load(path("bge.vts")));
    // 231 came from the steady book, so the saved template is the report as filled, not a copy of
    // the bare one.
    EXPECT_EQ(saved.text(1, 18, 3), "231");
}

TEST_F(Window, AFailedLanguageSwitchChangesNothingAndTheTemplateSaveFollowsTheBookShown)
{
    app().user_level = 1;
    // The marker text tells a file that cannot be opened from one that is empty.
    auto bytes_of = [this](const char* name) {
        QFile f(path(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    };
    PerformanceReportWindow w(host_);
    w.Form_Load();
    const QByteArray english = bytes_of("bge.vts");
    // Moved away rather than deleted, because the second half of the test needs the file back.
    ASSERT_TRUE(QFile::rename(path("bge.vts"), temp_path("bge.vts")));

    // English cannot be read: the Chinese report, its caption and its
    // language stay, and one box says why.
    w.xpcmdbutton11->click();
    EXPECT_EQ(dialogs_.messages(),
              std::vector<QString>({"无法读取 " + path("bge.vts") + "：文件或文件夹不存在"}));
    EXPECT_EQ(w.xpcmdbutton11->text(), "英文报表");
    EXPECT_EQ(w.report_language, 0);
    EXPECT_EQ(w.book().text(1, 3, 2), "产品型号");
    dialogs_.push(Answer::Ok);
    w.xpcmdbutton9->click();  // the Chinese book goes to the Chinese template only
    // With the English template still away, a save under the wrong language would show here as a
    // new file.
    EXPECT_EQ(bytes_of("bge.vts"), "<missing>");
    Workbook saved;
    ASSERT_TRUE(saved.load(path("bg.vts")));
    EXPECT_EQ(saved.text(1, 3, 2), "产品型号");

    // English shown, then the main window's Chinese fill fails: the English
    // report stays, and so does the template it belongs to.
    ASSERT_TRUE(QFile::rename(temp_path("bge.vts"), path("bge.vts")));
    w.xpcmdbutton11->click();
    ASSERT_EQ(w.xpcmdbutton11->text(), "中文报表");
    ASSERT_TRUE(QFile::rename(path("bg.vts"), temp_path("bg.vts")));
    QString error;
    // A failed fill is told by the return value and the text in `error`; caption and book stay as
    // they were.
    EXPECT_FALSE(w.main_refresh(&error));
    EXPECT_EQ(error, "无法读取 " + path("bg.vts") + "：文件或文件夹不存在");
    EXPECT_EQ(w.xpcmdbutton11->text(), "中文报表");
    EXPECT_EQ(w.book().text(1, 3, 2), "Model");
    // Drops the earlier messages, so that the count after the save covers this save alone.
    dialogs_.clear();
    dialogs_.push(Answer::Ok);
    w.xpcmdbutton9->click();
    EXPECT_EQ(dialogs_.messages().size(), 1u);  // the question only
    EXPECT_EQ(bytes_of("bg.vts"), "<missing>");
    ASSERT_TRUE(saved.load(path("bge.vts")));
    EXPECT_EQ(saved.text(1, 3, 2), "Model");
    // `english` was read before the file was moved, so a difference means that the save really
    // wrote.
    EXPECT_NE(bytes_of("bge.vts"), english);  // the filled report, as asked

    // A window that could read no template has nothing to keep as one.
    PerformanceReportWindow none(host_);
    // The Chinese template is still away and a new window starts in Chinese, so this load fails
    // although the English template is in place.
    none.Form_Load();
    dialogs_.clear();
    dialogs_.push(Answer::Ok);
    none.xpcmdbutton9->click();
    EXPECT_EQ(dialogs_.messages().back(), "报表模板未能读取，没有可保存为模板的报表。");
    EXPECT_EQ(bytes_of("bg.vts"), "<missing>");
}

TEST_F(Window, ExportPrintAndClose)
{
    PerformanceReportWindow w(host_);
    w.Form_Load();
    app().export_path = temp_path("");
    w.xpcmdbutton3->click();  // cancelled: silent
    ASSERT_NE(dialogs_.last(), nullptr);
    // The suggested file name takes its serial from the host's parameter 1.
    EXPECT_TRUE(dialogs_.last()->text.endsWith("性能报表A123.xlsx"));
    EXPECT_TRUE(dialogs_.messages().empty());
    const QString out = temp_path("r.xlsx");
    // A queued path answers the file dialog; the click before had none queued and counted as
    // cancelled.
    dialogs_.push(out);
    w.xpcmdbutton3->click();
    ASSERT_TRUE(QFile::exists(out));
    EXPECT_EQ(dialogs_.messages(), std::vector<QString>{"导出数据成功!"});  // as every export says it
    // The file holds the filled report: its four sheets, each landscape and
    // fitted to one page as the print has it; the values as numbers, the
    // labels as texts.
    if (xlsx_probe::have()) {
        const auto sheets = xlsx_probe::sheets(out);
        ASSERT_EQ(sheets.size(), 4u);
        // The probe counts sheets from 0, the book from 1.
        for (std::size_t i = 0; i < sheets.size(); ++i) {
            EXPECT_EQ(sheets[i].name, w.book().sheet_name(int(i) + 1));
            EXPECT_TRUE(sheets[i].landscape) << i;
            EXPECT_TRUE(sheets[i].fit_to_page) << i;
            EXPECT_EQ(sheets[i].fit_width, 1) << i;
            EXPECT_EQ(sheets[i].fit_height, 1) << i;
        }
        // C18 is row 18, column 3, the cell that took 231 from the steady book.
        const auto ua = sheets[0].cell("C18");
        ASSERT_TRUE(ua.has_value());
        EXPECT_TRUE(ua->number);
        EXPECT_EQ(ua->value, "231");
        EXPECT_EQ(ua->format, "0");
        const auto label = sheets[0].cell("B3");
        ASSERT_TRUE(label.has_value());
        EXPECT_FALSE(label->number);
        EXPECT_EQ(label->value, "产品型号");
        const auto step = sheets[0].cell("A18");
        ASSERT_TRUE(step.has_value());
        EXPECT_FALSE(step->number);
        EXPECT_EQ(step->value, w.book().text(1, 18, 1));
    }
    serial_ = "../x";
    w.xpcmdbutton3->click();  // an unsafe serial is refused with a message
    // The first message is still the export's success, the second is the refusal.
    EXPECT_EQ(dialogs_.messages().size(), 2u);

    const int w1 = w.book().col_width(1, 2);
    dialogs_.push(true);
    w.xpcmdbutton1->click();
    EXPECT_EQ(pdfs(), 1);
    EXPECT_EQ(w.book().col_width(1, 2), w1);  // widths unchanged by printing
    // With the box checked the job takes all four report sheets instead of one, hence the page
    // counts 1 and 4 below.
    w.Check1->setChecked(true);
    dialogs_.push(true);
    w.xpcmdbutton1->click();
    EXPECT_EQ(pdfs(), 2);
    // Each report sheet prints on one page, its signature rows included.
    if (pdf_probe::have("pdfinfo")) {
        std::vector<int> pages;
        for (const QString& f : pdf_probe::files(app().print_pdf_dir)) pages.push_back(pdf_probe::pages(f));
        EXPECT_EQ(pages, (std::vector<int>{1, 4}));
    }

    // An empty file put there beforehand, to show that closing the report leaves it alone.
    QFile tmp(path("tmp.vts"));
    ASSERT_TRUE(tmp.open(QIODevice::WriteOnly));
    tmp.close();
    w.show();
    w.xpcmdbutton6->click();
    EXPECT_TRUE(QFile::exists(path("tmp.vts")));  // the collections' file, not the report's
}

// Prints two curve sheets in one job. Sheet 4 is taken because it is active in `tran`, sheet 5
// because its print flag is set, which makes two pages. The cells come from `tran`; names, footers
// and page set-up belong to `print`.
TEST_F(Window, CurveSheetPrint)
{
    Workbook tran, print;
    tran.set_sheet_count(8);
    print.set_sheet_count(8);
    print.set_sheet_name(4, "突卸电压");
    print.set_sheet_name(5, "突卸频率");
    tran.set_text(4, 13, 6, "420.0V");
    tran.set_text(4, 13, 8, "0.5s");
    tran.set_text(5, 13, 6, "51.2Hz");
    tran.set_active_sheet(4);
    tran.set_print_flag(5, true);
    print.set_text(5, 2, 2, "x");
    tran.set_print_flag(1, false);
    // A real image, so that the empty picture lists after the print mean that something was
    // removed.
    QImage logo(20, 10, QImage::Format_RGB32);
    logo.fill(Qt::red);
    dialogs_.push(true);
    const int pages = print_curve_sheets(tran, print, {"厂", "G-17", logo});
    EXPECT_EQ(pages, 2);
    EXPECT_EQ(print.active_sheet(), 4);
    EXPECT_EQ(print.text(4, 1, 5), "厂");
    EXPECT_EQ(print.text(4, 13, 6), "420.0V");
    // The footer joins the sheet's own name in `print` with the serial passed in.
    EXPECT_EQ(print.page_setup(4).footer,
              QString("&12报表类型:突卸电压           产品编号:G-17"));
    // The second page is a page of its own curve.
    EXPECT_EQ(print.text(5, 1, 5), "厂");
    EXPECT_EQ(print.text(5, 13, 6), "51.2Hz");
    EXPECT_EQ(print.page_setup(5).footer,
              QString("&12报表类型:突卸频率           产品编号:G-17"));
    EXPECT_FALSE(print.page_setup(4).landscape);
    EXPECT_FALSE(print.page_setup(5).landscape);
    EXPECT_TRUE(print.pictures(4).empty());  // the logos left again
    EXPECT_TRUE(print.pictures(5).empty());
    EXPECT_TRUE(print.print_flag(5));
    EXPECT_FALSE(print.print_flag(1));

    // Picked curves: the mask's sheets, then the flags cleared.
    print.set_text(7, 2, 2, "x");
    dialogs_.push(true);
    // Bit 0 of the mask stands for sheet 1, so 64, which is bit 6, picks sheet 7 and gives one
    // page.
    EXPECT_EQ(print_masked(tran, print, 64, {"厂", "G-17", {}}), 1);
    print.set_text(7, 2, 2, "x");
    EXPECT_TRUE(print.page_setup(7).footer.startsWith(QString("&12报表类型:") + print.sheet_name(7)));
    for (int i = 1; i <= 8; ++i) EXPECT_FALSE(tran.print_flag(i));
    // An empty mask prints no page, and no dialog answer is queued for it.
    EXPECT_EQ(print_masked(tran, print, 0, {}), 0);
}
