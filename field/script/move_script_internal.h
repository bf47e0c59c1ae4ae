// What the interpreter and its command file share: the owner of the state being run and the
// command being run.
#pragma once

#include <cstdint>

#include "field/map/area_record.h"
#include "field/actors/field_actor.h"
#include "field/script/move_script_state.h"
#include "field/party/party_actor.h"
#include "field/position_math.h"

// A script that halts stands on this position: past any script, so every later call only holds.
constexpr uint16_t MOVE_SCRIPT_HALTED = 0xFFFF;

struct ScriptCall {
    MoveScriptState* state;
    ObjectHead* o;
    FieldActor* actor;   // the field, extra or view actor whose state this is; else null
    PartyActor* party;   // the party actor whose state this is; else null
    bool view;           // the view actor
    const AreaScript* script;
    const uint8_t* op;   // the operands
    uint8_t command;
    bool hold;           // the program counter stays on the command
    bool moved_pc;       // the command set the program counter itself
};

// Positions, speeds and scales that scripts add wrap as the 32-bit words they are
// (fld_wrap_add, field/position_math.h).

// Fills the owner fields of a call for `state`.
void fld_script_owner(ScriptCall& c, MoveScriptState* state);
// The party actor being run: the owner when it is one, else the current party member (null:
// none).
const PartyActor* fld_script_member(MoveScriptState* state);
// Stops the script where it stands (one log line per reason).
void fld_halt_move_script(MoveScriptState* state, const char* why);
// Action commands from 0x60 on; answers the facing.
uint8_t fld_run_script_action(ScriptCall& c, uint8_t facing);
// Sound commands 0xB0-0xBF (control layer).
void fld_run_script_sound(ScriptCall& c);
// Calls area routine n of the current area; nothing past the routine count.
void fld_call_area_routine(uint8_t n);
// The step length of a speed index; 0 for indexes past the table.
int fld_step_length(uint8_t speed_index);
