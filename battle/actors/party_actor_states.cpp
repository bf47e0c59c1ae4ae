// The party actor's reaction state: resolving a hit against the member, the hurt pose and the
// numbers, the evasion hop, the counter decision, the knock-out with its rescues and the change
// back from a dragon form, and the round end's HP change.
#include "battle/actors/party_actors.h"

#include "battle/actors/sprite_tasks.h"
#include "battle/display/battle_windows.h"
#include "battle/display/captions.h"
#include "battle/flow/battle_flow.h"
#include "battle/flow/battle_state.h"
#include "battle/flow/battle_tasks.h"
#include "battle/rules/ability_damage.h"
#include "battle/rules/ability_record.h"
#include "battle/rules/battle_rules.h"
#include "battle/rules/combatants.h"
#include "battle/actors/enemy_records.h"
#include "battle/menus/dragon_menu.h"
#include "core/media/palettes.h"
#include "core/media/sound_driver.h"
#include "core/party/characters.h"
#include "core/party/items.h"
#include "core/ui/message_window.h"
#include "field/objects/animation.h"
#include "field/party/party_actor.h"
#include "platform/dispatch.h"

// Takes a party member through being struck: the hit is worked out, shown as pose, numbers and
// sounds, and leads back to rest, into an evasion hop or into a knock-out. The mode stays
// MEMBER_REACTION meanwhile, and state, sub_state and sub_sub_state pick the step; a step runs
// once per frame and hands over by writing the next value. The steps find their member through
// g_party_member_current, which must be set beforehand. The battle flow waits on the member's busy
// bit, so every way out of the reaction clears it.
constexpr uint16_t SOUND_EVADE = 517;
constexpr uint16_t SOUND_HEALED = 518;
constexpr uint16_t TEXT_RESCUED_BY_ARMOUR = 46;
constexpr uint16_t TEXT_RESCUED_BY_ACCESSORY = 59;
constexpr uint8_t RESCUE_FRAMES = 30;
constexpr uint8_t NUMBER_RESCUED = 6;  // a number task that shows nothing

static PartyActor& self() { return *g_party_member_current; }
static ObjectHead& head() { return g_party_member_current->head; }
static uint8_t self_id() { return static_cast<uint8_t>(g_party_member_current - g_party_actors); }
static bool in_dragon_form() { return (self().flag_word & MEMBER_DRAGON_FORM) != 0; }
static bool is_out() { return (self().character.status & STATUS_OUT) != 0; }
static CombatantAction& action() { return self().state.action; }

static void clear_condition(uint32_t bits) { self().condition_word &= ~bits; }

static void to_state(uint8_t state) {
    ObjectHead& h = head();
    h.mode = state;
    h.state = h.sub_state = h.sub_sub_state = 0;
}

// Counters that run out when found at 1: a counter of 0 runs 256 frames.
static bool count_down(uint8_t& counter) { return --counter == 0; }

// The answer depends on who asks, because the current member gets no credit for its own reaction.
// With members 0 and 1 both out and reacting and no third one standing, 0 still gets true as it
// goes down; once 0 is waiting, 1 gets false.
bool btl_party_can_fight() {
    for (int k = 0; k < PARTY_COMBATANTS; k++) {
        const PartyActor& p = g_party_actors[k];
        if (!(p.head.flags & OBJ_ACTIVE)) continue;
        if (!(p.character.status & STATUS_OUT)) return true;
        // Another member still reacting may yet get up (a rescue, a rise, a change back); the
        // last one to stay down decides.
        if (&p != g_party_member_current && p.head.mode == MEMBER_REACTION) return true;
    }
    return false;
}

static void release_link() {
    uint8_t id = self_id();
    if ((g_battle_flags & BF_LINKED) && (g_linked_actor == id || g_linked_target == id))
        g_battle_flags &= static_cast<uint16_t>(~BF_LINKED);
}

static void set_pose(uint8_t base) { fld_set_animation(static_cast<uint8_t>((head().facing & 3) + base)); }

// ---------------------------------------------------------------------------------------------
// Hit

static bool shows_hurt_pose() {
    // Usage bit 0x04 keeps an ability or an item from showing the hurt pose. For an item
    // g_ability_current holds a pair of bytes, passed on separately.
    switch (g_action_kind) {
    case ACTION_ATTACK:
        return true;
    case ACTION_ABILITY:
        return !(btl_ability_record(g_ability_current)->usage & 0x04);
    case ACTION_ITEM:
        return !(sys_item_use_flags(g_ability_current >> 8, g_ability_current & 0xFF) & 0x04);
    default:
        return false;
    }
}

