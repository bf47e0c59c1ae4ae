// Areas 153 to 168: the service questions of 153, 154, 166 and 168, the weapon gift of 155, area
// 167's lifts with routine 32, which carries the party through the area by reloading it, and
// area 168's key-item questions with routine 59, the way back into 167.
#include "areas/a148_188/area_153_168.h"

#include <cstring>

#include "areas/a148_188/ride_scene.h"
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
#include "core/party/characters.h"
#include "core/party/items.h"
#include "core/ui/message_window.h"
#include "events/global_events.h"
#include "field/actors/view_actor.h"
#include "field/field.h"
#include "field/map/map_window.h"
#include "field/objects/object_head.h"
#include "field/story_names.h"

namespace {

// Answers, script callouts and tile hooks here set shared globals and pick a routine state, and
// routines 32 and 59 then carry the scene on one state per call. Script scratch bytes carry the
// hand-offs: a choice writes a start value, the routine waits for later values, and then asks for
// an area change. Global flags outlast that reload, so they tell the lift callouts of the next
// load where each lift stands and whether a ride is to be shown. The tables at the end bind the
// handlers by index, so their order is part of the contract.
const AreaService k_town_services[] = {{8, 0}, {1, 0}, {4, 0}, {5, 0}, {7, 0}, {9, 0}};
// Indexed by the answer. Answer 3 picks the first of the two equal entries, and inn_services adds
// the rest routine for that answer alone.
const AreaService k_inn_services[] = {{4, 0}, {5, 0}, {7, 0}, {9, 0}, {9, 0}};

// Area 155.
constexpr uint8_t k_gift_weapon = 77;
// Bytes copied from the item record; the terminator goes at index 16, so the destination needs
// room for 17.
constexpr int k_name_bytes = 16;
constexpr uint8_t k_module_13 = 13;

// Area 167: global flags 72 and 73 where the second lift stands, 75 the first lift's, 74 and 76
// the markers routine 32 sets before a reload.
constexpr uint8_t k_routine_32 = 32;
enum : uint8_t {
    // A and B together name one of three stands: A alone, B alone, or neither. set_lift2_flags
    // writes both at once, so the two are not left set together.
    LIFT2_A = 72,
    LIFT2_B = 73,
    LIFT2_MARK = 74,
    // Set, the lift rests shown in zone 2; clear, it rests shown in zone 1. With just two stands,
    // a toggle is enough to move it.
    LIFT1_UP = 75,
    LIFT1_MARK = 76,
};
// A lift at rest is shown at 960 alone. The other two heights lie 1536 above and 1536 below it,
// and are used with the lift hidden.
constexpr int16_t k_lift_up = 960, k_lift_high = 2496, k_lift_down = -576;

// Area 168.
constexpr uint8_t k_routine_59 = 59;

uint8_t* flags() { return g_global_flags; }
bool flag(uint8_t n) { return sys_test_flag(g_global_flags, n); }

void end_routine() {
    g_event_routine = 0;
    g_event_routine_state = 0;
}
// Counts down once per call and is true when the count reaches 0: a timer of 10 gives false nine
// times and true on the tenth call. A timer already at 0 is true at once.
bool timer_run_out() { return !(g_event_routine_timer > 0 && --g_event_routine_timer > 0); }

// The inn's service question: the answer's service, and answer 3 also the rest routine at its
// service state.
void inn_services() {
    // The common service step runs for every answer; what follows applies to answer 3 only.
    area_choice_service(k_inn_services);
    if (g_message_choice != 3) return;
    fld_lock_player();
    area_start_routine(EVENT_ROUTINE_REST, REST_STATE_SERVICES, REST_PARAM_NO_MESSAGE);
}

// ---- the lifts ----

ObjectHead* lift() { return g_current_object; }
// Heights are kept with 16 fraction bits. The shift is done unsigned so that a negative height
// keeps its bit pattern: -576 becomes 0xFDC00000. Without a current object nothing happens.
void set_lift_height(int16_t h) {
    if (lift()) lift()->height = static_cast<int32_t>(static_cast<uint32_t>(static_cast<int32_t>(h)) << 16);
}
void hide_lift() {
    if (lift()) lift()->flags |= OBJ_HIDDEN;
}
void show_lift() {
    if (lift()) lift()->flags &= static_cast<uint8_t>(~OBJ_HIDDEN);
}
// Compares the whole part only, so a fraction left by movement doesn't matter. Without a current
// object the answer is false, and callers take their "not up" path.
bool lift_is_up() { return lift() && (lift()->height >> 16) == k_lift_up; }
// The calling script restarts at script n, its first command after the callout.
void lift_script(uint8_t n) {
    if (!g_script_context) return;
    g_script_context->script_index = n;
    g_script_context->program_counter = AREA_SCRIPT_RESTART;
}
// Where a lift stands when no ride shows: its height, hidden or shown.
struct LiftRest {
    int16_t height;
    bool hidden;
};
constexpr LiftRest k_rest_up = {k_lift_up, false};
// Hides but never shows: a rest with `hidden` false leaves the object's hidden flag as it was.
void rest_lift(const LiftRest& rest) {
    set_lift_height(rest.height);
    if (rest.hidden) hide_lift();
}
// The marker of a reload is taken once: the lift's script `script` shows the ride; without it
// the lift stands at rest.
void lift_by_marker(uint8_t marker, uint8_t script, const LiftRest& rest) {
    if (!flag(marker)) {
        rest_lift(rest);
        return;
    }
    // Cleared before the ride starts, so a later load without a new ride takes the rest branch
    // above. The height is left to the script here.
    sys_clear_flag(flags(), marker);
    lift_script(script);
}

// Answers 0 and 1 become a destination number in scratch 2, which state 24 of routine 32 reads;
// answer 2 declines. The answer is read after the window is closed, so closing must leave
// g_message_choice alone.
void lift_choice(uint8_t answer0, uint8_t other, int8_t state) {
    area_choice_close();
    if (g_message_choice == 2) return;
    g_script_scratch[2] = g_message_choice == 0 ? answer0 : other;
    // Start value of the hand-off for the second lift: routine 32 waits for 68 in state 20 and for
    // 84 in state 24.
    g_script_scratch[3] = 64;
    area_lock_routine(k_routine_32, state);
}

void set_lift2_flags(bool a, bool b) {
    a ? sys_set_flag(flags(), LIFT2_A) : sys_clear_flag(flags(), LIFT2_A);
    b ? sys_set_flag(flags(), LIFT2_B) : sys_clear_flag(flags(), LIFT2_B);
}

// Area 168's key-item questions.
void key_question(uint8_t key, uint8_t bit) {
    if (g_message_choice != 0) {
        area_choice_close();
        return;
    }
    if (!sys_has_key_item(key)) {
        g_message_id = 7;
        return;
    }
    g_message_id = 6;
    // Added with OR because the two questions use bits 1 and 2: after both keys the value is 3,
    // and neither undoes the other.
    g_area_effect_state |= bit;
}

}  // namespace

