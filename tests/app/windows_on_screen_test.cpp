// Every window and dialog of the program on a 1366 x 768 screen with a
// desktop panel along its bottom: opened as the user opens it, each lies
// within the screen's free area (title bar and frame as the window manager
// draws them), and each of its buttons lies inside the window and on the
// screen, or inside a part that scrolls. Run under a window manager
// (WindowManager.EveryWindowFitsTheScreen); the dialogs are the program's
// own Qt dialogs, each answered once it has been measured.
#include "app/as_the_program_runs.h"
#include "support/placed.h"
#include "support/settle.h"
#include "support/task_bar.h"
#include "testcontrol/test_control.h"
#include "testcontrol/wired_main.h"
#include "widgets/window_placement.h"
#include "workbook/sheet_view.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDockWidget>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>
#include <QScrollBar>
#include <QStyleHints>
#include <QTimer>
#include <QTranslator>
#include <gtest/gtest.h>

#include <algorithm>

namespace {

// One window as the user met it.
struct Met {
    QString name;   // object name, else title
    QString title;
    QRect frame;    // as the X server has it
    QRect client;
    QSize smallest;  // the least the window can be made
    std::vector<std::string> outside;  // controls not wholly in view
};

class WindowsOnScreen : public WiredMainTest {
public:
    void SetUp() override
    {
        // Frames, the panel's strut and placement are the window manager's.
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "measured on X11 under a window manager (WindowManager.* in CTest)";
        WiredMainTest::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(panel_.reserved());
        program_.start(w.get());
        w->findChild<testcontrol::TestControl*>()->dispatcher().routine().time_scale = 1;
        inspector_.setInterval(10);
        QObject::connect(&inspector_, &QTimer::timeout, [this] { inspect(); });
        inspector_.start();
    }
    void TearDown() override
    {
        if (!w) return;  // skipped
        inspector_.stop();
        program_.stop(&dialogs_);
        WiredMainTest::TearDown();
    }

    QRect area() const { return QGuiApplication::primaryScreen()->availableGeometry(); }
    QWidget* window_named(const QString& name) const
    {
        for (QWidget* t : QApplication::topLevelWidgets())
            if ((t->objectName() == name || t->windowTitle() == name) && t->isVisible()) return t;
        return nullptr;
    }
    static QString name_of(const QWidget* t) { return t->objectName().isEmpty() ? t->windowTitle() : t->objectName(); }
    const Met* met(const QString& name) const
    {
        for (const Met& m : met_)
            if (m.name == name || m.title == name) return &m;
        return nullptr;
    }
    // Runs the event loop until `name` has been measured (at most 30 s).
    bool wait_met(const QString& name) { return wait_for([&] { return met(name) != nullptr; }, 30000); }

