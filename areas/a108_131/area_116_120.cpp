// Areas 116 to 120: a teacher and a record entry beside area 116's pillar, balloons, choices and
// the belt switch of areas 117 and 118 (their belts are areas/fixtures/conveyors.cpp), and the
// choices and callouts of areas 119 and 120.
#include "areas/a108_131/area_116_120.h"

#include "areas/area_code.h"
#include "areas/area_helpers.h"
#include "areas/area_patterns.h"
#include "core/data/flags.h"
#include "core/data/game_state.h"
#include "core/media/sound_driver.h"
#include "core/ui/message_window.h"
#include "field/actors/actor_modes.h"
#include "field/actors/field_actor.h"
#include "field/field.h"
#include "menus/menus.h"

namespace {

// Answers menu choices, script callouts and tile presses for five areas, reached through the code
// tables at the end, which list the handlers by number. A choice handler reads g_message_choice
// and either sets the next message, closes the window and leaves an answer in g_script_scratch[0],
// or starts a routine or scene. Callouts place balloons from shared height tables, step the camera
// or switch a flag. The two action hooks go through one helper and press switches tied to the same
// global flag.
constexpr uint8_t k_routine_record_entry = 44;
constexpr uint16_t k_answer_sound = 517;
constexpr uint16_t k_switch_sound = 515;

// Area 116.
constexpr uint32_t k_lesson_fee = 10000;
constexpr uint8_t k_teacher_116 = 8;
constexpr uint8_t k_record_entry_116 = 5;

// Areas 117 to 119: balloon heights by member id 0..7.
const int8_t k_heights_t1[] = {0, 0, 40, 0, 40, 48, 28, 38};
// Shared by callouts 1, 2 and 3 of area 117, so a changed height moves the balloon in all three.
const int8_t k_heights_t2[] = {0, 0, 40, 0, 38, 38, 18, 38};
const int8_t k_heights_t3[] = {0, 0, 44, 0, 44, 40, 20, 36};
const int8_t k_heights_t4[] = {0, 0, 44, 0, 42, 34, 18, 30};
const int8_t k_heights_t5[] = {0, 0, 40, 0, 38, 40, 18, 38};

constexpr uint8_t k_rest_param_117 = 28;

// The belt switches: global flag 133 is shared by both areas' belts.
const AreaSwitch k_117_switches[] = {{34, 34, 7, 133}};
const AreaSwitch k_118_switches[] = {{11, 70, 1, 133}};

// N is deduced from the array, so a switch table can grow without a separate count. A tile with no
// switch gives a null result and the hook answers 0.
template <size_t N>
int8_t press_belt_switch(const AreaSwitch (&switches)[N], int32_t tile_x, int32_t tile_z) {
    const AreaSwitch* s = area_find_switch(switches, tile_x, tile_z);
    return s ? area_press_switch(s->flag, k_switch_sound) : 0;
}

// The scratch byte carries the answer out of the choice handler; 10 is the common value for area
// 117's choices 1 and 2.
void answer_10_with_sound() {
    g_script_scratch[0] = 10;
    sys_play_sound_effect(k_answer_sound);
}

// Area 119.
constexpr uint8_t k_flag_119 = 60;

// Area 120. Unlike area_choice_store, any answer but the first writes the second value.
constexpr int8_t k_scene_120 = 13;
constexpr uint8_t k_scene_substep_120 = 8;

// g_message_choice is read after area_choice_close, so that call has to leave it unchanged. With
// (10, 20), choice 0 stores 10, and choice 1 or any other value stores 20.
void store_first_or_other(uint8_t first, uint8_t other) {
    area_choice_close();
    g_script_scratch[0] = g_message_choice == 0 ? first : other;
}

}  // namespace

// ---- area 116 ----

