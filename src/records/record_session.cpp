/*
 * Ties the record's parts together by shared references and loads the design books at start-up.
 */
#include "records/record_session.h"

namespace records {

RecordSession::RecordSession(Database& db, const QString& home_dir)
    : home(home_dir), store(db, home_dir), lifecycle(params, books, store, home_dir),
      loader(db, home_dir, params, books, lifecycle)
{
}

RecordSession::~RecordSession()
{
    // Runs before any member is destroyed; a browser already gone reads as null.
    delete browser.data();
}

bool RecordSession::start_up(const QString& report_title, QString* error, QString* details)
{
    if (!books.load_design(home, error, details))
        return false;
    // A failed load leaves the title unset.
    books.set_report_title(report_title);
    books.tran_book.set_active_sheet(1);
    return true;
}

}  // namespace records
