#pragma once
// Number, date and time texts as the program shows and stores them.
//
// Number patterns are the classic picture patterns: '0' a digit that is
// always shown, '#' a digit shown only when significant, '.' the decimal
// point, ',' between integer digits a thousands separator, '%' multiplies by
// 100; any other character (or one after '\' or inside double quotes) is
// copied as it stands, so "##0.0V" gives "230.0V" and "000: " gives "007: ".
// Halves round away from zero on the value's decimal digits (2.675 gives
// 2.68); a negative value that rounds to zero prints without a sign.
#include <QDateTime>
#include <QString>

#include <optional>

namespace fmt {

QString number(double value, const QString& pattern);

// "hh:mm:ss", "YYYY-MM-DD" and the compact stamp "YYMMDDhhmmss".
QString time_hms(const QTime& t);
QString date_ymd(const QDate& d);
QString stamp(const QDateTime& dt);

// A 32-bit float as decimal text with at most 7 significant digits, trailing
// zeros dropped, exponent form ("1.234568E+07", "1E-05") for magnitudes from
// 1e7 up and below 1e-4: the text the meter link and the parameter fields use.
QString single_text(float value);

// The leading numeric part of a text, as the fields are read: blanks are
// ignored, "5abc" gives 5, "-2.5e1x" gives -25, "" or "abc" gives 0.
double leading_number(const QString& text);

// A number typed into a box: the one reading of every number box of the
// program (the meter parameters and their set buttons, the generator
// parameters on leaving the box, at 确定 and at 保存, the plan's rated
// load, the inspection's interval, a collection's period, and the spin
// boxes through NumberSpinBox), so that a text is taken, or refused, the
// same way wherever it is read:
// - the whole text is the number, blanks around it allowed: "380V" and
//   "5abc" are refused, not read as 380 and 5;
// - full-width digits, signs, point, exponent and blanks ("１２３", as a
//   Chinese input method types them) are read as their ASCII forms: they
//   can mean nothing else;
// - a comma is refused with its own reason, never guessed: "1,5" is one
//   and a half to a decimal comma's reader and 15 to a thousands
//   separator's, and either guess sends a wrong number;
// - a number that a 32-bit float (what the meter and the record keep)
//   cannot carry as itself is refused: beyond its range ("1e39"), or not 0
//   and so small that it would become 0 or a denormal ("1e-50").
// A refusal's reason quotes the text as typed; the box's caption goes
// before it ("额定电压“1e39”超出数值范围…").
struct TypedFloat {
    enum class Outcome { Number, NotANumber, DecimalComma, OutOfRange };
    Outcome outcome = Outcome::NotANumber;
    double value = 0;  // the number as typed (not rounded to a float) when accepted
    QString reason;    // when refused: "“abc”不是有效的数字", "“1e39”超出数值范围（…）"
    bool ok() const { return outcome == Outcome::Number; }
};
TypedFloat typed_float(const QString& text);

// Whether a 32-bit float carries v as itself: finite, within its range,
// and 0 or no smaller than its smallest normal number. For a value a box
// computes from what was typed (a band typed in per cent and sent as a
// fraction); the reason typed_float gives for a v it refuses.
bool float_carries(double v);
QString float_refusal(const QString& text, double v);

// The text with its full-width forms (U+FF01 to U+FF5E, the ideographic
// blank) as ASCII: what a box shows once its number is taken.
QString ascii_forms(const QString& text);

// A count typed into a box (a start number, rows per page), read as
// typed_float reads a number (full-width forms as ASCII, a comma refused
// with its own outcome): the whole text, blanks around it allowed, is a
// whole number of 1 or more. A number that is no such count ("0", "-5",
// "1.5") is told apart from a text that is no number ("abc", "", "nan",
// "7x"), so that a box can say what it wants. A whole number too large for the box ("1e20",
// and "1e400" as infinity) comes back as it is, for the caller to refuse as
// out of range.
struct TypedCount {
    enum class Outcome { Count, NotANumber, NotWhole, DecimalComma };
    Outcome outcome = Outcome::NotANumber;
    double value = 0;  // the count, when it is one
    bool ok() const { return outcome == Outcome::Count; }
};
TypedCount typed_count(const QString& text);

// A count kept as a number in a book cell, in whole units within 0 to most.
// Clamped before it becomes an int: a damaged cell may hold any number, and
// only a value within the int's range may be converted.
int stored_count(double stored, int most);

}  // namespace fmt
