// Story module 8 on the story harness: the walk from the first load after the advance to the load
// that makes module 9 current, the roster its start state leaves, area 12's sound cells, the pans
// that wait for a slot against those that are skipped, the late count and character 4's joining.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "core/data/flags.h"
#include "core/data/game_state.h"
#include "core/data/area_state.h"
#include "core/data/mode_state.h"
#include "core/party/characters.h"
#include "core/party/item_use.h"
#include "effects/effects.h"
#include "events/event_core.h"
#include "events/global_events.h"
#include "events/modules/modules.h"
#include "events/modules/scene_scratch.h"
#include "events/scene_toolkit.h"
#include "field/actors/actor_modes.h"
#include "field/actors/field_actor.h"
#include "field/actors/view.h"
#include "field/field.h"
#include "field/map/map_window.h"
#include "field/party/party_actor.h"
#include "field/story_names.h"
#include "menus/subscreen_state.h"
#include "chapter_screens.h"

namespace {

class ChapterEightTest : public ChapterScreensWalk {
protected:
    ChapterEightTest() : ChapterScreensWalk(8) {}
    void SetUp() override {
        for (CharacterRecord& r : g_character_records) r.roster = 0;
        std::memset(g_inventory.key_items, 0, sizeof g_inventory.key_items);
        g_inventory.key_items[0] = 4;
        g_inventory.key_items[1] = 3;
        g_inventory.key_items[31] = 4;
        world_.start(8, 32, 5);
    }
    static bool present(int r) { return g_character_records[r].roster & ROSTER_PRESENT; }
    static bool fixed(int r) { return g_character_records[r].roster & ROSTER_KEPT; }
    // The walk's second half: scenes 8 to 11 and the chapter's end.
    void walk_from_scene_8_to_the_end();
    ChapterStreams streams_{"OYASUMI", "NAKAMA02"};
};

void ChapterEightTest::walk_from_scene_8_to_the_end() {
    // Area 12: scene 8's visit to area 11 and back to where the leader stood.
    go_to(12);
    EXPECT_EQ(g_scene_step, 8);
    EXPECT_EQ(g_scene_save_byte, leader().facing & 7);
    const std::string back = "area 12 " + std::to_string(leader().x) + " " + std::to_string(leader().z) + " " +
                             std::to_string(leader().facing & 7);
    ASSERT_TRUE(lands(11));
    ASSERT_TRUE(message_shown(39, 30));
    close();
    ASSERT_TRUE(reach(8, 4, 80));
    ASSERT_TRUE(cue(2, 8, 5));
    ASSERT_TRUE(cue(5, 8, 6));
    ASSERT_TRUE(reach(8, 8, 80));
    EXPECT_TRUE(flag(12));
    EXPECT_TRUE(world_.recorded(back));
    ASSERT_TRUE(lands(12));
    ASSERT_TRUE(reach(0, 0, 80));
    EXPECT_FALSE(locked());

    // The arrival line: the scene's second part, the pair of member actors and the sound cells.
    EXPECT_EQ(evt_call_arrival_hook(0x2f0000, 0x1f0000), 1);
    EXPECT_EQ(g_scene_wait, 20);
    ASSERT_TRUE(reach(8, 11, 25));
    EXPECT_EQ(evt_call_arrival_hook(0x2f0000, 0x1f0000), 0);  // scene 8 is running
    ASSERT_TRUE(cue(2, 8, 12));
    ASSERT_TRUE(reach(8, 13, 40));
    ASSERT_TRUE(cue(6, 8, 14));
    g_battle_members[0] = 7;
    g_battle_members[1] = 2;
    ASSERT_TRUE(reach(8, 15, 100));
    EXPECT_EQ(g_scene_save_members[0], 7);
    EXPECT_EQ(g_scene_save_members[1], 2);
    ASSERT_LT(g_scene_save_x, FIELD_ACTOR_COUNT);
    ASSERT_LT(g_scene_save_z, FIELD_ACTOR_COUNT);
    EXPECT_TRUE(g_field_actors[g_scene_save_x].head.flags & OBJ_ACTIVE);
    EXPECT_TRUE(g_field_actors[g_scene_save_z].head.flags & OBJ_ACTIVE);
    EXPECT_NE(g_scene_save_x, g_scene_save_z);
    EXPECT_EQ(g_field_actors[g_scene_save_x].head.animation, 76);
    EXPECT_EQ(g_field_actors[g_scene_save_z].head.animation, 54);
    for (int k = 0; k < 2; ++k) {
        world_.watch_sound(513);
        world_.watch_sound(514);
        world_.watch_sound(515);
        world_.clear_record();
        EXPECT_EQ(evt_call_arrival_hook(0x1b0000, 0x110000), 0);
        EXPECT_EQ(evt_call_arrival_hook(0x160000, 0xd0000), 0);
        EXPECT_EQ(evt_call_arrival_hook(0x110000, 0x130000), 0);
        world_.frames(1);
        EXPECT_EQ(world_.recorded("sound 513"), k == 0);
        EXPECT_EQ(world_.recorded("sound 515"), k == 0);
        EXPECT_EQ(evt_call_arrival_hook(0x70000, 0x130000), 1);
        EXPECT_EQ(g_scene_step, 8);
        EXPECT_EQ(g_scene_substep, 20);
    }
    EXPECT_TRUE(flag(24) && flag(25) && flag(26));
    ASSERT_TRUE(reach(8, 21, 2));
    ASSERT_TRUE(cue(10, 8, 22));
    ASSERT_TRUE(cue(18, 8, 23));
    ASSERT_TRUE(cue(22, 8, 24));
    ASSERT_TRUE(cue(26, 8, 25));
    EXPECT_TRUE(flag(13));
    EXPECT_FALSE(locked());
    EXPECT_EQ(evt_call_arrival_hook(0x70000, 0x130000), 0);  // flag 13 closes the cells
    ASSERT_TRUE(reach(8, 26, 70));
    FieldActor& talker = g_field_actors[9];
    talker.head.flags = OBJ_ACTIVE;
    talker.head.x = 0x150000;
    talker.head.z = 0x160000;
    g_talked_actor = &talker;
    evt_show_message(14);
    ASSERT_TRUE(reach(8, 27, 3));
    close();
    ASSERT_TRUE(cue(0, 0, 0));
    EXPECT_TRUE(flag(14));
    EXPECT_EQ(talker.head.flags, 0);
    EXPECT_EQ(g_party_actors[1].head.x, 0x150000);
    EXPECT_EQ(g_party_actors[1].head.z, 0x160000);
    EXPECT_EQ(g_battle_members[0], 7);
    EXPECT_EQ(g_battle_members[1], 2);
    g_talked_actor = nullptr;

    // Area 15, then 13: scene 9.
    go_to(15);
    EXPECT_TRUE(locked());
    ASSERT_TRUE(cue(8, 9, 1));
    ASSERT_TRUE(cue(20, 9, 2));
    ASSERT_TRUE(reach(9, 3, 125));
    ASSERT_TRUE(cue(0, 0, 0));
    EXPECT_TRUE(flag(15));
    ASSERT_TRUE(lands(13));
    EXPECT_EQ(evt_call_arrival_hook(0x1c0000, 0x38000), 1);
    ASSERT_TRUE(reach(9, 6, 2));
    ASSERT_TRUE(cue(5, 9, 7));
    ASSERT_TRUE(reach(0, 0, 35));
    EXPECT_TRUE(flag(16));
    ASSERT_TRUE(lands(15));

    // Area 21: the entry set-up, talk handler 2, then scene 10's pans.
    go_to(21);
    EXPECT_TRUE(flag(17));
    talk(2);
    EXPECT_TRUE(flag(19));
    ASSERT_TRUE(reach(0, 0, 2));
    EXPECT_FALSE(locked());
    go_to(21);
    EXPECT_TRUE(flag(20));
    EXPECT_TRUE(locked());
    ASSERT_TRUE(reach(10, 11, 2));
    ASSERT_TRUE(cue(6, 10, 12));
    ASSERT_TRUE(reach(0, 0, 40));
    EXPECT_FALSE(locked());

    // Area 43: scene 11, character 4 joins, battle 34 and the two party changes.
    go_to(43);
    EXPECT_EQ(evt_call_arrival_hook(0x200000, 0xe0000), 0);
    EXPECT_EQ(evt_call_arrival_hook(0x200000, 0xf0000), 1);
    ASSERT_TRUE(cue(1, 11, 2));
    ASSERT_TRUE(reach(11, 3, 40));
    ASSERT_TRUE(cue(3, 11, 4));
    ASSERT_TRUE(cue(8, 11, 5));
    ASSERT_TRUE(reach(11, 6, 15));
    CharacterRecord& four = g_character_records[4];
    const uint32_t exp = four.experience;
    ASSERT_TRUE(cue(23, 11, 7));
    ASSERT_TRUE(message_shown(9));
    close();
    ASSERT_TRUE(reach(11, 8, 2));
    EXPECT_EQ(four.experience, exp + 10000);
    EXPECT_EQ(four.weapon, 7);
    EXPECT_EQ(four.armour[0], 56);
    EXPECT_EQ(four.armour[1], 33);
    EXPECT_EQ(four.armour[2], 14);
    EXPECT_TRUE(fixed(4));
    EXPECT_TRUE(fixed(g_character_slot_of_id[7]));
    EXPECT_EQ(four.hp, 0);
    EXPECT_EQ(four.status & 0x6000, 0x6000);
    EXPECT_EQ(g_mode_request, REQUEST_PARTY_CHANGE);
    screen_closes();
    ASSERT_TRUE(reach(11, 9, 2));
    EXPECT_EQ(g_mode_request, REQUEST_CAMP_MENU);
    EXPECT_EQ(g_camp_direct_entry, 1);
    screen_closes();
    ASSERT_TRUE(reach(11, 10, 60));
    ASSERT_TRUE(cue(26, 11, 11));
    EXPECT_TRUE(world_.recorded("battle 34"));
    world_.win_battle(12);
    ASSERT_TRUE(reach(11, 13, 2));
    EXPECT_TRUE(flag(21));
    ASSERT_TRUE(cue(30, 11, 14));
    ASSERT_TRUE(lands(43));
    ASSERT_TRUE(reach(11, 16, 140));
    ASSERT_TRUE(cue(58, 11, 17));
    world_.end_stream();
    ASSERT_TRUE(message_shown(34, 80));
    close();
    ASSERT_TRUE(reach(11, 20, 2));
    EXPECT_FALSE(fixed(4));
    EXPECT_TRUE(fixed(g_character_slot_of_id[7]));
    screen_closes();
    ASSERT_TRUE(reach(0, 0, 80));
    EXPECT_FALSE(locked());
    EXPECT_EQ(g_event_module, 8);
    go_to(43);
    EXPECT_EQ(g_event_module, 9);
}

TEST_F(ChapterEightTest, TheChapterFromArea32ToTheLoadThatMakesModule9Current) {
    EXPECT_EQ(g_event_module, 8);
    // The start state: only the first record is present, key item 4 is now 14.
    EXPECT_TRUE(present(0));
    for (int r = 1; r < CHARACTER_RECORD_COUNT; ++r) EXPECT_FALSE(present(r)) << r;
    EXPECT_EQ(std::count(std::begin(g_inventory.key_items), std::end(g_inventory.key_items), 4), 0);
    EXPECT_EQ(g_inventory.key_items[0], 14);
    EXPECT_EQ(g_inventory.key_items[1], 3);
    EXPECT_EQ(g_inventory.key_items[31], 14);
    EXPECT_TRUE(sys_test_flag(g_global_flags, 67));

    // Area 32, zone 5: scene 1, the opening.
    EXPECT_TRUE(locked());
    EXPECT_TRUE(world_.recorded("cast 0"));
    EXPECT_EQ(g_scene_step, 1);
    ASSERT_TRUE(reach(1, 2, 215));
    EXPECT_EQ(g_script_scratch[0], 1);
    EXPECT_EQ(g_field_draw_flags, FIELD_DRAW_ALL);
    ASSERT_TRUE(cue(4, 1, 3));
    EXPECT_TRUE(world_.record().end() !=
                std::find_if(world_.record().begin(), world_.record().end(),
                             [](const std::string& l) { return l.rfind("effect kind 82", 0) == 0; }));
    ASSERT_TRUE(cue(7, 1, 4));
    ASSERT_TRUE(cue(16, 1, 5));
    EXPECT_TRUE(world_.recorded("fade 4"));
    ASSERT_TRUE(reach(1, 7, 120));
    const CharacterRecord& seven = *sys_record_of_id(7);
    EXPECT_EQ(seven.character_id, 7);
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(&seven)[88], 55);
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(sys_record_of_id(8))[91], 12);
    EXPECT_TRUE(world_.recorded("area 32 6619136 524288 1"));
    ASSERT_TRUE(lands(32, 1));
    ASSERT_TRUE(cue(22, 1, 8));
    EXPECT_TRUE(flag(0));
    ASSERT_TRUE(lands(32, 1));
    ASSERT_TRUE(reach(1, 11, 80));
    EXPECT_EQ(g_script_scratch[0], 23);
    ASSERT_TRUE(cue(29, 1, 12));
    EXPECT_TRUE(flag(1));
    ASSERT_TRUE(lands(32, 5));
    ASSERT_TRUE(reach(0, 0, 60));
    EXPECT_FALSE(locked());
    go_to(32, 0);
    EXPECT_TRUE(flag(2));

    // Area 34's third answer starts scene 2, which hands over to the travel routine.
    fld_lock_player();
    evt_start_scene(2, 0);
    world_.frames(1);
    world_.script_writes(3, 18);
    ASSERT_TRUE(reach(2, 2, 3));
    ASSERT_TRUE(reach(0, 0, 20));
    EXPECT_TRUE(flag(3));
    EXPECT_EQ(g_event_routine, EVENT_ROUTINE_TRAVEL);
    // Entered at its state 3 with the timer at 1, the routine asks for its area change at once.
    EXPECT_EQ(g_event_routine_state, 4);
    EXPECT_EQ(g_mode_request, REQUEST_AREA_CHANGE);
    g_event_routine = 0;

    // Area 108: routine 12's end starts scene 3 and battle 32; the data file loads in the step.
    go_to(108);
    fld_lock_player();
    evt_start_scene(3, 0);
    ASSERT_TRUE(reach(3, 2, 200));
    ASSERT_TRUE(cue(5, 3, 3));
    ASSERT_TRUE(cue(6, 3, 4));
    ASSERT_TRUE(reach(3, 5, 40));
    ASSERT_TRUE(cue(11, 3, 6));
    ASSERT_TRUE(reach(3, 10, 200));
    ASSERT_TRUE(cue(23, 3, 11));
    ASSERT_TRUE(message_shown(18));
    close();
    ASSERT_TRUE(cue(25, 3, 13));
    EXPECT_TRUE(world_.recorded("battle 32"));
    world_.frames(5);
    EXPECT_EQ(g_scene_substep, 13);
    world_.win_battle(14);
    ASSERT_TRUE(reach(3, 15, 3));
    ASSERT_TRUE(cue(35, 3, 16));
    ASSERT_TRUE(reach(3, 18, 100));
    ASSERT_TRUE(cue(0, 0, 0));
    EXPECT_TRUE(flag(4));
    EXPECT_EQ(g_owned_genes & ((1u << 3) | (1u << 16)), (1u << 3) | (1u << 16));

    // Area 1: scene 4 from the area logic, then the arrival row and the step line's two scenes.
    go_to(1, 2);
    EXPECT_TRUE(locked());
    EXPECT_EQ(g_scene_substep, 10);
    const uint32_t money = g_money;
    ASSERT_TRUE(cue(10, 0, 0));
    EXPECT_TRUE(flag(6));
    EXPECT_EQ(g_money, money + 3000);
    ASSERT_TRUE(lands(1, 3));
    EXPECT_EQ(evt_call_arrival_hook(0x1c0000, 0x2b0000), 1);
    ASSERT_TRUE(reach(4, 1, 2));
    ASSERT_TRUE(cue(0, 4, 2));
    EXPECT_TRUE(flag(5));
    g_script_scratch[3] = 30;  // no such actor: the scene stays
    world_.frames(3);
    EXPECT_EQ(g_scene_substep, 2);
    g_script_scratch[3] = 4;
    g_field_actors[4].head.flags |= OBJ_OFF_SCREEN;
    ASSERT_TRUE(reach(0, 0, 2));
    g_field_actors[4].head.flags = 0;
    EXPECT_EQ(evt_call_step_hook(0x338000, 0x270000), 1);
    ASSERT_TRUE(reach(5, 1, 3));
    ASSERT_TRUE(lands(2));
    ASSERT_TRUE(reach(5, 1, 3));
    ASSERT_TRUE(cue(1, 5, 2));
    ASSERT_TRUE(lands(53));
    ASSERT_TRUE(cue(2, 5, 3));
    ASSERT_TRUE(lands(53));
    ASSERT_TRUE(cue(6, 5, 4));
    EXPECT_EQ(g_area_effect_step, 1);
    ASSERT_TRUE(cue(8, 0, 0));
    EXPECT_TRUE(flag(7));
    ASSERT_TRUE(lands(115));
    EXPECT_FALSE(locked());

    // Area 35: scene 6 and battle 33.
    go_to(35);
    leader().facing = 2;
    EXPECT_EQ(evt_call_arrival_hook(0x460000, 0x380000), 1);
    ASSERT_TRUE(reach(6, 2, 40));
    ASSERT_TRUE(cue(1, 6, 3));
    ASSERT_TRUE(reach(6, 6, 400));
    ASSERT_TRUE(cue(5, 6, 7));
    EXPECT_TRUE(world_.recorded("battle 33"));
    world_.win_battle(8);
    ASSERT_TRUE(reach(0, 0, 2));
    EXPECT_TRUE(flag(8));

    // Talk handlers 0 and 1: scene 7, and the talked-to object becomes an inn.
    talk(0);
    EXPECT_TRUE(locked());
    ASSERT_TRUE(reach(7, 1, 40));
    ASSERT_TRUE(reach(0, 0, 2));
    EXPECT_TRUE(flag(9));
    FieldActor& keeper = g_field_actors[6];
    keeper = {};
    keeper.head.flags = OBJ_ACTIVE;
    g_talked_actor = &keeper;
    talk(keeper, 1);
    ASSERT_TRUE(lands(0));
    ASSERT_TRUE(cue(12, 7, 12));
    ASSERT_TRUE(reach(7, 13, 100));
    world_.end_stream();
    ASSERT_TRUE(reach(7, 15, 100));
    EXPECT_TRUE(flag(11));
    ASSERT_TRUE(cue(0, 0, 0));
    EXPECT_EQ(keeper.head.kind, ACTOR_KIND_SERVICE);
    EXPECT_EQ(fld_service_kind(keeper), 1);
    EXPECT_EQ(fld_service_shop_number(keeper), 3);
    keeper = {};

    walk_from_scene_8_to_the_end();
}

