// Ability 65: a copy of the caster steals the item of the target enemy's first item slot; the
// roll is made at once (abl_steal_attempt), the copy marks the target as its move ends, and a
// system message reports the outcome with the item's name.
#include "abilities/ability_effects.h"
#include "abilities/ability_framework.h"
#include "abilities/caster_copies/caster_copies.h"
#include "abilities/rules/rules.h"
#include "battle/display/captions.h"
#include "battle/flow/battle_state.h"
#include "battle/rules/battle_rules.h"
#include "core/ui/message_window.h"
#include "field/objects/draw_pass.h"
#include "platform/dispatch.h"

// Two linked state machines run on the current object: a launcher that settles the theft on its
// first frame and tells of it later, and a caster copy that plays the move. The launcher hides the
// caster, keeps the text number in its counter and the item in its work word, then waits for its
// child count to reach 0. The copy reports to its owner once its animation has ended. Only then
// does the caster reappear, and after a pause the message follows.
static ObjectHead& self() { return *g_current_object; }

constexpr uint8_t COPY_TYPE = 69;
constexpr uint8_t RETURN_FRAMES = 30;

// The launcher keeps the item taken in its work word.
static int32_t& stolen_item(ObjectHead& h) { return task_work(h, 2); }

static void abl_launch_065_steal() {
    ObjectHead& h = self();
    abl_place_at(abl_caster(), true);
    task_children(h) = 0;
    task_timer(h) = RETURN_FRAMES;
    task_state(h)++;
    abl_turn_combatant(12, 2);
    BattleTask* copy = abl_spawn_caster_copy(COPY_TYPE);
    abl_hide_caster_for(copy);
    abl_mark_without(copy);
    // Settled before the move is seen, so text and item must be stored in the task: the report
    // state runs on a later frame and reads them from there.
    const AblStealOutcome out = abl_steal_attempt(false);
    task_counter(h) = out.text;
    stolen_item(h) = out.item;
}

static void abl_launch_065_return() {
    ObjectHead& h = self();
    if (task_children(h) != 0) return;
    // True once, on the first frame after the copy has reported, while the timer still holds its
    // start value. The caster is turned and shown here, then the countdown runs for 30 frames.
    if (task_timer(h) == RETURN_FRAMES) {
        abl_turn_combatant(4, 0);
        if (ObjectHead* caster = abl_caster()) caster->flags &= static_cast<uint8_t>(~OBJ_HIDDEN);
    }
    if (--task_timer(h) == 0) task_state(h)++;
}

static void abl_launch_065_report() {
    ObjectHead& h = self();
    if (g_battle_message_busy != 0) return;
    // The item is passed on as two bytes, low then high: 0x0203 becomes 3 and 2.
    const uint16_t item = static_cast<uint16_t>(stolen_item(h));
    if (task_counter(h) == ABL_STEAL_TAKEN) abl_set_item_name_string(static_cast<uint8_t>(item), static_cast<uint8_t>(item >> 8));
    btl_queue_message(1, 30, sys_system_text(task_counter(h)));
    task_state(h)++;
}

static const BattleTaskFn k_launcher_states[] = {
    abl_launch_065_steal,              // 0
    abl_launch_065_return,             // 1
    abl_launch_065_report,             // 2
    abl_launch_finish_when_msg_idle,   // 3
};

void abl_launch_065() { dispatch(k_launcher_states, task_state(self())); }

// ---------------------------------------------------------------------------------------------
// The caster copy (type 69)

static void abl_effect_069_cue() {
    abl_animation_ended();
    // The animation result above is ignored, so the cast delay alone gates the sound; the next
    // step waits for the animation's end.
    if (!abl_cast_delay_over()) return;
    abl_play_caster_sound(0, 4);
    task_sub_state(self())++;
}

static void abl_effect_069_mark() {
    if (!abl_animation_ended()) return;
    btl_mark_targets_hit(g_battle_target);
    // Lets the launcher leave its waiting state; the copy itself ends one step later.
    abl_owner_child_ended();
    task_sub_state(self())++;
}

static const BattleTaskFn k_copy_steps[] = {
    abl_state_cast_delay,  // 0
    abl_effect_069_cue,    // 1
    abl_effect_069_mark,   // 2
    abl_effect_end,        // 3
};

static void abl_effect_069_copy() {
    dispatch(k_copy_steps, task_sub_state(self()));
    // The step just run may have ended the task, so the sprite is queued only while the object is
    // still active.
    if (self().flags & OBJ_ACTIVE) fld_queue_sprite();
}

static const BattleTaskFn k_effect_states[] = {abl_effect_069_copy};

void abl_effect_069() { dispatch(k_effect_states, task_state(self())); }
