/*
 * Fills the global formation, battle set and ability tables from table files and hands out
 * formation and set rows by number, with row 0 standing in for a number past the end.
 * btl_load_battle_tables runs these loaders and then the display and sound ones; a refused file
 * does not stop the later loaders, and the caller gets the outcome's first_failure. Formations and
 * abilities are read into a local array and checked before the global array is touched, so a
 * refusal leaves the old rows in place.
 */
#include "battle/rules/battle_tables.h"

#include <cstring>

#include "battle/display/battle_display.h"
#include "battle/display/battle_sounds.h"
#include "core/data/table_file.h"

BattleFormation g_battle_formations[FORMATION_ROW_COUNT];
BattleSet g_battle_sets[BATTLE_SET_COUNT];

static const char* load_formations() {
    static const TableShape shape{BATTLE_FORMATION_TABLE_FILE, sizeof(BattleFormation),
                                  FORMATION_ROW_COUNT, FORMATION_ROW_COUNT};
    TableFile t;
    if (sys_read_table(shape, &t) != TBL_OK) return BATTLE_FORMATION_TABLE_FILE;
    BattleFormation rows[FORMATION_ROW_COUNT];
    sys_table_copy_records(t, rows);
    // A row naming a facing, group row or battle set that does not exist refuses the file.
    for (const BattleFormation& f : rows)
        if (f.facing > 3 || f.group_row > 7 || f.battle_set >= BATTLE_SET_COUNT)
            return BATTLE_FORMATION_TABLE_FILE;
    std::memcpy(g_battle_formations, rows, sizeof rows);
    return nullptr;
}

static const char* load_battle_sets() {
    static const TableShape shape{BATTLE_SET_TABLE_FILE, sizeof(BattleSet), BATTLE_SET_COUNT,
                                  BATTLE_SET_COUNT};
    TableFile t;
    if (sys_read_table(shape, &t) != TBL_OK) return BATTLE_SET_TABLE_FILE;
    // Copied straight into the global array, since no field of a battle set is checked here.
    sys_table_copy_records(t, g_battle_sets);
    return nullptr;
}

static const char* load_abilities() {
    static const TableShape shape{ABILITY_TABLE_FILE, sizeof(AbilityRecord), ABILITY_COUNT,
                                  ABILITY_COUNT};
    TableFile t;
    if (sys_read_table(shape, &t) != TBL_OK) return ABILITY_TABLE_FILE;
    AbilityRecord records[ABILITY_COUNT];
    sys_table_copy_records(t, records);
    // The list kind is the low 2 bits and element bits past 0x1FFF mean nothing: a record that
    // sets other category or flag bits is not an ability record.
    for (const AbilityRecord& r : records)
        if ((r.category & 0x8C) != 0 || (r.element_flags & 0xE000) != 0) return ABILITY_TABLE_FILE;
    std::memcpy(g_ability_records, records, sizeof records);
    return nullptr;
}

const char* btl_load_battle_tables() {
    TableLoadOutcome out;
    out.note(load_formations());
    out.note(load_battle_sets());
    out.note(load_abilities());
    out.note(btl_load_display_tables());
    out.note(btl_load_sound_tables());
    return out.first_failure;
}

const BattleFormation& btl_formation(uint8_t id) {
    return g_battle_formations[id < FORMATION_ROW_COUNT ? id : 0];
}

// A battle_set from a loaded formation row was already checked against BATTLE_SET_COUNT, so the
// fallback matters for numbers from elsewhere.
const BattleSet& btl_battle_set(uint8_t row) {
    return g_battle_sets[row < BATTLE_SET_COUNT ? row : 0];
}