// Works out one hit in a single frame. The g_hit_ globals, the zeroed results and the stat copy
// must be in place before the damage routines run, as the outcome is read back from this member's
// action record. A positive hp_change is damage, a negative one healing; HP is tested here but not
// subtracted.
static void resolve_hit() {
    PartyActor& p = self();
    ObjectHead& h = head();
    uint8_t id = self_id();
    CombatantAction& a = action();
    g_damage_work = 0;
    g_inflicted_status = 0;
    g_hit_record = &h;
    g_hit_combatant = id;
    g_hit_result = &a;
    a.hp_change = a.ap_change = 0;
    a.result_flags = 0;
    g_target_stat_copy = p.character.current;
    if (p.character.status & STATUS_0800) g_target_stat_copy.defence = 1;
    if (p.condition_word & COND_OBSERVING) {
        // Only the copy changes, so the bonus lasts for this hit. 90 becomes 115 and is capped to
        // 100; the int is needed because 240 + 25 would wrap to 9 in a byte before the cap.
        int evade = stat_evade_pct(g_target_stat_copy) + 25;
        stat_evade_pct(g_target_stat_copy) = static_cast<uint8_t>(evade > 100 ? 100 : evade);
    }
    if (g_action_kind == ACTION_ATTACK)
        a.hp_change = btl_resolve_physical_hit(g_action_actor, id);
    else if (g_action_kind == ACTION_ABILITY || g_action_kind == ACTION_ITEM)
        btl_execute_action();
    // Flag 0x01 says there is an HP result, so a change of 0 with it means the blow was evaded.
    // The rest is skipped and the evasion starts on the next frame.
    if ((a.result_flags & 0x01) && a.hp_change == 0) {
        h.state = REACTION_EVADE;
        h.sub_state = 0;
        return;
    }
    if (!(p.condition_word & COND_NO_EFFECT) && shows_hurt_pose()) btl_member_hurt_pose();
    if (a.result_flags & 0x01) btl_spawn_damage_number(id, a.hp_change);
    if (a.result_flags & 0x02) btl_spawn_ap_number(id, a.ap_change);
    p.character.status |= g_inflicted_status;
    g_inflicted_status = 0;
    if (a.hp_change > 0) {
        if (p.character.hp == 0) {
            // In dragon form the other status bits are kept and no sound is played; the form's end
            // later replaces the whole record from the snapshot.
            if (in_dragon_form()) {
                p.character.status |= STATUS_OUT;
            } else {
                // An assignment, not an OR: the knock-out wipes every other status, including one
                // this hit has just inflicted.
                p.character.status = STATUS_OUT;
                btl_play_member_sound(1);
            }
            sys_stop_object_palette_effects(&h);
        } else {
            btl_play_member_sound(0);
        }
    }
    if (a.hp_change < 0 || a.ap_change < 0) sys_play_sound_effect(SOUND_HEALED);
    if (!(g_battle_flags & BF_NO_HIT_SPARK) &&
        (g_action_kind == ACTION_ATTACK ||
         (g_action_kind == ACTION_ABILITY && (btl_ability_record(g_ability_current)->element_flags & 0x800)))) {
        btl_play_hit_sound();
        btl_spawn_hit_spark();
    }
    g_battle_flags &= static_cast<uint16_t>(~BF_CRITICAL);
    btl_member_advance_animation();
    h.sub_state = 1;
}

// The mode is left at MEMBER_REACTION, so btl_party_can_fight goes on counting this member for the
// others until the knock-out is settled.
static void start_knockout() {
    ObjectHead& h = head();
    h.state = REACTION_KNOCKOUT;
    h.sub_state = h.sub_sub_state = 0;
}

