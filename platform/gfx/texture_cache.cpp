// The texture cache of both renderers (see platform/gfx/texture_cache.h).
#include "platform/gfx/texture_cache.h"

#include <cstring>

#include "platform/gfx/device3d.h"
#include "platform/gfx/graphics_device.h"
#include "platform/packets.h"
#include "platform/gfx/pixels.h"

// Converts windows of video-memory pages into 256 x 256 textures and keeps them in a fixed set of
// slots per page, keyed by colour mode, palette and window. Binding looks for a matching slot,
// builds one on a miss or refreshes a stale one, then hands the texture to the device. Staleness
// comes from two sides: writes to video memory reported through the invalidate call, and a palette
// line whose version has moved since the slot was filled. Used slots of a page must stay
// contiguous from slot 0, because searches stop at the first free one.
TextureCacheSlot g_texture_cache[VRAM_PAGE_COUNT][TEXTURE_SLOTS_PER_PAGE];

namespace {

// Modes 2 and 3 both mean direct colour.
inline int key_mode(int colour_mode) { return (colour_mode & 2) ? 2 : (colour_mode & 1); }

// The bits above the low six pick the palette's line, and the modulo keeps it inside g_vram_lines.
// The low six bits give the column in steps of 16 entries.
inline int clut_line(uint16_t clut) { return (clut >> 6) % VRAM_HEIGHT; }

inline bool same_window(const RectI16& a, const RectI16& b) {
    return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
}

// Converted palette lines and the cache's textures must agree on this size, so both are taken from
// the PIXFMT_ALPHA format.
inline int texel_bytes() { return g_pixel_formats[PIXFMT_ALPHA].bytes_per_pixel == 4 ? 4 : 2; }

// The surface goes first, as clearing the slot loses the pointer. It also works on a free slot,
// because releasing an empty holder does nothing.
void release_slot(TextureCacheSlot& s) {
    plat_surface_release(&s.surface);
    s = TextureCacheSlot{};
}

// Zero, negative and oversized values all mean the full 256. The guard also keeps zero away from
// __builtin_clz, which is undefined there. For 100 the count of leading zeros is 25, so the result
// is 1 << 6 = 64.
int round_down_pow2(int v) {
    if (v <= 0 || v > 256) return 256;
    return 1 << (31 - __builtin_clz(static_cast<unsigned>(v)));  // the highest bit set
}

// The first video-memory byte and the byte count of one row of the slot's window.
void window_bytes(int page, const TextureCacheSlot& s, int* byte0, int* bytes) {
    const int mode = s.colour_mode, x = s.window.x, w = s.window.w;
    *byte0 = (page & 15) * (VRAM_PAGE_WIDTH * 2) + (mode == 0 ? x / 2 : mode == 1 ? x : x * 2);
    *bytes = mode == 0 ? (w + 1) / 2 : mode == 1 ? w : 2 * w;
}

// Converts the slot's page and window into `dest` (256 x 256 texels, `pitch` bytes a row).
void convert(int page, const TextureCacheSlot& s, uint8_t* dest, int pitch) {
    const RectI16& w = s.window;
    int byte0, bytes;
    window_bytes(page, s, &byte0, &bytes);
    // The low four bits of the page choose its column, already counted in byte0, and the bits
    // above choose its row of pages.
    const uint8_t* source = plat_vram_address((page >> 4) * VRAM_PAGE_HEIGHT + w.y, byte0);
    // Room for the largest palette at up to 4 bytes a colour; used only when the palette runs past
    // the end of its line.
    uint32_t scratch[256];
    switch (s.colour_mode) {
        case 0: plat_convert_texture4(dest, source, plat_clut_colours(s.clut, 16, scratch), w.w, w.h, pitch); break;
        case 1: plat_convert_texture8(dest, source, plat_clut_colours(s.clut, 256, scratch), w.w, w.h, pitch); break;
        default: plat_convert_texture15(dest, source, nullptr, w.w, w.h, pitch); break;
    }
}

// The pages a slot's texels come from, its own page included.
uint32_t slot_pages(int page, const TextureCacheSlot& s) {
    int byte0, bytes;
    window_bytes(page, s, &byte0, &bytes);
    // Turns bytes into 16-bit units, counting partly covered ones. In mode 1 on page 0, a window
    // at x = 3 with w = 8 covers bytes 3 to 10, so units 1 to 5: w is 5, not 4.
    const int x = byte0 / 2, w = (byte0 + bytes - 1) / 2 - x + 1;
    return 1u << page | plat_vram_page_mask(x, (page >> 4) * VRAM_PAGE_HEIGHT + s.window.y, w, s.window.h);
}

// Fills the slot's surface from video memory; false when it could not be locked.
bool fill(int page, TextureCacheSlot& s) {
    // The software path converts straight into the slot's surface. Otherwise the texels are
    // converted in the shared work surface and blitted across, so that surface's first 256 x 256
    // pixels are overwritten.
    if (plat_software_path()) {
        int pitch = 0;
        uint8_t* px = plat_surface_lock(s.surface, &pitch);
        if (!px) return false;
        convert(page, s, px, pitch);
        plat_surface_unlock(s.surface);
    } else {
        Surface* staging = g_gfx.work_surface;
        int pitch = 0;
        uint8_t* px = staging ? plat_surface_lock(staging, &pitch) : nullptr;
        // The converter writes a full 256 x 256 block, so a smaller work surface is refused. The
        // lock is undone only if it gave pixels.
        if (!px || staging->width < 256 || staging->height < 256) {
            if (px) plat_surface_unlock(staging);
            return false;
        }
        convert(page, s, px, pitch);
        plat_surface_unlock(staging);
        const SurfaceRect r = {0, 0, 256, 256};
        plat_surface_blit(s.surface, &r, staging, &r, false);
    }
    // Records which palette the texels were made with, for plat_find_cached_texture to compare.
    // Direct colour has no palette to follow.
    if (s.colour_mode != 2) s.clut_version = g_vram_lines[clut_line(s.clut)].version;
    return true;
}

// Lookup and build both take the window from here, so stored and sought windows are normalised
// alike and can be compared field by field.
RectI16 current_window() { return plat_normalise_texture_window(g_draw_env.texture_window); }

}  // namespace

