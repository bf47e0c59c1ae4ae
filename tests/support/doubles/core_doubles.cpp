/*
 * Serves party actor records, positions and group counts from plain arrays that tests fill in.
 * Group counts are also logged in the save doubles' call list, which the reset here does not
 * touch.
 */
#include "core_doubles.h"

#include <cstring>
#include <string>

#include "core/data/game_state.h"
#include "core/data/area_state.h"
#include "core/data/mode_state.h"
#include "core/party/item_use.h"
#include "field/party/party.h"
#include "support/doubles/save_doubles.h"

CharacterRecord g_test_party_actor_records[3];
int32_t g_test_party_actor_x[3];
int32_t g_test_party_actor_z[3];

void test_reset_core_doubles() {
    // This name is a reference to the core's own ability table, so the reset wipes the real
    // records; load or fill them again afterwards.
    std::memset(g_test_ability_records, 0, sizeof g_test_ability_records);
    std::memset(g_test_party_actor_records, 0, sizeof g_test_party_actor_records);
    std::memset(g_test_party_actor_x, 0, sizeof g_test_party_actor_x);
    std::memset(g_test_party_actor_z, 0, sizeof g_test_party_actor_z);
}

__attribute__((weak)) int fld_count_group_members(int group) {
    g_save_double_calls.push_back("fld_count_group_members(" + std::to_string(group) + ")");
    // A non-zero override wins for both groups; zero means count the ids.
    if (g_save_double_group_members != 0) return g_save_double_group_members;
    const uint8_t* ids = group == 0 ? g_party_members : g_battle_members;
    // Counting stops at the first 255: ids 4, 255, 6 give 1, and a full group gives 3.
    int n = 0;
    while (n < 3 && ids[n] != 255) n++;
    return n;
}

__attribute__((weak)) CharacterRecord* fld_party_actor_record(int slot) {
    return slot >= 0 && slot < 3 ? &g_test_party_actor_records[slot] : nullptr;
}

__attribute__((weak)) void fld_party_actor_position(int slot, int32_t* x, int32_t* z) {
    *x = slot >= 0 && slot < 3 ? g_test_party_actor_x[slot] : 0;
    *z = slot >= 0 && slot < 3 ? g_test_party_actor_z[slot] : 0;
}

__attribute__((weak)) uint16_t g_area_number;
