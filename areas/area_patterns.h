// The routines and patterns that many areas share.
//
// A shared routine stands as it is in the tables of several areas. A pattern takes the
// parameters an area gives it; the area's table entry is then a one-line routine of the area
// that calls the pattern. Choice handlers run inside the message window with g_message_choice
// the answer and must leave g_message_id the next message or MESSAGE_NONE (close); callouts run
// with g_script_context the running script, whose program counter still points at the callout
// command.
#pragma once

#include <cstddef>
#include <cstdint>

#include "effects/effects.h"
#include "events/global_events.h"  // the routines the patterns start
#include "field/map/area_record.h"

// g_apprentice_state: the teacher's question ends without taking a pupil.
constexpr uint8_t APPRENTICE_STATE_DECLINED = 6;

// ---------------------------------------------------------------------------------------------
// Global event routines

// Unlocks the player and clears the routine index, its state and its parameter; answers 0.
int area_finish_event_routine();
// Starts routine `routine` at `state` with `param`; a routine that runs is replaced (there is one
// at a time).
void area_start_routine(uint8_t routine, uint8_t state, uint8_t param);
// A teacher's object handler: locks the player and starts the apprenticeship routine (4) at state
// 0 with the teacher's number; answers 0.
int8_t area_start_teacher(uint8_t teacher);

// ---------------------------------------------------------------------------------------------
// Message-choice handlers

void area_choice_close();
// Close; answer 0 opens the inn's service screens (the rest routine at its service state).
void area_choice_offer_services();
// Close; answer 0 rests the party (the rest routine at its first state).
void area_choice_offer_rest();
// Close; a non-zero answer sets g_apprentice_option to 3 (respectively 5).
void area_choice_apprentice_option_3();
void area_choice_apprentice_option_5();

// Close; answer 0 writes `answer0` into scratch byte `byte`, answer 1 `answer1`, any other
// answer nothing.
void area_choice_store(uint8_t byte, uint8_t answer0, uint8_t answer1);
// g_message_id = the answer's entry of a table of message numbers (MESSAGE_NONE closes). An
// answer past the table closes.
void area_choice_message_table(const uint16_t* table, size_t count);
template <size_t N>
void area_choice_message_table(const uint16_t (&table)[N]) {
    area_choice_message_table(table, N);
}
// As area_choice_message_table, and scratch byte 0 as area_choice_store.
void area_choice_message_store(const uint16_t* table, size_t count, uint8_t answer0, uint8_t answer1);
template <size_t N>
void area_choice_message_store(const uint16_t (&table)[N], uint8_t answer0, uint8_t answer1) {
    area_choice_message_store(table, N, answer0, answer1);
}
// A teacher's question: answer 0 shows `answer0_message`, any other `other_message` and ends the
// apprenticeship question (g_apprentice_state = 6).
void area_choice_teacher(uint16_t answer0_message, uint16_t other_message);
// Close; answers 0 and 1 start the travel routine with their parameter and set global flag
// `flag`; other answers do nothing more.
void area_choice_travel(uint8_t answer0_param, uint8_t answer1_param, uint8_t flag);

// ---------------------------------------------------------------------------------------------
// Script callouts and behaviours

void area_callout_view_script_0();
void area_callout_view_script_1();
void area_callout_view_script_2();
void area_callout_view_script_3();
void area_callout_camera_y_up20();
void area_callout_camera_y_down20();
void area_callout_camera_y_up4();
void area_callout_camera_y_down4();
void area_callout_camera_y_reset();
void area_callout_camera_x_reset();
void area_callout_camera_z_low();    // g_camera_offset_z = -256
void area_callout_camera_z_reset();
void area_callout_music_fade10();
// g_area_effect_state = 2 (the set piece's third moment).
void area_callout_effect_state_2();
void area_callout_pause_music();
void area_callout_resume_music();
// The way to the pillar of area 100 (areas 36, 59 and 116): the area change to (0x46, 0x34)
// cells with entry byte 0x81.
void area_callout_go_area_100();
// The way back to the pillar of area 112 (areas 143, 145 and 146): the area change to
// (0xC8000, 0x580000) with entry byte 0x81.
void area_callout_go_area_112();
// The object's animation mode (`model_flag`) back to 0 and its palette effects stopped.
void area_stop_object_palette_effects();
// Close; answer 0 answers the running routine's question with state 2 (area_answer_routine).
void area_choice_routine_state2();

