#pragma once
// The arithmetic of the main window's pane contents and desk, in twips.
// Pure functions: the window feeds in the current sizes and applies the
// result to its controls (converted to pixels there).
#include <array>
#include <cstdint>
#include <optional>

namespace pane_layout {

// Resize rule of the maximized main window.
struct Desk {
    int picdesk_width;
    int picture1_0_left;
    int picture1_0_width;
    int picture1_0_height;
};
Desk desk(int screen_width, int menu_width, int desk_width_offset, int window_height,
          int toolbar_height, int statusbar_height);

// Rounding of spreadsheet widths and heights: nearest, halves to even; no
// value when it does not fit a 16-bit integer.
std::optional<std::int16_t> round_even16(float v);

struct Input {
    bool main_loaded = false;
    // frame sizes Frm(1) .. Frm(5)
    float frm1_w = 13065, frm1_h = 9225;
    float frm2_w = 13065;
    float frm3_w = 13035, frm3_h = 9225;
    float frm4_w = 13005, frm4_h = 9435;
    float frm5_h = 9375;
    float tran_book_h = 6555;          // F1Book1(0) height (not sized here)
    float pego2_top = 4410, pego2_h = 4875;   // current Pego2 height
    float frame1_3_h = 4845;
    float frame1_4_w = 3345;
    float slider_w = 330;
    float pego1_w = 9225;              // current Pego1 width
    float f1book2_top = 4590, f1book2_w = 12735, f1book2_h = 4425;
    float screen_w = 15360, menu_w = 2400;
    int desk_width_offset = 300;
    float picdesk_h = 9750;
    float label5_w = 5475, label5_h = 645;
};

struct Result {
    // always
    float steady_w = 0, steady_h = 0;  // F1Book1(3)
    float tran_w = 0;                  // F1Book1(0)
    float alarm_h = 0;                 // F1Book1(4)
    // only while main_loaded
    std::optional<std::int16_t> steady_col;  // columns 1-5 of sheets 1-11
    std::optional<std::int16_t> tran_col;    // columns 2-8 of sheets 1-8
    std::array<float, 12> led_left{};        // GXLEDDisplay1(0..11)
    std::array<float, 12> plate_left{};      // GXPanel1(0..11)
    std::array<float, 10> light_left{};      // GXLight1(0..9)
    float pego2_w = 0, pego2_h = 0;
    float frame1_3_left = 0, frame1_3_top = 0;
    float pego1_w = 0, frame1_4_left = 0, slider_left = 0;
    float f1book2_w = 0, f1book2_h = 0;
    std::optional<std::int16_t> rt_col;      // columns 2-10 of F1Book2
    std::optional<std::int16_t> tran_row;    // rows 1-12 of sheets 1-6
    bool loaded_part = false;
    // always
    float picdesk_w = 0;
    float image1_w = 0, image1_h = 0;
    float label5_0_left = 0, label5_0_top = 0, label5_1_left = 0, label5_1_top = 0;
};

// The grid's design lefts: displays 120 (row 2: 180), plates 600, lights
// 2400 (row 2: 2430) for column 0.
Result compute(const Input& in);

}  // namespace pane_layout
