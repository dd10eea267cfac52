/*
 * Turns the rows of table fdj into a tree of years, months, days and records, opens the files
 * behind a record and deletes records. read_days comes first: it notes the highest rowid, and
 * read_day and find look no further, so rows added later with higher ids stay out of a tree
 * already shown. children cuts sorted rows into the nodes of one level, and build_tree applies it
 * down to the records. Deleting is left to RecordStore, after the checks and the user's consent.
 */
#include "records/record_browser.h"

#include "jobs/job_handle.h"
#include "platform/app_state.h"
#include "platform/dialogs.h"
#include "platform/database.h"
#include "platform/durable_file.h"
#include "records/record_files.h"
#include "records/record_store.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <utility>

namespace records {

// Date keys begin with "nian", since month and day keys are built onto their parent's, so two
// letters are enough to tell a record.
bool is_record_key(const QString& key) { return key.startsWith(QLatin1String("wp")); }

// Only for a key that passed is_record_key: "wpA12" gives "A12", while a date key would merely
// lose its first two letters.
QString serial_of(const QString& key) { return key.mid(2); }

namespace {

// The reference points into r and lives no longer than the row.
const QString& field(const DateRow& r, Level level)
{
    switch (level) {
    case Level::Year: return r.nian;
    case Level::Month: return r.yue;
    case Level::Day: return r.ri;
    case Level::Record: break;
    }
    return r.bianhao;
}

// A date key carries its whole path, so May of two years stays two nodes: year 2024, month 5, day
// 7 gives "nian2024", then "nian2024yue5", then "nian2024yue5ri7".
TreeNode node_for(const DateRow& r, Level level, const QString& parent_key)
{
    switch (level) {
    case Level::Year:
        return {QStringLiteral("nian") + r.nian, r.nian + QStringLiteral("年"), {}, 1, 2};
    case Level::Month:
        return {parent_key + QStringLiteral("yue") + r.yue, r.yue + QStringLiteral("月"), parent_key, 3, 5};
    case Level::Day:
        return {parent_key + QStringLiteral("ri") + r.ri, r.ri + QStringLiteral("日"), parent_key, 6, 8};
    case Level::Record: break;
    }
    // No date goes into a record's key, which lets serial_of cut the serial straight out of it.
    return {QStringLiteral("wp") + r.bianhao, r.bianhao, parent_key, 13, 14};
}

void add_all(const std::vector<DateRow>& rows, int begin, int end, Level level, const QString& parent,
             std::vector<TreeNode>& out)
{
    // A node goes into out before its children, so a parent is there when a child names its key.
    // The step to the next level relies on the enum running Year, Month, Day, Record; Record ends
    // the recursion.
    for (Group& g : children(rows, begin, end, level, parent)) {
        out.push_back(g.node);
        if (level != Level::Record)
            add_all(rows, g.begin, g.end, Level(int(level) + 1), g.node.key, out);
    }
}

}  // namespace

// Groups are half-open ranges of rows: months 5, 5, 4 in rows 0 to 2 give [0, 2) and [2, 3). Equal
// dates must lie together, because a value that returns after a gap opens a second group with the
// same key.
std::vector<Group> children(const std::vector<DateRow>& rows, int begin, int end, Level level,
                            const QString& parent_key)
{
    // A node's rows all share the fields above its level, so a new year
    // starts a new month and a new month a new day, even where their texts
    // repeat the ones before.
    std::vector<Group> out;
    for (int i = begin; i < end; ++i) {
        // The empty test has to come before the comparison: at i == begin the row before belongs
        // to another parent or does not exist. At record level each row is a node, even when
        // serials repeat.
        if (level == Level::Record || out.empty()
            || field(rows[std::size_t(i)], level) != field(rows[std::size_t(i - 1)], level))
            out.push_back({node_for(rows[std::size_t(i)], level, parent_key), i, i + 1});
        else
            out.back().end = i + 1;
    }
    return out;
}

std::vector<TreeNode> build_tree(const std::vector<DateRow>& rows)
{
    std::vector<TreeNode> out;
    add_all(rows, 0, int(rows.size()), Level::Year, {}, out);
    return out;
}

RecordBrowser::RecordBrowser(Database& db, QString home) : db_(db), home_(std::move(home)) {}

bool RecordBrowser::read_days(std::vector<DateRow>* days, QString* error)
{
    QSqlQuery last(db_.sql());
    if (!last.exec(QStringLiteral("SELECT max(rowid) FROM fdj")) || !last.next()) {
        *error = db_.read_failure(last.lastError());
        return false;
    }
    // An empty table still returns one row, holding null, which becomes 0 here.
    last_row_ = last.value(0).toLongLong();
    QSqlQuery q(db_.sql());
    q.setForwardOnly(true);
    // One row per date and no serials: the records of a day are fetched by read_day.
    if (!q.exec(QStringLiteral("SELECT nian, yue, ri FROM fdj GROUP BY nian, yue, ri "
                               "ORDER BY nian DESC, yue DESC, ri DESC"))) {
        *error = db_.read_failure(q.lastError());
        return false;
    }
    // Reached only once the query has run, so a failed one leaves the caller's list as it was.
    days->clear();
    while (q.next())
        days->push_back({q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), {}});
    return true;
}

bool RecordBrowser::read_day(const DateRow& day, std::vector<QString>* serials, QString* error)
{
    // Serial numbers sort the way the table compares them: without case.
    // A missing date (a null text) matches only a missing one.
    QSqlQuery q = db_.query(QStringLiteral("SELECT bianhao FROM fdj WHERE nian IS ? AND yue IS ? AND ri IS ? "
                                           "AND rowid <= ? ORDER BY bianhao DESC"),
                            {day.nian, day.yue, day.ri, last_row_});
    if (!q.exec()) {
        *error = db_.read_failure(q.lastError());
        return false;
    }
    serials->clear();
    while (q.next())
        serials->push_back(q.value(0).toString());
    return true;
}

