// The light shafts (99) and area 120's battle braziers (100).
#include "ambient_fixture.h"
#include "battle/actors/enemy_records.h"
#include "battle/rules/battle_rules.h"
#include "core/data/mode_state.h"
#include "field/actors/view.h"
#include "field/map/map_window.h"
#include "platform/geometry.h"

namespace {

// Checks two kinds of light that follow something outside themselves: shafts that turn with the
// view's yaw, and braziers that act out the state of one enemy. Tests write the globals these
// read, run a frame, and look at the packets or at the object's state. The shafts are spawned
// directly with their sub-kind in the mode byte, while the braziers are placed on a cell with an
// index. For a brazier the order of frames matters: one frame takes it into battle, and the next
// one picks its reaction.
struct Shafts : ::testing::Test {
    SetPieceKit kit;
    EffectObject* shafts = nullptr;
    void SetUp() override {
        kit.look_at(-42 + 128, -72 + 128);  // the shafts' points, in cells
        // A story scene makes it directly, its sub-kind in the mode byte.
        shafts = fx_kit_spawn(24);
        shafts->mode = 99;
        shafts->state = 0;
    }
    static std::vector<std::string> quads(const SpFrame& f) { return lines_with(f.trace, "L4 gouraud_quad semi"); }
    // Where the current transform puts a world point.
    static std::pair<float, float> screen(int x, int z, int h) {
        const SVector v{static_cast<int16_t>(x), static_cast<int16_t>(z), static_cast<int16_t>(h), 0};
        float out[2];
        int32_t cue = 0;
        plat_geo_project(&v, out, &cue);
        return {out[0], out[1]};
    }
};

TEST_F(Shafts, SixAdditiveShaftsBetweenTwoDrawModesAndSignalOneAfterEveryFrame) {
    for (int n = 0; n < 3; n++) {
        // Signal 7 goes in so that the 1 read back must have been written by the shafts during the
        // frame.
        const SpFrame f = kit.frame({.signal = 7});
        EXPECT_EQ(g_set_piece_signal, 1);
        const std::vector<std::string> l4 = lines_with(f.trace, "L4 ");
        ASSERT_EQ(l4.size(), 8u);
        EXPECT_NE(l4[0].find("draw_mode tpage=0x00B5 draw_on_display=0 dither=1"), std::string::npos);
        // The closing draw mode turns dithering off again, so that it does not carry over to
        // packets drawn later.
        EXPECT_NE(l4[7].find("draw_mode tpage=0x0095 draw_on_display=0 dither=0"), std::string::npos);
        EXPECT_EQ(quads(f).size(), 6u);
    }
    EXPECT_TRUE(shafts->flags);
    // Shaft 1 runs from point 1 (grey 80) to point 2 (grey 16) and fades to black away from them.
    EXPECT_EQ(traced_greys(quads(kit.frame())[1]), (std::vector<int>{80, 16, 0, 0}));
}

TEST_F(Shafts, TheFarEdgeTurnsWithTheYawWhileTheLitEdgeStays) {
    struct Case {
        int16_t yaw;
        int dx, dz;  // of point 0's push (L = 320)
    };
    // The push is 320 long at an angle of yaw + 512, with 4096 to a full turn. Yaw -512 gives
    // angle 0 and points along +z, and 512 gives a quarter turn and +x. Yaw 0 lies halfway
    // between, at 320 x 0.707 = 226 on both axes.
    const Case cases[] = {{-512, 0, 320}, {512, 320, 0}, {1536, 0, -320}, {0, 226, 226}};
    std::vector<TracedVertex> lit;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.yaw);
        g_view_yaw = c.yaw;
        const std::vector<TracedVertex> v = traced_vertices(quads(kit.frame())[0]);
        // The first case becomes the reference for the lit edge, which must stay on the same
        // screen points at every yaw.
        if (lit.empty()) lit = v;
        EXPECT_FLOAT_EQ(v[0].x, lit[0].x);
        EXPECT_FLOAT_EQ(v[1].y, lit[1].y);
        // Point 0 with the push added, projected the same way as the drawn corner.
        const auto far = screen(-5376 + c.dx, -9392 + c.dz, 448);
        EXPECT_NEAR(v[2].x, far.first, 0.01);
        EXPECT_NEAR(v[2].y, far.second, 0.01);
    }
}

struct Braziers : ::testing::Test {
    SetPieceKit kit;
    EffectObject* brazier = nullptr;
    void SetUp() override {
        g_game_mode = 2;
        g_game_submode = 0;
        // Clears both fields in every slot, so that no enemy state from another test picks a
        // reaction.
        for (EnemyCombatant& e : g_enemy_combatants) e.head.mode = e.head.state = 0;
        brazier = &kit.place_at(100, 0, 0, 37, 114);
    }
    static void enemy(uint8_t state, uint8_t substate) {
        // Slot 1 is the one that the brazier with index 0 follows. The first argument goes to the
        // head's mode and the second to its state.
        g_enemy_combatants[1].head.mode = state;
        g_enemy_combatants[1].head.state = substate;
    }
    static void battle(uint16_t submode = 5) {
        g_game_mode = 5;
        g_game_submode = submode;
    }
    static std::vector<std::string> flames(const SpFrame& f) { return lines_with(f.rows, "textured_quad"); }
};

