// Areas 53 to 64: area 53's services, the teachers of areas 55, 59 and 61 with their fees, area
// 56's row of gates that drop the leader through the floor, area 57's balloons, area 62's gift
// and the random visitors of areas 63 and 64. Area 59's light pillar is in
// areas/fixtures/light_pillars.cpp.
#include "areas/a046_079/area_053_064.h"

#include <cstring>

#include "areas/area_code.h"
#include "areas/area_helpers.h"
#include "areas/area_patterns.h"
#include "areas/areas.h"
#include "battle/flow/battle_state.h"
#include "core/data/flags.h"
#include "core/data/game_state.h"
#include "core/data/mode_state.h"
#include "core/media/sound_driver.h"
#include "core/party/characters.h"
#include "core/party/items.h"
#include "core/ui/message_window.h"
#include "field/actors/field_actor.h"
#include "field/field.h"
#include "field/map/cell_objects.h"
#include "field/map/map_window.h"
#include "field/party/movement.h"
#include "field/party/party_actor.h"
#include "field/story_names.h"
#include "menus/menus.h"

namespace {

// Answers the message choices, scripted callouts and object handlers of areas 53 to 64, and binds
// the choice handlers, callouts and entry hooks to their areas in the AreaCodeTables at the end. A
// choice handler reads g_message_choice, then names the next message in g_message_id, acts on the
// answer or closes the choice. Work that lasts more than one call keeps its step in shared state:
// area 56's drop in the object's sub_sub_state, area 62's gift in g_event_routine_state. A
// handler's place in its array is the number it answers to, so entries must keep their order.
constexpr uint8_t k_switch_flags[] = {109, 110, 111, 112};
constexpr uint8_t k_all_switches = 113;

// Area 53.
const AreaService k_053_services[] = {{8, 0}, {1, 0}, {4, 0}, {5, 0}, {7, 0}, {9, 0}};

// Area 55: the fee is one item 8.
constexpr uint8_t k_teacher_55 = 2;
constexpr uint8_t k_fee_item_55 = 8;

// Area 56: the gates ask with flags 8-14 of module 3.
constexpr uint8_t k_gate_module = 3;
constexpr uint8_t k_first_gate_flag = 8;
// k_056_gates has to use exactly the flags 8 to 8 + 7 - 1 = 14, because area_056_choice_14 tests
// that run of numbers and does not look at the table.
constexpr uint8_t k_gate_count = 7;
constexpr uint16_t k_gate_sound = 520;
constexpr uint16_t k_field_dropping = 0x200;
struct Gate {
    // The answer that drops the leader. The opposite answer is worked out as 1 - yes, so this must
    // be 0 or 1.
    uint8_t yes;
    uint8_t flag;
};
// Indexed by choice number. Gates 3 and 5 have the answers swapped: there 1 drops the leader and 0
// sets the flag.
const Gate k_056_gates[k_gate_count] = {{0, 8}, {0, 9}, {0, 10}, {1, 11}, {0, 12}, {1, 13}, {0, 14}};

// Area 57.
const uint16_t k_057_answers[] = {45, 46, 47, 48, 49, 50};
const int8_t k_057_heights_a[] = {28, 28, 48, 28, 48, 40, 20, 0, 20, 20, 40};
const int8_t k_057_heights_b[] = {20, 20, 40, 20, 40, 38, 18, 0, 20, 41, 58};

// Area 59.
constexpr uint8_t k_teacher_59 = 5;
const AreaCellCode k_059_open[] = {{71, 8, 0}, {72, 8, 0}, {73, 8, 0}, {71, 9, 0}, {72, 9, 0}, {73, 9, 0}};
// Lists the same six cells as k_059_open, so callout 3 covers exactly what callout 2 changed. A
// cell added to one list belongs in the other too.
const AreaCellCode k_059_close[] = {{71, 8, 192}, {72, 8, 192}, {73, 8, 192}, {71, 9, 161}, {72, 9, 161}, {73, 9, 161}};

// Area 61.
constexpr uint8_t k_teacher_61 = 1;

// Area 62: the gift.
constexpr uint8_t k_gift_62 = 89;
constexpr uint8_t k_gift_flag_62 = 104;
// Must not exceed NAME_STRING_SIZE, since area 62 clears that many bytes of the name and then
// copies this many into it.
constexpr size_t k_item_name_bytes = 16;

// Areas 63 and 64.
const uint8_t k_063_weights[AREA_VISITOR_COUNT] = {16, 12, 12, 8, 8, 4, 2, 2};
const uint8_t k_063_points[AREA_VISITOR_COUNT][2] = {{21, 16}, {35, 19}, {31, 32}, {12, 37},
                                                     {31, 27}, {21, 22}, {37, 11}, {35, 35}};
// Holds the same values as area 63's table, adding up to 64, but is a separate copy: a change to
// one area's visitors leaves the other's alone.
const uint8_t k_064_weights[AREA_VISITOR_COUNT] = {16, 12, 12, 8, 8, 4, 2, 2};
const uint8_t k_064_points[AREA_VISITOR_COUNT][2] = {{21, 16}, {35, 19}, {31, 32}, {12, 37},
                                                     {31, 27}, {21, 22}, {37, 11}, {35, 35}};

// Callers write "return decline(n)", so a refusal leaves the handler before the accepting message
// is set.
void decline(uint16_t message) {
    g_message_id = message;
    g_apprentice_state = APPRENTICE_STATE_DECLINED;
}

uint8_t* gate_flags() { return g_module_flag_blocks[k_gate_module]; }

// The leader falls through the floor: scripted at its drop state, the cell's object switched on.
void drop_leader() {
    PartyActor& p = g_party_actors[0];
    // sub_sub_state is not written here, though it selects the step of area 56's drop;
    // area_056_drop_end puts it back to 0 for the next fall.
    p.head.mode = 2;
    p.head.state = 7;
    p.head.sub_state = 0;
    // Positions carry the cell in their upper 16 bits, so an x of 0x158000 gives cell 21.
    fld_cell_state_on(p.head.x >> 16, p.head.z >> 16);
}

// Closes the choice, then settles the answer against the gate's entry. For gate 3, with yes = 1
// and flag 11, answer 1 drops the leader, answer 0 sets flag 11, and another value does no more
// than close the choice.
void gate(uint8_t n) {
    area_choice_close();
    const Gate& g = k_056_gates[n];
    const int answer = g_message_choice;
    if (answer == g.yes) drop_leader();
    else if (answer == 1 - g.yes) sys_set_flag(gate_flags(), g.flag);
    // Both valid answers play the sound, so it does not tell the player which one was right.
    if (answer == 0 || answer == 1) sys_play_sound_effect(k_gate_sound);
}

// One answer leads on to the given message, and the others end the conversation.
void message_on(int answer, uint16_t message) {
    if (g_message_choice == answer) g_message_id = message;
    else area_choice_close();
}

}  // namespace

