// The factory record on the screen: each reading that 召测数据 writes shows
// whole in its cell, in the font the sheet draws it with ("120.500", never
// "120.50("), and so would the widest reading of its column, with the
// window as it opens and maximised on 1366 x 768 and 1920 x 1080 screens.
#include "support/cell_text.h"
#include "support/settle.h"
#include "testcontrol/wired_main.h"
#include "widgets/chart_probe.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <gtest/gtest.h>

namespace {

struct Row {
    const char* name;
    QSize window;  // the report window's size
};

void PrintTo(const Row& r, std::ostream* os) { *os << r.name; }

// The columns the capture writes and the widest text each takes: the time,
// three voltages, three currents, the power in kW and the frequency.
const std::pair<int, const char*> k_columns[] = {{1, "23:59:59"},  {3, "10500.00"},  {5, "10500.00"},
                                                 {7, "10500.00"},  {9, "1250.500"},  {11, "1250.500"},
                                                 {13, "1250.500"}, {15, "1250.50"}, {16, "50.00"}};

class FactoryRecordFit : public WiredMainTest, public ::testing::WithParamInterface<Row> {};

}  // namespace

TEST_P(FactoryRecordFit, EveryReadingShowsWhole)
{
    const Row& row = GetParam();
    w->show();
    w->action(QStringLiteral("ichu"))->trigger();
    QWidget* win = nullptr;
    for (QWidget* t : QApplication::topLevelWidgets())
        if (t->objectName() == QLatin1String("frm_bglx") && t->isVisible()) win = t;
    ASSERT_NE(win, nullptr);
    win->resize(row.window);
    ASSERT_TRUE(testing_support::settled());
    auto* view = win->findChild<SheetView*>(QStringLiteral("F1Book1"));
    ASSERT_NE(view, nullptr);
    for (int step = 0; step < 3; ++step) {
        in("frm_bglx", "xpcmdbutton4")->click();
        ASSERT_TRUE(wait_for([] { return !app().link_busy; }));
    }
    ASSERT_TRUE(testing_support::settled());
    const Workbook& book = *view->workbook();
    for (int r = 12; r <= 14; ++r)
        for (const auto& [c, widest] : k_columns) {
            const QString shown = book.text(book.active_sheet(), r, c);
            EXPECT_FALSE(shown.isEmpty()) << "R" << r << "C" << c;
            EXPECT_TRUE(testing_support::shows_whole(view, r, c, shown));
            EXPECT_TRUE(testing_support::shows_whole(view, r, c, QString::fromUtf8(widest)));
        }
    chart_probe::save_shot(view->grab().toImage(), QStringLiteral("factory_record_%1").arg(row.name));
}

INSTANTIATE_TEST_SUITE_P(Screens, FactoryRecordFit,
                         ::testing::Values(Row{"opened", {1000, 700}}, Row{"maximised_1366", {1366, 706}},
                                           Row{"maximised_1920", {1920, 1018}}),
                         [](const ::testing::TestParamInfo<Row>& i) { return std::string(i.param.name); });
