/*
 * Runs the recording window: it builds the widgets, restores the stored curves and drives two
 * meter jobs, a timed recording and a phase-by-phase fetch. Both must win job_ before they use the
 * link; the recording keeps it after its click handler has returned, until stop_recording() or
 * countdown_end() gives it back. Stored and fetched curves alike pass through draw(), which also
 * leaves the sample step, label pattern and amplitude for the pointer and dial handlers. Printing
 * takes its figures from the labels that zoom_changed() fills.
 */
#include "waveform/wave_recording_window.h"

#include "link/register_map.h"
#include "platform/app_state.h"
#include "platform/dialogs.h"
#include "platform/format.h"
#include "platform/home.h"
#include "workbook/sheet_paint.h"
#include "workbook/sheet_print.h"
#include "workbook/sheet_view.h"
#include "workbook/export_file.h"
#include "jobs/busy_dialog.h"
#include "testcontrol/test_routine.h"
#include "waveform/curve_chart.h"
#include "waveform/wave_link.h"
#include "widgets/rotary_dial.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QPointer>
#include <QPrinter>
#include <QPushButton>
#include <QVBoxLayout>

namespace waveform {

namespace {
QPushButton* button(QWidget* parent, const char* name, const char* text)
{
    auto* b = new QPushButton(QString::fromUtf8(text), parent);
    b->setObjectName(QString::fromUtf8(name));
    return b;
}
}  // namespace

// link_ is built from the member host_, not from the parameter, which has been moved from by then.
// This relies on host_ being declared before link_ in the class.
WaveRecordingWindow::WaveRecordingWindow(WaveHost host, QWidget* parent)
    : QWidget(parent, Qt::Window), host_(std::move(host)),
      link_(std::make_unique<WaveLink>(QStringLiteral("frm_chartlb"), host_))
{
    setObjectName(QStringLiteral("frm_chartlb"));
    setWindowTitle(QStringLiteral("录波数据"));
    auto* lay = new QVBoxLayout(this);
    Pego1 = new CurveChart(this);
    Pego1->setObjectName(QStringLiteral("Pego1"));
    lay->addWidget(Pego1, 1);
    Frame1 = new QFrame(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    auto* bar = new QGridLayout(Frame1);
    const char* phases[] = {"A相", "B相", "C相"};
    for (int p = 0; p < 3; ++p) {
        Check1[p] = new QCheckBox(QString::fromUtf8(phases[p]), Frame1);
        Check1[p]->setObjectName(QStringLiteral("Check1_%1").arg(p));
        Check1[p]->setChecked(p == 0);
        bar->addWidget(Check1[p], 0, p);
        // setChecked() does not emit clicked, so check_click() can tick a box again without
        // calling itself.
        connect(Check1[p], &QCheckBox::clicked, this, [this, p] { check_click(p); });
    }
    Combo2 = new QComboBox(Frame1);
    Combo2->setObjectName(QStringLiteral("Combo2"));
    Combo2->addItems({"25600P/S", "12800P/S", "6400P/S", "3200P/S"});
    bar->addWidget(Combo2, 0, 3);
    Command3 = button(Frame1, "Command3", "启动录波");
    Command4 = button(Frame1, "Command4", "召测录波数据");
    Command6 = button(Frame1, "Command6", "导出原始数据");
    Command5 = button(Frame1, "Command5", "打  印");
    Command2 = button(Frame1, "Command2", "恢复100%");
    Command1 = button(Frame1, "Command1", "退出");
    int col = 4;
    for (QPushButton* b : {Command3, Command4, Command6, Command5, Command2, Command1}) bar->addWidget(b, 0, col++);
    const char* dial_names[] = {"屏显频率", "屏显幅度"};
    for (int k = 0; k < 2; ++k) {
        msDial1[k] = new RotaryDial(Frame1);
        msDial1[k]->setObjectName(QStringLiteral("msDial1_%1").arg(k));
        msDial1[k]->setFixedSize(56, 56);
        // At 50 the amplitude dial is neutral, since dial_change() divides by 50. Set before the
        // connection below, the start value does not reach dial_change().
        msDial1[k]->SetValue(50);
        bar->addWidget(msDial1[k], 1, 2 * k, 2, 1);
        auto* l = new QLabel(QString::fromUtf8(dial_names[k]), Frame1);
        l->setObjectName(QStringLiteral("Label5_%1").arg(k == 0 ? 2 : 0));
        bar->addWidget(l, 1, 2 * k + 1);
        connect(msDial1[k], &RotaryDial::DialChange, this, [this, k](int& v) { dial_change(k, v); });
    }
    // Entries 0 to 2 are figures and 3 to 5 captions, paired by the layout below as 4 with 0
    // (maximum), 5 with 1 (minimum) and 3 with 2 (modulation).
    const char* caps[] = {"0", "0", "0", "电压调制：", "最大值：", "最小值："};
    for (int k = 0; k < 6; ++k) {
        Label1[k] = new QLabel(QString::fromUtf8(caps[k]), Frame1);
        Label1[k]->setObjectName(QStringLiteral("Label1_%1").arg(k));
    }
    bar->addWidget(Label1[4], 2, 4);
    bar->addWidget(Label1[0], 2, 5);
    bar->addWidget(Label1[5], 2, 6);
    bar->addWidget(Label1[1], 2, 7);
    bar->addWidget(Label1[3], 2, 8);
    bar->addWidget(Label1[2], 2, 9);
    Label2 = new QLabel(QStringLiteral("处理数据，请等待.."), Frame1);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->hide();
    bar->addWidget(Label2, 1, 4, 1, 4);
    lay->addWidget(Frame1);
    lb_report.set_text(1, 31, 2, QStringLiteral("最大值："));
    lb_report.set_text(1, 31, 6, QStringLiteral("最小值："));
    lb_report.set_text(1, 31, 10, QStringLiteral("电压调制："));
    F1Book1 = new SheetView(this);
    F1Book1->setObjectName(QStringLiteral("F1Book1"));
    F1Book1->set_workbook(&lb_report);
    F1Book1->hide();  // the print sheet is never shown

    connect(Command3, &QPushButton::clicked, this, &WaveRecordingWindow::Command3_Click);
    connect(Command4, &QPushButton::clicked, this, &WaveRecordingWindow::Command4_Click);
    connect(Command5, &QPushButton::clicked, this, &WaveRecordingWindow::Command5_Click);
    connect(Command6, &QPushButton::clicked, this, &WaveRecordingWindow::Command6_Click);
    connect(Command2, &QPushButton::clicked, this, [this] { Pego1->undo_zoom(); });
    // This button hides the window instead of closing it, so closeEvent() is not involved and the
    // curves stay loaded.
    connect(Command1, &QPushButton::clicked, this, [this] {
        if (host_.desk_visible) host_.desk_visible(true);
        hide();
    });
    connect(Pego1, &CurveChart::pointer_moved, this, &WaveRecordingWindow::pointer_moved);
    // The chart's pop-up menu, item 0.
    connect(Pego1->add_menu_item(QStringLiteral("导出图片"), QStringLiteral("export_picture")),
            &QAction::triggered, this, &WaveRecordingWindow::exp_pic);
    connect(Pego1, &CurveChart::zoom_changed, this, &WaveRecordingWindow::zoom_changed);
    resize(1000, 640);
    // Comes last because it uses the chart, the rate list and the check boxes built above.
    form_load();
}

// Defined here, where WaveLink is a complete type; the header merely declares it, and unique_ptr
// needs the full type to delete it.
WaveRecordingWindow::~WaveRecordingWindow() = default;

void WaveRecordingWindow::form_load()
{
    Combo2->setCurrentIndex(0);
    Pego1->set_title(QStringLiteral("录波曲线"));
    Pego1->set_subsets({"电压A相", "电压B相", "电压C相", "电流A相", "电流B相", "电流C相"},
                       {QColor(198, 0, 0), QColor(0, 198, 0), QColor(0, 0, 198), QColor(255, 192, 255),
                        QColor(192, 255, 192), QColor(224, 224, 224)},
                       kLbSamples);
    const RecordingData d = lb_restore(host_.data());
    Combo2->setCurrentIndex(d.list_index);
    draw(d, QStringLiteral("######0.000"));
    Pego1->set_readout({QString(), QStringLiteral("纵坐标："), QString(), QStringLiteral("时间："), QString()},
                       QColor(198, 0, 0));
    check_click(0);
}

// The three values saved first outlive the call: pointer_moved() turns a sample index into a time
// with the step and the pattern, and dial_change() scales from max_amplitude. d must carry all six
// curves, since every subset is overwritten.
void WaveRecordingWindow::draw(const RecordingData& d, const QString& pattern)
{
    ms_per_sample_ = d.ms_per_sample;
    label_pattern_ = pattern;
    max_amplitude = d.max_amplitude;
    for (int k = 0; k < 6; ++k) Pego1->set_points(k, d.curves[static_cast<std::size_t>(k)]);
    Pego1->set_y_max(max_amplitude);
    Pego1->reset();
    Pego1->undo_zoom();
}

// index is the box just clicked. If the click cleared the last tick, that box is ticked again, so
// Command4_Click() finds at least one phase to read. Each phase brings its voltage p and current p
// + 3: A and C give subsets 0, 3, 2, 5.
void WaveRecordingWindow::check_click(int index)
{
    std::vector<int> shown;
    for (int p = 0; p < 3; ++p)
        if (Check1[p]->isChecked()) shown.push_back(p);
    if (shown.empty()) {
        Check1[index]->setChecked(true);
        shown.push_back(index);
        dialogs().message(QStringLiteral("至少应选择一条曲线！"));
    }
    std::vector<int> subsets;
    for (int p : shown) subsets.insert(subsets.end(), {p, p + 3});
    Pego1->set_shown(subsets);
}

void WaveRecordingWindow::dial_change(int index, int v)
{
    if (index == 1) {
        // v = 25 halves the end of the axis and v = 100 doubles it. With an integer 50 the
        // quotient would be 0 for v from 0 to 49.
        Pego1->set_y_max(v / 50.0 * max_amplitude);
    } else {
        Pego1->set_view(cursor_point, v * 300 + 20);
    }
}

void WaveRecordingWindow::pointer_moved()
{
    const QPointF g = Pego1->graph_at(Pego1->last_pointer());
    // Graph x counts from 1, cursor_point from 0: x = 257.4 is cut to 257 and gives 256, which at
    // 1/25.6 ms a sample is 10 ms.
    cursor_point = static_cast<int>(g.x()) - 1;
    if (g.x() >= 1 && g.x() <= 28000) {
        Pego1->set_readout_cell(2, fmt::number(g.y(), QStringLiteral("##0.0V")));
        // The time is rounded twice, first by the pattern of the last draw(), then to one decimal.
        // Sample 100 at 1/25.6 ms is 3.90625, becomes 3.906 with the pattern for stored curves and
        // shows as 3.9.
        const double label = fmt::leading_number(fmt::number(cursor_point * ms_per_sample_, label_pattern_));
        Pego1->set_readout_cell(4, fmt::number(label, QStringLiteral("##0.0毫秒")));
    } else {
        Pego1->set_readout_cell(2, QString(8, QLatin1Char(' ')));
        Pego1->set_readout_cell(4, QString(8, QLatin1Char(' ')));
    }
}

void WaveRecordingWindow::zoom_changed()
{
    // The figures the labels show: largest and smallest value of voltage A
    // in view, and their modulation 2 (max - min) / (max + min) in percent.
    const auto& v = Pego1->points(0);
    if (v.empty()) return;
    float hi = -1e30f, lo = 1e30f;
    for (int i = Pego1->view_first(); i <= Pego1->view_last(); ++i) {
        hi = std::max(hi, v[static_cast<std::size_t>(i)]);
        lo = std::min(lo, v[static_cast<std::size_t>(i)]);
    }
    Label1[0]->setText(fmt::number(hi, QStringLiteral("#####0.00")));
    Label1[1]->setText(fmt::number(lo, QStringLiteral("#####0.00")));
    // For 230 and 210 the sum is 440 and the label shows 200 * 20 / 440 = 9.09. Extremes of equal
    // size and opposite sign sum to 0; the label then shows 0 instead of dividing by it.
    const double sum = static_cast<double>(hi) + lo;
    Label1[2]->setText(fmt::number(sum == 0 ? 0 : 100.0 * 2 * (hi - lo) / sum, QStringLiteral("#####0.00")));
}

void WaveRecordingWindow::Command3_Click()
{
    // The caption is the state: any text but the start caption makes this click a stop. Whatever
    // ends a recording must therefore put the start caption back.
    if (Command3->text() != QStringLiteral("启动录波")) {
        stop_recording();
        return;
    }
    if (!job_.take(QStringLiteral("启动录波")))
        return;
    app().task_title = QStringLiteral("启动录波");
    const int index = Combo2->currentIndex();
    try {
        // The rate goes out before the start command: list index 0 (25600P/S) is sent as mode 1,
        // index 3 (3200P/S) as mode 4. If this write fails, no start is sent.
        if (!link_->write(meter::reg::recording_mode, index + 1)) {
            link_->end_status(QStringLiteral("启动录波:"), false);
            job_.end();
            app().task_title.clear();
            dialogs().message(QStringLiteral("设置录波模式，失败！"));
            return;
        }
        const int secs = lb_countdown_seconds(index);
        // Kept in the member because stop_recording() and countdown_end() use it after this
        // handler has returned.
        task_title = QStringLiteral("启动录波:");
        if (link_->write(0, meter::codes::start_recording)) {
            BusyDialog& d = press();
            d.show();
            // The callback runs after this handler has returned. If the window is destroyed first,
            // the QPointer reads null and nothing is called.
            d.start_countdown(lb_tick_ms(secs), QStringLiteral("实验中，请等待%1秒！").arg(secs),
                              [w = QPointer<WaveRecordingWindow>(this)] {
                                  if (w) w->countdown_end();
                              });
            Command3->setText(QStringLiteral("停止录波"));
            Command4->setEnabled(false);
            Command1->setEnabled(false);
            // The recording runs until its countdown ends or it is stopped;
            // "返回静态" stops it as "停止录波" does.
            job_.set_stop([this] { stop_recording(); });
        } else {
            link_->end_status(task_title, false);
            job_.end();
            app().task_title.clear();
            dialogs().message(task_title + QStringLiteral("通讯失败!"));
        }
    } catch (const std::exception& e) {
        meter::JobHandle::tell_at_end(QString::fromStdString(e.what()));
        job_.end();
    }
}

// Reached from the button and from the job's stop hook. A call that comes after the countdown has
// already ended the job returns without sending a stop.
void WaveRecordingWindow::stop_recording()
{
    if (!job_.held())
        return;
    job_.set_stop({});
    Command3->setText(QStringLiteral("启动录波"));
    Command4->setEnabled(true);
    Command1->setEnabled(true);
    // The countdown is stopped before the stop command goes out; otherwise countdown_end() could
    // run meanwhile and report a full-length recording.
    press().stop_countdown();
    // The shared start-a-test routine: "停止录波:实验进行中，请等待!", then
    // "…成功!" or "…通讯失败!" in the busy dialog and the main status bar.
    testcontrol::TestRoutine(link_->endpoint(), task_title, {host_.status})
        .test(QStringLiteral("停止录波"), meter::codes::stop_test, 0);
    job_.end();
}

void WaveRecordingWindow::countdown_end()
{
    // The recording ran its full length.
    if (job_.held())
        link_->end_status(task_title, true);
    Command3->setText(QStringLiteral("启动录波"));
    Command4->setEnabled(true);
    Command1->setEnabled(true);
    Command5->setEnabled(true);
    job_.end();
}

// After a refusal the base handler must not run, since QWidget::closeEvent() accepts the event.
void WaveRecordingWindow::closeEvent(QCloseEvent* e)
{
    if (job_.refuse_close(e))
        return;
    QWidget::closeEvent(e);
}

void WaveRecordingWindow::buttons_after_phase(bool on)
{
    Command1->setEnabled(on);
    Command3->setEnabled(on);
    Command5->setEnabled(on);
}

// Reads the ticked phases within one job, storing and drawing each as it arrives, so a later
// failure leaves the earlier ones in place. A phase that does not end as Done is skipped and the
// loop goes on, whereas an exception ends the loop; both make the closing status a failure.
void WaveRecordingWindow::Command4_Click()
{
    if (!job_.take(QStringLiteral("录波召测")))
        return;
    app().task_title = QStringLiteral("录波召测");
    // Taken once, because processEvents() below lets the list change during the job and all phases
    // must be stored under one rate.
    const int index = Combo2->currentIndex();
    bool all_read = true;
    try {
        for (int p = 0; p < 3; ++p) {
            if (!Check1[p]->isChecked()) continue;
            if (p > 0) meter::delay_ms(1);
            Label2->show();
            press().Label2->setText(QStringLiteral("召测%1相录波数据:请等待!").arg(QChar(u'A' + p)));
            press().show();
            QCoreApplication::processEvents();
            Label2->hide();
            buttons_after_phase(true);
            RecordingPhase ph;
            if (fetch_phase_wave(*link_, p, ph) != RecordingOutcome::Done) {
                all_read = false;
                continue;
            }
            lb_store(host_.data(), ph, index);
            RecordingData shown;
            shown.max_amplitude = ph.max;
            // 25.6 samples a millisecond is 25600P/S: divisor 1 gives about 0.039 ms a sample,
            // divisor 2 about 0.078 ms, which is 12800P/S.
            shown.ms_per_sample = ph.divisor / 25.6;
            // draw() overwrites all six subsets, so the curves on the chart are copied first and
            // the two of this phase laid over them; for p = 1 those are 1 and 4.
            for (int k = 0; k < 6; ++k) shown.curves[static_cast<std::size_t>(k)] = Pego1->points(k);
            shown.curves[static_cast<std::size_t>(p)] = ph.voltage;
            shown.curves[static_cast<std::size_t>(p + 3)] = ph.current;
            draw(shown, QStringLiteral("0.0"));
            press().Label2->setText(QStringLiteral("接收数据成功！"));
        }
        Pego1->undo_zoom();
        link_->release();
        link_->end_status(QStringLiteral("录波召测:"), all_read);
    } catch (const std::exception& e) {
        // The release can throw as well; catching it here lets the status, the buttons and
        // job_.end() still be reached.
        try {
            link_->release();
        } catch (const std::exception&) {
            // Nothing could be sent: the next job's lock and release reset the meter.
        }
        link_->end_status(QStringLiteral("录波召测:"), false);
        Command1->setEnabled(true);
        Command3->setEnabled(true);
        const QString what = QString::fromStdString(e.what());
        meter::JobHandle::tell_at_end(what.isEmpty() ? QStringLiteral("接收数据错！") : what);
    }
    job_.end();
    press().Timer1.start();
}

void WaveRecordingWindow::Command5_Click()
{
    // Row 31 takes the figures of the labels; the page prints rows 1-30.
    lb_report.set_text(1, 31, 3, Label1[0]->text());
    lb_report.set_text(1, 31, 7, Label1[1]->text());
    // The modulation is printed for list indexes 0 and 1, the two fastest rates; for the slower
    // ones the cell gets 0.
    lb_report.set_text(1, 31, 11, Combo2->currentIndex() <= 1 ? Label1[2]->text() : QStringLiteral("0"));
    const wb::Anchor at{0, 0, 15, 30};  // A1 to O30, at the size it prints
    lb_report.add_picture(1, Pego1->picture(wb::anchor_size_px(lb_report, 1, at), 3.0), at);
    lb_report.set_print_area(1, QStringLiteral("$a$1:$o$30"));
    auto printer = wb::make_printer(app().print_pdf_dir);
    // Without a printer the print dialog offers a PDF file instead.
    wb::print_sheets_direct(dialogs(), lb_report, *printer, wb::PrintWhich::Active);  // a failure says so
}

// The picture is rendered in the callback, once a path is known, at a fixed 1000 by 600 whatever
// the window's size.
void WaveRecordingWindow::exp_pic()
{
    const QString name = QStringLiteral("曲线") + fmt::stamp(QDateTime::currentDateTime()) + QStringLiteral(".jpg");
    wb::export_dialog({QStringLiteral("导出图片"), name, QStringLiteral("JPG (*.jpg *.JPG)"), QStringLiteral("jpg"),
                       QStringLiteral("导出图片成功！")},
                      [this](const QString& path, wb::ExportError* error) {
                          return wb::export_jpg(Pego1->picture(QSize(1000, 600)), path, error);
                      });
}

void WaveRecordingWindow::Command6_Click()
{
    const QString serial = host_.serial_number ? host_.serial_number() : QString();
    QString name = QStringLiteral("原是实验数据") + serial;
    // The serial becomes part of a file name, so the whole name is checked before the dialog
    // opens. Without a serial_number hook the name is the bare prefix.
    if (!home::is_safe_name(name)) {
        dialogs().message(QStringLiteral("产品编号不能用作文件名：%1").arg(serial));
        return;
    }
    const wb::Exported e = wb::export_book_dialog(
        host_.data(), {QStringLiteral("导出原始数据"), export_proposal(name + QStringLiteral(".xlsx")),
                       QStringLiteral("Excel (*.xlsx)")});
    if (e.written) app().export_path = e.path;
}

}  // namespace waveform
