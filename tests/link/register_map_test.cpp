// The register table against the meter's register list: where each record
// and each member of a family lies.
#include "link/register_map.h"

#include <gtest/gtest.h>
#include <string>

using meter::RegisterBlock;
namespace blocks = meter::blocks;

namespace {
// One expected address: member and offset go to block->address(), and want is written out by hand,
// so a wrong base or step in the table cannot cancel itself out.
struct Where {
    const RegisterBlock* block;
    int member, offset;
    int want;  // the register the meter's list gives
};
// Offsets count registers from the member's start. Most sums in want keep the parts apart:
// wave_block member 5 at offset 7 * 64 is 1748 + 5 * 512 + 448 = 4756.
const Where k_rows[] = {
    {&blocks::xb_spectrum, 0, 0, 212},
    {&blocks::xb_spectrum, 1, 0, 466},             // 212 + 254
    {&blocks::xb_spectrum, 5, 3 * 64, 1674},       // 212 + 254·5 + 64·3
    {&blocks::wave_block, 5, 7 * 64, 1748 + 2560 + 448},
    {&blocks::tz_curves, 2, 0, 4989},
    {&blocks::zd_curve, 3, 9 * 108, 5116 + 3240 + 972},
    {&blocks::zdf_curve, 0, 9 * 108, 9450 + 972},
    {&blocks::bd_curve, 4, 0, 10562 + 4320},
    {&blocks::tj_axis, 0, 7 * 100, 744},
    {&blocks::tj_curves, 1, 0, 2444},
    {&blocks::tj_curves, 8, 7 * 100, 13644 + 700},
    {&blocks::tx_curves, 8, 0, 28888},
    {&blocks::lb_voltage, 0, 213 * 120, 10 + 25560},
    {&blocks::lb_current, 0, 213 * 120, 25738 + 25560},
    {&blocks::lb_scale, 1, 0, 6},
    {&blocks::bx_angles, 1, 0, 138},
    {&blocks::bx_figures, meter::figure::voltage_crest, 0, 158},
    {&blocks::bx_figures, meter::figure::voltage_deviation, 0, 176},
    {&blocks::bx_figures, meter::figure::voltage_thd, 0, 188},
    {&blocks::bx_figures, meter::figure::current_thd_rms, 4, 210},
    {&blocks::tz_values, meter::tz_member::modulation, 0, 4832},
    {&blocks::tz_values, meter::tz_member::factor, 4, 4842},
    {&blocks::xb_quality_more, 2, 4, 15978},
};
}  // namespace

TEST(RegisterMap, FamiliesLieWhereTheMeterKeepsThem)
{
    for (const Where& w : k_rows)
        EXPECT_EQ(w.block->address(w.member, w.offset), w.want)
            << w.block->name << " member " << w.member << " offset " << w.offset;
}

TEST(RegisterMap, OnlyTheKnownRecordsShareRegisters)
{
    // The spectrum's last channel runs into xb_coef by its 2-register overlap,
    // xb_thd lies within bx_figures and the waveform window's two angles
    // within steady_block_b; no other records of a page overlap.
    const auto shared = [](const RegisterBlock& a, const RegisterBlock& b) {
        // end() is one past the last register, so blocks that merely touch do not count as shared.
        // Equal register numbers on different pages do not clash either.
        return a.page == b.page && a.reg < b.end() && b.reg < a.end();
    };
    // Takes each pair in one order only, so the caller has to try both.
    const auto allowed = [](const std::string& a, const std::string& b) {
        return (a == "xb_spectrum" && b == "xb_coef") || (a == "bx_figures" && b == "xb_thd")
               || (a == "steady_block_b" && b == "bx_angles");
    };
    // Starting j at i + 1 tests each pair once and never a block against itself, which would count
    // as shared.
    for (std::size_t i = 0; i < meter::register_map.size(); ++i)
        for (std::size_t j = i + 1; j < meter::register_map.size(); ++j) {
            const RegisterBlock& a = meter::register_map[i];
            const RegisterBlock& b = meter::register_map[j];
            if (shared(a, b))
                EXPECT_TRUE(allowed(a.name, b.name) || allowed(b.name, a.name)) << a.name << " / " << b.name;
        }
    // The loop accepts an allowed pair whatever the size of its overlap; this pins the first one
    // to exactly two registers.
    EXPECT_EQ(blocks::xb_spectrum.end(), blocks::xb_coef.reg + 2);
    EXPECT_EQ(blocks::steady_block_b.end(), 146);
    // Row 213 of the voltages starts at 25570, which leaves it at most 168 registers before the
    // currents begin at 25738.
    EXPECT_LE(blocks::lb_voltage.end(), blocks::lb_current.reg);
}
