// Area 174's routines as its tables name them, for the tests that check the tables; area 198
// shares the animation callouts and the wait for the area change.
#pragma once

#include <cstdint>

void area_174_choice_00();
void area_174_callout_00();
// Waits for the area change that ends the scene, then stops the object's palette cycles.
void area_174_wait_area_change();
void area_174_callout_02();
void area_174_callout_03();
void area_174_callout_04();
void area_174_callout_05();
void area_174_callout_06();
// Two inline arguments (animation, mirror): the animation at the running position - 2.
void area_174_animate();
// Waits for animation position 2, then the inline animation from its start with the mirror.
void area_174_animate_when_done();
void area_174_callout_09();
void area_174_callout_10();
// The party actor shakes until scratch 0 reaches the script's own threshold byte.
void area_174_shake_until();
void area_174_callout_12();
// Inline (facing, table): one turn step a frame until the facing, each step's animation from
// the facing table.
void area_174_turn_right();
void area_174_turn_left();
// Inline (table): faces against the leader's facing.
void area_174_face_leader();
void area_174_rise_fade();
void area_174_callout_17();
void area_174_callout_18();
void area_174_callout_19();
void area_174_callout_20();

// The object faces `facing` with that facing's animation and mirror flag of facing table
// `table` (0..2); a table past the three does nothing.
void area_174_face(uint8_t table, uint8_t facing);
