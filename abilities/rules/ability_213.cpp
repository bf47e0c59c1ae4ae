// Ability 213: the targets flare up one after another, 16 frames apart: each one's colours
// brighten and dim while seven sprites of the module's set burst around it, and each is marked
// as hit when its own flare ends.
#include <iterator>

#include "abilities/ability_effects.h"
#include "abilities/ability_framework.h"
#include "abilities/rules/rules.h"
#include "battle/flow/battle_state.h"
#include "battle/rules/battle_rules.h"
#include "battle/rules/combatants.h"
#include "core/media/palettes.h"
#include "core/media/sound_driver.h"
#include "field/objects/animation.h"
#include "field/objects/draw_pass.h"
#include "platform/dispatch.h"
#include "platform/geometry.h"

BattleTask g_abl_pool_213[ABL_213_POOL_COUNT];

static ObjectHead& self() { return *g_current_object; }

constexpr uint8_t FLARE_TYPE = 107;
constexpr uint32_t SPRITE_MODEL_TABLE = 0xE0000;
constexpr uint8_t SPRITES = 7;
constexpr uint8_t FLARE_STEPS = 16;
constexpr uint8_t NO_SLOT = 255;

// ---------------------------------------------------------------------------------------------
// Launcher 148

static void flare_for(uint8_t id) {
    ObjectHead& h = self();
    BattleTask* t = abl_spawn_effect_uncounted(FLARE_TYPE);
    if (!t) return;
    task_parameter(t->head) = id;
    task_timer(t->head) = static_cast<uint8_t>((task_children(h) * 16) | 1);
    task_children(h)++;
}

// The flares take the combatant id in their work byte: one for each combatant the code means
// (the one combatant of a single code, a group's live members).
static void abl_launch_213_start() {
    ObjectHead& h = self();
    abl_pool_clear(g_abl_pool_213, ABL_213_POOL_COUNT);
    task_children(h) = 0;
    task_state(h)++;
    const BattleTargets targets = btl_target_combatants(g_battle_target);
    for (int i = 0; i < targets.count; i++) flare_for(targets.ids[i]);
    abl_clut_copy_colours(ABL_CLUT_ROW, 0, 16, CLUT_WIDTH);
    sys_play_se(256);
}

static const BattleTaskFn k_launcher_states[] = {
    abl_launch_213_start,         // 0
    abl_launch_finish_when_idle,  // 1: the flares mark
};

static void abl_213_sprite();

void abl_launch_213() {
    dispatch(k_launcher_states, task_state(self()));
    abl_pool_run(g_abl_pool_213, ABL_213_POOL_COUNT, abl_213_sprite);
}

// ---------------------------------------------------------------------------------------------
// A flare (type 107): substep the combatant, counter its palette slot, step its own level (the
// slot follows it, so a flare without one keeps its timing)

static ObjectHead* flare_target() { return btl_combatant_head(task_parameter(self())); }

static void set_level(int level) {
    ObjectHead& h = self();
    task_sub_state2(h) = static_cast<uint8_t>(level);
    const int8_t v = static_cast<int8_t>(level);
    abl_palette_slot_set(task_counter(h), flare_target(), v, v, v);
}

static void abl_effect_107_start() {
    ObjectHead& h = self();
    if (--task_timer(h) != 0) return;
    ObjectHead* target = flare_target();
    abl_place_at(target, false);
    task_children(h) = 0;
    task_timer(h) = FLARE_STEPS;
    task_counter(h) = NO_SLOT;
    task_sub_state2(h) = 0;
    task_sub_state(h)++;
    for (uint8_t k = 0; k < SPRITES; k++) {
        BattleTask* r = abl_pool_take(g_abl_pool_213, ABL_213_POOL_COUNT);
        if (!r) continue;
        task_children(r->head) = k;
        task_timer(r->head) = static_cast<uint8_t>(1 + 4 * k);
        task_children(h)++;
    }
    sys_stop_object_palette_effects(target);
    abl_palette_slot_start(target, 0, 0, 0, 1, &task_counter(h));
}

static void abl_effect_107_up() {
    ObjectHead& h = self();
    set_level(task_sub_state2(h) + 1);
    if (--task_timer(h) == 0) task_sub_state(h)++;
}

static void abl_effect_107_down() {
    ObjectHead& h = self();
    set_level(task_sub_state2(h) - 1);
    if (task_sub_state2(h) != 0) return;
    const uint8_t slot = task_counter(h);
    if (slot < PALETTE_EFFECT_COUNT && (g_palette_effects[slot].flags & PFX_IN_USE) &&
        g_palette_effects[slot].owner == flare_target())
        sys_stop_palette_effect(slot);
    btl_mark_targets_hit(task_parameter(h));
    task_sub_state(h)++;
}

static const BattleTaskFn k_flare_steps[] = {
    abl_effect_107_start,     // 0
    abl_effect_107_up,        // 1
    abl_effect_107_down,      // 2
    abl_end_child_when_idle,  // 3: its sprites
};

static void abl_effect_107_flare() { dispatch(k_flare_steps, task_sub_state(self())); }

static const BattleTaskFn k_effect_states[] = {abl_effect_107_flare};

void abl_effect_107() { dispatch(k_effect_states, task_state(self())); }

// ---------------------------------------------------------------------------------------------
// A sprite (a pool record): param its number 0..6

static void abl_213_sprite_start() {
    ObjectHead& h = self();
    if (--task_timer(h) != 0) return;
    const int k = task_children(h);
    abl_place_round_owner((k & 7) * 512, 12);
    if (g_battle_task_owner) h.height = g_battle_task_owner->height + 384 * BTL_HEIGHT_UNIT;
    abl_sprite_setup({160, 0, 0x04, 4, 1, 0, 0, false});
    fld_set_animation(static_cast<uint8_t>(k % 3));
    task_sub_state(h)++;
}

static void abl_213_sprite_burst() {
    if (!abl_animation_ended()) return;
    abl_owner_child_ended();
    abl_clear_current_task();
}

static const BattleTaskFn k_sprite_steps[] = {
    abl_213_sprite_start,  // 0
    abl_213_sprite_burst,  // 1
};

static void abl_213_sprite() {
    abl_run_with_model_table(SPRITE_MODEL_TABLE, k_sprite_steps, std::size(k_sprite_steps));
    if (abl_current_shown()) fld_queue_sprite();
}
