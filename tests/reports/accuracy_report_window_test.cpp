// The accuracy window end to end against the simulated meter, through the
// pointer on its sheet, its tabs and its buttons.
#include "report_fixture.h"
#include "reports/accuracy_report_window.h"
#include "reports/recovery.h"
#include "reports/report_menu.h"
#include "workbook/pdf_probe.h"
#include "workbook/xlsx_probe.h"
#include "support/settle.h"
#include "widgets/chart_probe.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QPushButton>
#include <QRegularExpression>
#include <QTime>

using namespace reports;

TEST_F(ReportSimTest, AccuracyCapturesIntoRowsHeadedForIt)
{
    AccuracyReportWindow w(host_);
    w.resize(1000, 700);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    activate(w);  // no report chosen yet: the accuracy sheet
    Workbook& b = w.book();
    SheetView* view = w.F1Book1;
    EXPECT_EQ(b.text(1, 1), "稳压精度测量报告");
    EXPECT_TRUE(w.Frame1_0->isHidden());
    EXPECT_TRUE(w.Frame1_1->isHidden());

    click_cell(view, 9, 0);   // not a measurement row
    click_cell(view, 10, 3);  // a cell, not the heading
    EXPECT_TRUE(received().isEmpty());
    const QTime before = QTime::currentTime();
    click_cell(view, 10, 0);
    const QTime after = QTime::currentTime();
    EXPECT_EQ(b.text(10, 3), "230.07");
    EXPECT_EQ(b.text(10, 7), "1.031");
    EXPECT_NEAR(*b.number(1, 10, 10), 24.3, 1e-9);  // entered as typed
    EXPECT_TRUE(b.is_number(1, 10, 3));  // values go in as entries
    // The capture time, "hh:mm:ss" on the 24-hour clock, as text.
    const QString at = b.text(10, 1);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-2][0-9]:[0-5][0-9]:[0-5][0-9]$")).match(at).hasMatch())
        << at.toStdString();
    EXPECT_FALSE(b.is_number(1, 10, 1));
    const QTime t = QTime::fromString(at, QStringLiteral("hh:mm:ss"));
    ASSERT_TRUE(t.isValid()) << at.toStdString();
    if (after >= before)  // not across midnight
        EXPECT_TRUE(t >= before.addMSecs(-before.msec()) && t <= after) << at.toStdString();

    // The floating button follows the pointer over columns 1 to 12 of a
    // measurement row, 15 pixels right of and below it.
    for (const auto& [r, c] : {std::pair{12, 13}, {5, 3}, {12, 0}}) {
        move_to(view, r, c);
        EXPECT_TRUE(w.jcb2->isHidden()) << "row " << r << " column " << c;
    }
    move_to(view, 12, 3);
    ASSERT_FALSE(w.jcb2->isHidden());
    EXPECT_EQ(w.jcb2->pos(), view->mapTo(&w, view_point(view, 12, 3)) + QPoint(15, 15));
    EXPECT_EQ(w.capture_row, 12);
    w.jcb2->click();
    EXPECT_EQ(b.text(12, 3), "230.07");

    // The second sheet, through its tab: its own rows, its own captures.
    QTabBar* bar = tabs(view);
    ASSERT_TRUE(bar->isVisible());
    ASSERT_EQ(bar->count(), 2);
    EXPECT_EQ(bar->tabText(1), "稳流精度");
    click_tab(view, 1);
    ASSERT_EQ(b.active_sheet(), 2);
    EXPECT_EQ(b.text(1, 1), "稳流精度测量报告");
    EXPECT_TRUE(w.jcb2->isHidden());  // it stood beside a row of sheet 1
    click_cell(view, 11, 0);
    EXPECT_EQ(b.text(2, 11, 3), "230.07");
    EXPECT_EQ(b.text(1, 11, 3), "");
    // The tab turned back while the reply is awaited: the row still goes to
    // the sheet it was asked on.
    QTimer::singleShot(0, &w, [&] { click_tab(view, 0); });
    click_cell(view, 13, 0);
    EXPECT_EQ(b.active_sheet(), 1);
    EXPECT_EQ(b.text(2, 13, 3), "230.07");
    EXPECT_EQ(b.text(1, 13, 3), "");
    click_tab(view, 1);
    ASSERT_TRUE(testing_support::settled());
    chart_probe::save_shot(w.grab().toImage(), QStringLiteral("accuracy_second_sheet"));

    quick(w);
    sim_.fault_at(2, {metersim::Fault::ShortReply});  // the read, after the lock
    click_cell(view, 14, 0);
    EXPECT_EQ(dialogs_.messages().back(), "召测失败，请重试！");
    EXPECT_EQ(b.text(2, 14, 3), "");
    sim_.clear_faults();

    // Print takes the sheet shown; the export writes the whole workbook.
    dialogs_.push(true);
    w.xpcmdbutton1->click();
    EXPECT_EQ(pdf_count(), 1);
    if (pdf_probe::have(QStringLiteral("pdftotext"))) {
        const QString text = pdf_probe::text(pdf_probe::files(app().print_pdf_dir).value(0));
        EXPECT_TRUE(text.contains("稳流精度测量报告")) << text.toStdString();
        EXPECT_FALSE(text.contains("稳压精度测量报告")) << text.toStdString();
    }
    app().export_path = temp_path("");
    w.xpcmdbutton3->click();
    EXPECT_TRUE(dialogs_.last()->text.endsWith("/精度测试报告p1.xlsx"));
    const QString out = temp_path("accuracy.xlsx");
    // Exports of earlier runs that were killed while they replaced a file
    // left their new files under a temporary name: this export clears them.
    const QStringList leftovers = {temp_path(".~accuracy.xlsx.saving"), temp_path(".~精度测试报告p1.xlsx.saving")};
    for (const QString& l : leftovers) {
        QFile f(l);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("PK whole but never moved into place");
    }
    dialogs_.push(out);
    w.xpcmdbutton3->click();
    ASSERT_TRUE(QFile::exists(out));
    for (const QString& l : leftovers)
        EXPECT_FALSE(QFile::exists(l)) << l.toStdString();
    if (xlsx_probe::have()) {
        const auto sheets = xlsx_probe::sheets(out);
        ASSERT_EQ(sheets.size(), 2u);
        EXPECT_EQ(sheets[0].name, "稳压精度");
        EXPECT_EQ(sheets[1].name, "稳流精度");
        for (const auto& [s, cell] : {std::pair{0, "C10"}, {0, "C12"}, {1, "C11"}, {1, "C13"}}) {
            ASSERT_TRUE(sheets[s].cell(cell)) << sheets[s].name.toStdString() << " " << cell;
            EXPECT_EQ(sheets[s].cell(cell)->value, "230.07") << sheets[s].name.toStdString() << " " << cell;
        }
        EXPECT_FALSE(sheets[0].cell("C11")) << "sheet 1 has no capture in row 11";
        EXPECT_EQ(sheets[0].cell("A1")->value, "稳压精度测量报告");
        EXPECT_EQ(sheets[1].cell("A1")->value, "稳流精度测量报告");
    }
    EXPECT_EQ(b.active_sheet(), 2);  // the export leaves the sheet shown in front

    // "清除数据" renews the sheet shown; the other keeps its captures.
    w.jcbutton1->click();
    EXPECT_EQ(b.active_sheet(), 2);
    EXPECT_EQ(b.text(2, 11, 3), "");
    EXPECT_EQ(b.text(2, 1, 1), "稳流精度测量报告");
    EXPECT_EQ(b.text(1, 10, 3), "230.07");
    click_tab(view, 0);
    w.jcbutton1->click();
    EXPECT_EQ(b.text(1, 10, 3), "");

    // The factory record; clearing it brings back the whole accuracy book.
    w.set_choice(2, false);
    activate(w);
    EXPECT_EQ(b.text(1, 1), "机组出厂记录");
    EXPECT_FALSE(w.Frame1_1->isHidden());
    w.jcbutton1->click();
    EXPECT_EQ(b.sheet_count(), 2);
    EXPECT_EQ(b.text(1, 1), "稳压精度测量报告");
    Workbook rec;
    ASSERT_TRUE(rec.save(recovery_path(home())));
    w.close();
    EXPECT_TRUE(QFile::exists(recovery_path(home())));
}

