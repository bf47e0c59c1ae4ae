// Ability 13: the slash arcs.
#include "abilities/ability_013.h"

#include "abilities/ability_effects.h"
#include "abilities/ability_framework.h"
#include "battle/flow/battle_state.h"
#include "battle/rules/battle_rules.h"
#include "core/media/commit.h"
#include "core/media/sound_driver.h"
#include "field/map/map_window.h"
#include "platform/dispatch.h"
#include "platform/geometry.h"
#include "platform/packets.h"
#include "platform/random.h"

// Three layers of tasks work together here: a launcher, an arc that swings four times, and a pool
// of sparks that the swings feed. The launcher steps the sparks after its own state, but the
// sparks report their end to the arc, which waits for its count of them to reach 0, so the
// launcher outlives its pool. The arc in turn reports to the launcher twice: after the fourth
// swing, which lets the stat change go ahead, and once it has faded. The arc's timer is both the
// clock of a swing and the angle of the ribbons.
BattleTask g_abl_013_sparks[ABL_013_SPARK_COUNT];

static ObjectHead& self() { return *g_current_object; }

constexpr uint8_t ARC_TYPE = 41;
constexpr uint8_t SWINGS = 4;
constexpr uint8_t SPARKS_PER_SWING = 32;

// ---------------------------------------------------------------------------------------------
// Launcher 50

static void launch_start() {
    ObjectHead& h = self();
    // Has to come first: the launcher runs the pool later in this same frame and would step
    // records left from an earlier use.
    abl_pool_clear(g_abl_013_sparks, ABL_013_SPARK_COUNT);
    abl_place_at(abl_aim_record(), true);
    abl_clut_copy_range(ABL_CLUT_ROW, 0, 32, false);
    // The arc counts twice: once when its last swing ends, once when it ends itself.
    task_children(h) = abl_spawn_effect_uncounted(ARC_TYPE) ? 2 : 0;
    task_state(h)++;
}

// The arc may still be fading here. Effect 72 comes from the counting spawn call, so the last
// state waits for it as well; if the target is out or the change returns false, nothing is spawned
// and the state still moves on.
static void launch_stat_change() {
    ObjectHead& h = self();
    if (!btl_combatant_is_out(g_battle_target) && abl_apply_stat_change_to(1, g_battle_target)) {
        if (BattleTask* t = abl_spawn_effect(72)) {
            task_parameter(t->head) = 4;
            task_timer(t->head) = 24;
            task_counter(t->head) = 4;
        }
    }
    task_state(h)++;
}

static const BattleTaskFn k_launcher_states[] = {
    launch_start,                 // 0
    abl_launch_wait_param_le1,    // 1: the fourth swing is over
    launch_stat_change,           // 2
    abl_launch_finish_when_idle,  // 3: the arc marked the targets
};

static void spark_run();

void abl_launch_013() {
    dispatch(k_launcher_states, task_state(self()));
    abl_pool_run(g_abl_013_sparks, ABL_013_SPARK_COUNT, spark_run);
}

// ---------------------------------------------------------------------------------------------
// The arc (type 41)

static void arc_place() {
    ObjectHead& h = self();
    abl_place_ahead_of(g_battle_task_owner, 0x20000, 0, 256 << 16);
    // Applied from arc_swing_in on. Inward, 4 frames of -0x6000 make -0x18000; outward, 8 frames
    // of 0x3000 make +0x18000, so a full swing brings the arc back to its place.
    abl_set_turned_velocity(-0x6000, 0);
    task_parameter(h) = 0;
    task_children(h) = 0;
    task_timer(h) = 16;
    task_counter(h) = SWINGS;
    task_sub_state(h)++;
}

static void arc_move() {
    ObjectHead& h = self();
    h.x += h.velocity_x;
    h.z += h.velocity_z;
}

// The timer runs 16, 12, 8, 4, 0, which takes 4 frames. The test is for exactly 0, so the timer
// must come in as a multiple of 4; arc_swing_out hands it back at 16.
static void arc_swing_in() {
    ObjectHead& h = self();
    arc_move();
    task_timer(h) = static_cast<uint8_t>(task_timer(h) - 4);
    if (task_timer(h) != 0) return;
    for (uint8_t i = 0; i < SPARKS_PER_SWING; i++) {
        const uint8_t n = abl_013_spark_alloc();
        // A full pool drops the spark and leaves it out of the count, so arc_fade never waits for
        // one that did not start. Bursts come 12 frames apart and a spark can last 8 + 16 frames,
        // so two swings can fill the 64 records.
        if (n == TASK_NONE) continue;
        BattleTask& r = g_abl_013_sparks[n];
        r.head.flags = OBJ_ACTIVE | OBJ_HIDDEN;
        task_children(r.head) = i;
        task_timer(r.head) = static_cast<uint8_t>(1 + (plat_rand() & 7));
        task_children(h)++;
    }
    // The counter is still 4 during the first swing, so the condition is inflicted once and not
    // again by the other three.
    if (task_counter(h) == SWINGS) btl_inflict_condition(g_battle_target, 0x10);
    abl_set_turned_velocity(0x3000, 0);
    sys_play_se(0x100);
    task_sub_state(h)++;
}

