// The community's object handlers and the gift, find and performance routines, run by the story
// core's frames.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/data/game_state.h"
#include "core/data/mode_state.h"
#include "core/media/sound_driver.h"
#include "core/party/characters.h"
#include "core/party/items.h"
#include "core/ui/message_window.h"
#include "events/event_core.h"
#include "events/global_events.h"
#include "extras/community/commu_screens.h"
#include "extras/community/community.h"
#include "field/field.h"
#include "menus/services/shop_stock.h"
#include "support/builders/silent_mpeg.h"
#include "support/files/temp_dir.h"
#include "support/kits/story_harness.h"
#include "tests/extras/community/commu_fixture.h"

namespace {

// Drives talks with community members through shared event globals. A handler that starts a
// routine stores the actor in g_commu_talk_object, sets the routine number and its parameter and
// locks the player; the routine then advances frame by frame until number, state and parameter are
// zero again. Tests enter through a handler, through start(), which sets the same globals by hand,
// or by calling mini_commu_collect_find directly. Results are read from the member and building
// tables, the inventory and the harness's record of messages, gains and music.
constexpr uint8_t k_quiet_module = 18;
// The battle count at the start of each test. Marks are written relative to it, so a mark of B -
// 76 means that 76 battles have passed.
constexpr uint32_t B = 800;

class CommuHandlers : public ::testing::Test {
protected:
    void SetUp() override {
        dir_.enter();
        const std::vector<uint8_t> m = silent_frames(4);
        dir_.write("BGM/040.DAT", std::string(m.begin(), m.end()));
        dir_.write("SND/PURE.DAT", std::string(m.begin(), m.end()));  // the performance's stream
        world_.start(k_quiet_module, 176);
        g_battle_count = B;
        std::memset(g_commu_members, 0, sizeof g_commu_members);
        std::memset(g_commu_buildings, 0, sizeof g_commu_buildings);
        talker_ = FieldActor{};
        // The saved facing differs from the current one, so a member who turns back can be told
        // from one who never moved.
        talker_.script.saved_facing = 5;
        talker_.head.facing = 1;
        world_.clear_record();
    }
    void TearDown() override { g_commu_talk_object = nullptr; }  // the talker goes with the test
    static bool ended() { return g_event_routine == 0 && g_event_routine_state == 0 && g_event_routine_param == 0; }
    static bool locked() { return g_event_scene_flags & SCENE_FLAG_PLAYER_LOCKED; }
    // Leaves what a handler would leave, except that g_event_routine_state is not touched: it must
    // already be 0, or the routine would begin in the middle.
    void start(uint8_t routine, uint8_t member) {
        g_commu_talk_object = &talker_;
        g_event_routine = static_cast<int8_t>(routine);
        g_event_routine_param = member;
        fld_lock_player();
    }
    // Frames, closing each message as it opens, until the routine ends.
    bool run_out(int limit = 300) {
        return world_.run_until([&] {
            if (world_.message_open()) world_.close_message();
            return ended();
        }, limit);
    }

    TempDir dir_;
    StoryHarness world_;
    FieldActor talker_;
};

// The handler number is taken from the actor because its talk_id is TALK_ID_GLOBAL_HANDLER.
// Handlers 7, 8 and 9 share routine 23 and differ in a fixed parameter of 0, 2 or 3, while the
// rows marked -1 hand on the member byte, 17 here.
TEST_F(CommuHandlers, EachHandlerStartsItsRoutineWithItsParameter) {
    struct Case {
        uint8_t handler;
        int8_t routine;
        int param;  // -1: the member byte
    } cases[] = {
        {2, 14, 0}, {5, 21, -1}, {6, 22, -1}, {7, 23, 0}, {8, 23, 2}, {9, 23, 3}, {11, 24, -1}, {12, 25, -1}, {62, 60, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.handler));
        // Ends the routine the previous case started, so the values checked below come from this
        // handler.
        evt_finish_event_routine();
        FieldActor actor{};
        actor.script.talk_id = TALK_ID_GLOBAL_HANDLER;
        actor.script.talk_handler = c.handler;
        mini_commu_actor_member(actor) = 17;
        EXPECT_EQ(evt_call_object_handler(&actor), 0);
        EXPECT_EQ(g_event_routine, c.routine);
        EXPECT_EQ(g_event_routine_param, c.param < 0 ? 17 : c.param);
        EXPECT_EQ(g_event_routine_state, 0);
        EXPECT_EQ(g_commu_talk_object, &actor);
        EXPECT_TRUE(locked());
    }
    evt_finish_event_routine();
    // The global still holds the address of the loop's last actor, which no longer exists.
    g_commu_talk_object = nullptr;
}

