// Story module 10 on the story harness: the walk from the first load after the advance to the
// load that makes module 11 current, the item pickup, scene 4's
// offering check, the sub-steps that wait for a free effect object, the grey palette and the
// quake that follows the entry zone.
#include <gtest/gtest.h>

#include <cstring>

#include "core/data/flags.h"
#include "core/data/game_state.h"
#include "core/data/area_state.h"
#include "core/data/mode_state.h"
#include "core/media/palettes.h"
#include "core/party/characters.h"
#include "core/party/items.h"
#include "events/modules/modules.h"
#include "effects/effects.h"
#include "events/event_core.h"
#include "events/modules/module_10.h"
#include "events/scene_toolkit.h"
#include "field/actors/field_actor.h"
#include "field/party/party_actor.h"
#include "field/story_names.h"
#include "chapter_screens.h"

namespace {

class ChapterTenTest : public ChapterScreensWalk {
protected:
    ChapterTenTest() : ChapterScreensWalk(10) {}
    void SetUp() override {
        g_party_count = 3;
        g_party_members[0] = 1;
        g_party_members[1] = 2;
        g_party_members[2] = 5;
        world_.start(10, 82);
    }
    static void fill_inventory() {
        for (int i = 0; i < INVENTORY_ENTRIES; ++i) {
            g_inventory.ids[0][i] = static_cast<uint8_t>(i + 1 >= 78 ? i + 50 : i + 1);
            g_inventory.counts[0][i] = 99;
        }
    }
    static void item_name(uint8_t item, const char (&name)[17]) { std::memcpy(g_item_records[item].name, name, 16); }
    // Scene 4's judgement: byte 0 = 11, the message, and the offering effect ended by the test.
    void offer(uint16_t message) {
        evt_start_scene(4, 0);
        world_.frames(1);
        ASSERT_TRUE(cue(11, 4, message == 40 ? 3 : 2, 3));
        ASSERT_TRUE(world_.recorded("message " + std::to_string(message)));
        close();
    }
    static void s0_clear() { g_script_scratch[0] = 0; }
    ChapterStreams streams_{"ITEM01"};
};



TEST_F(ChapterTenTest, TheChapterFromTheFirstLoadToTheLoadThatMakesModule11Current) {
    EXPECT_EQ(g_event_module, 10);

    // Area 120: scene 13.
    go_to(120);
    EXPECT_EQ(evt_call_step_hook(0x58000, 0x120000), 1);
    EXPECT_TRUE(flag(55));
    ASSERT_TRUE(lands(120));
    ASSERT_TRUE(cue(4, 13, 1));
    ASSERT_TRUE(lands(120));
    ASSERT_TRUE(cue(0, 0, 0));
    EXPECT_TRUE(flag(57));
    EXPECT_FALSE(locked());
    talk(12);
    ASSERT_TRUE(reach(0, 0, 3));
    EXPECT_TRUE(flag(58));
    evt_take_with_scene(13, 8);  // area 120's answer
    ASSERT_TRUE(reach(0, 0, 3));
    EXPECT_TRUE(flag(59));
    go_to(120, 5);
    EXPECT_EQ(evt_module10_arrival_hook(0x250000, 0x748000), 0);
    ASSERT_TRUE(reach(13, 16, 2));
    ASSERT_TRUE(cue(14, 13, 17));
    ASSERT_TRUE(reach(13, 19, 200));
    ASSERT_TRUE(cue(19, 13, 20));
    EXPECT_TRUE(world_.recorded("battle 35"));
    world_.win_battle(21);
    ASSERT_TRUE(reach(13, 22, 3));
    ASSERT_TRUE(lands(120));
    EXPECT_TRUE(flag(60));
    ASSERT_TRUE(reach(13, 24, 60));
    ASSERT_TRUE(cue(12, 13, 25));
    ASSERT_TRUE(cue(0, 0, 0));
    EXPECT_TRUE(flag(61));
    EXPECT_FALSE(locked());

    // Area 82 by zone 1: scene 1 and its flashback in area 66 under the grey palette.
    go_to(82, 1);
    ASSERT_TRUE(reach(1, 1, 200));
    ASSERT_TRUE(cue(5, 1, 2));
    ASSERT_TRUE(cue(6, 1, 3));
    ASSERT_TRUE(cue(7, 1, 4));
    ASSERT_TRUE(cue(9, 1, 5));
    ASSERT_TRUE(cue(25, 1, 6));
    ASSERT_TRUE(reach(1, 7, 60));
    ASSERT_TRUE(lands(66));
    g_clut_image[0][1] = 0x8000 | 9 << 10 | 9 << 5 | 9;  // grey already, semi-transparent
    g_clut_image[3][7] = 31 | 2 << 10;                   // (31 + 0 + 2) / 3 = 11
    ASSERT_TRUE(reach(1, 8, 60));
    EXPECT_EQ(g_clut_image[0][1], 0x8000 | 9 << 10 | 9 << 5 | 9);
    EXPECT_EQ(g_clut_image[3][7], 11 << 10 | 11 << 5 | 11);
    ASSERT_TRUE(cue(1, 1, 9));
    ASSERT_TRUE(cue(9, 1, 10));
    ASSERT_TRUE(cue(11, 1, 11));
    ASSERT_TRUE(lands(82));
    EXPECT_TRUE(flag(5));
    ASSERT_TRUE(cue(9, 1, 12));
    ASSERT_TRUE(cue(0, 0, 0));
    EXPECT_TRUE(flag(6));

    // Scene 2 through area 98.
    talk(2);
    ASSERT_TRUE(reach(2, 2, 40));
    ASSERT_TRUE(message_shown(3));  // list B: member 2
    close();
    ASSERT_TRUE(reach(2, 3, 2));
    ASSERT_TRUE(cue(4, 2, 5, 100));
    ASSERT_TRUE(cue(8, 2, 6));
    ASSERT_TRUE(lands(98));
    ASSERT_TRUE(reach(2, 8, 120));
    ASSERT_TRUE(cue(10, 2, 10, 100));
    ASSERT_TRUE(cue(16, 2, 12, 210));
    ASSERT_TRUE(cue(19, 2, 16, 200));
    ASSERT_TRUE(message_shown(19, 60));
    close();
    ASSERT_TRUE(reach(2, 19, 60));
    ASSERT_TRUE(cue(22, 2, 20));
    ASSERT_TRUE(cue(32, 2, 22, 40));
    ASSERT_TRUE(cue(34, 2, 24, 40));
    ASSERT_TRUE(cue(37, 2, 25));
    ASSERT_TRUE(lands(98));
    ASSERT_TRUE(cue(8, 0, 0));
    EXPECT_TRUE(flag(8));

    // Area 128: scene 3's two parts and key item 9.
    go_to(128);
    EXPECT_EQ(evt_call_arrival_hook(0x220000, 0x2a0000), 1);
    ASSERT_TRUE(cue(11, 3, 2, 3));
    ASSERT_TRUE(message_shown(17));  // list C: member 5
    close();
    ASSERT_TRUE(cue(0, 0, 0, 40));
    EXPECT_TRUE(flag(10));
    talk(3);
    ASSERT_TRUE(reach(3, 11, 3));
    ASSERT_TRUE(cue(14, 3, 13, 40));
    ASSERT_TRUE(lands(128));
    ASSERT_TRUE(cue(4, 3, 14));
    ASSERT_TRUE(cue(5, 3, 15));
    ASSERT_TRUE(cue(9, 3, 16));
    ASSERT_TRUE(cue(11, 3, 18));
    EXPECT_TRUE(world_.recorded("item key:9 +1"));
    world_.end_stream();
    ASSERT_TRUE(reach(3, 19, 5));
    ASSERT_LT(g_module10_effect_slot, EFFECT_OBJECT_COUNT);
    g_effect_objects[g_module10_effect_slot].flags = 0;  // the showcase has ended
    ASSERT_TRUE(reach(3, 21, 3));
    ASSERT_TRUE(cue(0, 0, 0));
    EXPECT_TRUE(flag(11));

    // Area 128 by zone 3: scene 4 sends the party away without the offering, then judges it.
    go_to(128, 3);
    EXPECT_TRUE(flag(12));
    EXPECT_EQ(evt_call_step_hook(0x520000, 0x80000), 1);
    EXPECT_FALSE(flag(12));
    world_.frames(1);
    ASSERT_TRUE(cue(11, 4, 2, 3));
    close();
    ASSERT_TRUE(reach(0, 0, 2));
    talk(4);
    EXPECT_TRUE(flag(15));
    sys_add_item(0, 85, 2);
    constexpr uint8_t k_complete[8] = {2, 0, 3, 2, 0, 1, 0, 2};
    std::memcpy(g_story_work_bytes, k_complete, 8);
    go_to(128, 3);
    EXPECT_EQ(evt_call_step_hook(0x520000, 0x90000), 1);
    world_.frames(1);
    ASSERT_TRUE(cue(11, 4, 3, 3));
    close();
    ASSERT_TRUE(reach(4, 4, 3));
    g_effect_objects[g_module10_effect_slot].flags = 0;  // the offering has ended
    ASSERT_TRUE(reach(4, 6, 2));
    EXPECT_TRUE(flag(17));

    // Scene 6 through areas 128, 121, 132 and 94.
    ASSERT_TRUE(cue(0, 6, 2, 60));
    ASSERT_TRUE(lands(128));
    ASSERT_TRUE(reach(6, 4, 60));
    ASSERT_TRUE(cue(6, 6, 5));
    EXPECT_EQ(g_module10_quake, 1);
    ASSERT_TRUE(reach(6, 8, 100));
    EXPECT_EQ(g_module10_quake, 0);
    ASSERT_TRUE(cue(8, 6, 9));
    ASSERT_TRUE(cue(9, 6, 10));
    ASSERT_TRUE(cue(10, 6, 13, 200));
    ASSERT_TRUE(cue(13, 6, 16, 100));
    ASSERT_TRUE(cue(19, 6, 17));
    ASSERT_TRUE(reach(6, 18, 100));
    ASSERT_TRUE(lands(121));
    ASSERT_TRUE(cue(1, 6, 19, 60));
    ASSERT_TRUE(lands(132));
    ASSERT_TRUE(cue(5, 6, 20, 60));
    EXPECT_TRUE(flag(20));
    EXPECT_FALSE(locked());
    talk(8);
    EXPECT_TRUE(flag(21));
    ASSERT_TRUE(cue(2, 6, 22));
    ASSERT_TRUE(lands(132));
    ASSERT_TRUE(cue(3, 6, 25, 20));
    ASSERT_TRUE(cue(6, 6, 27, 20));
    ASSERT_TRUE(cue(8, 6, 29, 20));
    ASSERT_TRUE(cue(11, 6, 31, 80));
    ASSERT_TRUE(cue(13, 6, 33, 20));
    ASSERT_TRUE(cue(15, 6, 35, 20));
    EXPECT_EQ(g_area_effect_step, 35);
    ASSERT_TRUE(reach(6, 42, 700));
    ASSERT_TRUE(cue(19, 6, 45, 100));
    ASSERT_TRUE(cue(23, 6, 46));
    ASSERT_TRUE(lands(121));
    ASSERT_TRUE(cue(1, 6, 47, 3));
    ASSERT_TRUE(cue(2, 6, 48, 3));
    ASSERT_TRUE(lands(94));
    EXPECT_TRUE(flag(22));
    ASSERT_TRUE(message_shown(150, 60));
    close();
    ASSERT_TRUE(reach(6, 50, 3));
    ASSERT_TRUE(cue(21, 0, 0));
    EXPECT_TRUE(flag(23));
    EXPECT_EQ(g_module10_quake, 0);

    // Area 131's answers: scene 7 in its two parts; the lineup kept for the later preset.
    go_to(131);
    set(26);
    evt_take_with_scene(7, 0);
    s0_clear();
    ASSERT_TRUE(reach(7, 1, 3));
    const uint8_t lineup[3] = {g_party_members[0], g_party_members[1], g_party_members[2]};
    ASSERT_TRUE(cue(2, 7, 2));
    EXPECT_EQ(std::memcmp(g_story_work_bytes, lineup, 3), 0);
    ASSERT_TRUE(reach(7, 3, 60));
    ASSERT_TRUE(lands(121));
    EXPECT_TRUE(flag(18));
    ASSERT_TRUE(reach(7, 7, 60));
    ASSERT_TRUE(lands(131));
    ASSERT_TRUE(cue(3, 7, 9, 60));
    EXPECT_TRUE(flag(24));
    EXPECT_FALSE(locked());
    evt_take_with_scene(7, 10);
    s0_clear();
    ASSERT_TRUE(cue(2, 7, 13, 3));
    ASSERT_TRUE(cue(5, 7, 15, 60));
    if (g_mode_request == REQUEST_PARTY_CHANGE) screen_closes();  // the preset's party change
    ASSERT_TRUE(reach(0, 0, 3));
    EXPECT_TRUE(g_teachers_met[1] & 2);
    EXPECT_EQ(g_event_module, 10);
    ASSERT_TRUE(lands(121));
    EXPECT_EQ(g_event_module, 11);
}

TEST_F(ChapterTenTest, PickupFindsTheRecordByTileAndNamesItsItemTerminated) {
    item_name(80, "SIXTEEN-LETTERS!");
    std::memset(g_name_strings[0], 'x', NAME_STRING_SIZE);
    FieldActor object{};
    object.head.x = 55 << 16 | 0x8000;  // record 7: flag 39, item 80
    object.head.z = 20 << 16;
    object.script.program_counter = 4;
    talk(object, 5);
    world_.frames(1);
    EXPECT_TRUE(flag(39));
    EXPECT_STREQ(reinterpret_cast<const char*>(g_name_strings[0]), "SIXTEEN-LETTERS!");
    EXPECT_EQ(sys_count_item(0, 80, false), 1);
    EXPECT_EQ(object.head.parameter, 80);
    EXPECT_EQ(object.script.program_counter, 5);
    EXPECT_TRUE(message_shown(2));
    EXPECT_TRUE(locked());
    close();

    // A full inventory: message 3, the flag and the object as they were.
    fill_inventory();
    world_.clear_record();
    FieldActor second{};
    second.head.x = 41 << 16;  // record 1: flag 33, item 84
    second.head.z = 54 << 16;
    talk(second, 5);
    world_.frames(1);
    EXPECT_FALSE(flag(33));
    EXPECT_EQ(second.script.program_counter, 0);
    EXPECT_TRUE(message_shown(3));
    close();

    // A tile with no record: nothing at all.
    world_.clear_record();
    FieldActor none{};
    none.head.x = 20 << 16;
    none.head.z = 20 << 16;
    talk(none, 5);
    world_.frames(2);
    EXPECT_FALSE(world_.message_open());
    EXPECT_EQ(none.head.parameter, 0);
}

TEST_F(ChapterTenTest, TheOfferingPassesAtExactlyTheCountsAndFailsOneShort) {
    go_to(128);
    offer(38);  // flag 15 clear
    ASSERT_TRUE(reach(0, 0, 2));
    set(15);
    offer(39);  // nothing to offer
    ASSERT_TRUE(reach(0, 0, 2));

    sys_add_item(0, 81, 1);
    constexpr uint8_t k_exact[8] = {2, 0, 3, 2, 0, 1, 0, 2};
    for (int shy = -1; shy < 8; ++shy) {
        if (shy >= 0 && k_exact[shy] == 0) continue;
        SCOPED_TRACE(shy);
        std::memcpy(g_story_work_bytes, k_exact, 8);
        if (shy >= 0) --g_story_work_bytes[shy];
        clear_flags();
        set(15);
        offer(40);
        ASSERT_TRUE(reach(4, 4, 3));
        const uint8_t slot = g_module10_effect_slot;
        ASSERT_LT(slot, EFFECT_OBJECT_COUNT);
        EXPECT_EQ(g_effect_objects[slot].slot, 94);
        world_.frames(2);
        EXPECT_EQ(g_scene_substep, 4);  // until the offering has ended
        g_effect_objects[slot].flags = 0;
        if (shy < 0) {
            ASSERT_TRUE(reach(4, 6, 2));
            EXPECT_TRUE(flag(17));
            for (uint8_t c : g_story_work_bytes) EXPECT_EQ(c, 0);
            ASSERT_TRUE(cue(0, 6, 1, 3));
        } else {
            ASSERT_TRUE(reach(4, 5, 2));
            EXPECT_FALSE(flag(17));
            EXPECT_EQ(g_script_scratch[0], 20);
        }
        evt_end_scene();
        world_.frames(1);
    }
}

// With every effect object taken: the retried pan of sub-step 41 leaves its one-off actions
// done once, and a pan that was skipped does not hold up its "pan end".
TEST_F(ChapterTenTest, AFullPoolRepeatsNothingButTheRetriedPan) {
    evt_start_scene(6, 41);
    g_script_scratch[0] = 5;
    world_.fill_effect_pool();
    world_.frames(1);
    world_.finish_fade();
    world_.frames(6);
    EXPECT_EQ(g_scene_substep, 41);
    EXPECT_EQ(g_script_scratch[0], 6);
    world_.empty_effect_pool();
    ASSERT_TRUE(reach(6, 42, 3));
    EXPECT_EQ(g_script_scratch[0], 6);
    EXPECT_LT(g_module10_effect_slot, EFFECT_OBJECT_COUNT);
    evt_end_scene();

    // Sub-step 9's pan skipped: sub-step 10's "pan end" does not wait on the slot it held before.
    g_module10_effect_slot = 3;
    world_.fill_effect_pool();
    evt_start_scene(6, 9);
    g_script_scratch[0] = 9;
    ASSERT_TRUE(reach(6, 10, 2));
    EXPECT_EQ(g_module10_effect_slot, 255);
    ASSERT_TRUE(cue(10, 6, 11, 2));
}

TEST_F(ChapterTenTest, TheQuakeFollowsTheEntryZoneAndLeavesNoOffset) {
    evt_start_scene(6, 20);
    g_camera_offset_y = 0;
    g_scene_shake_offset = 0;  // no shake left over from an earlier test
    evt_shake_stop();
    for (int frames = 1; frames <= 4; ++frames) {
        SCOPED_TRACE(frames);
        g_area_entry_zone = 2;
        world_.frames(frames);
        EXPECT_EQ(g_module10_quake, 1);
        g_area_entry_zone = 0;
        world_.frames(1);
        EXPECT_EQ(g_module10_quake, 0);
        EXPECT_EQ(g_camera_offset_y, 0);
    }
}

}  // namespace
