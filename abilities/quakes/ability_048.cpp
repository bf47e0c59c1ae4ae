// Ability 48: twelve glowing rings fly from the caster out over the battlefield, one after
// another, turned toward where they fly.
#include "abilities/ability_effects.h"
#include "abilities/ability_framework.h"
#include "battle/flow/battle_state.h"
#include "battle/rules/battle_rules.h"
#include "battle/rules/combatants.h"
#include "core/media/commit.h"
#include "field/actors/view.h"
#include "field/map/map_window.h"
#include "platform/dispatch.h"
#include "platform/geometry.h"
#include "platform/packets.h"
#include "platform/random.h"

// A launcher spawns twelve rings with staggered delays and then waits for them to end. Each ring
// works out a start near the launcher and a destination beyond the view target, flies there while
// it widens and brightens, and fades once it is close. After the start step velocity_x, velocity_z
// and vertical_velocity hold that destination as an absolute point, and both the movement and the
// drawing read it. The owner is the caster while the launcher runs and the launcher while a ring
// runs.
static ObjectHead& self() { return *g_current_object; }

constexpr uint8_t RING_TYPE = 30;
constexpr uint8_t RINGS = 12;

// ---------------------------------------------------------------------------------------------
// Launcher 41

static void launch_start() {
    ObjectHead& h = self();
    task_children(h) = 0;
    abl_place_at(g_battle_task_owner, true);
    task_timer(h) = 10;
    task_state(h) = 1;
    for (uint8_t i = 0; i < RINGS; i++) {
        BattleTask* t = abl_spawn_effect(RING_TYPE);
        if (!t) continue;
        task_children(t->head) = i;
        // The product passes 255 and the byte keeps the remainder: 44 x 8 = 352 becomes 96, and 33
        // x 8 = 264 becomes 8. Ring 11 therefore leaves first and ring 0 last, 8 frames apart.
        task_timer(t->head) = static_cast<uint8_t>((44 - i) * 8);  // 96, 88, ... 8
        t->head.facing = h.facing;
    }
}

static const BattleTaskFn k_launcher_states[] = {
    launch_start,                      // 0
    abl_launch_sound_after_timer,      // 1
    abl_launch_finish_mark_when_idle,  // 2
};

void abl_launch_048() { dispatch(k_launcher_states, task_state(self())); }

// ---------------------------------------------------------------------------------------------
// One ring (type 30)

// The mean height of the present combatants the code means; the task keeps its own when nobody
// is there.
static void abl_effect_030_target_height() {
    const BattleTargets targets = btl_present_targets(g_battle_target);
    // Heights are 16.16, so eight of 4096 units already sum to 2^31; the 64-bit sum keeps the mean
    // right.
    int64_t sum = 0;
    for (int i = 0; i < targets.count; i++) sum += btl_combatant_head(targets.ids[i])->height;
    if (targets.count) self().height = static_cast<int32_t>(sum / targets.count);
}

static void ring_start() {
    ObjectHead& h = self();
    if (--task_timer(h) != 0) return;
    abl_effect_030_target_height();
    const ObjectHead* launcher = g_battle_task_owner;
    // The velocity fields serve as scratch for the turned offset here, which puts the start one
    // cell ahead of the launcher.
    abl_set_turned_velocity(0x10000, 0);
    if (launcher) {
        h.x = launcher->x + h.velocity_x;
        h.z = launcher->z + h.velocity_z;
    }
    // The destination: eight cells past the view target along the facing.
    abl_set_turned_velocity(0x80000, 0);
    h.velocity_x += g_view_target_x;
    h.velocity_z += g_view_target_z;
    // Taken while height still holds the targets' mean; the next line replaces it with the
    // launcher's height.
    h.vertical_velocity = h.height + (256 << 16);
    if (launcher) h.height = launcher->height + (256 << 16);
    task_timer(h) = 0;
    task_counter(h) = 0;
    task_sub_state(h)++;
}

static void move_on() {
    const ObjectHead& h = self();
    // Converts 16.16 cells to 128 units a cell with cell 128 as the origin: cell 130 gives 16640 -
    // 16384 = 256. Height units are halved.
    abl_move_toward_point((h.velocity_x >> 9) - 16384, (h.velocity_z >> 9) - 16384,
                          static_cast<int16_t>(h.vertical_velocity >> 16) >> 1, 16);
}

static void ring_fly() {
    ObjectHead& h = self();
    task_timer(h)++;
    move_on();
    if (task_counter(h) < 16) task_counter(h)++;
    // The ring passes its own height as the point's, so only the ground distance counts. Six cells
    // short of a point eight cells past the view target is about two cells beyond it. The counter
    // is at least 1 by now, so the fade cannot start from 0.
    if (abl_current_near_point_3d(h.velocity_x, h.velocity_z, h.height, 0x60000)) task_sub_state(h)++;
}

static void ring_fade() {
    ObjectHead& h = self();
    move_on();
    task_timer(h)++;
    if (--task_counter(h) == 0) abl_effect_end_child();
}

static const BattleTaskFn k_ring_steps[] = {
    ring_start,  // 0
    ring_fly,    // 1
    ring_fade,   // 2
};

// The view turned toward the destination, at the ring.
static void abl_effect_030_matrix() {
    const ObjectHead& h = self();
    const int32_t heading = plat_geo_atan2(static_cast<float>(h.velocity_z - h.z), static_cast<float>(h.velocity_x - h.x));
    abl_set_current_matrix_turned(0, 0, static_cast<int16_t>(heading), 0);
}

static void draw_ring() {
    ObjectHead& h = self();
    abl_effect_030_matrix();
    abl_draw_mode_at_row(h.x, h.z, 2, 53);
    const int t = task_timer(h), c = task_counter(h);
    const int r1 = 4 * t;
    // The random part is drawn once a frame, so the whole rim jumps together: at t = 10 the band
    // runs from 40 to between 60 and 75.
    const int r2 = 6 * t + (t > 8 ? (plat_rand() & 15) : 0);
    static const uint8_t k_outer[3] = {1, 1, 1};
    const uint8_t inner[3] = {static_cast<uint8_t>(8 * c), static_cast<uint8_t>(4 * c), static_cast<uint8_t>(4 * c)};
    // Upright in the task's own plane: the first component stays 0.
    auto point = [](int32_t a, int r) {
        return SVector{0, static_cast<int16_t>((plat_geo_cos(a) * r) >> 12), static_cast<int16_t>((plat_geo_sin(a) * r) >> 12), 0};
    };
    for (int k = 1; k <= 32; k++) {
        // Leaves the loop, not the function, so that the matrix set above is still popped.
        if (!plat_prim_fits(sizeof(PrimGouraudQuad))) break;
        // 32 pieces of 128 make the full turn of 4096, and the last edge meets the first.
        const int32_t a0 = 128 * (k - 1), a1 = 128 * k;
        const SVector v[4] = {point(a0, r2), point(a1, r2), point(a0, r1), point(a1, r1)};
        abl_project_gouraud_quad(v, k_outer, inner, false);
        fld_add_prim_at_row(h.x, h.z, 2, sizeof(PrimGouraudQuad));
    }
    plat_geo_pop_matrix();
}

void abl_effect_030() {
    dispatch(k_ring_steps, task_sub_state(self()));
    if (abl_current_shown()) draw_ring();
}
