// The community menu of global event routine 14: twelve pages (the idle strip 0, the building
// tiles 1..8, the job boxes 9..11), a member's job being the page he is on. The current page is
// g_event_routine_param; the menu's states are the shared screen bytes.
#pragma once

#include <cstdint>

constexpr int COMMU_MENU_DAT_FILE = 299;  // "COMMU01.DAT"
constexpr uint8_t COMMU_PAGE_COUNT = 12;
constexpr uint8_t COMMU_MENU_NONE = 255;
constexpr uint16_t COMMU_HELP_NONE = 0xFFFF;

struct CommuPageCursor {
    uint8_t area;    // 0 idle strip, 1 building grid, 2 job column
    uint8_t row;     // the grid's row 0..1; in the job column its box 0..2
    uint8_t column;  // 1..4, kept while the cursor is off the grid
};

struct CommuMenuState {
    CommuPageCursor cursor;
    CommuPageCursor saved;
    uint8_t target;         // a member's new page; the kind cursor while a building is chosen
    int8_t entry;           // member (or on a building page: 0 the building, 1..n its members)
    int8_t variant;
    uint8_t variant2;
    uint8_t variant_menu;   // 255 none
    uint8_t variant2_menu;
    uint8_t yes_no;         // 0 yes, 1 no
    uint16_t saved_help;
    uint8_t saved_step;
    uint8_t frame_counter;  // the cursor frame's pulse
};
extern CommuMenuState g_commu_menu;
extern CommuPageCursor& g_commu_page_cursor;
extern uint16_t g_commu_help_id;

// Menu states.
enum : uint8_t { COMMU_MENU_INIT = 0, COMMU_MENU_PICK_PAGE = 1, COMMU_MENU_PAGE = 2 };
// Steps of a member page and of a building page.
enum : uint8_t {
    COMMU_STEP_PICK_ENTRY = 0,
    COMMU_STEP_PICK_TARGET = 1,
    COMMU_STEP_PICK_KIND = 2,
    COMMU_STEP_PICK_VARIANT = 3,
    COMMU_STEP_PICK_VARIANT2 = 4,
    COMMU_STEP_CONFIRM_BUILD = 5,
};

void mini_commu_menu_routine();
void mini_commu_menu_ask();
void mini_commu_menu_load();
void mini_commu_menu_screen();
void mini_commu_menu_close();
void mini_commu_menu_init();
void mini_commu_menu_pick_page();
void mini_commu_menu_page_dispatch();
void mini_commu_menu_member_dispatch();
void mini_commu_menu_building_dispatch();
void mini_commu_menu_pick_member();
void mini_commu_menu_pick_target();
void mini_commu_menu_pick_building_entry();
void mini_commu_menu_pick_target_b();
void mini_commu_menu_pick_kind();
void mini_commu_menu_pick_variant();
void mini_commu_menu_pick_second_variant();
void mini_commu_menu_confirm_build();
void mini_commu_menu_ask_confirm();
void mini_commu_menu_cancel_target();
// Moves the chosen member to the target page; false (and sound 263) when refused.
bool mini_commu_menu_move_member(uint8_t member);
// The page under a cursor, and one move of a cursor by a pad direction; true when it moved.
uint8_t mini_commu_cursor_page(const CommuPageCursor& c);
bool mini_commu_move_page_cursor(CommuPageCursor& c, uint16_t direction);
uint16_t mini_commu_menu_page_help(uint8_t page);
uint16_t mini_commu_menu_target_help(uint8_t target, uint8_t page);
// Building tiles past the area's open ones refuse every action.
bool mini_commu_tile_open(uint8_t page);

// Drawing (menu_draw.cpp).
void mini_commu_draw_menu();
void mini_commu_draw_page_frame(uint8_t page, bool steady);
void mini_commu_draw_member_panel(uint8_t member, int16_t x, int16_t y, int8_t pulsing_aptitude);
void mini_commu_draw_aptitude_bar(int16_t x, int16_t y, uint8_t aptitude, uint8_t value, uint8_t intensity);
void mini_commu_draw_kind_list(uint8_t slot);
void mini_commu_draw_variant_list(uint8_t slot);
// The cursor frame's intensity this frame (63..255).
uint8_t mini_commu_pulse();
// Where member sprite n of a page stands.
void mini_commu_member_sprite_at(uint8_t page, uint8_t n, int16_t* x, int16_t* y);
// The aptitude that counts at a page (-1 none).
int8_t mini_commu_page_aptitude(uint8_t page);
// The variant menus: choices, the data-file text of the first choice, the help text.
struct CommuVariantMenu {
    uint8_t count;
    uint8_t first_text;
    uint16_t help;
};
extern const CommuVariantMenu g_commu_variant_menus[4];