// Opened after "机组出厂记录", the window shows the factory record; once
// "清除数据" has brought back the accuracy book it is the accuracy window:
// the load-step panel is gone and writes nothing, the template save writes
// "jdcx.vts" (the factory template stays as it was), the export proposes
// the accuracy report's name, and coming back to the window keeps the book.
TEST_F(ReportSimTest, ClearingTheFactoryRecordMakesItTheAccuracyWindowAgain)
{
    const auto bytes = [this](const char* name) {
        QFile f(QDir(home()).filePath(QString::fromUtf8(name)));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    };
    const QByteArray factory_template = bytes("vcc.vts");
    app().user_level = 1;
    ReportMenu menu(host_);
    menu.ichu_Click();  // 机组出厂记录
    menu.show_accuracy_report_window();
    AccuracyReportWindow* w = menu.accuracy_window();
    ASSERT_NE(w, nullptr);
    Workbook& b = w->book();
    ASSERT_EQ(b.text(1, 1), "机组出厂记录");
    ASSERT_FALSE(w->Frame1_1->isHidden());

    w->jcbutton1->click();  // 清除数据
    ASSERT_EQ(b.sheet_count(), 2);
    EXPECT_EQ(b.text(1, 1), "稳压精度测量报告");
    EXPECT_TRUE(w->Frame1_1->isHidden());
    EXPECT_TRUE(w->Frame1_0->isHidden());

    // The load-step rows 12 to 23 of the accuracy sheet stay as the template
    // has them, even when the capture of the panel that is gone is pressed.
    const auto rows = [&b] {
        QStringList out;
        for (int r = 12; r <= 23; ++r)
            for (int c = 1; c <= 19; ++c)
                out << b.text(1, r, c);
        return out;
    };
    const QStringList before = rows();
    ASSERT_FALSE(b.text(1, 12, 13).isEmpty()) << "the cold/hot column";
    w->xpcmdbutton4->click();
    EXPECT_TRUE(received().isEmpty());
    EXPECT_EQ(rows(), before);

    // Coming back to the window, from the window system or from "精度报告",
    // keeps the accuracy book.
    activate(*w);
    menu.show_accuracy_report_window();
    EXPECT_EQ(menu.accuracy_window(), w);
    EXPECT_EQ(b.text(1, 1), "稳压精度测量报告");
    EXPECT_TRUE(w->Frame1_1->isHidden());

    click_cell(w->F1Book1, 10, 0);  // an accuracy capture
    ASSERT_EQ(b.text(1, 10, 3), "230.07");
    dialogs_.push(Answer::Ok);  // "更改模板后不可恢复，确认吗？"
    w->xpcmdbutton9->click();
    EXPECT_EQ(dialogs_.messages().back(), "更改模板后不可恢复，确认吗？");
    EXPECT_TRUE(bytes("vcc.vts") == factory_template);
    Workbook kept;
    ASSERT_TRUE(kept.load(QDir(home()).filePath("jdcx.vts")));
    EXPECT_EQ(kept.sheet_count(), 2);
    EXPECT_EQ(kept.text(1, 10, 3), "230.07");

    app().export_path = temp_path("");
    w->xpcmdbutton3->click();  // cancelled in the dialog
    EXPECT_TRUE(dialogs_.last()->text.endsWith("/精度测试报告p1.xlsx")) << dialogs_.last()->text.toStdString();

    // The factory record still opens from its template.
    menu.ichu_Click();
    EXPECT_EQ(menu.report_window(1)->book().text(1, 1), "机组出厂记录");
    menu.release();
}

