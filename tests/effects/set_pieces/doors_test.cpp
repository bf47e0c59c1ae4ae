// The sliding doors' states: the zones that open and hold them, the slides, their sounds and the
// members that draw less than the others.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/data/mode_state.h"
#include "effects/set_pieces/doors.h"
#include "support/kits/set_piece_kit.h"

namespace {

constexpr uint16_t OPEN = 512, CLOSE = 513;

int count_sound(const std::vector<SpFrame>& frames, uint16_t id) {
    int n = 0;
    for (const SpFrame& f : frames)
        for (uint16_t s : f.sounds) n += s == id;
    return n;
}

// A door placed through the kit on a map that holds its cell, the leader far off, run past its
// init.
struct DoorFixture : ::testing::Test {
    SetPieceKit kit;
    EffectObject* door = nullptr;
    void place(uint8_t sub_kind, uint8_t index, uint8_t tile_z, int x, int z) {
        door = &kit.place_at(sub_kind, index, tile_z, x, z);
    }
};

// Where the leader stands, as cells from the door cell: along the door line and across it.
struct ZoneCase {
    int along, across;
    bool opens;
};

TEST_F(DoorFixture, TheTriggerIsTheLineBehindTheDoorAtMostACellAside) {
    const std::vector<ZoneCase> cases = {
        {0, 1, true},  {-1, 1, true},  {1, 1, true},   // the line in front, up to a cell aside
        {2, 1, false}, {-2, 1, false}, {3, 1, false}, {-3, 1, false},
        {0, 0, false}, {0, -1, false}, {0, 2, false},  // the door's own line, behind, two lines off
    };
    for (bool along_x : {true, false}) {
        for (const ZoneCase& c : cases) {
            SCOPED_TRACE((along_x ? "along x, " : "along z, ") + std::to_string(c.along) + " aside, " +
                         std::to_string(c.across) + " across");
            SetPieceKit k;
            EffectObject& d = k.place_at(41, 0, along_x ? 0 : 1, 8, 37);
            ASSERT_EQ(d.state, 1);
            const auto at = along_x ? sp_cell_point(8 + c.along, 37 + c.across) : sp_cell_point(8 + c.across, 37 + c.along);
            const SpFrame f = k.frame({.leader = at});
            EXPECT_EQ(d.state, c.opens ? 2 : 1);
            EXPECT_EQ(f.sounds, c.opens ? std::vector<uint16_t>{OPEN} : std::vector<uint16_t>{});
        }
    }
}

TEST_F(DoorFixture, OpensInLOverSFramesHoldsUpToTwoCellsAndClosesWith513) {
    place(41, 0, 0, 8, 37);
    const SpFrame trigger = kit.frame({.leader = sp_cell_point(9, 38)});
    EXPECT_EQ(trigger.sounds, std::vector<uint16_t>{OPEN});
    EXPECT_EQ(trigger.substate, 2);
    const std::vector<SpFrame> opening = kit.until_substate(3);
    ASSERT_EQ(opening.size(), 128u / 16u);
    EXPECT_EQ(opening.back().slide, 128);
    for (size_t i = 0; i < opening.size(); i++) EXPECT_EQ(opening[i].slide, 16 * static_cast<int>(i + 1));
    // Held two cells aside and two lines off.
    const std::vector<SpFrame> held = kit.run({{.leader = sp_cell_point(10, 38)}, {.leader = sp_cell_point(6, 38)},
                                               {.leader = sp_cell_point(8, 39)}, {}});
    for (const SpFrame& f : held) EXPECT_EQ(f.substate, 3);
    // Three cells aside it closes: eight frames back, then 513 as it shuts.
    const SpFrame leave = kit.frame({.leader = sp_cell_point(11, 38)});
    EXPECT_EQ(leave.substate, 4);
    const std::vector<SpFrame> closing = kit.until_substate(1);
    ASSERT_EQ(closing.size(), 8u);
    EXPECT_EQ(closing.back().slide, 0);
    EXPECT_EQ(count_sound(closing, CLOSE), 1);
    EXPECT_EQ(closing.back().sounds, std::vector<uint16_t>{CLOSE});
    EXPECT_EQ(count_sound(closing, OPEN), 0);
}

TEST_F(DoorFixture, ANegativeLimitSlidesDownToIt) {
    place(46, 2, 0, 28, 2);  // L -256, S -32, cell (28, 2)
    kit.frame({.leader = sp_cell_point(28, 3)});
    const std::vector<SpFrame> opening = kit.until_substate(3);
    ASSERT_EQ(opening.size(), 8u);
    EXPECT_EQ(opening.back().slide, -256);
    kit.frame({.leader = sp_cell_point(20, 20)});
    const std::vector<SpFrame> closing = kit.until_substate(1);
    ASSERT_EQ(closing.size(), 8u);
    EXPECT_EQ(closing.back().slide, 0);
    EXPECT_EQ(closing.back().sounds, std::vector<uint16_t>{CLOSE});
}

TEST_F(DoorFixture, ALeaderSpawnedInFrontFindsItOpenSilentlyAndItClosesOnceLeft) {
    kit.map(FieldMapBuilder(20, 45));
    kit.look_at(8, 37);
    kit.frame({.leader = sp_cell_point(8, 38)});
    door = &kit.place(41, 0, 0);
    const std::vector<SpFrame> start = kit.frames(2);
    EXPECT_EQ(door->state, 3);
    EXPECT_EQ(door->screen_y, 128);
    EXPECT_EQ(count_sound(start, OPEN), 0);
    kit.frame({.leader = sp_cell_point(8, 30)});
    const std::vector<SpFrame> closing = kit.until_substate(1);
    EXPECT_EQ(closing.size(), 8u);
    EXPECT_EQ(count_sound(closing, CLOSE), 1);
}

TEST_F(DoorFixture, UnderAModeRequestTheStatesRunAndNothingSounds) {
    place(41, 0, 0, 8, 37);
    std::vector<SpFrame> all = kit.run({{.leader = sp_cell_point(8, 38), .request = REQUEST_MESSAGE}});
    EXPECT_EQ(door->state, 2);
    for (const SpFrame& f : kit.until_substate(3)) all.push_back(f);
    all.push_back(kit.frame({.leader = sp_cell_point(8, 30)}));
    for (const SpFrame& f : kit.until_substate(1)) all.push_back(f);
    EXPECT_EQ(door->state, 1);
    EXPECT_EQ(count_sound(all, OPEN) + count_sound(all, CLOSE), 0);
}

TEST_F(DoorFixture, Member62IsApproachedFromTwoLinesBeforeAndHeldOnlyOnThatLine) {
    place(62, 0, 0, 33, 62);  // along x at row 62: the approach line is row 60
    EXPECT_EQ(kit.frame({.leader = sp_cell_point(33, 63)}).substate, 1);
    const SpFrame f = kit.frame({.leader = sp_cell_point(33, 60)});
    EXPECT_EQ(f.substate, 2);
    EXPECT_EQ(f.sounds, std::vector<uint16_t>{OPEN});
    kit.until_substate(3);
    EXPECT_EQ(door->screen_y, 256);
    // Held only within half a line of the approach line; nothing is ever drawn.
    const SpFrame off = kit.frame({.leader = sp_cell_point(33, 61)});
    EXPECT_EQ(off.substate, 4);
    EXPECT_TRUE(off.trace.empty());
    EXPECT_TRUE(off.rows.empty());
}

TEST_F(DoorFixture, Member42DrawsNothingWhileItStandsOpen) {
    place(42, 0, 0, 2, 4);
    kit.frame({.leader = sp_cell_point(2, 5)});
    const std::vector<SpFrame> opening = kit.until_substate(3);
    EXPECT_EQ(opening.front().quads.size(), 2u);  // the slide is drawn
    const SpFrame held = kit.frame();
    EXPECT_EQ(held.substate, 3);
    EXPECT_TRUE(held.trace.empty());
    const SpFrame closing = kit.frame({.leader = sp_cell_point(2, 20)});  // leaves: hold's last frame
    EXPECT_TRUE(closing.trace.empty());
    EXPECT_EQ(kit.frame().quads.size(), 2u);
}

// Full leaves cover the same two cells when shut and part by the limit each way.
TEST_F(DoorFixture, FullLeavesPartBy192EachWay) {
    for (int sub_kind : {42, 59, 94}) {
        SCOPED_TRACE(sub_kind);
        SetPieceKit k;
        k.map(FieldMapBuilder(20, 45));
        k.look_at(5, 28);
        EffectObject& d = sub_kind == 94 ? k.place(94, 5, 28) : k.place(static_cast<uint8_t>(sub_kind), sub_kind == 42 ? 1 : 0, 0);
        k.frames(1);
        const SpFrame shut = k.frame();
        ASSERT_EQ(shut.quads.size(), 2u);
        for (int v = 0; v < 4; v++) EXPECT_EQ(shut.quads[0].v[v][0], shut.quads[1].v[v][0]);
        d.state = 2;
        d.screen_y = 192 - 16;  // its last opening step
        const SpFrame open = k.frame();
        ASSERT_EQ(open.quads.size(), 2u);
        for (int v = 0; v < 4; v++) {
            EXPECT_EQ(open.quads[0].v[v][0] - shut.quads[0].v[v][0], 192);
            EXPECT_EQ(open.quads[1].v[v][0] - shut.quads[1].v[v][0], -192);
        }
    }
}

// Member 45: tile z bit 0 lays it out, bit 1 turns its slide and its texture the other way.
TEST_F(DoorFixture, Member45WithSelector2Or3SlidesAndMirrorsTheOtherWay) {
    auto open_panel = [](uint8_t selector) {
        SetPieceKit k;
        FieldMapBuilder m(60, 70);
        m.tile_a[0].assign(0x20, 0x10000F0F);  // tiles 16 texels from u 16: a mirror shows
        k.map(m);
        k.look_at(48, 60);
        EffectObject& d = k.place(45, 0, selector);
        k.frames(2);
        d.state = 2;
        d.screen_y = 224;
        return k.frame().quads.at(0);
    };
    for (uint8_t base : {0, 1}) {
        SCOPED_TRACE(base);
        const SpQuad one = open_panel(base), other = open_panel(static_cast<uint8_t>(base + 2));
        const int axis = base == 0 ? 0 : 1;
        // Fully open (256) the panel is off by twice its slide between the two directions.
        EXPECT_EQ(one.v[0][axis] - other.v[0][axis], base == 0 ? -512 : 512);
        EXPECT_NE(one.mirrored, other.mirrored);
    }
}

// Each sub-kind with a table says so once, in its own name (72 borrows 41's table).
TEST_F(DoorFixture, AnIndexPastItsTableFreesThePieceSayingSoOncePerSubKind) {
    kit.map(FieldMapBuilder(40, 40));
    const struct {
        uint8_t sub_kind, index;
    } cases[] = {{47, 1}, {72, 4}, {74, 5}, {37, 8}, {55, 2}, {56, 3}, {66, 3}, {47, 9}};
    ::testing::internal::CaptureStderr();
    std::vector<EffectObject*> placed;
    for (const auto& c : cases) placed.push_back(&kit.place(c.sub_kind, c.index, 0));
    kit.frames(2);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "tarn: set piece 47: no entry 1 in its table, freed\n"
              "tarn: set piece 72: no entry 4 in its table, freed\n"
              "tarn: set piece 74: no entry 5 in its table, freed\n"
              "tarn: set piece 37: no entry 8 in its table, freed\n"
              "tarn: set piece 55: no entry 2 in its table, freed\n"
              "tarn: set piece 56: no entry 3 in its table, freed\n"
              "tarn: set piece 66: no entry 3 in its table, freed\n");
    for (EffectObject* o : placed) EXPECT_EQ(o->flags, 0);
}

}  // namespace
