// Tables of area cases: one row per way into an area's code (a choice answered, a callout, an
// entry hook, an object handler), the set-up it needs and what it changed, as lines:
//   "message N" / "close"            the next message (the window's word after a choice)
//   "scratch I=V"                    a scratch byte
//   "flag g.N set|clear", "flag M.N set|clear"   a global flag, a flag of module M's block
//   "money V", "item C:I +N|-N", "key I +1|-1"   money and inventory
//   "routine R state S param P", "timer T"       the global routine (any of the three changed)
//   "area A X Z E"                   an area change requested
//   "request N"                      another field request (2: a message was opened)
//   "cell X,Z=C"                     an attribute of the map (a 100 x 80 map is open)
//   "lock", "unlock"                 the player lock
//   "player flags 0xNNNN"            g_player_flags without the lock bit
//   "scene S.SS"                     the story scene step and sub-step
//   "apprentice state N", "apprentice option N"
//   "effect kind K", "sound N"       a new effect object; sound effect N (the case's `sound`)
//   "pc D"                           the running script's program counter moved by D
// Every other line of state is left out; the lines come in the order above. Callouts run with
// field actor 0 current and its script the running one.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "field/script/move_script_state.h"

struct AreaCase {
    const char* what;
    uint16_t area;
    enum Way : uint8_t { CHOICE, CALLOUT, ENTRY, CALL } way;
    uint8_t n = 0;         // choice or callout entry
    int answer = 0;        // the choice answered
    std::function<void()> setup = nullptr;
    std::vector<std::string> expect = {};
    uint16_t sound = 0;    // a sound effect id to watch, 0 none
    std::function<void()> call = nullptr;  // CALL: a handler or routine run directly
    std::function<void()> check = nullptr;  // what the lines do not show, checked after the run
};

// The world every case starts from: flags, scratch, money, inventory, routine and pools cleared,
// the current module 0, a party of member 0 in slot 0, area `area` current with its registry tables, the map open.
void area_case_reset(uint16_t area);
// Runs one case from that world and answers its lines.
std::vector<std::string> area_case_run(const AreaCase& c);
// Runs every case, checking its lines.
void area_case_check(const std::vector<AreaCase>& cases);

// A local machine run frame by frame as command 0xDE runs it: each frame the callout with the
// program counter of `script` at the callout; the frames until it no longer moves the counter
// back (the script goes on), or `limit`.
int area_callout_frames(void (*callout)(), MoveScriptState& script, int limit = 100);
