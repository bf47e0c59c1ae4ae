// The game house's naming office: a community member or a party character is renamed, from a
// suggestion of two random name parts or through the name entry.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>

#include "core/data/game_state.h"
#include "core/media/sound_driver.h"
#include "core/party/characters.h"
#include "core/ui/message_window.h"
#include "core/ui/text.h"
#include "core/ui/window_toolkit.h"
#include "effects/fx_draw.h"
#include "events/global_events.h"
#include "extras/community/commu_screens.h"
#include "extras/community/community.h"
#include "extras/community/game_house.h"
#include "field/objects/draw_pass.h"
#include "menus/framed_panel.h"
#include "menus/menu_input.h"
#include "platform/dispatch.h"
#include "platform/packets.h"
#include "platform/random.h"

namespace {

// The last value marks that no help text is to be drawn.
constexpr uint16_t k_help_choose = 240, k_help_confirm = 241, k_no_help = 0xFFFF;
// Each list holds 64 texts, 496 to 559 and 560 to 623, which is why the random index is masked
// with 63.
constexpr uint16_t k_first_parts = 496, k_second_parts = 560;
// A record index at or above this is treated as no character, including the 255 that a failed
// lookup returns.
constexpr int k_party_records = 7;
enum : uint16_t {
    k_say_welcome = 238,
    k_say_how = 242,
    k_say_offer = 243,
    k_say_right = 244,
    k_say_renamed = 245,
    k_say_another = 246,
    k_say_goodbye = 247,
};

// Source rectangle in the texture page, then the palette's position; `clut_row` counts from row
// 480.
struct Piece {
    uint8_t u, v, w, h;
    uint8_t clut_x, clut_row;
};
// The drawing code picks these by index. Piece 1 is the mark for a member on the strip; 6 to 8 are
// a frame's top left corner, top edge and top right corner, 9 and 10 its sides, 11 to 13 its
// bottom row. Reordering the table breaks the frames.
constexpr Piece k_pieces[] = {
    {0, 216, 32, 40, 128, 1}, {240, 224, 8, 16, 160, 1}, {64, 240, 24, 16, 144, 1}, {32, 224, 40, 16, 144, 1},
    {88, 240, 40, 16, 144, 1}, {128, 240, 40, 16, 144, 1}, {0, 192, 8, 8, 112, 2},   {8, 192, 8, 8, 112, 2},
    {16, 192, 8, 8, 112, 2},  {0, 200, 8, 8, 112, 2},    {16, 200, 8, 8, 112, 2},  {0, 208, 8, 8, 112, 2},
    {8, 208, 8, 8, 112, 2},   {16, 208, 8, 8, 112, 2},
};
struct Portrait {
    uint8_t u, v, clut_x, clut_row;
};
// Indexed by a record's `character_id`, not by its place in the party.
constexpr Portrait k_portraits[] = {
    {120, 0, 176, 2}, {40, 48, 240, 2}, {80, 0, 32, 2}, {160, 0, 192, 2}, {160, 48, 240, 1},
    {40, 0, 0, 2},    {80, 48, 208, 1}, {0, 0, 16, 2},  {120, 48, 224, 1},
};

CommuGameWork& w() { return g_commu_game_work; }
int16_t at(int v) { return static_cast<int16_t>(v); }
FxTarget layer1() { return fx_to_layer(1); }
// Page 30 is column 14 of row 1, so the word is built from x 896 and y 256.
uint16_t page30() { return plat_texture_page_word(0, 0, (30 % 16) * 64, (30 / 16) * 256); }
// The substep goes back to 0 by default, because the suggestion and entry steps each begin with
// their own first substep.
void to_step(uint8_t step, uint8_t sub = 0) {
    g_commu_screen_step = step;
    g_commu_screen_substep = sub;
}
// State 4 is the last entry of `k_phases`, which hands over to the next screen state.
void leave_office() {
    mini_commu_say(k_say_goodbye);
    g_commu_screen_state = 4;
    to_step(0);
}
// The panel slides in from above: t = 4 puts it at y -16 and t = 0 at its resting 16.
void help_panel(int t) { menu_draw_framed_panel(20, at(16 - 8 * t), 280, 19, g_window_colour); }

// The member at the index and the character record at it.
uint8_t member() { return mini_commu_active_member(w().count); }
// `count` is a position among those present, so it has to go through the lookup before it can
// index a record. Both helpers give 255 when nobody stands at that position.
uint8_t record() { return mini_naming_character_at(w().count); }

// ---- what both branches share

void mini_naming_welcome() {
    if (mini_commu_message_open()) return;
    mini_commu_say(k_say_welcome);
    g_commu_screen_state = 1;
}

// Step 0 of both branches. The timer is set to 4 here because the slide-in that follows counts it
// down to 0.
void mini_naming_open() {
    if (mini_commu_message_open()) return;
    sys_play_se(MENU_SOUND_WINDOW);
    w().count = 0;
    w().timer = 4;
    w().help_text_id = k_help_choose;
    to_step(1);
}

// Shared by both branches, so the steps 2 and 4 it goes to must mean picking and chosen in both
// step tables. Selection 0 accepts; selection 1 and the cancel key both go back to picking.
void confirm_choice() {
    if (menu_confirm_pressed()) {
        sys_play_se(MENU_SOUND_ACCEPT);
        if (w().selection == 0) {
            // The help is drawn after this in the same call, so clearing the text hides the bar
            // and hand at once and leaves the top to the sliding panel of step 4.
            w().help_text_id = k_no_help;
            sys_play_se(MENU_SOUND_WINDOW);
            // The chosen steps count up from 0, unlike the slide-in.
            w().timer = 0;
            to_step(4);
        } else {
            w().help_text_id = k_help_choose;
            to_step(2);
        }
    } else if (menu_cancel_pressed()) {
        w().help_text_id = k_help_choose;
        sys_play_se(MENU_SOUND_CANCEL);
        to_step(2);
    } else if (menu_repeat_keys(MENU_KEY_LEFT | MENU_KEY_RIGHT)) {
        w().selection = static_cast<int8_t>(w().selection ? 0 : 1);
        sys_play_se(MENU_SOUND_CURSOR);
    }
}

void draw_help_with_hand() {
    if (w().help_text_id == k_no_help) return;
    mini_naming_draw_help_bar();
    // The two answers are 36 pixels apart, so the hand stands at 206 or 242.
    if (w().help_text_id == k_help_confirm) sys_draw_menu_cursor(at(206 + 36 * w().selection), 21);
}

// What differs between a member and a character: where the chosen one is drawn, its name, the
// entry's limit and what the name is applied to.
struct Branch {
    void (*draw)(int16_t x, int16_t y, bool edit);
    int16_t rest_x, rest_y;
    int16_t suggest_out_dx;  // per frame as the suggestion is taken
    // Where the bar for the first letter goes: the resting position plus the name's offset, 12
    // pixels lower. For the member that is 68 + 6 and 50 + 4 + 12, for the character 32 + 59 and
    // 43 + 25 + 12. Moving either box means moving these too.
    int16_t shade_x, shade_y;
    int limit;
    bool draw_before_count;  // the member's entry slides in before its timer counts
    const uint8_t* (*current_name)();  // the bytes the entry starts from (5 of them)
    const uint8_t* (*empty_name)();    // what a confirmed empty name becomes (5 bytes)
    void (*apply)();
};

void draw_member(int16_t x, int16_t y, bool edit) { mini_naming_draw_member_card(x, y, member(), edit); }
void draw_character(int16_t x, int16_t y, bool edit) { mini_naming_draw_character_box(x, y, record(), edit); }
// Without a member the result is a zeroed buffer, not null, so `entry_open` can read its bytes
// unchecked. The buffer is static because the pointer outlives the call.
const uint8_t* member_name() {
    const uint8_t m = member();
    static const uint8_t none[COMMU_NAME_SIZE] = {};
    return m < COMMU_MEMBER_COUNT ? g_commu_member_names[m] : none;
}
const uint8_t* member_template_name() {
    const uint8_t m = member();
    static const uint8_t none[COMMU_NAME_SIZE] = {};
    return m < COMMU_MEMBER_COUNT ? g_commu_member_templates[m].name : none;
}
const uint8_t* character_name() {
    const uint8_t r = record();
    static const uint8_t none[CHARACTER_NAME_SIZE] = {};
    return r < k_party_records ? g_character_records[r].name : none;
}
// An index out of range falls back to the first default name, so the caller gets a readable text
// here too.
const uint8_t* character_default_name() {
    const uint8_t r = record();
    return g_game_texts[GAME_TEXT_DEFAULT_NAMES + (r < k_party_records ? r : 0)];
}

const Branch k_member_branch = {draw_member, 68, 50, 30, 74, 66, MEMBER_NAME_LIMIT, true,
                                member_name, member_template_name, mini_naming_apply_member_name};
const Branch k_character_branch = {draw_character, 32, 43, 40, 91, 80, CHARACTER_NAME_LIMIT, false,
                                   character_name, character_default_name, mini_naming_apply_character_name};
// `dx` is an offset from the branch's resting place; the slides differ only in what they pass for
// it.
void draw_chosen(const Branch& b, int dx, bool edit) { b.draw(at(b.rest_x + dx), b.rest_y, edit); }

// Both branches wait here for the answer to the question raised by the chosen step. Choice 0 goes
// to the suggestion in step 6, any other to the entry in step 7. The card is drawn before the
// early return so that it doesn't vanish while the message is open.
void branch_on_answer(const Branch& b, uint8_t entry_timer) {
    draw_chosen(b, 0, false);
    if (mini_commu_message_open()) return;
    if (g_commu_performance_choice == 0) {
        to_step(6);
    } else {
        w().timer = entry_timer;
        to_step(7);
    }
}

// Runs again for each declined suggestion. The name string is set before the message is raised,
// and the length passed already counts the closing zero.
void offer_name(const Branch& b) {
    draw_chosen(b, 0, false);
    const int length = mini_naming_random_name();
    sys_set_name_string(0, length, mini_naming_edit_name());
    mini_commu_say(k_say_offer);
    g_commu_screen_substep = 1;
}

// Nonzero takes the name and starts the slide out; zero returns to substep 0, which makes a new
// name.
void answer_offer(const Branch& b) {
    draw_chosen(b, 0, false);
    if (mini_commu_message_open()) return;
    if (g_commu_saved_music != 0) {
        sys_play_se(MENU_SOUND_WINDOW);
        w().timer = 0;
        g_commu_screen_substep = 2;
    } else {
        g_commu_screen_substep = 0;  // declined: another suggestion
    }
}

// The timer runs from 1 to 4, so a member's card travels 120 pixels to the left and a character's
// box 160. `apply` changes the screen state, which is what ends this step.
void suggestion_out(const Branch& b) {
    const int t = ++w().timer;
    draw_chosen(b, -b.suggest_out_dx * t, false);
    if (t >= 4) b.apply();
}


void draw_entry(int t) {
    // The same three bytes that the name entry keeps as page, column and row.
    const uint8_t* s = w().play + COMMU_GAME_PLAY_BYTES - 3;
    // The title slides out to the right while the box and table slide down, 30 pixels for each
    // count.
    mini_name_entry_draw_title(s[0], at(176 + 30 * t), 43);
    mini_naming_draw_entry_box(18, at(97 + 30 * t), 36, 17);
    mini_name_entry_draw_table(s[0], 24, at(103 + 30 * t), s[1], s[2]);
}

// Counts the timer down to 0 and only then fills the edit name. A member is drawn before the count
// and a character after it, so the last frame shows offset 1 for the one and 0 for the other.
void entry_open(const Branch& b) {
    const bool before = b.draw_before_count;
    if (!before) --w().timer;
    draw_chosen(b, 0, false);
    draw_entry(w().timer);
    if (before) --w().timer;
    if (w().timer != 0) return;
    // The entry starts from the current name, its empty bytes as spaces.
    uint8_t* edit = mini_naming_edit_name();
    // A suggestion or an earlier entry may have left longer text here, and the loop below writes
    // only the first bytes.
    std::memset(edit, 0, NAME_EDIT_BYTES);
    const uint8_t* name = b.current_name();
    // The padding doesn't count as letters: the first input call trims trailing spaces before it
    // measures the name.
    for (int i = 0; i < COMMU_NAME_SIZE; ++i) edit[i] = name[i] ? name[i] : uint8_t{TEXT_SPACE};
    w().letter_cursor = 0;
    mini_name_entry_reset();
    g_commu_screen_substep = 1;
}

// Drawing comes before input, so a key shows its effect on the next call. The timer stays at 0
// throughout, which `entry_close` relies on when it starts counting up.
void entry_input(const Branch& b) {
    draw_chosen(b, 0, true);
    // Letters are 12 pixels wide and `letter_cursor` counts characters, so the fourth letter's bar
    // is 36 pixels to the right of the first.
    fld_draw_shade_bar(b.shade_x + 12 * w().letter_cursor, b.shade_y, 12, 0);
    draw_entry(0);
    // The call may also move the substep on to 2; its result is 1 only when the name was accepted.
    w().entry_done = mini_name_entry_input(b.limit);
}

void entry_close(const Branch& b) {
    const int t = ++w().timer;
    // An accepted name stays in place for the question that follows; a cancelled one slides off
    // along with the entry.
    draw_chosen(b, w().entry_done ? 0 : -30 * t, true);
    draw_entry(t);
    if (t < 4) return;
    if (!w().entry_done) {
        leave_office();
        return;
    }
    uint8_t* edit = mini_naming_edit_name();
    // A name of spaces alone ends up here too, because the entry trims it to nothing before it
    // closes. The rest of the buffer is already zero, so copying the short default leaves it
    // terminated.
    if (edit[0] == 0) std::memcpy(edit, b.empty_name(), COMMU_NAME_SIZE);
    mini_commu_say(k_say_right);
    g_commu_screen_substep = 3;
}

// The answer reads the other way round from `answer_offer`: zero goes on to apply the name and
// nonzero opens the entry again. Reopening copies the current name afresh, so what was typed is
// dropped.
void entry_answer(const Branch& b) {
    draw_chosen(b, 0, true);
    if (mini_commu_message_open()) return;
    if (g_commu_saved_music == 0) {
        w().timer = 0;
        g_commu_screen_substep = 4;
    } else {
        // The entry slides in again from offset 4, whichever branch is running.
        w().timer = 4;
        g_commu_screen_substep = 0;
    }
}

// Counts 1 to 4 and applies the name at the end. The new name is drawn from the edit buffer all
// the way, since the record still holds the old one.
void entry_out(const Branch& b) {
    const int t = ++w().timer;
    draw_chosen(b, -30 * t, true);
    if (t >= 4) b.apply();
}


// ---- members

constexpr int16_t k_strip_x = 74, k_strip_y = 100;

// The timer comes in as 4 and is lowered first, so the offsets are 3, 2, 1 and 0. The card comes
// from the left, the strip and help panel from above, and step 2 starts once all are at rest.
void mini_naming_member_slide_in() {
    const int t = --w().timer;
    help_panel(t);
    mini_naming_draw_member_card(at(68 - 30 * t), 50, member(), false);
    mini_naming_draw_member_strip(k_strip_x, at(k_strip_y - 30 * t));
    if (t == 0) to_step(2);
}

void draw_member_rest(bool steady) {
    mini_naming_draw_member_strip(k_strip_x, k_strip_y);
    // The strip draws mark i at 74 + 8 * i + 7, an 8 pixel piece. 85 is 4 pixels further than the
    // first mark, its middle, so the marker follows the chosen mark by the same step of 8.
    mini_naming_draw_marker(at(85 + 8 * w().count), 109, steady);
    mini_naming_draw_member_card(68, 50, member(), false);
}

// Input is handled before drawing, so a move shows at once. The leaving step counts up from the
// timer's present value, which is still 0 after the slide-in; code added between them must not
// change it.
void mini_naming_pick_member() {
    const int n = mini_commu_count_members();
    if (menu_confirm_pressed()) {
        w().help_text_id = k_help_confirm;
        sys_play_se(MENU_SOUND_ACCEPT);
        w().selection = 0;
        to_step(3);
    } else if (menu_cancel_pressed()) {
        sys_play_se(MENU_SOUND_CANCEL);
        to_step(8);
    } else if (const uint16_t keys = menu_repeat_keys(MENU_KEY_LEFT | MENU_KEY_RIGHT)) {
        sys_play_se(MENU_SOUND_CURSOR);
        // Both ends wrap. With no members, left gives 0 through the `max` and right gives 0
        // through the comparison, so the index never turns negative.
        if (keys & MENU_KEY_LEFT) w().count = static_cast<int8_t>(w().count <= 0 ? std::max(n - 1, 0) : w().count - 1);
        else w().count = static_cast<int8_t>(w().count + 1 >= n ? 0 : w().count + 1);
    }
    mini_naming_draw_help_bar();
    draw_member_rest(false);
}

// Same picture as picking, but with a steady marker to show that the choice is held.
void mini_naming_confirm_member() {
    confirm_choice();
    draw_help_with_hand();
    draw_member_rest(true);
}

// Clears the help panel upwards and the strip downwards while the card stays at its branch's
// resting place. The question is raised on count 4, and step 5 waits for its answer.
void mini_naming_member_chosen() {
    const int t = ++w().timer;
    help_panel(t);
    mini_naming_draw_member_strip(k_strip_x, at(k_strip_y + 40 * t));
    mini_naming_draw_member_card(68, 50, member(), false);
    if (t < 4) return;
    mini_commu_say(k_say_how);
    to_step(5);
}

// A member's entry draws before it counts, so 5 gives five frames at offsets 5 to 1. The
// character's starts at 4 and counts first, giving 3 to 0.
void mini_naming_member_branch() { branch_on_answer(k_member_branch, 5); }

// The dispatch tables take routines without arguments, so each shared step gets a thin wrapper
// that supplies the branch.
void mini_naming_member_offer_name() { offer_name(k_member_branch); }
void mini_naming_member_answer_offer() { answer_offer(k_member_branch); }
void mini_naming_member_slide_out() { suggestion_out(k_member_branch); }
// The order is the substep number that `offer_name` and `answer_offer` write: 0 offers, 1 waits
// for the answer, 2 slides out.
const EventRoutineFn k_member_suggest[] = {mini_naming_member_offer_name, mini_naming_member_answer_offer,
                                           mini_naming_member_slide_out};
void mini_naming_member_suggest() { dispatch(k_member_suggest, g_commu_screen_substep); }

void mini_naming_member_entry_open() { entry_open(k_member_branch); }
void mini_naming_member_entry_input() { entry_input(k_member_branch); }
void mini_naming_member_entry_close() { entry_close(k_member_branch); }
void mini_naming_member_entry_answer() { entry_answer(k_member_branch); }
void mini_naming_member_entry_slide_out() { entry_out(k_member_branch); }
// Open, input, close, answer, slide out, as substeps 0 to 4. The name entry itself writes 2 when
// it ends, so the closing routine must stay third.
const EventRoutineFn k_member_entry[] = {mini_naming_member_entry_open, mini_naming_member_entry_input,
                                         mini_naming_member_entry_close, mini_naming_member_entry_answer,
                                         mini_naming_member_entry_slide_out};
void mini_naming_member_entry() { dispatch(k_member_entry, g_commu_screen_substep); }

// The way out for a cancelled pick: everything slides off for four counts, and on the last the
// goodbye is said.
void mini_naming_member_leave() {
    const int t = ++w().timer;
    help_panel(t);
    mini_naming_draw_member_card(at(32 - 30 * t), 50, member(), false);
    mini_naming_draw_member_strip(k_strip_x, at(k_strip_y - 30 * t));
    if (t >= 4) leave_office();
}

// Indexed by the screen step. The shared helpers write the numbers 2, 4, 6 and 7 directly, so this
// table and `k_party_steps` have to keep the same order.
const EventRoutineFn k_member_steps[] = {
    mini_naming_open,          mini_naming_member_slide_in, mini_naming_pick_member, mini_naming_confirm_member,
    mini_naming_member_chosen, mini_naming_member_branch,   mini_naming_member_suggest, mini_naming_member_entry,
    mini_naming_member_leave,
};

// ---- party characters

int16_t grid_x(int k) { return at(32 + 136 * (k & 1)); }
// The grid fills left to right in rows of two. Box 3 stands at x 32 + 136 = 168 and y 43 + 56 =
// 99.
int16_t grid_y(int k) { return at(43 + 56 * (k / 2)); }

// The boxes slid apart by t, the left column to the left and the right one to the right.
void draw_boxes_apart(int t, int16_t left_x, int16_t top_y, int skip) {
    const int n = mini_naming_count_characters();
    for (int k = 0; k < n; ++k) {
        // Pass -1 to skip nobody; the chosen box is left out when its own routine draws it moving.
        if (k == skip) continue;
        // Starting from 32, t = 4 puts the left column at -128 and the right one at 328.
        const int16_t x = k & 1 ? at(168 + 40 * t) : at(left_x - 40 * t);
        mini_naming_draw_character_box(x, at(top_y + 56 * (k / 2)), mini_naming_character_at(k), false);
    }
}

// The columns close in from both sides over offsets 3 to 0, and picking starts when they meet the
// grid's places.
void mini_naming_party_slide_in() {
    const int t = --w().timer;
    help_panel(t);
    draw_boxes_apart(t, 32, 43, -1);
    if (t == 0) to_step(2);
}

// The frame blinks here and holds steady in the confirm step. Moves go through
// `mini_naming_grid_move`, which needs the present count because the last row may hold one box.
void mini_naming_pick_character() {
    const int n = mini_naming_count_characters();
    if (menu_confirm_pressed()) {
        w().help_text_id = k_help_confirm;
        sys_play_se(MENU_SOUND_ACCEPT);
        w().selection = 0;
        to_step(3);
    } else if (menu_cancel_pressed()) {
        sys_play_se(MENU_SOUND_CANCEL);
        sys_play_se(MENU_SOUND_WINDOW);
        // The leaving step counts up to 4 and needs to start from 0.
        w().timer = 0;
        to_step(8);
    } else if (const uint16_t keys = menu_repeat_keys(MENU_KEY_UP | MENU_KEY_DOWN | MENU_KEY_LEFT | MENU_KEY_RIGHT)) {
        sys_play_se(MENU_SOUND_CURSOR);
        w().count = static_cast<int8_t>(mini_naming_grid_move(w().count, n, keys));
    }
    mini_naming_draw_character_grid();
    mini_naming_draw_selection_frame(grid_x(w().count), grid_y(w().count), true, 6);
    mini_naming_draw_help_bar();
}

void mini_naming_confirm_character() {
    confirm_choice();
    draw_help_with_hand();
    mini_naming_draw_character_grid();
    mini_naming_draw_selection_frame(grid_x(w().count), grid_y(w().count), false, 6);
}

// The other boxes part while the chosen one glides to the top left place, where the character
// branch expects it at rest.
void mini_naming_character_chosen() {
    const int t = ++w().timer;
    help_panel(t);
    const int k = w().count;
    draw_boxes_apart(t, 32, 43, k);
    // The distance is split into quarters, exact because 136 and 56 divide by 4. Box 3 moves 34
    // left and 14 up each time: (134, 85) at t = 1 and (32, 43) at t = 4.
    const int x = 32 + (136 * (k & 1) / 4) * (4 - t), y = 43 + (56 * (k / 2) / 4) * (4 - t);
    mini_naming_draw_character_box(at(x), at(y), record(), false);
    if (t < 4) return;
    mini_commu_say(k_say_how);
    to_step(5);
}

void mini_naming_character_branch() { branch_on_answer(k_character_branch, 4); }

void mini_naming_character_offer_name() { offer_name(k_character_branch); }
void mini_naming_character_answer_offer() { answer_offer(k_character_branch); }
void mini_naming_character_slide_out() { suggestion_out(k_character_branch); }
// Same substep order as the member's suggestion table, since the same shared functions write the
// numbers.
const EventRoutineFn k_character_suggest[] = {mini_naming_character_offer_name, mini_naming_character_answer_offer,
                                              mini_naming_character_slide_out};
void mini_naming_character_suggest() { dispatch(k_character_suggest, g_commu_screen_substep); }

void mini_naming_character_entry_open() { entry_open(k_character_branch); }
void mini_naming_character_entry_input() { entry_input(k_character_branch); }
void mini_naming_character_entry_close() { entry_close(k_character_branch); }
void mini_naming_character_entry_answer() { entry_answer(k_character_branch); }
void mini_naming_character_entry_slide_out() { entry_out(k_character_branch); }
const EventRoutineFn k_character_entry[] = {mini_naming_character_entry_open, mini_naming_character_entry_input,
                                            mini_naming_character_entry_close, mini_naming_character_entry_answer,
                                            mini_naming_character_entry_slide_out};
void mini_naming_character_entry() { dispatch(k_character_entry, g_commu_screen_substep); }

// The help panel goes up and the columns part, with nobody skipped; the goodbye comes on count 4.
void mini_naming_party_leave() {
    const int t = ++w().timer;
    help_panel(t);
    draw_boxes_apart(t, 24, 48, -1);
    if (t >= 4) leave_office();
}

const EventRoutineFn k_party_steps[] = {
    mini_naming_open,             mini_naming_party_slide_in,   mini_naming_pick_character, mini_naming_confirm_character,
    mini_naming_character_chosen, mini_naming_character_branch, mini_naming_character_suggest, mini_naming_character_entry,
    mini_naming_party_leave,
};

void mini_naming_members() { dispatch(k_member_steps, g_commu_screen_step); }
void mini_naming_party() { dispatch(k_party_steps, g_commu_screen_step); }

// Entered from `finish_renaming` while the message about the new name is up, so the question waits
// until that one closes. It is asked only in step 0.
void mini_naming_ask_again() {
    if (!mini_commu_message_open() && g_commu_screen_step == 0) mini_commu_say(k_say_another);
}

// Indexed by the screen state: welcome, members, party, ask again, leave. `finish_renaming` writes
// 3 and `leave_office` writes 4.
const EventRoutineFn k_phases[] = {mini_naming_welcome, mini_naming_members, mini_naming_party, mini_naming_ask_again,
                                   mini_commu_screen_next_state};

// Both apply functions end here. Setting the state and step together stops the slide-out that
// called them from running and applying again.
void finish_renaming() {
    mini_commu_say(k_say_renamed);
    g_commu_screen_state = 3;
    to_step(0);
}

}  // namespace

