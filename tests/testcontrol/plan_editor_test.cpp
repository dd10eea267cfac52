// The plan editor as the administrator meets it: its buttons, its boxes and
// what "确定" leaves in save.vts.
#include "support/typing.h"
#include "support/box_check.h"
#include "support/fixtures.h"
#include "testcontrol/test_plan.h"
#include "testcontrol/test_plan_editor.h"
#include "widgets/chart_probe.h"

#include <QCheckBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QtTest/QTest>
#include <gtest/gtest.h>

using namespace testcontrol;

namespace {

class PlanEditorTest : public HomeTest {
protected:
    QString save_vts() const { return path(QStringLiteral("save.vts")); }
    // The plan block of save.vts replaced by f's.
    void store(const PlanForm& f)
    {
        Workbook save;
        ASSERT_TRUE(save.load(save_vts()));
        write_plan(save, f);
        ASSERT_TRUE(save.save(save_vts()));
    }
    static std::vector<QString> block(const Workbook& b)
    {
        std::vector<QString> cells;
        for (int r = 2001; r <= 2024; ++r)
            for (int c = 1; c <= 6; ++c) cells.push_back(b.entry(r, c));
        return cells;
    }
    Workbook saved() const
    {
        Workbook b;
        EXPECT_TRUE(b.load(save_vts()));
        return b;
    }
    static void type_into(QLineEdit* box, const char* text)
    {
        testing_support::type_into(box, QString::fromUtf8(text));
    }
};

}  // namespace

// "重新核算" with no rated load unticks every box, and only the levels that
// had a box ticked show 0; the others keep what they showed, and so does
// the plan that "确定" stores.
TEST_F(PlanEditorTest, ZeroRatedLoadRewritesOnlyTheLevelsWhoseBoxesWereTicked)
{
    PlanForm f;
    f.ratings[0] = 50;
    f.ratings[1] = 30;
    f.ratings[2] = 20;
    f.rated_text = QStringLiteral("125");
    const QStringList stored{"20", "5", "", "100", "7"};  // levels 1 and 4 tick nothing
    for (int k = 0; k < kLevels; ++k) f.actual_caption[k] = QStringLiteral("实际值:") + stored[k];
    store(f);

    TestPlanEditor w(nullptr, {});
    w.show();
    EXPECT_TRUE(w.Check1[2]->isChecked());
    EXPECT_TRUE(w.Check1[72]->isChecked());
    type_into(w.Text1[5], "0");
    w.NiceButton1[1]->click();
    ASSERT_EQ(dialogs_.shown().size(), 1u);
    expect_box(dialogs_.shown()[0], {"请填写额定负载！"}, "rated load");
    EXPECT_EQ(dialogs_.shown()[0].icon, Icon::None);
    for (int i = 0; i < kLevels * kOutputs; ++i) EXPECT_FALSE(w.Check1[i]->isChecked()) << i;
    const QStringList shown{"0", "5", "", "0", "7"};
    for (int k = 0; k < kLevels; ++k)
        EXPECT_EQ(w.Label4[2 * k + 1]->text(), QStringLiteral("实际值:") + shown[k]) << k;
    EXPECT_EQ(w.Label4[0]->text(), QStringLiteral("定值为:31.25"));  // set values kept

    w.NiceButton1[0]->click();
    const Workbook b = saved();
    for (int k = 0; k < kLevels; ++k) EXPECT_EQ(b.entry(2002 + k, 1), shown[k]) << k;
    EXPECT_EQ(b.entry(2007, 1), QStringLiteral("0"));
}

