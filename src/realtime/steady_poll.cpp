// The steady-state poll and its alarm stage.
#include "link/frames.h"
#include "platform/app_state.h"
#include "platform/dialogs.h"
#include "platform/format.h"
#include "workbook/workbook.h"
#include "realtime/displays.h"
#include "realtime/panes.h"
#include "realtime/phasor.h"
#include "realtime/realtime.h"
#include "realtime/steady_reads.h"
#include "realtime/steady_sheet.h"
#include "jobs/busy_dialog.h"
#include "widgets/indicators.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QLabel>
#include <stdexcept>

namespace realtime {
namespace {

void pump() { QCoreApplication::processEvents(); }

void write(Workbook& b, int n, const CellWrites& w)
{
    for (const CellText& c : w)
        b.set_text(n, c.row, c.col, c.text);
}

}  // namespace

bool Realtime::poll_steady(int n)
{
    polling_ = true;
    struct Done {
        bool& f;
        ~Done() { f = false; }
    } done{polling_};
    Workbook& book = *books_.steady;
    QString end_text = QStringLiteral("成功!");
    try {
        link_lamp(false);
        pump();
        const QString title = book.sheet_name(n) + QStringLiteral("负载,召测稳态数据:");
        set_task_title(title);
        status(title + QStringLiteral("请等待!"));
        busy_text(title + QStringLiteral("请等待!"));
        endpoint().link().reset_failures();
        link_lamp(true, 3);
        pump();
        status(title + QStringLiteral("数据通讯中，请等待!"));
        busy_text(title + QStringLiteral("数据通讯中，请等待!"));
        const std::uint8_t station =
            meter::station_byte(host_.station_text ? host_.station_text() : QString());
        meter::LinkEndpoint& ep = endpoint();
        // Nothing is filed before the reads are vouched: a read that fails
        // leaves its cells empty (the sheet is the record and the report,
        // where a zero or the previous poll's value would pass for a
        // measurement); a short block ends the poll, and then nothing after
        // it is of this poll either; a run still in doubt leaves no value.
        const SteadyReadings r = read_steady(ep, station);
        const int filed_up_to = !r.vouched ? 0 : r.short_block >= 0 ? r.short_block : int(steady_reads.size());
        if (filed_up_to > 0 && host_.run_time)
            host_.run_time(r.run_time.ok ? run_time_text(r.run_time.integer(0)) : QString());
        if (filed_up_to > 1)
            write(book, n, block_a_cells(r.block_a));
        if (filed_up_to > 2) {
            const CellText et = energy_time_cell(r.energy_time.ok ? r.energy_time.integer(0) : 0);
            book.set_text(n, et.row, et.col, r.energy_time.ok ? et.text : QString());
        }
        if (filed_up_to > 3)
            write(book, n, block_b_cells(r.block_b));
        if (filed_up_to > 4)
            for (int k = 0; k < 4; ++k) {
                const CellText c = averaged_cell(k, r.averaged[static_cast<std::size_t>(k)]);
                book.set_text(n, c.row, c.col, c.text);
            }
        if (filed_up_to < static_cast<int>(steady_reads.size())) {
            blank_reads_from(n, filed_up_to);
            if (filed_up_to == 0 && host_.run_time)
                host_.run_time(QString());
            finish_poll_report(title + QStringLiteral("通讯失败!"));
            release();  // the lock above went out, whatever its echo
            return false;
        }
        if (!r.all_read || !r.locked)
            end_text = QStringLiteral("通讯失败!");

        std::array<float, 12> args{};
        for (std::size_t i = 0; i < kAngleCells.size(); ++i) {
            const QString text = book.text(n, kAngleCells[i][0], kAngleCells[i][1]);
            args[i + 1] = static_cast<float>(fmt::leading_number(text));
            if (vi_)
                vi_->Label1[i + 1]->setText(text);
        }
        for (std::size_t i = 0; i < kMagnitudeCells.size(); ++i)
            args[i + 6] = static_cast<float>(
                fmt::leading_number(book.text(n, kMagnitudeCells[i][0], kMagnitudeCells[i][1])));
        if (vi_) {
            vi_->Label1[0]->setText(QStringLiteral("0"));
            vi_->Pepso1->creat_pepso(args);
        }
        alarm_stage(n);
    } catch (const std::exception& ex) {
        // The poll's end text replaces "数据通讯中，请等待!".
        status(task_title() + QStringLiteral("通讯失败!"));
        poll_error(QString::fromStdString(ex.what()));
        return false;
    }
    // From here on a failing step is skipped and the next one runs.
    const QString end = task_title() + end_text;
    status(end);
    if (!check1())
        press().finish(end);
    link_lamp(false);
    pump();
    release();
    return true;
}

void Realtime::poll_error(const QString& what)
{
    link_lamp(false);
    pump();
    release();
    if (ticking_) {
        if (BusyDialog* d = press_if_loaded())
            d->hide();
        tick_failure_ = what;  // told after the tick
    } else if (check1()) {
        // The first poll of an inspection, whose job goes on until "停止":
        // told now, after the release.
        if (BusyDialog* d = press_if_loaded())
            d->hide();
        dialogs().message(what);
    } else {
        // After the release, once the poll's job has ended.
        meter::JobHandle::tell_at_end(what);
    }
}

void Realtime::blank_reads_from(int n, int k)
{
    Workbook& book = *books_.steady;
    for (; k < static_cast<int>(steady_reads.size()); ++k)
        for (const CellText& c : cells_of_read(k))
            book.set_text(n, c.row, c.col, {});
}

void Realtime::finish_poll_report(const QString& text)
{
    // A short reply is reported, and the dialog closes itself as after any
    // job, instead of leaving the communication text standing.
    status(text);
    if (!check1())
        press().finish(text);
    link_lamp(false);
}

void Realtime::alarm_stage(int n)
{
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    std::int32_t& count = *books_.alarm_count;
    if (count > 65500)
        count = 0;
    const std::int32_t before = count;
    std::array<QString, 12> texts;
    const Workbook& book = *books_.steady;
    for (std::size_t i = 0; i < 12; ++i)
        texts[i] = book.text(n, alarm_checks()[i].row, alarm_checks()[i].col);
    const AppState& st = app();
    const AlarmOutcome out = evaluate_alarms(texts, st.alarm_limits, st.alarm_enabled, st.alarm_flash, stamp);
    Workbook& log = *books_.alarm;
    const int ls = log.active_sheet();
    for (const AlarmRow& r : out.rows) {
        ++count;
        log.set_text(ls, count, 1, r.stamp);
        log.set_text(ls, count, 2, r.message);
        log.set_text(ls, count, 3, r.cell_text);
        log.set_text(ls, count, 4, r.limit_text);
    }
    if (vi_) {
        for (std::size_t i = 0; i < 12; ++i) {
            vi_->GXLEDDisplay1[i]->set_blinking(out.leds[i].blink);
            vi_->GXLEDDisplay1[i]->set_value(out.leds[i].value);
            if (i < 10) {
                IndicatorLight* l = vi_->GXLight1[i];
                const bool lit = !out.leds[i].prefix.isEmpty();
                l->set_caption(out.leds[i].prefix);
                l->set_lit(lit);
                l->set_color(lit ? QColor::fromRgb(kPrefixColor) : QColor(0, 0, 0));
            }
        }
    }
    if (count > 0) {
        log.set_row_count(ls, count);
        log.set_selection(ls, {count, 1, count, 1});
        if (host_.alarm_log_shown)
            host_.alarm_log_shown(count);
    }
    ::TrafficLight* light = panel_ ? panel_->FWTrafficLight1 : nullptr;
    if (count > before) {
        if (light)
            light->set_value(st.link_busy ? 1 : 2);
        if (st.alarm_sound) {
            // The chime starts and the repetition follows it; the sound
            // switched off while it plays stops the repetition before it
            // begins.
            chime_.alarm_chime();
            chime_.start_repeat();
        } else {
            chime_.stop_repeat();
            chime_.speaker_off();
        }
        if (!app().alarm_flash && vi_)
            for (SegmentDisplay* d : vi_->GXLEDDisplay1)
                d->set_blinking(false);
    } else {
        chime_.stop_repeat();
        if (light)
            light->set_value(3);
        chime_.speaker_off();
    }
}

void Realtime::sound_off()
{
    chime_.stop_repeat();
    chime_.speaker_off();
}

}  // namespace realtime
