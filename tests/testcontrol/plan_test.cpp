// The automatic-test plan: load calculation, the stored block and its read-back.
#include "support/fixtures.h"
#include "testcontrol/test_plan.h"

#include <QDir>
#include <gtest/gtest.h>

using namespace testcontrol;

namespace {

class PlanTest : public HomeTest {};

// Four rated outputs of 10, 20, 30 and 30, which sum to 90 against a rated load of 100. The 100 %
// and 110 % levels therefore can't be reached, and two equal ratings sit side by side.
PlanForm four_outputs_form()
{
    PlanForm f;
    f.ratings[20] = 10;
    f.ratings[21] = 20;
    f.ratings[22] = 30;
    f.ratings[23] = 30;
    f.rated_text = QStringLiteral("100");
    return f;
}

}  // namespace

TEST_F(PlanTest, LoadCalcTakesTheHighestOutputsThatFit)
{
    PlanForm f = four_outputs_form();
    ASSERT_TRUE(load_calc(f));
    // Outputs are tried from the highest index down, and one that would overshoot the target is
    // skipped without ending the search. For 50: output 23 gives 30, output 22 would make 60 and
    // is passed over, output 21 makes exactly 50, so an exact hit counts as fitting. For 75: 30 +
    // 30, skip 20, add 10, total 70.
    const std::vector<std::vector<int>> want{{21}, {23, 21}, {23, 22, 20}, {23, 22, 21, 20}, {23, 22, 21, 20}};
    const QStringList actual{"20", "50", "70", "90", "90"}, set{"25", "50", "75", "100", "110"};
    for (int k = 0; k < kLevels; ++k) {
        // Collected from the highest output down, so the order matches the rows of want.
        std::vector<int> got;
        for (int j = kOutputs - 1; j >= 0; --j)
            if (f.box(k, j)) got.push_back(j);
        EXPECT_EQ(got, want[k]) << k;
        EXPECT_EQ(f.actual_caption[k], QStringLiteral("实际值:") + actual[k]);
        EXPECT_EQ(f.set_caption[k], QStringLiteral("定值为:") + set[k]);
    }
    // No rated load: the message, and every box unticked.
    for (const char* bad : {"0", ""}) {
        f.rated_text = QLatin1String(bad);
        EXPECT_FALSE(load_calc(f));
        EXPECT_EQ(dialogs_.last()->text, QStringLiteral("请填写额定负载！"));
        // The form still held ticks from the successful calculation above, so a sum of 0 shows
        // that the refusal cleared them.
        EXPECT_EQ(f.level_sum(1), 0);
    }
    // A text that is no number is named.
    f.rated_text = QStringLiteral("abc");
    EXPECT_FALSE(load_calc(f));
    EXPECT_EQ(dialogs_.last()->text, QStringLiteral("额定负载“abc”不是有效的数字，请重新填写！"));
}

