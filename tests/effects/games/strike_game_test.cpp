// The strike timing game (kinds 21, 84, 85): the rhythm of the partner, the target's hits and the
// clock, driven by pad scripts through the scene's strike rule, with the actors' animations
// standing in as counters that restart on every new animation.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "core/data/game_state.h"
#include "effects/effects.h"
#include "effects/games/games.h"
#include "field/actors/field_actor.h"
#include "field/party/party_actor.h"
#include "platform/random.h"
#include "support/builders/sound_bank_builder.h"
#include "support/kits/effects_kit.h"
#include "support/kits/pad_kit.h"

namespace {

constexpr uint8_t TARGET = 5;
constexpr uint16_t PAD_STRIKE = 0x40;

ObjectHead& partner() { return g_party_actors[1].head; }
ObjectHead& target() { return g_field_actors[TARGET].head; }

// Every frame an actor's animation runs one position on, frame timer 1; a new animation (or the
// same one started again, which puts the position back) starts over at 0.
struct Animator {
    uint8_t animation = 0xFF;
    uint16_t position = 0;
    std::vector<uint8_t> started;
    void step(ObjectHead& h) {
        if (h.animation != animation || h.sequence_position != position) {
            position = 0;
            started.push_back(h.animation);
        } else {
            ++position;
        }
        animation = h.animation;
        h.sequence_position = position;
        h.frame_timer = 1;
    }
};
Animator s_partner, s_target;

void animate() {
    s_partner.step(partner());
    s_target.step(target());
}

class StrikeGame : public ::testing::Test {
protected:
    void SetUp() override {
        fx_kit_reset();
        plat_rand_reset();
        for (uint8_t& b : g_script_scratch) b = 0;
        g_scene_wait = 0;
        kit_party_member(0, 10, 10, 0);
        kit_party_member(1, 11, 10, 0);
        g_field_actors[TARGET].head.flags = OBJ_ACTIVE | OBJ_HIDDEN;
        partner().animation = target().animation = 0;
        s_partner = s_target = Animator{};
        g_fx_kit.queue_hook = animate;
        // The scene spawns the partner and the clock; the area script the target after them.
        partner_fx = fx_kit_spawn(21);
        clock_fx = fx_kit_spawn(85);
        target_fx = fx_kit_place(84, TARGET);
    }
    void TearDown() override { g_fx_kit.queue_hook = nullptr; }

    // One frame with `pad` held; the scene's rule makes a newly pressed 0x40 alone a strike.
    static void frame(uint16_t pad = 0) {
        kit_hold_pad(pad);
        if (g_pad1.pressed == PAD_STRIKE && g_script_scratch[1] != 2 && !(g_script_scratch[3] & 0x80))
            g_script_scratch[1] = 1;
        fx_kit_frame();
    }
    template <typename Pred>
    static int frames_until(Pred done, int limit = 200) {
        for (int n = 0; n < limit; ++n) {
            if (done()) return n;
            frame();
        }
        return -1;
    }
    static bool target_up() { return g_script_scratch[2] == 2; }
    static bool drawn() { return !(target().flags & OBJ_HIDDEN); }

