/*
 * Feeds evaluate_alarms twelve cell texts and ten limits, and checks the alarm rows and the
 * displays (leds) it returns. The limits are upper and lower pairs; the four voltage cells share
 * one pair and the four current cells another. The two flags switch the rows and the blinking
 * separately, while the displays are filled in either way. The last test takes its limits from a
 * new home's database instead of the fixed table.
 */
#include "realtime/alarms.h"
#include "platform/database.h"
#include "shell/sys_settings.h"
#include "support/fixtures.h"

#include <gtest/gtest.h>

using namespace realtime;

namespace {

// Nominal texts inside every limit below.
std::array<QString, 12> nominal()
{
    return {"230.00", "230.00", "230.00", "230.00", "10.00", "10.00",
            "10.00",  "10.00",  "5.000",  "1.000",  "0.850", "50.00"};
}
// Uup Udn Iup Idn Pup Pdn PFup PFdn Fup Fdn
const std::array<float, 10> k_limits{250, 200, 20, 0, 100, 0, 0.9f, 0.5f, 50.1f, 49.9f};

}  // namespace

TEST(Alarms, NominalRaisesNothingAndScalesTheDisplays)
{
    auto out = evaluate_alarms(nominal(), k_limits, true, true, "2026-01-01 10:00:00");
    EXPECT_TRUE(out.rows.empty());
    EXPECT_EQ(out.leds[0].prefix, "");
    EXPECT_EQ(out.leds[8].prefix, "K");  // power: "K" for up to 1000
    EXPECT_EQ(out.leds[10].prefix, "");
    EXPECT_FALSE(out.leds[0].blink);
}

TEST(Alarms, EqualToTheDecimalLimitIsNoViolation)
{
    auto t = nominal();
    // As floats, 0.9 is stored slightly low and 49.9 slightly high, so comparing the raw values
    // would raise a row for both cells. The limit has to count as the decimal it was entered as.
    t[10] = "0.900";  // PF upper 0.9
    t[11] = "49.90";  // F lower 49.9
    auto out = evaluate_alarms(t, k_limits, true, true, "s");
    EXPECT_TRUE(out.rows.empty());
    t[11] = "50.10";  // F upper 50.1, stored as 50.099998
    EXPECT_TRUE(evaluate_alarms(t, k_limits, true, true, "s").rows.empty());
    t[11] = "50.11";
    auto o2 = evaluate_alarms(t, k_limits, true, true, "s");
    ASSERT_EQ(o2.rows.size(), 1u);
    EXPECT_EQ(o2.rows[0].message, "频率超上限！");
    // The row shows the short decimal, not the stored 50.099998.
    EXPECT_EQ(o2.rows[0].limit_text, "50.1");
}

TEST(Alarms, RowsCarryStampCellTextAndLimit)
{
    auto t = nominal();
    t[0] = "260.50";
    // A lower limit of 0 is still in force, unlike an upper limit of 0, which switches its check
    // off.
    t[5] = "-1.000";  // below a lower limit of 0
    auto out = evaluate_alarms(t, k_limits, true, true, "2026-01-01 10:00:00");
    ASSERT_EQ(out.rows.size(), 2u);
    EXPECT_EQ(out.rows[0].stamp, "2026-01-01 10:00:00");
    EXPECT_EQ(out.rows[0].message, "A相电压超上限！");
    EXPECT_EQ(out.rows[0].cell_text, "260.50");
    EXPECT_EQ(out.rows[0].limit_text, "250");
    EXPECT_EQ(out.rows[1].message, "B相电流超下限！");
    EXPECT_EQ(out.rows[1].limit_text, "0");
    EXPECT_TRUE(out.leds[0].blink);
    EXPECT_TRUE(out.leds[5].blink);
    EXPECT_FALSE(out.leds[1].blink);
    // Flashing off: violated but not blinking.
    auto quiet = evaluate_alarms(t, k_limits, true, false, "s");
    EXPECT_TRUE(quiet.leds[0].violated);
    EXPECT_FALSE(quiet.leds[0].blink);
    // Alarms off: no rows, displays still updated.
    auto off = evaluate_alarms(t, k_limits, false, true, "s");
    EXPECT_TRUE(off.rows.empty());
    EXPECT_DOUBLE_EQ(off.leds[0].value, 260.5);
}

