// The toolbar, its print menu, the alarm-log menu and the transient pane,
// driven through the main window's controls.
#include "started_main.h"
#include "jobs/job_handle.h"
#include "realtime/install.h"
#include "records/install.h"
#include "support/settle.h"
#include "workbook/pdf_probe.h"
#include "workbook/sheet_view.h"
#include "workbook/xlsx_export.h"
#include "workbook/xlsx_probe.h"
#include "records/record_books.h"
#include "records/record_session.h"
#include "shell/main_window.h"
#include "support/fixtures.h"
#include "testcontrol/wired_main.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QDockWidget>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QResizeEvent>
#include <QSet>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QAbstractItemView>
#include <QPushButton>
#include <gtest/gtest.h>

class Toolbar : public StartedMainTest {
protected:
    void install_more(MainWindow& main) override
    {
        realtime::install(main);  // the meter parameter window of button 1
    }
    void SetUp() override
    {
        StartedMainTest::SetUp();
        if (HasFatalFailure()) return;
        dialogs_.clear();
        app().print_pdf_dir = temp_path("pdf");
        QDir().mkpath(app().print_pdf_dir);
    }
    records::RecordBooks& books() { return w->records()->books; }
    int pdfs() { return QDir(app().print_pdf_dir).entryList(QDir::Files).size(); }
};

TEST_F(Toolbar, ButtonsOpenTheirWindowsAndButtonOneRefusesDuringAJob)
{
    int browser = 0;  // showings of the record browser
    w->hooks().show_record_browser = [&] { ++browser; };
    w->toolbar_click(3);
    w->toolbar_click(2);
    EXPECT_EQ(w->meter_params_window(), nullptr);
    EXPECT_TRUE(dialogs_.shown().empty());

    meter::JobHandle job("0%负载,召测稳态数据:");  // a running job
    EXPECT_FALSE(w->toolbar_button(1)->isEnabled());
    w->toolbar_click(1);
    EXPECT_EQ(dialogs_.messages(), std::vector<QString>{"0%负载,召测稳态数据:,进行中!请勿操做此项!"});
    EXPECT_EQ(w->meter_params_window(), nullptr);
    job.end();
    w->toolbar_button(1)->trigger();
    ASSERT_NE(w->meter_params_window(), nullptr);
    EXPECT_TRUE(w->meter_params_window()->isVisible());
    // "退出" unloads it.
    w->meter_params_window()->findChild<QPushButton*>("CurtButton3")->click();
    testing_support::pump(20);
    EXPECT_EQ(w->meter_params_window(), nullptr);

    // The print button's face clicks "仪表参数..." once that is enabled.
    auto* meter = w->findChild<QPushButton*>("CurtButton2_8");
    meter->setEnabled(false);
    w->toolbar_click(12);
    EXPECT_EQ(w->meter_params_window(), nullptr);
    meter->setEnabled(true);
    w->toolbar_click(12);
    EXPECT_NE(w->meter_params_window(), nullptr);

    w->toolbar_click(6);
    w->action("iserch")->trigger();
    EXPECT_EQ(browser, 2);
}

// Each captioned button shows a picture of its own, drawn at the size the
// tool bar shows (and at twice that for a high-density screen), greyed while
// the button is disabled; the empty button 3 has none.
TEST_F(Toolbar, CaptionedButtonsShowTheirOwnPictures)
{
    auto* bar = w->findChild<QToolBar*>();
    ASSERT_NE(bar, nullptr);
    w->show();
    ASSERT_TRUE(testing_support::settled());
    EXPECT_TRUE(w->toolbar_button(3)->icon().isNull());
    QSet<QByteArray> seen;
    for (int index : {1, 4, 6, 8, 10, 12}) {
        const QIcon icon = w->toolbar_button(index)->icon();
        ASSERT_FALSE(icon.isNull()) << index;
        for (const QSize size : {bar->iconSize(), bar->iconSize() * 2}) {
            const QImage shown = icon.pixmap(size).toImage().convertToFormat(QImage::Format_ARGB32);
            ASSERT_EQ(shown.size(), size) << index;
            int inked = 0;
            for (int y = 0; y < size.height(); ++y)
                for (int x = 0; x < size.width(); ++x)
                    inked += qAlpha(shown.pixel(x, y)) > 128;
            EXPECT_GT(inked, size.width() * size.height() / 5) << index << " drawn across its square";
            const QImage greyed =
                icon.pixmap(size, QIcon::Disabled).toImage().convertToFormat(QImage::Format_ARGB32);
            EXPECT_NE(greyed, shown) << index;
        }
        const QImage first = icon.pixmap(bar->iconSize()).toImage();
        seen.insert(QByteArray(reinterpret_cast<const char*>(first.constBits()), first.sizeInBytes()));
    }
    EXPECT_EQ(seen.size(), 6) << "every button its own picture";
}

