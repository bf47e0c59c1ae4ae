// Story module 14 on the story harness: the chapter from its first load to the load that makes
// module 15 current; the ride's loop, area 191's step cells, the zoom ramps of scene 2, area 150's
// zone, the flashback's stations, the recovery before the last battle and the waits that need an
// effect slot.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/data/flags.h"
#include "core/data/area_state.h"
#include "core/data/mode_state.h"
#include "core/flow/transitions.h"
#include "core/media/palettes.h"
#include "core/party/characters.h"
#include "effects/effects.h"
#include "events/event_core.h"
#include "events/modules/modules.h"
#include "events/scene_toolkit.h"
#include "field/actors/field_actor.h"
#include "field/actors/view.h"
#include "field/actors/view_actor.h"
#include "field/field.h"
#include "field/map/map.h"
#include "field/map/map_window.h"
#include "field/party/party_actor.h"
#include "field/story_names.h"
#include "platform/frame_loop.h"
#include "core/ui/message_window.h"
#include "menus/subscreen_state.h"
#include "support/doubles/story_doubles.h"
#include "support/kits/area_objects_kit.h"
#include "support/kits/field_kit.h"
#include "support/kits/story_harness.h"
#include "late_chapter_walk.h"

namespace {

int active_field_actors() {
    int n = 0;
    for (const FieldActor& a : g_field_actors) n += (a.head.flags & OBJ_ACTIVE) != 0;
    return n;
}

class ChapterFourteenTest : public LateChapterWalk {
protected:
    ChapterFourteenTest() : LateChapterWalk(14) {}
    void SetUp() override {
        world_.start(14, 193);
        world_.clear_record();
    }
    bool closes_into(int8_t step, uint8_t substep, int limit = 3) {
        world_.close_message();
        return reach(step, substep, limit);
    }
    ChapterStreams streams_{"ITEM01"};
};

TEST_F(ChapterFourteenTest, TheChapterFromArea193ToTheLoadThatMakesModule15Current) {
    EXPECT_EQ(g_event_module, 14);
    EXPECT_TRUE(flag(0));

    // Scene 1: area 193's question, the tour of area 189 and back.
    fld_lock_player();
    evt_start_scene(1, 0);
    ASSERT_TRUE(reach(1, 1, 2));
    EXPECT_TRUE(world_.recorded("cast 1"));
    ASSERT_TRUE(cue(1, 1, 2));
    EXPECT_TRUE(flag(1));
    EXPECT_TRUE(world_.recorded("area 189 268435456 335544320 2"));
    EXPECT_EQ(g_return_point.facing, 2);
    ASSERT_TRUE(arrived(189));
    EXPECT_TRUE(g_effect_objects[0].flags & 0x40);
    ASSERT_TRUE(says(18));
    ASSERT_TRUE(says(19, 40));
    ASSERT_TRUE(says(20, 40));
    ASSERT_TRUE(reach(0, 0, 2));
    EXPECT_FALSE(flag(1));
    EXPECT_FALSE(locked());
    EXPECT_TRUE(world_.recorded("area 193 1736704 1835008 130"));
    ASSERT_TRUE(arrived(193));

    // Scene 2: area 189's code sends the party to area 196: the zoom, the quakes, battle 49.
    evt_module14_send_to_area196();
    EXPECT_TRUE(locked());
    ASSERT_TRUE(arrived(196));
    ASSERT_TRUE(cue(2, 2, 1));
    world_.frames(1);
    EXPECT_EQ(g_camera_distance, 7);
    ASSERT_TRUE(reach(2, 2, 240));
    EXPECT_EQ(g_camera_distance, 1900);
    ASSERT_TRUE(cue(4, 2, 3));
    ASSERT_TRUE(reach(2, 4, 32));
    EXPECT_EQ(g_script_scratch[0], 5);
    ASSERT_TRUE(cue(6, 2, 5));
    ASSERT_TRUE(reach(2, 6, 62));
    ASSERT_TRUE(cue(8, 2, 7));
    for (int wait = 209; wait >= 1; --wait) {
        world_.frames(1);
        ASSERT_EQ(g_scene_wait, wait);
        ASSERT_EQ(g_camera_distance, wait < 180 ? 1900 * wait / 180 : 1900) << wait;
    }
    ASSERT_TRUE(reach(2, 9, 3));
    EXPECT_EQ(g_camera_distance, 0);
    EXPECT_TRUE(world_.recorded("battle 49"));
    world_.next_zone(1);
    world_.win_battle(10);
    ASSERT_TRUE(arrived(191));
    EXPECT_TRUE(flag(4));
    EXPECT_TRUE(flag(5));
    ASSERT_TRUE(cue(1, 2, 13, 3));
    ASSERT_TRUE(world_.finish_fade());
    ASSERT_TRUE(says(112));
    world_.next_zone(0);
    ASSERT_TRUE(reach(2, 16, 3));
    ASSERT_TRUE(arrived(191));
    ASSERT_TRUE(cue(0, 0, 0, 40));
    EXPECT_TRUE(flag(6));
    EXPECT_FALSE(locked());
    const CharacterRecord& eight = g_character_records[g_character_slot_of_id[8]];
    EXPECT_EQ(eight.knockout_count, 9);
    EXPECT_EQ(eight.hp, 1);

    // Area 191: its entry, its step cells, the callout's item and the arrival row.
    go_to(191, 0);
    EXPECT_TRUE(flag(7));
    world_.clear_record();
    FieldMapBuilder map(112, 96);
    map.ground_everywhere(0x00F80023).attribute(40, 30, 166);
    world_.use_map(map);
    EXPECT_EQ(evt_call_step_hook(0x280000, 0x1e0000), 1);
    ASSERT_TRUE(says(125));
    ASSERT_TRUE(reach(0, 0, 2));
    EXPECT_FALSE(locked());
    fld_lock_player();
    evt_start_scene(2, 25);
    ASSERT_TRUE(reach(0, 0, 2));
    EXPECT_TRUE(flag(8));
    EXPECT_TRUE(world_.recorded("item 0:90 +1"));
    EXPECT_TRUE(world_.recorded("cast 3"));
    EXPECT_EQ(evt_call_arrival_hook(0x1e0000, 0x140000), 1);
    ASSERT_TRUE(reach(0, 0, 2));
    EXPECT_TRUE(flag(9));
    EXPECT_FALSE(locked());

    // Zone 1 after the item: scene 2's way back through area 189 to area 150.
    go_to(191, 1);
    EXPECT_FALSE(flag(5));
    EXPECT_EQ(g_view_target_x, 0x468000);
    ASSERT_TRUE(cue(5, 2, 31));
    effect_moves_scene(32);
    ASSERT_TRUE(reach(2, 33, 2));
    ASSERT_TRUE(reach(2, 34, 60));
    EXPECT_EQ(g_area_number, 189);
    // Area 189's walk-in sets the wait; the message comes once it has run out.
    EXPECT_EQ(g_scene_wait, 60);
    for (int i = 0; i < 60 && g_scene_substep == 34; ++i) world_.frames(1);
    EXPECT_EQ(g_scene_substep, 35);
    ASSERT_TRUE(says(4, 1));
    ASSERT_TRUE(reach(3, 0, 3));
    EXPECT_TRUE(world_.recorded("area 150 1867776 1343488 5"));
    world_.next_zone(2);
    ASSERT_TRUE(arrived(150));
    EXPECT_EQ(g_area_entry_zone, 3);

    // Scene 3 in area 150.
    ASSERT_TRUE(cue(2, 3, 1, 3));
    ASSERT_TRUE(arrived(150));
    world_.next_zone(0);
    ASSERT_TRUE(cue(8, 3, 2, 3));
    EXPECT_TRUE(flag(10));
    ASSERT_TRUE(arrived(150));
    EXPECT_EQ(g_field_draw_flags, 0);
    EXPECT_EQ(g_scene_wait, 60);
    ASSERT_TRUE(reach(3, 4, 64));
    EXPECT_EQ(g_field_draw_flags, FIELD_DRAW_ALL);
    ASSERT_TRUE(cue(10, 3, 5, 3));
    ASSERT_TRUE(arrived(150));
    ASSERT_TRUE(cue(24, 3, 6, 3));
    EXPECT_TRUE(flag(11));
    ASSERT_TRUE(arrived(150));
    ASSERT_TRUE(cue(27, 3, 7, 3));
    ASSERT_TRUE(arrived(150));
    ASSERT_TRUE(cue(36, 3, 8, 3));
    ASSERT_TRUE(world_.finish_fade());
    ASSERT_TRUE(says(21));
    EXPECT_EQ(eight.knockout_count, 0);
    ASSERT_TRUE(close_requests_until(3, 11, 10));
    EXPECT_TRUE(flag(12));
    ASSERT_TRUE(arrived(150));
    ASSERT_TRUE(reach(0, 0, 40));
    EXPECT_FALSE(locked());

    // Scene 4: area 148's step row, its arrival row, the ride of area 149 and area 167.
    go_to(148, 4);
    EXPECT_EQ(evt_call_step_hook(0x738000, 0x360000), 1);
    ASSERT_TRUE(reach(4, 1, 2));
    ASSERT_TRUE(arrived(148));
    ASSERT_TRUE(cue(1, 4, 2, 3));
    ASSERT_TRUE(cue(2, 0, 0, 3));
    EXPECT_TRUE(flag(16));
    go_to(148, 0);
    EXPECT_EQ(evt_call_arrival_hook(0x130000, 0x1c0000), 1);
    ASSERT_TRUE(reach(4, 11, 2));
    g_script_scratch[3] = 24;
    ASSERT_TRUE(reach(4, 12, 2));
    ASSERT_TRUE(world_.finish_fade());
    ASSERT_TRUE(says(20));
    ASSERT_TRUE(reach(4, 15, 2));
    EXPECT_TRUE(sys_test_flag(g_global_flags, 70));
    ASSERT_TRUE(arrived(149));
    ASSERT_TRUE(reach(4, 16, 3));
    ASSERT_TRUE(world_.finish_fade());
    ASSERT_TRUE(reach(4, 17, 2));
    ASSERT_NE(g_module14_effect_slot, 255);
    EXPECT_EQ(g_effect_objects[g_module14_effect_slot].slot, 141);
    EXPECT_EQ(g_effect_objects[g_module14_effect_slot].mode, 2);
    effect_moves_scene(18);
    g_view_scroll_speed = -9;
    ASSERT_TRUE(closes_into(4, 19));
    EXPECT_EQ(g_view_scroll_speed, -4);
    ASSERT_TRUE(reach(4, 20, 82));
    ASSERT_TRUE(world_.finish_fade());
    ASSERT_TRUE(says(2));
    ASSERT_TRUE(reach(4, 23, 3));
    EXPECT_EQ(g_script_scratch[3], 32);
    ASSERT_TRUE(arrived(167));
    g_script_scratch[3] = 49;
    ASSERT_TRUE(reach(0, 0, 10));
    EXPECT_TRUE(flag(17));
    EXPECT_EQ(g_script_scratch[3], 50);

    // Scene 5: area 197's first entry, talk handler 5's part, then the battle from zone 5.
    go_to(197);
    EXPECT_TRUE(flag(13));
    ASSERT_TRUE(cue(1, 5, 1, 2));
    ASSERT_TRUE(cue(2, 5, 2, 2));
    ASSERT_TRUE(cue(0, 0, 0, 2));
    fld_unlock_player();
    world_.frames(1);
    evt_take_with_scene(5, 5);
    ASSERT_TRUE(cue(1, 5, 7, 3));
    EXPECT_TRUE(flag(14));
    ASSERT_TRUE(reach(5, 2, 122));
    ASSERT_TRUE(cue(0, 0, 0, 2));
    go_to(180, 5);
    go_to(197, 0);
    EXPECT_EQ(g_scene_substep, 10);
    ASSERT_TRUE(cue(28, 5, 11));
    ASSERT_TRUE(cue(30, 5, 12));
    ASSERT_TRUE(reach(5, 15, 140));
    EXPECT_TRUE(world_.recorded("battle 50"));
    world_.win_battle(16);
    ASSERT_TRUE(reach(0, 0, 2));
    EXPECT_TRUE(flag(15));
    FieldActor keeper{};
    talk(keeper, 6);
    EXPECT_EQ(keeper.script.program_counter, 1);
    ASSERT_TRUE(reach(5, 31, 2));
    ASSERT_TRUE(cue(1, 5, 32, 3));
    EXPECT_TRUE(world_.recorded("item key:13 +1"));
    world_.close_message();
    world_.end_stream();
    ASSERT_TRUE(reach(5, 33, 5));
    ASSERT_TRUE(cue(0, 0, 0, 2));

    // Scene 6: area 172, then the flashback from its arrival row.
    go_to(172);
    talk(keeper, 0);  // the member lines answer through area 191's lines here
    world_.frames(1);
    // Member 8's line once the crossing's second half has begun (module 14's flag 10), with no
    // penalty and no cycles: the third form's first column.
    EXPECT_TRUE(world_.recorded("message 138"));
    world_.close_message();
    world_.frames(2);
    // The chapter's party: 7, 4 and 8, whose records the presets of the stations read back.
    for (uint8_t id : {7, 4, 8}) sys_record_of_id(id)->character_id = id;
    const uint8_t party[3] = {7, 4, 8};
    for (int k = 0; k < 3; ++k) g_party_actors[k].character.character_id = g_party_members[k] = party[k];
    g_party_count = 3;
    fld_lock_player();
    evt_start_scene(6, 0);
    world_.frames(1);
    g_script_scratch[3] = 20;
    ASSERT_TRUE(reach(6, 2, 2));
    EXPECT_TRUE(sys_test_flag(g_global_flags, 78));
    ASSERT_TRUE(arrived(172));
    ASSERT_TRUE(says(2, 240));  // list 1 once area 172's pan has ended: member 8 comes first
    ASSERT_TRUE(reach(6, 4, 2));
    ASSERT_TRUE(cue(11, 6, 5));
    ASSERT_TRUE(says(6, 40));  // list 2: member 4 comes first
    ASSERT_TRUE(reach(6, 7, 2));
    ASSERT_TRUE(cue(0, 0, 0));
    EXPECT_TRUE(flag(18));
    go_to(172);
    EXPECT_EQ(evt_call_arrival_hook(0x80000, 0x3f0000), 0);
    EXPECT_EQ(g_scene_step, 6);
    ASSERT_TRUE(reach(6, 11, 2));
    EXPECT_EQ(g_script_scratch[0], 15);
    ASSERT_TRUE(cue(18, 6, 12));
    EXPECT_TRUE(world_.recorded("cast 6"));
    ASSERT_TRUE(cue(35, 6, 13));
    ASSERT_TRUE(reach(6, 14, 92));
    ASSERT_TRUE(cue(0, 6, 15, 2));
    EXPECT_TRUE(flag(19));
    ASSERT_TRUE(arrived(11));
    EXPECT_EQ(g_view_yaw, 952);
    ASSERT_TRUE(cue(1, 6, 16));
    ASSERT_TRUE(world_.finish_fade());
    g_script_scratch[0] = 2;
    ASSERT_TRUE(reach(6, 18, 3));  // 2 + 1 reaches 3: sub-step 17 passes in the same frame
    ASSERT_TRUE(cue(0, 6, 19));
    ASSERT_TRUE(world_.finish_fade());
    ASSERT_TRUE(says(48));
    ASSERT_TRUE(reach(6, 22, 3));
    ASSERT_TRUE(arrived(51));
    struct Station {
        uint16_t wait, message, area;
    };
    const Station stations[] = {{60, 39, 67}, {60, 65, 85}, {60, 20, 43}, {60, 39, 103},
                                {50, 10, 120}, {40, 73, 144}, {30, 73, 172}};
    for (const Station& s : stations) {
        SCOPED_TRACE(s.area);
        ASSERT_TRUE(world_.finish_fade());
        ASSERT_TRUE(reach(6, g_scene_substep, 1));
        const uint8_t first = g_scene_substep;
        world_.clear_record();
        EXPECT_EQ((first - 22) % 6, 0);
        ASSERT_TRUE(reach(6, first + 2, 120));
        EXPECT_EQ(g_scene_wait, s.wait);
        ASSERT_TRUE(reach(6, first + 3, s.wait + 1));
        ASSERT_TRUE(world_.finish_fade());
        ASSERT_TRUE(says(s.message));
        ASSERT_TRUE(reach(6, first + 6, 3));
        EXPECT_EQ(g_next_area, s.area);
        ASSERT_TRUE(arrived(s.area, 300));
    }
    EXPECT_EQ(g_area_music, 8);

    // The party vanishes in three flashes; area 141 and the pans end the flashback.
    ASSERT_TRUE(cue(20, 6, 65));
    EXPECT_TRUE(g_party_actors[1].head.flags & 0x40);
    EXPECT_TRUE(g_party_actors[2].head.flags & 0x40);
    ASSERT_TRUE(cue(21, 6, 66));
    ASSERT_TRUE(cue(22, 6, 67));
    EXPECT_TRUE(leader().flags & 0x40);
    int flashes = 0;
    for (const std::string& line : world_.record()) flashes += line.rfind("effect kind 148 ", 0) == 0;
    EXPECT_EQ(flashes, 3);
    ASSERT_TRUE(cue(0, 6, 68, 3));
    ASSERT_TRUE(arrived(141));
    ASSERT_TRUE(reach(6, 69, 260));
    ASSERT_TRUE(cue(3, 6, 70));
    ASSERT_TRUE(reach(6, 71, 40));
    EXPECT_TRUE(flag(20));
    ASSERT_TRUE(reach(6, 72, 40));
    ASSERT_TRUE(reach(6, 73, 40));
    ASSERT_TRUE(cue(0, 0, 0));
    EXPECT_FALSE(locked());

    // Scene 7: the short parts of areas 141 and 142.
    struct Part {
        uint16_t area;
        uint8_t zone;
        int32_t x, z;
        uint8_t flag;
        int actors;  // the scene objects area 141 creates
    };
    const Part parts[] = {
        {141, 0, 0x4e0000, 0x70000, 21, 0},  {141, 0, 0x480000, 0x90000, 22, 2},
        {141, 0, 0x3f0000, 0xc0000, 23, 1},  {141, 1, 0x380000, 0x310000, 25, 2},
        {141, 1, 0x2c0000, 0x340000, 26, 1}, {142, 1, 0x130000, 0x1c0000, 28, 0},
    };
    ASSERT_TRUE(kit_load_area_objects(kit_area_141_scene_records()));
    sys_set_flag(g_global_flags, 122);
    for (const Part& p : parts) {
        SCOPED_TRACE(p.flag);
        go_to(p.area, p.zone);
        const int before = active_field_actors();
        EXPECT_EQ(evt_call_arrival_hook(p.x, p.z), 0);  // the field's own arrival goes on
        ASSERT_TRUE(reach(0, 0, 2));
        EXPECT_EQ(active_field_actors(), before + p.actors);
        EXPECT_TRUE(flag(p.flag));
        EXPECT_FALSE(locked());
    }

    // Area 142 by zone 3: battles 51 and 52, then key item 12 and the advance.
    go_to(142, 3);
    EXPECT_TRUE(flag(30));
    ASSERT_TRUE(cue(7, 7, 7));
    ASSERT_TRUE(reach(0, 0, 10));
    EXPECT_EQ(evt_call_arrival_hook(0x2b0000, 0x270000), 0);
    ASSERT_TRUE(reach(7, 11, 3));
    ASSERT_TRUE(cue(25, 7, 12));
    ASSERT_TRUE(reach(7, 13, 12));
    ASSERT_TRUE(cue(0, 7, 14));
    EXPECT_TRUE(world_.recorded("battle 51"));
    world_.win_battle(15);
    ASSERT_TRUE(reach(7, 16, 3));
    ASSERT_TRUE(arrived(172));
    ASSERT_TRUE(cue(1, 7, 17));
    ASSERT_TRUE(cue(9, 7, 18));
    ASSERT_NE(g_module14_effect_slot, 255);
    EXPECT_EQ(g_effect_objects[g_module14_effect_slot].slot, 151);
    ASSERT_TRUE(cue(10, 7, 19));
    effect_moves_scene(20);
    ASSERT_TRUE(says(34));
    ASSERT_TRUE(close_requests_until(7, 24));
    ASSERT_TRUE(reach(7, 25, 70));
    EXPECT_TRUE(world_.recorded("battle 52"));
    world_.win_battle(26);
    ASSERT_TRUE(reach(0, 0, 2));
    EXPECT_TRUE(flag(31));
    ASSERT_TRUE(arrived(172));
    // The scene has handed the player back: the chapter's end is a talk away.
    EXPECT_FALSE(locked());
    EXPECT_TRUE(leader_walks());
    FieldActor last{};
    talk(last, 7);
    EXPECT_EQ(last.script.program_counter, 1);
    ASSERT_TRUE(reach(7, 31, 2));
    EXPECT_TRUE(world_.recorded("item key:12 +1"));
    world_.close_message();
    world_.end_stream();
    ASSERT_TRUE(reach(7, 32, 5));
    ASSERT_TRUE(cue(0, 0, 0));
    EXPECT_TRUE(flag(49));
    EXPECT_FALSE(locked());
    EXPECT_EQ(g_event_module, 14);
    go_to(174);
    EXPECT_EQ(g_event_module, 15);
}

}  // namespace

