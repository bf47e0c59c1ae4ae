// Abilities 17 and 171, the split copies: the caster splits into six translucent copies that
// slide apart in pairs, reappear around the target and close in; once the other five are gone,
// copy 0 strikes and fades home.
#include "abilities/ability_effects.h"
#include "abilities/ability_framework.h"
#include "abilities/caster_copies/caster_copies.h"
#include "battle/actors/enemy_actions.h"
#include "battle/flow/battle_state.h"
#include "battle/rules/battle_rules.h"
#include "core/media/sound_driver.h"
#include "field/objects/animation.h"
#include "field/objects/draw_pass.h"
#include "platform/dispatch.h"

// Six copies share one step table and differ by index: bit 0 picks the side, the pair number the
// start delay, and index 0 the one that survives to strike. Copies 1 to 5 end after closing in,
// each lowering the launcher's count, and copy 0 holds its pose until it is the last one counted.
// It then marks the targets, darkens, jumps home and leaves the count itself, which lets the
// launcher show the caster again.
static ObjectHead& self() { return *g_current_object; }

constexpr uint8_t COPY_TYPE = 33;
constexpr uint8_t COPIES = 6;
constexpr int32_t SLIDE = 0x1000;  // a sixteenth of a cell a frame

// ---------------------------------------------------------------------------------------------
// Launcher 43

static void launch_start() {
    abl_launch_from_caster(12, 0);
    BattleTask* striker = nullptr;
    BattleTask* any = nullptr;
    for (uint8_t i = 0; i < COPIES; i++) {
        BattleTask* t = abl_spawn_caster_copy(COPY_TYPE);
        if (!t) continue;
        task_children(t->head) = i;
        task_timer(t->head) = static_cast<uint8_t>((i & 0xFE) + 1);  // pairs at 1, 3 and 5
        // Copy 0 alone can strike. If its spawn fails the striker stays null and abl_mark_without
        // is told so, while any surviving copy will do for hiding the caster.
        if (i == 0) striker = t;
        any = t;
    }
    abl_mark_without(striker);
    abl_take_caster_palette(false);
    abl_hide_caster_for(any);
    sys_play_se(0x100);
}

static const BattleTaskFn k_launcher_states[] = {
    launch_start,                   // 0
    abl_launch_wait_children_show,  // 1
    abl_launch_finish_restore,      // 2: copy 0 marked the targets
};

void abl_launch_017() { dispatch(k_launcher_states, task_state(self())); }

// ---------------------------------------------------------------------------------------------
// The copies (type 33)

static bool odd(ObjectHead& h) { return task_children(h) & 1; }

static void fade_in_copy() {
    abl_copy_set_offsets(192);
    self().depth_bias = 1;
}

static void split_start() {
    ObjectHead& h = self();
    if (--task_timer(h) != 0) return;
    fade_in_copy();
    abl_copy_take_launcher_palette();
    // Odd and even copies get opposite sideways speeds, so 16 frames carry each of them 0x10000,
    // one cell, to its own side.
    abl_set_turned_velocity(0, odd(h) ? SLIDE : -SLIDE);
    task_timer(h) = 16;
    task_sub_state(h)++;
}

// The pairs slide a cell apart, darkening.
static void split_slide() {
    ObjectHead& h = self();
    h.x += h.velocity_x;
    h.z += h.velocity_z;
    // From 192 down to 128 in 16 frames, the darkest offset, so the jump to the target happens
    // unseen.
    abl_copy_add_offsets(-4);
    if (--task_timer(h) == 0) task_sub_state(h)++;
}

// Around the target: two cells in front of it, a cell to either side, closing in.
static void split_reappear() {
    ObjectHead& h = self();
    // The slide left the timer at 0; it counts up to 16 here as a pause, which keeps the pairs two
    // frames apart.
    if (++task_timer(h) != 16) return;
    const ObjectHead* target = abl_aim_record();
    // The velocity fields serve as scratch space for the turned offset from the target. The real
    // speed has to be set after the position is taken from them. An odd copy starts at -0x10000
    // and moves +0x1000 for 16 frames, so both sides meet on the centre line.
    abl_set_turned_velocity(-0x20000, odd(h) ? -0x10000 : 0x10000);
    h.x = target->x + h.velocity_x;
    h.z = target->z + h.velocity_z;
    h.height = target->height;
    abl_set_turned_velocity(0, odd(h) ? SLIDE : -SLIDE);
    if (task_children(h) == 0) sys_play_se(0x101);
    task_timer(h) = 16;
    task_sub_state(h)++;
}

static void split_close_in() {
    ObjectHead& h = self();
    h.x += h.velocity_x;
    h.z += h.velocity_z;
    abl_copy_add_offsets(4);
    if (--task_timer(h) != 0) return;
    if (task_children(h) != 0) {
        abl_effect_end_child();
        return;
    }
    // Copy 0 turns solid for the strike: transparency, blend mode, depth bias and colour offsets
    // are all cleared.
    h.flags &= static_cast<uint8_t>(~OBJ_SEMI_TRANSPARENT);
    h.blend_mode = 0;
    h.depth_bias = 0;
    h.colour_r = h.colour_g = h.colour_b = 0;
    if (abl_caster_is_enemy()) btl_enemy_play_animation_by_id(g_action_actor, 2);
    task_timer(h) = abl_caster_cast_param_a();
    task_sub_state(h)++;
}

// Copy 0 strikes once the five others have ended.
static void strike() {
    ObjectHead& h = self();
    // The count includes copy 0 itself, hence 1. The animation is not advanced before this test
    // passes, so the pose waits for the later pairs.
    if (!g_battle_task_owner || task_children(*g_battle_task_owner) > 1) return;
    fld_advance_animation_once();
    if (!abl_cast_delay_over()) return;
    btl_mark_targets_hit(g_battle_target);
    abl_play_caster_sound(2, 4);
    task_sub_state(h)++;
}

static void strike_end() {
    if (!abl_animation_ended()) return;
    task_timer(self()) = 8;
    task_sub_state(self())++;
}

static void fade_pause() {
    ObjectHead& h = self();
    if (--task_timer(h) != 0) return;
    if (abl_caster_is_enemy()) btl_enemy_play_animation_by_id(g_action_actor, 0);
    fade_in_copy();
    task_timer(h) = 8;
    task_sub_state(h)++;
}

static void fade_out() {
    ObjectHead& h = self();
    // Eight frames from 192 to 128, then home while dark; fade_back climbs the same 64 back to
    // 192.
    abl_copy_add_offsets(-8);
    if (--task_timer(h) != 0) return;
    abl_copy_home();
    task_timer(h) = 8;
    task_sub_state(h)++;
}

static void fade_back() {
    ObjectHead& h = self();
    abl_copy_add_offsets(8);
    if (--task_timer(h) != 0) return;
    // Copy 0 leaves the launcher's count here, one run before the last step ends its task.
    abl_owner_child_ended();
    task_sub_state(h)++;
}

static const BattleTaskFn k_copy_steps[] = {
    split_start,     // 0
    split_slide,     // 1
    split_reappear,  // 2
    split_close_in,  // 3
    strike,          // 4
    strike_end,      // 5
    fade_pause,      // 6
    fade_out,        // 7
    fade_back,       // 8
    abl_effect_end,  // 9
};

static void copy_run() {
    dispatch(k_copy_steps, task_sub_state(self()));
    if (abl_current_shown()) fld_queue_sprite();
}

static const BattleTaskFn k_copy_states[] = {copy_run};

void abl_effect_033() { dispatch(k_copy_states, task_state(self())); }
