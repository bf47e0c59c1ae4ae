// The picture written back into video memory after each drawn frame. The console draws into
// video memory, and effects copy or texture from "the screen" there; our renderers draw into the
// back buffer instead, which would leave those rows black.
#include <vector>

#include "platform/gfx/graphics_device.h"
#include "platform/gfx/render3d.h"
#include "platform/gfx/vram.h"

namespace {

struct ChannelBits {
    int shift, bits;
};

ChannelBits bits_of(uint32_t mask) {
    ChannelBits c{0, 0};
    if (!mask) return c;
    while (!(mask & (1u << c.shift))) ++c.shift;
    while (c.shift + c.bits < 32 && (mask & (1u << (c.shift + c.bits)))) ++c.bits;
    return c;
}

// A channel of the pixel as 5 bits.
inline uint16_t five(uint32_t pixel, ChannelBits c) {
    if (!c.bits) return 0;
    const uint32_t v = (pixel >> c.shift) & ((1u << c.bits) - 1);
    return static_cast<uint16_t>(c.bits >= 5 ? v >> (c.bits - 5) : v << (5 - c.bits));
}

}  // namespace

void plat_capture_screen_to_vram(const RectI16* area) {
    const Surface* s = g_gfx.back_buffer;
    if (!s || !s->pixels || !area || area->w <= 0 || area->h <= 0) return;
    const ChannelBits r = bits_of(s->format.red_mask), g = bits_of(s->format.green_mask),
                      b = bits_of(s->format.blue_mask);
    std::vector<uint16_t> pixels(static_cast<size_t>(area->w) * area->h, 0);
    // One lock (which also finishes queued drawing), then the rows are read directly.
    const uint8_t* base = plat_surface_lock(g_gfx.back_buffer, nullptr);
    const int bytes = plat_format_bytes(s->format);
    std::vector<int> columns;
    for (int x = 0; x < area->w; ++x) {
        const int sx = static_cast<int>(x * g_screen_scale.x);
        if (sx >= s->width) break;
        columns.push_back(sx * bytes);
    }
    for (int y = 0; y < area->h; ++y) {
        const int sy = static_cast<int>(y * g_screen_scale.y);
        if (sy >= s->height) break;
        const uint8_t* row = base + static_cast<size_t>(sy) * s->pitch;
        uint16_t* out = &pixels[static_cast<size_t>(y) * area->w];
        for (size_t x = 0; x < columns.size(); ++x) {
            const uint8_t* at = row + columns[x];
            uint32_t p = at[0] | uint32_t{at[1]} << 8;
            if (bytes > 2) p |= uint32_t{at[2]} << 16;
            if (bytes > 3) p |= uint32_t{at[3]} << 24;
            out[x] = static_cast<uint16_t>(five(p, r) | five(p, g) << 5 | five(p, b) << 10);
        }
    }
    plat_surface_unlock(g_gfx.back_buffer);
    // The normal load, so that textures and caches over the area see the new picture.
    plat_vram_load_rect(area, pixels.data());
}
