// Abilities 11 and 141: a copy of the caster strikes three times in its place, waiting out the
// target's reaction between the blows; the series ends when the target falls, and for ability 11
// also at random (one chance in eight each frame of the wait). The copy signals its launcher by
// writing 255 into the launcher's count. The blow series is shared with ability 119.
#include "abilities/ability_effects.h"
#include "abilities/ability_framework.h"
#include "abilities/caster_copies/caster_copies.h"
#include "battle/actors/enemy_actions.h"
#include "battle/flow/battle_state.h"
#include "battle/rules/battle_rules.h"
#include "core/media/upload_queue.h"
#include "field/objects/animation.h"
#include "field/objects/draw_pass.h"
#include "platform/dispatch.h"
#include "platform/random.h"

static ObjectHead& self() { return *g_current_object; }

constexpr uint8_t SIGNAL = 255;
constexpr uint16_t EARLY_END_ABILITY = 11;

// ---------------------------------------------------------------------------------------------
// Launcher 68: it keeps its own place

static void launch_start() {
    ObjectHead& h = self();
    task_children(h) = 0;
    task_timer(h) = 0;
    task_state(h)++;
    abl_turn_combatant(12, 2);
    abl_hide_caster_for(abl_spawn_strike_copy(5, true));
}

static const BattleTaskFn k_launcher_states[] = {
    launch_start,               // 0
    abl_launch_wait_wrap_show,  // 1
    btl_task_finish,            // 2: the copy marked the targets
};

void abl_launch_011() { dispatch(k_launcher_states, task_state(self())); }

// ---------------------------------------------------------------------------------------------
// The blow series (type 31, states 4 and 5)

static uint8_t blows_of(ObjectHead& h) { return task_state(h) == 5 ? 3 : 2; }
static uint8_t series_end(ObjectHead& h) { return static_cast<uint8_t>(3 * blows_of(h)); }

static void signal_launcher() {
    if (g_battle_task_owner) task_children(*g_battle_task_owner) = SIGNAL;
}

static void end_series() {
    signal_launcher();
    task_sub_state(self()) = series_end(self());
}

static void series_blow() {
    fld_advance_animation_once();
    if (!abl_cast_delay_over()) return;
    abl_play_caster_sound(2, 0);
    btl_mark_targets_hit(g_battle_target);
    task_sub_state(self())++;
}

static void series_wait() {
    ObjectHead& h = self();
    if (!abl_animation_ended()) return;
    if (task_sub_state(h) + 1 == series_end(h)) signal_launcher();
    task_sub_state(h)++;
}

// The caster's next swing on the copy. A party caster's frame selection may queue the caster's
// image for upload; the copy takes back only what its own selection queued.
static void next_swing() {
    ObjectHead& h = self();
    if (abl_caster_is_enemy()) {
        h.animation = 255;
        btl_enemy_play_animation_by_id(g_action_actor, 2);
        return;
    }
    const uint8_t queued = g_vram_upload_count;
    fld_set_animation(static_cast<uint8_t>((h.facing & 7) + 12));
    while (g_vram_upload_count > queued && g_vram_upload_count <= VRAM_UPLOAD_CAPACITY) {
        const uint8_t n = --g_vram_upload_count;
        g_vram_upload_x[n] = g_vram_upload_y[n] = 0;
        g_vram_upload_block[n] = nullptr;
        g_vram_upload_block_bytes[n] = 0;
    }
}

static void series_rearm() {
    ObjectHead& h = self();
    if (abl_targets_out(g_battle_target)) {
        end_series();
        return;
    }
    if (g_ability_current == EARLY_END_ABILITY && (plat_rand() & 7) == 0) {
        end_series();
        return;
    }
    if (abl_targets_reacting(g_battle_target)) return;
    next_swing();
    task_timer(h) = abl_caster_cast_param_a();
    task_sub_state(h)++;
}

static const BattleTaskFn k_two_blows[] = {
    abl_state_cast_delay,  // 0
    series_blow,           // 1
    series_wait,           // 2
    series_rearm,          // 3
    series_blow,           // 4
    series_wait,           // 5: the signal
    abl_effect_end,        // 6
};

static const BattleTaskFn k_three_blows[] = {
    abl_state_cast_delay,  // 0
    series_blow,           // 1
    series_wait,           // 2
    series_rearm,          // 3
    series_blow,           // 4
    series_wait,           // 5
    series_rearm,          // 6
    series_blow,           // 7
    series_wait,           // 8: the signal
    abl_effect_end,        // 9
};

void abl_copy_blow_series(uint8_t blows) {
    if (blows == 3)
        dispatch(k_three_blows, task_sub_state(self()));
    else
        dispatch(k_two_blows, task_sub_state(self()));
    if (self().flags & OBJ_ACTIVE) fld_queue_sprite();
}

void abl_effect_031_three_blows() { abl_copy_blow_series(3); }
