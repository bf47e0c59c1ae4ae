// Story module 9 on the story harness: the walk from the first load after the advance to the
// load that makes module 10 current, the presets by model set, the step rows' ranges, the 14
// zones, scene 3's ramp counted from a pan's slot, scene 8's member lines and the shared talk
// handlers of module 10.
#include <gtest/gtest.h>

#include <cstring>
#include <utility>
#include <string>
#include <vector>

#include "core/data/flags.h"
#include "core/data/game_state.h"
#include "core/data/area_state.h"
#include "core/data/mode_state.h"
#include "effects/effects.h"
#include "effects/scene_effects.h"
#include "events/event_core.h"
#include "events/modules/modules.h"
#include "events/modules/scene_scratch.h"
#include "events/scene_toolkit.h"
#include "field/actors/field_actor.h"
#include "field/actors/view.h"
#include "field/actors/view_actor.h"
#include "field/field.h"
#include "field/map/map_window.h"
#include "field/party/party_actor.h"
#include "field/party/party_roster.h"
#include "field/story_names.h"
#include "chapter_screens.h"

namespace {

constexpr uint8_t k_module6 = 6, k_module6_flag = 62;

class ChapterNineTest : public ChapterScreensWalk {
protected:
    ChapterNineTest() : ChapterScreensWalk(9) {}
    void SetUp() override {
        g_party_count = 3;
        g_party_members[0] = 7;
        g_party_members[1] = 5;
        g_party_members[2] = 4;
        world_.start(9, 69);
    }
    static bool module6_flag() { return sys_test_flag(g_module_flag_blocks[k_module6], k_module6_flag); }
    static bool global(uint8_t n) { return sys_test_flag(g_global_flags, n); }
    static void leading(uint8_t id, uint8_t facing) {
        g_party_members[0] = id;
        leader().facing = facing;
    }
    // Action zone use on (tile x, tile z) facing `facing`.
    static int32_t use_zone(int tile_x, int tile_z, uint8_t facing) {
        stand_at(tile_x, tile_z);
        leader().facing = facing;
        return evt_call_action_hook(tile_x, tile_z);
    }
    // The message of a scene that only answers closes, and the player is free.
    void answered(uint16_t n) {
        ASSERT_TRUE(message_shown(n));
        close();
        ASSERT_TRUE(reach(0, 0, 2));
        EXPECT_FALSE(locked());
    }
    void dark_part(int x, int z, uint8_t handler, uint8_t talk_flag, uint8_t first, uint8_t effect_step,
                   uint8_t done_flag, uint8_t last_cue);
    // The walk's middle: scene 6's four parts, scenes 7 to 9 and scene 14.
    void walk_from_scene_6_to_scene_14();
    // The second half of the walk: scene 15's long path, scene 16 and the chapter's end.
    void walk_from_scene_15_to_the_end();
    ChapterStreams streams_{"OYASUMI", "ITEM01", "NAKAMA02"};
};

// Zone (x, z) answers with message 13 until talk handler `handler` has set `talk_flag`; then
// scene 6's part from sub-step `first`: a cue, the dark visit to area 118 with its pan, the
// area's effect step and the part's flag, and back to area 117 for the closing cue.
void ChapterNineTest::dark_part(int x, int z, uint8_t handler, uint8_t talk_flag, uint8_t first,
                                uint8_t effect_step, uint8_t done_flag, uint8_t last_cue) {
    EXPECT_EQ(use_zone(x, z, 7), 1);
    answered(13);
    talk(handler);
    EXPECT_TRUE(flag(talk_flag));
    EXPECT_FALSE(locked());
    EXPECT_EQ(use_zone(x, z, 7), 1);
    ASSERT_TRUE(reach(6, first + 1, 2));
    ASSERT_TRUE(cue(1, 6, first + 2));
    ASSERT_TRUE(lands(118));
    ASSERT_TRUE(reach(6, first + 4, 3));
    ASSERT_TRUE(reach(6, first + 6, 50));
    EXPECT_EQ(g_area_effect_step, effect_step);
    EXPECT_TRUE(flag(done_flag));
    ASSERT_TRUE(cue(2, 6, first + 7));
    ASSERT_TRUE(lands(117));
    ASSERT_TRUE(cue(last_cue, 0, 0));
}

void ChapterNineTest::walk_from_scene_6_to_scene_14() {
    // Areas 117 and 118 with character 5 leading: scene 6's four parts and the area's effect step.
    go_to(117);
    g_party_members[0] = 5;
    EXPECT_EQ(use_zone(85, 46, 7), 1);
    ASSERT_TRUE(reach(6, 21, 2));
    ASSERT_TRUE(cue(1, 6, 22));
    ASSERT_TRUE(lands(117));
    ASSERT_TRUE(cue(2, 6, 23));
    ASSERT_TRUE(lands(117));
    ASSERT_TRUE(cue(15, 6, 25, 3));
    EXPECT_EQ(g_area_effect_step, 1);
    EXPECT_TRUE(flag(12));
    ASSERT_TRUE(cue(1, 6, 26));
    ASSERT_TRUE(lands(117));
    ASSERT_TRUE(cue(4, 0, 0));

    // Zones 1 and 2: message 13 until their talk, then a part through area 118.
    dark_part(85, 43, 7, 14, 30, 2, 13, 9);
    dark_part(82, 48, 9, 16, 40, 3, 15, 8);

    EXPECT_EQ(use_zone(82, 41, 7), 1);
    answered(13);
    talk(11);
    ASSERT_TRUE(reach(8, 16, 2));
    ASSERT_TRUE(cue(1, 0, 0));
    EXPECT_TRUE(flag(18));
    EXPECT_EQ(use_zone(82, 41, 7), 1);
    ASSERT_TRUE(message_shown(43));
    signal(20);
    close();
    ASSERT_TRUE(reach(6, 54, 3));
    ASSERT_TRUE(lands(118));
    ASSERT_TRUE(reach(6, 57, 40));
    EXPECT_EQ(g_area_effect_step, 4);
    EXPECT_TRUE(flag(17) && flag(29));
    ASSERT_TRUE(cue(2, 6, 58));
    ASSERT_TRUE(lands(117));
    ASSERT_TRUE(cue(7, 0, 0));

    // Area 118, zone 4: scene 7.
    g_party_actors[2].walk.action = 0;
    go_to(118, 4);
    ASSERT_TRUE(reach(0, 0, 4));
    EXPECT_TRUE(flag(19));
    EXPECT_FALSE(locked());

    // Area 119: zone 11's first touch, the step lines, then scene 8 and battle 53.
    go_to(119);
    world_.watch_sound(515);
    world_.clear_record();
    EXPECT_EQ(use_zone(72, 76, 7), 1);
    EXPECT_TRUE(flag(61));
    EXPECT_FALSE(locked());
    world_.frames(1);
    EXPECT_TRUE(world_.recorded("sound 515"));
    EXPECT_EQ(evt_call_step_hook(0x420000, 0x3c0000), 1);
    EXPECT_TRUE(flag(21));
    ASSERT_TRUE(reach(8, 21, 2));
    EXPECT_EQ(g_area_effect_step, 3);
    ASSERT_TRUE(cue(1, 0, 0));
    EXPECT_EQ(evt_call_step_hook(0x420000, 0x410000), 1);
    answered(44);
    go_to(119, 2);
    EXPECT_TRUE(flag(22));
    ASSERT_TRUE(lands(119));
    ASSERT_TRUE(reach(8, 33, 40));
    g_party_members[0] = 7;
    ASSERT_TRUE(cue(3, 8, 34));
    EXPECT_EQ(g_script_scratch[0], 4);
    EXPECT_LT(g_party_actors[0].head.parameter, EFFECT_OBJECT_COUNT);
    ASSERT_TRUE(cue(6, 8, 35));
    ASSERT_TRUE(message_shown(45));
    close();
    ASSERT_TRUE(cue(7, 8, 36));
    EXPECT_EQ(g_area_effect_step, 0);
    ASSERT_TRUE(cue(10, 8, 37));
    EXPECT_TRUE(world_.recorded("battle 53"));
    world_.frames(3);
    EXPECT_EQ(g_scene_substep, 37);
    world_.win_battle(38);
    ASSERT_TRUE(reach(8, 40, 200));
    ASSERT_TRUE(cue(1, 0, 0));
    EXPECT_TRUE(flag(23));

    // Scene 9 and battle 54, then zone 12's part.
    EXPECT_EQ(evt_call_step_hook(0xa0000, 0x20000), 1);
    ASSERT_TRUE(reach(9, 1, 2));
    ASSERT_TRUE(cue(2, 9, 2));
    ASSERT_TRUE(cue(37, 9, 3));
    ASSERT_TRUE(cue(40, 9, 4));
    EXPECT_TRUE(world_.recorded("battle 54"));
    world_.win_battle(4);
    signal(50);
    ASSERT_TRUE(reach(9, 6, 60));
    EXPECT_TRUE(flag(30));
    ASSERT_TRUE(lands(119));
    ASSERT_TRUE(cue(1, 9, 7));
    ASSERT_TRUE(reach(9, 8, 60));
    ASSERT_TRUE(cue(14, 0, 0));
    EXPECT_FALSE(locked());
    EXPECT_EQ(use_zone(13, 12, 5), 1);
    ASSERT_TRUE(message_shown(75));
    signal(10);
    close();
    ASSERT_TRUE(reach(9, 22, 2));
    ASSERT_TRUE(cue(25, 0, 0));
    EXPECT_TRUE(flag(44));
    EXPECT_EQ(evt_module09_action(13, 12), -1);

    // Area 49's line after battle 54: scene 14 by areas 53 and 65.
    go_to(49);
    g_player_flags = 0;
    EXPECT_EQ(evt_call_step_hook(0x4e0000, 0x220000), 1);
    EXPECT_EQ(g_player_flags & 0xe, 0xe);
    ASSERT_TRUE(lands(53));
    ASSERT_TRUE(cue(15, 14, 2));
    world_.end_stream();
    ASSERT_TRUE(world_.finish_fade());
    ASSERT_TRUE(lands(65, 4));
    ASSERT_TRUE(reach(0, 0, 3));
    EXPECT_TRUE(flag(46));
    EXPECT_EQ(g_player_flags & 0xe, 0);

}

void ChapterNineTest::walk_from_scene_15_to_the_end() {
    // Scene 15 over areas 37, 39, 41, 100, 59, 53 and 45, with s2 and module 6's flag 62.
    go_to(37);
    EXPECT_TRUE(flag(47));
    EXPECT_TRUE(module6_flag());
    ASSERT_TRUE(reach(15, 11, 2));
    ASSERT_TRUE(lands(37));
    ASSERT_TRUE(cue(25, 0, 0, 3));
    EXPECT_EQ(evt_call_step_hook(0x238000, 0x418000), 1);
    answered(215);
    talk(13);
    ASSERT_TRUE(reach(15, 1, 2));
    ASSERT_TRUE(cue(5, 0, 0));
    EXPECT_TRUE(flag(45));
    talk(14);
    ASSERT_TRUE(reach(15, 21, 2));
    EXPECT_FALSE(module6_flag());
    ASSERT_TRUE(cue(4, 15, 22));
    ASSERT_TRUE(lands(39));
    ASSERT_TRUE(cue(15, 0, 0));
    EXPECT_TRUE(flag(48));
    EXPECT_EQ(evt_call_step_hook(0x318000, 0x298000), 1);
    answered(90);
    talk(15);
    ASSERT_TRUE(reach(15, 41, 2));
    ASSERT_TRUE(cue(7, 0, 0));
    EXPECT_TRUE(flag(49));
    go_to(41);
    EXPECT_TRUE(flag(50));
    ASSERT_TRUE(reach(15, 61, 2));
    ASSERT_TRUE(lands(41));
    ASSERT_TRUE(cue(30, 0, 0, 3));
    EXPECT_TRUE(flag(54));

    sys_set_flag(g_global_flags, 69);
    g_party_actors[1].walk.action = 0;
    go_to(39, 0);
    ASSERT_TRUE(message_shown(135));
    EXPECT_FALSE(global(69));
    EXPECT_TRUE(module6_flag());
    close();
    ASSERT_TRUE(message_shown(136, 80));
    close();
    ASSERT_TRUE(reach(15, 76, 3));
    EXPECT_TRUE(flag(52));
    ASSERT_TRUE(lands(39));
    ASSERT_TRUE(cue(4, 15, 78, 3));
    world_.end_stream();
    ASSERT_TRUE(cue(5, 15, 80, 25));
    EXPECT_EQ(g_camera_distance, 640);
    ASSERT_TRUE(cue(7, 15, 81, 45));
    ASSERT_TRUE(cue(30, 15, 82, 15));
    EXPECT_EQ(g_camera_distance, 1280);
    ASSERT_TRUE(cue(31, 15, 90, 15));
    EXPECT_EQ(g_camera_distance, 0);
    ASSERT_TRUE(cue(78, 15, 92, 80));
    EXPECT_TRUE(flag(55));
    ASSERT_TRUE(lands(41));
    ASSERT_TRUE(cue(1, 15, 93));
    ASSERT_TRUE(reach(15, 94, 80));
    ASSERT_TRUE(cue(5, 0, 0));
    EXPECT_EQ(g_script_scratch[2], 1);
    EXPECT_TRUE(flag(56));
    EXPECT_TRUE(module6_flag());
    EXPECT_EQ(evt_call_step_hook(0x400000, 0x270000), 1);
    answered(148);

    go_to(41, 0);
    ASSERT_TRUE(message_shown(156));
    close();
    ASSERT_TRUE(reach(15, 113, 3));
    EXPECT_EQ(g_script_scratch[2], 0);
    ASSERT_TRUE(lands(41));
    ASSERT_TRUE(reach(15, 114, 2));
    ASSERT_TRUE(cue(8, 0, 0));
    EXPECT_EQ(g_script_scratch[2], 2);

    go_to(100, 2);
    ASSERT_TRUE(reach(15, 122, 3));
    EXPECT_EQ(g_script_scratch[2], 0);
    ASSERT_TRUE(cue(15, 15, 123));
    ASSERT_TRUE(lands(100));
    ASSERT_TRUE(cue(10, 15, 125, 3));
    EXPECT_TRUE(flag(57));
    ASSERT_TRUE(lands(100));
    ASSERT_TRUE(cue(20, 15, 126));
    ASSERT_TRUE(lands(100));
    ASSERT_TRUE(cue(5, 15, 127));
    EXPECT_TRUE(global(64));
    ASSERT_TRUE(lands(59));
    ASSERT_TRUE(cue(6, 0, 0));
    EXPECT_TRUE(flag(58));

    EXPECT_EQ(evt_call_step_hook(0x470000, 0x90000), 1);
    ASSERT_TRUE(reach(15, 131, 2));
    ASSERT_TRUE(lands(59));
    ASSERT_TRUE(cue(7, 0, 0));
    EXPECT_TRUE(flag(34));
    EXPECT_EQ(evt_call_step_hook(0x290000, 0x110000), 1);
    ASSERT_TRUE(reach(15, 141, 2));
    ASSERT_TRUE(lands(53));
    ASSERT_TRUE(cue(1, 15, 142));
    ASSERT_TRUE(reach(15, 143, 80));
    ASSERT_TRUE(cue(7, 15, 144));
    ASSERT_TRUE(reach(15, 146, 80));
    world_.end_stream();
    ASSERT_TRUE(message_shown(55));
    close();
    ASSERT_TRUE(reach(15, 149, 2));
    EXPECT_EQ(g_mode_request, REQUEST_PARTY_CHANGE);
    screen_closes();
    ASSERT_TRUE(reach(15, 150, 60));
    EXPECT_TRUE(flag(35));
    ASSERT_TRUE(lands(45));
    ASSERT_TRUE(reach(0, 0, 3));
    EXPECT_TRUE(global(51));
    EXPECT_FALSE(locked());

    // Area 46: scene 16.
    go_to(46);
    EXPECT_EQ(evt_call_step_hook(0x108000, 0x228000), 1);
    EXPECT_EQ(g_script_scratch[0], 1);
    ASSERT_TRUE(cue(3, 0, 0, 3));
    EXPECT_TRUE(flag(36));

    // Area 39's zone 13: character 4's part, then the zone is spent.
    go_to(39, 1);
    g_party_members[0] = 4;
    EXPECT_EQ(use_zone(89, 13, 1), 1);
    ASSERT_TRUE(reach(15, 51, 2));
    ASSERT_TRUE(cue(5, 0, 0));
    EXPECT_TRUE(flag(51));
    EXPECT_EQ(evt_module09_action(89, 13), -1);

    // Area 82: scene 11 with character 2 leading, then the outer line ends the chapter.
    go_to(82);
    leading(2, 0);
    stand_at(35, 60);
    EXPECT_EQ(evt_call_step_hook(0x230000, 0x3c0000), 1);
    ASSERT_TRUE(reach(11, 1, 2));
    EXPECT_EQ(g_script_scratch[0], 32);
    ASSERT_TRUE(cue(37, 11, 2));
    ASSERT_TRUE(cue(38, 11, 3));
    ASSERT_TRUE(reach(11, 4, 100));
    EXPECT_EQ(g_script_scratch[0], 39);
    ASSERT_TRUE(cue(40, 11, 5));
    ASSERT_TRUE(cue(41, 11, 6));
    ASSERT_TRUE(reach(11, 7, 125));
    ASSERT_TRUE(reach(11, 8, 40));
    ASSERT_TRUE(cue(50, 11, 9));
    ASSERT_TRUE(reach(11, 10, 95));
    ASSERT_TRUE(cue(53, 11, 11));
    ASSERT_TRUE(reach(11, 12, 35));
    ASSERT_TRUE(cue(55, 11, 13));
    ASSERT_TRUE(cue(59, 11, 14));
    ASSERT_TRUE(cue(0, 0, 0));
    EXPECT_TRUE(flag(32));
    g_party_members[0] = 5;
    EXPECT_EQ(evt_call_step_hook(0x230000, 0x3c0000), 0);
    EXPECT_EQ(evt_call_step_hook(0x230000, 0x420000), 1);
    EXPECT_TRUE(flag(33));
    ASSERT_TRUE(reach(0, 0, 2));
    EXPECT_FALSE(locked());
    EXPECT_EQ(g_script_scratch[0], 32);
    EXPECT_EQ(g_event_module, 9);
    go_to(82);
    EXPECT_EQ(g_event_module, 10);
}

TEST_F(ChapterNineTest, TheChapterFromArea69ToTheLoadThatMakesModule10Current) {
    EXPECT_EQ(g_event_module, 9);

    // Area 69: scene 1.
    EXPECT_EQ(g_scene_step, 1);
    ASSERT_TRUE(reach(1, 1, 2));
    EXPECT_TRUE(flag(0));
    ASSERT_TRUE(lands(69));
    ASSERT_TRUE(reach(1, 2, 3));
    ASSERT_TRUE(cue(17, 0, 0));
    EXPECT_TRUE(flag(1));

    // Area 49: scene 2's two parts from the step hook.
    go_to(49);
    EXPECT_EQ(evt_call_step_hook(0x268000, 0x2b0000), 1);
    EXPECT_TRUE(flag(37));
    g_field_flags |= 1;  // the field is busy: the scene waits
    world_.frames(2);
    EXPECT_EQ(g_scene_substep, 0);
    g_field_flags &= static_cast<uint16_t>(~7);
    ASSERT_TRUE(reach(2, 2, 2));
    ASSERT_TRUE(cue(18, 2, 3));
    EXPECT_TRUE(flag(2));
    ASSERT_TRUE(lands(49));
    ASSERT_TRUE(reach(2, 5, 200));
    ASSERT_TRUE(cue(17, 2, 6));
    world_.end_stream();
    ASSERT_TRUE(reach(0, 0, 4));
    EXPECT_TRUE(flag(3));
    EXPECT_FALSE(flag(37));
    EXPECT_EQ(evt_call_step_hook(0x290000, 0x5c0000), 1);
    ASSERT_TRUE(reach(2, 11, 2));
    ASSERT_TRUE(lands(49));
    ASSERT_TRUE(cue(11, 0, 0));
    EXPECT_TRUE(flag(4));

    // Area 55: scene 3 and its ramp.
    go_to(55);
    EXPECT_TRUE(locked());
    ASSERT_TRUE(message_shown(0, 10));
    close();
    ASSERT_TRUE(reach(3, 3, 40));
    ASSERT_TRUE(reach(3, 4, 2));
    ASSERT_TRUE(cue(2, 3, 5));
    ASSERT_TRUE(reach(3, 7, 14));
    EXPECT_EQ(g_camera_distance, -640);
    EXPECT_EQ(g_script_scratch[0], 3);
    ASSERT_TRUE(cue(4, 3, 8));
    EXPECT_TRUE(flag(5));
    ASSERT_TRUE(lands(55));
    ASSERT_TRUE(cue(22, 3, 9));
    ASSERT_TRUE(message_shown(20, 80));
    close();
    ASSERT_TRUE(reach(3, 11, 2));
    world_.end_stream();
    ASSERT_TRUE(reach(3, 12, 5));
    EXPECT_EQ(g_mode_request, REQUEST_PARTY_CHANGE);  // the party is full: character 6 asks for a place
    screen_closes();
    ASSERT_TRUE(reach(3, 13, 60));
    EXPECT_TRUE(flag(6));
    ASSERT_TRUE(lands(55));
    ASSERT_TRUE(reach(0, 0, 2));
    EXPECT_FALSE(locked());

    // Area 49: scene 4, the switch pair from both sides, and its area 117 part.
    g_camera_distance = 0;
    go_to(49);
    ASSERT_TRUE(reach(4, 1, 2));
    EXPECT_TRUE(flag(7));
    ASSERT_TRUE(lands(49));
    ASSERT_TRUE(reach(4, 2, 3));
    ASSERT_TRUE(cue(1, 0, 0));
    leader().height = 0x8000000;
    talk(3);
    ASSERT_TRUE(reach(0, 0, 2));
    EXPECT_TRUE(flag(39));
    EXPECT_FALSE(locked());
    fld_lock_player();
    evt_start_scene(4, 6);
    ASSERT_TRUE(reach(4, 11, 3));
    EXPECT_TRUE(flag(38));
    EXPECT_EQ(g_script_scratch[1], 2);
    leader().height = 0;
    ASSERT_TRUE(cue(7, 4, 12));
    EXPECT_EQ(g_script_scratch[2], 1);
    ASSERT_TRUE(lands(49));
    EXPECT_EQ(g_camera_distance, 2944);
    ASSERT_TRUE(reach(4, 15, 60));
    EXPECT_EQ(g_camera_distance, 0);
    ASSERT_TRUE(cue(9, 4, 16));
    EXPECT_TRUE(flag(62));
    ASSERT_TRUE(cue(10, 4, 17));
    EXPECT_TRUE(flag(8));
    EXPECT_TRUE(world_.recorded("area 49 1703936 3080192 140"));
    ASSERT_TRUE(lands(49));
    ASSERT_TRUE(cue(5, 0, 0));
    fld_lock_player();
    evt_start_scene(4, 30);
    ASSERT_TRUE(cue(7, 4, 32, 3));
    ASSERT_TRUE(lands(117));
    ASSERT_TRUE(cue(5, 4, 33));
    ASSERT_TRUE(lands(117));
    ASSERT_TRUE(cue(17, 0, 0, 40));
    EXPECT_TRUE(flag(11));

    // Talk handlers 1 and 2: scene 5.
    talk(1);
    ASSERT_TRUE(reach(5, 1, 2));
    ASSERT_TRUE(cue(9, 0, 0));
    EXPECT_TRUE(flag(63));
    talk(2);
    ASSERT_TRUE(reach(5, 6, 2));
    ASSERT_TRUE(cue(2, 0, 0));
    EXPECT_FALSE(locked());

    walk_from_scene_6_to_scene_14();
    if (HasFatalFailure()) return;
    walk_from_scene_15_to_the_end();
}

// The area logic's presets by the loaded model set: each row's calls in order, against the same
// calls made by hand from the same party; a set without a row changes nothing and the scene
// still starts.
TEST_F(ChapterNineTest, TheArea37PresetsFollowTheLoadedModelSet) {
    struct Call {
        char table;
        uint8_t n;
    };
    struct Case {
        uint8_t model_set;
        std::vector<Call> calls;
    };
    const Case cases[] = {
        {7, {{'B', 2}, {'A', 10}}},           {8, {{'B', 2}, {'B', 7}, {'A', 11}}},
        {9, {{'B', 2}, {'B', 8}, {'A', 11}}}, {10, {{'B', 2}, {'A', 12}}},
        {11, {}},                             {12, {}},
        {13, {{'B', 7}, {'A', 10}}},          {14, {{'B', 8}, {'A', 10}}},
        {15, {}},                             {16, {{'B', 7}, {'B', 8}, {'A', 11}}},
        {17, {{'B', 7}, {'A', 12}}},          {18, {{'B', 8}, {'A', 12}}},
    };
    evt_finish_scene();
    struct Party {
        uint8_t members[3], count, file, rosters[CHARACTER_RECORD_COUNT];
        bool operator==(const Party&) const = default;
    };
    const auto party = [] {
        Party p{};
        std::memcpy(p.members, g_party_members, 3);
        p.count = g_party_count;
        p.file = g_party_file;
        for (int r = 0; r < CHARACTER_RECORD_COUNT; ++r) p.rosters[r] = g_character_records[r].roster;
        return p;
    };
    const auto start = [](uint8_t set) {
        g_party_count = 3;
        g_party_members[0] = 7;
        g_party_members[1] = 2;
        g_party_members[2] = 5;
        for (CharacterRecord& r : g_character_records) r.roster = ROSTER_PRESENT;
        g_party_file = set;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("model set " + std::to_string(c.model_set));
        start(c.model_set);
        for (const Call& k : c.calls) {
            if (k.table == 'A') fld_call_module_party_preset(k.n);
            else fld_call_module_party_preset_b(k.n);
        }
        const Party expected = party();
        start(c.model_set);
        clear_flags();
        set(46);
        go_to(37);
        EXPECT_TRUE(party() == expected);
        EXPECT_EQ(g_scene_step, 15);
        EXPECT_EQ(g_scene_substep, 10);
        EXPECT_TRUE(flag(47));
        evt_finish_scene();
        world_.frames(1);
    }
}

// Each step row fires at both ends of its ranges, and not one half cell past either end.
TEST_F(ChapterNineTest, StepRowsCoverTheirRangesExactly) {
    struct Case {
        uint16_t area;
        std::vector<uint8_t> flags;
        int32_t x_lo, x_hi, z_lo, z_hi;
        int8_t step;
        uint8_t substep;
    };
    const Case cases[] = {
        {37, {46}, 0x200000, 0x238000, 0x410000, 0x418000, 15, 15},
        {39, {}, 0x310000, 0x318000, 0x270000, 0x298000, 15, 30},
        {41, {56}, 0x400000, 0x408000, 0x270000, 0x288000, 15, 100},
        {41, {56}, 0x480000, 0x4b8000, 0x250000, 0x258000, 15, 100},
        {41, {56}, 0x38000, 0x40000, 0x20000, 0x38000, 15, 100},
        {46, {35}, 0xf0000, 0x108000, 0x220000, 0x228000, 16, 0},
        {49, {}, 0x268000, 0x2b8000, 0x2b0000, 0x2f8000, 2, 0},
        {49, {2}, 0x290000, 0x2b8000, 0x5c0000, 0x5c8000, 2, 10},
        {49, {2, 4, 30}, 0x4e0000, 0x4e8000, 0x220000, 0x258000, 14, 0},
        {59, {58}, 0x470000, 0x498000, 0x90000, 0xa8000, 15, 130},
        {59, {58, 34}, 0x290000, 0x298000, 0x110000, 0x188000, 15, 140},
        {119, {61}, 0x420000, 0x448000, 0x3c0000, 0x3e8000, 8, 20},
        {119, {61, 21}, 0x420000, 0x448000, 0x410000, 0x438000, 8, 25},
        {119, {}, 0xa0000, 0xa8000, 0x20000, 0x30000, 9, 0},
        {119, {30}, 0x60000, 0x68000, 0x20000, 0x30000, 9, 30},
        // Area 82 by tiles: x 34..37 with z 64..68 (the outer line), z 60..64 with leader 2.
        {82, {32}, 0x220000, 0x25f000, 0x400000, 0x44f000, 11, 30},
        {82, {}, 0x220000, 0x25f000, 0x3c0000, 0x40f000, 11, 0},
    };
    evt_finish_scene();
    g_party_members[0] = 2;
    leader().facing = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE("area " + std::to_string(c.area) + " at " + std::to_string(c.x_lo));
        const auto arm = [&] {
            evt_finish_scene();
            clear_flags();
            for (uint8_t f : c.flags) set(f);
            g_area_number = c.area;
            g_area_entry_zone = 0;
        };
        for (const auto& [x, z] : {std::pair{c.x_lo, c.z_lo}, std::pair{c.x_hi, c.z_hi}}) {
            arm();
            EXPECT_EQ(evt_module09_step_hook(x, z), 1);
            EXPECT_EQ(g_scene_step, c.step);
            EXPECT_EQ(g_scene_substep, c.substep);
            EXPECT_TRUE(locked());
        }
        const int32_t past = c.area == 82 ? 0x1000 : 0x8000;
        for (const auto& [x, z] : {std::pair{c.x_lo - past, c.z_lo}, std::pair{c.x_hi + past, c.z_hi},
                                   std::pair{c.x_lo, c.z_lo - past}, std::pair{c.x_hi, c.z_hi + past}}) {
            arm();
            EXPECT_EQ(evt_module09_step_hook(x, z), 0) << x << " " << z;
            EXPECT_EQ(g_scene_step, 0);
        }
    }
    evt_finish_scene();
}

