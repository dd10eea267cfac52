// The report-sheet window end to end: reloads, recovery, the collection
// against the simulated meter, print, export, capture and template save.
#include "workbook/pdf_probe.h"
#include "report_fixture.h"
#include "reports/patrol_report_window.h"
#include "support/forwarding_dialogs.h"
#include "support/wmf_writer.h"
#include "widgets/chart_probe.h"
#include "workbook/sheet_view.h"

#include <QCheckBox>
#include <QDeadlineTimer>
#include <QDir>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>

using namespace reports;

namespace {

// The print dialog stands until a condition holds (readings came in
// meanwhile, the collection's timer running as it does under a real
// dialog), then answers from the scripted boxes.
class StandingPrintDialog final : public ForwardingDialogs {
public:
    StandingPrintDialog(ScriptedDialogs& inner, std::function<bool()> until)
        : ForwardingDialogs(inner), until_(std::move(until))
    {
    }

protected:
    bool do_print_setup(QPrinter& p, QWidget* owner) override
    {
        const QDeadlineTimer limit(10000);
        while (!until_() && !limit.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        return ForwardingDialogs::do_print_setup(p, owner);
    }

private:
    std::function<bool()> until_;
};

}  // namespace

TEST_F(ReportSimTest, ReloadsOnANewChoiceOffersRecoveryAndKeepsItOnClose)
{
    PatrolReportWindow w(host_);
    w.set_choice(0, false);
    activate(w);
    EXPECT_EQ(w.book().text(1, 1), "机组连续工况试验测试报告表");
    EXPECT_EQ(w.book().text(2, 6), "测试厂");
    EXPECT_EQ(w.book().text(5, 6), "p1");
    EXPECT_EQ(w.book().text(5, 18), "p3");
    EXPECT_FALSE(w.Frame1_0->isHidden());
    EXPECT_TRUE(w.Frame1_1->isHidden());
    EXPECT_TRUE(app().three_phase);

    w.book().set_text(5, 6, "changed");
    activate(w);  // same choice: nothing reloads
    EXPECT_EQ(w.book().text(5, 6), "changed");

    w.set_choice(2, true);
    activate(w);
    EXPECT_FALSE(app().three_phase);
    EXPECT_EQ(w.book().text(1, 1), "机组出厂记录");
    EXPECT_EQ(w.book().text(10, 3), "U(V)");  // the single-phase template
    EXPECT_EQ(w.book().text(7, 19), "p16");
    EXPECT_FALSE(w.Frame1_1->isHidden());
    EXPECT_TRUE(w.Frame1_0->isHidden());

    // A recovery file from an interrupted run: OK reads it, with a fresh header.
    Workbook rec;
    rec.set_text(12, 2, "recovered");
    ASSERT_TRUE(rec.save(recovery_path(home())));
    w.set_choice(0, false);
    dialogs_.push(Answer::Ok);
    activate(w);
    ASSERT_EQ(dialogs_.messages().size(), 1u);
    EXPECT_EQ(dialogs_.last()->title, "数据恢复");
    EXPECT_EQ(dialogs_.messages()[0], "程序非法关闭，是否恢复数据？");
    EXPECT_EQ(w.book().text(12, 2), "recovered");
    EXPECT_EQ(w.book().text(5, 3), "p0");
    w.close();  // no collection of this window wrote it: it stays
    EXPECT_TRUE(QFile::exists(recovery_path(home())));
}

TEST_F(ReportSimTest, UnattendedPagePrintsThatFailAreToldOncePerRun)
{
    PatrolReportWindow w(host_);
    activate(w);
    w.Check2->setChecked(true);
    w.Text2->setText("1");  // past row 40, every row ends a page
    w.Combo2->setEditText("0");
    app().print_pdf_dir = temp_path("no such folder");
    const auto run_to = [&](int row) {
        while (w.row_no < row) w.Timer2_Timer();
    };
    w.xpcmdbutton5->click();
    run_to(43);  // pages end at rows 40, 41 and 42: none can be written
    EXPECT_EQ(w.printed_pages(), 0);
    ASSERT_EQ(dialogs_.messages().size(), 1u);
    EXPECT_TRUE(dialogs_.messages()[0].startsWith("打印失败："));
    EXPECT_TRUE(w.running);  // the run goes on
    w.xpcmdbutton5->click();

    w.Check1->setChecked(true);  // a new run, from where this one stopped, is told again
    w.xpcmdbutton5->click();
    run_to(w.row_no + 2);
    EXPECT_EQ(dialogs_.messages().size(), 2u);
    w.xpcmdbutton5->click();
}

TEST_F(ReportSimTest, CollectionWritesRowsGrowsSavesPrintsAndFails)
{
    PatrolReportWindow w(host_);
    activate(w);  // no choice made: the continuous-run report
    double clock = 1000;
    w.recovery().set_clock([&] { return clock; });
    w.Check2->setChecked(true);
    w.Text2->setText("5");
    w.xpcmdbutton5->click();
    ASSERT_TRUE(w.running);
    EXPECT_EQ(w.xpcmdbutton5->text(), "停止");
    EXPECT_TRUE(app().link_busy);
    EXPECT_EQ(dis_, 1);
    EXPECT_EQ(app().task_title, "巡检报告召测");
    EXPECT_FALSE(w.Text2->isEnabled());
    const Workbook& b = w.book();
    EXPECT_EQ(b.text(12, 1), "1");
    EXPECT_EQ(b.text(12, 3), "230.01");
    EXPECT_EQ(b.text(12, 7), "10.090");
    EXPECT_EQ(b.text(12, 11), "6.90");
    EXPECT_EQ(b.text(12, 12), "0.929");
    EXPECT_EQ(b.text(12, 13), "50.08");
    EXPECT_EQ(w.Text1->text(), "2") << "the next free number";
    // Lock, read, release on the wire, and the read that vouches for it.
    const QStringList rx = received();
    ASSERT_EQ(rx.size(), 4);
    EXPECT_TRUE(rx[1].startsWith("01 03 00 1E 00 3C"));
    EXPECT_TRUE(rx[3].startsWith("01 03 00 00 00 01")) << qPrintable(rx.join('\n'));

    // Period 30: 29 ticks do nothing, the 30th reads.
    for (int i = 0; i < 29; ++i) w.Timer2_Timer();
    EXPECT_EQ(b.text(13, 1), "");
    clock += 1801;  // and the recovery file is due first
    w.Timer2_Timer();
    EXPECT_EQ(b.text(13, 1), "2");
    Workbook rec;
    ASSERT_TRUE(rec.load(recovery_path(home())));
    EXPECT_EQ(rec.text(12, 1), "1");
    EXPECT_EQ(rec.text(13, 1), "");  // saved before that tick's reading

    w.Combo2->setEditText("0");  // every tick reads
    while (w.row_no < 40) w.Timer2_Timer();
    EXPECT_EQ(b.row_count(1), 39);
    EXPECT_EQ(b.row_heading(1, 30), " ");
    EXPECT_EQ(b.format(1, 30, 3), b.format(1, 12, 3));
    EXPECT_EQ(w.printed_pages(), 1);  // the first page, rows 1-39
    EXPECT_EQ(b.print_area(1), "$A$1:$r$39");
    EXPECT_EQ(pdf_count(), 1);

    // "打  印" while the collection runs: a reading comes in while the print
    // dialog stands, into the row the print hid; the print gives that row
    // back and leaves the next one alone.
    const int row_height = b.row_height(1, 39);
    ASSERT_GT(row_height, 0);
    StandingPrintDialog standing(dialogs_, [&] { return w.row_no > 40; });
    app().dialogs = &standing;
    dialogs_.push(true);
    w.xpcmdbutton1->click();
    app().dialogs = &dialogs_;
    EXPECT_EQ(pdf_count(), 2);
    ASSERT_EQ(w.row_no, 41);
    EXPECT_EQ(b.text(40, 3), "230.01");
    EXPECT_EQ(b.row_height(1, 40), row_height);
    EXPECT_EQ(b.row_height(1, 41), row_height);

    quick(w);
    sim_.set_fault({metersim::Fault::NoReply});
    w.Timer2_Timer();
    EXPECT_EQ(b.text(41, 2), "通讯失败!");
    EXPECT_EQ(b.text(41, 3), "");
    sim_.clear_faults();

    w.xpcmdbutton5->click();
    EXPECT_FALSE(w.running);
    EXPECT_EQ(w.xpcmdbutton5->text(), "循环测试");
    EXPECT_FALSE(app().link_busy);
    EXPECT_TRUE(w.Text2->isEnabled());

    // A continued start writes over the old rows from its start number; a
    // failed reading there keeps none of the old row's values.
    w.Check1->setChecked(true);
    w.Text1->setText("1");
    w.xpcmdbutton5->click();
    EXPECT_EQ(b.text(12, 1), "1");
    EXPECT_EQ(b.text(12, 3), "230.01");
    ASSERT_EQ(b.text(13, 3), "230.01");  // from the earlier run
    sim_.set_fault({metersim::Fault::NoReply});
    w.Timer2_Timer();
    sim_.clear_faults();
    QStringList row13;
    for (int c = 1; c <= 13; ++c) row13 << b.text(13, c);
    EXPECT_EQ(row13.join('|'), "2|通讯失败!|||||||||||");
    EXPECT_EQ(b.text(14, 3), "230.01");  // the earlier run's rows below stay
    w.xpcmdbutton5->click();
    // A fresh start drops the rows.
    w.Check1->setChecked(false);
    sim_.set_fault({metersim::Fault::NoEcho});
    w.xpcmdbutton5->click();
    EXPECT_EQ(dialogs_.messages().back(), "锁定数据失败，请重试！");
    EXPECT_EQ(b.row_count(1), 23);
    EXPECT_EQ(b.text(12, 1), "");
    EXPECT_FALSE(w.running);
    EXPECT_FALSE(app().link_busy);
    EXPECT_EQ(w.xpcmdbutton5->text(), "循环测试");
}

// A page that the collection completes while "打  印" has its dialog up
// prints once that print is done, from the sheet as it is shown: not with
// the print's rescaled columns and the row it hid.
TEST_F(ReportSimTest, APageCompletedDuringAPrintPrintsAfterIt)
{
    NEED_POPPLER();
    PatrolReportWindow w(host_);
    activate(w);
    w.Check2->setChecked(true);
    w.Combo2->setEditText("0");  // every tick reads
    w.xpcmdbutton5->click();
    while (w.row_no < 38) w.Timer2_Timer();
    const Workbook& b = w.book();
    const int width = b.col_width(1, 3), height = b.row_height(1, 37);
    // Readings come in under the print dialog, into row 38, which the print
    // hid, and on to row 40, which completes the first page.
    StandingPrintDialog standing(dialogs_, [&] { return w.row_no > 40; });
    app().dialogs = &standing;
    dialogs_.push(true);
    w.xpcmdbutton1->click();
    app().dialogs = &dialogs_;
    w.xpcmdbutton5->click();
    const QStringList pdfs = pdf_probe::files(app().print_pdf_dir);
    ASSERT_EQ(pdfs.size(), 2);
    EXPECT_EQ(w.printed_pages(), 1);
    // The page holds its 28 log rows, row 38 among them, each with its time.
    const QString page = pdf_probe::text(pdfs[1]);
    EXPECT_EQ(page.count(QRegularExpression(QStringLiteral("\\b\\d\\d:\\d\\d:\\d\\d\\b"))), 28) << page.toStdString();
    EXPECT_EQ(b.print_area(1), "$A$1:$r$39");
    EXPECT_EQ(b.col_width(1, 3), width);
    EXPECT_EQ(b.row_height(1, 38), height);
}

// A continued start numbers its first row from the start number: one that
// no sheet row can take is refused with a box, and no reading is made.
TEST_F(ReportSimTest, AContinuedStartFromANumberNoRowCanTakeIsRefused)
{
    PatrolReportWindow w(host_);
    activate(w);
    w.Check1->setChecked(true);
    const struct {
        const char* typed;
        const char* box;
    } rows[] = {
        {"65526", "起始序号“65526”超出范围（1 至 65525）。"},
        {"2147483647", "起始序号“2147483647”超出范围（1 至 65525）。"},
        {"1e20", "起始序号“1e20”超出范围（1 至 65525）。"},
        {"5x", "起始序号“5x”不是数字。"},
    };
    for (const auto& r : rows) {
        w.Text1->setText(QString::fromUtf8(r.typed));
        const qsizetype frames = received().size();
        w.xpcmdbutton5->click();
        ASSERT_FALSE(dialogs_.messages().empty()) << r.typed;
        EXPECT_EQ(dialogs_.messages().back().toStdString(), r.box) << r.typed;
        EXPECT_FALSE(w.running) << r.typed;
        EXPECT_FALSE(app().link_busy) << r.typed;
        EXPECT_EQ(w.xpcmdbutton5->text(), "循环测试") << r.typed;
        EXPECT_EQ(received().size(), frames) << r.typed;
    }
}

TEST_F(ReportSimTest, PrintExportCaptureAndTemplateSave)
{
    PatrolReportWindow w(host_);
    w.set_choice(2, false);
    activate(w);
    const int w1 = w.book().col_width(1, 1), h1 = w.book().row_height(1, 1);

    w.Combo1->setCurrentIndex(11);
    w.xpcmdbutton4->click();
    EXPECT_EQ(w.book().text(23, 3), "230.01");
    EXPECT_EQ(w.book().text(23, 15), "6.90");
    EXPECT_EQ(w.book().text(23, 16), "50.08");
    EXPECT_EQ(w.Combo1->currentIndex(), 11);
    quick(w);
    sim_.set_fault({metersim::Fault::NoReply});
    w.Combo1->setCurrentIndex(0);
    w.xpcmdbutton4->click();
    EXPECT_EQ(dialogs_.messages().back(), "锁定数据失败，请重试！");
    EXPECT_EQ(w.book().text(12, 3), "");
    EXPECT_EQ(w.Combo1->currentIndex(), 0);
    sim_.clear_faults();

    dialogs_.push(true);
    w.xpcmdbutton1->click();
    EXPECT_EQ(pdf_count(), 1);
    if (pdf_probe::have(QStringLiteral("pdfinfo"))) {
        // The record prints on one page, title to signatures.
        const QString pdf = pdf_probe::files(app().print_pdf_dir).value(0);
        EXPECT_EQ(pdf_probe::pages(pdf), 1);
        const QString text = pdf_probe::text(pdf);
        EXPECT_TRUE(text.contains("机组出厂记录")) << text.toStdString();
        EXPECT_TRUE(text.contains("检定：")) << text.toStdString();
        EXPECT_TRUE(text.contains("230.01")) << text.toStdString();
    }
    EXPECT_EQ(w.book().print_area(1), "$A$1:$s$23");
    EXPECT_EQ(w.book().col_width(1, 1), w1);
    EXPECT_EQ(w.book().row_height(1, 1), h1);

    // Export: cancel writes nothing; an answer becomes export_path.
    app().export_path = temp_path("");
    w.xpcmdbutton3->click();
    EXPECT_EQ(dialogs_.last()->kind, ScriptedDialogs::Kind::SaveFile);
    EXPECT_TRUE(dialogs_.last()->text.endsWith("/出厂报告p1.xlsx"));
    const QString out = temp_path("r.xlsx");
    dialogs_.push(out);
    w.xpcmdbutton3->click();
    EXPECT_TRUE(QFile::exists(out));
    EXPECT_EQ(app().export_path, out);
    EXPECT_EQ(dialogs_.last()->kind, ScriptedDialogs::Kind::SaveFile) << "no message follows the export";
    const std::size_t shown = dialogs_.shown().size();
    host_.gen_param = [](int) { return QStringLiteral("../x"); };
    PatrolReportWindow bad(host_);
    bad.xpcmdbutton3->click();  // a serial number that is no file name
    ASSERT_EQ(dialogs_.shown().size(), shown + 1);
    EXPECT_EQ(dialogs_.last()->kind, ScriptedDialogs::Kind::Message);

    // Template save: administrators only, after the question.
    w.xpcmdbutton9->click();
    EXPECT_EQ(dialogs_.messages().back(), "此功能需要管理员权限");
    app().user_level = 1;
    dialogs_.push(Answer::Cancel);
    w.xpcmdbutton9->click();
    Workbook t;
    ASSERT_TRUE(t.load(path("vcc1.vts")));
    EXPECT_EQ(t.text(23, 3), "");  // unchanged (three_phase: kind 2 three-phase file)
    ASSERT_TRUE(t.load(path("vcc.vts")));
    EXPECT_EQ(t.text(23, 3), "");
    dialogs_.push(Answer::Ok);
    w.xpcmdbutton9->click();
    ASSERT_TRUE(t.load(path("vcc.vts")));
    EXPECT_EQ(t.text(23, 3), "230.01");
}

TEST_F(ReportSimTest, AMetafileLogoIsShownOnTheSheet)
{
    {
        QFile f(QDir(home()).filePath(QStringLiteral("logo.wmf")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(sample_metafile());
    }
    PatrolReportWindow w(host_);
    w.set_choice(0, false);
    activate(w);
    EXPECT_TRUE(w.logo_loaded);
    const int sheet = w.book().active_sheet();
    ASSERT_EQ(w.book().pictures(sheet).size(), 1u);
    const QImage& logo = w.book().pictures(sheet)[0].image;
    EXPECT_NEAR(logo.width(), 384, 2);
    EXPECT_TRUE(chart_probe::near(logo.pixelColor(10, 10), QColor(255, 0, 0), 30));
    EXPECT_TRUE(chart_probe::near(logo.pixelColor(300, 20), QColor(0, 128, 0), 30));

    // On screen: the picture over the sheet's top left cells.
    w.resize(1000, 600);
    w.show();
    QCoreApplication::processEvents();
    const QImage shown = w.F1Book1->grab().toImage();
    chart_probe::save_shot(shown, QStringLiteral("report_wmf_logo"));
    EXPECT_GT(chart_probe::count_colour(shown, QColor(255, 0, 0), 30), 200);
    EXPECT_GT(chart_probe::count_colour(shown, QColor(0, 128, 0), 30), 200);
    EXPECT_GT(chart_probe::count_colour(shown, QColor(0, 0, 255), 30), 100);
    w.close();
}

TEST_F(ReportSimTest, OneLogoWhateverPathTheSheetCameBy)
{
    QImage logo(64, 32, QImage::Format_ARGB32);
    logo.fill(QColor(200, 30, 30));
    for (int x = 0; x < 32; ++x) logo.setPixelColor(x, 8, QColor(0, 0, 255, 128));
    ASSERT_TRUE(logo.save(path("logo.png")));
    const wb::Anchor at{1.0, 0.0, 4.0, 2.0};
    const auto pictures = [](const Workbook& b) { return b.pictures(1).size(); };

    // A recovery file and a template that an earlier version saved with the
    // logo on the sheet, beside a picture of the template's own.
    Workbook old;
    ASSERT_TRUE(old.load(path("vxj.vts")));
    old.add_picture(1, logo, at);
    const QImage own(20, 20, QImage::Format_ARGB32);
    old.add_picture(1, own, {6, 0, 7, 1});
    ASSERT_TRUE(old.save(path("vxj.vts")));
    old.set_text(12, 2, "recovered");
    ASSERT_TRUE(old.save(recovery_path(home())));

    PatrolReportWindow w(host_);
    dialogs_.push(Answer::Ok);  // recover
    activate(w);
    ASSERT_EQ(w.book().text(12, 2), "recovered");
    EXPECT_EQ(pictures(w.book()), 2u);  // the logo once, and the template's own

    ASSERT_TRUE(QFile::remove(recovery_path(home())));
    PatrolReportWindow fresh(host_);
    activate(fresh);  // the template
    ASSERT_EQ(fresh.book().text(12, 2), "");
    EXPECT_EQ(pictures(fresh.book()), 2u);
    // The administrator's template save repairs the template: no logo.
    app().user_level = 1;
    dialogs_.push(Answer::Ok);
    fresh.xpcmdbutton9->click();
    Workbook t;
    ASSERT_TRUE(t.load(path("vxj.vts")));
    ASSERT_EQ(pictures(t), 1u);
    EXPECT_EQ(t.pictures(1)[0].anchor, (wb::Anchor{6, 0, 7, 1}));

    // The collection's recovery file holds no logo either, and a sheet
    // recovered from it shows the logo once.
    double clock = 1000;
    fresh.recovery().set_clock([&] { return clock; });
    fresh.xpcmdbutton5->click();
    clock += 1801;
    fresh.Combo2->setEditText("0");
    fresh.Timer2_Timer();
    ASSERT_TRUE(t.load(recovery_path(home())));
    EXPECT_EQ(pictures(t), 1u);
    PatrolReportWindow next(host_);
    dialogs_.push(Answer::Ok);
    activate(next);
    EXPECT_EQ(next.book().text(12, 3), "230.01");
    EXPECT_EQ(pictures(next.book()), 2u);
    fresh.xpcmdbutton5->click();
}
