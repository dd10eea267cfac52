#pragma once
// The faults of a meter or its line that a job reading through the link
// must come through with every value its own: one reply late (the meter
// answering in turn, or going on with the requests after it), one reply
// sent twice, one request lost, a silent meter. Each row is put on one
// request of the job, so that the others around it are answered as usual.
//
// A job is run with the fault, then again on a clean line; its cells are
// compared (cells_of, expect_own_values): each cell of the faulty run holds
// what the clean run wrote there, what it held before, or nothing, and a
// run that said it succeeded holds all that the clean run wrote.
#include "metersim/meter_sim.h"
#include "workbook/workbook.h"

#include <QString>
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

namespace testing_support {

// How long the meter takes to answer each request in these tables, so that
// a late or repeated reply lands while a later read waits.
constexpr int kMeterAnswerMs = 40;

struct MeterFaultRow {
    enum Shape { OneLate, Repeated, Lost, Silent };
    Shape shape = OneLate;
    metersim::Fault::Kind kind = metersim::Fault::Delay;  // OneLate: Delay in turn, Late out of turn
    double timeouts = 0;  // OneLate: how late, in time-outs
    int ms = 0;           // Repeated: the copy this long after the reply
    std::string name() const;
};
inline void PrintTo(const MeterFaultRow& r, std::ostream* os) { *os << r.name(); }
inline std::string row_name(const MeterFaultRow& r) { return r.name(); }

// Late by 1.2, 2, 3.5, 6 and 15 time-outs in turn and out of turn, sent
// twice 0, 20, 60, 150 and 300 ms after itself, one request lost, silent.
std::vector<MeterFaultRow> meter_fault_rows();

// Puts the row on the next read of register reg, or on the k-th request
// from now (Silent: on all of them); timeout_ms is the time-out the link
// waits, after its time scale.
void put_fault_on_read_of(metersim::MeterSim& sim, const MeterFaultRow& row, int reg, int timeout_ms);
void put_fault_on_request(metersim::MeterSim& sim, const MeterFaultRow& row, int k, int timeout_ms);

// Cells by (book, sheet, row, column); books are numbered by the caller.
using Cells = std::map<std::tuple<int, int, int, int>, QString>;
void add_cells(Cells& cells, int book, const Workbook& b);
// Single texts (line edits, labels) as cells of a book of their own.
void add_text(Cells& cells, int book, int index, const QString& text);

// See above. `what` names the job in the failure messages.
void expect_own_values(const Cells& before, const Cells& faulty, const Cells& clean, bool said_success,
                       const char* what);

// Pumps events until the meter has sent every reply it owes and the link
// has taken them in, so that the clean run starts on a quiet line.
bool wait_until_line_quiet(metersim::MeterSim& sim, int max_ms = 60000);

// The whole check: the row's fault on the next read of reg, the job run
// (run() presses it and says whether it said it succeeded), the line let
// go quiet, the job run again clean, and the cells compared. Returns what
// the faulty run said.
bool run_through_fault(metersim::MeterSim& sim, const MeterFaultRow& row, int reg, int timeout_ms,
                       const std::function<bool()>& run, const std::function<Cells()>& cells, const char* what);

}  // namespace testing_support
