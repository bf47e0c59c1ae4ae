// The 21 screen transitions and the waits on them.
#include "core/flow/transitions.h"

#include "core/media/commit.h"
#include "field/actors/view.h"
#include "platform/dispatch.h"
#include "platform/packets.h"

constexpr int16_t FADE_CLOSED = 0;
constexpr int16_t FADE_OPEN = 32767;
constexpr uint8_t BLEND_ADD = 1;
constexpr uint8_t BLEND_SUBTRACT = 2;
constexpr int16_t SWIRL_OFFSET_HOME = 1500;

bool sys_fade_step(int16_t* level, int16_t step, uint8_t semi_transparent, uint8_t layer,
                   uint8_t blend_mode) {
    sys_commit_draw_mode(layer, plat_texture_page_word(1, blend_mode, 320, 0));

    auto* tile = reinterpret_cast<PrimTile*>(g_prim_cursor);
    plat_init_tile(tile);
    const auto grey = static_cast<uint8_t>(*level >> 7);
    tile->head.r = tile->head.g = tile->head.b = grey;
    tile->x = 0;
    tile->y = 0;
    tile->w = 320;
    tile->h = 240;
    plat_set_semi_transparent(tile, semi_transparent);
    sys_commit_primitive(layer, sizeof(PrimTile));

    // A closing ramp ends by overflowing past 32767.
    *level = static_cast<int16_t>(*level + step);
    return *level < 0;
}

static void set_clear_colours(uint8_t v) {
    for (FrameBuffer& f : g_frame_buffers) {
        f.draw.bg_r = v;
        f.draw.bg_g = v;
        f.draw.bg_b = v;
    }
}

void sys_fade_dark(int16_t step, uint8_t semi_transparent, uint8_t layer) {
    int16_t level = step > 0 ? FADE_CLOSED : FADE_OPEN;
    while (!sys_fade_step(&level, step, semi_transparent, layer, BLEND_SUBTRACT))
        plat_thread_sleep(1);
    if (step > 0) set_clear_colours(0);
}

void sys_fade_light(int16_t step, uint8_t semi_transparent, uint8_t layer) {
    int16_t level = step > 0 ? FADE_CLOSED : FADE_OPEN;
    if (step <= 0) set_clear_colours(0);
    while (!sys_fade_step(&level, step, semi_transparent, layer, BLEND_ADD))
        plat_thread_sleep(1);
    if (step > 0) set_clear_colours(255);
}

// ---------------------------------------------------------------------------------------------
// The kinds

struct FadeKind {
    uint8_t routine;  // index of k_fade_routines
    int16_t step;
    uint8_t layer;
};

enum : uint8_t { FADE_DARK, FADE_LIGHT, FADE_SWIRL_OUT, FADE_SWIRL_IN, FADE_DARK_FAR, FADE_SPIN };

static void fade_routine_dark(const FadeKind& k) { sys_fade_dark(k.step, 1, k.layer); }
static void fade_routine_light(const FadeKind& k) { sys_fade_light(k.step, 1, k.layer); }

// The camera turns and closes in with every frame of the ramp and is left where it ends.
static void fade_routine_swirl_out(const FadeKind& k) {
    int16_t level = FADE_CLOSED;
    for (;;) {
        const bool done = sys_fade_step(&level, k.step, 1, k.layer, BLEND_SUBTRACT);
        g_view_tilt = static_cast<int16_t>(g_view_tilt + 11);
        g_view_yaw = static_cast<int16_t>(g_view_yaw + 11);
        g_view_distance_offset = static_cast<int16_t>(g_view_distance_offset - 50);
        g_map_redraw = 2;
        if (done) return;
        plat_thread_sleep(1);
    }
}

// Turns the camera back until the distance offset is home again. The offset is clamped there,
// so a swirl in ends from any starting offset.
static void fade_routine_swirl_in(const FadeKind& k) {
    int16_t level = FADE_OPEN;
    g_view_tilt = -341;
    g_view_yaw = 853;
    g_map_redraw = 2;
    for (int i = 0; i < 5; ++i) {
        sys_fade_step(&level, k.step, 1, k.layer, BLEND_SUBTRACT);
        plat_thread_sleep(1);
    }
    bool done = false;
    for (;;) {
        if (!done) done = sys_fade_step(&level, k.step, 1, k.layer, BLEND_SUBTRACT);
        g_view_tilt = static_cast<int16_t>(g_view_tilt - 11);
        g_view_yaw = static_cast<int16_t>(g_view_yaw - 11);
        g_map_redraw = 2;
        const int offset = g_view_distance_offset + 50;
        if (offset >= SWIRL_OFFSET_HOME) {
            g_view_distance_offset = SWIRL_OFFSET_HOME;
            break;
        }
        g_view_distance_offset = static_cast<int16_t>(offset);
        plat_thread_sleep(1);
    }
    g_view_tilt = -682;
    g_view_yaw = 512;
    g_map_redraw = 2;
}