// ---- areas 153 and 154 ----

void area_153_choice_00() { area_choice_service(k_town_services); }

// ---- area 155 ----

void area_155_choice_00() {
    if (g_message_choice == 2) {
        // The name is put in place before the message is chosen, and the terminator is written by
        // hand because the copy takes a fixed 16 bytes.
        std::memcpy(g_name_strings[0], sys_item_record(1, k_gift_weapon), k_name_bytes);
        g_name_strings[0][k_name_bytes] = 0;
        if (area_add_reward_item(1, k_gift_weapon, 1)) {
            sys_play_sound_effect(262);
            g_message_id = 11;
            sys_set_flag(g_module_flag_blocks[k_module_13], 1);
            return;
        }
    }
    // Reached by every other answer and also when the item could not be added. Both ways out set
    // flag 1 of the module's block.
    g_message_id = 10;
    sys_set_flag(g_module_flag_blocks[k_module_13], 1);
}

// ---- area 166 ----

void area_166_choice_01() { inn_services(); }

// ---- area 167 ----

void area_167_choice_00() { lift_choice(1, 2, 21); }
void area_167_choice_01() { lift_choice(0, 2, 20); }
void area_167_choice_02() { lift_choice(0, 1, 20); }
void area_167_choice_03() {
    area_choice_close();
    if (g_message_choice != 0) return;
    // The first lift's hand-off starts at 96, and routine 32 then waits for 100 and 116. The
    // separate range keeps it apart from the second lift's 64, 68 and 84.
    g_script_scratch[3] = 96;
    area_lock_routine(k_routine_32, 10);
}