TEST_F(PlanTest, SavedPlanReadsBackAndRebuildsTheMatrixFromTotals)
{
    Workbook save;
    ASSERT_TRUE(save.load(path(QStringLiteral("save.vts"))));
    // Starts equal to save, so the entries checked in data later come from save_plan writing to
    // both books.
    Workbook data = save;
    PlanForm f;
    f.ratings[0] = 7.50;
    f.ratings[1] = 10;
    f.ratings[2] = 20;
    f.ratings[3] = 30;
    f.rated_text = QStringLiteral("200");
    f.names = {QStringLiteral("甲"), QString(), QStringLiteral("丙"), QStringLiteral("丁"), QStringLiteral("戊")};
    // A hand-ticked level 0: outputs 1 and 2, total 30.
    f.matrix[1] = f.matrix[2] = true;
    // The total is what carries the level through the file: the hand-picked 10 + 20 is stored as
    // 30, and which outputs made it up is lost.
    f.actual_caption[0] = QStringLiteral("实际值:") + QString::number(f.level_sum(0));
    f.ticks[1] = f.ticks[3] = f.ticks[57] = true;
    QString error;
    ASSERT_TRUE(save_plan(f, save, path(QStringLiteral("save.vts")), data, &error)) << qPrintable(error);
    EXPECT_EQ(app().scheme_names.value(2), QStringLiteral("丙"));

    Workbook again;
    ASSERT_TRUE(again.load(path(QStringLiteral("save.vts"))));
    EXPECT_EQ(again.text(2001, 6), QStringLiteral("7.5"));
    EXPECT_EQ(again.entry(2010, 1), QStringLiteral("TRUE"));
    EXPECT_EQ(again.entry(2010, 2), QStringLiteral("FALSE"));
    EXPECT_EQ(data.entry(2023, 1), QStringLiteral("TRUE"));
    const PlanForm back = read_plan(again, app().scheme_names);
    EXPECT_EQ(back.ratings[0], 7.5);
    EXPECT_EQ(back.rated_text, QStringLiteral("200"));
    EXPECT_TRUE(back.box(0, 3));  // the total 30 comes back as output 3 alone
    EXPECT_FALSE(back.box(0, 1));
    EXPECT_FALSE(back.box(0, 2));
    EXPECT_TRUE(back.ticks[1]);
    EXPECT_TRUE(back.ticks[3]);
    EXPECT_TRUE(back.ticks[57]);
    // This test never filled in set_caption, so both texts must be worked out from the rated load:
    // 100 % of 200 is 200 and 110 % is 220.
    EXPECT_EQ(back.set_caption[3], QStringLiteral("定值为:200"));
    EXPECT_EQ(back.set_caption[4], QStringLiteral("定值为:220"));

    // A file that cannot be written: nothing else changes.
    PlanForm g = f;
    // Differs from the saved 200, so a value that leaked into either book would show.
    g.rated_text = QStringLiteral("999");
    const Workbook data_before = data;
    EXPECT_FALSE(save_plan(g, save, temp_path(QStringLiteral("no/such/dir/save.vts")), data, &error));
    EXPECT_EQ(data, data_before);
    // The book in memory must keep the old rated load too, not only data; otherwise it would
    // disagree with the file on disk.
    EXPECT_EQ(save.entry(2007, 1), QStringLiteral("200"));
}

#include "testcontrol/test_plan_editor.h"

#include <QCheckBox>
#include <QApplication>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QTreeWidget>
#include <QPushButton>
#include <QtTest/QTest>

TEST_F(PlanTest, EditorRebuildsFromTheFileAndKeepsTheTreeRules)
{
    {
        // The plan goes to disk in a scope of its own, because the editor is given no form and has
        // to load the file itself.
        Workbook save;
        ASSERT_TRUE(save.load(path(QStringLiteral("save.vts"))));
        PlanForm f;
        f.ratings[0] = 50;
        f.ratings[1] = 30;
        f.ratings[2] = 20;
        f.rated_text = QStringLiteral("125");
        f.actual_caption[0] = QStringLiteral("实际值:20");
        f.actual_caption[3] = QStringLiteral("实际值:100");
        write_plan(save, f);
        ASSERT_TRUE(save.save(path(QStringLiteral("save.vts"))));
    }
    // Declared before the editor, which holds a pointer to data and a callback that refers to
    // saved, so both outlive it.
    Workbook data;
    int saved = 0;
    TestPlanEditor w(&data, [&] { ++saved; });
    const QStringList set{"31.25", "62.5", "93.75", "125", "137.5"};
    for (int k = 0; k < kLevels; ++k) EXPECT_EQ(w.Label4[2 * k]->text(), QStringLiteral("定值为:") + set[k]);
    // Boxes run level by level, 24 to a level, so box 2 is output 2 of level 0. Its stored total
    // of 20 is met by that output alone.
    EXPECT_TRUE(w.Check1[2]->isChecked());
    EXPECT_FALSE(w.Check1[0]->isChecked());
    EXPECT_EQ(w.Label4[1]->text(), QStringLiteral("实际值:20"));
    // Boxes 72 to 74 are outputs 0 to 2 of level 3 (3 * 24 = 72); the total of 100 needs all
    // three, 20 + 30 + 50.
    EXPECT_TRUE(w.Check1[72]->isChecked() && w.Check1[73]->isChecked() && w.Check1[74]->isChecked());

    // Ticking a box shows the level's sum; the last one off gives 0.
    w.Check1[2]->setChecked(false);
    EXPECT_EQ(w.Label4[1]->text(), QStringLiteral("实际值:0"));

    const auto tick = [&](int n, bool on) { w.node(n)->setCheckState(0, on ? Qt::Checked : Qt::Unchecked); };
    // Only a full check counts, so a parent left partially checked would fail the expectations
    // below.
    const auto ticked = [&](int n) { return w.node(n)->checkState(0) == Qt::Checked; };
    tick(6, true);
    for (int n = 7; n <= 10; ++n) EXPECT_TRUE(ticked(n)) << n;
    // Ticking 6 ticked its children; taking one child off must leave both the parent and the other
    // children's rule alone, so 6 stays ticked.
    tick(8, false);
    EXPECT_TRUE(ticked(6));
    tick(57, true);
    EXPECT_TRUE(ticked(56));

    w.Text1[0]->setText(QStringLiteral("方案甲"));
    w.NiceButton1_Click(0);
    EXPECT_EQ(saved, 1);
    EXPECT_EQ(app().scheme_names.value(0), QStringLiteral("方案甲"));
    Workbook again;
    ASSERT_TRUE(again.load(path(QStringLiteral("save.vts"))));
    EXPECT_EQ(again.entry(2001, 1), QStringLiteral("方案甲"));
    // Level 0's total, 0 since its last box was unticked above; the 20 written at the start must
    // not survive.
    EXPECT_EQ(again.entry(2002, 1), QStringLiteral("0"));
    EXPECT_EQ(again.entry(2011, 1), QStringLiteral("TRUE"));   // node 6
    EXPECT_EQ(again.entry(2011, 3), QStringLiteral("FALSE"));  // node 8
    // data began as an empty book, so this entry can only come from the editor's save.
    EXPECT_EQ(data.entry(2023, 1), QStringLiteral("TRUE"));
}

