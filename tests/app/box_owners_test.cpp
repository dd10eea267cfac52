// Every box, file dialog and print dialog belongs to the window that asked
// for it: it is that window's child, opens centred on it, and when it closes
// that window is the active one again (a child window does not drop behind
// the main window). Driven through the program's own windows with the Qt
// dialogs the program shows, answered as they come up.
#include "app/as_the_program_runs.h"
#include "support/placed.h"
#include "waveform/install.h"
#include "testcontrol/wired_main.h"
#include "widgets/screen_capture.h"
#include "widgets/window_placement.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QMessageBox>
#include <QScreen>
#include <QTimer>
#include <QTranslator>
#include <QWindow>
#include <gtest/gtest.h>

#include <algorithm>

namespace {

// One dialog as the user met it.
struct Met {
    QString title;
    QString text;   // a message box's text
    QString owner;  // object name of the window it is a child of
    QRect frame, owner_frame;
    int owner_title = 0;  // the height of the owner's title bar
};

class BoxOwners : public WiredMainTest {
public:  // the rows reach the windows through these
    void SetUp() override
    {
        WiredMainTest::SetUp();
        if (HasFatalFailure()) return;
        // As the program runs: the placing of windows, Qt's texts in Chinese.
        program_.start(w.get());
        const QRect area = w->screen()->availableGeometry();
        w->setGeometry(area.adjusted(20, 40, -20, -20));
        w->show();
        ASSERT_TRUE(testing_support::placed(w.get()));
        activate(w.get());
        connect_answerer();
    }
    void TearDown() override
    {
        answerer_.stop();
        program_.stop(&dialogs_);
        WiredMainTest::TearDown();
    }

    // The user clicks into window: it becomes the active one.
    void activate(QWidget* window)
    {
        window->activateWindow();
        EXPECT_TRUE(wait_for([window] { return QApplication::activeWindow() == window; }, 2000))
            << window->objectName().toStdString();
    }
    QWidget* window_named(const QString& name) const
    {
        for (QWidget* t : QApplication::topLevelWidgets())
            if (t->objectName() == name && t->isVisible()) return t;
        return nullptr;
    }

    // Each dialog that comes up is noted, then answered: a file dialog with
    // save_as_, a dialog with a button named close_with_ by that button,
    // a message box by its default button, any other dialog cancelled.
    void connect_answerer()
    {
        answerer_.setInterval(10);
        QObject::connect(&answerer_, &QTimer::timeout, [this] {
            QWidget* d = QApplication::activeModalWidget();
            if (!d || !d->isVisible()) return;
            if (d != noted_) {
                noted_ = d;
                QWidget* owner = d->parentWidget() ? d->parentWidget()->window() : nullptr;
                const auto* box = qobject_cast<QMessageBox*>(d);
                met_.push_back({d->windowTitle(), box ? box->text() : QString(),
                                owner ? owner->objectName() : QString(), {}, {}, 0});
                waited_ = 0;
                return;  // answered at a later pass, as a user reads first
            }
            // Where it and its owner lie once the window manager has placed
            // them (a busy machine may take a while; at most 30 s).
            QWidget* owner = d->parentWidget() ? d->parentWidget()->window() : nullptr;
            const bool placed = testing_support::placed_now(d) && (!owner || testing_support::placed_now(owner));
            if (++waited_ < 3000 && !placed) return;
            waited_ = 0;
            Met& m = met_.back();
            m.frame = testing_support::frame_on_screen(d);
            if (owner) {
                m.owner_frame = testing_support::frame_on_screen(owner);
                m.owner_title = owner->geometry().top() - m.owner_frame.top();
            }
            if (auto* box = qobject_cast<QMessageBox*>(d)) {
                box->defaultButton()->click();
            } else if (auto* fd = qobject_cast<QFileDialog*>(d); fd && !save_as_.isEmpty()) {
                fd->selectFile(save_as_);
                static_cast<QDialog*>(fd)->accept();
            } else if (auto* b = close_with_.isEmpty() ? nullptr : d->findChild<QPushButton*>(close_with_)) {
                b->click();
            } else if (auto* dlg = qobject_cast<QDialog*>(d)) {
                dlg->reject();
            }
            noted_ = nullptr;
        });
        answerer_.start();
    }

    // The dialog lies centred on its owner, moved only as far as the
    // screen's free area asks (Qt centres it on the owner's client area,
    // which lies lower by the owner's title bar).
    static void expect_centred(const Met& m, const QRect& area, const std::string& row)
    {
        QRect want = m.frame;
        want.moveCenter(m.owner_frame.center());
        want.moveLeft(std::clamp(want.left(), area.left(), std::max(area.left(), area.right() - want.width() + 1)));
        want.moveTop(std::clamp(want.top(), area.top(), std::max(area.top(), area.bottom() - want.height() + 1)));
        EXPECT_LE((m.frame.topLeft() - want.topLeft()).manhattanLength(), 12 + m.owner_title)
            << row << " \"" << m.title.toStdString() << "\" at " << m.frame.x() << "," << m.frame.y()
            << " " << m.frame.width() << "x" << m.frame.height() << ", owner " << m.owner.toStdString()
            << " at " << m.owner_frame.x()
            << "," << m.owner_frame.y() << " " << m.owner_frame.width() << "x" << m.owner_frame.height();
    }

