// Abilities 50 and 51: ten ground bursts open in a widening wedge before the caster, cyan for 50
// and violet for 51; the first makes the targets flinch.
#include "abilities/ability_effects.h"
#include "abilities/ability_framework.h"
#include "battle/flow/battle_state.h"
#include "battle/rules/battle_rules.h"
#include "battle/rules/effect_start.h"
#include "core/media/sound_driver.h"
#include "field/actors/view.h"
#include "field/map/map_window.h"
#include "platform/dispatch.h"
#include "platform/geometry.h"
#include "platform/packets.h"

// A launcher spawns ten bursts at once, each with its own delay, and plays sounds in time with
// them. A burst waits, moves to its place in the wedge, then grows to full size and fades while
// still spreading. Its timer doubles as brightness and its counter as radius, and the drawing
// derives all colours and sizes from these two. The ability number is turned into a variant once,
// at launch, and carried in each burst's substep field.
static ObjectHead& self() { return *g_current_object; }

constexpr uint8_t BURST_TYPE = 4;
constexpr uint8_t BURSTS = 10;

// By burst: the start delay, and the offset from the view target before the turn by facing.
static const uint8_t k_delays[BURSTS] = {0, 8, 8, 16, 16, 16, 24, 24, 24, 24};
// Forward and sideways distance in 16.16 cells, parallel to k_delays. The rows lie 1, 2, 3 and 4
// cells ahead and hold 1, 2, 3 and 4 bursts; a row shares one delay, so the wedge opens row by
// row.
static const int32_t k_offsets[BURSTS][2] = {
    {0x10000, 0},       {0x20000, 0x8000},  {0x20000, -0x8000}, {0x30000, 0x10000},  {0x30000, 0},
    {0x30000, -0x10000}, {0x40000, 0x20000}, {0x40000, 0x10000}, {0x40000, -0x10000}, {0x40000, -0x20000},
};

// ---------------------------------------------------------------------------------------------
// Launcher 31

static void launch_start() {
    ObjectHead& h = self();
    task_children(h) = 0;
    abl_centre_current_on_targets();
    if (const ObjectHead* caster = g_battle_task_owner) {
        h.facing = caster->facing;
        // Only x and z move to the caster; the height stays that of the targets' centre.
        h.x = caster->x;
        h.z = caster->z;
    }
    task_timer(h) = 0;
    task_state(h) = 1;
    const uint8_t variant = g_ability_current == 51 ? 1 : 0;
    for (uint8_t i = 0; i < BURSTS; i++) {
        BattleTask* t = abl_spawn_effect(BURST_TYPE);
        if (!t) continue;
        ObjectHead& b = t->head;
        task_children(b) = i;
        task_parameter(b) = variant;
        // The burst decrements before it tests, so a delay of 0 needs a timer of 1 to open on its
        // first run.
        task_timer(b) = static_cast<uint8_t>(k_delays[i] + 1);
        b.facing = h.facing;
        b.x = h.x;
        b.z = h.z;
        b.height = h.height;
    }
    sys_play_se(256);
}

static void launch_sounds() {
    ObjectHead& h = self();
    // Frames 8, 16 and 24 are the delays of the second, third and fourth rows; the first row's
    // sound was played at launch.
    switch (task_timer(h)) {
    case 8: sys_play_se(257); break;
    case 16: sys_play_se(258); break;
    case 24: sys_play_se(257); break;
    default: break;
    }
    if (++task_timer(h) == 25) task_state(h) = 2;
}

static const BattleTaskFn k_launcher_states[] = {
    launch_start,                      // 0
    launch_sounds,                     // 1
    abl_launch_finish_mark_when_idle,  // 2
};

void abl_launch_050() { dispatch(k_launcher_states, task_state(self())); }

// ---------------------------------------------------------------------------------------------
// One ground burst (type 4); substep 0 for ability 50, 1 for 51

static void burst_start() {
    ObjectHead& h = self();
    if (--task_timer(h) != 0) return;
    // An index past the tables falls back to the first burst's place.
    const uint8_t i = task_children(h) < BURSTS ? task_children(h) : 0;
    // The velocity fields only carry the turned offset to the next two lines; the burst does not
    // travel.
    abl_set_turned_velocity(k_offsets[i][0], k_offsets[i][1]);
    h.x = g_view_target_x + h.velocity_x;
    h.z = g_view_target_z + h.velocity_z;
    // Tied to burst 0 so that the targets get the condition once and not once per burst.
    if (task_children(h) == 0) btl_inflict_condition(g_battle_target, 0x10);
    task_timer(h) = 32;
    task_counter(h) = 2;
    task_sub_state(h)++;
}

static void burst_fade() {
    ObjectHead& h = self();
    // The radius grows by 1 as the brightness drops by 1, so from 16 it reaches 48 over the 32
    // frames.
    task_counter(h)++;
    if (--task_timer(h) == 0) abl_effect_end_child();
}

static const BattleTaskFn k_burst_steps[] = {
    burst_start,                  // 0
    abl_state_counter_up2_to_16,  // 1
    burst_fade,                   // 2
};