namespace {

class ModuleFourteenTest : public LateChapterWalk {
protected:
    ModuleFourteenTest() : LateChapterWalk(14) {}
    void SetUp() override {
        world_.start(14, 193);
        world_.clear_record();
    }
};

// The ride loops only when the view position stands exactly at its end.
TEST_F(ModuleFourteenTest, TheRideLoopsOnlyAtItsEnd) {
    FieldMapBuilder map(112, 96);
    map.ground_everywhere(0x00F80023);
    for (int z = 1; z < 95; ++z) map.flat(60, z, 12);  // 20 cells on from x 40 the ground is raised
    world_.use_map(map);
    go_to(149);
    for (int32_t position : {0x77FE, 0x77FF, 0x7800}) {
        SCOPED_TRACE(position);
        at(4, 17);
        g_view_target_x = 0x280000;
        g_view_target_z = 0x100000;
        g_view_actor.head.x = 0x280000;
        g_extra_actors[0].head.x = 0x290000;
        g_extra_actors[0].head.z = 0x100000;
        const int32_t origin = g_window_origin_x;
        g_view_position_x = position;
        world_.frames(1);
        const bool loops = position == 0x77FF;
        // The frame's scroll may move the window by a cell after the loop's 20.
        EXPECT_NEAR(g_window_origin_x, origin + (loops ? 20 : 0), 1);
        EXPECT_EQ(g_view_target_x, loops ? 0x3c0000 : 0x280000);
        EXPECT_EQ(g_view_actor.head.x, loops ? 0x3c0000 : 0x280000);
        EXPECT_EQ(g_extra_actors[0].head.x, loops ? 0x3d0000 : 0x290000);
        if (loops) {
            EXPECT_EQ(g_view_actor.head.height >> 16, fld_ground_height(0x3c0000, 0x100000));
            EXPECT_NE(fld_ground_height(0x3c0000, 0x100000), 0);
            EXPECT_EQ(g_view_height, fld_ground_height(0x3c0000, 0x100000));
        }
    }
}

// A destination between cells covers up to four of them; attribute 166 on any starts scene 2.
TEST_F(ModuleFourteenTest, Area191StepCountsEveryCellTheDestinationCovers) {
    go_to(191);
    set(5);
    struct Row {
        int32_t x, z;
        int cx, cz;  // the one cell marked
        int8_t taken;
    };
    const Row rows[] = {
        {0x280000, 0x1e0000, 40, 30, 1},  // whole cells: only its own
        {0x280000, 0x1e0000, 41, 30, 0},
        {0x278000, 0x1e0000, 40, 30, 1},  // half along x: x and x + 1
        {0x278000, 0x1e0000, 39, 30, 1},
        {0x278000, 0x1e0000, 39, 31, 0},
        {0x280000, 0x1d8000, 40, 29, 1},  // half along z
        {0x280000, 0x1d8000, 41, 29, 0},
        {0x278000, 0x1d8000, 39, 29, 1},  // both: four cells
        {0x278000, 0x1d8000, 40, 29, 1},
        {0x278000, 0x1d8000, 39, 30, 1},
        {0x278000, 0x1d8000, 40, 30, 1},
        {0x278000, 0x1d8000, 41, 30, 0},
        {0x278000, 0x1d8000, 39, 31, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << std::hex << r.x << " " << r.z << std::dec << " cell " << r.cx << "," << r.cz);
        FieldMapBuilder map(112, 96);
        map.ground_everywhere(0x00F80023).attribute(r.cx, r.cz, 166);
        world_.use_map(map);
        fld_unlock_player();
        evt_end_scene();
        EXPECT_EQ(evt_module14_step_hook(r.x, r.z), r.taken);
        EXPECT_EQ(g_scene_step, r.taken ? 2 : 0);
        EXPECT_EQ(g_scene_substep, r.taken ? 20 : 0);
        EXPECT_EQ(locked(), r.taken == 1);
    }
    clear_flags();
    EXPECT_EQ(evt_module14_step_hook(0x278000, 0x1d8000), 0);  // flag 5 clear
}

TEST_F(ModuleFourteenTest, Area150BeforeFlag10LeavesZone3WhateverTheEntrance) {
    for (uint8_t zone : {0, 1, 2, 3, 5}) {
        SCOPED_TRACE(int(zone));
        go_to(150, zone);
        EXPECT_EQ(g_area_entry_zone, 3);
        EXPECT_EQ(g_area_effect_step, 1);
    }
    set(10);
    go_to(150, 1);
    EXPECT_EQ(g_area_entry_zone, 1);
}

// Before the last battle the members recover without a new calculation, and only the
// followers' actors take the new records.
TEST_F(ModuleFourteenTest, TheRecoveryBeforeTheLastBattleKeepsTheLeadersCopy) {
    go_to(172);
    g_party_count = 3;
    const uint8_t ids[3] = {0, 1, 2};
    for (int k = 0; k < 3; ++k) {
        g_party_members[k] = ids[k];
        CharacterRecord& r = g_character_records[g_character_slot_of_id[ids[k]]];
        r.roster |= ROSTER_PRESENT;
        r.character_id = ids[k];
        r.current.max_hp = 300;
        r.current.max_ap = 40;
        r.current.gauge_max = 50;
        r.base.max_hp = 999;
        r.hp = 12;
        r.ap = 3;
        r.status = 0x4000;
        g_party_actors[k].character = r;
    }
    at(7, 23);
    world_.frames(1);
    EXPECT_EQ(g_scene_substep, 24);
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        const CharacterRecord& r = g_character_records[g_character_slot_of_id[ids[k]]];
        const CharacterRecord& copy = g_party_actors[k].character;
        EXPECT_EQ(r.current.max_hp, 300);  // nothing worked out anew
        EXPECT_EQ(r.hp, k == 0 ? 12 : 300);
        EXPECT_EQ(r.ap, k == 0 ? 3 : 40);
        EXPECT_EQ(r.status, k == 0 ? 0x4000 : 0);
        EXPECT_EQ(r.margin, k == 0 ? 0 : 50);
        EXPECT_EQ(copy.hp, k == 0 ? 12 : 300);
    }
    EXPECT_EQ(g_field_sprite_layer, 4);
}

