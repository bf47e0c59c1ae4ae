// Story module 6, the sixth chapter, on the story harness.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "core/data/flags.h"
#include "core/data/area_state.h"
#include "core/data/mode_state.h"
#include "core/party/characters.h"
#include "core/party/items.h"
#include "core/ui/message_window.h"
#include "effects/effects.h"
#include "events/event_core.h"
#include "events/modules/module_routines.h"
#include "events/modules/modules.h"
#include "events/scene_toolkit.h"
#include "battle/species/boss_memory.h"
#include "field/party/encounter_setup.h"
#include "field/party/party_roster.h"
#include "field/script/move_script_state.h"
#include "extras/extras.h"
#include "field/actors/field_actor.h"
#include "field/field.h"
#include "field/party/party_actor.h"
#include "field/story_names.h"
#include "menus/subscreen_state.h"
#include "support/builders/silent_mpeg.h"
#include "support/doubles/gameloop_doubles.h"
#include "support/kits/story_harness.h"
#include "chapter_walk.h"

namespace {

class ChapterSixTest : public ChapterWalk {
protected:
    ChapterSixTest() : ChapterWalk(6) {}
    void SetUp() override {
        world_.start(6, 39);
        world_.clear_record();
    }
    // The party change screen closes with its done byte set; the field mode is back.
    void close_party_change() {
        ASSERT_TRUE(world_.run_until([] { return g_game_mode == GAME_MODE_SERVICES; }, 60));
        g_party_change_done = 1;
        g_game_mode = GAME_MODE_FIELD;
        g_mode_request = REQUEST_NONE;
    }
    // The camp menu closes: the request back to 0 and the variant byte cleared.
    void close_camp_menu() {
        ASSERT_TRUE(world_.run_until([] { return g_game_mode == GAME_MODE_CAMP_MENU; }, 60));
        g_game_mode = GAME_MODE_FIELD;
        g_mode_request = REQUEST_NONE;
        g_subscreen_camp_variant = 0;
    }
    // Effect kind 69's contract: the try's outcome in flag 38 of the current module, flag 45
    // cleared at its end, the object freed.
    static void timing_hit() { timing_end(true); }
    static void timing_miss() { timing_end(false); }
    static void timing_end(bool hit) {
        if (++g_current_object->step_frames < 2) return;  // the window stays open a frame
        if (hit) sys_set_flag(g_module_flags, 38);
        else sys_clear_flag(g_module_flags, 38);
        sys_clear_flag(g_module_flags, 45);
        g_current_object->flags = 0;
    }
    ChapterStreams streams_{"OYASUMI", "AKURYOU", "ITEM01"};
    // Two pieces of music, in the streams' folder, so that playing them shows.
    const bool music_ = [] {
        const std::vector<uint8_t> mp3 = silent_frames(4);
        std::filesystem::create_directories("BGM");
        for (const char* name : {"BGM/058.DAT", "BGM/069.DAT"})
            std::ofstream(name, std::ios::binary).write(reinterpret_cast<const char*>(mp3.data()), static_cast<std::streamsize>(mp3.size()));
        return true;
    }();
};

// The scenes the chapter's scripts and the battles' hooks start by writing the scene step.
void script_starts(int8_t step, uint8_t substep) {
    fld_lock_player();
    evt_start_scene(step, substep);
}

// The walk from area 39 to the load of area 76 that asks for module 7: scenes 1 to 15 and 17
// on their main ways, battles 23 to 28 with the bytes their hooks write.
TEST_F(ChapterSixTest, TheChapterFromArea39ToTheLoadOfArea76ThatAsksForModule7) {
    EXPECT_EQ(g_event_module, 6);
    EXPECT_EQ(g_character_records[7].hp, 50);

    // Area 39: scene 1 from talk handler 1, then scene 2's parts.
    talk(1);
    EXPECT_TRUE(locked());
    ASSERT_TRUE(reach(1, 1, 2));
    ASSERT_TRUE(cue(8, 1, 3, 3));
    EXPECT_TRUE(flag(62));
    EXPECT_TRUE(flag(3));
    EXPECT_TRUE(world_.recorded("area 39 1966080 2555904 129"));
    ASSERT_TRUE(arrived(39));
    ASSERT_TRUE(cue(17, 1, 4, 3));
    ASSERT_TRUE(arrived(39));
    ASSERT_TRUE(reach(1, 7, 200));
    ASSERT_TRUE(reach(1, 10, 100));
    ASSERT_TRUE(cue(2, 0, 0, 100));
    EXPECT_FALSE(flag(62));
    EXPECT_FALSE(locked());

    talk(2);
    ASSERT_TRUE(reach(2, 1, 2));
    ASSERT_TRUE(cue(4, 0, 0));
    EXPECT_TRUE(flag(4));
    EXPECT_EQ(evt_call_step_hook(0x310000, 0x280000), 1);
    EXPECT_EQ(g_script_scratch[0], 10);
    ASSERT_TRUE(message_shown(66));
    world_.close_message();
    ASSERT_TRUE(reach(0, 0, 3));
    EXPECT_FALSE(locked());
    leader().facing = 3;
    talk(3);
    ASSERT_TRUE(reach(2, 11, 2));
    EXPECT_TRUE(world_.recorded("cast 5"));
    ASSERT_TRUE(cue(20, 0, 0));
    EXPECT_TRUE(flag(5));
    talk(3);  // flag 5 closes it
    EXPECT_FALSE(locked());
    talk(4);
    EXPECT_TRUE(flag(4));
    ASSERT_TRUE(reach(2, 16, 2));
    ASSERT_TRUE(cue(26, 2, 17));
    ASSERT_TRUE(reach(2, 18, 70));  // the pan kept in byte 1 has ended
    EXPECT_EQ(g_script_scratch[0], 27);
    ASSERT_TRUE(cue(28, 2, 19));
    ASSERT_TRUE(cue(30, 0, 0));
    EXPECT_TRUE(flag(7));

    // The second step row starts scene 3 and lets the step go on: areas 47, 53 and 45.
    EXPECT_EQ(evt_call_step_hook(0x430000, 0x370000), 0);
    EXPECT_TRUE(flag(8));
    EXPECT_TRUE(locked());
    ASSERT_TRUE(arrived(47));
    ASSERT_TRUE(reach(3, 3, 60));
    ASSERT_TRUE(cue(3, 3, 4));
    ASSERT_TRUE(cue(7, 3, 5));
    ASSERT_TRUE(cue(10, 3, 8, 3));
    ASSERT_TRUE(cue(12, 3, 9));
    ASSERT_TRUE(cue(13, 3, 10));
    ASSERT_TRUE(cue(14, 3, 11));
    EXPECT_TRUE(flag(10));
    ASSERT_TRUE(arrived(53));
    ASSERT_TRUE(reach(3, 12, 3));
    ASSERT_TRUE(cue(1, 3, 13));
    ASSERT_TRUE(cue(2, 3, 14));
    EXPECT_TRUE(flag(9));
    EXPECT_TRUE(flag(11));
    EXPECT_TRUE(world_.recorded("item key:4 +1"));
    ASSERT_TRUE(cue(50, 3, 15));
    ASSERT_TRUE(arrived(45));
    ASSERT_TRUE(reach(0, 0, 3));
    EXPECT_FALSE(locked());

    // Area 46 after flag 11: scene 17 through area 60 to area 87.
    go_to(46);
    EXPECT_TRUE(flag(60));
    EXPECT_EQ(g_scene_step, 17);
    ASSERT_TRUE(arrived(46));
    ASSERT_TRUE(reach(17, 3, 60));
    ASSERT_TRUE(cue(15, 17, 4));
    ASSERT_TRUE(cue(20, 17, 5));
    ASSERT_TRUE(cue(24, 17, 6));
    ASSERT_TRUE(cue(27, 17, 7));
    ASSERT_TRUE(arrived(60));
    ASSERT_TRUE(cue(9, 17, 10, 4));
    EXPECT_TRUE(flag(61));
    ASSERT_TRUE(arrived(87));
    ASSERT_TRUE(reach(0, 0, 3));

    // Area 94: scene 4's three parts.
    go_to(94);
    talk(6);
    ASSERT_TRUE(message_shown(13));
    world_.close_message();
    ASSERT_TRUE(reach(4, 2, 3));
    ASSERT_TRUE(cue(1, 4, 3));
    EXPECT_EQ(g_view_target_x, 0x350000);
    ASSERT_TRUE(reach(4, 4, 600));
    ASSERT_TRUE(cue(10, 4, 5));
    ASSERT_TRUE(message_shown(26, 200));
    world_.close_message();
    ASSERT_TRUE(reach(4, 7, 3));
    EXPECT_TRUE(flag(13));
    ASSERT_TRUE(arrived(94));
    ASSERT_TRUE(cue(13, 0, 0));
    EXPECT_TRUE(flag(15));
    EXPECT_EQ(evt_call_step_hook(0x430000, 0x330000), 1);
    ASSERT_TRUE(message_shown(41));
    world_.close_message();
    ASSERT_TRUE(reach(4, 12, 3));
    ASSERT_TRUE(cue(21, 0, 0));
    EXPECT_TRUE(flag(14));
    talk(7);
    ASSERT_TRUE(message_shown(41));
    world_.close_message();
    ASSERT_TRUE(reach(4, 22, 3));
    ASSERT_TRUE(cue(1, 0, 0));
    EXPECT_TRUE(flag(16));

    // Area 57: scene 5 through area 53 (the composition presets) to area 87.
    go_to(57);
    EXPECT_EQ(evt_call_step_hook(0x280000, 0x520000), 1);
    ASSERT_TRUE(arrived(53, 100));
    ASSERT_TRUE(cue(12, 5, 3));
    EXPECT_TRUE(flag(17));
    ASSERT_TRUE(reach(5, 4, 100));
    world_.frames(2);
    EXPECT_EQ(g_scene_substep, 4);
    world_.end_stream();
    ASSERT_TRUE(arrived(87, 100));
    ASSERT_TRUE(reach(0, 0, 3));
    EXPECT_FALSE(locked());

    // Area 94 after flag 17: scene 6 at sub-step 30, then talk handlers 8 and 9.
    go_to(94);
    EXPECT_TRUE(flag(59));
    ASSERT_TRUE(arrived(94));
    ASSERT_TRUE(reach(6, 32, 3));
    ASSERT_TRUE(cue(54, 0, 0));
    talk(8);
    ASSERT_TRUE(reach(6, 1, 2));
    ASSERT_TRUE(cue(9, 6, 2, 3));
    EXPECT_TRUE(flag(18));
    ASSERT_TRUE(arrived(94));
    EXPECT_EQ(g_camera_distance, 1152);
    ASSERT_TRUE(message_shown(56));
    world_.close_message();
    ASSERT_TRUE(reach(6, 5, 100));
    ASSERT_TRUE(cue(2, 6, 6));
    EXPECT_EQ(g_script_scratch[0], 3);
    ASSERT_TRUE(reach(6, 7, 20));
    EXPECT_EQ(g_camera_distance, 0);
    ASSERT_TRUE(cue(19, 6, 8));
    ASSERT_TRUE(reach(6, 9, 40));
    ASSERT_TRUE(cue(22, 6, 10));
    EXPECT_TRUE(flag(19));
    ASSERT_TRUE(arrived(94));
    ASSERT_TRUE(cue(34, 0, 0));
    talk(9);
    ASSERT_TRUE(reach(6, 21, 2));
    ASSERT_TRUE(cue(4, 6, 22));
    ASSERT_TRUE(reach(6, 23, 600));
    const uint32_t money = g_money;
    ASSERT_TRUE(cue(7, 6, 24));
    EXPECT_EQ(g_money, money + 1000);
    ASSERT_TRUE(cue(9, 0, 0));
    EXPECT_TRUE(flag(20));

    // Talk handler 10's stream; the area 94 box before and after flag 30.
    talk(10);
    ASSERT_TRUE(reach(10, 1, 2));
    ASSERT_TRUE(cue(8, 10, 2));
    world_.frames(2);
    world_.end_stream();
    ASSERT_TRUE(reach(10, 3, 5));
    ASSERT_TRUE(cue(10, 0, 0));
    EXPECT_EQ(evt_call_step_hook(0x1b8000, 0x3d0000), 1);
    ASSERT_TRUE(message_shown(19));
    world_.close_message();
    ASSERT_TRUE(reach(0, 0, 3));
    set(30);
    EXPECT_EQ(evt_call_step_hook(0x1c0000, 0x3f8000), 1);
    EXPECT_EQ(g_script_scratch[0], 20);
    ASSERT_TRUE(reach(10, 6, 2));
    EXPECT_TRUE(flag(36));
    ASSERT_TRUE(cue(23, 0, 0));
    EXPECT_EQ(evt_call_step_hook(0x1c0000, 0x3f8000), 0);

    // Area 92: scene 7's game and both prizes, scene 8 with battles 25 and 26, scene 9 with 27.
    g_character_records[7].weapon = 3;
    g_character_records[7].armour[2] = 5;
    g_gameloop_bate_frames = 3;
    script_starts(7, 0);
    ASSERT_TRUE(arrived(92, 10));
    EXPECT_TRUE(g_event_scene_flags & SCENE_FLAG_ALT_MAP);
    ASSERT_TRUE(message_shown(1));
    world_.close_message();
    ASSERT_TRUE(reach(7, 4, 3));
    ASSERT_TRUE(cue(2, 7, 5));
    EXPECT_EQ(g_mode_request, REQUEST_BATE);
    EXPECT_EQ(g_bate_variant, 0);
    ASSERT_TRUE(reach(7, 11, 200));
    EXPECT_TRUE(flag(26));
    EXPECT_TRUE(flag(27));
    ASSERT_TRUE(arrived(92));
    ASSERT_TRUE(cue(3, 0, 0));

    uint8_t ids[3] = {4, 0, 2};
    for (int k = 0; k < 3; ++k) g_party_actors[k].character.character_id = ids[k];
    g_party_count = 2;
    g_battle_members[0] = 4;
    g_battle_members[1] = 2;
    script_starts(8, 0);
    ASSERT_TRUE(reach(8, 3, 3));
    EXPECT_TRUE(world_.recorded("battle 25"));
    EXPECT_EQ(g_party_count, 1);
    world_.win_battle(4);  // the tutorial's victory
    ASSERT_TRUE(reach(8, 5, 3));
    ASSERT_TRUE(arrived(92, 20));
    ASSERT_TRUE(cue(4, 0, 0, 3));
    script_starts(8, 10);
    ASSERT_TRUE(reach(8, 11, 2));
    ASSERT_TRUE(cue(2, 8, 12));
    ASSERT_TRUE(cue(3, 8, 13));
    EXPECT_TRUE(world_.recorded("battle 26"));
    win(4);  // the sparring match's victory
    ASSERT_TRUE(reach(8, 14, 3));
    ASSERT_TRUE(arrived(92, 20));
    g_gameloop_bate_frames = 3;
    ASSERT_TRUE(cue(10, 8, 15));
    EXPECT_EQ(g_bate_variant, 1);
    ASSERT_TRUE(message_shown(35, 100));
    world_.close_message();
    ASSERT_TRUE(arrived(87, 20));
    EXPECT_TRUE(flag(28));
    EXPECT_FALSE(g_event_scene_flags & SCENE_FLAG_ALT_MAP);
    ASSERT_TRUE(reach(0, 0, 3));

    script_starts(9, 0);
    ASSERT_TRUE(reach(9, 1, 2));
    ASSERT_TRUE(cue(10, 9, 5));
    EXPECT_TRUE(flag(29));
    ASSERT_TRUE(arrived(92));
    ASSERT_TRUE(cue(15, 9, 6));
    EXPECT_TRUE(world_.recorded("battle 27"));
    world_.win_battle(7);
    ASSERT_TRUE(reach(9, 10, 2));
    EXPECT_TRUE(flag(31));
    ASSERT_TRUE(arrived(92));
    ASSERT_TRUE(cue(20, 9, 6));
    ASSERT_TRUE(arrived(87));
    EXPECT_TRUE(flag(33));  // area 87's logic ends the scene
    EXPECT_EQ(g_scene_step, 0);
    EXPECT_FALSE(locked());

    // Area 67: scene 12 with battles 23 and 24 and the member change.
    go_to(67);
    EXPECT_EQ(evt_call_step_hook(0x1c0000, 0x1f0000), 1);
    ASSERT_TRUE(reach(12, 2, 3));
    ASSERT_TRUE(cue(1, 12, 3));
    ASSERT_TRUE(cue(3, 12, 4));
    ASSERT_TRUE(cue(5, 12, 5));
    EXPECT_TRUE(world_.recorded("battle 23"));
    win(10);
    ASSERT_TRUE(reach(12, 6, 2));
    ASSERT_TRUE(cue(29, 12, 7));
    ASSERT_TRUE(message_shown(13, 60));
    g_message_flags |= MSG_FINISHED;
    ASSERT_TRUE(reach(12, 10, 3));
    EXPECT_EQ(g_mode_request, REQUEST_PARTY_CHANGE);
    close_party_change();
    ASSERT_TRUE(reach(12, 12, 3));
    EXPECT_EQ(g_mode_request, REQUEST_CAMP_MENU);
    close_camp_menu();
    ASSERT_TRUE(reach(12, 14, 3));
    ASSERT_TRUE(cue(60, 12, 15));
    EXPECT_TRUE(world_.recorded("battle 24"));
    win(5);
    ASSERT_TRUE(reach(12, 16, 2));
    EXPECT_TRUE(flag(0));
    ASSERT_TRUE(reach(12, 19, 100));
    EXPECT_TRUE(flag(1));
    ASSERT_TRUE(arrived(67));
    ASSERT_TRUE(cue(20, 0, 0));
    EXPECT_EQ(evt_call_step_hook(0x1c0000, 0x1f0000), 0);

    // Area 77: the offer (zone 0), the timing game (zone 2), scene 14 and battle 28, zone 3.
    go_to(77);
    leader().facing = 1;
    sys_add_item(1, 71, 1);
    stand_at(93, 52);
    EXPECT_GE(evt_call_action_hook(93, 52), 0);
    ASSERT_TRUE(message_shown(9));
    signal(1);
    world_.close_message();
    ASSERT_TRUE(reach(11, 8, 3));
    ASSERT_TRUE(cue(2, 11, 9));
    ASSERT_TRUE(cue(3, 0, 0));
    EXPECT_TRUE(flag(37));
    world_.run_effect_kind(69, timing_hit);
    stand_at(93, 46);
    EXPECT_GE(evt_call_action_hook(93, 46), 0);
    ASSERT_TRUE(message_shown(12));
    world_.close_message();
    ASSERT_TRUE(reach(13, 5, 5));
    ASSERT_TRUE(cue(1, 0, 0));
    EXPECT_TRUE(flag(39));

    EXPECT_EQ(evt_call_step_hook(0x300000, 0x40000), 1);
    ASSERT_TRUE(cue(4, 14, 2));
    world_.close_message();
    ASSERT_TRUE(reach(14, 5, 3));
    ASSERT_TRUE(cue(10, 0, 0));
    EXPECT_TRUE(flag(40));
    talk(11);
    ASSERT_TRUE(reach(14, 12, 3));
    world_.close_message();
    ASSERT_TRUE(reach(14, 13, 3));
    ASSERT_TRUE(cue(15, 0, 0));
    EXPECT_TRUE(flag(41));
    EXPECT_EQ(evt_call_step_hook(0x1b8000, 0x40000), 1);
    ASSERT_TRUE(reach(14, 21, 2));
    ASSERT_TRUE(cue(21, 14, 22));
    ASSERT_TRUE(cue(26, 14, 23));
    ASSERT_TRUE(cue(28, 14, 30));
    world_.close_message();
    ASSERT_TRUE(reach(14, 35, 3));
    EXPECT_TRUE(world_.recorded("battle 28"));
    win(30);
    ASSERT_TRUE(reach(0, 0, 2));
    EXPECT_TRUE(flag(42));

    sys_set_flag(g_global_flags, 5);
    sys_set_flag(g_global_flags, 6);
    leader().facing = 1;
    stand_at(116, 6);
    EXPECT_GE(evt_call_action_hook(116, 6), 0);
    ASSERT_TRUE(message_shown(27));
    world_.close_message();
    ASSERT_TRUE(reach(15, 9, 3));
    ASSERT_TRUE(cue(41, 15, 10));
    ASSERT_TRUE(reach(15, 11, 100));
    ASSERT_TRUE(reach(15, 12, 100));
    ASSERT_TRUE(cue(45, 15, 13));
    ASSERT_TRUE(reach(15, 17, 200));  // both pans have ended
    ASSERT_TRUE(cue(53, 15, 18));
    ASSERT_TRUE(cue(66, 15, 19));
    world_.frames(2);
    world_.end_stream();
    ASSERT_TRUE(reach(15, 20, 5));
    ASSERT_TRUE(cue(71, 15, 21));
    world_.close_message();
    ASSERT_TRUE(reach(15, 22, 3));
    ASSERT_TRUE(cue(73, 0, 0));
    EXPECT_TRUE(flag(44));
    EXPECT_TRUE(world_.recorded("item 0:87 +1"));
    EXPECT_GE(evt_call_action_hook(116, 6), 0);  // flag 44: message 38 from now on
    ASSERT_TRUE(message_shown(38));
    world_.close_message();
    ASSERT_TRUE(reach(0, 0, 3));

    // Area 76: the chapter's end; the next load makes module 7 current.
    go_to(76);
    EXPECT_TRUE(flag(63));
    EXPECT_EQ(g_event_module, 6);
    go_to(175);
    EXPECT_EQ(g_event_module, 7);
}

// Battle 27's two other ways on: each ends in area 87 with byte 2 = 1 for its logic, which
// frees the player and ends the scene.
TEST_F(ChapterSixTest, Battle27sOtherContinuationsEndInArea87) {
    struct Case {
        uint8_t substep, cue;
        uint16_t message;
    } cases[] = {{15, 20, 43}, {20, 2, 41}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.substep);
        g_gameloop_bate_frames = 0;
        set(29);
        g_event_scene_flags |= SCENE_FLAG_ALT_MAP;
        script_starts(9, 6);
        world_.win_battle(c.substep);
        ASSERT_TRUE(reach(9, c.substep + 1, 2));
        ASSERT_TRUE(cue(c.cue, 9, c.substep + 2));
        EXPECT_TRUE(flag(32));
        ASSERT_TRUE(message_shown(c.message, 200));
        world_.close_message();
        ASSERT_TRUE(arrived(87, 30));
        EXPECT_FALSE(flag(29));
        EXPECT_FALSE(g_event_scene_flags & SCENE_FLAG_ALT_MAP);
        EXPECT_EQ(g_scene_step, 0);
        EXPECT_FALSE(locked());
        clear_flags();
    }
}

