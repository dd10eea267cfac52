#pragma once
// The steps that put a file set's folder back in order, shared by a set's
// own roll-back and by the recovery after a crash: a set's old files back or
// its new ones in, its work files gone. Inside the file set only.
#include "platform/durable_file.h"

#include <QDir>
#include <QString>
#include <QStringList>
#include <vector>

namespace fileset::settle {

using durable::Kind;
inline Kind kind(const QString& p) { return durable::kind_of(p); }
// Anything at all under the name, a link that leads nowhere included.
inline bool present(const QString& p) { return kind(p) != Kind::None; }

// POSIX rename replaces the target in one step.
bool move_over(const QString& from, const QString& to);

// One file of a set as its journal names it.
struct JournalEntry {
    QString name;
    bool replace = true;
    bool had_old = false;
};

// Each of these adds to notes (when given) what it kept aside or could not.
bool keep_aside(const QDir& d, const QString& name, const QString& base, QStringList* notes);
bool clear(const QDir& d, const QString& name, const QString& base, QStringList* notes);
bool remove_staged(const QDir& d, const QString& name, QStringList* notes);
bool undo(const QDir& d, const std::vector<JournalEntry>& entries, QStringList* notes);
bool complete(const QDir& d, const std::vector<JournalEntry>& entries, QStringList* notes);

}  // namespace fileset::settle