// The effects that move their scenes on wait for a slot; with none free the scene stays where it
// is, and goes on once one is.
TEST_F(ModuleFourteenTest, EffectsThatMoveTheSceneWaitForASlot) {
    struct Case {
        const char* what;
        uint16_t area;
        int8_t step;
        uint8_t substep, s0, next, kind;
    };
    const Case cases[] = {
        {"the message darkness", 191, 2, 30, 5, 31, 145},
        {"the zoom darkness", 149, 4, 15, 0, 16, 141},
        {"the burst", 172, 7, 17, 9, 18, 151},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        go_to(c.area);
        world_.fill_effect_pool();
        at(c.step, c.substep);
        g_script_scratch[0] = c.s0;
        world_.frames(3);
        EXPECT_EQ(g_scene_substep, c.substep);
        world_.empty_effect_pool();
        ASSERT_TRUE(reach(c.step, c.next, 2));
        ASSERT_NE(g_module14_effect_slot, 255);
        EXPECT_EQ(g_effect_objects[g_module14_effect_slot].slot, c.kind);
        std::memset(g_effect_objects, 0, sizeof g_effect_objects);
    }
}

// Scene 1's pans are skipped without a slot, and the wait for the pan's end does not watch
// whatever the last pan left in the module's byte.
TEST_F(ModuleFourteenTest, TheToursPanWithoutASlotIsSkipped) {
    go_to(189);
    g_module14_effect_slot = 3;
    g_effect_objects[3].flags = 1;  // an older effect that never ends
    world_.fill_effect_pool();
    at(1, 3);
    world_.frames(1);
    EXPECT_EQ(g_scene_substep, 4);
    EXPECT_EQ(g_module14_effect_slot, 255);
    world_.frames(1);
    EXPECT_EQ(g_scene_substep, 5);
    EXPECT_TRUE(world_.message_open());
    world_.empty_effect_pool();
    EXPECT_EQ(evt_module14_start_pan(49, -682, 0, 512, 30, 900), 1);
    const EffectObject& pan = g_effect_objects[g_module14_effect_slot];
    EXPECT_EQ(pan.slot, 49);
    EXPECT_EQ(pan.angle_x, -682);
    EXPECT_EQ(pan.yaw, 512);
    EXPECT_EQ(pan.step_frames, 30);
    EXPECT_EQ(pan.velocity_x, 900);
}

