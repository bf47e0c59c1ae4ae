// The generic enemy states other than the hit reaction: start and entrance, idle, attack, cast
// and release, run away and the condition pose, and the default hooks of random battles.
#include "battle/display/captions.h"
#include "battle/actors/enemy_actions.h"
#include "battle/actors/enemy_behaviour.h"
#include "battle/actors/enemy_setup.h"
#include "battle/flow/battle_flow.h"
#include "battle/flow/battle_state.h"
#include "battle/flow/battle_tasks.h"
#include "battle/rules/ability_record.h"
#include "battle/rules/battle_rules.h"
#include "battle/rules/combatants.h"
#include "core/data/data_files.h"
#include "core/data/game_state.h"
#include "core/data/area_state.h"
#include "core/flow/transitions.h"
#include "core/media/palettes.h"
#include "core/media/sound_driver.h"
#include "core/ui/menu_windows.h"
#include "field/field.h"
#include "platform/random.h"

namespace {

// These shorthands follow g_enemy_current without a null test, so the functions below may run only
// while it points at an enemy.
EnemyCombatant& self() { return *g_enemy_current; }
ObjectHead& head() { return g_enemy_current->head; }
uint8_t self_id() { return btl_combatant_id_byte(head()); }

// Callers take a true result as the end of the animation and move on to their next step.
bool animate() { return btl_enemy_advance_animation(); }
bool animate_once() { return btl_enemy_advance_animation_once(); }

// The ability's flag byte (the high byte of its element word): 0x08 physical hit effects and
// no cast pose.
uint8_t ability_flag_byte() { return static_cast<uint8_t>(btl_ability_record(g_ability_current)->element_flags >> 8); }

// Null when the stored id names no record. The two delays below then read as 0, meaning no wait.
const EnemyData* own_data() { return btl_enemy_data(self().enemy_data); }
uint8_t wind_up() { return own_data() ? own_data()->cast_a : 0; }
uint8_t cast_pose() { return own_data() ? own_data()->cast_b : 0; }

// Cue 0 is the attack sound and cue 1 the cast sound. An entry that cannot be read comes back as
// 0xFFFF and stays silent.
void play_cue(int n) { btl_play_sound_unless_none(btl_enemy_table_u16(self().cue_table, static_cast<unsigned>(n))); }

// Random battles play the two sounds of the enemy's EnemyData slot in the area's bank.
uint16_t own_sound(int n) { return static_cast<uint16_t>(0x600 + n + 2 * self().enemy_data); }

// The frame that brings the timer to zero already counts as finished: a timer of 3 is done on the
// third call, and 1 and 0 are both done on the first.
bool counts_down(uint8_t& timer) {
    if (timer > 0) timer--;
    return timer == 0;
}

}  // namespace

void btl_play_sound_unless_none(uint16_t id) {
    if (id != 0xFFFF) sys_play_sound_effect(id);
}

// Common end of an enemy's action: back to idle, no longer busy, and ready for a new action.
// During a counter the action kind is kept.
void btl_enemy_act_done() {
    btl_enemy_set_state(self(), ENEMY_TO_IDLE);
    btl_clear_busy(self_id());
    self().condition &= ~COND_NO_EFFECT;
    if (!(g_battle_flags & BF_COUNTER)) self().action.kind = 0;
}

void btl_enemy_finish_if_done() {
    if (g_battle_flags & BF_ACTION_DONE) btl_enemy_act_done();
}

void btl_enemy_critical_roll() {
    // Only enemies with this capability bit draw a random number, and half of their draws succeed.
    if (!(self().capability & 0x8) || !(plat_rand() & 1)) return;
    g_battle_flags |= BF_CRITICAL;
    uint8_t slot = btl_task_spawn(TASK_SPRITE, 2);
    // The critical flag is already set, so having no free task costs only the sprite, not the
    // effect.
    if (slot != TASK_NONE) g_battle_tasks[slot].owner = btl_owner_code(&head());
}

// ---- 0, 1: start and entrance

void btl_enemy_state_start() {
    // The animation call below passes just a number, so the table it refers to is chosen first.
    self().animation_table = ENEMY_TABLE_BUILT_IN | 0;
    g_battle_hooks.victory = btl_default_victory_hook;
    g_battle_hooks.teardown = btl_default_teardown_hook;
    btl_enemy_play_animation(0);
    head().flags |= OBJ_HIDDEN;  // not drawn until the entrance starts
    btl_apply_status_tint(self().status);
    // Only the state moves on. The sub-state is left alone because the entrance reads it to choose
    // between growing (0) and walking in (1).
    enemy_state(head())++;
}

