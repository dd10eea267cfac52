// Every job starter of the program, pressed while another job runs and while
// another window's exchange waits for the meter: refused with the running
// job's title, nothing sent, and the running job goes on to its own end.
#include "link/register_map.h"
#include "records/record_session.h"
#include "testcontrol/test_chart_window.h"
#include "waveform/install.h"
#include "waveform/harmonics_window.h"
#include "widgets/navigation_menu.h"
#include "wired_main.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QTimer>
#include <gtest/gtest.h>

using testcontrol::TestChartWindow;

namespace {

class JobConflicts;

// How a starter is met while a job runs.
enum class Met {
    Refused,  // it refuses with the running job's title
    Locked,   // dis_btn disabled it: the press does nothing
    Silent,   // it starts nothing and says nothing (the inspection stop)
};

struct Starter {
    const char* name;
    std::function<void(JobConflicts&)> open;   // the window it lives in, before any job
    std::function<void(JobConflicts&)> press;  // the user's press
    Met during_job = Met::Refused;
    Met during_exchange = Met::Refused;
};

void PrintTo(const Starter& s, std::ostream* os) { *os << s.name; }

class JobConflicts : public WiredMainTest, public ::testing::WithParamInterface<Starter> {
public:
    TestChartWindow* test_window(const char* key, const char* name)
    {
        w->menu_left()->SetClickButton(QStringLiteral("CheckDnb2"), QLatin1String(key));
        return w->findChild<TestChartWindow*>(QLatin1String(name));
    }
    TestChartWindow* zd() { return w->findChild<TestChartWindow*>(QStringLiteral("frm_chartzd")); }
    TestChartWindow* bd() { return w->findChild<TestChartWindow*>(QStringLiteral("frm_chartbd")); }
    // A load step chosen from the menu the test button pops up (the menu's
    // item itself: the headless platform cannot grab the keyboard for a
    // pop-up). The button is the idle one that would pop it up.
    static void choose_step(TestChartWindow* win, QPushButton* button, int menu)
    {
        EXPECT_TRUE(button->isEnabled());
        QMenu* m = win->step_menu[menu];
        ASSERT_NE(m, nullptr);
        m->actions().front()->trigger();
    }
    QPushButton* in(const QString& window, const QString& button)
    {
        QWidget* win = w->findChild<QWidget*>(window);
        // The two windows of their own, not children of the main window.
        for (QWidget* own : {w->meter_params_window(), w->records() ? w->records()->browser.data() : nullptr})
            if (!win && own && own->objectName() == window)
                win = own;
        EXPECT_NE(win, nullptr) << qPrintable(window);
        return win ? win->findChild<QPushButton*>(button) : nullptr;
    }
    void click(const QString& window, const QString& button)
    {
        if (QPushButton* b = in(window, button)) b->click();
    }
    records::RecordSession& rec() { return *w->records(); }

    // What the press did, seen from inside the other job's wait.
    struct Seen {
        bool pressed = false;
        std::vector<QString> messages;
        bool busy_after = false;
        QString title_after;
        bool poll_locked_after = false;
    };
    void press_now(Seen& seen)
    {
        seen.pressed = true;
        const std::size_t shown = dialogs_.messages().size();
        GetParam().press(*this);
        const std::vector<QString> all = dialogs_.messages();
        seen.messages.assign(all.begin() + static_cast<long>(shown), all.end());
        seen.busy_after = app().link_busy;
        seen.title_after = app().running_job.title;
        seen.poll_locked_after = !find(QStringLiteral("xpcmdbutton1_0"))->isEnabled();
    }
    static void expect_met(Met met, const Seen& seen, const QString& refusal)
    {
        switch (met) {
        case Met::Refused:
            EXPECT_EQ(seen.messages, std::vector<QString>{refusal});
            break;
        case Met::Locked:
        case Met::Silent:
            EXPECT_TRUE(seen.messages.empty()) << seen.messages.front().toStdString();
            break;
        }
    }
};

const QString kPollTitle = QStringLiteral("0%负载,召测稳态数据:");
// The frames of one steady-state poll, and nothing else.
const QStringList kPollFrames{"W0=128", "W0=128",  "R28x2",  "R30x66", "R98x2",  "R100x46",
                              "R4832x6", "R188x6", "R176x6", "R158x6", "R0x1",   "W0=0",  "W0=0"};

}  // namespace

TEST_P(JobConflicts, RefusedWhileAnotherJobRunsWhichEndsAsItsOwn)
{
    const Starter& s = GetParam();
    if (s.open) s.open(*this);
    dialogs_.clear();
    sim_.clear_log();

    // The running job: a steady-state poll; the press comes inside the wait
    // for its first reply.
    Seen seen;
    QTimer::singleShot(0, [&] { press_now(seen); });
    find(QStringLiteral("xpcmdbutton1_0"))->click();

    ASSERT_TRUE(seen.pressed);
    expect_met(s.during_job, seen, kPollTitle + QStringLiteral(",进行中!请勿操做此项!"));
    EXPECT_TRUE(seen.busy_after) << "the running job keeps the busy state";
    EXPECT_EQ(seen.title_after, kPollTitle);
    EXPECT_TRUE(seen.poll_locked_after) << "and its locked controls";

    // The poll ended as its own: its success text, its own frames only (the
    // press sent nothing), the release last, the window idle.
    EXPECT_EQ(status(), kPollTitle + QStringLiteral("成功!"));
    EXPECT_EQ(frames(), kPollFrames);
    EXPECT_TRUE(last_frame_is_release());
    EXPECT_FALSE(app().link_busy);
    EXPECT_TRUE(find(QStringLiteral("xpcmdbutton1_0"))->isEnabled());
}

