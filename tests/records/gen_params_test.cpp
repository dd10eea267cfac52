/*
 * Tests the generator parameters as texts held by box index, with no window: the design texts, the
 * reset for a new record, which texts pass the check, and what leaving a box does. The rated
 * voltage and frequency also live as numbers in the shared app(), which the fixture resets around
 * each test. Setting a text leaves those numbers alone; focus_left is the step that carries a text
 * into them.
 */
#include "platform/app_state.h"
#include "records/gen_params.h"

#include <gtest/gtest.h>

using namespace records;

class GenParamsTest : public ::testing::Test {
protected:
    void SetUp() override { app().reset(); }
    void TearDown() override { app().reset(); }
    GenParams p;
};

TEST_F(GenParamsTest, DesignTextsAndTheNewRecordReset)
{
    EXPECT_EQ(p.text(0), "0");
    EXPECT_EQ(p.text(2), "380");
    EXPECT_EQ(p.text(17), "50");
    EXPECT_EQ(p.text(18), "0");
    EXPECT_EQ(param_fields()[1].max_length, 15);
    EXPECT_EQ(param_fields()[6].max_length, 12);

    // Each box gets a text of its own first, so an x12 after the reset marks a box it left alone.
    for (int i = 0; i < kParamCount; ++i)
        p.set_text(i, QString("x%1").arg(i));
    app().rated_voltage = 230;
    app().rated_frequency = 60;
    app().freq_f2 = 61.5f;
    p.reset_for_new_record();
    const QStringList want = {"0", "0", "230", "60", "1", "1", "", "", "", "",
                              "1", "61.5", "x12", "x13", "x14", "x15", "x16", "x17", "0"};
    for (int i = 0; i < kParamCount; ++i)
        EXPECT_EQ(p.text(i), want[i]) << i;
    EXPECT_TRUE(p.check());
}

TEST_F(GenParamsTest, TheParameterCheck)
{
    struct Case { int box; QString text; bool passes; };
    // A serial of blanks passes while an empty one fails, full-width digits count as digits, and
    // 1e-50 fails because a float cannot hold it.
    const std::vector<Case> cases = {
        {1, "   ", true}, {2, "380V", false}, {4, "-1", true}, {0, "", true},
        {2, "３８０", true}, {4, "1,5", false}, {5, "1e-50", false},
        {6, "", true},    {1, "", false},    {10, "0.0", false}, {10, "V1", false},
        {3, "", false},   {11, "0", false},  {5, "abc", false}, {2, " 1e3", true},
    };
    for (const Case& c : cases) {
        GenParams q;
        q.set_text(c.box, c.text);
        EXPECT_EQ(q.check(), c.passes) << c.box << " " << qPrintable(c.text);
    }
}

TEST_F(GenParamsTest, SerialMirrorAndRatedValuesOnLeavingABox)
{
    std::vector<int> changed;
    p.on_change = [&](int i) { changed.push_back(i); };
    for (const char* t : {"A", "A1", "A12"})
        p.set_text(18, t);
    EXPECT_EQ(p.text(1), "A12");
    // Each set of box 18 reports 18 and then its mirror 1; the mirror must not set off box 18
    // again.
    EXPECT_EQ(changed, (std::vector<int>{18, 1, 18, 1, 18, 1}));
    p.set_text(1, "B7");
    EXPECT_EQ(p.text(18), "B7");

    p.set_text(2, "４００");
    p.set_text(3, "");
    EXPECT_EQ(app().rated_voltage, 380.0f);  // only leaving the box takes it
    EXPECT_EQ(p.focus_left(2), "");
    EXPECT_EQ(app().rated_voltage, 400.0f);
    EXPECT_EQ(p.text(2), "400");
    // A text that is no number is not taken, and the box shows what holds.
    const float f = app().rated_frequency;
    EXPECT_EQ(p.focus_left(3), QStringLiteral("额定频率“”不是有效的数字，额定频率仍为 %1。").arg(number_text(f)));
    EXPECT_EQ(app().rated_frequency, f);
    EXPECT_EQ(p.text(3), number_text(f));
    // Left for another window, the box keeps what the user is typing.
    p.set_text(4, "1,5");
    EXPECT_FALSE(p.focus_left(4, false).isEmpty());
    EXPECT_EQ(p.text(4), "1,5");
    EXPECT_EQ(p.number_problem(), "电压倍率“1,5”不是有效的数字（小数点请用“.”，数字中不能有逗号）");
    EXPECT_EQ(p.focus_left(4), "电压倍率“1,5”不是有效的数字（小数点请用“.”，数字中不能有逗号），电压倍率仍为 1。");
    EXPECT_EQ(p.text(4), "1");
    EXPECT_TRUE(p.check());
}
