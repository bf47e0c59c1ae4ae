// Ability 81: the caster casts while an emitter beside it lets out a stream of sparks (a private
// pool) that weave, then home on a marker in the middle of the target group.
#include "abilities/ability_effects.h"
#include "abilities/ability_framework.h"
#include "abilities/magic/magic_draw.h"
#include "abilities/pictures/pictures.h"
#include "battle/flow/battle_state.h"
#include "battle/rules/battle_rules.h"
#include "core/media/sound_driver.h"
#include "field/map/map_window.h"
#include "field/objects/animation.h"
#include "platform/dispatch.h"
#include "platform/frame_loop.h"
#include "platform/geometry.h"
#include "platform/packets.h"

BattleTask g_abl_081_pool[ABL_081_POOL_COUNT];

static ObjectHead& self() { return *g_current_object; }

enum : uint8_t { ROLE_EMITTER = 0, ROLE_MARKER = 1 };
constexpr int EMIT_FRAMES = 128;

// The caster's cast animation, stepped with the caster current.
static void caster_animation_step() { abl_caster_animation_ended(); }

// The launcher: param is 1 while the emitter lives (counted when it is made).

static void launch_start() {
    ObjectHead& h = self();
    abl_pool_clear(g_abl_081_pool, ABL_081_POOL_COUNT);
    abl_place_at(g_action_actor_record, false);
    abl_clut_copy_colours(ABL_CLUT_ROW, 0, 16, 1);
    abl_caster_set_animation(1);
    task_children(h) = 0;
    task_state(h)++;
}

static void launch_wait_cast() {
    if (abl_caster_animation_ended()) task_state(self())++;
}

static void launch_emit() {
    ObjectHead& h = self();
    abl_spawn_effect(66);  // state 0: the emitter
    caster_animation_step();
    task_state(h)++;
}

static void launch_wait_emitter() {
    caster_animation_step();
    if (task_children(self()) != 0) return;
    btl_mark_targets_hit(g_battle_target);
    abl_finish_launcher();
}

static const BattleTaskFn k_launcher_states[] = {
    launch_start,         // 0
    launch_wait_cast,     // 1
    launch_emit,          // 2
    launch_wait_emitter,  // 3
};

void abl_launch_081() {
    dispatch(k_launcher_states, task_state(self()));
    abl_pool_run(g_abl_081_pool, ABL_081_POOL_COUNT, abl_081_spark_run);
}

// ---------------------------------------------------------------------------------------------
// The emitter: counter its marker's task index, timer the frames emitted, param the live sparks.

// The emitter's marker: the task its counter names, only while it is still this emitter's marker.
static ObjectHead* marker_of(ObjectHead* emitter) {
    if (!emitter) return nullptr;
    const uint8_t index = task_counter(*emitter);
    if (index >= BATTLE_TASK_COUNT) return nullptr;
    BattleTask& t = g_battle_tasks[index];
    if (!(t.head.flags & OBJ_ACTIVE) || task_type(t.head) != 66 || task_state(t.head) != ROLE_MARKER) return nullptr;
    if (t.owner != btl_owner_code(emitter)) return nullptr;
    return &t.head;
}

static void emitter_start() {
    ObjectHead& h = self();
    if (ObjectHead* launcher = g_battle_task_owner) {
        h.x = launcher->x + 0x20000;
        h.z = launcher->z;
        h.height = launcher->height;
    }
    BattleTask* marker = abl_spawn_effect_uncounted(66);
    if (!marker) {
        // Sparks with nowhere to go are never made.
        abl_owner_child_ended();
        btl_task_free_current();
        return;
    }
    task_state(marker->head) = ROLE_MARKER;
    task_counter(h) = static_cast<uint8_t>(marker - g_battle_tasks);
    sys_play_se(0x100);
    task_children(h) = 0;
    task_timer(h) = 0;
    task_sub_state(h)++;
}

static void emitter_emit() {
    ObjectHead& h = self();
    if ((g_frame_counter & 3) == 3)
        if (BattleTask* s = abl_pool_take(g_abl_081_pool, ABL_081_POOL_COUNT)) {
            task_children(s->head) = task_timer(h);
            task_children(h)++;
        }
    if (++task_timer(h) > EMIT_FRAMES) task_sub_state(h)++;
}

static const BattleTaskFn k_emitter_steps[] = {
    emitter_start,            // 0
    emitter_emit,             // 1: 129 frames
    abl_end_child_when_idle,  // 2
};

