// Areas 34 to 39: area 34's travel that story module 8 turns into a scene, the answers of area
// 35's people, the way to area 100's pillar from area 36 (its pillar is
// areas/fixtures/light_pillars.cpp), the teachers' hall of area 37 with its routine 46, area
// 38's balloons and area 39's shake, music and key item.
#include "areas/a000_044/area_034_039.h"

#include "areas/area_code.h"
#include "areas/area_helpers.h"
#include "areas/area_patterns.h"
#include "areas/areas.h"
#include "battle/flow/battle_state.h"
#include "core/data/flags.h"
#include "core/data/game_state.h"
#include "core/flow/area_change.h"
#include "core/data/mode_state.h"
#include "core/flow/transitions.h"
#include "core/media/sound_driver.h"
#include "core/party/items.h"
#include "core/ui/message_window.h"
#include "effects/effects.h"
#include "events/scene_toolkit.h"
#include "field/actors/field_actor.h"
#include "field/field.h"
#include "field/story_names.h"

namespace {

// Area 34: the travel offer that story module 8 keeps for its own scene.
constexpr uint8_t k_travel_flag_34 = 30;
// The scene replaces the travel only in this module and only while module flag 3 is clear.
constexpr uint8_t k_module_scene_34 = 8;
constexpr uint8_t k_module_flag_34 = 3;
constexpr uint8_t k_cast_script_34 = 2;
constexpr int8_t k_scene_34 = 2;
// The four switches of handler 51 and the flag they open together.
constexpr uint8_t k_switch_flags_34[] = {109, 110, 111, 112};
constexpr uint8_t k_all_switches_34 = 113;

// Area 35: the answer codes scene 4 of the story module reacts to, from sub-step 20.
constexpr int8_t k_scene_35 = 4;
constexpr uint8_t k_scene_substep_35 = 20;

// Ends the person's behaviour, starts the scene at its sub-step 20 and leaves the answer in
// scratch byte 0, where codes 1 to 3 tell the three callouts apart.
void answer_scene_35(uint8_t code) {
    area_end_npc_behaviour();
    area_start_scene(k_scene_35, k_scene_substep_35);
    g_script_scratch[0] = code;
}

// Area 37.
constexpr uint8_t k_routine_46 = 46;
constexpr uint16_t k_area_37 = 37;
constexpr uint8_t k_hall_flag_37 = 114;
constexpr uint8_t k_no_transition = 254;
constexpr uint16_t k_hall_message_37 = 181;
constexpr uint8_t k_cast_script_37 = 3;

// Area 38: balloon heights by member id 0..10; only character 0 has the balloons.
const int8_t k_heights_038[] = {28, 28, 48, 28, 48, 40, 20, 0, 50, 43, 37};
const AreaCellCode k_038_open[] = {{12, 30, 0}, {12, 28, 0}, {12, 29, 0}};
// The same three cells as the open list in the same order; keep the two lists in step.
const AreaCellCode k_038_close[] = {{12, 30, 192}, {12, 28, 192}, {12, 29, 192}};
constexpr uint8_t k_balloon_038 = 3;

// Takes a party slot, not a character: the slot's member id is looked up, and 0 is a real
// character here rather than an empty place.
void balloon_for_character_0(uint8_t slot) {
    if (g_party_members[slot] != 0) return;
    area_balloon_over_member(slot, k_balloon_038, k_heights_038);
}

// Area 39.
const AreaShakeTable k_shake_039 = {-1, 0, 1, 0, -1, 0, 1, 0, -1, 0, 1, 0, -1, 0, 1, 0};
// 64 is four times the shake table's 16 entries, and each run of four entries adds up to 0.
constexpr uint8_t k_shake_frames_039 = 64;
constexpr int32_t k_shake_amplitude_039 = 2048;
const AreaCellCode k_039_open[] = {{67, 54, 0}, {68, 54, 0}};
const AreaCellCode k_039_action[] = {{88, 13, 81}, {89, 13, 81}};
// The same two cells as the action list, with code 80 in place of 81, so the later of callouts 5
// and 6 decides.
const AreaCellCode k_039_marked[] = {{88, 13, 80}, {89, 13, 80}};
constexpr uint8_t k_key_item_old_39 = 14;
constexpr uint8_t k_key_item_new_39 = 4;

}  // namespace

// ---- area 34 ----

void area_034_choice_00() {
    // The ordinary travel is set up first for every answer; the rest of the routine only replaces
    // it when the module's scene is due.
    area_choice_travel(5, 4, k_travel_flag_34);
    if (g_message_choice == 2) return;
    // Both conditions are needed: any other module, or module 8 with flag 3 already set, keeps the
    // normal travel.
    if (g_event_module != k_module_scene_34 || sys_test_flag(g_module_flags, k_module_flag_34)) return;
    // The module's scene 2 runs instead of the travel; the travel's flag stays set.
    g_event_routine = 0;
    // The player is locked before the cast script starts, and the scene then begins at step 2,
    // sub-step 0.
    fld_lock_player();
    fld_run_cast_script(k_cast_script_34);
    g_scene_step = k_scene_34;
    g_scene_substep = 0;
}
void area_034_callout_00() { area_callout_skip_unless_member(7, 21); }
void area_034_callout_01() {
    // The slot of the new effect is stored in the current object, so without one nothing is
    // spawned.
    if (!g_current_object) return;
    g_current_object->parameter = evt_spawn_effect_on_ground(81, 6, 0x360000, 0x420000);
}

