// The name entry: a cursor over a paged table of characters, with a row of three commands under
// it (delete, done, back). It edits the naming office's edit name within a limit of bytes and
// never splits a two-byte character; its page and cursor are the play area's last three bytes.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/data/game_state.h"
#include "core/media/sound_driver.h"
#include "core/ui/text.h"
#include "core/ui/window_toolkit.h"
#include "extras/community/commu_screens.h"
#include "extras/community/game_house.h"
#include "menus/menu_input.h"

namespace {

constexpr int k_command_row = NAME_ENTRY_ROWS;  // the row under the characters
constexpr int k_commands = 3;                   // delete, done, back
constexpr int k_cell = 16;

// The edit name starts at the front of the same play area, so these three bytes, page, column and
// row in that order, stay clear of it only while the name is shorter than the area less three.
uint8_t* state() { return g_commu_game_work.play + COMMU_GAME_PLAY_BYTES - 3; }

// The bytes of character `column` of a table row, 0 when the row is shorter.
int cell_bytes(const uint8_t* row, int column, const uint8_t** at) {
    int i = 0;
    for (int c = 0; i < GAME_TEXT_SIZE && row[i]; ++c) {
        // A byte with the high bit set takes the next byte with it, unless the row ends there; a
        // lone lead byte then counts as one, so the walk never steps over the row's end.
        const int n = (row[i] & 0x80) && i + 1 < GAME_TEXT_SIZE && row[i + 1] ? 2 : 1;
        if (c == column) {
            *at = row + i;
            return n;
        }
        i += n;
    }
    return 0;
}

// Page and row both wrap, so a stale page byte still picks a row inside the table. Row 2 of page 1
// is entry NAME_ENTRY_ROWS + 2.
const uint8_t* table_row(int page, int row) {
    return g_game_texts[GAME_TEXT_ENTRY_TABLE + (page % NAME_ENTRY_PAGES) * NAME_ENTRY_ROWS + row % NAME_ENTRY_ROWS];
}

// The name's length once its trailing spaces are dropped, which the entry does on every step.
int trimmed_length(uint8_t* name) {
    int n = 0;
    while (n < NAME_EDIT_BYTES - 1 && name[n]) n += (name[n] & 0x80) && name[n + 1] ? 2 : 1;
    // A two-byte step from the last but one position lands one past the limit; this brings it back
    // so the final byte stays zero.
    n = std::min(n, NAME_EDIT_BYTES - 1);
    while (n > 0 && name[n - 1] == TEXT_SPACE) --n;
    // Clearing the whole tail, not just one byte, lets a later append rely on zeros after the new
    // letter.
    std::memset(name + n, 0, static_cast<size_t>(NAME_EDIT_BYTES - n));
    return n;
}

// The start of the last character can't be told from the end, so the walk goes forward from the
// first byte. With a one-byte letter and then a two-byte one, length is 3, `last` stops at 1 and
// both bytes of the second go.
void delete_last(uint8_t* name, int length) {
    if (length == 0) return;
    int last = 0;
    for (int i = 0; i < length; i += (name[i] & 0x80) ? 2 : 1) last = i;
    std::memset(name + last, 0, static_cast<size_t>(NAME_EDIT_BYTES - last));
}

// Substep 2 is the closing step in both entry tables of the naming office; `done` tells that step
// whether to keep the name or leave.
void finish(uint8_t done) {
    g_commu_game_work.entry_done = done;
    g_commu_screen_substep = 2;
}

}  // namespace

uint8_t* mini_naming_edit_name() { return g_commu_game_work.play; }

void mini_name_entry_reset() { std::memset(state(), 0, 3); }

void mini_name_entry_draw_title(uint8_t page, int16_t x, int16_t y) {
    char title[8];
    std::snprintf(title, sizeof title, "%d/%d", page % NAME_ENTRY_PAGES + 1, NAME_ENTRY_PAGES);
    sys_draw_ascii_large(x, y, 0, title);
}

