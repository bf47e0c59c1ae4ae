// Areas 124 to 131: the random visitors of 124 and 125, area 127's member, area 128's cells after
// area 121 with routine 56, area 130's balloons and its reward routine 63, and area 131's camera
// steps with routine 34, the return trip to area 121.
#include "areas/a108_131/area_124_131.h"

#include <cstring>

#include "areas/area_code.h"
#include "areas/area_helpers.h"
#include "areas/area_patterns.h"
#include "areas/areas.h"
#include "battle/flow/battle_state.h"
#include "core/data/flags.h"
#include "core/data/game_state.h"
#include "core/flow/area_change.h"
#include "core/data/mode_state.h"
#include "core/media/sound_driver.h"
#include "core/party/characters.h"
#include "core/party/items.h"
#include "core/ui/message_window.h"
#include "effects/effects.h"
#include "events/global_events.h"
#include "field/actors/actor_modes.h"
#include "field/actors/field_actor.h"
#include "field/field.h"
#include "field/map/cell_objects.h"
#include "field/map/map.h"
#include "field/party/party_actor.h"
#include "field/story_names.h"

namespace {

// Areas 124 and 125.
const uint8_t k_124_weights[AREA_VISITOR_COUNT] = {16, 12, 12, 8, 8, 4, 2, 2};
// Row i is the point for weight i above, so both tables must keep the same order and length. The
// weights add up to 64.
const uint8_t k_124_points[AREA_VISITOR_COUNT][2] = {{21, 16}, {35, 19}, {31, 32}, {12, 37},
                                                     {31, 27}, {21, 22}, {37, 11}, {35, 35}};
// Area 125 holds the same values as area 124 but in its own tables, so a change to one area does
// not reach the other.
const uint8_t k_125_weights[AREA_VISITOR_COUNT] = {16, 12, 12, 8, 8, 4, 2, 2};
const uint8_t k_125_points[AREA_VISITOR_COUNT][2] = {{21, 16}, {35, 19}, {31, 32}, {12, 37},
                                                     {31, 27}, {21, 22}, {37, 11}, {35, 35}};

// Area 128.
constexpr uint16_t k_from_area_121 = 121;
constexpr uint8_t k_routine_56 = 56;

// Area 130.
const int8_t k_balloon_u1[] = {0, 0, 40, 0, 44, 38, 18, 32};
const int8_t k_balloon_u2[] = {0, 0, 44, 0, 40, 38, 18, 38};
const int8_t k_balloon_u3[] = {0, 0, 44, 0, 40, 38, 18, 32};
constexpr uint8_t k_routine_63 = 63;
constexpr uint8_t k_reward_flag = 152;
constexpr uint16_t k_reward_message = 73;
constexpr uint16_t k_no_room_message = 3;  // system message: no room for the item
constexpr int k_reward_name_bytes = 16;
struct Reward {
    uint8_t category;
    uint8_t id;
};
// Indexed by g_shisu_result_class, classes 0 to 5. give_reward takes its limit from the table's
// size, so a new row is picked up without another change.
const Reward k_130_rewards[] = {{0, 14}, {0, 7}, {0, 8}, {2, 21}, {1, 17}, {3, 25}};
// g_event_routine_param while routine 63 runs: 1 when the reward could not be added.
constexpr uint8_t k_reward_failed = 1;

// Area 131.
constexpr uint8_t k_routine_34 = 34;
// Applied with exclusive or in routine 34, so each trip flips these three bits: one trip turns
// them over and a second restores them.
constexpr uint16_t k_131_toggled_bits = 0x02 | 0x04 | 0x10;

// Answers 255 when no member is current, so the comparisons with character 2 in area 128 simply
// fail.
uint8_t running_character() {
    return g_party_member_current ? g_party_member_current->character.character_id : 255;
}

// Rewinds the program counter along with the new script index, since the old position belongs to
// the old script. A null actor is ignored, so callers can pass g_talked_actor unchecked.
void send_actor(FieldActor* a, uint8_t script) {
    if (!a) return;
    a->head.mode = 4;
    a->script.speed_index = 2;
    a->script.script_index = script;
    a->script.program_counter = 0;
}
void start_131_scene(uint8_t substep, uint8_t script) {
    fld_lock_player();
    g_script_scratch[0] = 0;
    g_scene_step = 7;
    g_scene_substep = substep;
    send_actor(g_talked_actor, script);
}

void give_reward() {
    // A class past the table's end returns before the table is read.
    if (g_shisu_result_class >= sizeof k_130_rewards / sizeof k_130_rewards[0]) return;
    const Reward& r = k_130_rewards[g_shisu_result_class];
    // The name goes into string 0 whole, ended after its 16 bytes; string 1 is not touched.
    if (const uint8_t* record = sys_item_record(r.category, r.id)) {
        std::memcpy(g_name_strings[0], record, k_reward_name_bytes);
        // The end mark goes to index 16, so string 0 must hold at least 17 bytes.
        g_name_strings[0][k_reward_name_bytes] = 0;
    }
    // Routine 63 reads this mark twice: to choose its message and to decide whether flag 152 may
    // be set.
    if (!area_add_reward_item(r.category, r.id, 1)) g_event_routine_param = k_reward_failed;
}

}  // namespace

