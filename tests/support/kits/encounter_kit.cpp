/*
 * Puts encounter fixtures into the globals the game reads: area tables go through a file on disk
 * and the loader, while grid cells, encounter rows and enemy records are written as bytes into
 * g_data_image. The grid writers take their bounds from g_map_info, so a map has to be open before
 * they run. Clearing the encounter table wipes every row, so it comes before the rows a test wants
 * to keep.
 */
#include "support/kits/encounter_kit.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "battle/actors/enemy_records.h"
#include "core/data/data_files.h"
#include "field/actors/view.h"
#include "field/map/area_tables.h"
#include "field/map/map.h"
#include "field/party/encounter_setup.h"
#include "platform/files.h"
#include "platform/geometry.h"
#include "support/files/temp_dir.h"

bool kit_load_areas(const AreaTableBuilder& b) {
    TempDir dir;
    dir.make_dir("TABLES");
    const std::vector<uint8_t> bytes = b.table().bytes();
    dir.write("TABLES/AREAS.TBL", std::string(bytes.begin(), bytes.end()));
    // The prefix points at the temporary folder just for the load and is put back even when the
    // table is refused, so later file access is unaffected.
    const std::string before = g_drive_prefix;
    g_drive_prefix = dir.path() + "/";
    const bool ok = fld_load_area_tables() == nullptr;
    g_drive_prefix = before;
    return ok;
}

AreaTableBuilder kit_areas_with_encounters(uint8_t kind) {
    AreaTableBuilder b;
    for (AreaSpec& a : b.areas) a.encounter_regions = {EncounterRegion{0, 0, 255, 255, kind, 0, 255, 0}};
    return b;
}

void kit_placement_cell(int cx, int cz, uint8_t value) {
    if (cx < 0 || cz < 0 || cx >= g_map_info.width || cz >= g_map_info.depth) return;
    const uint32_t index = static_cast<uint32_t>(cz) * g_map_info.width + static_cast<uint32_t>(cx);
    // Two cells share a byte, the even index in the high half and the odd one in the low half. On
    // a map 5 wide, cell (2, 1) has index 7: the low half of byte 3.
    uint8_t& b = g_data_image[DATA_PLACEMENT_GRID + index / 2];
    b = (index & 1) ? static_cast<uint8_t>((b & 0xF0) | (value & 15)) : static_cast<uint8_t>((b & 0x0F) | value << 4);
}

void kit_placement_grid(uint8_t value) {
    for (int z = 0; z < g_map_info.depth; z++)
        for (int x = 0; x < g_map_info.width; x++) kit_placement_cell(x, z, value);
}

void kit_clear_encounter_table() {
    std::memset(g_data_image + DATA_ENEMY_GROUPS, 0xFF, ENEMY_GROUP_ROWS * sizeof(EncounterGroup));
    for (int row = 0; row < ENEMY_GROUP_ROWS; row++)
        g_data_image[DATA_ENEMY_GROUPS + row * sizeof(EncounterGroup) + 8] = 0;
}

void kit_encounter_group(int row, std::initializer_list<uint8_t> ids, uint8_t weight) {
    EncounterGroup g;
    std::memset(g.enemy_data, 0xFF, sizeof g.enemy_data);
    int i = 0;
    for (uint8_t id : ids)
        if (i < 8) g.enemy_data[i++] = id;
    g.weight = weight;
    std::memcpy(g_data_image + DATA_ENEMY_GROUPS + row * sizeof(EncounterGroup), &g, sizeof g);
}

void kit_enemy_record(uint8_t id, uint8_t footprint, uint8_t height) {
    EnemyData d{};
    d.footprint = footprint;
    d.screen_height = height;
    std::memcpy(g_data_image + DATA_ENEMY_DATA + id * sizeof(EnemyData), &d, sizeof d);
}

void kit_battle_camera() {
    plat_geo_set_screen_distance(1000);
    plat_geo_set_offset(160, 120);
    g_view_angles = SVector{-682, 0, 512, 0};
    g_view_offset_x = g_view_offset_y = g_view_distance_offset = 0;
}
