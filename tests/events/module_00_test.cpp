// Story module 0, the prologue, on the story harness: the new game's start, the first battle, the
// zone battles, the way through areas 2, 31, 1 and 25, and the load of area 9 that makes module 1
// current. The scripts' signals are written by the test, the battles are stand-ins whose hooks
// write what the formations' hooks write.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "core/data/flags.h"
#include "core/flow/area_change.h"
#include "core/data/mode_state.h"
#include "core/media/palettes.h"
#include "core/party/characters.h"
#include "effects/effects.h"
#include "events/event_core.h"
#include "events/scene_toolkit.h"
#include "field/actors/field_actor.h"
#include "field/actors/view.h"
#include "field/actors/view_actor.h"
#include "field/field.h"
#include "field/map/map_window.h"
#include "field/party/party_actor.h"
#include "field/party/party_roster.h"
#include "field/story_names.h"
#include "platform/frame_loop.h"
#include "platform/input.h"
#include "support/kits/field_kit.h"
#include "support/kits/pad_kit.h"
#include "support/kits/story_harness.h"
#include "opening_steps.h"

namespace {

bool flag(uint8_t n) { return sys_test_flag(g_module_flag_blocks[0], n); }

class PrologueTest : public ::testing::Test {
protected:
    void SetUp() override {
        FieldMapBuilder map(64, 96);
        map.ground_everywhere(0x00F80023);
        world_.use_map(map);
        world_.start(0, 24, 1);
    }
    bool reach(int8_t step, uint8_t substep, int limit = 800) {
        return world_.run_until([=] { return g_scene_step == step && g_scene_substep == substep; }, limit);
    }
    // An area change made by the test, as an exit would; the load sets zone `zone`.
    void go_to(uint16_t area, uint8_t zone) {
        world_.next_zone(zone);
        sys_request_area_change(area, 0x100000, 0x100000, 0);
        ASSERT_TRUE(world_.run_until(
            [=] { return g_area_number == area && g_game_mode == GAME_MODE_FIELD && g_mode_request == REQUEST_NONE; }, 40));
    }
    // The first battle, from the start to its request.
    void to_the_first_battle() {
        ASSERT_TRUE(reach(5, 3));
        world_.script_writes(0, 12);
        ASSERT_TRUE(reach(5, 5, 70));
        EXPECT_EQ(g_script_scratch[0], 13);
        world_.script_writes(0, 17);
        ASSERT_TRUE(reach(5, 10, 400));
        world_.next_zone(1);
        ASSERT_TRUE(reach(5, 11, 100));
        EXPECT_TRUE(world_.recorded("area 24 6488064 1114112 3"));
        EXPECT_TRUE(flag(4));
        ASSERT_TRUE(reach(5, 12, 100));
        world_.script_writes(0, 4);
        world_.frames(1);
        world_.script_writes(0, 5);
        ASSERT_TRUE(reach(5, 15, 40));
        world_.script_writes(0, 7);
        ASSERT_TRUE(reach(5, 16, 2));
        EXPECT_TRUE(world_.recorded("battle 1"));
        EXPECT_TRUE(flag(5));
    }
    StoryHarness world_;
};

TEST_F(PrologueTest, ANewGameStartsWithCharacter10InArea24AndScene5SetsTheOpeningsFlags) {
    EXPECT_EQ(g_party_members[0], 10);
    EXPECT_EQ(g_party_count, 1);
    EXPECT_EQ(g_party_file & 0x7F, 11);
    EXPECT_EQ(g_game_state.entry_area, 24);
    EXPECT_EQ(g_game_state.entry_x, 0x630000);
    EXPECT_EQ(g_game_state.entry_z, 0xC0000);
    EXPECT_EQ(g_game_state.entry_facing, 3);
    EXPECT_EQ(g_gene_history[0].genes[0], 0xFF);
    EXPECT_EQ(g_gene_registry[11].genes[2], 0xFF);
    EXPECT_EQ(g_area_number, 24);
    // Zone 1's first visit: the camera and the scripts.
    EXPECT_TRUE(flag(3));
    EXPECT_EQ(g_view_yaw, 848);
    EXPECT_EQ(g_camera_distance, 1152);
    world_.frames(1);
    for (uint8_t f = 0; f <= 3; ++f) EXPECT_TRUE(flag(f)) << int(f);
    EXPECT_EQ(g_scene_step, 5);
}

TEST_F(PrologueTest, TheFirstBattleWonGoesOnWithCastScript6) {
    to_the_first_battle();
    world_.frames(5);
    EXPECT_EQ(g_scene_substep, 16);  // parked until the battle's end
    world_.win_battle(17);
    world_.frames(1);
    EXPECT_EQ(g_scene_step, 0);
    EXPECT_EQ(g_script_scratch[0], 8);
    EXPECT_TRUE(world_.recorded("cast 6"));
    EXPECT_FALSE(g_event_scene_flags & SCENE_FLAG_PLAYER_LOCKED);
}

TEST_F(PrologueTest, TheFirstBattleLostLeadsToArea31WithMusic4) {
    to_the_first_battle();
    world_.win_battle(50);  // the lost battle's hook
    g_scene_step = 6;
    world_.frames(1);
    EXPECT_TRUE(world_.recorded("area 31 262144 2359296 1"));
    EXPECT_EQ(g_area_music, 4);
    EXPECT_EQ(g_scene_step, 0);
}

TEST_F(PrologueTest, TheZoneBattlesOfArea24) {
    // Zone 0: the cast of scene 8, then the step at x 20 starts formation 4's scene.
    go_to(24, 0);
    world_.frames(1);
    EXPECT_TRUE(flag(6));
    EXPECT_TRUE(world_.recorded("cast 2"));
    EXPECT_EQ(evt_call_step_hook(19 << 16, 12 << 16), 0);
    EXPECT_EQ(evt_call_step_hook(20 << 16, 12 << 16), 1);
    world_.frames(2);
    EXPECT_TRUE(flag(7));
    EXPECT_TRUE(world_.recorded("cast 3"));
    world_.script_writes(0, 11);
    ASSERT_TRUE(reach(6, 12, 3));
    EXPECT_TRUE(world_.recorded("battle 4"));
    world_.win_battle(13);
    world_.frames(1);
    EXPECT_EQ(g_scene_step, 0);
    EXPECT_EQ(evt_call_step_hook(20 << 16, 12 << 16), 0);  // once only

    struct Zone {
        uint8_t zone, flag, cast, signal, formation, park;
    } zones[] = {{2, 8, 4, 5, 5, 22}, {4, 9, 5, 4, 6, 32}};
    for (const Zone& z : zones) {
        SCOPED_TRACE(int(z.zone));
        go_to(24, z.zone);
        world_.frames(2);
        EXPECT_TRUE(flag(z.flag));
        EXPECT_TRUE(world_.recorded("cast " + std::to_string(z.cast)));
        world_.script_writes(0, z.signal);
        ASSERT_TRUE(reach(6, z.park, 3));
        EXPECT_TRUE(world_.recorded("battle " + std::to_string(z.formation)));
        world_.win_battle(static_cast<uint8_t>(z.park + 1));
        world_.frames(1);
        EXPECT_EQ(g_scene_step, 0);
        EXPECT_FALSE(g_event_scene_flags & SCENE_FLAG_PLAYER_LOCKED);
        // The battle does not come back.
        go_to(24, z.zone);
        EXPECT_EQ(g_scene_step, 0);
    }
}

TEST_F(PrologueTest, Scene6WithAnEntryZoneOutsideItsMapEnds) {
    g_area_entry_zone = 5;
    evt_start_scene(6);
    world_.frames(1);
    EXPECT_EQ(g_scene_step, 0);
    EXPECT_EQ(g_scene_substep, 0);
}

// From area 2's step on through areas 31, 1 and 25 to the load of area 9, which makes module 1
// current.
TEST_F(PrologueTest, TheWayThroughAreas2And31And1And25EndsTheChapter) {
    go_to(24, 0);  // scene 8: flag 6
    go_to(2, 0);
    EXPECT_TRUE(flag(10));
    EXPECT_EQ(g_view_target_x, 0x260000);
    EXPECT_EQ(evt_call_step_hook(43 << 16, 20 << 16), 0);  // the step goes on
    ASSERT_TRUE(reach(7, 1, 2));
    world_.script_writes(0, 13);
    ASSERT_TRUE(reach(7, 2, 2));
    EXPECT_TRUE(world_.recorded("battle 7"));
    world_.win_battle(3);
    ASSERT_TRUE(world_.run_until([this] { return world_.message_open(); }, 3));
    EXPECT_TRUE(world_.recorded("message 14"));
    world_.close_message();
    ASSERT_TRUE(reach(7, 7, 200));
    EXPECT_EQ(g_script_scratch[0], 31);
    world_.script_writes(0, 36);
    world_.frames(1);
    world_.script_writes(0, 37);
    world_.next_zone(1);
    ASSERT_TRUE(world_.run_until([] { return g_area_number == 31; }, 30));

    // Area 31 after its first visit: scene 9 to area 1.
    EXPECT_EQ(g_scene_step, 9);
    world_.script_writes(2, 0x71);
    ASSERT_TRUE(world_.run_until([] { return g_area_number == 1; }, 100));
    EXPECT_TRUE(world_.recorded("effect kind 16 slot 0"));
    const EffectObject& strip = g_effect_objects[0];
    EXPECT_EQ(strip.velocity_x, 3);
    EXPECT_EQ(strip.velocity_z, 1);
    EXPECT_EQ(strip.carrier, 2);
    EXPECT_EQ(strip.carrier_offset, 2);
    EXPECT_EQ(g_scene_step, 10);
    ASSERT_TRUE(reach(10, 1, 300));
    world_.script_writes(2, 3);
    ASSERT_TRUE(world_.run_until([] { return g_scene_substep == 2 && g_game_mode == GAME_MODE_FIELD; }, 100));
    EXPECT_EQ(g_extra_actors[3].head.mode, 7);
    ASSERT_TRUE(reach(10, 3, 300));
    EXPECT_EQ(g_script_scratch[2], 4);
    world_.script_writes(2, 9);
    ASSERT_TRUE(world_.run_until([] { return g_area_number == 25; }, 30));

    // Area 25: the sea passage; its sequence ends by itself after 900 frames.
    EXPECT_EQ(g_scene_step, 11);
    EXPECT_EQ(g_field_draw_flags, 0);
    ASSERT_TRUE(reach(11, 4, 120));
    EXPECT_EQ(g_script_scratch[2], 17);
    ASSERT_TRUE(reach(11, 5, 901));
    ASSERT_TRUE(reach(11, 6, 901));
    world_.script_writes(2, 21);
    ASSERT_TRUE(reach(11, 7, 2));
    world_.script_writes(2, 23);
    world_.next_zone(0);
    ASSERT_TRUE(world_.run_until([] { return g_area_number == 9; }, 200));
    EXPECT_EQ(g_event_module, 1);
    EXPECT_TRUE(world_.recorded("area 9 5701632 262144 7"));
}

// Scene 11's button sequence: a direction newly pressed counts, a pause of more than 20 frames
// starts the count again, more than 30 presses end it; otherwise it ends at 900 frames.
TEST_F(PrologueTest, TheSeaPassagesButtonSequence) {
    struct Case {
        const char* what;
        std::vector<int> press_frames;
        int ends_at;  // the frame of sub-step 5 in which the sequence ends
    } cases[] = {
        {"31 presses 20 frames apart", {}, 600},
        {"a 21-frame pause in the middle", {}, 0},
        {"no press", {}, 899},
    };
    for (int f = 0; f < 31; ++f) cases[0].press_frames.push_back(f * 20);
    // Six presses, 21 frames without one, then 31 more: the six do not count.
    for (int f = 0; f < 6; ++f) cases[1].press_frames.push_back(f * 20);
    for (int f = 0; f < 31; ++f) cases[1].press_frames.push_back(5 * 20 + 22 + f * 20);
    cases[1].ends_at = cases[1].press_frames.back();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        evt_start_scene(11, 5);
        g_scene_wait = 900;
        g_script_scratch[0] = g_script_scratch[1] = 0;
        g_script_scratch[2] = 18;
        int ended = -1;
        for (int f = 0; f < 1000 && ended < 0; ++f) {
            const bool press = std::find(c.press_frames.begin(), c.press_frames.end(), f) != c.press_frames.end();
            kit_hold_pad(press ? PAD_RIGHT : 0);
            world_.frames(1);
            if (g_scene_substep == 6) ended = f;
        }
        EXPECT_EQ(ended, c.ends_at);
        EXPECT_EQ(g_script_scratch[2], 19);
        evt_end_scene();
    }
    kit_hold_pad(0);
}

