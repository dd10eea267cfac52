#pragma once
// The meter's command codes (written to register 0) and its registers by
// page, as gentest reads and writes them: one table for every window and for
// the simulated meter. Writing 128 + n locks page n (a frozen snapshot);
// 0 releases it; a read of register 0 then gives the locked page in its low
// 3 bits. The same register number means different things on other pages.
#include <array>
#include <cstdint>

namespace meter {

namespace codes {
constexpr int release = 0;             // "解锁0页"
constexpr int release_page_1 = 1;      // 1..4: "解锁1页".."解锁4页"
constexpr int energy_start = 16;       // "启动"
constexpr int energy_pause = 17;       // "暂停"
constexpr int energy_clear = 18;       // "清零"
constexpr int stop_test = 32;          // "停止试验", "停止波动", "停止录波", "返回静态"
constexpr int start_voltage_setting = 33;
constexpr int start_frequency_setting = 34;
constexpr int start_fluctuation = 35;
constexpr int sudden_load_on = 36;     // "突加实验"
constexpr int sudden_load_off = 37;    // "突卸实验"
constexpr int start_recording = 49;    // "启动录波"
constexpr int lock_page_0 = 128;       // "锁定数据"
constexpr int lock_transient = 129;    // page 1
constexpr int lock_wave_a = 130;       // 130 + phase: pages 2, 3, 4
constexpr int lock(int page) { return 128 + page; }
constexpr int page_mask = 7;           // register 0 read: the locked page
}  // namespace codes

// One record of the meter, or a family of like records (one per channel,
// phase or curve): `members` records of `size` registers, the first at
// `reg`, each `stride` registers after the one before (0: right after it).
// How many registers one request reads is the reader's own business.
struct RegisterBlock {
    const char* name;
    int page;         // 0 live/test values, 1 transient record, 2..4 recorded waves
    int reg;          // first register
    int size;         // registers of one member
    int tp;           // 2 int16, 3 int32, 4 float
    int members = 1;
    int stride = 0;
    constexpr int step() const { return stride ? stride : size; }
    // Register `offset` of member `member`.
    constexpr int address(int member, int offset = 0) const { return reg + member * step() + offset; }
    // One past the last register of the last member.
    constexpr int end() const { return address(members - 1, size); }
    // Registers from the first to the end, gaps and overlaps included.
    constexpr int span() const { return end() - reg; }
};

namespace blocks {
// page 0
inline constexpr RegisterBlock page_info{"page_info", 0, 0, 6, 2};
inline constexpr RegisterBlock settings_block{"settings_block", 0, 6, 14, 4};
inline constexpr RegisterBlock meter_clock{"meter_clock", 0, 22, 3, 2};
inline constexpr RegisterBlock run_time{"run_time", 0, 28, 2, 3};
inline constexpr RegisterBlock steady_block_a{"steady_block_a", 0, 30, 66, 4};
inline constexpr RegisterBlock time{"time", 0, 98, 2, 3};
inline constexpr RegisterBlock steady_block_b{"steady_block_b", 0, 100, 46, 4};
inline constexpr RegisterBlock bx_angles{"bx_angles", 0, 136, 2, 4, 2};     // B, C
// Ten waveform figures of three phases each, in the order of `figure` below.
inline constexpr RegisterBlock bx_figures{"bx_figures", 0, 152, 6, 4, 10};
inline constexpr RegisterBlock xb_thd{"xb_thd", 0, 188, 24, 4};             // figures 6..9
// Six channels 254 registers apart, each read as 256: the last value of a
// channel is the first of the next, and channel 5's is the first xb_coef.
inline constexpr RegisterBlock xb_spectrum{"xb_spectrum", 0, 212, 256, 4, 6, 254};
inline constexpr RegisterBlock xb_coef{"xb_coef", 0, 1736, 12, 4};
inline constexpr RegisterBlock wave_block{"wave_block", 0, 1748, 512, 2, 6};
// Maxima, minima, modulations and curve factors of the three lines.
inline constexpr RegisterBlock tz_values{"tz_values", 0, 4820, 6, 4, 4};
inline constexpr RegisterBlock tz_count{"tz_count", 0, 4844, 1, 2};
inline constexpr RegisterBlock tz_curves{"tz_curves", 0, 4845, 72, 2, 3};
inline constexpr RegisterBlock zdu_result{"zdu_result", 0, 5066, 48, 4};
inline constexpr RegisterBlock zd_curve_info{"zd_curve_info", 0, 5114, 2, 2};
inline constexpr RegisterBlock zd_curve{"zd_curve", 0, 5116, 1080, 4, 4};   // 10 parts of 108
inline constexpr RegisterBlock zdf_result{"zdf_result", 0, 9436, 12, 4};
inline constexpr RegisterBlock zdf_curve{"zdf_curve", 0, 9450, 1080, 4};
inline constexpr RegisterBlock bd_result{"bd_result", 0, 10530, 30, 4};
inline constexpr RegisterBlock bd_curve_info{"bd_curve_info", 0, 10560, 2, 2};
inline constexpr RegisterBlock bd_curve{"bd_curve", 0, 10562, 1080, 4, 5};
// Voltage harmonic factors, telephone interference factors (three phases
// each), then the DC channel's voltage, current and power.
inline constexpr RegisterBlock xb_quality_more{"xb_quality_more", 0, 15962, 6, 4, 3};
// page 1: sudden load application, then removal; nine curves of 800 floats
// (voltage 1-4, frequency, current 1-4)
inline constexpr RegisterBlock tj_extreme{"tj_extreme", 1, 2, 40, 4};
inline constexpr RegisterBlock tj_count{"tj_count", 1, 42, 2, 2};
inline constexpr RegisterBlock tj_axis{"tj_axis", 1, 44, 800, 2};
inline constexpr RegisterBlock tj_curves{"tj_curves", 1, 844, 1600, 4, 9};
inline constexpr RegisterBlock tx_extreme{"tx_extreme", 1, 15246, 40, 4};
inline constexpr RegisterBlock tx_count{"tx_count", 1, 15286, 2, 2};
inline constexpr RegisterBlock tx_axis{"tx_axis", 1, 15288, 800, 2};
inline constexpr RegisterBlock tx_curves{"tx_curves", 1, 16088, 1600, 4, 9};
// pages 2..4: recorded wave of phase A, B, C (one layout), 214 parts of 120
inline constexpr RegisterBlock lb_info{"lb_info", 2, 0, 3, 2};
inline constexpr RegisterBlock lb_scale{"lb_scale", 2, 4, 2, 4, 2};         // voltage, current
inline constexpr RegisterBlock lb_voltage{"lb_voltage", 2, 10, 120 * 214, 2};
inline constexpr RegisterBlock lb_current{"lb_current", 2, 25738, 120 * 214, 2};
}  // namespace blocks

// The members of bx_figures (and, from 4 on, the figures the harmonics
// window lists).
namespace figure {
constexpr int voltage_peak = 0;
constexpr int voltage_crest = 1;
constexpr int current_peak = 2;
constexpr int current_crest = 3;
constexpr int voltage_deviation = 4;
constexpr int telephone_harmonic = 5;
constexpr int voltage_thd = 6;
constexpr int voltage_thd_rms = 7;
constexpr int current_thd = 8;
constexpr int current_thd_rms = 9;
}  // namespace figure
// The members of tz_values.
namespace tz_member {
constexpr int maxima = 0;
constexpr int minima = 1;
constexpr int modulation = 2;
constexpr int factor = 3;
}  // namespace tz_member

// The registers the windows read and write, page by page.
inline constexpr std::array register_map{
    blocks::page_info, blocks::settings_block, blocks::meter_clock, blocks::run_time,
    blocks::steady_block_a, blocks::time, blocks::steady_block_b, blocks::bx_angles,
    blocks::bx_figures, blocks::xb_thd, blocks::xb_spectrum, blocks::xb_coef, blocks::wave_block,
    blocks::tz_values, blocks::tz_count, blocks::tz_curves, blocks::zdu_result,
    blocks::zd_curve_info, blocks::zd_curve, blocks::zdf_result, blocks::zdf_curve,
    blocks::bd_result, blocks::bd_curve_info, blocks::bd_curve, blocks::xb_quality_more,
    blocks::tj_extreme, blocks::tj_count, blocks::tj_axis, blocks::tj_curves,
    blocks::tx_extreme, blocks::tx_count, blocks::tx_axis, blocks::tx_curves,
    blocks::lb_info, blocks::lb_scale, blocks::lb_voltage, blocks::lb_current,
};

// Register numbers the windows name: single registers of page_info, and
// the first registers of the blocks above under their short names.
namespace reg {
constexpr int command = blocks::page_info.reg;   // the codes above
constexpr int wiring = 1;
constexpr int recording_mode = 3;
constexpr int accumulated_time = 5;
constexpr int settings_block = blocks::settings_block.reg;   // 6 voltage ratio .. 18 frequency band
constexpr int clock = blocks::meter_clock.reg;
constexpr int run_time = blocks::run_time.reg;
constexpr int steady_block_a = blocks::steady_block_a.reg;
constexpr int time = blocks::time.reg;
constexpr int steady_block_b = blocks::steady_block_b.reg;
constexpr int wave_block = blocks::wave_block.reg;     // + 512 ch
constexpr int wave_points = blocks::wave_block.size;
}  // namespace reg

}  // namespace meter