static void marker_state() {
    if (g_battle_flags & BF_ACTION_DONE) {
        btl_task_free_current();
        return;
    }
    abl_centre_current_on_targets();
}

static void emitter_state() { dispatch(k_emitter_steps, task_sub_state(self())); }

static const BattleTaskFn k_roles[] = {
    emitter_state,  // 0
    marker_state,   // 1
};

void abl_effect_066() { dispatch(k_roles, task_state(self())); }

// ---------------------------------------------------------------------------------------------
// The sparks: owned by the emitter; param the weave phase (the emitter's timer at birth), vel_h
// the heading to the marker at birth, vel_x the heading now, timer the age, counter the homing.

static void spark_start() {
    ObjectHead& h = self();
    ObjectHead* emitter = g_battle_task_owner;
    if (emitter) {
        h.x = emitter->x + 0x2000;
        h.z = emitter->z;
        h.height = emitter->height;
    }
    abl_add_height(h.height, 256);
    if (const ObjectHead* marker = marker_of(emitter)) h.vertical_velocity = plat_geo_atan2(marker->x - h.x, marker->z - h.z);
    task_timer(h) = 0;
    task_sub_state(h)++;
}

static void spark_weave() {
    ObjectHead& h = self();
    h.velocity_x = ((plat_geo_sin(((task_children(h) + task_timer(h)) & 63) * 64) * 300) >> 12) + h.vertical_velocity;
    h.x += plat_geo_sin(h.velocity_x) * 7;
    h.z += plat_geo_cos(h.velocity_x) * 7;
    if (++task_timer(h) != 16) return;
    task_counter(h) = 64;
    task_sub_state(h)++;
}

static void spark_home() {
    ObjectHead& h = self();
    abl_move_toward_object(marker_of(g_battle_task_owner), 3);
    if (--task_counter(h) == 0) task_sub_state(h)++;
}

static void spark_end() {
    abl_owner_child_ended();
    abl_clear_current_task();
}

static const BattleTaskFn k_spark_steps[] = {
    spark_start,  // 0
    spark_weave,  // 1: 16 frames
    spark_home,   // 2: 64 frames
    spark_end,    // 3: drawn once more
};

// A textured square standing on a corner, growing to 64 over its first 8 frames, added.
static void abl_draw_homing_spark(ObjectHead& h) {
    abl_draw_mode_at_row(h.x, h.z, 2, 0x55);
    if (!plat_prim_fits(sizeof(PrimGouraudTexturedQuad))) return;
    const int r = task_timer(h) < 8 ? 8 * task_timer(h) + 8 : 64;
    static const int32_t k_angles[4] = {3072, 2048, 0, 1024};
    static const uint8_t k_uv[4][2] = {{1, 1}, {31, 1}, {1, 31}, {31, 31}};
    auto* q = reinterpret_cast<PrimGouraudTexturedQuad*>(g_prim_cursor);
    plat_init_gouraud_textured_quad(q);
    plat_set_semi_transparent(q, 1);
    auto at = [&](int i, float& x, float& y) {
        x = static_cast<float>(h.screen_x + ((plat_geo_sin(k_angles[i]) * r) >> 12));
        y = static_cast<float>(h.screen_y + ((plat_geo_cos(k_angles[i]) * r) >> 12));
    };
    at(0, q->v0.x, q->v0.y);
    q->v0.z = PRIM_DEFAULT_Z;
    q->v0.u = k_uv[0][0];
    q->v0.v = k_uv[0][1];
    q->v0.word = plat_clut_word(0, 506);
    VertCXYZUV* rest[3] = {&q->v1, &q->v2, &q->v3};
    for (int i = 1; i < 4; i++) {
        VertCXYZUV& v = *rest[i - 1];
        at(i, v.x, v.y);
        v.z = PRIM_DEFAULT_Z;
        v.r = v.g = v.b = 128;
        v.u = k_uv[i][0];
        v.v = k_uv[i][1];
    }
    q->v1.word = plat_texture_page_word(0, 2, 832, 256);
    q->head.r = q->head.g = q->head.b = 128;
    fld_add_prim_at_row(h.x, h.z, 2, sizeof(PrimGouraudTexturedQuad));
}

void abl_081_spark_run() {
    ObjectHead& h = self();
    const uint8_t sub = task_sub_state(h);
    dispatch(k_spark_steps, sub);
    if (sub == 0) return;
    abl_project_current();
    abl_draw_homing_spark(h);
}
