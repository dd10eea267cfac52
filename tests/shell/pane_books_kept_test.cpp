// The steady-state pane's columns as the user meets them after 数据 › 新建,
// after a record is loaded and after a display scheme is chosen: the widths
// the pane layout gives (2500 at the book's design width of 13050, in
// proportion to the book's width), as at start, and a record saved then
// keeps the widths a record saved at start keeps.
#include "records/record_files.h"
#include "records/record_session.h"
#include "started_main.h"
#include "support/settle.h"
#include "widgets/chart_probe.h"
#include "widgets/navigation_menu.h"
#include "workbook/sheet_view.h"

#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest/QTest>
#include <cmath>
#include <gtest/gtest.h>

namespace {

class PaneBooksKept : public InstalledMainTest {
protected:
    void SetUp() override
    {
        InstalledMainTest::SetUp();
        app().main_loaded = true;
        w->resize(1366, 706);
        w->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
        ASSERT_TRUE(testing_support::settled());
    }
    SheetView* steady() const { return w->findChild<SheetView*>(QStringLiteral("F1Book1_3")); }
    // The widths of columns 1-5 of every sheet, as the book holds them.
    static std::vector<int> widths(const Workbook& b)
    {
        std::vector<int> out;
        for (int s = 1; s <= b.sheet_count(); ++s)
            for (int c = 1; c <= 5; ++c) out.push_back(b.col_width(s, c));
        return out;
    }
    // The pane as the user sees it: columns 1-5 at the layout's width, drawn
    // alike (but for the row headings' column) and all inside the view.
    void expect_layout(const std::string& where)
    {
        SCOPED_TRACE(where);
        SheetView* v = steady();
        ASSERT_TRUE(v && v->workbook());
        const Workbook& book = *v->workbook();
        const float book_w = float(w->frame(1)->width() * w->twips_per_pixel());
        const int expected = int(std::nearbyint(2500 * (book_w / 13050.0f)));
        for (int s = 1; s <= book.sheet_count(); ++s)
            for (int c = 1; c <= 5; ++c)
                ASSERT_EQ(book.col_width(s, c), expected) << "sheet " << s << " column " << c;
        const QWidget* canvas = v->findChild<QWidget*>(QStringLiteral("sheet_canvas"));
        ASSERT_NE(canvas, nullptr);
        const QRect a = v->cell_rect(1, 2), sigma = v->cell_rect(1, 5);
        ASSERT_FALSE(sigma.isEmpty()) << "Σ out of view";
        EXPECT_NEAR(sigma.width(), a.width(), 1);
        EXPECT_LE(sigma.right(), canvas->geometry().right()) << "Σ cut";
        // Nothing of the empty columns past Σ in view.
        EXPECT_GE(sigma.right() + 2 * a.width() / 3, canvas->geometry().right()) << "columns F and G show";
        chart_probe::save_shot(v->grab().toImage(), QString::fromStdString("steady_pane_" + where));
    }
    void save_as(const QString& serial) { save_record_as(*w, dialogs_, serial); }
    Workbook saved_steady(const QString& serial) const
    {
        Workbook b;
        EXPECT_TRUE(b.load(records::record_file(home(), "s", serial)));
        return b;
    }
};

}  // namespace

TEST_F(PaneBooksKept, NewLoadAndSchemeSwitchKeepTheLayoutsWidths)
{
    expect_layout("start");
    const QRect start_sigma = steady()->cell_rect(1, 5);
    save_as(QStringLiteral("AT-START"));

    w->action(QStringLiteral("inew"))->trigger();
    ASSERT_TRUE(testing_support::settled());
    expect_layout("after_new");
    EXPECT_EQ(steady()->cell_rect(1, 5), start_sigma) << "drawn as at start";
    save_as(QStringLiteral("AFTER-NEW"));
    EXPECT_EQ(widths(saved_steady(QStringLiteral("AFTER-NEW"))), widths(saved_steady(QStringLiteral("AT-START"))))
        << "a record saved after 新建 keeps what one saved at start keeps";

    // The record saved at start, loaded through the browser's 详细.
    w->action(QStringLiteral("inew"))->trigger();
    w->action(QStringLiteral("iserch"))->trigger();
    records::RecordSession& r = *w->records();
    ASSERT_NE(r.browser, nullptr);
    dialogs_.clear();
    dialogs_.push(Answer::Ok);
    r.browser->findChild<QPushButton*>(QStringLiteral("SmartButton1_0"))->click();
    ASSERT_TRUE(testing_support::settled());
    expect_layout("after_load");
    EXPECT_EQ(steady()->cell_rect(1, 5), start_sigma) << "drawn as at start";

    // Each display scheme of "常规测试", and back.
    for (const char* item : {"wp_01", "wp_02", "wp_03"}) {
        w->action(QStringLiteral("inew"))->trigger();
        w->menu_left()->SetClickButton(QStringLiteral("CheckDnb1"), QLatin1String(item));
        ASSERT_TRUE(testing_support::settled());
        if (steady()->isVisible())
            expect_layout(std::string("scheme_") + item);
    }
}
