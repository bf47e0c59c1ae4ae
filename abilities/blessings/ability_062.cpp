// Ability 62: the tops' picture over the single target, its four tops in the four variants'
// colours; then all four stat modifiers change by the ability's amount, one caption each 5
// frames apart, and the ability rests for five hours of play. No target is marked.
#include "abilities/ability_effects.h"
#include "abilities/ability_framework.h"
#include "abilities/blessings/blessings.h"
#include "battle/flow/battle_state.h"
#include "battle/rules/ability_record.h"
#include "battle/rules/battle_rules.h"
#include "battle/rules/combatants.h"
#include "core/data/game_state.h"
#include "core/media/palettes.h"
#include "core/media/sound_driver.h"
#include "field/party/combatant_action.h"
#include "platform/dispatch.h"
#include "platform/geometry.h"
#include "platform/random.h"

static ObjectHead& self() { return *g_current_object; }

constexpr uint8_t EFFECT_TYPE = 74;
constexpr uint8_t CAPTION_TYPE = 72;
constexpr int MODIFIER_LIMIT = 100;
constexpr uint8_t COOLDOWN_HOURS = 5;

// Flare centre colour by top index.
static const AblRgb g_062_flare_colours[4] = {{48, 96, 48}, {48, 48, 96}, {96, 48, 48}, {96, 96, 48}};

void abl_062_change_modifier(uint8_t stat) {
    // A group code names nobody: nothing is read or changed.
    const AbilityTarget target = abl_resolve_target(g_battle_target);
    if (!target.head || stat >= 8) return;
    const CombatantView v = btl_combatant(target.combatant);
    g_hit_result = v.action;
    v.action->hp_change = 0;
    v.action->ap_change = 0;
    v.action->result_flags = 0;
    const int d = static_cast<int8_t>(btl_ability_record(g_ability_current)->power);
    const int m = v.modifiers[stat] + d;
    // Past a limit the modifier stops there and nothing else happens: the stats are left as
    // they were.
    if (m > MODIFIER_LIMIT || m < -MODIFIER_LIMIT) {
        v.modifiers[stat] = static_cast<int8_t>(m > 0 ? MODIFIER_LIMIT : -MODIFIER_LIMIT);
        return;
    }
    v.modifiers[stat] = static_cast<int8_t>(m);
    btl_recompute_stats(target.combatant);
}

static void abl_launch_062_start() {
    ObjectHead& h = self();
    abl_place_on_target(true);
    task_children(h) = 0;
    task_timer(h) = 16;
    task_state(h)++;
    abl_spawn_at_current(EFFECT_TYPE, 0, true);
    for (uint8_t k = 0; k < 4; k++) {
        BattleTask* t = abl_spawn_at_current(EFFECT_TYPE, 1, true);
        if (!t) continue;
        task_parameter(t->head) = k;
        task_children(t->head) = static_cast<uint8_t>(8 * k);
        task_timer(t->head) = static_cast<uint8_t>(8 * k + 1);
        task_counter(t->head) = 16;
    }
    abl_clut_copy_range(ABL_CLUT_ROW, 0, 32, false);
    sys_play_se(256);
}

static void abl_launch_062_apply() {
    ObjectHead& h = self();
    if (!abl_target_glow_down()) return;
    for (uint8_t k = 0; k < 4; k++) {
        abl_062_change_modifier(k_abl_variant_modifier[k]);
        BattleTask* c = abl_spawn_effect(CAPTION_TYPE);
        if (!c) continue;
        task_parameter(c->head) = k;
        task_timer(c->head) = static_cast<uint8_t>(5 * k + 1);
        task_counter(c->head) = static_cast<uint8_t>(12 * k + 1);
    }
    task_state(h)++;
}

static void abl_launch_062_finish() {
    if (task_children(self()) != 0) return;
    g_countdown_a[0] = COOLDOWN_HOURS;
    btl_task_finish();
}

static const BattleTaskFn k_launcher_states[] = {
    abl_launch_062_start,          // 0
    abl_launch_target_glow_start,  // 1
    abl_launch_target_glow_up,     // 2
    abl_launch_wait_le1_timer8,    // 3
    abl_launch_062_apply,          // 4
    abl_launch_062_finish,         // 5
};

void abl_launch_062() { dispatch(k_launcher_states, task_state(self())); }

// ---------------------------------------------------------------------------------------------
// Type 74: state 0 the ground, state 1 a top (substep its index, drawn in that variant's colours)

// Disc and ring share one rim colour a frame, three random levels times the brightness.
static AblRgb s_rim;

static void abl_062_draw_disc() {
    const int t = task_timer(self());
    const int r = ((plat_rand() & 3) + 3) * t;
    const int g = ((plat_rand() & 3) + 3) * t;
    const int b = ((plat_rand() & 3) + 3) * t;
    s_rim = abl_rgb(r, g, b);
    const uint8_t centre[3] = {static_cast<uint8_t>(5 * t), static_cast<uint8_t>(5 * t), static_cast<uint8_t>(5 * t)};
    const uint8_t rim[3] = {s_rim.r, s_rim.g, s_rim.b};
    abl_draw_ground_fan(16, 256, 128, centre, rim, ABL_WORD_ADD);
}

static void abl_062_draw_ring() {
    const uint8_t near[3] = {s_rim.r, s_rim.g, s_rim.b};
    static const uint8_t k_faded[3] = {1, 1, 1};
    abl_layer_mode(5, ABL_WORD_ADD);
    abl_draw_ground_ring(16, 256, 128, near, 256, k_faded, 5);
    abl_layer_mode(5, ABL_WORD_AVERAGE);
}

static const BattleTaskFn k_ground_steps[] = {
    abl_state_timer_up1_to_16,    // 0
    abl_wait_owner_param_below3,  // 1
    abl_effect_end_timer,         // 2
};

static void abl_effect_074_ground() {
    dispatch(k_ground_steps, task_sub_state(self()));
    if (!(self().flags & OBJ_ACTIVE)) return;
    abl_set_current_matrix();
    abl_062_draw_disc();
    abl_062_draw_ring();
    plat_geo_pop_matrix();
}

static const AblTopStyle k_top_style_062 = {k_abl_top_upper, k_abl_top_lower, g_062_flare_colours, 2, false, false};

static void abl_effect_074_top() { abl_top_run(k_top_style_062, true); }

static const BattleTaskFn k_states[] = {
    abl_effect_074_ground,  // 0
    abl_effect_074_top,     // 1
};

void abl_effect_074() { dispatch(k_states, task_state(self())); }
