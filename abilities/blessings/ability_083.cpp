// Abilities 83 and 185 (and item 310): the tops' picture at every present combatant of the target
// side, 16 frames apart, each with three tops from the launcher's pool; then the defence modifier
// of that combatant is changed and shown by the stat caption. No target is marked.
#include <iterator>

#include "abilities/ability_effects.h"
#include "abilities/ability_framework.h"
#include "abilities/blessings/blessings.h"
#include "battle/flow/battle_state.h"
#include "battle/rules/combatants.h"
#include "core/media/palettes.h"
#include "core/media/sound_driver.h"
#include "platform/dispatch.h"
#include "platform/geometry.h"

BattleTask g_abl_083_pool[ABL_083_POOL_COUNT];

static ObjectHead& self() { return *g_current_object; }

constexpr uint8_t EFFECT_TYPE = 34;
constexpr int GLOW_LEVEL = 8;

static const AblVariantRow k_variants_083[] = {
    {310, true, 0, 83},
};

uint8_t abl_stat_variant_083() {
    return abl_stat_variant(k_variants_083, static_cast<int>(std::size(k_variants_083)), 0);
}

static const AblTopStyle k_top_style_083 = {k_abl_top_upper, k_abl_top_lower, nullptr, 0, true, true};

static void pool_top() { abl_top_run(k_top_style_083, false); }

static void abl_launch_083_start() {
    ObjectHead& h = self();
    abl_pool_clear(g_abl_083_pool, ABL_083_POOL_COUNT);
    task_parameter(h) = abl_stat_variant_083();
    task_children(h) = 0;
    task_state(h)++;
    abl_spawn_per_combatant(EFFECT_TYPE, 16, false, nullptr);
    abl_clut_copy_range(ABL_CLUT_ROW, 0, 32, false);
    sys_play_se(0x100);
}

static const BattleTaskFn k_launcher_states[] = {
    abl_launch_083_start,         // 0
    abl_launch_finish_when_idle,  // 1: no target is marked
};

void abl_launch_083() {
    dispatch(k_launcher_states, task_state(self()));
    abl_pool_run(g_abl_083_pool, ABL_083_POOL_COUNT, pool_top);
}

// ---------------------------------------------------------------------------------------------
// Type 34: one combatant's ground, glow, tops and caption. step = the slot on the target side.

static ObjectHead* combatant() {
    return btl_combatant_head(abl_side_combatant(abl_side_is_enemies(g_battle_target), task_sub_state2(self())));
}

static void glow_set(int level) {
    const int8_t l = static_cast<int8_t>(level);
    abl_palette_slot_set(task_counter(self()), combatant(), l, l, l);
}

static void abl_effect_034_start() {
    ObjectHead& h = self();
    if (--task_timer(h) != 0) return;
    sys_stop_object_palette_effects(combatant());
    task_counter(h) = PALETTE_EFFECT_COUNT;  // no slot until one is given
    abl_palette_slot_start(combatant(), 0, 0, 0, 1, &task_counter(h));
    task_timer(h) = 0;
    task_sub_state(h)++;
}

// The glow's level follows the timer, so it never waits on a slot that was not given.
static void abl_effect_034_glow_up() {
    ObjectHead& h = self();
    const int t = ++task_timer(h);
    glow_set(t < GLOW_LEVEL ? t : GLOW_LEVEL);
    if (t != 16) return;
    const uint8_t index = task_children(h);
    task_children(h) = 0;
    for (int n = 0; n < 3; n++) {
        BattleTask* r = abl_pool_take(g_abl_083_pool, ABL_083_POOL_COUNT);
        if (!r) continue;
        ObjectHead& top = r->head;
        task_state(top) = 0;
        task_sub_state(top) = 0;
        task_sub_state2(top) = static_cast<uint8_t>(index + 16 * n);
        task_parameter(top) = task_parameter(h);
        task_children(top) = static_cast<uint8_t>(10 * n);
        task_timer(top) = static_cast<uint8_t>(1 + 8 * n);
        task_counter(top) = 1;
        task_children(h)++;
    }
    task_sub_state(h)++;
}

static void abl_effect_034_glow_down() {
    ObjectHead& h = self();
    const int t = --task_timer(h);
    glow_set(t > GLOW_LEVEL ? t - GLOW_LEVEL : 0);
    if (t != 0) return;
    sys_stop_object_palette_effects(combatant());
    abl_attach_combatant_tint(btl_combatant_id_of(combatant()));
    if (abl_spawn_stat_change_effect(task_parameter(h), btl_combatant_id_of(combatant()))) task_children(h)++;
    task_sub_state(h)++;
}

static const BattleTaskFn k_steps[] = {
    abl_effect_034_start,      // 0
    abl_effect_034_glow_up,    // 1
    abl_state_wait_idle,       // 2: the three tops
    abl_effect_034_glow_down,  // 3
    abl_end_child_when_idle,   // 4: the caption
};

static void abl_effect_034_combatant() {
    dispatch(k_steps, task_sub_state(self()));
    if (!abl_current_shown()) return;
    abl_set_current_matrix();
    abl_draw_stat_ground_ring(task_parameter(self()));
    abl_draw_ground_disc(task_parameter(self()));
    plat_geo_pop_matrix();
}

static const BattleTaskFn k_states[] = {abl_effect_034_combatant};

void abl_effect_034() { dispatch(k_states, task_state(self())); }
