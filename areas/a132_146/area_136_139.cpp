// Areas 136 and 139 (137 and 138 have no code). Area 136: a passage for the holder of key item 6
// (routine 19, which runs on across the reload of its own area), the timing test on the counted
// timer, balloons and camera steps. Area 139: two levers and a visitor who opens a way.
#include "areas/a132_146/area_136_139.h"

#include <iterator>

#include "areas/area_code.h"
#include "areas/area_helpers.h"
#include "areas/area_patterns.h"
#include "areas/areas.h"
#include "core/data/flags.h"
#include "core/data/game_state.h"
#include "core/flow/area_change.h"
#include "core/data/mode_state.h"
#include "core/media/sound_driver.h"
#include "core/party/items.h"
#include "core/ui/message_window.h"
#include "effects/scene_effects.h"
#include "events/global_events.h"
#include "events/scene_toolkit.h"
#include "field/actors/field_actor.h"
#include "field/field.h"
#include "field/map/cell_objects.h"
#include "field/objects/effect_slots.h"
#include "field/party/movement.h"
#include "field/story_names.h"

namespace {

constexpr uint8_t k_routine_19 = 19;
constexpr uint8_t k_passage_key = 6;
// Set by routine 19 from state 10 until its end in state 13, so it stays up while the area is
// being reloaded.
constexpr uint8_t k_passage_module_flag = 46;
constexpr uint8_t k_lever_flag_a = 92;

// Balloon heights by character id.
const int8_t k_heights_w1[8] = {0, 0, 44, 0, 40, 38, 18, 32};
// Both tables are indexed by character id, and ids 0, 1 and 3 hold 0 in both.
const int8_t k_heights_w2[8] = {0, 0, 44, 0, 48, 44, 18, 38};

// The rows the walk of callout 0 ends on, by the routine's parameter.
const uint8_t k_walk_rows[2] = {34, 71};

// Both lists name the same three cells and differ only in the code, 81 or 16, so writing one list
// fully undoes the other. Change their cells together.
const AreaCellCode k_passage_shut[] = {{9, 89, 81}, {9, 90, 81}, {9, 91, 81}};
const AreaCellCode k_passage_open[] = {{9, 89, 16}, {9, 90, 16}, {9, 91, 16}};

const AreaSwitch k_levers[] = {{90, 10, 1, k_lever_flag_a}, {62, 66, 7, 93}};


// The parameter picks the direction of travel. It goes with routine 19 to the walk row in callout
// 0 and to the destination in state 12, so both must agree on what 0 and 1 mean. The choice is
// read after the window is closed, and any answer but 0 leaves the player unlocked.
void start_passage(uint8_t param) {
    area_choice_close();
    if (g_message_choice != 0) return;
    fld_lock_player();
    area_start_routine(k_routine_19, 0, param);
}

}  // namespace

// ---- area 136 ----

void area_136_choice_00() { start_passage(0); }
void area_136_choice_01() { start_passage(1); }
// Answer 0 shows no further message and leaves 6 in the scratch word; answer 1 goes on to message
// 11.
void area_136_choice_02() {
    area_choice_message_table({MESSAGE_NONE, 11});
    if (g_message_choice == 0) g_script_scratch[0] = 6;
}

// Takes one step per call and asks to be called again until the next half cell would lie past the
// end row; returning without the repeat is what ends the walk. For parameter 0 the row is 34: from
// z 0x218000 a half cell forward gives 0x220000, which is not past it, so the step is made. From
// 0x220000 the next would be 0x228000, and the walk stops.
void area_136_callout_00() {
    const ObjectHead* o = g_current_object;
    const uint8_t p = g_event_routine_param;
    if (!o || p >= sizeof k_walk_rows) return;
    if (fx_wrap_add(o->z, g_facing_half_cells[o->facing & 7][1]) > (k_walk_rows[p] << 16)) return;
    area_script_steps(5, 1);
    area_callout_repeat();
}
void area_136_callout_01() { area_callout_set_cells(k_passage_shut); }
void area_136_callout_02() { area_balloon_over_member(1, 2, k_heights_w1); }
void area_136_callout_03() { area_balloon_over_member(2, 2, k_heights_w1); }
void area_136_callout_04() { area_balloon_over_member(1, 1, k_heights_w2); }
void area_136_callout_05() { area_callout_set_cells(k_passage_open); }
// Only the low byte of the counter is judged. The five values 98 to 102 give 10 and the rest give
// 30; a counter of 354 also passes, since 354 & 0xFF is 98.
void area_136_callout_06() {
    const uint8_t count = static_cast<uint8_t>(g_event_counter & 0xFF);
    g_script_scratch[0] = count >= 98 && count <= 102 ? 10 : 30;
}
void area_136_callout_07() { area_balloon_over_member(1, 3, k_heights_w2); }
void area_136_callout_08() { area_balloon_over_member(0, 1, k_heights_w2, std::size(k_heights_w2), 1); }
void area_136_callout_09() { area_callout_camera_step(CameraAxis::Y, -2); }
void area_136_callout_10() { area_callout_camera_step(CameraAxis::Y, 2); }

