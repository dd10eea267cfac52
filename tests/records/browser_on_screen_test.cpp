// The record browser on the screen, as it is designed: maximised, whether
// 数据 › 查询 or the toolbar's 查询 opened it, and its previews' columns
// filling their view as the main window's panes do after a load, whatever
// window width the record was saved at.
#include "records/record_browser_window.h"
#include "records/record_session.h"
#include "shell/started_main.h"
#include "support/placed.h"
#include "support/settle.h"
#include "widgets/chart_probe.h"
#include "workbook/sheet_view.h"

#include <QAction>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTabBar>
#include <QtTest/QTest>
#include <functional>
#include <gtest/gtest.h>

namespace {

class BrowserOnScreen : public InstalledMainTest {
protected:
    void SetUp() override
    {
        InstalledMainTest::SetUp();
        if (HasFatalFailure()) return;
        app().main_loaded = true;
    }
    QWidget* browser() const { return w->records() ? w->records()->browser.data() : nullptr; }
    // The browser once the window manager has maximised it: its frame over
    // the screen's free area.
    ::testing::AssertionResult maximised()
    {
        QWidget* b = browser();
        if (!b) return ::testing::AssertionFailure() << "no browser";
        if (auto placed = testing_support::placed(b); !placed) return placed;
        const QRect area = b->screen()->availableGeometry();
        QDeadlineTimer limit(30000);
        while (testing_support::frame_on_screen(b) != area && !limit.hasExpired()) testing_support::pump(20);
        if (!(b->windowState() & Qt::WindowMaximized))
            return ::testing::AssertionFailure() << "not maximised";
        const QRect frame = testing_support::frame_on_screen(b);
        if (frame != area)
            return ::testing::AssertionFailure()
                   << "frame " << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height()
                   << " over the free area " << area.width() << "x" << area.height();
        return testing_support::settled();
    }
    void save_as(const QString& serial) { save_record_as(*w, dialogs_, serial); }
};

// Columns first..last of the sheet v shows span its cells' width: the last
// one whole in view, and no room past it for most of another.
void expect_filled(SheetView* v, int first, int last, const QString& shot)
{
    SCOPED_TRACE(qPrintable(shot));
    ASSERT_TRUE(v && v->workbook());
    const QWidget* canvas = v->findChild<QWidget*>(QStringLiteral("sheet_canvas"));
    ASSERT_NE(canvas, nullptr);
    const QRect a = v->cell_rect(1, first), z = v->cell_rect(1, last);
    ASSERT_FALSE(a.isEmpty());
    ASSERT_FALSE(z.isEmpty()) << "column " << last << " out of view";
    EXPECT_LE(z.right(), canvas->geometry().right()) << "column " << last << " cut";
    EXPECT_GE(z.right() + 2 * z.width() / 3, canvas->geometry().right())
        << "the columns end at " << z.right() << " of " << canvas->geometry().right();
    chart_probe::save_shot(v->grab().toImage(), shot);
}

}  // namespace

TEST_F(BrowserOnScreen, BothOpenersShowItMaximised)
{
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    const struct {
        const char* opener;
        std::function<void()> open;
    } rows[] = {
        {"数据 › 查询", [&] { w->action(QStringLiteral("iserch"))->trigger(); }},
        {"the toolbar's 查询", [&] { w->toolbar_button(6)->trigger(); }},
    };
    for (const auto& r : rows)
        for (const char* loaded : {"on its first showing", "shown again after the user restored it"}) {
            SCOPED_TRACE(std::string(r.opener) + ", " + loaded);
            r.open();
            ASSERT_TRUE(maximised());
            if (std::string(loaded).starts_with("on")) {
                browser()->showNormal();
                ASSERT_TRUE(testing_support::settled());
            } else {
                browser()->findChild<QPushButton*>(QStringLiteral("SmartButton1_3"))->click();  // 返  回
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                ASSERT_EQ(browser(), nullptr);
            }
        }
}

TEST_F(BrowserOnScreen, PreviewColumnsFillTheirViewAsThePanesDoAfterALoad)
{
    if (QGuiApplication::primaryScreen()->availableGeometry().width() < 1366)
        GTEST_SKIP() << "measured on screens of 1366 x 768 and larger (WindowManager.OnScreen* in CTest)";
    // Saved from a window 1366 wide, then looked at with the window as wide
    // as the screen.
    w->resize(1366, 706);
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    ASSERT_TRUE(testing_support::settled());
    save_as(QStringLiteral("AT-1366"));
    w->showMaximized();
    ASSERT_TRUE(testing_support::settled());

    w->action(QStringLiteral("iserch"))->trigger();
    ASSERT_TRUE(maximised());
    auto* b = qobject_cast<records::RecordBrowserWindow*>(browser());
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(b->Text1->text(), "AT-1366");
    const QString screen = QStringLiteral("%1").arg(b->screen()->size().width());
    expect_filled(b->F1Book1[0], 1, 5, "browser_steady_" + screen);
    QTest::mouseClick(b->TabStrip1, Qt::LeftButton, {}, b->TabStrip1->tabRect(1).center());
    ASSERT_TRUE(testing_support::settled());
    expect_filled(b->F1Book1[1], 2, 8, "browser_transient_" + screen);  // the curve's columns

    // The main window's steady-state pane after 详细 loads the record.
    dialogs_.clear();
    dialogs_.push(Answer::Ok);
    b->SmartButton1[0]->click();
    ASSERT_TRUE(testing_support::settled());
    expect_filled(w->findChild<SheetView*>(QStringLiteral("F1Book1_3")), 1, 5, "main_steady_" + screen);
}