int8_t area_034_object_handler_51(FieldActor*, uint8_t* global_flags) {
    // Flag 109 goes in on its own and again as the head of the list, so reordering the list
    // changes the first argument too.
    return area_mark_switch(global_flags, k_switch_flags_34[0], k_switch_flags_34, k_all_switches_34);
}

// ---- area 35 ----

void area_035_callout_00() { answer_scene_35(1); }
void area_035_callout_01() { answer_scene_35(2); }
void area_035_callout_02() { answer_scene_35(3); }
// Unlike the other three callouts this starts no scene. It ends the behaviour and drops all the
// object's flags at once.
void area_035_callout_03() {
    area_end_npc_behaviour();
    if (g_current_object) g_current_object->flags = 0;
}

// ---- area 37 ----

void area_037_choice_00() { area_choice_teacher(94, 96); }
void area_037_choice_03() { area_choice_teacher(MESSAGE_NONE, 96); }
void area_037_choice_05() { area_choice_teacher(114, 116); }
void area_037_choice_08() { area_choice_teacher(MESSAGE_NONE, 116); }
void area_037_choice_10() { area_choice_teacher(134, 136); }
void area_037_choice_13() { area_choice_teacher(MESSAGE_NONE, 136); }
void area_037_choice_15() { area_choice_teacher(154, 156); }
void area_037_choice_18() { area_choice_teacher(MESSAGE_NONE, 156); }
void area_037_choice_20() {
    // A refusal goes on to message 189 and clears scratch byte 3; only the first answer closes the
    // choice and runs the cast script.
    if (g_message_choice != 0) {
        g_message_id = 189;
        g_script_scratch[3] = 0;
        return;
    }
    area_choice_close();
    g_script_scratch[3] = 100;
    fld_run_cast_script(k_cast_script_37);
}
// The choice closes for every answer. Answer 0 reloads the hall, 1 and 2 leave 100 or 95 in
// scratch byte 3, and any other does nothing more.
void area_037_choice_21() {
    area_choice_close();
    switch (g_message_choice) {
    case 0:
        // Locked here because routine 46 first waits for the message to end; its last state
        // unlocks the player again.
        fld_lock_player();
        area_start_routine(k_routine_46, 0, 0);
        break;
    case 1: g_script_scratch[3] = 100; break;
    case 2: g_script_scratch[3] = 95; break;
    default: break;
    }
}
// Toggles the bit, so a second call undoes the first. Area 39's callout 11 only sets the same bit.
void area_037_callout_00() { g_player_flags ^= 0x08; }

int8_t area_037_object_handler_45(FieldActor*, uint8_t*) { return area_start_teacher(11); }
int8_t area_037_object_handler_46(FieldActor*, uint8_t*) { return area_start_teacher(12); }
// The numbers do not follow the handlers in order: 47 starts 14 and 48 starts 13.
int8_t area_037_object_handler_47(FieldActor*, uint8_t*) { return area_start_teacher(14); }
int8_t area_037_object_handler_48(FieldActor*, uint8_t*) { return area_start_teacher(13); }

// The hall shown anew: the area reloaded without a fade, a message, then the fade in.
void area_037_event_routine_46() {
    switch (g_event_routine_state) {
    case 0:
        if (g_mode_request == REQUEST_MESSAGE) return;
        // Set before the area change, so the flag is already on when the area loads again.
        sys_set_flag(g_global_flags, k_hall_flag_37);
        sys_request_area_change(k_area_37, 0x2C8000, 0x270000, 1);
        // Written after the request so that this value is the one that stands for the change.
        g_area_transition = k_no_transition;
        g_event_routine_state = 1;
        return;
    case 1:
        // Waits until no request is pending, so the message does not overwrite the area change.
        if (g_mode_request != REQUEST_NONE) return;
        sys_show_area_message(k_hall_message_37);
        g_mode_request = REQUEST_MESSAGE;
        g_event_routine_state = 2;
        return;
    case 2:
        if (g_mode_request == REQUEST_MESSAGE) return;
        sys_start_fade(1);
        g_field_draw_flags = 31;
        g_event_routine_state = 3;
        return;
    case 3:
        // The player stays locked until the fade has ended.
        if (g_fade_busy != 0) return;
        fld_unlock_player();
        g_event_routine = 0;
        g_event_routine_state = 0;
        g_script_scratch[3] = 0;
        return;
    default: return;
    }
}

// ---- area 38 ----

void area_038_callout_00() { area_callout_set_cells(k_038_open); }
void area_038_callout_01() { area_callout_set_cells(k_038_close); }
void area_038_callout_02() { balloon_for_character_0(1); }
void area_038_callout_03() { balloon_for_character_0(2); }

// ---- area 39 ----

