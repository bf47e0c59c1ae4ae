// Abilities 34, 35, 82, 84, 85, 184, 186, 187 and the items counted as them: a ring and disc on
// the ground under the target, the target glowing, four spinning tops rising around it; when the
// tops are gone the glow fades and one stat modifier is changed, shown by the stat caption. No
// target is marked.
#include <iterator>

#include "abilities/ability_effects.h"
#include "abilities/ability_framework.h"
#include "abilities/blessings/blessings.h"
#include "battle/flow/battle_state.h"
#include "core/media/palettes.h"
#include "core/media/sound_driver.h"
#include "platform/dispatch.h"
#include "platform/geometry.h"

static ObjectHead& self() { return *g_current_object; }

constexpr uint8_t EFFECT_TYPE = 5;
constexpr uint8_t RESISTED = 8;

// By ability and by item: variant 0 defence, 1 agility, 2 attack; anything else 3, wisdom.
static const AblVariantRow k_variants_034[] = {
    {82, false, 0, 0},   {184, false, 0, 0},  {84, false, 1, 0},   {186, false, 1, 0},
    {34, false, 2, 0},   {35, false, 2, 0},   {85, false, 2, 0},   {187, false, 2, 0},
    {267, true, 0, 82},  {529, true, 1, 84},  {20, true, 2, 85},   {279, true, 2, 85},
};

uint8_t abl_stat_variant_034() {
    return abl_stat_variant(k_variants_034, static_cast<int>(std::size(k_variants_034)), 3);
}

static void abl_launch_034_start() {
    ObjectHead& h = self();
    abl_place_on_target(true);
    task_parameter(h) = abl_stat_variant_034();
    task_children(h) = 0;
    task_timer(h) = 16;
    task_state(h)++;
    if (BattleTask* g = abl_spawn_at_current(EFFECT_TYPE, 0, true)) task_parameter(g->head) = task_parameter(h);
    for (uint8_t k = 0; k < 32; k = static_cast<uint8_t>(k + 8)) {
        BattleTask* t = abl_spawn_at_current(EFFECT_TYPE, 1, true);
        if (!t) continue;
        task_parameter(t->head) = task_parameter(h);
        task_children(t->head) = k;
        task_timer(t->head) = static_cast<uint8_t>(k | 1);
        task_counter(t->head) = 16;
    }
    abl_clut_copy_range(ABL_CLUT_ROW, 0, 32, false);
    sys_play_se(0x100);
}

static void abl_launch_034_apply() {
    ObjectHead& h = self();
    if (!abl_target_glow_down()) return;
    // A group code names nobody: nothing changes and the caption shows it resisted.
    const uint8_t variant = task_parameter(h);
    const bool applied = abl_apply_stat_change_to(k_abl_variant_modifier[variant & 3], g_battle_target);
    abl_spawn_caption(applied ? variant : RESISTED);
    task_state(h)++;
}

static const BattleTaskFn k_launcher_states[] = {
    abl_launch_034_start,          // 0
    abl_launch_target_glow_start,  // 1
    abl_launch_target_glow_up,     // 2
    abl_launch_wait_le1_timer8,    // 3: only the ground is left
    abl_launch_034_apply,          // 4
    abl_launch_finish_when_idle,   // 5: no target is marked
};

void abl_launch_034() { dispatch(k_launcher_states, task_state(self())); }

// ---------------------------------------------------------------------------------------------
// Type 5: state 0 the ground, state 1 a top

static const BattleTaskFn k_ground_steps[] = {
    abl_state_timer_up1_to_16,    // 0
    abl_wait_owner_param_below3,  // 1: only the ground and one top are left
    abl_effect_end_timer,         // 2
};

static void abl_effect_005_ground() {
    dispatch(k_ground_steps, task_sub_state(self()));
    if (!(self().flags & OBJ_ACTIVE)) return;
    abl_set_current_matrix();
    abl_draw_stat_ground_ring(task_parameter(self()));
    abl_draw_ground_disc(task_parameter(self()));
    plat_geo_pop_matrix();
}

static const AblTopStyle k_top_style_034 = {k_abl_top_upper, k_abl_top_lower, nullptr, 2, false, false};

static void abl_effect_005_top() { abl_top_run(k_top_style_034, true); }

static const BattleTaskFn k_states[] = {
    abl_effect_005_ground,  // 0
    abl_effect_005_top,     // 1
};

void abl_effect_005() { dispatch(k_states, task_state(self())); }
