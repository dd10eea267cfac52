/*
 * Reads five curves from the meter and puts them into a chart and a column of the data sheet.
 * run() takes the data lock, then lets read_vouched drive a pass that checks the page, reads the
 * point count and step, and collects the points in staged copies. Only a vouched pass without a
 * refusal reaches chart_ and data_; otherwise both stay untouched. The busy dialog shows progress
 * and outcome, and refusals are handed to tell_at_end. The test window given at construction
 * selects the register blocks, the sheet column and the moment the lock is released.
 */
#include "testcontrol/curve_fetch.h"

#include "link/data_lock.h"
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
#include <optional>

namespace testcontrol {

// Starts with flat curves and labels in half steps: index 0 reads 0.5, index 1 reads 1. A fetch
// overwrites the labels of the points it covers.
CurveChart::CurveChart()
{
    for (auto& v : values) v.assign(kCurvePoints, 0.0f);
    labels.resize(kCurvePoints);
    for (int i = 0; i < kCurvePoints; ++i) labels[i] = QString::number((i + 1) / 2.0);
}

// The two kinds of test use the same rows of the sheet, so separate columns keep one from
// overwriting the other.
int data_column(TestWindow w) { return w == TestWindow::Setting ? 10 : 11; }

CurveFetch::CurveFetch(meter::LinkEndpoint& ep, TestWindow w, Workbook& data, CurveChart& chart, Host host)
    : ep_(ep), w_(w), data_(data), chart_(chart), host_(std::move(host))
{
}

// The station is asked for on each read and falls back to 1 without a host callback. tp and count
// are narrowed to one byte, so a count above 255 would wrap; the largest used here is 108.
meter::ReadResult CurveFetch::read(int reg, int tp, int count)
{
    const QString st = host_.station_text ? host_.station_text() : QStringLiteral("1");
    return ep_.TX(station_of(st), reg, static_cast<std::uint8_t>(tp), static_cast<std::uint8_t>(count));
}

bool CurveFetch::run()
{
    const bool zd = w_ == TestWindow::Setting;
    const QString title = QStringLiteral("召测波形曲线:");
    if (host_.task_title) *host_.task_title = title;
    press().Label2->setText(title + QStringLiteral("请等待!"));
    // Once the lock went out the release follows on every way out, also
    // when the lock's echo was lost or damaged. A failure's box comes after
    // it, when the fetch's job has ended.
    std::optional<meter::DataLock> lock;
    try {
        lock.emplace(ep_);
        if (!lock->taken()) {
            meter::JobHandle::tell_at_end(QStringLiteral("锁定数据失败，请重试！"));
            return false;
        }
        // The pages are staged and filed only once the link vouches for
        // every reply: a run with a reply in doubt is read again.
        QString refusal;     // the job ends with this box
        CurveChart staged;
        std::vector<std::pair<int, float>> cells[5];  // (point, value) per curve
        int n = 0;
        // May run more than once, so it first drops the refusal, the staged chart and the cells of
        // the previous pass. Without that, repeated points would pile up in cells and an old
        // refusal would outlive a good pass.
        const auto reads = [&]() -> meter::ReadsEnd {
            refusal.clear();
            // Starting from the current chart means points the pass does not reach keep their
            // present values and labels.
            staged = chart_;
            for (auto& c : cells) c.clear();
            const meter::ReadResult page = read(meter::blocks::page_info.reg, meter::blocks::page_info.tp, 2);
            if (!page.ok || page.size() < 2) refusal = QStringLiteral("召测页面信息失败！\n\r");
            else if (const int p = page.integer(0) & meter::codes::page_mask; p != 0)
                refusal = QStringLiteral("页面位置为第%1页，请重新定位！").arg(p);
            if (!refusal.isEmpty()) return meter::ReadsEnd::Failed;
            const meter::RegisterBlock& info_at = zd ? meter::blocks::zd_curve_info : meter::blocks::bd_curve_info;
            const meter::ReadResult info = read(info_at.reg, info_at.tp, info_at.size);
            if (!info.ok || info.size() < 2) {
                refusal = QStringLiteral("召测曲线点数失败！");
                return meter::ReadsEnd::Failed;
            }
            n = info.integer(0);
            // A step of 0 is replaced by 9, since the labels below divide by it.
            const int step = info.integer(1) == 0 ? 9 : info.integer(1);
            press().show();
            for (int ch = 0; ch < 5; ++ch) {
                const bool freq_zd = zd && ch == 4;
                const bool limited = !freq_zd;
                const QString fail = !zd ? QStringLiteral("召测波形曲线，失败！")
                                     : freq_zd ? QStringLiteral("召测频率整定波形曲线，失败！")
                                               : QStringLiteral("召测电压整定波形曲线，失败！");
                // Ten reads of 108 registers bring 54 values each, two registers to a value, so a
                // curve has at most 540 points and request p starts at point 54 * p.
                for (int p = 0; p < 10; ++p) {
                    // The setting test keeps its frequency curve apart from the four voltage curves.
                    const int reg = freq_zd ? meter::blocks::zdf_curve.address(0, 108 * p)
                                            : (zd ? meter::blocks::zd_curve : meter::blocks::bd_curve).address(ch, 108 * p);
                    meter::ReadResult r = read(reg, meter::tp_single, 108);
                    ep_.link().reset_failures();
                    while (!r.ok || r.size() < 54) {
                        // Any answer but Retry ends the whole pass as Stopped, not just this
                        // curve.
                        if (dialogs().message(fail, Buttons::RetryCancel, Icon::None, QStringLiteral("提示")) !=
                            Answer::Retry)
                            return meter::ReadsEnd::Stopped;
                        r = read(reg, meter::tp_single, 108);
                        ep_.link().reset_failures();
                    }
                    for (int i = 0; i < 54; ++i) {
                        const int k = 54 * p + i;
                        // Points from n on are read but dropped. The setting test's frequency
                        // curve ignores n, keeps all 540 points and leaves the shared labels
                        // alone.
                        if (limited && k >= n) continue;
                        staged.values[ch][k] = r.single(i);
                        cells[ch].emplace_back(k, r.single(i));
                        // Integer division groups the points: with step 9, points 0 to 8 are
                        // labelled 1 and point 9 is labelled 2.
                        if (limited) staged.labels[k] = QString::number(1 + k / step);
                    }
                }
            }
            return meter::ReadsEnd::Done;
        };
        const meter::VouchedRun run = meter::read_vouched(ep_, reads);
        // The order of these checks matters: a refusal counts only after the run is vouched for,
        // because it may itself rest on a doubtful reply.
        if (run.stopped) {
            lock->release();
            BusyDialog& d = press();
            d.Label2->clear();
            d.Command1->setEnabled(true);
            d.Timer1.start();
            return false;
        }
        if (!run.vouched) {
            // No page is filed: one of them may hold another page.
            BusyDialog& d = press();
            d.show();
            d.Label2->setText(title + QStringLiteral("通讯失败!"));
            d.Command1->setEnabled(true);
            d.Timer1.start();
            return false;
        }
        if (!refusal.isEmpty()) {
            meter::JobHandle::tell_at_end(refusal);
            return false;
        }
        staged.points = n;
        // From here on the results are filed; every earlier return leaves the old chart in place.
        chart_ = std::move(staged);
        const int col = data_column(w_);
        // Each curve has a block of 600 rows: point 0 of curve 1 goes to row 601, and point 539 of
        // curve 4 to row 2940. With at most 540 points the blocks cannot overlap.
        for (int ch = 0; ch < 5; ++ch)
            for (const auto& [k, v] : cells[ch])
                data_.set_text(records::kDataSheet, 1 + 600 * ch + k, col, fmt::single_text(v));
        // The setting window releases before drawing, the fluctuation window after.
        if (zd) lock->release();
        if (host_.redraw) host_.redraw();
        BusyDialog& d = press();
        d.show();
        d.Label2->setText(title + QStringLiteral("成功!"));
        d.Command1->setEnabled(true);
        d.Timer1.start();
        lock->release();
        return true;
    } catch (const std::exception& ex) {
        // If taking the lock threw, the optional is still empty and this does nothing.
        lock.reset();  // the release, when the lock went out
        const QString why = QString::fromStdString(ex.what());
        BusyDialog& d = press();
        d.Label2->setText(why);
        d.Command1->setEnabled(true);
        d.Timer1.start();
        meter::JobHandle::tell_at_end(why);
        return false;
    }
}

}  // namespace testcontrol
