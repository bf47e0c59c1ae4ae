// Scene darkening with lit actors: a full-screen subtractive rectangle in the object's colour
// on a middle layer, and the actors that stay bright queued again on a layer drawn after it.
// Kinds 99, 117, 133, 137, 141, 145, 148, 159 and 164.
#pragma once

#include <cstdint>

#include "field/objects/object_head.h"

// The draw-mode packet (colour mode 0, blend 2, page (960, 0), dithered) and the 320 x 240
// semi-transparent tile in the current object's colour, both on layer 5; the _l3 form on
// layer 3; the tint form on layer 5 with the blend mode given.
void fx_draw_screen_darkening();
void fx_draw_screen_darkening_l3();
void fx_draw_screen_tint(int blend_mode);

// The additive flash disc over the current object's projected point (screen_fx, screen_fy at
// depth screen_fz): a dithered draw-mode packet for the page at (960, 0) and 32 triangles from
// `centre` grey to `rim` grey `radius` pixels out, all on layer 1.
void fx_draw_flash_disc(int32_t radius, uint8_t centre, uint8_t rim);

// Lights an actor: its layer byte set and the actor queued for the draw pass again, as the
// current object for the call. An inactive actor is left alone, so no free record is drawn.
void fx_light_actor(ObjectHead& actor, uint8_t layer);

void fx_run_dark_message();        // kind 145
void fx_run_flash_then_dark();     // kind 99
void fx_run_dark_fade_in();        // kind 117
void fx_run_dark_message_chain();  // kind 133
void fx_run_dark_hold();           // kind 137
void fx_run_dark_zoom();           // kind 141
void fx_run_dark_then_flash();     // kind 148
void fx_run_dark_party_dim();      // kind 159
void fx_run_dark_to_white();       // kind 164
