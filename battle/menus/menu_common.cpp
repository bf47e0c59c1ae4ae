/*
 * Gives the command sub-menus common ways to read the pad, drive list windows, write the help line
 * and choose a target. Control passes through shared globals: the helpers set g_battle_step,
 * g_battle_substep and g_battle_substep2, and the sub-menu's step table acts on them at its next
 * call. For a command with targeting flags, menu_decide_target picks the starting step, then a
 * single or group choice runs until confirm or cancel sets an end state. The caller answers that
 * state with menu_complete or menu_back_to_list. Targets and command kinds go straight into the
 * choosing member's action record.
 */
#include "battle/menus/menu_common.h"

#include "battle/display/captions.h"
#include "battle/flow/battle_state.h"
#include "battle/menus/command_menus.h"
#include "battle/rules/battle_rules.h"
#include "battle/rules/combatants.h"
#include "core/data/game_state.h"
#include "core/media/sound_driver.h"
#include "core/ui/menu_windows.h"
#include "core/ui/message_window.h"
#include "core/ui/pad_repeat.h"
#include "field/party/party_actor.h"
#include "platform/input.h"

// The help line's text while nothing is highlighted yet.
constexpr uint16_t HELP_NONE = 0x4000;

uint16_t menu_pressed() { return g_pad1.pressed; }
bool menu_cancel() { return (g_pad1.pressed & g_button_map[BUTTON_CANCEL]) != 0; }
bool menu_confirm() { return (g_pad1.pressed & g_button_map[BUTTON_CONFIRM]) != 0; }

uint16_t menu_repeat(uint16_t mask) {
    // Masked on both sides: buttons outside the mask neither enter the repeat logic nor come out
    // of it.
    return static_cast<uint16_t>(sys_pad_repeat(static_cast<uint16_t>(g_pad1.pressed & mask)) & mask);
}

void menu_reset_repeat() { g_pad_repeat_latch = 0; }
void menu_sound(uint16_t id) { sys_play_sound_effect(id); }

MenuWindow& menu_window(int slot) { return g_menu_windows[slot]; }

// Only these four fields change. Position, bytes and words survive a reopening, which
// btl_open_dragon_ability_list relies on for its cursor.
void menu_open_window(int slot, uint8_t type, uint8_t state, uint8_t sub_state) {
    MenuWindow& w = g_menu_windows[slot];
    w.active = 1;
    w.type = type;
    w.state = state;
    w.sub_state = sub_state;
}

void menu_close_window(int slot) {
    // The close call works on g_current_window, so the slot is put there for the call and the
    // caller's window restored afterwards.
    MenuWindow* saved = g_current_window;
    g_current_window = &g_menu_windows[slot];
    sys_close_menu_window();
    g_current_window = saved;
}

void btl_close_list_windows() {
    for (int slot = MENU_SLOT_LIST; slot <= MENU_SLOT_CURSOR; slot++) menu_close_window(slot);
}

// An id outside the party falls back to member 0, which keeps menu_member and menu_action inside
// g_party_actors.
uint8_t menu_member_id() { return g_input_member_id < PARTY_COMBATANTS ? g_input_member_id : 0; }
PartyActor& menu_member() { return g_party_actors[menu_member_id()]; }
CombatantAction& menu_action() { return menu_member().state.action; }

// The write index stands one past the newest entry; at 0 the mask wraps it to the last one, which
// needs a ring size that is a power of two. The result is the help line only as long as nothing
// else was queued after it.
static BattleMessage& newest_message() {
    return g_battle_messages[(g_battle_message_write - 1) & (MESSAGE_RING_SIZE - 1)];
}

void menu_help_open() { btl_queue_message(MESSAGE_ENDS_BY_TIME, MESSAGE_NEVER_BY_TIME, sys_system_text(HELP_NONE)); }

