// Abilities 96 and 198: sixteen textured shards burst from the ground round the target group in a
// pattern facing away from the caster, each over a glowing disc; the group takes 0x200 and is
// marked once every shard has sunk.
#include "abilities/ability_effects.h"
#include "abilities/ability_framework.h"
#include "abilities/magic/magic_draw.h"
#include "abilities/strands/strands.h"
#include "battle/flow/battle_state.h"
#include "battle/rules/battle_rules.h"
#include "core/media/palettes.h"
#include "core/media/sound_driver.h"
#include "field/map/map_window.h"
#include "platform/dispatch.h"
#include "platform/geometry.h"
#include "platform/packets.h"
#include "platform/random.h"

// A launcher task spawns the shard tasks, inflicts the condition once a short timer has run out,
// then waits for the shards to end. The launcher moves on through task_state, while a shard stays
// in one state and moves on through task_sub_state. Both read the shard table: the launcher for
// the start delay, the shard for offset, hold and size. A shard copies position and facing from
// its launcher only when its delay runs out. Each frame it runs its step, then draws the spike
// under a tilted matrix and the glow under an upright one.
static ObjectHead& self() { return *g_current_object; }

// Offsets (16.16, before turning by facing), start delays and sizes reached, by shard.
const AblShard k_abl_096_shards[16] = {
    {-0x20000, -0x10000, 0, 12}, {-0x20000, 0x10000, 4, 14},  {-0x10000, -0x20000, 2, 12}, {-0x10000, 0x20000, 6, 14},
    {0, -0x18000, 4, 12},        {0, 0x18000, 8, 14},         {0, -0x30000, 0, 12},        {0, 0x30000, 4, 14},
    {0x10000, -0x18000, 12, 14}, {0x10000, 0x18000, 16, 16},  {0x10000, -0x28000, 8, 14}, {0x10000, 0x28000, 12, 16},
    {0x20000, -0x20000, 8, 14},  {0x20000, 0x20000, 12, 16},  {0x40000, -0x10000, 12, 14}, {0x40000, 0x10000, 16, 16},
};

// The index wraps at 16 to stay inside the table. Sizes have to be even, because growth adds 2 and
// tests for equality, and delays have to stay below 30, because the hold is 30 minus the delay.
static const AblShard& shard_of(const ObjectHead& h) { return k_abl_096_shards[task_parameter(const_cast<ObjectHead&>(h)) & 15]; }

// The launcher: timer the affliction's delay, param the live shards.

static void abl_launch_096_start() {
    ObjectHead& h = self();
    abl_093_center_on_targets();
    abl_project_current();
    // The shards copy this facing when they wake, so it turns the whole pattern; without a caster
    // the launcher keeps its own.
    if (ObjectHead* caster = abl_caster()) h.facing = caster->facing;
    task_children(h) = 0;
    task_timer(h) = 8;
    task_counter(h) = 0;
    task_state(h)++;
    for (int i = 0; i < 16; i++) {
        BattleTask* t = abl_spawn_effect(76);
        // A failed spawn only leaves a gap in the pattern, since the index comes from the loop and
        // not from a count of successes.
        if (!t) continue;
        task_parameter(t->head) = static_cast<uint8_t>(i);
        // The extra 1 is needed because the shard decrements before it tests. A delay of 0 wakes
        // on the first step, where a stored 0 would wrap to 255.
        task_timer(t->head) = static_cast<uint8_t>(k_abl_096_shards[i].delay + 1);
    }
    abl_clut_copy_colours(ABL_CLUT_ROW, 0, 256, CLUT_WIDTH);
    sys_play_se(0x100);
}

static void abl_launch_096_afflict() {
    ObjectHead& h = self();
    // Seven calls return here and the eighth inflicts, while shards with a delay of 12 or 16 are
    // still waiting.
    if (--task_timer(h) != 0) return;
    btl_inflict_condition(g_battle_target, 0x200);
    task_state(h)++;
}

static const BattleTaskFn k_launcher_states[] = {
    abl_launch_096_start,              // 0
    abl_launch_096_afflict,            // 1: 8 frames
    abl_launch_finish_mark_when_idle,  // 2
};

void abl_launch_096() { dispatch(k_launcher_states, task_state(self())); }

