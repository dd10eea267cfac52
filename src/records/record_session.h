#pragma once
// Everything the main window keeps of the record it holds: the generator
// parameters, the six record workbooks, the store of rows and files and the
// life cycle. The main window owns one and reaches it through records().
#include "records/gen_params.h"
#include "records/record_books.h"
#include "records/record_lifecycle.h"
#include "records/record_store.h"

#include <QObject>
#include <QString>
#include <memory>

class Database;

namespace records {

class RecordSession {
public:
    RecordSession(Database& db, const QString& home_dir);

    // The load step's part: the design books, "save.vts" and the report
    // title in print_book. false with the reason.
    bool start_up(const QString& report_title, QString* error);

    const QString home;
    GenParams params;
    RecordBooks books;
    RecordStore store;
    RecordLifecycle lifecycle;
    // The binding to the window's controls, if any; it goes first, before
    // the parts it refers to.
    std::unique_ptr<QObject> binding;
};

}  // namespace records