void menu_help_open_step() {
    menu_help_open();
    g_battle_substep2 = 1;
}
void menu_help_text(const uint8_t* text) { newest_message().text = text; }
void menu_help_system_text(uint16_t id) { menu_help_text(sys_system_text(id)); }
// The line was queued with a time that never runs out, so it is ended by leaving it a single
// frame.
void menu_help_close() { newest_message().frames = 1; }

// Pass help_open only when a help line was queued; otherwise the close would cut short whatever
// message is newest. Moving g_input_member on is what separates this end from
// menu_wait_list_then_member, which returns to the same subphase for the same member.
void menu_complete(uint8_t kind, bool help_open) {
    menu_sound(MENU_SOUND_DONE);
    g_target_cursor_on = 0;
    menu_action().kind = kind;
    menu_member().head.mode = 2;
    g_input_member++;
    if (help_open) menu_help_close();
    btl_close_list_windows();
    g_battle_step = g_battle_substep = g_battle_substep2 = 0;
    g_battle_subphase = 1;
}

void menu_back_to_list(uint8_t step) {
    menu_sound(MENU_SOUND_CANCEL);
    btl_caption_actor_name(&menu_member().head);
    g_target_cursor_on = 0;
    g_battle_subphase = 4;
    g_battle_step = step;
    g_battle_substep = 0;
    // Part 1 opens the list without queuing a second help line.
    g_battle_substep2 = 1;
}

void menu_wait_list_then_member() {
    // Closing the windows any earlier would cut off the slide.
    if (menu_window(MENU_SLOT_LIST).sub_state != 0) return;
    btl_close_list_windows();
    g_battle_subphase = 1;
    g_battle_step = g_battle_substep = g_battle_substep2 = 0;
}

void menu_cursor_at(int16_t x, int16_t y) {
    MenuWindow& w = menu_window(MENU_SLOT_CURSOR);
    w.active = 1;
    w.type = MENU_WINDOW_TYPE_LIST;
    w.state = LIST_STATE_CURSOR;
    w.x = x;
    w.y = y;
}

void menu_cursor_off() { menu_window(MENU_SLOT_CURSOR).active = 0; }

// Scroll words of the list windows: the rows move up (the cursor went below the shown rows) or
// down by one.
constexpr uint16_t SCROLL_DOWN = 16;
constexpr uint16_t SCROLL_UP = 240;
constexpr int VISIBLE_ROWS = 7;

// Adding 3 and masking steps back without going negative: page 0 turns left to 3, and page 3 turns
// right to 0. Left wins when both keys are down.
uint8_t menu_turn_page(uint16_t keys, uint8_t& page) {
    constexpr uint8_t MARK_RIGHT = 0x31, MARK_LEFT = 0x32;
    uint8_t mark = 0;
    if (keys & PAD_LEFT) {
        page = static_cast<uint8_t>((page + 3) & 3);
        mark = MARK_LEFT;
    } else if (keys & PAD_RIGHT) {
        page = static_cast<uint8_t>((page + 1) & 3);
        mark = MARK_RIGHT;
    }
    if (mark) menu_sound(MENU_SOUND_TARGET);
    return mark;
}

// The cursor is repaired before the top row, which is judged against it. With a max_top of 9,
// cursor 4 under top row 6 gives top row 4, and cursor 12 under top row 2 gives top row 9, showing
// rows 9 to 15.
ListMemory menu_list_memory_in_range(ListMemory m, int pages, int rows, int max_top) {
    if (m.kind >= pages) m.kind = 0;
    if (m.cursor_row >= rows) m.cursor_row = 0;
    if (m.top_row > max_top || m.cursor_row < m.top_row || m.cursor_row >= m.top_row + 7)
        m.top_row = static_cast<uint8_t>(m.cursor_row < max_top ? m.cursor_row : max_top);
    return m;
}

