// Steps of the opening that the prologue's and the attract demo's tests play alike.
#pragma once

#include <gtest/gtest.h>

#include "support/kits/story_harness.h"

// Area 2's first two messages, each closed once it shows, with the scripts' cue 3 between
// them; then cue 4, which starts the long camera ramp.
inline void play_area2_messages(StoryHarness& world) {
    ASSERT_TRUE(world.run_until([&] { return world.message_open(); }, 60));
    world.close_message();
    world.frames(2);
    world.script_writes(0, 3);
    ASSERT_TRUE(world.run_until([&] { return world.message_open(); }, 5));
    world.close_message();
    world.frames(2);
    world.script_writes(0, 4);
}
