// Area 86's raised strips (6), area 109's floor-level controller (9) and area 77's sliding
// block (26).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/data/flags.h"
#include "core/data/game_state.h"
#include "effects/set_pieces/map_rewrites.h"
#include "effects/set_pieces/set_piece_view.h"
#include "field/map/map.h"
#include "field/map/map_window.h"
#include "map_rewrite_checks.h"
#include "support/kits/set_piece_kit.h"

namespace {

struct Strips : ::testing::Test {
    SetPieceKit kit;
    EffectObject* strip = nullptr;
    // Strip `index` at its placement phase, past the dispatch's frame and its init.
    SpFrame enter(uint8_t index, uint8_t phase, FieldMapBuilder m = FieldMapBuilder(60, 40)) {
        kit.map(m);
        kit.look_at(45, 28);
        strip = &kit.place(6, index, phase);
        kit.frames(1);
        return kit.frame();
    }
    int16_t height() const { return SetPieceView{*strip}.height(); }
};

TEST_F(Strips, OnePulseMovesTheStripOnePhaseAndClearsItsFlag) {
    const SpFrame init = enter(0, 0);
    EXPECT_EQ(strip->x & 0xFFFF, 8);
    EXPECT_EQ(height(), -512);
    EXPECT_EQ(init.quads.size(), 20u);
    const int16_t want[] = {-448, -384, -448, -512};
    for (int phase = 0; phase < 4; phase++) {
        SCOPED_TRACE(phase);
        const SpFrame start = kit.frame({.flags_on = {8}});
        EXPECT_EQ(start.substate, 2);
        EXPECT_EQ(start.sounds, (std::vector<uint16_t>{513, 514}));
        const std::vector<SpFrame> move = kit.until_substate(1);
        EXPECT_EQ(move.size(), 16u);
        EXPECT_EQ(height(), want[phase]);
        EXPECT_EQ(SetPieceView{*strip}.tz(), (phase + 1) & 3);
        EXPECT_EQ(sys_test_flag(g_global_flags, 8), 0);
        EXPECT_TRUE(kit.frame().sounds.empty());  // waits for the next pulse
    }
}

TEST_F(Strips, AFlagSetAgainMidMoveChangesNothing) {
    enter(1, 0);
    kit.frame({.flags_on = {9}});
    kit.frames(5);
    const SpFrame again = kit.frame({.flags_on = {9}});
    EXPECT_TRUE(again.sounds.empty());
    EXPECT_EQ(kit.until_substate(1).size(), 10u);  // 16 moving frames in all
    EXPECT_EQ(height(), -448);
    EXPECT_EQ(sys_test_flag(g_global_flags, 9), 0);
}

// Attributes free only at -512; the floor byte (-2 h - G) / 32 toward zero, G the corner's ground.
TEST_F(Strips, CellsFollowTheHeightThroughTheBoundedWriters) {
    FieldMapBuilder m(60, 40);
    m.corners(30, 25, 0, 29, 30, 0);  // G = 944 at its corner
    enter(2, 2, m);                   // phase 2: -384
    for (int z = 23; z < 30; z++) EXPECT_EQ(fld_read_attr_grid(30, z), 33) << z;
    EXPECT_EQ(sp_floor_byte(30, 23), 768 / 32);
    EXPECT_EQ(sp_floor_byte(30, 25), (768 - 944) / 32);  // -5, not -6
    EXPECT_EQ(fld_read_attr_grid(30, 30), 0);         // outside the strip
    kit.frame({.flags_on = {10}});
    kit.until_substate(1);
    kit.frame({.flags_on = {10}});
    kit.until_substate(1);
    EXPECT_EQ(height(), -512);
    EXPECT_EQ(fld_read_attr_grid(30, 23), 0);
    EXPECT_EQ(sp_floor_byte(30, 23), 32);
}

// A map smaller than the strip's cells keeps its bytes: the writers drop cells off the map.
TEST_F(Strips, ASmallMapIsLeftWholeAndABadIndexOrPhaseFrees) {
    FieldMapBuilder small(40, 30);
    const SpFrame f = enter(0, 0, small);
    EXPECT_EQ(f.substate, 1);
    // Cell (53, z) read as row-major on this map would land on (13, z + 1).
    for (int z = 20; z < 30; z++) {
        EXPECT_EQ(fld_read_attr_grid(13, static_cast<int16_t>(z)), 0) << z;
        EXPECT_EQ(sp_floor_byte(13, z), 0) << z;
    }
    for (auto [index, phase] : {std::pair<uint8_t, uint8_t>{3, 0}, {0, 4}}) {
        SetPieceKit k;
        EffectObject& o = k.place(6, index, phase);
        k.frames(2);
        EXPECT_EQ(o.flags & 1, 0) << int(index) << " " << int(phase);
    }
}

TEST_F(Strips, FacesStandOnTheirCellsInTheirRowsBaseAndRaised) {
    const SpFrame base = enter(1, 0);
    ASSERT_EQ(base.quads.size(), 21u);
    // Cell (36, 32): its top, the side facing z, then (37, 32)'s top.
    const SpQuad& top = base.quads[0];
    const int cx = 36 * 128 - 16320, cz = 32 * 128 - 16320;
    const int want[4][3] = {{cx - 128, cz - 128, -512}, {cx, cz - 128, -512}, {cx - 128, cz, -512}, {cx, cz, -512}};
    for (int k = 0; k < 4; k++)
        for (int a = 0; a < 3; a++) EXPECT_EQ(top.v[k][a], want[k][a]) << k << a;
    EXPECT_EQ(top.where, sp_row_of(36, 32, 4));
    EXPECT_EQ(base.quads[1].v[2][2], -512 + 128);  // the side reaches 128 down
    EXPECT_EQ(base.quads[1].v[0][0], cx - 128);
    // The deeper faces of (40, 32) keep offset 0 raised or not; (44, 32)'s end face takes 4.
    // Shapes 3 and 4 begin a tier below the top; the end face is the one flat in x.
    const auto deeper = [](const SpFrame& f, int top) {
        std::vector<const SpQuad*> found;
        for (const SpQuad& q : f.quads)
            if (q.v[0][2] == top + 128) found.push_back(&q);
        return found;
    };
    const auto end_face = [](const SpFrame& f) -> const SpQuad* {
        const int x = 44 * 128 - 16320;
        for (const SpQuad& q : f.quads)
            if (q.v[0][0] == x && q.v[1][0] == x && q.v[2][0] == x && q.v[3][0] == x) return &q;
        return nullptr;
    };
    ASSERT_EQ(deeper(base, -512).size(), 2u);
    for (const SpQuad* q : deeper(base, -512)) {
        EXPECT_EQ(q->where, sp_row_of(40, 32, 0));
        EXPECT_EQ(q->v[3][2], -512 + 256);
    }
    ASSERT_NE(end_face(base), nullptr);
    EXPECT_EQ(end_face(base)->where, sp_row_of(44, 32, 4));
    EXPECT_EQ(end_face(base)->v[1][1], 32 * 128 - 16320 - 128);
    kit.frame({.flags_on = {9}});
    const SpFrame raised = kit.frame();
    EXPECT_EQ(raised.quads[0].where, sp_row_of(36, 32, 1));
    EXPECT_EQ(raised.quads[0].v[0][2], -508);
    ASSERT_EQ(deeper(raised, -508).size(), 2u);
    EXPECT_EQ(deeper(raised, -508)[0]->where, sp_row_of(40, 32, 0));
}

// --- 9 ---

TEST(LevelController, FollowsTheFlagCounterAndRewritesTheAreaStateEveryFrame) {
    SetPieceKit kit;
    kit.map(FieldMapBuilder(80, 10));
    EffectObject& c = kit.place(9, 0, 0);
    kit.frames(1);
    const SpFrame first = kit.frame();  // counter 1
    EXPECT_TRUE(first.quads.empty());
    EXPECT_EQ(c.state, 1);
    EXPECT_EQ(g_area_effect_state, 0);
    EXPECT_EQ(fld_read_attr_grid(66, 3), 16);
    struct Case {
        std::vector<uint8_t> on, off;
        uint8_t level, area_state, attribute;
        int16_t height;
    };
    const Case cases[] = {
        {{14, 15}, {}, 4, 2, 0, -128},
        {{16}, {14, 15}, 5, 3, 16, -256},
        {{14}, {}, 6, 2, 0, -128},
        {{15}, {14, 16}, 3, 0, 16, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(int(k.level));
        g_area_effect_state = 9;  // another writer
        kit.frame({.flags_on = k.on, .flags_off = k.off});
        EXPECT_EQ(c.state, k.level);
        EXPECT_EQ(SetPieceView{c}.height(), k.height);
        EXPECT_EQ(g_area_effect_state, k.area_state);
        for (int z = 3; z <= 6; z++)
            for (int x = 66; x <= 68; x++) EXPECT_EQ(fld_read_attr_grid(x, z), k.attribute);
        EXPECT_EQ(fld_read_attr_grid(65, 3), 0);
        EXPECT_EQ(fld_read_attr_grid(66, 7), 0);
    }
    // Story code keeps the counter below 6; a damaged save's 7 or 8 changes nothing.
    g_area_effect_state = 9;
    kit.frame({.flags_on = {14, 15, 16}});
    EXPECT_EQ(c.state, 3);
    EXPECT_EQ(g_area_effect_state, 9);
    EXPECT_TRUE(c.flags & 1);
}

// --- 26 ---

TEST(SlidingBlock, SlidesOneCellWhileTheStateIsSetAndBackUninterrupted) {
    SetPieceKit kit;
    EffectObject& b = kit.place_at(26, 93, 52, 93, 52);
    const SpFrame init = kit.frame();  // at rest, drawn
    EXPECT_EQ(SetPieceView{b}.height(), 800);
    ASSERT_EQ(init.quads.size(), 1u);
    const int gx = 93 * 128 - 16384, gz = 52 * 128 - 16384;
    EXPECT_EQ(init.quads[0].v[0][0], gx - 64);
    EXPECT_EQ(init.quads[0].v[3][0], gx + 192);
    EXPECT_EQ(init.quads[0].v[0][1], gz - 48);
    EXPECT_EQ(init.quads[0].v[3][2], 848);
    EXPECT_EQ(init.quads[0].where, sp_row_of(93, 52, 0));
    EXPECT_EQ(kit.frames(3).back().substate, 1);  // waits
    g_area_effect_state = 1;
    kit.frame();
    const std::vector<SpFrame> forward = kit.until_substate(3);
    EXPECT_EQ(forward.size(), 8u);
    EXPECT_EQ(b.z, 53 << 16);
    EXPECT_EQ(SetPieceView{b}.height(), 928);
    // Moved on: linked at the same fixed row, drawn a cell further.
    EXPECT_EQ(forward.back().quads[0].where, sp_row_of(93, 52, 0));
    EXPECT_EQ(forward.back().quads[0].v[0][1], gz + 128 - 48);
    g_area_effect_state = 0;
    kit.frame();
    kit.frame();
    g_area_effect_state = 1;  // not seen until it is back
    const std::vector<SpFrame> back = kit.until_substate(1);
    EXPECT_EQ(back.size(), 7u);
    EXPECT_EQ(b.z, 52 << 16);
    EXPECT_EQ(SetPieceView{b}.height(), 800);
    EXPECT_EQ(kit.frame().substate, 2);
}

}  // namespace
