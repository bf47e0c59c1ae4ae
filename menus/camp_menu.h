// The camp menu: the status menu opened on the field. g_subscreen_mode selects the screen
// (0 open, 1 main list, then one screen per main-list entry: entry + 2), g_subscreen_state the
// state within it. Everything shown is a type-6 window in the standing slots below.
#pragma once

#include <cstdint>

#include "core/data/game_state.h"
#include "menus/subscreen_state.h"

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
extern uint8_t g_camp_visit_request;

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

// The entries' own screens, and the rule that allows entry 6.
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
