#pragma once
// What the meter link costs the user when the meter misbehaves, against the
// simulated meter: a window's register read (form A: three attempts, its
// real 1000 ms time-out, no time scale) timed through its endpoint, and
// compared with the same read on a meter that behaves. Each case starts on
// a line opened afresh, after a run of prompt reads, so that no case pays
// for what the one before left on the line.
//  - a lost request: the meter ignores the first attempt;
//  - a silent meter: every attempt times out, and the first read once the
//    meter answers again;
//  - a late reply (in turn, or while the meter goes on answering), and the
//    reads of other registers that follow it; then, after a run of prompt
//    reads, a silent meter again: what the link learnt of a late meter must
//    not make a later failure slower.
#include "bench_report.h"
#include "link/endpoint.h"
#include "link/register_map.h"
#include "metersim/meter_sim.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace bench {

class LinkFaultCosts {
public:
    static constexpr int kTimeout = 1000;

    LinkFaultCosts(meter::MeterLink& link, metersim::MeterSim& sim)
        : link_(link), sim_(sim), ep_(QStringLiteral("frm_chartbx"), kTimeout, meter::ReadForm::A, &link)
    {
    }

    // Every figure, printed as it is measured.
    void run()
    {
        fresh_line();
        clean_times();
        lost_request();
        const double silent_before = silent_meter();
        late_replies(silent_before);
    }
    int failures() const { return failures_; }

private:
    struct Read {
        int reg, tp, count;
    };
    // The block the cases read, and reads of other registers (of other
    // reply lengths, as a window reads after its first block).
    static constexpr Read kBlock{meter::blocks::steady_block_a.reg, meter::tp_single, 66};
    static constexpr Read kOthers[5] = {
        {meter::blocks::steady_block_b.reg, meter::tp_single, 46},
        {meter::blocks::settings_block.reg, meter::tp_single, 14},
        {meter::blocks::xb_thd.reg, meter::tp_single, 24},
        {meter::blocks::meter_clock.reg, meter::tp_integer, 3},
        {meter::blocks::run_time.reg, meter::tp_long, 2},
    };

    // One read through the endpoint, in ms; the failure count starts from 0
    // so that no prompt comes.
    double timed(const Read& r, bool* ok = nullptr)
    {
        link_.reset_failures();
        const double t = now_ms();
        const bool good = ep_.TX(1, r.reg, static_cast<std::uint8_t>(r.tp), static_cast<std::uint8_t>(r.count)).ok;
        const double ms = now_ms() - t;
        if (ok) *ok = good;
        return ms;
    }
    double prompt_read(const Read& r)
    {
        bool ok = false;
        const double ms = timed(r, &ok);
        if (!ok) ++failures_;
        return ms;
    }
    // The meter has sent all it owes and the link has filed it; the line is
    // then closed, so that the next case starts on a fresh one, and a run of
    // prompt reads goes first.
    void settle()
    {
        sim_.clear_faults();
        for (int k = 0; k < 2000 && !sim_.owes_nothing(); ++k) meter::delay_ms(5);
        meter::delay_ms(20);
        fresh_line();
    }
    void fresh_line()
    {
        link_.close_port();
        prompt_run();
    }
    void prompt_run()
    {
        for (int k = 0; k < 5; ++k) prompt_read(kBlock);
    }

    void clean_times()
    {
        std::vector<double> block;
        for (int k = 0; k < 50; ++k) block.push_back(prompt_read(kBlock));
        clean_block_ = median(block);
        for (int i = 0; i < 5; ++i) {
            std::vector<double> t;
            for (int k = 0; k < 20; ++k) t.push_back(prompt_read(kOthers[i]));
            clean_others_[i] = median(t);
        }
        std::printf("meter link, a window's read (form A, 3 attempts, time-out %d ms, unscaled):\n", kTimeout);
        std::printf("  clean 66-register read (the form's 20 ms pause before its first attempt included): median "
                    "%.2f ms; clean reads of 5 other registers: %.2f %.2f %.2f %.2f %.2f ms\n",
                    clean_block_, clean_others_[0], clean_others_[1], clean_others_[2], clean_others_[3],
                    clean_others_[4]);
    }