// Area 82's inner line with another leader: byte 0 = 16 and the lock, no scene; with flag 32
// set and 33 clear, or a facing of 4 to 6, nothing.
TEST_F(ChapterNineTest, Area82InnerLineWithAnotherLeader) {
    evt_finish_scene();
    g_area_number = 82;
    g_area_entry_zone = 0;
    g_party_members[0] = 5;
    leader().facing = 2;
    signal(0);
    EXPECT_EQ(evt_module09_step_hook(0x230000, 0x3e0000), 1);
    EXPECT_EQ(g_script_scratch[0], 16);
    EXPECT_TRUE(locked());
    EXPECT_EQ(g_scene_step, 0);
    fld_unlock_player();
    set(32);
    EXPECT_EQ(evt_module09_step_hook(0x230000, 0x3e0000), 0);
    set(33);
    EXPECT_EQ(evt_module09_step_hook(0x230000, 0x3e0000), 1);
    fld_unlock_player();
    leader().facing = 5;
    EXPECT_EQ(evt_module09_step_hook(0x230000, 0x3e0000), 0);
    g_area_entry_zone = 1;
    leader().facing = 2;
    EXPECT_EQ(evt_module09_step_hook(0x230000, 0x3e0000), 0);
    EXPECT_FALSE(locked());
}

