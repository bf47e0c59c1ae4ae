#include "field/map/map.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/data/data_files.h"
#include "field/map/map_attributes.h"
#include "field/actors/marker_actor.h"
#include "field/party/party_actor.h"
#include "support/kits/field_kit.h"

namespace {

constexpr int32_t cells(double c) { return static_cast<int32_t>(c * 65536); }

// 4 x 3 cells. Row 0: flat 2, a step up to flat 4, a ramp from 4 up to 6 along x, flat 6.
// Rows 1 and 2 flat 2, except (3, 2) flat 5 at the far corner.
FieldMapBuilder step_and_ramp() {
    FieldMapBuilder m(4, 3);
    for (int z = 0; z < 3; z++)
        for (int x = 0; x < 4; x++) m.flat(x, z, 2);
    m.flat(1, 0, 4).corners(2, 0, 4, 6, 4, 6).flat(3, 0, 6).flat(3, 2, 5);
    m.attribute(1, 1, 0x10).attribute(3, 2, 0xA1);
    return m;
}

class MapGridTest : public ::testing::Test {
protected:
    void SetUp() override { open(step_and_ramp()); }
    void TearDown() override {
        g_current_object = nullptr;
        g_party_member_current = nullptr;
        g_marker_actor = FieldActor{};
    }
    void open(const FieldMapBuilder& m) {
        std::memset(g_field_map, 0, DATA_VRAM_STAGING - DATA_FIELD_MAP);
        const std::vector<uint8_t> b = m.bytes();
        std::memcpy(g_field_map, b.data(), b.size());
        ASSERT_TRUE(fld_open_field_map());
    }
    std::vector<uint8_t> block() const {
        return std::vector<uint8_t>(g_field_map, g_field_map + (DATA_VRAM_STAGING - DATA_FIELD_MAP));
    }
};

TEST_F(MapGridTest, GroundHeights) {
    struct Case {
        double x, z;
        int height;
    };
    const Case cases[] = {
        {0.0, 0.0, 64},    // centre: (b1 + b2) x 16
        {2.0, 0.0, 160},   // the ramp's centre: its rising diagonal
        {0.5, 0.0, 128},   // border: the higher side, the step's top
        {0.75, 0.0, 128},  // read as 0.5
        {0.25, 0.0, 64},   // read as 0.0
        {0.0, 0.5, 64},
        {0.5, 0.5, 128},   // corner of four cells: the largest byte x 32
        {2.5, 0.0, 192},   // ramp top edge against the flat 6
        {3.5, 0.0, 192},   // far edge: the cell's own edge continues
        {3.5, 2.5, 160},   // far corner
        {2.5, 1.5, 160},   // corner touching the flat-5 cell
        {-0.5, 0.0, 0},    // outside
        {4.0, 0.0, 0},
        {0.0, 3.0, 0},
        {0.0, -0.25, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(fld_ground_height(cells(c.x), cells(c.z)), c.height) << c.x << ", " << c.z;
}

TEST_F(MapGridTest, SlopeHeights) {
    struct Case {
        double x, z;
        uint8_t facing;
        int height;
        uint8_t flag;
    };
    // The corner at (0.5, 0.5) has the bytes 2, 4, 2, 2 going round it.
    const Case cases[] = {
        {0.0, 0.0, 0, 64, 0},     // centre
        {0.0, 0.5, 0, 64, 0},     // a border with the same bytes on both sides is continuous
        {0.5, 0.0, 3, 64, 1},     // the step: |4 - 8| x 16
        {2.5, 0.0, 3, 192, 0},    // ramp top meets the flat 6: continuous
        {0.5, 0.5, 0, 0, 1},      // even facing: |c0 - c2|
        {0.5, 0.5, 2, 64, 1},     // |c1 - c3|
        {0.5, 0.5, 4, 0, 1},      // |c2 - c0|
        {0.5, 0.5, 1, 64, 1},     // odd facing: |max(c0, c1) - c2|
        {0.5, 0.5, 5, 0, 1},      // |max(c2, c3) - c0|
        {0.5, 0.5, 7, 64, 1},     // |max(c3, c0) - c1|
        {1.5, 1.5, 3, 64, 0},     // four equal bytes: flat
        {3.5, 0.0, 3, 192, 0},    // far edge continues the cell
        {9.0, 0.0, 3, 0, 0},      // outside
    };
    for (const Case& c : cases) {
        g_slope_flag = 7;
        EXPECT_EQ(fld_ground_height_slope(cells(c.x), cells(c.z), c.facing), c.height) << c.x << ", " << c.z << " f" << int(c.facing);
        EXPECT_EQ(g_slope_flag, c.flag) << c.x << ", " << c.z << " f" << int(c.facing);
    }
}

TEST_F(MapGridTest, RaisedFloorLiftsOnlyFlaggedActors) {
    fld_set_height_step(0, 0, 2);
    EXPECT_EQ(fld_ground_height(0, 0), 64);  // plain queries ignore raised floors
    PartyActor& leader = g_party_actors[0];
    leader = PartyActor{};
    g_party_member_current = &leader;
    EXPECT_EQ(fld_actor_ground_height(0, 0), 64);
    leader.party_flags = PARTY_ON_RAISED_FLOOR;
    EXPECT_EQ(fld_actor_ground_height(0, 0), 128);
    EXPECT_EQ(fld_actor_ground_height(cells(0.5), 0), 128);    // border: both bytes lifted by 2
    EXPECT_EQ(fld_actor_ground_slope(cells(0.5), 0, 3), 128);  // lifted to meet the step: continuous
    EXPECT_EQ(g_slope_flag, 0);
    EXPECT_EQ(g_height_step_scale, 0);
    // The marker follows its copy of the leader's flags.
    g_party_member_current = nullptr;
    g_current_object = &g_marker_actor.head;
    EXPECT_EQ(fld_actor_ground_height(0, 0), 64);
    g_marker_actor.head.parameter = 1;
    EXPECT_EQ(fld_actor_ground_height(0, 0), 128);
    EXPECT_EQ(g_height_step_scale, 0);
}

TEST_F(MapGridTest, AttributesAndWritersStayInsideTheMap) {
    EXPECT_EQ(fld_read_attr_grid(1, 1), 0x10);
    EXPECT_EQ(fld_attribute_at(cells(3.4), cells(2.9)), 0xA1);
    const std::vector<uint8_t> before = block();
    const int16_t outside[][2] = {{-1, 0}, {0, -1}, {4, 0}, {0, 3}, {-32768, 5}, {3, 32767}};
    for (const auto& p : outside) {
        EXPECT_EQ(fld_read_attr_grid(p[0], p[1]), 0xF0) << p[0] << ", " << p[1];
        EXPECT_EQ(fld_attribute_at(p[0] * 65536, p[1] * 65536), 0xF0) << p[0] << ", " << p[1];
        fld_set_attr_grid(p[0], p[1], 0x55);
        fld_set_height_step(p[0], p[1], 9);
        fld_set_corner_word(p[0], p[1], 0x01010101);
        EXPECT_EQ(fld_cell_index(p[0], p[1]), 0);
    }
    EXPECT_EQ(block(), before);
    fld_set_attr_grid(3, 2, 0x20);
    EXPECT_EQ(fld_read_attr_grid(3, 2), 0x20);
}

TEST_F(MapGridTest, CellIndexesAndDefinitionWords) {
    FieldMapBuilder m = step_and_ramp();
    const uint16_t first = m.add_definition(0x12345678);
    m.add_definition(0x9ABCDEF0);
    m.cell_index(2, 1, first);
    open(m);
    EXPECT_EQ(fld_cell_index(2, 1), first);
    EXPECT_EQ(fld_cell_index(0, 0), 0);
    uint32_t w = 0;
    ASSERT_TRUE(fld_definition_word(first + 1, &w));
    EXPECT_EQ(w, 0x9ABCDEF0u);
    EXPECT_FALSE(fld_definition_word(0xFFFFFFu, &w));
}

// A damaged header opens no map: every query reads outside and every writer does nothing.
TEST_F(MapGridTest, DamagedHeaderOpensNoMap) {
    struct Case {
        const char* what;
        size_t field;
        uint16_t value;
    };
    const Case cases[] = {
        {"attribute grid past the block", offsetof(FieldMapHeader, attribute_grid), 0xFFFF},
        {"height grid past the block", offsetof(FieldMapHeader, height_base_grid), 0x6400},
        {"index grid inside the header", offsetof(FieldMapHeader, cell_index_grid), 1},
        {"no cells", 0, 0},
        {"corner words past the block", 0, 0xFFFF},  // 255 x 255 cells
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> b = step_and_ramp().bytes();
        std::memcpy(b.data() + c.field, &c.value, 2);
        std::memset(g_field_map, 0, DATA_VRAM_STAGING - DATA_FIELD_MAP);
        std::memcpy(g_field_map, b.data(), b.size());
        EXPECT_FALSE(fld_open_field_map()) << c.what;
        EXPECT_EQ(fld_ground_height(0, 0), 0) << c.what;
        EXPECT_EQ(fld_read_attr_grid(0, 0), 0xF0) << c.what;
        const std::vector<uint8_t> before = block();
        fld_set_attr_grid(0, 0, 1);
        fld_set_height_step(0, 0, 1);
        EXPECT_EQ(block(), before) << c.what;
    }
}

}  // namespace
