// Areas 186 to 188: the ride of 186 between the zones of area 173 (routine 39), area 187's
// services and its record object's return trip (routine 29), and area 188's locked way (routine
// 43 across a reload of the area), its rest and services and its switchable cells.
#include "areas/a148_188/area_186_188.h"

#include "areas/a148_188/ride_scene.h"
#include "areas/area_code.h"
#include "areas/area_helpers.h"
#include "areas/area_patterns.h"
#include "areas/areas.h"
#include "core/data/flags.h"
#include "core/data/game_state.h"
#include "core/flow/area_change.h"
#include "core/data/mode_state.h"
#include "core/party/items.h"
#include "core/ui/message_window.h"
#include "effects/effects.h"
#include "events/global_events.h"
#include "events/scene_toolkit.h"
#include "field/actors/field_actor.h"
#include "field/actors/view.h"
#include "field/actors/view_actor.h"
#include "field/field.h"
#include "field/party/movement.h"
#include "field/story_names.h"
#include "menus/subscreen_state.h"

namespace {

// ---- area 186 ----

constexpr uint8_t k_routine_39 = 39;
constexpr int32_t k_ride_cells = 30;
// Each pair differs by 7680, which is 30 cells of 256 view units: 17408 + 7680 = 25088 and 27648 -
// 7680 = 19968. Changing k_ride_cells means changing these as well.
constexpr int32_t k_back_at = 17408, k_back_to = 25088;
constexpr int32_t k_forward_at = 27648, k_forward_to = 19968;
constexpr uint16_t k_ride_frames = 150;
constexpr uint16_t k_landing_frames = 15;

// ---- area 187 ----

constexpr uint8_t k_routine_29 = 29;
constexpr uint8_t k_return_entry = 4;

// ---- area 188 ----

constexpr uint8_t k_routine_43 = 43;
constexpr uint8_t k_gate_key = 6;
constexpr uint8_t k_gate_flag = 105;


// Clears the routine and its state only; the timer and the parameter keep their values.
void end_routine() {
    g_event_routine = 0;
    g_event_routine_state = 0;
}

// The window closes whatever the answer, but only answer 0 starts the routine. The parameter gives
// the direction: it sets the row where area_188_callout_00 stops and the place where the routine's
// state 12 reloads the area.
void start_routine_43(uint8_t param) {
    area_choice_close();
    if (g_message_choice != 0) return;
    area_lock_routine(k_routine_43, 0);
    g_event_routine_param = param;
}

// The ride's landing: after the last frames, area 173 at the side the ride went to.
void land(int32_t x, int32_t z, uint8_t entry) {
    // A timer of 15 returns 14 times and goes on at the 15th call; a timer already at 0 goes on at
    // once.
    if (g_event_routine_timer > 0 && --g_event_routine_timer > 0) return;
    sys_request_area_change(173, x, z, entry);
    end_routine();
}

}  // namespace

// ---- area 186 ----

void area_186_start_ride(uint8_t state) {
    g_view_tilt = 256;
    g_view_middle_angle = 0;
    g_view_yaw = 0;
    g_camera_offset_z = 256;
    FieldActor& boat = g_extra_actors[0];
    boat.head.x = 0x48000;
    // The two rides start at opposite ends, row 100 for state 10 and row 10 for state 0, each with
    // its own actor script and view script.
    boat.head.z = state ? 0x640000 : 0xA0000;
    area_actor_to_script(boat, state ? 2 : 1);
    fld_start_view_script(state ? 1 : 0);
    g_event_routine = k_routine_39;
    g_event_routine_state = static_cast<int8_t>(state);
    g_event_routine_timer = k_ride_frames;
}

// Without flag 88, or when coming from a zone other than 1 or 2, no ride starts. Zone 1 leads to
// states 10 and 11 and the landing at entry 130, zone 2 to states 0 and 1 and entry 129.
void area_186_entry() {
    if (!sys_test_flag(g_global_flags, 88)) return;
    if (g_prev_area_zone == 1) area_186_start_ride(10);
    else if (g_prev_area_zone == 2) area_186_start_ride(0);
}

