// Story module 11 on the story harness: the walk from area 121 to the load that makes module 12
// current, scene 4's roll over chosen generator states, the retried pans of scene 8, the talk
// handlers whose steps have no scene, and the area rows that end any scene.
#include <gtest/gtest.h>

#include <cstring>

#include "core/data/flags.h"
#include "core/data/game_state.h"
#include "core/data/area_state.h"
#include "core/data/mode_state.h"
#include "core/ui/text.h"
#include "core/party/characters.h"
#include "core/party/items.h"
#include "effects/effects.h"
#include "events/event_core.h"
#include "events/modules/modules.h"
#include "events/scene_toolkit.h"
#include "field/party/party_actor.h"
#include "field/story_names.h"
#include "platform/random.h"
#include "chapter_screens.h"

namespace {

class ChapterElevenTest : public ChapterScreensWalk {
protected:
    ChapterElevenTest() : ChapterScreensWalk(11) {}
    void SetUp() override {
        g_party_count = 3;
        g_party_members[0] = 6;
        g_party_members[1] = 7;
        g_party_members[2] = 2;
        world_.start(11, 121);
    }
    static void leader_is(uint8_t id) { g_party_actors[0].character.character_id = id; }
    // The mode-10 game as a double: once the scene has asked for it, it ends on `substep` with
    // s3 = `score` and the field back.
    void game_ends(uint8_t substep, uint8_t score) {
        ASSERT_TRUE(world_.run_until([] { return g_mode_request == REQUEST_SHISU; }, 5));
        g_scene_substep = substep;
        g_script_scratch[3] = score;
        screen_closes();
    }
    // A generator state whose next draw & 15 is v.
    static uint32_t rand_state_for(int v) {
        for (uint32_t s = 1;; ++s)
            if ((((s * 214013u + 2531011u) >> 16) & 15) == static_cast<uint32_t>(v)) return s;
    }
    ChapterStreams streams_{"ITEM01", "MIMI01", "WIN"};
};

TEST_F(ChapterElevenTest, TheChapterFromArea121ToTheLoadThatMakesModule12Current) {
    EXPECT_EQ(g_event_module, 11);
    EXPECT_EQ(g_field_draw_flags, 0x1F);

    // Scene 1 from area 121's arrival, z not tested.
    g_party_actors[0].head.facing = 7;
    EXPECT_EQ(evt_call_arrival_hook(0x160000, 0x7f0000), 1);
    ASSERT_TRUE(reach(1, 1, 2));
    EXPECT_TRUE(world_.recorded("cast 1"));
    ASSERT_TRUE(cue(1, 1, 2));
    ASSERT_TRUE(reach(1, 3, 300));
    ASSERT_TRUE(cue(2, 1, 4));
    ASSERT_TRUE(lands(131));
    ASSERT_TRUE(cue(1, 1, 5));
    ASSERT_TRUE(lands(156));
    ASSERT_TRUE(reach(1, 8, 5));
    ASSERT_TRUE(cue(1, 1, 9));
    ASSERT_TRUE(lands(131));
    EXPECT_TRUE(flag(1));
    ASSERT_TRUE(cue(2, 1, 10));
    ASSERT_TRUE(lands(131));
    ASSERT_TRUE(reach(1, 12, 200));
    ASSERT_TRUE(cue(2, 1, 13));
    ASSERT_TRUE(reach(1, 14, 300));
    ASSERT_TRUE(cue(3, 1, 15));
    ASSERT_TRUE(lands(131));
    ASSERT_TRUE(cue(20, 0, 0));
    EXPECT_TRUE(flag(0) && flag(2) && flag(4));
    EXPECT_FALSE(locked());
    // After flag 0 the same cells answer with message 7.
    go_to(121);
    EXPECT_EQ(evt_call_arrival_hook(0x100000, 0), 1);
    ASSERT_TRUE(message_shown(7, 3));
    close();
    ASSERT_TRUE(reach(0, 0, 2));
    EXPECT_FALSE(locked());
    EXPECT_EQ(evt_call_arrival_hook(0x170000, 0), 0);

    // Scene 6 in area 130: the game with a good score.
    go_to(130);
    talk(5);
    ASSERT_TRUE(reach(6, 1, 2));
    signal(7);
    game_ends(20, 2);
    ASSERT_TRUE(reach(6, 40, 30)) << int(g_scene_step) << " " << int(g_scene_substep) << " " << int(g_mode_request) << " " << int(g_game_mode);
    ASSERT_TRUE(lands(130));
    EXPECT_TRUE(flag(10));
    ASSERT_TRUE(cue(5, 6, 42));
    ASSERT_TRUE(cue(10, 6, 43));
    ASSERT_TRUE(reach(6, 45, 300));
    ASSERT_TRUE(message_shown(64, 3));
    close();
    ASSERT_TRUE(lands(130));
    EXPECT_TRUE(flag(11));
    ASSERT_TRUE(cue(4, 6, 47));
    world_.end_stream();
    ASSERT_TRUE(reach(6, 48, 5));
    ASSERT_TRUE(cue(10, 0, 0));
    EXPECT_TRUE(flag(12));
    EXPECT_FALSE(locked());

    // Area 101 with s2 = 0: scene 8 through areas 101, 132 and 131.
    go_to(101);
    ASSERT_TRUE(reach(8, 1, 3));
    ASSERT_TRUE(lands(101));
    EXPECT_TRUE(flag(14));
    ASSERT_TRUE(reach(8, 4, 10));
    ASSERT_TRUE(reach(8, 6, 400));
    ASSERT_TRUE(cue(4, 8, 7));
    ASSERT_TRUE(reach(8, 8, 20));
    ASSERT_TRUE(cue(10, 8, 9));
    ASSERT_TRUE(cue(20, 8, 11, 300));
    ASSERT_TRUE(message_shown(4, 3));
    close();
    ASSERT_TRUE(lands(101));
    ASSERT_TRUE(cue(20, 8, 14));
    ASSERT_TRUE(lands(132));
    ASSERT_TRUE(reach(8, 16, 20));
    close();
    ASSERT_TRUE(reach(8, 18, 300));
    ASSERT_TRUE(cue(2, 8, 19));
    ASSERT_TRUE(reach(8, 20, 70));
    ASSERT_TRUE(cue(4, 8, 21));
    ASSERT_TRUE(cue(6, 8, 22, 70));
    ASSERT_TRUE(reach(8, 27, 70));
    ASSERT_TRUE(cue(22, 8, 29));
    ASSERT_TRUE(lands(132));
    EXPECT_TRUE(flag(15));
    ASSERT_TRUE(cue(1, 8, 31));
    ASSERT_TRUE(cue(3, 8, 33));
    ASSERT_TRUE(cue(10, 8, 34));
    ASSERT_TRUE(lands(131));
    ASSERT_TRUE(reach(8, 35, 3));
    ASSERT_TRUE(cue(2, 8, 36));
    ASSERT_TRUE(reach(8, 38, 300));
    ASSERT_TRUE(lands(131));
    ASSERT_TRUE(cue(21, 0, 0));
    EXPECT_TRUE(flag(16) && flag(17) && flag(18));

    // Scene 9 in area 121: the player stays locked into the next chapter, whose area logic in
    // area 121 (byte 2 = 2) releases them.
    go_to(121);
    talk(7);
    ASSERT_TRUE(reach(9, 1, 2));
    ASSERT_TRUE(cue(7, 0, 0));
    EXPECT_TRUE(flag(19));
    talk(8);
    ASSERT_TRUE(reach(9, 6, 2));
    ASSERT_TRUE(cue(6, 9, 7));
    ASSERT_TRUE(cue(15, 9, 8));
    ASSERT_TRUE(reach(9, 9, 300));
    ASSERT_TRUE(message_shown(63, 3));
    close();
    ASSERT_TRUE(reach(0, 0, 2));
    EXPECT_TRUE(world_.recorded("area 121 2686976 3342336 7"));
    EXPECT_EQ(g_event_module, 11);
    EXPECT_TRUE(locked());
    ASSERT_TRUE(lands(121));
    EXPECT_EQ(g_event_module, 12);
    // The next chapter's first load gives the player back, with the field drawn.
    EXPECT_EQ(g_field_draw_flags, 0x1F);
    EXPECT_FALSE(locked());
    EXPECT_TRUE(leader_walks());
}

TEST_F(ChapterElevenTest, TheRollGivesEachOutcome) {
    CharacterRecord* hurt = sys_record_of_id(6);
    ASSERT_NE(hurt, nullptr);
    struct Case {
        int draw;
        uint16_t hp_before, hp_after;
        int stack;        // item 35 already held
        int message;      // -1: none
        int gained;
    } cases[] = {
        {0, 10, 10, 0, -1, 0}, {5, 10, 10, 0, -1, 0}, {7, 10, 10, 0, -1, 0},
        {2, 10, 9, 0, 217, 0}, {4, 1, 1, 0, 217, 0},
        {8, 10, 10, 0, 66, 9}, {15, 10, 10, 91, 3, 0},  // nine do not fit on 91: none are added
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.draw);
        leader_is(6);
        hurt->hp = c.hp_before;
        std::memset(&g_inventory, 0, sizeof g_inventory);
        if (c.stack) sys_add_item(0, 35, static_cast<uint8_t>(c.stack));
        world_.clear_record();
        evt_take_with_scene(4, 0);
        g_rand_state = rand_state_for(c.draw);
        evt_module11_run();  // the roll, with nothing else drawing first
        if (c.message >= 0) {
            ASSERT_TRUE(message_shown(static_cast<uint16_t>(c.message), 3));
            if (c.message == 3) {
                uint8_t name[NAME_STRING_SIZE] = {};
                const size_t n = static_cast<size_t>(sys_copy_text(name, sys_item_record(0, 35), 16) - name) + 1;
                EXPECT_EQ(std::memcmp(g_name_strings[0], name, n), 0) << "the name of what did not fit";
            }
            close();
        }
        ASSERT_TRUE(reach(0, 0, 5));
        EXPECT_FALSE(locked());
        EXPECT_EQ(hurt->hp, c.hp_after);
        EXPECT_EQ(sys_count_item(0, 35, false), c.stack + c.gained);
        for (EffectObject& e : g_effect_objects) e.flags = 0;
    }
}

