// The battle command menus' list windows: menu windows of type 8. The battle's command code opens
// a window by writing its record (type 8, a state, the position and the state's fields below) and
// moves its cursors; the window slides and draws once per frame in menu_window_type8 and writes
// back only the entry under its cursor.
//
// The member a window speaks about is a battle-group position (g_battle_members).
#pragma once

#include <cstdint>

#include "core/ui/menu_windows.h"
#include "core/ui/window_toolkit.h"
#include "menus/window_types.h"  // menu_window_type8

constexpr uint8_t MENU_WINDOW_BATTLE_LIST = 8;

// Window states of type 8.
enum : uint8_t {
    BL_CURSOR = 0,
    BL_ITEMS = 1,
    BL_ABILITIES = 2,
    BL_EQUIPMENT = 3,
    BL_CANDIDATES = 4,
    BL_YES_NO = 5,
    BL_STATE_COUNT = 6,
};

// The parameter bytes p0..p6 are MenuWindow::bytes; w0, w1 and e0 are word[0..2].
enum : uint8_t { BL_P0 = 0, BL_P1, BL_P2, BL_P3, BL_P4, BL_P5, BL_P6 };
enum : uint8_t { BL_W0 = 0, BL_W1 = 1, BL_E0 = 2 };

// State 3's flags (p5).
enum : uint8_t {
    BL_EQUIP_NO_PREVIEW = 0x01,
    BL_EQUIP_BATTLE_USE = 0x02,  // only battle-usable worn items bright; w0 the one under the cursor
};

constexpr int BL_LIST_ROWS = 7;
constexpr int16_t BL_LIST_SHORTER = 24;  // the 153 x 130 box against the camp's 153 x 154
constexpr int BL_WORK_SIZE = 128;

// State 4's work lists: the candidates for the slot, zero past them, refilled every frame.
extern uint8_t g_battle_list_work_ids[BL_WORK_SIZE];
extern uint8_t g_battle_list_work_counts[BL_WORK_SIZE];

// The painters of the states, on g_current_window.
void menu_draw_item_list(MenuWindow* w);
void menu_draw_ability_list(MenuWindow* w);
void menu_draw_character_detail(MenuWindow* w);
void menu_draw_item_list2(MenuWindow* w);
void menu_draw_yes_no_box(MenuWindow* w);

// The lists' own texts (game text): the dragon forms' list title with its two ornament pieces
// (frame-glyph set 1, in 8-pixel cells of the window), and the yes/no box's labels.
constexpr int BATTLE_LIST_TEXT_SIZE = 16;
struct BattleListTable {
    uint8_t dragon_title[BATTLE_LIST_TEXT_SIZE];
    FrameLayoutEntry ornaments[2];
    uint8_t yes_label[BATTLE_LIST_TEXT_SIZE];
    uint8_t no_label[BATTLE_LIST_TEXT_SIZE];
};
static_assert(sizeof(BattleListTable) == 54);
constexpr const char* BATTLE_LIST_TABLE_FILE = "TABLES\\BTLLIST.TBL";
extern BattleListTable g_battle_list_table;
// Null, or the name of the table file that failed (an ornament piece that is the layout end
// mark is refused).
const char* menu_load_battle_list_table();
