// Ability 21, the glow rings: a copy of the caster casts, twelve rings of light pop around the
// target in pairs, the copy marks the target when its pose ends and the screen flashes.
#include "abilities/ability_effects.h"
#include "abilities/ability_framework.h"
#include "abilities/caster_copies/caster_copies.h"
#include "battle/flow/battle_state.h"
#include "battle/rules/battle_rules.h"
#include "core/media/sound_driver.h"
#include "field/field.h"
#include "field/objects/animation.h"
#include "field/map/map_window.h"
#include "field/objects/draw_pass.h"
#include "platform/dispatch.h"
#include "platform/geometry.h"
#include "platform/packets.h"
#include "platform/random.h"

// Rings live in their own fixed pool, which the launcher steps once a frame after its own state.
// The copy fills the pool when its cast delay ends, counts the rings it got, then marks, flashes
// and waits for that count to reach 0. It leaves the launcher's count only after that, which keeps
// the launcher running, and with it the pool, until the last ring is gone. Ring drawing follows
// each ring's step and reads its timer and counter.
static ObjectHead& self() { return *g_current_object; }

constexpr uint8_t COPY_TYPE = 9;
constexpr uint8_t RINGS = 12;

BattleTask g_abl_021_rings[ABL_021_RING_COUNT];

// Gives the slot's index, found by pointer difference, or TASK_NONE when the pool is full.
uint8_t abl_021_ring_alloc() {
    BattleTask* r = abl_pool_take(g_abl_021_rings, ABL_021_RING_COUNT);
    return r ? static_cast<uint8_t>(r - g_abl_021_rings) : TASK_NONE;
}

static void ring_run();

// ---------------------------------------------------------------------------------------------
// Launcher 33

static void launch_start() {
    ObjectHead& h = self();
    // The pool is static and outlives a cast, so leftovers are cleared before the copy can take
    // rings.
    abl_pool_clear(g_abl_021_rings, ABL_021_RING_COUNT);
    task_children(h) = 0;
    task_state(h)++;
    abl_turn_combatant(12, 2);
    BattleTask* copy = abl_spawn_caster_copy(COPY_TYPE);
    abl_mark_without(copy);
    abl_hide_caster_for(copy);
}

static const BattleTaskFn k_launcher_states[] = {
    launch_start,                   // 0
    abl_launch_wait_children_show,  // 1
    btl_task_finish,                // 2: the copy marked the targets
};

void abl_launch_021() {
    dispatch(k_launcher_states, task_state(self()));
    abl_pool_run(g_abl_021_rings, ABL_021_RING_COUNT, ring_run);
}

// ---------------------------------------------------------------------------------------------
// The copy (type 9); param counts its live rings

static void copy_cast() {
    ObjectHead& h = self();
    fld_advance_animation_once();
    if (!abl_cast_delay_over()) return;
    sys_play_se(0x100);
    // Zeroed for copy_flash two steps later, which counts up from here.
    task_timer(h) = 0;
    task_children(h) = 0;
    for (uint8_t i = 0; i < RINGS; i++) {
        const uint8_t n = abl_021_ring_alloc();
        if (n == TASK_NONE) continue;
        // Delays of 1, 1, 4, 4, 7, 7 and so on up to 16, 16: a new pair every three frames.
        task_timer(g_abl_021_rings[n].head) = static_cast<uint8_t>(3 * (i >> 1) + 1);
        // Rings that found no slot are not counted, or copy_wait_rings would never see 0.
        task_children(h)++;
    }
    task_sub_state(h)++;
}

// The mark comes with the end of the pose, whatever the rings are doing.
static void copy_mark() {
    if (!abl_animation_ended()) return;
    btl_mark_targets_hit(g_battle_target);
    task_sub_state(self())++;
}

static void copy_flash() {
    ObjectHead& h = self();
    // The timer takes the values 0, 4 and 8, so three frames are drawn with grey 0, 64 and 128; at
    // 12 the step moves on without drawing.
    if (task_timer(h) >= 12) {
        task_sub_state(h)++;
        return;
    }
    const uint8_t grey = static_cast<uint8_t>(16 * task_timer(h));
    abl_draw_screen_flash(128, 128, 128, grey, grey, grey);
    task_timer(h) = static_cast<uint8_t>(task_timer(h) + 4);
}

static void copy_wait_rings() {
    if (task_children(self()) != 0) return;
    abl_owner_child_ended();
    task_sub_state(self())++;
}

static const BattleTaskFn k_copy_steps[] = {
    abl_state_cast_delay,  // 0
    copy_cast,             // 1
    copy_mark,             // 2
    copy_flash,            // 3
    copy_wait_rings,       // 4
    abl_effect_end,        // 5
};

static void copy_run() {
    dispatch(k_copy_steps, task_sub_state(self()));
    if (self().flags & OBJ_ACTIVE) fld_queue_sprite();
}

static const BattleTaskFn k_copy_states[] = {copy_run};

void abl_effect_009() { dispatch(k_copy_states, task_state(self())); }

// ---------------------------------------------------------------------------------------------
// Rings; timer is the radius step, counter the brightness

static void ring_place() {
    ObjectHead& h = self();
    if (--task_timer(h) != 0) return;
    const uint32_t r = plat_rand();
    abl_place_at(abl_aim_record(), false);
    // The same three random bits set height and distance, so higher rings sit closer in: 0 gives
    // no lift and d = 192, 7 gives a lift of 224 and d = 80.
    h.height += static_cast<int32_t>(32 * (r & 7)) << 16;
    const int32_t d = 16 * (12 - static_cast<int32_t>(r & 7));
    // One of eight directions, since a full turn is 4096.
    const int32_t a = 512 * static_cast<int32_t>(plat_rand() & 7);
    // Sine and cosine have 12 fraction bits: at 4096, d = 192 gives 0x18000, one and a half cells,
    // and d = 80 gives 0xA000.
    h.x += plat_geo_sin(a) * d / 8;
    h.z += plat_geo_cos(a) * d / 8;
    // From here the timer is no longer a delay but the radius step, starting at 0.
    task_timer(h) = 0;
    task_counter(h) = 16;
    task_sub_state(h)++;
}

