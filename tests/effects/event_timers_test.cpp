// The controller kinds: the counted event timer and its count box, the escape timer and area
// 107's battle-count quake.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/data/flags.h"
#include "core/data/game_state.h"
#include "core/data/mode_state.h"
#include "effects/effects.h"
#include "effects/scene_effects.h"
#include "field/actors/view.h"
#include "field/party/movement.h"
#include "field/party/party_actor.h"
#include "platform/input.h"
#include "platform/random.h"
#include "support/builders/sound_bank_builder.h"
#include "menus/framed_panel.h"
#include "support/doubles/text_doubles.h"
#include "support/kits/effects_kit.h"

namespace {

constexpr uint8_t KIND_QUAKE = 101;
constexpr uint8_t KIND_COUNTED_TIMER = 119;
constexpr uint8_t KIND_ESCAPE_TIMER = 149;

class EventTimers : public ::testing::Test {
protected:
    void SetUp() override {
        fx_kit_reset();
        std::memset(g_script_scratch, 0, sizeof g_script_scratch);
        std::memset(g_global_flags, 0, sizeof g_global_flags);
        g_module_flags = g_game_state.module_flag_blocks[0];
        std::memset(g_module_flags, 0, 8);
        g_mode_request = REQUEST_NONE;
        g_game_mode = GAME_MODE_FIELD;
        g_player_flags = 0;
        g_event_scene_flags = 0;
        g_scene_step = 0;
        g_scene_substep = 0;
        g_pad1 = {};
        g_button_map[2] = 0x10;
        g_event_counter = g_escape_counter = 0;
        plat_rand_reset();
    }
    static int frames_until_free(const EffectObject* o, int limit) {
        for (int n = 1; n <= limit; n++) {
            fx_kit_frame();
            if (o->flags == 0) return n;
        }
        return -1;
    }
};

// Kind 119 draws one random number for its pace: the generator's first (41) is odd, pace 1 (40
// frames a count); its third (6334) even, pace 0 (30 frames).
TEST_F(EventTimers, TheCountedTimerTakes8000FramesAtPace1And6000AtPace0ThenHandsOver) {
    for (int pace : {1, 0}) {
        SCOPED_TRACE(pace);
        SetUp();
        if (pace == 0) {
            plat_rand();
            plat_rand();
        }
        const EffectObject* o = fx_kit_spawn(KIND_COUNTED_TIMER);
        // Parked on a held hand-over while the count runs, so the count's last frame is seen.
        sys_set_flag(g_module_flags, 46);
        int frames = 0;
        while ((g_event_counter & 0xFF) < 200 && frames < 10000) {
            fx_kit_frame();
            frames++;
        }
        EXPECT_EQ(frames, 1 + (pace ? 8000 : 6000));  // the start frame, then the counts
        EXPECT_EQ(g_event_counter >> 15, pace);
        fx_kit_frame();
        EXPECT_EQ(o->state, 2);  // waiting on module flag 46
        fx_kit_frame();
        EXPECT_NE(o->flags, 0);

        sys_clear_flag(g_module_flags, 46);
        g_mode_request = REQUEST_MESSAGE;
        fx_kit_frame();
        EXPECT_NE(o->flags, 0);  // nor while a message is asked for
        g_mode_request = REQUEST_NONE;
        fx_kit_frame();
        EXPECT_EQ(o->flags, 0);
        EXPECT_EQ(g_player_flags, PLAYER_LOCKED);
        EXPECT_EQ(g_scene_step, 5);
        EXPECT_EQ(g_scene_substep, 25);
    }
}

TEST_F(EventTimers, TheCountSoundFollowsModuleFlag20AndCue1StopsTheTimer) {
    SoundEffectProbe probe(522);
    const EffectObject* o = fx_kit_spawn(KIND_COUNTED_TIMER);
    int sounds = 0;
    for (int f = 0; f < 1 + 40 * 3; f++) {
        fx_kit_frame();
        sounds += probe.played();
        probe.clear();
    }
    EXPECT_EQ(sounds, 0);  // silent, counting on
    EXPECT_EQ(g_event_counter & 0xFF, 3);
    sys_set_flag(g_module_flags, 20);
    for (int f = 0; f < 40 * 2; f++) {
        fx_kit_frame();
        sounds += probe.played();
        probe.clear();
    }
    EXPECT_EQ(sounds, 2);
    g_script_scratch[0] = 1;
    fx_kit_frame();
    EXPECT_EQ(o->flags, 0);
    EXPECT_EQ(g_event_counter & 0xFF, 5);  // the count outlives the object
}

// Started in state 1 after an area change, the timer goes on from the count it had.
TEST_F(EventTimers, ACountedTimerStartedInState1CarriesTheCountOn) {
    g_event_counter = 0x8000 | 39 << 8 | 199;  // pace 1, one frame short of count 200
    EffectObject* o = fx_kit_spawn(KIND_COUNTED_TIMER);
    o->mode = 1;
    fx_kit_frame();
    EXPECT_EQ(g_event_counter, 0x8000 | 200);
    fx_kit_frame();
    fx_kit_frame();
    EXPECT_EQ(o->flags, 0);
    EXPECT_EQ(g_scene_step, 5);
}

TEST_F(EventTimers, TheCountBoxShowsTheCountWhileAMessageIsOpen) {
    g_event_counter = 42;
    EffectObject* o = fx_kit_spawn(KIND_COUNTED_TIMER);
    o->mode = 2;
    g_mode_request = REQUEST_MESSAGE;
    const std::vector<std::string> panel = text_trace_of([] { menu_draw_framed_panel(138, 30, 45, 20, 1); });
    const std::vector<std::string> t = fx_kit_frame_trace();
    EXPECT_TRUE(trace_contains_run(t, panel));
    // "042" in the large font from (143, 33): digit d's cell lies 12 d texels from digit 0's.
    std::vector<std::pair<int, int>> glyphs;  // (x, u)
    for (const std::string& line : t) {
        int x = 0, y = 0, u = 0, v = 0;
        if (std::sscanf(line.c_str(), "L1 sprite semi rgb=128,128,128 (%d,%d,0.01) uv=%d,%d", &x, &y, &u, &v) == 4)
            glyphs.push_back({x, u - 72});
    }
    EXPECT_EQ(glyphs, (std::vector<std::pair<int, int>>{{143, 0}, {155, 48}, {167, 24}}));
    EXPECT_NE(o->flags, 0);
    g_mode_request = REQUEST_NONE;
    g_game_mode = GAME_MODE_EVENT;
    fx_kit_frame();
    EXPECT_NE(o->flags, 0);
    g_game_mode = GAME_MODE_FIELD;
    fx_kit_frame();
    EXPECT_EQ(o->flags, 0);
}

// 15 counts of play; no frame counts while a message is requested or shown, the camp menu is,
// the third member leaves by the map's edge, or binding 2 is newly pressed.
TEST_F(EventTimers, TheEscapeTimerCountsOnlyFramesOfPlayThenLocksAndJumps) {
    const EffectObject* o = fx_kit_spawn(KIND_ESCAPE_TIMER);
    fx_kit_frame();
    struct Hold {
        const char* what;
        void (*set)();
    };
    const Hold holds[] = {
        {"message requested", [] { g_mode_request = REQUEST_MESSAGE; }},
        {"camp menu requested", [] { g_mode_request = REQUEST_CAMP_MENU; }},
        {"message shown", [] { g_game_mode = GAME_MODE_EVENT; }},
        {"camp menu shown", [] { g_game_mode = GAME_MODE_CAMP_MENU; }},
        {"member leaving", [] { g_party_actors[2].walk.action = PARTY_ACTION_EDGE_EXIT; }},
        {"binding pressed", [] { g_pad1.pressed = 0x10; }},
    };
    for (const Hold& h : holds) {
        SCOPED_TRACE(h.what);
        const uint16_t before = g_escape_counter;
        h.set();
        for (int f = 0; f < 5; f++) fx_kit_frame();
        EXPECT_EQ(g_escape_counter, before);
        g_mode_request = REQUEST_NONE;
        g_game_mode = GAME_MODE_FIELD;
        g_party_actors[2].walk.action = PARTY_ACTION_NONE;
        g_pad1.pressed = 0;
    }
    g_pad1.pressed = 0x20;  // another button counts
    int frames = 0;
    while (o->mode == 1 && frames < 1000) {
        fx_kit_frame();
        frames++;
    }
    EXPECT_EQ(frames, 450);
    // The hand-over waits for the leader's own test.
    g_party_actors[0].walk.action = PARTY_ACTION_EDGE_EXIT;
    fx_kit_frame();
    EXPECT_NE(o->flags, 0);
    g_party_actors[0].walk.action = PARTY_ACTION_NONE;
    fx_kit_frame();
    EXPECT_EQ(o->flags, 0);
    EXPECT_NE(g_player_flags & PLAYER_LOCKED, 0);
    EXPECT_EQ(g_scene_step, 7);
    EXPECT_EQ(g_scene_substep, 5);
}

// A battle requested and ended: the quake arms only when the count is a multiple of 5.
void fight(uint32_t count_after) {
    g_mode_request = REQUEST_BATTLE;
    fx_kit_frame();
    g_battle_count = count_after;
    g_mode_request = REQUEST_NONE;
    fx_kit_frame();
}

TEST_F(EventTimers, TheQuakeFollowsEveryFifthBattleShakesBackAndTogglesFlag79) {
    SoundEffectProbe probe(514);
    const EffectObject* o = fx_kit_place(KIND_QUAKE);
    g_view_offset_y = 7;
    for (uint32_t n = 1; n <= 10; n++) {
        SCOPED_TRACE(n);
        fight(n);
        if (n % 5 != 0) {
            EXPECT_EQ(o->mode, 0);
            continue;
        }
        EXPECT_EQ(o->mode, 2);
        EXPECT_NE(g_player_flags & PLAYER_LOCKED, 0);
        fx_kit_frame();
        EXPECT_EQ(o->mode, 2);  // waits for a button
        g_pad1.now = 0x40;
        fx_kit_frame();
        g_pad1.now = 0;
        EXPECT_TRUE(probe.played());
        probe.clear();
        EXPECT_EQ(sys_test_flag(g_global_flags, 79), n == 5);
        std::vector<int16_t> offsets;
        for (int f = 0; f < 60; f++) {
            g_map_redraw = 0;
            fx_kit_frame();
            offsets.push_back(g_view_offset_y);
            if (f < 59) {
                EXPECT_EQ(g_map_redraw, 2);
            }
        }
        EXPECT_EQ((std::vector<int16_t>(offsets.begin(), offsets.begin() + 4)), (std::vector<int16_t>{3, 3, 7, 7}));
        EXPECT_EQ(offsets.back(), 7);  // where it began
        EXPECT_EQ(g_fx_kit.events.back(), "message 1");
        EXPECT_EQ(g_mode_request, REQUEST_MESSAGE);
        g_mode_request = REQUEST_NONE;
        fx_kit_frame();
        EXPECT_EQ(o->mode, 0);
        EXPECT_EQ(g_player_flags & PLAYER_LOCKED, 0);
    }
    EXPECT_EQ(sys_test_flag(g_global_flags, 79), 0);  // toggled twice over ten battles
}

}  // namespace
