#pragma once
// Everything the main window keeps of the record it holds: the generator
// parameters, the six record workbooks, the store of rows and files and the
// life cycle. The main window owns one and reaches it through records().
#include "records/gen_params.h"
#include "records/record_books.h"
#include "records/record_lifecycle.h"
#include "records/record_loader.h"
#include "records/record_store.h"

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <QString>
#include <memory>

class Database;

namespace records {

class RecordSession {
public:
    RecordSession(Database& db, const QString& home_dir);
    ~RecordSession();

    // The load step's part: the design books, "save.vts" and the report
    // title in print_book. false with the reason (details: load()'s).
    bool start_up(const QString& report_title, QString* error, QString* details = nullptr);

    const QString home;
    GenParams params;
    RecordBooks books;
    RecordStore store;
    RecordLifecycle lifecycle;
    RecordLoader loader;
    // The record browser's current record (current_key): the key of the
    // record node it highlights, which "详细", "删除" and the export act on;
    // each load of the browser makes it the newest record's.
    QString browser_key;
    // The record browser RecordBrowserWindow while it is loaded. It is a window of its
    // own (no owner); the session deletes it when the main window goes.
    QPointer<QWidget> browser;
    // The binding to the window's controls, if any; it goes first, before
    // the parts it refers to.
    std::unique_ptr<QObject> binding;
};

}  // namespace records
