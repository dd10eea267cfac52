#include "testcontrol/test_control.h"

#include "jobs/job_handle.h"
#include "testcontrol/test_chart_window.h"
#include "jobs/busy_dialog.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPushButton>
#include <QStyleHints>
#include <QWidget>

namespace testcontrol {

TestControl::TestControl(TestControlHost host, meter::LinkEndpoint& ep, QWidget* owner)
    : QObject(owner), host_(std::move(host)), owner_(owner), ep_(ep)
{
    clock_ms = [t = std::make_shared<QElapsedTimer>()] {
        if (!t->isValid()) t->start();
        return t->elapsed();
    };
    for (Workbook* b : {&own_tran_, &own_print_}) b->set_sheet_count(8);
    own_steady_.set_sheet_count(11);
}

TestControl::~TestControl() = default;

TransientFetch::Books TestControl::books()
{
    if (records::RecordBooks* r = host_.books())
        return {&r->tran_book, &r->print_book, &r->data_book};
    return {&own_tran_, &own_print_, &own_data_};
}

Dispatcher& TestControl::dispatcher()
{
    // Made at first use: by then the record session's books exist.
    if (dispatcher_) return *dispatcher_;
    Dispatcher::Host h;
    h.poll = nullptr;
    h.station_text = host_.station_text;
    h.status = host_.status;
    h.show_desk = host_.show_desk;
    h.show_param = host_.show_param;
    h.focus_tran = host_.focus_tran;
    h.activate_pane = host_.activate_pane;
    h.draw = [this](const TransientCurves& c) { draw(c); };
    dispatcher_ = std::make_unique<Dispatcher>(ep_, books(), h);
    return *dispatcher_;
}

void TestControl::chart_init()
{
    const TransientFetch::Books b = books();
    chart.chart_init(*b.tran, *b.print);
}

void TestControl::chart_fmt(int first, int last)
{
    const TransientFetch::Books b = books();
    chart.chart_fmt(first, last, *b.tran, *b.print, host_.curve_shading());
}

void TestControl::draw(const TransientCurves& c)
{
    chart.set_curves(c);
    chart_fmt(c.sheet, c.sheet);
}

TestChartWindow* TestControl::chart_window(TestWindow kind, bool show)
{
    QPointer<TestChartWindow>& slot = windows_[kind == TestWindow::Setting ? 0 : 1];
    if (!slot) {
        records::RecordBooks* r = host_.books();
        TestChartWindow::Context c;
        c.ep = kind == TestWindow::Setting ? &setting_ep_ : &fluctuation_ep_;
        c.data = r ? &r->data_book : &own_data_;
        c.steady = r ? &r->steady_book : &own_steady_;
        c.station_text = host_.station_text;
        c.status = host_.status;
        slot = new TestChartWindow(kind, c, owner_);
        slot->setWindowFlag(Qt::Window);
    }
    if (show) {
        host_.hide_desk_and_picture();
        slot->showMaximized();
    }
    return slot;
}

void TestControl::unload_test_windows()
{
    // A window whose job runs refuses its close and stays.
    for (auto& p : windows_)
        if (p && p->close())
            p = nullptr;
}

bool TestControl::part_of_a_double_click() const
{
    const int interval = QGuiApplication::styleHints()->mouseDoubleClickInterval();
    return last_toggle_ms_ && clock_ms() - *last_toggle_ms_ < interval;
}

void TestControl::Btntjtx_Click(int i)
{
    QPushButton* me = Btntjtx[i];
    QPushButton* other = Btntjtx[1 - i];
    // A double click is one press. On "停止" its second click finds "突加"
    // again, and taken as a press it would apply load to the generator (and
    // replace the meter's record of the test just stopped); on "突加" its
    // second click finds "停止" and would abort the test at once, leaving
    // the aborted run as the meter's record. So a press of either button
    // within the desktop's double-click interval of the start or stop it
    // follows is ignored, whether that press's exchanges are still on the
    // wire or over.
    if (part_of_a_double_click()) {
        me->setChecked(!me->isChecked());  // the click toggled the lit state
        return;
    }
    if (me->text() == QStringLiteral("停止")) {
        // The captions first, then the stop request; only then the light
        // goes out (the click has already toggled it) and the other button
        // comes back. A stop refused (the start still waits for its echo)
        // leaves the buttons as they are: the next press stops the test.
        me->setChecked(true);
        if (meter::JobHandle::refuse_stop())
            return;
        last_toggle_ms_ = clock_ms();
        Btntjtx[0]->setText(QStringLiteral("突加"));
        Btntjtx[1]->setText(QStringLiteral("突卸"));
        xpcmdbutton1_Click(8);
        me->setChecked(false);
        other->setVisible(true);
        return;
    }
    // A refused start leaves both buttons as they are.
    if (meter::JobHandle::refuse_if_busy()) {
        me->setChecked(false);  // the click toggled the lit state
        return;
    }
    last_toggle_ms_ = clock_ms();
    other->setVisible(false);
    me->setText(QStringLiteral("停止"));
    me->setChecked(true);
    xpcmdbutton1_Click(i + 3);
}

void TestControl::restore_sudden_buttons()
{
    if (!Btntjtx[0]) return;
    Btntjtx[0]->setText(QStringLiteral("突加"));
    Btntjtx[1]->setText(QStringLiteral("突卸"));
    for (QPushButton* b : Btntjtx) {
        b->setChecked(false);
        b->setVisible(true);
    }
}

}  // namespace testcontrol
