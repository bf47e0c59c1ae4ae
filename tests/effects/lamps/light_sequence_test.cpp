// Area 82's scripted light sequence.
#include "lamps_fixture.h"
#include "field/map/map_window.h"
#include "field/party/party_actor.h"

namespace {

struct Sequence : ::testing::Test {
    SetPieceKit kit;
    EffectObject* seq = nullptr;
    void SetUp() override {
        for (int i = 0; i < 256; i++) g_clut_backup[4][i] = static_cast<uint16_t>(0x8000 | 0x7FFF);
        seq = &kit.place(63, 0, 0);  // on a slot the kit has dirtied
        kit.frames(2);  // the dispatch, then step 0
    }
    void TearDown() override {
        g_script_scratch[0] = 0;
        g_map_backdrop_on = 0;
    }
    // Frames with the script byte at `value` until the step is `step`.
    std::vector<SpFrame> drive(uint8_t value, uint8_t step, int limit = 200) {
        g_script_scratch[0] = value;
        return kit.until_substate(step, limit);
    }
    static bool white(const SpFrame& f) { return !lines_with(f.trace, "L6 gouraud_quad rgb=248,248,248").empty(); }
    static int row4_red() { return g_clut_image[4][0] & 31; }
    static int8_t leader() { return static_cast<int8_t>(g_party_actors[0].head.colour_r); }
};

TEST_F(Sequence, EachStepWaitsForItsOwnValueInTurn) {
    EXPECT_EQ(seq->state, 1);
    EXPECT_EQ(static_cast<int16_t>(seq->x), -11840 + 128 * 0);  // cell 35.5
    EXPECT_EQ(static_cast<int16_t>(seq->z), (0x1B8000 >> 9) - 16384);
    for (uint8_t skipped : {41, 50, 53, 55, 58, 59}) {
        g_script_scratch[0] = skipped;
        kit.frames(3);
        EXPECT_EQ(seq->state, 1) << int(skipped);
    }
    // Step 3's dusk runs 91 frames whatever the byte says; step 4 waits for 41.
    drive(38, 4);
    g_script_scratch[0] = 50;
    kit.frames(5);
    EXPECT_EQ(seq->state, 4);
}

TEST_F(Sequence, TheWholeShowFlashesDimsTheLeaderAndTurnsTheColumn) {
    // The first flash: one white frame, row 4 at half just then.
    const SpFrame flash = kit.frame({.scratch0 = 38});
    EXPECT_TRUE(white(flash));
    EXPECT_EQ(row4_red(), 15);
    EXPECT_EQ(g_map_backdrop_on, 0);
    const SpFrame after = kit.frame();
    EXPECT_FALSE(white(after));
    EXPECT_EQ(row4_red(), 31);
    EXPECT_EQ(g_map_backdrop_on, 1);
    EXPECT_EQ(kit.until_substate(4, 100).size(), 91u);
    const SpFrame resting = kit.frame();
    const std::vector<std::string> rest = lines_with(resting.trace, "L6 gouraud_quad");
    ASSERT_EQ(rest.size(), 1u);
    EXPECT_NE(rest[0].find("rgb=40,0,48"), std::string::npos) << rest[0];
    EXPECT_EQ(traced_greys(rest[0]), (std::vector<int>{40, 40, 0, 0}));
    EXPECT_EQ(lines_with(resting.trace, "L6 draw_mode").size(), 2u);
    drive(41, 6);
    EXPECT_EQ(g_map_backdrop_on, 1);
    // Step 7 dims row 4 to 98/128 and the leader to -30.
    const std::vector<SpFrame> dim = drive(50, 8);
    EXPECT_EQ(dim[0].sounds, std::vector<uint16_t>{520});
    EXPECT_EQ(leader(), -30);
    EXPECT_EQ(g_clut_image[4][0] & 0x7FFF, 0x7FFF & (23 | 23 << 5 | 23 << 10));  // 31 x 98 >> 7
    // The burst: bolts shrinking for 8 frames.
    const std::vector<SpFrame> burst = drive(53, 10);
    EXPECT_EQ(burst.front().sounds, std::vector<uint16_t>{513});
    EXPECT_EQ(lines_with(burst[1].trace, "L5 gouraud_quad").size(), 62u);
    EXPECT_EQ(lines_with(burst.back().trace, "L5 gouraud_quad").size(), 2u * (31 - 28));
    // The second flash: one frame with 514 and 512.
    const std::vector<SpFrame> second = drive(55, 12);
    EXPECT_TRUE(white(second.back()));
    EXPECT_EQ(second.back().sounds, (std::vector<uint16_t>{512, 514}));
    // The column: its spawn parameter asks for cue 64 on the first frame, which sounds nothing.
    EXPECT_EQ(seq->parameter, 63);
    const SpFrame column = kit.frame();
    EXPECT_FALSE(white(column));
    EXPECT_TRUE(column.sounds.empty());
    EXPECT_EQ(seq->parameter, 0);
    EXPECT_EQ(lines_with(column.trace, "L5 textured_quad").size(), 4u);
    EXPECT_EQ(seq->depth_key, (0 - 34) & 0xFFD);
    EXPECT_EQ(leader(), -30);
    drive(58, 14);
    EXPECT_EQ(seq->screen_y, 96 - 16 * 6);
    kit.frame({.scratch0 = 59});
    const SpFrame last = kit.frame();
    EXPECT_EQ(last.sounds, std::vector<uint16_t>{514});
    EXPECT_EQ(lines_with(last.trace, "L4 flat_quad rgb=255,255,255").size(), 1u);
    EXPECT_EQ(seq->flags, 0);
    EXPECT_EQ(leader(), 0);
    EXPECT_EQ(row4_red(), 31);
    EXPECT_EQ(g_map_backdrop_on, 1);
}

}  // namespace