TEST_F(CommuHandlers, TheStatisticsNeedNoRoutineAndTheShopkeeperSetsTheStockCount) {
    g_play_time[0] = 12;
    g_play_time[1] = 34;
    g_money_earned = 56789;
    FieldActor actor{};
    EXPECT_EQ(g_object_handlers[3](&actor, g_global_flags), 0);
    EXPECT_STREQ(reinterpret_cast<char*>(g_name_strings[0]), "12");
    EXPECT_STREQ(reinterpret_cast<char*>(g_name_strings[1]), "34");
    EXPECT_STREQ(reinterpret_cast<char*>(g_name_strings[2]), "800");
    EXPECT_STREQ(reinterpret_cast<char*>(g_name_strings[3]), "56789");
    EXPECT_EQ(g_message_id, 85);
    EXPECT_EQ(g_mode_request, REQUEST_MESSAGE);
    EXPECT_FALSE(locked());
    EXPECT_EQ(g_event_routine, 0);
    g_examine_finds = 3;
    EXPECT_EQ(g_object_handlers[4](&actor, g_global_flags), 0);
    EXPECT_STREQ(reinterpret_cast<char*>(g_name_strings[0]), "3");
    EXPECT_EQ(g_message_id, 86);
    g_mode_request = 0;

    // Job 3 means building slot 2, whose progress becomes the stock count: 6 gives 6, and 200 is
    // held at SHOP_STOCK_ENTRIES. With shop 50 or job 9 the count keeps the 1 written before the
    // call.
    struct Case {
        uint8_t shop, progress, job;
        int count;  // -1: nothing written
    } cases[] = {{20, 6, 3, 6}, {20, 200, 3, SHOP_STOCK_ENTRIES}, {50, 6, 3, -1}, {20, 6, 9, -1}};
    for (const Case& c : cases) {
        menu_shop_stock_list(20)->count = 1;
        g_commu_members[4] = {1, c.job, 0, 0, 0};
        g_commu_buildings[2].progress = c.progress;
        actor.head.carrier_offset = c.shop;
        mini_commu_actor_member(actor) = 4;
        EXPECT_EQ(g_object_handlers[10](&actor, g_global_flags), 0);
        EXPECT_EQ(menu_shop_stock_list(20)->count, c.count < 0 ? 1 : c.count) << int(c.shop) << " " << int(c.progress);
        EXPECT_FALSE(locked());
    }
}

// The age of the mark picks the row: 76 battles give item 0:29, one more gives 3:27, and 5000 give
// the same 3:26 as 500. A gift moves the mark to the current battle count, so the wait starts
// again; with nothing due the mark stays and the wait goes on.
TEST_F(CommuHandlers, AGiftIsTheLastRowReachedSinceTheMark) {
    struct Case {
        uint32_t since;
        const char* gained;  // null: message 152 and nothing
    } cases[] = {{0, nullptr}, {76, "item 0:29 +1"}, {77, "item 3:27 +1"}, {100, "item 0:8 +1"}, {500, "item 3:26 +1"}, {5000, "item 3:26 +1"}};
    g_inventory = Inventory{};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.since);
        g_commu_members[9] = {1, 1, 0, 0, B - c.since};
        world_.clear_record();
        start(21, 9);
        ASSERT_TRUE(run_out());
        if (c.gained) {
            EXPECT_TRUE(world_.recorded_in_order({"message 150", c.gained}));
        } else {
            EXPECT_TRUE(world_.recorded("message 152"));
        }
        EXPECT_EQ(g_commu_members[9].mark, c.gained ? B : B - c.since);
        EXPECT_FALSE(locked());
        EXPECT_EQ(talker_.head.facing, 5) << "the member turns back";
        // The talker is shared by the cases; left at 5, the next facing check would pass without
        // any turn.
        talker_.head.facing = 1;
    }
}

// After 76 battles the gift is item 0:29, and the bag already holds 99 of it. The mark is not
// moved, so the same gift is still due at the next talk.
TEST_F(CommuHandlers, AFullBagShows150Then151AndTheGiftWaits) {
    g_inventory = Inventory{};
    g_inventory.ids[0][0] = 29;
    g_inventory.counts[0][0] = 99;
    g_commu_members[9] = {1, 1, 0, 0, B - 76};
    start(21, 9);
    ASSERT_TRUE(run_out());
    EXPECT_TRUE(world_.recorded_in_order({"message 150", "message 151"}));
    EXPECT_EQ(g_commu_members[9].mark, B - 76);
}