// Grows the enemy from nothing to full size, 0x10000, at rising speed. velocity_x serves as the
// growth per frame and carrier as its increase, 0x666 or 1638. After ten growing frames the scale
// is 45 * 1638 = 73710, past 65536, and the next call switches scaling off, which drops the
// overshoot.
static void entrance_grow() {
    ObjectHead& h = head();
    if (enemy_sub_state2(h) == 0) {
        h.flags &= static_cast<uint8_t>(~OBJ_HIDDEN);
        btl_enemy_play_animation(0);
        enemy_scale_mode(h) = 2;
        h.scale_x = h.scale_y = 0;
        h.velocity_x = 0;
        h.carrier = 0x666;
        enemy_sub_state2(h) = 1;
    } else if (h.scale_x >= 0x10000) {
        enemy_scale_mode(h) = 0;
        btl_enemy_set_state(self(), ENEMY_IDLE);
    } else {
        h.scale_x += h.velocity_x;
        h.scale_y += h.velocity_x;
        h.velocity_x += h.carrier;
    }
    animate();
}

static void entrance_walk() {
    ObjectHead& h = head();
    if (enemy_sub_state2(h) == 0) {
        h.flags &= static_cast<uint8_t>(~OBJ_HIDDEN);
        btl_enemy_play_animation(0);
        // The carrier pair remembers the final spot while x and z are moved back from it.
        h.carrier = h.x;
        h.carrier_offset = h.z;
        // The enemy starts 8 map units behind its spot and walks in at half a unit per frame.
        h.velocity_x = 0x80000;
        h.velocity_z = 0;
        btl_rotate_by_facing(&h);
        h.x -= h.velocity_x;
        h.z -= h.velocity_z;
        // The velocity pair first held the whole starting offset and now becomes the step per
        // frame, turned by facing in the same way.
        h.velocity_x = 0x8000;
        h.velocity_z = 0;
        btl_rotate_by_facing(&h);
        enemy_sub_state2(h)++;
        return;
    }
    animate();
    h.x += h.velocity_x;
    h.z += h.velocity_z;
    h.height = btl_ground_height_word(h.x, h.z);
    // The exact comparison works because the offset 0x80000 is sixteen whole steps of 0x8000. If
    // either number changes, the offset must stay a multiple of the step, or the enemy walks past
    // its spot and never reaches idle.
    if (h.x == h.carrier && h.z == h.carrier_offset) btl_enemy_set_state(self(), ENEMY_IDLE);
}

void btl_enemy_state_entrance() {
    if (enemy_sub_state(head()) == 0)
        entrance_grow();
    else if (enemy_sub_state(head()) == 1)
        entrance_walk();
}

// ---- 2, 3: idle

void btl_enemy_state_to_idle() {
    // A guarding enemy rests in animation 8 instead of the ordinary idle animation.
    btl_enemy_play_animation((self().condition & COND_GUARDING) ? 8 : 0);
    animate();
    enemy_state(head()) = ENEMY_IDLE;
}

static bool targeted_now() {
    if (!g_target_cursor_on || !g_input_action) return false;
    uint8_t code = g_input_action->target_code;
    // The target code is either a single combatant id or carries the bit for all enemies, which
    // lights up every idle enemy at once.
    return code == self_id() || (code & TARGET_ENEMIES);
}

// Sub-state 0 waits to be targeted and 1 means a palette effect is running. The effect's slot
// number is kept in the head so that later frames can update and stop it.
static void target_highlight() {
    ObjectHead& h = head();
    if (enemy_sub_state(h) == 0) {
        if (!targeted_now()) return;
        enemy_palette_slot(h) = sys_start_palette_effect(&h, 0, 0, 0, 0);
        enemy_sub_state(h) = 1;
        return;
    }
    uint8_t slot = enemy_palette_slot(h);
    // The slot number is checked before use, so an enemy without a valid effect slot goes through
    // the same steps with no colour change.
    if (slot < PALETTE_EFFECT_COUNT) {
        PaletteEffectSlot& p = g_palette_effects[slot];
        p.red = p.green = p.blue = static_cast<int8_t>(g_pulse_value);
    }
    if (!targeted_now()) {
        sys_stop_palette_effect(slot);
        enemy_sub_state(h) = 0;
    }
}

