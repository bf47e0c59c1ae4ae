// Colour-table writers of the lamps and fades: slot copies and row rescales from the backup.
#include <cstring>

#include "core/media/palettes.h"
#include "effects/lamps/lamps.h"

namespace {

// Rewrites parts of g_clut_image, either by moving sixteen-colour slots inside it or by
// recomputing colours from g_clut_backup. The rescales read the backup and not the image, so
// calling them frame after frame does not darken a colour cumulatively. A writer that changes the
// image ends by setting g_clut_dirty.
constexpr int SLOT_COLOURS = 16, SLOTS_PER_LINE = 16;

// Bit 15 is dropped here, so a caller that wants it puts it back. Results are masked, not clamped:
// with shift 7 a multiplier above 128 could wrap a bright channel round to dark. Channel 31 at
// multiplier 64 gives 1984 >> 7 = 15.
uint16_t channels(uint16_t c, int32_t r_mul, int32_t g_mul, int32_t b_mul, int shift) {
    const int32_t r = ((c & 31) * r_mul) >> shift, g = (((c >> 5) & 31) * g_mul) >> shift,
                  b = (((c >> 10) & 31) * b_mul) >> shift;
    return static_cast<uint16_t>((r & 31) | (g & 31) << 5 | (b & 31) << 10);
}

// Levels come from timers that count to 128; one left over from another kind stays in range.
int32_t level_of(int32_t level) { return level < 0 ? 0 : level > 128 ? 128 : level; }

}  // namespace

void fx_copy_clut_slot(int src_line, int src_slot, int dst_line, int dst_slot) {
    if (src_line < 0 || src_line >= CLUT_ROWS || dst_line < 0 || dst_line >= CLUT_ROWS) return;
    if (src_slot < 0 || src_slot >= SLOTS_PER_LINE || dst_slot < 0 || dst_slot >= SLOTS_PER_LINE) return;
    // memmove lets source and destination be the same slot.
    std::memmove(&g_clut_image[dst_line][dst_slot * SLOT_COLOURS], &g_clut_image[src_line][src_slot * SLOT_COLOURS],
                 SLOT_COLOURS * sizeof(uint16_t));
    g_clut_dirty = 1;
}

void fx_scale_clut_row4(int32_t factor) {
    const int32_t f = level_of(factor);
    for (int i = 0; i < CLUT_WIDTH; i++) {
        const uint16_t c = g_clut_backup[4][i];
        g_clut_image[4][i] = static_cast<uint16_t>(channels(c, f, f, f, 7) | (c & 0x8000));
    }
    g_clut_dirty = 1;
}

void fx_tint_row3(int32_t level) {
    const int32_t l = level_of(level);
    for (int i = 160; i < 176; i++) {
        const uint16_t c = g_clut_backup[3][i];
        g_clut_image[3][i] = static_cast<uint16_t>(channels(c, l, 128, l, 7) | (c & 0x8000));
    }
    g_clut_dirty = 1;
}

void fx_fade_rows_4_5(int32_t level) {
    const int32_t l = level_of(level);
    for (int row = 4; row <= 5; row++) {
        for (int i = 0; i < CLUT_WIDTH; i++) {
            const uint16_t c = g_clut_backup[row][i];
            const uint16_t faded = channels(c, l, l, l, 7);
            g_clut_image[row][i] = c == 0 ? 0 : faded == 0 ? 0x8000 : faded;
        }
    }
    g_clut_dirty = 1;
}