// The 14 zones, for character 5 leading and another leader, by the flags their rows test.
TEST_F(ChapterNineTest, TheFourteenZones) {
    struct Case {
        uint8_t zone, leader;
        std::vector<uint8_t> flags;
        int8_t result, step;
        uint8_t substep;
        bool locks;
    };
    constexpr uint8_t other = 7;
    const Case cases[] = {
        // Zones 0 to 5: another leader always gets scene 6 at 0 (message 10).
        {0, other, {12}, 1, 6, 0, true}, {1, other, {}, 1, 6, 0, true},  {2, other, {}, 1, 6, 0, true},
        {3, other, {}, 1, 6, 0, true},   {4, other, {}, 1, 6, 0, true},  {5, other, {}, 1, 6, 0, true},
        {0, 5, {}, 1, 6, 20, true},      {0, 5, {12}, 1, 6, 5, true},
        {1, 5, {}, 1, 6, 2, true},       {1, 5, {12}, 1, 6, 3, true},    {1, 5, {12, 14}, 1, 6, 30, true},
        {1, 5, {12, 13, 14}, 1, 6, 5, true},
        {2, 5, {}, 1, 6, 2, true},       {2, 5, {14}, 1, 6, 3, true},    {2, 5, {14, 16}, 1, 6, 40, true},
        {2, 5, {14, 15, 16}, 1, 6, 5, true},
        {3, 5, {}, 1, 6, 2, true},       {3, 5, {16}, 1, 6, 3, true},    {3, 5, {16, 18}, 1, 6, 50, true},
        {3, 5, {16, 18, 29}, 1, 6, 7, true},                             {3, 5, {16, 17, 18, 29}, 1, 6, 5, true},
        {4, 5, {}, 1, 6, 2, true},       {4, 5, {12}, 1, 6, 3, true},    {4, 5, {12, 14}, 1, 6, 6, true},
        {4, 5, {12, 13, 14}, 1, 0, 0, false},
        {5, 5, {}, 1, 6, 2, true},       {5, 5, {13}, 1, 6, 3, true},    {5, 5, {13, 16}, 1, 6, 6, true},
        {5, 5, {13, 15, 16}, 1, 0, 0, false},
        // Zones 6 to 10 answer with scene 8 at 5 until flag 61.
        {6, 5, {}, 1, 8, 5, true},       {6, other, {61}, 1, 8, 0, true}, {7, 5, {61}, 1, 8, 1, true},
        {8, 5, {61}, 1, 8, 2, true},     {9, 5, {61}, 1, 8, 3, true},    {10, other, {61}, 1, 8, 4, true},
        {10, 5, {}, 1, 8, 5, true},
        {11, 5, {}, 1, 0, 0, false},     {11, other, {61}, 1, 8, 6, true},
        {12, 5, {}, 1, 9, 20, true},     {12, other, {44}, -1, 0, 0, false},
        {13, 4, {}, 1, 15, 50, true},    {13, other, {}, 1, 15, 52, true}, {13, 4, {51}, -1, 0, 0, false},
    };
    struct Zone {
        uint16_t area;
        uint8_t x, z, facing;
    };
    const Zone zones[] = {{117, 85, 46, 7}, {117, 85, 43, 7}, {117, 82, 48, 7}, {117, 82, 41, 7}, {118, 65, 18, 7},
                          {118, 60, 13, 7}, {119, 79, 67, 7}, {119, 79, 63, 7}, {119, 79, 59, 7}, {119, 60, 70, 7},
                          {119, 60, 68, 7}, {119, 72, 76, 7}, {119, 13, 12, 5}, {39, 89, 13, 1}};
    evt_finish_scene();
    for (const Case& c : cases) {
        SCOPED_TRACE("zone " + std::to_string(c.zone) + " leader " + std::to_string(c.leader));
        const Zone& z = zones[c.zone];
        evt_finish_scene();
        clear_flags();
        for (uint8_t f : c.flags) set(f);
        g_area_number = z.area;
        g_area_effect_step = 0;
        leading(c.leader, z.facing);
        EXPECT_EQ(evt_module09_action(z.x, z.z), c.result);
        EXPECT_EQ(g_scene_step, c.step);
        EXPECT_EQ(g_scene_substep, c.substep);
        EXPECT_EQ(locked(), c.locks);
    }
    // The zone's facing is required, and the rows' side effects.
    leading(5, 6);
    EXPECT_EQ(evt_module09_action(85, 46), -1);
    clear_flags();
    set(12);
    set(13);
    set(14);
    g_area_number = 118;
    leading(5, 7);
    EXPECT_EQ(evt_module09_action(65, 18), 1);
    EXPECT_EQ(g_area_effect_step, 2);
    clear_flags();
    g_area_number = 119;
    EXPECT_EQ(evt_module09_action(72, 76), 1);
    EXPECT_TRUE(flag(61));
    EXPECT_EQ(evt_module09_action(79, 59), 1);
    EXPECT_TRUE(flag(26));
    evt_finish_scene();
}

