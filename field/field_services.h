// The field engine's sprite, animation and map services as the battle system reaches them; the
// field engine defines them. Every call works on g_current_object.
#pragma once

#include <cstdint>

#include "field/object_head.h"

// True when the animation wrapped to its start or jumped.
bool fld_advance_animation();
// True at its end; it holds the last frame.
bool fld_advance_animation_once();
void fld_set_animation(uint8_t id);
// True when the id is not in the area's sprite-sheet table.
bool fld_set_sprite_sheet(uint16_t sprite_id);
// Ground height at a 16.16 point; 0 outside the map.
int16_t fld_ground_height(int32_t x, int32_t z);
void fld_queue_sprite();
void fld_queue_screen_sprite();
void fld_queue_battle_actor_sprites();
// The field's vertical view step, added to the view height each frame.
extern int16_t g_view_vertical_step;