void area_039_shake_start() { area_shake_start_state(k_shake_frames_039); }
void area_039_shake_step() { area_shake_step_state(k_shake_039, k_shake_amplitude_039); }

namespace {
// State 0 starts the shake and state 1 steps it, so the order is fixed.
const AreaRoutine k_039_shake[] = {area_039_shake_start, area_039_shake_step};
}  // namespace

void area_039_callout_00() { area_dispatch_local(k_039_shake, 4); }
void area_039_callout_03() {
    AreaEffectSpawn spawn{};
    spawn.kind = 54;
    spawn.fields = AREA_FX_TIMER;
    // A timer of 0 is passed on purpose: the mask marks the field as given.
    spawn.timer = 0;
    area_callout_spawn_effect(spawn, true);
}
void area_039_callout_04() { area_callout_set_cells(k_039_open); }
void area_039_callout_05() { area_callout_set_cells(k_039_action); }
void area_039_callout_06() { area_callout_set_cells(k_039_marked); }
void area_039_callout_10() { sys_play_music(163, 8); }
void area_039_callout_11() { g_player_flags |= 0x08; }
void area_039_callout_12() {
    // The loop works on references, so the old item is replaced in place and the list keeps its
    // order. Only the first match changes: 2, 14, 14 becomes 2, 4, 14. The new item is added only
    // when no old one was found.
    for (uint8_t& k : g_inventory.key_items) {
        if (k != k_key_item_old_39) continue;
        k = k_key_item_new_39;
        return;
    }
    area_add_reward_item(4, k_key_item_new_39, 1);  // a full list takes nothing
}
void area_039_callout_13() { sys_fade_out_music(30); }
// Reads the other way round from what one may expect: 0 means member 4 is in the first slot, 1
// means someone else is.
void area_039_callout_14() { g_script_scratch[1] = g_party_members[0] != 4 ? 1 : 0; }

// ---- the tables ----

namespace {

const AreaRoutine k_034_choices[] = {area_034_choice_00};
const AreaRoutine k_034_callouts[] = {area_034_callout_00, area_034_callout_01};

const AreaRoutine k_035_callouts[] = {area_035_callout_00, area_035_callout_01, area_035_callout_02,
                                      area_035_callout_03};

const AreaRoutine k_036_callouts[] = {area_callout_go_area_100, area_stop_object_palette_effects};

// Four blocks of five choices, one for each teacher, then choices 20 and 21. In each block the
// last two entries share a routine, so choices 3 and 4 act alike.
const AreaRoutine k_037_choices[] = {
    area_037_choice_00, area_choice_apprentice_option_3, area_choice_apprentice_option_5,
    area_037_choice_03, area_037_choice_03,              area_037_choice_05,
    area_choice_apprentice_option_3, area_choice_apprentice_option_5, area_037_choice_08,
    area_037_choice_08, area_037_choice_10,              area_choice_apprentice_option_3,
    area_choice_apprentice_option_5, area_037_choice_13, area_037_choice_13,
    area_037_choice_15, area_choice_apprentice_option_3, area_choice_apprentice_option_5,
    area_037_choice_18, area_037_choice_18,              area_037_choice_20,
    area_037_choice_21,
};
const AreaRoutine k_037_callouts[] = {area_037_callout_00};

const AreaRoutine k_038_callouts[] = {area_038_callout_00, area_038_callout_01, area_038_callout_02,
                                      area_038_callout_03};

// The two empty entries keep numbers 7 and 8 so that the music pause stays callout 9.
const AreaRoutine k_039_callouts[] = {
    area_039_callout_00, area_callout_camera_z_low, area_callout_camera_z_reset, area_039_callout_03,
    area_039_callout_04, area_039_callout_05,       area_039_callout_06,         btl_nop,
    btl_nop,             area_callout_pause_music,  area_039_callout_10,         area_039_callout_11,
    area_039_callout_12, area_039_callout_13,       area_039_callout_14,
};

}  // namespace

const AreaCodeTables g_area_034_code = {.choice_handlers = k_034_choices,
                                        .choice_handler_count = area_count(k_034_choices),
                                        .routines = k_034_callouts,
                                        .routine_count = area_count(k_034_callouts)};
const AreaCodeTables g_area_035_code = {.routines = k_035_callouts, .routine_count = area_count(k_035_callouts)};
const AreaCodeTables g_area_036_code = {.routines = k_036_callouts,
                                        .routine_count = area_count(k_036_callouts),
                                        .step_trigger = area_036_step_trigger};
// Routine 46 and object handlers 45 to 48 are not part of these tables, so a change to them needs
// no change here.
const AreaCodeTables g_area_037_code = {.choice_handlers = k_037_choices,
                                        .choice_handler_count = area_count(k_037_choices),
                                        .routines = k_037_callouts,
                                        .routine_count = area_count(k_037_callouts)};
const AreaCodeTables g_area_038_code = {.routines = k_038_callouts, .routine_count = area_count(k_038_callouts)};
const AreaCodeTables g_area_039_code = {.routines = k_039_callouts, .routine_count = area_count(k_039_callouts)};