// The hop over speed index, distance and arc: the frames it answers 1, the end on the
// half-cell grid and 576 above the ground; a speed of 0 answers 0 at once.
TEST_F(ChapterSixTest, TheHopOverSpeedDistanceAndArc) {
    struct Case {
        uint8_t speed_index;
        int8_t dx, dz;
        int16_t vy, gravity;
        int moving_frames;  // -1: not counted (the arc lands when it comes down)
    } cases[] = {
        {0, 4, 0, 0, 0, 0},      // speed 0: no hop
        {2, 4, 0, 0, 0, 32},     // speed 2: 8 frames a half cell
        {2, 0, -3, 0, 0, 24},
        {2, 0, 0, 0, 0, 8},      // no distance: one unit on the spot
        {8, 3, -2, 0, 0, 3},     // speed 64: one frame a half cell, not a division by 0
        {2, 4, 4, 64, -1024, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.speed_index) << " " << int(c.dx) << "," << int(c.dz));
        ObjectHead o{};
        o.flags = OBJ_ACTIVE;
        o.x = 0x200000;
        o.z = 0x200000;
        const int32_t ground = fld_ground_height(o.x, o.z);
        o.height = (ground + 576) << 16;
        MoveScriptState state{};
        state.speed_index = c.speed_index;
        g_current_object = &o;
        int answered = 0;
        int32_t peak = o.height;
        while (answered < 400 && evt_module06_object_dispatch(&state, c.dx, c.dz, c.vy, c.gravity, 255, 0) != 0) {
            ++answered;
            peak = std::max(peak, o.height);
        }
        if (c.speed_index == 0) {
            EXPECT_EQ(answered, 0);
            EXPECT_EQ(o.x, 0x200000);
            continue;
        }
        // The start and every moving frame answer 1; on flat ground with no arc the landing
        // answers 0 at once.
        if (c.moving_frames >= 0) EXPECT_EQ(answered, 1 + c.moving_frames);
        else EXPECT_GT(peak, (ground + 576) << 16);
        EXPECT_EQ(o.x & 0x7FFF, 0);
        EXPECT_EQ(o.z & 0x7FFF, 0);
        EXPECT_LE(std::abs(o.x - (0x200000 + c.dx * 0x8000)), 0x8000);
        EXPECT_LE(std::abs(o.z - (0x200000 + c.dz * 0x8000)), 0x8000);
        if (c.speed_index == 2) {
            EXPECT_EQ(o.x, 0x200000 + c.dx * 0x8000);
            EXPECT_EQ(o.z, 0x200000 + c.dz * 0x8000);
        }
        EXPECT_EQ(o.height, (fld_ground_height(o.x, o.z) + 576) << 16);
        EXPECT_EQ(o.sub_sub_state, 0);  // ready for the next leg
    }
    g_current_object = nullptr;
}

