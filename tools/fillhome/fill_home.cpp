/*
 * Builds a home of many records by having the program save one real record and multiplying it.
 * fill checks its options, prepares the home and insists on an empty table. save_first then runs a
 * main window long enough to save the record with the highest serial. The remaining rows are
 * copied from that row inside one transaction, with serial and date replaced, and their files are
 * linked only after the commit. The database is closed while the window runs and opened again for
 * the copying.
 */
#include "fillhome/fill_home.h"

#include "app/entry.h"
#include "link/meter_link.h"
#include "platform/app_state.h"
#include "platform/database.h"
#include "platform/dialogs.h"
#include "platform/home.h"
#include "platform/settings_store.h"
#include "records/record_files.h"
#include "records/record_session.h"
#include "shell/main_window.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace fillhome {

namespace {

// The columns that differ from record to record. The copying INSERT names them itself, so
// copied_columns must leave them out or they would appear twice.
const QStringList k_filled = {QStringLiteral("bianhao"), QStringLiteral("nian"),
                              QStringLiteral("yue"), QStringLiteral("ri")};

// The first record, saved by the program itself with the parameters a user
// types in a new record; the program's services are set up for the time of
// the save, and the program-wide state is reset afterwards.
bool save_first(const QString& home_dir, const QString& serial, QString* error)
{
    // The settings live in a temporary folder that goes away on return, so this run keeps its own
    // settings file.
    QTemporaryDir config;
    ScriptedDialogs dialogs;
    SettingsStore settings(config.filePath(QStringLiteral("settings.ini")));
    meter::MeterLink link({}, {nullptr, &settings, &dialogs});
    AppState& st = app();
    st.home = home_dir;
    st.dialogs = &dialogs;
    st.settings = &settings;
    meter::set_program_link(&link);
    bool ok = false;
    {
        // The window lives in this inner block so that it is destroyed while the link, settings
        // and dialogs are still registered; they are unhooked only below.
        MainWindow w;
        w.on_quit = [] {};
        install_subsystems(w);
        if (w.start_up(error)) {
            records::RecordSession& s = *w.records();
            // The position in the list is the parameter index, so the serial must stay second.
            const QStringList t = {"GF-50", serial, "400", "50", "2", "200", "柴油机", "电子",
                                   "同步机", "无刷", "0.8", "50.5", "20℃", "55%", "100kPa",
                                   "王五", "赵六"};
            for (int i = 0; i < t.size(); ++i)
                s.params.set_text(i, t[i]);
            dialogs.push(Answer::Cancel);  // no new test after the save
            s.lifecycle.isave_Click();
            // The save reports nothing directly; a cleared new_record flag is taken as success,
            // otherwise the first dialog message becomes the reason.
            ok = !app().new_record;
            if (!ok)
                *error = dialogs.messages().empty() ? QStringLiteral("the record was not saved")
                                                    : dialogs.messages().front();
        }
    }
    meter::set_program_link(nullptr);
    st.reset();
    return ok;
}

QStringList copied_columns(Database& db, QString* error)
{
    QSqlQuery q = db.query(QStringLiteral("PRAGMA table_info(fdj)"));
    QStringList cols;
    if (!q.exec()) {
        *error = q.lastError().text();
        return cols;
    }
    while (q.next())
        if (!k_filled.contains(q.value(1).toString()))
            cols << q.value(1).toString();
    return cols;
}

// A file system allows only so many names per file (ext4: 65,000).
constexpr int kLinksPerCopy = 50000;

// Gives record `to` the files of record `from`: hard links, or copies when
// copy is set.
bool link_files(const QString& home_dir, const QString& from, const QString& to, bool copy,
                QString* error)
{
    for (const char* p : records::kSaveOrder) {
        const QString src = records::record_file(home_dir, QLatin1String(p), from);
        const QString dst = records::record_file(home_dir, QLatin1String(p), to);
        if (copy) {
            // QFile::copy does not overwrite, and link() below also fails on an existing name, so
            // files already present stop the run.
            if (!QFile::copy(src, dst)) {
                *error = QStringLiteral("cannot copy %1 to %2").arg(src, dst);
                return false;
            }
            continue;
        }
        const QByteArray a = QFile::encodeName(src);
        const QByteArray b = QFile::encodeName(dst);
        if (::link(a.constData(), b.constData()) != 0) {
            *error = QStringLiteral("%1: %2").arg(QString::fromLocal8Bit(b), QString::fromLocal8Bit(std::strerror(errno)));
            return false;
        }
    }
    return true;
}

}  // namespace