// The end of a hit or an evasion: the counter decision, and back to rest.
static void hit_end(bool evasion) {
    btl_member_advance_animation_once();
    // A member already out can still come through the evasion and must not be knocked out again.
    // One felled by this hit gives no counter, so the flag goes.
    if (is_out() && !evasion) {
        g_battle_flags &= static_cast<uint16_t>(~BF_COUNTER);
        start_knockout();
        return;
    }
    if (g_battle_flags & BF_COUNTER) {
        // This hit was the counter itself: it is never answered by another.
        g_battle_flags &= static_cast<uint16_t>(~BF_COUNTER);
    } else if (g_battle_target < TARGET_ENEMIES) {
        const AbilityRecord* r = btl_ability_record(g_ability_current);
        // Plain attacks can be countered, and so can abilities with element flag 0x800 unless
        // usage bit 0x10 is set. The roll stands last, so it is made only for an action that
        // qualifies.
        bool counters = g_action_kind == ACTION_ATTACK ||
                        (g_action_kind == ACTION_ABILITY && (r->element_flags & 0x800) && !(r->usage & 0x10));
        if (counters && btl_counter_roll()) g_battle_flags |= BF_COUNTER;
    }
    btl_clear_busy(self_id());
    clear_condition(COND_POSE_LOOPS | COND_POSE_ONCE | COND_HIT);
    if (!btl_party_can_fight()) g_battle_over |= 0x01;
    clear_condition(COND_NO_EFFECT);
    to_state(MEMBER_REST);
}

// Resolve, wait for the animation, settle: one sub_state each. A member held still counts as
// finished at once, so the wait cannot stall on it.
void btl_member_state_hit() {
    ObjectHead& h = head();
    switch (h.sub_state) {
    case 0:
        resolve_hit();
        break;
    case 1:
        if (btl_member_advance_animation_once()) {
            h.sub_state = 2;
            if (!(self().character.status & STATUS_0004)) btl_member_pose();
        }
        break;
    default:
        hit_end(false);
        break;
    }
}

static void reaction_begin() {
    ObjectHead& h = head();
    action().saved_animation = h.animation;
    self().saved_animation_position = h.sequence_position;
    h.sub_state = 0;
    h.state = REACTION_HIT;
}

// ---------------------------------------------------------------------------------------------
// Evasion

static void reaction_evade() {
    // Four frames out and four back at the same velocity bring the member exactly to where it
    // began, so the velocity must not change in between. The number or the miss word appears on
    // the last frame back.
    ObjectHead& h = head();
    switch (h.sub_state) {
    case 0:
        // A member lying down does not hop: with step_frames at 0, step 2 skips the way back and
        // goes straight to the number.
        if (is_out()) {
            h.step_frames = 0;
            h.sub_state = 2;
            break;
        }
        action().hp_change = 0;
        h.velocity_x = -0x2000;
        h.velocity_z = 0;
        btl_rotate_by_facing(&h);
        h.step_frames = 4;
        sys_play_sound_effect(SOUND_EVADE);
        h.sub_state = 1;
        break;
    case 1:
        h.x += h.velocity_x;
        h.z += h.velocity_z;
        if (count_down(h.step_frames)) {
            h.step_frames = 4;
            h.sub_state = 2;
        }
        break;
    case 2:
        if (h.step_frames != 0) {
            h.x -= h.velocity_x;
            h.z -= h.velocity_z;
            if (!count_down(h.step_frames)) break;
        }
        if (action().result_flags & 0x10)
            btl_spawn_damage_number(self_id(), action().hp_change);
        else
            btl_spawn_number_task(self_id(), 0, 0, NUMBER_WORD_0, 0);  // the miss word
        h.sub_state = 3;
        break;
    case 3:
        if (!(self().character.status & STATUS_0004)) btl_member_pose();
        h.sub_state = 4;
        break;
    default:
        hit_end(true);
        break;
    }
}

// ---------------------------------------------------------------------------------------------
// Knock-out

static CharacterRecord* lasting_record() { return sys_member_record(self().record_index, false); }

// The end for a member that nothing saves. Modifiers, boosts and flag bits are cleared before the
// stats are recomputed, so the new stats start without them.
static void stay_down() {
    PartyActor& p = self();
    ObjectHead& h = head();
    uint8_t id = self_id();
    if (g_party_living > 0) g_party_living--;
    for (int8_t& m : p.stat_modifiers) m = 0;
    p.flag_word &= ~static_cast<uint32_t>(0x100 | 0x200 | 0x800 | 0x1000 | 0x2000 | 0x4000 | 0x40000);
    action().recovery_counter = 0;
    p.round_counter_1 = p.round_counter_2 = 0;
    p.first_boost = p.second_boost = 0;
    btl_recompute_stats(id);
    // The mode is still MEMBER_REACTION here; the check works because btl_party_can_fight does not
    // count the current member's reaction.
    if (!btl_party_can_fight() || g_party_living == 0) g_battle_over |= 0x01;
    release_link();
    if (p.flag_word & MEMBER_BERSERK) {
        h.sub_state = KNOCKOUT_CHANGE_BACK;
        h.sub_sub_state = 0;
        return;
    }
    btl_clear_busy(id);
    clear_condition(COND_POSE_LOOPS | COND_POSE_ONCE | COND_HIT | COND_NO_EFFECT);
    to_state(MEMBER_WAIT);
}

