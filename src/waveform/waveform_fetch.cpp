/*
 * Reads the waveform figures, angles and sample waves from the meter and files them in the report
 * and the record's data book. chart_call() leads: under one lock it reads the figures and angles,
 * files them, then lets fetch_waves() read the samples. Both read into temporary storage first and
 * file a value once read_vouched() has vouched for the round. bx_restore() goes the other way,
 * from the book to the report and the data, without the link. All of them walk bx_items() in the
 * same order, which ties a register to its report cell and its store row.
 */
#include "waveform/waveform_fetch.h"

#include "link/register_map.h"
#include "platform/app_state.h"
#include "platform/dialogs.h"
#include "platform/format.h"
#include "records/record_books.h"
#include "jobs/busy_dialog.h"
#include "jobs/job_handle.h"
#include "jobs/vouched_reads.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>

#include <optional>

namespace waveform {

namespace {
constexpr int kSheet = records::kDataSheet;
namespace blocks = meter::blocks;
namespace figure = meter::figure;

// The three values (phases A, B, C, or the DC channel's three) of a member.
constexpr std::array<int, 3> values_of(const meter::RegisterBlock& b, int member)
{
    // The three values lie 2 apart, matching the 2 that chart_call() passes as reg_c for each
    // figure.
    return {b.address(member, 0), b.address(member, 2), b.address(member, 4)};
}
constexpr std::array<int, 3> fig(int member) { return values_of(blocks::bx_figures, member); }
constexpr std::array<int, 3> more(int member) { return values_of(blocks::xb_quality_more, member); }

void show_press(const QString& text)
{
    BusyDialog& d = press();
    d.Label2->setText(text);
    d.show();
}
}  // namespace

// Each wave starts at its full 512 zeros, so fetch_waves() and bx_restore() can write by index
// without resizing.
WaveformData::WaveformData()
{
    for (auto& w : waves) w.assign(kBxPoints, 0.0f);
}

// The position in this table fixes the store row: value k of item i belongs to row 3 * i + k + 1,
// so inserting or reordering items would misread stored records. Item 10, the voltage harmonic
// factors, falls on rows 31 to 33, which the angles take over.
const std::array<WaveformItem, 13>& bx_items()
{
    static const std::array<WaveformItem, 13> items{{
        {fig(figure::voltage_peak), 3, {"Ua峰值：", "Ub峰值：", "Uc峰值："}, "######0.00", {"Ua峰值", "Ub峰值", "Uc峰值"}},
        {fig(figure::voltage_crest), 4, {"Ua波峰系数：", "Ub波峰系数：", "Uc波峰系数："}, "######0.00",
         {"Ua波峰系数", "Ub波峰系数", "Uc波峰系数"}},
        {fig(figure::voltage_deviation), 5, {"电压偏离系数:", "电压偏离系数:", "电压偏离系数:"}, "######0.00",
         {"电压偏离系数", "电压偏离系数", "电压偏离系数"}},
        {fig(figure::telephone_harmonic), 6, {"电话谐波因数:", "电话谐波因数:", "电话谐波因数:"}, "######0.00",
         {"电话谐波因数", "电话谐波因数", "电话谐波因数"}},
        {fig(figure::voltage_thd), 7, {"电压总失真度:", "电压总失真度:", "电压总失真度:"}, "######0.00",
         {"电压总失真度", "电压总失真度", "电压总失真度"}},
        {fig(figure::voltage_thd_rms), 8, {"总失真有效值:", "总失真有效值:", "总失真有效值:"}, "######0.00",
         {"总失真有效值", "总失真有效值", "总失真有效值"}},
        {fig(figure::current_thd), 13, {"电流总失真度:", "电流总失真度:", "电流总失真度:"}, "######0.00",
         {"电流总失真度", "电流总失真度", "电流总失真度"}},
        {fig(figure::current_thd_rms), 14, {"总失真有效值:", "总失真有效值:", "总失真有效值:"}, "######0.000",
         {"总失真有效值", "总失真有效值", "总失真有效值"}},
        {fig(figure::current_peak), 11, {"Ia峰值：", "Ib峰值：", "Ic峰值："}, "######0.000", {"Ia峰值", "Ib峰值", "Ic峰值"}},
        {fig(figure::current_crest), 12, {"Ia波峰系数：", "Ib波峰系数：", "Ic波峰系数："}, "######0.00",
         {"Ia波峰系数", "Ib波峰系数", "Ic波峰系数"}},
        {more(0), 16, {"电压谐波系数1:", "电压谐波系数2:", "电压谐波系数3:"}, "######0.000",
         {"电压谐波系数1", "电压谐波系数2", "电压谐波系数3"}},
        {more(1), 17, {"电话干扰系数TIF1", "电话干扰系数TIF2", "电话干扰系数TIF3"}, "######0.000",
         {"电话干扰系数1", "电话干扰系数2", "电话干扰系数3"}},
        {more(2), 18, {"直流通道电压:", "直流通道电流:", "直流通道有功功率:"}, "######0.000",
         {"直流通道电压", "直流通道电流", "直流通道有功功率"}},
    }};
    return items;
}

Workbook make_bx_report()
{
    Workbook b;
    b.set_sheet_name(1, QStringLiteral("波形曲线"));
    for (const WaveformItem& it : bx_items())
        for (int k = 0; k < 3; ++k) {
            b.set_text(1, it.row, 2 + 3 * k, QString::fromUtf8(it.labels[static_cast<std::size_t>(k)]));
            b.set_text(1, it.row + kBxPrintOffset, 5 + 2 * k,
                       QString::fromUtf8(it.print_labels[static_cast<std::size_t>(k)]));
        }
    for (int c : {2, 5, 8}) b.set_col_width(1, c, 1800);
    // Report rows 3 to 18 have their print copies 49 lower, in rows 52 to 67. An item placed below
    // row 18 would fall outside this area.
    b.set_print_area(1, QStringLiteral("$a$31:$k$67"));
    return b;
}

// One lock covers both the figures and the waves. A figure that cannot be read does not stop the
// fetch; an exception does, and the outer catch then releases the meter and reports it.
QString chart_call(WaveLink& link, Workbook& report, WaveformData& data, const WaveformHooks& hooks)
{
    Workbook& book = link.host().data();
    try {
        link.endpoint().link().reset_failures();
        const QString title = QStringLiteral("召测波形数据:");
        link.endpoint().task_title = title;
        show_press(title + QStringLiteral("进行中，请等待!"));
        QCoreApplication::processEvents();
        if (!link.lock()) {
            // A lock whose echo was lost or damaged may still hold the meter:
            // the release goes out under the busy dialog, and the box comes
            // once the job has ended.
            link.release();
            link.end_status(title, false);
            meter::JobHandle::tell_at_end(QStringLiteral("锁定数据失败，请重试！"));
            return {};
        }
        // A read that fails leaves its cells empty (report, print block and
        // store): a zero there would pass for a measurement. The fetch goes
        // on and ends saying that it failed. The figures are filed once the
        // link vouches for every reply; while one stays in doubt, none is.
        bool all_read = true;
        std::vector<std::optional<float>> figures;
        std::optional<float> b, c;
        // A failed read gives no value rather than 0 and clears all_read, but the remaining reads
        // still go out.
        auto read_single = [&](int reg, int tp, int reg_c) -> std::optional<float> {
            const meter::ReadResult r = link.read(reg, tp, reg_c);
            all_read = all_read && r.ok;
            return r.ok ? std::optional<float>(r.single(0)) : std::nullopt;
        };
        // Starts from nothing on each call, so read_vouched() can repeat it. Without the clear a
        // second round would append to the first, and the index f below would pick up the old
        // figures.
        const auto reads = [&] {
            all_read = true;
            figures.clear();
            for (const WaveformItem& it : bx_items())
                for (int k = 0; k < 3; ++k)
                    figures.push_back(read_single(it.regs[static_cast<std::size_t>(k)], blocks::bx_figures.tp, 2));
            b = read_single(blocks::bx_angles.address(0), blocks::bx_angles.tp, blocks::bx_angles.size);
            c = read_single(blocks::bx_angles.address(1), blocks::bx_angles.tp, blocks::bx_angles.size);
            return all_read;
        };
        if (!meter::read_vouched(link.endpoint(), reads).vouched) {
            all_read = false;
            // Empties the values but keeps their count of 39, which the loop over f relies on.
            std::fill(figures.begin(), figures.end(), std::nullopt);
            b = c = std::nullopt;
        }
        QStringList texts;
        std::size_t f = 0;
        for (const WaveformItem& it : bx_items()) {
            for (int k = 0; k < 3; ++k, ++f) {
                const std::optional<float> v = figures[f];
                report.set_text(1, it.row, kBxValueCols[static_cast<std::size_t>(k)],
                                v ? fmt::number(*v, QString::fromUtf8(it.pattern)) : QString());
            }
            for (int k = 0; k < 3; ++k) {
                // Read back from the report, so the print block and the store get the text that
                // the report holds.
                const QString t = report.text(1, it.row, kBxValueCols[static_cast<std::size_t>(k)]);
                report.set_text(1, it.row + kBxPrintOffset, kBxPrintCols[static_cast<std::size_t>(k)], t);
                texts << t;
            }
        }
        // Order matters: all 39 texts go to rows 1 to 39, then texts[30] to texts[32] are copied
        // to rows 40 to 42, and last the angles replace rows 31 to 33. Writing the angles before
        // this loop would lose them.
        for (int n = 0; n < texts.size(); ++n) book.set_text(kSheet, n + 1, kBxCol, texts[n]);
        for (int k = 0; k < 3; ++k)
            book.set_text(kSheet, kBxFactorRow + k, kBxCol, texts[kBxAngleRow - 1 + k]);
        book.set_text(kSheet, kBxAngleRow, kBxCol, QStringLiteral("0"));
        book.set_text(kSheet, kBxAngleRow + 1, kBxCol, b ? value_text(*b) : QString());
        book.set_text(kSheet, kBxAngleRow + 2, kBxCol, c ? value_text(*c) : QString());
        // The diagram draws an unread angle as the restore does its empty cell.
        data.angle_b = b.value_or(0.0f);
        data.angle_c = c.value_or(0.0f);
        if (hooks.creat_pepso) hooks.creat_pepso(data.angle_b, data.angle_c);
        // The result is not used here: fetch_waves() reports its own failure, and the figures
        // filed above stay.
        fetch_waves(link, data, hooks);
        if (hooks.cr_chart) hooks.cr_chart();
        link.release();
        if (!all_read) {
            // After the wave part's own end: the fetch as a whole failed.
            link.end_status(title, false);
            // Replaces the success text the wave part may have left in the dialog.
            if (BusyDialog* d = press_if_loaded()) d->finish(title + QStringLiteral("通讯失败!"));
        }
        return QStringLiteral("ok");
    } catch (const std::exception& e) {
        try {
            link.release();
        } catch (const std::exception&) {
            // Nothing could be sent: the next job's lock and release reset the meter.
        }
        // task_title names the part that was running, since fetch_waves() sets its own.
        link.end_status(link.endpoint().task_title, false);
        meter::JobHandle::tell_at_end(QString::fromStdString(e.what()));
        return QStringLiteral("cancel");
    }
}

// Samples are collected in staged and moved to data.waves at the end, so a stop, a doubt or a
// failed read leaves the old curves and the store as they were. It takes no lock itself;
// chart_call() holds it. Exceptions from the reads are caught here, so the caller still redraws
// and releases.
bool fetch_waves(WaveLink& link, WaveformData& data, const WaveformHooks& hooks)
{
    const QString title = QStringLiteral("召测波形曲线:");
    link.endpoint().task_title = title;
    show_press(title + QStringLiteral("请等待!"));
    std::array<std::vector<float>, 6> staged = data.waves;
    QString error;
    bool complete = true;
    bool doubted = false;  // a block may hold another's samples: none is filed
    try {
        // The waves are filed once the link vouches for every block.
        const auto reads = [&] {
            staged = data.waves;
            complete = true;  // a block refused in its failure box is the user's stop
            for (int ch = 0; ch < blocks::wave_block.members && complete; ++ch) {
                // Five blocks of 120 make 600 samples, of which 512 are kept: the last block
                // starts at 480, so its entries 0 to 31 fill 480 to 511 and the rest are dropped.
                for (int b = 0; b < 5; ++b) {
                    const meter::ReadResult res = link.read_block(blocks::wave_block.address(ch, 120 * b),
                                                                  blocks::wave_block.tp, 120, 120,
                                                                  QStringLiteral("召测波形曲线，失败！"));
                    if (!res.ok) {
                        complete = false;
                        break;
                    }
                    for (int i = 0; i < res.size(); ++i) {
                        const int p = i + 120 * b;
                        if (p < kBxPoints)
                            staged[static_cast<std::size_t>(ch)][static_cast<std::size_t>(p)] =
                                static_cast<float>(res[i]);
                    }
                }
            }
            return complete ? meter::ReadsEnd::Done : meter::ReadsEnd::Stopped;
        };
        doubted = !meter::read_vouched(link.endpoint(), reads).vouched;
        if (doubted) complete = false;
    } catch (const std::exception& e) {
        error = QString::fromStdString(e.what());
        complete = false;
    }
    BusyDialog& d = press();
    link.end_status(title, complete);
    if (!complete) {
        // Doubted replies give the general failure text, an exception its own text and a box. A
        // refused block sets no error, so no further box follows the one for the block.
        d.finish(doubted ? title + QStringLiteral("通讯失败!") : error);
        if (!error.isEmpty()) meter::JobHandle::tell_at_end(error);
        return false;
    }
    Workbook& book = link.host().data();
    data.waves = std::move(staged);
    // Sample p of wave ch goes to row 1001 + 1000 * ch + p: wave 2, sample 5 lies in row 3006. The
    // fraction of a value is cut off.
    for (int ch = 0; ch < 6; ++ch)
        for (int p = 0; p < kBxPoints; ++p)
            book.set_text(kSheet, kBxWaveRow + 1000 * ch + p, kBxCol,
                          QString::number(static_cast<int>(data.waves[static_cast<std::size_t>(ch)]
                                                                     [static_cast<std::size_t>(p)])));
    if (hooks.waves_read) hooks.waves_read();
    d.finish(title + QStringLiteral("成功!"));
    return true;
}

// Texts are copied as stored, not formatted again, so the report shows what was filed at the
// fetch.
void bx_restore(const Workbook& book, Workbook& report, WaveformData& data)
{
    int n = 0;
    for (const WaveformItem& it : bx_items()) {
        for (int k = 0; k < 3; ++k, ++n) {
            // n = 30 gives row 31, which holds an angle, so that factor is taken from row 40; n =
            // 33 gives row 34 and is read there.
            int row = n + 1;
            // The harmonic factors' rows hold the angles; their own rows
            // lie beside them (empty in records written before).
            if (row >= kBxAngleRow && row < kBxAngleRow + 3) row = kBxFactorRow + (row - kBxAngleRow);
            const QString t = book.text(kSheet, row, kBxCol);
            report.set_text(1, it.row, kBxValueCols[static_cast<std::size_t>(k)], t);
            report.set_text(1, it.row + kBxPrintOffset, kBxPrintCols[static_cast<std::size_t>(k)], t);
        }
    }
    data.angle_b = fmt::leading_number(book.text(kSheet, kBxAngleRow + 1, kBxCol));
    data.angle_c = fmt::leading_number(book.text(kSheet, kBxAngleRow + 2, kBxCol));
    for (int ch = 0; ch < 6; ++ch)
        for (int p = 0; p < kBxPoints; ++p)
            data.waves[static_cast<std::size_t>(ch)][static_cast<std::size_t>(p)] = static_cast<float>(
                fmt::leading_number(book.text(kSheet, kBxWaveRow + 1000 * ch + p, kBxCol)));
}

}  // namespace waveform
