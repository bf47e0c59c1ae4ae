// Story module 6, the sixth chapter, on the story harness.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/data/flags.h"
#include "core/flow/area_change.h"
#include "core/flow/game_loop.h"
#include "core/party/characters.h"
#include "core/party/items.h"
#include "core/ui/message_window.h"
#include "effects/effects.h"
#include "events/event_core.h"
#include "events/modules/modules.h"
#include "events/scene_toolkit.h"
#include "extras/extras.h"
#include "field/actors/field_actor.h"
#include "field/field.h"
#include "field/party/party_actor.h"
#include "field/story_names.h"
#include "menus/subscreen_state.h"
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
        if (hit) sys_set_flag(g_module_flags, 38);
        else sys_clear_flag(g_module_flags, 38);
        sys_clear_flag(g_module_flags, 45);
        g_current_object->flags = 0;
    }
    ChapterStreams streams_{"OYASUMI", "AKURYOU", "ITEM01"};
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

}  // namespace
