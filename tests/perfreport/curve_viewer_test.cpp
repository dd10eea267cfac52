/*
 * Checks what the curve viewer makes of a record's data book, from the model read out of its cells
 * to the window and its print. The first tests use a small book filled by the fixture and look at
 * labels, limits, the read-out, the curve switches and the footer. The later ones start the main
 * window with records installed before perfreport and open the viewer through its button.
 */
#include "records/install.h"
#include "perfreport/curve_model.h"
#include "perfreport/curve_print.h"
#include "perfreport/curve_viewer.h"
#include "workbook/sheet_print.h"
#include "support/fixtures.h"

#include <QCheckBox>
#include <QDir>
#include <QFrame>
#include <QLineSeries>
#include <gtest/gtest.h>

using namespace perfreport;

namespace {

class Viewer : public HomeTest {
protected:
    void SetUp() override
    {
        HomeTest::SetUp();
        tran_.set_sheet_count(8);
        print_.set_sheet_count(8);
        for (int s = 1; s <= 6; ++s) print_.set_sheet_name(s, QStringLiteral("curve%1").arg(s));
        // Column 1 gives 380 with a band of 0.05, which the model labels as the rated value and
        // +5%; column 2 does the same for 50 and adds 52.5 as the no-load value.
        data_.set_text(1, 1, 1, "380");
        data_.set_text(1, 2, 1, "0.05");
        data_.set_text(1, 1, 2, "50");
        data_.set_text(1, 2, 2, "0.05");
        data_.set_text(1, 3, 2, "52.5");
        // Column 8 holds point counts: in the tests below row 1 serves sheet 3 and row 2 serves
        // sheet 6. The points themselves start at row 51.
        data_.set_text(1, 1, 8, "3");
        data_.set_text(1, 2, 8, "2");
        for (int i = 0; i < 3; ++i) {
            data_.set_text(1, 51 + i, 3, QString::number(10 + i));
            data_.set_text(1, 51 + i, 2, "50");
            data_.set_text(1, 1 + i, 7, QString::number(0.25 * i));
        }
        // Replaces the third time, 0.5, with text that is no number.
        data_.set_text(1, 3, 7, "x");
    }
    // A genset number with an "&", which must print as typed.
    ViewerBooks books() { return {&tran_, &print_, &data_, 1, "G&R-17"}; }
    Workbook tran_, print_, data_;
};

}  // namespace

TEST_F(Viewer, ModelPerSheet)
{
    CurveModel v = load_curve(data_, 1, print_, 1);
    EXPECT_EQ(v.title, "curve1");
    EXPECT_DOUBLE_EQ(v.y_min, 0.65 * 380);
    ASSERT_EQ(v.lines.size(), 3u);
    EXPECT_EQ(v.lines[0].label, "|r额定值:380");
    EXPECT_EQ(v.lines[1].label, "|r+5%");
    EXPECT_EQ(v.freq_f2, 0.0f);

    CurveModel f = load_curve(data_, 1, print_, 2);
    EXPECT_FALSE(f.phases);
    ASSERT_EQ(f.lines.size(), 6u);
    EXPECT_EQ(f.lines[3].label, "|r空载额定值:52.5");

    CurveModel c = load_curve(data_, 1, print_, 3);
    EXPECT_TRUE(c.lines.empty());
    EXPECT_DOUBLE_EQ(c.y_max, 13);  // largest phase A + 1
    ASSERT_EQ(c.labels.size(), 3u);
    EXPECT_EQ(c.labels[1], "0.3");  // 0.25 in "#0.0"
    EXPECT_EQ(c.labels[2], "x");
    // Points count from 1 and the fraction is dropped: 2.6 reads the second point, 0.25. Rounding
    // up to the third would find "x" and give 0.
    EXPECT_EQ(time_at(c, 2.6), 0.25);
    EXPECT_EQ(time_at(c, 99), 0.0);   // clamped to the last point
    EXPECT_EQ(time_at(c, -5), 0.0);   // and to the first

    data_.set_text(1, 2, 8, "5000");  // a bad count stays inside the block
    EXPECT_EQ(load_curve(data_, 1, print_, 6).points, kMaxCurvePoints);
}

