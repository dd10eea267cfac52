#include "testcontrol/dispatcher.h"

#include "link/frames.h"
#include "link/register_map.h"
#include "platform/app_state.h"
#include "platform/dialogs.h"
#include "platform/format.h"
#include "records/record_books.h"
#include "testcontrol/frm_press.h"
#include "testcontrol/tc_common.h"

#include <QLabel>
#include <QPushButton>

namespace testcontrol {

Dispatcher::Dispatcher(meter::LinkEndpoint& ep, TransientFetch::Books books, Host host)
    : ep_(ep), books_(books), host_(std::move(host)),
      routine_(ep, app().task_title, {host_.status, host_.dis_btn, host_.en_btn})
{
}

bool Dispatcher::write(int code)
{
    try {
        return ep_.para_set(0, code, 2);
    } catch (const std::exception&) {
        return false;  // a port that cannot be used is a refused write here
    }
}

void Dispatcher::common_end()
{
    call(host_.en_btn);
    call(host_.focus_tran);
    write(meter::codes::release);
}

void Dispatcher::xpcmdbutton1_Click(int index)
{
    AppState& st = app();
    if (index == 0) {
        call(host_.poll);
        return;
    }
    if (index == 6) {
        if (st.link_busy) {
            dialogs().message(st.task_title + QStringLiteral(",进行中!请勿操做此项!"));
            return;
        }
        call(host_.show_desk);
    }
    call(host_.dis_btn);
    press().show();
    switch (index) {
    case 3:
        routine_.test(QStringLiteral("突加实验"), meter::codes::sudden_load_on, 15);
        return;
    case 4:
        routine_.test(QStringLiteral("突卸实验"), meter::codes::sudden_load_off, 15);
        return;
    case 6:
        transient_fetch();
        return;
    case 8:
        routine_.test(QStringLiteral("返回静态"), meter::codes::stop_test, 0);
        call(host_.en_btn);
        common_end();
        return;
    default:
        // No action of its own: hand the window back.
        call(host_.en_btn);
        return;
    }
}

void Dispatcher::transient_fetch()
{
    AppState& st = app();
    call(host_.dis_btn);
    press().hide();
    if (!write(meter::codes::lock_page_0)) {
        dialogs().message(QStringLiteral("锁定数据失败，请重试！"));
        // The lock may have reached the meter although its echo did not.
        write(meter::codes::release);
        call(host_.en_btn);
        return;
    }
    meter::ReadResult s;
    try {
        const QString station = host_.station_text ? host_.station_text() : QStringLiteral("1");
        s = ep_.TX(station_of(station), meter::reg::settings_block, meter::tp_single, 14);
    } catch (const std::exception&) {
        s = meter::ReadResult{};
    }
    if (!s.ok || s.size() < 7) {
        write(meter::codes::release);
        dialogs().message(QStringLiteral("召测设置参数失败，请重试！"));
        call(host_.en_btn);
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
        dialogs().message(QStringLiteral("锁定数据失败，请重试！"));
        common_end();
        return;
    }
    TransientFetch fetch(ep_, books_, {host_.station_text, host_.status, host_.draw});
    const bool ok = fetch.qxjx_data();
    const QString text = st.task_title + (ok ? QStringLiteral("成功!") : QStringLiteral("通讯失败!"));
    if (host_.status) host_.status(text);
    press().finish(text);
    write(meter::codes::release);
    call(host_.en_btn);
    if (host_.activate_pane) host_.activate_pane(QStringLiteral("瞬态数据"));
    common_end();
}

}  // namespace testcontrol