// Each call runs one routine of the present state, so the timers below count calls.
void mini_naming_office() { dispatch(k_phases, g_commu_screen_state); }

// Finds the k-th active member, counting from 0. `k` drops only on active ones, because `&&` skips
// the decrement for the rest: with members 0 and 3 active, k = 1 gives 3. Too large or negative a
// `k` gives 255, which callers must test before indexing.
uint8_t mini_commu_active_member(int k) {
    for (int m = 0; m < COMMU_MEMBER_COUNT; ++m)
        if (g_commu_members[m].active && k-- == 0) return static_cast<uint8_t>(m);
    return 255;
}

// Uses the same records and the same presence flag as the lookup below, so every index under this
// count finds a character.
uint8_t mini_naming_count_characters() {
    uint8_t n = 0;
    for (int r = 0; r < k_party_records; ++r) n = static_cast<uint8_t>(n + (g_character_records[r].roster & ROSTER_PRESENT ? 1 : 0));
    return n;
}

// Works like the member lookup: the k-th record that is present, or 255.
uint8_t mini_naming_character_at(int k) {
    for (int r = 0; r < k_party_records; ++r)
        if ((g_character_records[r].roster & ROSTER_PRESENT) && k-- == 0) return static_cast<uint8_t>(r);
    return 255;
}