// A single-row move that leaves the shown rows only sets the scroll word; `top` is not touched.
// Page moves change `top` at once. One key acts per call, in the order up, down, page up, page
// down.
bool menu_list_cursor(uint16_t keys, uint8_t& cursor, int& top, uint16_t& scroll, int rows, int max_top) {
    const uint8_t before = cursor;
    if ((keys & PAD_UP) && cursor > 0) {
        cursor--;
        if (cursor < top) scroll = SCROLL_UP;
    } else if ((keys & PAD_DOWN) && cursor + 1 < rows) {
        cursor++;
        if (cursor >= top + VISIBLE_ROWS) scroll = SCROLL_DOWN;
    } else if (keys & PAD_PAGE_UP) {
        if (top == 0) {
            cursor = 0;
        } else if (top < VISIBLE_ROWS) {
            // A short page keeps the cursor on the same screen row: top row 3 and cursor 5 become
            // 0 and 2.
            cursor = static_cast<uint8_t>(cursor - top);
            top = 0;
        } else {
            cursor = static_cast<uint8_t>(cursor - VISIBLE_ROWS);
            top -= VISIBLE_ROWS;
        }
    } else if (keys & PAD_PAGE_DOWN) {
        if (top == max_top) {
            cursor = static_cast<uint8_t>(rows - 1);
        } else if (top > max_top - VISIBLE_ROWS) {
            // The same at the lower end: with max_top 20, top row 16 and cursor 18 become 20 and
            // 22.
            cursor = static_cast<uint8_t>(cursor + max_top - top);
            top = max_top;
        } else {
            cursor = static_cast<uint8_t>(cursor + VISIBLE_ROWS);
            top += VISIBLE_ROWS;
        }
    }
    return cursor != before;
}

// ---------------------------------------------------------------------------------------------
// Target choice

uint8_t menu_first_living_enemy() { return btl_next_living_forward(3); }

// Wraps within ids 3..10 and searches by the living test, so an enemy in a slot after an empty
// one can be chosen too.
uint8_t menu_step_enemy(uint8_t target, int step) {
    int t = target + step;
    // The wrap comes before the search, so a step right from 10 starts looking at 3 and a step
    // left from 3 starts at 10.
    if (t > 10) t = 3;
    if (t < 3) t = 10;
    return step > 0 ? btl_next_living_forward(t) : btl_next_living_backward(t);
}

// A party count outside 1..PARTY_COMBATANTS is treated as 1. When `living` is false the next id is
// taken as it is, so fallen members can be chosen.
static uint8_t step_member(uint8_t target, int step, bool living) {
    const int count = g_battle_party_count > 0 && g_battle_party_count <= PARTY_COMBATANTS ? g_battle_party_count : 1;
    int t = target + step;
    if (t >= count) t = 0;
    if (t < 0) t = count - 1;
    if (!living) return static_cast<uint8_t>(t);
    return step > 0 ? btl_next_living_forward(t) : btl_next_living_backward(t);
}

// Cancel and confirm come first; true when one of them was pressed.
static bool target_ends(uint8_t confirm_state, uint8_t cancel_state) {
    if (menu_cancel()) {
        g_battle_substep2 = cancel_state;
        return true;
    }
    if (menu_confirm()) {
        g_battle_substep2 = confirm_state;
        return true;
    }
    return false;
}

// Callers switch on the last two values as plain 3 and 4, so the order here must not change.
enum : uint8_t { SINGLE_INIT, SINGLE_ENEMY, SINGLE_PARTY, SINGLE_CONFIRM, SINGLE_CANCEL };

