// The marker of marker mode, shaped like a field actor. Its head's mode byte is the marker state
// and its parameter byte a copy of the leader's party flags (bit 0: raised floor).
#pragma once

#include "field/actors/field_actor.h"

extern FieldActor g_marker_actor;

// The sprite ids of the field actors drawn during marker mode, ending with 0xFFFF.
extern const uint16_t* const g_marker_sprite_list;
