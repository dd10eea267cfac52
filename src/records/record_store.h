#pragma once
// Storing one record: its row of table fdj and its six record files, as one
// transaction. The row is inserted or updated inside a database transaction
// (a row the database refuses, or an update that finds no row, ends the save
// before any file is written), a journal in "qx97" names the files, the
// files are written to staging names, the old files are moved aside and the
// new ones into place, and only then is the row committed, together with
// the journal's token in table commit_marks: that commit is the point of no
// return. Any failure before it undoes what was done, so a failed save
// leaves the earlier row and files as they were and can simply be repeated;
// after it the old copies are removed. A process killed at any instant
// leaves the journal, from which recover() (start-up, and before every save
// or delete) rolls the files back or forward to agree with the row. A delete
// works the same way with the files moved aside instead of replaced.
#include "records/gen_params.h"

#include "platform/file_set.h"

#include <QDate>
#include <QString>
#include <array>
#include <functional>
#include <optional>
#include <vector>

class Database;
class QSqlError;

namespace records {

struct RecordRow {
    std::array<QString, kStoredParams> boxes;  // Text2_0 .. Text2_16
    bool three_phase = true;
    QString serial() const { return boxes[kSerialBox]; }
};

// One record file: its prefix and how to write it, complete and synced, to a
// staging path; on failure *error says why (the store names the file).
struct RecordFileWriter {
    QString prefix;
    std::function<bool(const QString& path, QString* error)> write;
};

class RecordStore {
public:
    RecordStore(Database& db, QString home);

    // NoRow: an update found no row of its key (the record was deleted
    // meanwhile); nothing was written.
    enum class Outcome { Saved, Duplicate, NoRow, Failed };

    // The steps of a save or delete, in order. hook watches each before it
    // is taken (name: the prefix for Write, the file name for the moves);
    // returning false makes it fail as if the disk or the database had
    // refused it. Tests inject failures with it, the crash test pauses.
    enum class Step { Write, Row, Journal, MoveAside, MoveIn, Commit, Finish };
    std::function<bool(Step, const QString& name)> hook;

    // insert true: a new record; refused as Duplicate when its serial
    // number already has a row (letter case ignored). insert false: the row
    // whose bianhao equals key is updated; none matching is NoRow.
    // nian/yue/ri come from today and are written by the insert only.
    Outcome save(const RecordRow& row, bool insert, const QString& key,
                 const std::vector<RecordFileWriter>& files, const QDate& today,
                 QString* error);

    // The checks a save makes before it touches anything: the serial number
    // as a file name and the six number columns. false with the message.
    static bool validate(const RecordRow& row, QString* error);

    // Whether a row with this serial number exists; nullopt on a database
    // failure (with *error).
    std::optional<bool> exists(const QString& serial, QString* error);

    // Deletes the rows of this serial number and its record files, all or
    // nothing. A serial that cannot name a file has only its rows deleted.
    bool remove(const QString& serial, QString* error);

    // Settles the save or delete of "qx97" that a crash cut short, from its
    // journal; with none nothing is listed. false (with the reason) while
    // something could not be settled, and when a journal that could not be
    // read was set aside (saying so; later saves go on). A set settled with
    // a folder, link or pipe kept aside out of its way is settled: true,
    // and what was kept goes to *kept, to be told once.
    bool recover(QString* error, QStringList* kept = nullptr);
    // The same at start-up; a database of an earlier version also has the
    // folder swept once for the work files its versions left.
    bool recover_at_start(QString* error, QStringList* kept = nullptr);
    // What the recoveries of this store's saves and deletes kept aside out
    // of an earlier set's way (that set then settled, the save or delete
    // gone on), taken once: the caller tells the user.
    QStringList take_kept();

private:
    bool step(Step s, const QString& name = {}) const { return !hook || hook(s, name); }
    void watch(fileset::Replacement& set) const;
    bool recover(fileset::Sweep sweep, QString* error, QStringList* kept);
    // false with *error; *no_row when an update matched nothing.
    bool write_row(const RecordRow& row, bool insert, const QString& key, const QDate& today,
                   QString* error, bool* no_row);
    QString database_failure(const QSqlError& e) const;
    bool mark(const QString& token, QString* error);
    std::optional<bool> committed(const QString& token);
    bool commit(fileset::Replacement& set, QString* error);
    Database& db_;
    QString home_;
    QStringList kept_;  // see take_kept()
};

}  // namespace records
