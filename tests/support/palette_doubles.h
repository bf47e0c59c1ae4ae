// Weak stand-ins for the game loop's frame routines and
// the field's current object and camera state, until their subsystems land.
#pragma once

extern int g_double_field_frames;  // sys_field_frame calls
extern int g_double_menu_frames;   // sys_menu_frame calls

void palette_doubles_reset();