// Each row: a rated load a float cannot hold. "重新核算" and "确定" refuse
// it naming the field, the window and save.vts stay as they were; one
// stored so by an older save opens with nothing rebuilt from it.
TEST_F(PlanEditorTest, ARatedLoadAFloatCannotHoldIsRefusedAndChangesNothing)
{
    PlanForm f;
    f.ratings[0] = 50;
    f.ratings[1] = 30;
    f.ratings[2] = 20;
    f.rated_text = QStringLiteral("125");
    for (int k = 0; k < kLevels; ++k) f.actual_caption[k] = QStringLiteral("实际值:20");
    store(f);
    auto bytes = [this] {
        QFile file(save_vts());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    const QByteArray before = bytes();
    const QString range = QStringLiteral("超出数值范围（绝对值不能大于3.402823E+38）");
    const QString small = QStringLiteral("超出数值范围（不为 0 时绝对值不能小于1.175494E-38）");
    const QString no_number = QStringLiteral("不是有效的数字");
    const QString comma = QStringLiteral("不是有效的数字（小数点请用“.”，数字中不能有逗号）");

    TestPlanEditor w(nullptr, {});
    w.show();
    ASSERT_EQ(w.Label4[0]->text(), QStringLiteral("定值为:31.25"));
    // The rated load box reads its text as every number box does.
    const std::pair<const char*, QString> refused[] = {
        {"1e400", range}, {"1e39", range},         {"-4e38", range}, {"1e-50", small},
        {"1e400kW", no_number}, {"100kW", no_number}, {"1,5", comma},
    };
    for (const auto& [typed, why] : refused) {
        type_into(w.Text1[5], typed);
        const QString named = QStringLiteral("额定负载“%1”").arg(QString::fromUtf8(typed)) + why;
        dialogs_.clear();
        w.NiceButton1[1]->click();
        EXPECT_EQ(dialogs_.messages(), std::vector<QString>{named + QStringLiteral("，请重新填写！")}) << typed;
        EXPECT_EQ(w.Label4[0]->text(), QStringLiteral("定值为:31.25")) << typed;
        EXPECT_EQ(w.Label4[1]->text(), QStringLiteral("实际值:20")) << typed;
        EXPECT_TRUE(w.Check1[2]->isChecked()) << typed;
        dialogs_.clear();
        w.NiceButton1[0]->click();
        EXPECT_EQ(dialogs_.messages(), std::vector<QString>{named + QStringLiteral("，方案未保存！")}) << typed;
        EXPECT_TRUE(w.isVisible()) << typed;
        EXPECT_EQ(bytes(), before) << typed;
        for (QLabel* l : w.Label4) {
            EXPECT_FALSE(l->text().contains(QStringLiteral("inf"))) << typed;
            EXPECT_FALSE(l->text().contains(QStringLiteral("nan"))) << typed;
        }
    }
    // A number a float holds is taken as before, in full-width digits too.
    type_into(w.Text1[5], "１００");
    dialogs_.clear();
    w.NiceButton1[1]->click();
    EXPECT_TRUE(dialogs_.messages().empty());
    EXPECT_EQ(w.Label4[0]->text(), QStringLiteral("定值为:25"));

    f.rated_text = QStringLiteral("1e400");
    store(f);
    TestPlanEditor again(nullptr, {});
    again.show();
    EXPECT_EQ(again.Text1[5]->text(), QStringLiteral("1e400"));
    EXPECT_EQ(again.Label4[0]->text(), QStringLiteral("定值为："));
    for (int i = 0; i < kLevels * kOutputs; ++i) EXPECT_FALSE(again.Check1[i]->isChecked()) << i;
}

// Opening the plan and pressing "确定" changes no stored value: a rating the
// boxes could not hold as it is comes back as it was; one the user edits is
// stored as typed.
TEST_F(PlanEditorTest, AnUntouchedOpenAndSaveKeepsEveryStoredValue)
{
    PlanForm f;
    f.ratings[23] = 7.125;
    f.ratings[0] = 0.0001234;
    f.ratings[1] = 123456.5;  // beyond what the box can show
    f.ratings[2] = 1.0 / 3.0;
    f.rated_text = QStringLiteral("20");
    f.actual_caption[0] = QStringLiteral("实际值:7.125");  // output 23 alone
    f.names = {"方案一", "方案二", "方案三", "方案四", "方案五"};
    app().scheme_names = {"方案一", "方案二", "方案三", "方案四", "方案五"};
    f.ticks[6] = f.ticks[8] = f.ticks[56] = true;
    store(f);
    const std::vector<QString> before = block(saved());
    EXPECT_EQ(before[std::size_t((2024 - 2001) * 6 + 5)], QStringLiteral("7.125"));

    {
        TestPlanEditor w(nullptr, {});
        w.show();
        EXPECT_EQ(w.PVNumeric1[23]->text(), QStringLiteral("7.125"));
        EXPECT_TRUE(w.Check1[23]->isChecked());
        w.NiceButton1[0]->click();
    }
    EXPECT_EQ(block(saved()), before);

    // An edit by the user is what changes a rating, read as every number
    // box reads its text (full-width digits as digits), within the box's
    // range: a key that would leave no such number is not taken, and a box
    // left with none keeps its rating (no negative one).
    TestPlanEditor w(nullptr, {});
    w.show();
    struct Edit {
        int box;
        const char* typed;
        const char* stored;
    };
    const Edit edits[] = {{0, "2.5", "2.5"}, {3, "１２．７５", "12.75"}, {4, "　８０", "80"}, {5, "－３", "0"},
                          {6, "１，５", "15"}};
    for (const Edit& e : edits) {
        w.PVNumeric1[e.box]->setFocus();
        testing_support::type_into(w.PVNumeric1[e.box], QString::fromUtf8(e.typed));
        QTest::keyClick(w.PVNumeric1[e.box], Qt::Key_Tab);
    }
    w.NiceButton1[0]->click();
    const Workbook b = saved();
    for (const Edit& e : edits) EXPECT_EQ(b.text(2001 + e.box, 6), e.stored) << e.typed;
    EXPECT_EQ(b.text(2002, 6), QStringLiteral("123456.5"));
    EXPECT_EQ(b.text(2024, 6), QStringLiteral("7.125"));
}

// Without a readable save.vts there is no plan to store into: "确定" says so
// and writes nothing, and the window stays open with its edits.
TEST_F(PlanEditorTest, WithoutAReadableSaveVtsOkRefusesTheSave)
{
    struct Row {
        const char* what;
        std::function<void(const QString&)> spoil;
        const char* box;
    };
    const Row rows[] = {
        {"missing", [](const QString& p) { QFile::remove(p); }, "模板文件 save.vts 不存在，方案未保存！"},
        {"damaged",
         [](const QString& p) {
             QFile f(p);
             ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
             f.write("not a workbook\n");
         },
         "模板文件 save.vts 无法读取，方案未保存！"},
    };
    for (const Row& r : rows) {
        r.spoil(save_vts());
        QFile before_file(save_vts());
        const QByteArray before = before_file.open(QIODevice::ReadOnly) ? before_file.readAll() : QByteArray();
        const QStringList names = app().scheme_names;
        Workbook data;
        data.set_text(2001, 1, "kept");
        int saved = 0;
        dialogs_.clear();
        TestPlanEditor w(&data, [&] { ++saved; });
        w.show();
        w.Text1[0]->setText(QStringLiteral("新名"));
        w.NiceButton1[0]->click();
        ASSERT_EQ(dialogs_.shown().size(), 1u) << r.what;
        expect_box(dialogs_.shown()[0], {r.box}, r.what);
        EXPECT_TRUE(w.isVisible()) << r.what;
        EXPECT_EQ(saved, 0) << r.what;
        EXPECT_EQ(app().scheme_names, names) << r.what;
        EXPECT_EQ(data.text(2001, 1), QStringLiteral("kept")) << r.what;
        QFile after_file(save_vts());
        const QByteArray after = after_file.open(QIODevice::ReadOnly) ? after_file.readAll() : QByteArray();
        EXPECT_EQ(after, before) << r.what;
        EXPECT_EQ(QFile::exists(save_vts()), std::string(r.what) != "missing") << r.what;
    }
}

// The load matrix: the output numbers in front of each level's two rows, and
// its boxes lined up under the rating boxes, edge to edge.
TEST_F(PlanEditorTest, TheMatrixLinesUpWithTheRatingsAndNamesItsOutputs)
{
    TestPlanEditor w(nullptr, {});
    w.resize(1100, 900);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    chart_probe::save_shot(w.grab().toImage(), QStringLiteral("plan_editor"));

    const auto in_window = [&](const QWidget* c) { return QRect(c->mapTo(&w, QPoint(0, 0)), c->size()); };
    const auto square_centre = [&](QCheckBox* cb) {
        QStyleOptionButton opt;
        opt.initFrom(cb);
        return in_window(cb).left() + cb->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &opt, cb).center().x();
    };
    // Where rating cell m - 1 ends and cell m begins: between the box of
    // output 0(m-1) and the caption "0m：".
    const auto boundary = [&](int m) {
        const QLabel* caption = nullptr;
        for (QLabel* l : w.findChildren<QLabel*>())
            if (l->text() == QStringLiteral("0%1：").arg(m)) caption = l;
        EXPECT_NE(caption, nullptr) << m;
        return caption ? (in_window(w.PVNumeric1[m - 1]).right() + in_window(caption).left()) / 2.0 : 0.0;
    };
    const int headers[kLevels] = {3, 5, 6, 7, 8};
    for (int k = 0; k < kLevels; ++k) {
        // Twelve boxes a row, evenly spaced, three of them to two rating
        // cells: boxes 1, 4, 7 and 10 stand on the cell boundaries.
        for (int j = 0; j < kOutputs; ++j) {
            QCheckBox* cb = w.Check1[24 * k + j];
            EXPECT_EQ(cb->toolTip(), QStringLiteral("%1%2").arg(j / 8).arg(j % 8));
            if (j % 12 == 0) continue;
            const double step = (square_centre(w.Check1[24 * k + 11]) - square_centre(w.Check1[24 * k])) / 11.0;
            EXPECT_NEAR(square_centre(cb) - square_centre(w.Check1[24 * k + j - 1]), step, 1.5)
                << "level " << k << " output " << j;
            if (j % 12 % 3 == 1)
                EXPECT_NEAR(square_centre(cb), boundary(j % 12 / 3 * 2 + 1), 1.5) << "level " << k << " output " << j;
        }
        const auto* header = w.findChild<QLabel*>(QStringLiteral("Label3_%1").arg(headers[k]));
        ASSERT_NE(header, nullptr) << k;
        EXPECT_EQ(header->text(), QStringLiteral("00～13\n14～27")) << k;
        const QRect h = in_window(header), row1 = in_window(w.Check1[24 * k]), row2 = in_window(w.Check1[24 * k + 12]);
        EXPECT_LT(h.right(), row1.left()) << k;
        EXPECT_LE(h.top(), row1.center().y()) << k;
        EXPECT_GE(h.bottom(), row2.center().y()) << k;
        EXPECT_LT(row1.bottom(), row2.top()) << k;
    }
}
