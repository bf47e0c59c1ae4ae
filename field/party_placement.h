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
