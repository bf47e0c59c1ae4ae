// The wave scope (kind 69): the trace flat without module flag 37, settling and sweeping with it,
// the confirm windows, the bounded trace; the pulsing darkness (kind 70) with its actors drawn
// above it; the vignette (kind 87) kept only in area 2.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/data/flags.h"
#include "core/data/game_state.h"
#include "core/data/area_state.h"
#include "effects/captures/scope_shades.h"
#include "effects/effects.h"
#include "field/actors/field_actor.h"
#include "field/party/party_actor.h"
#include "platform/frame_loop.h"
#include "platform/input.h"
#include "support/builders/sound_bank_builder.h"
#include "support/kits/effects_kit.h"
#include "support/kits/pad_kit.h"

namespace {

constexpr uint16_t CONFIRM = 0x0020, CANCEL = 0x0040;

int count_of(const std::vector<std::string>& trace, const std::string& what) {
    return static_cast<int>(std::count_if(trace.begin(), trace.end(),
                                          [&](const std::string& l) { return l.find(what) != std::string::npos; }));
}

class WaveScope : public ::testing::Test {
protected:
    void SetUp() override {
        fx_kit_reset();
        std::memset(g_module_flag_blocks, 0, sizeof g_module_flag_blocks);
        g_module_flags = g_module_flag_blocks[6];
        sys_set_flag(g_module_flags, 45);
        g_button_map[7] = CONFIRM;
        g_button_map[8] = CANCEL;
        g_player_flags = 0;
        g_frame_counter = 0;
        kit_hold_pad(0);
        kit_hold_pad(0);
        scope = fx_kit_spawn(69);
    }
    std::vector<std::string> frame(uint16_t held = 0) {
        kit_hold_pad(held);
        g_frame_counter++;
        return fx_kit_frame_trace();
    }
    uint16_t shift() const { return static_cast<uint16_t>(static_cast<uint32_t>(scope->x) >> 16); }
    // The scope in its sweep with crest shift `s` at `phase`, the trace settled.
    void sweeping(uint16_t s, int16_t phase) {
        sys_set_flag(g_module_flags, 37);
        frame();
        scope->mode = 2;
        scope->x = static_cast<int32_t>(static_cast<uint32_t>(s) << 16);
        scope->screen_x = phase;
        scope->screen_y = 512;
        scope->depth_key = 24;
    }
    EffectObject* scope = nullptr;
};

TEST_F(WaveScope, WithoutFlag37TheTraceStaysFlatAndOnlyAPressEndsIt) {
    {
        SoundEffectProbe start(515);
        frame();
        EXPECT_FALSE(start.played());
    }
    EXPECT_EQ(g_player_flags & 0x100, 0x100);
    for (int f = 0; f < 200; f++) frame();
    EXPECT_EQ(scope->mode, 1);
    for (int i = 0; i < FX_SCOPE_POINTS; i++) EXPECT_EQ(fx_scope_trace()[i].y, FX_SCOPE_Y + 36) << i;
    frame(CANCEL);
    EXPECT_EQ(scope->mode, 3);
    SoundEffectProbe miss(516);  // flag 38 is clear: the miss would be the one
    frame();
    EXPECT_EQ(scope->flags, 0);
    EXPECT_FALSE(miss.played());
    EXPECT_FALSE(sys_test_flag(g_module_flags, 45));
}

// With flag 37 the frequency falls by 32 a frame and the amplitude rises by 2 every fourth: the
// sweep begins after 64 frames, and the crest shift goes 24, 16, 8, 0 one sweep of 36 frames each.
TEST_F(WaveScope, WithFlag37TheTraceSettlesThenSweepsWithTheShiftsInTurn) {
    sys_set_flag(g_module_flags, 37);
    {
        SoundEffectProbe start(515);
        frame();
        EXPECT_TRUE(start.played());
    }
    int frames = 0;
    while (scope->mode == 1 && frames < 200) {
        frame();
        frames++;
    }
    EXPECT_EQ(frames, 64);
    EXPECT_EQ(scope->screen_y, 512);
    EXPECT_EQ(scope->depth_key, 24);
    EXPECT_EQ(shift(), 0);
    // The newest point follows the wave: somewhere off the middle line.
    EXPECT_EQ(fx_scope_trace()[0].x, FX_SCOPE_X + scope->screen_x + 4);
    std::vector<uint16_t> shifts;
    SoundEffectProbe sweep(517);
    int sounds = 0;
    for (int f = 0; f < 4 * 36; f++) {
        sweep.clear();
        frame();
        if (shifts.empty() || shifts.back() != shift()) shifts.push_back(shift());
        sounds += sweep.played();
    }
    // The settling left the phase at 56: eight frames of shift 0 before the first wrap.
    EXPECT_EQ(shifts, (std::vector<uint16_t>{0, 24, 16, 8, 0}));
    EXPECT_EQ(sounds, 4);
    bool off_middle = false;
    for (int i = 0; i < FX_SCOPE_POINTS; i++) off_middle |= fx_scope_trace()[i].y != FX_SCOPE_Y + 36;
    EXPECT_TRUE(off_middle);
}

// A confirm counts only in the sweep with shift 8 and within 4 phases of 32; the result sound
// follows the flag and the object frees itself.
TEST_F(WaveScope, TheConfirmWindow) {
    struct Case {
        uint16_t shift;
        int16_t phase;  // after the frame's two steps
        bool hit;
    } cases[] = {{8, 28, true}, {8, 32, true}, {8, 36, true}, {8, 27, false}, {8, 37, false},
                 {24, 32, false}, {16, 32, false}, {0, 32, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.shift) + " " + std::to_string(c.phase));
        SetUp();
        sweeping(c.shift, static_cast<int16_t>(c.phase - 2));
        // A miss clears what an earlier try left.
        if (c.hit) sys_clear_flag(g_module_flags, 38);
        else sys_set_flag(g_module_flags, 38);
        frame(CONFIRM);
        EXPECT_EQ(scope->mode, 3);
        EXPECT_EQ(sys_test_flag(g_module_flags, 38) != 0, c.hit);
        SoundEffectProbe result(c.hit ? 518 : 516);
        frame();
        EXPECT_TRUE(result.played());
        EXPECT_EQ(scope->flags, 0);
        EXPECT_FALSE(sys_test_flag(g_module_flags, 45));
    }
}