// With every effect object taken: the retried pans repeat nothing else.
TEST_F(ChapterElevenTest, AFullPoolRetriesOnlyThePans) {
    g_camera_distance = 0;
    evt_start_scene(8, 1);
    world_.fill_effect_pool();
    world_.frames(8);
    EXPECT_EQ(g_scene_substep, 1);
    EXPECT_EQ(g_camera_distance, -1280);
    world_.empty_effect_pool();
    ASSERT_TRUE(reach(8, 2, 2));
    EXPECT_EQ(g_camera_distance, -1280);

    evt_start_scene(8, 14);
    world_.fill_effect_pool();
    world_.frames(6);
    EXPECT_EQ(g_camera_distance, -3200);
    world_.empty_effect_pool();
    ASSERT_TRUE(reach(8, 15, 2));
    EXPECT_EQ(g_camera_distance, -3200);
}

TEST_F(ChapterElevenTest, TalksWhoseStepsHaveNoSceneGiveThePlayerBack) {
    for (uint8_t handler : {6, 9, 10, 11, 12, 13}) {
        SCOPED_TRACE(handler);
        talk(handler);
        EXPECT_TRUE(locked());
        ASSERT_TRUE(reach(0, 0, 2));
        EXPECT_FALSE(locked());
    }
    // Entering area 45 ends a running scene.
    talk(2);
    go_to(45);
    EXPECT_EQ(g_scene_step, 0);
    EXPECT_EQ(g_scene_substep, 0);
}

}  // namespace

