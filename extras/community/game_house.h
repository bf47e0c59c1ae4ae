// Routine 23, the community's game house: its work record, the drawing pieces its games share and
// the four programs the routine parameter picks (the card game, the code game, the headline sheet
// and the naming office).
#pragma once

#include <cstddef>
#include <cstdint>

constexpr int COMMU_GAME_PLAY_BYTES = 53;

struct CommuGameWork {
    int32_t amount;         // the card game's stake, then its pot
    int8_t count;           // digit cursor, cards dealt, guesses made
    int8_t selection;       // hint mask after the deal, then the button
    int8_t reveal_index;    // the card being turned
    uint8_t miss;
    uint8_t kept_music;     // what played when the game started
    uint8_t unused_9;
    uint16_t help_text_id;
    uint8_t letter_cursor;
    uint8_t timer;          // frames of the slides and waits
    uint8_t entry_done;
    uint8_t play[COMMU_GAME_PLAY_BYTES];  // each program's own layout
};
static_assert(offsetof(CommuGameWork, count) == 4);
static_assert(offsetof(CommuGameWork, kept_music) == 8);
static_assert(offsetof(CommuGameWork, help_text_id) == 10);
static_assert(offsetof(CommuGameWork, timer) == 13);
static_assert(offsetof(CommuGameWork, play) == 15);
static_assert(sizeof(CommuGameWork) == 68);
extern CommuGameWork g_commu_game_work;

// The card game's layout of the play area: nine cards (values 1..9, 255 none) and a byte reset
// with them, then the eight guesses (0 higher, 1 lower) and two bytes cleared with them.
constexpr int CARD_COUNT = 9, CARD_GUESSES = 8;
constexpr uint8_t CARD_NONE = 255;
inline uint8_t* mini_card_values() { return g_commu_game_work.play; }
inline uint8_t* mini_card_guesses() { return g_commu_game_work.play + CARD_COUNT + 1; }

void mini_commu_game_routine();
// The programs; each ends by moving the routine to its next state.
void mini_card_game();
void mini_code_game();
void mini_headline_sheet();
void mini_naming_office();

// Shared drawing, all on layer 1.
void mini_game_draw_card(int16_t x, int16_t y, uint8_t value);
void mini_game_draw_piece(int16_t x, int16_t y, int piece);
void mini_game_draw_panel_frame(int16_t x, int16_t y);
void mini_game_draw_money_panel(int16_t x, int16_t y);
void mini_game_draw_stake_panel(int16_t x, int16_t y, int mode);
void mini_game_draw_button(int16_t x, int16_t y, int label, int look);
void mini_card_draw_buttons(int16_t x, int16_t y, int mode);
void mini_card_draw_row(int n, int face_up, int guesses);
void mini_card_draw_marker(int16_t x, int16_t y);
// The markers' green, pulsing 63..255 with the frame counter, and a marker: a flat triangle with
// its tip at (x, y), `half` pixels high and half as wide.
uint8_t mini_game_pulse();
void mini_game_draw_marker(int16_t x, int16_t y, int half, uint8_t green);
void mini_card_draw_digit_cursor(int16_t x, int16_t y);
void mini_card_shuffle_values();
// rand & 15, drawn again while 0 or above n.
int mini_random_upto(int n);
// The stake panel's amount as drawn: zero-padded while the digit being edited would not show.
struct CardAmountText {
    char text[12];
    int16_t dx;
};
CardAmountText mini_card_amount_text(int32_t amount, int mode);

// The program's texts in glyph code (TABLES\GAMETXT.TBL): the card game's button labels
// (higher, lower, done) and its panel titles (money, stake); the default names of characters
// 0..6; the name entry's character table, two pages of five rows of up to eight characters, and
// the labels of its three commands (delete, done, back).
constexpr const char* GAME_TEXT_TABLE_FILE = "TABLES\\GAMETXT.TBL";
constexpr int GAME_TEXT_SIZE = 16;
constexpr int NAME_ENTRY_PAGES = 2, NAME_ENTRY_ROWS = 5, NAME_ENTRY_COLUMNS = 8;
enum : int {
    GAME_TEXT_HIGHER = 0,
    GAME_TEXT_LOWER,
    GAME_TEXT_DONE,
    GAME_TEXT_MONEY_TITLE,
    GAME_TEXT_STAKE_TITLE,
    GAME_TEXT_DEFAULT_NAMES,
    GAME_TEXT_ENTRY_TABLE = GAME_TEXT_DEFAULT_NAMES + 7,
    GAME_TEXT_ENTRY_DELETE = GAME_TEXT_ENTRY_TABLE + NAME_ENTRY_PAGES * NAME_ENTRY_ROWS,
    GAME_TEXT_ENTRY_FINISH,
    GAME_TEXT_ENTRY_BACK,
    GAME_TEXT_COUNT,
};
extern uint8_t g_game_texts[GAME_TEXT_COUNT][GAME_TEXT_SIZE + 1];
const char* mini_load_game_text_table();