// "清除数据" pressed while the factory record's "召测数据" waits for the
// meter is refused as every command a running job keeps out: the reading
// lands in the factory record it was asked for, the accuracy book and the
// templates stay as they were, and once the capture has ended the clear
// brings the accuracy book as the template holds it.
TEST_F(ReportSimTest, ClearingDuringAFactoryRecordCaptureIsRefused)
{
    const auto bytes = [this](const char* name) {
        QFile f(QDir(home()).filePath(QString::fromUtf8(name)));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    };
    const QByteArray factory_template = bytes("vcc.vts"), accuracy_template = bytes("jdcx.vts");
    ReportMenu menu(host_);
    menu.ichu_Click();  // 机组出厂记录
    menu.show_accuracy_report_window();
    AccuracyReportWindow* w = menu.accuracy_window();
    ASSERT_NE(w, nullptr);
    Workbook& b = w->book();
    ASSERT_EQ(b.text(1, 1), "机组出厂记录");

    sim_.fault_at(2, {metersim::Fault::Hold});  // the read's reply, after the lock
    bool pressed = false;
    once_when(w, [this] { return sim_.holding(); }, [&] {
        pressed = true;
        w->jcbutton1->click();  // 清除数据
        sim_.release_held();
    });
    w->Combo1->setCurrentIndex(0);
    w->xpcmdbutton4->click();  // 召测数据
    ASSERT_TRUE(pressed);
    EXPECT_EQ(dialogs_.messages(), std::vector<QString>{"召测稳态数据:,进行中!请勿操做此项!"});
    EXPECT_EQ(b.text(1, 1), "机组出厂记录");
    EXPECT_EQ(b.text(12, 3), "230.01") << "the reading in the row it was asked for";
    EXPECT_EQ(w->Combo1->currentIndex(), 1);
    EXPECT_FALSE(w->Frame1_1->isHidden());
    EXPECT_FALSE(app().link_busy);

    // The capture over, the clear brings the accuracy book, nothing of the
    // factory row in it.
    w->jcbutton1->click();
    Workbook fresh;
    ASSERT_TRUE(fresh.load(QDir(home()).filePath("jdcx.vts")));
    ASSERT_EQ(b.sheet_count(), 2);
    EXPECT_EQ(b.text(1, 1), "稳压精度测量报告");
    for (int s = 1; s <= 2; ++s)
        for (int r = 1; r <= 30; ++r)
            for (int c = 1; c <= 19; ++c)
                EXPECT_EQ(b.text(s, r, c), fresh.text(s, r, c)) << "sheet " << s << " row " << r << " column " << c;
    EXPECT_TRUE(bytes("vcc.vts") == factory_template);
    EXPECT_TRUE(bytes("jdcx.vts") == accuracy_template);
    menu.release();
}
