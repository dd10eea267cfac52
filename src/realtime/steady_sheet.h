#pragma once
// Where one steady-state poll puts its values on the load step's sheet, and
// the texts it writes there. Pure functions: the poll, the templates and the
// tests all take the cell places from here, so they cannot drift apart.
#include "link/register_map.h"

#include <QString>
#include <array>
#include <cstdint>
#include <vector>

namespace realtime {

struct CellText {
    int row = 0;
    int col = 0;
    QString text;
    bool operator==(const CellText&) const = default;
};
using CellWrites = std::vector<CellText>;

// The eleven load steps, one sheet each; the falling half has a leading
// blank so that the names stay unique.
const std::array<QString, 11>& steady_sheet_names();

// The label cells of a steady sheet (column 1 captions and the in-row
// captions of columns 3, 4 and 5).
const CellWrites& steady_sheet_labels();

// The pattern a cell of the sheet is written with (empty for cells the poll
// does not write or writes as fixed text): the templates give the cells the
// same pattern so that typed values look like polled ones.
QString steady_cell_pattern(int row, int col);

// The eight reads of a poll: register, type code of the link and value count.
struct SteadyRead {
    int reg;
    int type;   // 3 signed 32-bit, 4 single
    int count;  // registers
    int values;
};
// Member `member` of a block of 32-bit values, read whole.
constexpr SteadyRead steady_read(const meter::RegisterBlock& b, int member = 0)
{
    return {b.address(member), b.tp, b.size, b.size / 2};
}
constexpr std::array<SteadyRead, 8> steady_reads{{
    steady_read(meter::blocks::run_time),
    steady_read(meter::blocks::steady_block_a),
    steady_read(meter::blocks::time),
    steady_read(meter::blocks::steady_block_b),
    // The averaged cells: modulation, THD, deviation factor, crest factor.
    steady_read(meter::blocks::tz_values, meter::tz_member::modulation),
    steady_read(meter::blocks::bx_figures, meter::figure::voltage_thd),
    steady_read(meter::blocks::bx_figures, meter::figure::voltage_deviation),
    steady_read(meter::blocks::bx_figures, meter::figure::voltage_crest),
}};
constexpr int kBlockAValues = steady_reads[1].values;
constexpr int kBlockBValues = steady_reads[3].values;

// "01时01分01秒" from seconds (hour field not cut to two digits).
QString run_time_text(std::int32_t seconds);
// "01时30分": minutes rounded half to even, no seconds field.
QString energy_time_text(std::int32_t seconds);

// Cells of block A (33 values), in the order the poll writes them. Fewer
// values give no cells (the poll stops before the block).
CellWrites block_a_cells(const std::vector<float>& a);
CellText energy_time_cell(std::int32_t seconds);
CellWrites block_b_cells(const std::vector<float>& b);
// which 0..3: modulation, THD, deviation factor, crest factor. Fewer than
// three values (a failed read) give an empty text: nothing was measured.
CellText averaged_cell(int which, const std::vector<float>& v);

// The cells that read k of steady_reads writes (their texts empty); none
// for the run time, which goes to the run-time box.
CellWrites cells_of_read(int k);

// Cells the phasor diagram reads back: angles (B and C voltage, A B C
// current) and magnitudes (A B C voltage, A B C current).
constexpr std::array<std::array<int, 2>, 5> kAngleCells{{{17, 3}, {17, 4}, {19, 2}, {19, 3}, {19, 4}}};
constexpr std::array<std::array<int, 2>, 6> kMagnitudeCells{
    {{16, 2}, {16, 3}, {16, 4}, {18, 2}, {18, 3}, {18, 4}}};

}  // namespace realtime

namespace wb { class Workbook; }

namespace realtime {
// A steady-state book of eleven load-step sheets with the labels and value
// patterns above: what the templates hold, built from this one layout.
void build_steady_book(wb::Workbook& book);
}  // namespace realtime
