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

// ---------------------------------------------------------------------------------------------
// The tackle panel (kind 26 in slot 6). States: 0 closed; 1..5 the equipment page (start, slide
// in, rod list, lure list, slide out); 6..11 the fish list (start, slide in, shown, flip out, flip
// in, slide out); 12..15 the guide (start, slide in, shown, slide out). The guide's
// demonstrations are kind-26 objects in free slots in states 16 (start) and 17..22 (pages 0..5).
enum : uint8_t {
    TACKLE_CLOSED = 0,
    TACKLE_EQUIP_START = 1,
    TACKLE_EQUIP_SLIDE_IN = 2,
    TACKLE_ROD_LIST = 3,
    TACKLE_LURE_LIST = 4,
    TACKLE_EQUIP_SLIDE_OUT = 5,
    TACKLE_FISH_START = 6,
    TACKLE_FISH_SLIDE_IN = 7,
    TACKLE_FISH_SHOWN = 8,
    TACKLE_FISH_FLIP_OUT = 9,
    TACKLE_FISH_FLIP_IN = 10,
    TACKLE_FISH_SLIDE_OUT = 11,
    TACKLE_GUIDE_START = 12,
    TACKLE_GUIDE_SLIDE_IN = 13,
    TACKLE_GUIDE_SHOWN = 14,
    TACKLE_GUIDE_SLIDE_OUT = 15,
    TACKLE_DEMO_START = 16,
    TACKLE_DEMO_PAGE = 17,  // + page
};
// Flags: the lure row is selected, a list is active, the page has no cursor.
enum : uint8_t { TACKLE_LURE_ROW = 0x01, TACKLE_LIST_ACTIVE = 0x02, TACKLE_NO_CURSOR = 0x80 };
constexpr uint16_t TACKLE_NO_DESCRIPTION = 0xFFFF;
constexpr int GUIDE_LINE_COUNT = 54;
constexpr int GUIDE_PAGE_COUNT = 6;
constexpr int LURE_ROWS = 9;

inline EffectObject& mini_tackle_panel() { return g_effect_objects[FISHING_SLOT_TACKLE]; }
inline uint8_t& tackle_tab(EffectObject& o) { return o.kind; }
inline uint8_t& tackle_flags(EffectObject& o) { return o.behaviour_flags; }
// The page flip's or the scroll's direction; for the guide, non-zero while it steps (255 toward
// the next page, 1 toward the one before).
inline uint8_t& tackle_direction(EffectObject& o) { return o.state; }
inline uint8_t& tackle_slide(EffectObject& o) { return o.sub_state; }
inline uint8_t& tackle_scroll_timer(EffectObject& o) { return o.sub_sub_state; }
inline uint8_t& tackle_open(EffectObject& o) { return o.parameter; }
inline uint8_t& tackle_step_frames(EffectObject& o) { return o.half_mark; }
inline int32_t& tackle_rod_cursor(EffectObject& o) { return o.velocity_x; }
inline int32_t& tackle_lure_cursor(EffectObject& o) { return o.velocity_z; }
inline int32_t& tackle_guide_line(EffectObject& o) { return o.vertical_velocity; }
inline int32_t& tackle_rod_count(EffectObject& o) { return o.carrier; }
inline int32_t& tackle_lure_last(EffectObject& o) { return o.carrier_offset; }
inline int32_t& tackle_guide_target_line(EffectObject& o) { return o.work_word; }
// Inventory slots under the cursors, -1 for none.
inline int32_t& tackle_rod_slot(EffectObject& o) { return o.x; }
inline int32_t& tackle_lure_slot(EffectObject& o) { return o.z; }
inline int32_t& tackle_lure_top(EffectObject& o) { return o.scale_x; }
inline int32_t& tackle_target(EffectObject& o) { return o.scale_y; }
inline int32_t& tackle_current(EffectObject& o) { return o.depth; }
inline int32_t& tackle_description(EffectObject& o) { return o.angle_x; }

// The tab bar at (x, y), the tab chosen shown selected.
void mini_show_tackle_tabs(int16_t x, int16_t y, bool selected);
// The accessory slots holding rods or lures, in slot order; answers their count.
int mini_tackle_slots(bool lures, int16_t out[128]);

// A guide demonstration: its page (sub_state), its row (state), the row's frames left
// (step_frames) and, by page, the demo fight's window x (carrier) and marker x (carrier_offset),
// its counter (work_word), the gauge and its speed (velocity_x, velocity_z) and the lure's depth
// (vertical_velocity). A helper figure or splash of a page has a role in its kind byte.
enum : uint8_t { DEMO_MAIN = 0, DEMO_FIGURE = 1, DEMO_SPLASH = 2 };
inline int32_t& demo_window_x(EffectObject& o) { return o.carrier; }
inline int32_t& demo_marker_x(EffectObject& o) { return o.carrier_offset; }
inline int32_t& demo_counter(EffectObject& o) { return o.work_word; }
void mini_run_guide_demo();