TEST_F(WaveScope, TheMarksFlashAsTheMarkedCrestReachesTheCentre) {
    sweeping(8, 32);
    std::vector<std::string> t = frame();
    EXPECT_EQ(scope->colour_r, 112);  // 128, lowered once by the drawing
    EXPECT_EQ(count_of(t, "line semi rgb=128,128,128"), 4);
    t = frame();
    EXPECT_EQ(count_of(t, "line semi rgb=112,112,128"), 4);
    EXPECT_EQ(scope->colour_r, 96);
}

// The box: the darkening box, the bevels, the grid with its red middle column, the marks.
TEST_F(WaveScope, TheBoxPackets) {
    frame();
    const std::vector<std::string> t = frame();
    ASSERT_GE(t.size(), 5u);
    EXPECT_EQ(t[0].rfind("L1 draw_mode tpage=0x004F", 0), 0u) << t[0];  // subtract at (960, 0)
    EXPECT_EQ(t[1], "L1 tile semi rgb=64,64,64 (130,10,0.01) size=72,72");
    EXPECT_EQ(t[2].rfind("L1 draw_mode tpage=0x002F", 0), 0u) << t[2];  // add
    EXPECT_EQ(t[3], "L1 tile semi rgb=0,64,0 (130,10,0.01) size=72,72");
    EXPECT_EQ(count_of(t, "line semi rgb=64,0,0 (166,14,0.01) (166,78,0.01)"), 1);
    EXPECT_EQ(count_of(t, "line semi rgb=0,64,0"), 8 + 6 + 7);
    EXPECT_EQ(count_of(t, "line semi rgb=0,0,128"), 4);
}

// The trace: the head in grey 128, the line from it to the next point in 64, one pixel per step
// along the longer axis; older points outside the band draw nothing, and nothing past the 36
// points of the history is read.
TEST_F(WaveScope, TheTraceIsBoundedByItsHistory) {
    FxScopePoint* t = fx_scope_trace();
    for (int i = 0; i < 72; i++) t[i] = {static_cast<int16_t>(190 - i), 40};  // in the band
    for (int i = 2; i < FX_SCOPE_POINTS; i++) t[i] = {0, 0};
    t[0] = {140, 46};
    t[1] = {138, 48};
    scope->flags = 0;  // the trace alone, drawn in a kit frame
    g_fx_kit.queue_hook = [] { fx_scope_draw_trace(); };
    const std::vector<std::string> drawn = fx_kit_frame_trace();
    g_fx_kit.queue_hook = nullptr;
    ASSERT_EQ(drawn.size(), 5u);
    EXPECT_EQ(drawn[1], "L1 tile1 semi rgb=128,128,128 (140,46,0.01)");
    EXPECT_EQ(drawn[2], "L1 tile1 semi rgb=64,64,64 (140,46,0.01)");
    EXPECT_EQ(drawn[3], "L1 tile1 semi rgb=64,64,64 (139,47,0.01)");
    EXPECT_EQ(drawn[4], "L1 tile1 semi rgb=64,64,64 (138,48,0.01)");
}

