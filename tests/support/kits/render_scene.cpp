/*
 * Starts the renderer on the headless backend, builds ordering tables by hand and reads pixels
 * back as plain RGB. The render_start variants differ in the drivers and options they pass to
 * start, which resets the graphics state before making the device. A RenderScene links packets
 * into the first frame buffer's table, draw walks it, and screen_rgb reads the result whatever the
 * back buffer's pixel format.
 */
#include "support/kits/render_scene.h"

#include <cstdlib>
#include <vector>

#include "platform/backend.h"
#include "platform/gfx/glyphs.h"
#include "platform/gfx/graphics_device.h"
#include "platform/gfx/render3d.h"
#include "platform/gfx/texture_cache.h"
#include "platform/gfx/vram.h"

namespace {

// `drivers`: null for the default list.
bool start(int device, int desktop_depth, bool no_alpha_format, const GfxDriver* drivers, int count) {
    plat_select_backend("headless");
    plat_headless_reset();
    plat_headless_set_desktop(1024, 768, desktop_depth);
    // The driver list and format limit are set after this reset and before plat_init_graphics,
    // which makes the device from them.
    plat_gfx_reset();
    if (drivers) plat_gfx_set_drivers(drivers, count);
    plat_gfx_offer_only_r5g6b5(no_alpha_format);
    plat_vram_reset();
    int fullscreen = 0, index = device;
    if (plat_init_graphics(PLAT_NO_WINDOW, &fullscreen, &index, nullptr) != 0) return false;
    plat_reset_sprite_parts();
    g_cached_shade_mode = 0;
    g_alpha_modulate = 1;
    plat_init_draw_env(&g_draw_env, 0, 0, 320, 240);
    g_draw_env.texture_page = 0;
    return true;
}

}  // namespace

bool render_start(int device, int desktop_depth, bool no_alpha_format) {
    return start(device, desktop_depth, no_alpha_format, nullptr, 0);
}

bool render_start_opengl(int device, int desktop_depth, bool no_alpha_format) {
    GfxDriver drivers[2] = {{}, plat_gfx_cpu_driver()};
    if (!plat_gfx_opengl_driver(&drivers[0])) return false;
    return start(device, desktop_depth, no_alpha_format, drivers, 2);
}

bool render_start_with(const GfxDriver* drivers, int count, int desktop_depth) {
    return start(1, desktop_depth, false, drivers, count);
}

bool render_opengl_required() {
    const char* v = std::getenv("TARN_REQUIRE_OPENGL");
    return v && v[0] == '1';
}

bool render_opengl_available() {
    GfxDriver d;
    return plat_gfx_opengl_driver(&d);
}

void render_stop() {
    plat_release_graphics(PLAT_NO_WINDOW);
    plat_set_glyph_set(nullptr, 0);
    plat_gfx_reset();
    plat_vram_reset();
}

RenderScene::RenderScene() : ot(&g_frame_buffers[0].ot), cursor(g_packet_buffers[0]) {
    plat_clear_ordering_table(ot->entry, OT_LAYERS);
    for (int i = 0; i < OT_LAYERS; ++i) tails[i] = &ot->entry[i];
}

// Appends without a walk: the packet takes over the onward link held by the layer's tail word, and
// that word then points to the packet. Adding A and B gives entry, A, B, then whatever followed
// the entry. The link must be the packet's first word.
void RenderScene::link(int layer, void* packet) {
    uint32_t* link_word = static_cast<uint32_t*>(packet);
    *link_word = *tails[layer];
    *tails[layer] = plat_link_to_packet(packet);
    tails[layer] = link_word;
}

void RenderScene::draw() { plat_draw_ordering_table(&ot->entry[OT_LAYERS - 1]); }

uint32_t screen_rgb(int x, int y) {
    const Surface* s = g_gfx.back_buffer;
    const uint32_t p = plat_surface_get_pixel(s, x, y);
    // With mask 0xF800 the shift is 11 and top is 31, so a stored 16 gives 16 * 255 / 31 = 131. A
    // zero mask returns early because the shift search would never end.
    auto ch = [p](uint32_t mask) -> uint32_t {
        if (!mask) return 0;
        int shift = 0;
        while (!(mask & (1u << shift))) ++shift;
        const uint32_t top = mask >> shift;
        return ((p & mask) >> shift) * 255 / top;
    };
    return ch(s->format.red_mask) << 16 | ch(s->format.green_mask) << 8 | ch(s->format.blue_mask);
}

void screen_fill(uint32_t rgb) {
    const Surface* s = g_gfx.back_buffer;
    // Rounds to the nearest level: 128 in a 5-bit channel gives (128 * 31 + 127) / 255 = 16, which
    // screen_rgb reads back as 131.
    auto place = [](uint32_t v8, uint32_t mask) -> uint32_t {
        if (!mask) return 0;
        int shift = 0;
        while (!(mask & (1u << shift))) ++shift;
        return ((v8 * (mask >> shift) + 127) / 255) << shift;
    };
    plat_surface_fill(g_gfx.back_buffer, nullptr,
                      place((rgb >> 16) & 255, s->format.red_mask) | place((rgb >> 8) & 255, s->format.green_mask) |
                          place(rgb & 255, s->format.blue_mask));
}

// Red lands in the lowest five bits and bit 15 stays clear: (40, 64, 160) becomes 5 | 8 << 5 | 20
// << 10 = 0x5105.
uint16_t vram_colour(int r, int g, int b) {
    return static_cast<uint16_t>((r >> 3) | (g >> 3) << 5 | (b >> 3) << 10);
}

void load_cell_page() {
    std::vector<uint16_t> clut(16), page(64 * 256);
    // 0x0421 is 1 in each 5-bit channel, so entry i is a grey of level i.
    for (int i = 1; i < 16; ++i) clut[i] = static_cast<uint16_t>(i * 0x0421);
    for (size_t i = 0; i < page.size(); ++i) page[i] = static_cast<uint16_t>(0x1234 + i * 0x1111);
    const RectI16 c = {0, 480, 16, 1}, p = {320, 0, 64, 256};
    plat_vram_load_rect(&c, clut.data());
    plat_vram_load_rect(&p, page.data());
}