    // The button or box lies inside its window and on the screen, or inside
    // a part that scrolls it into view.
    static void check_controls(QWidget* t, const QRect& free_area, Met& m)
    {
        QList<QWidget*> controls;
        for (QAbstractButton* b : t->findChildren<QAbstractButton*>()) controls << b;
        for (QComboBox* b : t->findChildren<QComboBox*>()) controls << b;
        for (QWidget* c : controls) {
            if (!c->isVisible() || c->window() != t) continue;
            // A pane behind another pane's tab is not in view.
            bool behind = false;
            for (QWidget* p = c->parentWidget(); p && p != t; p = p->parentWidget())
                if (auto* d = qobject_cast<QDockWidget*>(p); d && !t->rect().intersects(d->geometry()))
                    behind = true;
            if (behind) continue;
            bool scrolled = false;
            for (QWidget* p = c->parentWidget(); p && p != t; p = p->parentWidget())
                if (auto* s = qobject_cast<QAbstractScrollArea*>(p->parentWidget()); s && s->viewport() == p)
                    scrolled = true;
            // Parts of scroll bars and tab strips are theirs to show.
            if (qobject_cast<QScrollBar*>(c->parentWidget())) continue;
            if (scrolled) continue;
            // Where it lies on the screen (by the window's place as the X
            // server has it: a borderless window's own mapping can lag).
            const auto global = [&] { return QRect(m.client.topLeft() + c->mapTo(t, QPoint(0, 0)), c->size()); };
            const auto in_view = [&] {
                const QRect r = global();
                return m.client.contains(r) && free_area.contains(r) && c->visibleRegion().boundingRect() == c->rect();
            };
            // A control the window's size keeps out of view by design (the
            // account window's operator face is lower than the buttons of
            // its administrator face, the login face its keyboard buttons):
            // nothing of it shows, in a window that fits the screen.
            const bool window_fits = free_area.contains(m.frame);
            if (window_fits && !m.client.intersects(global()) && !reachable_by_scrolling(t, c, in_view))
                continue;
            if (!in_view() && !reachable_by_scrolling(t, c, in_view)) {
                const QRect r = global();
                m.outside.push_back(std::string(c->metaObject()->className()) + " "
                                    + c->objectName().toStdString() + " \"" + c->property("text").toString().toStdString()
                                    + "\" at " + std::to_string(r.x()) + "," + std::to_string(r.y()) + " "
                                    + std::to_string(r.width()) + "x" + std::to_string(r.height()));
            }
        }
    }
    // A button that the window moves with its sheet as the sheet scrolls
    // (the test windows' 查看曲线 stands below the sheet's rows): the user
    // scrolls the sheet until it is in view.
    static bool reachable_by_scrolling(QWidget* t, QWidget* c, const std::function<bool()>& in_view)
    {
        auto* sheet = t->findChild<SheetView*>(QStringLiteral("F1Book1"));
        if (c->objectName() != QLatin1String("BtnqxM") || !sheet) return false;
        QScrollBar* bar = nullptr;
        for (QScrollBar* b : sheet->findChildren<QScrollBar*>())
            if (b->orientation() == Qt::Vertical) bar = b;
        if (!bar) return false;
        const int was = bar->value();
        bool seen = false;
        for (int v = bar->minimum(); v <= bar->maximum() && !seen; ++v) {
            bar->setValue(v);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            seen = in_view();
        }
        bar->setValue(was);
        return seen;
    }

    // Each window that comes up is measured once the window manager has
    // placed it; a modal one is then answered (a box by its default button,
    // any other dialog cancelled).
    void inspect()
    {
        if (inspecting_) return;
        inspecting_ = true;
        for (QWidget* t : QApplication::topLevelWidgets()) {
            const Qt::WindowType type = t->windowType();
            if (!t->isVisible() || (type != Qt::Window && type != Qt::Dialog) || seen(t)) continue;
            if (!testing_support::placed_now(t)) continue;
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            Met m{name_of(t), t->windowTitle(), testing_support::frame_on_screen(t), t->geometry(),
                  t->minimumSize().expandedTo(t->minimumSizeHint()), {}};
            check_controls(t, area(), m);
            met_.push_back(m);
            seen_.push_back(t);
            if (QApplication::activeModalWidget() == t) {
                if (auto* box = qobject_cast<QMessageBox*>(t))
                    box->defaultButton()->click();
                else if (auto* d = qobject_cast<QDialog*>(t))
                    accept_prints_ && t->windowTitle() == QStringLiteral("打印") ? d->accept() : d->reject();
                forget(t);
            }
        }
        inspecting_ = false;
    }
    // By guarded pointers: a window made where a deleted one was (the next
    // busy dialog) is a new one.
    bool seen(QWidget* t) const { return std::find(seen_.begin(), seen_.end(), t) != seen_.end(); }
    void forget(QWidget* t) { seen_.erase(std::remove(seen_.begin(), seen_.end(), t), seen_.end()); }

    testing_support::TaskBar panel_;
    AsTheProgramRuns program_;
    QTimer inspector_;
    bool inspecting_ = false;
    bool accept_prints_ = false;  // print dialogs print (to PDF) rather than cancel
    std::vector<QPointer<QWidget>> seen_;
    std::vector<Met> met_;
};

struct Row {
    const char* name;
    std::function<void(WindowsOnScreen&)> open;  // what the user does
    std::vector<const char*> windows;            // what comes up (object names or titles)
};

void nav(WindowsOnScreen& t, const char* group, const char* item)
{
    t.w->menu_left()->SetClickButton(QLatin1String(group), QLatin1String(item));
}
void click(WindowsOnScreen& t, const char* window, const char* button)
{
    ASSERT_TRUE(t.wait_met(QLatin1String(window))) << window;
    if (QPushButton* b = t.in(window, button)) b->click();
}

}  // namespace