void area_116_choice_00() {
    // The fee is compared before it is taken, so g_money cannot drop below zero: exactly 10000 is
    // enough and leaves 0. Both refusals mark the apprentice state as declined; the paid path
    // leaves that state alone.
    if (g_message_choice != 0) {
        g_message_id = 4;
        g_apprentice_state = APPRENTICE_STATE_DECLINED;
    } else if (g_money < k_lesson_fee) {
        g_message_id = 3;
        g_apprentice_state = APPRENTICE_STATE_DECLINED;
    } else {
        g_message_id = 2;
        g_money -= k_lesson_fee;
    }
}
void area_116_choice_03() { area_choice_teacher(MESSAGE_NONE, 4); }

int8_t area_116_object_handler_26(FieldActor*, uint8_t*) {
    fld_lock_player();
    // The routine begins where its state stands: the state byte is not written.
    g_event_routine = EVENT_ROUTINE_APPRENTICE;
    g_event_routine_param = k_teacher_116;
    return 0;
}

// Unlike handler 26, this one passes a state, 0, so the routine begins at its start each time the
// handler runs.
int8_t area_116_object_handler_33(FieldActor*, uint8_t*) {
    fld_lock_player();
    area_start_routine(k_routine_record_entry, 0, k_record_entry_116);
    return 0;
}

// ---- area 117 ----

void area_117_callout_00() { area_balloon_over_member(2, 3, k_heights_t1); }
void area_117_callout_01() { area_balloon_over_member(2, 4, k_heights_t2); }
void area_117_callout_02() { area_balloon_over_member(2, 5, k_heights_t2); }
void area_117_callout_03() { area_balloon_over_member(2, 2, k_heights_t2); }

// The window closes for every answer, but only the first starts the rest routine.
void area_117_choice_00() {
    area_choice_close();
    if (g_message_choice == 0) area_start_routine(EVENT_ROUTINE_REST, REST_STATE_REST, k_rest_param_117);
}
void area_117_choice_01() {
    area_choice_close();
    // All five answers, 0 to 4, store the same 10. A value outside that range just closes the
    // window and leaves the scratch byte as it was.
    if (g_message_choice >= 0 && g_message_choice <= 4) answer_10_with_sound();
}
void area_117_choice_02() {
    area_choice_close();
    // Answer 2 must be tested first because it also lies within 0 to 4. It stores 20 without the
    // sound; answers 0, 1, 3 and 4 store 10 with it.
    if (g_message_choice == 2) g_script_scratch[0] = 20;
    else if (g_message_choice >= 0 && g_message_choice <= 4) answer_10_with_sound();
}

int8_t area_117_action_hook(int32_t tile_x, int32_t tile_z) { return press_belt_switch(k_117_switches, tile_x, tile_z); }

// ---- area 118 ----

void area_118_callout_00() { area_balloon_over_member(0, 1, k_heights_t3); }

int8_t area_118_action_hook(int32_t tile_x, int32_t tile_z) { return press_belt_switch(k_118_switches, tile_x, tile_z); }

// ---- area 119 ----

void area_119_choice_00() { area_choice_store(0, 10, 20); }
void area_119_callout_00() { area_balloon_over_member(0, 1, k_heights_t4); }
// Steps of +2 here and -2 in callout 2 cancel out only if a script runs them equally often;
// callout 3 in the table is the shared reset.
void area_119_callout_01() { area_callout_camera_step(CameraAxis::Y, 2); }
void area_119_callout_02() { area_callout_camera_step(CameraAxis::Y, -2); }
// Area 119's balloons share two height tables: k_heights_t4 serves callouts 0, 4 and 9, and
// k_heights_t5 serves 5 to 8. Editing a table moves the balloons of all its callouts.
void area_119_callout_04() { area_balloon_over_member(0, 4, k_heights_t4); }
void area_119_callout_05() { area_balloon_over_member(0, 1, k_heights_t5); }
void area_119_callout_06() { area_balloon_over_member(1, 1, k_heights_t5); }
void area_119_callout_07() { area_balloon_over_member(2, 1, k_heights_t5); }
void area_119_callout_08() { area_balloon_over_member(2, 3, k_heights_t5); }
void area_119_callout_09() { area_balloon_over_member(2, 4, k_heights_t4); }
// Callouts 10 and 11 are a pair: they pass the same flag number with true and false, and play the
// same switch sound.
void area_119_callout_10() {
    area_callout_module_flag(true, k_flag_119);
    sys_play_sound_effect(k_switch_sound);
}
void area_119_callout_11() {
    area_callout_module_flag(false, k_flag_119);
    sys_play_sound_effect(k_switch_sound);
}

