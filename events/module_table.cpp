// The table of the 20 story modules, and the sizes the save check reads from it.
#include "events/event_core.h"
#include "events/modules/modules.h"
#include "core/data/game_state.h"

// Lists the story modules by number, supplies a do-nothing hook for a module that has no check of
// its own, as module 0 uses it, and derives state and scene counts from the table.
int8_t evt_hook_return_false(int32_t, int32_t) { return 0; }

const EventModule* g_event_modules[STORY_MODULE_COUNT] = {
    &g_event_module_00,    &g_event_module_01,    &g_event_module_02,    &g_event_module_03,     // 0
    &g_event_module_04,    &g_event_module_05,    &g_event_module_06,    &g_event_module_07,     // 4
    &g_event_module_08,    &g_event_module_09,    &g_event_module_10,    &g_event_module_11,    // 8
    &g_event_module_12,    &g_event_module_13,    &g_event_module_14,    &g_event_module_15,     // 12
    &g_event_module_16,    &g_event_module_17,    &g_event_module_18,    &g_event_module_19,     // 16
};

EventModuleTableSizes evt_module_table_sizes(uint8_t module) {
    if (module >= STORY_MODULE_COUNT) return {0, 0};
    const uint8_t n = g_event_modules[module]->state_count;
    // Module 0 has 15 entries, 3 of them ahead of scene 0, which leaves 12 scenes. The comparison
    // keeps a shorter table from wrapping around in the byte.
    const uint8_t scenes = n > MODULE_FIRST_SCENE_ENTRY ? n - MODULE_FIRST_SCENE_ENTRY : 0;
    return {n, scenes};
}
