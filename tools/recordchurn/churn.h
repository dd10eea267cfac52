#pragma once
// The record store under fire: a run of saves, updates and deletes of a few
// records in a home (the crash test's child, which is killed at random or
// at a chosen step), and the check that follows a restart: every record's
// row and its six files tell the same version, and no staging file is left.
#include <QString>
#include <QStringList>
#include <cstdint>

namespace churn {

struct Options {
    QString home;
    std::uint32_t seed = 1;
    int ops = 1000;         // operations before the run ends by itself
    int serials = 6;        // records S01, S02, ... in play
    int filler_rows = 400;  // curve rows in the data book: how large a record is
    int pause_us = 0;       // a random pause of up to this before every step
    int die_at = 0;         // > 0: the process kills itself at that step (1-based)
    // One line on stdout per operation ("op update S02") and per step
    // ("step MoveIn wpS02.vts").
    bool report_steps = false;
};

// The serial numbers in play.
QString serial(int i);  // "S01", ...

// Runs the operations; prints "ready" once the database is open and the
// store has recovered. Returns the exit code.
int run(const Options& o);

struct Check {
    int records = 0;      // serials with a row
    int agreeing = 0;     // records whose row and six files tell one version
    int disagreeing = 0;  // a row without all its files, files without a row,
                          // or a file of another version than its row
    int leftovers = 0;    // any other file in "qx97" after recovery (staging files,
                          // old copies, journals, temporary files)
    QStringList details;  // one line per fault
    bool ok() const { return disagreeing == 0 && leftovers == 0 && details.isEmpty(); }
};

// What the program's start-up would find: opens the database, lets the
// store recover, then compares each serial's row with its files.
Check check(const QString& home, int serials = 6);

}  // namespace churn
