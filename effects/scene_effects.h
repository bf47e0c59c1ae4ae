// The kinds that story scenes and area routines start to steer the camera, lay colour over the
// screen and keep time: the switch cool-down, the full-screen overlays and tints, the split
// images, the event timers, the battle-count quake, the pan repeater, the red washes and bands,
// the rising motes and sparks, and the camera swing. The camera pans themselves (kinds 19, 49)
// and the cool-down's starter are in effects/effects.h.
#pragma once

#include <cstdint>

// Camera control, screen overlays and split images.
void fx_run_switch_cooldown();   // kind 4
void fx_run_full_screen_glow();  // kind 7
void fx_run_blend_quad();        // kind 17
void fx_run_top_gradient();      // kind 18
void fx_run_leader_split();      // kind 20
void fx_run_screen_darken();     // kind 56
void fx_run_actor_split();       // kind 60

// Event timers, the battle-count quake and the pan repeater.
void fx_run_battle_quake();      // kind 101
void fx_run_pan_repeater();      // kind 103
void fx_run_counted_timer();     // kind 119
void fx_run_escape_timer();      // kind 149
// The timers' counter words; they outlive the objects, so a kind-119 object started in state 1
// carries the count on across an area change. Bits 0-7 the count, 8-14 the frames since the last
// count, bit 15 the pace (0: a count every 30 frames, 1: every 40).
extern uint16_t g_event_counter;   // kind 119
extern uint16_t g_escape_counter;  // kind 149

// Full-screen tint quads.
void fx_run_tint_118();
void fx_run_tint_121();
void fx_run_tint_122();
void fx_run_red_tint_pulse();    // kind 123
void fx_run_red_pulse_until();   // kind 124
void fx_run_magenta_pulse();     // kind 150
// The red level and its place in the level table, shared by kinds 123 and 124 (both running
// double the pace); the magenta level and its place, kind 150's.
extern uint8_t g_tint_level;
extern uint8_t g_tint_index;
extern uint8_t g_pulse_level;
extern uint8_t g_pulse_index;

// Rising dark motes.
void fx_run_rising_motes();      // kind 129

// Red washes, bands and sparks, and the camera swing.
void fx_run_red_bands();         // kind 168
void fx_run_red_glow();          // kind 169
void fx_run_red_flash();         // kind 170
void fx_run_rising_sparks();     // kind 171
void fx_run_red_flash_short();   // kind 172
void fx_run_red_pulse();         // kind 175
void fx_run_red_bands_b();       // kind 176
void fx_run_camera_swing();      // kind 177
