#pragma once
// Replacing or removing several files of one folder that belong together
// (a record's six files, the factory layouts) so that a process killed at
// any instant leaves them all old or all new:
//  1. begin() writes the folder's journal ".~files.journal" naming every
//     file of the set, before any of them is written: whatever a kill
//     leaves is named there;
//  2. the new content of each file goes to ".~<name>.saving" (replace());
//  3. install() moves each old file aside to ".~<name>.old" and each staged
//     one in;
//  4. the commit is the point of no return: either the journal is marked
//     committed (commit()), or the caller commits elsewhere, in a database
//     transaction that records the token (the record store does);
//  5. finish() removes the old copies and the journal.
// Before the commit roll_back() puts every old file back, and recover()
// does the same after a crash; after the commit recover() completes the
// clean-up. Every step is a rename or a removal inside the folder, so each
// is atomic and can be repeated.
//
// A set deals in regular files only: begin() refuses a set when a folder,
// link, pipe or device stands under the name of one of its files or work
// files. What recovery meets there (left by hand, or moved aside by an
// earlier version) is neither removed nor written over but renamed to
// "<name>.kept-<time>" and named once, so that it settles the set and no
// journal stays behind to stop every later set.
//
// A folder holds one set at a time, so recovery looks at one journal: with
// none there is nothing to do and nothing is listed, however many files the
// folder holds. Only the start-up sweep lists a folder, where that is cheap.
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace fileset {

enum class Step { Journal, MoveAside, MoveIn, Commit, Finish };
// Watches each step before it is taken (name: the file concerned, empty for
// the journal); returning false makes the step fail as if the disk had
// refused it. Tests inject failures with it, the crash test pauses.
using StepHook = std::function<bool(Step, const QString& name)>;

QString staging_name(const QString& name);  // ".~<name>.saving"
QString backup_name(const QString& name);   // ".~<name>.old"
QString journal_name();                     // ".~files.journal"
// Whether a file name is one of the work files above or a journal.
bool is_work_file(const QString& name);

class Replacement {
public:
    enum class CommitBy { Journal, Caller };
    explicit Replacement(QString dir, CommitBy by = CommitBy::Journal);
    // A set that was installed but neither committed nor finished is rolled
    // back: an early return leaves the old files.
    ~Replacement();
    Replacement(const Replacement&) = delete;
    Replacement& operator=(const Replacement&) = delete;

    const QString& token() const { return token_; }
    const QString& dir() const { return dir_; }

    // Adds the file `name` (no path) with new content; the content is to be
    // written, complete, to the returned path after begin() and before
    // install().
    QString replace(const QString& name);
    // Adds the file `name` to be removed, if it exists.
    void remove(const QString& name);

    // The journal naming every file added, before any is written. false
    // (with the reason) when it cannot be written, when an earlier set of
    // the folder is still unsettled, or when something that is not a regular
    // file stands under one of the set's names (nothing is written then).
    bool begin(QString* error);
    // The moves (begin() first if it was not called). On failure everything
    // is put back (false, with the reason).
    bool install(QString* error);
    // CommitBy::Journal: the journal says committed. false: nothing is
    // committed and the set is rolled back.
    bool commit(QString* error);
    // After the commit (this set's or the caller's): the old copies and the
    // journal go. Best effort: what stays is recover()'s.
    void finish();
    // Before the commit: the old files back, the new ones and the journal gone.
    void roll_back();

    StepHook hook;

private:
    struct Entry {
        QString name;
        bool replace = true;
        bool had_old = false;
    };
    bool step(Step s, const QString& name) const { return !hook || hook(s, name); }
    QString path(const QString& name) const;
    bool write_journal(bool committed, QString* error);

    QString dir_;
    CommitBy by_;
    QString token_;
    std::vector<Entry> entries_;
    bool journal_written_ = false;
    bool begun_ = false;
    bool done_ = false;  // committed-and-finished or rolled back
};

struct Recovered {
    int forward = 0;     // sets completed
    int back = 0;        // sets undone
    int strays = 0;      // work files no journal owned, removed (sweep only)
    // What could not be settled (left as it is), with what was kept aside
    // on the way to it.
    QStringList problems;
    // What stood in a set's way and was kept aside under another name, the
    // set then settled: told once, and nothing stops a later set.
    QStringList kept;
    // Journals that could not be read, moved aside: each entry is
    // {the journal's path, the name it was kept under}.
    std::vector<std::pair<QString, QString>> set_aside;
};
// For a set committed by the caller: whether its token was committed; nullopt
// when that cannot be told now (the set then stays as it is).
using CommitProbe = std::function<std::optional<bool>(const QString& token)>;

enum class Sweep {
    No,   // the journal only: nothing is listed
    Yes,  // also lists the folder: journals of earlier versions, work files
          // no journal owns, and the temporaries an interrupted QSaveFile of
          // an earlier version left ("Layout5.lay.AbC123")
};
// Settles the set of the folder that a crash left unfinished. A journal that
// cannot be read tells nothing of what it did: the files around it are left
// as they are, and the journal is kept under another name so that later sets
// of the folder can go on (listed in set_aside, for the user to be told).
Recovered recover(const QString& dir, const CommitProbe& probe = {}, Sweep sweep = Sweep::No);

}  // namespace fileset
