// The apprenticeship screen of global event routine 4: a visit to the teacher named by the
// routine's parameter. The talk runs through the teacher's area messages (each one hands the
// field to the message mode with request 2, and the screen waits until the request is gone);
// choosing who joins or leaves draws its own panels between them.
#include "core/data/flags.h"
#include "core/data/game_state.h"
#include "core/data/mode_state.h"
#include "core/media/sound_driver.h"
#include "core/party/characters.h"
#include "core/ui/menu_windows.h"
#include "core/ui/message_window.h"
#include "core/ui/panel_painters.h"
#include "core/ui/text.h"
#include "battle/rules/ability_record.h"
#include "field/actors/field_actor.h"
#include "field/party/party.h"
#include "menus/apprentice/teachers.h"
#include "menus/menu_helpers.h"
#include "menus/menu_input.h"
#include "menus/menu_painters.h"
#include "menus/menus.h"
#include "platform/dispatch.h"

// Runs a visit as a two-level state machine, one step for each call of menu_run_apprentice_screen:
// the state picks a step table and the substate the step in it. A step that says a message moves
// the substate on, and the next step returns early until the message is over. A teacher already
// met goes through lessons to the talk, which may open joining or leaving; a new one goes from the
// greeting straight to joining. These paths meet in STATE_END, where finish hands control back to
// the event routine.
uint8_t g_apprentice_state;
// Index into the step table of the current state, so its meaning changes with the state; go sets
// the two together.
uint8_t g_apprentice_substate;
// A party position, not a character id: the lessons walk it through the party, and the choosing
// steps use it as the cursor.
uint8_t g_apprentice_member;
// Holds the yes/no cursor, and then carries the decision through the slide-out to choose_apply.
uint8_t g_apprentice_answer;
// Slide position of the panels: 0 is fully in place, SLIDE_FRAMES fully out.
uint8_t g_apprentice_timer;
uint8_t g_apprentice_option;

