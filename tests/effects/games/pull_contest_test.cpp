// The pulling contest (kinds 130, 131, 132): its three endings played with pad scripts, what
// counts as a push, and the bytes each controller leaves.
#include <gtest/gtest.h>

#include "core/data/game_state.h"
#include "effects/effects.h"
#include "effects/games/games.h"
#include "field/actors/field_actor.h"
#include "field/party/party_actor.h"
#include "platform/random.h"
#include "support/kits/effects_kit.h"
#include "support/kits/pad_kit.h"

namespace {

constexpr int32_t cells(int c) { return c * 0x10000; }
constexpr uint16_t RIGHT = 0x2000;
ObjectHead& leader() { return g_party_actors[0].head; }

class PullContest : public ::testing::Test {
protected:
    void SetUp() override {
        fx_kit_reset();
        plat_rand_reset();
        for (uint8_t& b : g_script_scratch) b = 0;
        g_scene_substep = 7;
        g_scene_wait = 9;
        kit_party_member(0, 30, 10, 0);
        kit_party_member(2, 40, 10, 0);
        for (int a = 0; a < 2; ++a) {
            g_field_actors[a].head.flags = OBJ_ACTIVE;
            g_field_actors[a].head.x = cells(10);
            g_field_actors[a].head.z = cells(10);
        }
        kit_hold_pad(0);
    }
    void start() {
        input = fx_kit_spawn(132);
        actor0 = fx_kit_spawn(130);
        actor1 = fx_kit_spawn(131);
    }
    // Frames with `pad` held (a function of the frame number) until every controller has ended.
    template <typename Pad>
    int play(Pad pad, int limit = 3000) {
        for (int n = 0; n < limit; ++n) {
            if (!input->flags && !actor0->flags && !actor1->flags) return n;
            kit_hold_pad(pad(n));
            fx_kit_frame();
        }
        return -1;
    }
    EffectObject* input = nullptr;
    EffectObject* actor0 = nullptr;
    EffectObject* actor1 = nullptr;
};

// The line, the catch and the holding out: each ending's bytes and sub-step.
TEST_F(PullContest, EachOfTheThreeEndingsIsReached) {
    struct Case {
        const char* name;
        int32_t third_x;
        uint16_t (*pad)(int);
        uint8_t pull, effort;
        uint8_t substep;
    };
    const Case cases[] = {
        {"line", cells(52), [](int n) -> uint16_t { return n == 0 ? RIGHT : 0; }, 0xFF, 0, 20},
        {"caught", cells(51), [](int n) -> uint16_t { return n == 0 ? RIGHT : 0; }, 0xFE, 0, 30},
        {"held out", cells(51), [](int) -> uint16_t { return RIGHT; }, 0, 0x80, 30},
    };
    for (const Case& c : cases) {
        SetUp();
        if (c.effort == 0x80) leader().x = cells(500);  // never reached
        g_party_actors[2].head.x = c.third_x;
        start();
        ASSERT_GE(play(c.pad), 0) << c.name;
        if (c.pull) {
            EXPECT_EQ(g_script_scratch[1], c.pull) << c.name;
        }
        EXPECT_EQ(g_script_scratch[2], c.effort) << c.name;
        EXPECT_EQ(g_scene_substep, c.substep) << c.name;
        if (c.pull == 0xFE) {
            // The pullers stand on the leader's cell or past it, shaken back to their row.
            EXPECT_GE(g_field_actors[0].head.x, leader().x);
            EXPECT_EQ(g_field_actors[0].head.z, cells(10));
            EXPECT_EQ(g_field_actors[1].head.x, g_field_actors[0].head.x);
        }
    }
}

// Only right alone, up-right and right-down count, one a frame, while a pull is ordered; the
// 17th counted frame holds out (0x80) and ends the input.
TEST_F(PullContest, OnlyTheThreeRightPushesCountAndTheSeventeenthHoldsOut) {
    struct Case {
        uint16_t pad;
        bool counts;
    };
    for (const Case c : {Case{0x2000, true}, Case{0x3000, true}, Case{0x6000, true}, Case{0x2040, false},
                         Case{0x8000, false}, Case{0xA000, false}, Case{0x2020, false}}) {
        SetUp();
        input = fx_kit_spawn(132);
        input->mode = 2;
        g_script_scratch[1] = 5;  // a pull is ordered (no pullers run to clear it)
        for (int n = 1; n <= 16; ++n) {
            kit_hold_pad(c.pad);
            fx_kit_frame();
            EXPECT_EQ(g_script_scratch[2], c.counts ? n : 0) << c.pad;
        }
        EXPECT_NE(input->flags, 0);
        kit_hold_pad(c.pad);
        fx_kit_frame();
        EXPECT_EQ(g_script_scratch[2], c.counts ? 0x80 : 0) << c.pad;
        EXPECT_EQ(input->flags == 0, c.counts) << c.pad;
    }
}

// Pull byte 0xFE ends kind 132 in that frame, before a new pull is chosen; 0xFF already there
// when kind 130 decides ends it with the sub-step untouched.
TEST_F(PullContest, TheEndBytesEndTheControllersAsTheyFindThem) {
    input = fx_kit_spawn(132);
    input->mode = 1;
    g_script_scratch[1] = 0xFE;
    fx_kit_frame();
    EXPECT_EQ(input->flags, 0);
    EXPECT_EQ(g_script_scratch[1], 0xFE);

    actor0 = fx_kit_spawn(130);
    actor0->mode = 1;
    g_script_scratch[1] = 0xFF;
    fx_kit_frame();
    EXPECT_EQ(actor0->flags, 0);
    EXPECT_EQ(g_scene_substep, 7);
}

}  // namespace