    AsTheProgramRuns program_;
    QTimer answerer_;
    QWidget* noted_ = nullptr;
    int waited_ = 0;
    std::vector<Met> met_;
    QString save_as_, close_with_;
};

struct Row {
    const char* name;
    const char* window;                     // the asking window (object name)
    std::function<void(BoxOwners&)> open;   // brings it up
    std::function<void(BoxOwners&)> press;  // what the user does there
    std::vector<const char*> titles;        // the dialogs met, in order
    const char* text = nullptr;             // the message box's text, if any
    const char* close_with = nullptr;       // the button that closes the dialog
};

class BoxOwnersTable : public BoxOwners {
public:
    void run(const Row& r)
    {
        SCOPED_TRACE(r.name);
        r.open(*this);
        QWidget* asker = window_named(QString::fromUtf8(r.window));
        ASSERT_NE(asker, nullptr) << r.window;
        ASSERT_TRUE(testing_support::placed(asker)) << r.window;
        activate(asker);
        met_.clear();
        close_with_ = r.close_with ? QString::fromUtf8(r.close_with) : QString();
        r.press(*this);
        testing_support::pump(30);
        ASSERT_EQ(met_.size(), r.titles.size());
        const QRect area = asker->screen()->availableGeometry();
        for (std::size_t i = 0; i < met_.size(); ++i) {
            const Met& m = met_[i];
            EXPECT_EQ(m.title.toStdString(), r.titles[i]);
            EXPECT_EQ(m.owner.toStdString(), r.window) << m.title.toStdString() << " " << m.text.toStdString();
            expect_centred(m, area, r.name);
        }
        if (r.text) {
            ASSERT_FALSE(met_.empty());
            EXPECT_EQ(met_.back().text.toStdString(), r.text);
        }
        // Back where the user was.
        EXPECT_TRUE(wait_for([asker] { return QApplication::activeWindow() == asker; }, 2000))
            << "active: " << (QApplication::activeWindow() ? QApplication::activeWindow()->objectName().toStdString() : "none");
        // Still in front of the main window (as the window manager stacks
        // them, where it says).
        if (asker != w.get()) {
            QWidget* main = w.get();
            EXPECT_TRUE(wait_for([asker, main] {
                const QList<QWidget*> order = screen_capture::stacking_order();
                return order.indexOf(asker) > order.indexOf(main);
            }, 2000));
        }
    }
};

const std::string k_title = "发电机测试";

TEST_F(BoxOwnersTable, EachDialogStandsOverTheWindowThatAskedAndGivesItBack)
{
    save_as_ = temp_path("report.xlsx");
    const auto show_waveform = [](BoxOwners& t) { waveform::show_waveform_quality_window(t.w.get()); };
    const Row rows[] = {
        {"performance report, 另存为(EXCEL)", "frm_bgxn",
         [](BoxOwners& t) { t.w->action(QStringLiteral("ixn"))->trigger(); },
         [](BoxOwners& t) { t.in("frm_bgxn", "xpcmdbutton3")->click(); },
         {"另存为", k_title.c_str()}, "导出数据成功!"},
        {"performance report, 打印", "frm_bgxn",
         [](BoxOwners& t) { t.w->action(QStringLiteral("ixn"))->trigger(); },
         [](BoxOwners& t) { t.in("frm_bgxn", "xpcmdbutton1")->click(); },
         {"打印"}},
        {"record browser, 详细 with no record chosen", "frm_rpt",
         [](BoxOwners& t) { t.w->toolbar_button(6)->trigger(); },
         [](BoxOwners& t) { t.in("frm_rpt", "SmartButton1_0")->click(); },
         {k_title.c_str()}, "没有选择记录！"},
        {"waveform analysis, the last curve unticked", "frm_chartbx", show_waveform,
         [](BoxOwners& t) {
             QWidget* bx = t.window_named(QStringLiteral("frm_chartbx"));
             for (int k = 0; k < 6; ++k)
                 if (auto* c = bx->findChild<QCheckBox*>(QStringLiteral("Check1_%1").arg(k)); c && c->isChecked())
                     c->click();
         },
         {k_title.c_str()}, "至少应选择一条曲线！"},
        {"waveform analysis, 谐波数据 left with 退出", "frm_chartbx", show_waveform,
         [](BoxOwners& t) { t.in("frm_chartbx", "Command1_2")->click(); },
         {"谐波数据"}, nullptr, "Command2"},
        {"main window, 打印屏幕", "frm_main", [](BoxOwners&) {},
         [](BoxOwners& t) { t.w->findChild<QAction*>(QStringLiteral("ButtonMenu_1"))->trigger(); },
         {"打印"}},
        {"main window, 全部瞬态数据's 打印选择", "frm_main", [](BoxOwners&) {},
         [](BoxOwners& t) { t.w->findChild<QAction*>(QStringLiteral("ButtonMenu_4"))->trigger(); },
         {"打印选择"}},
        {"main window, 管理员功能's 功能定义管理", "frm_main", [](BoxOwners&) {},
         [](BoxOwners& t) { t.w->action(QStringLiteral("mnusupper"))->trigger(); },
         {"功能定义管理"}},
    };
    for (const Row& r : rows) {
        run(r);
        // The asker goes again, so each row starts from the main window.
        if (QWidget* win = window_named(QString::fromUtf8(r.window)); win && win != w.get()) win->close();
        activate(w.get());
    }
}

}  // namespace
