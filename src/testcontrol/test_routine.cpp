#include "testcontrol/test_routine.h"

#include "jobs/job_handle.h"
#include "link/register_map.h"
#include "platform/app_state.h"
#include "jobs/busy_dialog.h"

#include <QLabel>
#include <QPushButton>
#include <cmath>

namespace testcontrol {

TestRoutine::TestRoutine(meter::LinkEndpoint& ep, QString& task_title, Host host)
    : ep_(ep), title_(task_title), host_(std::move(host))
{
}

bool TestRoutine::test(const QString& cmd_type, int para, int delay_s, std::function<void()> countdown_ended)
{
    const auto status = [&](const QString& t) {
        if (host_.status) host_.status(t);
        press().Label2->setText(t);
    };
    try {
        title_ = cmd_type + u':';
        // This job takes the dialog over: the auto-close a previous job left
        // running must not close it during the write below.
        press().Timer1.stop();
        press().show();
        status(title_ + QStringLiteral("实验进行中，请等待!"));
        const bool ok = ep_.para_set(meter::reg::command, para, 2);
        // The dialog may still have gone during the write (its "OK,知道了",
        // a countdown that ran out meanwhile): the outcome, and above all a
        // countdown, go on a dialog the user sees.
        BusyDialog& d = press();
        d.show();
        if (ok && delay_s > 0) {
            const int ms = std::max(1, static_cast<int>(std::lround(tick_ms(delay_s) * time_scale)));
            d.start_countdown(ms, title_ + QStringLiteral("进行中，请等待%1秒！").arg(delay_s),
                              std::move(countdown_ended));
            return true;
        }
        if (ok) {
            status(title_ + QStringLiteral("成功!"));
            d.tmrDemo.stop();
            d.Command1->setEnabled(true);
            d.Timer1.start();
            return true;
        }
        status(title_ + QStringLiteral("通讯失败!"));
        d.Command1->setEnabled(true);
        d.Timer1.start();
        return false;
    } catch (const meter::LinkBusy&) {
        // Another exchange is on the wire: nothing was sent, and the user
        // reads the busy refusal. Both boxes come once the caller's job has
        // ended (after a release it still sends).
        meter::JobHandle::tell_at_end(meter::JobHandle::refusal());
        return false;
    } catch (const std::exception& ex) {
        meter::JobHandle::tell_at_end(QString::fromStdString(ex.what()));
        return false;
    }
}

}  // namespace testcontrol
