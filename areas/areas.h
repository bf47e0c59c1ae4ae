// The per-area code as the core reaches it.
#pragma once

#include <cstdint>

// Game mode 0 clears the two bytes of the area handlers' own state.
void area_clear_handler_state();

// An area's story hooks, the fall-backs of the event core: the step and arrival triggers take
// a 16.16 position, the action hook the cell before the leader; each answers non-zero when it
// took the event. Null where the area has none.
using AreaPositionTrigger = int8_t (*)(int32_t x, int32_t z);
using AreaCellHook = int8_t (*)(int32_t tile_x, int32_t tile_z);
struct AreaStoryHooks {
    AreaPositionTrigger step_trigger;
    AreaPositionTrigger arrival_trigger;
    AreaCellHook action_hook;
};
// The story hooks of area `area`; null when the area has no code.
const AreaStoryHooks* area_story_hooks(uint16_t area);
