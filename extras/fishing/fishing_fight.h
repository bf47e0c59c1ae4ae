// The fight, the catch and the tackle menu as the rest of the fishing reaches them: the angler
// states and object kinds that a hooked fish and the tackle menu run.
#pragma once

#include <cstdint>

#include "effects/effects.h"
#include "extras/fishing/fishing.h"
#include "field/actors/field_actor.h"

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
// the track; and the window's centre on the track (-48..48), which the display keeps.
inline int32_t& mini_fight_window_speed() { return g_effect_objects[FISHING_SLOT_FIGHT].velocity_x; }
inline int32_t& mini_fight_window_centre() { return g_effect_objects[FISHING_SLOT_FIGHT].carrier; }

// The fight: the player's input each frame (angler state 4, sub-state 2), the window speed of a
// reel (the strong reel while a pull runs), the reel's tug by the rod's class, and the catch's
// record once the result sprite slides out (sub-state 3).
void mini_fishing_fight_control();
void mini_set_reel_window_speed();
void mini_reel_tug();
void mini_record_catch();
// The result panels, angler state 4 sub-states 4..14.
void mini_catch_results();
// The size a catch is recorded, counted up and shown with: a grown fish past 255 as 255.
uint8_t mini_catch_size(FieldActor& fish);
// Whether the hooked fish gets off at `edge` of the window (side 1 the high edge, 2 the low one):
// the farther past it, the likelier, at most 8 in 16.
bool mini_roll_escape(int8_t edge, uint8_t side);
// The current fish's stamina moved by `delta`, within 0..its weight.
void mini_add_fish_stamina(int delta);

// The tackle menu's list step of the equipment page (angler state 9, sub-state 3, tab 0, third
// byte 2).
void mini_fishing_tackle_menu();