// ---- areas 124 and 125 ----

void area_124_entry() { area_entry_random_visitor(k_124_weights, k_124_points); }
void area_125_entry() { area_entry_random_visitor(k_125_weights, k_125_points); }

// ---- area 127 ----

void area_127_callout_00() {
    // The behaviour ends whoever leads; the flag, the cell change and the removal below need
    // character 5 in front.
    area_end_npc_behaviour();
    if (area_leader_character() != 5) return;
    sys_set_flag(g_global_flags, 50);
    fld_cell_state_on(78, 51);
    // Clears only the active bit and keeps the object's other flags.
    if (g_current_object) g_current_object->flags &= ~OBJ_ACTIVE;
}

// ---- area 128 ----

void area_128_choice_00() {
    g_message_id = MESSAGE_NONE;
    if (g_message_choice != 0) {
        g_scene_substep = 8;
        return;
    }
    // The first answer moves the actor's script to position 11 and the scene to substep 3; any
    // other answer only sets substep 8.
    if (g_talked_actor) g_talked_actor->script.program_counter = 11;
    g_script_scratch[0] = 15;
    g_scene_substep = 3;
}
void area_128_choice_01() {
    if (g_message_choice != 0) {
        g_message_id = MESSAGE_NONE;
        return;
    }
    fld_lock_player();
    // State 10 is the travelling half of routine 56. The routine waits until message 73 is closed,
    // so the text is read before the area changes.
    area_start_routine(k_routine_56, 10, 0);
    g_message_id = 73;
}
void area_128_callout_00() {
    ObjectHead* o = g_current_object;
    if (!o) return;
    o->x = 0x4e8000;
    o->height = 0;
    // Replaces the low three bits with 1 and keeps the rest: 0xA6 becomes 0xA1.
    o->facing = static_cast<uint8_t>((o->facing & ~7) | 1);
    o->z = running_character() == 2 ? 0x88000 : 0x80000;
}
void area_128_callout_01() {
    // For any other character, or none, the callout does nothing.
    if (running_character() == 2) area_callout_advance(1);
}
void area_128_entry() {
    if (g_prev_area == k_from_area_121) {
        // Both flags are written before area_apply_cell_changes, and before the test of flag 67
        // below, so an arrival from area 121 already counts on this same entry.
        sys_set_flag(g_global_flags, 67);
        sys_clear_flag(g_global_flags, 66);
        area_apply_cell_changes();
    }
    // Flag 67 persists, so later entries from elsewhere also get the four cells, provided the
    // event module is 11 or more.
    if (g_event_module < 11 || !sys_test_flag(g_global_flags, 67)) return;
    // Covers a block of two by two cells: columns 31 and 32 get 192 in row 57 and 161 in row 58.
    fld_set_attr_grid(31, 57, 192);
    fld_set_attr_grid(32, 57, 192);
    fld_set_attr_grid(31, 58, 161);
    fld_set_attr_grid(32, 58, 161);
}

int8_t area_128_object_handler_61(FieldActor* actor, uint8_t*) {
    fld_lock_player();
    // State 0 makes routine 56 run cast script 6 and set flag 136, while area_128_choice_01 enters
    // the same routine at 10 to travel.
    area_start_routine(k_routine_56, 0, 0);
    if (actor) actor->script.program_counter++;
    return 0;
}

void area_128_event_routine_56() {
    // Nothing happens while a message is open, so both halves act only after it closes.
    if (g_mode_request == REQUEST_MESSAGE) return;
    if (g_event_routine_state == 0) {
        fld_unlock_player();
        fld_run_cast_script(6);
        sys_set_flag(g_global_flags, 136);
    } else if (g_event_routine_state == 10) {
        fld_unlock_player();
        sys_set_flag(g_global_flags, 137);
        sys_request_area_change(121, 0x2a0000, 0x1a0000, 7);
    } else {
        // An unknown state returns before the reset below, so the routine stays active with its
        // state unchanged.
        return;
    }
    g_event_routine = 0;
    g_event_routine_state = 0;
}