// The first match wins, in the order rise, dragon form, accessory 1, accessory 2, armour, so one
// knock-out uses up at most one item; with the accessory in both slots the second is kept for the
// next fall. The queued item is refunded and the turn removed in every case, even if the member
// gets up again.
static void knockout_decide() {
    PartyActor& p = self();
    ObjectHead& h = head();
    uint8_t id = self_id();
    btl_refund_queued_item(id);
    btl_remove_from_turn_order(id);
    CharacterRecord* record = lasting_record();
    CharacterRecord* copy = sys_member_record(id, true);
    if (p.condition_word & COND_RISES) {
        h.step_frames = RESCUE_FRAMES;
        h.sub_state = KNOCKOUT_RISE;
    } else if (btl_member_in_dragon_form(id)) {
        release_link();
        h.sub_state = KNOCKOUT_CHANGE_BACK;
        h.sub_sub_state = 0;
    } else if (copy->accessories[0] == RESCUE_ACCESSORY) {
        // The lasting record loses the item at once, the copy only after the wait in
        // knockout_rescue. The lasting record may be null, hence the test.
        if (record) record->accessories[0] = 0;
        h.step_frames = RESCUE_FRAMES;
        h.sub_state = KNOCKOUT_ACCESSORY_1;
    } else if (copy->accessories[1] == RESCUE_ACCESSORY) {
        if (record) record->accessories[1] = 0;
        h.step_frames = RESCUE_FRAMES;
        h.sub_state = KNOCKOUT_ACCESSORY_2;
    } else if (copy->armour[2] == RESCUE_ARMOUR) {
        if (record) record->armour[2] = 0;
        h.step_frames = RESCUE_FRAMES;
        h.sub_state = KNOCKOUT_ARMOUR;
    } else {
        stay_down();
    }
}

static void announce(uint16_t system_text, bool member_name) {
    if (g_caption_kinds_running) return;
    btl_open_centre_caption_window();
    if (member_name)
        btl_caption_text(0, self().character.character_id);
    else
        btl_open_caption(2, 0, 0, 45, sys_system_text(system_text));
}

// Gets up after 30 frames with 1 HP and half the margin, rounded down: 7 becomes 3.
static void knockout_rise() {
    PartyActor& p = self();
    if (!count_down(head().step_frames)) return;
    p.character.status &= static_cast<uint16_t>(~STATUS_OUT);
    clear_condition(COND_RISES);
    p.character.hp = 1;
    p.character.margin = static_cast<uint8_t>(p.character.margin / 2);
    btl_spawn_number_task(self_id(), 0, 0, NUMBER_RESCUED, 0);
    set_pose(POSE_READY);
    sys_play_sound_effect(SOUND_HEALED);
    announce(0, true);
    head().sub_state = KNOCKOUT_DONE;
}

// Goes to MEMBER_WAIT and not to MEMBER_REST, because the rest state would choose a new pose over
// the ready pose just set.
static void knockout_done() {
    btl_clear_busy(self_id());
    clear_condition(0x10 | 0x20 | 0x40 | 0x80 | COND_NO_EFFECT);
    to_state(MEMBER_WAIT);
}

// Serves three table entries. sub_state tells which slot is used up, so it must be read before
// KNOCKOUT_DONE overwrites it.
static void knockout_rescue() {
    PartyActor& p = self();
    ObjectHead& h = head();
    if (!count_down(h.step_frames)) return;
    CharacterRecord* copy = sys_member_record(self_id(), true);
    bool armour = h.sub_state == KNOCKOUT_ARMOUR;
    if (armour) {
        copy->armour[2] = 0;
        if (CharacterRecord* r = lasting_record()) sys_recalc_character_stats(r);
        btl_rederive_party_stats();
    } else {
        copy->accessories[h.sub_state == KNOCKOUT_ACCESSORY_1 ? 0 : 1] = 0;
    }
    p.character.status &= static_cast<uint16_t>(~STATUS_OUT);
    p.character.hp = p.character.current.max_hp;
    p.character.margin = p.character.current.gauge_max;
    btl_spawn_number_task(self_id(), 0, 0, NUMBER_RESCUED, 0);
    set_pose(POSE_READY);
    sys_play_sound_effect(SOUND_HEALED);
    announce(armour ? TEXT_RESCUED_BY_ARMOUR : TEXT_RESCUED_BY_ACCESSORY, false);
    h.sub_state = KNOCKOUT_DONE;
}

