// The actor copies (kinds 71, 79), the leader's flash disc (78), the light helix (77) and the
// sparkle bursts (72), run through the real pool and read from their packets.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "core/media/palettes.h"
#include "effects/bursts/bursts.h"
#include "effects/effects.h"
#include "field/actors/field_actor.h"
#include "field/party/party_actor.h"
#include "platform/packets.h"
#include "support/builders/sound_bank_builder.h"
#include "support/kits/effects_kit.h"
#include "support/kits/light_kit.h"
#include "burst_test_steps.h"

namespace {

using namespace bursts_test;

// The scratch memory is filled with 0xCD after it is claimed, so an effect that counts on finding
// zeroes there shows up. Tests that loop over cases call SetUp themselves to begin each case from
// this same state.
class ActorCopies : public ::testing::Test {
protected:
    void SetUp() override {
        light_kit_reset();
        fx_kit_load_map(FieldMapBuilder(64, 64));
        sys_reset_palette_effects();
        fx_claim_effect_scratch(0);
        std::memset(g_effect_scratch, 0xCD, 4096);
    }
};

// ---------------------------------------------------------------------------------------------
// Kinds 71 and 79

struct GhostCase {
    // `owner` is passed to fx_kit_place and is not always the index of the source: owner 0 of kind
    // 71 goes with field actor 2, owner 1 with the first party actor, and owner 5 of kind 79 with
    // field actor 5.
    uint8_t kind, owner;
    ObjectHead* source;
    uint8_t source_animation;
    int32_t x, z;          // where the copy record places them
    bool leaders_height;
    uint8_t animation;     // shown by the copies (kind 79 keeps the record's)
    uint16_t position;
};

TEST_F(ActorCopies, GhostsWaitForTwoFreeActorsThenHideTheSourceFourFrames) {
    const GhostCase cases[] = {
        {71, 0, &g_field_actors[2].head, 99, 0x258000, 0x410000, true, 0, 6},
        {71, 1, &g_party_actors[0].head, 100, 0x258000, 0x410000, true, 1, 0},
        {71, 1, &g_party_actors[0].head, 7, 0x258000, 0x410000, true, 0, 0},   // not in the table
        {79, 5, &g_field_actors[5].head, 99, 0x640000, 0x120000, false, 0, 0},
    };
    for (const GhostCase& c : cases) {
        // Packs the case into one number for the failure message: kind 71, owner 1, animation 7
        // reads 71107.
        SCOPED_TRACE(c.kind * 1000 + c.owner * 100 + c.source_animation);
        SetUp();
        // With every field actor taken, the test alone decides which slots are free.
        for (FieldActor& a : g_field_actors) a.head.flags = OBJ_ACTIVE;
        g_field_actors[9].head.flags = 0;  // only one free
        c.source->flags = OBJ_ACTIVE;
        c.source->animation = c.source_animation;
        g_party_actors[0].head.height = 0x2400000;
        EffectObject* o = fx_kit_place(c.kind, c.owner);
        // While only one slot is free the effect must stay in state 0 and leave that slot alone;
        // claiming one copy early or hiding the source already would fail here.
        for (int f = 0; f < 3; f++) {
            fx_kit_frame();
            EXPECT_EQ(o->mode, 0);
            EXPECT_EQ(g_field_actors[9].head.flags, 0);
            EXPECT_EQ(c.source->flags & OBJ_HIDDEN, 0);
        }

        // The second free slot lets both copies start in the next frame. The lower slot, 9, gets
        // the copy moved by -x and +z, and slot 12 its mirror image.
        g_field_actors[12].head.flags = 0;
        fx_kit_frame();
        ASSERT_EQ(o->mode, 1);
        const ObjectHead& a = g_field_actors[9].head;
        const ObjectHead& b = g_field_actors[12].head;
        EXPECT_EQ(a.x, c.x - 0x1000);
        EXPECT_EQ(a.z, c.z + 0x1000);
        EXPECT_EQ(b.x, c.x + 0x1000);
        EXPECT_EQ(b.z, c.z - 0x1000);
        for (const ObjectHead* copy : {&a, &b}) {
            EXPECT_EQ(copy->flags, OBJ_ACTIVE | OBJ_SEMI_TRANSPARENT);
            EXPECT_EQ(copy->blend_mode, 0);
            if (c.leaders_height) {
                EXPECT_EQ(copy->height, 0x2400000);
            } else {
                // The party leader's height was set to 0x2400000 so that a copy taking it by
                // mistake is recognised; kind 79 must get its height from elsewhere.
                EXPECT_NE(copy->height, 0x2400000);
            }
            if (c.kind == 71) {
                EXPECT_EQ(copy->animation, c.animation);
                EXPECT_EQ(copy->sequence_position, c.position + 2);  // the frame at the position shown
            }
        }

        std::vector<bool> hidden;
        // Two frames more than the four hidden ones are run, to see the source shown again. `a`
        // and `b` refer to the pool slots themselves, so the check after the loop reads their
        // current flags and proves both were released.
        for (int f = 0; f < 6; f++) {
            fx_kit_frame();
            hidden.push_back(c.source->flags & OBJ_HIDDEN);
        }
        EXPECT_EQ(hidden, (std::vector<bool>{true, true, true, true, false, false}));
        EXPECT_EQ(a.flags | b.flags, 0);
        EXPECT_EQ(o->flags, 0);
    }
}

// ---------------------------------------------------------------------------------------------
// Kind 78

TEST_F(ActorCopies, TheFlashOpensHoldsAndClosesAtTheRaisedLeaderWithTheSoundInTheHold) {
    ObjectHead& leader = g_party_actors[0].head;
    leader.x = 20 * CELL;
    leader.z = 13 * CELL;
    leader.height = 0x8000000;  // raised toward the camera: further from the screen's centre
    SoundEffectProbe probe(515);
    EffectObject* o = fx_kit_place(78);
    light_kit_frame();  // the leader projected
    std::vector<int> radii;
    int sound_at = -1;
    float cx = 0, cy = 0, depth = 0;
    while (o->flags && radii.size() < 400) {
        // Cleared every pass, so played() below speaks for this frame alone.
        probe.clear();
        const std::vector<std::string> t = light_kit_frame();
        const std::vector<std::string> tri = trace_only(t, "gouraud_triangle");
        // Frames without a disc are skipped, so the indices into `radii` count drawn frames only.
        if (tri.empty()) continue;
        ASSERT_EQ(tri.size(), 32u);
        const std::vector<std::string> mode = trace_only(t, "draw_mode");
        ASSERT_EQ(mode.size(), 1u);
        EXPECT_NE(mode[0].find("dither=1"), std::string::npos);
        EXPECT_NE(mode[0].find("tpage=" + hex_word(plat_texture_page_word(0, 1, 960, 0))), std::string::npos);
        EXPECT_EQ(tri[0].rfind("L1 ", 0), 0u);
        const std::vector<Point> p = points_of(tri[0]);
        cx = p[0].x;
        cy = p[0].y;
        // Steps over two commas after the opening bracket to read the first vertex's third number,
        // its depth: " (100,80,0.5" would give 0.5.
        depth = static_cast<float>(std::atof(tri[0].c_str() + tri[0].find(',', tri[0].find(',', tri[0].find(" (")) + 1) + 1));
        // The first rim vertex lies level with the centre, so the difference in x alone is the
        // radius.
        radii.push_back(static_cast<int>(std::lround(p[1].x - p[0].x)));
        if (probe.played()) sound_at = static_cast<int>(radii.size());
    }
    // Five opening frames (0 to 60 in steps of 15), 255 held frames that alternate around 60
    // starting with 61, and 61 closing frames from 60 down to 0.
    ASSERT_EQ(radii.size(), 5u + 255u + 61u);
    EXPECT_EQ(std::vector<int>(radii.begin(), radii.begin() + 7), (std::vector<int>{0, 15, 30, 45, 60, 61, 60}));
    EXPECT_EQ(radii.back(), 0);
    EXPECT_EQ(radii[5 + 255], 60);
    // `sound_at` is taken after the push and so counts from 1: 46 is the 41st frame of the hold.
    EXPECT_EQ(sound_at, 5 + 41);
    EXPECT_EQ(o->flags, 0);
    const auto [gx, gy] = fx_kit_projected(leader.x, leader.z, 0);
    const auto [rx, ry] = fx_kit_projected(leader.x, leader.z, leader.height);
    EXPECT_NEAR(cx, rx, 1.0f);
    EXPECT_NEAR(cy, ry, 1.0f);
    // Guards the two checks above: if the ground point and the raised point projected to nearly
    // the same place, a disc drawn at the leader's feet would pass as well.
    EXPECT_GT(std::abs(gx - rx) + std::abs(gy - ry), 4);
    EXPECT_NEAR(depth, o->float_screen_z, 1e-4);
}

// ---------------------------------------------------------------------------------------------
// Kind 77

TEST_F(ActorCopies, TheLightHelixClimbsSpinsAndThinsAwayDrawingNothingInItsLastFrame) {
    EffectObject* o = spawn_at(77, 16 * CELL, 16 * CELL, 0x400000);
    SoundEffectProbe probe(520);
    light_kit_frame();
    EXPECT_TRUE(probe.played());
    std::vector<size_t> quads;
    std::vector<std::string> first;
    while (o->mode == 1) {
        const std::vector<std::string> t = trace_only(light_kit_frame(), "textured_quad");
        if (first.empty()) first = t;
        quads.push_back(t.size());
    }
    ASSERT_EQ(quads.size(), 60u);
    // The counts fit 16 quads for every 256 units of height: 512 units make 32, and 2048 + 256 =
    // 2304 units make 144. The top rises 256 a frame, so it reaches 2048 in the eighth frame,
    // index 7.
    EXPECT_EQ(quads[0], 32u);   // from the foot to 256 above a top 256 up
    EXPECT_EQ(quads[7], 144u);  // the top at 2048 and held there
    EXPECT_EQ(quads[59], 144u);
    EXPECT_EQ(first[0].rfind("L1 textured_quad rgb=128,128,128", 0), 0u) << first[0];
    EXPECT_NE(first[0].find("clut=" + hex_word(plat_clut_word(0, 487)) + " tpage=" +
                            hex_word(plat_texture_page_word(1, 0, 320, 256))),
              std::string::npos);
    EXPECT_NE(first[0].find("uv=127,191) ("), std::string::npos);
    EXPECT_NE(first[0].find("uv=96,160)"), std::string::npos);

    int thinning = 0;
    while (o->flags) {
        const std::vector<std::string> t = trace_only(light_kit_frame(), "textured_quad");
        thinning++;
        // `flags` is read after the frame has run, so the frame that frees the object is the one
        // expected to draw nothing.
        EXPECT_EQ(t.size(), o->flags ? 144u : 0u) << thinning;
        if (o->flags) {
            EXPECT_EQ(fx_band_length(*o), 0x1000000u - thinning * 0x100000u);
        }
    }
    EXPECT_EQ(thinning, 16);
    // Fifteen steps of 0x100000 take the length from 0x1000000 to 0x100000. The sixteenth frame
    // frees the object without taking the last step, so the length never reaches 0.
    EXPECT_EQ(fx_band_length(*o), 0x100000u);
}

// ---------------------------------------------------------------------------------------------
// Kind 72

TEST_F(ActorCopies, OneSparkleObjectAtATimeBurstsFourSparklesEveryFourFrames) {
    EffectObject* first = spawn_at(72, 16 * CELL, 16 * CELL, 0x8000);  // ground height 128, x 256
    first->parameter = 3;
    light_kit_frame();
    ASSERT_EQ(first->mode, 1);
    // Placed while the first is still bursting, this object must be freed in its first frame. Its
    // parameter of 8 differs from the first one's 3, so bursts of its own would upset the counts
    // below.
    EffectObject* second = spawn_at(72, 16 * CELL, 16 * CELL, 0);
    second->parameter = 8;
    std::vector<size_t> sparkles;
    std::vector<float> width;
    for (int f = 0; f < 100 && first->flags; f++) {
        const std::vector<std::string> t = trace_only(light_kit_frame(), "textured_quad");
        if (f == 0) {
            EXPECT_EQ(second->flags, 0);
        }
        sparkles.push_back(t.size());
        // Empty frames add no width, but the only one comes last, so the index is still the frame
        // number.
        if (!t.empty()) width.push_back(points_of(t[0])[1].x - points_of(t[0])[0].x);
    }
    EXPECT_EQ(first->flags, 0);
    // Bursts at frames 0, 4 and 8 of eight frames each: four, then eight while two overlap.
    EXPECT_EQ(sparkles, (std::vector<size_t>{4, 4, 4, 4, 8, 8, 8, 8, 8, 8, 8, 8, 4, 4, 4, 4, 0}));
    // Index 7 is the last frame of the first burst; from frame 8 on the first quad belongs to a
    // later burst and could not be compared.
    EXPECT_GT(width[7], width[0] + 1);  // the first sparkle rises toward the camera
}

}  // namespace