// Moves within rows of two where the last row may be half full. Left or right wins over up or
// down, and the index must already be below `n`.
int mini_naming_grid_move(int index, int n, uint16_t keys) {
    if (n <= 0) return 0;
    if (keys & (MENU_KEY_LEFT | MENU_KEY_RIGHT)) {
        // Flipping the lowest bit swaps columns, so left and right do the same. With five boxes,
        // box 4 has no partner and stays put.
        const int other = index ^ 1;
        return other > n - 1 ? index : other;
    }
    if (keys & MENU_KEY_UP) {
        if (index - 2 >= 0) return index - 2;
        // Up from the top row wraps to the lowest box in the same column. With five boxes, 0 goes
        // to 4, but 1 goes to 3 because there is no box 5.
        int last = index & 1;
        while (last + 2 < n) last += 2;
        return last < n ? last : index;
    }
    // Down past the end returns to the top of the same column: with five boxes, 3 goes to 1.
    if (keys & MENU_KEY_DOWN) return index + 2 < n ? index + 2 : index & 1;
    return index;
}

int mini_naming_random_name() {
    uint8_t* edit = mini_naming_edit_name();
    std::memset(edit, 0, NAME_EDIT_BYTES);
    // Two parts of any length: the name keeps whole characters and room for its end.
    uint8_t* end = sys_copy_text(edit, sys_area_text(static_cast<uint16_t>(k_first_parts + (plat_rand() & 63))), NAME_EDIT_BYTES - 1);
    const int used = static_cast<int>(end - edit);
    // The second part gets only the room that the first one left.
    end = sys_copy_text(end, sys_area_text(static_cast<uint16_t>(k_second_parts + (plat_rand() & 63))), NAME_EDIT_BYTES - 1 - used);
    // The closing zero is counted, so parts of 3 and 2 bytes that both fit return 6.
    return static_cast<int>(end - edit) + 1;
}