void area_175_event_routine_39() {
    switch (g_event_routine_state) {
    case 0:
    case 10: {
        const bool back = g_event_routine_state == 0;
        // The test is for equality, so the view has to stand on exactly this value for the scene
        // to shift. The cell count and the view position change in opposite directions: -30 cells
        // goes with +7680 units.
        if (g_view_pos_z == (back ? k_back_at : k_forward_at))
            area_shift_ride_scene(RideAxis::Z, back ? -k_ride_cells : k_ride_cells, back ? k_back_to : k_forward_to, false);
        if (g_event_routine_timer > 0 && --g_event_routine_timer > 0) return;
        g_script_scratch[3] = 28;
        g_event_routine_timer = k_landing_frames;
        // Adding 1 keeps the direction: 0 goes to landing state 1, and 10 to 11.
        g_event_routine_state = static_cast<int8_t>(g_event_routine_state + 1);
        return;
    }
    case 1: land(0x120000, 0x460000, 129); return;
    case 11: land(0x310000, 0x600000, 130); return;
    default: return;
    }
}

// ---- area 187 ----

void area_187_choice_00() {
    static const AreaService k_services[] = {{8, 0}, {1, 0}, {4, 0}, {5, 0}, {7, 0}, {9, 0}};
    area_choice_service(k_services);
}

// Selects the routine without touching its state, so which part of routine 29 runs depends on the
// state already set.
int8_t area_187_object_handler_14(FieldActor*, uint8_t*) {
    g_event_routine = k_routine_29;
    return 0;
}

void area_187_event_routine_29() {
    switch (g_event_routine_state) {
    case 0:
        fld_lock_player();
        area_open_message(2);
        g_event_routine_state = 1;
        return;
    case 1:
        // This branch ends here. It does not run on into state 2, the return trip, which has to be
        // set from outside this switch.
        if (!evt_message_open()) area_finish_event_routine();
        return;
    case 2:
        if (evt_message_open()) return;
        area_finish_event_routine();
        // Disarms the return point before leaving; its area and coordinates are still read two
        // lines down and must stay intact until then.
        g_return_point_armed = 0;
        sys_clear_flag(g_global_flags, 119);
        sys_request_area_change(g_return_point.area, g_return_point.x, g_return_point.z, k_return_entry);
        return;
    default: return;
    }
}

// ---- area 188 ----

void area_188_entry() {
    // Only the two crossings between zones 1 and 4 replace the actor's script; any other arrival
    // keeps the one it has.
    if (g_prev_area_zone == 1 && g_area_entry_zone == 4) g_extra_actors[0].script.script_index = 12;
    else if (g_prev_area_zone == 4 && g_area_entry_zone == 1) g_extra_actors[0].script.script_index = 14;
}

void area_188_choice_00() { start_routine_43(0); }
void area_188_choice_01() { start_routine_43(1); }
void area_188_choice_02() {
    area_choice_close();
    // From module 13 on, answer 0 starts the rest routine. Earlier, answers 0 and 1 lock the
    // player and put 10 or 5 in scratch 0, and any other answer just closes the window.
    if (g_event_module >= 13) {
        if (g_message_choice == 0) area_start_routine(EVENT_ROUTINE_REST, 0, 255);
        return;
    }
    if (g_message_choice != 0 && g_message_choice != 1) return;
    fld_lock_player();
    g_script_scratch[0] = g_message_choice == 0 ? 10 : 5;
}
void area_188_choice_03() {
    static const AreaService k_services[] = {{1, 0}, {4, 0}, {5, 0}, {7, 0}, {9, 0}};
    area_choice_service(k_services);
    // Before module 13, answer 1 starts a scene step instead. It comes after the service call so
    // that the values written here are the ones that stand.
    if (g_event_module > 12 || g_message_choice != 1) return;
    g_service_object = 0;
    fld_lock_player();
    g_scene_step = 8;
    g_scene_substep = 20;
}

