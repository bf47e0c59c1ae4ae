// Ability 9: a copy of the caster casts, then three glowing squares light up on the target.
#include "abilities/ability_effects.h"
#include "abilities/ability_framework.h"
#include "battle/flow/battle_state.h"
#include "battle/rules/battle_rules.h"
#include "core/media/palettes.h"
#include "core/media/sound_driver.h"
#include "field/objects/sprite_layer.h"
#include "platform/dispatch.h"

// Plays the cast through a copy of the caster, then lights three squares on the target one after
// another. The launcher hides the caster, waits for its child count to reach 0 as the copy
// finishes, shows the caster again and spawns the glows. Copy and glows share one effect type and
// differ in task_state, 1 for the copy and 0 for a glow. Once the glows are gone, the launcher
// marks the targets hit and frees itself.
static ObjectHead& self() { return *g_current_object; }

constexpr uint8_t GLOW_TYPE = 42;
constexpr uint8_t GLOWS = 3;

// ---------------------------------------------------------------------------------------------
// Launcher 51

static void launch_start() {
    ObjectHead& h = self();
    task_children(h) = 0;
    task_state(h)++;
    ObjectHead* caster = abl_caster();
    // The cast pose is taken afresh.
    if (caster) caster->animation = 255;
    abl_turn_combatant(44, 6);
    if (BattleTask* copy = abl_spawn_caster_copy(GLOW_TYPE)) task_state(copy->head) = 1;
    abl_clut_copy_range(ABL_CLUT_ROW, 33, 15, true);
    g_clut_image[ABL_CLUT_ROW][32] = 0;
    if (caster) caster->flags |= OBJ_HIDDEN;
}

static void launch_glows() {
    ObjectHead& h = self();
    if (task_children(h) != 0) return;
    for (uint8_t i = 0; i < GLOWS; i++) {
        BattleTask* t = abl_spawn_effect(GLOW_TYPE);
        if (!t) continue;
        task_children(t->head) = i;
        // Delays of 1, 5 and 9 runs light the squares 4 frames apart.
        task_timer(t->head) = static_cast<uint8_t>(4 * i + 1);
    }
    abl_turn_combatant(4, 0);
    if (ObjectHead* caster = abl_caster()) caster->flags &= static_cast<uint8_t>(~OBJ_HIDDEN);
    sys_play_se(0x100);
    task_timer(h) = 8;
    task_state(h)++;
}

static void launch_end() {
    g_battle_flags |= BF_NO_HIT_SPARK | BF_ACTION_DONE;
    btl_mark_targets_hit(g_battle_target);
    btl_task_free_current();
}

static const BattleTaskFn k_launcher_states[] = {
    launch_start,               // 0
    launch_glows,               // 1
    abl_launch_wait_timer,      // 2
    abl_launch_wait_children,   // 3
    launch_end,                 // 4
};

void abl_launch_009() { dispatch(k_launcher_states, task_state(self())); }

// ---------------------------------------------------------------------------------------------
// Glows (type 42, state 0)

// Offset from the target by glow number: x, z before the turn by the target's facing, height.
static const int32_t k_glow_offsets[GLOWS][3] = {
    {0, 0, 0},
    {0, 0x8000, 128},
    {0, -0x8000, 256},
};

static void glow_place() {
    ObjectHead& h = self();
    if (--task_timer(h) != 0) return;
    const ObjectHead* target = abl_aim_record();
    const int32_t* offset = k_glow_offsets[task_children(h) % GLOWS];
    // The height offset is in whole units and is shifted to 16.16 here; the other two already have
    // map scale.
    abl_place_ahead_of(target, offset[0], offset[1], offset[2] << 16);
    // Projected once, on the frame the glow is placed; glow() does not repeat it.
    abl_project_current();
    task_counter(h) = 0;
    task_sub_state(h)++;
}

static const BattleTaskFn k_glow_steps[] = {
    glow_place,           // 0
    abl_state_glow_up,    // 1
    abl_end_fade_timer1,  // 2
};

static void abl_draw_target_glow() {
    const uint8_t c = task_counter(self());
    // Both channels are cut to a byte, so the counter can go up to 25, giving 250 and 225, before
    // the first one wraps.
    abl_draw_glow_square(53, 1, static_cast<uint8_t>(10 * c), 0, static_cast<uint8_t>(9 * c));
}

static void glow() {
    dispatch(k_glow_steps, task_sub_state(self()));
    if (abl_current_shown()) abl_draw_target_glow();
}

// ---------------------------------------------------------------------------------------------
// The caster's copy (type 42, state 1)

static void copy_start() {
    ObjectHead& h = self();
    task_timer(h) = abl_caster_cast_param_b();
    task_sub_state(h)++;
}

// The caster's cue comes the cast delay into the pose; 255 means it was played.
static void copy_cast() {
    ObjectHead& h = self();
    // A delay of 3 counts 2, 1, 0 and plays the cue at 0; on the next frame the byte wraps to 255
    // and the count stops. A start value of 0 wraps at once, without a cue.
    if (task_timer(h) < 255) {
        task_timer(h)--;
        if (task_timer(h) == 0) abl_play_caster_sound(2, 5);
    }
    // A copy with no animation at all has no end to wait for.
    if (h.sequence != 0 && !fld_advance_animation_once()) return;
    // The timer is reused, so a cue still pending when the animation ends is dropped.
    task_timer(h) = 8;
    task_sub_state(h)++;
}

static void copy_linger() {
    ObjectHead& h = self();
    if (--task_timer(h) != 0) return;
    // The count drops one step before the task ends, so the launcher can bring the caster back
    // while the copy is still drawn.
    abl_owner_child_ended();
    task_sub_state(h)++;
}

static const BattleTaskFn k_copy_steps[] = {
    copy_start,      // 0
    copy_cast,       // 1
    copy_linger,     // 2
    abl_effect_end,  // 3
};

static void caster_copy() {
    dispatch(k_copy_steps, task_sub_state(self()));
    if (self().flags & OBJ_ACTIVE) fld_queue_sprite();
}

static const BattleTaskFn k_glow_states[] = {
    glow,         // 0
    caster_copy,  // 1
};

void abl_effect_042() { dispatch(k_glow_states, task_state(self())); }