// Scene 8: the party actors sorted by character id with their whole records, the second member
// list and its count kept for the solo battle's routine, and the party down to one.
TEST_F(ChapterSixTest, Scene8SortsThePartyAndKeepsTheSecondList) {
    const uint8_t ids[3] = {5, 0, 2};
    for (int k = 0; k < 3; ++k) {
        g_party_actors[k] = PartyActor{};
        g_party_actors[k].character.character_id = ids[k];
        g_party_actors[k].head.x = 0x10000 * (k + 1);  // a field of each whole record
        g_party_actors[k].character.hp = static_cast<uint16_t>(100 + ids[k]);
    }
    evt_module06_sort_party_actors();
    const uint8_t want[3] = {0, 2, 5};
    const int32_t x_of[3] = {0x20000, 0x30000, 0x10000};
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(g_party_actors[k].character.character_id, want[k]);
        EXPECT_EQ(g_party_actors[k].head.x, x_of[k]);
        EXPECT_EQ(g_party_actors[k].character.hp, 100 + want[k]);
    }

    g_party_count = 2;
    g_battle_members[0] = 4;
    g_battle_members[1] = 1;
    g_battle_members[2] = 255;
    script_starts(8, 0);
    ASSERT_TRUE(reach(8, 3, 3));
    EXPECT_EQ(g_boss_memory.party_list_length, 2);
    EXPECT_EQ(g_boss_memory.party_list[0], 4);
    EXPECT_EQ(g_boss_memory.party_list[1], 1);
    EXPECT_EQ(g_battle_members[0], 0);
    EXPECT_EQ(g_battle_members[1], 255);
    EXPECT_EQ(g_party_count, 1);
    world_.win_battle(4);
    // What the solo battle's routine puts back survives the battle.
    EXPECT_EQ(g_boss_memory.party_list_length, 2);
    EXPECT_EQ(g_boss_memory.party_list[1], 1);
}