// Of several rows with this serial the latest date wins. A failed query and a serial not found
// both give false, without a reason and with date unchanged.
bool RecordBrowser::find(const QString& serial, DateRow* date)
{
    // The table compares serials without case; the search compares them
    // exactly, the first condition only finding the rows fast.
    QSqlQuery q = db_.query(QStringLiteral("SELECT nian, yue, ri, bianhao FROM fdj WHERE bianhao = ? "
                                           "AND bianhao = ? COLLATE BINARY AND rowid <= ? "
                                           "ORDER BY nian DESC, yue DESC, ri DESC LIMIT 1"),
                            {serial, serial, last_row_});
    if (!q.exec() || !q.next())
        return false;
    *date = {q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString()};
    return true;
}

bool RecordBrowser::preview_load(const QString& serial, int sheets, std::array<Workbook, 3>& books,
                                 QString* error, bool* not_a_file)
{
    if (not_a_file)
        *not_a_file = false;
    // Read into books of their own: a record is shown whole or not at all.
    std::array<Workbook, 3> fresh;
    // The order fixes the places in books, and the size rules below go by it: 0 is the
    // steady-state book, 1 the transient one, 2 the report.
    const char* prefixes[3] = {"d", "s", "bg"};
    for (int b = 0; b < 3; ++b) {
        const QString path = record_file(home_, QLatin1String(prefixes[b]), serial, error);
        Workbook& book = fresh[std::size_t(b)];
        // An empty path skips this test and ends at the next one, with the reason left to
        // record_file. not_a_file turns true only here, which lets the caller tell this case from
        // a book that would not load.
        if (const QString odd = path.isEmpty() ? QString() : durable::irregular(path); !odd.isEmpty()) {
            *error = odd;
            if (not_a_file)
                *not_a_file = true;
            return false;
        }
        if (path.isEmpty() || !book.load(path, error))
            return false;
        book.set_active_sheet(1);
        // The first column of sheet 1 decides for the whole book: at 499 columns 1 to 5 of up to
        // eleven sheets are widened to 2500, at 500 all widths stay. The sizes change in memory
        // only; nothing is written back to the file.
        if (b == 0 && book.col_width(1, 1) < 500) {
            for (int s = 1; s <= std::min(11, book.sheet_count()); ++s)
                for (int c = 1; c <= 5; ++c)
                    book.set_col_width(s, c, 2500);
        } else if (b == 1) {
            // Column 1 keeps its stored width. Taking the smaller count keeps the loop inside a
            // book with fewer sheets than asked for.
            for (int s = 1; s <= std::min(sheets, book.sheet_count()); ++s) {
                for (int r = 1; r <= 12; ++r)
                    book.set_row_height(s, r, 500);
                for (int c = 2; c <= book.last_col(s); ++c)
                    book.set_col_width(s, c, 1550);
            }
        }
        book.set_active_sheet(1);
    }
    // All three books have loaded by now; an earlier return leaves the caller's books untouched.
    for (std::size_t b = 0; b < 3; ++b)
        books[b] = std::move(fresh[b]);
    return true;
}

bool RecordBrowser::read_data(const QString& serial, Workbook* data, QString* error) const
{
    const QString path = record_file(home_, QStringLiteral("wp"), serial, error);
    if (const QString odd = path.isEmpty() ? QString() : durable::irregular(path); !odd.isEmpty()) {
        *error = odd;
        return false;
    }
    // Loads straight into the caller's book, unlike preview_load, which goes through books of its
    // own.
    return !path.isEmpty() && data->load(path, error);
}

RecordBrowser::Deleted RecordBrowser::delete_record(const QString& serial, const QString& fault)
{
    // The job and the user's level are checked before the question, so nobody is asked to confirm
    // a deletion that would then be refused.
    if (meter::JobHandle::refuse_if_busy())
        return Deleted::Refused;
    if (app().user_level < 1) {
        dialogs().message(QStringLiteral("只有管理员可以删除记录！"));
        return Deleted::Refused;
    }
    // A record that cannot be shown is named with what is wrong with it, so
    // the user knows which record goes although the books show another.
    const QString question = fault.isEmpty()
                                 ? QStringLiteral("确定删除此记录吗？")
                                 : QStringLiteral("编号为“%1”的记录无法打开：\n%2\n确定删除此记录吗？")
                                       .arg(serial, fault);
    // Any answer but Ok counts as a cancel, and up to here nothing has been changed.
    if (dialogs().message(question, Buttons::OkCancel, Icon::None, {}, Answer::Cancel) != Answer::Ok)
        return Deleted::Cancelled;
    auto fail = [](const QString& why) {
        dialogs().message(why + QStringLiteral(",删除记录失败！"));
        return Deleted::Failed;
    };
    // The row and the files go together or not at all.
    QString why;
    RecordStore store(db_, home_);
    // The result is held back so that the message about kept files comes first, whether the
    // removal worked or not.
    const bool removed = store.remove(serial, &why);
    // An earlier save that a crash cut short, settled first: what it kept
    // aside is told once.
    if (const QStringList kept = store.take_kept(); !kept.isEmpty())
        dialogs().message(QStringLiteral("上次中断的保存已处理完毕：\n%1").arg(kept.join(QLatin1Char('\n'))));
    if (!removed)
        return fail(why);
    dialogs().message(QStringLiteral("删除记录成功！"));
    return Deleted::Done;
}

}  // namespace records