// ---- area 53 ----

void area_053_choice_00() { area_choice_service(k_053_services); }

int8_t area_053_object_handler_42(FieldActor*, uint8_t*) {
    fld_lock_player();
    area_start_routine(EVENT_ROUTINE_GENE_PICKUP, 0, 10);
    return 0;
}

// ---- area 55 ----

void area_055_choice_00() {
    if (g_message_choice != 0) return decline(36);
    // Test and payment are one call: a false result means the fee was not taken and leads to
    // message 35, so no separate count is needed before it.
    if (!sys_remove_item(0, k_fee_item_55, 1)) return decline(35);
    g_message_id = 34;
}
// Serves entries 3 and 4 of k_055_choices, with the same message 36 that area_055_choice_00 uses
// for a refusal.
void area_055_choice_03() { area_choice_teacher(MESSAGE_NONE, 36); }
int8_t area_055_object_handler_23(FieldActor*, uint8_t*) { return area_start_teacher(k_teacher_55); }

// ---- area 56 ----

void area_056_choice_00() { gate(0); }
void area_056_choice_01() { gate(1); }
void area_056_choice_02() { gate(2); }
void area_056_choice_03() { gate(3); }
void area_056_choice_04() { gate(4); }
void area_056_choice_05() { gate(5); }
void area_056_choice_06() { gate(6); }
// Handlers 7 to 12 each go on for a single answer: 0 for 7 to 9, 2 for 10, and 1 for 11 and 12.
// The message is the handler's number plus 2.
void area_056_choice_07() { message_on(0, 9); }
void area_056_choice_08() { message_on(0, 10); }
void area_056_choice_09() { message_on(0, 11); }
void area_056_choice_10() { message_on(2, 12); }
void area_056_choice_11() { message_on(1, 13); }
void area_056_choice_12() { message_on(1, 14); }
void area_056_choice_13() {
    area_choice_close();
    // Unlike the gates, this drop sets no flag for the other answer and plays no gate sound.
    if (g_message_choice == 1) drop_leader();
}
void area_056_choice_14() {
    area_choice_close();
    if (g_message_choice != 0) return;
    sys_play_sound_effect(k_gate_sound);
    // The first clear flag ends the handler, so the leader falls only when all seven gate flags
    // are set. The sound has played by then in either case.
    for (uint8_t f = k_first_gate_flag; f < k_first_gate_flag + k_gate_count; f++)
        if (!sys_test_flag(gate_flags(), f)) return;
    drop_leader();
}

