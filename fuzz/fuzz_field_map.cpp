// The field map block. Input: the block as an area's data file would leave it in the data image
// (cut to the block's region). The header check runs, then the ground-height queries, the
// attribute reads and the writers at positions taken from the input's first bytes, and at the
// map's far edges; then the map window is built with the view at the map's centre (which runs
// the map command list and the cell changes and indexes the cell objects), scrolled a few frames
// with the per-frame list, the cell objects and row cells drawn and switches flipped and read,
// and a tint run; then the ground wave's start, a few of its frames and its end, which rewrite the
// kinds of the indexed cell objects and the strip's corner heights; last the set pieces' map
// access and the doors; last the scenery set pieces over the block. Area 104's radar is built
// over the block before the window.
#include <cstring>

#include "abilities/ability_effects.h"
#include "areas/a080_106/area_104.h"
#include "battle/flow/battle_state.h"
#include "battle/flow/battle_tasks.h"
#include "core/data/data_files.h"
#include "core/data/game_state.h"
#include "core/party/characters.h"
#include "effects/effects.h"
#include "effects/scenery/scenery.h"
#include "field/objects/effect_slots.h"
#include "field/objects/placement.h"
#include "field/map/cell_objects.h"
#include "field/field.h"
#include "field/map/map.h"
#include "field/map/map_commands.h"
#include "field/map/map_window.h"
#include "field/party/party_actor.h"
#include "field/actors/view.h"
#include "platform/frame_loop.h"
#include "platform/geometry.h"

static void probe(int32_t x, int32_t z) {
    fld_ground_height(x, z);
    for (uint8_t f = 0; f < 16; f++) fld_ground_height_slope(x, z, f);
    fld_actor_ground_height(x, z);
    fld_actor_ground_slope(x, z, 3);
    const int16_t cx = static_cast<int16_t>(x >> 16), cz = static_cast<int16_t>(z >> 16);
    fld_read_attr_grid(cx, cz);
    uint32_t word;
    const uint16_t index = fld_cell_index(cx, cz);
    for (uint32_t k = 0; k < 3; k++) fld_definition_word(index + k, &word);
}

// The ground wave's launcher run by hand: its start, three wave frames and its end.
static void run_ground_wave(uint8_t side_bits) {
    BattleTask& t = g_battle_tasks[0];
    std::memset(&t, 0, sizeof t);
    g_battle_task_current = &t;
    g_current_object = &t.head;
    g_action_actor_record = nullptr;
    g_action_actor = 0;
    g_battle_target = static_cast<uint8_t>(side_bits & 0xC0);
    for (uint8_t state : {0, 2, 2, 2, 3}) {
        t.head.flags = OBJ_ACTIVE;
        task_category(t.head) = TASK_LAUNCHER;
        task_state(t.head) = state;
        abl_launch_102();
    }
    g_current_object = nullptr;
    g_battle_task_current = nullptr;
}

