/*
 * Turns current control and frame sizes in twips into new ones, with no state kept between calls.
 * compute copies the present sizes into the result, then, while main_loaded is set, scales design
 * measures by the ratio of a frame's or book's width or height to its design size. Later steps
 * read earlier results, so their order matters: pego1_w places its neighbours and f1book2_w sets
 * rt_col.
 */
#include "shell/pane_layout.h"

#include <cmath>
#include <limits>

namespace pane_layout {

Desk desk(int screen_width, int menu_width, int offset, int window_height, int toolbar_height,
          int statusbar_height)
{
    Desk d;
    d.picdesk_width = screen_width - menu_width + 30 - offset;
    d.picture1_0_left = 0;
    d.picture1_0_width = screen_width - menu_width + 30;
    d.picture1_0_height = window_height - toolbar_height - statusbar_height - 600;
    return d;
}

std::optional<std::int16_t> round_even16(float v)
{
    if (!std::isfinite(v))
        return std::nullopt;
    const double r = std::nearbyint(double(v));  // default mode: halves to even
    // The range is tested after rounding: 32767.4 becomes 32767 and fits, while 32767.5 goes to
    // the even 32768 and gives no value.
    if (r < std::numeric_limits<std::int16_t>::min() || r > std::numeric_limits<std::int16_t>::max())
        return std::nullopt;
    return static_cast<std::int16_t>(r);
}

namespace {
// A size a control would refuse: the step is skipped and the old value kept.
bool usable(float v) { return std::isfinite(v) && v >= 0; }
}  // namespace

Result compute(const Input& in)
{
    Result r;
    r.steady_w = in.frm1_w;
    r.steady_h = in.frm1_h;
    r.tran_w = in.frm2_w;
    r.alarm_h = in.frm5_h;
    r.pego2_h = in.pego2_h;
    r.pego1_w = in.pego1_w;
    r.f1book2_w = in.f1book2_w;
    r.f1book2_h = in.f1book2_h;
    float k = 1;

    if (in.main_loaded) {
        r.loaded_part = true;
        k = r.steady_w / 13050.0f;
        r.steady_col = round_even16(2500.0f * k);
        k = r.tran_w / 13050.0f;
        r.tran_col = round_even16(1700.0f * k);

        k = in.frm4_w / 13000.0f;
        for (int row = 0; row < 3; ++row) {
            r.led_left[4 * row] = row == 2 ? 180 : 120;
            r.plate_left[4 * row] = 600;
        }
        r.light_left[0] = r.light_left[4] = 2400;
        r.light_left[8] = 2430;
        for (int c = 1; c <= 3; ++c) {
            for (int row = 0; row < 3; ++row) {
                // Index is column plus four per row, so column 2 of row 1 is item 6, at 120 + 6270
                // = 6390 when k is 1.
                r.led_left[c + 4 * row] = 120 + 3135.0f * c * k;
                r.plate_left[c + 4 * row] = 600 + 3120.0f * c * k;
            }
            r.light_left[c] = r.light_left[c + 4] = 2400 + 3135.0f * c * k;
        }
        // Row 2 has just two lights, items 8 and 9.
        r.light_left[9] = 2400 + 3135.0f * k;
        r.pego2_w = 9735.0f * k;
        if (const float h = in.frm4_h - in.pego2_top; usable(h))
            r.pego2_h = h;
        r.frame1_3_left = 9570.0f * k;
        // A quarter of the spare height goes above the frame: with the defaults, 4410 + (5025 -
        // 4845) / 4 = 4455. A frame taller than pego2 would land above pego2_top, hence the clamp.
        r.frame1_3_top = in.pego2_top + (r.pego2_h - in.frame1_3_h) / 4.0f;
        if (in.pego2_top > r.frame1_3_top)
            r.frame1_3_top = in.pego2_top;

        if (const float w = in.frm3_w - in.frame1_4_w - in.slider_w; usable(w))
            r.pego1_w = w;
        // Uses the width just settled, or the kept one if the new was refused: by default 9360, so
        // the slider sits at 9360 and the frame at 9690.
        r.frame1_4_left = in.slider_w + r.pego1_w;
        r.slider_left = r.pego1_w;
        if (const float w = in.frm3_w - 30; usable(w))
            r.f1book2_w = w;
        k = r.f1book2_w / 12735.0f;
        r.rt_col = round_even16(1100.0f * k);
        if (const float h = in.frm3_h - in.f1book2_top - 200; usable(h))
            r.f1book2_h = h;
        k = 1;
        k = in.tran_book_h / 6555.0f;
        r.tran_row = round_even16(400.0f * k);
    }

    r.picdesk_w = in.screen_w - in.menu_w + 30 - float(in.desk_width_offset);
    // The desk picture is stretched over the whole desk; the title lines are
    // centred on it (both in twips here).
    r.image1_w = r.picdesk_w;
    r.image1_h = in.picdesk_h;
    // Goes negative when the label is wider than the picture.
    r.label5_0_left = (r.image1_w - in.label5_w) / 2;
    r.label5_0_top = (r.image1_h - in.label5_h) / 2;
    r.label5_1_left = r.label5_0_left;
    r.label5_1_top = r.label5_0_top + in.label5_h + 30;
    return r;
}

}  // namespace pane_layout
