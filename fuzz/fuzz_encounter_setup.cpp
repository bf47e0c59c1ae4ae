// The random battle's set-up on the field as it reads the area's data. Input: a header (map width
// and depth, the party's cell, the rotation, the battle members and formation, a field actor's
// cell), the area's encounter table and eight EnemyData records, then the placement grid; the
// set-up runs on a flat open map of that size around the party, for each rotation in turn.
#include <cstring>

#include "battle/actors/enemy_records.h"
#include "core/data/data_files.h"
#include "core/data/game_state.h"
#include "field/actors/field_actor.h"
#include "field/actors/view.h"
#include "field/party/encounter_setup.h"
#include "field/party/party_actor.h"
#include "platform/geometry.h"
#include "support/kits/field_kit.h"

namespace {

struct Header {
    uint8_t width, depth;
    uint8_t party_x, party_z;
    uint8_t rotation;
    uint8_t members;   // low nibble: the three battle members' large bits and count; high: formation
    uint8_t actor_x, actor_z;
};
constexpr size_t GROUPS = ENEMY_GROUP_ROWS * sizeof(EncounterGroup);
constexpr size_t RECORDS = ENEMY_DATA_COUNT * sizeof(EnemyData);
constexpr size_t GRID = DATA_ENEMY_GROUPS - DATA_PLACEMENT_GRID;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    plat_geo_init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    uint8_t input[sizeof(Header) + GROUPS + RECORDS + GRID] = {};
    std::memcpy(input, data, size < sizeof input ? size : sizeof input);
    Header h;
    std::memcpy(&h, input, sizeof h);
    const uint8_t w = static_cast<uint8_t>(h.width % 64 + 1), d = static_cast<uint8_t>(h.depth % 64 + 1);
    if (!kit_open_map(FieldMapBuilder(w, d))) return 0;
    std::memcpy(g_data_image + DATA_ENEMY_GROUPS, input + sizeof h, GROUPS + RECORDS);
    std::memcpy(g_data_image + DATA_PLACEMENT_GRID, input + sizeof h + GROUPS + RECORDS, GRID);

    std::memset(g_field_actors, 0, sizeof g_field_actors);
    g_field_actors[0].head.flags = OBJ_ACTIVE;
    g_field_actors[0].head.x = h.actor_x << 15;
    g_field_actors[0].head.z = h.actor_z << 15;
    const uint8_t count = static_cast<uint8_t>(h.members & 3);
    for (int m = 0; m < 3; m++) g_battle_members[m] = m < count ? ((h.members >> (2 + m)) & 1 ? 2 : 0) : 0xFF;
    g_party_formation = static_cast<uint8_t>(h.members >> 5);
    g_view_angles = SVector{-682, 0, 512, 0};
    g_view_target_x = h.party_x << 15;
    g_view_target_z = h.party_z << 15;
    g_encounter_rotation = 0;
    for (uint8_t r = 0; r < 5; r++) {
        ObjectHead* const saved = g_current_object;
        fld_setup_random_encounter(r == 4 ? h.rotation : r, r & 1);
        g_current_object = saved;
    }
    return 0;
}