void area_callout_view_script(uint8_t n);

// One cell of an area's list of attribute-grid changes.
struct AreaCellCode {
    uint8_t x;
    uint8_t z;
    uint8_t code;
};
// Writes each code into the attribute grid, in list order.
void area_callout_set_cells(const AreaCellCode* cells, size_t count);
template <size_t N>
void area_callout_set_cells(const AreaCellCode (&cells)[N]) {
    area_callout_set_cells(cells, N);
}

enum class CameraAxis : uint8_t { X, Y, Z };
// Adds `change` to one of the camera offsets and requests a map redraw.
void area_callout_camera_step(CameraAxis axis, int16_t change);

// Sets (or clears) flag n of the current module's flag block.
void area_callout_module_flag(bool set, uint8_t n);

// What a spawning callout writes into the new effect object besides its in-use byte and kind;
// `fields` says which of the groups below it writes (the others keep what the slot held).
enum : uint8_t {
    AREA_FX_POSITION = 0x01,  // x, z, height
    AREA_FX_PARAM = 0x02,
    AREA_FX_OPTIONS = 0x04,
    AREA_FX_TIMER = 0x08,
    AREA_FX_OWNER = 0x10,
};
struct AreaEffectSpawn {
    uint8_t kind;
    uint8_t fields;
    int32_t x;
    int32_t z;
    int32_t height;
    uint8_t param;
    uint8_t options;
    uint8_t timer;
    uint8_t owner;
};
// The slot number of an effect object the spawners answered; 255 for none.
uint8_t area_effect_slot(const EffectObject* e);
// A free effect object made into `spawn`; null when the pool is full, and then, when `wait` is
// set, the program counter moves back by 2 so that the callout runs again next frame.
EffectObject* area_callout_spawn_effect(const AreaEffectSpawn& spawn, bool wait);

// The callout runs again: the running script's program counter moves back by 2 (with command
// 0xDE, in the next frame). The waits of the local machines are written with it.
void area_callout_repeat();

// The running script's program counter moved by `delta` (a callout that skips its script's
// next lines, or steps over an inline argument).
void area_callout_advance(int delta);

// When g_party_member_current is not member `member`, skips the `n` script bytes after the
// callout (the party script's lines meant for that member).
void area_callout_skip_unless_member(uint8_t member, uint8_t n);
// While flag n of `flags` is clear the callout runs again (program counter - 2); with command
// 0xDE that waits frame by frame until the flag is set.
void area_callout_wait_flag(const uint8_t* flags, uint8_t n);

// Runs entry [byte k of g_current_object] of an area's local state table: k = 4 (the third
// sub-state) for callouts and behaviours, 1 (the state) for effect bodies. A byte past the
// table runs nothing.
void area_dispatch_local(const AreaRoutine* table, size_t count, uint8_t k);
template <size_t N>
void area_dispatch_local(const AreaRoutine (&table)[N], uint8_t k) {
    area_dispatch_local(table, N, k);
}

// ---------------------------------------------------------------------------------------------
// Entry hooks

constexpr int AREA_VISITOR_COUNT = 8;
// Shows one of the first eight field actors, chosen by weight, at one of eight cells, and
// brings the next random battle within five steps.
void area_entry_random_visitor(const uint8_t (&weights)[AREA_VISITOR_COUNT],
                               const uint8_t (&points)[AREA_VISITOR_COUNT][2]);

// ---------------------------------------------------------------------------------------------
// Rewards

// Adds `count` of item `id` of `category`, all of it or none, and answers whether it did.
// One-time rewards are marked as given by this answer, so one that does not fit can be
// fetched later.
bool area_add_reward_item(int category, uint8_t id, uint8_t count);
