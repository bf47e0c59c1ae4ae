// A community built in a test: the state cleared, members and buildings put in place, and the
// random generator set so that the next draws answer chosen values.
#pragma once

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <utility>

#include "core/data/game_state.h"
#include "core/data/area_state.h"
#include "extras/community/community.h"
#include "platform/random.h"

struct CommuBuilder {
    // A founded community at battle count `battles`, in area `area` entered from `from`.
    explicit CommuBuilder(uint32_t battles, uint16_t area = 176, uint16_t from = 1) {
        std::memset(&g_game_state, 0, sizeof g_game_state);
        g_event_module = COMMU_FIRST_MODULE;
        g_battle_count = battles;
        g_area_number = area;
        g_prev_area = from;
        CommuState& c = g_commu_state;
        c.join_mark = c.leave_mark = c.rating_mark = c.grade_mark = c.level_mark = battles;
        c.rating = 10;
        c.level = 1;
        c.highest_area = area;
        g_commu_event_count = g_commu_join_count = g_commu_leave_count = 0;
        plat_rand_reset();
    }
    CommuBuilder& member(uint8_t m, uint8_t job, uint32_t since = 0, uint8_t trip_item = 0, uint8_t work = 0) {
        g_commu_members[m] = {1, job, trip_item, work, g_battle_count - since};
        return *this;
    }
    CommuBuilder& building(uint8_t slot, uint8_t kind, uint8_t variant = 0, uint8_t variant2 = 0,
                           uint8_t progress = 0, uint32_t since = 0) {
        g_commu_buildings[slot] = {kind, variant, variant2, progress, g_battle_count - since};
        return *this;
    }
};

// The generator state after which successive plat_rand() draws d satisfy (d & mask) == value for
// each {mask, value} given.
inline uint32_t commu_rand_state_for(std::initializer_list<std::pair<int, int>> draws) {
    constexpr uint32_t a = 214013, c = 2531011;
    uint32_t inverse = a;
    for (int i = 0; i < 5; ++i) inverse *= 2 - a * inverse;
    const std::pair<int, int> first = *draws.begin();
    for (uint32_t high = 0; high < 0x10000; ++high) {
        if ((static_cast<int>(high & 0x7FFF) & first.first) != first.second) continue;
        for (uint32_t low = 0; low < 0x10000; ++low) {
            uint32_t s = high << 16 | low;
            bool ok = true;
            for (auto it = draws.begin() + 1; ok && it != draws.end(); ++it) {
                s = s * a + c;
                ok = (static_cast<int>(s >> 16 & 0x7FFF) & it->first) == it->second;
            }
            if (ok) return ((high << 16 | low) - c) * inverse;
        }
    }
    return 0;
}
inline void commu_force_draws(std::initializer_list<std::pair<int, int>> draws) {
    g_rand_state = commu_rand_state_for(draws);
}
