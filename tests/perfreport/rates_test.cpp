/*
 * Checks the report's percentage figures against values worked out by hand. The first tests call
 * the formulas directly, and the last goes through `regulation_rate`, which picks a formula by
 * kind and reads its inputs from a report row.
 */
#include "perfreport/rates.h"
#include "platform/app_state.h"

#include <gtest/gtest.h>

using namespace perfreport;

TEST(Rates, VoltageRegulation)
{
    struct Case { const char *a, *b, *c; bool single; float rated; const char* want; };
    const Case cases[] = {
        {"410", "405", "395", false, 400, "0.83"},
        {"410", "405", "395", true, 400, "2.50"},
        {"", "405", "395", false, 0, ""},  // empty phase A
        {"396", "", "", false, 400, "67.00"},
        {"220", "220", "220", false, 0, "0.00"},  // a rated 0 is computed as 220
        {"231.1", "231.1", "231.1", false, 230.1f, "0.43"},
    };
    for (const Case& t : cases)
        EXPECT_EQ(voltage_rate(t.a, t.b, t.c, t.single, t.rated), QString::fromUtf8(t.want)) << t.a;
}

TEST(Rates, FrequencyRegulation)
{
    struct Case { const char *f, *full; float rated; const char* want; };
    const Case cases[] = {
        {"50.5", "", 50, "1.00"},
        {"49.0", "50.0", 60, "1.67"},
        {"50.5", "", 0, "1.00"},  // a rated 0 is computed as 50
        {"", "50", 0, ""},
    };
    for (const Case& t : cases)
        EXPECT_EQ(frequency_rate(t.f, t.full, t.rated), QString::fromUtf8(t.want)) << t.f;
}

TEST(Rates, Fluctuation)
{
    // The spread over the sum: (12 - 11) / (11 + 12) gives 4.35.
    EXPECT_EQ(fluctuation_rate(11, 12), "4.35");
    EXPECT_EQ(fluctuation_rate(12, 11), "0");
    EXPECT_EQ(fluctuation_rate(5, 5), "0");
    EXPECT_EQ(fluctuation_rate(0, 7.5f), "100.00");
    EXPECT_EQ(fluctuation_rate(-3, 3), kNoRate);  // low + high = 0: no division by zero
}

TEST(Rates, ReportRowKinds)
{
    // `app()` is shared by the tests, so the ratings are reset before and after.
    app().reset();
    Workbook rep;
    rep.set_text(18, 3, "410");
    rep.set_text(18, 4, "405");
    rep.set_text(18, 5, "395");
    rep.set_text(18, 10, "49.0");
    app().rated_voltage = 400;
    app().rated_frequency = 60;
    EXPECT_EQ(regulation_rate(1, rep, 18, 0, false, ""), "0.83");
    EXPECT_EQ(regulation_rate(2, rep, 18, 0, false, "50.0"), "1.67");
    EXPECT_EQ(regulation_rate(3, rep, 18, 0, false, ""), "");
    app().reset();
}
