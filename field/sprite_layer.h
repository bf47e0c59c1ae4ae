// The sprite and animation layer: every call works on g_current_object.
#pragma once

#include <cstdint>

// Binds the object to the area's sprite-sheet entry of `sprite_id` (texture page, palette,
// model id, size, depth bias); true when the id is not in the table (nothing changed).
bool fld_set_sprite_sheet(uint16_t sprite_id);
// Starts animation `id` from its first pair.
void fld_set_animation(uint8_t id);
// Counts the frame timer down and steps to the next pair; true when the sequence wrapped or
// followed a jump.
bool fld_advance_animation();
// The same, but the last frame is held; true at the end and on every call after.
bool fld_advance_animation_once();
// Queues the object for this frame's draw pass by its map row (sets the off-screen flag
// outside the visible rows, and the screen position).
void fld_queue_sprite();
// The same on the field's sprite layer.
void fld_queue_sprite_default_layer();
// Appends the object to the screen-space list (at most 30 a frame).
void fld_queue_screen_sprite();
