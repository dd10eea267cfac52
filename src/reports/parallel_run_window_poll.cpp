// The parallel-run report's station sheets, poll cycles, rows and print.
#include "reports/parallel_run_window.h"

#include "link/register_map.h"
#include "platform/dialogs.h"
#include "reports/log_rows.h"
#include "reports/period_box.h"
#include "jobs/busy_dialog.h"
#include "jobs/vouched_reads.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFrame>
#include <QPushButton>

namespace reports {
namespace {

QString station_name(int n) { return QStringLiteral("台位%1").arg(n); }

// The layout of sheet 1 that every added sheet takes.
struct Layout {
    int heading_w = 0, heading_h = 0;
    std::array<int, 19> widths{};
    std::array<QString, 19> col_heads;
    std::array<int, 24> heights{};
};

}  // namespace

void ParallelRunWindow::build_sheets()
{
    int f = -1;
    for (int i = 0; i < 6 && f < 0; ++i)
        if (Check4[i]->isChecked())
            f = i;
    if (f < 0) {
        dialogs().message(QStringLiteral("请选择台位（至少一台）"));
        return;
    }
    read_template();
    book_.set_active_sheet(1);
    const wb::CellRange block{1, 1, 24, 18};
    write_header(1);
    Layout L;
    L.heading_w = book_.row_heading_width(1);
    L.heading_h = book_.col_heading_height(1);
    for (int c = 1; c <= 18; ++c) {
        L.widths[c] = book_.col_width(1, c);
        L.col_heads[c] = book_.col_heading(1, c);
    }
    for (int r = 1; r <= 23; ++r)
        L.heights[r] = book_.row_height(1, r);
    book_.set_sheet_name(1, station_name(f + 1));

    auto add_sheet = [&](int n, const QString& name, int heading_w) {
        book_.insert_sheets(n, 1);
        book_.set_sheet_name(n, name);
        book_.copy_range(book_, 1, block, n, 1, 1);
        book_.set_page_setup(n, book_.page_setup(1));
        book_.set_text(n, 2, 1, name);
        write_header(n);
        book_.set_row_heading_width(n, heading_w);
        book_.set_col_heading_height(n, L.heading_h);
        for (int c = 1; c <= 18; ++c) {
            book_.set_col_width(n, c, L.widths[c]);
            book_.set_col_heading(n, c, L.col_heads[c]);
        }
        book_.set_col_width(n, 19, 0);
        for (int r = 1; r <= 23; ++r)
            book_.set_row_height(n, r, L.heights[r]);
    };
    int n = 1;
    for (int j = f + 1; j < 6; ++j) {
        if (!Check4[j]->isChecked())
            continue;
        add_sheet(++n, station_name(j + 1), L.heading_w);
        for (int r = 1; r <= 23; ++r)
            book_.set_row_heading(n, r, QStringLiteral(" "));
        book_.set_row_count(n, 23);
        book_.set_col_count(n, 18);
    }
    if (n > 1) {
        add_sheet(++n, QStringLiteral("全部"), 0);
        for (int r = 13; r <= 100; ++r)
            book_.copy_range(book_, n, {12, 1, 12, 18}, n, r, 1, wb::CopyWhat::Formats);
        wb::FormatPatch font;
        font.font_family = QStringLiteral("宋体");
        font.font_size = 9;
        book_.apply_format(n, {12, 1, wb::kMaxRow, 18}, font);
        book_.set_col_count(n, 18);
    }
    for (int i = 0; i < 6; ++i)
        station_on[std::size_t(i)] = Check4[i]->isChecked();
    sheet_count = n;
    book_.set_active_sheet(1);
    Frame3_0->hide();
    xpcmdbutton12[1]->setEnabled(true);
}

void ParallelRunWindow::sync_station_ok()
{
    // The station panel's "确定" rebuilds the workbook from its template:
    // never while a collection runs or a cycle still writes its rows.
    Command1[0]->setEnabled(!running && !cycling_ && !Timer2.isActive());
}

void ParallelRunWindow::end_recovery(bool removed)
{
    if (!removed)
        dialogs().message(QStringLiteral("无法删除恢复文件：%1").arg(recovery_path(app().home)));
}

void ParallelRunWindow::set_command_buttons(bool on)
{
    for (QPushButton* b : {xpcmdbutton3, xpcmdbutton6, xpcmdbutton12[0], xpcmdbutton14})
        b->setEnabled(on);
}

void ParallelRunWindow::stop()
{
    // The recovery file's status texts end with the run, before the job's
    // own end text.
    const bool removed = saver_.collection_ended(app().home);
    // A cycle on the wire finishes first and then ends the job.
    if (!cycling_)
        job_.end();
    set_command_buttons(true);
    xpcmdbutton5->setText(QStringLiteral("循环测试"));
    running = false;  // the next tick finishes the stop
    end_recovery(removed);
}

bool ParallelRunWindow::sheet_full() const
{
    return row_no > parallel_last_row_no(sheet_count);
}

void ParallelRunWindow::say_full()
{
    const int last = parallel_last_row_no(sheet_count);
    const int row = sheet_count > 1 ? all_row(last, sheet_count, sheet_count - 1) : last;
    dialogs().message(sheet_full_text(row, last - first_log_row + 1), Buttons::Ok, Icon::Warning);
}

void ParallelRunWindow::stop_when_full()
{
    // The last cycle that fits is written: the next one would lose its rows
    // past the sheet's end (on "全部" first, with two stations or more), so
    // the collection ends here, every station with the same rows.
    stop();
    finish_stop();
    say_full();
}

void ParallelRunWindow::xpcmdbutton5_Click()
{
    if (xpcmdbutton5->text() == QStringLiteral("停止")) {
        stop();
        return;
    }
    // A continued run on a full sheet has no row to go to.
    if (Check1->isChecked() && sheet_full()) {
        say_full();
        return;
    }
    // A typo in the period box starts nothing.
    if (const QString why = period_->start_refusal(); !why.isEmpty()) {
        dialogs().message(why);
        return;
    }
    // The collection holds the busy state until its stop (the program's
    // shut-down stops it the same way).
    if (!job_.take(QStringLiteral("并联试验")))
        return;
    job_.set_close_stop([this] {
        if (running) xpcmdbutton5_Click();
    });
    running = true;
    set_command_buttons(false);
    sync_station_ok();
    F1Book1->setEnabled(false);
    xpcmdbutton5->setText(QStringLiteral("停止"));
    if (!Check1->isChecked()) {
        row_no = first_log_row;
        const int stations = sheet_count > 1 ? sheet_count - 1 : 1;
        for (int s = 1; s <= stations; ++s) {
            book_.set_row_count(s, template_rows);
            book_.clear_range(s, {template_rows + 1, 1, wb::kMaxRow, wb::kMaxCol}, wb::ClearWhat::All);
            book_.clear_range(s, {first_log_row, 1, template_rows, 17});
            book_.set_selection(s, {1, 1, 1, 1});
        }
        if (sheet_count > 1) {
            book_.clear_range(sheet_count, {first_log_row, 1, wb::kMaxRow, 17});
            book_.set_selection(sheet_count, {1, 1, 1, 1});
        }
        book_.set_active_sheet(1);
    }
    poll_cycle(false);
    if (running && sheet_full()) {
        stop_when_full();
        return;
    }
    Timer2.start(1000);
}

void ParallelRunWindow::Timer2_Timer()
{
    if (running) {
        ++tick_count;
        if (tick_count < period_->at_tick())
            return;
        tick_count = 0;
        if (cycling_)
            return;  // the last cycle still waits for a meter
        saver_.tick(book_, app().home);
        poll_cycle(false);
        if (running && sheet_full())
            stop_when_full();
        return;
    }
    finish_stop();
}

void ParallelRunWindow::finish_stop()
{
    tick_count = 0;
    Timer2.stop();
    if (BusyDialog* p = press_if_loaded())
        p->hide();
    F1Book1->setEnabled(true);
    xpcmdbutton3->setEnabled(true);
    xpcmdbutton12[0]->setEnabled(true);
    book_.set_text(row_no, 20, QString());
    F1Book1->setFocus();
    sync_station_ok();
}

void ParallelRunWindow::xpcmdbutton14_Click()
{
    // A manual cycle is a job of its own (the cycle's end gives it back).
    if (cycling_)
        return;
    if (sheet_full()) {
        say_full();
        return;
    }
    if (!job_.take(QStringLiteral("并联试验")))
        return;
    poll_cycle(true);
}

void ParallelRunWindow::poll_cycle(bool manual)
{
    cycling_ = true;
    sync_station_ok();
    struct Done {
        ParallelRunWindow& w;
        ~Done()
        {
            w.cycling_ = false;
            w.sync_station_ok();
            if (!w.running)
                w.job_.end();  // stopped while the cycle ran
        }
    } done{*this};
    sheet_pos = 1;
    for (int i = 0; i < 6; ++i) {
        if (!station_on[std::size_t(i)])
            continue;
        book_.set_active_sheet(sheet_pos);
        poll_station(std::uint8_t(i + 1));
        ++sheet_pos;
        if (manual)
            QCoreApplication::processEvents();
    }
    // The mark goes where the cycle's last row went ("全部" with two
    // stations or more), whatever sheet the user turned to meanwhile.
    if (manual)
        book_.set_text(sheet_count > 1 ? sheet_count : 1, row_no, 20, QStringLiteral("手动"));
    ++row_no;
}

bool ParallelRunWindow::poll_station(std::uint8_t addr)
{
    bool good = false;
    try {
        ep_.para_set_at(addr, meter::reg::command, meter::codes::lock_page_0, 2);
        const meter::RunMark mark = ep_.link().mark();
        const meter::ReadResult r = ep_.TX(addr, meter::blocks::steady_block_a.reg, meter::blocks::steady_block_a.tp, 2 * log_values);
        // A reply the link cannot vouch for may be another station's: a failed row.
        good = r.ok && r.size() >= log_values && meter::reads_vouched(ep_, mark);
        if (good)
            reply.assign(r.values.begin(), r.values.end());
    } catch (const meter::LinkError&) {
        good = false;  // a port or frame fault is this station's failed row
    }
    bg_result(good ? QStringLiteral("成功") : QStringLiteral("通讯失败!"));
    try {
        ep_.para_set_at(addr, meter::reg::command, meter::codes::release, 2);
    } catch (const meter::LinkError&) {
    }
    return good;
}

void ParallelRunWindow::bg_result(const QString& status)
{
    // The station's own sheet: a tab click or a print while the station's
    // reply was awaited may have made another sheet the current one.
    const int cur = sheet_pos;
    if (row_no > template_rows && (cur < sheet_count || sheet_count == 1)) {
        book_.set_row_count(cur, row_no);
        book_.copy_range(book_, cur, {12, 1, 12, 18}, cur, row_no, 1, wb::CopyWhat::Formats);
        book_.set_row_heading(cur, row_no, QStringLiteral(" "));
    }
    for (const CellText& c : log_row(row_no, reply, status, QTime::currentTime()))
        book_.set_text(cur, row_no, c.col, c.text);
    book_.set_selection(cur, {row_no, 1, row_no, 1});
    if (sheet_count <= 1)
        return;
    const int all = sheet_count;
    const int r = all_row(row_no, sheet_count, sheet_pos);
    book_.set_text(all, r, 1, book_.sheet_name(cur));
    for (int c = 2; c <= 13; ++c)
        book_.set_text(all, r, c, book_.text(cur, row_no, c));
    if (r % 100 == 0)
        for (int k = r; k <= r + 100; ++k)
            book_.copy_range(book_, all, {12, 1, 12, 18}, all, k, 1, wb::CopyWhat::Formats);
    if (sheet_pos == sheet_count - 1)
        book_.set_active_sheet(all);
    book_.set_selection(book_.active_sheet(), {r, 1, r, 1});
}

void ParallelRunWindow::prn()
{
    const int s = book_.active_sheet();
    page_setup_.header.clear();
    page_setup_.gridlines = false;
    page_setup_.footer =
        parallel_footer(book_.text(s, 4, 6), book_.text(s, 4, 3), book_.text(s, 4, 9));
    page_setup_.scale = 100;
    page_setup_.fit_to_width = true;  // all its columns on one page wide
    book_.set_page_setup(s, page_setup_);
    const bool all = sheet_count > 1 && s == sheet_count;
    const ParallelPrint p = parallel_print(all, row_no, sheet_count);
    book_.set_print_area(s, p.area);
    book_.apply_format(s, p.formatted, wb::FormatPatch().borders(wb::Border::Thin));
    book_.set_selection(s, {1, 1, 1, 1});
}

}  // namespace reports