namespace {

using ScreenStepFn = void (*)();

// The values index k_states, so the two must keep the same order.
enum : uint8_t {
    STATE_DECIDE = 0,
    STATE_FIRST_MEETING = 1,
    STATE_TALK = 2,
    STATE_JOIN = 3,
    STATE_LEAVE = 4,
    STATE_LESSONS = 5,
    STATE_END = 6,
};

// The teacher's messages, by their offset from its base message.
enum : uint8_t {
    SAY_FIRST_MEETING = 0,
    SAY_FAREWELL = 4,
    SAY_LESSONS = 5,
    SAY_TALK_6 = 6,
    SAY_TALK_7 = 7,
    SAY_TALK_8 = 8,
    SAY_TALK_9 = 9,
    SAY_JOINED = 10,
    SAY_AFTER_JOINING = 11,
    SAY_LEFT = 12,
    SAY_AFTER_LEAVING = 13,
    SAY_TAUGHT = 14,
    // These last three are not said as messages: draw_panels fetches their text for the top panel.
    // With a base message of 100, the joining header is text 115.
    HEADER_CHOOSE_JOIN = 15,
    HEADER_CHOOSE_LEAVE = 16,
    HEADER_SURE = 17,
};

constexpr uint8_t TEACHER_MET_IN_ONE_MESSAGE = 9;
constexpr uint16_t MESSAGE_TEACHER_9_FIRST = 46;
constexpr uint8_t LEVELS_FOR_A_REWARD = 3;
constexpr uint8_t SLIDE_FRAMES = 4;
constexpr uint8_t ANSWER_YES = 0, ANSWER_NO = 1;
constexpr uint8_t HIGHLIGHT_CHANNELS = 6;

uint8_t teacher() { return g_event_routine_param; }
// An out-of-range teacher reads row 0 instead of memory past the table.
const TeacherRow& row() { return g_teachers[teacher() < TEACHER_COUNT ? teacher() : 0]; }

void say(uint8_t n) {
    sys_show_area_message(static_cast<uint16_t>(row().message + n));
    g_mode_request = REQUEST_MESSAGE;
}

// Also true when no message was asked for, so a step that said nothing lets the next one run
// straight on.
bool message_done() { return g_mode_request != REQUEST_MESSAGE; }

void go(uint8_t state, uint8_t substate) {
    g_apprentice_state = state;
    g_apprentice_substate = substate;
}

// Clamped to 0 to 3, since callers use it as a bound for party positions and panel rows.
int party_count() {
    const int n = fld_count_group_members(0);
    return n < 0 ? 0 : n > 3 ? 3 : n;
}

// Callers test the result for null before they use it.
CharacterRecord* member_record(int position) { return sys_record_of_id(g_party_members[position]); }

// Pupil of this teacher, that is: a member apprenticed to another teacher counts as no pupil here,
// so he may join, which replaces the old apprenticeship.
bool is_pupil(int position) {
    const CharacterRecord* r = member_record(position);
    return r && r->teacher == teacher();
}

bool any_member(bool pupil) {
    for (int p = 0; p < party_count(); ++p)
        if (is_pupil(p) == pupil) return true;
    return false;
}

// The screen hands back to the routine, which then restores the party's models.
void finish() {
    ++g_event_routine_state;
    // The substate needs no reset, because decide sets it through go at the start of the next
    // visit.
    g_apprentice_state = STATE_DECIDE;
}

// ---------------------------------------------------------------------------------------------
// Panels

enum class Highlight { NONE, STEADY, BLINKING };

// The timer shifts the panels: at 4 the top panel stands at y = 16 - 40 = -24, above the screen
// with its height of 19, while the character panels move left to x = -127 and the stats panels
// right to 297. A negative header leaves the top panel without text.
void draw_panels(int8_t header, Highlight highlight, bool yes_no) {
    const int t = g_apprentice_timer;
    menu_draw_framed_panel(20, static_cast<int16_t>(16 - 10 * t), 280, 19, g_window_colour);
    if (header >= 0) sys_draw_text(27, 19, TEXT_NORMAL, 255, sys_area_text(static_cast<uint16_t>(row().message + header)));
    for (int p = 0; p < party_count(); ++p) {
        const uint8_t record = sys_record_of_party_position(static_cast<uint8_t>(p));
        const int16_t y = static_cast<int16_t>(62 + 54 * p);
        sys_draw_character_panel(static_cast<int16_t>(17 - 36 * t), y, record, false);
        sys_draw_stats_panel(static_cast<int16_t>(137 + 40 * t), y, record);
    }
    if (highlight != Highlight::NONE)
        sys_draw_selection_highlight(17, static_cast<int16_t>(62 + 54 * g_apprentice_member), 272, 52,
                                     highlight == Highlight::BLINKING ? 1 : 0, HIGHLIGHT_CHANNELS);
    if (yes_no) sys_draw_menu_cursor(static_cast<int16_t>(207 + 36 * g_apprentice_answer), 21);
}

// ---------------------------------------------------------------------------------------------
// State 0: decide

void decide() {
    const uint8_t t = teacher();
    if (sys_test_flag(g_teachers_met, t)) {
        go(STATE_LESSONS, 0);
    } else if (t != TEACHER_MET_IN_ONE_MESSAGE) {
        go(STATE_FIRST_MEETING, 0);
    } else {
        // This path sets neither the seen nor the met flag, and skips joining altogether.
        sys_show_area_message(MESSAGE_TEACHER_9_FIRST);
        g_mode_request = REQUEST_MESSAGE;
        go(STATE_END, 0);
    }
}

// ---------------------------------------------------------------------------------------------
// State 1: first meeting

void meeting_greet() {
    sys_set_flag(g_teachers_seen, teacher());
    say(SAY_FIRST_MEETING);
    g_apprentice_substate = 1;
}

void meeting_met() {
    if (!message_done()) return;
    // Set once the greeting is over, so that the next visit begins with the lessons.
    sys_set_flag(g_teachers_met, teacher());
    go(STATE_JOIN, 0);
}

const ScreenStepFn k_meeting_steps[] = {meeting_greet, meeting_met};

// ---------------------------------------------------------------------------------------------
// State 5: lessons

// The first pair whose levels the member has gained, whose ability no teacher or battle gave the
// party yet, and that fits the member's list of its kind: one ability a visit.
bool teach_ability(CharacterRecord& r, uint8_t gained) {
    // The subtraction gives the record's index, so r must be an element of g_character_records
    // itself, not a copy.
    const int record = static_cast<int>(&r - g_character_records);
    for (const TeacherSkillPair& pair : row().skills.pairs) {
        if (pair.ability == TEACHER_NO_ABILITY || pair.levels_gained > gained) continue;
        // The flag is shared by the party: what one pupil has learned is passed over for the
        // others.
        if (sys_test_flag(g_abilities_acquired, pair.ability)) continue;
        // A refusal moves on to the next pair and leaves the flag clear, so the ability can be
        // tried again on a later visit.
        if (!sys_learn_ability(pair.ability, record, false, false)) continue;
        sys_set_name_string(0, CHARACTER_NAME_SIZE, r.name);
        sys_set_name_string(1, 16, btl_ability_record(pair.ability)->name);
        sys_set_flag(g_abilities_acquired, pair.ability);
        return true;
    }
    return false;
}

// One reward for each teacher, not for each pupil. A member who joined at level 9 qualifies at
// level 12 (gained 3), but not at 11. False, with no name set, when the reward cannot be given.
bool give_reward(CharacterRecord& r, uint8_t gained) {
    if (gained < LEVELS_FOR_A_REWARD || menu_teacher_reward_given(teacher())) return false;
    if (!menu_give_teacher_reward(teacher())) return false;
    sys_set_name_string(0, CHARACTER_NAME_SIZE, r.name);
    return true;
}

void lessons_greet() {
    say(SAY_LESSONS);
    g_apprentice_member = 0;
    g_apprentice_substate = 1;
}

void lessons_teach() {
    if (!message_done()) return;
    // The bound protects the party array, as the index is used here before lessons_next compares
    // it with the party's size.
    CharacterRecord* r = g_apprentice_member < 3 ? member_record(g_apprentice_member) : nullptr;
    if (r && r->teacher == teacher()) {
        const uint8_t gained = static_cast<uint8_t>(r->level - r->apprentice_level);
        // A teacher gives either rewards or abilities, never both. The helpers set the name
        // strings first, so they are ready when the message is said.
        const bool given = menu_teacher_rewards(teacher()) ? give_reward(*r, gained) : teach_ability(*r, gained);
        if (given) say(SAY_TAUGHT);
    }
    g_apprentice_substate = 2;
}

void lessons_next() {
    if (!message_done()) return;
    if (++g_apprentice_member >= party_count()) g_apprentice_state = STATE_TALK;
    // Substate 1 fits both ways on: lessons_teach for the next member, or talk_6 when the state
    // has just become STATE_TALK.
    g_apprentice_substate = 1;
}

const ScreenStepFn k_lesson_steps[] = {lessons_greet, lessons_teach, lessons_next};

// ---------------------------------------------------------------------------------------------
// State 2: talk

void talk_6() {
    if (!message_done()) return;
    say(SAY_TALK_6);
    g_apprentice_substate = 2;
}

void talk_offer_joining() {
    if (!message_done()) return;
    // Leaving comes up only if nobody can join, so a party with one non-pupil is taken to joining
    // instead.
    if (any_member(false)) {
        go(STATE_JOIN, 0);
        return;
    }
    say(SAY_TALK_7);
    g_apprentice_substate = 3;
}

void talk_8() {
    if (!message_done()) return;
    say(SAY_TALK_8);
    g_apprentice_substate = 4;
}

void talk_offer_leaving() {
    if (!message_done()) return;
    // With the party unchanged since talk_offer_joining, this fails only for an empty party, as
    // everyone present was found to be a pupil.
    if (any_member(true)) {
        go(STATE_LEAVE, 0);
        return;
    }
    say(SAY_TALK_9);
    g_apprentice_substate = 5;
}

void talk_farewell() {
    if (!message_done()) return;
    say(SAY_FAREWELL);
    go(STATE_END, 0);
}

// The talk is entered at substate 1 from lessons_next; slot 0 does nothing and would never move
// on.
const ScreenStepFn k_talk_steps[] = {plat_noop, talk_6, talk_offer_joining, talk_8, talk_offer_leaving, talk_farewell};

// ---------------------------------------------------------------------------------------------
// States 3 and 4: join and leave, one pattern

struct Choosing {
    uint8_t header;
    bool pupils;        // who may be chosen: t's pupils (leave) or the others (join)
    uint8_t done;       // said after the change
    uint8_t after_done; // said next
    uint8_t none_left;  // said when nobody is left to choose
};
const Choosing k_join = {HEADER_CHOOSE_JOIN, false, SAY_JOINED, SAY_AFTER_JOINING, SAY_TALK_7};
const Choosing k_leave = {HEADER_CHOOSE_LEAVE, true, SAY_LEFT, SAY_AFTER_LEAVING, SAY_TALK_9};

// The state stays the same through all the choosing steps, so each step can look its row up
// afresh.
const Choosing& choosing() { return g_apprentice_state == STATE_LEAVE ? k_leave : k_join; }

void choose_open() {
    sys_play_sound_effect(MENU_SOUND_WINDOW);
    g_apprentice_timer = SLIDE_FRAMES;
    draw_panels(-1, Highlight::NONE, false);
    g_apprentice_substate = 1;
}

void choose_slide_in() {
    draw_panels(-1, Highlight::NONE, false);
    // Draws at 4, 3, 2 and 1; the call that brings the timer to 0 goes on to the choice, which
    // draws the panels in place.
    if (g_apprentice_timer > 0 && --g_apprentice_timer > 0) return;
    g_apprentice_member = 0;
    g_apprentice_substate = 2;
}

void choose_member() {
    const Choosing& c = choosing();
    const int count = party_count();
    if (g_apprentice_member >= count) g_apprentice_member = 0;
    if (menu_cancel_pressed()) {
        // Cancelling still goes through the slide-out, and this answer makes choose_apply say
        // farewell and change nothing.
        g_apprentice_answer = ANSWER_NO;
        sys_play_sound_effect(MENU_SOUND_WINDOW);
        sys_play_sound_effect(MENU_SOUND_CANCEL);
        g_apprentice_substate = 4;
    } else if (menu_confirm_pressed()) {
        // The cursor can stand on any member, so whether he may be chosen is checked here: a pupil
        // is refused when joining, a non-pupil when leaving.
        if (count > 0 && is_pupil(g_apprentice_member) == c.pupils) {
            sys_play_sound_effect(MENU_SOUND_ACCEPT);
            g_apprentice_answer = ANSWER_YES;
            g_apprentice_substate = 3;
        } else {
            sys_play_sound_effect(MENU_SOUND_REFUSE);
        }
    } else if (const uint16_t keys = menu_repeat_keys(MENU_KEY_UP | MENU_KEY_DOWN); keys && count > 0) {
        g_apprentice_member = menu_wrap(g_apprentice_member, (keys & MENU_KEY_UP) ? -1 : 1, count);
        sys_play_sound_effect(MENU_SOUND_CURSOR);
    }
    draw_panels(static_cast<int8_t>(c.header), Highlight::BLINKING, false);
}

void choose_sure() {
    if (menu_cancel_pressed()) {
        g_apprentice_answer = ANSWER_NO;
        sys_play_sound_effect(MENU_SOUND_CANCEL);
        // Cancel and No both return to the member list rather than end the visit; the next
        // accepted member sets the answer to yes again.
        g_apprentice_substate = 2;
    } else if (menu_confirm_pressed()) {
        sys_play_sound_effect(MENU_SOUND_ACCEPT);
        if (g_apprentice_answer == ANSWER_YES) {
            sys_play_sound_effect(MENU_SOUND_WINDOW);
            g_apprentice_substate = 4;
        } else {
            g_apprentice_substate = 2;
        }
    } else if (menu_pressed() & (MENU_KEY_LEFT | MENU_KEY_RIGHT)) {
        g_apprentice_answer ^= 1;
        sys_play_sound_effect(MENU_SOUND_CURSOR);
    }
    draw_panels(HEADER_SURE, Highlight::STEADY, true);
}

void choose_slide_out() {
    draw_panels(-1, Highlight::NONE, false);
    // Draws at 0 to 4, five calls in all, and moves on in the call that finds the timer at 4.
    if (g_apprentice_timer < SLIDE_FRAMES) {
        ++g_apprentice_timer;
        return;
    }
    g_apprentice_substate = 5;
}

// Joining copies the teacher's growth; the stats are not recalculated here (the growth counts
// from the next level-up, the attribute changes from the next recalculation).
void choose_apply() {
    if (g_apprentice_answer != ANSWER_YES) {
        say(SAY_FAREWELL);
        go(STATE_END, 0);
        return;
    }
    const Choosing& c = choosing();
    if (CharacterRecord* r = member_record(g_apprentice_member)) {
        sys_set_name_string(0, CHARACTER_NAME_SIZE, r->name);
        const bool joins = !c.pupils;
        r->teacher = joins ? teacher() : TEACHER_NONE;
        // The level at joining is what the lessons subtract to get the levels gained, so leaving
        // and joining again starts the count from zero.
        r->apprentice_level = joins ? r->level : 0;
        for (int i = 0; i < 6; ++i) r->growth[i] = joins ? row().growth[i] : 0;
    }
    say(c.done);
    g_apprentice_substate = 6;
}

void choose_after() {
    if (!message_done()) return;
    say(choosing().after_done);
    g_apprentice_substate = 7;
}

void choose_again() {
    if (!message_done()) return;
    const Choosing& c = choosing();
    // Goes round again from the slide-in while someone can still be chosen, so several members can
    // join or leave in one visit.
    if (any_member(c.pupils)) {
        g_apprentice_substate = 0;
        return;
    }
    say(c.none_left);
    g_apprentice_substate = 8;
}

void choose_farewell() {
    if (!message_done()) return;
    say(SAY_FAREWELL);
    go(STATE_END, 0);
}

// The steps write their substate as plain numbers, so inserting or moving an entry means changing
// those numbers too.
const ScreenStepFn k_choose_steps[] = {choose_open,  choose_slide_in, choose_member, choose_sure,    choose_slide_out,
                                       choose_apply, choose_after,    choose_again,  choose_farewell};

// ---------------------------------------------------------------------------------------------
// State 6: end

void end_visit() {
    // Waits for the last message, so the actor's mode changes and the routine moves on only after
    // the talk has closed.
    if (!message_done()) return;
    // The object index comes from the area's script: one past the pool names nobody.
    const uint8_t object = g_script_scratch[3];
    if (row().end_mode != TEACHER_NO_END_MODE && object < FIELD_ACTOR_COUNT)
        g_field_actors[object].head.mode = row().end_mode;
    finish();
}

void meeting() { dispatch(k_meeting_steps, g_apprentice_substate); }
void lessons() { dispatch(k_lesson_steps, g_apprentice_substate); }
void talk() { dispatch(k_talk_steps, g_apprentice_substate); }
void choose() { dispatch(k_choose_steps, g_apprentice_substate); }

// Joining and leaving share one step table; choosing tells them apart by the state.
const ScreenStepFn k_states[] = {
    decide,     // 0
    meeting,    // 1
    talk,       // 2
    choose,     // 3 join
    choose,     // 4 leave
    lessons,    // 5
    end_visit,  // 6
};

}  // namespace

void menu_reset_apprentice_screen() {
    g_apprentice_state = STATE_DECIDE;
    g_apprentice_substate = 0;
    g_apprentice_timer = 0;
    // The teachers' option questions write this byte; no step of the screen reads it.
    g_apprentice_option = 0;
}

void menu_run_apprentice_screen() {
    // A teacher number past the table names no teacher: the visit ends at once.
    if (teacher() >= TEACHER_COUNT) {
        // Moves the event routine on, which would otherwise stay at this screen.
        finish();
        return;
    }
    dispatch(k_states, g_apprentice_state);
}
