// Panel painters: ready-made panels drawn for one frame at a given position.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/ui/window_toolkit.h"

struct SaveSlotSummary;

// A save-slot panel for slot `slot`; `summary` null draws the empty slot.
void sys_draw_save_slot_panel(uint8_t slot, int16_t x, int16_t y, const SaveSlotSummary* summary);
// The panel of a slot whose file the load refuses: the slot number and "DAMAGED", nothing of the
// file's bytes.
void sys_draw_damaged_save_slot_panel(uint8_t slot, int16_t x, int16_t y);
// An outline with a cut corner; `channels` bits 2, 1, 0 give red, green, blue.
void sys_draw_selection_highlight(int16_t x, int16_t y, int16_t w, int16_t h, uint8_t blink,
                                  uint8_t channels);

struct MenuWindow;

// The box of sys_draw_window_box in its semi-transparent form with a raised border inside.
void sys_draw_menu_frame(int16_t x, int16_t y, int16_t w, int16_t h, uint8_t colour);
// Row `row` of the button rows table with the cursor on button `cursor`.
void sys_draw_button_row(int16_t x, int16_t y, uint8_t row, uint8_t cursor);
// The equipment choice list of a window: p1 slot 0..5, p2 first visible row, p3 cursor row,
// p4 party position, w0 scroll state. Writes the category into p0 and the id under the cursor
// into p5.
void sys_draw_equip_choice_window(MenuWindow* window);
// The inventory entries of slot 0..5's category that record `record` may wear (armour: of the
// slot's icon kind, slot + 1), ids and counts in inventory order, zero past them; answers how many.
int sys_gather_equip_candidates(uint8_t slot, uint8_t record, uint8_t ids_out[128], uint8_t counts_out[128]);
// The inventory list of a window: p0 check kind, p1 all greyed, p2 category 0..4, p3 first
// visible row, p4 cursor row, p5 mark (255 none), w0 flash, w1 scroll state.
void sys_draw_inventory_window(MenuWindow* window);
// The ability list of kind p3 of party position p2: p0 the context of sys_ability_usable, p1
// flash, p4 cursor row, p5 mark (255 none).
void sys_draw_ability_window(MenuWindow* window);
// Formation 0..9 with its one to three member marks, turned by `angle` (4096 a turn);
// `highlight` bit n pulses member n's mark.
void sys_draw_party_formation_panel(int16_t x, int16_t y, uint8_t formation, uint8_t highlight, int16_t angle);
// The full-screen menu background of setting 0..3.
void sys_draw_menu_background(uint8_t setting);
// Stats of `record` now and with the six equipment ids; `no_preview` leaves out the new values.
void sys_draw_equip_compare_panel(uint8_t record, int16_t x, int16_t y, const uint8_t* ids,
                                  uint8_t no_preview, MenuWindow* window);

// The program's panel texts and tables (game texts are data).
constexpr int PANEL_TEXT_SIZE = 16;
constexpr int PANEL_LABEL_COUNT = 8;   // stats 1, 2, 4, 3; conditions 0x80, 0x20; currency; empty slot
constexpr int BUTTON_LABEL_COUNT = 22;
constexpr int BUTTON_ROW_COUNT = 9;
constexpr int FACE_PICTURE_COUNT = 12;
constexpr const char* PANEL_LABEL_TABLE_FILE = "TABLES\\PANELLBL.TBL";
constexpr const char* BUTTON_LABEL_TABLE_FILE = "TABLES\\BUTTONS.TBL";
constexpr const char* BUTTON_ROW_TABLE_FILE = "TABLES\\BTNROWS.TBL";
constexpr const char* FACE_TABLE_FILE = "TABLES\\FACES.TBL";

enum : uint8_t {
    PANEL_LABEL_STAT_1 = 0,
    PANEL_LABEL_STAT_2 = 1,
    PANEL_LABEL_STAT_4 = 2,
    PANEL_LABEL_STAT_3 = 3,
    PANEL_LABEL_CONDITION_80 = 4,
    PANEL_LABEL_CONDITION_20 = 5,
    PANEL_LABEL_CURRENCY = 6,
    PANEL_LABEL_EMPTY_SLOT = 7,
};

// Where a face picture lies: a 40 x 48 sprite at (u, v), colour table (clut_x, 480 + row).
struct FacePicture {
    uint8_t u;
    uint8_t v;
    uint16_t clut_x;
    uint16_t clut_row;
};
static_assert(sizeof(FacePicture) == 6);

// A row of the button rows table: count 1..4, then the label numbers.
struct ButtonRow {
    uint8_t count;
    uint8_t labels[4];
};
static_assert(sizeof(ButtonRow) == 5);

// A formation: its name and the spots of its members, from the panel's centre.
struct FormationRecord {
    uint8_t name[16];   // game text
    int16_t spots[3][2];
};
static_assert(sizeof(FormationRecord) == 28);
static_assert(offsetof(FormationRecord, spots) == 16);

