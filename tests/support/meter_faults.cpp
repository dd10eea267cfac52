/*
 * Builds the table of faults, arms one on the simulated meter and judges a job by three snapshots
 * of its cells: before, after the faulty run and after a clean run. run_through_fault ties the
 * steps together, and their order matters: the clean run is the yardstick, so it starts only once
 * the faults are cleared and the owed replies are in. Mismatches are reported as gtest
 * expectations, so the check goes on after one and still returns what the faulty run said.
 */
#include "support/meter_faults.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <gtest/gtest.h>

#include <cmath>

namespace testing_support {

using metersim::Fault;

std::string MeterFaultRow::name() const
{
    switch (shape) {
    case OneLate: {
        // Counts tenths, then splits off the last digit: 1.2 gives 12 and "1_2", 2.0 gives 20 and
        // "2", 15.0 gives "15". An underscore stands for the point because gtest parameter names
        // take no dots.
        std::string n = std::to_string(static_cast<int>(std::lround(timeouts * 10)));
        n = n.substr(0, n.size() - 1) + (n.back() == '0' ? "" : "_" + n.substr(n.size() - 1));
        return (kind == Fault::Delay ? "InTurnLate" : "OutOfTurnLate") + n + "T";
    }
    case Repeated: return "SentAgainAfter" + std::to_string(ms) + "ms";
    case Lost: return "OneRequestLost";
    case Silent: return "SilentMeter";
    }
    return "?";
}

std::vector<MeterFaultRow> meter_fault_rows()
{
    std::vector<MeterFaultRow> rows;
    for (const Fault::Kind kind : {Fault::Delay, Fault::Late})
        for (const double t : {1.2, 2.0, 3.5, 6.0, 15.0}) rows.push_back({MeterFaultRow::OneLate, kind, t, 0});
    for (const int ms : {0, 20, 60, 150, 300}) rows.push_back({MeterFaultRow::Repeated, Fault::Repeat, 0, ms});
    rows.push_back({MeterFaultRow::Lost, Fault::NoReply, 0, 0});
    rows.push_back({MeterFaultRow::Silent, Fault::NoReply, 0, 0});
    return rows;
}

namespace {
// `once` arms a fault that hits a single request, so the caller picks which one. Silent bypasses
// it and stays on the meter until the faults are cleared. A lateness of 1.2 with a time-out of 500
// ms becomes 600 ms.
void put_fault(metersim::MeterSim& sim, const MeterFaultRow& row, int timeout_ms,
               const std::function<void(Fault)>& once)
{
    switch (row.shape) {
    case MeterFaultRow::OneLate: once({row.kind, static_cast<int>(std::lround(row.timeouts * timeout_ms))}); break;
    case MeterFaultRow::Repeated: once({Fault::Repeat, row.ms}); break;
    case MeterFaultRow::Lost: once({Fault::NoReply, 0}); break;
    case MeterFaultRow::Silent: sim.set_fault({Fault::NoReply, 0}); break;
    }
}
}  // namespace

void put_fault_on_read_of(metersim::MeterSim& sim, const MeterFaultRow& row, int reg, int timeout_ms)
{
    put_fault(sim, row, timeout_ms, [&](Fault f) { sim.fault_next_read_of(reg, f); });
}

void put_fault_on_request(metersim::MeterSim& sim, const MeterFaultRow& row, int k, int timeout_ms)
{
    put_fault(sim, row, timeout_ms, [&](Fault f) { sim.fault_at(k, f); });
}

void add_cells(Cells& cells, int book, const Workbook& b)
{
    for (int s = 1; s <= b.sheet_count(); ++s)
        for (int r = 1; r <= b.last_row(s); ++r)
            for (int c = 1; c <= b.col_count(s); ++c) {
                const QString t = b.text(s, r, c);
                // Empty cells are left out, so an absent key and an empty text mean the same when
                // snapshots are compared.
                if (!t.isEmpty()) cells[{book, s, r, c}] = t;
            }
}

void add_text(Cells& cells, int book, int index, const QString& text)
{
    // Sheet 0 keeps these keys apart from workbook cells, whose sheets count from 1.
    if (!text.isEmpty()) cells[{book, 0, index, 0}] = text;
}

void expect_own_values(const Cells& before, const Cells& faulty, const Cells& clean, bool said_success,
                       const char* what)
{
    auto at = [](const Cells& c, const Cells::key_type& k) {
        const auto it = c.find(k);
        return it == c.end() ? QString() : it->second;
    };
    auto describe = [&](const Cells::key_type& k, const QString& f, const QString& r) {
        const auto [book, sheet, row, col] = k;
        return "cell " + std::to_string(book) + "/" + std::to_string(sheet) + "/" + std::to_string(row) + "/"
             + std::to_string(col) + " holds \"" + f.toStdString() + "\" where the clean run wrote \""
             + r.toStdString() + "\"";
    };
    // Gathers the keys of all three snapshots, so that a cell present in only one is still
    // compared. The values in this map are not used.
    Cells all = before;
    all.insert(faulty.begin(), faulty.end());
    all.insert(clean.begin(), clean.end());
    int wrong = 0, missing = 0;
    std::string first_wrong, first_missing;
    for (const auto& entry : all) {
        const auto& k = entry.first;
        const QString f = at(faulty, k), r = at(clean, k);
        if (f == r) continue;
        // With "5" before and "7" from the clean run, a faulty "6" is always wrong, while "5" or
        // nothing counts as missing only if the job claimed success.
        if (f == at(before, k) || f.isEmpty()) {
            // Kept or emptied: only a failed run may leave it so.
            if (said_success && ++missing == 1) first_missing = describe(k, f, r);
        } else if (++wrong == 1) {
            first_wrong = describe(k, f, r);
        }
    }
    EXPECT_EQ(wrong, 0) << what << ": cells with a value not their own, the first " << first_wrong;
    EXPECT_EQ(missing, 0) << what << " said it succeeded, but " << first_missing;
}

bool wait_until_line_quiet(metersim::MeterSim& sim, int max_ms)
{
    QElapsedTimer t;
    t.start();
    while (!sim.owes_nothing()) {
        if (t.elapsed() > max_ms) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    // What the meter sent last reaches the link's port notifier.
    for (int k = 0; k < 5; ++k) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return true;
}

bool run_through_fault(metersim::MeterSim& sim, const MeterFaultRow& row, int reg, int timeout_ms,
                       const std::function<bool()>& run, const std::function<Cells()>& cells, const char* what)
{
    const Cells before = cells();
    put_fault_on_read_of(sim, row, reg, timeout_ms);
    const bool said_success = run();
    const Cells faulty = cells();
    // Silent would otherwise spoil the clean run, and so would a single fault still waiting
    // because the job never read reg.
    sim.clear_faults();
    EXPECT_TRUE(wait_until_line_quiet(sim));
    EXPECT_TRUE(run()) << what << ": the clean run after it";
    const Cells clean = cells();
    // If the clean run changed nothing, a job that writes no cells at all would pass the
    // comparison.
    EXPECT_NE(clean, before) << what << " writes its cells";
    expect_own_values(before, faulty, clean, said_success, what);
    return said_success;
}

}  // namespace testing_support