// Only the two crossings between zones 1 and 4 pick a script for the first extra actor; an arrival
// by another way keeps the script it has.
void area_136_entry() {
    // g_prev_area_zone: `g_previous_entry_zone` elsewhere.
    MoveScriptState& s = g_extra_actors[0].script;
    if (g_prev_area_zone == 1 && g_area_entry_zone == 4) s.script_index = 2;
    else if (g_prev_area_zone == 4 && g_area_entry_zone == 1) s.script_index = 4;
}

// States 1 and 2 are the refusal without the key item; 10 to 13 are the passage. Each state waits
// for its condition and returns, so one call does at most one step.
void area_136_event_routine_19() {
    int8_t& state = g_event_routine_state;
    switch (state) {
    case 0: state = sys_has_key_item(k_passage_key) ? 10 : 1; return;
    case 1:
        if (evt_message_open()) return;
        area_open_message(131);
        state = 2;
        return;
    case 2:
        if (!evt_message_open()) area_finish_event_routine();
        return;
    case 10:
        // Set before the wait, so the flag is already up while an earlier message is still
        // closing; setting it again on each call changes nothing.
        sys_set_flag(g_module_flags, k_passage_module_flag);
        if (evt_message_open()) return;
        area_open_message(130);
        // A toggle, so a second passage puts flag 41 back. The state moves on in the same call,
        // which keeps it to one flip per passage.
        sys_toggle_flag(g_global_flags, 41);
        state = 11;
        return;
    case 11:
        if (evt_message_open()) return;
        fld_run_cast_script(0);
        state = 12;
        return;
    case 12:
        // The cast script started in state 11 reports through this word; 40 means that the area
        // may be changed.
        if (g_script_scratch[3] != 40) return;
        // The two destinations are tiles (51, 71) and (8, 34). Their rows are the walk rows of the
        // opposite parameter: a walk with parameter 0 ends on row 34, where parameter 1 arrives.
        if (g_event_routine_param == 0) sys_request_area_change(136, 0x330000, 0x470000, 0x81);
        else sys_request_area_change(136, 0x80000, 0x220000, 0x82);
        state = 13;
        return;
    case 13:
        // The reloaded area's scripts have reset the signal.
        if (g_script_scratch[3] != 0) return;
        // The routine is finished first and the module flag dropped last, in the same call.
        area_finish_event_routine();
        sys_clear_flag(g_module_flags, k_passage_module_flag);
        return;
    default: return;
    }
}

// ---- area 139 ----

void area_139_callout_00() {
    // Done for each leader, while the rest needs character 5: flag 77 is set, the way at (4, 13)
    // changes and the visitor is removed.
    area_end_npc_behaviour();
    if (area_leader_character() != 5) return;
    sys_set_flag(g_global_flags, 77);
    fld_cell_state_on(4, 13);
    if (g_current_object) g_current_object->flags &= static_cast<uint8_t>(~OBJ_ACTIVE);
}

// Flips the lever's own flag, 92 or 93, so a second press undoes the first. With no lever matched
// it returns 0 and changes nothing.
int8_t area_139_action_hook(int32_t tile_x, int32_t tile_z) {
    const AreaSwitch* s = area_find_switch(k_levers, tile_x, tile_z);
    if (!s) return 0;
    // No cool-down: each press is taken.
    sys_toggle_flag(g_global_flags, s->flag);
    sys_play_sound_effect(516);
    return 1;
}

namespace {

// The position is the number the area's data uses, so entries can't be reordered. Choices 2 and 3
// share one handler.
const AreaRoutine k_136_choices[] = {area_136_choice_00, area_136_choice_01, area_136_choice_02, area_136_choice_02};
const AreaRoutine k_136_callouts[] = {area_136_callout_00, area_136_callout_01, area_136_callout_02, area_136_callout_03,
                                      area_136_callout_04, area_136_callout_05, area_136_callout_06, area_136_callout_07,
                                      area_136_callout_08, area_136_callout_09, area_136_callout_10};
const AreaRoutine k_139_callouts[] = {area_139_callout_00};

}  // namespace

const AreaCodeTables g_area_136_code = {.choice_handlers = k_136_choices,
                                        .choice_handler_count = area_count(k_136_choices),
                                        .routines = k_136_callouts,
                                        .routine_count = area_count(k_136_callouts),
                                        .entry_hook = area_136_entry};
const AreaCodeTables g_area_139_code = {.routines = k_139_callouts,
                                        .routine_count = area_count(k_139_callouts),
                                        .action_hook = area_139_action_hook};