TEST_F(Viewer, SwitchesFreqAndPrint)
{
    app().freq_f2 = 50.5f;
    tran_.set_active_sheet(2);
    {
        CurveViewer w(books());
        EXPECT_EQ(app().freq_f2, 50.5f);  // the curve's 52.5 draws its lines only
        EXPECT_TRUE(w.Frame1->isHidden());
    }
    tran_.set_active_sheet(3);
    tran_.set_text(3, 13, 2, "A相最大电流：");
    CurveViewer w(books());
    EXPECT_EQ(app().freq_f2, 50.5f);  // a current curve has none
    // The boxes start ticked, so these three clicks untick them and leave just the last curve
    // drawn.
    for (int i = 0; i < 3; ++i) { w.Check1[i]->click(); }
    EXPECT_TRUE(dialogs_.messages().empty());
    w.Check1[3]->click();  // the last one: ticked again, one message
    EXPECT_TRUE(w.Check1[3]->isChecked());
    EXPECT_TRUE(w.subset_drawn(3));
    EXPECT_FALSE(w.subset_drawn(0));
    EXPECT_EQ(dialogs_.messages().size(), 1u);

    w.read_out(2.5, 11.04);
    EXPECT_EQ(w.readout_text(), "纵坐标：11.0  时间：0.3秒");

    Workbook b = w.print_book_for(3);
    EXPECT_EQ(b.pictures(3).size(), 1u);
    EXPECT_EQ(b.text(3, 13, 2), "A相最大电流：");
    // In a print footer & opens a code, as in &12 for the font size, so one that is to be printed
    // has to be doubled. Left single, the &R in G&R-17 would send the rest to the right-hand
    // section, which is why footer.right must be empty.
    EXPECT_EQ(b.page_setup(3).footer, "&12报表类型:curve3                产品编号:G&&R-17");
    const wb::HeaderText footer = wb::parse_header(b.page_setup(3).footer, {});
    ASSERT_EQ(footer.center.size(), 1u);
    EXPECT_EQ(footer.center[0].text, "报表类型:curve3                产品编号:G&R-17");
    EXPECT_TRUE(footer.right.empty());
    EXPECT_FALSE(footer.center[0].bold);
    // The curve prints' header line likewise.
    const wb::HeaderText line = wb::parse_header(curve_title_line("突加&电压", "G&R-17"), {});
    ASSERT_EQ(line.center.size(), 1u);
    EXPECT_EQ(line.center[0].text, "报表类型:突加&电压           产品编号:G&R-17");
    EXPECT_EQ(b.page_setup(3).margin_top, 1.5);
    EXPECT_EQ(w.print_book_for(6).page_setup(6).margin_top, 0.75);

    app().print_pdf_dir = temp_path("pdf");
    QDir().mkpath(app().print_pdf_dir);
    dialogs_.push(true);
    w.Command1_Click();
    EXPECT_EQ(QDir(app().print_pdf_dir).entryList({"*.pdf"}).size(), 1);
}

#include "perfreport/install.h"
#include "records/record_session.h"
#include "shell/main_window.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

TEST_F(Viewer, ViewingACurveLeavesTheFullLoadFrequencyOfTheNextRecord)
{
    MainWindow w;
    records::install(w);
    w.on_quit = [] {};
    perfreport::install(w);
    QString error;
    ASSERT_TRUE(w.start_up(&error)) << qPrintable(error);
    const QString full_load = w.text2(11)->text();
    ASSERT_FALSE(full_load.isEmpty());
    QComboBox* box = w.combo5();
    for (int kind : {0, 1, 2}) {  // a voltage, a frequency and a current curve
        box->setCurrentIndex(kind);
        // setCurrentIndex emits no activated signal, which Qt keeps for a choice made by the user,
        // so the test emits it itself.
        Q_EMIT box->activated(kind);
        bool shown = false;
        // Queued before the click, which does not return while the modal viewer is open. The timer
        // fires in the viewer's own event loop and closes it, and the click can then return.
        QTimer::singleShot(0, &w, [&] {
            if (auto* v = qobject_cast<CurveViewer*>(QApplication::activeModalWidget())) {
                shown = true;
                v->Command3->click();  // "退出"
            }
        });
        w.findChild<QPushButton*>("CurtButton4_0")->click();  // "查看曲线"
        EXPECT_TRUE(shown) << kind;
    }
    dialogs_.clear();
    w.action("inew")->trigger();
    EXPECT_EQ(w.text2(11)->text(), full_load);
    EXPECT_TRUE(dialogs_.messages().empty());  // no "请填写主要参数！"
}

// A damaged point count in the record's data book (any number at all) shows
// the 800 points the curve's block holds, or none.
TEST_F(Viewer, ADamagedPointCountShowsThePointsTheBlockHolds)
{
    MainWindow w;
    records::install(w);
    w.on_quit = [] {};
    perfreport::install(w);
    QString error;
    ASSERT_TRUE(w.start_up(&error)) << qPrintable(error);
    Workbook& data = w.records()->books.data_book;
    // Fills the whole block, rows 51 to 850, so the count and not a lack of data decides how many
    // points are shown.
    for (int i = 0; i < kMaxCurvePoints; ++i) data.set_text(records::kDataSheet, 51 + i, 1, QString::number(200 + i));
    // A count is cut to a whole number and held within 0 to 800: 12.9 gives 12, -1e300 gives 0,
    // and 99999999999, beyond a 32-bit int, gives 800.
    const std::pair<const char*, int> counts[] = {{"99999999999", 800}, {"-1e300", 0}, {"1e300", 800}, {"12.9", 12}};
    for (const auto& [count, shown] : counts) {
        data.set_text(records::kDataSheet, 1, 8, QString::fromLatin1(count));
        QComboBox* box = w.combo5();
        box->setCurrentIndex(0);  // the voltage curve of the load application
        Q_EMIT box->activated(0);
        // -1 is none of the expected counts, so a viewer that did not open fails even in the row
        // that expects 0.
        int points = -1, drawn = -1;
        QTimer::singleShot(0, &w, [&] {
            if (auto* v = qobject_cast<CurveViewer*>(QApplication::activeModalWidget())) {
                points = v->model().points;
                drawn = static_cast<int>(v->parts().curves[0].curve->count());
                v->Command3->click();
            }
        });
        w.findChild<QPushButton*>("CurtButton4_0")->click();  // "查看曲线"
        EXPECT_EQ(points, shown) << count;
        EXPECT_EQ(drawn, shown) << count;
    }
}