// The link boxes: opened, each lists its choices; typed, the port box
// completes from its list only in the list's own case.
TEST_F(Toolbar, LinkBoxesListTheirChoicesAndCompleteWhatIsTyped)
{
    w->show();
    testing_support::pump(20);
    const struct {
        int box;
        QStringList items;
    } rows[] = {{1, {" 1", " 2", " 3", " 4", " 5", " 6"}},
                {2, {"1 ", "2 ", "3 ", "4 ", "5 ", "6 ", "usb"}},
                {3, {"9600", "38400", "57600", "115200"}}};
    for (const auto& r : rows) {
        QComboBox* box = w->combo(r.box);
        ASSERT_TRUE(box->isEditable()) << r.box;
        box->showPopup();
        testing_support::pump(20);
        EXPECT_TRUE(box->view()->isVisible()) << r.box;
        QStringList listed;
        for (int i = 0; i < box->view()->model()->rowCount(); ++i)
            listed << box->view()->model()->index(i, 0).data().toString();
        EXPECT_EQ(listed, r.items) << r.box;
        box->hidePopup();
        testing_support::pump(20);
    }

    QComboBox* port = w->combo(2);
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    port->setFocus();
    const struct {
        const char* typed;
        const char* shown;
    } typing[] = {{"u", "usb"}, {"U", "U"}, {"6", "6 "}};
    for (const auto& t : typing) {
        port->lineEdit()->clear();
        QTest::keyClicks(port->lineEdit(), t.typed);
        EXPECT_EQ(port->currentText(), t.shown) << t.typed;
    }
}

// The running-time box stands out from the other boxes by its own
// background, behind its text.
TEST_F(Toolbar, RunningTimeBoxShowsItsOwnBackground)
{
    w->show();
    ASSERT_TRUE(testing_support::settled());
    auto* box = w->findChild<QLineEdit*>("Text1");
    ASSERT_NE(box, nullptr);
    const QImage face = box->grab().toImage();
    int background = 0;
    for (int y = 0; y < face.height(); ++y)
        for (int x = 0; x < face.width(); ++x)
            background += face.pixelColor(x, y) == QColor(236, 233, 216);
    EXPECT_GT(background, face.width() * face.height() / 2);
    // Its frame is drawn as a box of that colour is framed, darker than it.
    const QColor frame = face.pixelColor(face.width() / 2, 0);
    EXPECT_EQ(frame.name().toStdString(), QColor(236, 233, 216).darker(140).name().toStdString());
}

