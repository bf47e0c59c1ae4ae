// The field effect objects as the core and the field engine reach them.
//
// An effect object is an ObjectHead used alone; its `slot` byte holds the effect kind. Slots
// are allocated by the field engine (fld_find_free_effect) and filled by the caller; an effect
// clears its flags byte when it has ended, which is what waiting code watches.
#pragma once

#include <cstdint>

#include "field/object_head.h"

using EffectObject = ObjectHead;
constexpr int EFFECT_OBJECT_COUNT = 20;
extern EffectObject g_effect_objects[EFFECT_OBJECT_COUNT];

// Runs the in-use slots in slot order, each as g_current_object; part of every field-like frame.
void fx_run_effect_objects();

// Kind routines the field engine starts or watches; each works on g_current_object.
void fx_run_balloon();           // kind 6
void fx_run_camera_pan();        // kind 19
void fx_run_rolling_object();    // kind 23
void fx_run_emote();             // kind 25
void fx_run_party_shot();        // kind 27
void fx_run_pushable_model();    // kind 48
void fx_run_camera_pan_height(); // kind 49
void fx_run_tile_effect();       // kind 52
void fx_run_thrown_object();     // kind 58

// The map scroll's own work in area 189.
void fx_area189_view_scroll();
// The current world-map module's entrance list: 4-byte entries {x cell, z cell, area, entry}.
const uint8_t* fx_world_map_data();
