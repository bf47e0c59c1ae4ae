// Story modules 18 and 19: no story. Both begin where the party stands and only enter the scene
// runner; module 19's idle scene answers one shoulder button with a burst.
#include <iterator>

#include "effects/effects.h"
#include "events/modules/modules.h"
#include "events/scene_toolkit.h"
#include "platform/input.h"

namespace {

void area_logic() { g_event_module_state = MODULE_STATE_SCENES; }

int8_t no_talk(FieldActor*, uint8_t*) { return 0; }
const TalkHandlerFn k_talk[] = {no_talk};

// ---- Module 18

void run_scenes_18();
const ModuleStateFn k_states_18[] = {
    evt_module_start_area_logic, area_logic, run_scenes_18,
    plat_noop,  // scene 0
    plat_noop,  // scene 1
};
void run_scenes_18() { evt_module_run_scene(k_states_18); }

// ---- Module 19

constexpr uint8_t k_kind_burst = 47;  // plays its own sound as it starts

// Scene 0 runs whenever no scene does.
void burst_on_shoulder_button() {
    if (g_pad1.pressed & PAD_R1) evt_spawn_effect(k_kind_burst);
}

void run_scenes_19();
const ModuleStateFn k_states_19[] = {
    evt_module_start_area_logic, area_logic, run_scenes_19,
    burst_on_shoulder_button,  // scene 0
    plat_noop,                 // scene 1
};
void run_scenes_19() { evt_module_run_scene(k_states_19); }

}  // namespace

void evt_module18_run() { evt_module_run_states(k_states_18); }
int8_t evt_module18_talk(FieldActor* actor) { return evt_module_call_talk(k_talk, actor); }
void evt_module19_run() { evt_module_run_states(k_states_19); }
int8_t evt_module19_talk(FieldActor* actor) { return evt_module_call_talk(k_talk, actor); }

extern const EventModule g_event_module_18 = {
    evt_module18_run, evt_module18_talk, evt_hook_return_false, evt_hook_return_false, nullptr,
    static_cast<uint8_t>(std::size(k_states_18)),
};
extern const EventModule g_event_module_19 = {
    evt_module19_run, evt_module19_talk, evt_hook_return_false, evt_hook_return_false, nullptr,
    static_cast<uint8_t>(std::size(k_states_19)),
};