// Scene 2's way back reaches its message wait with no count set: a count of 0 has run out, so the
// message comes in the first frame rather than 65535 frames on.
TEST_F(ModuleFourteenTest, AWaitNeverSetHasRunOut) {
    go_to(191);
    g_scene_wait = 0;
    at(2, 34);
    world_.frames(1);
    EXPECT_EQ(g_scene_substep, 35);
    EXPECT_TRUE(world_.message_open());
}

// The quake of scene 2 takes its offset back when it ends, at whatever point of its cycle.
TEST_F(ModuleFourteenTest, TheQuakeLeavesTheCameraWhereItFoundIt) {
    go_to(196);
    for (uint16_t wait : {29, 30, 31, 32}) {
        SCOPED_TRACE(wait);
        at(2, 3);
        g_scene_wait = wait;
        g_script_scratch[0] = 4;
        const int16_t before = g_camera_offset_y;
        bool moved = false;
        for (int i = 0; i < wait; ++i) {
            g_frame_counter = static_cast<uint32_t>(i);
            world_.frames(1);
            moved = moved || g_camera_offset_y != before;
        }
        EXPECT_TRUE(moved);
        ASSERT_TRUE(reach(2, 4, 2));
        EXPECT_EQ(g_camera_offset_y, before);
    }
}

}  // namespace
