#pragma once
// Loading a stored record back into the main window (load_record): its parameters
// from the row of table fdj, its steady-state book, alarm log, real-time
// log and data book from the record files; then the real-time chart, the
// six sudden-load curves and the transient result cells are rebuilt and the
// performance report refilled.
//
// All four files are read into books of their own first; the record in
// the main window is replaced only when every one of them was read, so a
// missing or damaged file leaves the current record as it was.
#include "records/gen_params.h"
#include "records/record_books.h"
#include "records/record_lifecycle.h"

#include <QString>

class Database;

namespace records {

class RecordLoader {
public:
    RecordLoader(Database& db, QString home, GenParams& params, RecordBooks& books,
                 RecordLifecycle& lifecycle);

    enum class Outcome { Cancelled, Refused, NotFound, Failed, Loaded };

    // The whole load with its confirmation and messages.
    Outcome load_record(const QString& serial);

    // The rows of the real-time log as chart points (a log of one row is
    // not plotted).
    static std::vector<RtRow> rt_points(const Workbook& rt_log, int ticks);

private:
    struct Stored {
        std::array<QString, kStoredParams> boxes;
        Workbook steady, alarm, rt, data;
    };
    bool read_files(const QString& serial, Stored& s, QString* error);
    void install(Stored& s);

    Database& db_;
    QString home_;
    GenParams& params_;
    RecordBooks& books_;
    RecordLifecycle& life_;
};

}  // namespace records
