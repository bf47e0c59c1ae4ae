// A combatant's action for the running battle round. A party actor keeps it in the bytes that
// hold its move-script state on the field, an enemy combatant in its own record.
#pragma once

#include <cstddef>
#include <cstdint>

enum : uint8_t {
    ACTION_TARGET_ALL_ENEMIES = 0x40,
    ACTION_TARGET_ALL_PARTY = 0x80,
    ACTION_TARGET_EVERYBODY = 0xC0,
};

enum : uint8_t {
    ACTION_NONE = 0,     // or observe
    ACTION_ATTACK = 1,
    ACTION_GUARD = 2,
    ACTION_RUN_AWAY = 3,
    ACTION_ABILITY = 4,
    ACTION_ITEM = 5,
};

struct CombatantAction {
    uint8_t target_code;       // combatant id 0..10, or one of the group codes
    uint8_t kind;
    uint16_t argument;         // ability number, or item category << 8 | item id
    int16_t hp_change;         // positive damage, negative healing
    int16_t ap_change;
    uint8_t result_flags;
    uint8_t recovery_counter;
    uint8_t inventory_row;     // where the queued item was taken from
    uint8_t saved_animation;   // playing when a hit reaction began
};
static_assert(sizeof(CombatantAction) == 12);
static_assert(offsetof(CombatantAction, argument) == 2);
static_assert(offsetof(CombatantAction, hp_change) == 4);
static_assert(offsetof(CombatantAction, ap_change) == 6);
static_assert(offsetof(CombatantAction, result_flags) == 8);
static_assert(offsetof(CombatantAction, saved_animation) == 11);
