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

// The level the record's experience reaches: the experience steps summed from level 1 while the
// sum does not pass it, at most 99.
static int level_reached(int record_index) {
    const uint32_t experience = g_character_records[record_index].experience;
    int reached = 1;
    uint32_t sum = 0;
    while (reached < 99) {
        sum += row(record_index, reached).experience;
        if (sum > experience) break;
        reached++;
    }
    return reached;
}

// Base stat n (1..6) and a level row's gain for it.
static uint16_t CharacterStats::* const k_base_stats[6] = {
    &CharacterStats::max_hp, &CharacterStats::max_ap,  &CharacterStats::attack,
    &CharacterStats::defence, &CharacterStats::agility, &CharacterStats::wisdom,
};

static int row_gain(const LevelTableRow& g, int n) {
    switch (n) {
    case 1: return g.hp_gain;
    case 2: return g.ap_gain;
    case 3: return g.stat12_gain >> 4;
    case 4: return g.stat12_gain & 0x0F;
    case 5: return g.stat34_gain >> 4;
    default: return g.stat34_gain & 0x0F;
    }
}

// Stat n after the levels from `from` to `to` - 1: each level adds its gain with the record's
// growth modifier, nothing when that sum is negative, and no stat passes 999.
static int stat_after_levels(const CharacterRecord& r, int record_index, int n, int from, int to) {
    int value = r.base.*k_base_stats[n - 1];
    for (int k = from; k < to; k++) value = std::min(value + std::max(0, row_gain(row(record_index, k), n) + r.growth[n - 1]), 999);
    return value;
}

int sys_levels_to_gain(int record_index) {
    if (!has_rows(record_index)) return 0;
    const CharacterRecord& r = g_character_records[record_index];
    if (r.level >= 99) return 0;
    return std::max(0, level_reached(record_index) - r.level);
}

int sys_level_up_gain(int record_index, int n) {
    if (n < 1 || n > 6) return 0;
    const int levels = sys_levels_to_gain(record_index);
    if (levels == 0) return 0;
    const CharacterRecord& r = g_character_records[record_index];
    return stat_after_levels(r, record_index, n, r.level, r.level + levels) - r.base.*k_base_stats[n - 1];
}

void sys_apply_level_up(int record_index) {
    const int levels = sys_levels_to_gain(record_index);
    if (levels == 0) return;
    CharacterRecord& r = g_character_records[record_index];
    const int reached = r.level + levels;
    for (int n = 1; n <= 6; n++) r.base.*k_base_stats[n - 1] = static_cast<uint16_t>(stat_after_levels(r, record_index, n, r.level, reached));
    for (int k = r.level; k < reached; k++) {
        const LevelTableRow& g = row(record_index, k);
        sys_learn_ability(g.abilities[0], record_index, false, false);
        sys_learn_ability(g.abilities[1], record_index, false, false);
    }
    r.level = static_cast<uint8_t>(reached);
    sys_recalc_character_stats(&r);
}