void area_167_callout_00() { g_area_effect_state = 2; }
void area_167_callout_01() {
    sys_clear_flag(flags(), 70);
    g_area_effect_state = 0;
}
// Places the first lift on load. With no marker, zone 2 shows it at 960 if LIFT1_UP is set and
// otherwise hides it at -576; zone 1 is the mirror case, hiding it at 2496 when the flag is set.
void area_167_callout_02() {
    switch (g_area_entry_zone) {
    case 2: lift_by_marker(LIFT1_MARK, 5, flag(LIFT1_UP) ? k_rest_up : LiftRest{k_lift_down, true}); return;
    case 1: lift_by_marker(LIFT1_MARK, 4, flag(LIFT1_UP) ? LiftRest{k_lift_high, true} : k_rest_up); return;
    default: rest_lift(k_rest_up); return;
    }
}
// A lift already at 960 skips ahead in the script. Otherwise it is shown and its flag toggled, so
// the flag already names the new stand while the script goes on.
void area_167_callout_03() {
    if (lift_is_up()) {
        area_callout_advance(8);
        return;
    }
    show_lift();
    sys_toggle_flag(flags(), LIFT1_UP);
}
void area_167_callout_04() {
    if (!flag(LIFT1_UP)) area_callout_advance(3);
}
void area_167_callout_05() {
    switch (g_area_entry_zone) {
    case 2:
        // With the marker set, the previous zone decides which ride script is shown: 8 when it was
        // not 0, otherwise 7.
        lift_by_marker(LIFT2_MARK, g_prev_area_zone != 0 ? 8 : 7,
                       flag(LIFT2_A) ? k_rest_up : LiftRest{flag(LIFT2_B) ? k_lift_down : k_lift_high, true});
        return;
    case 1: lift_by_marker(LIFT2_MARK, 7, flag(LIFT2_B) ? k_rest_up : LiftRest{k_lift_high, true}); return;
    default: rest_lift(k_rest_up); return;
    }
}
void area_167_callout_06() {
    if (lift_is_up()) {
        area_callout_advance(8);
        return;
    }
    show_lift();
    switch (g_area_entry_zone) {
    case 1: set_lift2_flags(true, false); return;
    case 2: set_lift2_flags(false, true); return;
    case 3: set_lift2_flags(false, false); return;
    default: return;
    }
}
// Scratch 2 still holds the destination chosen in lift_choice, until state 12 of routine 32 resets
// it.
void area_167_callout_07() {
    if (g_area_entry_zone == 1 || (g_area_entry_zone == 2 && g_script_scratch[2] == 0)) area_callout_advance(3);
}
void area_167_callout_09() { g_area_effect_state = 1; }
void area_167_callout_10() { g_area_effect_state = 16; }

int8_t area_167_arrival_trigger(int32_t x, int32_t z) { return area_row_trigger(x, z, 102, 20, 22, k_routine_32); }

// Returns 1 when a switch was worked and 0 when the tile has none. States 5 and 6 of routine 32
// then play the sound and unlock the player on the tenth call of state 6.
int8_t area_167_action_hook(int32_t tile_x, int32_t tile_z) {
    static const AreaSwitch k_switch[] = {{42, 52, 7, 71}};
    const AreaSwitch* s = area_find_switch(k_switch, tile_x, tile_z);
    if (!s) return 0;
    sys_toggle_flag(flags(), s->flag);
    area_lock_routine(k_routine_32, 5);
    return 1;
}

