// What the case tables of areas 148 to 188 share: a global routine put at a state as its starter
// leaves it (the player locked), one frame of it, and a full effect pool.
#pragma once

#include <cstdint>

#include "core/data/game_state.h"
#include "effects/effects.h"
#include "events/global_events.h"
#include "field/field.h"

inline void routine(int8_t n, int8_t state, uint8_t param = 0) {
    g_event_routine = n;
    g_event_routine_state = state;
    g_event_routine_param = param;
    fld_lock_player();
}
inline void run(uint8_t n) { g_event_routines[n](); }
inline void fill_pool() {
    for (EffectObject& e : g_effect_objects) {
        e.flags = OBJ_ACTIVE;
        e.slot = 1;
    }
}