// The party state the presets and removals change.
struct PartyState {
    uint8_t members[3], battle[3], count, file;
    uint8_t roster[CHARACTER_RECORD_COUNT];
    bool operator==(const PartyState&) const = default;
};
PartyState party_state() {
    PartyState p{};
    std::memcpy(p.members, g_party_members, 3);
    std::memcpy(p.battle, g_battle_members, 3);
    p.count = g_party_count;
    p.file = g_party_file;
    for (int r = 0; r < CHARACTER_RECORD_COUNT; ++r) p.roster[r] = g_character_records[r].roster;
    return p;
}
void set_party_state(const PartyState& p) {
    std::memcpy(g_party_members, p.members, 3);
    std::memcpy(g_battle_members, p.battle, 3);
    g_party_count = p.count;
    g_party_file = p.file;
    for (int r = 0; r < CHARACTER_RECORD_COUNT; ++r) g_character_records[r].roster = p.roster[r];
}

// Area 53's composition presets and area 39's removals over compositions 0 to 6: each leaves the
// party as the named presets and removals do from the same start.
TEST_F(ChapterSixTest, TheCompositionPresetsAndTheArea39Removals) {
    struct Case {
        uint8_t composition;
        std::vector<std::pair<char, uint8_t>> presets;  // area 53
        std::vector<uint8_t> absent;                    // area 39
        int8_t removal_preset_b;
    } cases[] = {
        {0, {{'B', 3}, {'A', 1}}, {5, 6}, 0}, {1, {}, {6, 2}, 1}, {2, {{'B', 4}, {'A', 1}}, {2, 5}, 2},
        {3, {{'B', 3}, {'A', 2}}, {}, -1},    {4, {{'B', 5}, {'A', 3}}, {}, -1},
        {5, {}, {}, -1},                      {6, {{'B', 4}, {'A', 2}}, {}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.composition));
        for (CharacterRecord& r : g_character_records) r.roster |= ROSTER_PRESENT;
        g_party_members[0] = 0;
        g_party_members[1] = 1;
        g_party_members[2] = 255;
        g_party_count = 2;
        g_party_file = c.composition;
        const PartyState start = party_state();

        // Area 53 with flags 11 and 14 set and 17 clear.
        clear_flags();
        set(11);
        set(14);
        go_to(53);
        const PartyState after_53 = party_state();
        set_party_state(start);
        for (auto [table, n] : c.presets) {
            if (table == 'A') fld_call_module_party_preset(n);
            else fld_call_module_party_preset_b(n);
        }
        EXPECT_TRUE(after_53 == party_state());
        if (c.presets.empty()) {
            EXPECT_TRUE(after_53 == start);
        }

        // Area 39 before flag 3.
        set_party_state(start);
        clear_flags();
        go_to(39);
        const PartyState after_39 = party_state();
        set_party_state(start);
        for (uint8_t id : c.absent) g_character_records[g_character_slot_of_id[id]].roster &= ~ROSTER_PRESENT;
        if (c.removal_preset_b >= 0) fld_call_module_party_preset_b(static_cast<uint8_t>(c.removal_preset_b));
        EXPECT_TRUE(after_39 == party_state());
        set_party_state(start);
    }
}

