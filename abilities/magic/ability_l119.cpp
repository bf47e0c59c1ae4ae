// Item 32's effect (launcher 119): the caster is hidden behind a copy of its own sprite while a
// shimmering colour wash darkens the screen and a white flash follows; then it shows again,
// turned.
#include "abilities/ability_effects.h"
#include "abilities/ability_framework.h"
#include "abilities/magic/magic_draw.h"
#include "battle/flow/battle_state.h"
#include "battle/rules/battle_rules.h"
#include "core/media/sound_driver.h"
#include "field/objects/draw_pass.h"
#include "platform/dispatch.h"
#include "platform/random.h"

static ObjectHead& self() { return *g_current_object; }

enum : uint8_t { ROLE_DOUBLE = 0, ROLE_WASH = 1, ROLE_FLASH = 2 };
constexpr uint8_t SCREEN_LAYER = 3;

// ---------------------------------------------------------------------------------------------
// The launcher: its param counts the three children; the wash ends first, then the flash, then
// the double.

static void launch_start() {
    ObjectHead& h = self();
    ObjectHead* caster = g_battle_task_owner;
    abl_place_at(caster, true);
    task_children(h) = 0;
    task_timer(h) = 0;
    task_state(h)++;
    abl_spawn_caster_copy(87);
    if (BattleTask* wash = abl_spawn_effect(87)) task_state(wash->head) = ROLE_WASH;
    if (BattleTask* flash = abl_spawn_effect(87)) task_state(flash->head) = ROLE_FLASH;
    sys_play_se(256);
    sys_play_se(257);
    if (caster) caster->flags |= OBJ_HIDDEN;
}

static void launch_show_caster() {
    ObjectHead& h = self();
    if (task_children(h) != 0) return;
    abl_turn_combatant(4, 0);
    if (g_battle_task_owner) g_battle_task_owner->flags &= static_cast<uint8_t>(~OBJ_HIDDEN);
    btl_mark_targets_hit(g_battle_target);
    task_state(h)++;
}

static const BattleTaskFn k_launcher_states[] = {
    launch_start,        // 0
    launch_show_caster,  // 1
    btl_task_finish,     // 2
};

void abl_launch_l119() { dispatch(k_launcher_states, task_state(self())); }

// ---------------------------------------------------------------------------------------------
// Effect type 87

static uint8_t owner_param() { return g_battle_task_owner ? task_children(*g_battle_task_owner) : 0; }

static void double_start() {
    self().layer = 2;
    task_sub_state(self())++;
}

// The double outlasts the wash and the flash.
static void double_wait() {
    if (owner_param() >= 2) return;
    if (g_battle_task_owner) task_children(*g_battle_task_owner)--;
    task_sub_state(self())++;
}

static const BattleTaskFn k_double_steps[] = {
    double_start,    // 0
    double_wait,     // 1
    abl_effect_end,  // 2: the launcher was told in the step before
};

static void double_state() {
    dispatch(k_double_steps, task_sub_state(self()));
    if (self().flags & OBJ_ACTIVE) fld_queue_sprite();
}

static void wash_start() {
    ObjectHead& h = self();
    h.velocity_x = plat_rand() & 63;
    h.velocity_z = h.velocity_x + 31;
    task_timer(h) = 0;
    task_counter(h) = 60;
    task_sub_state(h)++;
}

static const BattleTaskFn k_wash_steps[] = {
    wash_start,                   // 0
    abl_state_timer_up1_to_16,    // 1: fades in
    abl_state_counter_down_next,  // 2: holds 60 frames
    abl_effect_end_timer,         // 3: fades out
};

// Level of a colour phase: a slow wave about 8, times the brightness.
static uint8_t wash_level(int32_t phase, uint8_t timer) {
    return static_cast<uint8_t>((((plat_geo_sin((phase & 63) * 64) * 6) >> 12) + 8) * timer);
}

// One screen quad subtracted from the picture, its corners shimmering in two phases.
static void draw_wash(ObjectHead& h) {
    const uint8_t t = task_timer(h);
    const int32_t a = h.velocity_x, b = h.velocity_z;
    auto f = [t](int32_t p) { return wash_level(p, t); };
    abl_layer_mode(SCREEN_LAYER, ABL_WORD_SUBTRACT);
    auto* q = reinterpret_cast<PrimGouraudQuad*>(g_prim_cursor);
    plat_init_gouraud_quad(q);
    plat_set_semi_transparent(q, 1);
    q->head.r = f(a);
    q->head.g = f(b);
    q->head.b = f(b);
    q->v0 = {0, 0, PRIM_DEFAULT_Z};
    q->v1 = {f(b + 15), f(a + 15), f(b + 15), 0, 319, 0, PRIM_DEFAULT_Z};
    q->v2 = {f(b + 31), f(b + 31), f(a + 31), 0, 0, 239, PRIM_DEFAULT_Z};
    q->v3 = {f(a - 17), f(a - 17), f(b - 17), 0, 319, 239, PRIM_DEFAULT_Z};
    abl_commit_layer(SCREEN_LAYER, sizeof(PrimGouraudQuad));
    abl_layer_mode(SCREEN_LAYER, ABL_WORD_AVERAGE);
}

static void wash_state() {
    dispatch(k_wash_steps, task_sub_state(self()));
    ObjectHead& h = self();
    if (!(h.flags & OBJ_ACTIVE)) return;
    h.velocity_x++;
    h.velocity_z++;
    draw_wash(h);
}

// The flash rises once the wash has ended.
static void flash_wait() {
    if (owner_param() >= 3) return;
    task_timer(self()) = 0;
    task_sub_state(self())++;
}

static const BattleTaskFn k_flash_steps[] = {
    flash_wait,             // 0
    abl_state_timer_to16,   // 1: 8 frames up
    abl_effect_end_timer2,  // 2: 8 frames down
};

static void draw_flash(ObjectHead& h) {
    abl_layer_mode(SCREEN_LAYER, ABL_WORD_ADD);
    auto* q = reinterpret_cast<PrimFlatQuad*>(g_prim_cursor);
    plat_init_flat_quad(q);
    plat_set_semi_transparent(q, 1);
    q->head.r = q->head.g = q->head.b = static_cast<uint8_t>(15 * task_timer(h));
    q->v[0] = {0, 0, PRIM_DEFAULT_Z};
    q->v[1] = {319, 0, PRIM_DEFAULT_Z};
    q->v[2] = {0, 239, PRIM_DEFAULT_Z};
    q->v[3] = {319, 239, PRIM_DEFAULT_Z};
    abl_commit_layer(SCREEN_LAYER, sizeof(PrimFlatQuad));
    abl_layer_mode(SCREEN_LAYER, ABL_WORD_AVERAGE);
}

static void flash_state() {
    dispatch(k_flash_steps, task_sub_state(self()));
    ObjectHead& h = self();
    if ((h.flags & OBJ_ACTIVE) && task_sub_state(h) != 0) draw_flash(h);
}

static const BattleTaskFn k_roles[] = {
    double_state,  // 0
    wash_state,    // 1
    flash_state,   // 2
};

void abl_effect_087() { dispatch(k_roles, task_state(self())); }