// ---- area 130 ----

void area_130_choice_00() {
    if (g_message_choice == 0) {
        g_message_id = 53;
        // The first answer wipes the whole scratch array before the new scene step begins; the
        // second clears only its first byte.
        for (uint8_t& b : g_script_scratch) b = 0;
        g_scene_substep = 10;
        g_scene_step = 6;
    } else if (g_message_choice == 1) {
        g_message_id = 54;
        g_script_scratch[0] = 0;
    } else {
        g_message_id = MESSAGE_NONE;
    }
}
void area_130_callout_00() { area_balloon_over_member(0, 4, k_balloon_u1); }
// k_balloon_u2 also serves callouts 6, 7, 9 and 10, and k_balloon_u3 serves 11 to 14, so a height
// edit reaches each callout that shares the table.
void area_130_callout_01() { area_balloon_over_member(0, 3, k_balloon_u2); }
void area_130_callout_04() { sys_fade_out_music(30); }
// Only the current track number is written here; no playback call is made.
void area_130_callout_05() { g_current_music = 131; }
void area_130_callout_06() { area_balloon_over_member(1, 3, k_balloon_u2); }
void area_130_callout_07() { area_balloon_over_member(2, 3, k_balloon_u2); }
void area_130_callout_08() { area_spawn_at_object(120, false); }
void area_130_callout_09() { area_balloon_over_member(1, 1, k_balloon_u2); }
void area_130_callout_10() { area_balloon_over_member(2, 1, k_balloon_u2); }
void area_130_callout_11() { area_balloon_over_member(1, 4, k_balloon_u3); }
void area_130_callout_12() { area_balloon_over_member(2, 4, k_balloon_u3); }
void area_130_callout_13() { area_balloon_over_member(1, 5, k_balloon_u3); }
void area_130_callout_14() { area_balloon_over_member(2, 5, k_balloon_u3); }
void area_130_callout_15() { sys_add_key_item(10); }

int8_t area_130_object_handler_65(FieldActor*, uint8_t*) {
    fld_lock_player();
    g_event_routine = k_routine_63;
    // Clears the failure mark left in this byte, which give_reward writes only when the item
    // cannot be added.
    g_event_routine_param = 0;
    return 0;
}

void area_130_event_routine_63() {
    if (g_mode_request == REQUEST_MESSAGE) return;
    // The routine steps by g_scene_substep, not by g_event_routine_state. Substep 0 gives the
    // reward and opens a message, and substep 1 finishes once that message has closed.
    if (g_scene_substep == 0) {
        give_reward();
        if (g_event_routine_param == k_reward_failed) {
            sys_show_system_message(k_no_room_message);
        } else {
            sys_show_area_message(k_reward_message);
        }
        // Needed for either message: the test at the top holds the routine back until this request
        // is gone.
        g_mode_request = REQUEST_MESSAGE;
        g_scene_substep = 1;
    } else if (g_scene_substep == 1) {
        sys_play_sound_effect(262);
        // The reward is marked as given only when it was.
        if (g_event_routine_param != k_reward_failed) sys_set_flag(g_global_flags, k_reward_flag);
        fld_unlock_player();
        g_event_routine = 0;
        g_event_routine_param = 0;
    }
}

// ---- area 131 ----

void area_131_choice_01() {
    g_message_id = MESSAGE_NONE;
    // Routine 34 is waiting in state 1 behind the question. State 2 diverts it to the trip; any
    // other answer leaves it in state 1, where it finishes once the message closes.
    if (g_message_choice == 0) g_event_routine_state = 2;
}
void area_131_choice_02() {
    if (g_message_choice != 0) {
        g_message_id = MESSAGE_NONE;
        return;
    }
    // Starts substep 10 with script 4 for the talked actor; choice 3 uses the same helper with
    // substep 0 and script 2.
    start_131_scene(10, 4);
    g_message_id = 12;
}
void area_131_choice_03() {
    g_message_id = MESSAGE_NONE;
    if (g_message_choice == 0) start_131_scene(0, 2);
}
// The Y camera steps come in opposite pairs of 10, 30 and 2, so equal counts of both callouts in a
// pair cancel out.
void area_131_callout_00() { area_callout_camera_step(CameraAxis::Y, -10); }
void area_131_callout_01() { area_callout_camera_step(CameraAxis::Y, 10); }
void area_131_callout_04() { area_callout_camera_step(CameraAxis::Y, -30); }
void area_131_callout_05() { area_callout_camera_step(CameraAxis::Y, 30); }
void area_131_callout_06() { area_callout_camera_step(CameraAxis::Y, -2); }
void area_131_callout_07() { area_callout_camera_step(CameraAxis::Y, 2); }
void area_131_callout_08() { g_script_scratch[1] = area_leader_facing(); }
// Shifts actor 0 by 0x800 along x. Callout 10 adds the same amount, so one call of each returns
// the actor to its place.
void area_131_callout_09() { g_field_actors[0].head.x = fx_wrap_sub(g_field_actors[0].head.x, 0x800); }
void area_131_callout_10() { g_field_actors[0].head.x = fx_wrap_add(g_field_actors[0].head.x, 0x800); }

