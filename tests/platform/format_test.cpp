/*
 * Pins how numbers, dates and times are written as text, and how typed text is read back into
 * numbers. The number patterns run as one test per table row, while other tests loop over small
 * tables and print the input of a failing row. The readers differ in strictness: the
 * leading-number one keeps what it can from the front of a text, while the float and count ones
 * judge the whole text and give an outcome.
 */
#include "platform/format.h"

#include <cstdlib>
#include <cmath>
#include <gtest/gtest.h>

namespace {

// In a pattern, 0 forces a digit, so 7 under "000: " gives "007: ", and # shows a digit only where
// there is one. The decimal point stays even with nothing behind it: 2 under "0.###" gives "2.".
// The whole part is not cut to the pattern's width, so 1234 under "000: " gives "1234: ".
struct NumberCase {
    const char* pattern;
    double value;
    const char* text;
};

class NumberPattern : public ::testing::TestWithParam<NumberCase> {};

TEST_P(NumberPattern, FormatsAsShown)
{
    const NumberCase& c = GetParam();
    // The rows demand rounding half away from zero on the decimal digits, not on the stored binary
    // value: the double 2.675 lies slightly below 2.675, yet must give 2.68. A result that rounds
    // to zero loses its minus sign, so -0.004 gives 0.00.
    EXPECT_EQ(fmt::number(c.value, QString::fromUtf8(c.pattern)).toStdString(), c.text)
        << c.pattern << " " << c.value;
}

// Each pattern: positive, negative, half, zero, and a negative that rounds to zero.
const NumberCase k_cases[] = {
    {"######0.00", 12.344, "12.34"},     {"######0.00", -12.344, "-12.34"},
    {"######0.00", 2.675, "2.68"},       {"######0.00", -2.675, "-2.68"},
    {"######0.00", 0, "0.00"},           {"######0.00", -0.004, "0.00"},
    {"######0.00", 1234567.891, "1234567.89"},
    {"######0.000", 0.4, "0.400"},       {"######0.000", -50.1234, "-50.123"},
    {"######0.000", 0.0005, "0.001"},    {"######0.000", 0, "0.000"},
    {"######0.000", -0.0004, "0.000"},
    {"#####0.00", 380, "380.00"},        {"#####0.00", -1.005, "-1.01"},
    {"#####0.00", 0.125, "0.13"},        {"#####0.00", 0, "0.00"},
    {"#####0.00", -0.001, "0.00"},
    {"##0.0V", 230.04, "230.0V"},        {"##0.0V", -5.21, "-5.2V"},
    {"##0.0V", 230.05, "230.1V"},        {"##0.0V", 0, "0.0V"},
    {"##0.0V", -0.04, "0.0V"},
    {"0.0", 49.98, "50.0"},              {"0.0", -3.14, "-3.1"},
    {"0.0", 0.25, "0.3"},                {"0.0", -0.25, "-0.3"},
    {"0.0", 0, "0.0"},                   {"0.0", -0.04, "0.0"},
    {"000: ", 7, "007: "},               {"000: ", -7, "-007: "},
    {"000: ", 7.5, "008: "},             {"000: ", 0, "000: "},
    {"000: ", -0.4, "000: "},            {"000: ", 1234, "1234: "},
    {"0", 2.5, "3"},                     {"0", -2.5, "-3"},
    {"0", 0.49, "0"},                    {"0", -0.49, "0"},
    {"0.00%", 0.1234, "12.34%"},         {"0.00%", -0.00001, "0.00%"},
    {"#,##0", 1234567, "1,234,567"},     {"#,##0", -999.5, "-1,000"},
    {"0.###", 1.5, "1.5"},               {"0.###", 2, "2."},
    {"0.###", 1.23456, "1.235"},         {"######0.###", 380, "380."},
    {"######0.###", 0.0004, "0."},       {"######0.###", -49.9996, "-50."},
    {"\"U=\"0.0", 1.25, "U=1.3"},
};

// A test name cannot hold the marks found in the patterns, so each case is named by its zero-based
// place in the table.
INSTANTIATE_TEST_SUITE_P(Patterns, NumberPattern, ::testing::ValuesIn(k_cases),
                         [](const auto& info) { return "case" + std::to_string(info.index); });

TEST(Format, DatesAndTimes)
{
    const QDateTime dt(QDate(2009, 12, 31), QTime(23, 59, 58));
    EXPECT_EQ(fmt::time_hms(dt.time()), "23:59:58");
    EXPECT_EQ(fmt::date_ymd(dt.date()), "2009-12-31");
    // The stamp has a two-digit year and no separators: 09 12 31, then 23 59 58.
    EXPECT_EQ(fmt::stamp(dt), "091231235958");
    EXPECT_EQ(fmt::time_hms(QTime(7, 5, 3)), "07:05:03");
    EXPECT_EQ(fmt::date_ymd(QDate(2026, 1, 2)), "2026-01-02");
}

TEST(Format, SingleHasAtMostSevenSignificantDigits)
{
    // The rows mark where the form changes. 9999999 still fits in seven digits and stays plain,
    // while 12345678 needs eight and becomes 1.234568E+07. On the small side 0.0001 is plain and
    // 0.00001 turns into 1E-05.
    const std::pair<float, const char*> cases[] = {
        {380.0f, "380"},           {50.0f, "50"},          {0.1f, "0.1"},
        {1.0f / 3.0f, "0.3333333"}, {-2.5f, "-2.5"},       {0.0f, "0"},
        {12345678.0f, "1.234568E+07"}, {1e-5f, "1E-05"},   {9999999.0f, "9999999"},
        {0.0001f, "0.0001"},       {-0.9f, "-0.9"},
    };
    for (auto [v, text] : cases)
        EXPECT_EQ(fmt::single_text(v).toStdString(), text) << v;
}

TEST(Format, LeadingNumericPart)
{
    // Reading stops at the first character that cannot continue the number: "1.2.3" gives 1.2, and
    // "3e" gives 3 because an exponent without digits is dropped. Blanks are skipped even between
    // digits, so "1 2" gives 12. Without a number at the front the result is 0.
    const std::pair<const char*, double> cases[] = {
        {"5abc", 5},  {"", 0},      {"abc", 0},   {" 12.5x", 12.5}, {"-2.5e1x", -25},
        {"380V", 380}, {"1 2", 12}, {".5", 0.5},  {"-", 0},         {"3e", 3},
        {"+7", 7},    {"50Hz", 50}, {"额定", 0},  {"230.01", 230.01}, {"-0.50", -0.5},
        {"10.090", 10.09}, {"5.", 5}, {"-.5", -0.5}, {"1.2.3", 1.2}, {"--1", 0}, {"7-", 7},
    };
    for (auto [text, v] : cases)
        EXPECT_DOUBLE_EQ(fmt::leading_number(QString::fromUtf8(text)), v) << text;
    // Plain decimals read to the same double as the C library reads them.
    for (const char* text : {"230.01", "0.926", "2300.13", "-8388.607", "0.1", "99999999.999", "1234567890123"})
        EXPECT_EQ(fmt::leading_number(QString::fromLatin1(text)), std::strtod(text, nullptr)) << text;
}

// Each row: a typed text, as every number box reads it.
TEST(Format, TypedFloatsRefuseWhatIsNoNumberAndWhatAFloatCannotCarry)
{
    using O = fmt::TypedFloat::Outcome;
    struct Row {
        const char* text;
        O outcome;
        double value;  // when accepted
    };
    // The form of the whole text is judged before its size: 1e400 is out of range, but 1e400kW is
    // no number at all. D also marks an exponent, so 1D3 is 1000. Unlike the leading-number
    // reader, a blank between digits is refused here.
    const Row rows[] = {
        {"5.00", O::Number, 5},
        {" 220 ", O::Number, 220},
        {"-2.5e1", O::Number, -25},
        {"1D3", O::Number, 1000},
        {".5", O::Number, 0.5},
        {"3.4e38", O::Number, 3.4e38},
        {"0", O::Number, 0},
        {"-0.0", O::Number, 0},
        {"1.2e-38", O::Number, 1.2e-38},  // a float's smallest normal numbers
        {"１２３", O::Number, 123},  // the input method's full width
        {"　－１．５　", O::Number, -1.5},
        {"１ｅ３", O::Number, 1000},
        {"380V", O::NotANumber, 0},
        {"3e", O::NotANumber, 0},
        {"1 2", O::NotANumber, 0},
        {"１２３x", O::NotANumber, 0},
        {"abc", O::NotANumber, 0},
        {"", O::NotANumber, 0},
        {"  ", O::NotANumber, 0},
        {"-", O::NotANumber, 0},
        {"inf", O::NotANumber, 0},
        {"nan", O::NotANumber, 0},
        {"额定", O::NotANumber, 0},
        {"1,5", O::DecimalComma, 0},
        {"1,000", O::DecimalComma, 0},
        {"１，５", O::DecimalComma, 0},
        {"1e39", O::OutOfRange, 0},
        {"-3.5e38", O::OutOfRange, 0},
        {"1e400", O::OutOfRange, 0},
        {"1e-50", O::OutOfRange, 0},   // a float holds it as 0
        {"-1e-40", O::OutOfRange, 0},  // a denormal, its digits lost
        {"1e-400", O::OutOfRange, 0},
        {"1e400kW", O::NotANumber, 0},
    };
    for (const Row& r : rows) {
        const fmt::TypedFloat t = fmt::typed_float(QString::fromUtf8(r.text));
        EXPECT_EQ(t.outcome, r.outcome) << r.text;
        EXPECT_EQ(t.ok(), r.outcome == O::Number) << r.text;
        if (r.outcome == O::Number) {
            EXPECT_DOUBLE_EQ(t.value, r.value) << r.text;
            EXPECT_TRUE(t.reason.isEmpty()) << r.text;
        } else {
            // A refusal quotes the text as it was typed, with its full-width characters and outer
            // blanks unchanged.
            EXPECT_TRUE(t.reason.startsWith(QStringLiteral("“%1”").arg(QString::fromUtf8(r.text)))) << r.text;
        }
    }
    EXPECT_EQ(fmt::typed_float("abc").reason, "“abc”不是有效的数字");
    EXPECT_EQ(fmt::typed_float("1,5").reason, "“1,5”不是有效的数字（小数点请用“.”，数字中不能有逗号）");
    // The two range messages name different limits: the largest float for a value too big, the
    // smallest normal float for one too close to zero.
    EXPECT_EQ(fmt::typed_float("1e39").reason, "“1e39”超出数值范围（绝对值不能大于3.402823E+38）");
    EXPECT_EQ(fmt::typed_float("1e-50").reason, "“1e-50”超出数值范围（不为 0 时绝对值不能小于1.175494E-38）");
    // Only the character forms change; the blanks at both ends remain, as plain spaces.
    EXPECT_EQ(fmt::ascii_forms("　１２．５　"), " 12.5 ");
}

// A count typed into a box: a whole number of 1 or more, the digits of the
// Chinese input method's full width read as digits; a number that is no
// such count is told apart from a text that is no number.
TEST(Format, TypedCountsAreWholeNumbersOfOneOrMore)
{
    using O = fmt::TypedCount::Outcome;
    // Whole is judged by value and not by spelling, so "12.0" counts as 12. The value is a double,
    // which lets 1e20 through although no 64-bit integer could hold it.
    const std::pair<const char*, double> counts[] = {
        {"1", 1}, {" 12 ", 12}, {"１２", 12}, {"　１２　", 12}, {"12.0", 12}, {"+3", 3}, {"1e20", 1e20},
    };
    for (auto [text, v] : counts) {
        const fmt::TypedCount n = fmt::typed_count(QString::fromUtf8(text));
        ASSERT_EQ(n.outcome, O::Count) << text;
        EXPECT_DOUBLE_EQ(n.value, v) << text;
    }
    // Too large for any box, for the caller to refuse as out of range.
    EXPECT_EQ(fmt::typed_count("1e400").outcome, O::Count);
    EXPECT_TRUE(std::isinf(fmt::typed_count("1e400").value));
    // Numbers beyond a double's range still count as numbers: -1e400 is below zero and 1e-400 lies
    // between 0 and 1, so both are NotWhole.
    for (const char* number : {"0", "+0", "-5", "0.5", "1.5", "-１", "-1e400", "1e-400"})
        EXPECT_EQ(fmt::typed_count(QString::fromUtf8(number)).outcome, O::NotWhole) << number;
    for (const char* typo : {"", "  ", "abc", "nan", "inf", "7x", "1 2", "１２x", "-", "."})
        EXPECT_EQ(fmt::typed_count(QString::fromUtf8(typo)).outcome, O::NotANumber) << typo;
    // A comma has its own outcome, so 1,000 is read neither as a thousand nor as one.
    for (const char* comma : {"1,5", "1,000", "１，２"})
        EXPECT_EQ(fmt::typed_count(QString::fromUtf8(comma)).outcome, O::DecimalComma) << comma;
}

}  // namespace