// The set pieces' map access at cells and pair indexes from the input, then every door's first
// frames placed at cells from the input, the leader at one of them, with the map-rewriting pieces.
static void set_piece_access(const uint8_t* data, size_t size) {
    auto byte = [&](size_t i) { return data[i % size]; };
    for (size_t i = 0; i + 6 <= size && i < 96; i += 6) {
        const int32_t x = static_cast<int8_t>(data[i]) + (g_view_target_x >> 16);
        const int32_t z = static_cast<int8_t>(data[i + 1]) + (g_view_target_z >> 16);
        const uint32_t layer = data[i + 2] % 4;
        const uint32_t word = fld_cell_tile_word(x, z, layer);
        fld_set_cell_tile_word(x, z, layer, word ^ data[i + 3]);
        fld_refill_cell_quad(x, z, layer, word, data[i + 4] & 1);
        const uint16_t pair = static_cast<uint16_t>(data[i + 4] | data[i + 5] << 8);
        fld_set_cell_overlay_link(pair, 2 + (data[i + 3] & 1), fld_cell_overlay_link(fld_cell_prim_index(x, z), 3));
        fld_fill_cell_pair(pair, word);
        if (data[i + 5] & 1) fld_cell_state_on(x, z);
        else fld_cell_state_off(x, z);
    }
    static const uint8_t k_doors[] = {37, 38, 39, 40, 41, 42, 44, 45, 46, 47, 48, 49, 50, 51, 52, 53, 55, 56, 59, 62, 66, 72, 73, 74, 93, 94,
                                      4,  7,  8,  10, 14, 15, 16, 43, 57, 58, 60, 65, 79, 92,
                                      // pieces that rewrite the map under them
                                      23, 34, 6,  9,  90};
    g_party_count = 1;
    g_party_actors[0].head.flags = OBJ_ACTIVE;
    // As many at a time as the pool holds, each batch run for twelve frames.
    for (size_t first = 0; first < sizeof k_doors; first += EFFECT_OBJECT_COUNT) {
        fld_clear_all_effects();
        for (size_t k = first; k < sizeof k_doors && k < first + EFFECT_OBJECT_COUNT; k++) {
            const uint8_t record[7] = {14, 24, static_cast<uint8_t>(byte(k) & 1), byte(k + 1),
                                       static_cast<uint8_t>(byte(k + 2) & 1), byte(k + 3), k_doors[k]};
            fld_create_effect_from_record(record);
        }
        for (uint32_t f = 0; f < 12; f++) {
            g_party_actors[0].head.x = static_cast<int32_t>(byte(f * 2) << 16 | 0x8000);
            g_party_actors[0].head.z = static_cast<int32_t>(byte(f * 2 + 1) << 16 | 0x8000);
            g_set_piece_signal = byte(f + 7);
            g_script_scratch[0] = byte(f + 5);
            g_global_flags[byte(f + 9) % sizeof g_global_flags] ^= byte(f + 11);
            plat_reset_frame_lists();
            fx_run_effect_objects();
        }
    }
}