// Step 0 of the drop. The object is made visible again before the fall begins, and sub_sub_state 1
// hands the next run to area_056_drop_fall.
void area_056_drop_start() {
    g_current_object->flags &= static_cast<uint8_t>(~OBJ_HIDDEN);
    area_drop_start();
    g_current_object->sub_sub_state = 1;
    area_callout_repeat();
}
void area_056_drop_fall() {
    ObjectHead& o = *g_current_object;
    // The step moves on only once area_drop_fall returns true; until then the same step runs
    // again. The repeat below is requested even on that last pass, so that area_056_drop_end gets
    // its turn.
    if (area_drop_fall()) o.sub_sub_state = 2;
    // Only the object in slot 0 moves the view, and only while neither flag word holds
    // FIELD_VIEW_STILL. The shift turns the fixed-point height into whole units.
    if (o.slot == 0 && !((g_field_flags | g_player_flags) & FIELD_VIEW_STILL)) fld_set_view_height(o.height >> 16);
    area_callout_repeat();
}
// Asks for no repeat, which lets the callout finish, and resets the step so that a later drop
// begins at area_056_drop_start.
void area_056_drop_end() {
    g_field_flags &= static_cast<uint16_t>(~k_field_dropping);
    g_current_object->sub_sub_state = 0;
}

namespace {
// Order matches the values 0, 1 and 2 that the steps write to sub_sub_state.
const AreaRoutine k_056_drop[] = {area_056_drop_start, area_056_drop_fall, area_056_drop_end};
}  // namespace

void area_056_callout_00() { area_dispatch_local(k_056_drop, 4); }

int8_t area_056_object_handler_52(FieldActor*, uint8_t* global_flags) {
    // Flag 110 is this area's own switch. Area 57 passes 111 with the same list and the same flag
    // 113, so both areas work on one group of switches.
    return area_mark_switch(global_flags, 110, k_switch_flags, k_all_switches);
}

// ---- area 57 ----

void area_057_choice_00() { area_choice_message_table(k_057_answers); }
void area_057_callout_00() { area_balloon_over_member(0, 2, k_057_heights_a); }
void area_057_callout_01() { area_balloon_over_member(0, 4, k_057_heights_b); }
int8_t area_057_object_handler_53(FieldActor*, uint8_t* global_flags) {
    return area_mark_switch(global_flags, 111, k_switch_flags, k_all_switches);
}