TEST(Alarms, ZeroUpperSwitchesOffCrossedPairsGiveTwoRowsEmptyIsZero)
{
    auto lim = k_limits;
    // With this upper limit at 0 even 99999.00 raises nothing; the lower limit of 200 stays but is
    // not crossed.
    lim[0] = 0;
    auto t = nominal();
    t[0] = "99999.00";
    EXPECT_TRUE(evaluate_alarms(t, lim, true, true, "s").rows.empty());
    lim = k_limits;
    lim[2] = 5;
    lim[3] = 15;  // lower above upper
    auto out = evaluate_alarms(nominal(), lim, true, true, "s");
    // Each of the four current cells reads 10.00, above 5 and below 15, so each gives an upper row
    // and then a lower one: 4 x 2 = 8.
    ASSERT_EQ(out.rows.size(), 8u);
    EXPECT_EQ(out.rows[0].message, "A相电流超上限！");
    EXPECT_EQ(out.rows[1].message, "A相电流超下限！");
    t = nominal();
    // An empty cell is not skipped: it counts as 0, which is under 49.9.
    t[11] = "";
    out = evaluate_alarms(t, k_limits, true, true, "s");
    ASSERT_EQ(out.rows.size(), 1u);
    EXPECT_EQ(out.rows[0].message, "频率超下限！");
}

TEST(Alarms, PrefixScales)
{
    struct C { int idx; const char* text; double value; const char* prefix; };
    // The size without its sign decides the scale, and only above 1000: 1000.00 stays as it is,
    // 1000.01 becomes 1.00001 K and -1500.00 becomes -1.5 K. Cells 8 and 9 start at K, so 1500.000
    // there becomes 1.5 M. Cell 11 keeps 5000 without a prefix.
    const C cases[] = {
        {0, "1000.00", 1000, ""}, {0, "1000.01", 1.00001, "K"}, {4, "-1500.00", -1.5, "K"},
        {0, "2000000.00", 2, "M"}, {8, "999.900", 999.9, "K"}, {8, "1500.000", 1.5, "M"},
        {9, "-5.000", -5, "K"}, {11, "5000.00", 5000, ""},
    };
    for (const C& c : cases) {
        auto t = nominal();
        t[static_cast<std::size_t>(c.idx)] = c.text;
        auto out = evaluate_alarms(t, k_limits, false, false, "s");
        EXPECT_NEAR(out.leds[static_cast<std::size_t>(c.idx)].value, c.value, 1e-9) << c.text;
        EXPECT_EQ(out.leds[static_cast<std::size_t>(c.idx)].prefix, c.prefix) << c.text;
    }
}

class FactoryLimits : public HomeTest {};

// A new home's limits against a 380 V / 50 Hz set: quiet in normal running,
// each phase voltage alarms once it leaves its band.
TEST_F(FactoryLimits, FitTheQuantitiesEachCheckCompares)
{
    Database db;
    QString error;
    ASSERT_TRUE(db.open(path("fdj97.mdb"), &error)) << qPrintable(error);
    SysRow row;
    ASSERT_TRUE(sys_settings::read(db, &row, &error)) << qPrintable(error);
    // The voltages are per phase, 380 / √3 or about 219.4 V, so limits meant for the 380 V between
    // lines would raise rows here.
    const std::array<QString, 12> running{"219.40", "220.10", "218.90", "219.47", "150.00", "151.00",
                                          "149.50", "150.17", "91.200", "68.400", "0.800", "50.02"};
    EXPECT_TRUE(evaluate_alarms(running, row.limits, true, false, "s").rows.empty());
    struct C { std::size_t idx; const char* text; const char* message; };
    const C cases[] = {{0, "190.00", "A相电压超下限！"}, {1, "250.00", "B相电压超上限！"},
                       {3, "195.00", "Σ相电压超下限！"}, {11, "53.00", "频率超上限！"}};
    for (const C& c : cases) {
        // Each case starts again from the quiet readings, so the one changed cell must account for
        // the only row.
        auto t = running;
        t[c.idx] = c.text;
        const auto out = evaluate_alarms(t, row.limits, true, false, "s");
        ASSERT_EQ(out.rows.size(), 1u) << c.text;
        EXPECT_EQ(out.rows[0].message, c.message);
    }
}
