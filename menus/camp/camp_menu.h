// The camp menu: the status menu opened on the field. g_subscreen_mode selects the screen
// (0 open, 1 main list, then one screen per main-list entry: entry + 2), g_subscreen_state the
// state within it. Everything shown is a type-6 window in the standing slots below.
#pragma once

#include <cstdint>

#include "core/data/game_state.h"
#include "core/data/mode_state.h"
#include "menus/menu_helpers.h"  // menu_timer_done, menu_wrap
#include "menus/subscreen_state.h"

struct MenuWindow;

enum : uint8_t {
    CAMP_SCREEN_OPEN = 0,
    CAMP_SCREEN_MAIN = 1,
    CAMP_SCREEN_ITEMS = 2,
    CAMP_SCREEN_ABILITIES = 3,
    CAMP_SCREEN_EQUIPMENT = 4,
    CAMP_SCREEN_FORMATION = 5,
    CAMP_SCREEN_STATUS = 6,
    CAMP_SCREEN_SETTINGS = 7,
    CAMP_SCREEN_VISIT = 8,
    CAMP_SCREEN_COUNT = 9,
};

// Main-list states.
enum : uint8_t { CAMP_MAIN_LIST = 0, CAMP_MAIN_OPEN_DELAY = 1, CAMP_MAIN_IDLE = 2 };

// Standing window slots.
enum : uint8_t {
    CAMP_SLOT_MEMBERS = 4,  // 4..6, one per field-party position
    CAMP_SLOT_MONEY = 7,
    CAMP_SLOT_PLAY_TIME = 8,
    CAMP_SLOT_ICONS = 9,
    CAMP_SLOT_TITLE = 10,
    CAMP_SLOT_TEXT = 11,
    CAMP_SLOT_PANELS = 12,  // 12..18, per screen
    CAMP_SLOT_HIGHLIGHT = 19,
    CAMP_SLOT_HIGHLIGHT_2 = 20,
    CAMP_SLOT_CURSOR = 21,
};

constexpr uint8_t CAMP_NO_MEMBER = 255;

// Rows and first visible rows the camp screens remember for one stay in the menu.
struct CampMenuMemory {
    uint8_t item_row[5];
    uint8_t item_first[5];
    uint8_t equipment_row[3][6];
    uint8_t equipment_first[3][6];
    uint8_t ability_row[3][4];
    uint8_t ability_first[3][4];
    uint8_t gene_row;
    uint8_t gene_first;
};

extern uint8_t g_camp_party_snapshot[6];  // field party 0..2, battle group 3..5; 255 empty
extern CampMenuMemory g_camp_menu_memory;
extern uint8_t g_camp_ability_member;

// The three bytes per battle-group position that the battle ability menu restores.
inline ListMemory (&g_battle_menu_memory)[3] = g_ability_list_memory;

using CampScreenFn = void (*)();
extern const CampScreenFn g_camp_screens[CAMP_SCREEN_COUNT];

// One frame of the camp menu (game mode 3).
void menu_run_camp_menu();
void menu_camp_open();
void menu_camp_set_up_windows();
void menu_camp_main_list();
void menu_camp_open_delay();
// Once, when the menu is left from the main list.
void menu_camp_note_party_change();

void menu_run_camp_status();  // mode 6, entry 4
void menu_camp_status_set_up();
void menu_camp_status_detail_open();
void menu_camp_status_detail_close();

// The entries' own screens (menus/camp_screens.h), and the rule that allows entry 6, which the
// main list evaluates every frame with the leader as g_current_object.
void menu_run_camp_items();
void menu_run_camp_abilities();
void menu_run_camp_equipment();
void menu_run_camp_formation();
void menu_run_camp_settings();
void menu_run_camp_visit();
bool menu_camp_visit_allowed();

// What a screen does when it has closed: the member panels go home (4 from the left column, 3
// from the right), slots 7..10 slide back in, its panels 12..18 close, back to the main list.
void menu_camp_return_to_main(uint8_t member_sub_state);

// ---------------------------------------------------------------------------------------------
// What the camp screens share.

MenuWindow& menu_camp_window(int slot);
// Opens a type-6 window in `slot` with its bytes cleared (the slot keeps its layer).
MenuWindow& menu_open_camp_window(uint8_t slot, uint8_t state, int x, int y, uint8_t sub_state);
void menu_camp_close_window(int slot);
void menu_camp_background();
// The sub-state of every open member panel, and of slots 7..10.
void menu_camp_set_member_panels(uint8_t sub_state);
void menu_camp_set_top_windows(uint8_t sub_state);
// The text line's (slot 11) text id.
void menu_camp_text(uint16_t text);
// The pointing cursor (slot 21) open at (x, y).
void menu_camp_point(int x, int y);
// A highlight frame (slot 19 or 20) open at (x, y) with frame size `size`.
void menu_camp_highlight(int slot, int x, int y, uint8_t size, bool blink);
// Field-party members, 1..3 (a selection wraps over at least one).
int menu_camp_member_count();
// The record of a field-party position (record 0 for an empty place).
CharacterRecord& menu_camp_member_record(uint8_t position);

// A screen has opened its windows: sound 258, the opening delay, state 1.
void menu_camp_screen_opened();
// State 1 of the list screens: the opening delay, then state 2.
void menu_camp_screen_delay();
// The command row in `slot` while choosing: no button marked, the pointer under button
// `*choice` once the row stands still, left and right move it with wrap over `count` (257).
void menu_camp_command_row(int slot, uint8_t* choice, int count);
// A yes/no question on the text line: the pointer over g_subscreen_choice's label, left and
// right toggle it (257). Answers 1 for yes confirmed, -1 for no confirmed or cancel (262
// played), 0 while unanswered.
int menu_camp_yes_no();
// The choice box in `slot` choosing among `count` rows: the pointer on its cursor row, up and
// down move it with wrap (256). Answers the row.
uint8_t menu_camp_choice_box(int slot, int count);
// Cancel while arranging a list by hand (its window in `list_slot`, cursor row in p4 and pick
// in p5; the rules' choice box in `box_slot`): 262, then a pick is dropped, or without one the
// list loses its cursor and sub-state 1 chooses a rule again. True when cancel was pressed.
bool menu_camp_arrange_cancel(int list_slot, int box_slot);
