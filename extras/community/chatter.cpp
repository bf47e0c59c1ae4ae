// The talk-house lines, drawn on every entry from another area and when a menu closes in a
// community area.
#include "extras/community/community.h"
#include "extras/extras.h"
#include "platform/random.h"

uint16_t g_commu_chatter_lines[9];

void mini_commu_pick_chatter_lines() {
    constexpr int k_limits[3] = {15, 20, 25};
    for (uint16_t& id : g_commu_chatter_lines) id = 0;
    for (int g = 0; g < 3; ++g) {
        uint16_t* group = &g_commu_chatter_lines[3 * g];
        // Drawn until the group holds three different lines.
        for (int stored = 0; stored < 3;) {
            uint8_t r = static_cast<uint8_t>(plat_rand() & 31);
            while (r > k_limits[g]) r = static_cast<uint8_t>(r - (plat_rand() & 15));
            const uint16_t id = static_cast<uint16_t>(155 + r);
            if (id == 159 || id == 160) continue;
            bool repeat = false;
            for (int k = 0; k < stored; ++k) repeat |= group[k] == id;
            if (!repeat) group[stored++] = id;
        }
    }
}

void mini_roll_community_stock() { mini_commu_pick_chatter_lines(); }

