// Abilities 86 and 188: a glowing ring spreads on the ground at the target and green curtains
// rise from it while the target glows; the curtain task signals the launcher through its param
// (1 glow up, 2 glow down, 255 done), and the target is marked at the end.
#include "abilities/ability_effects.h"
#include "abilities/ability_framework.h"
#include "abilities/blessings/blessings.h"
#include "battle/flow/battle_state.h"
#include "core/media/commit.h"
#include "core/media/palettes.h"
#include "core/media/sound_driver.h"
#include "field/map/map_window.h"
#include "platform/dispatch.h"
#include "platform/frame_loop.h"
#include "platform/geometry.h"

// Plays a glow on the target in time with a ground disc and a ring of curtains. The launcher
// spawns two tasks of one type, and the ring task sets the pace by writing signals into the
// launcher's param, which the launcher's states and the disc both poll. Each signal overwrites the
// one before, so a reader must see it in time or accept a later one. If the ring task could not be
// made, the launcher writes the signals itself and the sequence still reaches its end.
static ObjectHead& self() { return *g_current_object; }

constexpr uint8_t EFFECT_TYPE = 29;
constexpr uint8_t SIGNAL_GLOW_UP = 1;
constexpr uint8_t SIGNAL_GLOW_DOWN = 2;
constexpr uint8_t SIGNAL_END = 255;
constexpr uint8_t GLOW_TOP = 17;  // the slot starts at 1 and rises 16 frames
// The launcher's step: 1 when its curtain task could not be made, so it signals itself.
constexpr uint8_t NO_CURTAIN = 1;

void abl_launch_glow_down_to_zero() {
    if (abl_target_glow_down()) task_state(self())++;
}

// The signal the state waits for; without the curtain the launcher gives it itself.
static bool signalled(uint8_t signal) {
    ObjectHead& h = self();
    if (task_sub_state2(h) == NO_CURTAIN) task_children(h) = signal;
    // Tests for equality, so a state must be reached before its signal is replaced. GLOW_DOWN
    // stands for the 14 frames ring_close needs, and the launcher is already waiting by then,
    // since 70 frames of raising, holding and lowering separate it from GLOW_UP.
    return task_children(h) == signal;
}

static void abl_launch_086_start() {
    ObjectHead& h = self();
    abl_place_on_target(false);
    abl_spawn_at_current(EFFECT_TYPE, 0, false);
    BattleTask* ring = abl_spawn_at_current(EFFECT_TYPE, 1, false);
    // The ring's param is its own countdown for step 3, the time the curtains stand at full
    // height.
    if (ring) task_children(ring->head) = 48;
    task_sub_state2(h) = ring ? 0 : NO_CURTAIN;
    sys_play_se(0x100);
    // Cleared after the spawns, so the next state starts with no signal given.
    task_children(h) = 0;
    task_timer(h) = 0;
    task_state(h)++;
}

static void abl_launch_086_glow_start() {
    ObjectHead& h = self();
    if (!signalled(SIGNAL_GLOW_UP)) return;
    sys_stop_object_palette_effects(g_battle_target_record);
    task_counter(h) = PALETTE_EFFECT_COUNT;  // no slot until one is given
    abl_palette_slot_start(g_battle_target_record, 1, 1, 1, 0, &task_counter(h));
    task_timer(h) = 16;
    task_state(h)++;
}

static void abl_launch_086_wait_glow_down() {
    ObjectHead& h = self();
    if (!signalled(SIGNAL_GLOW_DOWN)) return;
    task_timer(h) = GLOW_TOP;
    task_state(h)++;
}

static void abl_launch_086_finish() {
    // SIGNAL_END usually arrives while the target is still glowing down. Nothing overwrites it, so
    // it is still there when this state is reached.
    if (signalled(SIGNAL_END)) btl_task_finish_mark();
}