static bool any_changing_back() {
    for (const PartyActor& m : g_party_actors)
        if (m.condition_word & COND_CHANGING_BACK) return true;
    return false;
}

// Works together with the sprite task in form_end.cpp. COND_CHANGING_BACK is set here and cleared
// by the task once the member has grown back. The task replaces the whole actor from the snapshot,
// then writes this same step with sub_sub_state 1 into it, so the wait below simply goes on.
static void knockout_change_back() {
    PartyActor& p = self();
    ObjectHead& h = head();
    if (h.sub_sub_state == 0) {
        // One change back at a time; the others try again each frame. The bit is set right away,
        // so a member visited later in the same pass already sees it.
        if (any_changing_back()) return;
        p.condition_word |= COND_CHANGING_BACK;
        uint8_t slot = btl_task_spawn(TASK_SPRITE, p.character.character_id == 4 ? 11 : 12);
        if (slot != TASK_NONE) g_battle_tasks[slot].owner = btl_owner_code(&h);
        h.sub_sub_state = 1;
        return;
    }
    if (p.condition_word & COND_CHANGING_BACK) return;
    clear_condition(COND_POSE_LOOPS | COND_POSE_ONCE | COND_HIT | COND_NO_EFFECT);
    btl_clear_busy(self_id());
    to_state(MEMBER_REST);
}

// The order follows the KNOCKOUT_ constants, where the second accessory slot comes after the
// armour.
static const BattleHookFn k_knockout_steps[] = {
    knockout_decide,       // 0
    knockout_rise,         // 1
    knockout_done,         // 2
    knockout_rescue,       // 3 accessory slot 1
    knockout_change_back,  // 4
    knockout_rescue,       // 5 armour slot 3
    knockout_rescue,       // 6 accessory slot 2
};

static void reaction_knockout() { dispatch(k_knockout_steps, head().sub_state); }

// ---------------------------------------------------------------------------------------------
// The round end's HP change

static void reaction_round_end() {
    // Expects hp_change, ap_change and result_flags to be filled in beforehand. Unlike in a hit,
    // HP is taken off here, while the AP change is only displayed.
    PartyActor& p = self();
    ObjectHead& h = head();
    CombatantAction& a = action();
    uint8_t id = self_id();
    switch (h.sub_state) {
    case 0:
        // Testing for a lethal loss first keeps the subtraction from going below 0: a loss of 40
        // at 40 HP falls here. Healing is negative and adds: 90 HP with -30 gives 120, cut to a
        // maximum of 100.
        if (a.hp_change >= static_cast<int>(p.character.hp)) {
            p.character.status = STATUS_OUT;
            p.character.hp = 0;
            btl_play_member_sound(1);
        } else {
            if (a.hp_change > 0)
                btl_play_member_sound(0);
            else if (a.hp_change < 0)
                sys_play_sound_effect(SOUND_HEALED);
            int hp = p.character.hp - a.hp_change;
            p.character.hp = static_cast<uint16_t>(hp > p.character.current.max_hp ? p.character.current.max_hp : hp);
        }
        if (a.result_flags & 0x01) btl_spawn_damage_number(id, a.hp_change);
        if (a.result_flags & 0x02) btl_spawn_ap_number(id, a.ap_change);
        btl_member_advance_animation();
        h.sub_state = 1;
        break;
    case 1:
        if (btl_member_advance_animation_once()) {
            h.sub_state = 2;
            if (!(p.character.status & STATUS_0004)) btl_member_pose();
        }
        break;
    default:
        btl_member_advance_animation();
        if (!is_out()) {
            btl_clear_busy(id);
            to_state(MEMBER_WAIT);
        } else {
            start_knockout();
        }
        break;
    }
}

static const BattleHookFn k_reaction_steps[] = {
    reaction_begin,        // 0
    btl_member_state_hit,  // 1
    reaction_begin,        // 2
    reaction_evade,        // 3
    reaction_knockout,     // 4
    reaction_round_end,    // 5
};

void btl_member_reaction() { dispatch(k_reaction_steps, head().state); }
