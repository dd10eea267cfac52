/*
 * Fetches the modulation figures and three curves over a locked link, and stores them in one
 * column of the data book or reads them back from it. fetch_modulation runs read_modulation under
 * read_vouched, and only a vouched, complete result is moved to the caller and stored. The other
 * outcomes differ in how they are reported and leave the caller's data alone. tz_store and
 * tz_restore share one row layout and must be changed together.
 */
#include "waveform/modulation_fetch.h"

#include "link/register_map.h"
#include "platform/app_state.h"
#include "platform/dialogs.h"
#include "platform/format.h"
#include "records/record_books.h"
#include "jobs/busy_dialog.h"
#include "jobs/job_handle.h"
#include "jobs/vouched_reads.h"

#include <QLabel>
#include <QPushButton>
#include <cmath>

namespace waveform {

namespace {
constexpr int kSheet = records::kDataSheet;
namespace blocks = meter::blocks;
// Each curve is requested with the block's size but copied up to kTzMaxPoints; the two must be
// equal or the copy would run past the reply.
static_assert(blocks::tz_curves.size == kTzMaxPoints);
}

ModulationData::ModulationData()
{
    // Curves have their full length from the start, so later code can index any point below
    // kTzMaxPoints without resizing.
    for (auto& c : curves) c.assign(kTzMaxPoints, 0.0f);
}

// The nine figures run line by line within each kind: figure 7 is the second line's third kind, at
// row 31 + 1 = 32 and column 3 + 4 * 2 = 11. That is the cell to the right of the label in column
// 10.
int tz_value_row(int k) { return 31 + k % 3; }
int tz_value_col(int k) { return 3 + 4 * (k / 3); }

Workbook make_tz_report()
{
    Workbook b;
    for (int p = 0; p < 3; ++p) {
        b.set_text(1, 31 + p, 1, QStringLiteral("线路%1---").arg(p + 1));
        b.set_text(1, 31 + p, 2, QStringLiteral("最大值："));
        b.set_text(1, 31 + p, 6, QStringLiteral("最小值："));
        b.set_text(1, 31 + p, 10, QStringLiteral("电压调制："));
    }
    // Row 33 is the last line written here, so a further line would need a larger print area.
    b.set_print_area(1, QStringLiteral("$a$1:$o$33"));
    return b;
}

namespace {
// The reads of a locked fetch into next: the figures, the count (without
// it the curves' end is unknown, and points past it would pass for
// measured ones) and the three curves.
ModulationOutcome read_modulation(WaveLink& link, ModulationData& next)
{
    // Clears what an earlier attempt left, since the reads can be repeated.
    next = ModulationData{};
    const meter::ReadResult v = link.read(blocks::tz_values.reg, blocks::tz_values.tp, blocks::tz_values.span());
    if (!v.ok) return ModulationOutcome::ValuesFailed;
    for (int k = 0; k < 9; ++k)
        next.values[static_cast<std::size_t>(k)] = fmt::number(v.single(k), QStringLiteral("######0.00"));
    press().show();
    // The same reply carries the nine figures and then one scale factor for each curve, so both
    // come from a single read.
    const std::array<float, 3> factor{v.single(9), v.single(10), v.single(11)};
    const meter::ReadResult c = link.read(blocks::tz_count.reg, blocks::tz_count.tp, 2);  // the word and the one after
    if (!c.ok) return ModulationOutcome::ValuesFailed;
    // The cast makes a word with its top bit set negative: 0xFFFF becomes -1 and falls under the
    // full-curve rule below.
    int count = static_cast<std::int16_t>(c.integer(0));
    // A count outside 1..72 (0, or a word with its top bit set) is taken
    // as the full curve.
    if (count <= 0 || count > kTzMaxPoints) count = kTzMaxPoints;
    next.count = count;
    for (int p = 0; p < blocks::tz_curves.members; ++p) {
        const meter::ReadResult r = link.read_block(blocks::tz_curves.address(p), blocks::tz_curves.tp,
                                                    blocks::tz_curves.size, blocks::tz_curves.size,
                                                    QStringLiteral("召测调制波形曲线，失败！"));
        if (!r.ok) return ModulationOutcome::Cancelled;
        // The whole block is read whatever the count, and the tail is zeroed: with a count of 40,
        // points 40 to 71 become 0.
        for (int i = 0; i < kTzMaxPoints; ++i)
            next.curves[static_cast<std::size_t>(p)][static_cast<std::size_t>(i)] =
                i < count ? static_cast<float>(r[i]) * factor[static_cast<std::size_t>(p)] : 0.0f;
    }
    return ModulationOutcome::Done;
}
}  // namespace

// Changes out only on Done. The lock taken here is not released in this function, so that remains
// for the caller to do.
ModulationOutcome fetch_modulation(WaveLink& link, ModulationData& out)
{
    const QString title = QStringLiteral("召测调制数据:");
    link.endpoint().task_title = title;
    BusyDialog& d = press();
    d.Label2->setText(title + QStringLiteral("请等待!"));
    d.Timer1.start();
    // A failure's box comes once the job has ended, after the window's release.
    if (!link.lock()) {
        link.end_status(title, false);
        meter::JobHandle::tell_at_end(QStringLiteral("锁定数据失败，请重试！"));
        return ModulationOutcome::LockFailed;
    }
    // The fetch is kept once the link vouches for every reply: a run with a
    // reply in doubt is read again, and one that stays in doubt keeps nothing.
    ModulationData next;
    ModulationOutcome outcome = ModulationOutcome::Cancelled;
    const auto reads = [&] {
        outcome = read_modulation(link, next);
        return outcome == ModulationOutcome::Done        ? meter::ReadsEnd::Done
               : outcome == ModulationOutcome::Cancelled ? meter::ReadsEnd::Stopped
                                                         : meter::ReadsEnd::Failed;
    };
    // Takes precedence over the outcome of the reads: an unvouched run is reported as Doubted even
    // if every read returned data.
    if (!meter::read_vouched(link.endpoint(), reads).vouched) outcome = ModulationOutcome::Doubted;
    switch (outcome) {
    case ModulationOutcome::Done:
        out = std::move(next);
        // Stores from out because next has just been moved from.
        tz_store(link.host().data(), out);
        press().finish(QStringLiteral("接收数据成功！"));
        link.end_status(title, true);
        break;
    case ModulationOutcome::ValuesFailed:
        link.end_status(title, false);
        meter::JobHandle::tell_at_end(QStringLiteral("召测调制数据失败！"));
        break;
    case ModulationOutcome::Doubted:
        press().finish(title + QStringLiteral("通讯失败!"));
        link.end_status(title, false);
        break;
    default:  // cancelled in a block's failure box
        // The failure was already reported in the block's own box, so the busy dialog finishes
        // without a text.
        press().finish(QString());
        link.end_status(title, false);
        break;
    }
    return outcome;
}

// Row 1 holds the count, rows 2-10 the figures, and the curves start 100 rows apart, which leaves
// room for 72 points each. Unused points are written as "0", so a shorter curve leaves nothing of
// a longer one stored before.
void tz_store(Workbook& b, const ModulationData& d)
{
    b.set_text(kSheet, 1, kTzCol, QString::number(d.count));
    for (int k = 0; k < 9; ++k) b.set_text(kSheet, 2 + k, kTzCol, d.values[static_cast<std::size_t>(k)]);
    for (int p = 0; p < 3; ++p)
        for (int i = 0; i < kTzMaxPoints; ++i)
            b.set_text(kSheet, kTzCurveRow + 100 * p + i, kTzCol,
                       i < d.count ? value_text(d.curves[static_cast<std::size_t>(p)][static_cast<std::size_t>(i)])
                                   : QStringLiteral("0"));
}

ModulationData tz_restore(const Workbook& b)
{
    ModulationData d;
    const long n = std::lround(fmt::leading_number(b.text(kSheet, 1, kTzCol)));
    // A stored count outside 0 to 72 is taken as no curve at all, unlike in the fetch, where such
    // a count means the full one. Points from the count on keep the zeros set by the constructor.
    d.count = n >= 0 && n <= kTzMaxPoints ? static_cast<int>(n) : 0;
    for (int k = 0; k < 9; ++k) d.values[static_cast<std::size_t>(k)] = b.text(kSheet, 2 + k, kTzCol);
    for (int p = 0; p < 3; ++p)
        for (int i = 0; i < d.count; ++i)
            d.curves[static_cast<std::size_t>(p)][static_cast<std::size_t>(i)] = static_cast<float>(
                fmt::leading_number(b.text(kSheet, kTzCurveRow + 100 * p + i, kTzCol)));
    return d;
}

}  // namespace waveform
