// Abilities 46 and 47.
#include "abilities/ability_046.h"

#include <cstring>

#include "abilities/ability_effects.h"
#include "abilities/ability_framework.h"
#include "battle/actors/enemy_records.h"
#include "battle/flow/battle_state.h"
#include "battle/rules/combatants.h"
#include "core/media/commit.h"
#include "core/media/sound_driver.h"
#include "field/map/map_window.h"
#include "field/objects/sprite_layer.h"
#include "platform/dispatch.h"
#include "platform/frame_loop.h"
#include "platform/geometry.h"
#include "platform/packets.h"

BattleTask g_abl_046_puffs[ABL_046_PUFF_COUNT];

static ObjectHead& self() { return *g_current_object; }

constexpr uint8_t PUFF_TYPE = 50;
constexpr uint8_t SPECIES_WITH_COPY = 41;

// ---------------------------------------------------------------------------------------------
// Launchers 62 and 63

// In a formation battle a current enemy of species 41 shows a copy of itself beside the effect,
// which ends the effect early (see the copy below). It is not counted.
static void spawn_species_copy() {
    EnemyCombatant* enemy = g_enemy_current;
    if (g_battle_formation == 0 || !enemy || enemy->species != SPECIES_WITH_COPY) return;
    BattleTask* t = abl_spawn_effect_uncounted(PUFF_TYPE);
    if (!t) return;
    const uint32_t owner = t->owner;
    std::memcpy(&t->head, &enemy->head, sizeof(ObjectHead));
    ObjectHead& h = t->head;
    t->owner = owner;
    h.flags |= OBJ_ACTIVE;
    task_category(h) = TASK_EFFECT;
    task_type(h) = PUFF_TYPE;
    task_state(h) = 1;
    task_sub_state(h) = task_sub_state2(h) = task_parameter(h) = 0;
    task_timer(h) = 0;
    h.layer = 3;
}

static void launch_start() {
    ObjectHead& h = self();
    abl_pool_clear(g_abl_046_puffs, ABL_046_PUFF_COUNT);
    abl_place_at(g_battle_task_owner, true);
    task_children(h) = 0;
    abl_spawn_effect(PUFF_TYPE);
    spawn_species_copy();
    abl_clut_copy_range(ABL_CLUT_ROW, 0, 16, true);
    sys_play_se(256);
    task_state(h) = 1;
}

// Frees a task of the launcher that is not the running one.
static void free_task(BattleTask& t) {
    BattleTask* const running = g_battle_task_current;
    g_battle_task_current = &t;
    btl_task_free_current();
    g_battle_task_current = running;
}

// The emitter ends with the launcher: when the species copy ends the effect early, the puffs are
// no longer run and the emitter would wait for them for ever.
static void launch_end() {
    ObjectHead& h = self();
    if (task_children(h) != 0) return;
    const uint32_t me = btl_owner_code(&h);
    for (BattleTask& t : g_battle_tasks)
        if ((t.head.flags & OBJ_ACTIVE) && t.owner == me && task_category(t.head) == TASK_EFFECT &&
            task_type(t.head) == PUFF_TYPE && task_state(t.head) == 0)
            free_task(t);
    abl_pool_clear(g_abl_046_puffs, ABL_046_PUFF_COUNT);
    btl_task_finish_mark();
}

static const BattleTaskFn k_launcher_states[] = {
    launch_start,  // 0
    launch_end,    // 1
};

void abl_launch_046() {
    dispatch(k_launcher_states, task_state(self()));
    abl_pool_run(g_abl_046_puffs, ABL_046_PUFF_COUNT, abl_046_puff_run);
}

// ---------------------------------------------------------------------------------------------
// The emitter (type 50, state 0): timer its age, param its live puffs

constexpr uint8_t EMITTER_AGE = 128;

uint8_t abl_046_puff_alloc() {
    BattleTask* r = abl_pool_take(g_abl_046_puffs, ABL_046_PUFF_COUNT);
    return r ? static_cast<uint8_t>(r - g_abl_046_puffs) : TASK_NONE;
}

static void emitter_start() {
    ObjectHead& h = self();
    abl_place_at(g_battle_task_owner, true);
    task_children(h) = 0;
    task_timer(h) = 0;
    task_sub_state(h)++;
}

static void emitter_emit() {
    ObjectHead& h = self();
    const uint8_t age = task_timer(h);
    if (g_frame_counter & 1) {
        // A full pool skips the puff; it is not counted.
        const uint8_t n = abl_046_puff_alloc();
        if (n != TASK_NONE) {
            ObjectHead& puff = g_abl_046_puffs[n].head;
            task_children(puff) = age;
            // Puffs born late get shorter tails: 8 down to 1 at the last frame.
            task_counter(puff) = static_cast<uint8_t>(age >= 100 ? 8 - (age - 100) / 4 : 8);
            task_children(h)++;
        }
    }
    task_timer(h)++;
    if (task_timer(h) > EMITTER_AGE) task_sub_state(h)++;
}

static const BattleTaskFn k_emitter_steps[] = {
    emitter_start,            // 0
    emitter_emit,             // 1
    abl_end_child_when_idle,  // 2: its puffs are gone
};

static void emitter() { dispatch(k_emitter_steps, task_sub_state(self())); }

// ---------------------------------------------------------------------------------------------
// The species copy (type 50, state 1)

// It tells the launcher once that the effect is over (no children, its last state), then shows
// itself until the done bit and ends.
static void copy_start() {
    ObjectHead& h = self();
    if (ObjectHead* launcher = g_battle_task_owner; launcher && task_category(*launcher) == TASK_LAUNCHER) {
        task_children(*launcher) = 0;
        task_timer(*launcher) = 0;
        task_state(*launcher) = 1;
        task_sub_state(*launcher) = 1;
    }
    fld_set_animation(2);
    task_sub_state(h)++;
}

