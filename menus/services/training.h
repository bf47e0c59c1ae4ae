// Attribute training (service kind 3): for 10 x a member's level, one attribute level of that
// member is raised by 2 until the next rest. The screen draws its panels itself.
#pragma once

#include <cstdint>

// One frame of a sequence of texts: system text 99 + *step on the banner; after 60 frames, or at
// once on any newly pressed button, the next text (g_subscreen_timer counts). True once *step
// has reached `end`.
bool menu_run_message_sequence(uint8_t* step, uint8_t end);
// The attribute panel of the member at party position `member`: the eight rows with their
// labels and prices, in `colour` (0, or 7 when the member cannot buy); the member's boost and
// `highlighted` (255 none) in colour 2.
void menu_draw_training_panel(uint8_t member, int16_t x, int16_t y, uint8_t colour, uint8_t highlighted);
// The party's panels, moved left by 32 pixels per step of `slide`; members holding a boost
// greyed.
void menu_draw_training_party(uint8_t slide);