static const BattleTaskFn k_launcher_states[] = {
    abl_launch_086_start,           // 0
    abl_launch_086_glow_start,      // 1
    abl_launch_target_glow_up,      // 2
    abl_launch_086_wait_glow_down,  // 3
    abl_launch_glow_down_to_zero,   // 4
    abl_launch_086_finish,          // 5
};

void abl_launch_086() { dispatch(k_launcher_states, task_state(self())); }

// ---------------------------------------------------------------------------------------------
// Type 29: state 0 the ground glow, state 1 the ring and curtains

static uint8_t owner_param() { return g_battle_task_owner ? task_children(*g_battle_task_owner) : SIGNAL_END; }

static void signal_owner(uint8_t signal) {
    if (g_battle_task_owner) task_children(*g_battle_task_owner) = signal;
}

static void abl_draw_growing_ground_glow() {
    ObjectHead& h = *g_current_object;
    const int t = task_timer(h);
    // At the full timer of 16 the centre is 96, 96, 64 and the rim 64, 64, 32.
    const uint8_t centre[3] = {static_cast<uint8_t>(6 * t), static_cast<uint8_t>(6 * t), static_cast<uint8_t>(4 * t)};
    const uint8_t rim[3] = {static_cast<uint8_t>(4 * t), static_cast<uint8_t>(4 * t), static_cast<uint8_t>(2 * t)};
    // The size comes from the counter and the colour from the timer. Sixteen steps of 12 reach
    // 192, the radius at which the ring's lit edge stops.
    abl_draw_ground_fan(32, 128, 12 * task_counter(h), centre, rim, ABL_WORD_ADD);
}

static void glow_grow() {
    ObjectHead& h = self();
    task_counter(h)++;
    if (++task_timer(h) == 16) task_sub_state(h)++;
}

static void glow_wait() {
    // SIGNAL_END counts too, in case GLOW_DOWN was already replaced when this step first looked.
    if (owner_param() == SIGNAL_GLOW_DOWN || owner_param() == SIGNAL_END) task_sub_state(self())++;
}

// Only the timer falls; the counter keeps its value, so the disc darkens at full size.
static void glow_fade() {
    if (--task_timer(self()) == 0) btl_task_free_current();
}

static const BattleTaskFn k_glow_steps[] = {glow_grow, glow_wait, glow_fade};

static void abl_effect_029_glow() {
    dispatch(k_glow_steps, task_sub_state(self()));
    // Read after the dispatch, because the step may just have freed this task.
    if (!(self().flags & OBJ_ACTIVE)) return;
    abl_set_current_matrix();
    abl_draw_growing_ground_glow();
    plat_geo_pop_matrix();
}

static void ring_spread() {
    ObjectHead& h = self();
    // The counter is the curtain height and the timer drives the ring's brightness and dark edge.
    // Both rise here, so the curtains begin to grow while the ring is still spreading.
    task_counter(h)++;
    if (++task_timer(h) != 24) return;
    signal_owner(SIGNAL_GLOW_UP);
    task_sub_state(h)++;
}

static void ring_raise() {
    ObjectHead& h = self();
    if (++task_counter(h) == 22) task_sub_state(h)++;
}

static void ring_lower() {
    ObjectHead& h = self();
    task_counter(h)--;
    // The timer goes from 24 back to 16 in 8 frames, which takes the counter from 22 to 14 and
    // leaves ring_close 14 frames.
    if (--task_timer(h) != 16) return;
    signal_owner(SIGNAL_GLOW_DOWN);
    task_sub_state(h)++;
}

static void ring_close() {
    ObjectHead& h = self();
    // The counter decides when the task ends; the timer is only kept from going below zero.
    if (task_timer(h) > 0) task_timer(h)--;
    if (--task_counter(h) != 0) return;
    signal_owner(SIGNAL_END);
    btl_task_free_current();
}