TEST_F(Toolbar, DataExportIsComposedInACopyOfTheCompositionBook)
{
    app().export_path = temp_path("");
    w->text2(1)->setText("A123");
    books().alarm_log.set_text(1, 1, 1, "kept?");
    for (int r = 1; r <= 12; ++r)
        books().alarm_log.set_text(1, r, 2, QString("alarm %1").arg(r));
    books().steady_book.set_text(1, 3, 2, "230.0");

    w->toolbar_button(8)->trigger();  // cancelled: no file, no message
    ASSERT_EQ(dialogs_.shown().size(), 1u);
    EXPECT_EQ(dialogs_.shown()[0].text, QDir(temp_path("")).filePath("A123.xlsx"));
    EXPECT_EQ(app().export_path, temp_path(""));

    const QString file = temp_path("out/A123");
    QDir().mkpath(temp_path("out"));
    const Workbook before = books().print_book;
    ASSERT_EQ(before.sheet_name(7), "电压谐波");
    dialogs_.push(file);
    w->toolbar_button(8)->trigger();
    EXPECT_TRUE(QFile::exists(file + ".xlsx"));
    EXPECT_EQ(app().export_path, file + ".xlsx");
    EXPECT_EQ(dialogs_.messages(), std::vector<QString>{"导出数据、曲线，成功！"});
    // The export is composed in a copy: the harmonics pages stay for the prints.
    EXPECT_TRUE(books().print_book == before);
    EXPECT_EQ(books().print_book.sheet_name(8), "电流谐波");
    // The next dialog opens in the folder of the last export.
    w->action("al_exp")->trigger();
    EXPECT_EQ(dialogs_.last()->text, QDir(temp_path("out")).filePath("报警数据A123.xlsx"));
    // The file holds the load steps over the harmonics pages, and the alarm
    // rows one row down on the alarm page (read back through unzip).
    if (!xlsx_probe::have())
        GTEST_SKIP() << "unzip is not installed: the exported file's sheets are not read back";
    const std::vector<xlsx_probe::Sheet> sheets = xlsx_probe::sheets(file + ".xlsx");
    ASSERT_GE(sheets.size(), std::size_t(records::kAlarmPrintSheet));
    for (const auto& sh : sheets)
        EXPECT_NE(sh.name, "电压谐波");
    const xlsx_probe::Sheet& steps = sheets[6];
    EXPECT_EQ(steps.name, books().steady_book.sheet_name(1));
    ASSERT_TRUE(steps.cell("B3"));
    EXPECT_TRUE(steps.cell("B3")->number);
    EXPECT_EQ(steps.cell("B3")->value, "230");
    const xlsx_probe::Sheet& alarms = sheets[records::kAlarmPrintSheet - 1];
    EXPECT_EQ(alarms.name, books().print_book.sheet_name(records::kAlarmPrintSheet));
    QStringList rows;  // "A2=kept?", "B2=alarm 1", ...: every cell of the log's columns
    for (auto it = alarms.cells.begin(); it != alarms.cells.end(); ++it)
        if (QString("ABCD").contains(it.key().at(0)) && it.key().mid(1).toInt() >= 2)
            rows << it.key() + "=" + it->value;
    QStringList want{"A2=kept?"};
    for (int r = 1; r <= 12; ++r)
        want << QString("B%1=alarm %2").arg(r + 1).arg(r);
    rows.sort();
    want.sort();
    EXPECT_EQ(rows.join(' ').toStdString(), want.join(' ').toStdString());
}

TEST_F(Toolbar, AlarmLogPrintsOnlyWithRows)
{
    w->action("al_prn")->trigger();
    w->print_menu_click(9);
    EXPECT_EQ(dialogs_.messages(), (std::vector<QString>{"没有报警记录！", "没有报警数据，无须打印！"}));
    books().alarm_log.set_text(1, 1, 1, "12:00:00");
    books().alarm_count = 1;
    dialogs_.push(true);
    w->action("al_prn")->trigger();
    EXPECT_EQ(pdfs(), 1);

    // The steady-state prints: the active sheet, and the whole book.
    dialogs_.push(true);
    w->findChild<QPushButton*>("CurtButton4_5")->click();
    dialogs_.push(true);
    w->print_menu_click(3);
    EXPECT_EQ(pdfs(), 3);
    // The whole book: one page per load point, each with its column headings.
    if (pdf_probe::have("pdfinfo") && pdf_probe::have("pdftotext")) {
        const QString whole = pdf_probe::files(app().print_pdf_dir).value(2);
        EXPECT_EQ(pdf_probe::pages(whole), books().steady_book.sheet_count());
        EXPECT_TRUE(pdf_probe::text(whole, 1).contains("Σ"));
        EXPECT_TRUE(pdf_probe::text(whole, 1).contains("A相"));
    }

    dialogs_.clear();
    dialogs_.push(temp_path("alarm.xlsx"));
    w->action("al_exp")->trigger();
    EXPECT_EQ(dialogs_.messages(), std::vector<QString>{"报警数据导出成功！"});
    // The alarm file is the log itself: its row where the log has it.
    if (!xlsx_probe::have())
        GTEST_SKIP() << "unzip is not installed: the exported file's sheets are not read back";
    const std::vector<xlsx_probe::Sheet> sheets = xlsx_probe::sheets(temp_path("alarm.xlsx"));
    ASSERT_EQ(int(sheets.size()), books().alarm_log.sheet_count());
    EXPECT_EQ(sheets[0].name, books().alarm_log.sheet_name(1));
    EXPECT_EQ(sheets[0].cells.keys(), QStringList{"A1"});
    EXPECT_EQ(sheets[0].cells.value("A1").value, "12:00:00");
}

