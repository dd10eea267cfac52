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

struct RegisterBlock {
    const char* name;
    int page;       // 0 live/test values, 1 transient record, 2..4 recorded waves
    int reg;        // first register
    int count;      // registers per read
    int tp;         // 2 int16, 3 int32, 4 float
    int repeat = 1; // consecutive blocks of `count` registers
};

// The registers the windows read and write (per-channel families listed as
// one block covering all of them).
inline constexpr std::array register_map{
    // page 0
    RegisterBlock{"page_info", 0, 0, 6, 2},
    RegisterBlock{"settings_block", 0, 6, 14, 4},
    RegisterBlock{"meter_clock", 0, 22, 3, 2},
    RegisterBlock{"run_time", 0, 28, 2, 3},
    RegisterBlock{"steady_block_a", 0, 30, 66, 4},
    RegisterBlock{"time", 0, 98, 2, 3},
    RegisterBlock{"steady_block_b", 0, 100, 46, 4},
    RegisterBlock{"bx_figures", 0, 146, 66, 4},
    RegisterBlock{"xb_spectrum", 0, 212, 64, 4, 24},
    RegisterBlock{"xb_coef", 0, 1736, 12, 4},
    RegisterBlock{"wave_block", 0, 1748, 512, 2, 6},
    RegisterBlock{"tz_values", 0, 4820, 24, 4},
    RegisterBlock{"tz_count", 0, 4844, 1, 2},
    RegisterBlock{"tz_curves", 0, 4845, 72, 2, 3},
    RegisterBlock{"zdu_result", 0, 5066, 48, 4},
    RegisterBlock{"zd_curve_info", 0, 5114, 2, 2},
    RegisterBlock{"zd_curve", 0, 5116, 108, 4, 40},
    RegisterBlock{"zdf_result", 0, 9436, 12, 4},
    RegisterBlock{"zdf_curve", 0, 9450, 108, 4, 10},
    RegisterBlock{"bd_result", 0, 10530, 30, 4},
    RegisterBlock{"bd_curve_info", 0, 10560, 2, 2},
    RegisterBlock{"bd_curve", 0, 10562, 108, 4, 50},
    RegisterBlock{"xb_quality_more", 0, 15962, 18, 4},
    // page 1: sudden load application, then removal
    RegisterBlock{"tj_extreme", 1, 2, 40, 4},
    RegisterBlock{"tj_count", 1, 42, 2, 2},
    RegisterBlock{"tj_axis", 1, 44, 100, 2, 8},
    RegisterBlock{"tj_curves", 1, 844, 100, 4, 144},
    RegisterBlock{"tx_extreme", 1, 15246, 40, 4},
    RegisterBlock{"tx_count", 1, 15286, 2, 2},
    RegisterBlock{"tx_axis", 1, 15288, 100, 2, 8},
    RegisterBlock{"tx_curves", 1, 16088, 100, 4, 144},
    // pages 2..4: recorded wave of phase A, B, C
    RegisterBlock{"lb_info", 2, 0, 3, 2},
    RegisterBlock{"lb_scale", 2, 4, 4, 4},
    RegisterBlock{"lb_voltage", 2, 10, 120, 2, 214},
    RegisterBlock{"lb_current", 2, 25738, 120, 2, 214},
};

// Register numbers the windows name.
namespace reg {
constexpr int command = 0;
constexpr int wiring = 1;
constexpr int recording_mode = 3;
constexpr int accumulated_time = 5;
constexpr int settings_block = 6;   // 6 voltage ratio .. 18 frequency band
constexpr int clock = 22;
constexpr int run_time = 28;
constexpr int steady_block_a = 30;
constexpr int time = 98;
constexpr int steady_block_b = 100;
constexpr int wave_block = 1748;     // + 512 ch
constexpr int wave_points = 512;
}  // namespace reg

}  // namespace meter
