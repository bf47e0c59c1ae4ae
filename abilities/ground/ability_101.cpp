// Abilities 101 and 203 (launcher 26): sixteen crescents rise in four groups over the target
// group's centre, bob, then flare out one after another while a dark disc pulses under them.
// The condition 0x10 comes once the disc has grown; the mark when the last crescent has gone.
#include <cstdint>

#include "abilities/ability_effects.h"
#include "abilities/ability_framework.h"
#include "abilities/ground/ground_drawing.h"
#include "battle/flow/battle_state.h"
#include "battle/rules/battle_rules.h"
#include "core/media/sound_driver.h"
#include "platform/dispatch.h"
#include "platform/frame_loop.h"
#include "platform/geometry.h"

// The launcher and its crescents are separate tasks, each stepping through a table of states and
// then drawing what the step left. The launcher hands a crescent its index and first delay at
// spawn; from then on the crescent looks back through g_battle_task_owner for place, height and
// facing. No messages pass between them, so the staggering rests on the timers alone. Generic task
// fields are reused, and the same accessor means different things in the two: counter is the
// disc's intensity in one and a crescent's brightness in the other.
static ObjectHead& self() { return *g_current_object; }

constexpr uint8_t CRESCENT_TYPE = 27;
constexpr uint8_t CRESCENTS = 16;
constexpr int32_t HOVER_HEIGHT = 384;

// Tilt of each crescent, in 256 angle units.
static const uint8_t k_tilts[CRESCENTS] = {2, 6, 13, 11, 0, 8, 4, 12, 1, 7, 3, 5, 14, 10, 9, 15};
// Spin phase the flare starts from, by facing.
static const uint8_t k_flare_phases[4] = {15, 0, 31, 47};

// ---------------------------------------------------------------------------------------------
// Launcher 26: counter the dark disc's intensity, param the crescents

static void abl_launch_101_start() {
    ObjectHead& h = self();
    h.facing = abl_side_facing();
    abl_centre_current_on_targets();
    task_children(h) = 0;
    // The next state counts in counter alone, so these 48 are still whole when the waiting state
    // begins.
    task_timer(h) = 48;
    task_counter(h) = 0;
    task_state(h)++;
    for (uint8_t i = 0; i < CRESCENTS; i++) {
        BattleTask* c = abl_spawn_effect(CRESCENT_TYPE);
        // A crescent that cannot be spawned is left out; the condition still comes, since the
        // launcher gives it.
        if (!c) continue;
        task_parameter(c->head) = i;
        // The delay must be at least 1, because the crescent decrements before it tests for zero.
        // Indices 0-3 get 1, 4-7 get 13, 8-11 get 25 and 12-15 get 37.
        task_timer(c->head) = static_cast<uint8_t>(12 * (i >> 2) + 1);
    }
    sys_play_se(0x100);
}

static void abl_launch_101_afflict() {
    ObjectHead& h = self();
    // The exact test lets the condition through once and leaves counter at 16, the value the fade
    // counts down from.
    if (++task_counter(h) != 16) return;
    btl_inflict_condition(g_battle_target, 0x10);
    task_state(h)++;
}

static void abl_launch_101_fade() {
    ObjectHead& h = self();
    if (--task_counter(h) == 0) task_state(h)++;
}

static const BattleTaskFn k_launcher_states[] = {
    abl_launch_101_start,              // 0
    abl_launch_101_afflict,            // 1
    abl_launch_wait_timer,             // 2
    abl_launch_101_fade,               // 3
    abl_launch_finish_mark_when_idle,  // 4
};

static void abl_101_draw_dark_disc() {
    static const uint8_t k_rim[3] = {1, 1, 1};
    // The full count of 16 gives 96; a count above 42 would overflow the byte.
    const uint8_t c = static_cast<uint8_t>(6 * task_counter(self()));
    const uint8_t centre[3] = {c, c, c};
    // The sine reaches 4096 either way, so the radius swings between 112 and 144 over 32 frames.
    const int radius = 128 + plat_geo_sin((g_frame_counter & 31) * 128) / 256;
    abl_draw_ground_fan(8, 512, radius, centre, k_rim, 0x55);
}

void abl_launch_101() {
    dispatch(k_launcher_states, task_state(self()));
    ObjectHead& h = self();
    // Tested after the dispatch, since the step may have changed counter or ended the task. A zero
    // counter also keeps the disc hidden once the fade is over.
    if (task_counter(h) == 0 || !(h.flags & OBJ_ACTIVE)) return;
    abl_set_current_matrix();
    abl_101_draw_dark_disc();
    plat_geo_pop_matrix();
}

// ---------------------------------------------------------------------------------------------
// A crescent (type 27): substep its index, param the spin, vel_x the tilt, vel_z the inner
// radius, vel_h the bulge, aux_b the radius growth, counter its brightness

static uint8_t crescent_index() { return task_parameter(self()); }

