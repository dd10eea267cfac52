// One end-to-end check per waveform window: restore on opening, its
// controls, a job against the simulated meter, print and export.
#include "wave_fixture.h"

#include "platform/format.h"
#include "workbook/sheet_print.h"
#include "workbook/sheet_view.h"
#include "support/settle.h"
#include "waveform/curve_chart.h"
#include "waveform/waveform_quality_window.h"
#include "waveform/wave_recording_window.h"
#include "waveform/modulation_window.h"
#include "waveform/harmonics_window.h"
#include "waveform/phasor_polar.h"
#include "widgets/chart_axes.h"
#include "widgets/chart_probe.h"
#include "widgets/rotary_dial.h"

#include <QAction>
#include <QChartView>
#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QtTest/QTest>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QPrinterInfo>
#include <QPushButton>

using namespace waveform;

namespace {
// Counts only files lying directly in the directory, and gives 0 for a directory that does not
// exist. A count of 1 after a click therefore shows that the print went to print_pdf_dir.
int pdf_count(const QString& dir) { return QDir(dir).entryList({"*.pdf"}, QDir::Files).size(); }
}

// The steps build on each other. The boxes clicked early on leave phase B alone ticked, which
// decides what the later fetch asks for, and the codes checked after the fetch include those of
// the start and the stop.
TEST_F(WaveSimTest, RecordingWindowRestoresStartsStopsPrintsAndExports)
{
    // The stored phase is number 1, so its voltage comes back as curve 1 and its current as curve
    // 4: a phase p uses curves p and p + 3.
    RecordingPhase ph;
    ph.phase = 1;
    ph.count = 25600;
    ph.max = 311;
    // Both curves get their full length first; the single samples written next would otherwise
    // index empty vectors.
    ph.voltage.assign(kLbSamples, 0.0f);
    ph.current.assign(kLbSamples, 0.0f);
    ph.voltage[5] = 311;
    ph.current[7] = 12.5f;
    // The last argument, 3, comes back as the index of Combo2 when the window opens.
    lb_store(data_, ph, 3);
    WaveRecordingWindow w(host_, &main_);
    EXPECT_EQ(w.windowTitle(), "录波数据");
    EXPECT_EQ(w.Combo2->currentIndex(), 3);
    EXPECT_FLOAT_EQ(w.max_amplitude, 311);
    EXPECT_FLOAT_EQ(w.Pego1->points(1)[5], 311);
    EXPECT_FLOAT_EQ(w.Pego1->points(4)[7], 12.5f);
    // The window opens with the pair of phase 0 on view, 0 and 3, although the stored data belongs
    // to phase 1.
    EXPECT_EQ(w.Pego1->shown(), (std::vector<int>{0, 3}));
    EXPECT_DOUBLE_EQ(w.Pego1->y_max(), 311);

    // Ticking a box adds the voltage and current of its phase together. The list goes phase by
    // phase, 0, 3 and then 1, 4, not by curve number.
    w.Check1[1]->click();
    EXPECT_EQ(w.Pego1->shown(), (std::vector<int>{0, 3, 1, 4}));
    // Unticking phase 0 leaves phase 1 as the only one, so the next click would empty the chart.
    // It is refused with a message, and curves 1 and 4 stay.
    w.Check1[0]->click();
    w.Check1[1]->click();  // the last one: ticked again
    EXPECT_TRUE(w.Check1[1]->isChecked());
    EXPECT_EQ(dialogs_.messages().back(), "至少应选择一条曲线！");
    EXPECT_EQ(w.Pego1->shown(), (std::vector<int>{1, 4}));
    // Dial 1 scales the value axis in proportion to the stored maximum: position 100 gives 2 x 311
    // = 622, position 0 gives 0.
    w.dial_change(1, 0);
    EXPECT_DOUBLE_EQ(w.Pego1->y_max(), 0);
    w.dial_change(1, 100);
    EXPECT_DOUBLE_EQ(w.Pego1->y_max(), 622);
    w.dial_change(0, 0);
    // The first and last points in view are both counted, hence the + 1. Dial 0 at position 0
    // narrows the view to 20 points.
    EXPECT_EQ(w.Pego1->view_last() - w.Pego1->view_first() + 1, 20);

    // Start at 3200P/S: mode 4, code 49, a countdown of 53 ms ticks; stop: 32.
    w.Command3->click();
    // The same button starts and stops, and its caption tells which comes next. While the
    // recording runs the link counts as busy and the fetch button is locked.
    EXPECT_EQ(w.Command3->text(), "停止录波");
    EXPECT_FALSE(w.Command4->isEnabled());
    EXPECT_TRUE(app().link_busy);
    ASSERT_NE(press_if_loaded(), nullptr);
    EXPECT_EQ(press_if_loaded()->tmrDemo.interval(), 53);
    // At 3200 points a second, 8 seconds make 25600 points.
    EXPECT_EQ(press_if_loaded()->Label1->text(), "实验中，请等待8秒！");
    w.Command3->click();
    EXPECT_EQ(w.Command3->text(), "启动录波");
    EXPECT_FALSE(app().link_busy);
    EXPECT_EQ(press_if_loaded()->Label2->text(), "停止录波:成功!");
    // The mode outlasts the stop: register 3 still holds 4, written while Combo2 stood at index 3.
    sim_.with_model([](metersim::MeterModel& m) { EXPECT_EQ(m.reg(0, 3), 4); });

    // Fetch of the ticked phase B: stored, drawn, data released at the end.
    sim_.with_model([](metersim::MeterModel& m) { m.set_float(3, 4, 2.0f); });
    w.Command4->click();
    EXPECT_FALSE(app().link_busy);
    // The fetch has to do two things with a value, store it in the data book and draw it, so the
    // first one is looked for in both places. Point 5 was 311 from the restore and is now 30,
    // which shows that the old curve was replaced.
    EXPECT_EQ(data_.text(1, 1, 13), "20");
    EXPECT_EQ(data_.text(1, 30005, 9), "3");
    EXPECT_FLOAT_EQ(w.Pego1->points(1)[0], 20);
    EXPECT_FLOAT_EQ(w.Pego1->points(1)[5], 30);
    EXPECT_EQ(press_if_loaded()->Label2->text(), "接收数据成功！");
    sim_.with_model([](metersim::MeterModel& m) {
        // The list runs over the whole test: 49 and 32 from the start and the stop, 131 and 0 from
        // the fetch. Neither the restore nor the clicks on the boxes and dials added a code.
        EXPECT_EQ(m.codes(), (std::vector<int>{49, 32, 131, 0}));
    });

    // The directory is made and named before the click, as the print needs a place to write to.
    const QString pdf = temp_path("pdf");
    QDir().mkpath(pdf);
    app().print_pdf_dir = pdf;
    w.Command5->click();
    EXPECT_EQ(pdf_count(pdf), 1);
    EXPECT_EQ(w.lb_report.pictures(1).size(), 1u);

    const QString xlsx = temp_path("raw.xlsx");
    // An earlier path is set first, so that the check on export_path below proves the export
    // replaced it.
    app().export_path = temp_path("earlier.xlsx");
    dialogs_.push(xlsx);
    w.Command6->click();
    EXPECT_TRUE(QFileInfo::exists(xlsx));
    EXPECT_EQ(app().export_path, xlsx);
    // The name offered carries the serial number the fixture's host gives, SN01.
    EXPECT_EQ(dialogs_.last()->text, QDir(QFileInfo(xlsx).absolutePath()).filePath("原是实验数据SN01.xlsx"));
    // No answer is queued for the next click, which the scripted dialogs take as a cancel. Exactly
    // one more dialog, the file dialog itself, means that no message followed.
    const auto shown = dialogs_.shown().size();
    w.Command6->click();  // cancelled: nothing, no message
    EXPECT_EQ(dialogs_.shown().size(), shown + 1);
    // A serial number with path characters in it does not go into a file name: the last thing
    // shown is a message, not a file dialog.
    host_.serial_number = [] { return QStringLiteral("../x"); };
    WaveRecordingWindow w2(host_, &main_);
    w2.Command6->click();
    EXPECT_EQ(dialogs_.last()->kind, ScriptedDialogs::Kind::Message);

    // "导出图片" is the chart's pop-up item, for every user.
    QChartView* view = w.Pego1->view();
    // Under this policy Qt builds the pop-up menu from the view's own actions, so whatever is to
    // stay out of the menu has to be invisible.
    EXPECT_EQ(view->contextMenuPolicy(), Qt::ActionsContextMenu);
    QAction* item = view->findChild<QAction*>("export_picture");
    ASSERT_TRUE(item);
    EXPECT_EQ(item->text(), QStringLiteral("导出图片"));
    EXPECT_TRUE(item->isVisible() && item->isEnabled());
    for (QAction* a : view->actions())
        if (a != item) EXPECT_FALSE(a->isVisible()) << a->text().toStdString();  // the expert items
    const QString jpg = temp_path("c.jpg");
    dialogs_.push(jpg);
    item->trigger();
    EXPECT_EQ(dialogs_.messages().back(), "导出图片成功！");
    // The picture has a size of its own, 1000 x 600, whatever the size of the window, which this
    // test never shows.
    EXPECT_EQ(QImage(jpg).size(), QSize(1000, 600));
}

