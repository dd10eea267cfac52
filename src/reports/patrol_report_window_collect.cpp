// The continuous-run report's cyclic collection: start and stop, the tick,
// the log rows and the unattended page print.
#include "reports/patrol_report_window.h"

#include "link/data_lock.h"
#include "jobs/vouched_reads.h"
#include "platform/app_state.h"
#include "platform/dialogs.h"
#include "platform/format.h"
#include "reports/period_box.h"
#include "workbook/sheet_print.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>

namespace reports {
namespace {

const QString caption_stop = QStringLiteral("停止");
const QString caption_idle = QStringLiteral("循环测试");

// Why the count typed into the box named `box` is refused: a number that
// is no count is told what is wanted.
QString count_refused(const char* box, const QString& typed)
{
    const QString name = QString::fromUtf8(box);
    const fmt::TypedCount::Outcome o = fmt::typed_count(typed).outcome;
    if (o == fmt::TypedCount::Outcome::NotWhole)
        return QStringLiteral("%1“%2”无效：请输入 1 以上的整数。").arg(name, typed);
    if (o == fmt::TypedCount::Outcome::DecimalComma)
        return QStringLiteral("%1“%2”无效：数字中不能有逗号，请输入 1 以上的整数。").arg(name, typed);
    return QStringLiteral("%1“%2”不是数字。").arg(name, typed);
}

}  // namespace

void PatrolReportWindow::xpcmdbutton5_Click()
{
    if (xpcmdbutton5->text() == caption_stop)
        stop();
    else
        start();
}

void PatrolReportWindow::refuse_start(const QString& why)
{
    // As after a failed start, the button shows its idle caption.
    xpcmdbutton5->setText(caption_idle);
    dialogs().message(why);
}

std::optional<int> PatrolReportWindow::continued_start()
{
    // The first reading goes to sheet row start + 11, which must be one.
    constexpr int most = wb::kMaxRow - first_log_row + 1;
    const fmt::TypedCount n = fmt::typed_count(Text1->text());
    if (!n.ok()) {
        refuse_start(count_refused("起始序号", Text1->text()));
        return std::nullopt;
    }
    if (n.value > most) {
        refuse_start(QStringLiteral("起始序号“%1”超出范围（1 至 %2）。").arg(Text1->text()).arg(most));
        return std::nullopt;
    }
    return int(n.value);
}

void PatrolReportWindow::start()
{
    AppState& st = app();
    // A typo in the boxes is refused before anything is locked or written:
    // a continued report keeps its rows, a fresh one its sheet.
    std::optional<int> first;
    if (Check1->isChecked() && !(first = continued_start()))
        return;
    const std::optional<int> page_rows = rows_per_page(Text2->text());
    if (!page_rows) {
        refuse_start(count_refused("页行数", Text2->text()));
        return;
    }
    if (const QString why = period_->start_refusal(); !why.isEmpty()) {
        refuse_start(why);
        return;
    }
    // Another job holds the meter: refused, and that job is not touched.
    // The collection holds the busy state until its stop or failure end.
    if (!job_.take(QStringLiteral("巡检报告召测")))
        return;
    page_rows_ = *page_rows;  // the box stays locked until the stop
    job_.set_close_stop([this] { stop(); });  // the program's shut-down
    running = true;
    print_failure_said_ = false;
    const int s = book_.active_sheet();
    if (!Check1->isChecked()) {
        row_no = first_log_row;
        book_.set_row_count(s, template_rows);
        book_.clear_range(s, {template_rows + 1, 1, wb::kMaxRow, wb::kMaxCol}, wb::ClearWhat::All);
        book_.clear_range(s, {first_log_row, 1, template_rows, 17});
        book_.set_selection(s, {1, 1, 1, 1});
        F1Book1->scroll_to(1, 1);
    } else {
        row_no = *first + first_log_row - 1;
    }
    tick_count = 0;
    xpcmdbutton5->setText(caption_stop);
    st.task_title = QStringLiteral("巡检报告召测");
    Text2->setEnabled(false);
    task_title = QStringLiteral("数据巡检:");
    ep_.task_title = task_title;
    if (!first_reading())
        return;
    bg_result(QStringLiteral("成功"));
    saver_.mark();
    if (stop_pending_) {
        stop_pending_ = false;
        job_.end();
        return;
    }
    if (sheet_full()) {
        stop_when_full();
        return;
    }
    Timer2.start(1000);
}

bool PatrolReportWindow::first_reading()
{
    // The first reading is under way: a stop meanwhile ends the job after it.
    reading_ = true;
    struct Done {
        bool& f;
        ~Done() { f = false; }
    } done{reading_};
    try {
        std::uint8_t station_no = 0;
        if (!station(&station_no)) {
            failure_end();
            return false;
        }
        // Released on every way out; a failure's box comes after that,
        // once the collection's job has ended.
        meter::DataLock lock(ep_);
        if (!lock.taken()) {
            meter::JobHandle::tell_at_end(QStringLiteral("锁定数据失败，请重试！"));
            lock.release();
            failure_end();
            return false;
        }
        // The read frees the meter's lock, so it is not run again: a reply
        // the link cannot vouch for fails, as a failed read.
        const meter::RunMark mark = ep_.link().mark();
        const meter::ReadResult r = ep_.TX(station_no, meter::blocks::steady_block_a.reg, meter::blocks::steady_block_a.tp, 2 * log_values);
        if (!r.refused)
            lock.released_by_read();
        if (!r.ok || r.size() < log_values || !meter::reads_vouched(ep_, mark)) {
            meter::JobHandle::tell_at_end(QStringLiteral("召测失败，请重试！"));
            failure_end();
            return false;
        }
        reply.assign(r.values.begin(), r.values.end());
        return true;
    } catch (const meter::LinkError& e) {
        meter::JobHandle::tell_at_end(e.text());
        failure_end();
        return false;
    }
}

void PatrolReportWindow::stop_when_full()
{
    // The sheet's last row is written: a further reading would have no row
    // to go to, so the collection ends here instead of dropping it.
    stop();
    dialogs().message(sheet_full_text(wb::kMaxRow, wb::kMaxRow - first_log_row + 1), Buttons::Ok, Icon::Warning);
}

void PatrolReportWindow::failure_end()
{
    Timer2.stop();
    xpcmdbutton5->setText(caption_idle);
    running = false;  // a failed start leaves nothing half-running
    stop_pending_ = false;
    Text2->setEnabled(true);
    job_.end();
}

void PatrolReportWindow::stop()
{
    // The recovery file's status texts end with the run, before the job's
    // own end text.
    const bool removed = saver_.collection_ended(app().home);
    // A reading on the wire finishes first (its tick ends the job then).
    stop_pending_ = reading_;
    if (!reading_)
        job_.end();
    Text2->setEnabled(true);
    tick_count = 0;
    xpcmdbutton5->setText(caption_idle);
    running = false;
    Timer2.stop();
    if (!removed)
        dialogs().message(QStringLiteral("无法删除恢复文件：%1").arg(recovery_path(app().home)));
}

void PatrolReportWindow::Timer2_Timer()
{
    if (!running) {
        tick_count = 0;
        return;
    }
    ++tick_count;
    if (tick_count < period_->at_tick())
        return;
    tick_count = 0;
    if (reading_)
        return;  // the last reading still waits for the meter
    if (saver_.due())
        saver_.tick(kept_book(), app().home);
    bg_result(read_once() ? QStringLiteral("成功") : QStringLiteral("通讯失败!"));
    if (stop_pending_) {
        stop_pending_ = false;
        job_.end();
        return;
    }
    if (page_full(row_no, page_rows_) && Check2->isChecked()) {
        if (manual_print_)
            pages_due_.push_back(row_no);
        else
            print_page(row_no);
    }
    if (sheet_full())
        stop_when_full();
}

bool PatrolReportWindow::read_once()
{
    reading_ = true;
    struct Done {
        bool& f;
        ~Done() { f = false; }
    } done{reading_};
    task_title = QStringLiteral("数据巡检:");
    ep_.task_title = task_title;
    std::uint8_t station_no = 0;
    if (!station_byte(host_.station_text(), &station_no))
        return false;
    try {
        // The lock's echo is not looked at: the read decides the row. The
        // read releases the data; a read that could not be sent leaves the
        // release to the lock.
        meter::DataLock lock(ep_);
        const meter::RunMark mark = ep_.link().mark();
        const meter::ReadResult r = ep_.TX(station_no, meter::blocks::steady_block_a.reg, meter::blocks::steady_block_a.tp, 2 * log_values);
        if (!r.refused)
            lock.released_by_read();
        // A reply in doubt makes no row, as a failed read.
        if (!r.ok || r.size() < log_values || !meter::reads_vouched(ep_, mark))
            return false;
        reply.assign(r.values.begin(), r.values.end());
        return true;
    } catch (const meter::LinkError&) {
        return false;
    }
}

void PatrolReportWindow::bg_result(const QString& status)
{
    const int s = book_.active_sheet();
    if (row_no > template_rows) {
        book_.set_row_count(s, row_no);
        book_.copy_range(book_, s, {first_log_row, 1, first_log_row, 18}, s, row_no, 1,
                         wb::CopyWhat::Formats);
        book_.set_row_heading(s, row_no, QStringLiteral(" "));
    }
    const RowTexts cells = log_row(row_no, reply, status, QTime::currentTime());
    write_row(s, row_no, cells);
    F1Book1->scroll_to(row_no, 1);
    ++row_no;
    // The start number box offers the next free number, not the row just
    // written: a continued start with what it shows goes on after the
    // report's last reading instead of writing over it.
    Text1->setText(QString::number(row_no - first_log_row + 1));
}

void PatrolReportWindow::print_page(int at_row)
{
    const int s = book_.active_sheet();
    book_.set_print_area(s, page_area(at_row, page_rows_));
    std::array<QString, 4> labels, texts;
    for (std::size_t i = 0; i < 4; ++i) {
        labels[i] = Label4[i]->text();
        texts[i] = Text3[i]->text();
    }
    page_setup_.headings = false;
    page_setup_.landscape = true;
    page_setup_.header.clear();
    page_setup_.footer = water_oil_footer(labels, texts);
    page_setup_.gridlines = false;
    page_setup_.scale = 100;
    book_.set_page_setup(s, page_setup_);
    book_.apply_format(s, {1, 1, at_row - 1, 18}, cell_format0_);
    book_.set_selection(s, {1, 1, 1, 1});
    PrintPlan wider;  // the page's columns a little wider on paper only
    wider.cols = 18;
    wider.width_factor = 1 / 0.9;
    auto printer = wb::make_printer(app().print_pdf_dir);
    QString error;
    if (wb::print_sheets(paper_copy(book_, s, wider, at_row), *printer, wb::PrintWhich::Active, &error) > 0) {
        ++printed_pages_;
    } else if (!error.isEmpty() && !print_failure_said_) {
        // A printer fault does not stop the run, and an unattended run is
        // told of it once, not with a box for every page.
        print_failure_said_ = true;
        dialogs().message(error);
    }
}

}  // namespace reports