TEST_F(Braziers, EachStandsOnItsCellFollowingEnemySlotIndexPlusOneAndIdlesOutsideBattle) {
    // Positions are fixed point with the cell number in the upper 16 bits.
    EXPECT_EQ(brazier->x, 37 << 16);
    EXPECT_EQ(brazier->z, 114 << 16);
    EXPECT_EQ(brazier->velocity_x, 2);  // slot 1, kept as index + 1
    for (int n = 0; n < 4; n++) {
        const SpFrame f = kit.frame();
        EXPECT_EQ(brazier->state, 1);
        const std::vector<std::string> q = flames(f);
        ASSERT_EQ(q.size(), 2u);
        EXPECT_NE(q[0].find("semi rgb=128,128,128"), std::string::npos) << q[0];
        EXPECT_EQ(lines_with(f.rows, "draw_mode tpage=0x0095").size(), 2u);
    }
    SetPieceKit other;
    EffectObject& second = other.place_at(100, 1, 0, 37, 119);
    EXPECT_EQ(second.z, 119 << 16);
    // Index 1 follows slot 2, which is kept as 3.
    EXPECT_EQ(second.velocity_x, 3);
}

TEST_F(Braziers, AnIndexOutsideTheTableFreesTheObject) {
    SetPieceKit other;
    // The table has entries for 0 and 1 only, so 2 is the first index to be refused.
    EXPECT_EQ(other.place_at(100, 2, 0, 37, 114).flags, 0);
}

TEST_F(Braziers, InBattleTheEnemysPairsPickOneReactionState) {
    struct Case {
        uint8_t state, substate, reaction;
    };
    // Both values must match: (8, 2) flares but (8, 1) does not. Pairs with no reaction of their
    // own leave the brazier in state 2.
    const Case cases[] = {{8, 2, 4}, {6, 1, 6}, {6, 2, 6}, {6, 3, 5}, {6, 4, 3}, {3, 1, 2}, {8, 1, 2}, {0, 0, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.state) << "," << int(c.substate));
        // Goes back to idle so that each case takes the same path. The first battle frame gives
        // state 2 even though the enemy's pair is already set, and the reaction comes one frame
        // later.
        brazier->state = 1;
        enemy(c.state, c.substate);
        battle();
        kit.frame();
        EXPECT_EQ(brazier->state, 2);
        kit.frame();
        EXPECT_EQ(brazier->state, c.reaction);
    }
}

TEST_F(Braziers, ItFlaresAtSpeedTwoAndPulsesWhileTheEnemyIsThreeOne) {
    battle();
    kit.frame();
    enemy(8, 2);
    kit.frame();
    ASSERT_EQ(brazier->state, 4);
    std::vector<int> counter;
    for (int n = 0; n < 7; n++) {
        const SpFrame f = kit.frame();
        counter.push_back(brazier->half_mark);
        EXPECT_NE(flames(f)[0].find("rgb=224,224,224"), std::string::npos);
    }
    const int start = counter[0];
    // The flame counter moves 2 a frame and wraps at 12: from 7 it would go 9, 11, 1.
    for (int n = 0; n < 7; n++) EXPECT_EQ(counter[n], (start + 2 * n) % 12) << n;
    // The enemy leaves (8, 2): the flare frame still draws, then the brazier follows again.
    enemy(3, 1);
    EXPECT_NE(flames(kit.frame())[0].find("rgb=224,224,224"), std::string::npos);
    EXPECT_EQ(brazier->state, 2);
    // 20 x 6 + 63 is 183, and the mask drops the low three bits, which leaves 176.
    g_pulse_value = 20;  // (20 x 6 + 63) & 248 = 176
    EXPECT_NE(flames(kit.frame())[0].find("rgb=176,176,176"), std::string::npos);
}

TEST_F(Braziers, ItDiesOutOver32FramesAndFreesItself) {
    battle();
    kit.frame();
    enemy(6, 4);
    kit.frame();
    ASSERT_EQ(brazier->state, 3);
    int frames = 0;
    while (brazier->flags && frames < 100) {
        kit.frame();
        frames++;
    }
    // The frame that entered state 3 is not counted; the 32nd frame after it frees the object.
    EXPECT_EQ(frames, 32);
}

TEST_F(Braziers, ABattleEndingInAnotherSubModeReturnsItToIdleWithItsFlameCounterKept) {
    battle();
    kit.frame();
    kit.frame();
    const uint8_t counter = brazier->half_mark;
    battle(7);
    kit.frame();
    EXPECT_EQ(brazier->state, 1);
    // The counter goes on by one step across the change of state, so the flame does not jump when
    // the battle ends.
    EXPECT_EQ(brazier->half_mark, (counter + 1) % 12);
}

TEST_F(Braziers, TheFlameCycles12CountsAndLeansWhileTheEnemyIsSixThree) {
    std::vector<int> seen;
    for (int n = 0; n < 12; n++) {
        kit.frame();
        seen.push_back(brazier->half_mark);
    }
    // The counter may start anywhere, so the values are sorted: twelve frames must show each of 0
    // to 11 once.
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
    battle();
    kit.frame();
    enemy(6, 3);
    kit.frame();
    ASSERT_EQ(brazier->state, 5);
    // t = 1 leans by (|8 - 1| - 8) x 16 = -16: the top corners move toward +z, the foot stays.
    kit.frame();
    const SpFrame f = kit.frame();  // t = 2: lean -32
    ASSERT_EQ(f.quads.size(), 2u);
    const SpQuad& q = f.quads[0];
    // The lean is (|8 - 2| - 8) x 16 = -32. It appears as +32 here because the top corners move
    // toward +z relative to the foot.
    EXPECT_EQ(q.v[0][1] - q.v[2][1], 32);
    EXPECT_EQ(q.v[0][2] - q.v[2][2], -128);  // 2s above the foot (heights grow downward)
    // Two leaning frames have already run. The lean is greatest at t = 8, where it is -128, and is
    // back to 0 at t = 16, when the brazier returns to following.
    int n = 2;
    while (brazier->state == 5 && n < 40) {
        kit.frame();
        n++;
    }
    EXPECT_EQ(n, 16);
    EXPECT_EQ(brazier->state, 2);
}

}  // namespace
