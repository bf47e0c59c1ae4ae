#include <algorithm>

#include "core/party/characters.h"
#include "core/data/game_state.h"
#include "core/party/item_use.h"
#include "core/data/table_file.h"

LevelTableRow g_level_table[8 * LEVEL_ROWS_PER_RECORD];
int g_level_table_records;

const char* sys_load_level_table() {
    // Record 7 has no rows in the game's table; a file may still carry them.
    static const TableShape shape = {LEVEL_TABLE_FILE, sizeof(LevelTableRow), 7 * LEVEL_ROWS_PER_RECORD,
                                   8 * LEVEL_ROWS_PER_RECORD};
    TableFile t;
    if (sys_read_table(shape, &t) != TBL_OK || t.record_count % LEVEL_ROWS_PER_RECORD != 0) return shape.name;
    sys_table_copy_records(t, g_level_table);
    g_level_table_records = static_cast<int>(t.record_count / LEVEL_ROWS_PER_RECORD);
    return nullptr;
}

static bool has_rows(int record_index) {
    return record_index >= 0 && record_index < g_level_table_records;
}

static const LevelTableRow& row(int record_index, int level) {
    return g_level_table[record_index * LEVEL_ROWS_PER_RECORD + level];
}

uint32_t sys_exp_for_level(int record_index, int level) {
    if (level <= 0) return 0;
    if (level > 99 || !has_rows(record_index)) return SYS_NO_LEVEL;
    uint32_t sum = 0;
    for (int k = 0; k < level; k++) sum += row(record_index, k).experience;
    return sum;
}

// Adds a level's gain with the record's growth modifier; a negative sum adds nothing.
static void add_gain(uint16_t& value, int gain, int8_t growth) {
    value = static_cast<uint16_t>(std::min(value + std::max(0, gain + growth), 999));
}

void sys_apply_level_up(int record_index) {
    if (!has_rows(record_index)) return;
    CharacterRecord& r = g_character_records[record_index];

    int reached = 1;
    uint32_t sum = 0;
    while (reached < 99) {
        sum += row(record_index, reached).experience;
        if (sum > r.experience) break;
        reached++;
    }
    if (r.level >= 99 || r.level >= reached) return;

    CharacterStats& base = r.base;
    for (int k = r.level; k < reached; k++) {
        const LevelTableRow& g = row(record_index, k);
        add_gain(base.max_hp, g.hp_gain, r.growth[0]);
        add_gain(base.max_ap, g.ap_gain, r.growth[1]);
        add_gain(base.attack, g.stat12_gain >> 4, r.growth[2]);
        add_gain(base.defence, g.stat12_gain & 0x0F, r.growth[3]);
        add_gain(base.agility, g.stat34_gain >> 4, r.growth[4]);
        add_gain(base.wisdom, g.stat34_gain & 0x0F, r.growth[5]);
        sys_learn_ability(g.abilities[0], record_index, false, false);
        sys_learn_ability(g.abilities[1], record_index, false, false);
    }
    r.level = static_cast<uint8_t>(reached);
    sys_recalc_character_stats(&r);
}
