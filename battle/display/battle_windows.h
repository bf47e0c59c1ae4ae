// Battle window handlers: menu window types 3 to 5, run by the menu window scheduler with the
// window in g_current_window, and the openers of the battle interface's windows.
//
// Slots: 0 centre caption, 1 party status (type 3) or the result windows (type 4), 2 command
// icons, 3 command name box, 4 small caption, 5..12 enemy name panels (filled from 12 down),
// 13..15 party member panels, 20 battle message window, 21 dropped items (type 4).
#pragma once

#include <cstdint>

struct MenuWindow;

void btl_window_party_panel();   // type 3
void btl_window_item_detail();   // type 4
void btl_window_member_rows();   // type 5, the dragon gene menu's windows

// Type-3 states.
enum : uint8_t {
    BTL_WINDOW_PARTY_STATUS = 0,
    BTL_WINDOW_COMMAND_ICONS = 1,
    BTL_WINDOW_COMMAND_NAME = 2,
    BTL_WINDOW_SMALL_CAPTION = 3,
    BTL_WINDOW_ENEMY_PANEL = 4,
    BTL_WINDOW_MEMBER_PANEL = 5,
    BTL_WINDOW_CENTRE_CAPTION = 6,
    BTL_WINDOW_MESSAGES = 7,
};

// Type-specific bytes of the panels.
enum : uint8_t {
    BTL_PANEL_HP_PHASE = 0,
    BTL_PANEL_AP_PHASE = 1,
    BTL_PANEL_COMBATANT = 2,  // enemy combatant id, or party position; captions: the caption slot
    BTL_PANEL_HP_LENGTH = 3,
    BTL_PANEL_AP_LENGTH = 4,
    BTL_PANEL_HP_DRAIN = 5,
    BTL_PANEL_AP_DRAIN = 6,
};
// Type-5 states (the dragon gene menu's windows) and their fields: the frame's size in 8-pixel
// cells; the grid panel's slide direction; the lists' cursor row, top record and record count.
enum : uint8_t {
    GENE_WINDOW_GRID = 0,             // slot 21
    GENE_WINDOW_MODES = 1,            // slot 17
    GENE_WINDOW_HISTORY = 2,          // slot 18
    GENE_WINDOW_REGISTRY = 3,         // slot 19
    GENE_WINDOW_REGISTRY_TARGET = 4,  // slot 19, beside the history
};
enum : uint8_t { GENE_FRAME_WIDTH = 0, GENE_FRAME_HEIGHT = 1, GENE_SLIDE_FROM_LEFT = 2 };
enum : uint8_t { GENE_LIST_ROW = 0, GENE_LIST_TOP = 1, GENE_LIST_COUNT = 2 };
constexpr uint8_t MENU_WINDOW_TYPE_GENES = 5;
constexpr uint8_t BTL_RESULT_HEIGHT = 1;   // type 4
constexpr uint8_t BTL_RESULT_RECORD = 2;   // type 4 state 0
constexpr uint8_t BTL_RESULT_LEVEL = 3;

// Panel words w0..w7: home x and y, shown HP and AP, HP and AP steps, last maximum HP and AP.
// w6 and w7 live in the record's bytes for other window types.
uint16_t btl_window_word(const MenuWindow& w, int n);
void btl_set_window_word(MenuWindow& w, int n, uint16_t value);

void btl_open_party_status_window(uint8_t sub_state);   // slot 1
void btl_open_command_icons_window(uint8_t sub_state);  // slot 2
void btl_open_command_name_window(uint8_t sub_state);   // slot 3
void btl_open_caption_window(uint8_t sub_state);        // slot 4
void btl_open_centre_caption_window();                  // slot 0
// Slot 13 + position, at the member's screen position and its panel offsets.
void btl_open_member_window(uint8_t position);