// ---- area 59 ----

void area_059_choice_00() { area_choice_teacher(2, 4); }
// Area 61's table uses this handler for entries 3 and 4 as well, so a new message number here
// changes both areas.
void area_059_choice_03() { area_choice_teacher(MESSAGE_NONE, 4); }
void area_059_callout_02() { area_callout_set_cells(k_059_open); }
void area_059_callout_03() { area_callout_set_cells(k_059_close); }

// The actor may be null: the routine still starts, but no actor is put under script and
// g_script_scratch[3] keeps its old value.
int8_t area_059_object_handler_24(FieldActor* actor, uint8_t*) {
    fld_lock_player();
    if (actor) area_actor_to_script(*actor, 0);
    area_start_routine(EVENT_ROUTINE_APPRENTICE, 0, k_teacher_59);
    // Pointer subtraction gives the actor's index, which holds only for an actor inside
    // g_field_actors.
    if (actor) g_script_scratch[3] = static_cast<uint8_t>(actor - g_field_actors);
    return 0;
}

// ---- area 60 ----

void area_060_entry() { g_player_flags |= 1u << 13; }

// ---- area 61 ----

void area_061_choice_00() {
    if (g_message_choice != 0) return decline(3);
    // There is no minimum, so a party with no money is accepted too and also gets message 2.
    g_money = 0;  // the fee is all there is
    g_message_id = 2;
}
int8_t area_061_object_handler_21(FieldActor*, uint8_t*) { return area_start_teacher(k_teacher_61); }

// ---- area 62 ----

void area_062_callout_00() {
    area_end_npc_behaviour();
    // NPC behaviour has ended by this point for whoever leads; the routine, the lock and the
    // script step below are for character 6 alone.
    if (area_leader_character() != 6) return;
    fld_lock_player();
    area_start_routine(42, 0, 0);
    // Moves the actor's script on by one, which does not happen when another character leads.
    if (g_current_field_actor) g_current_field_actor->script.program_counter++;
}

// Runs in three states: signal and wait, give the item, then wait for the message and clean up.
// The player, locked by area_062_callout_00, stays locked until the last state.
void area_062_event_routine_42() {
    switch (g_event_routine_state) {
    case 0:
        g_script_scratch[0] = 10;
        sys_play_sound_effect(269);
        g_event_routine_state = 1;
        return;
    case 1: {
        // State 0 left 10 here and this routine never writes 11 itself, so the gift waits for the
        // scene to answer.
        if (g_script_scratch[0] != 11) return;
        uint8_t* name = g_name_strings[0];
        std::memset(name, 0, NAME_STRING_SIZE);
        // The buffer was zeroed first, so without an item record the name is empty and not left
        // over from an earlier message.
        if (const uint8_t* r = sys_item_record(0, k_gift_62)) std::memcpy(name, r, k_item_name_bytes);
        // Flag 104 is set only if the item was really added. On failure system message 3 is shown
        // and the flag stays as it was.
        if (area_add_reward_item(0, k_gift_62, 1)) {
            sys_play_sound_effect(262);
            sys_show_system_message(2);
            sys_set_flag(g_global_flags, k_gift_flag_62);
        } else {
            sys_show_system_message(3);
        }
        g_mode_request = REQUEST_MESSAGE;
        g_event_routine_state = 2;
        return;
    }
    case 2:
        // The request stays at REQUEST_MESSAGE while the message is pending, so the player is not
        // released before it is done.
        if (g_mode_request == REQUEST_MESSAGE) return;
        fld_unlock_player();
        g_script_scratch[0] = 0;
        // Clearing the routine number and its state ends the routine and leaves state 0 for the
        // next one to start from.
        g_event_routine = 0;
        g_event_routine_state = 0;
        return;
    default: return;
    }
}

// ---- areas 63 and 64 ----

