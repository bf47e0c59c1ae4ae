// The three party actors, the leader first. On the field they walk the map; in battle the same
// records are the party's combatants. Other subsystems address them by byte: the layout is fixed.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/party/character_record.h"
#include "field/party/combatant_action.h"
#include "field/script/move_script_state.h"
#include "field/objects/object_head.h"

constexpr int PARTY_ACTOR_COUNT = 3;

// What a member is doing (the action byte), read by the followers and the field actions.
enum : uint8_t {
    PARTY_ACTION_NONE = 0,
    PARTY_ACTION_WALK = 1,
    PARTY_ACTION_EDGE_EXIT = 2,
    PARTY_ACTION_CLIMB = 3,
    PARTY_ACTION_LEDGE_JUMP = 4,
    PARTY_ACTION_SLIDE = 5,
    PARTY_ACTION_PIT = 6,
    PARTY_ACTION_FADE_IN = 7,
    PARTY_ACTION_CHARACTER = 8,
    PARTY_ACTION_IDLE = 9,
};

// The party flags byte.
enum : uint8_t {
    PARTY_ON_RAISED_FLOOR = 0x01,
    PARTY_EXIT_MOVE = 0x02,
    PARTY_SCRIPTED_MOVE = 0x04,
    PARTY_COLOUR_FLASH = 0x08,
};

// The field's own use of the script-state bytes: the first two count poison steps and the
// status timer; the speed index, talk handler, talk id and program counter stay where the move
// script state has them.
struct PartyScriptBytes {
    uint8_t poison_steps;   // steps to the next poison tick
    uint8_t status_timer;
    uint8_t unused_2[10];
};
static_assert(sizeof(PartyScriptBytes) == 12);

// One set of 12 bytes, three readings: the move-script state and the poison and status bytes on
// the field, the combatant action in battle.
union PartyScriptState {
    MoveScriptState script;
    PartyScriptBytes party;
    CombatantAction action;
};
static_assert(sizeof(PartyScriptState) == 12);

struct PartyActor {
    ObjectHead head;
    CharacterRecord character;      // copy of the member's record
    PartyScriptState state;
    // The battle keeps its per-round condition word where the field keeps the move script, and
    // its per-battle flag word over the encounter counter, idle counter and action byte; the
    // field sets all of these afresh after a battle.
    union {
        uint32_t move_script;       // area-data offset of the party-mode-2 script
        uint32_t condition_word;    // battle
    };
    union {
        struct {
            uint16_t encounter_counter;  // leader: steps to the next random battle, 0 none
            uint8_t idle_counter;
            uint8_t action;
        } walk;
        uint32_t flag_word;         // battle
    };
    uint8_t party_flags;
    uint8_t chest;                  // treasure chest being opened (0..29 field, 30..33 extra)
    // Battle bytes, used by battle code only.
    int8_t stat_modifiers[8];
    uint16_t saved_animation_position;
    uint8_t round_counter_1;
    uint8_t round_counter_2;
    uint8_t first_boost;
    uint8_t second_boost;
    uint8_t record_index;           // into g_character_records
    uint8_t palette_slot;           // palette effect of a move-script command; in battle the target highlight
    uint8_t unused_330[2];
};
static_assert(sizeof(PartyActor) == 332);
static_assert(offsetof(PartyActor, character) == 128);
static_assert(offsetof(PartyActor, state) == 292);
static_assert(offsetof(PartyActor, move_script) == 304);
static_assert(offsetof(PartyActor, walk) == 308);
static_assert(offsetof(PartyActor, party_flags) == 312);
static_assert(offsetof(PartyActor, chest) == 313);
static_assert(offsetof(PartyActor, stat_modifiers) == 314);
static_assert(offsetof(PartyActor, saved_animation_position) == 322);
static_assert(offsetof(PartyActor, round_counter_1) == 324);
static_assert(offsetof(PartyActor, record_index) == 328);
static_assert(offsetof(PartyActor, palette_slot) == 329);

extern PartyActor g_party_actors[PARTY_ACTOR_COUNT];
// The party actor being run, on the field as in battle.
extern PartyActor* g_party_member_current;
