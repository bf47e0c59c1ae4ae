// The scene lights of story module 7 in the running game: the scene's spawns of kind 73, run by
// the game loop's frames in the story harness, each sub-kind to its end with its sounds in order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "effects/effects.h"
#include "effects/lights/lights.h"
#include "platform/frame_loop.h"
#include "support/kits/field_kit.h"
#include "support/kits/light_kit.h"
#include "support/kits/story_harness.h"

namespace {

TEST(SceneLightsStory, TheModule7SceneRunsToItsEndAlsoWithSpeedsThatPassTheTarget) {
    for (const bool passing : {false, true}) {
        SCOPED_TRACE(passing);
        StoryHarness world;
        world.start(0, 85);
        world.run_effect_kind(73, fx_run_scene_lights);
        for (const uint16_t id : {514, 515, 516, 517, 521}) world.watch_sound(id);
        world.use_map(FieldMapBuilder(64, 80));
        world.frames(2);
        world.clear_record();
        std::vector<int> stuck;
        // The frame counter moves on as the frame loop moves it (the harness's passes leave it).
        const int frames = light_kit_module7_scene(
            [&world] {
                g_frame_counter++;
                world.frames(1);
            },
            passing, stuck);
        EXPECT_EQ(stuck, std::vector<int>{});
        EXPECT_LT(frames, 1200);
        for (const EffectObject& o : g_effect_objects) EXPECT_EQ(o.flags, 0);
        // The swoop's two sounds, the second flight's start and second sound, the rays, the ring.
        EXPECT_TRUE(world.recorded_in_order({"sound 514", "sound 515", "sound 515", "sound 516", "sound 517", "sound 521"}));
    }
}

}  // namespace
