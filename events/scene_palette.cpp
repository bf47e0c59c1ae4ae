// Scene helpers of the colour table and the captions drawn onto the field.
#include "events/scene_toolkit.h"

#include <algorithm>

#include "core/media/palettes.h"
#include "core/ui/message_window.h"
#include "core/ui/text.h"

namespace {

constexpr uint16_t k_mask_bit = 0x8000;
constexpr int k_caption_colours = 16;
constexpr uint8_t k_caption_attribute = 0;
constexpr uint8_t k_caption_length = 255;

int red(uint16_t c) { return c & 31; }
int green(uint16_t c) { return (c >> 5) & 31; }
int blue(uint16_t c) { return (c >> 10) & 31; }
// Channels must be within 0..31, as nothing is masked here and a larger value would spill into the
// next channel.
uint16_t colour(int r, int g, int b) { return static_cast<uint16_t>(r | g << 5 | b << 10); }
int toward(int v, int goal) { return v < goal ? v + 1 : v > goal ? v - 1 : v; }

}  // namespace

// A `keep_row` outside the table, such as -1, spares no row.
void evt_grey_palette(GreyMode mode, int keep_row) {
    for (int row = 0; row < CLUT_ROWS; ++row) {
        if (row == keep_row) continue;
        for (uint16_t& c : g_clut_image[row]) {
            // The mean is taken afresh from the current colour on each call, so repeated steps
            // need no saved goal: (31, 10, 4) has mean 15 and steps to (30, 11, 5).
            const int grey = (red(c) + green(c) + blue(c)) / 3;
            const uint16_t g = mode == GreyMode::SET
                                   ? colour(grey, grey, grey)
                                   : colour(toward(red(c), grey), toward(green(c), grey), toward(blue(c), grey));
            c = static_cast<uint16_t>((c & k_mask_bit) | g);
        }
    }
    g_clut_dirty = 1;
}

void evt_draw_caption(uint16_t n, uint16_t x, uint16_t y) {
    sys_draw_text(x, y, k_caption_attribute, k_caption_length, sys_area_text(n));
}

// Works from the backup row, which must already be filled, so levels can rise or fall without
// losing colour.
void evt_demo_caption_fade(int level) {
    for (int i = 0; i < k_caption_colours; ++i) {
        const uint16_t saved = g_clut_backup[0][i];
        // Caps each channel instead of scaling it: (31, 20, 5) at level 10 becomes (10, 10, 5),
        // and level 0 leaves every entry 0.
        const uint16_t c = colour(std::min(red(saved), level), std::min(green(saved), level), std::min(blue(saved), level));
        // A colour of 0 is the transparent one: it gets no mask bit.
        g_clut_image[0][i] = c != 0 ? static_cast<uint16_t>(c | k_mask_bit) : 0;
    }
    g_clut_dirty = 1;
}

// Copies whole words, which also brings back mask bits that the fade forced on.
void evt_demo_caption_restore() {
    for (int i = 0; i < k_caption_colours; ++i) g_clut_image[0][i] = g_clut_backup[0][i];
    g_clut_dirty = 1;
}
