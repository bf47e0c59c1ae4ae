// The party around an area load: placement at the arrival point, the start after the load and
// the entrance sequences.
#pragma once

#include <cstdint>

// Builds and places the party at the arrival point (16.16); the low three bits of `entry` are
// the arrival facing, bit 7 moves only the view.
void fld_place_party_at_entry(int32_t x, int32_t z, uint8_t entry);
// Resets the party's modes and runs one update of each member.
void fld_start_party_after_load();
// One step of the running entrance (g_party_entrance).
void fld_run_party_entrance();

// The battle mode's steps: the party turns toward the battle, fades onto its battle spots and
// plays its stances; afterwards the view goes back and the field party is restored.
void fld_battle_intro_begin_turns();
bool fld_battle_intro_turn_party();   // true when every member faces the battle
bool fld_battle_intro_move_party();   // true when every member stands on its spot
void fld_battle_place_party();
bool fld_battle_outro_wait_party();   // true when every stance has played
void fld_battle_outro_set_view();
void fld_advance_party_animations();
void fld_battle_outro_restore_party();
