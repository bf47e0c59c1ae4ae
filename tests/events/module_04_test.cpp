// Story module 4, the fourth chapter, on the story harness: the walk from area 40 to the load
// that makes module 5 current; area 40's step rows over tiles and facings, scene 2's view shake
// and scene 1's counting sub-step 8.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/data/flags.h"
#include "core/data/area_state.h"
#include "core/data/mode_state.h"
#include "effects/effects.h"
#include "events/event_core.h"
#include "events/modules/modules.h"
#include "events/scene_toolkit.h"
#include "field/actors/field_actor.h"
#include "field/actors/view.h"
#include "field/field.h"
#include "field/map/map_window.h"
#include "field/party/party_actor.h"
#include "menus/services/service_mode.h"
#include "field/story_names.h"
#include "platform/frame_loop.h"
#include "support/kits/story_harness.h"
#include "chapter_walk.h"

namespace {

class ChapterFourTest : public ChapterWalk {
protected:
    ChapterFourTest() : ChapterWalk(4) {}
    void SetUp() override {
        world_.start(4, 40);
        world_.clear_record();
    }
    void answered(int32_t result, uint16_t n) {
        EXPECT_EQ(result, 1);
        world_.frames(1);
        EXPECT_TRUE(world_.recorded("message " + std::to_string(n)));
        world_.close_message();
        world_.frames(2);
        EXPECT_FALSE(g_player_flags & 0x100);
        EXPECT_EQ(g_scene_step, 0);
    }
    // The streams: 0, 3 and 4.
    ChapterStreams streams_{"OYASUMI", "NAKAMA02", "MIMI01"};
};

TEST_F(ChapterFourTest, TheChapterFromArea40ToTheLoadThatMakesModule5Current) {
    EXPECT_EQ(g_event_module, 4);

    // Scene 1's first part from the first step row.
    EXPECT_EQ(evt_call_step_hook(0x580000, 0x140000), 1);
    EXPECT_TRUE(flag(2));
    EXPECT_TRUE(locked());
    ASSERT_TRUE(reach(1, 2, 32));
    ASSERT_TRUE(cue(1, 1, 3));
    ASSERT_TRUE(cue(2, 1, 4));
    ASSERT_GE(g_module_scratch, 0);
    world_.frames(3);
    EXPECT_EQ(g_scene_substep, 4);  // the spark still runs
    g_effect_objects[g_module_scratch].flags = 0;
    ASSERT_TRUE(reach(1, 5, 2));
    ASSERT_TRUE(reach(1, 6, 32));
    EXPECT_EQ(g_script_scratch[0], 3);
    const int32_t height = g_view_height;
    ASSERT_TRUE(reach(0, 0, 62));
    EXPECT_EQ(g_view_height, height);  // the wobble's cycles cancel out
    EXPECT_EQ(g_script_scratch[0], 4);
    EXPECT_FALSE(locked());

    // Until zone 7, the rows further in answer with messages 2 and 3.
    answered(evt_call_step_hook(0x580000, 0xc0000), 2);
    answered(evt_call_step_hook(0x4d8000, 0x180000), 3);

    // Entry zone 7: scene 1 from sub-step 7, the messages, the trip round area 40 and the inn.
    go_to(40, 7);
    EXPECT_TRUE(flag(3));
    EXPECT_TRUE(locked());
    EXPECT_EQ(g_scene_step, 1);
    ASSERT_TRUE(cue(20, 1, 8));
    ASSERT_TRUE(reach(1, 9, 130));
    EXPECT_EQ(g_scene_wait, 64);
    ASSERT_TRUE(message_shown(13, 66));
    world_.close_message();
    ASSERT_TRUE(reach(1, 12, 3));
    ASSERT_TRUE(message_shown(14, 64));
    world_.close_message();
    ASSERT_TRUE(reach(1, 14, 3));
    EXPECT_EQ(g_camera_distance, 0);
    ASSERT_TRUE(cue(35, 1, 15));
    ASSERT_TRUE(reach(1, 16, 100));
    world_.frames(2);
    EXPECT_EQ(g_scene_substep, 16);
    world_.end_stream();
    ASSERT_TRUE(reach(1, 17, 2));
    ASSERT_TRUE(cue(43, 1, 18));
    ASSERT_TRUE(reach(1, 19, 12));
    EXPECT_TRUE(world_.recorded("area 42 1966080 2359296 3"));
    EXPECT_EQ(g_area_music, 84);
    ASSERT_TRUE(arrived(42));
    EXPECT_TRUE(flag(1));
    ASSERT_TRUE(cue(1, 1, 20));
    EXPECT_TRUE(g_player_flags & 0x80);
    ASSERT_TRUE(reach(1, 21, 12));
    EXPECT_TRUE(flag(4));
    ASSERT_TRUE(arrived(40));
    EXPECT_EQ(g_field_draw_flags, FIELD_DRAW_ALL);  // byte 1 = 0: shown as it is
    struct Leg {
        uint8_t byte0, byte1, next;
        const char* area;
    } legs[] = {{5, 1, 22, "area 40 7077888 458752 0"},
                {2, 2, 23, "area 40 4325376 393216 0"},
                {1, 0, 24, "area 40 11272192 2162688 131"}};
    for (const Leg& l : legs) {
        SCOPED_TRACE(l.area);
        ASSERT_TRUE(cue(l.byte0, 1, l.next));
        EXPECT_EQ(g_script_scratch[1], l.byte1);
        EXPECT_TRUE(world_.recorded(l.area));
        ASSERT_TRUE(arrived(40));
    }
    ASSERT_TRUE(cue(9, 1, 25));
    world_.end_stream();
    ASSERT_TRUE(reach(1, 27, 2));
    world_.frames(3);
    EXPECT_EQ(g_scene_substep, 27);  // parked for an outside writer
    g_scene_substep = 28;
    ASSERT_TRUE(reach(1, 29, 2));
    EXPECT_EQ(g_game_mode, GAME_MODE_SERVICES);
    EXPECT_EQ(g_service_object, SERVICE_OBJECT_EVENT);
    EXPECT_EQ(g_service_kind_default, SERVICE_KIND_INN);
    world_.frames(3);
    EXPECT_EQ(g_scene_substep, 29);
    g_game_mode = GAME_MODE_FIELD;
    ASSERT_TRUE(reach(0, 0, 3));
    EXPECT_FALSE(locked());
    answered(evt_call_step_hook(0x200000, 0x248000), 38);

    // Area 48 by zone 3: the action cells start scene 2.
    go_to(48, 3);
    EXPECT_TRUE(flag(6));
    EXPECT_EQ(g_area_transition, 5);
    stand_at(132, 6);
    leader().facing = 5;
    EXPECT_EQ(evt_module04_action(133, 6), -1);
    EXPECT_EQ(evt_call_action_hook(132, 6), 1);
    EXPECT_TRUE(locked());
    ASSERT_TRUE(reach(2, 1, 12));
    ASSERT_TRUE(cue(12, 2, 2));
    ASSERT_TRUE(cue(15, 2, 3));
    EXPECT_EQ(g_area_effect_step, 1);
    ASSERT_TRUE(reach(2, 5, 100));
    ASSERT_TRUE(reach(2, 6, 6));
    ASSERT_TRUE(cue(17, 2, 30, 3));
    ASSERT_TRUE(reach(2, 9, 10));
    EXPECT_EQ(g_view_yaw, 116);
    ASSERT_TRUE(reach(2, 14, 120));
    EXPECT_EQ(g_camera_distance, 0);
    ASSERT_TRUE(world_.run_until([] {
        for (const EffectObject& e : g_effect_objects)
            if (e.flags) return false;
        return true;
    }, 60));
    world_.fill_effect_pool();
    signal(34);
    world_.frames(3);
    EXPECT_EQ(g_scene_substep, 14);  // the glare waits for a slot
    world_.empty_effect_pool();
    ASSERT_TRUE(reach(2, 15, 2));
    ASSERT_TRUE(cue(35, 2, 16));
    ASSERT_TRUE(reach(2, 17, 165));
    EXPECT_TRUE(flag(7));
    EXPECT_EQ(g_camera_distance, 1024);  // capped
    ASSERT_TRUE(arrived(65));
    ASSERT_TRUE(cue(2, 2, 18));
    ASSERT_TRUE(reach(2, 20, 40));
    ASSERT_TRUE(cue(3, 2, 21));
    ASSERT_TRUE(reach(2, 22, 32));
    EXPECT_TRUE(world_.recorded("area 54 917504 1048576 128"));
    ASSERT_TRUE(arrived(54));
    ASSERT_TRUE(cue(17, 0, 0));
    EXPECT_TRUE(flag(12));
    EXPECT_FALSE(locked());
    EXPECT_EQ(g_event_module, 4);
    go_to(54);
    EXPECT_EQ(g_event_module, 5);
}

// Area 40's step rows: the tiles of each row, and facings 4 to 6 that never fire the first two.
TEST_F(ChapterFourTest, TheStepRowsOverTilesAndFacings) {
    struct Case {
        std::vector<uint8_t> flags;
        int32_t x, z;
        uint8_t facing;
        int32_t result;
        uint8_t substep;  // of scene 1 once taken
    } cases[] = {
        {{}, 0x570000, 0x130000, 0, 1, 1},         {{}, 0x5a8000, 0x150000, 3, 1, 1},
        {{}, 0x560000, 0x140000, 0, 0, 0},         {{}, 0x580000, 0x160000, 7, 0, 0},
        {{}, 0x580000, 0x140000, 4, 0, 0},         {{}, 0x580000, 0x140000, 5, 0, 0},
        {{}, 0x580000, 0x140000, 6, 0, 0},         {{2}, 0x580000, 0x140000, 0, 0, 0},
        {{2}, 0x570000, 0xb0000, 1, 1, 0},         {{2}, 0x5a0000, 0x108000, 7, 1, 0},
        {{2}, 0x580000, 0xc0000, 4, 0, 0},         {{2}, 0x580000, 0xc0000, 5, 0, 0},
        {{2}, 0x580000, 0xc0000, 6, 0, 0},         {{2}, 0x4d8000, 0x180000, 5, 1, 0},
        {{2}, 0x4d0000, 0x180000, 0, 0, 0},        {{2, 3}, 0x580000, 0xc0000, 0, 0, 0},
        {{2, 3}, 0x1f0000, 0x248000, 6, 1, 0},     {{2, 3}, 0x1f0000, 0x240000, 0, 0, 0},
        {{2, 3, 7}, 0x1f0000, 0x248000, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.x << " " << c.z << " facing " << int(c.facing));
        clear_flags();
        for (uint8_t f : c.flags) set(f);
        evt_end_scene();
        g_mode_request = REQUEST_NONE;
        leader().facing = c.facing;
        EXPECT_EQ(evt_module04_step_hook(c.x, c.z), c.result);
        EXPECT_EQ(g_scene_step, c.result ? 1 : 0);
        EXPECT_EQ(g_scene_substep, c.substep);
    }
    g_mode_request = REQUEST_NONE;
}

// The view shakes after the sub-step's own work, on sub-steps 2 to 12 as they stand then, and
// on 21 while its wait is above 18.
TEST_F(ChapterFourTest, Scene2ShakesOnlyOnItsSubsteps) {
    go_to(48);
    struct Case {
        uint8_t substep;
        uint16_t wait;
        bool shakes;
    } cases[] = {
        {0, 500, false}, {1, 500, false}, {2, 500, true},   {3, 500, true},  {5, 500, true},  {6, 500, true},
        {8, 500, true},  {9, 500, true},  {10, 500, true},  {11, 500, true}, {12, 500, true}, {13, 500, false},
        {14, 500, false}, {15, 500, false}, {16, 500, false}, {17, 500, false}, {18, 500, false},
        {19, 500, false}, {20, 500, false}, {21, 20, true},  {21, 19, false}, {22, 500, false}, {25, 500, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.substep) << " wait " << c.wait);
        evt_start_scene(2, c.substep);
        g_scene_wait = c.wait;
        signal(200);
        g_view_height = 0;
        g_frame_counter = 2;  // shake entry 1 whether or not the frame counts first
        world_.frames(1);
        EXPECT_EQ(g_view_height, c.shakes ? 4 : 0);
    }
    evt_end_scene();
}

// Sub-step 8 counts the wait up to 128 from whatever sub-step 7 left; one already past it goes
// on at once.
TEST_F(ChapterFourTest, Scene1CountsUpTo128FromTheWaitItFinds) {
    struct Case {
        uint16_t wait;
        int frames;
        uint16_t then;
    } cases[] = {{0, 129, 64}, {100, 29, 64}, {200, 1, 100}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.wait);
        evt_start_scene(1, 8);
        g_scene_wait = c.wait;
        int n = 0;
        while (g_scene_substep == 8 && n < 70000) {
            world_.frames(1);
            ++n;
        }
        EXPECT_EQ(n, c.frames);
        EXPECT_EQ(g_scene_wait, c.then);
    }
    evt_end_scene();
}

}  // namespace
