#pragma once
// The program folder ("home"): database, templates, layouts, record files.
#include <QString>
#include <QStringList>

namespace home {

// --home DIR if given (non-empty), else $GENTEST_HOME, else
// $XDG_DATA_HOME/gentest (~/.local/share/gentest).
QString resolve(const QString& from_args);

// The factory files installed beside the program (<bin>/factory).
QString factory_dir();

// Makes sure dir exists and is writable; on a missing or empty folder copies
// the factory files into it. Copies go to a temporary folder beside the home
// first and are moved into place at the end, so a failure leaves nothing
// half-written. Returns false with a message naming the folder on failure.
bool prepare(const QString& dir, const QString& factory, QString* error);

// Whether a user-typed text may be used as (part of) a file name: not empty,
// no path separator, no "..", no NUL or other control character.
bool is_safe_name(const QString& name);

// dir joined with name, name checked as above; empty when unsafe.
QString file_in(const QString& dir, const QString& name);

}  // namespace home
