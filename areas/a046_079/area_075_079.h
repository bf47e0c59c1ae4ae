// Areas 75 to 79: the button-press contest of area 75 (its state, its machine and its panels),
// and the routines of areas 75 to 79 as their tables name them, for the tests.
#pragma once

#include <cstdint>

// The contest of area 75: one record, not saved (routine 30's state is).
struct ContestState {
    uint8_t phase;            // CONTEST_IDLE ..
    uint8_t turn;             // 0 the rival's, 1 the player's, 2 both, 3 nobody's
    uint16_t frames;          // left in the running step
    uint8_t flags;            // CONTEST_HIDE_PANELS ..
    uint8_t fouls;            // presses out of turn in this step
    uint8_t idle;             // frames of the player's turn since the last press
    uint8_t rival_rhythm;     // 0 or 1: the rival's press table
    uint16_t player_distance; // hundredths of the unit on the panels
    uint16_t rival_distance;
    uint8_t gauge_slots[2];   // effect slots of the rival's and the player's gauge; 255 none
    uint8_t rival_actor;      // field-actor indexes
    uint8_t signal_actor;
    uint8_t pattern;          // 0..2
    uint8_t step;
};
extern ContestState g_contest_state;

enum : uint8_t { CONTEST_IDLE = 0, CONTEST_NEXT_STEP = 1, CONTEST_STEP = 2, CONTEST_LOST = 3, CONTEST_WON = 4 };
enum : uint8_t {
    CONTEST_HIDE_PANELS = 0x01,
    CONTEST_BLINK = 0x04,
    CONTEST_DEMONSTRATION = 0x08,  // no fouls, no loss, a step never runs out
};
constexpr uint16_t CONTEST_START_DISTANCE = 1500;
constexpr uint16_t CONTEST_PRESS = 0x20;  // the button pressed in the contest

void area_075_contest_reset();
// One frame of the machine (the routine of the phase), then the panels.
void area_075_contest_run();
void area_075_contest_next_step();
void area_075_contest_step();
void area_075_contest_lost();
void area_075_contest_won();
void area_075_rival_stroke();
void area_075_player_stroke();
void area_075_foul_check();
void area_075_draw_contest();
// "%02d.%02dM" of a distance in hundredths, into `out` (7 bytes and the zero).
void area_075_format_distance(uint16_t distance, char (&out)[8]);

int8_t area_075_step_trigger(int32_t x, int32_t z);
void area_075_choice_00();
void area_075_choice_01();
void area_075_callout_00();
void area_075_callout_01();
void area_075_callout_02();
void area_075_callout_03();
void area_075_callout_04();
void area_075_callout_05();
void area_075_callout_06();
void area_075_callout_07();
void area_075_callout_10();
void area_075_callout_11();
void area_075_callout_12();
void area_075_fade_start();
void area_075_fade_step();
void area_075_follow_start();
void area_075_follow_step();

int8_t area_076_step_trigger(int32_t x, int32_t z);

void area_077_choice_00();
void area_077_choice_01();
int8_t area_077_action_hook(int32_t tile_x, int32_t tile_z);
void area_077_callout_00();
void area_077_callout_01();
void area_077_callout_02();
void area_077_callout_03();
void area_077_callout_04();
void area_077_callout_05();
void area_077_callout_06();
void area_077_callout_07();
void area_077_callout_08();
void area_077_callout_09();
void area_077_callout_12();
void area_077_callout_13();
void area_077_callout_14();
void area_077_callout_15();
void area_077_callout_16();
void area_077_spawn_effect_kind(uint8_t kind);
void area_077_callout_17();
void area_077_callout_18();
void area_077_callout_19();

void area_078_choice_00();
void area_078_choice_03();
void area_078_choice_05();
void area_078_choice_07();
void area_078_callout_00();

void area_079_choice_00();
void area_079_choice_02();
void area_079_choice_03();
void area_079_choice_04();
void area_079_choice_05();
void area_079_callout_00();
void area_079_shake_step();