    void lost_request()
    {
        constexpr int kRuns = 3, kAfter = 3;
        std::vector<double> reads, after_sums;
        std::vector<double> after_each[kAfter];
        for (int run = 0; run < kRuns; ++run) {
            sim_.fault_at(1, {metersim::Fault::NoReply, 0});
            reads.push_back(prompt_read(kBlock));
            double sum = 0;
            for (int k = 0; k < kAfter; ++k) {
                const double extra = prompt_read(kBlock) - clean_block_;
                after_each[k].push_back(extra);
                sum += extra;
            }
            after_sums.push_back(sum);
            settle();
        }
        const double read = median(reads);
        std::printf("  lost request (first attempt ignored), %d runs: read median %.1f ms (%.1f..%.1f), "
                    "time-out %d ms: read - time-out = %.1f ms = %.3f x time-out\n",
                    kRuns, read, quantile(reads, 0), quantile(reads, 1), kTimeout, read - kTimeout,
                    (read - kTimeout) / kTimeout);
        std::printf("    the next %d reads of the same block, each over a clean read (median): %.2f %.2f %.2f ms; "
                    "sum median %.2f ms (max %.2f)\n",
                    kAfter, median(after_each[0]), median(after_each[1]), median(after_each[2]),
                    median(after_sums), quantile(after_sums, 1));
        // The next read of that length waits once for as long as a prompt
        // answer takes: had the first attempt been only late, its reply
        // would come now. A tenth of the time-out bounds it.
        result(QStringLiteral("link: 3 reads after a lost request, time over clean reads"),
               QStringLiteral("%1 ms (max of %2 runs %3 ms)")
                   .arg(num(median(after_sums), 1), QString::number(kRuns), num(quantile(after_sums, 1), 1)),
               QStringLiteral("<= 0.1 x time-out"), median(after_sums) <= kTimeout / 10.0);
    }

    // A read against a silent meter, in ms; then the first read once it
    // answers again.
    double silent_read(double* first_after)
    {
        sim_.set_fault({metersim::Fault::NoReply, 0});
        bool ok = true;
        const double ms = timed(kBlock, &ok);
        if (ok) ++failures_;
        sim_.clear_faults();
        *first_after = prompt_read(kBlock);
        return ms;
    }

    double silent_meter()
    {
        constexpr int kRuns = 2;
        std::vector<double> reads, after;
        for (int run = 0; run < kRuns; ++run) {
            double first = 0;
            reads.push_back(silent_read(&first));
            after.push_back(first);
            settle();
        }
        const double read = median(reads);
        std::printf("  silent meter, %d runs: the read fails after %.1f ms (%.1f..%.1f) = %.3f x 3 time-outs "
                    "(%d ms; the attempts' pauses are 120 ms)\n",
                    kRuns, read, quantile(reads, 0), quantile(reads, 1), read / (3.0 * kTimeout), 3 * kTimeout);
        std::printf("    first read once the meter answers again: %.1f ms (%.1f..%.1f), clean %.2f ms\n",
                    median(after), quantile(after, 0), quantile(after, 1), clean_block_);
        return read;
    }

    void late_replies(double silent_before)
    {
        struct Case {
            const char* name;
            metersim::Fault::Kind kind;
            double times;
        };
        const Case cases[] = {
            {"in turn (delay)", metersim::Fault::Delay, 1.2},
            {"in turn (delay)", metersim::Fault::Delay, 2.5},
            {"out of turn (late)", metersim::Fault::Late, 1.2},
            {"out of turn (late)", metersim::Fault::Late, 2.5},
        };
        std::printf("  one reply late, then 5 reads of other registers (each over its clean read), then after "
                    "%d prompt reads a silent meter (before any late reply: %.1f ms):\n",
                    5, silent_before);
        double worst_silent = 0;
        for (const Case& c : cases) {
            const int late_ms = static_cast<int>(c.times * kTimeout + 0.5);
            sim_.fault_at(1, {c.kind, late_ms});
            bool ok = false;
            const double read = timed(kBlock, &ok);
            double extra[5], sum = 0;
            for (int i = 0; i < 5; ++i) {
                extra[i] = prompt_read(kOthers[i]) - clean_others_[i];
                sum += extra[i];
            }
            // What is still owed comes first, then the run of prompt reads.
            for (int k = 0; k < 2000 && !sim_.owes_nothing(); ++k) meter::delay_ms(5);
            meter::delay_ms(20);
            prompt_run();
            double first = 0;
            const double silent = silent_read(&first);
            worst_silent = std::max(worst_silent, silent / silent_before);
            std::printf("    %-18s %.1f x time-out (%d ms): the read %s %.1f ms; next 5: %+.2f %+.2f %+.2f %+.2f "
                        "%+.2f ms, sum %.2f ms = %.4f x time-out\n",
                        c.name, c.times, late_ms, ok ? "took" : "FAILED after", read, extra[0], extra[1], extra[2],
                        extra[3], extra[4], sum, sum / kTimeout);
            std::printf("      then a silent meter: %.1f ms (before %.1f ms) = %.3f x; first read after it %.1f ms\n",
                        silent, silent_before, silent / silent_before, first);
            settle();
        }
        result(QStringLiteral("link: silent meter after a late reply and prompt reads / before"),
               QStringLiteral("%1 (worst of 4)").arg(num(worst_silent, 3)), QStringLiteral("<= 1.01"),
               worst_silent <= 1.01);
    }

    meter::MeterLink& link_;
    metersim::MeterSim& sim_;
    meter::LinkEndpoint ep_;
    double clean_block_ = 0;
    double clean_others_[5] = {};
    int failures_ = 0;
};

}  // namespace bench