static const BattleTaskFn k_copy_steps[] = {
    copy_start,                   // 0
    btl_species_copy_until_done,  // 1
    abl_effect_end,               // 2
};

static void species_copy() { dispatch(k_copy_steps, task_sub_state(self())); }

static const BattleTaskFn k_emitter_states[] = {
    emitter,       // 0
    species_copy,  // 1
};

void abl_effect_050() { dispatch(k_emitter_states, task_state(self())); }

// ---------------------------------------------------------------------------------------------
// Puffs (the private pool): vel_h the heading to the target group, vel_x the wobbling one,
// param the birth time, counter the tail

// Where a puff starts from the emitter (x, z before the turn by its facing, height), by the
// acting enemy's seen index.
struct StartOffset {
    int32_t x, z, height;
};

static StartOffset start_offset() {
    const AbilityTarget caster = abl_resolve_target(g_action_actor);
    const uint8_t seen = caster.enemy ? caster.enemy->seen_index : 0;
    if (caster.enemy && seen == 16) return {0x10000, 0, 0x800000};
    if (caster.enemy && seen == 114) return {0x1C000, 0, 0x1000000};
    return {0x6000, 0, 0x400000};
}

static void puff_start() {
    ObjectHead& h = self();
    const ObjectHead* emitter = g_battle_task_owner;
    if (!emitter) {
        abl_clear_current_task();
        return;
    }
    abl_centre_current_on_targets();
    const int32_t heading = plat_geo_atan2(static_cast<float>(h.x - emitter->x), static_cast<float>(h.z - emitter->z));
    const StartOffset o = start_offset();
    abl_place_ahead_of(emitter, o.x, o.z, o.height);
    h.vertical_velocity = heading & 0xFFF;
    task_timer(h) = 0;
    task_sub_state(h)++;
}

static void puff_drift() {
    ObjectHead& h = self();
    const int32_t w = ((task_children(h) + task_timer(h)) & 63) * 64;
    h.velocity_x = h.vertical_velocity + ((plat_geo_sin(w) * 300) >> 12);
    h.x += (plat_geo_sin(h.velocity_x) * 0x7000) >> 12;
    h.z += (plat_geo_cos(h.velocity_x) * 0x7000) >> 12;
    abl_project_current();
    abl_046_draw_puff();
    task_timer(h)++;
}

static void puff_grow() {
    puff_drift();
    if (task_timer(self()) == 16) task_sub_state(self())++;
}

static void puff_tail() {
    ObjectHead& h = self();
    puff_drift();
    if (--task_counter(h) != 0) return;
    abl_owner_child_ended();
    abl_clear_current_task();
}

static const BattleTaskFn k_puff_steps[] = {
    puff_start,  // 0
    puff_grow,   // 1
    puff_tail,   // 2
};

void abl_046_puff_matrix() { abl_set_current_matrix_owner_height(); }

void abl_046_draw_puff() {
    ObjectHead& h = self();
    const int t = task_timer(h);
    const int s = t < 8 ? (t + 1) * 6 : 2 * t + 32;
    // Corner offsets and texels of the diamond, in vertex order.
    const int corners[4][2] = {{-s, 0}, {0, -s}, {0, s}, {s, 0}};
    static const uint8_t k_texels[4][2] = {{1, 1}, {31, 1}, {1, 31}, {31, 31}};
    const uint8_t grey = static_cast<uint8_t>(20 * task_counter(h));
    abl_draw_mode_at_row(h.x, h.z, 2, 53);
    auto* q = reinterpret_cast<PrimGouraudTexturedQuad*>(g_prim_cursor);
    plat_init_gouraud_textured_quad(q);
    plat_set_semi_transparent(q, 1);
    VertXYZUV* first = &q->v0;
    VertCXYZUV* rest[3] = {&q->v1, &q->v2, &q->v3};
    first->x = static_cast<float>(h.screen_x + corners[0][0]);
    first->y = static_cast<float>(h.screen_y + corners[0][1]);
    first->u = k_texels[0][0];
    first->v = k_texels[0][1];
    first->word = plat_clut_word(0, 506);
    for (int i = 1; i < 4; i++) {
        VertCXYZUV& v = *rest[i - 1];
        v.r = v.g = v.b = grey;
        v.x = static_cast<float>(h.screen_x + corners[i][0]);
        v.y = static_cast<float>(h.screen_y + corners[i][1]);
        v.u = k_texels[i][0];
        v.v = k_texels[i][1];
    }
    q->v1.word = plat_texture_page_word(0, 1, 832, 256);
    q->head.r = q->head.g = q->head.b = grey;
    fld_add_prim_at_row(h.x, h.z, 2, sizeof(PrimGouraudTexturedQuad));
}

void abl_046_puff_run() {
    dispatch(k_puff_steps, task_sub_state(self()));
    ObjectHead& h = self();
    if (!(h.flags & OBJ_ACTIVE)) return;
    const int c = task_counter(h);
    const uint8_t centre[3] = {static_cast<uint8_t>(6 * c), static_cast<uint8_t>(6 * c), static_cast<uint8_t>(6 * c)};
    const uint8_t rim[3] = {1, 1, 1};
    abl_046_puff_matrix();
    abl_draw_ground_fan(8, 512, (task_timer(h) + 6) * 10, centre, rim, 85);
    plat_geo_pop_matrix();
}
