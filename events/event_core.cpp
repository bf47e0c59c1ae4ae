// Making a module current and running its entries.
#include "events/event_core.h"

#include <cstring>

#include "core/data/data_files.h"
#include "core/data/flags.h"
#include "core/flow/game_loop.h"
#include "core/data/area_state.h"
#include "events/global_events.h"
#include "field/objects/object_head.h"
#include "platform/threads.h"

static constexpr uint16_t k_no_area = 0xFFFF;

// Null only for a module number no module has; the current number comes from the selection,
// the advance or a save checked on loading.
static const EventModule* current_module() {
    if (g_event_module < 0 || g_event_module >= STORY_MODULE_COUNT) return nullptr;
    return g_event_modules[g_event_module];
}

void evt_load_module_data() { sys_load_dat_file(DAT_FILE_FIRST_MODULE + g_event_module); }

void evt_run_module() {
    if (const EventModule* m = current_module()) m->run();
    evt_run_global_events();
}

void evt_select_module(uint8_t module) {
    if (module >= STORY_MODULE_COUNT) return;
    g_event_module = static_cast<int8_t>(module);
    g_event_module_state = 0;
    g_module_scratch = 0;
    g_scene_step = 0;
    g_scene_substep = 0;
    g_scene_wait = 0;
    g_event_scene_flags = 0;
    g_seen_leader_step_count = 0;

    // Flags 0 to 31 belong to one visit of the chapter; 32 to 63 last the whole game.
    std::memset(g_module_flag_blocks[module], 0, 4);
    g_module_flags = g_module_flag_blocks[module];

    evt_load_module_data();
    while (!sys_poll_load_done()) {
        if (g_area_number != k_no_area && g_mode_request != REQUEST_AREA_CHANGE) sys_reduced_frame();
        plat_thread_sleep(1);
    }
    evt_run_module();
}

// Module and area code may run pool code that moves g_current_object.
int32_t evt_call_step_hook(int32_t x, int32_t z) {
    ObjectHead* const saved = g_current_object;
    const EventModule* m = current_module();
    const int8_t taken = m ? m->step(x, z) : 0;
    const int32_t result = taken != 0 ? taken : evt_area_step_triggers(x, z);
    g_current_object = saved;
    return result;
}

int32_t evt_call_arrival_hook(int32_t x, int32_t z) {
    ObjectHead* const saved = g_current_object;
    const EventModule* m = current_module();
    const int8_t taken = m ? m->arrival(x, z) : 0;
    const int32_t result = taken != 0 ? taken : evt_area_arrival_triggers(x, z);
    g_current_object = saved;
    return result;
}

int32_t evt_call_action_hook(int32_t tile_x, int32_t tile_z) {
    ObjectHead* const saved = g_current_object;
    const EventModule* m = current_module();
    int32_t result;
    if (m && m->action && m->action(tile_x, tile_z) >= 0) {
        result = 1;
    } else {
        result = evt_area_action_hooks(tile_x, tile_z);
    }
    g_current_object = saved;
    return result;
}
