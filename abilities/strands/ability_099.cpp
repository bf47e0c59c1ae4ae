// Abilities 99 and 201: a tall strand over the single target with four strands and four spark
// chains circling it; the target darkens through a palette slot, takes 0x10 and is marked once
// every task has ended. The tasks count up in the launcher's param as they end.
#include "abilities/ability_effects.h"
#include "abilities/ability_framework.h"
#include "abilities/strands/strands.h"
#include "battle/flow/battle_state.h"
#include "battle/rules/battle_rules.h"
#include "core/media/palettes.h"
#include "core/media/sound_driver.h"
#include "platform/dispatch.h"
#include "platform/geometry.h"
#include "platform/random.h"

// The launcher spawns up to nine tasks of one effect type, giving each its kind in task_state and
// its place on the ring in task_sub_state2. Each task starts, brightens, holds and fades, then
// adds one to the launcher's param and frees itself. The launcher compares that rising count with
// the number it managed to spawn: the first end lets the target recover, the last one finishes the
// ability. Circling tasks take their position from the launcher every frame. The drawing itself is
// done by the strand, spark and glow routines of abilities 97 and 98.
static ObjectHead& self() { return *g_current_object; }

// The launcher: counter its palette slot on the target, timer the darkening and the recovery,
// param the tasks that have ended, substep the tasks it made (what it waits for).

static void abl_launch_099_start() {
    ObjectHead& h = self();
    ObjectHead* target = abl_strands_target();
    // One past the last slot index, standing for no slot; it stays so when there is no target.
    task_counter(h) = PALETTE_EFFECT_COUNT;
    if (target) {
        h.facing = target->facing;
        h.x = target->x;
        h.z = target->z;
        h.height = target->height;
        sys_stop_object_palette_effects(target);
        abl_palette_slot_start(target, 0, 0, 0, 1, &task_counter(h));
    }
    uint8_t made = 0;
    const uint8_t kinds[9][2] = {{0, 0}, {1, 0}, {1, 1}, {1, 2}, {1, 3}, {2, 0}, {2, 1}, {2, 2}, {2, 3}};
    for (const auto& k : kinds) {
        // Spawned uncounted because task_children counts ended tasks upward here; a live count in
        // the same field would upset both waits.
        BattleTask* t = abl_spawn_effect_uncounted(12);
        if (!t) continue;
        task_state(t->head) = k[0];
        task_sub_state2(t->head) = k[1];
        // Starts the four circling strands at phases 0, 4, 8 and 12, so they do not twist alike.
        if (k[0] == 1) task_children(t->head) = static_cast<uint8_t>(4 * k[1]);
        made++;
    }
    // Counts only tasks that were really spawned, otherwise the finish would wait for an end that
    // never comes.
    task_parameter(h) = made;
    sys_play_se(0x100);
    task_timer(h) = 8;
    task_children(h) = 0;
    task_state(h)++;
}

static void abl_launch_099_darken() {
    ObjectHead& h = self();
    // Eight calls of -1 darken each channel by 8 in all.
    abl_palette_slot_add(task_counter(h), -1, -1, -1);
    if (--task_timer(h) != 0) return;
    btl_inflict_condition(g_battle_target, 0x10);
    task_state(h)++;
}

// The spark chains end first: 1 start, 8 brighten, 60 hold and 8 fade frames make 77, against 85
// for the strands. The recovery thus runs while the strands finish fading. If nothing was spawned,
// the wait is passed at once.
static void abl_launch_099_wait_first() {
    ObjectHead& h = self();
    if (task_children(h) == 0 && task_parameter(h) != 0) return;
    task_timer(h) = 8;
    task_state(h)++;
}

static void abl_launch_099_finish() {
    ObjectHead& h = self();
    if (task_children(h) < task_parameter(h)) return;
    abl_strands_finish_on_target();
}

static const BattleTaskFn k_launcher_states[] = {
    abl_launch_099_start,        // 0
    abl_launch_099_darken,       // 1: 8 frames
    abl_launch_099_wait_first,   // 2
    abl_launch_target_glow_up,   // 3: 8 frames
    abl_launch_099_finish,       // 4
};

void abl_launch_099() { dispatch(k_launcher_states, task_state(self())); }

// Effect type 12: state 0 the central strand, 1 a circling strand, 2 a circling spark chain
// (step 0..3); vel_x the orbit index, param the twist phase, counter the brightness, timer the
// hold.

static void add_param() { task_children(self())++; }

static void task_ended() {
    if (ObjectHead* launcher = g_battle_task_owner) task_children(*launcher)++;
    btl_task_free_current();
}

// The eighth call brings the counter to 16 and moves on in that same call.
static void abl_099_brighten() {
    ObjectHead& h = self();
    if (task_counter(h) < 16) {
        add_param();
        task_counter(h) = static_cast<uint8_t>(task_counter(h) + 2);
    }
    if (task_counter(h) != 16) return;
    task_timer(h) = 60;
    task_sub_state(h)++;
}