TEST_F(PrologueTest, ThePressesSteerAndTurnTheBoat) {
    AreaModelPoint points[4] = {};
    AreaRecord area = *g_area_records[24];
    area.model_points = points;
    area.model_point_count = 4;
    const AreaRecord* before = g_area_records[24];
    g_area_records[24] = &area;
    g_field_actors[0].head.flags = OBJ_ACTIVE;
    evt_start_scene(11, 5);
    g_scene_wait = 900;
    kit_hold_pad(PAD_DOWN | PAD_LEFT);  // 12: facing 5
    world_.frames(1);
    EXPECT_EQ(points[3].x, -2);
    EXPECT_EQ(points[3].z, 2);
    EXPECT_EQ(g_extra_actors[2].head.angle_x, -64);
    EXPECT_EQ(g_extra_actors[2].head.angle_z, 64);
    EXPECT_EQ(g_field_actors[0].head.facing & 7, 5);
    kit_hold_pad(PAD_DOWN | PAD_LEFT);  // held: nothing new
    world_.frames(1);
    EXPECT_EQ(g_extra_actors[2].head.angle_x, 0);
    EXPECT_EQ(g_script_scratch[1], 1);
    kit_hold_pad(0);
    evt_end_scene();
    g_area_records[24] = before;
}

// The opening as a new game never plays it: from flags 0 to 3 clear, area 4, 31 and 2.
TEST_F(PrologueTest, TheOpeningScenesPlayWhenItsFlagsAreClear) {
    g_module_flag_blocks[0][0] &= 0xF0;
    evt_end_scene();
    go_to(4, 0);
    EXPECT_EQ(g_scene_step, 2);
    EXPECT_TRUE(flag(0));
    ASSERT_TRUE(world_.run_until([this] { return world_.message_open(); }, 100));
    EXPECT_TRUE(world_.recorded("message 16"));
    world_.close_message();
    ASSERT_TRUE(reach(2, 2, 5));
    world_.script_writes(3, 0x54);
    ASSERT_TRUE(world_.run_until([this] { return world_.message_open(); }, 100));
    EXPECT_TRUE(world_.recorded("message 17"));
    world_.next_zone(2);
    world_.close_message();
    ASSERT_TRUE(reach(2, 6, 60));
    world_.script_writes(2, 0x23);
    ASSERT_TRUE(reach(2, 7, 3));
    world_.script_writes(3, 0x60);
    world_.next_zone(0);
    ASSERT_TRUE(world_.run_until([] { return g_area_number == 31; }, 60));
    EXPECT_EQ(g_scene_step, 3);
    EXPECT_TRUE(flag(1));

    // The passage loops at the view position's z word 17408 until the scripts say 0x35.
    world_.script_writes(2, 0x30);
    ASSERT_TRUE(reach(3, 1, 3));
    const int32_t origin_z = g_window_origin_z, target_z = g_view_target_z;
    const int32_t actor_z = g_view_actor.head.z, extra_z = g_extra_actors[0].head.z;
    g_view_position_z = 17408;
    world_.frames(1);
    EXPECT_EQ(g_window_origin_z, origin_z - 30);
    EXPECT_EQ(g_view_target_z, target_z - 0x1E0000);
    EXPECT_EQ(g_view_actor.head.z, actor_z - 0x1E0000);
    EXPECT_EQ(g_extra_actors[0].head.z, extra_z - 0x1E0000);
    EXPECT_EQ(g_view_position_z, 25088);
    world_.script_writes(2, 0x35);
    ASSERT_TRUE(reach(3, 3, 3));
    EXPECT_EQ(g_script_scratch[2], 0x37);
    world_.script_writes(2, 0x38);
    ASSERT_TRUE(world_.run_until([] { return g_area_number == 2; }, 60));
    EXPECT_EQ(g_scene_step, 4);

    // Area 2: the camera draws back from 5 to 1663 over the ramp.
    play_area2_messages(world_);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(reach(4, 4, 5));
    world_.frames(1);
    EXPECT_EQ(g_camera_distance, 5);
    int16_t previous = g_camera_distance;
    while (g_scene_substep == 4) {
        world_.frames(1);
        EXPECT_GE(g_camera_distance, previous);
        previous = g_camera_distance;
    }
    EXPECT_EQ(g_camera_distance, 1663);
}

}  // namespace