TEST_F(WindowsOnScreen, EveryWindowAndDialogLiesWithinTheScreensFreeArea)
{
    const Row rows[] = {
        {"main window as it opens", [](WindowsOnScreen&) {}, {"frm_main"}},
        {"main window maximised", [](WindowsOnScreen& t) { t.forget(t.w.get()); t.w->showMaximized(); },
         {"frm_main"}},
        {"系统参数", [](WindowsOnScreen& t) { t.w->toolbar_button(1)->trigger(); }, {"frm_qt"}},
        {"查询 of the menu", [](WindowsOnScreen& t) { t.w->action(QStringLiteral("iserch"))->trigger(); },
         {"frm_rpt"}},
        {"record browser, 详细 with no record chosen",
         [](WindowsOnScreen& t) {
             t.w->action(QStringLiteral("iserch"))->trigger();
             click(t, "frm_rpt", "SmartButton1_0");
         },
         {"frm_rpt", "发电机测试"}},
        {"1.波动实验", [](WindowsOnScreen& t) { nav(t, "CheckDnb2", "wp_06"); }, {"frm_chartbd"}},
        {"2.整定实验", [](WindowsOnScreen& t) { nav(t, "CheckDnb2", "wp_07"); }, {"frm_chartzd"}},
        {"4.波形分析 and its 谐波数据",
         [](WindowsOnScreen& t) {
             nav(t, "CheckDnb2", "wp_09");
             click(t, "frm_chartbx", "Command1_2");
         },
         {"frm_chartbx", "frm_xb"}},
        {"5.录波/调制 and its wave recording",
         [](WindowsOnScreen& t) {
             nav(t, "CheckDnb2", "wp_10");
             click(t, "frm_charttz", "Command3");
         },
         {"frm_charttz", "frm_chartlb"}},
        {"性能报告 and its 打印设置",
         [](WindowsOnScreen& t) {
             nav(t, "CheckDnb4", "wp_30");
             click(t, "frm_bgxn", "xpcmdbutton2");
         },
         {"frm_bgxn", "页面设置"}},
        {"性能报告's 另存为(EXCEL)",
         [](WindowsOnScreen& t) {
             nav(t, "CheckDnb4", "wp_30");
             click(t, "frm_bgxn", "xpcmdbutton3");
         },
         {"frm_bgxn", "另存为"}},
        {"出厂记录", [](WindowsOnScreen& t) { nav(t, "CheckDnb4", "wp_20"); }, {"frm_bglx"}},
        {"连续运行", [](WindowsOnScreen& t) { nav(t, "CheckDnb4", "wp_21"); }, {"frm_bglx"}},
        {"精度报告", [](WindowsOnScreen& t) { nav(t, "CheckDnb4", "wp_22"); }, {"frm_jdcl"}},
        {"并联测试报告", [](WindowsOnScreen& t) { t.w->action(QStringLiteral("mnubl"))->trigger(); },
         {"frm_bgbl"}},
        {"曲线", [](WindowsOnScreen& t) { t.find(QStringLiteral("CurtButton4_0"))->click(); }, {"frm_qx"}},
        {"全部瞬态数据's 打印选择",
         [](WindowsOnScreen& t) { t.w->findChild<QAction*>(QStringLiteral("ButtonMenu_4"))->trigger(); },
         {"prm_prn"}},
        {"打印稳态数据",
         [](WindowsOnScreen& t) { t.w->findChild<QAction*>(QStringLiteral("ButtonMenu_3"))->trigger(); },
         {"打印"}},
        {"导出数据", [](WindowsOnScreen& t) { t.w->toolbar_button(8)->trigger(); }, {"导出"}},
        {"标题", [](WindowsOnScreen& t) { t.w->action(QStringLiteral("bt"))->trigger(); }, {"标题"}},
        {"管理员登录", [](WindowsOnScreen& t) { t.w->action(QStringLiteral("mnulogin"))->trigger(); },
         {"frmLogin"}},
        {"操作员管理", [](WindowsOnScreen& t) { t.w->action(QStringLiteral("mnuopt"))->trigger(); },
         {"frm_operator"}},
        {"管理员功能's 功能定义管理",
         [](WindowsOnScreen& t) { t.w->action(QStringLiteral("mnusupper"))->trigger(); }, {"frm_optsupper"}},
        {"突加's countdown",
         [](WindowsOnScreen& t) {
             t.find(QStringLiteral("Btntjtx_0"))->click();
             ASSERT_TRUE(t.wait_met(QStringLiteral("frm_press")));
             t.find(QStringLiteral("Btntjtx_0"))->click();  // 停止
         },
         {"frm_press"}},
    };
    w->show();
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        met_.clear();
        r.open(*this);
        for (const char* name : r.windows)
            ASSERT_TRUE(wait_met(QString::fromUtf8(name))) << "no " << name << ", met: " << [this] {
                std::string names;
                for (const Met& m : met_) names += m.name.toStdString() + "; ";
                return names;
            }();
        const QRect free_area = area();
        for (const Met& m : met_) {
            EXPECT_TRUE(free_area.contains(m.frame))
                << m.name.toStdString() << " at " << m.frame.x() << "," << m.frame.y() << " " << m.frame.width()
                << "x" << m.frame.height() << " (at least " << m.smallest.width() << "x" << m.smallest.height()
                << ") on a free area of " << free_area.width() << "x" << free_area.height();
            for (const std::string& o : m.outside) ADD_FAILURE() << m.name.toStdString() << ": " << o;
        }
        ASSERT_TRUE(wait_for([] { return !app().link_busy; }, 30000));
        // Each row starts from the main window alone.
        for (QWidget* t : QApplication::topLevelWidgets())
            if (t != w.get() && t->isVisible() && (t->windowType() == Qt::Window || t->windowType() == Qt::Dialog)) {
                t->close();
                forget(t);
            }
        if (BusyDialog* d = press_if_loaded()) d->unload();
        ASSERT_TRUE(testing_support::settled());
    }
}

