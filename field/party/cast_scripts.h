// Cast scripts put the party into a scene: they check that the party is the one the scene was
// written for, reorder the party slots so each character stands where the scene expects it,
// hand every member a party move script of the area (party mode 2) and lock the player.
// fld_run_cast_script (field/field.h) runs one; the slot swaps also serve the regrouping.
//
// A cast script (entry n of the area's cast-script list, read with its length):
//   byte 0     bits 0-3 N, the party places the script is written for; bits 4-5 options;
//              bits 6-7 the check mode
//   N bytes    check mode 0x00 only: the character id wanted in each place, 0x80 any member
//   indexes    the party move script of each party slot: N bytes, or in check mode 0x80 one
//              per member (g_party_count bytes)
//   1 byte     options 0x30 only: the view script to start
// A script too short for its header, or naming a move script the area does not have, is
// refused like one that does not fit the party.
#pragma once

#include <cstdint>

#include "field/script/move_script_state.h"

// Check modes (header bits 6-7) and options (bits 4-5).
enum : uint8_t {
    CAST_CHECK_IDS = 0x00,
    CAST_CHECK_AT_LEAST = 0x80,
    CAST_CHECK_MASK = 0xC0,
    CAST_OPTION_FLAG = 0x20,   // sets g_player_flags bit 3
    CAST_OPTION_VIEW = 0x30,   // with the flag, starts the view script of the follow-up byte
    CAST_ANY_MEMBER = 0x80,    // an id byte that takes the next free slot
};

// Exchanges which characters party actors a and b show and, unless `keep_places`, where they
// stand; then rebuilds both actors' models and record copies.
void fld_swap_party_slots(uint8_t a, uint8_t b, bool keep_places);
// The exchange without the rebuild.
void fld_swap_party_identities(uint8_t a, uint8_t b, bool keep_places);
// Party actors 0..count-1 take the party move scripts named by `list` (indexes into the area's
// party move-script list) and enter party mode 2.
void fld_set_party_move_scripts(uint8_t count, const uint8_t* list);
// A script state made ready for a new move script.
void fld_reset_script_state(MoveScriptState* state);
