// The full-screen overlays of story scenes (kinds 7, 17, 18, 56) read from the packets they
// commit, and the split images of the leader and of a field actor (kinds 20, 60).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/data/game_state.h"
#include "core/data/mode_state.h"
#include "core/media/palettes.h"
#include "effects/effects.h"
#include "field/actors/field_actor.h"
#include "field/party/party_actor.h"
#include "support/kits/effects_kit.h"

namespace {

constexpr uint8_t KIND_GLOW = 7;
constexpr uint8_t KIND_BLEND_QUAD = 17;
constexpr uint8_t KIND_TOP_GRADIENT = 18;
constexpr uint8_t KIND_LEADER_SPLIT = 20;
constexpr uint8_t KIND_DARKEN = 56;
constexpr uint8_t KIND_ACTOR_SPLIT = 60;

class ScreenOverlays : public ::testing::Test {
protected:
    // The scratch bytes, the mode request and the palette slots are globals that outlive a test. A
    // leftover 20 in the scratch would look like the glow's cue, and leftover slots would upset
    // the palette counts.
    void SetUp() override {
        fx_kit_reset();
        std::memset(g_script_scratch, 0, sizeof g_script_scratch);
        g_mode_request = REQUEST_NONE;
        sys_reset_palette_effects();
    }
};

// The red level of the first packet of `kind` ("sprite", "tile") in a trace, -1 when none.
int red_of(const std::vector<std::string>& trace, const std::string& kind) {
    for (const std::string& line : trace) {
        // The spaces on both sides match the packet's name as a whole word.
        const size_t at = line.find(" " + kind + " ");
        if (at == std::string::npos) continue;
        int r = -1;
        // Reading stops at the first comma, so only red is taken. Black gives 0, which stays
        // distinct from the -1 for no such packet.
        std::sscanf(line.c_str() + line.find("rgb="), "rgb=%d", &r);
        return r;
    }
    return -1;
}

TEST_F(ScreenOverlays, TheGlowFadesInOver64FramesHolds512AndFadesOutOver64) {
    fx_kit_spawn(KIND_GLOW);  // as a placement record leaves it: no layer given
    std::vector<int> reds;
    int cue_frame = 0;
    std::vector<std::string> first;
    // The loop ends when the glow frees its own slot, the first one after a reset. The 700 only
    // stops a glow that never ends.
    for (int f = 1; f <= 700 && g_effect_objects[0].flags; f++) {
        const std::vector<std::string> t = fx_kit_frame_trace();
        // The first frame draws no sprite, so the second one holds the first packets, still at red
        // 0.
        if (f == 2) first = t;
        if (red_of(t, "sprite") >= 0) reds.push_back(red_of(t, "sprite"));
        // Counted after this frame's red was added, so 64 means the frame that drew red 126, the
        // last step before full.
        if (!cue_frame && g_script_scratch[0] == 20) cue_frame = static_cast<int>(reds.size());
    }
    ASSERT_EQ(reds.size(), 640u);
    for (int i = 0; i < 64; i++) EXPECT_EQ(reds[i], 2 * i) << i;
    // 128 is drawn 513 times: the 64 steps up end at 126 and the 63 steps down start again at 126,
    // and 64 + 513 + 63 = 640.
    for (int i = 64; i < 577; i++) EXPECT_EQ(reds[i], 128) << i;
    for (int i = 577; i < 640; i++) EXPECT_EQ(reds[i], 128 - 2 * (i - 576)) << i;
    EXPECT_EQ(cue_frame, 64);  // in the 64th frame of the fade-in
    EXPECT_EQ(first, (std::vector<std::string>{
                         "L2 draw_mode tpage=0x00DD draw_on_display=0 dither=0 window=none",
                         "L2 sprite semi rgb=0,0,0 (32,32,0.01) uv=0,32 clut=0x7A80 size=256,1768",
                     }));
}

TEST_F(ScreenOverlays, TheBlendQuadAndTheTopGradientDrawTheirPacketsEveryFrame) {
    fx_kit_spawn(KIND_BLEND_QUAD);
    fx_kit_spawn(KIND_TOP_GRADIENT);
    // The whole trace is compared each time, so a packet added, lost, reordered or fading over the
    // three frames fails.
    for (int f = 0; f < 3; f++) {
        const std::vector<std::string> t = fx_kit_frame_trace();
        EXPECT_EQ(t, (std::vector<std::string>{
                         "L6 draw_mode tpage=0x0175 draw_on_display=0 dither=1 window=none",
                         "L2 gouraud_quad semi rgb=0,0,0 (0,0,0.01) (320,0,0.01 rgb=0,0,0) "
                         "(0,320,0.01 rgb=0,0,0) (320,320,0.01 rgb=0,0,0)",
                         "L2 draw_mode tpage=0x00C5 draw_on_display=0 dither=1 window=none",
                         "L2 gouraud_quad semi rgb=200,200,200 (0,0,0.01) (320,0,0.01 rgb=200,200,200) "
                         "(0,100,0.01 rgb=0,0,0) (320,100,0.01 rgb=0,0,0)",
                         "L2 draw_mode tpage=0x0175 draw_on_display=0 dither=0 window=none",
                     }))
            << f;
    }
    // The two values must share a set bit, so this fails as soon as either object has been freed.
    EXPECT_NE(g_effect_objects[0].flags & g_effect_objects[1].flags, 0);  // their scene frees them
}

TEST_F(ScreenOverlays, TheDarkeningReaches90OpensMessage31AndFadesBackAfterIt) {
    const EffectObject* o = fx_kit_spawn(KIND_DARKEN);
    std::vector<int> levels;
    for (int f = 0; f < 20; f++) levels.push_back(red_of(fx_kit_frame_trace(), "tile"));
    EXPECT_EQ(levels[0], -1);  // the first frame only starts
    // Six a frame from the second frame on, reaching 90 at f = 15.
    for (int f = 1; f < 16; f++) EXPECT_EQ(levels[f], 6 * f) << f;
    EXPECT_EQ(levels[16], 90);
    // Twenty frames have run by now, and the request and the message must each have come once, in
    // this order.
    EXPECT_EQ(g_fx_kit.events, (std::vector<std::string>{"request 2", "message 31"}));
    EXPECT_EQ(g_fx_kit.last_trace[0], "L2 draw_mode tpage=0x004F draw_on_display=0 dither=0 window=none");
    EXPECT_EQ(g_fx_kit.last_trace[1], "L2 tile semi rgb=90,90,90 (0,0,0.01) size=320,240");
    EXPECT_EQ(levels[19], 90);  // held while the message is open

    // Clearing the request stands for the message being closed, which is what the darkening waits
    // for.
    g_mode_request = REQUEST_NONE;
    levels.clear();
    for (int f = 0; f < 18 && o->flags; f++) levels.push_back(red_of(fx_kit_frame_trace(), "tile"));
    // 90 is drawn once more, then fifteen steps of 6 lead to 0. Black is drawn twice, and in the
    // last frame the object frees itself without drawing.
    EXPECT_EQ(levels, (std::vector<int>{90, 84, 78, 72, 66, 60, 54, 48, 42, 36, 30, 24, 18, 12, 6, 0, 0, -1}));
    EXPECT_EQ(o->flags, 0);
}

// Ownership is by address. The in-use bit is tested as well, because an owner pointer alone does
// not show that a slot is active.
int palette_effects_of(const ObjectHead& o) {
    int n = 0;
    for (const PaletteEffectSlot& s : g_palette_effects)
        if ((s.flags & PFX_IN_USE) && s.owner == &o) n++;
    return n;
}

// The copies part along a diagonal. For the leader the first goes to x 0x31000, z 0x6F000 and the
// second to x 0x2F000, z 0x71000; the field actor's dx is negative, so its copies swap sides.
struct SplitCase {
    uint8_t kind;
    ObjectHead* source;
    int32_t x, z;   // where the record places the copies
    int32_t dx;     // the first copy's move in x (z moves the other way)
};

TEST_F(ScreenOverlays, ASplitWaitsForTwoFreeActorsThenHidesTheSourceFourFrames) {
    const SplitCase cases[] = {
        {KIND_LEADER_SPLIT, &g_party_actors[0].head, 0x30000, 0x70000, 0x1000},
        {KIND_ACTOR_SPLIT, &g_field_actors[4].head, 0x248000, 0x488000, -0x1000},
    };
    for (const SplitCase& c : cases) {
        SCOPED_TRACE(c.kind);
        fx_kit_reset();
        sys_reset_palette_effects();
        // Marks every field actor as taken, so that the test alone decides which slots are free.
        for (FieldActor& a : g_field_actors) a.head.flags = OBJ_ACTIVE;
        g_field_actors[9].head.flags = 0;  // only one free
        c.source->flags = OBJ_ACTIVE;
        EffectObject* o = fx_kit_place(c.kind, 4);
        // With one slot free the split must retry each frame without keeping that slot or hiding
        // the source, or the actor would be lost while it waits.
        for (int f = 0; f < 3; f++) {
            fx_kit_frame();
            EXPECT_EQ(o->mode, 0);
            EXPECT_EQ(g_field_actors[9].head.flags, 0);  // taken and given back
            EXPECT_EQ(c.source->flags & OBJ_HIDDEN, 0);
        }

        g_field_actors[21].head.flags = 0;
        fx_kit_frame();
        ASSERT_EQ(o->mode, 1);
        // The effect remembers its copies by their index in the actor table, the lower free slot
        // first, and needs these to free them later.
        EXPECT_EQ(o->sub_state, 9);
        EXPECT_EQ(o->sub_sub_state, 21);
        EXPECT_EQ(g_current_object, o);
        const ObjectHead& a = g_field_actors[9].head;
        const ObjectHead& b = g_field_actors[21].head;
        EXPECT_EQ(a.x, c.x + c.dx);
        EXPECT_EQ(a.z, c.z - c.dx);
        EXPECT_EQ(b.x, c.x - c.dx);
        EXPECT_EQ(b.z, c.z + c.dx);
        for (const ObjectHead* copy : {&a, &b}) {
            EXPECT_EQ(copy->flags, OBJ_ACTIVE | OBJ_SEMI_TRANSPARENT);
            EXPECT_EQ(copy->blend_mode, 0);
            EXPECT_EQ(palette_effects_of(*copy), 1);
        }
        // Only the leader's copies are checked for a fixed animation.
        if (c.kind == KIND_LEADER_SPLIT) {
            EXPECT_EQ(a.animation, 97);
            EXPECT_EQ(a.sequence_position, 12 + 2);  // the frame at 12 shown, the position past it
        }

        std::vector<bool> hidden;
        for (int f = 0; f < 6; f++) {
            fx_kit_frame();
            hidden.push_back(c.source->flags & OBJ_HIDDEN);
        }
        // The source is hidden for exactly four frames and then shown again. In the end the
        // copies, their palette effects and the effect itself must all be released, or slots would
        // leak with every split.
        EXPECT_EQ(hidden, (std::vector<bool>{true, true, true, true, false, false}));
        EXPECT_EQ(a.flags | b.flags, 0);
        EXPECT_EQ(o->flags, 0);
        EXPECT_EQ(palette_effects_of(a) + palette_effects_of(b), 0);
    }
}

}  // namespace
