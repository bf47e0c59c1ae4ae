// The ordering-table walk both renderers share: layer 7 first, layer 0 last, packets of a layer
// in link order; state changes are obeyed in the same walk.
#include "platform/gfx/glyphs.h"
#include "platform/gfx/graphics_device.h"
#include "platform/gfx/render3d.h"

// The draw area of the walk under way (w = 0 outside a walk).
static RectI16 s_walk_area;

static bool overlaps(const RectI16& a, const RectI16& b) {
    return a.w > 0 && a.h > 0 && b.w > 0 && b.h > 0 && a.x < b.x + b.w && b.x < a.x + a.w &&
           a.y < b.y + b.h && b.y < a.y + a.h;
}

bool plat_apply_state_packet(PrimPacket* p, bool device3d) {
    switch (p->code & PRIM_KIND_MASK) {
        case PRIM_DRAW_MODE_ALT:
        case PRIM_DRAW_MODE: {
            const PrimDrawMode* m = reinterpret_cast<const PrimDrawMode*>(p);
            const uint8_t flags = plat_draw_mode_flags(m);
            // The walk goes on: the flag that counts is that of the frame's environment.
            g_draw_env.draw_on_display = flags & 1;
            g_draw_env.dither = (flags >> 1) & 1;
            g_draw_env.texture_page = plat_draw_mode_texture_page(m);
            if (const RectI16* w = plat_texture_window_rect(m->window)) g_draw_env.texture_window = *w;
            return true;
        }
        case PRIM_MOVE_IMAGE: {
            const PrimMoveImage* m = reinterpret_cast<const PrimMoveImage*>(p);
            RectI16 r = m->source;
            // A copy out of the screen takes what has been drawn so far, as on the console.
            if (overlaps(r, s_walk_area)) plat_capture_screen_to_vram(&s_walk_area);
            plat_vram_move_rect(&r, static_cast<int>(m->dest_x), static_cast<int>(m->dest_y));
            return true;
        }
        case PRIM_TEXTURE_WINDOW: {
            const PrimTextureWindow* t = reinterpret_cast<const PrimTextureWindow*>(p);
            if (const RectI16* w = plat_texture_window_rect(t->window)) g_draw_env.texture_window = *w;
            return true;
        }
        case PRIM_ALPHA_SOURCE:
            if (device3d) plat_set_alpha_source(1 - reinterpret_cast<const PrimAlphaSource*>(p)->flag);
            return true;
        default: return false;
    }
}

static const PrimHandler* s_software_handlers;

void plat_set_software_handlers(const PrimHandler* table) { s_software_handlers = table; }

static void walk(uint32_t* entry, const PrimHandler* handlers, bool device3d) {
    OtWalk w;
    plat_walk_begin_at(&w, entry, nullptr);
    while (PrimPacket* p = plat_walk_next(&w)) {
        if (plat_apply_state_packet(p, device3d) || !handlers) continue;
        if (const PrimHandler h = handlers[(p->code & PRIM_KIND_MASK) >> 2]) h(p);
    }
}

void plat_draw_ordering_table(uint32_t* entry) {
    if (!g_draw_env.draw_on_display) return;
    // The draw area is that of the frame's environment, before packets change anything.
    const RectI16 area = g_draw_env.clip;
    s_walk_area = area;
    if (plat_software_path()) {
        walk(entry, s_software_handlers, false);
    } else {
        plat_device_begin_scene(g_gfx.device);
        walk(entry, k_d3d_handlers, true);
        plat_device_end_scene(g_gfx.device);
    }
    s_walk_area = RectI16{};
    plat_clear_cache_used_marks();
    plat_capture_screen_to_vram(&area);
}