// The joining on record 4, with a level table of 2000 points a level: level 6 from 10000 points,
// the equipment of the scene, and HP and AP filled before the scene downs the member.
TEST_F(ChapterEightTest, CharacterFourJoinsWithLevelsEquipmentAndFullStats) {
    const int records = g_level_table_records;
    for (int level = 1; level < LEVEL_ROWS_PER_RECORD; ++level)
        g_level_table[4 * LEVEL_ROWS_PER_RECORD + level] = {2000, 20, 10, 0x11, 0x11, {0, 0}};
    g_level_table_records = 5;
    CharacterRecord& four = g_character_records[4];
    four.level = 1;
    four.experience = 0;
    four.base.max_hp = 100;
    four.base.max_ap = 50;
    four.hp = four.ap = 1;
    four.status = 0;
    go_to(43);
    fld_lock_player();
    evt_start_scene(11, 7);
    ASSERT_TRUE(reach(11, 8, 2));
    g_level_table_records = records;
    EXPECT_EQ(four.experience, 10000u);
    EXPECT_EQ(four.level, 6);
    EXPECT_EQ(four.base.max_hp, 200);
    EXPECT_EQ(four.weapon, 7);
    EXPECT_GE(four.current.max_ap, 100);
    EXPECT_EQ(four.ap, four.current.max_ap);
    EXPECT_EQ(four.hp, 0);
    EXPECT_EQ(four.status, 0x6000);
}