// Column and row place the cursor only. The commands are 80 pixels apart instead of 16, so the
// cursor's step has to change on their row too.
void mini_name_entry_draw_table(uint8_t page, int16_t x, int16_t y, uint8_t column, uint8_t row) {
    for (int r = 0; r < NAME_ENTRY_ROWS; ++r)
        for (int c = 0; c < NAME_ENTRY_COLUMNS; ++c) {
            const uint8_t* at = nullptr;
            const int n = cell_bytes(table_row(page, r), c, &at);
            if (n == 0) continue;
            // Three bytes hold the longest character and a closing zero.
            uint8_t one[3] = {};
            std::memcpy(one, at, static_cast<size_t>(n));
            sys_draw_text(static_cast<uint16_t>(x + k_cell * c + 8), static_cast<uint16_t>(y + k_cell * r), 0, 1, one, sizeof one);
        }
    for (int c = 0; c < k_commands; ++c)
        sys_draw_text(static_cast<uint16_t>(x + 8 + 80 * c), static_cast<uint16_t>(y + k_cell * k_command_row), 0, 8,
                      g_game_texts[GAME_TEXT_ENTRY_DELETE + c]);
    const int16_t cx = static_cast<int16_t>(row >= k_command_row ? x + 80 * column : x + k_cell * column);
    sys_draw_menu_cursor(cx, static_cast<int16_t>(y + k_cell * row + 2));
}

uint8_t mini_name_entry_input(int limit) {
    uint8_t& page = state()[0];
    uint8_t& column = state()[1];
    uint8_t& row = state()[2];
    // The bytes live in a shared play area, so they are brought into range before they index
    // anything.
    page = static_cast<uint8_t>(page % NAME_ENTRY_PAGES);
    row = static_cast<uint8_t>(std::min<int>(row, k_command_row));
    const int columns = row == k_command_row ? k_commands : NAME_ENTRY_COLUMNS;
    column = static_cast<uint8_t>(std::min(column, static_cast<uint8_t>(columns - 1)));
    uint8_t* name = mini_naming_edit_name();
    const int length = trimmed_length(name);
    // The upper bound keeps the closing zero; the lower one keeps `limit - 1` below from going
    // negative.
    limit = std::clamp(limit, 1, NAME_EDIT_BYTES - 1);

    const uint16_t keys = menu_repeat_keys(MENU_KEY_UP | MENU_KEY_DOWN | MENU_KEY_LEFT | MENU_KEY_RIGHT |
                                           MENU_KEY_PAGE_UP | MENU_KEY_PAGE_DOWN);
    // One direction is taken per call, and a direction wins over confirm and cancel pressed with
    // it. Either page key turns forward.
    if (keys) {
        sys_play_se(MENU_SOUND_CURSOR);
        if (keys & MENU_KEY_UP) row = static_cast<uint8_t>(row == 0 ? k_command_row : row - 1);
        else if (keys & MENU_KEY_DOWN) row = static_cast<uint8_t>(row >= k_command_row ? 0 : row + 1);
        else if (keys & MENU_KEY_LEFT) column = static_cast<uint8_t>(column == 0 ? columns - 1 : column - 1);
        else if (keys & MENU_KEY_RIGHT) column = static_cast<uint8_t>(column + 1 >= columns ? 0 : column + 1);
        else page = static_cast<uint8_t>((page + 1) % NAME_ENTRY_PAGES);
        // `columns` was worked out for the old row, so a move down onto the commands must pull any
        // column past 2 back to 2.
        if (row == k_command_row) column = static_cast<uint8_t>(std::min<int>(column, k_commands - 1));
    } else if (menu_confirm_pressed()) {
        if (row == k_command_row) {
            if (column == 0) {
                sys_play_se(MENU_SOUND_CANCEL);
                delete_last(name, length);
            } else {
                sys_play_se(column == 1 ? MENU_SOUND_ACCEPT : MENU_SOUND_CANCEL);
                finish(column == 1 ? 1 : 0);
            }
        } else {
            const uint8_t* at = nullptr;
            const int n = cell_bytes(table_row(page, row), column, &at);
            // The limit counts bytes: with a limit of 8 and 7 used, a two-byte letter is refused
            // while a one-byte letter fits. An empty cell gives 0 and is refused as well.
            if (n > 0 && length + n <= limit) {
                sys_play_se(MENU_SOUND_ACCEPT);
                std::memcpy(name + length, at, static_cast<size_t>(n));
            } else {
                sys_play_se(MENU_SOUND_REFUSE);
            }
        }
    } else if (menu_cancel_pressed()) {
        sys_play_se(MENU_SOUND_CANCEL);
        // Cancel deletes letter by letter and backs out only once the name is empty.
        if (length == 0) finish(0);
        else delete_last(name, length);
    }
    // The shade bar stands under the next letter, or the last one of a full name.
    const int chars = sys_count_text_chars(name, NAME_EDIT_BYTES);
    g_commu_game_work.letter_cursor = static_cast<uint8_t>(std::min(chars, limit - 1));
    // 0 means both still open and backed out; the substep tells the two apart.
    return g_commu_screen_substep == 2 ? g_commu_game_work.entry_done : 0;
}
