// The capture through video memory in each box (kinds 107, 97 and 161), and the crumble of field
// actor 2 (107) and the member pixels (97): the read-back with a full pool, the crumble's fall
// from the bottom row up and the member's pixels flying in on alternate frames.
#include "capture_fixture.h"

#include <algorithm>
#include <cmath>

#include "support/builders/sound_bank_builder.h"

namespace {

const FxPixel* crumble_records() {
    return reinterpret_cast<const FxPixel*>(g_effect_scratch + FX_CRUMBLE_IMAGE_BYTES);
}
const FxPixel* member_records() { return reinterpret_cast<const FxPixel*>(g_effect_scratch + FX_MEMBER_IMAGE_BYTES); }

EffectObject* member_pixels(uint8_t param, uint8_t slot) {
    EffectObject* o = fx_kit_place(97);
    o->kind = param;
    o->behaviour_flags = slot;
    return o;
}

class PixelDissolves : public Captures {};

// The copy lands in the rectangle of its box by the read-back frame (the garbage left there
// cleared), one particle a non-zero pixel, each shown at its point in its colour.
TEST_F(PixelDissolves, TheSpriteIsCapturedInEachBoxAndEveryPixelBecomesAParticleOfItsColour) {
    struct Case {
        const char* name;
        uint8_t kind;
        uint8_t record_index;
        const FxCaptureBox* box;
    } cases[] = {
        {"crumble", 107, 0, &k_fx_crumble_box},
        {"member box 0", 97, 0, &k_fx_member_boxes[0]},
        {"member box 1", 97, 3, &k_fx_member_boxes[1]},
        {"dissolve", 161, 0, &k_fx_dissolve_box},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        EffectObject* o;
        if (c.kind == 107) {
            field_actor(2);
            o = fx_kit_place(107);
        } else if (c.kind == 161) {
            o = fx_kit_place(161);
            o->sprite_data = fx_object_reference(&field_actor(5));
            o->kind = 1;
        } else {
            party_actor(1, c.record_index);
            o = member_pixels(1, 1);  // scattering: the first frame shows them in place
        }
        light_kit_frame();  // the copy drawn
        light_kit_frame();
        EXPECT_EQ(o->mode, 1);
        EXPECT_EQ(captured(c.box->w, c.box->h), expected_capture(*c.box));
        light_kit_frame();  // read back, and the frame-glyph pages given back
        ASSERT_EQ(o->mode, 2);
        EXPECT_TRUE(rectangle_given_back());
        light_kit_frame();
        if (c.kind == 161) light_kit_frame();  // the second half of the rows
        const int count = c.kind == 107 ? g_fx_crumble_count : c.kind == 97 ? g_fx_pixel_count : g_fx_dissolve_count;
        EXPECT_EQ(count, sprite_pixel_count());
        light_kit_frame();  // started
        const std::vector<TracedPixel> drawn = traced_pixels(light_kit_frame());
        const int expected = c.kind == 107 ? sprite_pixel_count() : sprite_pixel_count() / 2;
        EXPECT_NEAR(static_cast<int>(drawn.size()), expected, c.kind == 107 ? 0 : 8);
        EXPECT_EQ(pixels_at_home(drawn), static_cast<int>(drawn.size()));
    }
}

// With every slot taken no copy is made: the rectangle is read back black (and given back after),
// the crumble ends on its first falling frame and the member runs its 80 frames without a pixel.
TEST_F(PixelDissolves, WithAFullPoolTheBlackRectangleGivesNoParticlesAndTheTimersRun) {
    field_actor(2);
    EffectObject* crumble = fx_kit_place(107);
    fill_pool();
    light_kit_frame();
    light_kit_frame();
    EXPECT_EQ(captured(80, 72), std::vector<uint16_t>(80 * 72, 0));
    EXPECT_EQ(frames_until_freed(crumble, 50), 4);
    EXPECT_EQ(g_fx_crumble_count, 0);
    EXPECT_TRUE(rectangle_given_back());

    SetUp();
    party_actor(0, 0);
    EffectObject* member = member_pixels(0, 0);
    fill_pool();
    SoundEffectProbe sound(514);
    int pixels = 0;
    int frames = 0;
    while (member->flags && frames < 200) {
        pixels += static_cast<int>(traced_pixels(light_kit_frame()).size());
        frames++;
    }
    EXPECT_EQ(frames, 5 + 80);
    EXPECT_EQ(pixels, 0);
    EXPECT_TRUE(sound.played());
}

// The box's lowest row starts falling first, after 0 to 7 frames of waiting, the rows above a
// frame a row later; the column of one pixel ends as soon as it falls; the actor is hidden and
// stays so.
TEST_F(PixelDissolves, TheCrumbleFallsFromTheBottomRowUpAndLeavesTheActorHidden) {
    ObjectHead& actor = field_actor(2, LOWERED_ANIMATION);
    EffectObject* o = fx_kit_place(107);
    SoundEffectProbe sound(512);
    for (int f = 0; f < 5; f++) light_kit_frame();
    ASSERT_EQ(o->mode, 4);
    EXPECT_TRUE(sound.played());
    const int n = g_fx_crumble_count;
    ASSERT_EQ(n, sprite_pixel_count());
    // The rows of the records: the sprite spans rows 32..71 of the box.
    const float top = crumble_records()[0].y, bottom = crumble_records()[n - 1].y;
    int lone = -1;
    for (int i = 0; i < n; i++)
        if (crumble_records()[i].fall.column == 48 - 12 + SPRITE_W - 1) lone = i;
    ASSERT_GE(lone, 0);
    const float lone_y = crumble_records()[lone].y;
    int first_bottom = 0, first_top = 0, lone_fell = 0, lone_gone = 0, frames = 0;
    std::vector<int> lone_drawn_below;
    while (o->flags && frames < 200) {
        const std::vector<TracedPixel> drawn = traced_pixels(light_kit_frame());
        frames++;
        EXPECT_TRUE(actor.flags & OBJ_HIDDEN);
        for (int i = 0; i < n; i++) {
            const FxPixel& p = crumble_records()[i];
            const bool falling = (p.flags & 0xF0) != 0;
            if (falling && p.y == bottom && !first_bottom) first_bottom = frames;
            if (falling && p.y == top && !first_top) first_top = frames;
        }
        const FxPixel& l = crumble_records()[lone];
        if ((l.flags & 0xF0) && !lone_fell) lone_fell = frames;
        if (!(l.flags & 1) && !lone_gone) lone_gone = frames;
        for (const TracedPixel& p : drawn)
            if (std::lround(p.x) == 160 - 12 + SPRITE_W - 1 && p.y > lone_y / 16 + 0.01f) {
                lone_drawn_below.push_back(frames);
            }
    }
    EXPECT_EQ(o->flags, 0);
    EXPECT_GE(first_bottom, 1);
    EXPECT_LE(first_bottom, 8);
    EXPECT_NEAR(first_top - first_bottom, 39, 8);  // 40 rows of sprite, a frame a row
    EXPECT_EQ(lone_gone, lone_fell + 1);
    EXPECT_TRUE(lone_drawn_below.empty());
    EXPECT_TRUE(actor.flags & OBJ_HIDDEN);
}

// Flying in: half the pixels are shown in each frame (the other half in the next), each moves
// only in the frames it is shown, and all stand on the sprite's shape by the last frame, not
// before the twentieth.
TEST_F(PixelDissolves, TheMemberAssemblesOverTwentyToEightyFramesShowingHalfItsPixelsAFrame) {
    party_actor(0, 0);
    EffectObject* o = member_pixels(0, 0);
    for (int f = 0; f < 5; f++) light_kit_frame();
    ASSERT_EQ(o->mode, 4);
    const int n = g_fx_pixel_count;
    ASSERT_EQ(n, sprite_pixel_count());
    std::vector<FxPixel> before(member_records(), member_records() + n);
    int previous = -1, frames = 0, home_at_20 = 0, home_at_end = 0, drawn_at_end = 0, moved_hidden = 0;
    while (o->flags && frames < 100) {
        const std::vector<TracedPixel> drawn = traced_pixels(light_kit_frame());
        frames++;
        const int shown = static_cast<int>(drawn.size());
        EXPECT_NEAR(shown, n / 2, 8) << frames;
        if (previous >= 0) {
            EXPECT_EQ(shown + previous, n) << frames;
        }
        previous = shown;
        for (int i = 0; i < n; i++) {
            const FxPixel& p = member_records()[i];
            if (!before[i].flags && (p.x != before[i].x || p.y != before[i].y)) moved_hidden++;
            before[i] = p;
        }
        if (frames == 18 || frames == 19) home_at_20 += pixels_at_home(drawn);
        if (o->flags == 0) {
            home_at_end = pixels_at_home(drawn);
            drawn_at_end = shown;
        }
    }
    EXPECT_EQ(frames, 80);
    EXPECT_EQ(moved_hidden, 0);
    EXPECT_LT(home_at_20, n / 8);  // at most the ones whose few steps happened to end near home
    EXPECT_EQ(home_at_end, drawn_at_end);
}

// A party slot past the party names no member: the object ends at once without a capture.
TEST_F(PixelDissolves, AMemberSlotPastThePartyEndsTheObject) {
    EffectObject* o = member_pixels(0, 3);
    light_kit_frame();
    EXPECT_EQ(o->flags, 0);
    EXPECT_EQ(captured(4, 4), std::vector<uint16_t>(16, 0x5A5A));
}

}  // namespace
