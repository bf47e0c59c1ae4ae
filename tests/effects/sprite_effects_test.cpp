// Balloons, emotes and the other small sprite effects, each spawned on a dirty slot.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "core/data/area_state.h"
#include "effects/effects.h"
#include "field/objects/animation.h"
#include "field/objects/draw_pass.h"
#include "field/objects/effect_slots.h"
#include "field/field.h"
#include "field/actors/field_actor.h"
#include "field/party/party_actor.h"
#include "support/kits/effects_kit.h"
#include "support/builders/sound_bank_builder.h"

namespace {

constexpr uint8_t KIND_BALLOON = 6;
constexpr uint8_t KIND_EMOTE = 25;
constexpr uint8_t KIND_COIN = 50;
constexpr uint8_t KIND_TEXTURE_FRAMES = 54;
constexpr uint8_t KIND_ANIM_SPRITE = 55;
constexpr uint8_t KIND_DAMAGE = 65;
constexpr uint8_t KIND_SPRITE_OFFSET = 146;

class SpriteEffects : public ::testing::Test {
protected:
    void SetUp() override {
        fx_kit_reset();
        g_area_flags = 0;
    }
    // Frames until slot `o` is free (at most `limit`).
    static int frames_until_free(const EffectObject* o, int limit = 100) {
        for (int n = 1; n <= limit; n++) {
            fx_kit_frame();
            if (o->flags == 0) return n;
        }
        return -1;
    }
};

// What fld_spawn_effect writes for a balloon: type, offsets a and b, screen position c and d.
EffectObject* spawn_balloon(uint8_t kind, uint8_t type, int32_t a, int32_t b, int16_t c,
                            int16_t d) {
    EffectObject* o = fx_kit_spawn(kind);
    o->kind = type;
    o->velocity_x = a;
    o->velocity_z = b;
    o->screen_x = c;
    o->screen_y = d;
    return o;
}

TEST_F(SpriteEffects, BlinkingBalloonShowsTimerValues15To12And7To4ThenEnds) {
    EffectObject* o = spawn_balloon(KIND_BALLOON, 0, 4, 6, 100, 50);
    const int slot = static_cast<int>(o - g_effect_objects);
    fx_kit_frame();
    EXPECT_EQ(o->screen_x, 104);
    EXPECT_EQ(o->screen_y, 44);
    EXPECT_EQ(o->layer, 2);
    EXPECT_EQ(o->draw_flags | o->variant | o->model_flag | o->blend_mode, 0);
    EXPECT_EQ(o->colour_r | o->colour_g | o->colour_b, 0);
    EXPECT_EQ(o->flags, OBJ_ACTIVE);
    // Sheet 24 and the type's animation from its first pair.
    EXPECT_EQ(o->model_id, KIT_BALLOON_MODEL);
    EXPECT_EQ(o->texture_page, KIT_BALLOON_PAGE);
    EXPECT_EQ(o->animation, 0);
    EXPECT_EQ(o->sequence_position, 2);
    std::vector<int> shown;
    for (int timer = 15; timer >= 1; timer--) {
        fx_kit_frame();
        ASSERT_EQ(o->step_frames, timer);
        const auto q = fx_kit_queued(slot, g_fx_kit.frame);
        if (!q.empty()) {
            EXPECT_TRUE(q[0].screen_list);
            EXPECT_EQ(q[0].screen_x, 104);
            shown.push_back(timer);
        }
    }
    EXPECT_EQ(shown, (std::vector<int>{15, 14, 13, 12, 7, 6, 5, 4}));
    fx_kit_frame();  // timer 0: to the end state
    EXPECT_EQ(o->flags, OBJ_ACTIVE);
    fx_kit_frame();
    EXPECT_EQ(o->flags, 0);
}

TEST_F(SpriteEffects, EachBalloonTypeHasItsAnimationAndLength) {
    struct Case {
        uint8_t type;
        uint8_t animation;
        int frames;  // until the slot is free
    };
    // Play-once (type 5) runs its three one-frame pairs and holds: ends in the third frame after
    // the start.
    const Case cases[] = {{0, 0, 18}, {1, 0, 18}, {2, 2, 18}, {3, 1, 22}, {4, 3, 18}, {5, 4, 5}};
    for (const Case& c : cases) {
        fx_kit_reset();
        EffectObject* o = spawn_balloon(KIND_BALLOON, c.type, 0, 0, 10, 10);
        fx_kit_frame();
        EXPECT_EQ(o->animation, c.animation) << int(c.type);
        EXPECT_EQ(frames_until_free(o) + 1, c.frames) << int(c.type);
    }
    fx_kit_reset();
    EffectObject* bad = spawn_balloon(KIND_BALLOON, 6, 0, 0, 10, 10);
    EXPECT_EQ(frames_until_free(bad), 2);  // a type past the table ends at once
}

TEST_F(SpriteEffects, FadingBalloonLoses6PerFrameAndSinksEveryOtherFrame) {
    EffectObject* o = spawn_balloon(KIND_BALLOON, 3, 0, 0, 100, 50);
    fx_kit_frame();
    EXPECT_EQ(o->flags, OBJ_ACTIVE | OBJ_SEMI_TRANSPARENT);
    EXPECT_EQ(o->blend_mode, 1);
    EXPECT_EQ(o->colour_r, 248);
    EXPECT_EQ(o->step_frames, 20);
    for (int i = 0; i < 19; i++) fx_kit_frame();
    EXPECT_EQ(o->colour_r, 248 - 114);
    EXPECT_EQ(o->colour_g, 248 - 114);
    EXPECT_EQ(o->colour_b, 248 - 114);
    EXPECT_EQ(o->screen_y, 50 + 10);  // odd timers 19, 17, ..., 1
    EXPECT_EQ(g_fx_kit.queued.size(), 19u);
    fx_kit_frame();
    fx_kit_frame();
    EXPECT_EQ(o->flags, 0);
    EXPECT_EQ(o->colour_r | o->colour_g | o->colour_b, 0);
}

// A pan's leftovers (its angles, distance step, timer 0, colours) must not leak into a balloon.
TEST_F(SpriteEffects, BalloonOnASlotThatHeldACameraPanStartsRight) {
    EffectObject* pan = fx_kit_spawn(19);
    pan->mode = 2;
    pan->step_frames = 0;
    pan->angle_x = -682;
    pan->yaw = 1024;
    pan->velocity_x = 500;
    pan->velocity_z = -0x30000;
    pan->flags |= OBJ_SEMI_TRANSPARENT | OBJ_HIDDEN;
    pan->colour_r = 77;
    pan->blend_mode = 1;
    pan->layer = 7;
    fld_clear_effect(0);
    EffectObject* o = spawn_balloon(KIND_BALLOON, 1, 0, 30, 120, 90);
    ASSERT_EQ(o, pan);
    fx_kit_frame();
    EXPECT_EQ(o->screen_x, 120);
    EXPECT_EQ(o->screen_y, 60);
    EXPECT_EQ(o->step_frames, 16);
    EXPECT_EQ(o->layer, 2);
    EXPECT_EQ(o->blend_mode, 0);
    EXPECT_EQ(o->colour_r, 0);
    EXPECT_EQ(o->flags, OBJ_ACTIVE);
    EXPECT_EQ(frames_until_free(o), 17);
}

TEST_F(SpriteEffects, EmoteIsDrawnAtItsOffsetFromTheProjectedPointEveryFrame) {
    for (uint8_t type : {uint8_t{0}, uint8_t{5}}) {
        fx_kit_reset();
        EffectObject* o = fx_kit_spawn(KIND_EMOTE);
        o->kind = type;
        o->velocity_x = 10;
        o->velocity_z = 20;
        o->x = 0x108000;
        o->z = 0xF4000;
        o->height = 0x200000;
        const auto [px, py] = fx_kit_projected(o->x, o->z, o->height);
        const int slot = static_cast<int>(o - g_effect_objects);
        fx_kit_frame();
        int drawn = 0;
        while (o->flags) {
            fx_kit_frame();
            if (fx_kit_queued(slot, g_fx_kit.frame).empty()) continue;
            EXPECT_FALSE(fx_kit_queued(slot, g_fx_kit.frame)[0].screen_list);
            // The packet the draw pass built: 10 right and 20 up of the projected point (which
            // keeps its sub-pixel part).
            const std::vector<DrawnSprite> d = fx_kit_drawn(g_fx_kit.frame);
            ASSERT_EQ(d.size(), 1u) << int(type);
            EXPECT_GE(d[0].x, px + 10) << int(type);
            EXPECT_LT(d[0].x, px + 11) << int(type);
            EXPECT_GE(d[0].y, py - 20) << int(type);
            EXPECT_LT(d[0].y, py - 19) << int(type);
            drawn++;
        }
        EXPECT_EQ(drawn, type == 0 ? 8 : 3);
    }
}

TEST_F(SpriteEffects, EmoteFadeSinksByLoweringItsOffset) {
    EffectObject* o = fx_kit_spawn(KIND_EMOTE);
    o->kind = 3;
    o->velocity_x = 0;
    o->velocity_z = 40;
    o->x = 0x100000;
    o->z = 0x100000;
    o->height = 0;
    fx_kit_frame();
    fx_kit_frame();  // timer 19: sinks
    EXPECT_EQ(o->velocity_z, 39);
    EXPECT_EQ(o->screen_y, fx_kit_projected(o->x, o->z, o->height).second - 39);
}

TEST_F(SpriteEffects, AnimatedSpritePlaysItsPassesOrEndsAtAPosition) {
    struct Case {
        uint8_t passes;
        uint8_t end_position;
        int frames;  // until free
    };
    // Three one-frame pairs: a pass ends every third advance; position 6 is reached in the
    // second.
    const Case cases[] = {{2, 0, 8}, {1, 0, 5}, {2, 6, 4}};
    for (const Case& c : cases) {
        fx_kit_reset();
        g_field_sprite_layer = 6;
        EffectObject* o = fx_kit_spawn(KIND_ANIM_SPRITE);
        o->model_id = KIT_OTHER_SHEET;
        o->kind = 0x80 | 9;
        o->x = 0xC0000;
        o->z = 0x140000;
        o->height = 0;
        o->step_frames = c.passes;
        o->behaviour_flags = c.end_position;
        fx_kit_frame();
        EXPECT_EQ(o->variant, 1);
        EXPECT_EQ(o->model_flag, 1);
        EXPECT_EQ(o->layer, 6);  // the field's sprite layer, not the slot's 0xCD
        EXPECT_EQ(o->blend_mode | o->colour_r | o->colour_g | o->colour_b, 0);
        EXPECT_EQ(o->draw_flags, 0);
        EXPECT_EQ(o->model_id, KIT_OTHER_MODEL);  // the sheet's entry
        EXPECT_EQ(o->texture_page, KIT_OTHER_PAGE);
        EXPECT_EQ(o->animation, 9);
        EXPECT_EQ(frames_until_free(o) + 1, c.frames)
            << int(c.passes) << "," << int(c.end_position);
        EXPECT_EQ(g_fx_kit.queued.size(), size_t(c.frames - 2));
    }
}

TEST_F(SpriteEffects, CoinBouncesOffTheGroundWithItsSoundAndGoes) {
    SoundEffectProbe probe(262);
    FieldMapBuilder map(32, 32);
    for (int z = 0; z < 32; z++)
        for (int x = 0; x < 32; x++) map.flat(x, z, 1);  // ground 32 everywhere
    fx_kit_load_map(map);
    ObjectHead& actor = g_field_actors[5].head;
    actor.x = 0xC8000;
    actor.z = 0x148000;
    actor.height = 32 << 16;
    g_party_actors[0].head.facing = 8 | 3;  // walking, facing 3
    EffectObject* o = fx_kit_spawn(KIND_COIN);
    o->kind = 5;
    std::vector<int> heights;
    for (int i = 0; i < 5; i++) {
        fx_kit_frame();
        heights.push_back((o->height >> 16) - 32);
        EXPECT_EQ(probe.played(), i == 4) << i;
    }
    EXPECT_EQ(heights, (std::vector<int>{48, 88, 120, 144, 160}));
    EXPECT_EQ(o->facing, 3);
    EXPECT_EQ(o->blend_mode | o->colour_r, 0);
    EXPECT_EQ(o->velocity_x, 0x8000 / 4);  // a speed-3 step in facing 3
    EXPECT_EQ(o->x, 0xC8000 + 0x8000 / 4);  // one frame of the step, then straight up
    EXPECT_EQ(g_fx_kit.queued.size(), 5u);
    EXPECT_EQ(o->model_id, KIT_BALLOON_MODEL);
    EXPECT_EQ(o->animation, 8);
    fx_kit_frame();
    EXPECT_EQ(o->flags, 0);
}

// Spawned from an actor standing 20 above the ground, the coin comes down with its step (4
// frames at speed 3) before it bounces; the slot's old work word is no gravity.
TEST_F(SpriteEffects, CoinFallsToTheGroundBeforeItBounces) {
    ObjectHead& actor = g_field_actors[0].head;
    actor.height = 20 << 16;
    actor.x = actor.z = 16 << 16;  // on the screen: the draw pass marks a coin off it, which ends its fall
    EffectObject* o = fx_kit_spawn(KIND_COIN);
    o->kind = 0;
    std::vector<int> heights;
    for (int i = 0; i < 5; i++) {
        fx_kit_frame();
        heights.push_back(o->height >> 16);
        EXPECT_EQ(o->mode, i < 4 ? 1 : 2) << i;
    }
    EXPECT_EQ(heights, (std::vector<int>{15, 10, 5, 0, 48}));
}

std::vector<std::string> sprites_of(const std::vector<std::string>& lines) {
    std::vector<std::string> out;
    for (const std::string& l : lines)
        if (l.find("sprite8") != std::string::npos) out.push_back(l);
    return out;
}

TEST_F(SpriteEffects, DamageNumberFallsBouncesOnceAndBlinksOut) {
    g_area_flags = 1;  // world-map style: starts 10 pixels up
    ObjectHead& actor = g_party_actors[2].head;
    actor.screen_x = 150;
    actor.screen_y = 90;
    EffectObject* o = fx_kit_spawn(KIND_DAMAGE);
    o->kind = 1;
    o->facing = 4;
    o->colour_table = 0;
    o->parameter = 2;
    o->z = 90 << 16;  // the spawner's screen y, overwritten
    EXPECT_TRUE(fx_kit_frame_trace().empty());
    const auto first = fx_kit_frame_trace();
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(first[0], "L3 draw_mode tpage=0x000F draw_on_display=0 dither=0 window=none");
    EXPECT_EQ(first[1], "L3 sprite8 rgb=128,128,128 (150,80,0.01) uv=184,208 clut=0x7800");
    for (int i = 0; i < 5; i++) EXPECT_EQ(sprites_of(fx_kit_frame_trace()).size(), 1u);
    ASSERT_EQ(o->mode, 2);
    int fall = 0;
    while (o->mode == 2) {
        ASSERT_EQ(sprites_of(fx_kit_frame_trace()).size(), 1u);
        ASSERT_LT(++fall, 30);
    }
    EXPECT_GE(o->z >> 16, 0);
    EXPECT_LT(o->velocity_z, 0);
    std::vector<int> shown;
    for (int i = 1; o->flags; i++) {
        if (!sprites_of(fx_kit_frame_trace()).empty()) shown.push_back(i);
        EXPECT_NE(o->mode, 2);  // one bounce
        ASSERT_LT(i, 10);
    }
    EXPECT_EQ(shown, (std::vector<int>{1, 3, 5}));  // timers 5, 3 and 1
    EXPECT_EQ(g_fx_kit.frame, 6 + 1 + fall + 7);
}

TEST_F(SpriteEffects, DamageNumberDrawsEachDigitAtItsCellAndPalette) {
    ObjectHead& actor = g_party_actors[0].head;
    actor.screen_x = 40;
    actor.screen_y = 100;
    EffectObject* o = fx_kit_spawn(KIND_DAMAGE);
    o->kind = 207;
    o->parameter = 0;
    o->colour_table = 3;
    fx_kit_frame();
    const auto lines = sprites_of(fx_kit_frame_trace());
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "L3 sprite8 rgb=128,128,128 (40,80,0.01) uv=192,208 clut=0x7803");
    EXPECT_EQ(lines[1], "L3 sprite8 rgb=128,128,128 (48,80,0.01) uv=176,208 clut=0x7803");
    EXPECT_EQ(lines[2], "L3 sprite8 rgb=128,128,128 (56,80,0.01) uv=232,208 clut=0x7803");
}

