// The shared message-choice handlers and patterns.
#include "areas/area_helpers.h"
#include "areas/area_patterns.h"
#include "core/data/flags.h"
#include "core/data/game_state.h"
#include "core/ui/message_window.h"
#include "events/global_events.h"
#include "field/field.h"
#include "menus/menus.h"

namespace {

// Handles the answer to a message choice by closing the window or naming the next message, then
// storing a value or starting an event routine. Handlers read g_message_choice, where 0 is the
// first answer, and must run while it still holds the player's choice. Routines are started by
// setting three globals together: number, state and parameter. Stored answers go to
// g_script_scratch, where scripts can read them later.
void close_window() { g_message_id = MESSAGE_NONE; }

// Answers other than 0 and 1 leave the byte unchanged, and a byte number past the scratch area is
// ignored.
void store_answer(uint8_t byte, uint8_t answer0, uint8_t answer1) {
    if (byte >= sizeof g_script_scratch) return;
    if (g_message_choice == 0) g_script_scratch[byte] = answer0;
    else if (g_message_choice == 1) g_script_scratch[byte] = answer1;
}

void apprentice_option(uint8_t option) {
    close_window();
    // Here answer 0 only closes the window; any other answer records the option.
    if (g_message_choice != 0) g_apprentice_option = option;
}

}  // namespace

// Writes all three values together so that a new routine does not start with the state or
// parameter of the one before.
void area_start_routine(uint8_t routine, uint8_t state, uint8_t param) {
    g_event_routine = static_cast<int8_t>(routine);
    g_event_routine_state = static_cast<int8_t>(state);
    g_event_routine_param = param;
}

int8_t area_start_teacher(uint8_t teacher) {
    // The player is locked before the routine is set up, and the teacher's number travels as the
    // routine's parameter.
    fld_lock_player();
    area_start_routine(EVENT_ROUTINE_APPRENTICE, 0, teacher);
    return 0;
}

void area_choice_close() { close_window(); }

void area_choice_offer_services() {
    close_window();
    // Only answer 0 goes on to the routine. area_choice_offer_rest uses the same routine and
    // differs only in the state it enters.
    if (g_message_choice == 0) area_start_routine(EVENT_ROUTINE_REST, REST_STATE_SERVICES, REST_PARAM_NO_MESSAGE);
}

void area_choice_offer_rest() {
    close_window();
    if (g_message_choice == 0) area_start_routine(EVENT_ROUTINE_REST, REST_STATE_REST, REST_PARAM_NO_MESSAGE);
}

void area_choice_apprentice_option_3() { apprentice_option(3); }
void area_choice_apprentice_option_5() { apprentice_option(5); }

void area_choice_store(uint8_t byte, uint8_t answer0, uint8_t answer1) {
    close_window();
    store_answer(byte, answer0, answer1);
}

void area_choice_message_table(const uint16_t* table, size_t count) {
    const int answer = g_message_choice;
    // An answer outside the table, a negative one included, closes the window instead of reading
    // past the entries.
    g_message_id = answer >= 0 && static_cast<size_t>(answer) < count ? table[answer] : MESSAGE_NONE;
}

// The next message and the stored value are independent: an answer 2 may pick a message but stores
// nothing. The value goes to scratch byte 0.
void area_choice_message_store(const uint16_t* table, size_t count, uint8_t answer0, uint8_t answer1) {
    area_choice_message_table(table, count);
    store_answer(0, answer0, answer1);
}

void area_choice_teacher(uint16_t answer0_message, uint16_t other_message) {
    if (g_message_choice == 0) {
        g_message_id = answer0_message;
        return;
    }
    g_message_id = other_message;
    // Any answer but 0 counts as declining.
    g_apprentice_state = APPRENTICE_STATE_DECLINED;
}

void area_choice_travel(uint8_t answer0_param, uint8_t answer1_param, uint8_t flag) {
    close_window();
    // Leaves before the flag is set, so the flag marks a journey that was really started, by
    // either of the two answers.
    if (g_message_choice != 0 && g_message_choice != 1) return;
    area_start_routine(EVENT_ROUTINE_TRAVEL, 0, g_message_choice == 0 ? answer0_param : answer1_param);
    sys_set_flag(g_global_flags, flag);
}

void area_choice_routine_state2() {
    // Moves a running routine to state 2; area_answer_routine ignores the call when none is
    // active.
    close_window();
    if (g_message_choice == 0) area_answer_routine(2);
}
