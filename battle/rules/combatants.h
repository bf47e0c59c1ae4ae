// One way to reach a combatant's fields by its id: 0..2 the party actors, 3..10 the enemy
// slots 0..7. The rules read the party member's or the enemy's copy of the same field through
// a CombatantView, so they are written once for both sides.
#pragma once

#include <cstdint>

#include "core/party/character_record.h"
#include "field/party/combatant_action.h"
#include "field/objects/object_head.h"

struct PartyActor;
struct EnemyCombatant;

constexpr uint8_t COMBATANT_NONE = 255;

// Status bits the battle rules test.
enum : uint16_t {
    STATUS_0001 = 0x0001,
    STATUS_0002 = 0x0002,
    STATUS_0004 = 0x0004,   // held still: no hit roll, at least 1 damage
    STATUS_0008 = 0x0008,   // the attacker misses half its physical hits
    STATUS_0010 = 0x0010,
    STATUS_CONFUSED = 0x0020,
    STATUS_0040 = 0x0040,
    STATUS_0080 = 0x0080,   // tints the sprite; takes a quarter off damage
    STATUS_0800 = 0x0800,
    STATUS_LOW_HP = 0x2000,
    STATUS_OUT = 0x4000,
};

struct CombatantView {
    ObjectHead* head;
    uint16_t* status;
    uint16_t* hp;
    uint16_t* ap;
    CharacterStats* stats;   // effective
    CharacterStats* base;
    CombatantAction* action;
    uint32_t* condition;     // per round
    uint32_t* flags;         // per battle
    int8_t* modifiers;       // eight
    uint8_t* counters;       // round counter 1, round counter 2, first boost, second boost
    PartyActor* member;      // the party side, else null
    EnemyCombatant* enemy;   // the enemy side, else null
};

// The view of combatant id; an id past 10 gives a view of a scratch record nothing reads.
CombatantView btl_combatant(int id);
ObjectHead* btl_combatant_head(int id);
// The combatant id of a record, 255 when it is none.
uint8_t btl_combatant_id_of(const ObjectHead* record);
inline bool btl_is_party(int id) { return id >= 0 && id < 3; }
inline bool btl_is_enemy(int id) { return id >= 3 && id < 11; }

// What the rules read of a party member's weapon record and of an enemy: the weapon's element
// byte and hit kind (its two battle bytes), an enemy's family (its class byte), its attack
// effect kind as hit kind, and the bit of its capability word that makes it hard to hit.
uint8_t btl_weapon_element(int id);
uint8_t btl_hit_kind(int id);
uint8_t btl_enemy_family(int id);
bool btl_enemy_hard_to_hit(int id);

// Heights of combatants and battle tasks are 16.16 words, like their map positions: whole
// height units in the upper half. The ground under a spot, in that word.
constexpr int32_t BTL_HEIGHT_UNIT = 0x10000;
int32_t btl_ground_height_word(int32_t x, int32_t z);