// A menu background setting: its cells, taken in turn down each column.
struct MenuBackgroundCell {
    uint8_t u, v, w, h;
};
constexpr int MENU_BACKGROUND_CELLS = 15;
struct MenuBackgroundSetting {
    uint8_t count;       // 1..15
    uint8_t unused[3];
    MenuBackgroundCell cells[MENU_BACKGROUND_CELLS];
};
static_assert(sizeof(MenuBackgroundSetting) == 64);

// A frame layout of the list painters, ended by glyph 255.
constexpr int PANEL_FRAME_LAYOUT_SIZE = 64;
struct PanelFrameLayout {
    FrameLayoutEntry entries[PANEL_FRAME_LAYOUT_SIZE];
};
static_assert(sizeof(PanelFrameLayout) == 3 * PANEL_FRAME_LAYOUT_SIZE);

enum : uint8_t {
    PANEL_FRAME_INVENTORY_LEFT = 0,   // two: flash bit 1 clear, set
    PANEL_FRAME_INVENTORY_RIGHT = 2,  // two: flash bit 0 clear, set
    PANEL_FRAME_ABILITY_LEFT = 4,
    PANEL_FRAME_ABILITY_RIGHT = 6,
    PANEL_FRAME_ABILITY_EDGES = 8,    // the rest of the ability window's frame
    PANEL_FRAME_COUNT = 9,
};

// The list painters' titles: inventory categories 0..4, then ability list kinds 0..3.
constexpr int PANEL_TITLE_ABILITY = 5;
constexpr int PANEL_TITLE_COUNT = 9;
constexpr int FORMATION_COUNT = 10;
constexpr int MENU_BACKGROUND_COUNT = 4;
constexpr const char* PANEL_TITLE_TABLE_FILE = "TABLES\\PANELTTL.TBL";
constexpr const char* PANEL_FRAME_TABLE_FILE = "TABLES\\PANELFRM.TBL";
constexpr const char* FORMATION_TABLE_FILE = "TABLES\\FORMATN.TBL";
constexpr const char* MENU_BACKGROUND_TABLE_FILE = "TABLES\\MENUBG.TBL";

extern uint8_t g_panel_titles[PANEL_TITLE_COUNT][PANEL_TEXT_SIZE + 1];
// Frame layout n of the table; an empty layout while the table is not loaded.
const FrameLayoutEntry* sys_panel_frame(int n);
extern PanelFrameLayout g_panel_frames[PANEL_FRAME_COUNT];
extern FormationRecord g_formations[FORMATION_COUNT];
extern MenuBackgroundSetting g_menu_backgrounds[MENU_BACKGROUND_COUNT];

extern uint8_t g_panel_labels[PANEL_LABEL_COUNT][PANEL_TEXT_SIZE + 1];
extern uint8_t g_button_labels[BUTTON_LABEL_COUNT][PANEL_TEXT_SIZE + 1];
extern ButtonRow g_button_rows[BUTTON_ROW_COUNT];
extern FacePicture g_face_pictures[FACE_PICTURE_COUNT];
// The texts of the label, button and title tables as a screen draws them: an empty one is named on
// standard error once. A number past its table answers the empty text.
const uint8_t* sys_panel_label(int n);
const uint8_t* sys_button_label(int n);
const uint8_t* sys_panel_title(int n);
// Reads the four panel tables; null, or the name of the file that failed.
const char* sys_load_panel_tables();

void sys_draw_character_panel(int16_t x, int16_t y, uint8_t record, bool greyed);
void sys_draw_stats_panel(int16_t x, int16_t y, uint8_t record);
void sys_draw_equipment_panel(int16_t x, int16_t y, uint8_t record);
// `next` 0 shows the experience points, else the total needed for the next level.
void sys_draw_experience_panel(int16_t x, int16_t y, uint8_t record, uint8_t next);
// Tint 0 normal, 1 dark grey, 2 blue.
void sys_draw_face_picture(int16_t x, int16_t y, uint8_t picture, uint8_t tint);
void sys_draw_character_face(int16_t x, int16_t y, uint8_t character_id, uint8_t tint);
void sys_draw_small_icon(int16_t x, int16_t y, uint8_t icon, bool dim);
void sys_draw_cell_sprite8(int16_t x, int16_t y, uint8_t column, uint8_t row, uint16_t clut, uint8_t shade);
void sys_draw_exp_gauge(int16_t x, int16_t y, uint8_t record, uint8_t level, uint32_t experience);
void sys_draw_money_panel(int16_t x, int16_t y, uint8_t unused, uint32_t amount);
void sys_draw_play_time_panel(int16_t x, int16_t y);
// One frame of the yes/no prompt on g_subscreen_choice; true once it is answered.
bool sys_run_confirm_choice();
void sys_draw_titled_frame(int16_t x, int16_t y, uint8_t columns, uint8_t rows);
void sys_draw_glyph_frame(int16_t x, int16_t y, uint8_t columns, uint8_t rows);
// One party member's look at a shop item: icon kind 1 weapon, 2..4 armour, 5, 10, 11 accessory.
void sys_draw_equip_candidate_panel(int16_t x, int16_t y, uint8_t record, uint8_t icon_kind, uint8_t id);
