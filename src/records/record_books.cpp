/*
 * Fills the workbooks of a record from the templates in the home, empties their results and logs
 * for the next test, and packs six of them for saving. A load that fails returns false and passes
 * its reason up through error. The clearing steps address cells by fixed sheet, row and column
 * numbers, so the template layouts and these numbers have to change together. writers() copies
 * nothing: its functions turn the books into bytes when they run.
 */
#include "records/record_books.h"

#include "platform/durable_file.h"
#include "shell/scheme_names.h"

#include <QDir>
#include <algorithm>

namespace records {

const std::array<const char*, 8> kTranSheetNames = {
    "突加U", "突加F", "突加I", "突卸U", "突卸F", "突卸I", "电压谐波", "电流谐波"};
const std::array<const char*, 8> kPrintSheetNames = {
    "突加电压", "突加频率", "突加电流", "突卸电压", "突卸频率", "突卸电流", "电压谐波", "电流谐波"};
// The leading blank keeps the way down apart from the way up: "25%" is the second entry and " 25%"
// the tenth.
const std::array<const char*, 11> kStepSheetNames = {
    "0%", "25%", "50%", "75%", "100%", "110%", " 100%", " 75%", " 50%", " 25%", " 0%"};

namespace {

bool load_into(Workbook& book, const QString& path, QString* error, QString* details = nullptr)
{
    // The error names the file and says why.
    return book.load(path, error, details);
}

}  // namespace

bool RecordBooks::load_design(const QString& home, QString* error, QString* details)
{
    const QDir design(QDir(home).filePath(QLatin1String(kDesignFolder)));
    // The chain stops at the first book that fails, so error holds that book's reason; the books
    // before it have been loaded by then.
    return load_into(tran_book, design.filePath(QLatin1String(kTranDesign)), error, details) &&
           load_into(print_book, design.filePath(QLatin1String(kPrintDesign)), error, details) &&
           load_into(alarm_log, design.filePath(QLatin1String(kAlarmDesign)), error, details) &&
           load_into(rt_log, design.filePath(QLatin1String(kRtDesign)), error, details) &&
           load_data_template(home, error, details);
}

bool RecordBooks::load_data_template(const QString& home, QString* error, QString* details)
{
    const QString path = QDir(home).filePath(QLatin1String(kDataTemplate));
    QByteArray bytes;
    if (!Workbook::read_file(path, &bytes, error))
        return false;
    // A null QByteArray compares equal to an empty one, so without the null test an empty file
    // would match the cache before its first filling and pass as a good template.
    if (!data_template_bytes_.isNull() && bytes == data_template_bytes_) {
        data_book = data_template_;
        return true;
    }
    // Read into a local book, so that bad bytes leave both data_book and the cached template as
    // they were.
    Workbook book;
    if (!book.load_file_bytes(path, bytes, error, details))
        return false;
    // The cache takes its own copy before the move below empties the local book; later changes to
    // data_book must not reach the template.
    data_template_ = book;
    data_template_bytes_ = bytes;
    data_book = std::move(book);
    return true;
}

bool RecordBooks::load_steady_template(const QString& home, bool three_phase, QString* error)
{
    const char* name = three_phase ? kSteadyTemplate3 : kSteadyTemplate1;
    if (!load_into(steady_book, QDir(home).filePath(QLatin1String(name)), error))
        return false;
    steady_book.set_active_sheet(1);
    return true;
}

QStringList RecordBooks::scheme_names(const Workbook& plan_book)
{
    return ::scheme_names::from_book(plan_book);
}

void RecordBooks::copy_plan(const Workbook& from, Workbook& to)
{
    // Each side uses its own active sheet, so the plan may lie on different sheet numbers in the
    // two books.
    to.copy_range(from, from.active_sheet(), {kPlanFirstRow, 1, kPlanLastRow, kPlanLastCol},
                  to.active_sheet(), kPlanFirstRow, 1, wb::CopyWhat::Values);
}

void RecordBooks::clear_transient_results()
{
    for (Workbook* b : {&tran_book, &print_book}) {
        // Sheets 1 and 4 hold four result rows, sheets 2 and 5 only row 13: 24 + 6 = 30 cells in
        // each book.
        for (int s : {1, 4})
            for (int r = 13; r <= 16; ++r)
                for (int c : {3, 6, 8})
                    b->set_text(s, r, c, QString());
        for (int s : {2, 5})
            for (int c : {3, 6, 8})
                b->set_text(s, 13, c, QString());
    }
}

void RecordBooks::clear_logs()
{
    // Every used row, not only rows up to the counters: after a counter
    // restarted at row 1 the older rows below it belong to this record too.
    const int alarm_rows = std::max(alarm_count, alarm_log.last_row(1));
    if (alarm_rows > 0)
        alarm_log.clear_range(1, {1, 1, alarm_rows, 4}, wb::ClearWhat::Values);
    // Reset only now, because the row count above still needed the old value.
    alarm_count = 0;
    const int rt_rows = std::max(tick_count, rt_log.last_row(1));
    if (rt_rows > 0)
        rt_log.clear_range(1, {1, 1, rt_rows, 10}, wb::ClearWhat::Values);
    tick_count = 0;
}

void RecordBooks::set_report_title(const QString& title)
{
    for (int s = 1; s <= 8; ++s)
        print_book.set_text(s, 1, 5, title);
}

std::vector<RecordFileWriter> RecordBooks::writers(const Workbook& report) const
{
    // Must stay in step with kSaveOrder, place by place: entry i here is written under prefix i
    // there. The lambdas keep these pointers, so this object and report have to outlive the
    // writers.
    const Workbook* books[6] = {&data_book, &alarm_log, &rt_log, &report, &steady_book, &tran_book};
    std::vector<RecordFileWriter> out;
    for (int i = 0; i < 6; ++i) {
        const Workbook* b = books[i];
        // Staged: written and synced in place; the store moves it.
        out.push_back({QString::fromLatin1(kSaveOrder[std::size_t(i)]),
                       [b](const QString& path, QString* error) {
                           int err = 0;
                           if (durable::write_file(path, b->to_bytes(), &err))
                               return true;
                           if (error)
                               *error = durable::reason(err);
                           return false;
                       }});
    }
    return out;
}

}  // namespace records
