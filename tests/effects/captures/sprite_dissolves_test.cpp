// The sprite dissolves (kinds 161, 163): flying in and settling or off up and to the right, a
// blank picture or an unusable source reference, and the second capture on cue 41 gathered back.
#include "capture_fixture.h"

#include "support/builders/sound_bank_builder.h"

namespace {

class SpriteDissolves : public Captures {
protected:
    static EffectObject* dissolve(uint8_t kind, uint8_t param, uint8_t owner, uint32_t reference) {
        EffectObject* o = fx_kit_place(kind, owner);
        o->kind = param;
        o->sprite_data = reference;
        return o;
    }
    // Frames until the particles fly (capture, two to read back, two to scan, the start).
    static void run_to_flight() {
        for (int f = 0; f < 6; f++) light_kit_frame();
    }
};

// Flying in, every particle stands on the sprite's shape by the last frame; flying off with an
// owner, each has gone up and to the right of where it started, never down or left.
TEST_F(SpriteDissolves, TheParticlesSettleOnTheSpriteOrFlyOffUpAndToTheRight) {
    struct Case {
        uint8_t param, owner;
    } cases[] = {{0, 0}, {1, 1}, {0, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.param * 10 + c.owner);
        SetUp();
        ObjectHead& source = field_actor(3);
        EffectObject* o = dissolve(161, c.param, c.owner, fx_object_reference(&source));
        run_to_flight();
        ASSERT_EQ(o->mode, 4);
        const int n = g_fx_dissolve_count;
        ASSERT_EQ(n, sprite_pixel_count());
        std::vector<FxPixel> start(g_fx_dissolve_pixels, g_fx_dissolve_pixels + n);
        std::vector<TracedPixel> last;
        int frames = 0;
        while (o->mode == 4 && frames < 100) {
            last = traced_pixels(light_kit_frame());
            frames++;
            EXPECT_TRUE(source.flags & OBJ_HIDDEN);
        }
        EXPECT_EQ(frames, 80);
        if (c.param == 0) {
            EXPECT_EQ(pixels_at_home(last), static_cast<int>(last.size()));
        }
        int wrong_way = 0;
        for (int i = 0; i < n; i++) {
            const FxPixel& p = g_fx_dissolve_pixels[i];
            if (c.owner) wrong_way += p.step.x < 0 || p.step.y > 0 || -p.step.y > p.step.x;
            if (c.param) wrong_way += p.x < start[i].x || p.y > start[i].y;
        }
        EXPECT_EQ(wrong_way, 0);
        light_kit_frame();
        EXPECT_EQ(o->flags, 0);
    }
}

// Nothing to turn into particles (a source with no picture, a full pool, a reference naming no
// object): the dissolve still runs its 80 frames and plays 524, hiding no one.
TEST_F(SpriteDissolves, WithoutAPictureTheDissolveStillRunsItsEightyFrames) {
    enum Source { BLANK, FULL_POOL, BAD_REFERENCE, LEFTOVER_BYTES };
    for (Source s : {BLANK, FULL_POOL, BAD_REFERENCE, LEFTOVER_BYTES}) {
        SCOPED_TRACE(s);
        SetUp();
        ObjectHead& source = field_actor(3);
        uint32_t reference = fx_object_reference(&source);
        if (s == BLANK) source.frame_table = 0;
        if (s == BAD_REFERENCE) reference = FX_POOL_PARTY_ACTORS << 8 | 7;
        if (s == LEFTOVER_BYTES) reference = 0xCDCDCDCD;
        EffectObject* o = dissolve(161, 1, 0, reference);
        if (s == FULL_POOL) fill_pool();
        SoundEffectProbe sound(524);
        int pixels = 0;
        const int frames = [&] {
            for (int f = 1; f <= 200; f++) {
                pixels += static_cast<int>(traced_pixels(light_kit_frame()).size());
                if (o->flags == 0) return f;
            }
            return 201;
        }();
        EXPECT_EQ(frames, 6 + 80 + 1);
        EXPECT_EQ(g_fx_dissolve_count, 0);
        EXPECT_EQ(pixels, 0);
        EXPECT_TRUE(sound.played());
        EXPECT_EQ((source.flags & OBJ_HIDDEN) != 0, s == BLANK || s == FULL_POOL);
    }
}

// The reference names an object of each pool and nothing past one.
TEST_F(SpriteDissolves, AReferenceNamesItsObjectInEachPoolAndNothingPastThem) {
    for (ObjectHead* h : {&g_field_actors[29].head, &g_extra_actors[3].head, &g_party_actors[2].head, &g_effect_objects[19]}) {
        const uint32_t r = fx_object_reference(h);
        EXPECT_NE(r, 0u);
        EXPECT_EQ(fx_referenced_object(r), h);
    }
    ObjectHead stranger{};
    EXPECT_EQ(fx_object_reference(&stranger), 0u);
    for (uint32_t r : {0u, FX_POOL_FIELD_ACTORS << 8 | 30u, FX_POOL_EFFECTS << 8 | 20u, 9u << 8, 0x10100u})
        EXPECT_EQ(fx_referenced_object(r), nullptr) << r;
}

// Kind 163 on a sprite-data object: the first capture in the strike pose (from the image the
// copy uploads below the area), the scatter, the wait for cue 41, the capture in pose 7 gathered
// back onto the sprite's shape, then 43.
TEST_F(SpriteDissolves, TheSecondDissolveCapturesAgainOnCue41GathersBackAndWrites43) {
    ObjectHead& source = sprite_data_actor(3);
    EffectObject* o = dissolve(163, 1, 0, fx_object_reference(&source));
    run_to_flight();
    EXPECT_EQ(g_fx_dissolve_count, sprite_pixel_count());
    for (int f = 0; f < 80; f++) light_kit_frame();
    ASSERT_EQ(o->mode, 5);
    // Garbage where the next capture lands: only the cue's capture clears it.
    for (int y = CAPTURE_AREA_Y; y < 512; y++)
        for (int x = CAPTURE_AREA_X; x < 960; x++) g_vram.pixels[y * VRAM_WIDTH + x] = 0x5A5A;
    for (int f = 0; f < 30; f++) EXPECT_TRUE(traced_pixels(light_kit_frame()).empty());
    EXPECT_EQ(o->mode, 5);
    EXPECT_EQ(captured(4, 4), std::vector<uint16_t>(16, 0x5A5A));
    g_script_scratch[0] = 41;
    light_kit_frame();
    EXPECT_EQ(source.animation, 0);  // the copy took the pose, not the source
    light_kit_frame();
    EXPECT_EQ(captured(96, 120), expected_capture(k_fx_dissolve_box));
    light_kit_frame();  // read back
    EXPECT_TRUE(rectangle_given_back());
    SoundEffectProbe sound(524);
    for (int f = 0; f < 3; f++) light_kit_frame();
    ASSERT_EQ(o->mode, 9);
    EXPECT_TRUE(sound.played());
    std::vector<TracedPixel> last;
    int frames = 0;
    while (o->mode == 9 && frames < 100) {
        last = traced_pixels(light_kit_frame());
        frames++;
    }
    EXPECT_EQ(frames, 80);
    EXPECT_EQ(g_script_scratch[0], 43);
    EXPECT_FALSE(last.empty());
    EXPECT_EQ(pixels_at_home(last), static_cast<int>(last.size()));
    light_kit_frame();
    EXPECT_EQ(o->flags, 0);
    EXPECT_TRUE(source.flags & OBJ_HIDDEN);
}

}  // namespace
