/*
 * Reads a sudden-load test from the meter into memory, writes it to the record's books, and turns
 * the data book back into chart data. Control runs from the fetch methods through read_vouched to
 * read, which fills one SuddenLoadData, and then to store. The data book's sheet kSheet links the
 * two halves: store lays out its columns and 800-row blocks, and curves_of reads them by the same
 * arithmetic, so a change to one layout needs the same change in the other. The full fetch checks
 * the meter's page, reads both tests, stores both, and only then draws the six sheets from what
 * was stored.
 */
#include "testcontrol/transient_fetch.h"

#include "link/frames.h"
#include "link/register_map.h"
#include "platform/app_state.h"
#include "platform/dialogs.h"
#include "platform/format.h"
#include "records/record_books.h"
#include "jobs/busy_dialog.h"
#include "jobs/job_handle.h"
#include "jobs/vouched_reads.h"
#include "testcontrol/tc_common.h"

#include <QLabel>
#include <QPushButton>
#include <algorithm>

namespace testcontrol {
namespace {

constexpr int kSheet = records::kDataSheet;
// Where the meter keeps one sudden-load record.
struct SuddenBlocks {
    const meter::RegisterBlock& extreme;
    const meter::RegisterBlock& count;
    const meter::RegisterBlock& axis;
    const meter::RegisterBlock& curves;
};
constexpr SuddenBlocks kOn{meter::blocks::tj_extreme, meter::blocks::tj_count, meter::blocks::tj_axis,
                           meter::blocks::tj_curves};
constexpr SuddenBlocks kOff{meter::blocks::tx_extreme, meter::blocks::tx_count, meter::blocks::tx_axis,
                            meter::blocks::tx_curves};
// First rows of the four 800-row curve blocks in a data column. curves_of computes the same rows
// as 50 + 800 * s + j, so its s = 1, j = 1 lands on 851.
constexpr std::array<int, 4> kBlockRow{51, 851, 1651, 2451};
const std::array<const char*, 9> kCurveName{"电压1", "电压2", "电压3", "电压4", "频率",
                                            "电流1", "电流2", "电流3", "电流4"};

const QString k_tip = QStringLiteral("提示");

QString word(SuddenKind k) { return k == SuddenKind::On ? QStringLiteral("突加") : QStringLiteral("突卸"); }
const SuddenBlocks& blocks_of(SuddenKind k) { return k == SuddenKind::On ? kOn : kOff; }

bool retry(const QString& text)
{
    return dialogs().message(text, Buttons::YesNo, Icon::None, k_tip) == Answer::Yes;
}

}  // namespace

TransientFetch::TransientFetch(meter::LinkEndpoint& ep, Books books, Host host)
    : ep_(ep), b_(books), host_(std::move(host))
{
}

QString TransientFetch::station() const
{
    return host_.station_text ? host_.station_text() : QStringLiteral("1");
}

// Both casts narrow to eight bits, so a count above 255 would wrap. The largest count written out
// in this file is 100.
meter::ReadResult TransientFetch::read_regs(int reg, int tp, int count)
{
    return ep_.TX(station_of(station()), reg, static_cast<std::uint8_t>(tp),
                  static_cast<std::uint8_t>(count));
}

// The flag lets read_vouched tell a user's refusal from a failed read, since read returns nullopt
// for both.
std::optional<SuddenLoadData> TransientFetch::stopped_by_user()
{
    user_stopped_ = true;
    return std::nullopt;
}

// Reads in a fixed order: extremes, point count and divisor, time axis, curves. The divisor must
// be known before the axis can be scaled. No book is touched here, so leaving at any step discards
// only the local data.
std::optional<SuddenLoadData> TransientFetch::read(SuddenKind kind)
{
    const SuddenBlocks& at = blocks_of(kind);
    const QString w = word(kind);
    SuddenLoadData d;
    d.kind = kind;
    user_stopped_ = false;
    for (;;) {
        const meter::ReadResult r = read_regs(at.extreme.reg, at.extreme.tp, at.extreme.size);
        // A reply shorter than the 20 values indexed below counts as a failure, even when the link
        // reports success.
        if (r.ok && r.size() >= 20) {
            for (int k = 0; k < 20; ++k) d.extreme[k] = r.single(k);
            d.has_results = true;
            break;
        }
        const Answer a = dialogs().message(QStringLiteral("召测%1极值失败！").arg(w), Buttons::AbortRetryIgnore,
                                           Icon::None, k_tip);
        if (a == Answer::Abort) return stopped_by_user();
        // Ignore goes on with has_results still false. store then leaves the result cells as they
        // are but still writes the count, axis and curves.
        if (a == Answer::Ignore) break;
    }
    const meter::ReadResult c = read_regs(at.count.reg, at.count.tp, at.count.size);
    // This step offers no retry. user_stopped_ stays false, so read_vouched reports the end as
    // Failed, not Stopped.
    if (!c.ok || c.size() < 2) {
        meter::JobHandle::tell_at_end(QStringLiteral("召测%1曲线点数失败！").arg(w));
        return std::nullopt;
    }
    d.count = c.integer(0);
    d.divisor = c.integer(1);
    // Checked before the axis loop divides by it. The throw leaves read before anything has been
    // stored.
    if (d.divisor == 0) throw JobError("除数为零");

    double x = 0;
    // k runs 0, 100 up to 700: eight blocks of 100 registers, 800 time values in all.
    for (int k = 0; k < 799; k += 100) {
        const int reg = at.axis.address(0, k);
        meter::ReadResult r = read_regs(reg, at.axis.tp, 100);
        // A block is appended only once it has arrived whole, so a retry neither duplicates values
        // nor shifts the later ones.
        while (!r.ok || r.size() < 100) {
            if (!retry(QStringLiteral("召测%1X轴值失败！重试吗？").arg(w))) return stopped_by_user();
            r = read_regs(reg, at.axis.tp, 100);
        }
        for (int i = 0; i < 100; ++i) {
            // The registers hold steps between points, not times, so they are summed. With a
            // divisor of 100, raw values 5, 5, 10 become 0.05, 0.10, 0.20. The sum carries on
            // across blocks.
            x += static_cast<double>(r.integer(i)) / d.divisor;
            d.axis.push_back(x);
        }
    }
    // ch also indexes the nine entries of d.curves and kCurveName, so the block's member count
    // must not exceed nine.
    for (int ch = 0; ch < at.curves.members; ++ch) {
        std::vector<float>& curve = d.curves[ch];
        for (int k = 0; k < 799; k += 50) {
            // Each request covers 100 registers, which is 50 values. k = 750, the last of 16
            // requests per curve, starts at register offset 1500.
            const int reg = at.curves.address(ch, 2 * k);  // two registers a value
            meter::ReadResult r = read_regs(reg, at.curves.tp, 100);
            while (!r.ok || r.size() < 50) {
                if (!retry(QStringLiteral("召测%1%2失败！重试吗？").arg(w, QString::fromUtf8(kCurveName[ch]))))
                    return stopped_by_user();
                r = read_regs(reg, at.curves.tp, 100);
            }
            for (int i = 0; i < 50; ++i) curve.push_back(r.single(i));
        }
    }
    return d;
}

std::optional<SuddenLoadData> TransientFetch::read_vouched(SuddenKind kind)
{
    std::optional<SuddenLoadData> d;
    // The callback may run more than once. Each run assigns a fresh result to d, so values from an
    // earlier attempt are not mixed in.
    if (!meter::read_vouched(ep_, [&] {
            d = read(kind);
            return d ? meter::ReadsEnd::Done : user_stopped_ ? meter::ReadsEnd::Stopped : meter::ReadsEnd::Failed;
        }).vouched)
        d.reset();
    return d;
}

void TransientFetch::store(const SuddenLoadData& d)
{
    const bool on = d.kind == SuddenKind::On;
    const int vs = on ? 1 : 4, fs = vs + 1;
    const int U = on ? 1 : 4, F = U + 1, I = U + 2;
    Workbook& data = *b_.data;
    const auto& e = d.extreme;
    if (d.has_results) {
        for (Workbook* book : {b_.tran, b_.print}) {
            for (int c = 0; c < 4; ++c) {
                const int row = 13 + c;
                // Application shows extremes 4 to 7 here and removal 0 to 3. The frequency below
                // is chosen likewise, entry 17 or 16.
                book->set_text(vs, row, 6, fmt::number(e[on ? 4 + c : c], QStringLiteral("######0.0")) + u'V');
                book->set_text(vs, row, 3, QStringLiteral("δu%: ") + fmt::number(e[8 + c], QStringLiteral("######0.00")));
                book->set_text(vs, row, 8, fmt::number(e[12 + c], QStringLiteral("######0.0")) + u's');
            }
            book->set_text(fs, 13, 3, QStringLiteral("δf%: ") + fmt::number(e[18], QStringLiteral("######0.00")));
            book->set_text(fs, 13, 6, fmt::number(e[on ? 17 : 16], QStringLiteral("######0.00")));
            book->set_text(fs, 13, 8, fmt::number(e[19], QStringLiteral("######0.00")) + u's');
        }
        const AppState& st = app();
        // Row 1 is the rated value from which curves_of derives the vertical scale. It is copied
        // into the record, so a later redraw does not depend on the settings then in force.
        data.set_text(kSheet, 1, U, fmt::single_text(st.rated_voltage));
        data.set_text(kSheet, 2, U, fmt::single_text(st.inst_setting5));
        for (int c = 0; c < 4; ++c) {
            data.set_text(kSheet, 6 + c, U, fmt::number(e[c], QStringLiteral("######0.0")) + u'V');
            // These cells are read back from the tran book, prefixes and units included, so the
            // loop over the books above must run first.
            data.set_text(kSheet, 10 + c, U, b_.tran->text(vs, 13 + c, 3));
            data.set_text(kSheet, 14 + c, U, b_.tran->text(vs, 13 + c, 6));
            data.set_text(kSheet, 18 + c, U, b_.tran->text(vs, 13 + c, 8));
        }
        data.set_text(kSheet, 1, F, fmt::single_text(st.rated_frequency));
        data.set_text(kSheet, 2, F, fmt::single_text(st.inst_setting6));
        data.set_text(kSheet, 3, F, fmt::single_text(st.freq_f2));
        data.set_text(kSheet, 6, F, fmt::number(e[16], QStringLiteral("######0.0")));
        data.set_text(kSheet, 10, F, b_.tran->text(fs, 13, 3));
        data.set_text(kSheet, 11, F, b_.tran->text(fs, 13, 6));
        data.set_text(kSheet, 15, F, b_.tran->text(fs, 13, 8));
    }
    data.set_text(kSheet, on ? 1 : 2, 8, QString::number(d.count));
    // Both time axes share column 7: application in rows 1 to 800, removal in rows 801 to 1600.
    const int axis_row = on ? 1 : 801;
    for (int n = 0; n < static_cast<int>(d.axis.size()); ++n)
        data.set_text(kSheet, axis_row + n, 7, fmt::number(d.axis[n], QStringLiteral("######0.00")));
    for (int ch = 0; ch < 9; ++ch) {
        // Channels 0 to 3 are voltages, 4 is frequency, 5 to 8 are currents. For application,
        // channel 6 goes to column 3 from row 851, the second current block.
        const int col = ch < 4 ? U : ch == 4 ? F : I;
        const int first = kBlockRow[ch < 4 ? ch : ch == 4 ? 0 : ch - 5];
        const std::vector<float>& curve = d.curves[ch];
        for (int n = 0; n < static_cast<int>(curve.size()); ++n)
            data.set_text(kSheet, first + n, col, fmt::number(curve[n], QStringLiteral("######0.00")));
    }
}

bool TransientFetch::fetch_load_application()
{
    auto d = read_vouched(SuddenKind::On);
    if (d) store(*d);
    return d.has_value();
}

bool TransientFetch::fetch_load_removal()
{
    auto d = read_vouched(SuddenKind::Off);
    if (d) store(*d);
    return d.has_value();
}

// Depends on the data book alone, so a fresh fetch and a loaded record are drawn the same way.
TransientCurves TransientFetch::curves_of(const Workbook& data, int sheet)
{
    TransientCurves t;
    t.sheet = sheet;
    const int r = sheet <= 3 ? 1 : 2;
    // The areas hold 800 points; a larger count would draw rows of other data.
    t.points = fmt::stored_count(fmt::leading_number(data.text(kSheet, r, 8)), 800);
    const double rated = fmt::leading_number(data.text(kSheet, 1, sheet));
    double top = 0;
    for (int j = 1; j <= t.points; ++j) {
        for (int s = 0; s < 4; ++s)
            t.values[s].push_back(static_cast<float>(fmt::leading_number(data.text(kSheet, 50 + 800 * s + j, sheet))));
        const QString x = data.text(kSheet, (r - 1) * 800 + j, 7);
        // An empty time cell stays an empty label instead of becoming "0.0", because the chart
        // places ticks only on labelled points.
        t.labels << (x.isEmpty() ? QString() : fmt::number(fmt::leading_number(x), QStringLiteral("#0.0")));
        top = std::max(top, static_cast<double>(t.values[0].back()));
    }
    // A rated 400 gives a scale of 260 to 540. Without a rated value the scale runs from 0 to one
    // above the first curve's peak; the other three curves do not count, and no points give 0 to
    // 1.
    if (rated != 0) {
        t.axis_min = 0.65 * rated;
        t.axis_max = 1.35 * rated;
    } else {
        t.axis_min = 0;
        t.axis_max = top + 1;
    }
    return t;
}

bool TransientFetch::fetch_transient_data()
{
    AppState& st = app();
    BusyDialog& dlg = press();
    st.task_title = QStringLiteral("召测瞬态曲线数据:");
    const QString wait = st.task_title + QStringLiteral("请等待!");
    if (host_.status) host_.status(wait);
    dlg.Label2->setText(wait);
    try {
        const meter::ReadResult page = read_regs(meter::blocks::page_info.reg, meter::blocks::page_info.tp, 2);
        QString msg;
        if (!page.ok || page.size() < 2) {
            msg = QStringLiteral("召测页面信息失败！\n\r");
        } else if (const int p = page.integer(0) & meter::codes::page_mask; p != 1) {
            msg = QStringLiteral("页面位置为第%1页，请重新定位！").arg(p);
        }
        // A failure's box comes once the fetch's job has ended, after its release.
        if (!msg.isEmpty()) {
            meter::JobHandle::tell_at_end(msg);
            return false;
        }
        // Going on replaces the record's sudden-load results with incomplete
        // ones, so Enter keeps what the record holds.
        if (page.integer(1) > 1 &&
            dialogs().message(QStringLiteral("突加试验非正常结束，数据不完整：继续吗？"), Buttons::YesNo,
                              Icon::None, k_tip, Answer::No) == Answer::No)
            return false;
        press().show();
        // Both tests are held in memory before the first store, so giving up during the second
        // does not leave a new application beside an old removal.
        const auto on = read_vouched(SuddenKind::On);
        if (!on) return false;
        const auto off = read_vouched(SuddenKind::Off);
        if (!off) return false;
        store(*on);
        store(*off);
        for (int i = 1; i <= 6; ++i) {
            b_.tran->set_active_sheet(i);
            // Draws from the data book, so this must follow both store calls.
            if (host_.draw) host_.draw(curves_of(*b_.data, i));
        }
        BusyDialog& d = press();
        d.Label2->clear();
        d.Command1->setEnabled(true);
        // Timer1 closes the dialog by itself, and the enabled button lets the user do so sooner.
        d.Timer1.start();
        b_.tran->set_active_sheet(1);
        return true;
    } catch (const std::exception& ex) {
        // The dialog is hidden and the text is shown once the job has ended. Books already written
        // by then are not rolled back.
        BusyDialog& d = press();
        d.hide();
        d.Label2->setText(QString::fromStdString(ex.what()));
        d.Command1->setEnabled(true);
        meter::JobHandle::tell_at_end(QString::fromStdString(ex.what()));
        return false;
    }
}

}  // namespace testcontrol
