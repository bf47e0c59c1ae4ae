// Story modules 18 and 19: no story; module 19's idle scene answers the shoulder button.
#include <gtest/gtest.h>

#include "effects/effects.h"
#include "events/event_core.h"
#include "field/actors/field_actor.h"
#include "support/kits/pad_kit.h"
#include "support/kits/story_harness.h"

namespace {

// A free slot has flags 0, so any other value counts as one running effect.
int effects_in_use() {
    int n = 0;
    for (const EffectObject& e : g_effect_objects) n += e.flags != 0;
    return n;
}

TEST(Module19, OneBurstForEachNewPressOfTheShoulderButtonAndNoneWithAFullPool) {
    StoryHarness world;
    world.start(19, 5);
    EXPECT_EQ(g_event_module_state, MODULE_STATE_SCENES);
    EXPECT_EQ(g_scene_step, 0);
    // R1 held for three frames gives one burst. After the release, R1 together with Cross gives
    // the second, and Cross alone gives none. The last 0 lets go of everything, so the R1 below is
    // again a new press.
    const uint16_t held[] = {PAD_R1, PAD_R1, PAD_R1, 0, PAD_R1 | PAD_CROSS, PAD_CROSS, 0};
    for (uint16_t h : held) {
        kit_hold_pad(h);
        world.frames(1);
    }
    EXPECT_EQ(effects_in_use(), 2);
    EXPECT_TRUE(world.recorded("effect kind 47 slot 0"));
    EXPECT_TRUE(world.recorded("effect kind 47 slot 1"));

    world.fill_effect_pool();
    kit_hold_pad(PAD_R1);
    world.frames(1);
    // Slot 2 would have been next; with the pool full the press is simply lost.
    EXPECT_FALSE(world.recorded("effect kind 47 slot 2"));
    world.empty_effect_pool();
    kit_hold_pad(0);
}

TEST(Module18, DoesNothing) {
    StoryHarness world;
    world.start(18, 5);
    EXPECT_EQ(g_event_module_state, MODULE_STATE_SCENES);
    // A press, a release and a second press, so a reaction to either a held or a new button would
    // leave an effect.
    for (int h : {0x0008, 0, 0x0008}) {
        kit_hold_pad(static_cast<uint16_t>(h));
        world.frames(1);
    }
    EXPECT_EQ(effects_in_use(), 0);
    FieldActor actor{};
    EXPECT_EQ(evt_talk_to_object(&actor), 0);
    EXPECT_EQ(evt_call_step_hook(0x40000, 0x40000), 0);
    EXPECT_EQ(evt_call_arrival_hook(0x40000, 0x40000), 0);
    EXPECT_EQ(g_event_modules[18]->action, nullptr);
    kit_hold_pad(0);
}

}  // namespace
