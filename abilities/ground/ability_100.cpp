// Abilities 100 and 202 (launcher 13): eight crescents leave the caster one after another, spiral
// in on the target and fly off past it over their ground shadows. The first to arrive puts
// condition 0x10 on the targets; the mark comes when the last has gone.
#include <cstdint>

#include "abilities/ability_effects.h"
#include "abilities/ability_framework.h"
#include "abilities/ground/ground_drawing.h"
#include "battle/flow/battle_state.h"
#include "battle/rules/battle_rules.h"
#include "core/media/commit.h"
#include "core/media/sound_driver.h"
#include "field/map/map.h"
#include "platform/dispatch.h"
#include "platform/geometry.h"
#include "platform/random.h"

static ObjectHead& self() { return *g_current_object; }

constexpr uint8_t CRESCENT_TYPE = 10;
constexpr uint8_t CRESCENTS = 8;
constexpr int32_t HOMING_SPEED = 0xC000;    // three quarters of a cell a frame
constexpr uint32_t ARRIVAL_SQUARE = 0xC000;  // within three eighths of a cell
// A heading that swung by more than a quarter and less than three quarters of a turn between two
// steps: the target was passed.
constexpr int32_t SWING_LOW = 1024, SWING_HIGH = 3072;

// Party member `g_battle_target`, else enemy - 3; a group code names no record, and the crescents
// then aim where the other homing effects aim.
static ObjectHead* target_record() {
    const AbilityTarget t = abl_resolve_target(g_battle_target);
    return t.head ? t.head : abl_aim_record();
}

// ---------------------------------------------------------------------------------------------
// Launcher 13: timer counts the arrivals, param the crescents

static void abl_launch_100_start() {
    ObjectHead& h = self();
    abl_place_at(abl_caster(), true);
    if (const ObjectHead* t = target_record()) h.height = t->height;
    task_timer(h) = 0;
    task_children(h) = 0;
    task_state(h)++;
    for (uint8_t i = 0; i < CRESCENTS; i++) {
        BattleTask* c = abl_spawn_effect(CRESCENT_TYPE);
        if (!c) continue;
        task_children(c->head) = i;
        task_timer(c->head) = static_cast<uint8_t>(2 * i + 1);
    }
    sys_play_se(0x100);
}

static void abl_launch_100_afflict() {
    ObjectHead& h = self();
    // Without a crescent no arrival can come: the condition is given at once.
    if (task_timer(h) == 0 && task_children(h) != 0) return;
    btl_inflict_condition(g_battle_target, 0x10);
    task_state(self())++;
}

static const BattleTaskFn k_launcher_states[] = {
    abl_launch_100_start,              // 0
    abl_launch_100_afflict,            // 1
    abl_launch_finish_mark_when_idle,  // 2
};

void abl_launch_100() { dispatch(k_launcher_states, task_state(self())); }

// ---------------------------------------------------------------------------------------------
// A crescent (type 10): param its index, aux_a the spiral's angle offset (64 units), aux_b its
// radius, aux_c the spin, vel_h the last heading and vel_z the one before, counter its brightness

static bool odd_crescent() { return task_children(self()) & 1; }

static void spin() { self().work_word += odd_crescent() ? 512 : -512; }

static int32_t home_step() { return abl_move_by_angle_to_object(target_record(), HOMING_SPEED, 64 * self().carrier); }

static void abl_100_crescent_start() {
    ObjectHead& h = self();
    if (--task_timer(h) != 0) return;
    abl_place_at(g_battle_task_owner, true);
    h.work_word = 2048;
    const int32_t offset = 4 + (plat_rand() & 3);
    h.carrier = odd_crescent() ? -offset : offset;
    h.carrier_offset = 80 + (plat_rand() & 48);
    task_counter(h) = 0;
    task_sub_state(h)++;
}

static void abl_100_crescent_approach() {
    ObjectHead& h = self();
    spin();
    h.vertical_velocity = home_step();
    task_counter(h) = static_cast<uint8_t>(task_counter(h) + 4);
    if (task_counter(h) == 16) task_sub_state(h)++;
}

static void abl_100_crescent_home() {
    ObjectHead& h = self();
    spin();
    h.velocity_z = h.vertical_velocity;
    h.vertical_velocity = home_step();
    const bool near = abl_current_in_square_of_object(target_record(), ARRIVAL_SQUARE);
    if (!near && !abl_heading_overshot(h.velocity_z, h.vertical_velocity, SWING_LOW, SWING_HIGH)) return;
    if (g_battle_task_owner) task_timer(*g_battle_task_owner)++;
    task_sub_state(h)++;
}

static void abl_100_crescent_leave() {
    ObjectHead& h = self();
    abl_set_turned_velocity(4096, 0);
    h.x += h.velocity_x;
    h.z += h.velocity_z;
    h.height += 64 << 16;
    spin();
    if (--task_counter(h) == 0) abl_effect_end_child();
}

static const BattleTaskFn k_crescent_steps[] = {
    abl_100_crescent_start,     // 0
    abl_100_crescent_approach,  // 1
    abl_100_crescent_home,      // 2
    abl_100_crescent_leave,     // 3
};

static void abl_100_set_raised_matrix() { abl_set_current_matrix_turned(0, 0, 0, 256); }

// On the ground once the crescent leaves; at its own height before.
static void abl_100_set_shadow_matrix() {
    ObjectHead& h = self();
    if (task_sub_state(h) < 3) {
        abl_set_current_matrix();
        return;
    }
    abl_set_current_matrix_turned(0, 0, 0, static_cast<int16_t>(fld_ground_height(h.x, h.z) - (h.height >> 16)));
}

static int spin_phase() { return (self().work_word >> 6) & 63; }

static void abl_100_draw_crescent() {
    ObjectHead& h = self();
    uint8_t outer[32];
    for (uint8_t& g : outer) g = static_cast<uint8_t>(12 * task_counter(h));
    abl_draw_mode_at_row(h.x, h.z, 2, 0x35);
    abl_draw_crescent(spin_phase(), h.carrier_offset, h.carrier_offset / 2, h.carrier_offset, outer,
                      task_counter(h), ABL_AT_ROW);
}

static void abl_100_draw_shadow() {
    ObjectHead& h = self();
    uint8_t outer[32];
    for (uint8_t& g : outer) g = static_cast<uint8_t>(2 * task_counter(h));
    sys_commit_draw_mode(5, 0x55);
    abl_draw_crescent(spin_phase(), h.carrier_offset, h.carrier_offset / 2, h.carrier_offset - 32, outer, 1, 5);
    sys_commit_draw_mode(5, 0x15);
}

static void abl_effect_010_run() {
    dispatch(k_crescent_steps, task_sub_state(self()));
    if (!abl_current_shown()) return;
    abl_100_set_raised_matrix();
    abl_100_draw_crescent();
    plat_geo_pop_matrix();
    abl_100_set_shadow_matrix();
    abl_100_draw_shadow();
    plat_geo_pop_matrix();
}

static const BattleTaskFn k_crescent_states[] = {abl_effect_010_run};

void abl_effect_010() { dispatch(k_crescent_states, task_state(self())); }