TEST_F(WaveSimTest, HarmonicsWindowFetchesShowsStoresOnCloseAndExports)
{
    // In the log book's column 15 the samples of a channel begin at row 401, and an order stands
    // at row 200 + order, so order 2 is at row 202.
    log_.set_text(1, 401, 15, "12.5");   // voltage A sample 0
    log_.set_text(1, 202, 15, "40.00");  // order 2
    // Order 1 gets a value that is not zero, so the 0 expected of the bar chart below cannot come
    // from an empty cell.
    log_.set_text(1, 201, 15, "100.00");
    HarmonicsWindow w(host_, &main_);
    EXPECT_FLOAT_EQ(w.VtChart1[0]->points(0)[0], 12.5f);
    EXPECT_FLOAT_EQ(w.VtChart1[1]->points(0)[1], 0);   // order 1 always 0
    EXPECT_FLOAT_EQ(w.VtChart1[1]->points(0)[2], 40);
    // Nothing is stored for order 0, so its cell shows just the number. The same cell gets its
    // value from the fetch below.
    EXPECT_EQ(w.xb_book.text(1, 2, 2), "000:   ");
    // All three boxes start ticked. The first two clicks clear theirs in silence; the third would
    // leave no curve and is refused, which makes exactly one message.
    for (int p = 0; p < 3; ++p) w.Check2[p]->click();
    EXPECT_TRUE(w.Check2[2]->isChecked());
    EXPECT_EQ(dialogs_.messages(), std::vector<QString>{"至少应选择一条曲线！"});

    w.Command1->click();
    EXPECT_EQ(dialogs_.messages().back(), "召测波形曲线:成功!");
    EXPECT_EQ(w.xb_book.text(1, 2, 2), "000: 188.00");
    // The sample is drawn as a product, 1748 x 1736 = 3034528. That is below 2 to the power of 24,
    // so a float holds it exactly.
    EXPECT_FLOAT_EQ(w.VtChart1[0]->points(0)[0], 1748.0f * 1736.0f);
    EXPECT_FALSE(w.PBar1->isVisible());
    // The charts follow the sheet in view. The book is switched before the signal goes out, so the
    // window finds sheet 2 whether it reads the book or the signal's argument.
    w.xb_book.set_active_sheet(2);
    Q_EMIT w.F1Book1->active_sheet_changed(2);
    // Sheet 2 has numbers of its own: the sample is 1748 + 1536 = 3284 and the factor 1742.
    EXPECT_FLOAT_EQ(w.VtChart1[0]->points(0)[0], (1748.0f + 1536) * 1742.0f);

    const QString xlsx = temp_path("xb.xlsx");
    dialogs_.push(xlsx);
    w.Command3->click();
    EXPECT_EQ(dialogs_.messages().back(), "导出谐波数据成功！");
    EXPECT_TRUE(QFileInfo::exists(xlsx));
    // The success message is the last dialog shown, so the file dialog with the proposed name is
    // the one before it.
    EXPECT_TRUE(dialogs_.shown()[dialogs_.shown().size() - 2].text.contains("谐波数据("));
    w.Command2->click();
    EXPECT_EQ(log_.text(1, 200, 15), "188.00");
    // Each channel has a block of 1000 rows in the log book. Column 2 of sheet 1 goes to block 0
    // and column 4 of sheet 2 to block 5, which fits three columns a sheet: 3 + (4 - 2) = 5.
    EXPECT_EQ(log_.text(1, 1000 * 5 + 401, 15), w.xb_book.text(2, 401, 4));
}