// Found by fuzzing: bytes as a slot's last object left them. Sums wrap as 32-bit words, and a
// damage number already past its first state with no party actor draws nothing.
TEST_F(SpriteEffects, LeftoverBytesWrapAndNeverReachPastTheActors) {
    EffectObject* number = fx_kit_spawn(KIND_DAMAGE);
    number->mode = 3;
    number->step_frames = 4;
    number->parameter = 7;
    number->velocity_z = INT32_MAX;
    number->z = INT32_MAX;
    EffectObject* emote = fx_kit_spawn(KIND_EMOTE);
    emote->kind = 0;
    emote->velocity_x = INT32_MAX;
    emote->velocity_z = INT32_MIN;
    EXPECT_TRUE(fx_kit_frame_trace().empty());
    EXPECT_EQ(number->velocity_z, static_cast<int32_t>(0x7FFFFFFFu + 0x14000u));
    EXPECT_EQ(emote->screen_x, static_cast<int16_t>(0xCDCC));  // 0xCDCD + 0x7FFFFFFF, low half
}

TEST_F(SpriteEffects, TextureFramesAreCopiedOverFrameZeroAfterGrowingWaits) {
    EffectObject* o = fx_kit_spawn(KIND_TEXTURE_FRAMES);
    o->step_frames = 0;
    std::vector<std::pair<int, std::string>> copies;
    for (int f = 1; o->flags && f < 20; f++)
        for (const std::string& l : fx_kit_frame_trace()) copies.push_back({f, l});
    const std::vector<std::pair<int, std::string>> expected = {
        {1, "L0 move_image src=714,472,16,40 dest=714,472"},
        {3, "L0 move_image src=704,368,16,40 dest=714,472"},
        {6, "L0 move_image src=720,368,16,40 dest=714,472"},
        {10, "L0 move_image src=736,368,16,40 dest=714,472"},
    };
    EXPECT_EQ(copies, expected);
    EXPECT_EQ(o->flags, 0);
}

