// The launcher states and effect sub-states that many modules' tables share.
#include "abilities/ability_framework.h"

#include "battle/display/captions.h"
#include "battle/flow/battle_state.h"
#include "battle/rules/battle_rules.h"
#include "core/media/palettes.h"
#include "core/media/sound_driver.h"
#include "field/map/map_commands.h"
#include "field/objects/animation.h"
#include "field/objects/draw_pass.h"
#include "platform/geometry.h"
#include "platform/frame_loop.h"
#include "platform/random.h"

static ObjectHead& self() { return *g_current_object; }
static uint8_t& state() { return task_state(self()); }
static uint8_t& substate() { return task_sub_state(self()); }
static uint8_t& timer() { return task_timer(self()); }
static uint8_t& counter() { return task_counter(self()); }
// This one byte is a child count in the launcher waits, a palette slot in abl_launch_010_start and
// a direction in abl_state_spiral_out_fast, so a task cannot use it for two of these at once.
static uint8_t& param() { return task_children(self()); }

// The owner's param counts down past 0 on purpose: the wrap convention waits for 255.
static void release_owner() {
    if (g_battle_task_owner) task_children(*g_battle_task_owner)--;
}

// Meant for children that were counted when spawned. An uncounted one that ends here takes the
// owner's count one too low, which is how a count of 0 becomes the 255 that the wrap waits look
// for.
static void end_child() {
    release_owner();
    btl_task_free_current();
}

static void show_caster() {
    if (g_battle_task_owner) g_battle_task_owner->flags &= static_cast<uint8_t>(~OBJ_HIDDEN);
}

// The timer is lowered before the test, so 1 ends on this call, while 0 wraps to 255 and takes 256
// calls.
static bool timer_down() { return --timer() == 0; }

static bool animation_ended() { return abl_animation_ended(); }

// A slot started for the target: one that is still the target's.
static void target_slot_add(uint8_t slot, int8_t d) {
    // The slot may have passed to another object since it was given, and its colours must then be
    // left alone. A number past the last slot goes through, because abl_palette_slot_add ignores
    // it.
    if (slot < PALETTE_EFFECT_COUNT && g_palette_effects[slot].owner != g_battle_target_record) return;
    abl_palette_slot_add(slot, d, d, d);
}

// Launcher states.

void abl_launch_wait_children_show() {
    if (param() != 0) return;
    abl_turn_combatant(4, 0);
    show_caster();
    state()++;
}

void abl_launch_wait_children_restore() {
    if (param() != 0) return;
    abl_palette_restore_work_row();
    abl_turn_combatant(4, 0);
    show_caster();
    state()++;
}

// 255 comes either from an uncounted child ending through end_child or straight from
// abl_spawn_signal_effect when no task was free, so a failed spawn does not hold the launcher
// here.
void abl_launch_wait_wrap_show() {
    if (param() != 255) return;
    show_caster();
    abl_turn_combatant(4, 0);
    state()++;
}

void abl_launch_wait_wrap_finish() {
    if (param() != 255) return;
    abl_palette_restore_work_row();
    abl_turn_combatant(4, 0);
    show_caster();
    btl_task_finish();
}

void abl_launch_finish_restore() {
    abl_palette_restore_work_row();
    btl_task_finish();
}

void abl_launch_wait_children() {
    if (param() == 0) state()++;
}

void abl_launch_wait_timer() {
    if (timer_down()) state()++;
}

void abl_launch_wait_param_le1() {
    if (param() <= 1) state()++;
}

void abl_launch_finish_when_idle() {
    if (param() == 0) btl_task_finish();
}

void abl_launch_finish_mark_when_idle() {
    if (param() == 0) btl_task_finish_mark();
}

void abl_launch_mark_when_idle() {
    if (param() != 0) return;
    btl_mark_targets_hit(g_battle_target);
    state()++;
}

void abl_launch_finish_mark_after_timer() {
    if (timer_down()) btl_task_finish_mark();
}

void abl_launch_finish_mark_on_signal() {
    if (param() == 255) btl_task_finish_mark();
}

void abl_launch_wait_last_child() {
    // At 0 no child is left that could bring the count to 1.
    if (param() <= 1) state()++;
}

void abl_launch_wait_le1_timer8() {
    if (param() > 1) return;
    timer() = 8;
    state()++;
}