TEST_F(WaveSimTest, HarmonicsWindowCaptionsEachChartWithItsOrders)
{
    HarmonicsWindow w(host_, &main_);
    // The window has to be shown and its events handled first: until then the layout has not
    // placed the labels, and isVisible() is false for every child.
    w.show();
    QCoreApplication::processEvents();
    const QImage shot = w.grab().toImage();
    chart_probe::save_shot(shot, QStringLiteral("harmonics_window"));
    const char* captions[] = {"谐波图形：", "棒形图："};
    for (int k = 0; k < 2; ++k) {
        SCOPED_TRACE(k);
        QLabel* orders = w.findChild<QLabel*>(QStringLiteral("Label2_%1").arg(k));
        ASSERT_NE(orders, nullptr);
        EXPECT_EQ(orders->text(), QStringLiteral(" 128次谐波数据  "));
        EXPECT_TRUE(orders->isVisible());
        // On the chart's caption line, after the caption, above the chart.
        QLabel* caption = nullptr;
        // The caption is found by its text, the label with the orders by its object name.
        for (QLabel* l : w.findChildren<QLabel*>())
            if (l->text() == QString::fromUtf8(captions[k])) caption = l;
        ASSERT_NE(caption, nullptr);
        // geometry() is relative to the parent, so the comparisons below hold only while label,
        // caption and chart share one parent.
        const QRect chart = w.VtChart1[static_cast<std::size_t>(k)]->geometry();
        EXPECT_EQ(orders->geometry().center().y(), caption->geometry().center().y());
        EXPECT_GT(orders->x(), caption->geometry().right());
        EXPECT_LE(orders->geometry().bottom(), chart.top());
        EXPECT_GE(orders->x(), chart.left());
        EXPECT_LE(orders->geometry().right(), chart.right());
    }
    w.hide();
}

