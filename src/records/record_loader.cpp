#include "records/record_loader.h"

#include "jobs/job_handle.h"
#include "platform/app_state.h"
#include "platform/dialogs.h"
#include "platform/durable_file.h"
#include "platform/format.h"
#include "platform/database.h"
#include "records/record_files.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <utility>

namespace records {

namespace {

constexpr int kMaxLogRow = 65500;
constexpr int kRtLogCols = 10;  // time and the nine values of a tick

template <typename F, typename... A>
void call(const F& f, A&&... a)
{
    if (f)
        f(std::forward<A>(a)...);
}

QString stored_columns()
{
    QStringList cols;
    for (int i = 0; i < kStoredParams; ++i)
        cols << QLatin1String(param_fields()[std::size_t(i)].column);
    return cols.join(QLatin1Char(','));
}

// The row count of a log follows its last used row; beyond the log's 65500
// rows the counter starts again at 0.
std::int32_t log_rows(Workbook& log)
{
    std::int32_t n = log.last_row(1);
    if (n > 0)
        log.set_row_count(1, n);
    return n > kMaxLogRow ? 0 : n;
}

// The ticks of the real-time log: its last row with a value in columns 1
// to 10. Column 15 of the same sheet holds the harmonics window's data
// (rows 68 and below), which are no log rows.
std::int32_t rt_log_rows(const Workbook& log)
{
    for (int r = log.last_row(1); r > 0; --r)
        for (int c = 1; c <= kRtLogCols; ++c)
            if (!log.text(1, r, c).isEmpty())
                return r;
    return 0;
}

}  // namespace

RecordLoader::RecordLoader(Database& db, QString home, GenParams& params, RecordBooks& books,
                           RecordLifecycle& lifecycle)
    : db_(db), home_(std::move(home)), params_(params), books_(books), life_(lifecycle)
{
}

std::vector<RtRow> RecordLoader::rt_points(const Workbook& rt_log, int ticks)
{
    std::vector<RtRow> out;
    if (ticks <= 1)
        return out;
    out.reserve(std::size_t(ticks));
    for (int r = 1; r <= ticks; ++r) {
        RtRow p;
        p.label = rt_log.text(1, r, 1);
        for (int c = 0; c < 9; ++c)
            p.y[std::size_t(c)] = fmt::leading_number(rt_log.text(1, r, c + 2));
        out.push_back(std::move(p));
    }
    return out;
}

bool RecordLoader::read_files(const QString& serial, Stored& s, QString* error)
{
    struct Item {
        const char* prefix;
        Workbook* book;
    };
    const Item items[] = {{"d", &s.steady}, {"a", &s.alarm}, {"qx", &s.rt}, {"wp", &s.data}};
    for (const Item& it : items) {
        QString why;
        const QString path = record_file(home_, QLatin1String(it.prefix), serial, &why);
        // A folder or link under the name is named as what it is.
        if (const QString odd = path.isEmpty() ? QString() : durable::irregular(path); !odd.isEmpty()) {
            *error = odd;
            return false;
        }
        if (path.isEmpty() || !it.book->load(path, &why)) {
            const bool missing = !path.isEmpty() && !QFileInfo::exists(path);
            // The data book holds the curves and results; its absence has a
            // message of its own, which a damaged file follows with the reason.
            if (QLatin1String(it.prefix) == QLatin1String("wp"))
                *error = QStringLiteral("该记录的图表曲线未找到！") + (missing ? QString() : why);
            else
                *error = why;
            return false;
        }
    }
    return true;
}

RecordLoader::Outcome RecordLoader::load_record(const QString& serial)
{
    // Loading while a job runs would pull the books away from under it.
    if (meter::JobHandle::refuse_if_busy())
        return Outcome::Refused;
    if (dialogs().message(QStringLiteral("主界面中当前试验数据未保存，继续吗？"), Buttons::OkCancel,
                          Icon::None, QStringLiteral("提示"), Answer::Cancel) != Answer::Ok)
        return Outcome::Cancelled;
    if (serial.isEmpty()) {
        dialogs().message(QStringLiteral("发电机编号错误！"));
        return Outcome::Refused;
    }
    QString error;
    if (!serial_usable(serial, &error)) {
        dialogs().message(error);
        return Outcome::Refused;
    }

    QSqlQuery q = db_.query(
        QStringLiteral("SELECT %1 FROM fdj WHERE bianhao = ? LIMIT 1").arg(stored_columns()),
        {serial});
    if (!q.exec()) {
        // Told as the save and the delete tell it: another program may hold the file.
        dialogs().message(db_.read_failure(q.lastError()));
        return Outcome::Failed;
    }
    if (!q.next()) {
        dialogs().message(QStringLiteral("记录未找到！"));
        return Outcome::NotFound;
    }
    Stored s;
    for (int i = 0; i < kStoredParams; ++i)
        s.boxes[std::size_t(i)] = q.value(i).toString();
    q.finish();

    // The files are named by the serial as stored (the look-up ignores
    // letter case, the row keeps the spelling the record was saved with).
    const QString stored_serial = s.boxes[kSerialBox];
    if (!serial_usable(stored_serial, &error) || !read_files(stored_serial, s, &error)) {
        dialogs().message(error);
        return Outcome::Failed;
    }
    install(s);
    return Outcome::Loaded;
}

void RecordLoader::install(Stored& s)
{
    AppState& st = app();
    for (int i = 0; i < kStoredParams; ++i)
        params_.set_text(i, s.boxes[std::size_t(i)]);
    params_.set_text(kSerialMirror, params_.text(kSerialBox));
    params_.take_rated_values();
    st.three_phase = true;

    books_.steady_book = std::move(s.steady);
    books_.alarm_log = std::move(s.alarm);
    books_.alarm_count = log_rows(books_.alarm_log);

    books_.rt_log = std::move(s.rt);
    const std::int32_t ticks = rt_log_rows(books_.rt_log);
    if (ticks > 0) {
        books_.rt_log.set_row_count(1, ticks);
        // Time of day order: rows logged after midnight come first.
        books_.rt_log.sort_rows(1, {1, 1, ticks, 10}, 1);
    }
    books_.tick_count = ticks > kMaxLogRow ? 0 : ticks;
    call(life_.hooks.reset_realtime_chart);
    call(life_.hooks.replot_realtime, rt_points(books_.rt_log, books_.tick_count));

    books_.data_book = std::move(s.data);
    for (int i = 1; i <= kTransientSheets; ++i) {
        books_.tran_book.set_active_sheet(i);
        call(life_.hooks.draw_transient, transient_curve(books_.data_book, i));
        call(life_.hooks.chart_fmt, i, i);
    }
    // The copies do not depend on the sheet: once is the same as per pass.
    rebuild_transient_results(books_.data_book, books_.tran_book, books_.print_book);

    params_.take_rated_values();
    call(life_.hooks.enable_job_controls);
    books_.tran_book.set_active_sheet(1);
    books_.print_book.set_active_sheet(1);
    life_.record_loaded(params_.text(kSerialBox));
    call(life_.hooks.after_load);
    QString error;
    if (life_.hooks.refresh_report && !life_.hooks.refresh_report(&error))
        dialogs().message(error);
    call(life_.hooks.books_changed);
}

}  // namespace records
