#include "app/state_dump.h"

#include <cstdio>

#include "core/data/flags.h"
#include "core/data/game_state.h"
#include "core/flow/area_change.h"
#include "core/flow/game_loop.h"
#include "field/party/party_actor.h"

bool app_write_state_dump(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "w");
    if (!f) return false;
    std::fprintf(f, "g_area_number %u\n", g_area_number);
    std::fprintf(f, "g_game_mode %u\n", g_game_mode);
    const ObjectHead& leader = g_party_actors[0].head;
    std::fprintf(f, "leader_position %g %g\n", leader.x / 65536.0, leader.z / 65536.0);
    // The numbers of the chests opened, and every inventory entry as category:id:count.
    std::fprintf(f, "g_chest_flags");
    for (int n = 0; n < 8 * static_cast<int>(sizeof g_chest_flags); n++)
        if (sys_test_flag(g_chest_flags, static_cast<uint8_t>(n))) std::fprintf(f, " %d", n);
    std::fprintf(f, "\ng_inventory");
    for (int c = 0; c < ITEM_CATEGORIES_COUNTED; c++)
        for (int i = 0; i < INVENTORY_ENTRIES; i++)
            if (g_inventory.ids[c][i] && g_inventory.counts[c][i])
                std::fprintf(f, " %d:%u:%u", c, g_inventory.ids[c][i], g_inventory.counts[c][i]);
    std::fprintf(f, "\ng_money %u\n", g_money);
    return std::fclose(f) == 0;
}
