// The split image: an actor shown as a red and a blue half-transparent copy beside it for four
// frames while the actor itself is hidden. Kinds 20 and 60 split the leader and a field actor;
// kinds 71 and 79 (the actor copies) use the same routine with their own records.
//
// The copies are two field actors made from a placement record of the kind's own data into two
// free slots (fld_create_actor_in_slot). The object keeps their indexes in its sub_state and
// sub_sub_state bytes (`substate2` and `substate3` elsewhere) and the frames left in step_frames.
// A kind's state table is: 0 fx_split_start until it answers true, 1 fx_split_hold with its
// source, 2 fx_split_end.
#pragma once

#include <cstdint>

#include "field/objects/object_head.h"
#include "field/objects/placement.h"

constexpr uint8_t FX_SPLIT_KEEP_ANIMATION = 255;

struct FxSplitCopies {
    PlacementCreatorFn creator;  // the record's creator: fld_create_sprite_actor ...
    const uint8_t* record;
    int32_t dx, dz;              // the first copy's move (16.16); the second moves the other way
    uint8_t animation;           // shown by both copies; FX_SPLIT_KEEP_ANIMATION: the creator's
    uint16_t position;           // the animation's first sequence position
    const int32_t* height;       // null: the record's placement; else both copies' height word
};

struct FieldActor;
// The copy at a field-actor index the object keeps; null for an index past the pool.
FieldActor* fx_split_copy(uint8_t index);

// State 0. Takes two free field actors and makes the copies: moved, half-transparent without
// their colour, red (+15, 0, 0) and blue (0, 0, +15) through palette effects; timer 4, state 1.
// With fewer than two free actors nothing is taken and it answers false: the kind tries again in
// the next frame and never shows a single copy.
bool fx_split_start(const FxSplitCopies& copies);
// State 1. While the timer runs the source is hidden; at 0 it is shown again, the copies are
// freed and the state is 2. A null source: nothing is hidden.
void fx_split_hold(ObjectHead* source);
// State 2. Stops the copies' palette effects and frees the object.
void fx_split_end();
