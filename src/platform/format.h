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

// A number typed into a box whose value the program keeps as a 32-bit
// float (a meter parameter, a rated value, the plan's rated load). A text
// without a number, and a number a float cannot hold, are refused with the
// reason, so a typo never becomes 0 and 1e39 never becomes inf.
enum class NumberSpan {
    Whole,    // the whole text is the number, blanks around it allowed: "380V" is refused
    Leading,  // its leading number, as leading_number reads it: "380V" is 380
};
struct TypedFloat {
    enum class Outcome { Number, NotANumber, OutOfRange };
    Outcome outcome = Outcome::NotANumber;
    double value = 0;  // the number as typed (not rounded to a float) when accepted
    QString reason;    // when refused: "“abc”不是有效的数字", "“1e39”超出数值范围（…）"
    bool ok() const { return outcome == Outcome::Number; }
};
TypedFloat typed_float(const QString& text, NumberSpan span);

// A count typed into a box (a start number, rows per page): the whole text,
// blanks around it allowed, is a whole number of 1 or more. Full-width
// characters (the Chinese input method types "１２") are read as their
// ASCII forms. A number that is no such count ("0", "-5", "1.5") is told
// apart from a text that is no number ("abc", "", "nan", "7x"), so that a
// box can say what it wants. A whole number too large for the box ("1e20",
// and "1e400" as infinity) comes back as it is, for the caller to refuse as
// out of range.
struct TypedCount {
    enum class Outcome { Count, NotANumber, NotWhole };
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
