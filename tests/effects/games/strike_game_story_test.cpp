// The strike game of story module 1 in the running game: scene 6 spawns kinds 21 and 85, area 8's
// callout 3 the target, the scene turns the pad's strikes into byte 1, and the real kinds play the
// game to the scene's won and lost ends. The actors' animations run as counters (the harness's
// party has no sequences of its own).
#include <gtest/gtest.h>

#include "areas/a000_044/area_000_015.h"
#include "core/data/game_state.h"
#include "core/party/characters.h"
#include "effects/effects.h"
#include "effects/games/games.h"
#include "field/actors/field_actor.h"
#include "field/party/party_actor.h"
#include "platform/random.h"
#include "support/kits/field_kit.h"
#include "support/kits/pad_kit.h"
#include "support/kits/story_harness.h"

namespace {

constexpr uint8_t TARGET = 5;

// One position a frame, frame timer 1; back to 0 when the animation was set again.
struct Counter {
    uint8_t animation = 0xFF;
    uint16_t position = 0;
    void step(ObjectHead& h) {
        position = h.animation != animation || h.sequence_position != position ? 0 : position + 1;
        animation = h.animation;
        h.sequence_position = position;
        h.frame_timer = 1;
        h.sequence = 0;  // the field's own animation pass leaves the actor alone
    }
};

struct StrikeStory {
    StoryHarness world;
    Counter leader, partner, target;

    StrikeStory() {
        plat_rand_reset();
        world.use_map(FieldMapBuilder(64, 64));
        world.start(1, 8);
        world.run_effect_kind(21, fx_run_strike_partner);
        world.run_effect_kind(84, fx_run_strike_target);
        world.run_effect_kind(85, fx_run_strike_clock);
        world.watch_sound(525);
        world.frames(2);
        g_party_count = 2;
        kit_party_member(1, 9, 9, 0);
        g_field_actors[TARGET].head.flags = OBJ_ACTIVE | OBJ_HIDDEN;
        g_field_actors[TARGET].head.slot = TARGET;
    }
    // The scene at its game start, the target's controller spawned as area 8's script does.
    void start_game() {
        g_scene_step = 6;
        g_scene_substep = 17;
        g_script_scratch[0] = 5;
        world.frames(1);
        g_current_object = &g_field_actors[TARGET].head;
        area_008_callout_03();
    }
    // Plays until the scene has taken the end; strikes while the target is up when `strike` says.
    template <typename Strike>
    int play(Strike strike, int limit = 1000) {
        int hits_tried = 0;
        for (int n = 0; n < limit && g_scene_substep != 20 && g_scene_substep < 21; ++n) {
            leader.step(g_party_actors[0].head);
            partner.step(g_party_actors[1].head);
            target.step(g_field_actors[TARGET].head);
            const bool up = g_script_scratch[2] == 2 && g_script_scratch[1] == 0;
            const bool go = up && strike(hits_tried);
            if (go) ++hits_tried;
            kit_hold_pad(go ? 0x40 : 0);
            world.frames(1);
        }
        world.frames(3);
        return hits_tried;
    }
};

TEST(StrikeGameStory, AGameWithoutStrikesIsLostAndOneOf16HitsIsWon) {
    StrikeStory s;
    s.start_game();
    s.play([](int) { return false; });
    EXPECT_TRUE(s.world.recorded("effect kind 21 slot 0"));
    EXPECT_TRUE(s.world.recorded("effect kind 85 slot 1"));
    EXPECT_TRUE(s.world.recorded("effect kind 84 slot 2"));
    EXPECT_EQ(g_scene_substep, 21);
    EXPECT_EQ(g_script_scratch[0], 7);
    EXPECT_EQ(g_script_scratch[3], 0x80);
    for (const EffectObject& o : g_effect_objects) EXPECT_EQ(o.flags, 0);

    // Played again (the scene clears the bytes), striking every time the target is up.
    g_script_scratch[0] = 30;
    s.world.frames(1);
    ASSERT_EQ(g_scene_substep, 18);
    g_current_object = &g_field_actors[TARGET].head;
    area_008_callout_03();
    s.world.clear_record();
    s.play([](int) { return true; });
    EXPECT_GE(g_script_scratch[3] & 0x7F, 16);
    EXPECT_GE(g_scene_substep, 25);  // the won branch
    EXPECT_EQ(g_script_scratch[0], 6);
    EXPECT_TRUE(s.world.recorded("sound 525"));
}

}  // namespace
