#pragma once
// Storing one record: its row of table fdj and its six record files, as one
// transaction. The files are written to staging names first, the row is
// inserted or updated inside a database transaction, the files are moved
// into place and only then is the row committed; any failure undoes what was
// done, so a failed save leaves neither a row nor files behind (an earlier
// version of the files stays as it was) and can simply be repeated.
#include "records/gen_params.h"

#include <QDate>
#include <QString>
#include <array>
#include <functional>
#include <optional>
#include <vector>

class Database;

namespace records {

struct RecordRow {
    std::array<QString, kStoredParams> boxes;  // Text2_0 .. Text2_16
    bool three_phase = true;
    QString serial() const { return boxes[kSerialBox]; }
};

// One record file: its prefix and how to write it to a path (atomically).
struct RecordFileWriter {
    QString prefix;
    std::function<bool(const QString& path, QString* error)> write;
};

class RecordStore {
public:
    RecordStore(Database& db, QString home);

    enum class Outcome { Saved, Duplicate, Failed };

    // insert true: a new record; refused as Duplicate when its serial
    // number already has a row (letter case ignored). insert false: the row
    // whose bianhao equals key is updated (none matching is not an error).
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

private:
    bool write_row(const RecordRow& row, bool insert, const QString& key, const QDate& today,
                   QString* error);
    Database& db_;
    QString home_;
};

}  // namespace records
