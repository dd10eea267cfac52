// The transient pane after a sudden-load fetch: whatever a later job does
// (the curve print, a poll that fails), the pane shows the record's
// transient book and the book keeps its sheets, rows and pictures.
#include "perfreport/curve_print_picker.h"
#include "workbook/pdf_probe.h"
#include "workbook/sheet_view.h"
#include "records/record_session.h"
#include "support/settle.h"
#include "waveform/install.h"
#include "widgets/chart_probe.h"
#include "wired_main.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QMenu>
#include <QRadioButton>
#include <gtest/gtest.h>

using metersim::Fault;

namespace {

// What the pane shows of a book: its sheets, each one's results row and
// pictures.
struct Shown {
    int sheets = 0;
    QStringList names, results;
    // Only the count of each sheet's pictures is kept, so a picture redrawn with other pixels
    // still compares equal; the pane's image is compared separately for that.
    std::vector<std::size_t> pictures;
    bool operator==(const Shown&) const = default;
};

// Sheets are numbered from 1 but the lists fill from 0, so sheet 1 is entry 0. Columns 6 and 8 of
// row 13 are joined with a bar: an empty column 6 gives a string that starts with "|", which the
// test uses to tell that the figure is absent.
Shown shown(const Workbook& b)
{
    Shown s;
    s.sheets = b.sheet_count();
    for (int i = 1; i <= b.sheet_count(); ++i) {
        s.names << b.sheet_name(i);
        s.results << b.text(i, 13, 6) + QLatin1Char('|') + b.text(i, 13, 8);
        s.pictures.push_back(b.pictures(i).size());
    }
    return s;
}

struct LaterJob {
    const char* name;
    Fault fault;      // how the meter answers the poll
    // When true the simulator is stopped and the row's fault is not used.
    bool meter_gone;  // the meter's port closed altogether
    int layout;       // the picker's layout: 0 one curve a page, 1 two, 2 four, 3 six
};

// Lets gtest name the row in its messages; it has to stay in the namespace of LaterJob to be
// found.
void PrintTo(const LaterJob& j, std::ostream* os) { *os << j.name; }

class TransientPaneKept : public WiredMainTest, public ::testing::WithParamInterface<LaterJob> {
protected:
    SheetView* pane() const { return w->findChild<SheetView*>(QStringLiteral("F1Book1_0")); }
    records::RecordBooks& books() const { return w->records()->books; }
    // Returns void because the fatal assertion inside needs it. The answers to the picker and the
    // print dialog are set up before the menu action is triggered, since a modal dialog holds up
    // the code that opened it.
    void print_all_transient_data(int layout)
    {
        app().print_pdf_dir = temp_path(QStringLiteral("pdf"));
        QDir().mkpath(app().print_pdf_dir);
        // The picker: every sudden-load curve in the row's layout; then the
        // print dialog.
        when([] { return QApplication::activeModalWidget() &&
                         qobject_cast<perfreport::CurvePrintPicker*>(QApplication::activeModalWidget()); },
             [layout] {
                 // Cannot be null here: the condition above has already made the same cast.
                 auto* p = qobject_cast<perfreport::CurvePrintPicker*>(QApplication::activeModalWidget());
                 for (int i = 0; i < 6; ++i) p->Check1[std::size_t(i)]->setChecked(true);
                 p->Option1[std::size_t(layout)]->setChecked(true);
                 p->Command1->click();
             });
        dialogs_.push(true);
        auto* item = w->findChild<QAction*>(QStringLiteral("ButtonMenu_4"));
        ASSERT_NE(item, nullptr);
        item->trigger();
        probe_.stop();
        const QStringList pdfs = pdf_probe::files(app().print_pdf_dir);
        EXPECT_FALSE(pdfs.isEmpty()) << "the curves were printed";
        // Without the pdfimages tool only the presence of PDF files is checked.
        if (pdf_probe::have(QStringLiteral("pdfimages")))
            for (const QString& f : pdfs) {
                EXPECT_GE(pdf_probe::images(f), 1) << "every print carries its curves";
                chart_probe::save_shot(pdf_probe::page_image(f, 1), QStringLiteral("pane_print_%1").arg(layout));
            }
    }
};

}  // namespace