static const BattleTaskFn k_ring_steps[] = {
    abl_state_timer_up1_to_16,   // 0
    ring_spread,                 // 1
    ring_raise,                  // 2
    abl_state_param_down_next,   // 3: 48 frames
    ring_lower,                  // 4
    ring_close,                  // 5
};

// Sine and cosine are scaled by 4096, hence the shift by 12. The result is relative to the task's
// position.
static SVector ring_point(int32_t a, int r, int z) {
    return abl_vec((plat_geo_cos(a) * r) >> 12, (plat_geo_sin(a) * r) >> 12, z);
}

static void abl_draw_ring_curtains() {
    ObjectHead& h = self();
    const int t = task_timer(h);
    // The lit edge grows to 192 in step 0 and then stays. The other edge, nearly black, is at 14
    // per timer step: 224 at 16 and 336 at 24, so in spite of its name it lies outside the lit one
    // until the timer falls below 14.
    const int outer = task_sub_state(h) == 0 ? 12 * t : 192;
    const int inner = 14 * t;
    const int rise = 16 * task_counter(h);
    // Two neighbouring segments in every eight are drawn flat on the ground and the other six as
    // curtains. The pair moves on by one segment each frame, so the gaps run round the ring.
    const int f0 = g_frame_counter & 7, f1 = (g_frame_counter + 1) & 7;
    abl_layer_mode(5, ABL_WORD_ADD);
    for (int s = 1; s <= 64; s++) {
        // Leaves the loop rather than the function, so the layer's blend mode is still put back
        // below.
        if (!plat_prim_fits(sizeof(PrimDrawMode) + sizeof(PrimGouraudQuad))) break;
        // 64 segments of 64 angle units make the full circle of 4096.
        const int32_t a = 64 * s, b = a - 64;
        if ((s & 7) == f0 || (s & 7) == f1 || task_sub_state(h) == 0) {
            const AblRgb lit = abl_rgb(2 * t, 2 * t, t);
            abl_put_gouraud_quad({ring_point(b, inner, 0), ring_point(a, inner, 0), ring_point(b, outer, 0),
                                  ring_point(a, outer, 0)},
                                 {abl_grey(1), abl_grey(1), lit, lit}, true);
            abl_commit_layer(5, sizeof(PrimGouraudQuad));
            continue;
        }
        const int32_t w = ((g_frame_counter + s) & 31) * 128;
        // Negative is up. The wave adds up to 32 either way to the rise, so at the top count of 22
        // the upper edge moves between 320 and 384. It repeats every 32 segments, twice round the
        // ring.
        const int z = -(((plat_geo_sin(w) * 32) >> 12) + rise);
        const SVector corner = ring_point(a, outer, 0);
        // Converts a local offset to 16.16 map units: 192 << 9 is 98304, or one and a half units.
        // Each curtain is sorted at its own place, so those behind and before the target land in
        // different rows.
        const int32_t x = h.x + (corner.x << 9), zz = h.z + (corner.y << 9);
        abl_draw_mode_at_row(x, zz, 0, ABL_WORD_ADD);
        const AblRgb green = abl_rgb(32, 192, 32);
        abl_put_gouraud_quad({ring_point(b, outer, z), ring_point(a, outer, z), ring_point(b, outer, 0), corner},
                             {abl_grey(1), abl_grey(1), green, green}, true);
        fld_add_prim_at_row(x, zz, 0, sizeof(PrimGouraudQuad));
    }
    abl_layer_mode(5, ABL_WORD_AVERAGE);
}

static void abl_effect_029_ring() {
    dispatch(k_ring_steps, task_sub_state(self()));
    if (!(self().flags & OBJ_ACTIVE)) return;
    abl_set_current_matrix();
    abl_draw_ring_curtains();
    plat_geo_pop_matrix();
}

static const BattleTaskFn k_states[] = {
    abl_effect_029_glow,  // 0
    abl_effect_029_ring,  // 1
};

void abl_effect_029() { dispatch(k_states, task_state(self())); }
