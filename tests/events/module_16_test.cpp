// Story module 16, the attract demo, played on the story harness from its start to the end of
// the game thread.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/data/data_files.h"
#include "core/data/flags.h"
#include "core/data/area_state.h"
#include "core/flow/boot.h"
#include "core/data/mode_state.h"
#include "core/flow/transitions.h"
#include "core/media/palettes.h"
#include "events/event_core.h"
#include "events/scene_toolkit.h"
#include "field/actors/view.h"
#include "field/field.h"
#include "field/map/map_window.h"
#include "field/story_names.h"
#include "platform/threads.h"
#include "support/builders/glyph_encoder.h"
#include "support/kits/field_kit.h"
#include "support/kits/story_harness.h"
#include "caption_texts.h"
#include "opening_steps.h"

namespace {

constexpr uint8_t k_demo = 16;

bool game_thread_ended() { return g_thread_slots[GAME_THREAD_SLOT].state == THREAD_FREE; }

class DemoTest : public ::testing::Test {
protected:
    void SetUp() override {
        put_area_texts();
        FieldMapBuilder map(64, 96);
        map.ground_everywhere(0x00F80023);
        world_.use_map(map);
        g_clut_backup[0][1] = static_cast<uint16_t>(31 | 20 << 5 | 4 << 10);
        world_.start(k_demo, 4);
    }
    // Until the scene reaches `substep` (the scene itself, with no fade left running).
    bool reach(int8_t step, uint8_t substep, int limit = 800) {
        return world_.run_until([=] { return g_scene_step == step && g_scene_substep == substep; }, limit);
    }
    StoryHarness world_;
};

TEST_F(DemoTest, TheDemoPlaysAreas4And31And2ThenEndsTheGameThread) {
    // Area 4: the first visit locks the player and starts the introduction.
    EXPECT_EQ(g_area_number, 4);
    EXPECT_EQ(g_scene_step, 2);
    EXPECT_EQ(g_demo_label, 1);
    EXPECT_TRUE(g_player_flags & 0x100);
    EXPECT_EQ(g_game_state.entry_area, 4);

    // The title caption while the screen fades in.
    ASSERT_TRUE(reach(2, 1, 5));
    world_.frames(1);
    EXPECT_TRUE(trace_has_caption(world_.last_trace(), 16, 130));
    ASSERT_TRUE(reach(2, 8));
    world_.next_zone(2);
    ASSERT_TRUE(reach(2, 10));
    EXPECT_TRUE(world_.recorded("area 4 4456448 524288 5"));
    EXPECT_EQ(g_field_draw_flags, FIELD_DRAW_ALL);
    EXPECT_EQ(g_demo_label, 1);
    world_.script_writes(2, 0x23);
    ASSERT_TRUE(reach(2, 11, 3));
    world_.script_writes(3, 0x60);
    world_.next_zone(0);

    // Area 31: the passage, without the label.
    ASSERT_TRUE(world_.run_until([] { return g_area_number == 31; }, 30));
    EXPECT_EQ(g_demo_label, 0);
    EXPECT_EQ(g_scene_step, 3);
    EXPECT_EQ(g_view_tilt, 256);
    EXPECT_EQ(g_camera_distance, 256);
    // The passage loops when the view has come 30 cells: everything moves back by 30.
    ASSERT_TRUE(reach(3, 4));
    const int32_t origin_z = g_window_origin_z, target_z = g_view_target_z;
    g_view_position_z = 17408;
    world_.frames(1);
    EXPECT_EQ(g_window_origin_z, origin_z - 30);
    EXPECT_EQ(g_view_target_z, target_z - 0x1E0000);
    EXPECT_EQ(g_view_position_z, 25088);
    // The second caption brightens: at 31 the saved colours with bit 15.
    ASSERT_TRUE(world_.run_until([] { return g_scene_substep == 5 && g_scene_wait == 31; }, 200));
    EXPECT_EQ(g_clut_image[0][1], g_clut_backup[0][1] | 0x8000);

    // Area 2: the messages and the camera drawn back, with the label again.
    ASSERT_TRUE(world_.run_until([] { return g_area_number == 2; }, 600));
    EXPECT_EQ(g_demo_label, 1);
    EXPECT_TRUE(world_.recorded("area 2 3407872 4390912 3"));
    play_area2_messages(world_);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(reach(4, 4, 10));
    world_.frames(1);
    EXPECT_TRUE(trace_has_caption(world_.last_trace(), 3, 100));
    EXPECT_EQ(g_clut_image[0][1], 0);  // the caption starts at level 0
    EXPECT_EQ(g_camera_distance, 5);
    ASSERT_TRUE(reach(4, 5, 320));
    EXPECT_EQ(g_camera_distance, 1663);
    world_.script_writes(0, 5);
    world_.frames(2);
    world_.script_writes(0, 8);
    ASSERT_TRUE(reach(4, 8, 600));
    world_.script_writes(0, 11);
    ASSERT_TRUE(reach(4, 11, 200));
    world_.frames(1);
    EXPECT_TRUE(trace_has_caption(world_.last_trace(), 4, 94));
    ASSERT_TRUE(reach(1, 0, 600));
    ASSERT_TRUE(world_.run_until(game_thread_ended, 100));
    EXPECT_EQ(g_demo_label, 0);
    EXPECT_EQ(g_field_draw_flags, 0);
    EXPECT_EQ(g_clut_image[0][1], g_clut_backup[0][1]);
    EXPECT_TRUE(world_.recorded_in_order({"area 4 4456448 524288 5", "area 31 458752 1310720 0",
                                          "area 2 3407872 4390912 3", "message 1", "message 2"}));
}

// Start pressed during the demo: the boot sequence writes scene step 1 and fades; the thread
// ends once the fade is over, wherever the demo was.
TEST_F(DemoTest, StartDuringTheDemoEndsTheThreadAfterTheFade) {
    ASSERT_TRUE(reach(2, 2, 50));
    g_scene_step = 1;
    sys_start_fade(4);
    world_.frames(3);
    EXPECT_FALSE(game_thread_ended());
    ASSERT_TRUE(world_.finish_fade());
    ASSERT_TRUE(world_.run_until(game_thread_ended, 3));
    EXPECT_EQ(g_demo_label, 0);
}

// The module's own tables: it ends nothing but the game thread and takes no talk.
TEST_F(DemoTest, TalksAndHooksTakeNothing) {
    FieldActor actor{};
    actor.script.talk_handler = 0;
    EXPECT_EQ(evt_talk_to_object(&actor), 0);
    EXPECT_EQ(evt_call_step_hook(0x40000, 0x40000), 0);
    EXPECT_EQ(g_event_modules[k_demo]->action, nullptr);
    EXPECT_EQ(g_event_modules[k_demo]->state_count, 9);
}

}  // namespace