TEST_P(TransientPaneKept, AFailedPollAfterFetchAndPrintLeavesThePaneAndBooks)
{
    find(QStringLiteral("xpcmdbutton1_6"))->click();
    ASSERT_TRUE(wait_for([] { return !app().link_busy; }, 30000));
    // The link going idle ends a failed fetch as well, so success is read from the status text.
    ASSERT_EQ(status(), QStringLiteral("召测瞬态曲线数据:成功!"));
    const Shown fetched = shown(books().tran_book);
    // Sheet 1 must hold a figure and a picture, or the comparisons below would also pass on a book
    // that was empty all along.
    ASSERT_FALSE(fetched.results.value(0).startsWith(QLatin1Char('|')));
    ASSERT_GT(fetched.pictures.at(0), 0u);
    const Shown printed_before = shown(books().print_book);

    w->resize(1366, 740);
    w->show();
    ASSERT_TRUE(testing_support::settled());
    ASSERT_NE(pane(), nullptr);
    ASSERT_TRUE(pane()->isVisible());
    // Compared pixel for pixel at the end, so the window must be settled now and keep its size
    // until then.
    const QImage seen = pane()->grab().toImage();
    chart_probe::save_shot(w->grab().toImage(), QStringLiteral("pane_fetched"));
    print_all_transient_data(GetParam().layout);
    chart_probe::save_shot(w->grab().toImage(), QStringLiteral("pane_printed"));
    // Checked before the poll too, so a failure shows which of the two jobs changed the book.
    EXPECT_EQ(shown(books().tran_book), fetched);

    // Leaves the last message below to come from the poll and not from the print.
    dialogs_.clear();
    if (GetParam().meter_gone) sim_.stop();
    else sim_.set_fault(GetParam().fault);
    find(QStringLiteral("xpcmdbutton1_0"))->click();
    ASSERT_TRUE(wait_for([] { return !app().link_busy; }, 30000));
    ASSERT_TRUE(testing_support::settled());
    // Taking the last message of an empty list would be undefined, hence the fatal check first.
    ASSERT_FALSE(dialogs_.messages().empty());
    EXPECT_EQ(dialogs_.messages().back(), QStringLiteral("锁定数据失败，请重试！"));

    chart_probe::save_shot(w->grab().toImage(), QStringLiteral("pane_polled_%1").arg(GetParam().name));
    // The pane shows what it showed before the print and the poll.
    EXPECT_EQ(pane()->workbook(), &books().tran_book);
    EXPECT_TRUE(pane()->isVisible());
    EXPECT_TRUE(pane()->isEnabled());
    EXPECT_EQ(pane()->grab().toImage(), seen);
    EXPECT_EQ(shown(books().tran_book), fetched);
    // Compared field by field without the sheet names, which the print may change unnoticed here.
    EXPECT_EQ(shown(books().print_book).sheets, printed_before.sheets);
    EXPECT_EQ(shown(books().print_book).results, printed_before.results);
    EXPECT_EQ(shown(books().print_book).pictures, printed_before.pictures);
}

// The row names become part of the test names, so they must be unique and use only letters, digits
// and underscores. The last row, for example, prints with layout 2, four curves a page, and then
// stops the simulator before the poll.
INSTANTIATE_TEST_SUITE_P(Polls, TransientPaneKept,
                         ::testing::Values(LaterJob{"silent_meter", Fault{Fault::NoReply, 0}, false, 0},
                                           LaterJob{"meter_gone", Fault{}, true, 0},
                                           LaterJob{"meter_gone_four_a_page", Fault{}, true, 2}),
                         [](const ::testing::TestParamInfo<LaterJob>& i) { return std::string(i.param.name); });