    EffectObject* target_fx = nullptr;
    EffectObject* partner_fx = nullptr;
    EffectObject* clock_fx = nullptr;
};

// A strike while the target is up scores one with sound 525; struck at rise position 4 or less the
// next cycle starts as the target hides, later it waits out the rest wait.
TEST_F(StrikeGame, EachHitScoresOneAndAnEarlyHitSkipsTheRest) {
    struct Case {
        int delay;      // frames after the target is up
        bool at_once;   // the next cycle starts without the rest wait
    };
    for (const Case c : {Case{0, true}, Case{2, true}, Case{6, false}}) {
        SetUp();
        SoundEffectProbe hit(525);
        ASSERT_GE(frames_until(target_up), 0);
        for (int i = 0; i < c.delay; ++i) frame();
        ASSERT_TRUE(target_up());
        const uint16_t rise = target().sequence_position;
        frame(PAD_STRIKE);
        EXPECT_EQ(g_script_scratch[3], 1) << c.delay;
        EXPECT_EQ(g_script_scratch[1], 2);
        EXPECT_TRUE(hit.played());
        EXPECT_EQ(g_scene_wait, rise <= 4 ? 255 : 0) << rise;
        EXPECT_EQ(target().animation, 2);
        // The hit plays out to position 8, then the target hides.
        ASSERT_GE(frames_until([] { return g_script_scratch[2] == 3; }), 0);
        EXPECT_FALSE(drawn());
        const int to_next = frames_until([] { return g_script_scratch[2] == 1; });
        EXPECT_EQ(g_script_scratch[1], 0);  // the cycle's end made the strike ready again
        EXPECT_EQ(g_scene_wait, 0);
        // Seen by the partner, the rest taken (and at least 4 frames of it), a new cycle.
        if (c.at_once) EXPECT_EQ(to_next, 3) << c.delay;
        else EXPECT_GE(to_next, 6) << c.delay;
        EXPECT_TRUE(drawn());
    }
}

// A strike in the wind-up or in the prompt wait is early: the partner plays 87 with sound 526, the
// target rises (3), goes down (4) and hides; no point, and the strike is ready after the cycle.
TEST_F(StrikeGame, AStrikeBeforeTheTargetIsUpIsEarly) {
    for (const bool in_prompt : {false, true}) {
        SetUp();
        SoundEffectProbe early(526);
        if (in_prompt) ASSERT_GE(frames_until([this] { return partner_fx->mode == 3; }), 0);
        else ASSERT_GE(frames_until([this] { return partner_fx->mode == 2; }), 0);
        ASSERT_EQ(partner_fx->mode, in_prompt ? 3 : 2);
        frame(PAD_STRIKE);
        EXPECT_EQ(g_script_scratch[2], 5);
        EXPECT_EQ(g_script_scratch[1], 2);
        frame();
        EXPECT_TRUE(early.played());
        EXPECT_EQ(partner().animation, 87);
        ASSERT_GE(frames_until([] { return g_script_scratch[2] == 1; }), 0);
        EXPECT_EQ(g_script_scratch[3], 0);
        EXPECT_EQ(g_script_scratch[1], 0);
        EXPECT_EQ(s_target.started, (std::vector<uint8_t>{0, 3, 4, 1}));
        EXPECT_EQ((std::vector<uint8_t>(s_partner.started.begin(), s_partner.started.begin() + 4)),
                  (std::vector<uint8_t>{0, 16, 87, 1}));
    }
}

// A strike while the target goes down, hides or rests is judged by nobody: byte 1 stays 1 until
// the partner's cycle end clears it, and no point is given.
TEST_F(StrikeGame, AStrikeAfterTheTargetIsDownWaitsForTheCycleEnd) {
    struct Case {
        const char* when;
        bool (*reached)();
    };
    const Case cases[] = {
        {"going down", [] { return target().animation == 4; }},
        {"hidden, resting", [] { return g_script_scratch[2] == 0 && target().animation == 1; }},
    };
    for (const Case& c : cases) {
        SetUp();
        ASSERT_GE(frames_until(c.reached), 0) << c.when;
        frame(PAD_STRIKE);
        int held = 0;
        while (partner_fx->mode != 1 && held < 100) {
            EXPECT_EQ(g_script_scratch[1], 1) << c.when;
            frame();
            ++held;
        }
        EXPECT_EQ(g_script_scratch[1], 0) << c.when;
        EXPECT_EQ(g_script_scratch[3], 0) << c.when;
    }
}

// The clock's readout in the large font at (125, 60): "%02d %02d", the digits' cells found from
// their texture coordinates.
std::string clock_text(const std::vector<std::string>& trace) {
    std::map<int, char> at;
    for (const std::string& line : trace) {
        int x = 0, y = 0, u = 0, v = 0;
        if (std::sscanf(line.c_str(), "L1 sprite semi rgb=128,128,128 (%d,%d,0.01) uv=%d,%d", &x, &y, &u, &v) == 4 &&
            y == 60)
            at[x] = static_cast<char>((v / 12) * 21 + u / 12);
    }
    std::string s;
    for (int x = 125; x < 125 + 12 * 5; x += 12) s += at.count(x) ? at[x] : ' ';
    return s;
}

// The clock shows 30 00, then 29 96, 29 93 ... for 901 frames; the game then ends, lost at 15
// points and won at 16, and every controller puts its actor back and frees itself.
TEST_F(StrikeGame, TheClockRuns901FramesAndTheScoreDecides) {
    for (const uint8_t points : {15, 16}) {
        SetUp();
        g_script_scratch[3] = points;
        std::vector<std::string> shown;
        int frames = 0;
        while (clock_fx->flags && frames < 1000) {
            kit_hold_pad(0);
            const std::string t = clock_text(fx_kit_frame_trace());
            if (t != "     ") shown.push_back(t);
            ++frames;
        }
        ASSERT_EQ(shown.size(), 901u);
        EXPECT_EQ(shown[0], "30 00");
        EXPECT_EQ(shown[1], "29 96");
        EXPECT_EQ(shown[2], "29 93");
        EXPECT_EQ(shown[28], "29 06");
        EXPECT_EQ(shown[29], "29 03");
        EXPECT_EQ(shown[30], "29 00");
        EXPECT_EQ(shown[31], "28 96");
        EXPECT_EQ(shown[900], "00 00");
        std::vector<std::string> hundredths;
        for (int f = 0; f < 30; ++f) hundredths.push_back(std::to_string(100 + f * 100 / 30).substr(1));
        for (const std::string& s : shown)
            EXPECT_NE(std::find(hundredths.begin(), hundredths.end(), s.substr(3)), hundredths.end()) << s;
        EXPECT_EQ(g_script_scratch[3], points | 0x80);
        EXPECT_EQ(g_script_scratch[2] & 0x80, points >= 16 ? 0x80 : 0) << int(points);
        frame();  // the bit seen
        frame();  // the end state
        EXPECT_EQ(partner_fx->flags, 0);
        EXPECT_EQ(target_fx->flags, 0);
        EXPECT_EQ(partner().animation, 1);
        EXPECT_EQ(target().animation, 1);
        EXPECT_FALSE(drawn());
        EXPECT_FALSE(g_party_actors[1].state.script.flags & 0x40);
    }
}

// A second game, started as the scene does after a loss (bytes 1 to 3 and the wait cleared), runs
// from the start: a hit counts one.
TEST_F(StrikeGame, ASecondGameStartsFromClearedBytes) {
    while (clock_fx->flags) frame(PAD_STRIKE * (plat_rand() & 1));
    frame();
    for (int b = 1; b < 4; ++b) g_script_scratch[b] = 0;
    g_scene_wait = 0;
    partner_fx = fx_kit_spawn(21);
    clock_fx = fx_kit_spawn(85);
    target_fx = fx_kit_place(84, TARGET);
    ASSERT_GE(frames_until(target_up), 0);
    frame(PAD_STRIKE);
    EXPECT_EQ(g_script_scratch[3], 1);
    EXPECT_EQ(clock_fx->mode, 1);
}

}  // namespace
