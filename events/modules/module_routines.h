// The routines of story modules that area code calls as script callouts.
#pragma once

#include <cstdint>

struct MoveScriptState;

// Module 10, on g_current_object: the item object at its tile hidden once its story flag is
// set, else shown with its animation (`evt_hide_flagged_object` elsewhere).
void evt_module10_item_object_setup();
// Module 10: an effect of kind 93 attached to g_current_object (its owner byte the new slot),
// retried next frame while the pool is full (`evt_attach_kind93_effect` elsewhere).
void evt_module10_item_object_effect();
// Module 6's hop machine on g_current_object: over (dx, dz) half cells with an arc of vertical
// speed `vy` and acceleration `gravity`, animation `animation` (255 none) at the top; non-zero
// while the hop runs, 0 once the object has landed.
int evt_module06_object_dispatch(MoveScriptState* state, int8_t dx, int8_t dz, int16_t vy, int16_t gravity,
                                 uint8_t animation, uint8_t mirror);
// Module 14, from area 189's crossing: the party sent to area 196 and the module's scene 2
// begun.
void evt_module14_send_to_area196();
