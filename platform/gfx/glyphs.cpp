// The glyph set, the glyph cache and the 3D drawing of glyph quads.
#include "platform/gfx/glyphs.h"

#include <cstdlib>
#include <cstring>

#include "platform/gfx/graphics_device.h"
#include "platform/gfx/render3d.h"
#include "platform/gfx/texture_cache.h"

// Keeps 24 by 24 glyph pictures, coloured through a CLUT, in a fixed table of 32 by 32 surfaces
// and draws them as textured quads. A draw asks the table for a glyph and CLUT pair; a miss picks
// an entry and rebuilds its picture from the glyph set. On the device path the lookup also binds
// the entry's texture, so it must come before the vertices are drawn. The used marks steer
// replacement away from entries already drawn with, until they are cleared.
uint8_t* g_glyph_set;
uint32_t g_glyph_set_size;
GlyphSurfaceEntry g_glyph_entries[GLYPH_CACHE_ENTRIES];

static uint32_t s_glyph_clock;

// Leaves surface and texture in place, so the next build redraws into them instead of creating new
// ones.
static void empty_glyph_entries() {
    for (GlyphSurfaceEntry& e : g_glyph_entries) {
        e.glyph = GLYPH_EMPTY;
        e.used = 0;
        e.last_used = 0;
    }
}

// Zeroed entries would read as glyph 0 in CLUT 0.
[[maybe_unused]] static const bool s_entries_emptied = (empty_glyph_entries(), true);

// Takes ownership of `block`, which must come from malloc because the next call frees it. Cached
// pictures came from the old set, so their keys are dropped too.
void plat_set_glyph_set(uint8_t* block, uint32_t size) {
    std::free(g_glyph_set);
    g_glyph_set = block;
    g_glyph_set_size = block ? size : 0;
    empty_glyph_entries();
}

void plat_clear_surface(Surface* s) {
    if (s) plat_surface_fill(s, nullptr, 0);
}

void plat_reset_glyph_caches() {
    for (GlyphSurfaceEntry& e : g_glyph_entries) {
        plat_surface_release(&e.surface);
        e = GlyphSurfaceEntry{};
    }
    empty_glyph_entries();
    plat_release_part_sprites();
}

void plat_release_glyph_surfaces() {
    for (GlyphSurfaceEntry& e : g_glyph_entries) {
        plat_surface_release(&e.surface);
        e.texture = nullptr;
    }
    empty_glyph_entries();
}

void plat_build_glyph_surface(int entry, uint16_t glyph, uint16_t clut) {
    if (entry < 0 || entry >= GLYPH_CACHE_ENTRIES) return;
    GlyphSurfaceEntry& e = g_glyph_entries[entry];
    const bool software = plat_software_path();
    if (!e.surface) {
        if (software) {
            plat_create_texture_surface(32, 32, &e.surface, PIXFMT_ALPHA);
        } else if (plat_create_texture(32, 32, &e.surface, &e.texture, PIXFMT_ALPHA) &&
                   (g_render_flags & RENDER_NO_ALPHA_FORMAT)) {
            plat_surface_set_colour_key(e.surface, 0, 0);
        }
    }
    // The key is stored even when no surface could be made, so later lookups hit this entry
    // without trying again until it is emptied or reused.
    e.glyph = glyph;
    e.clut = clut;
    // The CLUT's row is above its low six bits: 0x7801 gives 480 before the wrap. A changed row
    // version makes the lookup miss.
    e.clut_version = g_vram_lines[(clut >> 6) % VRAM_HEIGHT].version;
    if (!e.surface) return;
    const void* colours = plat_clut_row(clut);
    // A number past the end of the set draws blank rather than reading past the block.
    const uint8_t* pixels = glyph < g_glyph_set_size / GLYPH_BYTES ? g_glyph_set + size_t{glyph} * GLYPH_BYTES : nullptr;
    Surface* into = software ? e.surface : g_gfx.work_surface;
    if (!into) return;
    if (software) plat_clear_surface(into);
    int pitch = 0;
    uint8_t* px = plat_surface_lock(into, &pitch);
    if (!px) return;
    if (pixels) {
        plat_convert_glyph24(px, pixels, colours, pitch);
    } else {
        const int bytes = plat_format_bytes(into->format);
        for (int y = 0; y < 24; ++y) std::memset(px + y * pitch, 0, 24 * bytes);
    }
    plat_surface_unlock(into);
    if (!software) {
        const SurfaceRect r = {0, 0, 24, 24};
        plat_surface_blit(e.surface, &r, into, &r, false);
    }
}

int plat_find_glyph_surface(uint16_t glyph, uint16_t clut) {
    const uint32_t version = g_vram_lines[(clut >> 6) % VRAM_HEIGHT].version;
    int found = -1, spare = -1, oldest = 0;
    for (int i = 0; i < GLYPH_CACHE_ENTRIES; ++i) {
        const GlyphSurfaceEntry& e = g_glyph_entries[i];
        if (e.glyph == glyph && e.clut == clut && e.clut_version == version && glyph != GLYPH_EMPTY) {
            found = i;
            break;
        }
        // The first unmarked entry wins, even if it still holds a good picture.
        if (!e.used && spare < 0) spare = i;
        if (e.last_used < g_glyph_entries[oldest].last_used) oldest = i;
    }
    if (found < 0) {
        // With every entry drawn in this frame the least recently used one is taken.
        found = spare >= 0 ? spare : oldest;
        plat_outside_scene(plat_software_path() ? nullptr : g_gfx.device,
                           [&] { plat_build_glyph_surface(found, glyph, clut); });
    }
    GlyphSurfaceEntry& e = g_glyph_entries[found];
    e.used = 1;
    e.last_used = ++s_glyph_clock;
    if (!plat_software_path()) plat_device_set_texture(g_gfx.device, e.texture);
    return found;
}

void plat_d3d_draw_glyph_quad(PrimPacket* packet) {
    const PrimGlyphQuad* p = reinterpret_cast<const PrimGlyphQuad*>(packet);
    uint32_t diffuse, specular;
    plat_console_colour_to_argb(p->head.r, p->head.g, p->head.b, p->head.code, 0, &diffuse, &specular);
    const int entry = plat_find_glyph_surface(p->c[1].word, p->c[0].word);
    if (!g_glyph_entries[entry].texture) return;  // no image: nothing, not the previous texture
    for (int i = 0; i < 4; ++i) {
        const GlyphCorner& c = p->c[i];
        RenderVertex& v = g_render_vertices[i];
        // The picture fills 24 of the surface's 32 pixels, so a `u` of 12 becomes 24 / 32 = 0.75,
        // its right edge.
        v = {static_cast<float>(c.x * g_screen_scale.x), static_cast<float>(c.y * g_screen_scale.y),
             0.99f, 0.1f, diffuse, specular, c.u * 2 / 32.0f, c.v * 2 / 32.0f};
    }
    plat_set_blend_mode(p->head.code, 0);
    plat_set_shade_mode(SHADE_FLAT);
    // Set after the blend mode so that blending ends up off.
    plat_device_set_render_state(g_gfx.device, RS_ALPHA_BLEND, 0);
    plat_draw_render_vertices(PRIMTYPE_TRIANGLE_STRIP, 4);
}

// Keys and pictures stay, so unmarked entries can still be hit; they merely become free to
// replace.
void plat_clear_cache_used_marks() {
    for (GlyphSurfaceEntry& e : g_glyph_entries) e.used = 0;
    for (PartSpriteEntry& e : g_part_sprites) e.used = 0;
}
