// The glowing box (kind 135), the comets (136) and the actor glow (157), through the real pool
// on dirty slots and the real draw pass.
#include <gtest/gtest.h>

#include "sprite_actor.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/data/game_state.h"
#include "core/data/mode_state.h"
#include "core/media/palettes.h"
#include "effects/captures/glowing_box.h"
#include "effects/effects.h"
#include "field/actors/field_actor.h"
#include "field/field.h"
#include "field/objects/animation.h"
#include "field/objects/draw_pass.h"
#include "field/party/party_actor.h"
#include "platform/gfx/glyphs.h"
#include "platform/gfx/vram.h"
#include "platform/packets.h"
#include "support/builders/sound_bank_builder.h"
#include "support/kits/effects_kit.h"
#include "support/kits/light_kit.h"

namespace {

// Positions are 16.16 fixed point: the high half counts cells, so 0x8000 is half a cell and 18 *
// CELL is cell 18.
constexpr int32_t CELL = 0x10000;

// A draw-mode line's page field.
std::string page_field(int colour_mode, int blend, int x, int y) {
    char b[24];
    std::snprintf(b, sizeof b, "tpage=0x%04X", plat_texture_page_word(colour_mode, blend, x, y));
    return b;
}

// Counts lines, not occurrences: a triangle whose two rim corners both carry the searched colour
// still adds one, which lets the tests compare the result with a number of triangles.
int count_of(const std::vector<std::string>& lines, const std::string& text) {
    int n = 0;
    for (const std::string& l : lines) n += l.find(text) != std::string::npos;
    return n;
}

// Shared base of the three kinds' tests. Some tests call SetUp again for each case in a loop, so
// it must bring everything back to the start state by itself, without a TearDown in between.
class GlowingBox : public ::testing::Test {
protected:
    void SetUp() override {
        light_kit_reset();
        g_mode_request = REQUEST_NONE;
        g_scene_wait = 0;
        g_field_draw_flags = 0x1F;
    }
    // The box holds the draw flags at 0x1B while it runs. A test that stops midway would leave
    // that value in the global for the next test.
    void TearDown() override { g_field_draw_flags = 0x1F; }
};

// Face i lights (its sound, not drawn) in kit frame 2 + 15 i and is drawn in the 30 frames after.
int faces_drawn_in(int frame) {
    // Neighbouring faces overlap because they light 15 frames apart but stay drawn for 30. Frame
    // 17 gives 1: face 0 (lit in 2) is drawn and face 1 (lit in 17) not yet. Frame 33 gives 2:
    // face 0 ended with frame 32, while faces 1 and 2 are drawn.
    int n = 0;
    for (int i = 0; i < 6; i++) {
        const int lit = 2 + 15 * i;
        n += frame > lit && frame <= lit + 30;
    }
    return n;
}

TEST_F(GlowingBox, TheFacesLightInTurnAreNotDrawnAsTheirWaitEndsThenFlashTogetherAndTheSceneGoesOn) {
    sprite_actor(g_party_actors[0].head, 16);
    // A non-zero wait to start from, so that the 0 at the end can only come from the object
    // letting the scene go on.
    g_scene_wait = 1;
    EffectObject* o = fx_kit_spawn(135);
    o->mode = 0;
    light_kit_frame();
    // 0x1B is 0x1F without bit 2 (value 4). The box clears that bit in its first frame and holds
    // it clear until after the flash.
    EXPECT_EQ(g_field_draw_flags, 0x1B);
    std::vector<int> animations;
    // The last face lights in frame 2 + 15 * 5 = 77 and is drawn for 30 frames, so 107 is the last
    // frame with a single face on the screen.
    for (int f = 2; f <= 107; f++) {
        const std::vector<std::string> t = light_kit_frame();
        // A face is four triangles around its centre, sent after one draw-mode packet of its own;
        // both counts must follow the same schedule.
        ASSERT_EQ(count_of(t, "gouraud_triangle"), 4 * faces_drawn_in(f)) << f;
        ASSERT_EQ(count_of(t, "draw_mode " + page_field(0, 1, 896, 256)), faces_drawn_in(f)) << f;
        if (f == 3) {
            // Face 0 on layer 3: its centre a step from white toward green, the rim at half.
            EXPECT_NE(t[1].find("L3 gouraud_triangle semi rgb=224,240,224"), std::string::npos) << t[1];
            EXPECT_NE(t[1].find("rgb=112,120,112"), std::string::npos) << t[1];
        }
        if (f == 17) {
            EXPECT_EQ(count_of(t, "L1 "), 0);  // face 1 sounds but is not drawn
        }
        // Samples the party actor's animation in frames 8, 23, 38, 53, 68, 83 and 98, away from
        // the frames in which a face lights. That makes seven samples for six faces, the last one
        // taken after face 5's own.
        if ((f - 2) % 15 == 6) animations.push_back(g_party_actors[0].head.animation);
        EXPECT_EQ(g_field_draw_flags, 0x1B);
    }
    EXPECT_EQ(animations, (std::vector<int>{1, 1, 7, 5, 5, 3, 3}));
    EXPECT_EQ(o->mode, 1);
    light_kit_frame();  // no face left: all six light for the flash
    EXPECT_EQ(o->mode, 2);
    // The flash shows the six faces at once for 30 frames, 6 * 4 = 24 triangles in each. In its
    // first frame the centres are at 232 green and the rims at half of that, 116.
    for (int f = 0; f < 30; f++) {
        const std::vector<std::string> t = light_kit_frame();
        ASSERT_EQ(count_of(t, "gouraud_triangle"), 24) << f;
        if (f == 0) {
            EXPECT_EQ(count_of(t, "gouraud_triangle semi rgb=0,232,0"), 24);
            EXPECT_EQ(count_of(t, "rgb=0,116,0"), 24);  // the rims
        }
    }
    // The end is spread over several frames: one enters mode 3 with the flags still held, the next
    // restores them, four more pass with the scene still waiting, and the last frees the object
    // and clears the wait.
    light_kit_frame();
    EXPECT_EQ(o->mode, 3);
    EXPECT_EQ(g_field_draw_flags, 0x1B);
    light_kit_frame();
    EXPECT_EQ(g_field_draw_flags, 0x1F);  // back before the four frames' pause
    for (int f = 0; f < 4; f++) {
        light_kit_frame();
        EXPECT_EQ(g_scene_wait, 1);
    }
    light_kit_frame();
    EXPECT_EQ(o->flags, 0);
    EXPECT_EQ(g_scene_wait, 0);
}

// Three sounds serve six faces, so faces 0 and 3 share 514 (frames 2 and 2 + 45 = 47), faces 1 and
// 4 share 516, and faces 2 and 5 share 517. The flash has 515, in frame 108, right after the last
// face's final drawn frame.
TEST_F(GlowingBox, TheSoundsCycleAcrossTheSixFacesThenTheFlashSounds) {
    struct Case {
        uint16_t id;
        std::vector<int> frames;
    };
    const Case cases[] = {{514, {2, 47}}, {516, {17, 62}}, {517, {32, 77}}, {515, {108}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // The probe listens for one sound id, so the whole run is repeated from a fresh state for
        // each id, and the frame numbers count from that run's spawn.
        SetUp();
        SoundEffectProbe probe(c.id);
        fx_kit_spawn(135)->mode = 0;
        std::vector<int> heard;
        // Running on to 140, past the flash, also shows that no sound is heard a further time.
        for (int f = 1; f <= 140; f++) {
            light_kit_frame();
            if (probe.played()) {
                heard.push_back(f);
                probe.clear();
            }
        }
        EXPECT_EQ(heard, c.frames);
    }
}

// The vertices of a traced triangle: three "(x,y," groups.
std::vector<std::pair<float, float>> corners_of(const std::string& line) {
    std::vector<std::pair<float, float>> out;
    // Looks for each space followed by an opening bracket and reads two numbers there; the rest of
    // the group is ignored. A bracket not followed by two numbers adds no corner, so callers check
    // that three were found.
    for (size_t at = line.find(" ("); at != std::string::npos; at = line.find(" (", at + 2)) {
        float x = 0, y = 0;
        if (std::sscanf(line.c_str() + at, " (%g,%g", &x, &y) == 2) out.push_back({x, y});
    }
    return out;
}

TEST_F(GlowingBox, TheTopFaceFansFromItsCentreToTheFourCornersOfA16By12CellRectangle) {
    fx_kit_spawn(135)->mode = 0;
    std::vector<std::string> top;
    // Face 1 lights in frame 17 and is first drawn in frame 18. The list is emptied each frame, so
    // after the loop it holds the lines of frame 18 alone.
    for (int f = 1; f <= 18; f++) {
        top.clear();
        for (const std::string& l : light_kit_frame())
            if (l.rfind("L1 gouraud_triangle", 0) == 0) top.push_back(l);
    }
    ASSERT_EQ(top.size(), 4u);  // face 1, the top, in its first drawn frame
    std::vector<std::vector<std::pair<float, float>>> tri;
    for (const std::string& l : top) tri.push_back(corners_of(l));
    for (const auto& t : tri) ASSERT_EQ(t.size(), 3u);
    // (centre, 0, 1), (centre, 1, 3), (centre, 3, 2), (centre, 2, 0), corners in strip order.
    const auto c = tri[0][0], p0 = tri[0][1], p1 = tri[0][2], p3 = tri[1][2], p2 = tri[2][2];
    EXPECT_EQ(tri[1][1], p1);
    EXPECT_EQ(tri[2][1], p3);
    EXPECT_EQ(tri[3][1], p2);
    EXPECT_EQ(tri[3][2], p0);
    // Looking straight down, the top stays a rectangle whose centre is the corners' midpoint.
    EXPECT_NEAR(c.first, (p0.first + p3.first) / 2, 0.5f);
    EXPECT_NEAR(c.second, (p0.second + p3.second) / 2, 0.5f);
    EXPECT_NEAR(p1.second, p0.second, 0.5f);
    EXPECT_NEAR(p2.first, p0.first, 0.5f);
    // The projection scales both sides alike when looking straight down, so the ratio of width to
    // depth survives on the screen although the lengths in pixels do not.
    EXPECT_NEAR((p1.first - p0.first) / (p2.second - p0.second), 16.0f / 12.0f, 0.01f);
}

TEST_F(GlowingBox, TheCentresLieHalfWayBetweenTheirCorners) {
    fx_kit_spawn(135)->mode = 0;
    light_kit_frame();
    // The two centres fit one box: the west side at x 28.5 lies 8 cells, half the width of 16,
    // from the top's centre at 36.5. With the top at height 0x6000000, a side centre at 0x3800000
    // puts the lower edge at 0x1000000.
    const FxBoxPoint& top = g_box_points[9];
    EXPECT_EQ(top.x, 36 * CELL + CELL / 2);
    EXPECT_EQ(top.z, 29 * CELL + CELL / 2);
    EXPECT_EQ(top.height, 0x6000000);
    const FxBoxPoint& west = g_box_points[10];
    EXPECT_EQ(west.x, 28 * CELL + CELL / 2);
    EXPECT_EQ(west.height, 0x3800000);
}

class Comets : public GlowingBox {
protected:
    // For this kind the velocity words carry the target position, not a speed. Starting at cell 16
    // with the target at 20, a comet that moves an eighth of a cell a frame needs 32 steps.
    EffectObject* spawn(uint8_t param) {
        EffectObject* o = fx_kit_spawn(136);
        o->mode = 0;
        o->kind = param;
        o->x = 16 * CELL;
        o->z = 16 * CELL;
        o->height = 0;
        o->velocity_x = 20 * CELL;  // the target, four cells on in x
        o->velocity_z = 16 * CELL;
        o->vertical_velocity = 0;
        return o;
    }
    static const FxComet& comet(int n) { return fx_comets()[n]; }
    static int comet_triangles() { return count_of(g_fx_kit.last_rows, "gouraud_triangle"); }
};

TEST_F(Comets, ACometThatReachesTheActorIsDrawnOnceMoreAndFreed) {
    g_extra_actors[0].head.flags = OBJ_ACTIVE;
    // The comet starts at cell 16 and has reached 17 after 8 steps of CELL / 8, exactly one cell
    // short of this actor.
    g_extra_actors[0].head.x = 18 * CELL;  // a comet within a cell of it after 8 steps
    const EffectObject* o = spawn(1);
    light_kit_frame();
    for (int f = 1; f <= 8; f++) {
        light_kit_frame();
        ASSERT_EQ(comet_triangles(), 16) << f;
        EXPECT_EQ(comet(0).point[0], 16 * CELL + f * (CELL / 8));
        // In the eighth step the record is already released, yet the 16 triangles are still in
        // that frame's packets: the drawing does not depend on the flag left at the frame's end.
        EXPECT_EQ(comet(0).active, f < 8) << f;
    }
    EXPECT_EQ(count_of(g_fx_kit.last_rows, "draw_mode " + page_field(0, 1, 960, 0)), 1);
    // Since record 0 is free again, the new comet goes there and not into record 1. It is emitted
    // and moved in the same frame, so it already stands one step past the start.
    light_kit_frame();  // the next comet takes the record
    EXPECT_EQ(comet(0).active, 1);
    EXPECT_EQ(comet(0).point[0], 16 * CELL + CELL / 8);
    EXPECT_EQ(comet(1).active, 0);
    EXPECT_EQ(o->mode, 1);
}

TEST_F(Comets, AMoverThatLandsOnOrStepsPastEachMarkEndsTheEmittingAndTheLastCometEndsTheObject) {
    // The mover starts at cell 58, so the marks are 0x28000 and 0x68000 away. Steps of 0x8000 land
    // on them in frames 5 and 13. Steps of 0x3000 miss both and pass them in frames 14 and 35, so
    // a test for equality with the mark would fail here.
    for (const int32_t step : {0x8000, 0x3000}) {
        SCOPED_TRACE(step);
        SetUp();
        ObjectHead& mover = g_extra_actors[0].head;
        mover.flags = OBJ_ACTIVE;
        mover.x = 58 * CELL;
        const EffectObject* o = spawn(1);
        light_kit_frame();
        int first = 0, second = 0;
        for (int f = 1; f <= 200 && o->mode < 3; f++) {
            mover.x += step;
            light_kit_frame();
            if (!first && o->mode == 2) first = f;
            if (!second && o->mode == 3) second = f;
        }
        // The frame the mover came to 60.5 and to 64.5 cells (rounded up to a whole step).
        EXPECT_EQ(first, (0x28000 + step - 1) / step);
        EXPECT_EQ(second, (0x68000 + step - 1) / step);
        int left = 0;
        // Emission has stopped, but the object must outlive it to move the comets still in flight.
        // The limit of 100 keeps the loop finite if it never ends.
        while (o->flags && left < 100) {
            light_kit_frame();
            left++;
        }
        EXPECT_EQ(o->flags, 0);
        EXPECT_LE(left, 33);  // the last comet's life
        for (int i = 0; i < FX_COMETS; i++) EXPECT_EQ(comet(i).active, 0) << i;
    }
}

TEST_F(Comets, AnObjectWithoutParamOnlyEmitsIntoTheSharedRecords) {
    EffectObject* o = spawn(0);
    // The records are shared, not part of the object, and may hold comets from an earlier test. An
    // object with param 0 does not move them to their end, so they are cleared by hand.
    for (int i = 0; i < FX_COMETS; i++) fx_comets()[i].active = 0;
    light_kit_frame();
    light_kit_frame();
    EXPECT_EQ(comet(0).active, 1);
    for (int f = 0; f < 10; f++) light_kit_frame();
    EXPECT_EQ(comet(0).point[0], 16 * CELL);  // nobody moves it
    // Comet 0 stays active at its start because it is not moved, so the next emission has to take
    // record 1.
    EXPECT_EQ(comet(1).active, 1);
    EXPECT_EQ(comet_triangles(), 0);
    EXPECT_EQ(o->mode, 1);
}

class ActorGlow : public GlowingBox {
protected:
    ObjectHead* actor = nullptr;
    // What the fixture overwrites, put back afterwards: the colour tables and video memory.
    std::vector<uint16_t> saved_cluts, saved_vram;
    void TearDown() override {
        std::memcpy(&g_clut_image[0][0], saved_cluts.data(), saved_cluts.size() * sizeof(uint16_t));
        // The table was changed behind the renderer's back; the flag marks the restored colours as
        // new.
        g_clut_dirty = 1;
        const RectI16 all = {0, 0, VRAM_WIDTH, VRAM_HEIGHT};
        plat_vram_load_rect(&all, saved_vram.data());
        GlowingBox::TearDown();
    }
    void SetUp() override {
        GlowingBox::SetUp();
        // A second copy would be taken after the first set-up had overwritten the page, the
        // colours and the capture area, and TearDown would then put the test's own values back.
        if (saved_vram.empty()) {  // a case that sets up again keeps the first copy
            saved_cluts.assign(&g_clut_image[0][0], &g_clut_image[0][0] + sizeof(ClutImage) / sizeof(uint16_t));
            saved_vram.assign(g_vram.pixels, g_vram.pixels + VRAM_WIDTH * VRAM_HEIGHT);
        }
        // Field actor 3 is the one that spawn names through the object's parameter; the two
        // numbers must stay the same.
        actor = &sprite_actor(g_field_actors[3].head, 19);
        g_fx_kit.queue_hook = [] {
            plat_reset_sprite_parts();  // as each frame starts
            fld_queue_actor_sprites();
        };
        // Every texel of the actor's page and every entry of its colour table non-zero, so its
        // capture leaves a rectangle of one colour.
        std::vector<uint16_t> page(64 * 256, 0x1111);
        const RectI16 r = {static_cast<int16_t>(fld_page_x(KIT_OTHER_PAGE)), 0, 64, 256};
        plat_vram_load_rect(&r, page.data());
        for (int i = 48; i < CLUT_WIDTH; i++) g_clut_image[0][i] = 0x7C1F;
        g_clut_dirty = 1;
        // Blacked again at each set-up, so a pixel that reads non-zero afterwards was written by
        // this run's capture.
        const std::vector<uint16_t> black(192 * 256, 0);
        const RectI16 area = {CAPTURE_AREA_X, CAPTURE_AREA_Y, 192, 256};
        plat_vram_load_rect(&area, black.data());
    }
    EffectObject* spawn(uint8_t param) {
        EffectObject* o = fx_kit_spawn(157);
        o->mode = 0;
        o->parameter = 3;
        o->kind = param;
        o->screen_x = 12;
        o->screen_y = 165;
        o->step_frames = 0;
        return o;
    }
    // Sprites are matched by their projected x alone, whatever their y. A test that adds another
    // actor at the same screen x would count that one as well.
    int actor_drawn() const {
        const int16_t sx = fx_kit_projected(actor->x, actor->z, actor->height).first;
        int n = 0;
        for (const DrawnSprite& d : fx_kit_drawn(g_fx_kit.frame)) n += static_cast<int>(d.x) == sx;
        return n;
    }
    static uint16_t captured(int x, int y) { return g_vram.pixels[(CAPTURE_AREA_Y + y) * VRAM_WIDTH + CAPTURE_AREA_X + x]; }
    static std::vector<std::string> glow_quads() {
        std::vector<std::string> out;
        for (const std::string& l : g_fx_kit.last_rows)
            if (l.find("gouraud_textured_quad") != std::string::npos) out.push_back(l);
        return out;
    }
};

TEST_F(ActorGlow, ThePulseLaysTheCapturedImageOverTheActorAndRepeatsEvery32Frames) {
    actor->height = 512 << 16;  // a raised actor: the glow follows it
    EffectObject* o = spawn(0);
    light_kit_frame();
    EXPECT_EQ(o->mode, 1);
    EXPECT_EQ(actor->draw_flags & DRAW_CAPTURE, DRAW_CAPTURE);
    EXPECT_EQ(actor_drawn(), 0);  // into the capture area, not on the screen
    // The kit's sprite is one 8 x 8 part at (-8, -16) from the image position (12, 165).
    EXPECT_EQ(captured(4, 149), 0x7C1F);
    EXPECT_EQ(captured(11, 156), 0x7C1F);
    EXPECT_EQ(captured(12, 156), 0);
    EXPECT_EQ(captured(4, 157), 0);
    const std::vector<std::string> q = glow_quads();
    ASSERT_EQ(q.size(), 1u);
    const auto [sx, sy] = fx_kit_projected(actor->x, actor->z, actor->height);
    // Makes sure that the height really shifts the projected point; otherwise the corner check
    // could not tell a glow that follows the actor from one left on the ground.
    EXPECT_NE(sx, fx_kit_projected(actor->x, actor->z, 0).first);
    char corner[64];
    // The image position (12, 165) must fall on the actor's projected point. The quad's texture
    // starts at (0, 128), so its top-left corner lies 12 - 0 = 12 to the left and 165 - 128 = 37
    // above.
    std::snprintf(corner, sizeof corner, "(%d,%d,", sx - 12, sy - 37);
    EXPECT_NE(q[0].find(corner), std::string::npos) << q[0];
    EXPECT_NE(q[0].find(page_field(2, 1, 832, 256)), std::string::npos) << q[0];
    EXPECT_NE(q[0].find("semi rgb=144,144,144"), std::string::npos) << q[0];
    for (const char* uv : {"uv=0,128", "uv=24,128", "uv=0,176", "uv=24,176"})
        EXPECT_NE(q[0].find(uv), std::string::npos) << uv << " " << q[0];
    std::vector<uint8_t> phases;
    // Two full periods of 32 frames, so each phase can be compared with the one a period later.
    for (int f = 0; f < 64; f++) {
        light_kit_frame();
        phases.push_back(o->colour_r);
    }
    for (int f = 0; f < 32; f++) EXPECT_EQ(phases[f], phases[f + 32]) << f;
    // The phase is signed but stored in an unsigned byte. Compared as unsigned, a negative phase
    // such as -1 (255) would win over the true peak of 32.
    EXPECT_EQ(static_cast<int8_t>(*std::max_element(phases.begin(), phases.end(),
                                                     [](uint8_t a, uint8_t b) { return int8_t(a) < int8_t(b); })),
              32);
    EXPECT_EQ(actor->screen_x, 12);
    EXPECT_EQ(actor->screen_y, 165);
}

TEST_F(ActorGlow, ABattleOrCampRequestDropsTheFlagAndTheGlowAttachesAgainPulsingWhenItClears) {
    for (const uint8_t request : {REQUEST_BATTLE, REQUEST_CAMP_MENU}) {
        SCOPED_TRACE(int(request));
        SetUp();
        EffectObject* o = spawn(1);
        light_kit_frame();
        ASSERT_EQ(o->mode, 2);  // fading in first
        for (int f = 0; f < 10; f++) light_kit_frame();
        // Ten frames of fading in raise the first level by 2 and the second by 1 a frame. At that
        // rate the first needs 56 frames to reach the 112 checked further down.
        EXPECT_EQ(o->colour_r, 20);
        EXPECT_EQ(o->colour_g, 10);
        g_mode_request = request;
        light_kit_frame();
        EXPECT_EQ(o->mode, 0);
        EXPECT_EQ(actor->draw_flags & DRAW_CAPTURE, 0);
        for (int f = 0; f < 3; f++) {
            light_kit_frame();
            EXPECT_EQ(o->mode, 0);
            EXPECT_TRUE(glow_quads().empty());
        }
        EXPECT_EQ(actor_drawn(), 1);  // back on the screen meanwhile
        g_mode_request = REQUEST_NONE;
        light_kit_frame();
        EXPECT_EQ(o->mode, 2);  // still fading in: param was 1
        while (o->mode == 2 && g_fx_kit.frame < 200) light_kit_frame();
        // The end of the fade clears the param in the object itself. That is why the second
        // request, below, brings the glow back in mode 1 and not fading in again.
        EXPECT_EQ(o->kind, 0);
        EXPECT_EQ(o->colour_r, 112);
        g_mode_request = request;
        light_kit_frame();
        g_mode_request = REQUEST_NONE;
        light_kit_frame();
        EXPECT_EQ(o->mode, 1);  // param 0 by then: pulsing at once
        EXPECT_EQ(glow_quads().size(), 1u);
        EXPECT_EQ(actor->draw_flags & DRAW_CAPTURE, DRAW_CAPTURE);
    }
}

TEST_F(ActorGlow, TheFadeOutDimsBothLevelsToNothingAndGivesTheActorBackToTheScreen) {
    EffectObject* o = spawn(0);
    light_kit_frame();
    // Enters the fade directly with chosen levels: 112 falling by 2 lasts 56 frames, while 48
    // falling by 1 is gone after 48. The first faded frame therefore shows 110 and 47.
    o->mode = 3;
    o->colour_r = 112;
    o->colour_g = 48;
    int frames = 0;
    std::string first;
    while (o->flags && frames < 100) {
        // Checked before the next frame runs, so it looks at the frame already drawn; the one in
        // which the object is freed is left out.
        EXPECT_EQ(actor_drawn(), 0) << frames;  // captured while the glow lasts
        light_kit_frame();
        if (frames++ == 0) first = glow_quads().at(0);
    }
    EXPECT_EQ(frames, 57);  // 56 fading, then one that gives the frame-glyph pages back
    EXPECT_NE(first.find("semi rgb=110,110,110"), std::string::npos) << first;
    EXPECT_NE(first.find("rgb=47,47,47"), std::string::npos) << first;
    EXPECT_EQ(actor->draw_flags & DRAW_CAPTURE, 0);
    light_kit_frame();
    EXPECT_EQ(actor_drawn(), 1);
    EXPECT_TRUE(glow_quads().empty());
}

TEST_F(ActorGlow, AnOwnerPastTheFieldActorsEndsTheGlow) {
    EffectObject* o = spawn(0);
    // Replaces the valid index 3 set by spawn. The object must be freed in its first frame, before
    // it has an actor to capture.
    o->parameter = 30;
    light_kit_frame();
    EXPECT_EQ(o->flags, 0);
}

}  // namespace