// The confused sway follows the enemy's status-icon task, whose slot is the enemy's id.
static void confusion_sway() {
    EnemyCombatant& e = self();
    if (!(e.status & STATUS_CONFUSED) || self_id() >= BATTLE_TASK_COUNT) return;
    ObjectHead& icon = g_battle_tasks[self_id()].head;
    // The icon's timer byte is read as signed. It runs down to -12, where COND_SWAY flips, then up
    // to 12, where it flips back, so a full sway takes 48 frames.
    int8_t counter = static_cast<int8_t>(task_timer(icon));
    if (!(e.condition & COND_SWAY)) {
        counter--;
        if (counter < -11) e.condition ^= COND_SWAY;
    } else {
        counter++;
        if (counter > 11) e.condition ^= COND_SWAY;
    }
    task_timer(icon) = static_cast<uint8_t>(counter);
    uint8_t facing = e.head.facing & 3;
    // The icon task's position is whatever its slot holds: the sway wraps as a 32-bit word.
    const auto sway = [&](int32_t from) {
        return static_cast<int32_t>(static_cast<uint32_t>(from) + static_cast<uint32_t>(counter * 0x200));
    };
    // The position is worked out from the icon task's position each frame and not from the enemy's
    // own, so the sway cannot drift. At counter 12 the offset is 0x1800. Facings 1 and 3 sway
    // along x, the others along z.
    if (facing == 1 || facing == 3)
        e.head.x = sway(icon.x);
    else
        e.head.z = sway(icon.z);
}

void btl_enemy_state_idle() {
    target_highlight();
    confusion_sway();
    // This condition freezes only the animation; the target highlight and the sway above carry on.
    if (!(self().condition & COND_IDLE_STOPPED)) animate();
}

// ---- 4, 5: attack

void btl_enemy_state_attack() {
    btl_enemy_play_animation(2);
    // The wind-up delays the attack sound, not the hit, which waits for the animation to end.
    enemy_timer_a(head()) = wind_up();
    enemy_state(head()) = ENEMY_ATTACK_SWING;
    enemy_sub_state(head()) = 0;
}

void btl_enemy_state_attack_swing() {
    ObjectHead& h = head();
    if (enemy_sub_state(h) == 0) {
        animate();
        if (!counts_down(enemy_timer_a(h))) return;
        // Scripted enemies take the sound from their cue table; random ones use the area bank.
        if (g_battle_formation != 0)
            play_cue(0);
        else
            sys_play_sound_effect(own_sound(0));
        enemy_sub_state(h) = 1;
        return;
    }
    if (!animate()) return;
    // Targets are marked and the critical is rolled before BF_ACTION_DONE is raised, so whoever
    // reacts to that flag finds both settled.
    btl_mark_targets_hit(g_battle_target);
    btl_enemy_critical_roll();
    g_battle_flags |= BF_ACTION_DONE;
    btl_enemy_act_done();
}

// ---- 7, 8: cast, release and wait

void btl_enemy_state_cast() {
    ObjectHead& h = head();
    EnemyCombatant& e = self();
    switch (enemy_sub_state(h)) {
    case 0:
        // Nothing starts until the pending load has finished. Meanwhile the current animation
        // keeps advancing through the call after this block.
        if (sys_poll_load_done()) {
            if (e.action.kind == ACTION_ABILITY) {
                // In scripted battles the timer is 0 if the voice plays and 30 if it does not.
                if (g_battle_formation != 0)
                    enemy_timer_a(h) = btl_play_cast_voice(g_cast_ability, static_cast<uint8_t>(e.species + 32)) ? 0 : 30;
            } else {
                enemy_timer_a(h) = 0;
            }
            if (!(ability_flag_byte() & 0x08)) {
                enemy_timer_a(h) = cast_pose();
                btl_enemy_play_animation(6);
                enemy_sub_state(h) = 1;
            } else {
                btl_enemy_set_state(e, ENEMY_RELEASE);  // no cast pose
            }
        }
        animate_once();
        break;
    case 1:
        // The timer is tested before it is lowered, so a delay of 3 takes three calls and the
        // sound plays on the fourth, one later than counts_down would give.
        if (enemy_timer_a(h) == 0) {
            if (g_battle_formation != 0)
                play_cue(1);
            else
                sys_play_sound_effect(own_sound(1));
            enemy_sub_state(h) = 2;
        } else {
            enemy_timer_a(h)--;
        }
        animate_once();
        break;
    case 2:
        if (animate_once()) btl_enemy_set_state(e, ENEMY_RELEASE);
        break;
    default:
        break;
    }
}

void btl_enemy_state_release() {
    EnemyCombatant& e = self();
    // AP is paid here, at the release, not when the ability is chosen. The kind must be read
    // before it is cleared below. The cost may not exceed the AP left, since the 16-bit result
    // would wrap.
    if (e.action.kind == ACTION_ABILITY) e.ap = static_cast<uint16_t>(e.ap - g_ability_cost);
    g_battle_flags |= BF_RELEASE;  // the launcher may run
    e.action.kind = 0;
    if (!(ability_flag_byte() & 0x08)) animate_once();
    // Step 2 only waits, so the AP is charged and the release flag raised once per cast.
    enemy_sub_state(e.head) = 2;
}