// Unlike the strands' version this leaves the param alone, so a chain keeps its random phase until
// the hold.
static void abl_099_sparks_brighten() {
    ObjectHead& h = self();
    if (task_counter(h) < 16) task_counter(h) = static_cast<uint8_t>(task_counter(h) + 2);
    if (task_counter(h) != 16) return;
    task_timer(h) = 60;
    task_sub_state(h)++;
}

static void hold() {
    ObjectHead& h = self();
    add_param();
    // State 0 is the central strand, which has no orbit to move along.
    if (task_state(h) != 0) h.velocity_x++;
    if (--task_timer(h) == 0) task_sub_state(h)++;
}

// The step has to divide 16, or the counter would pass 0 and wrap. A step of 1 takes 16 calls, a
// step of 2 takes 8.
static void fade(int step) {
    ObjectHead& h = self();
    add_param();
    if (task_state(h) != 0) h.velocity_x++;
    task_counter(h) = static_cast<uint8_t>(task_counter(h) - step);
    if (task_counter(h) == 0) task_ended();
}

static void fade1() { fade(1); }
static void fade2() { fade(2); }

static void centre_start() {
    ObjectHead& h = self();
    task_children(h) = static_cast<uint8_t>(plat_rand() & 15);
    task_timer(h) = task_counter(h) = 0;
    if (const ObjectHead* launcher = g_battle_task_owner) abl_place_at(launcher, false);
    task_sub_state(h)++;
}

static void orbit_start() {
    ObjectHead& h = self();
    task_timer(h) = task_counter(h) = 0;
    h.velocity_x = 32 * task_sub_state2(h);
    task_sub_state(h)++;
}

static void sparks_start() {
    ObjectHead& h = self();
    task_children(h) = static_cast<uint8_t>(plat_rand() & 15);
    task_timer(h) = task_counter(h) = 0;
    // Chains are 32 steps apart like the strands, and the extra 16, an eighth of a turn, puts them
    // midway between.
    h.velocity_x = 32 * task_sub_state2(h) + 16;
    task_sub_state(h)++;
}

static const BattleTaskFn k_centre_steps[] = {centre_start, abl_099_brighten, hold, fade1};
static const BattleTaskFn k_orbit_steps[] = {orbit_start, abl_099_brighten, hold, fade1};
static const BattleTaskFn k_sparks_steps[] = {sparks_start, abl_099_sparks_brighten, hold, fade2};

// On the orbit round the launcher: a full turn in 128 steps of vel_x.
static void place_on_orbit(int radius) {
    ObjectHead& h = self();
    const ObjectHead* launcher = g_battle_task_owner;
    if (!launcher) return;
    const int32_t angle = (h.velocity_x & 127) * 32;
    // The cosine is scaled to 4096, so a radius of 40 reaches 163840, which is 2.5 in 16.16.
    h.x = launcher->x + plat_geo_cos(angle) * radius;
    h.z = launcher->z + plat_geo_sin(angle) * radius;
    h.height = launcher->height;
}

static const AblStrand k_centre_strand = {96, 32, 7, false, false, true};
static const AblStrand k_orbit_strand = {32, 80, 15, false, false, true};
static const AblSparks k_sparks = {64, 128, 63, true};

static void abl_099_draw_glow() { abl_097_draw_side_glow(14, 14, 12); }

static void abl_effect_012_centre() {
    ObjectHead& h = self();
    dispatch(k_centre_steps, task_sub_state(h));
    abl_project_current();
    if (!abl_current_shown()) return;
    abl_set_current_matrix_yaw45();
    abl_097_draw_strand(k_centre_strand);
    plat_geo_pop_matrix();
}

static void abl_effect_012_orbit() {
    ObjectHead& h = self();
    dispatch(k_orbit_steps, task_sub_state(h));
    // Tested after the step, because the last fade call frees the task from inside dispatch.
    if (!(h.flags & OBJ_ACTIVE)) return;
    place_on_orbit(40);
    abl_project_current();
    abl_set_current_matrix_yaw45();
    abl_097_draw_strand(k_orbit_strand);
    abl_099_draw_glow();
    plat_geo_pop_matrix();
}

static void abl_effect_012_sparks() {
    ObjectHead& h = self();
    dispatch(k_sparks_steps, task_sub_state(h));
    if (!(h.flags & OBJ_ACTIVE)) return;
    // The chains close in from 1.5 to 1 for the hold and move out again for the fade.
    place_on_orbit(task_sub_state(h) == 2 ? 16 : 24);
    abl_project_current();
    if (task_sub_state(h) == 0) return;
    abl_set_current_matrix_yaw45();
    abl_097_draw_sparks(k_sparks);
    abl_099_draw_glow();
    plat_geo_pop_matrix();
}

// The order has to match the first number of each pair in the launcher's kinds, as the state picks
// the kind of task and does not advance.
static const BattleTaskFn k_012_states[] = {abl_effect_012_centre, abl_effect_012_orbit, abl_effect_012_sparks};

void abl_effect_012() { dispatch(k_012_states, task_state(self())); }