void area_063_entry() { area_entry_random_visitor(k_063_weights, k_063_points); }
void area_064_entry() { area_entry_random_visitor(k_064_weights, k_064_points); }

// ---- the tables ----

namespace {

const AreaRoutine k_053_choices[] = {area_053_choice_00};
const AreaRoutine k_053_callouts[] = {btl_nop};

const AreaRoutine k_055_choices[] = {area_055_choice_00, area_choice_apprentice_option_3, area_choice_apprentice_option_5,
                                     area_055_choice_03, area_055_choice_03};

const AreaRoutine k_056_choices[] = {
    area_056_choice_00, area_056_choice_01, area_056_choice_02, area_056_choice_03, area_056_choice_04,
    area_056_choice_05, area_056_choice_06, area_056_choice_07, area_056_choice_08, area_056_choice_09,
    area_056_choice_10, area_056_choice_11, area_056_choice_12, area_056_choice_13, area_056_choice_14,
};
const AreaRoutine k_056_callouts[] = {area_056_callout_00};

const AreaRoutine k_057_choices[] = {area_057_choice_00};
const AreaRoutine k_057_callouts[] = {area_057_callout_00, area_057_callout_01, area_callout_pause_music,
                                      area_callout_resume_music};

const AreaRoutine k_059_choices[] = {area_059_choice_00, area_choice_apprentice_option_3, area_choice_apprentice_option_5,
                                     area_059_choice_03, area_059_choice_03};
const AreaRoutine k_059_callouts[] = {area_callout_go_area_100, area_stop_object_palette_effects, area_059_callout_02,
                                      area_059_callout_03};

// Entries 3 and 4 borrow area 59's handler; the two shared options fill 1 and 2 as in areas 55 and
// 59.
const AreaRoutine k_061_choices[] = {area_061_choice_00, area_choice_apprentice_option_3, area_choice_apprentice_option_5,
                                     area_059_choice_03, area_059_choice_03};

const AreaRoutine k_062_callouts[] = {area_062_callout_00};

}  // namespace

// Members left out of these initializers get their default values, which is how an area goes
// without callouts or choices. Those given must follow the order in which AreaCodeTables declares
// them.
const AreaCodeTables g_area_053_code = {.choice_handlers = k_053_choices,
                                        .choice_handler_count = area_count(k_053_choices),
                                        .routines = k_053_callouts,
                                        .routine_count = area_count(k_053_callouts),
                                        .entry_hook = btl_nop};
const AreaCodeTables g_area_055_code = {.choice_handlers = k_055_choices,
                                        .choice_handler_count = area_count(k_055_choices)};
const AreaCodeTables g_area_056_code = {.choice_handlers = k_056_choices,
                                        .choice_handler_count = area_count(k_056_choices),
                                        .routines = k_056_callouts,
                                        .routine_count = area_count(k_056_callouts)};
const AreaCodeTables g_area_057_code = {.choice_handlers = k_057_choices,
                                        .choice_handler_count = area_count(k_057_choices),
                                        .routines = k_057_callouts,
                                        .routine_count = area_count(k_057_callouts)};
const AreaCodeTables g_area_059_code = {.choice_handlers = k_059_choices,
                                        .choice_handler_count = area_count(k_059_choices),
                                        .routines = k_059_callouts,
                                        .routine_count = area_count(k_059_callouts),
                                        .step_trigger = area_059_step_trigger};
const AreaCodeTables g_area_060_code = {.entry_hook = area_060_entry};
const AreaCodeTables g_area_061_code = {.choice_handlers = k_061_choices,
                                        .choice_handler_count = area_count(k_061_choices)};
const AreaCodeTables g_area_062_code = {.routines = k_062_callouts, .routine_count = area_count(k_062_callouts)};
const AreaCodeTables g_area_063_code = {.entry_hook = area_063_entry};
const AreaCodeTables g_area_064_code = {.entry_hook = area_064_entry};