// The busy dialog stands centred on the main window each time it shows,
// whatever the window manager was doing with the main window's frame just
// before: at the first countdown of a session, and after prints to PDF
// (whose dialogs come and go over the main window).
TEST_F(WindowsOnScreen, TheBusyDialogStandsCentredOnTheMainWindow)
{
    accept_prints_ = true;
    struct Step {
        const char* name;
        std::function<void(WindowsOnScreen&)> before;
    };
    const auto print_steady = [](WindowsOnScreen& t) {
        t.w->findChild<QAction*>(QStringLiteral("ButtonMenu_3"))->trigger();
        ASSERT_TRUE(t.wait_met(QStringLiteral("打印")));
    };
    const Step steps[] = {
        {"the first countdown of the session", [](WindowsOnScreen&) {}},
        {"after two prints to PDF",
         [print_steady](WindowsOnScreen& t) {
             for (int i = 0; i < 2; ++i) {
                 t.met_.clear();
                 print_steady(t);
             }
         }},
        {"again at once", [](WindowsOnScreen&) {}},
    };
    // At once, but not within the double-click interval of the stop before,
    // in which a press of the sudden-load button counts as part of a double
    // click on "停止" (nor the stop within that of its start): the buttons'
    // clock, driven here, lets each press pass.
    auto* control = w->findChild<testcontrol::TestControl*>();
    ASSERT_NE(control, nullptr);
    qint64 now = 0;
    control->clock_ms = [&now] { return now; };
    w->show();
    ASSERT_TRUE(testing_support::placed(w.get()));
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        s.before(*this);
        met_.clear();
        now += QGuiApplication::styleHints()->mouseDoubleClickInterval();
        find(QStringLiteral("Btntjtx_0"))->click();
        ASSERT_TRUE(wait_met(QStringLiteral("frm_press")));
        const QRect busy = met(QStringLiteral("frm_press"))->frame;
        const QRect main = testing_support::frame_on_screen(w.get());
        now += QGuiApplication::styleHints()->mouseDoubleClickInterval();
        find(QStringLiteral("Btntjtx_0"))->click();  // 停止
        ASSERT_TRUE(wait_for([] { return !app().link_busy; }, 30000));
        EXPECT_LE((busy.center() - main.center()).manhattanLength(), 3)
            << "busy dialog at " << busy.x() << "," << busy.y() << " " << busy.width() << "x" << busy.height()
            << ", main window at " << main.x() << "," << main.y() << " " << main.width() << "x" << main.height();
        if (BusyDialog* d = press_if_loaded()) d->unload();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_TRUE(testing_support::settled());
    }
}
