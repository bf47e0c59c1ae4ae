// Ability 41: eight fiery ring walls rise one after another over a glowing disc at the caster
// while the target glows up, holds and fades.
#include "abilities/ability_effects.h"
#include "abilities/ability_framework.h"
#include "battle/flow/battle_state.h"
#include "core/media/palettes.h"
#include "core/media/sound_driver.h"
#include "platform/dispatch.h"
#include "platform/geometry.h"
#include "platform/random.h"

// Runs a launcher with eight ring walls and one ground disc as its children, while the launcher
// itself brightens and darkens the target through a palette slot. The walls get staggered delays
// at launch, then rise, spread and end on their own. The disc and the launcher both hold until one
// child is left, which is the disc; then the disc fades while the target's glow is taken back. The
// launcher finishes and marks the target once its children are gone.
static ObjectHead& self() { return *g_current_object; }

constexpr uint8_t WALL_TYPE = 61;
constexpr uint8_t WALLS = 8;

// ---------------------------------------------------------------------------------------------
// Launcher 80: the target's palette slot is kept in timer from state 2 on, the pulse in counter.

static void launch_start() {
    // The timer is first a delay of ten runs for launch_take_slot, which then reuses the field for
    // the palette slot number.
    ObjectHead& h = self();
    abl_place_at(g_battle_task_owner, false);
    task_children(h) = 0;
    task_timer(h) = 10;
    task_counter(h) = 0;
    task_state(h) = 1;
    // Wall i waits 1 + 8 * i runs, so the delays are 1, 9, 17 up to 57. They start at 1 because
    // wall_start decrements before it tests for zero.
    for (uint8_t i = 0; i < WALLS; i++)
        if (BattleTask* t = abl_spawn_effect(WALL_TYPE)) task_timer(t->head) = static_cast<uint8_t>(1 + 8 * i);
    if (BattleTask* t = abl_spawn_effect(WALL_TYPE)) task_state(t->head) = 1;
    sys_play_se(256);
}

// Earlier palette effects on the target are stopped before a slot is requested. The field holds an
// out-of-range number beforehand, so a request that gives no slot cannot leave a number that looks
// valid.
static void launch_take_slot() {
    ObjectHead& h = self();
    if (--task_timer(h) != 0) return;
    sys_stop_object_palette_effects(g_battle_target_record);
    task_timer(h) = PALETTE_EFFECT_COUNT;  // no slot until one is given
    abl_palette_slot_start(g_battle_target_record, 0, 0, 0, 1, &task_timer(h));
    task_state(h) = 2;
}

// Eight steps add up to (16, 8, 8). The counter stays at 8 through the wait, and launch_glow_down
// counts it back to zero with the opposite amounts, so the two must be changed together.
static void launch_glow_up() {
    ObjectHead& h = self();
    abl_palette_slot_add(task_timer(h), 2, 1, 1);
    if (++task_counter(h) == 8) task_state(h) = 3;
}

static void launch_glow_down() {
    ObjectHead& h = self();
    abl_palette_slot_add(task_timer(h), -2, -1, -1);
    if (--task_counter(h) != 0) return;
    sys_stop_object_palette_effects(g_battle_target_record);
    // Attached after the stop call above, so that call cannot take the tint away again.
    abl_attach_combatant_tint(g_battle_target);
    task_state(h) = 5;
}

static const BattleTaskFn k_launcher_states[] = {
    launch_start,                      // 0
    launch_take_slot,                  // 1
    launch_glow_up,                    // 2
    abl_launch_wait_last_child,        // 3: only the disc is left
    launch_glow_down,                  // 4
    abl_launch_finish_mark_when_idle,  // 5
};

void abl_launch_041() { dispatch(k_launcher_states, task_state(self())); }

// ---------------------------------------------------------------------------------------------
// Ring walls (type 61, state 0)

