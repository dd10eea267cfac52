#include "records/record_browser.h"

#include "jobs/job_handle.h"
#include "platform/app_state.h"
#include "platform/dialogs.h"
#include "platform/database.h"
#include "records/record_files.h"
#include "records/record_store.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <utility>

namespace records {

bool is_record_key(const QString& key) { return key.startsWith(QLatin1String("wp")); }

QString serial_of(const QString& key) { return key.mid(2); }

std::vector<TreeNode> build_tree(const std::vector<DateRow>& rows)
{
    std::vector<TreeNode> out;
    const DateRow* prev = nullptr;
    QString year_key, month_key, day_key;
    for (const DateRow& r : rows) {
        // A new year starts a new month, a new month a new day, even when
        // their texts repeat the ones before.
        const bool new_year = !prev || r.nian != prev->nian;
        const bool new_month = new_year || r.yue != prev->yue;
        const bool new_day = new_month || r.ri != prev->ri;
        if (new_year) {
            year_key = QStringLiteral("nian") + r.nian;
            out.push_back({year_key, r.nian + QStringLiteral("年"), {}, 1, 2});
        }
        if (new_month) {
            month_key = year_key + QStringLiteral("yue") + r.yue;
            out.push_back({month_key, r.yue + QStringLiteral("月"), year_key, 3, 5});
        }
        if (new_day) {
            day_key = month_key + QStringLiteral("ri") + r.ri;
            out.push_back({day_key, r.ri + QStringLiteral("日"), month_key, 6, 8});
        }
        out.push_back({QStringLiteral("wp") + r.bianhao, r.bianhao, day_key, 13, 14});
        prev = &r;
    }
    return out;
}

RecordBrowser::RecordBrowser(Database& db, QString home) : db_(db), home_(std::move(home)) {}

bool RecordBrowser::read_rows(std::vector<DateRow>* rows, QString* error)
{
    // Serial numbers sort the way the table compares them: without case.
    QSqlQuery q = db_.query(QStringLiteral(
        "SELECT nian, yue, ri, bianhao FROM fdj ORDER BY nian DESC, yue DESC, ri DESC, "
        "bianhao DESC"));
    if (!q.exec()) {
        *error = q.lastError().text();
        return false;
    }
    rows->clear();
    while (q.next())
        rows->push_back({q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                         q.value(3).toString()});
    return true;
}

bool RecordBrowser::preview_load(const QString& serial, int sheets, std::array<Workbook, 3>& books,
                                 QString* error)
{
    const char* prefixes[3] = {"d", "s", "bg"};
    for (int b = 0; b < 3; ++b) {
        const QString path = record_file(home_, QLatin1String(prefixes[b]), serial, error);
        Workbook& book = books[std::size_t(b)];
        if (path.isEmpty() || !book.load(path, error))
            return false;
        book.set_active_sheet(1);
        if (b == 0 && book.col_width(1, 1) < 500) {
            for (int s = 1; s <= std::min(11, book.sheet_count()); ++s)
                for (int c = 1; c <= 5; ++c)
                    book.set_col_width(s, c, 2500);
        } else if (b == 1) {
            for (int s = 1; s <= std::min(sheets, book.sheet_count()); ++s) {
                for (int r = 1; r <= 12; ++r)
                    book.set_row_height(s, r, 500);
                for (int c = 2; c <= book.last_col(s); ++c)
                    book.set_col_width(s, c, 1550);
            }
        }
        book.set_active_sheet(1);
    }
    return true;
}

RecordBrowser::Deleted RecordBrowser::delete_record(const QString& serial)
{
    if (meter::JobHandle::refuse_if_busy())
        return Deleted::Refused;
    if (app().user_level < 1) {
        dialogs().message(QStringLiteral("只有管理员可以删除记录！"));
        return Deleted::Refused;
    }
    if (dialogs().message(QStringLiteral("确定删除此记录吗？"), Buttons::OkCancel, Icon::None, {},
                          Answer::Cancel) != Answer::Ok)
        return Deleted::Cancelled;
    auto fail = [](const QString& why) {
        dialogs().message(why + QStringLiteral(",删除记录失败！\""));
        return Deleted::Failed;
    };
    // The row and the files go together or not at all.
    QString why;
    if (!RecordStore(db_, home_).remove(serial, &why))
        return fail(why);
    dialogs().message(QStringLiteral("删除记录成功！"));
    return Deleted::Done;
}

}  // namespace records