void area_167_entry() {
    // Runs only between flag 143, set by the question in area 168, and flag 144, set by state 32
    // of the routine, so the scene is not repeated.
    if (g_area_entry_zone != 0 || !flag(143) || flag(144)) return;
    g_camera_offset_z = 2432;
    g_event_routine = k_routine_32;
    g_event_routine_state = 30;
}

void area_167_event_routine_32() {
    uint8_t* const s = g_script_scratch;
    switch (g_event_routine_state) {
    case 0:
    // States 0 and 1 share this call; the switch itself doesn't move the state on here.
    case 1: area_board_ride_149(0x80000, 0xC0000, 129); return;
    case 5:
        sys_play_sound_effect(516);
        g_event_routine_timer = 10;
        g_event_routine_state = 6;
        return;
    case 6:
        if (!timer_run_out()) return;
        fld_unlock_player();
        end_routine();
        return;
    case 10:
        // States 10 to 12 are the first lift's ride. Each waits for an exact value in scratch 3:
        // 100, then 116, then 0.
        if (s[3] != 100) return;
        fld_run_cast_script(5);
        g_event_routine_state = 11;
        return;
    case 11:
        if (s[3] != 116) return;
        if (g_area_entry_zone == 2) sys_request_area_change(167, 0x130000, 0x9A0000, 135);
        else sys_request_area_change(167, 0xA0000, 0x1E0000, 134);
        // Flag and marker are global flags, so they are still there when the area is loaded again
        // and callout 2 reads them.
        sys_toggle_flag(flags(), LIFT1_UP);
        sys_set_flag(flags(), LIFT1_MARK);
        g_event_routine_state = 12;
        return;
    // The common end of both lifts' rides. It waits for scratch 3 to be 0 and clears the
    // destination before freeing the routine.
    case 12:
        if (s[3] != 0) return;
        if (g_area_entry_zone == 0) sys_play_sound_effect(518);
        s[2] = 0;
        end_routine();
        return;
    case 20:
        if (s[3] != 68) return;
        fld_run_cast_script(2);
        g_event_routine_state = 24;
        return;
    case 21:
        fld_run_cast_script(8);
        g_event_routine_state = 24;
        return;
    case 24:
        if (s[3] != 84) return;
        switch (s[2]) {
        case 0:
            // Destination 0 clears the hand-off itself, so state 12 passes on its next call.
            // Destinations 1 and 2 leave scratch 3 at 84 and state 12 waits for it to change.
            s[3] = 0;
            fld_unlock_player();
            sys_request_area_change(167, 0x1A8000, 0x560000, 5);
            set_lift2_flags(false, false);
            break;
        case 1:
            sys_request_area_change(167, 0x200000, 0xF0000, 131);
            set_lift2_flags(true, false);
            break;
        case 2:
            sys_request_area_change(167, 0x290000, 0x8B0000, 132);
            set_lift2_flags(false, true);
            break;
        default: break;
        }
        if (g_area_entry_zone == 0) sys_play_sound_effect(517);
        sys_set_flag(flags(), LIFT2_MARK);
        g_event_routine_state = 12;
        return;
    case 30:
        g_event_routine_state = 31;
        return;
    case 31:
        // Holds the scene until the fade is over, so the effect and its 30-call wait don't start
        // during it.
        if (g_fade_busy != 0) return;
        g_area_effect_state = 32;
        g_event_routine_timer = 30;
        g_event_routine_state = 32;
        return;
    case 32:
        if (!timer_run_out()) return;
        // The unlock belongs here because states 0 and 1 of routine 59, which lead to this scene,
        // end without one.
        fld_unlock_player();
        sys_set_flag(flags(), 144);
        sys_request_area_change(168, 0x150000, 0x40000, 7);
        g_field_flags |= 0x40;
        end_routine();
        return;
    default: return;
    }
}

// ---- area 168 ----