// "Needs a slot": these pans wait for a free effect object, and nothing else of their sub-step
// runs meanwhile.
TEST_F(ChapterEightTest, PansThatNeedASlotHoldWhileThePoolIsFull) {
    go_to(12);
    struct Case {
        int8_t step;
        uint8_t substep, byte0, next;
    };
    const Case cases[] = {{8, 11, 2, 12}, {8, 13, 6, 14}, {8, 21, 10, 22}, {8, 22, 18, 23},
                          {8, 23, 22, 24}, {10, 10, 0, 11}, {10, 11, 6, 12}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.step) + "." + std::to_string(c.substep));
        world_.fill_effect_pool();
        g_scene_wait = 7;
        evt_start_scene(c.step, c.substep);
        signal(c.byte0);
        world_.frames(3);
        EXPECT_EQ(g_scene_substep, c.substep);
        EXPECT_EQ(g_scene_wait, 7);
        world_.empty_effect_pool();
        world_.frames(1);
        EXPECT_EQ(g_scene_substep, c.next);
        EXPECT_LT(g_scene_pan_slot, EFFECT_OBJECT_COUNT);
        evt_end_scene();
        world_.frames(40);
    }
}

// Other pans and effects are skipped with the pool full, and a wait for a skipped pan's end goes
// on at once: scene 6 runs from its first pan to the battle's cue in a frame a sub-step.
TEST_F(ChapterEightTest, SkippedPansEndAtOnceAndTheLateCountTakesOneFrameMore) {
    go_to(35);
    world_.fill_effect_pool();
    fld_lock_player();
    evt_start_scene(6, 2);
    signal(1);
    world_.frames(1);
    EXPECT_EQ(g_scene_substep, 3);
    EXPECT_EQ(g_scene_pan_slot, 255);
    world_.frames(3);
    EXPECT_EQ(g_scene_substep, 6);
    world_.empty_effect_pool();

    // A count of 32 waited for late: 33 frames, and the wait is left at 65535.
    evt_start_scene(6, 0);
    world_.frames(1);
    ASSERT_EQ(g_scene_substep, 1);
    EXPECT_EQ(g_scene_wait, 32);
    world_.frames(32);
    EXPECT_EQ(g_scene_substep, 1);
    world_.frames(1);
    EXPECT_EQ(g_scene_substep, 2);
    EXPECT_EQ(g_scene_wait, 65535);
    evt_finish_scene();
}