uint8_t plat_vram_byte(int line, int byte) { return *plat_vram_address(line, byte); }

RectI16 plat_normalise_texture_window(const RectI16& window) {
    return {window.x, window.y, static_cast<int16_t>(round_down_pow2(window.w)),
            static_cast<int16_t>(round_down_pow2(window.h))};
}

uint32_t plat_clut_entry(uint16_t clut, int index) {
    const int line = clut_line(clut);
    if (!g_vram_lines[line].converted) plat_vram_convert_line(0, line, 256);
    // A palette that runs past the right edge continues at the start of the same line.
    const int x = ((clut & 63) * 16 + index) % VRAM_WIDTH;
    return plat_get_texel(g_vram_lines[line].converted, x, texel_bytes());
}

// Points straight into the converted line when the palette fits, and otherwise gathers it entry by
// entry into scratch. Column 63 with 256 colours would end at entry 1264, for instance, and has to
// wrap if that is beyond VRAM_WIDTH. scratch needs one uint32_t per colour and must outlive the
// use of the result.
const void* plat_clut_colours(uint16_t clut, int count, uint32_t* scratch) {
    if ((clut & 63) * 16 + count <= VRAM_WIDTH) return plat_clut_row(clut);
    const int bytes = texel_bytes();
    uint8_t* out = reinterpret_cast<uint8_t*>(scratch);
    for (int i = 0; i < count; ++i) plat_put_texel(out, i, plat_clut_entry(clut, i), bytes);
    return scratch;
}

const void* plat_clut_row(uint16_t clut) {
    const int line = clut_line(clut);
    // Lines are converted on first use; the pointer arithmetic below relies on this call having
    // set converted.
    if (!g_vram_lines[line].converted) plat_vram_convert_line(0, line, 256);
    return g_vram_lines[line].converted + (clut & 63) * 16 * texel_bytes();
}

// A miss or a bad page returns TEXTURE_SLOTS_PER_PAGE, which is not a usable index. A hit may be
// stale, so the caller has to check the state before using the texels.
int plat_find_cached_texture(int page, uint16_t clut, int colour_mode) {
    if (page < 0 || page >= VRAM_PAGE_COUNT) return TEXTURE_SLOTS_PER_PAGE;
    const int mode = key_mode(colour_mode);
    const RectI16 window = current_window();
    for (int i = 0; i < TEXTURE_SLOTS_PER_PAGE; ++i) {
        TextureCacheSlot& s = g_texture_cache[page][i];
        if (s.state == TEXSLOT_FREE) break;
        if (s.colour_mode != mode || !same_window(s.window, window)) continue;
        // Direct colour ignores the palette, so a differing clut must not cause a miss.
        if (mode == 2) return i;
        if (s.clut != clut) continue;
        // The slot is still returned, so its surface is refilled in place instead of taking up a
        // second slot.
        if (s.clut_version != g_vram_lines[clut_line(clut)].version) s.state = TEXSLOT_STALE;
        return i;
    }
    return TEXTURE_SLOTS_PER_PAGE;
}