// Zones 0 to 5 show message 10 to any other leader; zones 6 to 10 message 33 until flag 61.
TEST_F(ChapterNineTest, ZoneMessagesForOtherLeaders) {
    evt_finish_scene();
    go_to(117);
    leading(8, 7);
    stand_at(85, 46);
    EXPECT_EQ(evt_call_action_hook(85, 46), 1);
    answered(10);
    go_to(119);
    leading(8, 7);
    stand_at(79, 67);
    EXPECT_EQ(evt_call_action_hook(79, 67), 1);
    answered(33);
}

// Scene 3's ramp counts on from the pan's slot number: with the pan in slot 12 it ends after one
// frame; scene 4's view script starts once while its pan waits for a slot.
TEST_F(ChapterNineTest, RampsCountFromThePanSlotAndTheViewStartsOnce) {
    evt_finish_scene();
    go_to(55);
    evt_finish_scene();
    world_.frames(1);
    for (int i = 0; i < 12; ++i) g_effect_objects[i].flags = OBJ_ACTIVE;
    g_camera_distance = 0;
    fld_lock_player();
    evt_start_scene(3, 4);
    signal(2);
    world_.frames(1);
    ASSERT_EQ(g_scene_substep, 5);
    EXPECT_EQ(g_script_scratch[3], 12);
    for (int i = 0; i < 12; ++i) g_effect_objects[i].flags = 0;
    world_.frames(1);
    EXPECT_EQ(g_scene_substep, 7);
    EXPECT_EQ(g_camera_distance, -640);
    EXPECT_EQ(g_script_scratch[3], 0);
    EXPECT_EQ(g_script_scratch[0], 3);
    evt_finish_scene();
    world_.frames(40);

    world_.fill_effect_pool();
    evt_start_scene(4, 12);
    world_.frames(1);
    EXPECT_EQ(g_view_actor.script.script_index, 3);
    g_view_actor.script.program_counter = 7;  // the script has run on
    world_.frames(3);
    EXPECT_EQ(g_scene_substep, 12);
    EXPECT_EQ(g_view_actor.script.program_counter, 7);
    world_.empty_effect_pool();
    world_.frames(1);
    EXPECT_EQ(g_scene_substep, 13);
    evt_finish_scene();
}

