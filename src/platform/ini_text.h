#pragma once
// The text of the settings file, in the INI form of Qt's QSettings, so that
// a file written by either stays readable by the other. The program reads
// and writes it itself: QSettings writes through a buffered QSaveFile that
// can put an emptied file in place of the old one on a full disk.
//
// Only the program's own values are read and changed, each a text under a
// "group/key" name of plain letters, digits and '_'; whatever else the file
// holds (other groups, comments, values of other kinds) is kept as it is.
#include <QByteArray>
#include <QMap>
#include <QString>
#include <optional>

namespace ini {

// The value of "group/key" as QSettings would give it as a text; nothing
// when the file has no such key. Of a key written twice, the last counts.
std::optional<QString> value(const QByteArray& text, const QString& name);

// The text with the given values ("group/key" -> value) put in: a key the
// file has keeps its place, a new one goes at the end of its group, a new
// group at the end of the text.
QByteArray with_values(const QByteArray& text, const QMap<QString, QString>& values);

// The value as it is written after "key=".
QByteArray escaped(const QString& value);

}  // namespace ini
