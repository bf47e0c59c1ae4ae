// The gates and sliding blocks: area 171's door along z (43), area 168's translucent gate (58),
// area 170's wall block (60) and area 148's split block (57).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/data/flags.h"
#include "core/data/game_state.h"
#include "effects/set_pieces/set_piece_view.h"
#include "field/actors/view.h"
#include "field/map/cell_objects.h"
#include "field/map/map.h"
#include "field/map/map_window.h"
#include "field/party/party_actor.h"
#include "support/kits/set_piece_kit.h"

namespace {

// EXPECT_EQ cannot deduce a type from a bare {}, so the empty sound list needs a typed name.
const std::vector<uint16_t> k_silent = {};

// View coordinate of the middle of cell t. A cell is 128 wide and its low edge is t * 128 - 16384,
// so cell 20 starts at -13824 and centre(20) is 64 further on, at -13760.
int centre(int t) { return t * 128 - 16320; }
// Takes view coordinates, not cells, and turns them back into map coordinates for the height
// lookup. Callers negate the result, because a smaller vertical value is higher on screen.
int half_ground(int x, int y) { return fld_ground_height(fx_map_coord(x), fx_map_coord(y)) / 2; }
std::string row_name(const EffectObject& o, int offset) { return "R" + std::to_string(fld_map_row_at(o.x, o.z, offset)); }

// Ground heights that differ from cell to cell, so that a vertex reading the wrong cell shows.
FieldMapBuilder stepped_map(uint8_t width, uint8_t depth) {
    FieldMapBuilder m(width, depth);
    for (int z = 0; z < depth; z++)
        for (int x = 0; x < width; x++) m.flat(x, z, static_cast<int8_t>((x + 2 * z) % 5));
    return m;
}

// Starts at 1 so that actor 0 is left alone. Only the flags are cleared; positions stay as they
// were.
void followers_gone() {
    for (int i = 1; i < PARTY_ACTOR_COUNT; i++) g_party_actors[i].head.flags = 0;
}

// --- 43 ---

struct Door43 : ::testing::Test {
    SetPieceKit kit;
    EffectObject* door = nullptr;
    SpFrame init{};
    // The leader is put in position before the door is placed, because the door looks at the
    // leader's column when it first runs and may start open. The first argument to place is a row
    // of the door's own table here, not a cell. init holds the second frame after placing.
    void enter(uint8_t index, std::pair<int32_t, int32_t> leader = sp_cell_point(20, 2)) {
        followers_gone();
        kit.map(stepped_map(30, 42));
        kit.look_at(12, 20);
        kit.frame({.leader = leader});
        door = &kit.place(43, index, 0);
        kit.frames(1);
        init = kit.frame();
    }
};

TEST_F(Door43, InitTakesItsRowAndTheLeadersColumnOpensIt) {
    enter(2);
    const SetPieceView v{*door};
    EXPECT_EQ(v.tx(), 24);
    EXPECT_EQ(v.tz(), 37);
    const int g = fld_ground_height(door->x, door->z);
    EXPECT_EQ(v.height(), -(g / 2) + 128);
    EXPECT_EQ(static_cast<int16_t>(door->depth_key), -128);
    EXPECT_EQ(door->velocity_x, 3 << 24);
    EXPECT_EQ(door->state, 1);
    ASSERT_EQ(init.trace.size(), 3u);
    // rfind with position 0 can match only at the start of the string, so this tests the prefix
    // and ignores the rest of the line.
    EXPECT_EQ(init.trace[0].rfind("L6 draw_mode tpage=0x0095", 0), 0u) << init.trace[0];

    // Shut and waiting, the leaves stand on the ground under each vertex.
    const SpFrame shut = kit.frame();
    ASSERT_EQ(shut.quads.size(), 2u);
    for (int n = 0; n < 2; n++) {
        const SpQuad& q = shut.quads[n];
        EXPECT_EQ(q.where, "L6");
        EXPECT_EQ(q.v[0][0], centre(24));
        EXPECT_EQ(q.v[0][1], centre(37) + 128);
        EXPECT_EQ(q.v[1][1], centre(37) - 128);
        // Vertices are relative to the door's height, -(g / 2) + 128. Where the ground under a
        // vertex equals the ground under the door, the halves cancel and leave -128 - 384 = -512
        // at the top and -128 at the bottom, the same values the sliding leaves use below.
        // Elsewhere the leaf follows the ground.
        EXPECT_EQ(q.v[0][2], -half_ground(q.v[0][0], q.v[0][1]) - v.height() - 384);
        EXPECT_EQ(q.v[3][2], -half_ground(q.v[1][0], q.v[1][1]) - v.height());
    }
    // The colour byte is the code's top byte.
    EXPECT_EQ(shut.quads[0].grey, ((0x03690000 | 304) >> 16) & 0xF8);

    // A row in front is not the door's approach; the column after it is.
    EXPECT_EQ(kit.frame({.leader = sp_cell_point(24, 38)}).substate, 1);
    const SpFrame starts = kit.frame({.leader = sp_cell_point(25, 37)});
    EXPECT_EQ(starts.sounds, std::vector<uint16_t>{512});
    const std::vector<SpFrame> opening = kit.until_substate(3);
    // The first of these frames already shows the leaves 16 apart from their shut place; twelve
    // such steps make 192, the offset a door that starts open has in screen_y.
    ASSERT_EQ(opening.size(), 12u);
    // Sliding, they keep to the base: depth_key - 384 to depth_key, leaf 0 toward +z.
    const SpFrame& moving = opening[0];
    ASSERT_EQ(moving.quads.size(), 2u);
    EXPECT_EQ(moving.quads[0].v[0][1], centre(37) + 128 + 16);
    EXPECT_EQ(moving.quads[1].v[0][1], centre(37) + 128 - 16);
    for (const SpQuad& q : moving.quads) {
        EXPECT_EQ(q.v[0][2], -128 - 384);
        EXPECT_EQ(q.v[1][2], -128 - 384);
        EXPECT_EQ(q.v[2][2], -128);
    }
    // Held open, nothing is drawn.
    for (const SpFrame& f : kit.frames(3)) {
        EXPECT_EQ(f.substate, 3);
        EXPECT_TRUE(f.trace.empty());
    }
    // Leaving the column starts the closing slide. Its sound comes with the last frame, when the
    // door is shut again, whereas the opening sound comes with the frame that starts the slide.
    kit.frame({.leader = sp_cell_point(20, 2)});
    const std::vector<SpFrame> closing = kit.until_substate(1);
    ASSERT_EQ(closing.size(), 12u);
    EXPECT_EQ(closing.back().sounds, std::vector<uint16_t>{513});
}

TEST_F(Door43, ALeaderInTheColumnAtEntryFindsItOpenAndUndrawn) {
    // With the leader already in the column, the door goes straight to the held state at its full
    // offset, without passing through the slide.
    enter(0, sp_cell_point(2, 11));
    EXPECT_EQ(door->state, 3);
    EXPECT_EQ(door->screen_y, 192);
    EXPECT_TRUE(kit.frame().trace.empty());
}

TEST_F(Door43, AnIndexPastItsTableFreesIt) {
    enter(3);
    EXPECT_EQ(door->flags, 0);
}

// --- 58 ---

struct Gate58 : ::testing::Test {
    SetPieceKit kit;
    EffectObject* gate = nullptr;
    SpFrame init{};
    void SetUp() override {
        followers_gone();
        kit.map(stepped_map(50, 30));
        kit.look_at(40, 20);
        gate = &kit.place(58, 40, 20);
        kit.frames(1);
        init = kit.frame();
    }
};

TEST_F(Gate58, ShutLeavesLieInTheCellEdgeTwoAndThreeRowsOn) {
    EXPECT_EQ(gate->state, 1);
    EXPECT_EQ(gate->facing, 1);
    // Each leaf gives two entries, a draw mode and then its quad, so leaf 0 begins at rows[0] and
    // leaf 1 at rows[2].
    ASSERT_EQ(init.rows.size(), 4u);
    EXPECT_EQ(init.rows[0].rfind(row_name(*gate, 1) + " draw_mode tpage=0x0095", 0), 0u) << init.rows[0];
    EXPECT_EQ(init.rows[2].rfind(row_name(*gate, 2) + " draw_mode", 0), 0u) << init.rows[2];
    ASSERT_EQ(init.quads.size(), 2u);
    // This is the low edge of row 20, -13824, the line between rows 19 and 20. Along x the leaves
    // meet at the centre of cell 40: leaf 0 spans -11328 to -11200 and leaf 1 spans -11200 to
    // -11072.
    const int edge = 20 * 128 - 16384;
    for (int n = 0; n < 2; n++) {
        const SpQuad& q = init.quads[n];
        EXPECT_EQ(q.v[0][0], centre(40 + n) - 128);
        EXPECT_EQ(q.v[1][0], centre(40 + n));
        for (int k = 0; k < 4; k++) EXPECT_EQ(q.v[k][1], edge);
        EXPECT_EQ(q.v[0][2], -half_ground(q.v[0][0], edge) - 384);
        EXPECT_EQ(q.v[3][2], -half_ground(q.v[1][0], edge));
    }
}

struct Opener {
    const char* name;
    bool follower;
    int side_row;  // the row the opener stands in: 19 before the edge, 20 after it
};

TEST_F(Gate58, OpensForAnyMemberFromEitherSideHoldsInTheWiderZoneThenCloses) {
    for (const Opener& who : {Opener{"leader before", false, 19}, Opener{"leader after", false, 20},
                              Opener{"follower before", true, 19}, Opener{"follower after", true, 20}}) {
        SCOPED_TRACE(who.name);
        // All four cases use the same gate, so the follower left over from an earlier case must
        // not count, and the gate must be shut again before the next opener steps in.
        followers_gone();
        kit.frame({.leader = sp_cell_point(0, 0)});
        ASSERT_EQ(gate->state, 1);
        const auto at = sp_cell_point(41, who.side_row);
        const SpFrame starts = who.follower ? kit.frame({.member1 = at}) : kit.frame({.leader = at});
        EXPECT_EQ(starts.substate, 2);
        EXPECT_EQ(starts.sounds, std::vector<uint16_t>{514});
        const std::vector<SpFrame> opening = kit.until_substate(3);
        // Eight frames to a slide of 128 is 16 a frame. That is one full leaf width, so leaf 0
        // ends at centre(40) - 256 and leaf 1 starts at centre(41).
        ASSERT_EQ(opening.size(), 8u);
        EXPECT_EQ(opening.back().slide, 128);
        // Opening, leaf 0 is linked in the gate's row and leaf 1 three on; they part along x.
        ASSERT_EQ(opening.back().quads.size(), 2u);
        EXPECT_EQ(opening.back().rows[0].rfind(row_name(*gate, 0) + " ", 0), 0u);
        EXPECT_EQ(opening.back().rows[2].rfind(row_name(*gate, 3) + " ", 0), 0u);
        EXPECT_EQ(opening.back().quads[0].v[0][0], centre(40) - 256);
        EXPECT_EQ(opening.back().quads[1].v[0][0], centre(41));
        // Two rows from the edge is inside the hold zone only.
        const auto wider = sp_cell_point(42, who.side_row == 19 ? 18 : 21);
        for (int i = 0; i < 3; i++) {
            const SpFrame f = who.follower ? kit.frame({.member1 = wider}) : kit.frame({.leader = wider});
            EXPECT_EQ(f.substate, 3);
        }
        const auto gone = sp_cell_point(45, 26);
        EXPECT_EQ((who.follower ? kit.frame({.member1 = gone}) : kit.frame({.leader = gone})).substate, 4);
        const std::vector<SpFrame> closing = kit.until_substate(1);
        ASSERT_EQ(closing.size(), 8u);
        // Only the last closing frame may sound; the loop stops one short of it so that it can be
        // checked on its own.
        for (size_t i = 0; i + 1 < closing.size(); i++) EXPECT_EQ(closing[i].sounds, k_silent);
        EXPECT_EQ(closing.back().sounds, std::vector<uint16_t>{515});
    }
}

TEST_F(Gate58, AnInactiveMemberOrOneAsideOpensNothingAndARequestSilencesIt) {
    // Writing the position directly leaves the member's flags clear. It stands in (41, 19), a cell
    // from which an active member opens the gate.
    g_party_actors[1].head.x = sp_cell_centre(41);
    g_party_actors[1].head.z = sp_cell_centre(19);
    EXPECT_EQ(kit.frame().substate, 1);  // its flags are clear
    EXPECT_EQ(kit.frame({.leader = sp_cell_point(43, 19)}).substate, 1);
    const SpFrame f = kit.frame({.leader = sp_cell_point(40, 20), .request = 1});
    EXPECT_EQ(f.substate, 2);
    EXPECT_EQ(f.sounds, k_silent);
}

// --- 60 ---

constexpr uint32_t GROUND = 0x00800023;

struct Block60 : ::testing::Test {
    SetPieceKit kit;
    EffectObject* block = nullptr;
    uint32_t change = 0;
    // The window round (wx, 15); the block placed at its cell (9, 15), a switch for that cell.
    void enter(int wx) {
        FieldMapBuilder m(60, 32);
        m.ground_everywhere(GROUND);
        change = sp_kit_add_switch(m, 9, 15, 9, 15, GROUND, 0x00400023);
        kit.map(m);
        kit.build_window(wx, 15);
        block = &kit.place(60, 9, 15);
        kit.frames(2);
    }
};

TEST_F(Block60, SlidesTwoHundredFiftySixInEightFramesThenSwitchesItsCellAndEnds) {
    enter(9);
    EXPECT_EQ(block->state, 1);
    const SpFrame waiting = kit.frame();
    ASSERT_EQ(waiting.quads.size(), 2u);
    ASSERT_EQ(waiting.rows.size(), 4u);
    EXPECT_EQ(waiting.rows[0].rfind(row_name(*block, 2) + " draw_mode tpage=0x0095", 0), 0u) << waiting.rows[0];
    // Waiting, the face and the top stand on the ground; the top leans back by 16.
    const SpQuad& face = waiting.quads[0];
    const SpQuad& top = waiting.quads[1];
    // Cell 9 has its centre at -15168, and the face reaches 128 to each side of it. Its z, -14464,
    // is the low edge of row 15, and the top's far side lies 16 beyond that at -14480.
    EXPECT_EQ(face.v[0][0], -15296);
    EXPECT_EQ(face.v[1][0], -15040);
    EXPECT_EQ(face.v[0][1], -14464);
    EXPECT_EQ(top.v[0][1], -14480);
    EXPECT_EQ(top.v[2][1], -14464);
    const int g = half_ground(-15296, -14464);
    EXPECT_EQ(face.v[0][2], -g);
    EXPECT_EQ(face.v[2][2], 384 - g);
    EXPECT_EQ(top.v[2][2], -g);
    EXPECT_EQ(face.grey, (0x1278010D >> 16) & 0xF8);
    EXPECT_FALSE(sp_kit_switch_is_on(change));

    const SpFrame starts = kit.frame({.flags_on = {103}});
    EXPECT_EQ(starts.sounds, std::vector<uint16_t>{512});
    std::vector<SpFrame> sliding;
    // The loop also stops if the block ends early, so a size of 8 together with cleared flags
    // proves that it ended in exactly the eighth frame.
    for (int i = 0; i < 8 && block->flags; i++) sliding.push_back(kit.frame());
    ASSERT_EQ(sliding.size(), 8u);
    EXPECT_EQ(block->flags, 0);
    // Each slide frame draws, the last one too, at the raised verticals.
    for (size_t i = 0; i < sliding.size(); i++) {
        ASSERT_EQ(sliding[i].quads.size(), 2u);
        // The first slide frame has already moved 32, and the eighth reaches 256, which puts this
        // vertex at -15040, where the face's other side stood while waiting. The face stays 384
        // tall, from -1152 to -768.
        EXPECT_EQ(sliding[i].quads[0].v[0][0], static_cast<int>(32 * (i + 1)) - 15296);
        EXPECT_EQ(sliding[i].quads[0].v[0][2], -1152);
        EXPECT_EQ(sliding[i].quads[0].v[2][2], -768);
        EXPECT_EQ(sliding[i].quads[1].v[2][2], -1152);
    }
    EXPECT_TRUE(sp_kit_switch_is_on(change));
    EXPECT_TRUE(fld_cell_state_is_on(9, 15));
    EXPECT_TRUE(kit.frame().quads.empty());
}

TEST_F(Block60, ItsCellSwitchedOffTheWindowShowsWhenTheCellScrollsIn) {
    enter(48);
    kit.frame({.flags_on = {103}});
    kit.frames(8);
    EXPECT_EQ(block->flags, 0);
    // A prim index of 0 means the cell has nothing in the window. The rest of the test depends on
    // that: the switch is on, yet the tile word still reads as the old ground.
    ASSERT_EQ(fld_cell_prim_index(9, 15), 0);
    EXPECT_TRUE(sp_kit_switch_is_on(change));
    EXPECT_EQ(fld_cell_tile_word(9, 15, 0), GROUND);
    // Scrolled over, the rows' cell objects apply the switch.
    g_view_target_x = sp_cell_centre(12);
    g_view_scroll_speed = 64;
    // The limit of 200 makes a cell that never scrolls in fail at the assertion below instead of
    // hanging the test.
    for (int i = 0; i < 200 && fld_cell_prim_index(9, 15) == 0; i++) {
        fld_scroll_map();
        kit.frame();
    }
    ASSERT_NE(fld_cell_prim_index(9, 15), 0);
    kit.frame();
    EXPECT_EQ(fld_cell_tile_word(9, 15, 0), 0x00400023u);
}

// --- 57 ---

struct Block57 : ::testing::Test {
    SetPieceKit kit;
    EffectObject* block = nullptr;
    SpFrame init{};
    void enter(bool flag90) {
        kit.map(FieldMapBuilder(110, 60));
        kit.look_at(100, 52);  // the model stands at cells 100 and 101, row 52
        // The flag is raised in a frame before the block is placed, so the block finds it already
        // on when it first runs and skips the slide and its sound.
        if (flag90) kit.frame({.flags_on = {90}});
        block = &kit.place(57, 100, 52);
        kit.frames(1);
        init = kit.frame();
    }
};

// x of vertex 0 of each drawn quad.
std::vector<int> first_xs(const SpFrame& f) {
    std::vector<int> xs;
    for (const SpQuad& q : f.quads) xs.push_back(q.v[0][0]);
    return xs;
}

TEST_F(Block57, EnteredWithFlag90ItDrawsTheOpenPictureAtOnceSilently) {
    enter(true);
    EXPECT_EQ(block->state, 3);
    EXPECT_EQ(block->screen_y, 128);
    EXPECT_EQ(init.sounds, k_silent);
    EXPECT_TRUE(init.trace.empty());
    ASSERT_EQ(init.rows.size(), 3u);  // part 0's three quads, no draw mode
    EXPECT_EQ(init.rows[0].rfind(row_name(*block, -2) + " textured_quad", 0), 0u) << init.rows[0];
    // The three x values are those of the shut block, each moved by the full slide of 128 toward
    // -x.
    EXPECT_EQ(first_xs(init), (std::vector<int>{-3392 - 128, -3264 - 128, -3392 - 128}));
    EXPECT_EQ(g_set_piece_signal, 0);
    const SpFrame parted = kit.frame();
    EXPECT_EQ(g_set_piece_signal, 1);
    ASSERT_EQ(parted.quads.size(), 1u);  // part 2: the side face alone
    EXPECT_EQ(parted.quads[0].v[1][1], -9632);
    EXPECT_EQ(parted.quads[0].v[0][0], -3264 - 128);
    // Cleared by hand so that the next check can tell a fresh write from a value left by the frame
    // before.
    g_set_piece_signal = 0;
    kit.frame();
    EXPECT_EQ(g_set_piece_signal, 1);  // written every frame
}

TEST_F(Block57, Flag90PartsTheHalvesEightAFrame) {
    enter(false);
    EXPECT_EQ(block->state, 1);
    ASSERT_EQ(init.quads.size(), 5u);  // part 0's three, part 1's front and top
    EXPECT_EQ(first_xs(init), (std::vector<int>{-3392, -3264, -3392, -3392 + 128, -3392 + 128}));
    EXPECT_EQ(kit.frame().sounds, k_silent);
    const SpFrame starts = kit.frame({.flags_on = {90}});
    EXPECT_EQ(starts.sounds, std::vector<uint16_t>{520});
    const std::vector<SpFrame> opening = kit.until_substate(3);
    // Sixteen frames at 8 each make 128, the screen_y of a block entered open. Part 0 moves toward
    // -x and part 1 toward +x, so after one frame part 1's offset from -3392 has grown from 128 to
    // 136.
    ASSERT_EQ(opening.size(), 16u);
    EXPECT_EQ(first_xs(opening[0]), (std::vector<int>{-3392 - 8, -3264 - 8, -3392 - 8, -3392 + 136, -3392 + 136}));
    EXPECT_EQ(opening[0].rows[0].rfind(row_name(*block, -1) + " ", 0), 0u);
    // Part 0 fills the first three entries, so rows[3] is the first of part 1, which is linked two
    // rows further on.
    EXPECT_EQ(opening[0].rows[3].rfind(row_name(*block, 1) + " ", 0), 0u);
    // Reaching state 3 does not raise the signal yet; the frame after it does, just as when the
    // block is entered open.
    EXPECT_EQ(g_set_piece_signal, 0);
    kit.frame();
    EXPECT_EQ(g_set_piece_signal, 1);
}

}  // namespace
