/*
 * Loads the battle lists' labels, title and ornaments, returning null on success or the table's
 * file name on failure.
 */
#include <cstring>

#include "core/data/table_file.h"
#include "menus/battle_lists/battle_lists.h"

BattleListTable g_battle_list_table;

const char* menu_load_battle_list_table() {
    static const TableShape shape{BATTLE_LIST_TABLE_FILE, sizeof(BattleListTable), 1, 1};
    TableFile t;
    BattleListTable r;
    if (sys_read_table(shape, &t) != TBL_OK || !sys_table_record(t, 0, &r, sizeof r)) return BATTLE_LIST_TABLE_FILE;
    for (const FrameLayoutEntry& o : r.ornaments)
        if (o.glyph == FRAME_LAYOUT_END) return BATTLE_LIST_TABLE_FILE;
    // Copied only after the checks pass, so a failed load leaves the previous contents alone.
    g_battle_list_table = r;
    return nullptr;
}
