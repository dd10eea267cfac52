#include "perf_main_fixture.h"
#include "perfreport/performance_report_window.h"
#include "perfreport/install.h"
#include "perfreport/rates.h"
#include "platform/database.h"
#include "records/record_files.h"
#include "records/record_session.h"
#include "shell/main_window.h"
#include "support/fixtures.h"

#include <QAction>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>

class PerfInstall : public PerfReportMainTest {
protected:
    void set_serial(const QString& s) { w_->findChild<QLineEdit*>("Text2_18")->setText(s); }
    int rows()
    {
        QSqlQuery q = w_->db().query("SELECT count(*) FROM fdj");
        return q.exec() && q.next() ? q.value(0).toInt() : -1;
    }
    QByteArray bytes_of(const QString& file)
    {
        QFile f(path(file));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

TEST_F(PerfInstall, RecordSaveStoresTheFilledReport)
{
    MainWindow& w = *w_;
    w.records()->books.steady_book.set_text(1, 1, 2, "231");
    set_serial("GX-7");
    dialogs_.push(Answer::Cancel);  // no new test after the save
    w.action("isave")->trigger();
    Workbook saved;
    QString error;
    ASSERT_TRUE(saved.load(records::record_file(home(), "bg", "GX-7"), &error)) << qPrintable(error);
    EXPECT_EQ(saved.sheet_count(), 4);
    EXPECT_EQ(saved.text(1, 18, 3), "231");
    EXPECT_EQ(saved.text(1, 4, 3), "GX-7");

    perfreport::PerformanceReportWindow* r = perfreport::report_window(w);
    EXPECT_FALSE(r->isVisible());  // filled hidden
    w.action("ixn")->trigger();
    EXPECT_TRUE(r->isVisible());
    r->close();
}

TEST_F(PerfInstall, ToolbarReportIsTheMainFillSoTheTemplateSaveKeepsTheEnglishTemplate)
{
    app().user_level = 1;
    set_serial("GX-8");
    const QByteArray english = bytes_of("bge.vts");
    w_->action("ixn")->trigger();
    perfreport::PerformanceReportWindow* r = perfreport::report_window(*w_);
    r->xpcmdbutton11->click();
    ASSERT_EQ(r->xpcmdbutton11->text(), "中文报表");

    w_->toolbar_button(10)->trigger();  // "性能报表": the Chinese report, and the caption says so
    EXPECT_EQ(r->xpcmdbutton11->text(), "英文报表");
    dialogs_.push(Answer::Ok);
    r->xpcmdbutton9->click();
    EXPECT_EQ(bytes_of("bge.vts"), english);
    Workbook bg;
    ASSERT_TRUE(bg.load(path("bg.vts")));
    EXPECT_EQ(bg.text(1, 4, 3), "GX-8");
    r->close();
}

// A template save after each kind of fill writes the filled report with the
// page setup its template had; the report shown keeps its own (A4
// landscape, each sheet on one page) for its print and export.
TEST_F(PerfInstall, ATemplateSaveKeepsThePageSetupItsTemplateWasReadWith)
{
    app().user_level = 1;
    set_serial("GX-5");
    struct Fill {
        const char* name;
        const char* file;  // the template it reads and the save writes
        std::function<void(perfreport::PerformanceReportWindow*)> then;
    };
    const Fill fills[] = {
        {"opened from the menu", "bg.vts", [](perfreport::PerformanceReportWindow*) {}},
        {"the toolbar's report", "bg.vts", [this](auto*) { w_->toolbar_button(10)->trigger(); }},
        {"刷新数据", "bg.vts", [](auto* r) { r->xpcmdbutton4->click(); }},
        {"英文报表", "bge.vts", [](auto* r) { r->xpcmdbutton11->click(); }},
    };
    for (const Fill& fill : fills) {
        SCOPED_TRACE(fill.name);
        Workbook before;
        ASSERT_TRUE(before.load(path(fill.file)));
        w_->action("ixn")->trigger();
        perfreport::PerformanceReportWindow* r = perfreport::report_window(*w_);
        fill.then(r);
        dialogs_.push(Answer::Ok);
        r->xpcmdbutton9->click();
        EXPECT_EQ(dialogs_.messages().back(), "更改模板后不可恢复，确认吗？");

        Workbook saved;
        ASSERT_TRUE(saved.load(path(fill.file)));
        EXPECT_EQ(saved.text(1, 4, 3), "GX-5");  // the filled report
        ASSERT_EQ(saved.sheet_count(), 4);
        for (int s = 1; s <= 4; ++s) {
            const wb::PageSetup& p = saved.page_setup(s);
            EXPECT_EQ(p, before.page_setup(s)) << "sheet " << s;
            // The factory templates' margins: L0.50 R0.50 T0.60 B0.60 H0.30 F0.30, no fit.
            EXPECT_EQ(std::vector<double>({p.margin_left, p.margin_right, p.margin_top, p.margin_bottom,
                                           p.margin_header, p.margin_footer}),
                      std::vector<double>({0.5, 0.5, 0.6, 0.6, 0.3, 0.3}))
                << "sheet " << s;
            EXPECT_FALSE(p.fit_to_page) << "sheet " << s;
            const wb::PageSetup& shown = r->book().page_setup(s);
            EXPECT_TRUE(shown.landscape && shown.fit_to_page && shown.paper == wb::PaperA4) << "sheet " << s;
        }
        r->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(PerfInstall, ASaveThatIsRefusedOrHasNoReportStoresNothing)
{
    // A first record to collide with.
    set_serial("GX-1");
    dialogs_.push(Answer::Cancel);
    w_->action("isave")->trigger();
    ASSERT_EQ(rows(), 1);

    struct Row {
        const char* what;
        QString serial;
        std::function<void()> damage;
        QString message;  // how the refusal begins
    };
    const Row table[] = {
        {"a box that is no number", "GX-2",
         [this] { w_->findChild<QLineEdit*>("Text2_2")->setText("380V"); },
         "额定电压“380V”不是有效的数字"},
        {"a serial number that has a row", "GX-1", [] {}, "此发电机编号重复"},
        {"a report template that cannot be read", "GX-3",
         [this] { QFile::remove(path("bg.vts")); },
         "性能报告无法生成，记录未保存：无法读取 " + path("bg.vts") + "：文件或文件夹不存在"},
    };
    for (const Row& row : table) {
        w_->action("inew")->trigger();
        set_serial(row.serial);
        row.damage();
        // The report window shows the English report: a refused save leaves it.
        w_->action("ixn")->trigger();
        perfreport::PerformanceReportWindow* r = perfreport::report_window(*w_);
        if (r->xpcmdbutton11->text() == "英文报表")
            r->xpcmdbutton11->click();
        dialogs_.clear();
        w_->action("isave")->trigger();
        ASSERT_FALSE(dialogs_.messages().empty()) << row.what;
        EXPECT_TRUE(dialogs_.messages()[0].startsWith(row.message)) << row.what << ": "
                                                                    << dialogs_.messages()[0].toStdString();
        EXPECT_EQ(dialogs_.messages().size(), 1u) << row.what;  // no "保存成功!"
        EXPECT_EQ(rows(), 1) << row.what;
        if (row.serial != "GX-1")
            EXPECT_FALSE(QFile::exists(records::record_file(home(), "bg", row.serial))) << row.what;
        if (QFile::exists(path("bg.vts")))
            EXPECT_EQ(r->xpcmdbutton11->text(), "中文报表") << row.what;
        EXPECT_TRUE(app().new_record) << row.what;
    }
}

TEST_F(PerfInstall, AMissingReportTemplateIsOneBoxInChineseNamingTheFile)
{
    ASSERT_TRUE(QFile::remove(path("bg.vts")));
    const QString why = "无法读取 " + path("bg.vts") + "：文件或文件夹不存在";
    // The toolbar's report, the first time the window is loaded.
    w_->toolbar_button(10)->trigger();
    EXPECT_EQ(dialogs_.messages(), std::vector<QString>({why}));
    perfreport::report_window(*w_)->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // The first save of a session, which loads the window hidden.
    dialogs_.clear();
    set_serial("GX-9");
    w_->action("isave")->trigger();
    EXPECT_EQ(dialogs_.messages(), std::vector<QString>({"性能报告无法生成，记录未保存：" + why}));
    EXPECT_EQ(rows(), 0);
}

// "打印性能报告" of the toolbar's print menu with a report template that
// cannot be read: the box says why and no print dialog follows, neither
// when the hidden window is loaded for the print nor when the window the
// earlier print left is asked again; once the template is back the print
// dialog offers the report.
TEST_F(PerfInstall, TheToolbarPrintOfAReportWhoseTemplateCannotBeReadStopsAfterTheBox)
{
    app().print_pdf_dir = temp_path("pdf");
    ASSERT_TRUE(QDir().mkpath(app().print_pdf_dir));
    const auto pdfs = [] { return QDir(app().print_pdf_dir).entryList({"*.pdf"}, QDir::Files).size(); };
    const auto prints = [this] {
        return std::count_if(dialogs_.shown().begin(), dialogs_.shown().end(),
                             [](const ScriptedDialogs::Shown& s) { return s.kind == ScriptedDialogs::Kind::Print; });
    };
    QAction* print = w_->findChild<QAction*>("ButtonMenu_7");
    ASSERT_NE(print, nullptr);
    ASSERT_EQ(print->text(), "打印性能报告");
    ASSERT_TRUE(QFile::rename(path("bg.vts"), temp_path("bg.vts")));
    const QString why = "无法读取 " + path("bg.vts") + "：文件或文件夹不存在";
    for (const char* when : {"the window loaded for the print", "the window the last print left"}) {
        dialogs_.clear();
        print->trigger();
        EXPECT_EQ(dialogs_.messages(), std::vector<QString>({why})) << when;
        EXPECT_EQ(prints(), 0) << when;
        EXPECT_EQ(pdfs(), 0) << when;
    }
    ASSERT_TRUE(QFile::rename(temp_path("bg.vts"), path("bg.vts")));
    dialogs_.clear();
    dialogs_.push(true);  // the print dialog
    print->trigger();
    EXPECT_TRUE(dialogs_.messages().empty());
    EXPECT_EQ(prints(), 1);
    EXPECT_EQ(pdfs(), 1);
}

TEST_F(PerfInstall, ARefreshComputesWithTheFallbackButKeepsAZeroRatedValue)
{
    // The user clears the rated voltage and frequency: both become 0.
    for (int k : {2, 3}) {
        QLineEdit* box = w_->findChild<QLineEdit*>(QString("Text2_%1").arg(k));
        box->setText("0");
        QFocusEvent leave(QEvent::FocusOut);
        QCoreApplication::sendEvent(box, &leave);
    }
    ASSERT_EQ(app().rated_voltage, 0.0f);
    Workbook& steady = w_->records()->books.steady_book;
    for (int c = 2; c <= 4; ++c)
        steady.set_text(1, 1, c, "220");
    steady.set_text(1, 11, 5, "50.5");
    w_->action("ixn")->trigger();
    perfreport::PerformanceReportWindow* r = perfreport::report_window(*w_);
    r->xpcmdbutton4->click();  // "刷新数据"
    EXPECT_EQ(r->book().text(1, 18, 11), "0.00");  // against 220
    EXPECT_EQ(r->book().text(1, 18, 12), "1.00");  // against 50
    // Sheet 3's voltage band divides by the same 220 (one polled step: 0).
    EXPECT_EQ(r->book().text(3, 31, 5), "0.0");
    EXPECT_EQ(r->book().text(3, 20, 11), "0.0");
    EXPECT_EQ(app().rated_voltage, 0.0f);
    EXPECT_EQ(app().rated_frequency, 0.0f);
    r->close();

    w_->exit_command();  // the settings row keeps the user's values
    Database db;
    ASSERT_TRUE(db.open(path("fdj97.mdb"), nullptr));
    QSqlQuery q = db.query("SELECT eddy, edpl FROM sys");
    ASSERT_TRUE(q.exec() && q.next());
    EXPECT_EQ(q.value(0).toDouble(), 0.0);
    EXPECT_EQ(q.value(1).toDouble(), 0.0);
}

TEST_F(PerfInstall, SummariesLeaveOutTheLoadStepsThatWereNotTested)
{
    w_->toolbar_button(10)->trigger();  // a record with no polls
    perfreport::PerformanceReportWindow* r = perfreport::report_window(*w_);
    EXPECT_EQ(r->book().text(1, 29, 7), perfreport::kNoRate);
    EXPECT_EQ(r->book().text(3, 31, 5), perfreport::kNoRate);
    EXPECT_EQ(r->book().text(2, 32, 11), perfreport::kNoRate);

    Workbook& steady = w_->records()->books.steady_book;  // the 50 % step polled
    for (int c = 2; c <= 4; ++c)
        steady.set_text(3, 1, c, "388");
    w_->toolbar_button(10)->trigger();
    EXPECT_EQ(r->book().text(1, 29, 7), "2.11/2.11");
    EXPECT_EQ(r->book().text(3, 31, 5), "0.0");
    r->close();
}