// Takes the old name as string 0 and the new one as string 1 before the closing message is raised.
// The old one must be read before the record is overwritten.
void mini_naming_apply_member_name() {
    const uint8_t m = member();
    uint8_t old_name[COMMU_NAME_SIZE + 1] = {};
    if (m < COMMU_MEMBER_COUNT) mini_commu_read_name(g_commu_member_names[m], COMMU_NAME_SIZE, old_name);
    // Stored member names are padded with spaces; turning the trailing ones into zeros keeps the
    // padding out of the string.
    for (int i = COMMU_NAME_SIZE - 1; i >= 0 && (old_name[i] == TEXT_SPACE || old_name[i] == 0); --i) old_name[i] = 0;
    sys_set_name_string(0, COMMU_NAME_SIZE, old_name);
    const uint8_t* edit = mini_naming_edit_name();
    sys_set_name_string(1, 8, edit);
    // Stored back at full width with spaces in place of zeros and no terminator, so a three-letter
    // name in five bytes gets two spaces. If no member was found nothing is written, yet the
    // office still moves on.
    if (m < COMMU_MEMBER_COUNT)
        for (int i = 0; i < COMMU_NAME_SIZE; ++i) g_commu_member_names[m][i] = edit[i] ? edit[i] : uint8_t{TEXT_SPACE};
    finish_renaming();
}