// The prizes of the mode-9 game across both chapters: each handed out once (module 7 answers
// with system message 1 for the one module 6 gave), a full list leaves it for later, the copied
// name ends after its 16 bytes.
TEST_F(ChapterSixTest, ThePrizesAreHandedOutOnceAcrossBothChapters) {
    g_character_records[7].weapon = 3;      // weapon 4
    g_character_records[7].armour[2] = 8;   // armour 9
    std::memcpy(g_weapon_records[4].name, "SIXTEEN-BYTE-NAM", 16);
    std::memcpy(g_armour_records[9].name, "ARMOUR-NAME-16-B", 16);
    std::memset(g_name_strings, 'x', sizeof g_name_strings);

    // A full weapon list: scene 16 ends with byte 0 = 32, flag 34 clear.
    Inventory saved = g_inventory;
    for (int e = 0; e < INVENTORY_ENTRIES; ++e) {
        g_inventory.ids[1][e] = static_cast<uint8_t>(e + 100 > 255 ? e : e + 100);
        g_inventory.counts[1][e] = 99;
    }
    talk(12);
    ASSERT_TRUE(reach(16, 1, 2));
    ASSERT_TRUE(cue(31, 0, 0));
    EXPECT_EQ(g_script_scratch[0], 32);
    EXPECT_FALSE(flag(34));
    EXPECT_FALSE(locked());
    g_inventory = saved;

    talk(12);
    ASSERT_TRUE(reach(16, 1, 2));
    ASSERT_TRUE(cue(31, 16, 21));
    EXPECT_TRUE(flag(34));
    EXPECT_TRUE(world_.recorded("item 1:4 +1"));
    EXPECT_EQ(std::memcmp(g_name_strings[0], "SIXTEEN-BYTE-NAM", 16), 0);
    EXPECT_EQ(g_name_strings[0][16], 0);
    ASSERT_TRUE(message_shown(148));
    world_.close_message();
    ASSERT_TRUE(reach(0, 0, 3));
    world_.clear_record();
    talk(12);
    ASSERT_TRUE(message_shown(1));
    EXPECT_FALSE(world_.recorded("item 1:4 +1"));
    world_.close_message();
    ASSERT_TRUE(reach(0, 0, 3));

    // Module 7 from here: talk handler 3 has nothing left to give, talk handler 4 the armour.
    evt_select_module(7);
    world_.frames(2);
    ASSERT_EQ(g_event_module, 7);
    world_.clear_record();
    talk(3);
    ASSERT_TRUE(message_shown(1));
    EXPECT_EQ(g_scene_step, 7);
    world_.close_message();
    ASSERT_TRUE(reach(0, 0, 3));
    talk(4);
    ASSERT_TRUE(reach(7, 12, 2));
    ASSERT_TRUE(cue(36, 7, 21));
    EXPECT_TRUE(sys_test_flag(g_module_flag_blocks[6], 35));
    EXPECT_FALSE(sys_test_flag(g_module_flag_blocks[7], 35));
    EXPECT_TRUE(world_.recorded("item 2:9 +1"));
    EXPECT_EQ(std::memcmp(g_name_strings[1], "ARMOUR-NAME-16-B", 16), 0);
    EXPECT_EQ(g_name_strings[1][16], 0);
    EXPECT_EQ(g_name_strings[2][0], 'x');
    ASSERT_TRUE(message_shown(149));
    world_.close_message();
    ASSERT_TRUE(reach(0, 0, 3));
    world_.clear_record();
    talk(4);
    ASSERT_TRUE(message_shown(1));
    EXPECT_FALSE(world_.recorded("item 2:9 +1"));
}

