// The field's services over the 20 effect-object slots (g_effect_objects, effects/effects.h).
//
// Allocation leaves a slot as its last object left it: freeing clears only the in-use byte
// and the four state bytes, so a spawner writes every field its kind does not set itself.
#pragma once

#include <cstdint>

// The first slot whose flags byte is 0, or 255 when all 20 are in use. The caller marks it in
// use and writes the kind and the parameters.
uint8_t fld_find_free_effect();
// Clears flags, mode and the three state bytes of g_current_object; false, for callers that
// return it.
bool fld_deactivate_current();
// The same for slot n (n past the pool: nothing).
void fld_clear_effect(uint8_t n);
// The same for all 20 (the area loader calls it).
void fld_clear_all_effects();
