// The doors built from the template's pieces: side panels (37, 38), signals (72, 73), gates (74)
// and the doors that shut behind the party (55, 56).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/data/mode_state.h"
#include "effects/set_pieces/doors.h"
#include "field/map/map.h"
#include "field/map/map_window.h"
#include "support/kits/set_piece_kit.h"

namespace {

constexpr uint16_t OPEN = 512, CLOSE = 513;
const std::vector<uint16_t> k_open = {OPEN}, k_close = {CLOSE}, k_silent = {};

struct Doors : ::testing::Test {
    SetPieceKit kit;
    EffectObject* door = nullptr;
    void place(uint8_t sub_kind, uint8_t index, uint8_t tile_z, int x, int z) {
        door = &kit.place_at(sub_kind, index, tile_z, x, z);
    }
    int row(int offset) const { return fld_map_row_at(door->x, door->z, offset); }
};

// The rows the packets of a frame went to.
std::vector<std::string> rows_of(const SpFrame& f) {
    std::vector<std::string> out;
    for (const std::string& line : f.rows) out.push_back(line.substr(0, line.find(' ')));
    return out;
}

TEST_F(Doors, SidePanelDoorWithoutPanelDrawsItsMovingLeavesARowEarlier) {
    place(37, 1, 0, 44, 13);  // selector 0
    const std::string own = "R" + std::to_string(row(0)), earlier = "R" + std::to_string(row(-1));
    const SpFrame shut = kit.frame();
    EXPECT_EQ(rows_of(shut), (std::vector<std::string>{own, own}));
    EXPECT_TRUE(shut.trace.empty());
    for (const std::string& line : shut.rows) EXPECT_EQ(line.find("draw_mode"), std::string::npos);
    const SpFrame moving = kit.frame({.leader = sp_cell_point(44, 14)});
    EXPECT_EQ(moving.sounds, k_open);
    const SpFrame opening = kit.frame();
    EXPECT_EQ(opening.slide, 16);
    EXPECT_EQ(rows_of(opening), (std::vector<std::string>{earlier, earlier}));
    kit.until_substate(3);
    EXPECT_TRUE(kit.frame().rows.empty());  // open: nothing shown
    kit.frame({.leader = sp_cell_point(44, 30)});
    EXPECT_EQ(rows_of(kit.frame()), (std::vector<std::string>{earlier, earlier}));  // closing
}

TEST_F(Doors, SidePanelStandsBesideTheOpeningAndKeepsEveryPacketInTheDoorsRow) {
    place(37, 0, 0, 20, 12);  // selector 1, E -128, along x
    const std::string own = "R" + std::to_string(row(0));
    kit.frame({.leader = sp_cell_point(20, 13)});
    const SpFrame moving = kit.frame();
    EXPECT_EQ(moving.slide, 16);
    EXPECT_EQ(rows_of(moving), (std::vector<std::string>{own, own, own}));
    ASSERT_EQ(moving.quads.size(), 3u);
    const SpQuad& panel = moving.quads[2];
    const int c20 = 20 * 128 - 16320, c12 = 12 * 128 - 16320;
    EXPECT_EQ(panel.v[0][0], c20 - 256);
    EXPECT_EQ(panel.v[1][0], c20 - 128);
    EXPECT_EQ(panel.v[2][0], c20 - 256);
    EXPECT_EQ(panel.v[0][1], c12);
    EXPECT_EQ(panel.v[0][2], -128 - 320);
    EXPECT_EQ(panel.v[2][2], -128);
    // The leaves are 384 high, their tiles from 331 on.
    EXPECT_EQ(moving.quads[0].v[0][2], -128 - 384);
    EXPECT_EQ(moving.quads[0].v[0][0], c20 - 128 - 16);
}

TEST_F(Doors, Door38sPanelAlongZLiesTowardMinusZAsHighAsItsLeaves) {
    place(38, 3, 1, 19, 44);  // selector 2, E 0, leaf height 320, along z
    const SpFrame f = kit.frame();
    ASSERT_EQ(f.quads.size(), 3u);
    const SpQuad& panel = f.quads[2];
    const int c19 = 19 * 128 - 16320, c44 = 44 * 128 - 16320;
    EXPECT_EQ(panel.v[0][1], c44 - 128);
    EXPECT_EQ(panel.v[1][1], c44 - 256);
    EXPECT_EQ(panel.v[0][0], c19);
    EXPECT_EQ(panel.v[0][2], -320);
    EXPECT_EQ(f.quads[0].v[0][2], -320);
}

TEST_F(Doors, Door72OpensOnceOnSignal16AndStaysOpen) {
    place(72, 0, 0, 8, 37);
    EXPECT_EQ(door->state, 1);
    EXPECT_EQ(kit.frame({.leader = sp_cell_point(8, 38)}).sounds, k_silent);  // the leader does not open it
    EXPECT_EQ(kit.frame({.signal = 15}).substate, 1);
    const SpFrame f = kit.frame({.signal = 16});
    EXPECT_EQ(f.sounds, k_open);
    EXPECT_EQ(f.substate, 2);
    EXPECT_EQ(kit.until_substate(3).size(), 8u);
    for (const SpFrame& g : kit.run({{.leader = sp_cell_point(30, 20), .signal = 0}, {.signal = 16}, {}})) {
        EXPECT_EQ(g.substate, 3);
        EXPECT_EQ(g.slide, 128);
        EXPECT_EQ(g.sounds, k_silent);
        EXPECT_EQ(g.rows.size(), 4u);  // still drawn, open
    }
}

TEST_F(Doors, Door72PlacedWithTheLeaderInFrontStaysShut) {
    kit.map(FieldMapBuilder(20, 45));
    kit.frame({.leader = sp_cell_point(8, 38)});
    door = &kit.place(72, 0, 0);
    kit.frames(2);
    EXPECT_EQ(door->state, 1);
    EXPECT_EQ(door->screen_y, 0);
}

TEST_F(Doors, Door73StaysOpenUnderSignal32AndClosesOnceItChangesWithTheLeaderOff) {
    place(73, 0, 0, 8, 37);
    EXPECT_EQ(kit.frame({.signal = 32}).sounds, k_open);
    kit.until_substate(3);
    const std::vector<SpFrame> held = kit.run({{.leader = sp_cell_point(30, 20)}, {}, {}});
    for (const SpFrame& f : held) EXPECT_EQ(f.substate, 3);
    EXPECT_EQ(kit.frame({.signal = 0}).substate, 4);
    const std::vector<SpFrame> closing = kit.until_substate(1);
    EXPECT_EQ(closing.size(), 8u);
    EXPECT_EQ(closing.back().sounds, k_close);
}

TEST_F(Doors, Door73OpensForTheLeaderInTheColumnBeforeItOnceFlag143IsSet) {
    place(73, 0, 0, 8, 37);  // along x; the flag's zone is laid out along z all the same
    EXPECT_EQ(kit.frame({.leader = sp_cell_point(9, 37)}).substate, 1);
    const SpFrame f = kit.frame({.flags_on = {143}});
    EXPECT_EQ(f.substate, 2);
    EXPECT_EQ(f.sounds, k_open);
}

// Signal and flag in one frame each move the door on: it goes straight to the hold, two opening
// sounds and no slide, and is drawn open; once let go it slides shut as usual.
TEST_F(Doors, Door73WithSignalAndFlagInOneFrameHoldsOpenWithoutASlide) {
    place(73, 0, 0, 8, 37);
    const SpFrame shut = kit.frame();
    const SpFrame f = kit.frame({.leader = sp_cell_point(9, 37), .signal = 32, .flags_on = {143}});
    EXPECT_EQ(f.substate, 3);
    EXPECT_EQ(f.sounds, k_open);  // the same cue twice in a frame: one channel
    EXPECT_EQ(door->screen_y, 128);
    const SpFrame held = kit.frame();
    EXPECT_EQ(held.substate, 3);
    ASSERT_FALSE(shut.quads.empty());
    ASSERT_EQ(held.quads.size(), shut.quads.size());
    // The leaves stand apart by the full slide.
    EXPECT_NE(std::memcmp(held.quads[0].v, shut.quads[0].v, sizeof shut.quads[0].v), 0);
    kit.frame({.leader = sp_cell_point(30, 20), .signal = 0});
    const std::vector<SpFrame> closing = kit.until_substate(1);
    EXPECT_EQ(closing.size(), 8u);
    EXPECT_EQ(closing.back().sounds, k_close);
}

TEST_F(Doors, Gate74ShutsItsCellsAndOpensThemTo161OnItsBitOnceNoMessageIsAsked) {
    place(74, 3, 0, 160, 20);  // mask 1, closed code 80
    EXPECT_EQ(door->parameter, 1);
    EXPECT_EQ(fld_read_attr_grid(160, 20), 80);
    EXPECT_EQ(fld_read_attr_grid(160, 21), 80);
    EXPECT_EQ(kit.frame({.signal = 2}).substate, 1);  // not its bit
    // Asked for a message: it waits, and opens on the first frame after.
    EXPECT_EQ(kit.frame({.signal = 3, .request = REQUEST_MESSAGE}).substate, 1);
    EXPECT_EQ(fld_read_attr_grid(160, 20), 80);
    const SpFrame f = kit.frame({.request = REQUEST_NONE});
    EXPECT_EQ(f.substate, 2);
    EXPECT_EQ(f.sounds, k_open);
    EXPECT_EQ(fld_read_attr_grid(160, 20), 161);
    EXPECT_EQ(fld_read_attr_grid(160, 21), 161);
    EXPECT_EQ(kit.until_substate(3).size(), 8u);
    EXPECT_EQ(kit.frame({.signal = 0}).substate, 3);  // open for good
}

TEST_F(Doors, Gate74OpensSilentlyUnderAnotherRequest) {
    place(74, 2, 0, 16, 37);  // mask 1, closed code 82
    EXPECT_EQ(fld_read_attr_grid(16, 37), 82);
    const SpFrame f = kit.frame({.signal = 1, .request = REQUEST_BATTLE});
    EXPECT_EQ(f.substate, 2);
    EXPECT_EQ(f.sounds, k_silent);
}

TEST_F(Doors, AGateWithMask0NeverOpens) {
    place(74, 0, 0, 14, 3);
    EXPECT_EQ(door->parameter, 0);
    for (const SpFrame& f : kit.run({{.signal = 0xFF}, {.leader = sp_cell_point(14, 4)}, {}}))
        EXPECT_EQ(f.substate, 1);
    EXPECT_EQ(fld_read_attr_grid(14, 3), 16);
    EXPECT_EQ(fld_read_attr_grid(14, 4), 16);
}

TEST_F(Doors, Door55StartsClosingAfterNineFramesAndStaysShut) {
    place(55, 1, 0, 38, 2);  // after init: open at 256, nothing drawn
    EXPECT_EQ(door->screen_y, 256);
    const std::vector<SpFrame> delay = kit.until_substate(2);
    EXPECT_EQ(delay.size(), 9u);
    for (const SpFrame& f : delay) EXPECT_TRUE(f.trace.empty());
    const std::vector<SpFrame> closing = kit.until_substate(3);
    EXPECT_EQ(closing.size(), 256u / 16u);
    EXPECT_EQ(closing.front().slide, 240);
    EXPECT_EQ(closing.back().sounds, k_close);
    EXPECT_EQ(closing.front().trace.size(), 2u);  // drawn as 52: draw mode, panel on layer 6
    for (const SpFrame& f : kit.run({{.leader = sp_cell_point(38, 3)}, {}})) {
        EXPECT_EQ(f.substate, 3);
        EXPECT_EQ(f.slide, 0);
        EXPECT_EQ(f.trace.size(), 2u);
    }
}

TEST_F(Doors, Door56PlacedWithTheLeaderAwayIsShutFromItsSecondFrameSilently) {
    place(56, 0, 0, 8, 14);
    EXPECT_EQ(door->state, 3);
    const SpFrame second = kit.frame();
    EXPECT_EQ(second.slide, 0);
    EXPECT_EQ(second.trace.size(), 2u);
    EXPECT_EQ(second.sounds, k_silent);
}

TEST_F(Doors, Door56PlacedWithTheLeaderInFrontShutsBehindIt) {
    kit.map(FieldMapBuilder(20, 20));
    kit.frame({.leader = sp_cell_point(9, 15)});  // the row behind, a cell aside
    door = &kit.place(56, 0, 1);                  // along z, but its zone lies along x
    kit.frames(2);
    EXPECT_EQ(door->screen_y, -256);
    EXPECT_EQ(kit.until_substate(2).size(), 9u);
    const std::vector<SpFrame> closing = kit.until_substate(3);
    EXPECT_EQ(closing.size(), 16u);
    EXPECT_EQ(closing.front().slide, -240);
    EXPECT_EQ(closing.back().sounds, k_close);
}

}  // namespace
