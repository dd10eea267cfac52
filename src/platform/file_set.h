#pragma once
// Replacing or removing several files of one folder that belong together
// (a record's six files, the factory layouts) so that a process killed at
// any instant leaves them all old or all new:
//  1. the new content of each file goes to ".~<name>.saving" (replace());
//  2. install() writes a journal ".~<token>.journal" naming the files, then
//     moves each old file aside to ".~<name>.old" and each staged one in;
//  3. the commit is the point of no return: either the journal is marked
//     committed (commit()), or the caller commits elsewhere, in a database
//     transaction that records the token (the record store does);
//  4. finish() removes the old copies and the journal.
// Before the commit roll_back() puts every old file back, and recover()
// does the same after a crash; after the commit recover() completes the
// clean-up. Every step is a rename or a removal inside the folder, so each
// is atomic and can be repeated. recover() also removes staging files and
// old copies that no journal owns.
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

namespace fileset {

enum class Step { Journal, MoveAside, MoveIn, Commit, Finish };
// Watches each step before it is taken (name: the file concerned, empty for
// the journal); returning false makes the step fail as if the disk had
// refused it. Tests inject failures with it, the crash test pauses.
using StepHook = std::function<bool(Step, const QString& name)>;

QString staging_name(const QString& name);  // ".~<name>.saving"
QString backup_name(const QString& name);   // ".~<name>.old"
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
    // written, complete, to the returned path before install().
    QString replace(const QString& name);
    // Adds the file `name` to be removed, if it exists at install().
    void remove(const QString& name);

    // Journal, then the moves. On failure everything is put back (false,
    // with the reason).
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
    bool done_ = false;  // committed-and-finished or rolled back
};

struct Recovered {
    int forward = 0;     // sets completed
    int back = 0;        // sets undone
    int strays = 0;      // work files no journal owned, removed
    QStringList problems;  // what could not be settled (left as it is)
};
// For a set committed by the caller: whether its token was committed; nullopt
// when that cannot be told now (the set then stays as it is).
using CommitProbe = std::function<std::optional<bool>(const QString& token)>;

// Settles every set of the folder that a crash left unfinished, then removes
// the work files no journal owns.
Recovered recover(const QString& dir, const CommitProbe& probe = {});

}  // namespace fileset