TEST_F(Toolbar, PrintMenuRestoresWhatItChanged)
{
    QDockWidget* pane = w->pane_by_title("瞬态数据");
    pane->hide();
    w->picdesk()->hide();
    Workbook& tb = books().tran_book;
    int picker_sheet = 0;
    bool shown_during = false;
    std::vector<bool> flags;
    w->hooks().curve_picker = [&](int s) {
        picker_sheet = s;
        return std::uint8_t(0b10100);  // sheets 3 and 5
    };
    w->hooks().print_curve_sheets = [&](bool active) {
        EXPECT_FALSE(active);
        shown_during = !pane->isHidden() && !w->picdesk()->isHidden();
        for (int i = 1; i <= 8; ++i) flags.push_back(tb.print_flag(i));
        EXPECT_EQ(tb.active_sheet(), 3);
    };
    tb.set_active_sheet(2);
    w->print_menu_click(4);
    EXPECT_EQ(picker_sheet, 2);
    EXPECT_TRUE(shown_during);
    EXPECT_EQ(flags, (std::vector<bool>{false, false, true, false, true, false, false, false}));
    for (int i = 1; i <= 8; ++i) EXPECT_FALSE(tb.print_flag(i));
    EXPECT_TRUE(pane->isHidden());
    EXPECT_TRUE(w->picdesk()->isHidden());

    w->print_menu_click(5);
    EXPECT_EQ(books().print_book.print_area(18).toLower(), "$a$1:$l$31");

    // "打印屏幕": the window's picture through the print dialog.
    dialogs_.push(true);
    w->print_menu_click(1);
    EXPECT_EQ(pdfs(), 1);
    EXPECT_EQ(books().print_book.active_sheet(), 18);
}

TEST_F(Toolbar, TransientPaneKeepsBoxAndBooksInStep)
{
    QComboBox* box = w->combo5();
    Workbook& tb = books().tran_book;
    Workbook& pb = books().print_book;
    EXPECT_EQ(box->currentText(), "  全部曲线");  // start-up's choice
    box->setCurrentIndex(4);
    Q_EMIT box->activated(4);
    EXPECT_EQ(tb.active_sheet(), 5);
    EXPECT_EQ(pb.active_sheet(), 5);
    box->setCurrentIndex(7);
    Q_EMIT box->activated(7);
    EXPECT_EQ(tb.active_sheet(), 5);

    tb.set_active_sheet(2);
    Q_EMIT w->findChild<SheetView*>("F1Book1_0")->cell_clicked(3, 3);
    EXPECT_EQ(box->currentText(), "突加频率曲线");
    EXPECT_EQ(pb.active_sheet(), 2);

    std::vector<int> seen;
    w->hooks().test_control = [&](int i) { seen.push_back(i); };
    w->findChild<QPushButton*>("Btnqx")->click();
    EXPECT_EQ(seen, std::vector<int>{6});

    int viewer = 0, harmonics = 0;
    w->hooks().show_curve_viewer = [&] { ++viewer; };
    w->hooks().show_harmonics = [&] { ++harmonics; };
    tb.set_active_sheet(7);
    w->findChild<QPushButton*>("CurtButton4_0")->click();
    tb.set_active_sheet(6);
    w->findChild<QPushButton*>("CurtButton4_0")->click();
    EXPECT_EQ(viewer, 1);
    EXPECT_EQ(harmonics, 1);

    w->transient_results_shown(4);
    EXPECT_EQ(box->currentIndex(), 3);
    EXPECT_EQ(pb.active_sheet(), 4);
}

