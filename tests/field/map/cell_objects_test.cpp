#include "field/map/cell_objects.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/data/area_state.h"
#include "core/data/data_files.h"
#include "core/data/game_state.h"
#include "core/party/item_use.h"
#include "field/field.h"
#include "field/map/map.h"
#include "field/map/map_commands.h"
#include "field/map/map_window.h"
#include "field/actors/view.h"
#include "platform/frame_loop.h"
#include "platform/geometry.h"
#include "platform/random.h"
#include "support/kits/field_kit.h"
#include "support/kits/packet_trace.h"

namespace {

using Kit = FieldMapBuilder;
constexpr uint32_t GROUND = 0x00F80023;
constexpr uint32_t CODE = 0x00800045;  // brightness 0x80, the 16 x 16 tile at (80, 64)

uint32_t object(uint8_t kind, uint8_t words, uint16_t low = 0) { return Kit::record_head(kind, words, low); }

// A flat quad of four vertices around the cell's model position, 32 units above the ground.
std::vector<uint32_t> quad_vertices() {
    return {Kit::vertex_word(-20, -20, -32), Kit::vertex_word(20, -20, -32), Kit::vertex_word(-20, 20, -32),
            Kit::vertex_word(20, 20, -32)};
}

class CellObjectsTest : public ::testing::Test {
protected:
    FieldMapBuilder map{64, 64};