// The timing game of zone 2: a hit sets flag 39 and opens zone 3's scene; a miss after the offer
// plays the second try's cast once; with every effect object taken the try waits at sub-step 1.
TEST_F(ChapterSixTest, TheTimingGame) {
    go_to(77);
    leader().facing = 1;
    auto start_try = [this] {
        stand_at(93, 46);
        EXPECT_GE(evt_call_action_hook(93, 46), 0);
        EXPECT_TRUE(message_shown(12));
        world_.close_message();
    };

    // All 20 slots busy: the scene stays at 1 (flag 45 not set) until one frees.
    world_.run_effect_kind(69, timing_miss);
    world_.fill_effect_pool();
    start_try();
    world_.frames(5);
    EXPECT_EQ(g_scene_substep, 1);
    EXPECT_FALSE(flag(45));
    world_.empty_effect_pool();
    ASSERT_TRUE(reach(0, 0, 10));  // the miss without the offer ends the scene
    EXPECT_TRUE(world_.recorded("effect kind 69 slot 0"));
    EXPECT_FALSE(flag(45));
    EXPECT_FALSE(flag(39));
    EXPECT_FALSE(locked());

    // A miss with the offer taken: the second try's cast, flag 37 spent.
    set(37);
    world_.clear_record();
    start_try();
    ASSERT_TRUE(reach(13, 8, 5));
    EXPECT_TRUE(world_.recorded("cast 2"));
    EXPECT_FALSE(flag(37));
    EXPECT_TRUE(sys_test_flag(g_global_flags, 47));
    ASSERT_TRUE(cue(1, 0, 0));
    EXPECT_FALSE(sys_test_flag(g_global_flags, 47));

    // Zone 3 before the win: scene 15 at 0.
    sys_set_flag(g_global_flags, 5);
    sys_set_flag(g_global_flags, 6);
    stand_at(116, 6);
    EXPECT_GE(evt_call_action_hook(116, 6), 0);
    EXPECT_EQ(g_scene_substep, 0);
    ASSERT_TRUE(message_shown(26));
    world_.close_message();
    ASSERT_TRUE(reach(0, 0, 3));

    // A hit: flag 39, then zone 3 starts scene 15 at 5; zone 2 takes no more tries.
    world_.run_effect_kind(69, timing_hit);
    start_try();
    ASSERT_TRUE(reach(13, 5, 5));
    EXPECT_TRUE(world_.recorded("cast 1"));
    ASSERT_TRUE(cue(1, 0, 0));
    EXPECT_TRUE(flag(39));
    stand_at(93, 46);
    evt_call_action_hook(93, 46);
    EXPECT_EQ(g_scene_step, 0);
    stand_at(116, 6);
    EXPECT_GE(evt_call_action_hook(116, 6), 0);
    EXPECT_EQ(g_scene_step, 15);
    EXPECT_EQ(g_scene_substep, 5);
}

// Scene 12 back from the camp menu while its variant byte is still set: it waits, then places
// the party for battle 24 and plays music 69 before it asks for the battle.
TEST_F(ChapterSixTest, Scene12WaitsForTheCampMenusVariantByte) {
    go_to(67);
    script_starts(12, 11);
    ASSERT_TRUE(world_.run_until([] { return g_game_mode == GAME_MODE_CAMP_MENU; }, 60));
    sys_play_music(58, 8);
    g_battle_centre_x = 0;
    world_.clear_record();
    g_game_mode = GAME_MODE_FIELD;
    g_mode_request = REQUEST_NONE;  // the variant byte still stands
    world_.frames(3);
    EXPECT_EQ(g_scene_substep, 12);
    EXPECT_EQ(g_battle_centre_x, 0);
    g_subscreen_camp_variant = 0;
    ASSERT_TRUE(reach(12, 14, 2));
    EXPECT_EQ(g_battle_centre_x, 0x1d0000);
    EXPECT_TRUE(world_.recorded("music 69"));
    EXPECT_EQ(g_script_scratch[0], 40);
    ASSERT_TRUE(cue(60, 12, 15));
    EXPECT_TRUE(world_.recorded_in_order({"music 69", "battle 24"}));
}

}  // namespace
