// The battle display's text tables. Kept apart from the painters: start-up loads them without
// pulling the rest of the battle in.
#include <cstring>

#include "battle/display/battle_display.h"
#include "battle/display/captions.h"
#include "battle/display/gene_menu_table.h"
#include "core/data/table_file.h"
#include "core/ui/text.h"
#include "core/ui/text_report.h"

// Holds the command names, fixed captions and game-over sprites, and loads them from table files
// at start-up. btl_load_display_tables runs four loaders, the gene menu's included; a loader
// returns null on success or its file's name, and the first failure is passed on.
uint8_t g_command_names[COMMAND_NAME_COUNT][COMMAND_NAME_SIZE + 1];
uint8_t g_fixed_captions[FIXED_CAPTION_COUNT][FIXED_CAPTION_SIZE + 1];
GameOverSprite g_game_over_sprites[GAME_OVER_SPRITE_COUNT];

const char* btl_load_caption_table() {
    return sys_load_text_table(FIXED_CAPTION_TABLE_FILE, g_fixed_captions) ? nullptr : FIXED_CAPTION_TABLE_FILE;
}

static const char* load_game_over_table() {
    static const TableShape shape{GAME_OVER_TABLE_FILE, sizeof(GameOverSprite), GAME_OVER_SPRITE_COUNT,
                                  GAME_OVER_SPRITE_COUNT};
    TableFile t;
    if (sys_read_table(shape, &t) != TBL_OK) return GAME_OVER_TABLE_FILE;
    // The rows are checked in a local copy, so a refused file leaves g_game_over_sprites
    // unchanged.
    GameOverSprite rows[GAME_OVER_SPRITE_COUNT];
    sys_table_copy_records(t, rows);
    // A sprite is at most 256 texels on a side.
    for (const GameOverSprite& r : rows)
        if (r.w == 0 || r.h == 0 || r.w > 256 || r.h > 256) return GAME_OVER_TABLE_FILE;
    std::memcpy(g_game_over_sprites, rows, sizeof rows);
    return nullptr;
}

const char* btl_load_display_tables() {
    TableLoadOutcome out;
    // A failed table does not stop the later ones from being loaded.
    out.note(sys_load_text_table(COMMAND_NAME_TABLE_FILE, g_command_names) ? nullptr : COMMAND_NAME_TABLE_FILE);
    out.note(btl_load_caption_table());
    out.note(load_game_over_table());
    out.note(btl_load_gene_menu_table());
    return out.first_failure;
}

const uint8_t* btl_fixed_caption(uint8_t n) {
    // An index of 12 or more gives the empty text, so callers can copy the result without checking
    // for null.
    return n < FIXED_CAPTION_COUNT ? sys_checked_table_text(FIXED_CAPTION_TABLE_FILE, n, g_fixed_captions[n]) : k_text_end;
}