void mini_naming_apply_character_name() {
    const uint8_t r = record();
    const uint8_t* edit = mini_naming_edit_name();
    if (r < k_party_records) {
        sys_set_name_string(0, CHARACTER_NAME_SIZE, g_character_records[r].name);
        // The edit buffer is zero after its text, so a shorter new name also wipes the leftover
        // letters of the old one. String 0 has to be set before this copy.
        std::memcpy(g_character_records[r].name, edit, CHARACTER_NAME_SIZE - 1);  // byte 8 stays
    }
    sys_set_name_string(1, 8, edit);
    finish_renaming();
}

// ---- drawing

void mini_naming_draw_help_bar() {
    menu_draw_framed_panel(20, 16, 280, 19, g_window_colour);
    // Without a text the empty frame is still drawn.
    if (g_commu_game_work.help_text_id != k_no_help)
        sys_draw_text(27, 19, 0, 255, sys_area_text(g_commu_game_work.help_text_id));
}

void mini_naming_draw_piece(int16_t x, int16_t y, int piece) {
    // An index outside the table draws nothing.
    if (piece < 0 || piece >= static_cast<int>(std::size(k_pieces))) return;
    const Piece& p = k_pieces[piece];
    fx_draw_mode_page(layer1(), page30(), 0);
    fx_draw_sprite(layer1(), x, y, p.w, p.h, p.u, p.v, plat_clut_word(p.clut_x, 480 + p.clut_row), FxColour{128, 128, 128},
                   false);
}

