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
// The entrance routines by kind: 0 walking in, 1 climbing in, 2 walking in from an edge, 3
// dropping from above. The kind 1 and 2 routines answer 0 while waiting, 1 when a member entered,
// 2 when the entrance ended.
void fld_entrance_walk_in();
int fld_entrance_climb_in();
int fld_entrance_edge_walk_in();
void fld_entrance_drop();

// The party code this needs: every member's modes reset, and one leader or follower update of
// g_current_object / g_party_member_current.
void fld_reset_party_modes();
void fld_update_leader();
void fld_update_follower();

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

// Scripted battles: the battle centre and the formation's rotation are recorded and every member
// stands on its formation spot around the centre (16.16), facing the battle; its spot becomes its
// battle spot.
void fld_place_party_for_formation(int32_t centre_x, int32_t centre_z, uint8_t formation);
// The current party actor on the spot of battle place `place` around the centre.
void fld_place_member_at_formation_offset(int32_t centre_x, int32_t centre_z, uint8_t place);