namespace {

// Scene 5's timing test needs a slot, since only it moves the scene on; scene 6's low score
// leaves member 7 at 1 HP.
TEST_F(ChapterElevenTest, TheTimingTestWaitsForASlotAndALowScoreHurtsMember7ToOneHP) {
    go_to(68);
    evt_take_with_scene(5, 6);
    world_.fill_effect_pool();
    world_.frames(3);
    EXPECT_EQ(g_scene_substep, 6);
    world_.empty_effect_pool();
    ASSERT_TRUE(reach(5, 7, 2));
    bool timing = false;
    for (const EffectObject& e : g_effect_objects) timing = timing || (e.flags && e.slot == 140);
    EXPECT_TRUE(timing);
    EXPECT_TRUE(g_party_actors[0].state.script.flags & 0x40);
    g_script_scratch[0] = 0;
    g_scene_substep = 15;  // what kind 140 writes on success
    ASSERT_TRUE(reach(5, 17, 3));
    EXPECT_FALSE(g_party_actors[0].state.script.flags & 0x40);
    evt_finish_scene();

    CharacterRecord* hurt = sys_record_of_id(7);
    ASSERT_NE(hurt, nullptr);
    hurt->hp = 300;
    go_to(130);
    evt_take_with_scene(6, 1);
    signal(7);
    game_ends(20, 1);
    ASSERT_TRUE(reach(6, 31, 30));
    ASSERT_TRUE(lands(130));
    ASSERT_TRUE(cue(1, 6, 32));
    world_.end_stream();
    ASSERT_TRUE(reach(6, 33, 5));
    ASSERT_TRUE(cue(4, 6, 34));
    world_.end_stream();
    ASSERT_TRUE(reach(6, 35, 5));
    ASSERT_TRUE(cue(6, 0, 0));
    EXPECT_EQ(hurt->hp, 1);
    EXPECT_FALSE(locked());
}

}  // namespace