// Two draws decide a find: the first picks the tier, the second the entry in it. For variant 0,
// first draws of 95 and 96 with the same second draw of 12 give 2:57 and 3:18, so a tier ends at
// 95.
TEST_F(CommuHandlers, FindTiersFollowTheDrawsAndAFullBagKeepsTheFind) {
    struct Case {
        uint8_t variant;
        int tier_draw, entry_draw;
        uint8_t category, id;
    } cases[] = {
        {0, 10, 3, 0, 44},  {0, 95, 12, 2, 57}, {0, 96, 12, 3, 18}, {0, 100, 3, 0, 49},
        {1, 127, 3, 0, 49},  // 127 counts as 100: variants 0 and 1 never reach tier 3
        {2, 100, 3, 0, 53}, {2, 100, 12, 1, 19},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.variant) + " " + std::to_string(c.tier_draw));
        g_inventory = Inventory{};
        g_commu_buildings[1] = {COMMU_KIND_GATHERING, c.variant, 0, 0, 0};
        // Job 2 ties the member to building 1, whose variant selects the finds.
        g_commu_members[6] = {1, 2, TRIP_FIND, 0, 3};
        g_commu_talk_object = &talker_;
        talker_.script.talk_id = 0xC004;
        g_event_routine_param = 6;
        commu_force_draws({{127, c.tier_draw}, {15, c.entry_draw}});
        mini_commu_collect_find();
        EXPECT_EQ(sys_count_item(c.category, c.id, false), 1);
        EXPECT_EQ(g_message_id, 79);
        EXPECT_EQ(g_commu_members[6].trip_item, TRIP_HOME);
        EXPECT_EQ(g_commu_members[6].mark, B);
        // The same talk id that the actor builder gives a gatherer who is at home.
        EXPECT_EQ(talker_.script.talk_id, 81);
        EXPECT_EQ(g_event_routine_state, 1);
        // No frames run here to carry the routine on, so its state is put back by hand for the
        // next case.
        g_event_routine_state = 0;
    }
    // A full bag: message 80, the find waits.
    g_inventory = Inventory{};
    g_inventory.ids[0][0] = 44;
    g_inventory.counts[0][0] = 99;
    g_commu_members[6] = {1, 2, TRIP_FIND, 0, 3};
    commu_force_draws({{127, 10}, {15, 3}});
    mini_commu_collect_find();
    EXPECT_EQ(g_message_id, 80);
    EXPECT_EQ(g_commu_members[6].trip_item, TRIP_FIND);
    EXPECT_EQ(g_commu_members[6].mark, 3u);
    // An empty-handed return.
    g_commu_members[6] = {1, 2, TRIP_EMPTY, 0, 3};
    mini_commu_collect_find();
    EXPECT_EQ(g_message_id, 82);
    EXPECT_EQ(g_commu_members[6].trip_item, TRIP_HOME);
    EXPECT_EQ(g_commu_members[6].mark, B);
    g_event_routine_state = 0;
    g_mode_request = 0;
}

TEST_F(CommuHandlers, ThePerformanceRestoresTheMusicItFound) {
    sys_play_music(40, 0);
    ASSERT_EQ(g_current_music, 40);
    world_.frames(1);
    // Drops the record of starting track 40, leaving only what the routine itself does.
    world_.clear_record();
    g_commu_members[2] = {1, 7, 0, 0, 0};
    start(60, 2);
    // Set by hand so that the check at the end can see the routine clear it.
    g_field_flags |= COMMU_PARTY_FROZEN;
    ASSERT_TRUE(world_.run_until([] { return g_event_routine_state == 2; }, 100));
    EXPECT_EQ(g_message_id, 673);
    // The routine stays in state 2 while the stream plays; ending the stream lets it go on to
    // restore track 40.
    world_.end_stream();
    ASSERT_TRUE(run_out());
    EXPECT_EQ(g_current_music, 40);
    EXPECT_TRUE(world_.recorded_in_order({"music 255", "message 673", "music 40"})) << ::testing::PrintToString(world_.record());
    EXPECT_EQ(g_field_flags & COMMU_PARTY_FROZEN, 0);
    EXPECT_EQ(talker_.head.facing, 5);
}

}  // namespace
