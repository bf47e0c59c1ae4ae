// The two-layer mist of areas 196 and 199: scrolling squares of one texture, each layer with its
// own offset and pulse, drawn additively over the whole screen.
#include <cstdlib>

#include "effects/ambient/ambient.h"
#include "effects/fx_draw.h"
#include "platform/geometry.h"

namespace {

// Draws two additive layers of a repeated 64-pixel tile. The caller's phase byte sets both scroll
// and brightness, so nothing is kept between calls, and both layers are black at phase 0, where
// the byte wraps.
constexpr uint8_t MIST_LAYER = 4;
constexpr uint16_t MIST_MODE_PAGE = 151, MIST_QUAD_PAGE = 123, MIST_CLUT = 0x78C0;
constexpr int MIST_SQUARE = 256;

}  // namespace

void fx_draw_mist(uint8_t phase, const FxMistLayout& layout) {
    const FxTarget layer = fx_to_layer(MIST_LAYER);
    const int d = std::abs(128 - phase);
    const int b0 = (128 - d) >> 1;
    // The second layer peaks twice, at 64 for phases 64 and 192, with a dip to 32 at 128. Both
    // formulas give 64 at d = 64, so there is no jump.
    const int b1 = d < 65 ? ((plat_geo_cos((phase - 64) * 32) >> 7) + 96) >> 1 : 128 - d;
    const int brightness[2] = {b0, b1};
    // Both scrolls wrap at 64 pixels, the tile's size, so the jump back to 0 does not show.
    const int offsets[2] = {phase & 63, 2 * (phase & 31)};
    const RectI16 tile = {0, 0, 64, 64}, page = {0, 0, 256, 256};
    for (int n = 0; n < 2; n++) {
        fx_draw_mode_page(layer, MIST_MODE_PAGE, 1, &tile);
        const uint8_t g = static_cast<uint8_t>(brightness[n]);
        const int o = offsets[n];
        const int left = layout.x_sign * o + layout.x_base, top = layout.y_sign * o + layout.y_base;
        for (int row = 0; row < layout.rows; row++)
            for (int col = 0; col < layout.columns; col++) {
                const float x0 = static_cast<float>(left + MIST_SQUARE * col);
                const float y0 = static_cast<float>(top + MIST_SQUARE * row);
                fx_draw_textured_rect(layer, x0, y0, x0 + MIST_SQUARE, y0 + MIST_SQUARE, 0, 0, 255, 255,
                                      MIST_QUAD_PAGE, MIST_CLUT, FxColour{g, g, g}, true);
            }
        fx_draw_mode_page(layer, MIST_MODE_PAGE, 0, &page);
    }
}