// ---- area 120 ----

void area_120_choice_00() { store_first_or_other(10, 20); }
// The values run the other way round from choice 0: the first answer stores 40 and any other
// stores 30.
void area_120_choice_01() { store_first_or_other(40, 30); }
void area_120_choice_02() {
    // Any answer but the first goes on to message 53 and returns before the scene or the actor's
    // script is touched.
    if (g_message_choice != 0) {
        g_message_id = 53;
        return;
    }
    area_choice_close();
    // Moves the talked actor's script on by one. The scene below starts even when there is no such
    // actor.
    if (g_talked_actor) g_talked_actor->script.program_counter++;
    g_scene_step = k_scene_120;
    g_scene_substep = k_scene_substep_120;
}

// ---- the tables ----

namespace {

// The last handler is listed twice, so choices 3 and 4 behave alike.
const AreaRoutine k_116_choices[] = {
    area_116_choice_00, area_choice_apprentice_option_3, area_choice_apprentice_option_5, area_116_choice_03,
    area_116_choice_03,
};
const AreaRoutine k_116_callouts[] = {area_callout_go_area_100, area_stop_object_palette_effects};

const AreaRoutine k_117_choices[] = {area_117_choice_00, area_117_choice_01, area_117_choice_02,
                                     area_choice_offer_services};
const AreaRoutine k_117_callouts[] = {area_117_callout_00, area_117_callout_01, area_117_callout_02,
                                      area_117_callout_03};

const AreaRoutine k_118_callouts[] = {area_118_callout_00};

const AreaRoutine k_119_choices[] = {area_119_choice_00};
// The list position is the callout number. The shared camera reset fills place 3, which is why
// this file defines no area_119_callout_03.
const AreaRoutine k_119_callouts[] = {
    area_119_callout_00, area_119_callout_01, area_119_callout_02, area_callout_camera_y_reset,
    area_119_callout_04, area_119_callout_05, area_119_callout_06, area_119_callout_07,
    area_119_callout_08, area_119_callout_09, area_119_callout_10, area_119_callout_11,
};

const AreaRoutine k_120_choices[] = {area_120_choice_00, area_120_choice_01, area_120_choice_02};

}  // namespace

// Fields are set by name here, so those left out take their defaults and the area has no entry
// there.
const AreaCodeTables g_area_116_code = {.choice_handlers = k_116_choices,
                                        .choice_handler_count = area_count(k_116_choices),
                                        .routines = k_116_callouts,
                                        .routine_count = area_count(k_116_callouts),
                                        .step_trigger = area_116_step_trigger};
const AreaCodeTables g_area_117_code = {.choice_handlers = k_117_choices,
                                        .choice_handler_count = area_count(k_117_choices),
                                        .routines = k_117_callouts,
                                        .routine_count = area_count(k_117_callouts),
                                        .action_hook = area_117_action_hook};
const AreaCodeTables g_area_118_code = {.routines = k_118_callouts,
                                        .routine_count = area_count(k_118_callouts),
                                        .action_hook = area_118_action_hook};
const AreaCodeTables g_area_119_code = {.choice_handlers = k_119_choices,
                                        .choice_handler_count = area_count(k_119_choices),
                                        .routines = k_119_callouts,
                                        .routine_count = area_count(k_119_callouts)};
const AreaCodeTables g_area_120_code = {.choice_handlers = k_120_choices,
                                        .choice_handler_count = area_count(k_120_choices)};
