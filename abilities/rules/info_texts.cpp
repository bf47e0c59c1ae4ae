// The information panel's texts and the element order both rule modules read.
#include <cstring>

#include "abilities/rules/rules.h"
#include "battle/actors/enemy_records.h"
#include "core/data/table_file.h"

// Holds the panel's text buffers, fills them from the table file, and judges an enemy's weakness
// by a small lookup table. The loader writes to the buffers only after the table has been read
// successfully.
uint8_t g_info_heading_upper[INFO_TEXT_SIZE + 1];
uint8_t g_info_heading_lower[INFO_TEXT_SIZE + 1];
uint8_t g_text_money_unit[INFO_TEXT_SIZE + 1];
uint8_t g_info_icon_glyphs[INFO_ICON_COUNT][INFO_TEXT_SIZE + 1];

const char* abl_load_info_text_table() {
    static const TableShape shape{INFO_TEXT_TABLE_FILE, INFO_TEXT_SIZE, INFO_TEXT_COUNT, INFO_TEXT_COUNT};
    TableFile t;
    if (sys_read_table(shape, &t) != TBL_OK) return INFO_TEXT_TABLE_FILE;
    uint8_t* rows[INFO_TEXT_COUNT] = {g_info_heading_upper, g_info_heading_lower, g_text_money_unit};
    // Record order in the file decides the destination: records 0 to 2 are the named texts, 3 to 8
    // the icons.
    for (int i = 0; i < INFO_ICON_COUNT; i++) rows[INFO_TEXT_ICONS + i] = g_info_icon_glyphs[i];
    for (uint32_t i = 0; i < INFO_TEXT_COUNT; i++) {
        std::memset(rows[i], 0, INFO_TEXT_SIZE + 1);  // the extra byte ends a full text
        sys_table_record(t, i, rows[i], INFO_TEXT_SIZE);
    }
    return nullptr;
}

const AblWeakness k_abl_weaknesses[INFO_ICON_COUNT] = {{0, 1}, {1, 1}, {2, 1}, {4, 1}, {3, 1}, {5, 3}};

bool abl_enemy_weak_to(const EnemyCombatant& enemy, int element) {
    // The element is not range-checked and must be 0 to 5. Element 5 still counts as weak at level
    // 3, the others only up to 1.
    const AblWeakness& w = k_abl_weaknesses[element];
    return enemy.stats.attribute_levels[w.resistance] <= w.threshold;
}