TEST_F(WaveSimTest, AnalysisWindowRestoresFetchesAndPrints)
{
    data_.set_text(1, 1, 16, "230.00");
    // Rows 32 and 33 hold two angles in degrees. The diagram turns each by 90, so that 0 points
    // straight up: 240 becomes 330, and 120 becomes 210.
    data_.set_text(1, 32, 16, "240");
    data_.set_text(1, 33, 16, "120");
    // The samples of curve k start at row 1001 + 1000 x k of column 16; this is the first sample
    // of curve 3.
    data_.set_text(1, 1001 + 1000 * 3, 16, "77");
    // The ampersand is there on purpose, as it starts a formatting code in a page header.
    host_.report_title = [] { return QStringLiteral("A&B公司"); };
    WaveformQualityWindow w(host_, &main_);
    EXPECT_EQ(w.bx_report.text(1, 3, 3), "230.00");
    // The same value stands in two places of the report, and only this one, at row 52, lies inside
    // the print area checked below.
    EXPECT_EQ(w.bx_report.text(1, 52, 6), "230.00");
    EXPECT_EQ(w.bx_report.text(1, 3, 2), "Ua峰值：");
    EXPECT_DOUBLE_EQ(w.Pepso1->lines()[1].tip.angle, 330);
    EXPECT_DOUBLE_EQ(w.Pepso1->lines()[2].tip.angle, 210);
    EXPECT_DOUBLE_EQ(w.Pepso1->lines()[0].tip.angle, 90);
    EXPECT_FLOAT_EQ(w.Pego1->points(3)[0], 77);
    EXPECT_EQ(w.Pego1->shown(), (std::vector<int>{0, 1, 2}));
    w.Check1[3]->click();
    EXPECT_EQ(w.Pego1->shown(), (std::vector<int>{0, 1, 2, 3}));
    // The report carries two pictures, and the count has to stay at 2 after the fetch and after
    // the print: new pictures take the place of the old ones and do not pile up.
    EXPECT_EQ(w.bx_report.pictures(1).size(), 2u);

    // The fetch is called directly here, without the button, for the sake of the result it
    // returns.
    EXPECT_EQ(w.chart_call(), "ok");
    EXPECT_EQ(w.bx_report.text(1, 3, 3), "152.00");
    EXPECT_FLOAT_EQ(w.Pego1->points(0)[0], 1748);
    EXPECT_DOUBLE_EQ(w.Pepso1->lines()[1].tip.angle, 226);
    EXPECT_EQ(w.bx_report.pictures(1).size(), 2u);

    const QString pdf = temp_path("pdf");
    QDir().mkpath(pdf);
    app().print_pdf_dir = pdf;
    w.Command1[1]->click();
    EXPECT_EQ(pdf_count(pdf), 1);
    EXPECT_EQ(w.bx_report.pictures(1).size(), 2u);
    // &20 sets the font size and && stands for one ampersand. Left single, the &B of the title
    // would switch to bold and vanish from the text, which is why the parsed header is checked for
    // both.
    EXPECT_EQ(w.bx_report.page_setup(1).header, "&20A&&B公司-波形曲线");
    const wb::HeaderText header = wb::parse_header(w.bx_report.page_setup(1).header, {});
    ASSERT_EQ(header.center.size(), 1u);
    EXPECT_EQ(header.center[0].text, "A&B公司-波形曲线");
    EXPECT_FALSE(header.center[0].bold);
    EXPECT_EQ(w.bx_report.print_area(1), "$a$31:$k$67");
    // A negative angle is brought into the range from 0 up: -120 + 90 = -30, which is 330.
    EXPECT_EQ(bx_phasors(-120, 0)[1].tip.angle, 330);
}