void abl_launch_010_start() {
    sys_stop_object_palette_effects(g_battle_target_record);
    param() = PALETTE_EFFECT_COUNT;  // no slot until one is given: slot 0 may be another's
    // The slot number is written only if a slot is given, and it lands where
    // abl_state_palette_slot_up reads it.
    abl_palette_slot_start(g_battle_target_record, 0, 0, 0, 1, &param());
    timer() = 0;
    state()++;
}

void abl_launch_target_glow_start() {
    if (!timer_down()) return;
    // Stopping the target's effects also removes its status tint, which flash_end puts back.
    sys_stop_object_palette_effects(g_battle_target_record);
    counter() = PALETTE_EFFECT_COUNT;  // no slot until one is given
    abl_palette_slot_start(g_battle_target_record, 0, 0, 0, 1, &counter());
    timer() = 8;
    state()++;
}

// Eight calls from abl_launch_target_glow_start add 8 to each colour. The timer is 0 on leaving,
// so a later state that counts it down must set it again.
void abl_launch_target_glow_up() {
    target_slot_add(counter(), 1);
    if (timer_down()) state()++;
}

void abl_launch_finish_when_msg_idle() {
    if (g_battle_message_busy == 0) btl_task_finish();
}

void abl_launch_wait_few_children() {
    if (param() > 4) return;
    timer() = 8;
    state()++;
}

void abl_launch_sound_after_timer() {
    if (!timer_down()) return;
    sys_play_se(256);
    state()++;
}

void abl_step_count_down_flinch() {
    if (!timer_down()) return;
    btl_inflict_condition(g_battle_target, 0x10);
    state()++;
}

void abl_launch_condition20_after_timer() {
    if (!timer_down()) return;
    btl_inflict_condition(g_battle_target, 0x20);
    state()++;
}

// Effect states and sub-states.

void abl_effect_end() { btl_task_free_current(); }

void abl_effect_end_child() { end_child(); }

void abl_effect_end_timer() {
    if (timer_down()) end_child();
}

// The timer must start even: an odd one goes from 1 to 255 and misses 0.
void abl_effect_end_timer2() {
    timer() = static_cast<uint8_t>(timer() - 2);
    if (timer() == 0) end_child();
}

void abl_step_count_down2_to_negative_end() {
    timer() = static_cast<uint8_t>(timer() - 2);
    // Reading the byte as signed lets odd starts end too, as 1 becomes -1. A start of 2 ends one
    // call after reaching 0, and one of 130 or more ends at once.
    if (static_cast<int8_t>(timer()) < 0) end_child();
}

void abl_end_child_when_idle() {
    if (param() == 0) end_child();
}

void abl_end_brighten_child() {
    ObjectHead& o = self();
    o.colour_r = static_cast<uint8_t>(o.colour_r + 16);
    o.colour_g = static_cast<uint8_t>(o.colour_g + 16);
    o.colour_b = static_cast<uint8_t>(o.colour_b + 16);
    // Only red is tested, and for equality, so it must start on a multiple of 16. From 0 it takes
    // twelve calls.
    if (o.colour_r == 192) end_child();
}

// The timer is a rising value here, not a countdown; the counter sets the length. A counter of 16
// with step 8 raises the timer by 128.
static void fade_end(uint8_t step) {
    timer() = static_cast<uint8_t>(timer() + step);
    if (--counter() == 0) end_child();
}

void abl_end_fade_timer8() { fade_end(8); }
void abl_end_fade_timer1() { fade_end(1); }

void abl_wait_anim_end() {
    if (animation_ended()) substate()++;
}

void abl_state_anim_end_black() {
    if (!animation_ended()) return;
    ObjectHead& o = self();
    o.flags |= OBJ_SEMI_TRANSPARENT;
    o.blend_mode = 1;
    o.colour_r = o.colour_g = o.colour_b = 0;
    substate()++;
}

// Without an owner this reads 0, so the three waits below pass at once instead of hanging.
static uint8_t owner_param() { return g_battle_task_owner ? task_children(*g_battle_task_owner) : 0; }

void abl_wait_owner_param_one() {
    // As the launcher's wait for its last child: at 0 the 1 can never come.
    if (owner_param() <= 1) substate()++;
}

void abl_wait_owner_param_le1() {
    if (owner_param() <= 1) substate()++;
}

void abl_wait_owner_param_below3() {
    if (owner_param() < 3) substate()++;
}

// The owner is released while the task lives on, so the task must later end through
// abl_effect_end; end_child would count it down a second time.
void abl_wait_anim_release_owner() {
    if (!animation_ended()) return;
    release_owner();
    substate()++;
}

