// Doubles of three effect kinds the party's character actions start: the shot (27), the
// pushable model object (48) and the thrown object (58). Each keeps the part of its contract the
// field relies on (it takes its start from the leader, moves, wakes an actor it meets and ends by
// clearing its flags byte; the pushable model slides a cell in 16 frames and rests in state 1;
// the thrown object cuts a cell of code 253 and marks the leader's run counter when it finds
// money), without drawing. Each records the object as it found it in its first frame.
//
// They record through the effects kit first (fx_kit_record_kind_run), so its log and hook see
// them as they see the other kinds the field starts.
#pragma once

#include <cstdint>
#include <vector>

#include "field/objects/object_head.h"

struct EffectKindStart {
    int slot;
    ObjectHead head;   // the object as its starter left it
};
extern std::vector<EffectKindStart> g_effect_kind_starts;

// Empties the record.
void effect_kind_doubles_reset();
