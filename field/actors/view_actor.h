// The view actor: an invisible object shaped like a field actor that runs view scripts and drags
// the view target and view height along.
#pragma once

#include <cstdint>

#include "field/actors/field_actor.h"

// The view actor's own meanings of its move-script flags.
enum : uint8_t {
    VIEW_GLIDE_NEXT_PLACE = 0x04,
    VIEW_SCRIPT_ENDED = 0x08,
    VIEW_WAIT_MESSAGE = 0x20,
    VIEW_HEIGHT_BY_SCRIPT = 0x40,
    VIEW_HEIGHT_MOVE = 0x80,
};

// Head mode byte: 0 idle, 1 running a view script.
extern FieldActor g_view_actor;

// Starts view script n of the current area on the view actor.
void fld_start_view_script(uint8_t n);
// One view-script step in `facing`, over the steps left already stored in the view actor's state.
void fld_view_step(uint8_t facing);
// Clear or set the hidden flag of the three party actors.
void fld_show_party();
void fld_hide_party();