// Area 189's ground at points from the input, then the scenery set pieces placed at once and run
// for a few frames with the signal, the clock and the view from the input.
static void scenery(const uint8_t* data, size_t size) {
    auto byte = [&](size_t i) { return data[i % size]; };
    for (size_t i = 0; i + 8 <= size && i < 128; i += 8) {
        int32_t x, z;
        std::memcpy(&x, data + i, 4);
        std::memcpy(&z, data + i + 4, 4);
        fx_ground_height_blocks(x, z);
    }
    static const uint8_t k_scenery[] = {68, 21, 98, 61, 54, 64, 75, 76};
    fld_clear_all_effects();
    for (uint8_t sub_kind : k_scenery) {
        const uint8_t record[7] = {14, 24, static_cast<uint8_t>(byte(sub_kind) & 1), byte(sub_kind + 1),
                                   static_cast<uint8_t>(byte(sub_kind + 2) & 1), byte(sub_kind + 3), sub_kind};
        fld_create_effect_from_record(record);
    }
    for (uint32_t f = 0; f < 8; f++) {
        g_frame_index = f & 1;
        g_frame_counter = f * 7 + byte(f);
        g_set_piece_signal = byte(f + 5) % 4;
        g_sky_clock = static_cast<uint16_t>(byte(f + 6) | byte(f + 7) << 8);
        g_view_yaw = static_cast<int16_t>(byte(f + 8) | byte(f + 9) << 8);
        g_view_target_x = static_cast<int32_t>(static_cast<uint32_t>(byte(f + 10)) << 24 | byte(f + 11) << 16);
        g_view_target_z = static_cast<int32_t>(static_cast<uint32_t>(byte(f + 12)) << 24 | byte(f + 13) << 16);
        g_party_actors[0].head.height = static_cast<int32_t>(static_cast<uint32_t>(byte(f + 14)) << 24);
        g_party_actors[0].head.vertical_velocity = byte(f + 15) & 1;
        g_module_flag_blocks[14][0] = byte(f + 16);
        g_scene_step = static_cast<int8_t>(byte(f + 17) % 16);
        g_scene_substep = byte(f + 18) % 4;
        plat_reset_frame_lists();
        fx_run_effect_objects();
    }
    fld_clear_all_effects();
    // Area 189's view over the block as its height field, every sector.
    for (uint32_t f = 0; f < 8; f++) {
        g_frame_index = f & 1;
        g_view_yaw = static_cast<int16_t>(f * 512 + byte(f + 20));
        g_view_target_x = static_cast<int32_t>(static_cast<uint32_t>(byte(f + 21)) << 24 | byte(f + 22) << 12);
        g_view_target_z = static_cast<int32_t>(static_cast<uint32_t>(byte(f + 23)) << 24 | byte(f + 24) << 12);
        g_view_height = static_cast<int8_t>(byte(f + 25)) * 64;
        g_map_redraw = 3;
        plat_reset_frame_lists();
        fx_block_map_update_view();
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const size_t region = DATA_VRAM_STAGING - DATA_FIELD_MAP;
    std::memset(g_field_map, 0, region);
    std::memcpy(g_field_map, data, size < region ? size : region);
    static PartyActor leader;
    leader.party_flags = size & 1;  // raised floors counted on odd-sized inputs
    g_party_member_current = &leader;
    fld_open_field_map();
    const int32_t w = g_map_info.width, d = g_map_info.depth;
    const int32_t edges[][2] = {{-1, -1}, {0, 0}, {w - 1, d - 1}, {w, d}, {w - 1, 0}, {0, d - 1}};
    for (const auto& e : edges)
        for (int32_t q = 0; q < 4; q++) probe(e[0] * 65536 + q * 0x4000, e[1] * 65536 + q * 0x4000);
    for (size_t i = 0; i + 4 <= size && i < 256; i += 4) {
        int16_t x, z;
        std::memcpy(&x, data + i, 2);
        std::memcpy(&z, data + i + 2, 2);
        probe(x * 0x4000, z * 0x4000);  // quarter cells
        fld_set_attr_grid(static_cast<int16_t>(x >> 2), static_cast<int16_t>(z >> 2), data[i]);
        fld_set_height_step(static_cast<int16_t>(x >> 2), static_cast<int16_t>(z >> 2), static_cast<int8_t>(data[i + 1]));
    }
    g_party_member_current = nullptr;
    // Area 104's radar reads a fixed square of cells whatever the map's size.
    g_vram_upload_count = 0;
    area_104_build_radar();
    if (w == 0) return 0;
    std::memcpy(&g_ground_wave, data, size < sizeof g_ground_wave ? size : sizeof g_ground_wave);
    plat_geo_init();
    g_field_draw_flags = 0x1F;
    g_field_sprite_layer = 6;
    g_view_target_x = (w / 2) << 16;
    g_view_target_z = (d / 2) << 16;
    fld_init_map();
    g_view_scroll_speed = 64;
    g_view_target_x += 0x18000;
    g_view_yaw = static_cast<int16_t>(size * 37);
    for (uint32_t f = 0; f < 6; f++) {
        g_frame_index = f & 1;
        g_frame_counter = f + static_cast<uint32_t>(size);
        plat_reset_frame_lists();
        fld_scroll_map();
        fld_run_frame_map_commands();
        for (int r = 0; r < MAP_ROWS; r++) {
            fld_draw_row_cell_objects(r);
            fld_draw_row_cells(r);
        }
        // Switches and clears at cells around the view, taken from the input.
        const int32_t cx = (g_view_target_x >> 16) + static_cast<int8_t>(data[f % size]) % 8;
        const int32_t cz = (g_view_target_z >> 16) + static_cast<int8_t>(data[(f + 1) % size]) % 8;
        if (f & 1) fld_cell_state_on(cx, cz);
        else fld_cell_state_off(cx, cz);
        fld_cell_state_is_on(cx, cz);
        if (f == 3) fld_clear_cell(cx, cz);
    }
    fld_tint_map(static_cast<int8_t>(size));
    fld_run_map_commands();
    run_ground_wave(data[size / 2]);
    set_piece_access(data, size);
    scenery(data, size);
    return 0;
}
