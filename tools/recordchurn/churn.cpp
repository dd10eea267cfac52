/*
 * Drives a record store through random saves, updates and deletes, and afterwards judges what a
 * home contains. run stamps each save with a version that goes into the database row and into the
 * first cell of every file; check reads both sides back and compares them. Both open the database
 * at the same path and let the store recover before anything else. The serial numbers come from
 * one function, so check looks for the same records run wrote, provided both get the same count.
 */
#include "recordchurn/churn.h"

#include "workbook/workbook.h"
#include "platform/database.h"
#include "records/record_files.h"
#include "records/record_store.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSqlQuery>

#include <csignal>
#include <cstdio>
#include <unistd.h>

using records::RecordStore;

namespace churn {

namespace {

const char* step_name(RecordStore::Step s)
{
    switch (s) {
    case RecordStore::Step::Write: return "Write";
    case RecordStore::Step::Row: return "Row";
    case RecordStore::Step::Journal: return "Journal";
    case RecordStore::Step::MoveAside: return "MoveAside";
    case RecordStore::Step::MoveIn: return "MoveIn";
    case RecordStore::Step::Commit: return "Commit";
    case RecordStore::Step::Finish: return "Finish";
    }
    return "?";
}

// Only the version in box 0 and the serial in box 1 vary; the other boxes are constant, so the
// version alone tells two saves of a record apart.
records::RecordRow row_of(const QString& serial, const QString& version)
{
    records::RecordRow r;
    r.boxes = {version, serial, "400", "50", "2", "100", "柴油机", "电子", "同步", "无刷",
               "0.8", "50.5", "25", "60%", "101kPa", "张三", "李四"};
    return r;
}

// Each file carries the version in its first cell; the data book also
// carries curve rows, so that a record weighs what a tested one does.
std::vector<records::RecordFileWriter> writers_of(const QString& version, int filler_rows)
{
    std::vector<records::RecordFileWriter> out;
    for (const char* p : records::kSaveOrder) {
        const QString prefix = QString::fromLatin1(p);
        // Captures by copy, because the writer is called after this loop and function have ended
        // and their locals are gone.
        out.push_back({prefix, [=](const QString& path, QString* error) {
                           Workbook b;
                           b.set_text(1, 1, 1, version);
                           if (prefix == QLatin1String("wp"))
                               for (int r = 0; r < filler_rows; ++r)
                                   for (int c = 1; c <= 8; ++c)
                                       b.set_number(1, 51 + r, c, r * 0.01 + c);
                           return b.save(path, error);
                       }});
    }
    return out;
}

bool open_store(const QString& home, Database& db, QString* error)
{
    return db.open(QDir(home).filePath(QLatin1String(Database::file_name)), error);
}

}  // namespace

// Takes a zero-based index and pads to at least two digits: 0 gives S01, 99 gives S100.
QString serial(int i) { return QStringLiteral("S%1").arg(i + 1, 2, 10, QLatin1Char('0')); }

int run(const Options& o)
{
    Database db;
    QString error;
    if (!open_store(o.home, db, &error)) {
        std::fprintf(stderr, "recordchurn: %s\n", qPrintable(error));
        return 3;
    }
    RecordStore store(db, o.home);
    if (!store.recover(&error)) {
        std::fprintf(stderr, "recordchurn: %s\n", qPrintable(error));
        return 3;
    }
    std::printf("ready\n");
    // Stdout is fully buffered on a pipe and SIGKILL discards the buffer, so each line a parent
    // waits for is flushed at once.
    std::fflush(stdout);

    QRandomGenerator rng(o.seed);
    int steps = 0;
    // Installed after recover, so steps counts only the steps of the operations below and die_at
    // is independent of what recovery had to do.
    store.hook = [&](RecordStore::Step s, const QString& name) {
        ++steps;
        if (o.report_steps) {
            std::printf("step %s %s\n", step_name(s), qPrintable(name));
            std::fflush(stdout);
        }
        if (o.pause_us > 0)
            ::usleep(rng.bounded(o.pause_us));
        // Comes after the report, so the last line printed names the step at which the process
        // died. SIGKILL can't be caught: no destructor runs and the database is not closed.
        if (o.die_at > 0 && steps == o.die_at)
            std::raise(SIGKILL);
        return true;
    };
    for (int op = 0; op < o.ops; ++op) {
        const QString ser = serial(int(rng.bounded(quint32(o.serials))));
        const QString version = QStringLiteral("v%1.%2").arg(o.seed).arg(op);
        const std::optional<bool> has = store.exists(ser, &error);
        bool ok = has.has_value();
        // Testing ok first keeps an empty optional from being read. A record that exists is
        // deleted three times in ten. The pauses draw from the same generator, so a seed repeats a
        // run only with the same pause setting and the same starting home.
        const bool remove = ok && *has && rng.bounded(10) < 3;
        if (ok && o.report_steps) {
            std::printf("op %s %s\n", remove ? "delete" : *has ? "update" : "insert", qPrintable(ser));
            std::fflush(stdout);
        }
        if (remove) {
            ok = store.remove(ser, &error);
        } else if (ok) {
            ok = store.save(row_of(ser, version), !*has, ser, writers_of(version, o.filler_rows),
                            QDate::currentDate(), &error)
                 == RecordStore::Outcome::Saved;
        }
        if (!ok) {
            std::fprintf(stderr, "recordchurn: %s\n", qPrintable(error));
            return 4;
        }
    }
    return 0;
}

Check check(const QString& home, int serials)
{
    Check out;
    Database db;
    QString error;
    if (!open_store(home, db, &error)) {
        out.details << error;
        return out;
    }
    RecordStore store(db, home);
    // A failed recovery is noted but the comparison still runs, so the details also show what
    // state the records are in.
    if (!store.recover(&error))
        out.details << error;
    for (int i = 0; i < serials; ++i) {
        const QString ser = serial(i);
        QSqlQuery q = db.query(QStringLiteral("SELECT xinghao FROM fdj WHERE bianhao = ?"), {ser});
        QStringList rows;
        if (q.exec())
            while (q.next())
                rows << q.value(0).toString();
        QStringList versions;
        for (const char* p : records::kSaveOrder) {
            const QString path = records::record_file(home, QLatin1String(p), ser);
            if (!QFileInfo::exists(path))
                continue;
            Workbook b;
            versions << (b.load(path, &error) ? b.text(1, 1, 1) : QStringLiteral("<damaged>"));
        }
        if (!rows.isEmpty())
            ++out.records;
        // Either nothing is left of the serial, or there is exactly one row and all six files
        // carry its version. A row v1.7 with five files of v1.7 and one of v1.5 counts 5 and
        // disagrees; so does a file that can't be loaded, as its marker matches no version.
        const bool agree = (rows.isEmpty() && versions.isEmpty())
                           || (rows.size() == 1 && versions.size() == 6
                               && versions.count(rows[0]) == 6);
        if (agree) {
            if (!rows.isEmpty())
                ++out.agreeing;
            continue;
        }
        ++out.disagreeing;
        out.details << QStringLiteral("%1: row %2, files %3")
                           .arg(ser, rows.isEmpty() ? QStringLiteral("none") : rows.join(','),
                                versions.isEmpty() ? QStringLiteral("none") : versions.join(','));
    }
    // Anything but the records' own files is left over: staging files, old
    // copies, journals, a temporary file of an interrupted write.
    QStringList own = {QStringLiteral(".keep")};
    // Lists every name a record in play may have, whether or not the record exists now. A count
    // lower than the run's would report the files of the higher serials as left over.
    for (int i = 0; i < serials; ++i)
        for (const char* p : records::kSaveOrder)
            own << QLatin1String(p) + serial(i) + QStringLiteral(".vts");
    // Without the Hidden flag a leftover whose name starts with a dot would go unnoticed.
    const QStringList left = QDir(records::record_folder(home))
                                 .entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& n : left) {
        if (!own.contains(n)) {
            ++out.leftovers;
            out.details << QStringLiteral("left over: %1").arg(n);
        }
    }
    return out;
}

}  // namespace churn