void menu_single_target(const TargetRules& rules) {
    uint8_t& target = menu_action().target_code;
    switch (g_battle_substep2) {
    // Init reads no buttons; choosing starts on the next call.
    case SINGLE_INIT:
        if (rules.start_enemy) {
            target = menu_first_living_enemy();
            g_battle_substep2 = SINGLE_ENEMY;
        } else {
            target = 0;
            g_battle_substep2 = SINGLE_PARTY;
        }
        g_target_cursor_on = 1;
        menu_reset_repeat();
        break;
    case SINGLE_ENEMY: {
        if (target_ends(SINGLE_CONFIRM, SINGLE_CANCEL)) return;
        const uint16_t keys = menu_repeat(PAD_DIRECTIONS);
        // Up and down are tested before left and right, so a diagonal press changes sides where
        // the rules allow it.
        if ((keys & PAD_VERTICAL) && rules.side_change) {
            target = rules.first_living ? btl_next_living_forward(0) : 0;
            g_battle_substep2 = SINGLE_PARTY;
        } else if (keys & PAD_RIGHT) {
            target = menu_step_enemy(target, 1);
        } else if (keys & PAD_LEFT) {
            target = menu_step_enemy(target, -1);
        } else {
            return;
        }
        menu_sound(MENU_SOUND_TARGET);
        break;
    }
    case SINGLE_PARTY: {
        if (target_ends(SINGLE_CONFIRM, SINGLE_CANCEL)) return;
        const uint16_t keys = menu_repeat(PAD_DIRECTIONS);
        if ((keys & PAD_VERTICAL) && rules.side_change) {
            target = menu_first_living_enemy();
            g_battle_substep2 = SINGLE_ENEMY;
        } else if (keys & PAD_RIGHT) {
            target = step_member(target, 1, rules.living_members);
        } else if (keys & PAD_LEFT) {
            target = step_member(target, -1, rules.living_members);
        } else {
            return;
        }
        menu_sound(MENU_SOUND_TARGET);
        break;
    }
    default:
        break;
    }
}

enum : uint8_t { GROUP_INIT, GROUP_TOGGLE, GROUP_CONFIRM, GROUP_CANCEL };

void menu_group_target(uint8_t flags) {
    uint8_t& target = menu_action().target_code;
    if (g_battle_substep2 == GROUP_INIT) {
        target = (flags & 0x20) ? TARGET_ENEMIES : TARGET_PARTY;
        g_target_cursor_on = 1;
        menu_reset_repeat();
        g_battle_substep2 = GROUP_TOGGLE;
        return;
    }
    if (g_battle_substep2 != GROUP_TOGGLE || target_ends(GROUP_CONFIRM, GROUP_CANCEL)) return;
    if (menu_repeat(PAD_DIRECTIONS) && (flags & 0x80)) {
        // Any direction flips the target, and a second press flips it back, since the same value
        // is XORed in each time.
        target ^= TARGET_EVERYBODY;
        menu_sound(MENU_SOUND_TARGET);
    }
}

// Bit 0x40 lets the player choose, 0x10 means a group, 0x20 the enemy side. Bit 0x80 allows a side
// change in a choice, but means everybody without one. So 0x70 opens the group choice on the
// enemies, 0x30 takes all enemies at once, and 0 takes the member itself.
void menu_decide_target(uint8_t flags, uint8_t single_step, uint8_t group_step) {
    uint8_t& target = menu_action().target_code;
    g_battle_substep2 = SINGLE_INIT;
    if (flags & 0x40) {
        g_battle_substep = (flags & 0x10) ? group_step : single_step;
        return;
    }
    if (flags & 0x80)
        target = TARGET_EVERYBODY;
    else if (flags & 0x10)
        target = (flags & 0x20) ? TARGET_ENEMIES : TARGET_PARTY;
    else
        target = menu_member_id();
    g_battle_substep = single_step;
    // A fixed target, even a group, goes through the single step's confirm state, so the caller
    // completes the command without reading the pad.
    g_battle_substep2 = SINGLE_CONFIRM;
}

// Flags 0xA0 for an ability start on the enemies, allow a side change and then land on the first
// living member; for an item the change lands on member 0. Fallen members can be reached in both
// cases.
TargetRules menu_rules_from_flags(uint8_t flags, bool items) {
    return TargetRules{(flags & 0x20) != 0, (flags & 0x80) != 0, false, !items};
}