int8_t area_131_object_handler_15(FieldActor*, uint8_t*) {
    // Neither locks the player nor writes the state; routine 34 takes the lock itself in state 0.
    g_event_routine = k_routine_34;
    return 0;
}

// State 0 opens the question and state 1 waits for it to close. If area_131_choice_01 has set
// state 2 meanwhile, states 2 and 3 carry out the trip to area 121 instead.
void area_131_event_routine_34() {
    switch (g_event_routine_state) {
    case 0:
        fld_lock_player();
        sys_show_area_message(2);
        g_mode_request = REQUEST_MESSAGE;
        g_event_routine_state = 1;
        return;
    case 1:
        if (g_mode_request != REQUEST_MESSAGE) area_finish_event_routine();
        return;
    case 2:
        // The trip waits for the question to close, then begins on the next call.
        if (g_mode_request != REQUEST_MESSAGE) g_event_routine_state = 3;
        return;
    case 3:
        g_player_flags ^= k_131_toggled_bits;
        // The routine is finished before the area change is requested, so it is not left running
        // for the trip.
        area_finish_event_routine();
        g_return_point_armed = 0;
        sys_clear_flag(g_global_flags, 119);
        sys_request_area_change(121, 0x1a0000, 0x350000, 3);
        return;
    default: return;
    }
}

namespace {

const AreaRoutine k_127_callouts[] = {area_127_callout_00};
const AreaRoutine k_128_choices[] = {area_128_choice_00, area_128_choice_01};
const AreaRoutine k_128_callouts[] = {area_128_callout_00, area_128_callout_01};
const AreaRoutine k_130_choices[] = {area_130_choice_00};
// btl_nop holds the place of callout 3, so the entries after it keep their numbers.
const AreaRoutine k_130_callouts[] = {area_130_callout_00, area_130_callout_01, area_callout_music_fade10, btl_nop,
                                      area_130_callout_04, area_130_callout_05, area_130_callout_06,
                                      area_130_callout_07, area_130_callout_08, area_130_callout_09,
                                      area_130_callout_10, area_130_callout_11, area_130_callout_12,
                                      area_130_callout_13, area_130_callout_14, area_130_callout_15};
// Choice 0 has no handler of its own here; btl_nop fills its place so that the other three stay at
// 1 to 3.
const AreaRoutine k_131_choices[] = {btl_nop, area_131_choice_01, area_131_choice_02, area_131_choice_03};
const AreaRoutine k_131_callouts[] = {area_131_callout_00, area_131_callout_01, area_callout_camera_y_down20,
                                      area_callout_camera_y_up20, area_131_callout_04, area_131_callout_05,
                                      area_131_callout_06, area_131_callout_07, area_131_callout_08,
                                      area_131_callout_09, area_131_callout_10};

}  // namespace

const AreaCodeTables g_area_124_code = {.entry_hook = area_124_entry};
const AreaCodeTables g_area_125_code = {.entry_hook = area_125_entry};
const AreaCodeTables g_area_127_code = {.routines = k_127_callouts, .routine_count = area_count(k_127_callouts)};
// The fifth positional value is the entry hook, the field areas 124 and 125 set by name.
const AreaCodeTables g_area_128_code = {k_128_choices, area_count(k_128_choices), k_128_callouts,
                                        area_count(k_128_callouts), area_128_entry};
const AreaCodeTables g_area_130_code = {k_130_choices, area_count(k_130_choices), k_130_callouts,
                                        area_count(k_130_callouts)};
const AreaCodeTables g_area_131_code = {k_131_choices, area_count(k_131_choices), k_131_callouts,
                                        area_count(k_131_callouts)};
