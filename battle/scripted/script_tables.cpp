// The scripted battles' table file. Kept apart from the routines that read it: start-up loads it
// without pulling the rest of the battle in.
#include "battle/scripted/script_tables.h"

#include <cstring>

#include "core/data/table_file.h"

BattleScriptTable g_battle_script_table;

namespace {

// One pointer per animation number of the owner (sys_update_palette_cycles indexes by it).
const uint8_t* s_cycle_lists[2][256];

// The steps before the last are plain copies; the last sends the list back to an earlier step,
// so the cycle never reads past its own steps.
bool cycle_ok(const uint8_t (&steps)[SCRIPT_CYCLE_STEPS][4], uint8_t count) {
    if (count < 2 || count > SCRIPT_CYCLE_STEPS) return false;
    for (int i = 0; i + 1 < count; i++)
        if (steps[i][0] == CYCLE_LOOP) return false;
    const uint8_t back = steps[count - 1][1];
    return steps[count - 1][0] == CYCLE_LOOP && back >= 1 && back < count;
}

bool table_ok(const BattleScriptTable& t) {
    for (int n = 0; n < 2; n++)
        if (!cycle_ok(t.cycles[n], t.cycle_steps[n])) return false;
    if (t.closing_pose_count < 1 || t.closing_pose_count > CLOSING_POSE_COUNT) return false;
    for (int i = 0; i < t.closing_pose_count; i++)
        if (t.closing_poses[i].pose >= PART_POSE_COUNT) return false;
    for (const PartPose& p : t.part_poses)
        if (p.loop > 1) return false;
    return true;
}

}  // namespace

const char* btl_load_script_table() {
    static const TableShape shape{BATTLE_SCRIPT_TABLE_FILE, sizeof(BattleScriptTable), 1, 1};
    TableFile t;
    if (sys_read_table(shape, &t) != TBL_OK) return BATTLE_SCRIPT_TABLE_FILE;
    BattleScriptTable record;
    if (!sys_table_record(t, 0, &record, sizeof record) || !table_ok(record)) return BATTLE_SCRIPT_TABLE_FILE;
    g_battle_script_table = record;
    for (int n = 0; n < 2; n++)
        for (const uint8_t*& list : s_cycle_lists[n]) list = &g_battle_script_table.cycles[n][0][0];
    return nullptr;
}

const uint8_t* const* btl_script_cycle_lists(int n) {
    // Before the table is loaded the lists are empty: a cycle started then does nothing.
    return s_cycle_lists[n == 1 ? 1 : 0];
}