void abl_state_cast_delay() {
    timer() = abl_caster_cast_param_a();
    substate()++;
}

// The end is tested for equality, so the start must be a whole number of steps away: 0 to 16 by 2
// takes eight calls, while an odd start goes past 16 and round without meeting it.
static void count_up(uint8_t& v, uint8_t step, uint8_t end) {
    v = static_cast<uint8_t>(v + step);
    if (v == end) substate()++;
}

void abl_state_substep_to16() { count_up(task_parameter(self()), 2, 16); }
void abl_state_timer_to16() { count_up(timer(), 2, 16); }
void abl_state_timer_up1_to_16() { count_up(timer(), 1, 16); }
void abl_state_timer_to_30() { count_up(timer(), 1, 30); }
void abl_state_timer_to_32() { count_up(timer(), 1, 32); }
void abl_state_counter_up2_to_16() { count_up(counter(), 2, 16); }

void abl_state_glow_up() {
    counter() = static_cast<uint8_t>(counter() + 2);
    count_up(timer(), 2, 16);
}

// This moves the main state, not the sub-state. From a timer of 0 it adds 16 to each colour over
// sixteen calls.
void abl_state_palette_slot_up() {
    abl_palette_slot_add(param(), 1, 1, 1);
    timer()++;
    if (timer() == 16) state()++;
}

void abl_state_param_down_next() {
    if (--param() == 0) substate()++;
}

void abl_state_counter_down_next() {
    if (--counter() == 0) substate()++;
}

void abl_state_timer_down_next() {
    if (timer_down()) substate()++;
}

void abl_reset_timer_next_substate() {
    timer() = 0;
    substate()++;
}

void abl_step_start_fade_136() {
    timer() = 0;
    counter() = 136;
    substate()++;
}

void abl_step_start_fade_colours() {
    if (!timer_down()) return;
    ObjectHead& o = self();
    o.flags |= OBJ_SEMI_TRANSPARENT;
    o.blend_mode = 1;
    o.colour_r = o.colour_g = o.colour_b = 0;
    substate()++;
}

void abl_state_wait_idle() {
    if (param() == 0) substate()++;
}

void abl_state_glow_slot_rise() {
    abl_palette_slot_add(counter(), 1, 1, 1);
    if (timer_down()) substate()++;
}

void abl_state_animate_screen_once() {
    if (animation_ended()) {
        substate()++;
        return;
    }
    fld_queue_screen_sprite();
}

// velocity_x is the radius, growing by 2 a call, and the low four bits of param pick one of
// sixteen directions. The climb slows until its speed is no more than work_word: 100 with 30 gives
// 70, 40 and 10, then stops. These speeds are added to the full height, not to its high half as in
// abl_vertical_step.
void abl_state_spiral_out_fast() {
    ObjectHead& o = self();
    o.velocity_x += 2;
    abl_place_round_owner((param() & 15) * 256, o.velocity_x);
    if (o.work_word < o.vertical_velocity) {
        o.vertical_velocity -= o.work_word;
        o.height += o.vertical_velocity;
    }
    count_up(timer(), 2, 16);
}

void abl_state_dust_start() {
    ObjectHead& o = self();
    // The radius falls between 8 and 15, and eight values of param go once round the owner.
    o.velocity_x = 8 + (plat_rand() & 7);
    abl_place_round_owner(param() * 512, o.velocity_x);
    if (g_battle_task_owner) o.height = g_battle_task_owner->height;
    timer() = 8;
    counter() = 16;
    substate()++;
}

void abl_wave_drift_end() {
    ObjectHead& o = self();
    // The turn is faster while the timer is high: 2 a call from 64 up to 127, then 1 below 64.
    // From 96, where abl_step_swirl_shrink stops, the end at 48 is twenty-four calls away; an odd
    // timer would miss it.
    param() = static_cast<uint8_t>(param() + (timer() >> 6) + 1);
    if (g_frame_counter & 1) counter()--;
    // One eighth of a cell along the facing quadrant.
    static const int8_t k_step[4][2] = {{0, 1}, {1, 0}, {0, -1}, {-1, 0}};
    o.x += k_step[o.facing & 3][0] * 0x2000;
    o.z += k_step[o.facing & 3][1] * 0x2000;
    timer() = static_cast<uint8_t>(timer() - 2);
    if (timer() == 48) end_child();
}

