/*
 * Loads the effect games' fixed texts, answering the table's name on failure.
 */
#include "core/data/table_file.h"
#include "effects/games/games.h"

uint8_t g_fx_texts[FX_TEXT_COUNT][FX_TEXT_SIZE + 1];

const char* fx_load_text_table() {
    return sys_load_text_table(FX_TEXT_TABLE_FILE, g_fx_texts) ? nullptr : FX_TEXT_TABLE_FILE;
}