TEST_P(JobConflicts, RefusedWhileAnExchangeIsOnTheWire)
{
    const Starter& s = GetParam();
    if (s.open) s.open(*this);
    dialogs_.clear();
    sim_.clear_log();
    app().task_title = QStringLiteral("召测参数:");

    // Another window's exchange, whose reply the meter holds until the
    // press has been made.
    sim_.fault_at(1, {metersim::Fault::Hold});
    meter::LinkEndpoint other(QStringLiteral("frm_other"), 60000, meter::ReadForm::C);
    Seen seen;
    QTimer probe;
    probe.setInterval(0);  // every pass of the event loop
    QObject::connect(&probe, &QTimer::timeout, [&] {
        if (seen.pressed || !sim_.holding()) return;
        press_now(seen);
        sim_.release_held();
    });
    probe.start();
    const meter::ReadResult r = other.TX(1, meter::reg::steady_block_a, meter::tp_single, 66);
    probe.stop();
    sim_.clear_faults();

    ASSERT_TRUE(seen.pressed);
    const Met met = s.during_exchange;
    expect_met(met, seen, QStringLiteral("召测参数:,进行中!请勿操做此项!"));
    EXPECT_FALSE(seen.busy_after) << "no job took the busy state";
    EXPECT_TRUE(r.ok) << "the exchange on the wire got its reply";
    EXPECT_EQ(frames(), QStringList{"R30x66"}) << "and the press sent nothing";
    EXPECT_FALSE(app().link_busy);
}