// Effect type 76, a shard: substep its index, vel_x and vel_z its turned offset, aux_a and aux_b
// its tilt, timer its size, counter its glow, param its hold.

static void abl_096_shard_place() {
    ObjectHead& h = self();
    if (--task_timer(h) != 0) return;
    const ObjectHead* launcher = g_battle_task_owner;
    const AblShard& s = shard_of(h);
    const int i = task_parameter(h);
    if (launcher) h.facing = launcher->facing;
    // The velocity fields hold the offset because btl_rotate_by_facing turns them in place; the
    // launcher's position may only be added afterwards.
    h.velocity_x = s.x;
    h.velocity_z = s.z;
    btl_rotate_by_facing(&h);
    if (launcher) {
        h.x = launcher->x + h.velocity_x;
        h.z = launcher->z + h.velocity_z;
        h.height = launcher->height;
    }
    const int facing = h.facing & 3;
    const bool odd = i & 1;
    const bool near_side = facing <= 1;
    // Angles run 4096 to a turn, so the lean is 128 to 383, or 3712 to 3967, which is -384 to
    // -129. Even and odd shards lie on opposite z sides of the table and lean opposite ways; the
    // choice swaps for facings 2 and 3.
    int32_t lean = static_cast<int32_t>(plat_rand() & 255) + ((odd == near_side) ? 128 : 3712);
    const int32_t side = (static_cast<int32_t>(plat_rand() & 255) - 128) & 4095;
    // Now and then a shard stands nearly upright.
    if ((plat_rand() & 15) == 0) lean = static_cast<int32_t>(plat_rand() & 255) - 128;
    // The offsets have been turned by the facing, so the axis that takes the large lean has to
    // change with it.
    if (facing == 0 || facing == 2) {
        h.carrier = lean;
        h.carrier_offset = side;
    } else {
        h.carrier = side;
        h.carrier_offset = lean;
    }
    // Late shards hold for less time, so that all sink close together: delay 0 with size 12 takes
    // 1 + 6 + 30 = 37 frames, delay 16 with size 16 takes 17 + 8 + 14 = 39.
    task_children(h) = static_cast<uint8_t>(30 - s.delay);
    task_timer(h) = task_counter(h) = 0;
    task_sub_state(h)++;
}

static void abl_096_shard_grow() {
    ObjectHead& h = self();
    // Timer and counter grow together but shrink one after the other, so the glow stays at full
    // size until the spike has sunk.
    task_timer(h) = static_cast<uint8_t>(task_timer(h) + 2);
    task_counter(h) = static_cast<uint8_t>(task_counter(h) + 2);
    if (task_timer(h) == shard_of(h).size) task_sub_state(h)++;
}

static void abl_096_shard_end() {
    if (--task_counter(self()) != 0) return;
    abl_owner_child_ended();
    btl_task_free_current();
}

static const BattleTaskFn k_shard_steps[] = {
    abl_096_shard_place,         // 0: delay + 1 frames
    abl_096_shard_grow,          // 1: size / 2 frames
    abl_state_param_down_next,   // 2: the hold, 30 - delay frames
    abl_state_timer_down_next,   // 3: the sink, size frames
    abl_096_shard_end,           // 4: the glow fades, size frames
};

static void abl_096_set_tilt_matrix() {
    const ObjectHead& h = self();
    abl_set_current_matrix_turned(static_cast<int16_t>(h.carrier), static_cast<int16_t>(h.carrier_offset), 0, 0);
}

// Builds the triangle at g_prim_cursor without linking it; the caller has to do that before
// anything else is built there.
static void textured_triangle(const SVector (&v)[3], const uint8_t (&uv)[3][2], uint8_t grey) {
    auto* p = reinterpret_cast<PrimTexturedTriangle*>(g_prim_cursor);
    plat_init_textured_triangle(p);
    int32_t dq = 0;
    plat_geo_project3(&v[0], &v[1], &v[2], &p->v[0].x, &p->v[1].x, &p->v[2].x, &dq);
    plat_geo_store_z_textured_triangle(p);
    for (int k = 0; k < 3; k++) {
        p->v[k].u = uv[k][0];
        p->v[k].v = uv[k][1];
    }
    p->v[0].word = plat_clut_word(0, 506);
    p->v[1].word = plat_texture_page_word(1, 0, 832, 256);
    p->head.r = p->head.g = p->head.b = grey;
}

