// The battle rules between the flow and the damage formulas: combatant tests and searches, the
// turn-order edits, the rolls, target marking and re-targeting, stat recomputation and the
// party formation's effects, learning by observing, damage numbers and hit sounds.
#pragma once

#include <cstdint>

#include "field/objects/object_head.h"

// Condition word bits the rules share.
enum : uint32_t {
    COND_OBSERVING = 0x1,
    COND_GUARDING = 0x2,
    COND_RISES = 0x4,
    COND_LEARNS = 0x8,
    COND_HIT = 0x40,
    COND_NUMBER_SHOWN = 0x80,
    COND_LETHAL = 0x100,
    COND_NO_EFFECT = 0x200,
    COND_SWAY = 0x800,
    COND_COUNTER_STANCE = 0x8000,
    COND_IMMUNE = 0x10000,
};

// Tests and searches.
bool btl_combatant_is_out(int id);
bool btl_can_take_command(int id);
bool btl_can_take_turn(int id);
uint8_t btl_next_living_forward(int id);
uint8_t btl_next_living_backward(int id);
bool btl_mark_extra_turns();
bool btl_counter_roll();
bool btl_recovery_roll(int id);
void btl_target_strongest_enemy();

// Turn order and commands.
void btl_clear_round_actions();
void btl_remove_from_turn_order(int id);
void btl_insert_next_actor(int id);
void btl_queue_auto_attacks();
void btl_refund_queued_item(int id);
bool btl_return_item_to_slot(uint8_t slot, uint16_t item);

// Damage.
int16_t btl_resolve_physical_hit(int attacker, int target);
int16_t btl_calc_physical_damage(int attacker, int target, uint16_t element);
void btl_calc_status_damage(int id);
extern uint16_t g_hit_element;

// Records and display.
void btl_copy_character_records();
void btl_store_member_record(int id);
// A party member gets experience when it is not out and its flag word lacks 0x400.
bool btl_gets_experience(int id);
// Adds to the experience of every member that gets it, in its battle copy and its lasting
// record alike (the reward screens and the level-ups read the lasting one).
void btl_award_experience(uint32_t amount);
uint8_t btl_record_slot_of(uint8_t character_id);
void btl_apply_status_tint(uint16_t status);
void btl_spawn_status_icons();
void btl_spawn_status_icon();
void btl_spawn_after_images();
void btl_play_member_sound(int n);
bool btl_play_cast_voice(uint8_t ability, uint8_t speaker);
void btl_rotate_by_facing(ObjectHead* object);
void btl_rotate_by_facing_2(ObjectHead* object);
int btl_wrap_index(int max, int min, int value);
void btl_pulse_step();
extern uint8_t g_pulse_value;
int btl_percent_999(int a, int b);
int btl_percent_9999(int a, int b);
int btl_percent_100(int a, int b);
void btl_set_busy(int id);
void btl_clear_busy(int id);
void btl_end_battle_1();
void btl_end_battle_2();
void btl_end_battle_3();

// Marking and conditions.
// The combatants a target code means, party first: the one id it names (even when out), or
// every combatant of its groups (0x80 party, 0x40 enemies) that is not out; any other code
// (such as no target) means nobody. Who is hit and where an effect is drawn both go by it.
struct BattleTargets {
    uint8_t count;
    uint8_t ids[11];
};
BattleTargets btl_target_combatants(uint8_t target_code);
// Of those, the ones not out: whom an effect that plays on each target plays on.
BattleTargets btl_present_targets(uint8_t target_code);
// Whether the code aims at the enemies' side: an enemy's id, or a group code with the enemies'
// bit (everybody counts as the enemies' side).
bool btl_target_means_enemies(uint8_t target_code);
void btl_mark_targets_hit(uint8_t target_code);
void btl_inflict_condition(uint8_t target_code, uint32_t bits);
bool btl_reactions_pending();

// Targets.
uint8_t btl_random_member();
uint8_t btl_random_enemy();
uint8_t btl_random_other_member(int id);
bool btl_ability_target_invalid();
bool btl_item_target_invalid();
bool btl_link_redirect(int id);
void btl_retarget_member(int id);
void btl_berserk_target(int id);
bool btl_is_revival_ability(int id);
bool btl_is_revival_item(int id);

// Stats.
void btl_recompute_stats(int id);
void btl_apply_formation();
// The party's battle stats taken afresh, as at the battle start: every present member's
// equipment, knock-out count and stat blocks from its lasting record's current block (equipment
// and knock-outs counted in), the formation's effects, the combined form and the modifiers.
// The caller recalculates the records that changed first.
void btl_rederive_party_stats();

// Learning.
bool btl_pick_learner();
bool btl_learns_rare_ability(int id);
bool btl_learns_ability(int id);
bool btl_ability_known(uint8_t ability);
bool btl_skill_list_full(int id);
bool btl_learn_observed_ability();

// Display and sound.
void btl_spawn_damage_number(int id, int16_t value);
void btl_spawn_ap_number(int id, int16_t value);
void btl_play_hit_sound();
void btl_spawn_hit_spark();
bool btl_weapon_lethal_roll();
bool btl_hit_has_element(uint16_t mask);
