// The fight, the catch and the tackle menu as the rest of the fishing reaches them: the angler
// states and object kinds that a hooked fish and the tackle menu run.
#pragma once

#include <cstdint>

#include "effects/effects.h"
#include "extras/fishing/fishing.h"

// Angler states run by mini_run_fishing_angler, each dispatching its own sub-states.
void mini_angler_hooked();        // 4: the fight, the landing and the result panels
void mini_angler_line_broken();   // 6
void mini_angler_got_away();      // 7
void mini_angler_tackle_menu();   // 9: ends in the ready state with the distance meter shown

// Fish state 4: the hooked fish's fight (run by the fish pass).
void mini_fish_fight();

// Effect kinds 12 (the fight display, slot 5) and 26 (the tackle panels, slot 6, and the
// guide's demonstrations).
void mini_fx_fight_display();
void mini_fx_tackle_panel();

// The fight display's window speed, which the hooked lure reads: negative toward the left of
// the track.
inline int32_t& mini_fight_window_speed() { return g_effect_objects[FISHING_SLOT_FIGHT].velocity_x; }