static void ring_fade() {
    ObjectHead& h = self();
    // Eight frames from 16 to 0. The test is for exactly 0, so the start must stay a multiple of
    // the step.
    task_counter(h) = static_cast<uint8_t>(task_counter(h) - 2);
    if (task_counter(h) != 0) return;
    abl_owner_child_ended();
    abl_clear_current_task();
}

static const BattleTaskFn k_ring_steps[] = {
    ring_place,            // 0
    abl_state_timer_to16,  // 1
    ring_fade,             // 2
};

// The shift drops the 12 fraction bits of the sine or cosine: 4096 with radius 32 moves the point
// 32 pixels.
static float screen_at(int16_t centre, int32_t trig, int radius) {
    return static_cast<float>(centre + ((trig * radius) >> 12));
}

static uint8_t level(int v) { return static_cast<uint8_t>(v); }

// A disc of 16 sectors about the ring's screen place, linked at its map row + 2.
static void abl_draw_ring_glow() {
    ObjectHead& h = self();
    // At timer 16 the radius is 32 pixels. Brightness 16 gives 12 * 16 = 192 at most, so the
    // colours fit a byte.
    const int c = task_counter(h), radius = 2 * task_timer(h);
    abl_draw_mode_at_row(h.x, h.z, 2, 53);
    for (int k = 0; k < 16; k++) {
        // The packet is written in place at g_prim_cursor, so room is checked first. When it runs
        // out the remaining sectors are simply left undrawn.
        if (!plat_prim_fits(sizeof(PrimGouraudTriangle))) return;
        const int32_t a0 = 256 * k, a1 = 256 * (k + 1);
        auto* p = reinterpret_cast<PrimGouraudTriangle*>(g_prim_cursor);
        plat_init_gouraud_triangle(p);
        plat_set_semi_transparent(p, 1);
        p->head.r = level(12 * c);
        p->head.g = level(11 * c);
        p->head.b = level(4 * c);
        p->v0 = {static_cast<float>(h.screen_x), static_cast<float>(h.screen_y), PRIM_DEFAULT_Z};
        p->v1 = {level(12 * c), level(8 * c), level(4 * c), 0, screen_at(h.screen_x, plat_geo_sin(a0), radius),
                 screen_at(h.screen_y, plat_geo_cos(a0), radius), PRIM_DEFAULT_Z};
        p->v2 = {level(12 * c), level(8 * c), level(4 * c), 0, screen_at(h.screen_x, plat_geo_sin(a1), radius),
                 screen_at(h.screen_y, plat_geo_cos(a1), radius), PRIM_DEFAULT_Z};
        fld_add_prim_at_row(h.x, h.z, 2, sizeof(PrimGouraudTriangle));
    }
}

// A band of 16 quads from the disc's edge out to half as far again, fading to nothing outside.
static void abl_draw_ring_halo() {
    ObjectHead& h = self();
    // At timer 16 the band runs from 32 to 48 pixels. Its inner edge uses the disc's radius and
    // angles, so the two meet without a gap.
    const int c = task_counter(h), inner = 2 * task_timer(h), outer = 3 * task_timer(h);
    abl_draw_mode_at_row(h.x, h.z, 2, 53);
    for (int k = 0; k < 16; k++) {
        if (!plat_prim_fits(sizeof(PrimGouraudQuad))) return;
        const int32_t a0 = 256 * k, a1 = 256 * (k + 1);
        auto* q = reinterpret_cast<PrimGouraudQuad*>(g_prim_cursor);
        plat_init_gouraud_quad(q);
        plat_set_semi_transparent(q, 1);
        q->head.r = level(12 * c);
        q->head.g = level(6 * c);
        q->head.b = level(4 * c);
        // Corners go in strip order: both inner points first, then both outer ones at the same two
        // angles.
        q->v0 = {screen_at(h.screen_x, plat_geo_sin(a0), inner), screen_at(h.screen_y, plat_geo_cos(a0), inner), PRIM_DEFAULT_Z};
        q->v1 = {level(12 * c), level(6 * c), level(4 * c), 0, screen_at(h.screen_x, plat_geo_sin(a1), inner),
                 screen_at(h.screen_y, plat_geo_cos(a1), inner), PRIM_DEFAULT_Z};
        q->v2 = {1, 1, 1, 0, screen_at(h.screen_x, plat_geo_sin(a0), outer), screen_at(h.screen_y, plat_geo_cos(a0), outer),
                 PRIM_DEFAULT_Z};
        q->v3 = {1, 1, 1, 0, screen_at(h.screen_x, plat_geo_sin(a1), outer), screen_at(h.screen_y, plat_geo_cos(a1), outer),
                 PRIM_DEFAULT_Z};
        fld_add_prim_at_row(h.x, h.z, 2, sizeof(PrimGouraudQuad));
    }
}

static void ring_run() {
    dispatch(k_ring_steps, task_sub_state(self()));
    // Checked after the step, because ring_fade may just have cleared this ring.
    if (!abl_current_shown()) return;
    // Projection has to come first, since both drawing calls build their points around screen_x
    // and screen_y.
    abl_project_current();
    abl_draw_ring_glow();
    abl_draw_ring_halo();
}