int plat_build_texture(int page, uint16_t clut, int colour_mode) {
    if (page < 0 || page >= VRAM_PAGE_COUNT) return TEXTURE_NONE;
    int i = 0;
    while (i < TEXTURE_SLOTS_PER_PAGE && g_texture_cache[page][i].state != TEXSLOT_FREE) ++i;
    if (i == TEXTURE_SLOTS_PER_PAGE) return TEXTURE_NONE;  // no replacement of used slots
    TextureCacheSlot& s = g_texture_cache[page][i];
    // The key fields are set before fill, because the conversion reads mode, palette and window
    // from the slot.
    s.colour_mode = static_cast<uint8_t>(key_mode(colour_mode));
    s.clut = s.colour_mode == 2 ? 0 : clut;
    s.window = current_window();
    bool made;
    if (plat_software_path()) {
        made = plat_create_texture_surface(256, 256, &s.surface, PIXFMT_ALPHA) != 0;
    } else {
        made = plat_create_texture(256, 256, &s.surface, &s.texture, PIXFMT_ALPHA) != 0;
        if (made && (g_render_flags & RENDER_NO_ALPHA_FORMAT)) plat_surface_set_colour_key(s.surface, 0, 0);
    }
    if (!made || !fill(page, s)) {
        // Frees what was made and clears the key fields, so the slot counts as free again.
        release_slot(s);
        return TEXTURE_NONE;
    }
    s.state = TEXSLOT_VALID;
    return i;
}

void plat_rebuild_texture(int page, int slot) {
    if (page < 0 || page >= VRAM_PAGE_COUNT || slot < 0 || slot >= TEXTURE_SLOTS_PER_PAGE) return;
    TextureCacheSlot& s = g_texture_cache[page][slot];
    if (s.state == TEXSLOT_FREE) return;
    s.state = TEXSLOT_VALID;
    fill(page, s);  // a failed lock keeps the old texels
}

// The low five bits of texture_page are the page and bits 7 and 8 the colour mode: 0x0105 is page
// 5 in mode 2. When no texture can be built, null is set on the device and returned.
const Surface* plat_bind_texture(uint16_t texture_page, uint16_t clut) {
    const int page = texture_page & 31;
    const int mode = (texture_page >> 7) & 3;
    D3dDevice* d = g_gfx.device;
    int i = plat_find_cached_texture(page, clut, mode);
    if (i == TEXTURE_SLOTS_PER_PAGE) {
        // i is captured by reference and read below, so the build has to finish within this call.
        plat_outside_scene(d, [&] { i = plat_build_texture(page, clut, mode); });
    } else if (g_texture_cache[page][i].state == TEXSLOT_STALE) {
        plat_outside_scene(d, [&] { plat_rebuild_texture(page, i); });
    }
    const Surface* t = i == TEXTURE_NONE ? nullptr : g_texture_cache[page][i].texture;
    plat_device_set_texture(d, t);
    return t;
}

// Mode 0 releases the slots that draw on any of the given pages; other modes only mark them stale,
// to be refilled at the next bind. Each slot is tested by the pages its window really covers,
// since a window can reach beyond its own page.
void plat_texture_cache_invalidate_pages(uint32_t pages, int mode) {
    for (int page = 0; page < VRAM_PAGE_COUNT; ++page) {
        TextureCacheSlot* slots = g_texture_cache[page];
        int kept = 0;
        for (int i = 0; i < TEXTURE_SLOTS_PER_PAGE && slots[i].state != TEXSLOT_FREE; ++i) {
            TextureCacheSlot& s = slots[i];
            const bool hit = (slot_pages(page, s) & pages) != 0;
            if (hit && mode == 0) {
                release_slot(s);
                continue;
            }
            if (hit) s.state = TEXSLOT_STALE;
            // The slot list of a page stays contiguous from slot 0.
            if (kept != i) {
                // With slots A, B, C and B released, C moves to slot 1 and slot 2 is cleared. Slot
                // indices obtained before the call may therefore no longer fit.
                slots[kept] = s;
                s = TextureCacheSlot{};  // moved, not released
            }
            ++kept;
        }
    }
}

void plat_reset_texture_cache() {
    for (auto& page : g_texture_cache)
        for (TextureCacheSlot& s : page) release_slot(s);
}

void plat_release_cached_textures() { plat_reset_texture_cache(); }

// Counting up to the first free slot is enough because used slots are contiguous.
int plat_texture_slots_used(int page) {
    int n = 0;
    while (n < TEXTURE_SLOTS_PER_PAGE && g_texture_cache[page][n].state != TEXSLOT_FREE) ++n;
    return n;
}