// The top and bottom run as 20 pieces of 8 pixels, from 8 to the corner at 168. The sides are
// pieces 8 high placed 6 apart, so the two overlap slightly and end exactly at the bottom row, 8 +
// 6 + 8 = 22.
void mini_naming_draw_strip_frame(int16_t x, int16_t y) {
    mini_naming_draw_piece(x, y, 6);
    for (int i = 0; i < 20; ++i) {
        mini_naming_draw_piece(at(x + 8 + 8 * i), y, 7);
        mini_naming_draw_piece(at(x + 8 + 8 * i), at(y + 22), 12);
    }
    mini_naming_draw_piece(at(x + 168), y, 8);
    for (int i = 0; i < 2; ++i) {
        mini_naming_draw_piece(x, at(y + 8 + 6 * i), 9);
        mini_naming_draw_piece(at(x + 168), at(y + 8 + 6 * i), 10);
    }
    mini_naming_draw_piece(x, at(y + 22), 11);
    mini_naming_draw_piece(at(x + 168), at(y + 22), 13);
}

void mini_naming_draw_member_strip(int16_t x, int16_t y) {
    sys_draw_window_box(x, y, 172, 26, 128, g_window_colour);
    mini_naming_draw_strip_frame(x, y);
    const int n = mini_commu_count_members();
    // One mark for each active member, in the order the picker counts them, so mark i belongs to
    // index i.
    for (int i = 0; i < n; ++i) mini_naming_draw_piece(at(x + 8 * i + 7), at(y + 9), 1);
}