struct Rgb {
    uint8_t r, g, b;
};
struct BurstColours {
    Rgb fan_centre, fan_rim, ring_inner, dots;
};

// Channels are multiples of t, so the burst dims as the timer runs out. With t at most 32 the
// largest, 6 x 32 = 192, fits a byte; from t = 43 on it would wrap.
static BurstColours burst_colours(uint8_t variant, int t) {
    auto c = [](int r, int g, int b) { return Rgb{static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b)}; };
    if (variant == 0) return {c(t, 3 * t, 3 * t), c(3 * t, 3 * t, 1), c(t, 4 * t, t), c(6 * t, 6 * t, t)};
    return {c(t, 1, 5 * t), c(5 * t, t, 5 * t), c(6 * t, t, 6 * t), c(6 * t, t, 6 * t)};
}

// The screen point at `radius` from the burst's centre along (sin a, cos a).
static void at(int32_t a, int radius, float& x, float& y) {
    const ObjectHead& h = self();
    x = static_cast<float>(h.screen_x + ((plat_geo_sin(a) * radius) >> 12));
    y = static_cast<float>(h.screen_y + ((plat_geo_cos(a) * radius) >> 12));
}

static bool place_mode() {
    const ObjectHead& h = self();
    // Room is asked for the draw mode and a quad together, the quad being the largest shape drawn
    // here, so callers need no check of their own. On false they stop and the rest of the burst is
    // left out for the frame.
    if (!plat_prim_fits(sizeof(PrimDrawMode) + sizeof(PrimGouraudQuad))) return false;
    abl_draw_mode_at_row(h.x, h.z, 2, 53);
    return true;
}

static void draw_burst() {
    ObjectHead& h = self();
    abl_project_current();
    // Three sizes come from one radius: at r = 16 the fan ends at 16, the ring at 24 and the dots
    // lie at 48.
    const int t = task_timer(h), r = task_counter(h), r_outer = r + r / 2;
    const BurstColours col = burst_colours(task_parameter(h), t);
    for (int k = 0; k < 16; k++) {
        const int32_t a0 = 256 * k, a1 = a0 + 256;
        if (!place_mode()) return;
        // The cursor is read after place_mode, since the draw mode takes packet space of its own
        // first.
        auto* f = reinterpret_cast<PrimGouraudTriangle*>(g_prim_cursor);
        plat_init_gouraud_triangle(f);
        plat_set_semi_transparent(f, 1);
        f->head.r = col.fan_centre.r;
        f->head.g = col.fan_centre.g;
        f->head.b = col.fan_centre.b;
        f->v0 = {static_cast<float>(h.screen_x), static_cast<float>(h.screen_y), PRIM_DEFAULT_Z};
        // This sets x and y to 0, so the calls to at() must follow it.
        f->v1 = f->v2 = {col.fan_rim.r, col.fan_rim.g, col.fan_rim.b, 0, 0, 0, PRIM_DEFAULT_Z};
        at(a0, r, f->v1.x, f->v1.y);
        at(a1, r, f->v2.x, f->v2.y);
        fld_add_prim_at_row(h.x, h.z, 2, sizeof(PrimGouraudTriangle));
    }
    for (int k = 0; k < 16; k++) {
        const int32_t a0 = 256 * k, a1 = a0 + 256;
        if (!place_mode()) return;
        auto* q = reinterpret_cast<PrimGouraudQuad*>(g_prim_cursor);
        plat_init_gouraud_quad(q);
        plat_set_semi_transparent(q, 1);
        q->head.r = col.ring_inner.r;
        q->head.g = col.ring_inner.g;
        q->head.b = col.ring_inner.b;
        // The first corner takes its colour from the packet head, so only its depth is set here.
        q->v0.z = PRIM_DEFAULT_Z;
        q->v1 = {col.ring_inner.r, col.ring_inner.g, col.ring_inner.b, 0, 0, 0, PRIM_DEFAULT_Z};
        q->v2 = q->v3 = {1, 1, 1, 0, 0, 0, PRIM_DEFAULT_Z};
        at(a0, r, q->v0.x, q->v0.y);
        at(a1, r, q->v1.x, q->v1.y);
        at(a0, r_outer, q->v2.x, q->v2.y);
        at(a1, r_outer, q->v3.x, q->v3.y);
        fld_add_prim_at_row(h.x, h.z, 2, sizeof(PrimGouraudQuad));
    }
    for (int k = 0; k < 16; k++) {
        if (!place_mode()) return;
        auto* d = reinterpret_cast<PrimTile1*>(g_prim_cursor);
        plat_init_tile1(d);
        plat_set_semi_transparent(d, 1);
        d->head.r = col.dots.r;
        d->head.g = col.dots.g;
        d->head.b = col.dots.b;
        d->z = PRIM_DEFAULT_Z;
        // The dots sit at the same 16 angles as the edges of the fan's slices.
        at(256 * k, 3 * r, d->x, d->y);
        fld_add_prim_at_row(h.x, h.z, 2, sizeof(PrimTile1));
    }
}

void abl_effect_004() {
    dispatch(k_burst_steps, task_sub_state(self()));
    if (abl_current_shown()) draw_burst();
}
