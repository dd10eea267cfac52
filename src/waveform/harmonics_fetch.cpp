/*
 * Reads the harmonic spectra, waveforms and power-quality figures over the link into a three-sheet
 * book, and moves part of that book to and from a log book. fetch_harmonics drives the fetch: it
 * hands run a staged copy of the book, lets read_vouched decide whether the replies count, and
 * only then moves the copy over the caller's book. The layout made by make_xb_book, the rows run
 * fills and the rows xb_store copies must agree, since they share fixed row and column arithmetic.
 * Everything runs on the calling thread, which handles pending window events between reads.
 */
#include "waveform/harmonics_fetch.h"

#include "link/register_map.h"
#include "platform/app_state.h"
#include "platform/dialogs.h"
#include "platform/format.h"
#include "jobs/busy_dialog.h"
#include "jobs/job_handle.h"
#include "jobs/vouched_reads.h"

#include <QCoreApplication>
#include <QLabel>

namespace waveform {

namespace {
// p2 gives two decimals and p3 three; the quality items 5, 6 and 7 use p3, the other figures here
// p2.
const QString p2 = QStringLiteral("######0.00");
const QString p3 = QStringLiteral("######0.000");

// Without this the window would neither repaint nor react while the reads block. It also means
// that clicks are handled in the middle of a fetch, so callers must guard against a second start
// or a close.
void pump() { QCoreApplication::processEvents(); }

// Sheet 3: label and format of item i (the per-phase labels of items 6, 7).
QString quality_label(int i, int p)
{
    // Indexed by item 0-5, so the order must match the registers picked in quality_reg. These six
    // texts are the same for every phase.
    static const char* const fixed[] = {"电压偏离系数:", "电话谐波因数:", "电压总失真度:",
                                        "总失真有效值:", "电流总失真度:", "总失真有效值:"};
    if (i < 6) return QString::fromUtf8(fixed[i]);
    return i == 6 ? QStringLiteral("电压谐波系数%1:").arg(p + 1)
                  : QStringLiteral("电话干扰系数TIF%1:").arg(p + 1);
}
namespace blocks = meter::blocks;

// Items 0-5 are waveform figures from the voltage deviation factor on,
// items 6 and 7 the harmonic and telephone interference factors.
int quality_reg(int i, int p)
{
    // Each phase's value lies two registers after the previous one. Item 7 of the third phase (p =
    // 2) is therefore member 1 of xb_quality_more at offset 4.
    return i < 6 ? blocks::bx_figures.address(meter::figure::voltage_deviation + i, 2 * p)
                 : blocks::xb_quality_more.address(i - 6, 2 * p);
}
// Channels 0-2 are the voltages on sheet 1 and 3-5 the currents on sheet 2, each in columns 2-4.
// Channel 4 gives sheet 1 + 4 / 3 = 2 and column 2 + 4 % 3 = 3.
int sheet_of(int ch) { return 1 + ch / 3; }
int col_of(int ch) { return 2 + ch % 3; }

HarmonicsOutcome run(WaveLink& link, Workbook& book, const std::function<void(int)>& progress,
              QString& title)
{
    auto step = [&](int v) { if (progress) progress(v); pump(); };
    // A failure's box comes once the fetch's job has ended, after the release.
    if (!link.lock()) {
        meter::JobHandle::tell_at_end(QStringLiteral("锁定数据失败，请重试！"));
        return HarmonicsOutcome::Failed;
    }
    step(5);
    // The masked page number must be 0 before anything else is read; any other page ends the fetch
    // with a message naming it.
    const meter::ReadResult page = link.read(blocks::page_info.reg, blocks::page_info.tp, 2);
    step(10);
    QString msg;
    if (!page.ok) msg = QStringLiteral("召测页面信息失败！\n\r");
    else if ((page.integer(0) & meter::codes::page_mask) != 0)
        msg = QStringLiteral("页面位置为第%1页，请重新定位！").arg(page.integer(0) & meter::codes::page_mask);
    if (!msg.isEmpty()) {
        meter::JobHandle::tell_at_end(msg);
        return HarmonicsOutcome::Failed;
    }
    const meter::ReadResult thd = link.read(blocks::xb_thd.reg, blocks::xb_thd.tp, blocks::xb_thd.size);
    if (!thd.ok || thd.size() < 12) {
        meter::JobHandle::tell_at_end(QStringLiteral("召测总谐波失败！"));
        return HarmonicsOutcome::Failed;
    }
    // The first three values belong to the voltage sheet and values 6-8 to the current sheet; the
    // rest of the reply is not copied.
    for (int p = 0; p < 3; ++p) {
        book.set_text(1, kXbThdRow, 2 + p, fmt::number(thd[p], p2));
        book.set_text(2, kXbThdRow, 2 + p, fmt::number(thd[6 + p], p2));
    }
    step(15);
    for (int ch = 0; ch < blocks::xb_spectrum.members; ++ch) {
        // Kept outside the block loop because all four blocks of a channel are scaled by the value
        // found at the start of block 0.
        double ref = 1;
        for (int b = 0; b < 4; ++b) {
            // The spectra take steps 16 to 39 (channel 5, block 3: 16 + 20 + 3), which stays below
            // the 44 where the waveforms begin.
            step(16 + 4 * ch + b);
            const meter::ReadResult r = link.read_block(blocks::xb_spectrum.address(ch, 64 * b),
                                                        blocks::xb_spectrum.tp, 64, 32,
                                                        QStringLiteral("召测谐波数据，失败！"));
            if (!r.ok) return HarmonicsOutcome::Cancelled;
            // The first value is the 100 % reference: with 200 there, a later 5 is written as
            // 2.50. A zero reference becomes 1 so that the division below stays defined.
            if (b == 0) ref = r.single(0) == 0.0f ? 1.0 : r.single(0);
            for (int k = 0; k < 32; ++k)
                book.set_text(sheet_of(ch), kXbSpectrumRow + 32 * b + k, col_of(ch),
                              fmt::number(r.single(k) / ref * 100, p2));
        }
    }
    // From here the caller's closing status and message speak of the waveform, because title is
    // passed by reference.
    title = QStringLiteral("召测波形曲线:");
    // Factors of 1 leave the raw readings unchanged, so a failed coefficient read costs only the
    // scaling and the fetch continues.
    std::array<float, 6> factor{1, 1, 1, 1, 1, 1};
    const meter::ReadResult coef = link.read(blocks::xb_coef.reg, blocks::xb_coef.tp, blocks::xb_coef.size);
    if (!coef.ok || coef.size() < 6)
        dialogs().message(QStringLiteral("召测谐波系数失败，将以AD值显示！"));
    else
        for (int ch = 0; ch < 6; ++ch) factor[static_cast<std::size_t>(ch)] = coef.single(ch);
    if (BusyDialog* d = press_if_loaded()) d->Label2->setText(title + QStringLiteral("请等待!"));
    for (int ch = 0; ch < blocks::wave_block.members; ++ch) {
        for (int b = 0; b < 8; ++b) {
            step(44 + 8 * ch + b);
            // A waveform sample takes one register, so 64 registers give 64 values, where the same
            // span of a spectrum gives 32. Eight blocks fill rows 401 to 912.
            const meter::ReadResult r = link.read_block(blocks::wave_block.address(ch, 64 * b),
                                                        blocks::wave_block.tp, 64, 64,
                                                        QStringLiteral("召测波形曲线，失败！"));
            if (!r.ok) return HarmonicsOutcome::Cancelled;
            for (int k = 0; k < 64; ++k)
                book.set_text(sheet_of(ch), kXbWaveRow + 64 * b + k, col_of(ch),
                              value_text(static_cast<float>(r[k]) * factor[static_cast<std::size_t>(ch)]));
        }
    }
    // A quality read that fails leaves its cell empty, not a measured 0;
    // the fetch goes on.
    bool all_read = true;
    for (int i = 0; i < 8; ++i)
        for (int p = 0; p < 3; ++p) {
            const meter::ReadResult r = link.read(quality_reg(i, p), blocks::bx_figures.tp, 2);
            all_read = all_read && r.ok;
            // Eight items at a stride of nine rows leave one blank row between phases; the last
            // item of the last phase lands in row 1 + 18 + 7 = 26.
            book.set_text(3, 1 + 9 * p + i, 3, r.ok ? fmt::number(r.single(0), i == 5 || i >= 6 ? p3 : p2) : QString());
        }
    pump();
    // Builds the readable tables from the rows just written, six entries to a row. Entry 0 comes
    // from the distortion row 200 and entry 1 from row 201, the 100 % reference. The last entry of
    // the third phase ends in row 2 + 44 + 21 = 67, directly above the first row that xb_store
    // copies.
    for (int s = 1; s <= 2; ++s)
        for (int i = 0; i < 128; ++i)
            for (int p = 0; p < 3; ++p)
                book.set_text(s, 2 + 22 * p + i / 6, 2 + i % 6,
                              fmt::number(i, QStringLiteral("000: "))
                                  + book.text(s, kXbThdRow + i, 2 + p));
    step(95);
    return all_read ? HarmonicsOutcome::Done : HarmonicsOutcome::Incomplete;
}
}  // namespace

Workbook make_xb_book()
{
    Workbook b;
    b.set_sheet_count(3);
    b.set_sheet_name(1, QStringLiteral("电压谐波"));
    b.set_sheet_name(2, QStringLiteral("电流谐波"));
    b.set_sheet_name(3, QStringLiteral("其他数据"));
    const QString blanks(13, QLatin1Char(' '));
    b.set_text(1, 1, 1, QStringLiteral("1~~127次电压谐波数据 %") + blanks + QStringLiteral("单位：%"));
    b.set_text(2, 1, 1, QStringLiteral("1~~127次电流谐波数据 %") + blanks + QStringLiteral("单位：%"));
    for (int s = 1; s <= 2; ++s) {
        b.set_col_width(s, 1, 1400);
        for (int c = 2; c <= 7; ++c) b.set_col_width(s, c, 1300);
        for (int p = 0; p < 3; ++p) {
            b.set_text(s, 2 + 22 * p, 1, QStringLiteral("%1 相谐波").arg(QChar(u'A' + p)));
            // These are the same cells that run later overwrites with label and value, so the two
            // index formulas have to change together.
            for (int i = 0; i < 128; ++i)
                b.set_text(s, 2 + 22 * p + i / 6, 2 + i % 6, fmt::number(i, QStringLiteral("000:   ")));
        }
    }
    b.set_col_width(3, 2, 2200);
    for (int p = 0; p < 3; ++p) {
        b.set_text(3, 1 + 9 * p, 1, QStringLiteral("%1相").arg(QChar(u'A' + p)));
        for (int i = 0; i < 8; ++i) b.set_text(3, 1 + 9 * p + i, 2, quality_label(i, p));
    }
    b.set_active_sheet(1);
    return b;
}

HarmonicsOutcome fetch_harmonics(WaveLink& link, Workbook& book, const std::function<void(int)>& progress,
                   const std::function<void()>& redraw)
{
    if (progress) progress(0);
    QString title = QStringLiteral("召测谐波数据:");
    if (BusyDialog* d = press_if_loaded()) d->Label2->setText(title + QStringLiteral("进行中，请等待!"));
    pump();
    // Worked on a copy: an early end keeps the shown harmonics whole. The
    // copy is taken only once the link vouches for every reply; a run with
    // a reply in doubt is read again, and one that stays in doubt fails.
    Workbook staged;
    HarmonicsOutcome out = HarmonicsOutcome::Failed;
    QString error;
    try {
        // May run more than once, so each attempt starts again from the untouched book and the
        // first title. Incomplete shares an end code with Failed here; out keeps them apart.
        const auto reads = [&] {
            staged = book;
            title = QStringLiteral("召测谐波数据:");
            out = run(link, staged, progress, title);
            return out == HarmonicsOutcome::Done        ? meter::ReadsEnd::Done
                   : out == HarmonicsOutcome::Cancelled ? meter::ReadsEnd::Stopped
                                                        : meter::ReadsEnd::Failed;
        };
        // Overrides whatever run returned, so even a fetch that reached its end is discarded when
        // its replies are not vouched for.
        if (!meter::read_vouched(link.endpoint(), reads).vouched) out = HarmonicsOutcome::Failed;
    } catch (const std::exception& e) {
        error = QString::fromStdString(e.what());
        out = HarmonicsOutcome::Failed;
    }
    const bool read_through = out == HarmonicsOutcome::Done || out == HarmonicsOutcome::Incomplete;
    if (read_through) {
        // The user can change sheets while events are handled during the fetch, and the staged
        // copy still carries the earlier choice. It is set back before redraw, which may depend on
        // the active sheet.
        const int active = book.active_sheet();
        book = std::move(staged);
        book.set_active_sheet(active);
        pump();
        if (redraw) redraw();
        if (progress) progress(100);
        pump();
    }
    if (!error.isEmpty()) meter::JobHandle::tell_at_end(error);
    // Reached on every outcome, including a failed lock, because the exceptions of the reads are
    // caught above.
    try {
        link.release();
    } catch (const std::exception&) {
        // The end path runs once; a release that cannot be sent is left.
    }
    link.end_status(title, out == HarmonicsOutcome::Done);
    if (read_through)
        dialogs().message(title + (out == HarmonicsOutcome::Done ? QStringLiteral("成功!") : QStringLiteral("通讯失败!")));
    return out;
}

// Each channel gets its own thousand rows in one log column: channel 4, row 201 (sheet 2, column
// 3) goes to row 4201. As source rows end at 999, the blocks can't overlap.
void xb_store(const Workbook& xb, Workbook& log)
{
    for (int k = 0; k < 6; ++k)
        for (int r = kXbStoreFirst; r <= kXbStoreLast; ++r)
            log.set_text(1, r + 1000 * k, kXbStoreCol, xb.text(sheet_of(k), r, col_of(k)));
}

// Uses the same mapping in reverse, so both loops must stay alike. The display tables above row 68
// and sheet 3 are not carried and keep what the book already has.
void xb_restore(const Workbook& log, Workbook& xb)
{
    for (int k = 0; k < 6; ++k)
        for (int r = kXbStoreFirst; r <= kXbStoreLast; ++r)
            xb.set_text(sheet_of(k), r, col_of(k), log.text(1, r + 1000 * k, kXbStoreCol));
}

}  // namespace waveform