// The strip frame's scheme at card size: seven pieces reach the corner at 64, and four sides 6
// apart end at 26 + 8 = 34, where the bottom row begins.
void mini_naming_draw_card_frame(int16_t x, int16_t y) {
    mini_naming_draw_piece(x, y, 6);
    for (int i = 0; i < 7; ++i) {
        mini_naming_draw_piece(at(x + 8 + 8 * i), y, 7);
        mini_naming_draw_piece(at(x + 8 + 8 * i), at(y + 34), 12);
    }
    mini_naming_draw_piece(at(x + 64), y, 8);
    for (int i = 0; i < 4; ++i) {
        mini_naming_draw_piece(x, at(y + 8 + 6 * i), 9);
        mini_naming_draw_piece(at(x + 64), at(y + 8 + 6 * i), 10);
    }
    mini_naming_draw_piece(x, at(y + 34), 11);
    mini_naming_draw_piece(at(x + 64), at(y + 34), 13);
}

void mini_naming_draw_member_card(int16_t x, int16_t y, uint8_t m, bool edit) {
    sys_draw_window_box(x, y, 72, 38, 128, g_window_colour);
    mini_naming_draw_card_frame(x, y);
    uint8_t name[NAME_EDIT_BYTES] = {};
    // Copying one byte less than the buffer leaves its last zero in place. While editing, the card
    // shows the edit name and leaves the stored one unread.
    if (edit) std::memcpy(name, mini_naming_edit_name(), NAME_EDIT_BYTES - 1);
    else if (m < COMMU_MEMBER_COUNT) mini_commu_read_name(g_commu_member_names[m], COMMU_NAME_SIZE, name);
    sys_draw_text(static_cast<uint16_t>(x + 6), static_cast<uint16_t>(y + 4), 0, 5, name, sizeof name);
    // The black ground is 60 by 16: four bars of 4 pixels fill its height, and at 12 pixels a
    // point an aptitude of 5 fills its width.
    fx_draw_tile(layer1(), x + 6, y + 18, 60, 16, FX_BLACK, false);
    for (int k = 0; k < 4; ++k)
        mini_naming_draw_aptitude_bar(at(x + 6), at(y + 18 + 4 * k), 12 * mini_commu_aptitude(m, k), k);
}