// Three faces of a four-sided spike (the face toward 2048 is left out): a point over a shoulder
// ring, each face a triangle and a quad of the 8-bit page.
static void abl_096_draw_shard() {
    ObjectHead& h = self();
    const int t = task_timer(h);
    // The whole spike scales with t, and negative is up. At t = 12 the apex is 408 up, the
    // shoulder 288 up with radius 72, and the foot has radius 108.
    const SVector apex = abl_vec(0, 0, -34 * t);
    for (int f : {0, 1, 3}) {
        // Asks for room for a whole face, so a full buffer never leaves half of one. Returning is
        // fine for the matrix, which the caller pops.
        if (!plat_prim_fits(2 * sizeof(PrimDrawMode) + sizeof(PrimTexturedTriangle) + sizeof(PrimTexturedQuad))) return;
        const int32_t a = 1024 * f;
        const SVector s0 = abl_circle_point(a, 6 * t, -24 * t), s1 = abl_circle_point(a + 1024, 6 * t, -24 * t);
        const SVector b0 = abl_circle_point(a, 9 * t, 0), b1 = abl_circle_point(a + 1024, 9 * t, 0);
        const uint8_t grey = static_cast<uint8_t>(16 * (8 - f));
        const uint8_t u = static_cast<uint8_t>(64 * f), u_back = static_cast<uint8_t>(64 * f - 104);
        int32_t x = h.x + s0.x * 512, z = h.z + s0.y * 512;
        abl_draw_mode_at_row(x, z, 0, 0x95);
        // The right corner uses 63 so that face 3 ends at 192 + 63 = 255; 64 would wrap to 0.
        textured_triangle({apex, s0, s1}, {{static_cast<uint8_t>(u + 32), 64}, {u, 96}, {static_cast<uint8_t>(u + 63), 96}},
                          grey);
        fld_add_prim_at_row(x, z, 0, sizeof(PrimTexturedTriangle));
        x = h.x + b0.x * 512;
        z = h.z + b0.y * 512;
        abl_draw_mode_at_row(x, z, 0, 0x95);
        abl_put_textured_quad({s0, s1, b0, b1}, {{u, 96}, {u_back, 96}, {u, 159}, {u_back, 159}},
                              plat_texture_page_word(1, 0, 832, 256), plat_clut_word(0, 506), abl_grey(grey), false);
        fld_add_prim_at_row(x, z, 0, sizeof(PrimTexturedQuad));
    }
}

static void abl_096_draw_glow_disc() {
    const int c = task_counter(self());
    const uint8_t centre[3] = {static_cast<uint8_t>(7 * c), static_cast<uint8_t>(7 * c), static_cast<uint8_t>(8 * c)};
    const uint8_t rim[3] = {static_cast<uint8_t>(9 * c), static_cast<uint8_t>(7 * c), static_cast<uint8_t>(9 * c)};
    abl_strands_ground_fan(8, 16 * (c + 1), centre, rim, false);
}

// The second radius and the colour match the disc's rim, so the halo carries on from its edge. At
// counter 16 it spans 272 to 384.
static void abl_096_draw_glow_ring() {
    const int c = task_counter(self());
    const uint8_t rim[3] = {static_cast<uint8_t>(9 * c), static_cast<uint8_t>(7 * c), static_cast<uint8_t>(9 * c)};
    abl_strands_ground_halo(8, 16 * (c + 8), 16 * (c + 1), rim);
}

static void abl_effect_076_run() {
    ObjectHead& h = self();
    dispatch(k_shard_steps, task_sub_state(h));
    if (!abl_current_shown()) return;
    abl_096_set_tilt_matrix();
    abl_096_draw_shard();
    plat_geo_pop_matrix();
    abl_set_current_matrix();
    abl_096_draw_glow_disc();
    abl_096_draw_glow_ring();
    plat_geo_pop_matrix();
}

static const BattleTaskFn k_076_states[] = {abl_effect_076_run};

void abl_effect_076() { dispatch(k_076_states, task_state(self())); }