// State 0 clears all 36 points, whatever another kind left there.
TEST_F(WaveScope, TheStartClearsAll36Points) {
    FxScopePoint* t = fx_scope_trace();
    for (int i = 0; i < FX_SCOPE_POINTS; i++) t[i] = {150, 30};
    g_current_object = scope;
    fx_run_wave_scope();
    for (int i = 0; i < FX_SCOPE_POINTS; i++) {
        EXPECT_EQ(t[i].x, 0) << i;
        EXPECT_EQ(t[i].y, 0) << i;
    }
}

// Kind 70: three darkenings and two brightenings of 11 steps of 4, scratch byte 0 raised once
// at the end, and the darkness of 44 held; the field actors and the leader queued on layer 5.
TEST(PulseDarkness, FivePhasesEndDarkenedBy44WithTheActorsAbove) {
    fx_kit_reset();
    g_script_scratch[0] = 3;
    g_field_actors[4].head.flags = OBJ_ACTIVE;
    g_field_actors[4].head.layer = 2;
    g_party_actors[0].head.flags = OBJ_ACTIVE;
    g_party_actors[0].head.layer = 2;
    EffectObject* e = fx_kit_spawn(70);
    std::vector<int> levels;
    std::vector<std::string> t;
    for (int f = 0; f < 200; f++) {
        t = fx_kit_frame_trace();
        levels.push_back(e->colour_r);
    }
    EXPECT_EQ(*std::max_element(levels.begin(), levels.end()), 44);
    int peaks = 0;
    for (size_t i = 1; i < levels.size(); i++) peaks += levels[i] == 44 && levels[i - 1] == 40;
    EXPECT_EQ(peaks, 3);
    EXPECT_EQ(levels.back(), 44);
    EXPECT_EQ(g_script_scratch[0], 4);
    EXPECT_EQ(e->mode, 4);
    EXPECT_TRUE(e->flags & OBJ_ACTIVE);
    ASSERT_EQ(t.size(), 2u);
    EXPECT_EQ(t[0].rfind("L5 draw_mode tpage=0x004F", 0), 0u) << t[0];
    EXPECT_EQ(t[1], "L5 tile semi rgb=44,44,44 (0,0,0.01) size=320,240");
    EXPECT_EQ(g_field_actors[4].head.layer, 5);
    EXPECT_EQ(g_party_actors[0].head.layer, 5);
    const std::vector<QueuedSprite> q = fx_kit_queued(-1, g_fx_kit.frame);
    EXPECT_EQ(std::count_if(q.begin(), q.end(), [](const QueuedSprite& s) { return s.layer == 5; }), 2);
}

// Kind 87: the draw mode and 16 quads closing the ring round the centre; outside area 2 one
// frame only.
TEST(Vignette, OneFrameOutsideArea2AndKeptInIt) {
    for (uint16_t area : {uint16_t{2}, uint16_t{16}}) {
        SCOPED_TRACE(area);
        fx_kit_reset();
        g_area_number = area;
        EffectObject* e = fx_kit_spawn(87);
        int drawn = 0;
        std::vector<std::string> first;
        for (int f = 0; f < 10; f++) {
            const std::vector<std::string> t = fx_kit_frame_trace();
            if (!t.empty()) drawn++;
            if (f == 0) first = t;
        }
        EXPECT_EQ(drawn, area == 2 ? 10 : 1);
        EXPECT_EQ(e->flags != 0, area == 2);
        ASSERT_EQ(first.size(), 17u);
        EXPECT_EQ(first[0].rfind("L1 draw_mode tpage=0x005F", 0), 0u) << first[0];
        EXPECT_EQ(first[1].rfind("L1 gouraud_quad semi rgb=0,0,0 (240,120", 0), 0u) << first[1];
        EXPECT_NE(first[1].find("(400,120,0 rgb=255,255,255)"), std::string::npos) << first[1];
        EXPECT_NE(first[16].find("(240,120,0 rgb=0,0,0) (400,120,0 rgb=255,255,255)"), std::string::npos) << first[16];
    }
}

}  // namespace
