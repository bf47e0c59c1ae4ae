// The move-script interpreter: field actors, party actors in their scripted mode and the view
// actor run their byte scripts through it, one action command per call.
//
// A script is read in place with its length. The interpreter stops at the script's end and at
// any command it cannot decode (a zero-length byte, a missing label, command 0x00): that script
// halts where it stands, with one log line.
#pragma once

#include <cstdint>

#include "field/map/area_record.h"
#include "field/script/move_script_state.h"
#include "field/objects/object_head.h"

// Length of every command by its first byte; 0: not a command.
extern const uint8_t g_move_script_lengths[256];
// The length of the command at `pc`, with the variable-length rules; 0 when it cannot be
// decoded or does not fit in the script.
uint32_t fld_move_script_command_length(const AreaScript& script, uint32_t pc);

// Runs the control commands at the program counter, then one action command; answers the
// object's facing, or 255 after commands that handle the facing themselves.
uint8_t fld_run_move_script_step(MoveScriptState* state, const AreaScript& script);
// Runs control commands while the command at the program counter is one.
uint8_t fld_move_script_control(MoveScriptState* state, const AreaScript& script, uint8_t facing);
// The script whose state is g_current_move_state while the interpreter runs it (its callouts
// read their inline arguments there, within its length); null outside the interpreter.
extern const AreaScript* g_current_move_script;
// Position of label `low` in the script; MOVE_SCRIPT_NO_LABEL when it has none.
constexpr uint32_t MOVE_SCRIPT_NO_LABEL = 0xFFFFFFFF;
uint32_t fld_resolve_script_target(MoveScriptState* state, uint8_t low, const AreaScript& script);
// Script variable n; 255 for numbers with no meaning.
int32_t fld_script_variable(uint8_t n);

// Moves g_current_object toward (x, z) in `frames` frames (at least 1), height to the ground
// there; nothing when the state's speed index is 0.
void fld_begin_move_to_point(int32_t x, int32_t z, int32_t frames, MoveScriptState* state);
// A positive velocity is applied once more, then x and z go down to the half-cell grid.
void fld_snap_to_half_cell();

// The work of command 0xF8 for g_current_object: movement mode m, and for m = 7 a ride on
// carrier c at its model point o, reached in t frames.
void fld_set_actor_move_mode(MoveScriptState* state, int8_t m, uint8_t c, uint8_t o, int8_t t);
void fld_attach_rider(MoveScriptState* state, int8_t frames);
void fld_detach_rider();
// One frame of a jump of g_current_object; true while it runs.
bool fld_run_jump_routine(MoveScriptState* state, int8_t dx, int8_t dz, int16_t vh, int16_t g,
                          uint8_t anim, uint8_t flags);
// One call of a slide along the object's facing; true while it runs.
bool fld_slide_step(MoveScriptState* state, uint8_t a, uint8_t d);

// The carrier a ride or a carrier point names: bit 7 clear, extra actor 0..3; set, the
// (c AND 63)-th 3D-model field actor in pool order (none: extra actor 0). Other codes: null.
ObjectHead* fld_ride_carrier(uint8_t c);
// World position of model point n carried by carrier c (bit 7 clear: extra actor c, else the
// (c AND 63)-th 3D-model field actor); false when c names no carrier or n no point.
bool fld_carrier_point_world(uint8_t c, uint8_t n, int32_t* x, int32_t* z, int32_t* height);
// Offset of model point n turned by g_current_object's angles: x and z in 16.16, the height in
// height units; zero when the area has no such point.
void fld_model_point_world(int32_t out[3], uint8_t n);

// An emote bubble (effect kind 25) at a world position; the slot or 255.
uint8_t fld_spawn_effect_kind25(uint8_t type, int8_t a, int8_t b, int32_t x, int32_t z, int32_t h);

// Tables of the party members' script animations and emote-bubble heights (table files; their
// contents are data).
constexpr const char* SCRIPT_ANIMATION_TABLE_FILE = "TABLES\\SCRANIM.TBL";
constexpr const char* MEMBER_BUBBLE_TABLE_FILE = "TABLES\\BUBBLEHT.TBL";
constexpr int MEMBER_ANIMATION_ROW = 11;      // one entry per character id 0..10
constexpr int MEMBER_ANIMATION_ROWS_MAX = 64;
constexpr int MEMBER_BUBBLE_SLOTS = 8;        // by character record slot
// Command 0x0F's animation k x 11 + character id; entries past the loaded rows select nothing.
extern uint8_t g_member_script_animations[MEMBER_ANIMATION_ROWS_MAX * MEMBER_ANIMATION_ROW];
extern uint32_t g_member_script_animation_count;
// Command 0x8C's bubble height offset by the character slot of the party actor being run.
extern int8_t g_member_bubble_heights[MEMBER_BUBBLE_SLOTS];
// An entry of the start-up loaders: both tables; the failing file's name, or null.
const char* fld_load_member_script_tables();