// Kind 146 as area code spawns it: field actor `actor` moved by (dx, dy) onto `layer`.
EffectObject* lift_actor(uint8_t actor, int16_t dx, int16_t dy, uint8_t layer) {
    EffectObject* o = fx_kit_spawn(KIND_SPRITE_OFFSET);
    o->parameter = actor;
    o->screen_x = dx;
    o->screen_y = dy;
    o->layer = layer;
    return o;
}

// The lifted actor is drawn moved: the field queued it before the effect ran.
TEST_F(SpriteEffects, SpriteOffsetDrawsItsActorMoved) {
    FieldActor& a = g_field_actors[4];
    a.head.flags = OBJ_ACTIVE;
    a.head.x = 0x108000;
    a.head.z = 0xF4000;
    a.head.height = 0x400000;  // raised
    a.head.model_id = KIT_OTHER_MODEL;
    g_current_object = &a.head;
    fld_set_animation(0);
    const auto [px, py] = fx_kit_projected(a.head.x, a.head.z, a.head.height);
    g_fx_kit.queue_hook = [] {
        g_current_object = &g_field_actors[4].head;
        g_field_actors[4].head.layer = 6;
        fld_queue_sprite();
    };
    lift_actor(4, 7, -30, 3);
    fx_kit_frame();
    const std::vector<DrawnSprite> d = fx_kit_drawn(g_fx_kit.frame);
    ASSERT_EQ(d.size(), 1u);
    EXPECT_EQ(d[0].layer, 3);
    EXPECT_GE(d[0].x, px + 7);
    EXPECT_LT(d[0].x, px + 8);
    EXPECT_GE(d[0].y, py - 30);
    EXPECT_LT(d[0].y, py - 29);
    g_fx_kit.queue_hook = nullptr;
}

TEST_F(SpriteEffects, SpriteOffsetMovesItsActorUntilTheActorGoes) {
    ObjectHead& actor = g_field_actors[4].head;
    actor.flags = OBJ_ACTIVE;
    actor.screen_x = 100;
    actor.screen_y = 80;
    actor.layer = 6;
    EffectObject* o = lift_actor(4, 0, -30, 2);
    fx_kit_frame();
    EXPECT_EQ(actor.screen_x, 100);
    EXPECT_EQ(actor.screen_y, 50);
    EXPECT_EQ(actor.layer, 2);
    o->flags |= OBJ_HIDDEN;
    fx_kit_frame();
    EXPECT_EQ(actor.screen_y, 50);
    EXPECT_EQ(o->flags, OBJ_ACTIVE | OBJ_HIDDEN);
    // Removed before it was ever drawn: the effect stops in the same frame.
    actor.flags = 0;
    fx_kit_frame();
    EXPECT_EQ(o->flags, 0);
}

}  // namespace
