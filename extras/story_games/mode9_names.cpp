#include <cstring>

#include "core/data/table_file.h"
#include "extras/story_games/mode9.h"

uint8_t g_bate_names[BATE_NAME_COUNT][BATE_NAME_SIZE];

const char* mini_load_bate_name_table() {
    static const TableShape shape{BATE_NAME_TABLE_FILE, BATE_NAME_SIZE, BATE_NAME_COUNT, BATE_NAME_COUNT};
    TableFile t;
    if (sys_read_table(shape, &t) != TBL_OK) return BATE_NAME_TABLE_FILE;
    uint8_t names[BATE_NAME_COUNT][BATE_NAME_SIZE];
    for (uint32_t i = 0; i < BATE_NAME_COUNT; ++i) {
        sys_table_record(t, i, names[i], BATE_NAME_SIZE);
        // The name is copied whole into a record's name: without its end it would run on.
        if (names[i][BATE_NAME_SIZE - 1] != 0) return BATE_NAME_TABLE_FILE;
    }
    std::memcpy(g_bate_names, names, sizeof names);
    return nullptr;
}