namespace {

const Starter kStarters[] = {
    {"poll", nullptr, [](JobConflicts& t) { t.find(QStringLiteral("xpcmdbutton1_0"))->click(); },
     Met::Locked},
    {"transient_fetch", nullptr, [](JobConflicts& t) { t.find(QStringLiteral("xpcmdbutton1_6"))->click(); },
     Met::Locked},
    {"curve_data_button", nullptr, [](JobConflicts& t) { t.find(QStringLiteral("Btnqx"))->click(); }},
    {"sudden_load_on", nullptr,
     [](JobConflicts& t) {
         QPushButton* on = t.find(QStringLiteral("Btntjtx_0"));
         on->click();
         EXPECT_EQ(on->text(), QStringLiteral("突加"));
         EXPECT_FALSE(on->isChecked());
         EXPECT_FALSE(t.find(QStringLiteral("Btntjtx_1"))->isHidden());
     }},
    {"sudden_load_off", nullptr, [](JobConflicts& t) { t.find(QStringLiteral("Btntjtx_1"))->click(); }},
    {"return_to_static", nullptr, [](JobConflicts& t) { t.find(QStringLiteral("CurtButton4_4"))->click(); }},
    {"inspection_stop", nullptr, [](JobConflicts& t) { t.find(QStringLiteral("CurtButton3"))->click(); },
     Met::Silent, Met::Silent},
    {"voltage_setting_test", [](JobConflicts& t) { t.test_window("wp_07", "frm_chartzd"); },
     [](JobConflicts& t) {
         JobConflicts::choose_step(t.zd(), t.zd()->Command8, 0);
         EXPECT_EQ(t.zd()->Command8->text(), QStringLiteral("电压整定"));
         EXPECT_TRUE(t.zd()->Command7->isEnabled());
     }},
    {"frequency_setting_test", [](JobConflicts& t) { t.test_window("wp_07", "frm_chartzd"); },
     [](JobConflicts& t) { JobConflicts::choose_step(t.zd(), t.zd()->Command9, 1); }},
    {"fluctuation_test", [](JobConflicts& t) { t.test_window("wp_06", "frm_chartbd"); },
     [](JobConflicts& t) { JobConflicts::choose_step(t.bd(), t.bd()->Command8, 0); }},
    {"setting_curve_fetch", [](JobConflicts& t) { t.test_window("wp_07", "frm_chartzd"); },
     [](JobConflicts& t) { t.zd()->Command7->click(); }},
    {"fluctuation_curve_fetch", [](JobConflicts& t) { t.test_window("wp_06", "frm_chartbd"); },
     [](JobConflicts& t) { t.bd()->Command7->click(); }},
    {"wave_recording_start", [](JobConflicts& t) { waveform::show_wave_recording_window(t.w.get()); },
     [](JobConflicts& t) {
         t.click(QStringLiteral("frm_chartlb"), QStringLiteral("Command3"));
         EXPECT_EQ(t.in(QStringLiteral("frm_chartlb"), QStringLiteral("Command3"))->text(),
                   QStringLiteral("启动录波"));
     }},
    {"wave_recording_fetch", [](JobConflicts& t) { waveform::show_wave_recording_window(t.w.get()); },
     [](JobConflicts& t) { t.click(QStringLiteral("frm_chartlb"), QStringLiteral("Command4")); }},
    {"harmonics",
     [](JobConflicts& t) {
         auto* xb = new waveform::HarmonicsWindow(waveform::host_of_main(t.w.get()), t.w.get());
         xb->setObjectName(QStringLiteral("frm_xb"));
         xb->show();
     },
     [](JobConflicts& t) { t.click(QStringLiteral("frm_xb"), QStringLiteral("Command1")); }},
    {"waveform", [](JobConflicts& t) { waveform::show_waveform_quality_window(t.w.get()); },
     [](JobConflicts& t) { t.click(QStringLiteral("frm_chartbx"), QStringLiteral("Command1_0")); }},
    {"modulation", [](JobConflicts& t) { waveform::show_modulation_window(t.w.get()); },
     [](JobConflicts& t) { t.click(QStringLiteral("frm_charttz"), QStringLiteral("Command4")); }},
    {"inspection_report_collection", [](JobConflicts& t) { t.w->action(QStringLiteral("ixjbg"))->trigger(); },
     [](JobConflicts& t) {
         t.click(QStringLiteral("frm_bglx"), QStringLiteral("xpcmdbutton5"));
         EXPECT_EQ(t.in(QStringLiteral("frm_bglx"), QStringLiteral("xpcmdbutton5"))->text(),
                   QStringLiteral("循环检测"));
     }},
    {"parallel_run", [](JobConflicts& t) { t.w->action(QStringLiteral("mnubl"))->trigger(); },
     [](JobConflicts& t) { t.click(QStringLiteral("frm_bgbl"), QStringLiteral("xpcmdbutton5")); }},
    {"parallel_manual_poll", [](JobConflicts& t) { t.w->action(QStringLiteral("mnubl"))->trigger(); },
     [](JobConflicts& t) { t.click(QStringLiteral("frm_bgbl"), QStringLiteral("xpcmdbutton14")); }},
    {"meter_parameters", [](JobConflicts& t) { t.w->toolbar_button(1)->trigger(); },
     [](JobConflicts& t) { t.click(QStringLiteral("frm_qt"), QStringLiteral("CurtButton1")); }},
    // A click on "1.波动实验" of the navigation bar: the bar that the job
    // disabled answers it with the job's own title, from the job's first
    // exchange on (the lock, before the job has written its title anywhere
    // else); during another window's exchange the bar refuses the item.
    {"navigation_bar_item",
     [](JobConflicts& t) { t.w->menu_left()->SetClickButton(QStringLiteral("CheckDnb2"), QString()); },
     [](JobConflicts& t) {
         QWidget* nodes = t.w->menu_left()->findChild<QWidget*>(QStringLiteral("PicCmd2"));
         ASSERT_NE(nodes, nullptr);
         const QPointF at(40, 36);  // the first item's caption
         // Sent as the window system delivers it: a disabled widget's own
         // handlers never see it, the bar's filter does.
         QMouseEvent release(QEvent::MouseButtonRelease, at, nodes->mapToGlobal(at), Qt::LeftButton,
                             Qt::NoButton, Qt::NoModifier);
         QCoreApplication::sendEvent(nodes, &release);
         EXPECT_EQ(t.w->findChild<TestChartWindow*>(QStringLiteral("frm_chartbd")), nullptr) << "nothing opened";
     }},
    {"record_new", nullptr,
     [](JobConflicts& t) {
         const QString serial = t.find<QLineEdit>(QStringLiteral("Text2_1"))->text();
         t.w->action(QStringLiteral("inew"))->trigger();
         EXPECT_EQ(t.find<QLineEdit>(QStringLiteral("Text2_1"))->text(), serial);
     }},
    {"record_save", nullptr, [](JobConflicts& t) { t.w->action(QStringLiteral("isave"))->trigger(); }},
    {"record_load",
     [](JobConflicts& t) {
         t.w->action(QStringLiteral("iserch"))->trigger();
         t.rec().browser_key = QStringLiteral("wpGX-7");
     },
     [](JobConflicts& t) { t.click(QStringLiteral("frm_rpt"), QStringLiteral("SmartButton1_0")); }},
    {"record_delete",
     [](JobConflicts& t) {
         app().user_level = 1;
         t.w->action(QStringLiteral("iserch"))->trigger();
         t.rec().browser_key = QStringLiteral("wpGX-7");
     },
     [](JobConflicts& t) {
         auto* del = t.rec().browser->findChild<QAction*>(QStringLiteral("mnudel"));
         ASSERT_NE(del, nullptr);
         del->trigger();
     }},
};

}  // namespace

INSTANTIATE_TEST_SUITE_P(Starters, JobConflicts, ::testing::ValuesIn(kStarters),
                         [](const ::testing::TestParamInfo<Starter>& i) { return std::string(i.param.name); });