// With one field actor free the pair is not made (the one taken is given back) and the scene
// goes on.
TEST_F(ChapterEightTest, OneFreeActorMakesNoPairAndTheSceneGoesOn) {
    go_to(12);
    for (FieldActor& a : g_field_actors) a.head.flags = OBJ_ACTIVE;
    g_field_actors[17].head.flags = 0;
    g_scene_save_x = 0x123456;
    g_scene_pan_slot = 255;
    evt_start_scene(8, 14);
    world_.frames(1);
    EXPECT_EQ(g_scene_substep, 15);
    EXPECT_EQ(g_field_actors[17].head.flags, 0);
    EXPECT_EQ(g_scene_save_x, 0x123456);
    for (FieldActor& a : g_field_actors) a.head.flags = 0;
    evt_end_scene();
}

// A talk with nobody (no talked-to object) leaves everything as it was and the scenes end; an
// actor index past the pool in byte 3 names nobody.
TEST_F(ChapterEightTest, ScenesWithoutATalkedToObjectEndWithoutTouchingOne) {
    go_to(12);
    g_talked_actor = nullptr;
    fld_lock_player();
    evt_start_scene(7, 15);
    signal(0);
    ASSERT_TRUE(reach(0, 0, 2));
    EXPECT_FALSE(locked());

    const int32_t x = g_party_actors[1].head.x;
    fld_lock_player();
    evt_start_scene(8, 26);
    evt_show_message(14);
    ASSERT_TRUE(reach(8, 27, 3));
    EXPECT_EQ(g_scene_save_byte, 255);
    close();
    signal(0);
    ASSERT_TRUE(reach(0, 0, 3));
    EXPECT_EQ(g_party_actors[1].head.x, x);
    EXPECT_TRUE(flag(14));
}

// Areas 0, 1 and 21 do nothing more for another entry zone.
TEST_F(ChapterEightTest, OtherEntryZonesSkipTheRestOfTheAreaLogic) {
    evt_finish_scene();  // the opening
    go_to(0, 1);
    EXPECT_FALSE(flag(10));
    go_to(0, 0);
    EXPECT_TRUE(flag(10));
    go_to(1, 0);
    EXPECT_EQ(g_scene_step, 0);
    set(15);
    g_script_scratch[3] = 9;
    go_to(21, 1);
    EXPECT_FALSE(flag(17));
    EXPECT_EQ(g_script_scratch[3], 9);
    go_to(21, 0);
    EXPECT_TRUE(flag(17));
    EXPECT_EQ(g_script_scratch[3], 0);
}

}  // namespace
