// Area 112's lift strips (34) and area 111's sliding wall panel (35).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/data/flags.h"
#include "core/data/game_state.h"
#include "effects/set_pieces/set_piece_view.h"
#include "field/map/map.h"
#include "map_rewrite_checks.h"
#include "support/kits/set_piece_kit.h"

namespace {

// Both ids must come in this order on the frame a move starts, whether up or down.
const std::vector<uint16_t> k_move_sounds = {513, 514};

struct Lifts : ::testing::Test {
    SetPieceKit kit;
    EffectObject* lift = nullptr;
    // The flags go on in a frame before the lift is placed, so its init already finds them set.
    // One frame then passes for the dispatch, and the frame returned is the one that runs the
    // init.
    SpFrame enter(uint8_t strip, std::vector<uint8_t> flags = {}) {
        kit.map(FieldMapBuilder(40, 40));
        kit.look_at(20, 20);
        kit.frame({.flags_on = flags});
        lift = &kit.place(34, strip, 0);
        kit.frames(1);
        return kit.frame();
    }
    // Smaller is higher: a strip that rises from -896 to -1024 has gone up 128.
    int16_t height() const { return SetPieceView{*lift}.height(); }
};

// Strip 1, cells (19..29, 11): the corners show the new flag state when the move starts, the
// floor bytes take the new height when it ends.
TEST_F(Lifts, MovesInSixteenFramesWritingTheMapAtTheStartAndTheEnd) {
    const SpFrame init = enter(1);
    // The substates cycle from 4 (down) through 1 (rising), 2 (up) and 3 (sinking) back to 4.
    EXPECT_EQ(init.substate, 4);
    // The low byte of x holds the number of the flag that drives the strip, the same 62 that is
    // set and cleared below.
    EXPECT_EQ(lift->x & 0xFF, 62);
    EXPECT_EQ(height(), -896);
    EXPECT_EQ(init.quads.size(), 24u);
    EXPECT_EQ(fld_corner_word(19, 11), 0x38383838u);
    // A floor byte is twice the height, sign dropped, less the corner ground, in units of 32.
    // Corners of 0x38 give a ground of 0x70 * 16 = 1792, equal to 2 * 896, so the byte is 0 at
    // rest.
    EXPECT_EQ(sp_floor_byte(19, 11), (1792 - 0x70 * 16) / 32);
    const SpFrame start = kit.frame({.flags_on = {62}});
    EXPECT_EQ(start.substate, 1);
    EXPECT_EQ(start.sounds, k_move_sounds);
    // One corner byte per cell from x 19 to 29. While the height is still -896, a 0x30 cell reads
    // (1792 - 1536) / 32 = 8 and a 0x28 cell (1792 - 1280) / 32 = 16.
    const uint8_t set_pattern[11] = {0x30, 0x30, 0x28, 0x28, 0x30, 0x30, 0x30, 0x28, 0x28, 0x30, 0x30};
    for (int i = 0; i < 11; i++) {
        EXPECT_EQ(fld_corner_word(19 + i, 11), set_pattern[i] * 0x01010101u) << i;
        // The old height over the new corners.
        EXPECT_EQ(sp_floor_byte(19 + i, 11), (1792 - 2 * set_pattern[i] * 16) / 32) << i;
    }
    // The cell past the strip's end and the one in the next row must keep their zero corners.
    EXPECT_EQ(fld_corner_word(30, 11), 0u);
    EXPECT_EQ(fld_corner_word(19, 12), 0u);
    const std::vector<SpFrame> up = kit.until_substate(2);
    ASSERT_EQ(up.size(), 16u);
    EXPECT_EQ(height(), -1024);
    // Cell 21 has corner byte 0x28, so the new height gives (2048 - 1280) / 32 = 24, up from 16
    // during the rise.
    EXPECT_EQ(sp_floor_byte(21, 11), (2048 - 0x50 * 16) / 32);
    for (const SpFrame& f : up) EXPECT_TRUE(f.sounds.empty());
    // Back down when the flag clears: the clear pattern at once, the base height at the end.
    const SpFrame back = kit.frame({.flags_off = {62}});
    EXPECT_EQ(back.substate, 3);
    EXPECT_EQ(back.sounds, k_move_sounds);
    EXPECT_EQ(fld_corner_word(21, 11), 0x38383838u);
    // The corners are back at 0x38 but the height still counts as -1024, so the byte is (2048 -
    // 1792) / 32 = 8 until the strip has sunk.
    EXPECT_EQ(sp_floor_byte(21, 11), (2048 - 0x70 * 16) / 32);
    EXPECT_EQ(kit.until_substate(4).size(), 16u);
    EXPECT_EQ(height(), -896);
    EXPECT_EQ(sp_floor_byte(21, 11), (1792 - 0x70 * 16) / 32);
}

TEST_F(Lifts, Strip0IsFreeOnlyWhileUpAndItsUpperFacesGoToLayer3) {
    enter(0);
    // Reads the strip's seven cells, x 12 and z 18 to 24, so that one comparison covers them all.
    const auto attributes = [] {
        std::vector<int> a;
        for (int z = 18; z < 25; z++) a.push_back(fld_read_attr_grid(12, static_cast<int16_t>(z)));
        return a;
    };
    const std::vector<int> off(7, 17), free(7, 0);
    EXPECT_EQ(attributes(), off);
    EXPECT_EQ(fld_read_attr_grid(12, 25), 0);  // outside the strip
    kit.frame({.flags_on = {60}});
    // Setting the flag only starts the rise; the cells stay at 17 until the strip has arrived.
    EXPECT_EQ(attributes(), off);
    const std::vector<SpFrame> up = kit.until_substate(2);
    EXPECT_EQ(attributes(), free);
    EXPECT_EQ(height(), -1408);
    // Up: the eight records of z 18..21 on layer 3, the rest by row; before, all by row.
    const auto on_layer = [](const SpFrame& f) {
        int n = 0;
        for (const SpQuad& q : f.quads) n += q.where == "L3";
        return n;
    };
    // Index 14 is a frame before the rise ends, so no face may have changed layer yet.
    EXPECT_EQ(on_layer(up[14]), 0);
    const SpFrame rest = kit.frame();
    ASSERT_EQ(rest.quads.size(), 17u);
    EXPECT_EQ(on_layer(rest), 8);
    // The top of (12, 18) from the cell centre back one step in x and z, at the strip's height.
    const int cx = 12 * 128 - 16320, cz = 18 * 128 - 16320;
    // Here cx is -14784 and cz is -14016, so the face sought runs from (-14912, -14144) to
    // (-14784, -14016). The flag makes the test fail if no quad matches, since the checks in the
    // loop would then never run.
    bool found = false;
    for (const SpQuad& q : rest.quads)
        if (q.where == "L3" && q.v[0][0] == cx - 128 && q.v[0][1] == cz - 128 && q.v[3][0] == cx) {
            found = true;
            EXPECT_EQ(q.v[0][2], -1408);
            EXPECT_EQ(q.v[3][1], cz);
        }
    EXPECT_TRUE(found);
    kit.frame({.flags_off = {60}});
    // Closing does not wait for the descent: the cells are back at 17 on the frame the flag
    // clears.
    EXPECT_EQ(attributes(), off);
}

TEST_F(Lifts, EnteringWithTheFlagSetShowsTheStripUpSilently) {
    const SpFrame init = enter(3, {63});
    EXPECT_EQ(init.substate, 2);
    EXPECT_TRUE(init.sounds.empty());
    EXPECT_EQ(height(), -1024);
    EXPECT_EQ(fld_corner_word(33, 22), 0x30303030u);
    // Corners of 0x30 give a ground of 1536, so the byte is (2048 - 1536) / 32 = 16, already final
    // with no move played.
    EXPECT_EQ(sp_floor_byte(33, 22), (2048 - 0x60 * 16) / 32);
    // The post of (33, 22) comes after its cell's top and side and keeps row offset 0.
    int posts = 0;
    for (const SpQuad& q : init.quads)
        if (q.v[0][2] == -1024 + 128) {
            posts++;
            EXPECT_EQ(q.where, sp_row_of(33, 22, 0));
        }
    EXPECT_EQ(posts, 2);
    EXPECT_TRUE(kit.frames(3).back().sounds.empty());
}

// A freed object is recognised by bit 0 of its flags being clear.
TEST(LiftIndexes, AStripIndexOutsideTheTableFreesTheObject) {
    SetPieceKit kit;
    EffectObject& o = kit.place(34, 4, 0);
    kit.frames(2);
    EXPECT_EQ(o.flags & 1, 0);
}

// --- 35 ---

TEST(WallPanel, SlidesTwoCellsOnFlag40AndFreesNeverSounding) {
    SetPieceKit kit;
    EffectObject& p = kit.place_at(35, 17, 173, 17, 173);
    const SpFrame idle = kit.frame();
    EXPECT_EQ(idle.substate, 1);
    ASSERT_EQ(idle.quads.size(), 1u);
    EXPECT_EQ(idle.rows.size(), 2u);
    // Searching with rfind from position 0 matches only at the start, so this checks the row's
    // prefix and ignores what follows the tpage.
    EXPECT_EQ(idle.rows[0].rfind(sp_row_of(17, 173, 0) + " draw_mode tpage=0x0095", 0), 0u) << idle.rows[0];
    const int want[4][3] = {{-14272, 5824, 320}, {-14016, 5824, 320}, {-14272, 5824, 640}, {-14016, 5824, 640}};
    for (int k = 0; k < 4; k++)
        for (int a = 0; a < 3; a++) EXPECT_EQ(idle.quads[0].v[k][a], want[k][a]);
    EXPECT_EQ(kit.frame({.flags_on = {40}}).substate, 2);
    std::vector<SpFrame> slide = kit.frames(64);
    // The panel is 256 wide, two cells. After 63 frames it has moved 252, and on the 64th, where
    // the slide would be complete, it is gone instead of drawn.
    EXPECT_EQ(slide[62].quads.at(0).v[0][0], -14272 + 252);
    EXPECT_TRUE(slide[63].quads.empty());
    EXPECT_EQ(p.flags & 1, 0);
    for (const SpFrame& f : slide) EXPECT_TRUE(f.sounds.empty());
}

// The flag is set before the panel is placed, so its first run must free it without drawing a
// frame.
TEST(WallPanel, WithFlag40AlreadySetItIsNeverShown) {
    SetPieceKit kit;
    kit.look_at(17, 20);
    kit.frame({.flags_on = {40}});
    EffectObject& p = kit.place(35, 17, 20);
    const std::vector<SpFrame> f = kit.frames(2);
    EXPECT_EQ(p.flags & 1, 0);
    EXPECT_TRUE(f[1].quads.empty());
    EXPECT_TRUE(f[1].sounds.empty());
}

}  // namespace