TEST_F(Toolbar, PaneResizeKeepsTheChosenCurveSheet)
{
    QComboBox* box = w->combo5();
    box->setCurrentIndex(4);
    Q_EMIT box->activated(4);  // "突卸频率曲线"
    QWidget* frame = w->findChild<QWidget*>("Frm_2");
    ASSERT_NE(frame, nullptr);
    QResizeEvent resized(frame->size() + QSize(40, 30), frame->size());
    QCoreApplication::sendEvent(frame, &resized);  // the pane lays out its contents

    EXPECT_EQ(box->currentText(), "突卸频率曲线");
    EXPECT_EQ(books().tran_book.active_sheet(), 5);
    EXPECT_EQ(books().print_book.active_sheet(), 5);
    // "查看曲线" and "打印曲线" act on the sheet the box shows.
    int viewed = 0, printed = 0;
    w->hooks().show_curve_viewer = [&] { viewed = books().tran_book.active_sheet(); };
    w->hooks().print_curve_sheets = [&](bool) { printed = books().tran_book.active_sheet(); };
    w->findChild<QPushButton*>("CurtButton4_0")->click();
    w->findChild<QPushButton*>("CurtButton4_1")->click();
    EXPECT_EQ(viewed, 5);
    EXPECT_EQ(printed, 5);
}

// "打印" while a poll waits for the meter: the face presses "仪表参数...",
// which opens the parameter window (only button 1 refuses during a job),
// and the menu prints; the poll holds the busy state throughout and ends as
// it would have without them.
class ToolbarDuringAJob : public WiredMainTest {};

TEST_F(ToolbarDuringAJob, PrintOpensTheParametersAndPrintsWhileAPollWaits)
{
    app().print_pdf_dir = temp_path("pdf");
    ASSERT_TRUE(QDir().mkpath(app().print_pdf_dir));
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    QToolButton* print = nullptr;
    for (QToolButton* b : w->findChildren<QToolButton*>())
        if (b->defaultAction() == w->toolbar_button(12)) print = b;
    ASSERT_NE(print, nullptr);
    ASSERT_TRUE(find(QStringLiteral("CurtButton2_8"))->isEnabled()) << "the parameters are confirmed at start";

    sim_.fault_at(3, metersim::Fault{metersim::Fault::Hold});  // the poll's first read, after the locks
    bool held_busy = false;
    QWidget* opened = nullptr;
    when([this] { return sim_.holding(); }, [&] {
        held_busy = app().link_busy;
        QTest::mouseClick(print, Qt::LeftButton, {}, QPoint(print->width() / 4, print->height() / 2));  // the face
        opened = w->meter_params_window();
        dialogs_.push(true);  // the print dialog, confirmed
        print->menu()->findChild<QAction*>(QStringLiteral("ButtonMenu_3"))->trigger();  // 打印稳态数据
        sim_.release_held();
    });
    find(QStringLiteral("xpcmdbutton1_0"))->click();  // 召测稳态数据
    ASSERT_TRUE(held_busy) << "pressed while the poll held the busy state";
    EXPECT_TRUE(dialogs_.messages().empty()) << dialogs_.messages().front().toStdString();
    ASSERT_NE(opened, nullptr) << "opened during the job";
    EXPECT_TRUE(opened->isVisible());
    ASSERT_NE(dialogs_.last(), nullptr);
    EXPECT_EQ(dialogs_.last()->kind, ScriptedDialogs::Kind::Print);
    EXPECT_EQ(QDir(app().print_pdf_dir).entryList({"*.pdf"}, QDir::Files).size(), 1);
    EXPECT_EQ(status(), QStringLiteral("0%负载,召测稳态数据:成功!")) << "the poll ran on undisturbed";
    EXPECT_EQ(frames(), (QStringList{"W0=128", "W0=128", "R28x2", "R30x66", "R98x2", "R100x46", "R4832x6",
                                     "R188x6", "R176x6", "R158x6", "R0x1", "W0=0", "W0=0"}));
    EXPECT_FALSE(app().link_busy);
}