// At 2 a frame, 0 to 16 takes 8 frames. The last swing stops at 12 after 6 frames, and as the
// timer is not changed afterwards, the ribbons hold that pose while they fade.
static void arc_swing_out() {
    ObjectHead& h = self();
    arc_move();
    task_timer(h) = static_cast<uint8_t>(task_timer(h) + 2);
    if (task_timer(h) != (task_counter(h) == 1 ? 12 : 16)) return;
    if (--task_counter(h) == 0) {
        btl_mark_targets_hit(g_battle_target);
        sys_play_se(0x201);
        // First of the arc's two reports: the launcher's count drops from 2 to 1.
        abl_owner_child_ended();
        task_sub_state(h)++;
        return;
    }
    abl_set_turned_velocity(-0x6000, 0);
    task_sub_state(h)--;
}

static void arc_fade() {
    ObjectHead& h = self();
    if (task_children(h) != 0) return;
    // The glow must come in above 0, since a 0 would wrap to 255 before the test.
    if (--task_parameter(h) != 0) return;
    abl_owner_child_ended();
    btl_task_free_current();
}

static const BattleTaskFn k_arc_steps[] = {
    arc_place,               // 0
    abl_state_substep_to16,  // 1: the glow rises
    arc_swing_in,            // 2
    arc_swing_out,           // 3
    arc_fade,                // 4
};

// Ribbon A rides 32 higher; each ribbon's turn by facing and swing phase T (the timer).
static void arc_matrix(bool a) {
    ObjectHead& h = self();
    // 4096 is a full turn: timer 16 gives t = 1024, a quarter, and back = 3072, the same quarter
    // the other way. The two ribbons thus turn in opposite directions about one axis.
    const int16_t t = static_cast<int16_t>(task_timer(h) * 64), back = static_cast<int16_t>((64 - task_timer(h)) * 64);
    const uint8_t facing = static_cast<uint8_t>((h.facing & 3) ^ (a ? 0 : 2));
    // By facing: angles (x, y) of ribbon A; ribbon B takes the facing two quadrants on.
    const int16_t angles[4][2] = {{0, back}, {t, 0}, {0, t}, {back, 0}};
    abl_set_current_matrix_turned(angles[facing][0], angles[facing][1], 0, static_cast<int16_t>(a ? 32 : 0));
}

static void abl_arc_matrix_a() { arc_matrix(true); }
static void abl_arc_matrix_b() { arc_matrix(false); }

// Ribbon A's lower edge hangs 80 below its upper one, ribbon B's stands 80 above.
static void draw_ribbon(int lower) {
    ObjectHead& h = self();
    static const int k_start[4] = {16, 8, 0, 24};
    const int s = k_start[h.facing & 3];
    const uint8_t grey = static_cast<uint8_t>(12 * task_parameter(h));
    abl_draw_mode_at_row(h.x, h.z, 2, 0x35);
    SVector upper[17], below[17];
    for (int k = 0; k <= 16; k++) {
        const int32_t a = ((s + k) & 31) * 128;
        // The swell is 0 at both ends and 64 at k = 8, while the k & 3 factor runs 0, 1, 0, -1.
        // The edge therefore zigzags: k = 5 is pushed out by about 53, k = 8 stays at 0.
        const int32_t swell = 64 * plat_geo_sin(k * 128) / 4096;
        const int16_t z = static_cast<int16_t>(plat_geo_sin((k & 3) * 1024) * swell / 4096);
        const int16_t x = static_cast<int16_t>((plat_geo_cos(a) * 128) >> 12);
        const int16_t y = static_cast<int16_t>((plat_geo_sin(a) * 128) >> 12);
        upper[k] = {x, y, z, 0};
        below[k] = {x, y, static_cast<int16_t>(z + lower), 0};
    }
    for (int k = 1; k <= 16; k++) {
        auto* q = reinterpret_cast<PrimGouraudQuad*>(g_prim_cursor);
        plat_init_gouraud_quad(q);
        plat_set_semi_transparent(q, 1);
        int32_t dq = 0;
        plat_geo_project4(&upper[k - 1], &upper[k], &below[k - 1], &below[k], &q->v0.x, &q->v1.x, &q->v2.x,
                          &q->v3.x, &dq);
        plat_geo_store_z_gouraud_quad(q);
        // Colour climbs from near black at point k - 1 to grey at point k, so the ribbon shows 16
        // streaks instead of one smooth band. A parameter of 16 gives grey 192.
        q->head.r = q->head.g = q->head.b = 1;
        q->v2.r = q->v2.g = q->v2.b = 1;
        q->v1.r = q->v1.g = q->v1.b = grey;
        q->v3.r = q->v3.g = q->v3.b = grey;
        fld_add_prim_at_row(h.x, h.z, 2, sizeof(PrimGouraudQuad));
    }
}