void area_188_callout_00() {
    ObjectHead* o = g_current_object;
    MoveScriptState* script = g_script_context;
    if (!o || !script) return;
    // Each direction stops at the row where the opposite one arrives: parameter 1 walks to row 71
    // and reloads at row 34 (0x220000), the other walks to 34 and reloads at 71 (0x470000).
    const int32_t limit = (g_event_routine_param == 1 ? 71 : 34) * 0x10000;
    // Looks one half cell ahead. With a limit of 0x470000, a z of 0x468000 plus 0x8000 just meets
    // it and the step is taken; the next would pass it, so the callout returns without repeating.
    if (fx_wrap_add(o->z, g_facing_half_cells[o->facing & 7][1]) > limit) return;
    script->steps_left = 1;
    fld_begin_script_step(script, 5);
    area_callout_repeat();
}
void area_188_callout_01() { area_callout_camera_step(CameraAxis::Y, 2); }
void area_188_callout_02() { area_callout_camera_step(CameraAxis::Y, -2); }
void area_188_callout_04() {
    static const AreaCellCode k_cells[] = {{15, 60, 0}, {16, 60, 0}, {15, 59, 81}, {16, 59, 81}};
    area_callout_set_cells(k_cells);
}
// Writes the same four cells as callout 4, so whichever of the two ran last decides all of them.
void area_188_callout_05() {
    static const AreaCellCode k_cells[] = {{15, 60, 192}, {16, 60, 192}, {15, 59, 161}, {16, 59, 161}};
    area_callout_set_cells(k_cells);
}
// Opening and closing the east gate write different cells (31 and 32), as the map has them.
void area_188_callout_06() {
    static const AreaCellCode k_cells[] = {{28, 3, 0}, {29, 3, 0}, {31, 21, 80}, {31, 22, 80}};
    area_callout_set_cells(k_cells);
}
void area_188_callout_07() {
    static const AreaCellCode k_cells[] = {{28, 3, 192}, {29, 3, 192}, {32, 21, 161}, {32, 22, 161}};
    area_callout_set_cells(k_cells);
}
void area_188_callout_08() {
    static const AreaCellCode k_cells[] = {{56, 71, 0}, {56, 72, 0}, {57, 71, 0},
                                           {57, 72, 0}, {55, 63, 0}, {55, 64, 0}};
    area_callout_set_cells(k_cells);
}
void area_188_callout_09() { fx_spawn_effect(185); }

void area_188_event_routine_43() {
    switch (g_event_routine_state) {
    case 0:
        // The key item splits the routine: without it states 1 and 2 show message 131 and end,
        // with it states 10 to 13 make the crossing.
        g_event_routine_state = sys_has_key_item(k_gate_key) ? 10 : 1;
        return;
    case 1:
        if (evt_message_open()) return;
        area_open_message(131);
        g_event_routine_state = 2;
        return;
    case 2:
        if (!evt_message_open()) area_finish_event_routine();
        return;
    case 10:
        // Waits until the earlier window has closed, so that message 130 does not replace it.
        if (evt_message_open()) return;
        area_open_message(130);
        // A toggle, not a set: every crossing flips the flag, so two crossings bring it back to
        // its former value. It must run once per crossing, which the state change below ensures.
        sys_toggle_flag(g_global_flags, k_gate_flag);
        g_event_routine_state = 11;
        return;
    case 11:
        if (evt_message_open()) return;
        fld_run_cast_script(6);
        g_event_routine_state = 12;
        return;
    case 12:
        if (g_script_scratch[3] != 40) return;
        if (g_event_routine_param == 1) sys_request_area_change(188, 0x80000, 0x220000, 136);
        else sys_request_area_change(188, 0x330000, 0x470000, 135);
        // The state moves on together with the request. If it stayed at 12 while scratch 3 is
        // still 40, the next call would request the reload again.
        g_event_routine_state = 13;
        return;
    case 13:
        // The routine's last wait, on the far side of the reload: it ends only when scratch 3 is
        // back at 0.
        if (g_script_scratch[3] == 0) area_finish_event_routine();
        return;
    default: return;
    }
}

namespace {

const AreaRoutine k_187_choices[] = {area_187_choice_00, area_choice_routine_state2};
const AreaRoutine k_188_choices[] = {area_188_choice_00, area_188_choice_01, area_188_choice_02, area_188_choice_03};
// Place 3 holds a shared routine, which is why the area's own callouts go from 02 to 04.
const AreaRoutine k_188_callouts[] = {area_188_callout_00, area_188_callout_01, area_188_callout_02,
                                      area_callout_camera_y_reset, area_188_callout_04, area_188_callout_05,
                                      area_188_callout_06, area_188_callout_07, area_188_callout_08,
                                      area_188_callout_09};

}  // namespace

// Only the entry hook is named; the fields left out get their default values.
const AreaCodeTables g_area_186_code = {.entry_hook = area_186_entry};
const AreaCodeTables g_area_187_code = {.choice_handlers = k_187_choices, .choice_handler_count = area_count(k_187_choices)};
const AreaCodeTables g_area_188_code = {k_188_choices, area_count(k_188_choices), k_188_callouts,
                                        area_count(k_188_callouts), area_188_entry};
