// The state bytes that every sub-screen shares: the camp menu, the service screens, the
// settings screen and the screens of the extra games. Each screen gives the bytes its own
// meaning; a byte a screen does not use keeps whatever the last one left there.
#pragma once

#include <cstddef>
#include <cstdint>

struct SubscreenState {
    uint8_t mode;           // 0: screen being run (first table level)
    uint8_t state;          // 1: state within the screen
    uint8_t substate;       // 2: third table level
    uint8_t step3;          // 3: fourth level (settings screen)
    uint8_t timer;          // 4: frame countdown or slide step
    uint8_t cursor;         // 5: main list cursor
    uint8_t member;         // 6: selected party position (0..2)
    uint8_t unused_7;
    uint8_t column;         // 8: column of a two-column list (0 party, 1 reserve)
    int8_t row;             // 9: row within that column
    uint8_t mark_column;    // 10: column of a swap's first pick, 127 none
    uint8_t choice;         // 11: yes/no answer, 1 yes, 0 no
    int8_t service_object;  // 12: field object whose service runs; -2 by an event, -1 none
    uint8_t mark_row;       // 13: row of a swap's first pick, 127 none
    uint8_t unused_14;
    uint8_t result;         // 15: screen result (inn's talked-to object, party change done)
    uint8_t camp_variant;   // 16: camp menu variant set by story modules
    uint8_t party_changed;  // 17: the camp menu changed the field party
    uint8_t battle_wait;    // 18: battle loading steps and area handlers
};
static_assert(sizeof(SubscreenState) == 19);
static_assert(offsetof(SubscreenState, service_object) == 12);
static_assert(offsetof(SubscreenState, result) == 15);
static_assert(offsetof(SubscreenState, battle_wait) == 18);

extern SubscreenState g_subscreen;

inline uint8_t& g_subscreen_mode = g_subscreen.mode;
inline uint8_t& g_subscreen_state = g_subscreen.state;
inline uint8_t& g_subscreen_substate = g_subscreen.substate;
inline uint8_t& g_subscreen_step3 = g_subscreen.step3;
inline uint8_t& g_subscreen_timer = g_subscreen.timer;
inline uint8_t& g_subscreen_cursor = g_subscreen.cursor;
inline uint8_t& g_subscreen_member = g_subscreen.member;
inline uint8_t& g_subscreen_column = g_subscreen.column;
inline int8_t& g_subscreen_row = g_subscreen.row;
inline uint8_t& g_subscreen_mark_column = g_subscreen.mark_column;
inline uint8_t& g_subscreen_choice = g_subscreen.choice;
inline int8_t& g_service_object = g_subscreen.service_object;
inline uint8_t& g_subscreen_mark_row = g_subscreen.mark_row;
inline uint8_t& g_subscreen_result = g_subscreen.result;
inline uint8_t& g_subscreen_camp_variant = g_subscreen.camp_variant;
inline uint8_t& g_subscreen_party_changed = g_subscreen.party_changed;
inline uint8_t& g_subscreen_battle_wait = g_subscreen.battle_wait;
// The camp menu's name for byte 17 in the game modes.
inline uint8_t& g_party_changed = g_subscreen.party_changed;
// The story's names: the party change screen sets byte 15 to 1 when it closes; byte 16 set to 1
// opens the camp menu at its direct page.
inline uint8_t& g_party_change_done = g_subscreen.result;
inline uint8_t& g_camp_direct_entry = g_subscreen.camp_variant;