// The card game's closing steps, which the code game shares: the music faded once the last
// message closes, the kept music back, the routine's next state.
void mini_card_outro();

// The code game's layout of the play area: the code (three different digits 1..9), then eight
// try rows of the three digits guessed, the hits and the blows.
constexpr int CODE_TRIES = 8, CODE_ROW_BYTES = 5;
uint8_t* mini_code_digits();
uint8_t* mini_code_row(int r);
struct CodeScore {
    uint8_t hits, blows;
};
CodeScore mini_code_score(const uint8_t* code, const uint8_t* guess);
struct CodePrize {
    uint8_t id, category;
};
CodePrize mini_code_prize(int tries, int tier);
void mini_code_draw_board(int16_t x, int16_t y, int reveal);
void mini_code_draw_board_frame(int16_t x, int16_t y);
void mini_code_draw_guess_cards(int16_t x, int16_t y, int row, bool raise);
void mini_code_draw_code_cards(int16_t x, int16_t y, int face);

// The headline sheet's layout of the play area: the words placed on the sheet by category (their
// numbers within it, in the order placed), how many of each, and the title's two words (numbers
// in the text table less 256; B 255 for none).
constexpr int HEADLINE_TEMPLATES = 8, HEADLINE_SLOTS = 9, HEADLINE_CATEGORIES = 4, HEADLINE_USED_MAX = 10;
struct HeadlinePlay {
    uint8_t used[HEADLINE_CATEGORIES][HEADLINE_USED_MAX];
    uint8_t used_count[HEADLINE_CATEGORIES];
    uint8_t word_a, word_b;
};
static_assert(sizeof(HeadlinePlay) <= COMMU_GAME_PLAY_BYTES);
HeadlinePlay* mini_headline_play();
// rand & 127, stepped down by rand & 15 (wrapping at a byte) while it is n or more.
int mini_random_below(int n);
// The title line: its marks, one or two words, a space and the talked member's name.
constexpr int HEADLINE_TITLE_BYTES = 2 * 31 + 4 + 5 + 1;
void mini_headline_title(uint8_t* out);
void mini_headline_draw_texts();

// The naming office's layout of the play area: the edit name (32 bytes of game text) and, in the
// last three bytes, the name entry's page and cursor (column, row).
constexpr int NAME_EDIT_BYTES = 32;
constexpr int MEMBER_NAME_LIMIT = 5, CHARACTER_NAME_LIMIT = 8;
uint8_t* mini_naming_edit_name();
uint8_t mini_commu_active_member(int k);
uint8_t mini_naming_count_characters();
uint8_t mini_naming_character_at(int k);
// Two random name parts into the edit name (31 bytes at most, whole characters); answers its
// length with the terminator.
int mini_naming_random_name();
void mini_naming_apply_member_name();
void mini_naming_apply_character_name();
// The character grid's move for the pad keys on n present characters in two columns.
int mini_naming_grid_move(int index, int n, uint16_t keys);

// The name entry: its title and table drawn at (x, y); the input step edits the edit name within
// `limit` bytes and, once the player confirms a name or backs out, sets entry done (1 or 0) and
// moves the sub-step to 2. Answers 1 on the frame a name is confirmed.
void mini_name_entry_reset();
void mini_name_entry_draw_title(uint8_t page, int16_t x, int16_t y);
void mini_name_entry_draw_table(uint8_t page, int16_t x, int16_t y, uint8_t column, uint8_t row);
uint8_t mini_name_entry_input(int limit);

void mini_naming_draw_help_bar();
void mini_naming_draw_piece(int16_t x, int16_t y, int piece);
void mini_naming_draw_member_strip(int16_t x, int16_t y);
void mini_naming_draw_strip_frame(int16_t x, int16_t y);
void mini_naming_draw_member_card(int16_t x, int16_t y, uint8_t member, bool edit);
void mini_naming_draw_card_frame(int16_t x, int16_t y);
void mini_naming_draw_aptitude_bar(int16_t x, int16_t y, int length, int colour);
void mini_naming_draw_marker(int16_t x, int16_t y, bool steady);
void mini_naming_draw_character_box(int16_t x, int16_t y, uint8_t record, bool edit);
void mini_naming_draw_portrait(int16_t x, int16_t y, uint8_t portrait, int shade);
void mini_naming_draw_character_grid();
void mini_naming_draw_selection_frame(int16_t x, int16_t y, bool blink, uint8_t mask);
void mini_naming_draw_entry_box(int16_t x, int16_t y, int columns, int rows);
