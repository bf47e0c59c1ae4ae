// What the command sub-menus share: the pad as they read it, the sounds, the help line, the
// three ways a sub-menu ends, list cursors and the target choice. For the sub-menus' files only.
#pragma once

#include <cstdint>

#include "platform/input.h"

struct MenuWindow;
struct CombatantAction;
struct ListMemory;
struct PartyActor;

// Sounds of the menus.
enum : uint16_t {
    MENU_SOUND_CURSOR = 256,
    MENU_SOUND_TARGET = 257,
    MENU_SOUND_OPEN = 258,
    MENU_SOUND_ACCEPT = 259,
    MENU_SOUND_DONE = 260,
    MENU_SOUND_CANCEL = 262,
    MENU_SOUND_REFUSED = 263,
};

// Pad directions (platform/input.h) and buttons the menus read together.
enum : uint16_t {
    PAD_VERTICAL = 0x5000,
    PAD_DIRECTIONS = 0xF000,
    PAD_PAGE_UP = 0x0004,
    PAD_PAGE_DOWN = 0x0008,
    PAD_LIST_KEYS = 0xF00C,
    PAD_EXTRA = 0x0010,  // unequip; register a history record
};

// The newly pressed buttons, and cancel and confirm among them.
uint16_t menu_pressed();
bool menu_cancel();
bool menu_confirm();
// The buttons of `mask` that act this frame with key repeat (12 frames, then every 3).
uint16_t menu_repeat(uint16_t mask);
// Entering a target choice: a key still held does not carry over.
void menu_reset_repeat();
void menu_sound(uint16_t id);

MenuWindow& menu_window(int slot);
// Opens a window record in place (the command menus reopen windows that are still open).
void menu_open_window(int slot, uint8_t type, uint8_t state, uint8_t sub_state);
void menu_close_window(int slot);

// The choosing member.
PartyActor& menu_member();
CombatantAction& menu_action();
uint8_t menu_member_id();

// The help line: the newest entry of the battle message ring.
void menu_help_open();
// A list's step 0, part 0: the help line queued, then part 1 opens the list.
void menu_help_open_step();
void menu_help_text(const uint8_t* text);
void menu_help_system_text(uint16_t id);
void menu_help_close();

// The ends of a sub-menu. Complete: the action kind is stored and the next member chooses.
void menu_complete(uint8_t kind, bool help_open);
// Cancel of a target choice: back into the list of command `step` at the remembered position.
void menu_back_to_list(uint8_t step);
// Waits for the list window (slot 16) to slide out, then the same member chooses again.
void menu_wait_list_then_member();

// The pointing hand (slot 19) at (x, y); off.
void menu_cursor_at(int16_t x, int16_t y);
void menu_cursor_off();

// One list's cursor over `rows` entries, seven shown from `top`: up and down one row (the
// window's smooth-scroll word set when the cursor leaves the shown rows), page up and down by
// seven (the top row at most `max_top`). Answers whether the cursor moved.
bool menu_list_cursor(uint16_t keys, uint8_t& cursor, int& top, uint16_t& scroll, int rows, int max_top);
// Left and right turn a list's page (its kind or category, 0..3) with sound 257; answers the
// window's slide mark (0x32 left, 0x31 right), 0 when neither was pressed.
uint8_t menu_turn_page(uint16_t keys, uint8_t& page);
// A remembered position that a damaged save left out of range: the page and cursor start from 0
// and the top row shows the cursor.
ListMemory menu_list_memory_in_range(ListMemory m, int pages, int rows, int max_top);

// The target choice shared by attack, abilities, items and the equipped item's use, by the
// command's rules.
struct TargetRules {
    bool start_enemy;     // a single target starts on the enemy side
    bool side_change;     // up and down change sides
    bool living_members;  // the party cursor moves over living members only (attack)
    bool first_living;    // a side change to the party starts at the first living member
};
// Single choice, by g_battle_substep2: 0 init, 1 enemy side, 2 party side; cancel and confirm
// move g_battle_substep2 to 4 and 3, which the caller runs.
void menu_single_target(const TargetRules& rules);
// Group choice: 0 init, 1 toggle; confirm and cancel move g_battle_substep2 to 2 and 3.
void menu_group_target(uint8_t flags);
// The decision from the targeting flags: the step of the single or the group choice, or the
// single choice's step with its confirm state for a target chosen without the player.
void menu_decide_target(uint8_t flags, uint8_t single_step, uint8_t group_step);
// Single choice rules of abilities and items from their targeting flags.
TargetRules menu_rules_from_flags(uint8_t flags, bool items);

// The first living enemy from id 3; 255 when none.
uint8_t menu_first_living_enemy();
// The enemy cursor moved right (+1) or left (-1) over the living enemies, wrapping in ids 3..10.
uint8_t menu_step_enemy(uint8_t target, int step);
