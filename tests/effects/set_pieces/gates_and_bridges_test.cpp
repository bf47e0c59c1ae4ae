// The gates and bridges that move once: area 27's swinging leaves (4), area 41's sliding gates (7)
// and falling bridge (8), area 48's double gate (10).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "core/data/flags.h"
#include "core/data/game_state.h"
#include "effects/set_pieces/set_piece_view.h"
#include "field/map/map.h"
#include "field/map/map_window.h"
#include "field/objects/effect_slots.h"
#include "support/kits/set_piece_kit.h"

namespace {

// Places one gate or bridge on a map of uniform cell attributes, drives it through the flag or
// area state that it waits for, and checks the quads drawn, the map rows they are linked to, the
// sounds and the cell attributes left behind. enter() builds the map, places the piece and keeps
// its second frame in init, so flags set before enter() test the starting state and flags set
// afterwards test the movement. The flags and effect slots are globals that outlive a single
// placement, which is why SetUp() clears flag blocks 2 and 3, and why a test placing several
// pieces must clean up between them.
const std::vector<uint16_t> k_silent = {};

// The turn of a quad about the height axis, in 4096ths, from its edge from vertex 1 to vertex 0
// (local +z before the turn; a quarter turn takes local +x to map +z).
int turn_of(const SpQuad& q) {
    const double dx = q.v[0][0] - q.v[1][0], dz = q.v[0][1] - q.v[1][1];
    // Negating dx makes the angle grow from map +z toward map -x, which is where a quarter turn
    // carries local +z. An edge with dx = -128 and dz = 0 gives atan2(128, 0), a quarter circle,
    // so 1024.
    const double a = std::atan2(-dx, dz) * 4096.0 / (2 * M_PI);
    // atan2 gives the half circle below zero as negative, so 4096 is added: -2048 becomes 2048.
    // The limit is -1 and not 0 so that a tiny negative rounding error on an unturned leaf stays
    // near 0 and does not wrap to about 4095.
    return static_cast<int>(std::lround(a < -1 ? a + 4096 : a));
}

std::string row_at(int32_t x, int32_t z, int offset) { return "R" + std::to_string(fld_map_row_at(x, z, offset)); }
// Map positions carry 16 fraction bits, so 70.5 cells become 4620288.
int32_t cells(double c) { return static_cast<int32_t>(c * 65536); }

struct GatesAndBridges : ::testing::Test {
    SetPieceKit kit;
    EffectObject* piece = nullptr;
    SpFrame init{};
    void SetUp() override {
        for (int b : {2, 3}) std::memset(g_module_flag_blocks[b], 0, sizeof g_module_flag_blocks[b]);
    }
    void enter(uint8_t sub_kind, uint8_t tile_x, int look_x, int look_z, uint8_t map_w = 60, uint8_t map_d = 60) {
        FieldMapBuilder m(map_w, map_d);
        // Attribute 7 in every cell differs from the 80 and the 0 that a gate writes, so a test
        // can tell an untouched cell from a locked or released one.
        for (int z = 0; z < map_d; z++)
            for (int x = 0; x < map_w; x++) m.attribute(x, z, 7);
        kit.map(m);
        kit.look_at(look_x, look_z);
        piece = &kit.place(sub_kind, tile_x, 0);
        kit.frames(1);
        init = kit.frame();
    }
    uint8_t attr(int x, int z) const { return fld_read_attr_grid(static_cast<int16_t>(x), static_cast<int16_t>(z)); }
};

// --- 4 ---

TEST_F(GatesAndBridges, SwingingLeavesOpenPastAQuarterByAStepThenLeafAStandsAlone) {
    enter(4, 0, 70, 72);
    EXPECT_EQ(piece->state, 1);
    ASSERT_EQ(init.quads.size(), 2u);
    EXPECT_EQ(turn_of(init.quads[0]), 0);
    EXPECT_EQ(turn_of(init.quads[1]), 2048);
    // Each leaf is sorted by the row of its own hinge: leaf A at 71.5, the other two rows on at
    // 73.5.
    const int32_t ax = cells(70.5), az = cells(71.5), bz = cells(73.5);
    // rfind with a start of 0 can match only at the beginning, so a result of 0 means the line
    // starts with this row and packet name.
    EXPECT_EQ(init.rows[0].rfind(row_at(ax, az, 0) + " textured_quad", 0), 0u) << init.rows[0];
    EXPECT_EQ(init.rows[1].rfind(row_at(ax, bz, -1) + " textured_quad", 0), 0u) << init.rows[1];
    // Hinged at its place: vertex 3 is the local origin.
    EXPECT_EQ(init.quads[0].v[3][0], 70 * 128 - 16320);
    // In drawing units a cell is 128 wide and the origin is shifted by 16384, so this is the hinge
    // row az again: 71.5 * 128 - 16384 = -7232.
    EXPECT_EQ(init.quads[0].v[3][1], 71 * 128 - 16320);
    EXPECT_EQ(init.quads[0].v[0][2], -382);

    sys_set_flag(g_module_flag_blocks[2], 23);
    EXPECT_EQ(kit.frame().substate, 2);
    const std::vector<SpFrame> opening = kit.until_substate(3);
    ASSERT_EQ(opening.size(), 33u);
    // The leaves turn 32 a frame, so 33 frames reach 1056, one step beyond the quarter turn of
    // 1024. The other leaf turns the opposite way from 2048 and ends at 992. The tolerance of 6
    // absorbs the rounding of vertices to whole units.
    EXPECT_NEAR(turn_of(opening[0].quads.at(0)), 32, 6);
    const SpFrame& last = opening.back();
    ASSERT_EQ(last.quads.size(), 2u);
    EXPECT_NEAR(turn_of(last.quads[0]), 1056, 6);
    EXPECT_NEAR(turn_of(last.quads[1]), 992, 6);
    EXPECT_EQ(last.rows[0].rfind(row_at(ax, az, -1), 0), 0u);
    // One frame later the overshoot is gone: leaf A rests at exactly a quarter turn and the second
    // leaf is no longer drawn.
    const SpFrame open = kit.frame();
    ASSERT_EQ(open.quads.size(), 1u);
    EXPECT_NEAR(turn_of(open.quads[0]), 1024, 6);
    EXPECT_EQ(open.rows[0].rfind(row_at(ax, az, -1) + " draw_mode tpage=0x0095", 0), 0u) << open.rows[0];
}

TEST_F(GatesAndBridges, SwingingLeavesEnteredAfterTheirFlagStandOpen) {
    sys_set_flag(g_module_flag_blocks[2], 23);
    enter(4, 0, 70, 72);
    EXPECT_EQ(piece->state, 3);
    ASSERT_EQ(init.quads.size(), 1u);
    EXPECT_NEAR(turn_of(init.quads[0]), 1024, 6);
}

// --- 7 ---

TEST_F(GatesAndBridges, ASlidingGateLocksItsCellsAndSlidesTwoCellsOnItsFlag) {
    // A block of 20 stands for g_global_flags in this table; other values index
    // g_module_flag_blocks.
    struct Gate {
        uint8_t index, row, block, flag;
    };
    for (const Gate& g : {Gate{0, 18, 3, 4}, Gate{1, 29, 20, 131}, Gate{2, 40, 20, 132}}) {
        SCOPED_TRACE(int(g.index));
        // gtest runs SetUp() once per test, not once per pass of this loop, so the flag blocks are
        // cleared again by hand, and the global flags with them.
        SetUp();
        std::memset(g_global_flags, 0, sizeof g_global_flags);
        enter(7, g.index, 41, g.row);
        EXPECT_EQ(piece->state, 1);
        EXPECT_EQ(attr(41, g.row), 80);
        EXPECT_EQ(attr(41, g.row + 1), 80);
        const int z0 = g.row * 128 - 16448;
        EXPECT_EQ(piece->x, -11136);
        EXPECT_EQ(piece->z, z0);
        ASSERT_EQ(init.quads.size(), 3u);  // the panel's two quads, the plate
        EXPECT_EQ(init.quads[0].v[0][0], -11136);
        EXPECT_EQ(init.quads[0].v[0][1], z0);
        EXPECT_EQ(init.quads[0].v[1][1], z0 + 128);
        EXPECT_EQ(init.quads[0].v[0][2], -512);
        EXPECT_EQ(init.quads[0].v[2][2], -128);
        EXPECT_EQ(init.quads[2].v[0][0], -11136 + 16);
        EXPECT_EQ(init.quads[2].v[0][1], z0 + 256);
        // Each panel quad is sorted by the row of its own middle, 64 and 192 units along from z0,
        // so the two halves land in different rows.
        EXPECT_EQ(init.rows[0].rfind(row_at(fx_map_coord(-11136), fx_map_coord(z0 + 64), 1), 0), 0u);
        EXPECT_EQ(init.rows[1].rfind(row_at(fx_map_coord(-11136), fx_map_coord(z0 + 192), 1), 0), 0u);
        sys_set_flag(g.block == 20 ? g_global_flags : g_module_flag_blocks[g.block], g.flag);
        EXPECT_EQ(kit.frame().substate, 2);
        const std::vector<SpFrame> sliding = kit.until_substate(3);
        // Two cells are 256 units, covered in 32 frames at 8 a frame.
        ASSERT_EQ(sliding.size(), 32u);
        EXPECT_EQ(sliding[0].quads.size(), 2u);  // the plate is left behind
        EXPECT_EQ(piece->z, z0 + 256);
        // Opening writes 0 to the cells; it does not put back the 7 they held before the gate
        // locked them.
        EXPECT_EQ(attr(41, g.row), 0);
        EXPECT_EQ(attr(41, g.row + 1), 0);
        // The slot number is the piece's offset in g_effect_objects. Freeing it lets the next pass
        // start without this gate.
        fld_clear_effect(static_cast<uint8_t>(piece - g_effect_objects));
    }
}

TEST_F(GatesAndBridges, AGateWhoseFlagIsSetStartsOpenWithTheMapsCells) {
    sys_set_flag(g_module_flag_blocks[3], 4);
    enter(7, 0, 41, 18);
    EXPECT_EQ(piece->state, 3);
    // Row 18's shut position plus the full slide of 256. A gate that starts open never locks its
    // cells, so they keep the map's 7.
    EXPECT_EQ(piece->z, 20 * 128 - 16448);
    EXPECT_EQ(attr(41, 18), 7);
    EXPECT_EQ(attr(41, 19), 7);
    EXPECT_EQ(kit.frame().quads.size(), 2u);
}

TEST_F(GatesAndBridges, AGateIndexPastTheTableFreesIt) {
    enter(7, 3, 41, 18);
    EXPECT_EQ(piece->flags, 0);
    EXPECT_TRUE(init.rows.empty());
}

// --- 8 ---

TEST_F(GatesAndBridges, WithFlag6SetTheBridgeShowsTheStandingPanelForOneFrameThenLies) {
    sys_set_flag(g_module_flag_blocks[3], 6);
    enter(8, 0, 42, 29);
    EXPECT_EQ(piece->state, 6);
    ASSERT_EQ(init.quads.size(), 3u);
    EXPECT_EQ(init.quads[0].v[0][0], -10560);
    const SpFrame bridge = kit.frame();
    ASSERT_EQ(bridge.quads.size(), 6u);
    // Tile (42, 29) is the cell square round that corner, at -136, in the corner's row.
    const int x0 = 42 * 128 - 16448, z0 = 29 * 128 - 16448;
    // Vertices run along x first, then z: (-11072, -12736) is the first corner, and the opposite
    // one adds 128 to both.
    const int want[4][3] = {{x0, z0, -136}, {x0 + 128, z0, -136}, {x0, z0 + 128, -136}, {x0 + 128, z0 + 128, -136}};
    for (int k = 0; k < 4; k++)
        for (int a = 0; a < 3; a++) EXPECT_EQ(bridge.quads[0].v[k][a], want[k][a]);
    EXPECT_EQ(bridge.rows[0].rfind(row_at(42 << 16, 29 << 16, 0), 0), 0u);
    EXPECT_EQ(bridge.sounds, k_silent);
}

TEST_F(GatesAndBridges, TheBridgeShakesFallsLandsWith517OnceAndRaisesDust) {
    enter(8, 0, 42, 29);
    EXPECT_EQ(piece->state, 1);
    EXPECT_EQ(piece->z, -12736);
    EXPECT_EQ(piece->height, -128);
    // Flag 5 only starts the shaking, which ends in state 3. The piece waits there until flag 6
    // lets it fall.
    sys_set_flag(g_module_flag_blocks[3], 5);
    kit.frame();
    std::vector<int> shake;
    for (const SpFrame& f : kit.until_substate(3)) shake.push_back(f.quads.at(0).v[0][0]);
    EXPECT_EQ(shake, (std::vector<int>{-11128, -11136, -11128, -11136, -11128, -11136, -11128, -11136}));
    EXPECT_EQ(kit.frames(2).back().substate, 3);
    sys_set_flag(g_module_flag_blocks[3], 6);
    const SpFrame starts = kit.frame();
    EXPECT_EQ(starts.substate, 4);
    EXPECT_EQ(piece->x, -11072);
    const std::vector<SpFrame> falling = kit.until_substate(5);
    ASSERT_EQ(falling.size(), 41u);
    for (size_t i = 0; i + 1 < falling.size(); i++) EXPECT_EQ(falling[i].sounds, k_silent) << i;
    EXPECT_EQ(falling.back().sounds, std::vector<uint16_t>{517});
    EXPECT_EQ(piece->height, -136);
    // Still upright for the first ten steps, tipped by 56 steps at the last.
    EXPECT_EQ(falling[0].quads.at(0).v[0][0], -11072);
    EXPECT_EQ(falling[0].quads.at(0).v[0][2], -128 - 384);
    const SpQuad& tipped = falling.back().quads.at(0);
    // The top edge began 384 above the base, so a sideways shift of more than 300 shows that the
    // panel has tipped well over.
    EXPECT_GT(tipped.v[0][0], -11072 + 300);  // toward +x, where the bridge lies
    const std::vector<SpFrame> bounce = kit.until_substate(6);
    ASSERT_EQ(bounce.size(), 14u);
    for (size_t t = 0; t < bounce.size(); t++) {
        SCOPED_TRACE(t);
        EXPECT_EQ(bounce[t].sounds, k_silent);
        // The panel's 2 quads give way to the bridge's 6 at the eighth frame, while 7 dust squares
        // are drawn throughout: 9 quads, then 13.
        EXPECT_EQ(bounce[t].quads.size(), (t < 7 ? 2u : 6u) + 7u);  // the panel or the bridge, then dust
    }
    // The dust squares grow by a pixel each way a frame and darken.
    const SpQuad& dust = bounce[3].quads.back();
    // Each frame takes 8 from the colour byte at bits 16 to 23, so three frames darken 0x68 to
    // 0x50, a grey of 80.
    EXPECT_EQ(dust.grey, ((0xBA689124u - (3u << 19)) >> 16) & 0xF8);
    EXPECT_EQ(kit.frame().quads.size(), 6u);
}

// --- 10 ---

// The rows the double gate's fourteen quads are linked to, sorted: each leaf's drawn quads at its
// row offsets (first, first late, second, second late by quad; 9 no quad).
std::vector<std::string> gate_rows(int32_t first_x, int32_t second_x, bool late) {
    // Both leaves skip one of the eight entries, which leaves 7 quads each and 14 in all. The mark
    // 9 is free for this because real offsets run from -2 to 4.
    const int offsets[8][4] = {{1, 0, -1, -1}, {1, -1, -1, 0}, {9, 9, -1, 0}, {3, 2, 1, 2},
                               {2, 1, -2, -2}, {2, 0, -2, -1}, {2, 1, 9, 9},  {4, 3, 0, 1}};
    const int32_t z = cells(11.5);
    std::vector<std::string> out;
    for (const auto& q : offsets) {
        if (q[late ? 1 : 0] != 9) out.push_back(row_at(first_x, z, q[late ? 1 : 0]));
        if (q[late ? 3 : 2] != 9) out.push_back(row_at(second_x, z, q[late ? 3 : 2]));
    }
    // Sorting makes the comparison independent of drawing order; it checks how many quads each row
    // gets, not which quad went there.
    std::sort(out.begin(), out.end());
    return out;
}
std::vector<std::string> quad_rows(const SpFrame& f) {
    std::vector<std::string> out;
    for (const SpQuad& q : f.quads) out.push_back(q.where);
    std::sort(out.begin(), out.end());
    return out;
}

TEST_F(GatesAndBridges, TheDoubleGateTurnsWithItsLateRowOffsetsAfter48FramesThenSlidesApart) {
    enter(10, 0, 134, 12, 140, 20);
    EXPECT_EQ(piece->state, 0);
    const int32_t first = cells(133.5), second = cells(135.5);
    ASSERT_EQ(init.quads.size(), 14u);
    EXPECT_EQ(quad_rows(init), gate_rows(first, second, false));
    // Of the faces without a colour of their own, the second leaf's is shaded by its turn (2048).
    int shaded = 0;
    for (const SpQuad& q : init.quads) shaded += q.grey == 80;
    EXPECT_GE(shaded, 1);
    EXPECT_EQ(kit.frame().substate, 0);
    g_area_effect_state = 1;
    EXPECT_EQ(kit.frame().substate, 1);
    const std::vector<SpFrame> turning = kit.until_substate(2, 80);
    ASSERT_EQ(turning.size(), 65u);
    for (int t : {0, 48}) EXPECT_EQ(quad_rows(turning[t]), gate_rows(first, second, false)) << t;
    for (int t : {49, 64}) EXPECT_EQ(quad_rows(turning[t]), gate_rows(first, second, true)) << t;
    // Guards the checks above: if both tables gave the same rows here, the switch between frames
    // 48 and 49 would go untested.
    EXPECT_NE(gate_rows(first, second, false), gate_rows(first, second, true));
    const std::vector<SpFrame> hold = kit.until_substate(3);
    EXPECT_EQ(hold.size(), 5u);
    const std::vector<SpFrame> slide = kit.until_substate(4);
    ASSERT_EQ(slide.size(), 17u);
    // These positions count sixteenths of a cell: 2136 is 133.5 cells and 2168 is 135.5. The
    // leaves part by one sixteenth a frame from the first, so frame 8 has them at 133 and 136, and
    // frame 16 at 132.5 and 136.5.
    EXPECT_EQ(quad_rows(slide[8]), gate_rows((2136 - 8) << 12, (2168 + 8) << 12, true));
    const SpFrame open = kit.frame();
    EXPECT_EQ(quad_rows(open), gate_rows(cells(132.5), cells(136.5), true));
}

}  // namespace