// On a PC without a printer the analysis print offers the print dialog
// (which offers printing to a PDF file) instead of failing; a print that
// still cannot start says so in Chinese.
TEST_F(WaveSimTest, AnalysisPrintWithoutAPrinterOffersThePrintDialog)
{
    // The case can only be met on a machine without printers, so elsewhere the test is skipped and
    // does not fail.
    if (!QPrinterInfo::availablePrinters().isEmpty()) GTEST_SKIP() << "this machine has a printer";
    app().print_pdf_dir.clear();  // the system's own printer: none
    WaveformQualityWindow w(host_, &main_);
    // Dialogs from opening the window must not count, as the checks below go by the exact number
    // shown.
    dialogs_.clear();
    w.Command1[1]->click();  // the dialog cancelled: nothing printed, nothing said
    ASSERT_EQ(dialogs_.shown().size(), 1u);
    EXPECT_EQ(dialogs_.shown()[0].kind, ScriptedDialogs::Kind::Print);
    dialogs_.clear();
    // The one queued answer goes to the print dialog, so the second dialog of this click is the
    // message about the failure.
    dialogs_.push(true);  // confirmed, with still no printer to go to
    w.Command1[1]->click();
    ASSERT_EQ(dialogs_.shown().size(), 2u);
    EXPECT_EQ(dialogs_.shown()[0].kind, ScriptedDialogs::Kind::Print);
    EXPECT_EQ(dialogs_.messages(), std::vector<QString>{"打印失败：打印机未能开始打印！"});
}

// The modulation chart numbers its points on the time axis as the other
// charts do, before any data as after a fetch.
TEST_F(WaveSimTest, ModulationTimeAxisIsLabelledBeforeAnyData)
{
    ModulationWindow w(host_, &main_);  // nothing stored yet
    w.resize(900, 640);
    w.QWidget::show();
    ASSERT_TRUE(testing_support::settled());
    // The pointer is taken before the fetch and used again after it, so the chart has to keep the
    // same axis object when its points change.
    auto* axis = qobject_cast<LabelAxis*>(w.Pego1->view()->chart()->axes(Qt::Horizontal).value(0));
    ASSERT_NE(axis, nullptr);
    settle_chart(w.Pego1->view()->chart());
    chart_probe::save_shot(w.Pego1->grab().toImage(), QStringLiteral("modulation_empty"));
    EXPECT_EQ(axis->shown_labels(), (QStringList{"1", "2"}));
    w.Command4->click();  // the meter's 72 points
    ASSERT_EQ(w.tz_count, 72);
    settle_chart(w.Pego1->view()->chart());
    chart_probe::save_shot(w.Pego1->grab().toImage(), QStringLiteral("modulation_fetched"));
    // With 72 points the labels go by tens, the last at 70; the empty chart above is labelled 1
    // and 2.
    EXPECT_EQ(axis->shown_labels(), (QStringList{"10", "20", "30", "40", "50", "60", "70"}));
}

