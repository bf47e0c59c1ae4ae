// The game house's own texts (TABLES\GAMETXT.TBL). The loader stands apart from the games, which
// the program's table list must not pull in.
#include "core/data/table_file.h"
#include "extras/community/game_house.h"

uint8_t g_game_texts[GAME_TEXT_COUNT][GAME_TEXT_SIZE + 1];

const char* mini_load_game_text_table() {
    return sys_load_text_table(GAME_TEXT_TABLE_FILE, g_game_texts) ? nullptr : GAME_TEXT_TABLE_FILE;
}
