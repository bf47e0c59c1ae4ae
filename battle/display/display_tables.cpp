// The battle display's text tables. Kept apart from the painters: start-up loads them without
// pulling the rest of the battle in.
#include "battle/display/battle_display.h"
#include "battle/display/captions.h"
#include "core/data/table_file.h"
#include "core/ui/text.h"

uint8_t g_command_names[COMMAND_NAME_COUNT][COMMAND_NAME_SIZE + 1];
uint8_t g_fixed_captions[FIXED_CAPTION_COUNT][FIXED_CAPTION_SIZE + 1];

const char* btl_load_caption_table() {
    return sys_load_text_table(FIXED_CAPTION_TABLE_FILE, g_fixed_captions) ? nullptr : FIXED_CAPTION_TABLE_FILE;
}

const char* btl_load_display_tables() {
    if (!sys_load_text_table(COMMAND_NAME_TABLE_FILE, g_command_names)) return COMMAND_NAME_TABLE_FILE;
    return btl_load_caption_table();
}

const uint8_t* btl_fixed_caption(uint8_t n) {
    return n < FIXED_CAPTION_COUNT ? g_fixed_captions[n] : k_text_end;
}