// Scene 8's line at sub-step 34: the first of 5, 8, 4, 2 who is along; with none of them the
// scene goes on without asking for the message mode.
TEST_F(ChapterNineTest, Scene8LinesByMember) {
    evt_finish_scene();
    go_to(119);
    g_party_count = 3;
    g_party_members[0] = 7;
    g_party_members[1] = 4;
    g_party_members[2] = 5;
    fld_lock_player();
    evt_start_scene(8, 34);
    signal(6);
    ASSERT_TRUE(message_shown(45));
    EXPECT_FALSE(world_.recorded("message 47"));
    close();
    world_.clear_record();
    g_party_members[1] = 6;
    g_party_members[2] = 3;
    evt_start_scene(8, 34);
    signal(6);
    world_.frames(1);
    EXPECT_EQ(g_scene_substep, 35);
    EXPECT_EQ(g_mode_request, REQUEST_NONE);
    EXPECT_FALSE(world_.message_open());
    evt_finish_scene();
}

// Talk handlers 5 and 6 are module 10's: they start scene 10 at 1 and scene step 13 at 5 (the
// second also takes the talked-to object away), and in this module both give the player back.
TEST_F(ChapterNineTest, ModuleTensTalkHandlersLeaveThePlayerFree) {
    evt_finish_scene();
    FieldActor& object = g_field_actors[3];
    object = {};
    object.head.flags = OBJ_ACTIVE;
    g_current_object = &object.head;
    EXPECT_EQ(evt_talk_start_step10(&object, g_module_flags), 0);
    EXPECT_TRUE(locked());
    EXPECT_EQ(g_scene_step, 10);
    EXPECT_EQ(g_scene_substep, 1);
    EXPECT_EQ(object.head.flags, OBJ_ACTIVE);
    EXPECT_EQ(evt_talk_remove_start_step13(&object, g_module_flags), 0);
    EXPECT_EQ(g_scene_step, 13);
    EXPECT_EQ(g_scene_substep, 5);
    EXPECT_EQ(object.head.flags, 0);
    evt_finish_scene();

    for (uint8_t handler : {5, 6}) {
        SCOPED_TRACE(handler);
        FieldActor talker{};
        talker.head.flags = OBJ_ACTIVE;
        g_current_object = &talker.head;
        talk(talker, handler);
        EXPECT_TRUE(locked());
        ASSERT_TRUE(world_.run_until([] { return !locked(); }, 5));
        EXPECT_EQ(g_scene_step, 0);
    }
}