static void wall_start() {
    ObjectHead& h = self();
    if (--task_timer(h) != 0) return;
    abl_place_at(g_battle_task_owner, false);
    // The timer has been the start delay until now; from here on it is how far the wall has
    // spread, so it must restart at zero.
    task_timer(h) = 0;
    task_counter(h) = 0;
    task_sub_state(h)++;
}

// Height phase: the counter goes up by 4 and reaches 32 in eight steps. The test is for equality,
// so the increment has to divide 32.
static void wall_rise() {
    ObjectHead& h = self();
    task_counter(h) = static_cast<uint8_t>(task_counter(h) + 4);
    if (task_counter(h) == 32) task_sub_state(h)++;
}

// Over 32 steps the wall moves outwards by 4 a step, to 128, while its height sinks by one counter
// unit at a time; at zero the child ends.
static void wall_spread() {
    ObjectHead& h = self();
    task_timer(h) = static_cast<uint8_t>(task_timer(h) + 4);
    if (--task_counter(h) == 0) abl_effect_end_child();
}

static const BattleTaskFn k_wall_steps[] = {
    wall_start,   // 0
    wall_rise,    // 1
    wall_spread,  // 2
};

// Builds 65 top points of (radius, height) with a ragged, flickering edge. The phase moves on by a
// sixteenth of a turn per point plus a random 0 to 3 sixteenths, giving about four waves round the
// ring. With t = 0 and c = 0, phase 0 gives (160, -32) and phase 1024, where the sine is 4096,
// gives (144, -24). Heights are negative upwards; at c = 32 they lie around -288.
static void draw_wall() {
    ObjectHead& h = self();
    const int t = task_timer(h), c = task_counter(h);
    int16_t tops[65][2];
    int32_t first = 0;
    for (int k = 0; k <= 64; k++) {
        // The last point takes the first one's phase, so the ring closes.
        const int32_t p = k == 64 ? first : (((plat_rand() & 3) + t + k) & 15) * 256;
        if (k == 0) first = p;
        const int32_t s = plat_geo_sin(p);
        tops[k][0] = static_cast<int16_t>(t + 160 - ((s * 16) >> 12));
        tops[k][1] = static_cast<int16_t>(-(8 * c + 32 - ((s * 8) >> 12)));
    }
    abl_draw_ring_wall(tops, 192, 48, 48);
}

static void wall() {
    dispatch(k_wall_steps, task_sub_state(self()));
    if (!abl_current_shown()) return;
    // The matrix set here is popped after drawing, so no return may be placed between the two
    // calls.
    abl_set_current_matrix();
    draw_wall();
    plat_geo_pop_matrix();
}

// ---------------------------------------------------------------------------------------------
// The ground disc (type 61, state 1), the launcher's last child

static void disc_start() {
    ObjectHead& h = self();
    abl_place_at(g_battle_task_owner, false);
    task_timer(h) = 0;
    task_sub_state(h)++;
}

// The disc's timer climbs to 16, holds until the owner's child count is one, and then runs down.
// That count includes the disc itself, so the hold ends when the last wall has gone.
static const BattleTaskFn k_disc_steps[] = {
    disc_start,                // 0
    abl_state_timer_to16,      // 1
    abl_wait_owner_param_one,  // 2
    abl_effect_end_timer,      // 3
};

static void disc() {
    dispatch(k_disc_steps, task_sub_state(self()));
    if (!abl_current_shown()) return;
    const int t = task_timer(self());
    const uint8_t centre[3] = {1, 1, 1};
    // The rim brightens with the timer up to (128, 32, 32) at 16, while the centre stays almost
    // black.
    const uint8_t rim[3] = {static_cast<uint8_t>(8 * t), static_cast<uint8_t>(2 * t), static_cast<uint8_t>(2 * t)};
    abl_set_current_matrix();
    abl_draw_ground_fan(16, 256, 136, centre, rim, 53);
    plat_geo_pop_matrix();
}

static const BattleTaskFn k_wall_states[] = {
    wall,  // 0
    disc,  // 1
};

void abl_effect_061() { dispatch(k_wall_states, task_state(self())); }
