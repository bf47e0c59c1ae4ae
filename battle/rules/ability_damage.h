// Action execution and the formula blocks the action handlers share: ability damage with its
// element and condition resistance, healing, damage as a fraction of the actor's HP, status
// infliction and curing, the resist rolls, stat modifiers, the no-effect marker and the stats
// of the combined form.
#pragma once

#include <cstdint>

#include "core/party/character_record.h"

// Result flags of a CombatantAction.
enum : uint8_t {
    RESULT_HP = 0x01,
    RESULT_AP = 0x02,
    RESULT_HP_FULL = 0x04,
    RESULT_AP_FULL = 0x08,
    RESULT_HP_FORCE = 0x10,
    RESULT_AP_FORCE = 0x20,
};

void btl_execute_action();
int32_t btl_calc_ability_damage(int attacker, int target, uint16_t power, uint8_t mode);
int16_t btl_element_factor(int target, uint16_t bits);
int16_t btl_condition_factor(int target, uint16_t bits);
int32_t btl_calc_ability_healing(int attacker, int target);
int32_t btl_calc_fraction_damage(int divisor);
void btl_inflict_status(int target, uint16_t bits);
uint16_t btl_cure_status(int target, uint16_t mask);
void btl_change_modifier(int8_t amount, uint8_t index);
bool btl_resist_roll(int attacker, int target);
bool btl_resist_roll_bits(int attacker, int target, uint16_t bits);
bool btl_death_resist_roll(int attacker, int target);
bool btl_resist_roll_condition2(int attacker, int target);
void btl_mark_no_damage();
bool btl_try_inflict(uint16_t bits);
bool btl_try_inflict_marked(uint16_t bits);
bool btl_apply_ability_stat_change(uint8_t index);
bool btl_lower_stat_marked(uint8_t index);
void btl_apply_form_stats();

// The form stat block of the dragon gene menu that the combined form's members take.
extern CharacterStats g_form_stats;
