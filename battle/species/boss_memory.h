// Words the scripted battles keep from one battle to the next for the whole run (they are not
// saved with the game): the sparring match's counters, the party list a solo battle puts back,
// and the three-stage boss's strength between its fights.
#pragma once

#include <cstdint>

struct BossMemory {
    uint32_t damage_taken;     // by enemy slot 0
    uint32_t damage_dealt;     // by enemy slot 0
    uint8_t guard_count;
    uint8_t party_list_length;
    uint8_t party_list[3];     // the second party list of a solo battle
    uint16_t ap_0;             // the boss words: AP of slot 0, HP of slots 2, 1, 0
    uint16_t hp_2;
    uint16_t hp_1;
    uint16_t hp_0;
    bool kept;                 // the boss words were stored in this run
};
extern BossMemory g_boss_memory;

// The training results' names for the sparring counters, from the party's side: what the
// opponent took is the damage dealt, what it dealt the damage taken.
inline uint32_t& g_bate_damage_dealt = g_boss_memory.damage_taken;
inline uint32_t& g_bate_damage_taken = g_boss_memory.damage_dealt;
inline uint8_t& g_bate_marked_hits = g_boss_memory.guard_count;

// The boss words from the three-stage boss's slots, whatever the outcome.
void btl_keep_boss_words();
// The guardian's bodies (enemy slots 1 and 2): their pose and their side's map cells by their
// HP, then the ground under the boss and party member 0.
void btl_guardian_body_update();