// Area 118 with flag 19 set and the leader low: the escape timer (kind 149) counts, then hands
// the player to scene 7 at sub-step 5, which takes the party back into the area.
TEST_F(ChapterNineTest, TheEscapeTimerHandsOverToScene7) {
    evt_finish_scene();
    set(19);
    world_.run_effect_kind(149, fx_run_escape_timer);
    g_party_actors[0].walk.action = g_party_actors[2].walk.action = 0;
    leader().height = 0;
    world_.clear_record();
    go_to(118, 4);
    EXPECT_TRUE(world_.recorded_in_order({"effect kind 150 slot 0", "effect kind 149 slot 1"}));
    ASSERT_TRUE(reach(7, 6, 2000));
    EXPECT_TRUE(locked());
    EXPECT_TRUE(world_.recorded("area 118 4784128 1605632 129"));
    ASSERT_TRUE(lands(118));
    ASSERT_TRUE(cue(1, 0, 0));
    EXPECT_FALSE(locked());
    // The area logic again with the leader raised past the limit: neither starts.
    for (EffectObject& e : g_effect_objects) e.flags = 0;
    world_.clear_record();
    leader().height = 0x2010000;
    g_area_entry_zone = 4;
    g_event_module_state = MODULE_STATE_AREA_LOGIC;
    world_.frames(1);
    EXPECT_EQ(g_event_module_state, MODULE_STATE_SCENES);
    EXPECT_FALSE(world_.recorded("effect kind 150 slot 0"));
    EXPECT_FALSE(world_.recorded("effect kind 149 slot 0"));
}

}  // namespace
