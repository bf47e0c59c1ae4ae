// The camp menu's panels: menu windows of type 6. The camp screens open a window by writing its
// fields (active, type 6, state, sub-state, position and the state's bytes) and steer it only by
// changing them; the window slides and draws once per frame in menu_window_type6.
#pragma once

#include <cstdint>

#include "core/ui/menu_windows.h"
#include "menus/window_types.h"  // menu_window_type6

constexpr uint8_t MENU_WINDOW_CAMP = 6;

// Window states of type 6.
enum : uint8_t {
    CW_MEMBER = 0,
    CW_MONEY = 1,
    CW_PLAY_TIME = 2,
    CW_ICONS = 3,
    CW_TITLE = 4,
    CW_STATS = 5,
    CW_EQUIPMENT = 6,
    CW_EXP = 7,
    CW_NEXT = 8,
    CW_TEXT_LINE = 9,
    CW_HIGHLIGHT = 10,
    CW_FORMATION = 11,
    CW_INVENTORY = 12,
    CW_COMMANDS = 13,
    CW_CURSOR = 14,
    CW_CHOICE_BOX = 15,
    CW_COMPARE = 16,
    CW_ABILITIES = 17,
    CW_EQUIP_CHOICE = 18,
    CW_CARDS = 19,
    CW_GENES = 20,
    CW_STATE_COUNT = 21,
};

// The parameter bytes p0..p6 are MenuWindow::bytes, w0 and w1 words 0 and 1.
enum : uint8_t { CW_P0 = 0, CW_P1, CW_P2, CW_P3, CW_P4, CW_P5, CW_P6 };

// The icon of each main-list entry, in cursor order.
constexpr int CAMP_ENTRY_COUNT = 7;
extern const uint8_t k_camp_entry_icons[CAMP_ENTRY_COUNT];

// State 3: the seven entry icons with the cursor's icon grown by the bob counter.
void menu_draw_camp_icons(MenuWindow* w);
// States 15, 19 and 20: the choice box, the character cards and the gene list.
void menu_draw_camp_choice_box(MenuWindow* w);
void menu_draw_attribute_values(MenuWindow* w);
void menu_draw_gene_grid(MenuWindow* w);

// The choice box's labels (game texts): label 0 the box's title, then the rows' labels.
constexpr int CAMP_CHOICE_LABEL_COUNT = 11;
constexpr int CAMP_CHOICE_LABEL_SIZE = 16;
constexpr const char* CAMP_CHOICE_TABLE_FILE = "TABLES\\CAMPCHOI.TBL";
extern uint8_t g_camp_choice_labels[CAMP_CHOICE_LABEL_COUNT][CAMP_CHOICE_LABEL_SIZE + 1];
// Null, or the name of the table file that failed.
const char* menu_load_camp_choice_table();

// The slides shared by the window types of the camp and service screens, on g_current_window.
void menu_slide_window_out_up();
void menu_slide_window_in_top();
void menu_slide_window_in_mid();
void menu_slide_window_out_left_far();
void menu_slide_window_in_left_near();
void menu_slide_window_out_right();
void menu_slide_window_in_right();