static void abl_draw_arc_ribbon_a() { draw_ribbon(80); }
static void abl_draw_arc_ribbon_b() { draw_ribbon(-80); }

void abl_effect_041() {
    dispatch(k_arc_steps, task_sub_state(self()));
    if (!(self().flags & OBJ_ACTIVE)) return;
    abl_arc_matrix_a();
    abl_draw_arc_ribbon_a();
    plat_geo_pop_matrix();
    abl_arc_matrix_b();
    abl_draw_arc_ribbon_b();
    plat_geo_pop_matrix();
}

// ---------------------------------------------------------------------------------------------
// Sparks (the private pool; the owner is the arc)

uint8_t abl_013_spark_alloc() {
    BattleTask* r = abl_pool_take(g_abl_013_sparks, ABL_013_SPARK_COUNT);
    return r ? static_cast<uint8_t>(r - g_abl_013_sparks) : TASK_NONE;
}

// 32 sparks at 128 units fill the circle of 4096; spark 8 leaves at 1024, a quarter turn.
static int32_t spark_angle() { return task_children(self()) * 128; }

static void spark_wait() {
    ObjectHead& h = self();
    if (--task_timer(h) != 0) return;
    const ObjectHead* target = abl_aim_record();
    const int32_t a = spark_angle();
    h.x = target->x + plat_geo_sin(a) / 2;
    h.z = target->z + plat_geo_cos(a) / 2;
    h.height = target->height;
    h.vertical_velocity = 128 + (plat_rand() & 7);
    h.work_word = -12;
    task_timer(h) = 16;
    task_sub_state(h)++;
}

static void spark_fly() {
    ObjectHead& h = self();
    const int32_t a = spark_angle();
    h.x += 2 * plat_geo_sin(a);
    h.z += 2 * plat_geo_cos(a);
    // The pull is applied before the move: from 128 the first rise is 116, the climb lasts 10
    // frames, and after 16 the spark is still 416 above its start. The unsigned cast keeps the
    // shift defined for a negative velocity.
    h.vertical_velocity += h.work_word;
    h.height += static_cast<int32_t>(static_cast<uint32_t>(h.vertical_velocity) << 16);
    if (--task_timer(h) != 0) return;
    abl_owner_child_ended();
    abl_clear_current_task();
}

static const BattleTaskFn k_spark_steps[] = {
    spark_wait,  // 0
    spark_fly,   // 1
};

static void abl_draw_spark_triangle() {
    ObjectHead& h = self();
    const int t = task_timer(h);
    abl_draw_mode_at_row(h.x, h.z, 2, 53);
    auto* p = reinterpret_cast<PrimFlatTriangle*>(g_prim_cursor);
    plat_init_flat_triangle(p);
    plat_set_semi_transparent(p, 1);
    SVector v[3];
    for (int i = 0; i < 3; i++) {
        const int32_t a = 1365 * i;
        v[i] = {static_cast<int16_t>((plat_geo_cos(a) * 16) >> 12), static_cast<int16_t>((plat_geo_sin(a) * 16) >> 12), 0, 0};
    }
    int32_t dq = 0;
    plat_geo_project3(&v[0], &v[1], &v[2], &p->v[0].x, &p->v[1].x, &p->v[2].x, &dq);
    plat_geo_store_z_flat_triangle(p);
    // The timer is at most 16, so the product peaks at 15 * 16 = 240 and fits a byte. Fresh random
    // values make the colour flicker as the falling timer dims it.
    p->head.r = static_cast<uint8_t>((plat_rand() & 15) * t);
    p->head.g = static_cast<uint8_t>((plat_rand() & 15) * t);
    p->head.b = static_cast<uint8_t>((plat_rand() & 15) * t);
    fld_add_prim_at_row(h.x, h.z, 2, sizeof(PrimFlatTriangle));
}

static void spark_run() {
    dispatch(k_spark_steps, task_sub_state(self()));
    // A spark waiting for its start has no place yet.
    const uint8_t t = task_timer(self());
    if (!abl_current_shown() || t == 0) return;
    abl_set_current_matrix_turned(0, 0, static_cast<int16_t>(64 * t), 0);
    abl_draw_spark_triangle();
    plat_geo_pop_matrix();
}