static int32_t bob() { return plat_geo_sin((g_frame_counter & 31) * 128) >> 7; }

static int32_t launcher_height() { return g_battle_task_owner ? g_battle_task_owner->height : self().height; }

static void hover() {
    ObjectHead& h = self();
    // Drawing masks the phase to 64 steps, so the byte wraps at 256 without a jump.
    task_children(h) = static_cast<uint8_t>(task_children(h) + 8);
    // Rebuilt from the launcher's height each frame, so the bob of up to 32 either way does not
    // add up.
    h.height = launcher_height() + static_cast<int32_t>(static_cast<uint32_t>(HOVER_HEIGHT + bob()) << 16);
}

static void abl_101_crescent_start() {
    ObjectHead& h = self();
    if (--task_timer(h) != 0) return;
    abl_place_at(g_battle_task_owner, true);
    h.height += HOVER_HEIGHT << 16;
    const uint8_t i = crescent_index();
    task_children(h) = static_cast<uint8_t>((4 * i) & 63);
    h.velocity_x = 256 * k_tilts[i & 15];
    h.velocity_z = 96;
    h.vertical_velocity = 32;
    // Set here for the hold, as the rise leaves the timer alone: crescent 0 holds 1 frame and
    // crescent 15 holds 61. Flares thus start 4 frames apart within a group and 16 apart from one
    // group to the next.
    task_timer(h) = static_cast<uint8_t>(4 * i + 1);
    task_counter(h) = 0;
    task_sub_state(h)++;
}

static void abl_101_crescent_rise() {
    ObjectHead& h = self();
    hover();
    task_counter(h) = static_cast<uint8_t>(task_counter(h) + 2);
    if (task_counter(h) == 16) task_sub_state(h)++;
}

static void abl_101_crescent_hold() {
    ObjectHead& h = self();
    hover();
    if (--task_timer(h) != 0) return;
    if (crescent_index() == 0) sys_play_se(257);
    task_children(h) = k_flare_phases[h.facing & 3];
    h.velocity_z = h.vertical_velocity = 128;
    // Sixteen flare frames at 24 each take the radius from 128 to 512.
    h.carrier_offset = 24;
    task_timer(h) = 16;
    task_sub_state(h)++;
}

static void abl_101_crescent_flare() {
    ObjectHead& h = self();
    task_children(h) = static_cast<uint8_t>(task_children(h) + 4);
    h.velocity_z += h.carrier_offset;
    if (--task_timer(h) == 0) task_sub_state(h)++;
}

static void abl_101_crescent_end() {
    ObjectHead& h = self();
    task_children(h) = static_cast<uint8_t>(task_children(h) + (task_counter(h) >> 1));
    // Lowered before use, the growth runs from 22 to -8 over the last 16 frames: the radius climbs
    // from 512 to 644, then draws back to 624.
    h.carrier_offset -= 2;
    h.velocity_z += h.carrier_offset;
    if (--task_counter(h) == 0) abl_effect_end_child();
}

static const BattleTaskFn k_crescent_steps[] = {
    abl_101_crescent_start,  // 0
    abl_101_crescent_rise,   // 1
    abl_101_crescent_hold,   // 2
    abl_101_crescent_flare,  // 3
    abl_101_crescent_end,    // 4
};

// Tilted about the x axis when the launcher faces along it, else about the y axis.
static void abl_101_set_tilt_matrix() {
    ObjectHead& h = self();
    const uint8_t facing = g_battle_task_owner ? g_battle_task_owner->facing : h.facing;
    const int16_t tilt = static_cast<int16_t>(h.velocity_x);
    if (facing & 1)
        abl_set_current_matrix_turned(0, tilt, 0, 0);
    else
        abl_set_current_matrix_turned(tilt, 0, 0, 0);
}

static void abl_101_draw_crescent() {
    ObjectHead& h = self();
    const uint8_t c = task_counter(h);
    uint8_t outer[32];
    // Brightness climbs over the first eight points and then stays level, tapering one end; the
    // peak is 8 * 16 = 128.
    for (int k = 0; k < 32; k++) outer[k] = static_cast<uint8_t>((k < 8 ? k : 8) * c);
    abl_draw_mode_at_row(h.x, h.z, 2, 0x35);
    abl_draw_crescent(task_children(h) & 63, h.velocity_z, h.vertical_velocity, h.velocity_z, outer, c, ABL_AT_ROW);
}

static void abl_effect_027_run() {
    dispatch(k_crescent_steps, task_sub_state(self()));
    // Returning before the matrix is set keeps the pop below matched to a push.
    if (!abl_current_shown()) return;
    abl_101_set_tilt_matrix();
    abl_101_draw_crescent();
    plat_geo_pop_matrix();
}

static const BattleTaskFn k_crescent_states[] = {abl_effect_027_run};

void abl_effect_027() { dispatch(k_crescent_states, task_state(self())); }