    void SetUp() override {
        plat_geo_init();
        g_area_number = 0;
        g_area_flags = 0;
        g_field_sprite_layer = 6;
        g_frame_index = 0;
        g_cur_frame = &g_frame_buffers[0];
        g_frame_counter = 0;
        g_event_scene_flags = 0;
        std::memset(&g_ground_wave, 0, sizeof g_ground_wave);
        g_view_target_x = g_view_target_z = 32 << 16;
        map.ground_everywhere(GROUND);
    }
    // Cell (33, 32): window row 22, inside the drawn columns.
    void record(int x, int z, const std::vector<uint32_t>& objects) {
        map.cell_objects.push_back(Kit::cell_record(x, z, static_cast<uint16_t>(objects.size() + 1)));
        map.cell_objects.insert(map.cell_objects.end(), objects.begin(), objects.end());
    }
    void start() {
        std::memset(g_field_map, 0, DATA_VRAM_STAGING - DATA_FIELD_MAP);
        const std::vector<uint8_t> b = map.bytes();
        std::memcpy(g_field_map, b.data(), b.size());
        fld_init_map();
        fld_scroll_map();  // builds the window and leaves the camera current
    }
    int row_of(int x, int z) const { return (x - g_window_origin_x) + (z - g_window_origin_z); }
    // The trace of one row's cell objects (the row's ground quads left out).
    std::vector<std::string> draw(int x = 33, int z = 32) {
        const int row = row_of(x, z);
        plat_reset_frame_lists();
        plat_clear_ordering_table(g_cur_frame->ot.entry, OT_LAYERS);
        PacketChain& ground = g_row_lists[g_frame_index & 1][row][ROW_LIST_GROUND];
        ground.head = 0;
        ground.tail = &ground.head;
        fld_draw_row_cell_objects(row);
        plat_link_layers_into_ot();
        return trace_ordering_table(&g_cur_frame->ot);
    }
    static int count(const std::vector<std::string>& t, const std::string& part) {
        return static_cast<int>(std::count_if(t.begin(), t.end(), [&](const std::string& l) { return l.find(part) != std::string::npos; }));
    }
    uint32_t kind_at(int x, int z, int object_number) {
        const uint16_t* row = g_cell_object_index[(g_window_row_base + 1 + row_of(x, z)) % WINDOW_ROWS];
        const int d = (x - g_window_origin_x) - (z - g_window_origin_z);
        uint32_t w = row[(g_window_column_base + 1 + d / 2) % WINDOW_COLUMNS];  // head + 1: the first object
        if (!w) return 0xFFFFFFFF;
        for (int i = 0; i < object_number; i++) w += (fld_map_word(w) >> 16) & 0xFF;
        return fld_map_word(w) >> 24;
    }
};

TEST_F(CellObjectsTest, ConditionalPolygonsDrawWhenTheConditionHoldsAndAdvanceEitherWay) {
    std::vector<uint32_t> objects = {object(0, 6, 0x4000)};
    for (uint32_t v : quad_vertices()) objects.push_back(v);
    objects.push_back(CODE);
    objects.push_back(object(0, 6, 0x4001));
    for (uint32_t v : quad_vertices()) objects.push_back(v);
    objects.push_back(CODE | 0x40004000);  // bits 14 and 30: layer 7
    objects.push_back(object(4, 1));       // a panel after them
    record(33, 32, objects);
    start();
    const std::vector<std::string> t = draw();
    EXPECT_EQ(count(t, "textured_quad"), 2);
    EXPECT_EQ(count(t, "L7 textured_quad"), 1);
    EXPECT_EQ(count(t, "uv=80,64"), 1);
}

TEST_F(CellObjectsTest, PropsStandOnTheCellBeforeInPlanesOfTwoHalves) {
    record(33, 32, {object(1, 1), object(2, 1), object(3, 1), object(49, 1), object(10, 1)});
    start();
    g_field_sprite_layer = 4;
    const std::vector<std::string> t = draw();
    // Types 1 and 3 have three planes, type 2 two; each plane two quads; type 10 none.
    EXPECT_EQ(count(t, "L4 textured_quad"), 6 + 4 + 6);
    EXPECT_EQ(count(t, "L6 textured_quad"), 6);  // kind 49 on layer 6
    EXPECT_EQ(count(t, "tpage=0x001B"), 22);
    EXPECT_EQ(count(t, "uv=0,0"), 3 + 2 + 3);  // the left halves of types 1, 2 and 49 start at (0, 0)
}

TEST_F(CellObjectsTest, PanelsStandOnCorners2And1) {
    record(33, 32, {object(4, 1), object(52, 1)});
    start();
    g_field_sprite_layer = 4;
    const std::vector<std::string> t = draw();
    EXPECT_EQ(count(t, "L4 textured_quad"), 1);
    EXPECT_EQ(count(t, "L6 textured_quad"), 1);
    // Code 0xB1800110: table A tile 0x10 of set 3, 4-bit colour table 1.
    EXPECT_EQ(count(t, "tpage=0x001B"), 2);
}

TEST_F(CellObjectsTest, SteamIsEightAdditiveQuadsFadingUpward) {
    record(33, 32, {object(15, 1)});
    start();
    plat_rand_reset();
    const std::vector<std::string> a = draw();
    EXPECT_EQ(count(a, "textured_quad semi"), 8);
    EXPECT_EQ(count(a, "rgb=248,248,248"), 1);
    EXPECT_EQ(count(a, "rgb=80,80,80"), 1);
    plat_rand_reset();
    EXPECT_EQ(draw(), a);  // the jitter comes from the game's generator
}

TEST_F(CellObjectsTest, AnimatedPolygonsShowTheFrameOfTheThresholds) {
    // Period 12, two frames starting at 4 and 8.
    std::vector<uint32_t> objects = {object(16, 9, 0x4001)};
    for (uint32_t v : quad_vertices()) objects.push_back(v);
    objects.push_back(12 | 2 << 8 | 4 << 16 | 8 << 24);
    objects.push_back(0x00800011);
    objects.push_back(0x00800022);
    objects.push_back(0);  // (n + 5) / 4 = 1 block word; the last word pads the object
    objects[0] = object(16, static_cast<uint8_t>(objects.size()), 0x4001);
    record(33, 32, objects);
    start();
    g_frame_counter = 1;
    EXPECT_EQ(count(draw(), "uv=16,16"), 1);
    g_frame_counter = 17;  // t = 5
    EXPECT_EQ(count(draw(), "uv=32,32"), 1);
    g_frame_counter = 23;  // t = 11: past the last threshold, the last frame
    EXPECT_EQ(count(draw(), "uv=32,32"), 1);
    // A zero period shows frame 0 instead of dividing by zero.
    fld_set_map_word(g_map_info.header.cell_objects + 6, 0 | 2 << 8 | 4 << 16 | 8 << 24);
    EXPECT_EQ(count(draw(), "uv=16,16"), 1);
}

TEST_F(CellObjectsTest, ShadeOverlaysCoverTheCellsQuad) {
    map.header_extra.shade_colours[1] = 31 << 10;  // blue
    record(33, 32, {object(25, 1)});               // (25 - 16) = 9: the ground quad, shade colour 1
    start();
    const std::vector<std::string> t = draw();
    ASSERT_EQ(count(t, "flat_quad"), 1);
    EXPECT_EQ(count(t, "rgb=0,0,248"), 1);
    const PrimTexturedQuad* ground = fld_cell_prim(33, 32);
    ASSERT_NE(ground, nullptr);
    const std::string line = *std::find_if(t.begin(), t.end(), [](const std::string& l) { return l.find("flat_quad") != std::string::npos; });
    char corner[64];
    std::snprintf(corner, sizeof corner, "(%g,%g,", ground->v[3].x, ground->v[3].y);
    EXPECT_NE(line.find(corner), std::string::npos) << line << " " << corner;
}

TEST_F(CellObjectsTest, ShadedPolygonsBetweenDrawModes) {
    std::vector<uint32_t> objects = {object(33, 9, 0x4001)};
    for (uint32_t v : quad_vertices()) objects.push_back(v);
    objects.push_back(0x81FF0000);  // red, semi-transparent, blend 1
    objects.push_back(0x0000FF00);
    objects.push_back(0x000000FF);
    objects.push_back(0x00FFFFFF);
    record(33, 32, objects);
    start();
    const std::vector<std::string> t = draw();
    EXPECT_EQ(count(t, "gouraud_quad semi"), 1);
    EXPECT_EQ(count(t, "draw_mode"), 2);
    EXPECT_EQ(count(t, "rgb=255,0,0"), 1);
}

TEST_F(CellObjectsTest, RotatingPolygonsTurnAndLeaveTheCameraCurrent) {
    auto packed = [](int x, int y, int z) {
        return static_cast<uint32_t>(x & 0x3FF) << 20 | static_cast<uint32_t>(y & 0x3FF) << 10 | static_cast<uint32_t>(z & 0x3FF);
    };
    record(33, 32, {object(34, 9, 0x4001), Kit::vertex_word(0, 0, -64), packed(0, 4, 0), 0,
                    packed(-30, 0, -30), packed(30, 0, -30), packed(-30, 0, 30), packed(30, 0, 30), CODE});
    start();
    const std::vector<std::string> a = draw();
    EXPECT_EQ(count(a, "textured_quad"), 1);
    EXPECT_EQ(std::memcmp(g_geo_matrix.m, g_view_matrix.m, sizeof g_view_matrix.m), 0);
    EXPECT_EQ(std::memcmp(g_geo_matrix.t, g_view_matrix.t, sizeof g_view_matrix.t), 0);
    g_frame_counter = 100;
    EXPECT_NE(draw(), a);  // it has turned
}

TEST_F(CellObjectsTest, BillboardsFaceTheScreen) {
    const uint32_t box = static_cast<uint32_t>(static_cast<uint8_t>(-8)) << 24 | 16u << 16 |
                         static_cast<uint32_t>(static_cast<uint8_t>(-16)) << 8 | 16u;
    record(33, 32, {object(39, 6, 0x4001), Kit::vertex_word(0, 0, -32), 1 | 1 << 8, box, CODE | 0x8000, 0});
    start();
    const std::vector<std::string> t = draw();
    ASSERT_EQ(count(t, "textured_quad"), 1);
    EXPECT_EQ(count(t, "semi"), 0);  // bit 15 of the code is ignored
    // Zero period: frame 0, drawn the same.
    fld_set_map_word(g_map_info.header.cell_objects + 3, 0 | 1 << 8);
    EXPECT_EQ(draw(), t);
}

TEST_F(CellObjectsTest, FencesOneOrTwoFaces) {
    record(33, 32, {object(63, 1), object(71, 1), object(75, 1)});
    start();
    const std::vector<std::string> t = draw();
    EXPECT_EQ(count(t, "textured_quad"), 1 + 2);
}

TEST_F(CellObjectsTest, WaveKindsFollowTheGroundWave) {
    std::vector<uint32_t> plain = {object(0, 6, 0x4001)}, wave = {object(40, 6, 0x4001)};
    for (uint32_t v : quad_vertices()) {
        plain.push_back(v);
        wave.push_back(v);
    }
    plain.push_back(CODE);
    wave.push_back(CODE);
    record(33, 32, plain);
    record(33, 33, wave);
    start();
    const std::vector<std::string> flat_plain = draw(33, 32), flat_wave = draw(33, 33);
    ASSERT_EQ(count(flat_wave, "textured_quad"), 1);
    // The grid covers the cell: its vertices move, the plain kind's do not.
    g_ground_wave.origin_x = 30;
    g_ground_wave.origin_z = 30;
    for (auto& row : g_ground_wave.cells)
        for (int8_t& c : row) c = 3;
    EXPECT_EQ(draw(33, 32), flat_plain);
    EXPECT_NE(draw(33, 33), flat_wave);
}

TEST_F(CellObjectsTest, GroundWaveOffsets) {
    g_ground_wave.origin_x = 2;
    g_ground_wave.origin_z = 1;
    for (int r = 0; r < GROUND_WAVE_ROWS; r++)
        for (int c = 0; c < GROUND_WAVE_COLUMNS; c++) g_ground_wave.cells[r][c] = static_cast<int8_t>(r * 16 + c);
    // Model x, z to half cells: (p + 0x4000) >> 6; minus twice the origin gives C (x) and R (z).
    auto at = [](int C, int R) { return fld_ground_wave_offset((C + 4) * 64 - 0x4000, (R + 2) * 64 - 0x4000); };
    auto P = [](int r, int c) { return static_cast<int>(g_ground_wave.cells[r][c]); };
    EXPECT_EQ(at(0, 0), -8 * (P(0, 1) + P(1, 0)));
    EXPECT_EQ(at(1, 0), -8 * (P(0, 1) + P(1, 1)));
    EXPECT_EQ(at(0, 1), -8 * (P(1, 0) + P(1, 1)));
    EXPECT_EQ(at(3, 5), -16 * P(3, 2));
    EXPECT_EQ(at(27, 31), -16 * P(16, 14));
    EXPECT_EQ(at(28, 0), 0);
    EXPECT_EQ(at(0, 32), 0);
    EXPECT_EQ(at(-1, 0), 0);
    // Exchanged: x gives R and z gives C.
    g_ground_wave.flags = 1;
    EXPECT_EQ(fld_ground_wave_offset((3 + 4) * 64 - 0x4000, (5 + 2) * 64 - 0x4000), -16 * P(2, 3));
}

TEST_F(CellObjectsTest, KindSwapsWalkEachIndexedRecordByItsObjectsAndStopAtABadLength) {
    // Record A: a data word that reads like kind 0x27 inside a two-word object. Record B: an
    // object of length 0 ends the walk. Record C: an object running past the record's end.
    record(33, 32, {object(0x00, 1, 0x1234), object(0x21, 2, 7), 0x27000000, object(0x27, 1), object(4, 1)});
    record(34, 32, {object(0x22, 1), object(0x00, 0), object(0x21, 1)});
    record(35, 32, {object(0x00, 1), object(0x21, 5)});
    start();
    const uint32_t list = g_map_info.header.cell_objects;
    std::vector<uint32_t> words;
    for (uint32_t w = list; w < list + 15; w++) words.push_back(fld_map_word(w));
    static const uint8_t plain[] = {0x00, 0x21, 0x22, 0x27}, wave[] = {0x28, 0x29, 0x2A, 0x2B};
    fld_swap_window_cell_kinds(plain, wave, 4);
    auto kind = [&](uint32_t at) { return fld_map_word(list + at) >> 24; };
    EXPECT_EQ(fld_map_word(list + 1), 0x28011234u);
    EXPECT_EQ(kind(2), 0x29u);
    EXPECT_EQ(fld_map_word(list + 3), 0x27000000u);
    EXPECT_EQ(kind(4), 0x2Bu);
    EXPECT_EQ(kind(5), 4u);
    EXPECT_EQ(kind(7), 0x2Au);
    EXPECT_EQ(kind(8), 0x00u);
    EXPECT_EQ(kind(9), 0x21u);
    EXPECT_EQ(kind(11), 0x28u);
    EXPECT_EQ(kind(12), 0x21u);
    // Swapping again changes nothing; swapping back restores every word.
    fld_swap_window_cell_kinds(plain, wave, 4);
    EXPECT_EQ(kind(2), 0x29u);
    fld_swap_window_cell_kinds(wave, plain, 4);
    for (uint32_t w = 0; w < words.size(); w++) EXPECT_EQ(fld_map_word(list + w), words[w]) << w;
}

TEST_F(CellObjectsTest, SwitchCycles35To36To37To35AndAppliesTwice) {
    map.attribute(34, 32, 0x10);
    map.cell_changes = {0x8000 | 2u << 16, 3u << 24 | 34u << 8 | 32, 0x00200010};
    record(33, 32, {object(35, 1, 0)});
    start();
    EXPECT_FALSE(fld_cell_state_on(40, 40));  // no record there
    EXPECT_FALSE(fld_cell_state_on(2, 2));    // outside the window
    // Cells, not 16.16 positions; coordinates at the ends of the range are no cell either.
    EXPECT_FALSE(fld_cell_state_on(33 << 16, 32 << 16));
    EXPECT_FALSE(fld_cell_state_on(INT32_MAX, INT32_MAX));
    EXPECT_FALSE(fld_cell_state_on(INT32_MIN, INT32_MAX));
    EXPECT_TRUE(fld_cell_state_on(33, 32));
    EXPECT_EQ(kind_at(33, 32, 0), 36u);
    EXPECT_EQ(fld_read_attr_grid(34, 32), 0x10);
    draw();
    EXPECT_EQ(kind_at(33, 32, 0), 37u);
    EXPECT_EQ(fld_read_attr_grid(34, 32), 0x20);
    fld_set_attr_grid(34, 32, 0x77);  // shows that the second half applies again
    draw();
    EXPECT_EQ(kind_at(33, 32, 0), 35u);
    EXPECT_EQ(fld_read_attr_grid(34, 32), 0x20);
    fld_set_attr_grid(34, 32, 0x77);
    draw();  // kind 35 draws nothing and applies nothing
    EXPECT_EQ(fld_read_attr_grid(34, 32), 0x77);
    EXPECT_FALSE(fld_cell_state_on(33, 32));  // already on: the object cycles, the record stays
    draw();
    draw();
    EXPECT_EQ(kind_at(33, 32, 0), 35u);
    EXPECT_TRUE(fld_cell_state_off(33, 32));
    draw();
    draw();
    EXPECT_EQ(fld_read_attr_grid(34, 32), 0x10);
}

// The state a switch stands in is its record's bit 0, whichever half of the cycle it is in.
TEST_F(CellObjectsTest, ASwitchTellsWhetherItStandsOn) {
    map.cell_changes = {0x8000, 0x8001};
    record(33, 32, {object(35, 1, 0)});
    record(34, 32, {object(35, 1, 1)});
    record(35, 32, {object(3, 1)});
    start();
    EXPECT_FALSE(fld_cell_state_is_on(33, 32));
    EXPECT_FALSE(fld_cell_state_is_on(34, 32));  // every switch starts off
    fld_set_map_word(g_map_info.header.cell_changes + 1u, 0x8001);
    EXPECT_TRUE(fld_cell_state_is_on(34, 32));
    EXPECT_FALSE(fld_cell_state_is_on(35, 32));  // no switch there
    EXPECT_FALSE(fld_cell_state_is_on(2, 2));    // outside the window
    ASSERT_TRUE(fld_cell_state_on(33, 32));
    EXPECT_TRUE(fld_cell_state_is_on(33, 32));   // at once, before the halves are drawn
    draw();
    EXPECT_TRUE(fld_cell_state_is_on(33, 32));
    draw();
    ASSERT_TRUE(fld_cell_state_off(33, 32));
    EXPECT_FALSE(fld_cell_state_is_on(33, 32));
}

TEST_F(CellObjectsTest, ClearCellTakesThePropsOfTheNextCell) {
    g_view_target_x = 12 << 16;
    g_view_target_z = 6 << 16;
    map.attribute(10, 4, 253);
    record(11, 4, {object(3, 1), object(9, 1), object(4, 1), object(39, 1)});
    start();
    fld_clear_cell(10, 4);
    EXPECT_EQ(fld_read_attr_grid(10, 4), 0);
    EXPECT_EQ(kind_at(11, 4, 0), 48u);
    EXPECT_EQ(kind_at(11, 4, 1), 48u);
    EXPECT_EQ(kind_at(11, 4, 2), 4u);
    EXPECT_EQ(kind_at(11, 4, 3), 48u);
}

TEST_F(CellObjectsTest, ALaterRecordForTheSameCellWinsAndOnlyWindowCellsAreIndexed) {
    record(33, 32, {object(4, 1)});
    record(33, 32, {object(52, 1)});
    record(63, 63, {object(4, 1)});
    start();
    g_field_sprite_layer = 4;
    const std::vector<std::string> t = draw();
    EXPECT_EQ(count(t, "L4 textured_quad"), 0);
    EXPECT_EQ(count(t, "L6 textured_quad"), 1);
    int indexed = 0;
    for (auto& row : g_cell_object_index)
        for (uint16_t w : row) indexed += w != 0;
    EXPECT_EQ(indexed, 1);
}

}  // namespace