TEST_F(PlanTest, RefusedNoLoadTickSendsTheFocusToOkWhichTakesTheTickBack)
{
    TestPlanEditor w(nullptr, {});
    w.show();
    w.activateWindow();
    // Qt reports a focus widget only while the application has an active window, so the focus
    // checks below depend on this wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    // The user picks "加感性负载" under the last "0%负载" and ticks it with the space bar.
    w.Tree1->expandItem(w.node(51));
    w.Tree1->scrollToItem(w.node(52));
    // The click lands in the middle of the row, away from the check box, so it selects the item
    // and leaves the ticking to the space bar.
    QTest::mouseClick(w.Tree1->viewport(), Qt::LeftButton, {}, w.Tree1->visualItemRect(w.node(52)).center());
    ASSERT_EQ(w.Tree1->currentItem(), w.node(52));
    ASSERT_TRUE(w.Tree1->hasFocus());
    QTest::keyClick(w.Tree1, Qt::Key_Space);
    // Stops the test here if no message came, since the next line reads the last one.
    ASSERT_FALSE(dialogs_.messages().empty());
    EXPECT_EQ(dialogs_.last()->text, QStringLiteral("空载下不允许加感性负载！"));
    EXPECT_EQ(QApplication::focusWidget(), static_cast<QWidget*>(w.NiceButton1[0]));
    EXPECT_EQ(w.node(52)->checkState(0), Qt::Unchecked);

    // The note and the three title strips, as the window shows them.
    EXPECT_EQ(w.findChild<QLabel*>(QStringLiteral("Label2"))->text(),
              QStringLiteral("说明：给主界面常规测试的五个显示方案个性化命名，优点是可以较清晰的知道不同显示界面的"
                             "主要功能，从而赋予其不同特性（其共性是：虽然有不同界面，但是其数据是完全一致的）！"));
    EXPECT_EQ(w.findChild<QLabel*>(QStringLiteral("Label3_0"))->text(), QStringLiteral("负载定义"));
    // The spaces are part of the caption and are compared exactly.
    EXPECT_EQ(w.findChild<QLabel*>(QStringLiteral("Label3_2"))->text(), QStringLiteral(" 负  载  核  算"));
    EXPECT_EQ(w.findChild<QLabel*>(QStringLiteral("Label3_13"))->text(),
              QStringLiteral(" 试  验  项  目  选  择"));
    // The rated load: caption, box and unit side by side.
    EXPECT_EQ(w.findChild<QLabel*>(QStringLiteral("Label1_5"))->text(), QStringLiteral("额定负载："));
    EXPECT_EQ(w.findChild<QLabel*>(QStringLiteral("Label1_5_unit"))->text(), QStringLiteral("kW"));
}
