// What each waveform window's table shows after its fetch: the values the
// fetch wrote, on the screen as the table draws them afresh, the user
// touching nothing but the window's fetch button (on a real display under
// a window manager as offscreen).
#include "wave_fixture.h"

#include "support/screen_shows.h"
#include "support/settle.h"
#include "waveform/harmonics_window.h"
#include "waveform/modulation_window.h"
#include "waveform/waveform_quality_window.h"
#include "workbook/sheet_view.h"

#include <QPushButton>
#include <QtTest/QTest>
#include <functional>
#include <memory>

using namespace waveform;

namespace {

// One window: how it opens over the main window, its table, its fetch
// button and a cell the fetch writes.
struct Shown {
    std::unique_ptr<QWidget> window;
    SheetView* table;
    QPushButton* fetch;
    int row, col;
};

struct Row {
    const char* name;
    std::function<Shown(WaveHost&, QWidget*)> open;
};

void PrintTo(const Row& r, std::ostream* os) { *os << r.name; }

const Row k_rows[] = {
    {"harmonics",
     [](WaveHost& h, QWidget* owner) {
         auto w = std::make_unique<HarmonicsWindow>(h, owner);
         Shown s{nullptr, w->F1Book1, w->Command1, 2, 2};
         s.window = std::move(w);
         return s;
     }},
    {"analysis",
     [](WaveHost& h, QWidget* owner) {
         auto w = std::make_unique<WaveformQualityWindow>(h, owner);
         Shown s{nullptr, w->F1Book1, w->Command1[0], 3, 3};
         s.window = std::move(w);
         return s;
     }},
    {"modulation",
     [](WaveHost& h, QWidget* owner) {
         auto w = std::make_unique<ModulationWindow>(h, owner);
         Shown s{nullptr, w->F1Book1, w->Command4, 33, 11};
         s.window = std::move(w);
         return s;
     }},
};

class WaveSheetsOnScreen : public WaveSimTest, public ::testing::WithParamInterface<Row> {};

}  // namespace

TEST_P(WaveSheetsOnScreen, FetchedValuesShowOnTheScreen)
{
    Shown s = GetParam().open(host_, &main_);
    s.window->QWidget::show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(s.window.get()));
    ASSERT_TRUE(testing_support::settled());
    // The user brings the results' place into view first.
    s.table->scroll_to(s.row, s.col);
    ASSERT_TRUE(testing_support::settled());
    ASSERT_FALSE(s.table->cell_rect(s.row, s.col).isEmpty()) << "the result's cell is out of view";
    ASSERT_TRUE(testing_support::screen_shows_as_drawn(s.table)) << "as opened";
    const Workbook& book = *s.table->workbook();
    const QString before = book.text(book.active_sheet(), s.row, s.col);

    s.fetch->click();
    EXPECT_NE(book.text(book.active_sheet(), s.row, s.col), before) << "the fetch wrote nothing there";
    EXPECT_FALSE(s.table->cell_rect(s.row, s.col).isEmpty());
    EXPECT_TRUE(testing_support::screen_shows_as_drawn(s.table)) << "after the fetch";
    s.window->hide();
}

INSTANTIATE_TEST_SUITE_P(Windows, WaveSheetsOnScreen, ::testing::ValuesIn(k_rows),
                         [](const ::testing::TestParamInfo<Row>& i) { return std::string(i.param.name); });
