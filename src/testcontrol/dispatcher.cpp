#include "testcontrol/dispatcher.h"

#include "link/frames.h"
#include "link/register_map.h"
#include "platform/app_state.h"
#include "platform/format.h"
#include "records/record_books.h"
#include "jobs/busy_dialog.h"
#include "jobs/vouched_reads.h"
#include "testcontrol/tc_common.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>

namespace testcontrol {

Dispatcher::Dispatcher(meter::LinkEndpoint& ep, TransientFetch::Books books, Host host)
    : ep_(ep), books_(books), host_(std::move(host)), routine_(ep, app().task_title, {host_.status})
{
}

bool Dispatcher::write(int code)
{
    try {
        return ep_.para_set(meter::reg::command, code, 2);
    } catch (const std::exception&) {
        return false;  // a port that cannot be used is a refused write here
    }
}

void Dispatcher::common_end()
{
    call(host_.focus_tran);
    write(meter::codes::release);
}

void Dispatcher::xpcmdbutton1_Click(int index)
{
    switch (index) {
    case 0:
        call(host_.poll);
        return;
    case 3:
        sudden_load(QStringLiteral("突加实验"), meter::codes::sudden_load_on);
        return;
    case 4:
        sudden_load(QStringLiteral("突卸实验"), meter::codes::sudden_load_off);
        return;
    case 6:
        transient_fetch();
        return;
    case 8:
        return_to_static();
        return;
    default:
        return;
    }
}

void Dispatcher::sudden_load(const QString& title, int code)
{
    if (!countdown_job_.take(title + u':'))
        return;
    press().show();
    countdown_ = ++countdowns_;
    if (!routine_.test(title, code, 15, [d = QPointer<Dispatcher>(this), n = countdown_] {
            if (d) d->countdown_ended(n);
        })) {
        countdown_ = 0;
        countdown_job_.end();  // the write failed: the window is idle again at once
        return;
    }
    // The countdown's end (countdown_ended) or a stop ends the job.
    countdown_job_.set_stop([this] { stop_sudden_load(); });
}

void Dispatcher::countdown_ended(std::uint64_t countdown)
{
    if (countdown != countdown_ || !countdown_job_.held())
        return;  // stopped, or a stop is under way and has the last word
    countdown_ = 0;
    const QString done = app().task_title + QStringLiteral("成功!");
    if (host_.status) host_.status(done);
    countdown_job_.end();
}

void Dispatcher::stop_sudden_load()
{
    // From here on the stop alone ends the test and says how, under its own
    // title: a countdown that runs out during its writes writes nothing.
    countdown_ = 0;
    countdown_job_.set_title(QStringLiteral("返回静态:"));
    // The zero-length test stops the countdown; the release follows.
    if (!routine_.test(QStringLiteral("返回静态"), meter::codes::stop_test, 0)) {
        // The job ends below, so nothing counts down any more: the dialog
        // shows the failure and closes a second later.
        if (BusyDialog* d = press_if_loaded(); d && d->counting()) d->stop_countdown();
    }
    common_end();
    countdown_job_.end();
}

void Dispatcher::return_to_static()
{
    if (meter::JobHandle::refuse_stop())
        return;
    // During a countdown test "返回静态" is that test's own stop.
    if (meter::JobHandle::stop_running())
        return;
    meter::JobHandle job(QStringLiteral("返回静态:"));
    if (!job)
        return;
    press().show();
    routine_.test(QStringLiteral("返回静态"), meter::codes::stop_test, 0);
    common_end();
}

void Dispatcher::transient_fetch()
{
    AppState& st = app();
    meter::JobHandle job(QStringLiteral("召测瞬态曲线数据:"));
    if (!job)
        return;
    call(host_.show_desk);
    press().hide();  // made now, shown by the fetch once the page is checked
    // A failure's box comes once the job has ended, after its release.
    if (!write(meter::codes::lock_page_0)) {
        meter::JobHandle::tell_at_end(QStringLiteral("锁定数据失败，请重试！"));
        // The lock may have reached the meter although its echo did not.
        write(meter::codes::release);
        return;
    }
    meter::ReadResult s;
    try {
        const QString station = host_.station_text ? host_.station_text() : QStringLiteral("1");
        if (!meter::read_vouched(ep_, [&] {
                 s = ep_.TX(station_of(station), meter::blocks::settings_block.reg, meter::blocks::settings_block.tp,
                            meter::blocks::settings_block.size);
                 return s.ok;
             }).vouched)
            s = meter::ReadResult{};
    } catch (const std::exception&) {
        s = meter::ReadResult{};
    }
    if (!s.ok || s.size() < 7) {
        write(meter::codes::release);
        meter::JobHandle::tell_at_end(QStringLiteral("召测设置参数失败，请重试！"));
        return;
    }
    const QString pat = QStringLiteral("######0.###");
    const int boxes[5] = {4, 5, 2, 3, 17};
    for (int k = 0; k < 5; ++k)
        if (host_.show_param) host_.show_param(boxes[k], fmt::number(s.single(k), pat));
    st.rated_voltage = s.single(2);
    st.rated_frequency = s.single(3);
    st.freq_f2 = s.single(4);
    st.inst_setting5 = s.single(5);
    st.inst_setting6 = s.single(6);
    if (Workbook* data = books_.data) {
        const float snap[5] = {st.rated_voltage, st.rated_frequency, st.freq_f2, st.inst_setting5, st.inst_setting6};
        for (int r = 0; r < 5; ++r) data->set_text(records::kDataSheet, 3 + r, 8, fmt::single_text(snap[r]));
    }
    if (!write(meter::codes::lock_transient)) {
        meter::JobHandle::tell_at_end(QStringLiteral("锁定数据失败，请重试！"));
        common_end();
        return;
    }
    TransientFetch fetch(ep_, books_, {host_.station_text, host_.status, host_.draw});
    const bool ok = fetch.fetch_transient_data();
    const QString text = st.task_title + (ok ? QStringLiteral("成功!") : QStringLiteral("通讯失败!"));
    if (host_.status) host_.status(text);
    press().finish(text);
    write(meter::codes::release);
    if (host_.activate_pane) host_.activate_pane(QStringLiteral("瞬态数据"));
    common_end();
}

}  // namespace testcontrol