void area_168_choice_00() { key_question(12, 1); }
void area_168_choice_01() { inn_services(); }
void area_168_choice_04() { key_question(13, 2); }
void area_168_choice_05() {
    area_choice_close();
    if (g_message_choice != 0) return;
    // Must be set before area 167 loads, since area_167_entry tests it to start the scene.
    sys_set_flag(flags(), 143);
    area_lock_routine(k_routine_59, 0);
}
void area_168_choice_06() {
    area_choice_close();
    if (g_message_choice == 0) area_lock_routine(k_routine_59, 10);
}
void area_168_choice_07() {
    static const uint16_t k_messages[] = {18, 19};
    // The range is tested before the two-entry table is indexed; any other answer gets message 20.
    g_message_id = g_message_choice == 0 || g_message_choice == 1 ? k_messages[g_message_choice] : 20;
}

void area_168_event_routine_59() {
    switch (g_event_routine_state) {
    case 0:
        // The area change waits until the message request is gone, as this routine is started from
        // a question.
        if (g_mode_request != REQUEST_MESSAGE) g_event_routine_state = 1;
        return;
    case 1:
        sys_request_area_change(167, 0xB0000, 0x698000, 137);
        end_routine();
        return;
    case 10:
        fld_start_view_script(0);
        g_event_routine_state = 11;
        return;
    case 11:
        // The view script started in state 10 is followed through scratch 0: value 1 brings the
        // sound and flag 145, value 2 unlocks the player and ends the routine.
        if (g_script_scratch[0] != 1) return;
        sys_play_sound_effect(516);
        sys_set_flag(flags(), 145);
        g_event_routine_state = 12;
        return;
    case 12:
        if (g_script_scratch[0] != 2) return;
        fld_unlock_player();
        g_script_scratch[0] = 0;
        end_routine();
        return;
    default: return;
    }
}

namespace {

const AreaRoutine k_153_choices[] = {area_153_choice_00};
const AreaRoutine k_155_choices[] = {area_155_choice_00};
const AreaRoutine k_166_choices[] = {area_choice_offer_rest, area_166_choice_01};
// Entries 3 and 4 share one handler, so both questions start the same first-lift ride.
const AreaRoutine k_167_choices[] = {area_167_choice_00, area_167_choice_01, area_167_choice_02, area_167_choice_03,
                                     area_167_choice_03};
// The position is the callout number. Number 8 is served by a shared helper, which is why the
// area's own handlers go from 07 to 09.
const AreaRoutine k_167_callouts[] = {area_167_callout_00, area_167_callout_01, area_167_callout_02,
                                      area_167_callout_03, area_167_callout_04, area_167_callout_05,
                                      area_167_callout_06, area_167_callout_07, area_callout_copy_extra0,
                                      area_167_callout_09, area_167_callout_10};
// Entries 0 and 3 ask for the same key, number 12, and set the same effect bit.
const AreaRoutine k_168_choices[] = {area_168_choice_00,     area_168_choice_01, area_choice_offer_rest,
                                     area_168_choice_00,     area_168_choice_04, area_168_choice_05,
                                     area_168_choice_06,     area_168_choice_07};

}  // namespace

const AreaCodeTables g_area_153_code = {k_153_choices, area_count(k_153_choices), nullptr, 0, btl_nop};
// Area 154 uses the same choice table as 153, so a change to that table affects both.
const AreaCodeTables g_area_154_code = {k_153_choices, area_count(k_153_choices), nullptr, 0, btl_nop};
const AreaCodeTables g_area_155_code = {.choice_handlers = k_155_choices, .choice_handler_count = area_count(k_155_choices)};
const AreaCodeTables g_area_166_code = {.choice_handlers = k_166_choices, .choice_handler_count = area_count(k_166_choices)};
// Filled by position, so the nullptr must stay between the entry routine and the two tile hooks.
const AreaCodeTables g_area_167_code = {k_167_choices,           area_count(k_167_choices),
                                        k_167_callouts,          area_count(k_167_callouts),
                                        area_167_entry,          nullptr,
                                        area_167_arrival_trigger, area_167_action_hook};
const AreaCodeTables g_area_168_code = {.choice_handlers = k_168_choices, .choice_handler_count = area_count(k_168_choices)};