// The timer counts up to 0 as a signed byte: 240 is -16 and takes sixteen calls. The map gets its
// tint of 0 before the task goes. The owner is not counted down, so this suits an uncounted task.
void abl_map_tint_restore_end() {
    timer()++;
    fld_tint_map(static_cast<int8_t>(timer()));
    if (timer() == 0) btl_task_free_current();
}

void abl_state_fade_counter_end() {
    // The timer holds at 46 while the counter alone decides when the task ends.
    if (timer() != 46) timer()++;
    if (--counter() == 0) end_child();
}

void abl_state_apply_stat_change() {
    // The caption counts as this task's only child, when there is one to count.
    param() = abl_spawn_stat_change_effect(task_parameter(self()), task_sub_state2(self())) ? 1 : 0;
    substate()++;
}

// The owner's count, the timer and the counter are left as they are; a counted child cleared this
// way stays in its owner's count.
void abl_clear_current_task() {
    ObjectHead& o = self();
    o.flags = 0;
    task_state(o) = task_sub_state(o) = task_sub_state2(o) = task_parameter(o) = 0;
}

void abl_nop() {}

// Target flash: the glow's slot brought down again, then the status tint back.

void abl_step_target_flash_start2() { abl_launch_target_glow_start(); }

static void flash_end() {
    // The stop must come before the tint, since it would take a freshly started tint away as well.
    sys_stop_object_palette_effects(g_battle_target_record);
    abl_attach_combatant_tint(g_battle_target);
    state()++;
}

void abl_step_target_flash_down() {
    target_slot_add(counter(), -1);
    if (timer_down()) flash_end();
}

void abl_step_target_flash_down_to_zero() {
    const uint8_t slot = counter();
    const bool ours = slot < PALETTE_EFFECT_COUNT && g_palette_effects[slot].owner == g_battle_target_record &&
                      (g_palette_effects[slot].flags & PFX_IN_USE);
    // Without a slot of its own there is nothing to bring down.
    if (ours && g_palette_effects[slot].red != 0) {
        target_slot_add(slot, -1);
        return;
    }
    flash_end();
}

void abl_step_copy_owner_position() {
    ObjectHead& o = self();
    if (g_battle_task_owner) {
        o.x = g_battle_task_owner->x;
        o.z = g_battle_task_owner->z;
        o.height = g_battle_task_owner->height;
    }
    timer() = counter() = 0;
    substate()++;
}

void abl_step_counter_down_end() {
    if (--counter() == 0) end_child();
}

void abl_step_fade_in_16() {
    timer()++;
    count_up(counter(), 1, 16);
}

void abl_step_phase_count_down() {
    param()++;
    if (timer_down()) substate()++;
}

void abl_step_phase_fade2_end() {
    param()++;
    counter() = static_cast<uint8_t>(counter() - 2);
    if (counter() == 0) end_child();
}

void abl_step_rise_to_25_signal() {
    counter()++;
    timer()++;
    if (timer() != 25) return;
    // The signal is the top bit of the owner's child count, so the count below it survives. Until
    // the bit is cleared, the owner's waits for 0 or 1 do not pass.
    if (g_battle_task_owner) task_children(*g_battle_task_owner) |= 0x80;
    substate()++;
}

// From a timer of 0 this takes ninety-six calls, param gaining 1, then 2, then 3 a call as the
// timer passes 64 and 128. The counter rises only on odd frames.
void abl_step_swirl_grow() {
    param() = static_cast<uint8_t>(param() + timer() / 64 + 1);
    if (g_frame_counter & 1) counter()++;
    timer() = static_cast<uint8_t>(timer() + 2);
    if (timer() == 192) substate()++;
}

// From the 192 that abl_step_swirl_grow ends on, 96 is forty-eight calls away.
void abl_step_swirl_shrink() {
    param() = static_cast<uint8_t>(param() + timer() / 64 + 1);
    if (g_frame_counter & 1) counter()--;
    timer() = static_cast<uint8_t>(timer() - 2);
    if (timer() == 96) substate()++;
}

void abl_step_wait_children_le4() {
    if (param() > 4) return;
    timer() = 8;
    substate()++;
}

void abl_step_mark_work_target_end() {
    if (param() != 0) return;
    // task_parameter holds a target code here, so the hit can fall on targets other than
    // g_battle_target, and only once the task's own children are done.
    btl_mark_targets_hit(task_parameter(self()));
    end_child();
}