static void fade_routine_dark_far(const FadeKind& k) {
    g_view_distance_offset = SWIRL_OFFSET_HOME;
    g_map_redraw = 2;
    sys_fade_dark(k.step, 1, k.layer);
}

// The view turns in every frame of the ramp, 16 x 32 units for kind 20.
static void fade_routine_spin(const FadeKind& k) {
    int16_t level = FADE_CLOSED;
    for (;;) {
        const bool done = sys_fade_step(&level, k.step, 1, k.layer, BLEND_SUBTRACT);
        g_view_yaw = static_cast<int16_t>((g_view_yaw + 32) & 4095);
        if (done) break;
        plat_thread_sleep(1);
    }
    set_clear_colours(0);
}

using FadeRoutine = void (*)(const FadeKind&);

static const FadeRoutine k_fade_routines[] = {
    fade_routine_dark,       // FADE_DARK
    fade_routine_light,      // FADE_LIGHT
    fade_routine_swirl_out,  // FADE_SWIRL_OUT
    fade_routine_swirl_in,   // FADE_SWIRL_IN
    fade_routine_dark_far,   // FADE_DARK_FAR
    fade_routine_spin,       // FADE_SPIN
};

// Index: transition kind.
static const FadeKind k_fade_kinds[FADE_KIND_COUNT] = {
    {FADE_DARK, 2048, 0},        // 0 close to black
    {FADE_DARK, -2048, 0},       // 1 open from black
    {FADE_DARK, 8192, 0},        // 2 fast close
    {FADE_DARK, -8192, 0},       // 3 fast open
    {FADE_DARK, 1024, 0},        // 4 slow close
    {FADE_DARK, -1024, 0},       // 5 slow open
    {FADE_DARK, 2048, 2},        // 6 close behind layers 1 and 0
    {FADE_DARK, -2048, 2},       // 7 open behind layers 1 and 0
    {FADE_LIGHT, 2048, 0},       // 8 close to white
    {FADE_LIGHT, -2048, 0},      // 9 open from white
    {FADE_SWIRL_OUT, 1024, 0},   // 10
    {FADE_SWIRL_IN, -1024, 0},   // 11
    {FADE_DARK_FAR, -2048, 0},   // 12 camera home, then open from black
    {FADE_DARK, 512, 0},         // 13 slower close
    {FADE_DARK, -512, 0},        // 14 slower open
    {FADE_LIGHT, 512, 0},        // 15 slow close to white
    {FADE_LIGHT, -512, 0},       // 16 slow open from white
    {FADE_SWIRL_OUT, 512, 0},    // 17 slower swirl out
    {FADE_SWIRL_IN, -1024, 0},   // 18
    {FADE_DARK, 256, 0},         // 19 slowest close
    {FADE_SPIN, 2048, 0},        // 20
};

void sys_start_fade(uint8_t kind) {
    if (g_fade_busy || kind >= FADE_KIND_COUNT) return;
    g_fade_kind = kind;
    plat_create_thread(FADE_THREAD_SLOT, sys_run_fade);
}

void sys_run_fade() {
    if (g_fade_kind < FADE_KIND_COUNT) {
        const FadeKind& k = k_fade_kinds[g_fade_kind];
        dispatch(k_fade_routines, k.routine, k);
    }
    plat_thread_exit();
}

// ---------------------------------------------------------------------------------------------
// Waiting

static void wait_fade(uint8_t always, void (*frame)()) {
    for (;;) {
        plat_thread_sleep(1);
        if (g_fade_busy || always) {
            frame();
            if (!g_fade_busy) return;
        } else {
            plat_thread_sleep(1);
            return;
        }
    }
}

void sys_wait_fade_field(uint8_t always) { wait_fade(always, sys_field_frame); }
void sys_wait_fade_menu(uint8_t always) { wait_fade(always, sys_menu_frame); }
