// The battle screen's painters: window frames, the party status panel, the command icons and
// name box, the enemy and member panels, gauges, digits, labels, lines and overlays. They keep no
// state; each writes its packets at the packet cursor and commits them to layer 1, a draw-mode
// packet for its texture page first. Positions are those of the 320 x 240 screen.
#pragma once

#include <cstddef>
#include <cstdint>

// Attributes of numbers and names.
enum : uint8_t {
    BTL_ATTR_NORMAL = 0,
    BTL_ATTR_OUT = 2,      // out of action, or empty
    BTL_ATTR_WARNING = 4,
};

// Status-word bits the painters colour by.
enum : uint16_t {
    BTL_STATUS_OUT = 0x4000,
    BTL_STATUS_CRITICAL = 0x2000,
    BTL_STATUS_CONDITIONS = 0x0BFC,
};

constexpr int BTL_FRAME_SIZE_COUNT = 17;
constexpr int BTL_FRAME_PIECE_COUNT = 18;
constexpr uint8_t BTL_SIZE_GAUGE_BACK = 9;
constexpr uint8_t BTL_SIZE_SCREEN = 11;   // 321 x 241

// The command names of the name box (game text, at most 8 characters), from a table file.
constexpr int COMMAND_NAME_COUNT = 7;
constexpr int COMMAND_NAME_SIZE = 16;
constexpr const char* COMMAND_NAME_TABLE_FILE = "TABLES\\BTLCMDS.TBL";
extern uint8_t g_command_names[COMMAND_NAME_COUNT][COMMAND_NAME_SIZE + 1];
// The display's tables (the command names and the fixed caption texts): null when loaded, else
// the file name.
const char* btl_load_display_tables();

// Command icon positions from the icon window's origin (icon centre at + 8).
extern const int8_t k_command_icon_pos[7][2];

void btl_draw_window_frame_wide(int16_t x, int16_t y);    // 277 wide
void btl_draw_window_frame_narrow(int16_t x, int16_t y);  // 69 wide
void btl_draw_window_frame_medium(int16_t x, int16_t y);  // 101 wide
void btl_draw_caption_box(uint8_t command);
void btl_draw_party_status(int16_t x, int16_t y);
void btl_draw_command_icons(int16_t x, int16_t y);
void btl_draw_big_command_icon(uint8_t icon, int16_t x, int16_t y, int16_t w, int16_t h, uint8_t shade);
void btl_draw_enemy_name_panel(int16_t x, int16_t y, uint8_t enemy_id);
void btl_draw_enemy_name_panel_checked(int16_t x, int16_t y, uint8_t enemy_id);
void btl_draw_member_panel(int16_t x, int16_t y, uint8_t member);
void btl_draw_frame_piece(int16_t x, int16_t y, uint8_t piece, uint8_t semi);
void btl_draw_frame_background(int16_t x, int16_t y, uint8_t size, uint8_t semi);
// Semi-transparent, the rectangle is added to the screen behind it (blend mode 1).
void btl_draw_rect(int16_t x, int16_t y, uint8_t size, uint16_t colour15, uint8_t semi);
// style 0 the party's HP gauge, 1 an enemy's.
void btl_draw_gauge(int16_t x, int16_t y, int16_t length, int16_t drain, uint8_t style);
void btl_draw_label(int16_t x, int16_t y, uint8_t n);
// "%4d" in 6 x 5 digits 5 pixels apart; 0xFFFF prints the placeholder.
void btl_draw_number(int16_t x, int16_t y, uint8_t attribute, int32_t value);
// "%3d" in 8 x 8 digits 8 pixels apart.
void btl_draw_number_large(int16_t x, int16_t y, uint8_t attribute, int32_t value);
void btl_draw_wide_label(int16_t x, int16_t y, uint8_t attribute, uint8_t n);
void btl_draw_dim_screen();
// colour: r | g << 8 | b << 16.
void btl_draw_dim_rect(int16_t x, int16_t y, uint8_t size, uint32_t colour);
void btl_draw_line(int16_t x0, int16_t y0, int16_t x1, int16_t y1, uint8_t r, uint8_t g, uint8_t b);
void btl_draw_line_translucent(int16_t x0, int16_t y0, int16_t x1, int16_t y1, uint8_t r, uint8_t g, uint8_t b);
void btl_draw_flat_line(int16_t x0, int16_t y0, int16_t x1, int16_t y1, uint8_t r, uint8_t g, uint8_t b);
// True when this enemy's panel carries the name: of several enemies of one kind only the highest
// panel does.
bool btl_enemy_name_shown(uint8_t enemy_slot);

// The command menu's help view: with `all`, the seven command icons at their positions, each
// with its name box; else the icon cross, the cursor command's name box and the party status.
void btl_draw_command_help(bool all);

// The result windows' frame: a window-colour rectangle of width x height at (x, y + 2) between
// the wide frame's pieces, and its four lines.
void btl_draw_results_frame(int16_t x, int16_t y, int16_t width, int16_t height);

// The game-over screen's pictures as the defeat data file leaves them in video memory: three
// picture sprites, then the title (from a table file).
struct GameOverSprite {
    int16_t x, y;             // screen position
    uint16_t texture_page;    // texture-page word
    uint16_t clut;            // colour-table word
    uint8_t u, v;
    uint16_t w, h;            // 1..256
};
static_assert(sizeof(GameOverSprite) == 14);
static_assert(offsetof(GameOverSprite, u) == 8);
static_assert(offsetof(GameOverSprite, w) == 10);
constexpr int GAME_OVER_PICTURE_SPRITES = 3;
constexpr int GAME_OVER_TITLE_SPRITE = 3;
constexpr int GAME_OVER_SPRITE_COUNT = 4;
constexpr const char* GAME_OVER_TABLE_FILE = "TABLES\\GAMEOVER.TBL";
extern GameOverSprite g_game_over_sprites[GAME_OVER_SPRITE_COUNT];
