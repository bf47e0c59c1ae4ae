// The field engine as the game loop reaches it: the field frame's passes, the field's flag
// words and the records that game entry and the game modes reset.
#pragma once

#include <cstdint>

// Field state bits that the exits, the entrances and the party read (bits 0-2 mask party
// members from the update, 0x8 the view does not follow the leader, 0x40 an area change is
// under way, 0x400 field actors frozen, 0x1000 a battle is gathering).
extern uint16_t g_field_flags;
// Bit 0 screen sprites, bit 1 sprites, bit 2 map rows, bit 3 model polygons, bit 4 row
// primitives; 0 draws no field at all.
extern uint8_t g_field_draw_flags;
constexpr uint8_t FIELD_DRAW_ALL = 0x1F;
// Layer of the field's sprites: 6 on the field, 4 in battle.
extern uint8_t g_field_sprite_layer;
// The object model region and the area's sprite-sheet entries in the data image.
extern uint8_t* g_model_table;
extern uint8_t* g_area_sprite_table;

// The passes of a field frame, in the order the frame routines call them.
void fld_run_view_actor();
void fld_update_extra_actors();
void fld_update_party_actors();
void fld_update_field_actors();
void fld_scroll_map();
void fld_queue_extra_models();
void fld_queue_party_sprites();
void fld_queue_actor_sprites();
// The battle's pass over the field actors that stand for combatants.
void fld_queue_battle_actor_sprites();
void fld_queue_marked_actor_sprites();
void fld_draw_marker();
void fld_draw_field_objects();

// Frees every field effect object.
void fld_clear_all_effects();
// Steps to the next random battle counted afresh; `full` 1 on an area load, 0 after a battle.
void fld_reset_encounter_steps(uint8_t full);

// Game mode 0 clears three state bytes of the view actor.
void fld_clear_view_actor_state();
// The marker mode's actor: in use, with its four state bytes 0.
void fld_start_marker_actor();
// The turn byte of each of the three party actors, which the battle entry turns use.
void fld_clear_party_battle_turns();

// Player control: both lock bits (bit 8 of g_player_flags, SCENE_FLAG_PLAYER_LOCKED); the lock
// answers the new scene-flags byte.
uint8_t fld_lock_player();
void fld_unlock_player();
// First free effect object (flags byte 0), 255 when all 20 are in use.
uint8_t fld_find_free_effect();
// A balloon (effect kind 6): type, the two offsets and the screen position; the slot or 255.
uint8_t fld_spawn_effect(uint8_t type, int8_t a, int8_t b, uint16_t c, uint16_t d);
// Cast script n of the current area; true, with nothing done, when it does not fit the party.
bool fld_run_cast_script(uint8_t n);
// Runs the current area's placement script (its field actors and objects).
void fld_run_placement_script();
// Records (x, z) as the battle spot and moves the party to the formation's battle places: the
// scenes' name of fld_place_party_for_formation (field/party/party_placement.h).
void fld_place_party_for_battle(int32_t x, int32_t z, uint8_t formation);
struct AreaScript;
// Runs an area's placement script: the field actors are placed anew.
void fld_run_placement_script(const AreaScript& script);

// What the game modes call of the field's party and marker.
// Loads the field model set of the three members and waits for it.
void fld_load_party_model_set(uint8_t id0, uint8_t id1, uint8_t id2, uint8_t variant);
// One frame of the marker mode; it writes request 0 when the mode ends.
void fld_update_marker_mode();
// Average ground height of the battle spots.
extern int32_t g_battle_height;