TEST_F(WaveSimTest, ModulationWindowRestoresFetchesAndPrints)
{
    ModulationData stored;
    // The count is 3 although the curve has room for 72 points, so index 2, set below, is the last
    // one that counts.
    stored.count = 3;
    stored.values[0] = "231.00";
    stored.curves[1] = std::vector<float>(72, 0.0f);
    stored.curves[1][2] = 9.5f;
    tz_store(data_, stored);
    ModulationWindow w(host_, &main_);
    EXPECT_EQ(w.tz_count, 3);
    EXPECT_EQ(w.tz_report.text(1, 31, 3), "231.00");
    EXPECT_EQ(w.tz_report.text(1, 32, 1), "线路2---");
    EXPECT_FLOAT_EQ(w.Pego1->points(1)[2], 9.5f);
    EXPECT_EQ(w.Pego1->shown(), (std::vector<int>{0, 1, 2}));
    EXPECT_FALSE(w.expert_options);

    w.Command4->click();
    EXPECT_EQ(w.tz_count, 72);
    EXPECT_EQ(w.tz_report.text(1, 33, 11), "4836.00");
    EXPECT_FALSE(app().link_busy);
    // One fetch unlocks the main window's controls exactly once.
    EXPECT_EQ(en_, 1);
    sim_.with_model([](metersim::MeterModel& m) {
        // The fetch asks with 128 and ends by writing 0; restoring the stored data on opening sent
        // no code.
        EXPECT_EQ(m.codes(), (std::vector<int>{128, 0}));
    });
    int opened = 0;
    // The window does not open the recording window itself but calls this hook, so a counter is
    // enough to test the button.
    w.open_recording = [&] { ++opened; };
    w.Command3->click();
    EXPECT_EQ(opened, 1);

    const QString pdf = temp_path("pdf");
    QDir().mkpath(pdf);
    app().print_pdf_dir = pdf;
    dialogs_.push(true);
    w.Command5->click();
    EXPECT_EQ(pdf_count(pdf), 1);
    EXPECT_EQ(w.tz_report.print_area(1), "$a$1:$o$33");
}

TEST_F(WaveSimTest, ModulationExpertOptionsAreTheLowerCaseSuperUsersOnly)
{
    ASSERT_TRUE(settings_->set_super_user("Boss", "Key9"));
    ModulationData stored;
    stored.count = 72;
    for (auto& c : stored.curves) c = std::vector<float>(72, 0.0f);
    // Curve 0 rises steadily from 100 to 171, which gives a zoom into the values a range to cut.
    for (int i = 0; i < 72; ++i) stored.curves[0][static_cast<std::size_t>(i)] = 100.0f + i;
    tz_store(data_, stored);
    struct Row { const char* user; bool expert; };
    // The super user is stored as Boss, yet only boss in lower case gets the options. Even the
    // stored spelling itself does not, nor does an empty name.
    for (const Row& r : {Row{"boss", true}, Row{"Boss", false}, Row{"BOSS", false}, Row{"", false}}) {
        // The name is set before the window is made, so a choice taken in the constructor sees it
        // as well.
        app().user_name = QString::fromUtf8(r.user);
        ModulationWindow w(host_, &main_);
        w.resize(1000, 640);
        w.setVisible(true);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
        QChartView* view = w.Pego1->view();
        EXPECT_EQ(view->contextMenuPolicy(), r.expert ? Qt::ActionsContextMenu : Qt::NoContextMenu) << r.user;

        // A drag across the chart zooms into its points for everyone, into
        // its values as well only with the expert options.
        const double top = w.Pego1->y_view_max();
        // The drag starts a third of the way down, so a zoom into the values has to lower the
        // upper end of the axis; that is what the comparison with top relies on.
        const QRect area = view->viewport()->rect();
        const QPoint from(area.width() / 3, area.height() / 3), to(area.width() / 2, area.height() / 2);
        QTest::mousePress(view->viewport(), Qt::LeftButton, {}, from);
        // A move halfway comes before the one to the end, as a hand's drag would send it.
        QTest::mouseMove(view->viewport(), (from + to) / 2);
        QTest::mouseMove(view->viewport(), to);
        QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, to);
        EXPECT_TRUE(w.Pego1->zoomed()) << r.user;
        EXPECT_EQ(w.Pego1->y_view_max() < top, r.expert) << r.user;
        w.Command2->click();  // "恢复100%"
        EXPECT_DOUBLE_EQ(w.Pego1->y_view_max(), top);

        if (r.expert) {
            // Emptied first, so that a picture left by something else cannot pass for the copied
            // one.
            QGuiApplication::clipboard()->clear();
            view->findChild<QAction*>("copy_picture")->trigger();
            EXPECT_EQ(QGuiApplication::clipboard()->image().size(), QSize(800, 400));
        }
    }
}
