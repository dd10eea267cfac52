// What the main window's pane books show after the user's own steps: a
// curve kind chosen in the transient pane's box, 数据 › 新建, a record
// loaded, and a display scheme with its own layout. Each time the screen shows what the views
// draw afresh (on a real display under a window manager as offscreen).
#include "records/record_session.h"
#include "shell/main_window.h"
#include "started_main.h"
#include "support/screen_shows.h"
#include "support/settle.h"
#include "widgets/navigation_menu.h"
#include "workbook/sheet_view.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QtTest/QTest>
#include <gtest/gtest.h>

using testing_support::screen_shows_as_drawn;

namespace {

class PaneBooksOnScreen : public InstalledMainTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(InstalledMainTest::SetUp());
        app().main_loaded = true;  // as the program's entry sets it after the load
        w->resize(1366, 706);
        w->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
        ASSERT_TRUE(testing_support::settled());
    }
    void click_tab(const QString& title)
    {
        for (QTabBar* tabs : w->findChildren<QTabBar*>(Qt::FindDirectChildrenOnly))
            for (int i = 0; i < tabs->count(); ++i)
                if (tabs->tabText(i) == title) {
                    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(i).center());
                    ASSERT_TRUE(testing_support::settled());
                    return;
                }
        FAIL() << "no tab " << qPrintable(title);
    }
    // The cells of a book. (Its scroll bar is the style's: grabbed apart
    // from the window, one pixel of its arrow comes out blended otherwise.)
    static QWidget* cells(SheetView* v) { return v->findChild<QWidget*>(QStringLiteral("sheet_canvas")); }
    // Every pane book the user can see shows as it draws.
    void expect_books_shown(const char* after)
    {
        int seen = 0;
        for (const char* name : {"F1Book1_0", "F1Book1_3", "F1Book2", "F1Book1_4"}) {
            auto* v = w->findChild<SheetView*>(QLatin1String(name));
            if (!v || !v->isVisible() || v->visibleRegion().isEmpty())
                continue;
            ++seen;
            EXPECT_TRUE(screen_shows_as_drawn(cells(v))) << name << " after " << after;
        }
        EXPECT_GE(seen, 1) << "no book in view after " << after;
    }
};

}  // namespace

TEST_F(PaneBooksOnScreen, CurveKindsNewAndLoadedRecordsAndASchemeShowOnTheScreen)
{
    ASSERT_NO_FATAL_FAILURE(click_tab(QStringLiteral("瞬态数据")));
    auto* tran = w->findChild<SheetView*>(QStringLiteral("F1Book1_0"));
    ASSERT_TRUE(tran && tran->isVisible() && tran->workbook());
    ASSERT_TRUE(screen_shows_as_drawn(cells(tran))) << "as started";

    // The box's keys step through the curve kinds, each its own sheet.
    QComboBox* box = w->combo5();
    ASSERT_EQ(box->currentIndex(), box->count() - 1);  // "  全部曲线"
    for (int step = 1; step <= 3; ++step) {
        QTest::keyClick(box, Qt::Key_Up);
        const int kind = box->currentIndex();
        ASSERT_EQ(tran->workbook()->active_sheet(), kind + 1) << qPrintable(box->currentText());
        EXPECT_TRUE(screen_shows_as_drawn(cells(tran))) << "after " << qPrintable(box->currentText());
    }

    w->action(QStringLiteral("inew"))->trigger();
    ASSERT_TRUE(testing_support::settled());
    expect_books_shown("数据 › 新建");

    // A record saved, then loaded through the browser's 详细 after 新建.
    w->findChild<QLineEdit*>(QStringLiteral("Text2_18"))->setText(QStringLiteral("ON-SCREEN"));
    dialogs_.clear();
    dialogs_.push(Answer::Cancel);  // no print after the save
    w->action(QStringLiteral("isave"))->trigger();
    ASSERT_FALSE(dialogs_.messages().empty());
    ASSERT_EQ(dialogs_.messages().front().left(5), QStringLiteral("保存成功!"));
    w->action(QStringLiteral("inew"))->trigger();
    w->action(QStringLiteral("iserch"))->trigger();
    ASSERT_NE(w->records()->browser, nullptr);
    dialogs_.push(Answer::Ok);
    w->records()->browser->findChild<QPushButton*>(QStringLiteral("SmartButton1_0"))->click();
    ASSERT_TRUE(testing_support::settled());
    ASSERT_EQ(w->findChild<QLineEdit*>(QStringLiteral("Text2_18"))->text(), QStringLiteral("ON-SCREEN"));
    ASSERT_FALSE(w->records()->browser->isVisible());  // the main window in front
    expect_books_shown("a record loaded");

    w->menu_left()->SetClickButton(QStringLiteral("CheckDnb2"), QStringLiteral("wp_04"));
    ASSERT_TRUE(testing_support::settled());
    expect_books_shown("the sudden-load scheme");
}