void btl_enemy_state_release_wait() {
    ObjectHead& h = head();
    switch (enemy_sub_state(h)) {
    case 0:
        animate_once();
        enemy_sub_state(h) = 1;
        break;
    case 1:
        btl_enemy_state_release();
        break;
    case 2:
        if (!(ability_flag_byte() & 0x08)) animate_once();
        enemy_timer_a(h)++;
        break;
    default:
        break;
    }
    // Checked after every step, so the enemy leaves this state on the first call that finds
    // BF_ACTION_DONE set, whichever step it is in.
    btl_enemy_finish_if_done();
}

// ---- 9: run away

void btl_enemy_state_run_away() {
    ObjectHead& h = head();
    EnemyCombatant& e = self();
    switch (enemy_sub_state(h)) {
    case 0:
        // The carrier pair is the flight's acceleration. It points backwards and is turned by the
        // old facing, so this must happen before the enemy turns round; afterwards it would run
        // towards the party.
        h.carrier = -0x1000;
        h.carrier_offset = 0;
        btl_rotate_by_facing_2(&h);
        h.facing ^= 2;  // turn round
        h.velocity_x = h.velocity_z = 0;
        // The enemy stands for 16 frames, then moves for 7: the second timer starts at 8 and the
        // frame that brings it to zero moves on without a step. The distance is 28 * 0x1000 =
        // 0x1C000, or 1.75 map units.
        enemy_timer_a(h) = 16;
        enemy_timer_b(h) = 8;
        btl_enemy_play_animation(0);
        sys_start_palette_effect(&h, -4, -4, -4, 1);
        h.flags |= OBJ_SEMI_TRANSPARENT;
        h.blend_mode = 2;
        h.colour_r = h.colour_g = h.colour_b = 0;
        sys_play_sound_effect(0x102);
        animate();
        enemy_sub_state(h) = 1;
        break;
    case 1:
        if (enemy_timer_a(h) > 0) {
            enemy_timer_a(h)--;
            break;
        }
        if (--enemy_timer_b(h) == 0) {
            enemy_sub_state(h) = 2;
            break;
        }
        // The colour bytes start at 0 and wrap on purpose of the cast: 240 after the first step,
        // 224 after the second and 144 after the seventh.
        h.colour_r = static_cast<uint8_t>(h.colour_r - 16);
        h.colour_g = static_cast<uint8_t>(h.colour_g - 16);
        h.colour_b = static_cast<uint8_t>(h.colour_b - 16);
        h.velocity_x += h.carrier;
        h.velocity_z += h.carrier_offset;
        h.x += h.velocity_x;
        h.z += h.velocity_z;
        animate();
        break;
    case 2:
        // A runaway frees its slot: no experience, money or drops.
        btl_remove_from_turn_order(self_id());
        if (g_enemies_living > 0) g_enemies_living--;
        // If the last enemy ran away, the battle ends through this bit.
        if (g_enemies_living == 0) g_battle_over |= 0x02;
        sys_stop_object_palette_effects(&h);
        btl_clear_busy(self_id());
        g_menu_windows[4].sub_state = 2;
        btl_clear_captions();
        // Cleared after the clean-up that still needs the head. From now on the frame loops skip
        // the slot.
        h.flags = 0;
        btl_enemy_set_state(e, 0);
        break;
    default:
        break;
    }
}

// ---- 11: condition pose

void btl_enemy_state_condition_pose() {
    btl_enemy_play_animation(4);
    // Looping wins if both flags are set; with neither, the pose is not advanced here.
    if (self().condition & COND_POSE_LOOP)
        animate();
    else if (self().condition & COND_POSE_HOLD)
        animate_once();
}

// ---- the default hooks of random battles

static bool defeated_after_area_189() { return (g_battle_over & 0x01) && g_prev_area == 189; }

// Does nothing for any other battle, whether won or lost. In the one case it handles, it sets the
// scene position and moves the battle flow straight to phase 5, sub-phase 3.
void btl_default_victory_hook() {
    if (!defeated_after_area_189()) return;
    // The story takes the defeat there: no defeat screens, the scene goes on.
    g_scene_step = 1;
    g_scene_substep = 25;
    fld_lock_player();
    g_battle_phase = 5;
    g_battle_subphase = 3;
    g_battle_step = 0;
}

void btl_default_teardown_hook() {
    // Tests the same condition as the victory hook, so the fade belongs only to that defeat;
    // otherwise the step is not advanced here.
    if (!defeated_after_area_189()) return;
    sys_start_fade(4);
    g_battle_step++;
}