// Two halves of 2 pixels each, shading from a quarter of the colour to full and back, make the bar
// look round. The red bar goes from 32 to 128 and back to 32.
void mini_naming_draw_aptitude_bar(int16_t x, int16_t y, int length, int colour) {
    static constexpr FxColour k_full[4] = {{128, 0, 0}, {0, 128, 0}, {0, 0, 128}, {0, 128, 128}};
    // The mask keeps any colour number inside the four entries.
    const FxColour full = k_full[colour & 3];
    const FxColour quarter = {static_cast<uint8_t>(full.r / 4), static_cast<uint8_t>(full.g / 4), static_cast<uint8_t>(full.b / 4)};
    fx_draw_gouraud_rect(layer1(), x, y, float(x + length), float(y + 2), quarter, full, false);
    fx_draw_gouraud_rect(layer1(), x, float(y + 2), float(x + length), float(y + 4), full, quarter, false);
}

// Steady means full brightness; otherwise the shared pulse sets it.
void mini_naming_draw_marker(int16_t x, int16_t y, bool steady) {
    mini_game_draw_marker(x, y, 4, steady ? 255 : mini_game_pulse());
}

void mini_naming_draw_portrait(int16_t x, int16_t y, uint8_t portrait, int shade) {
    // An id beyond the table leaves the portrait out, while the box and name around it are still
    // drawn.
    if (portrait >= std::size(k_portraits)) return;
    const Portrait& p = k_portraits[portrait];
    // 0 draws in plain colours, 1 darkened, and any other value with a blue tint.
    const FxColour colour = shade == 0 ? FxColour{128, 128, 128} : shade == 1 ? FxColour{48, 48, 48} : FxColour{64, 64, 128};
    fx_draw_mode_page(layer1(), page30(), 1);
    fx_draw_sprite(layer1(), x, y, 40, 48, p.u, p.v, plat_clut_word(p.clut_x, 480 + p.clut_row), colour, false);
}

void mini_naming_draw_character_box(int16_t x, int16_t y, uint8_t r, bool edit) {
    // Also covers the 255 of a failed lookup, so callers may pass `record()` on unchecked.
    if (r >= k_party_records) return;
    const CharacterRecord& c = g_character_records[r];
    sys_draw_window_box(at(x + 3), at(y + 3), 125, 45, 0, g_window_colour);
    mini_naming_draw_portrait(at(x + 6), at(y + 2), c.character_id, 0);
    uint8_t name[NAME_EDIT_BYTES] = {};
    // Either source is copied with one byte held back, so the zeroed buffer stays terminated.
    if (edit) sys_copy_text(name, mini_naming_edit_name(), NAME_EDIT_BYTES - 1, NAME_EDIT_BYTES);
    else sys_copy_text(name, c.name, CHARACTER_NAME_SIZE - 1, sizeof c.name);
    sys_draw_text(static_cast<uint16_t>(x + 59), static_cast<uint16_t>(y + 25), 0, 5, name, sizeof name);
}

// Draws each box at rest; position k on screen and index k in the lookup go together, so the
// selection frame fits the chosen character.
void mini_naming_draw_character_grid() {
    const int n = mini_naming_count_characters();
    for (int k = 0; k < n; ++k) mini_naming_draw_character_box(grid_x(k), grid_y(k), mini_naming_character_at(k), false);
}

// The mask's bits 4, 2 and 1 switch red, green and blue on, so the 6 used by the office gives
// yellow.
void mini_naming_draw_selection_frame(int16_t x, int16_t y, bool blink, uint8_t mask) {
    const uint8_t k = blink ? mini_game_pulse() : 255;
    const FxColour colour = {static_cast<uint8_t>(mask & 4 ? k : 0), static_cast<uint8_t>(mask & 2 ? k : 0),
                             static_cast<uint8_t>(mask & 1 ? k : 0)};
    // The top left corner is cut. This line runs from the top edge down over the cut to the bottom
    // left, and the second goes round the other three corners between the same two end points,
    // which closes the outline.
    const float cut[3][2] = {{float(x + 6), float(y)}, {float(x + 2), float(y + 4)}, {float(x + 2), float(y + 52)}};
    fx_draw_polyline3(layer1(), cut, colour, false);
    const FxVertex rest[4] = {{float(x + 6), float(y), PRIM_DEFAULT_Z, {}, 0, 0},
                              {float(x + 128), float(y), PRIM_DEFAULT_Z, {}, 0, 0},
                              {float(x + 128), float(y + 52), PRIM_DEFAULT_Z, {}, 0, 0},
                              {float(x + 2), float(y + 52), PRIM_DEFAULT_Z, {}, 0, 0}};
    fx_draw_polyline4(layer1(), rest, colour, false);
}

// Sizes are in cells of 8 pixels: the entry's 36 by 17 make a box of 288 by 136.
void mini_naming_draw_entry_box(int16_t x, int16_t y, int columns, int rows) {
    sys_draw_window_box(x, y, static_cast<int16_t>(8 * columns), static_cast<int16_t>(8 * rows), 0, g_window_colour);
}
