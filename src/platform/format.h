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

// A count kept as a number in a book cell, in whole units within 0 to most.
// Clamped before it becomes an int: a damaged cell may hold any number, and
// only a value within the int's range may be converted.
int stored_count(double stored, int most);

}  // namespace fmt