// Pads to six digits: 1 gives GF000001. Text order matches age order up to 999999; a seventh digit
// would break it.
QString serial(int i) { return QStringLiteral("GF%1").arg(i, 6, 10, QLatin1Char('0')); }

bool fill(const Options& o, QString* error)
{
    QString dummy;
    // Lets the code below write *error without testing for null each time.
    if (!error)
        error = &dummy;
    if (o.records < 1 || o.per_day < 1) {
        *error = QStringLiteral("records and records per day must be at least 1");
        return false;
    }
    if (!home::prepare(o.home, home::factory_dir(), error))
        return false;
    Database db;
    if (!db.open(QDir(o.home).filePath(QStringLiteral("fdj97.mdb")), error))
        return false;
    {
        // The block destroys the query before db.close(), as Qt wants no live query on a
        // connection being closed.
        QSqlQuery n = db.query(QStringLiteral("SELECT count(*) FROM fdj"));
        if (!n.exec() || !n.next() || n.value(0).toInt() != 0) {
            *error = QStringLiteral("the home already holds records");
            return false;
        }
    }
    db.close();
    // The saved record is the newest one, so the loops below run from 1 to records - 1 and do
    // nothing when one record is asked for.
    const QString first = serial(o.records);
    if (!save_first(o.home, first, error))
        return false;
    if (!db.open(QDir(o.home).filePath(QStringLiteral("fdj97.mdb")), error))
        return false;
    const QStringList cols = copied_columns(db, error);
    if (cols.isEmpty())
        return false;

    const QDate newest = o.newest.isValid() ? o.newest : QDate::currentDate();
    // Integer division groups the days from the newest end. With 100 records and 20 per day, 81 to
    // 100 fall on the newest day, 80 is one day back and 1 is four days back (99 / 20).
    auto date_of = [&](int i) { return newest.addDays(-((o.records - i) / o.per_day)); };
    QSqlDatabase& sql = db.sql();
    if (!sql.transaction()) {
        *error = sql.lastError().text();
        return false;
    }
    QSqlQuery dated(sql);
    dated.prepare(QStringLiteral("UPDATE fdj SET nian = ?, yue = ?, ri = ? WHERE bianhao = ?"));
    const QDate d = date_of(o.records);
    for (const QVariant& v : {QVariant(d.toString(QStringLiteral("yyyy"))), QVariant(d.toString(QStringLiteral("MM"))),
                              QVariant(d.toString(QStringLiteral("dd"))), QVariant(first)})
        dated.addBindValue(v);
    bool ok = dated.exec();
    // Column names come from the table itself; every value is bound.
    QSqlQuery copy(sql);
    // Both %1 take the same column list, so names and selected values line up. Placeholders 0 to 3
    // are the new serial and date, 4 is the row copied from.
    copy.prepare(QStringLiteral("INSERT INTO fdj (%1, bianhao, nian, yue, ri) SELECT %1, ?, ?, ?, ? FROM fdj "
                                "WHERE bianhao = ?")
                     .arg(cols.join(QLatin1Char(','))));
    for (int i = 1; ok && i < o.records; ++i) {
        const QDate day = date_of(i);
        copy.bindValue(0, serial(i));
        copy.bindValue(1, day.toString(QStringLiteral("yyyy")));
        copy.bindValue(2, day.toString(QStringLiteral("MM")));
        copy.bindValue(3, day.toString(QStringLiteral("dd")));
        copy.bindValue(4, first);
        ok = copy.exec();
    }
    if (!ok || !sql.commit()) {
        *error = copy.lastError().text().isEmpty() ? sql.lastError().text() : copy.lastError().text();
        // Takes back the copied rows and the first record's new date together.
        sql.rollback();
        return false;
    }
    QString source = first;
    for (int i = 1; i < o.records; ++i) {
        // Record 50000 gets real copies and becomes the source for 50001 onwards, so one file
        // never has more than 50000 names.
        const bool copy = i % kLinksPerCopy == 0;
        if (!link_files(o.home, source, serial(i), copy, error))
            return false;
        if (copy)
            source = serial(i);
    }
    return true;
}

}  // namespace fillhome
