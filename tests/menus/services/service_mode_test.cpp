/*
 * Runs the service mode from entry to exit and checks how it chooses a screen, what state it
 * prepares and how it hands the person and the player back to the field. Most tests place a
 * service person in an actor slot, and entry reads the kind and shop from that actor. The first
 * frame only selects the screen and the next one runs it. A service opened by an event or by a
 * request has no such person and takes other paths.
 */
#include "menus/services/service_mode.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/party/characters.h"
#include "core/data/mode_state.h"
#include "core/data/game_state.h"
#include "core/ui/menu_windows.h"
#include "field/actors/field_actor.h"
#include "field/objects/object_head.h"
#include "support/doubles/service_doubles.h"
#include "support/kits/service_frames.h"

namespace {

class ServiceModeTest : public ::testing::Test {
protected:
    void SetUp() override {
        service_frames_reset();
        service_doubles_reset();
    }
    // A service person in slot `index` as a talk leaves it: turned to the leader, talked to.
    static FieldActor& service_person(int index, uint32_t kind, uint32_t shop) {
        FieldActor& a = g_field_actors[index];
        a.head.flags = OBJ_ACTIVE;
        a.head.kind = ACTOR_KIND_SERVICE;
        // For a service person the carrier fields hold the kind of service and the shop number.
        a.head.carrier = static_cast<int32_t>(kind);
        a.head.carrier_offset = static_cast<int32_t>(shop);
        a.head.facing = 6;
        a.script.saved_facing = 2;
        a.script.flags = SCRIPT_TALKED_TO;
        a.head.animation = 0xEE;  // none the field would choose
        a.walk_start_position = 255;
        g_service_object = static_cast<int8_t>(index);
        g_subscreen_mode = SERVICE_SCREEN_ENTER;
        g_subscreen_state = 0;
        // Sets a second flag beside the lock, so the tests can see that leaving clears the lock
        // alone.
        g_player_flags = PLAYER_FLAG_LOCKED | 0x01;
        return a;
    }
};

TEST_F(ServiceModeTest, KindTwoLeavesAtOnceAndThePersonTurnsBack) {
    FieldActor& a = service_person(4, SERVICE_KIND_NONE, 0);
    sys_open_menu_window(5, 7);
    // The screen number is the kind plus 2, so kind 2 gives 4, the leave screen. This frame only
    // selects it; the second closes the windows, turns the person back to the saved facing 2 and
    // sets submode 2.
    service_frame();
    EXPECT_EQ(g_subscreen_mode, 4);
    EXPECT_EQ(g_current_object, &a.head);
    EXPECT_EQ(g_game_submode, 1);
    service_frame();
    EXPECT_EQ(g_game_submode, 2);
    EXPECT_EQ(a.head.facing, 2);
    EXPECT_EQ(a.script.flags, SCRIPT_RECHOOSE_ANIM);
    EXPECT_EQ(g_player_flags, 0x01);
    EXPECT_NE(a.head.animation, 0xEE);  // the standing animation for facing 2 was chosen
    for (const MenuWindow& w : g_menu_windows) EXPECT_EQ(w.active, 0);
}

TEST_F(ServiceModeTest, FixedFacingKeepsItsPoseButLosesTheTalkMark) {
    FieldActor& a = service_person(0, SERVICE_KIND_NONE, 0);
    // The person keeps facing 6 instead of returning to the saved 2, and since it never turned, no
    // new animation is asked for.
    a.head.behaviour_flags = ACTOR_FACING_FIXED;
    service_frame();
    service_frame();
    EXPECT_EQ(a.head.facing, 6);
    EXPECT_EQ(a.script.flags, 0);
    EXPECT_EQ(a.head.animation, 0xEE);
}

TEST_F(ServiceModeTest, EachKindRunsItsScreen) {
    for (uint8_t kind = SERVICE_KIND_TRAINING; kind <= SERVICE_KIND_TEACHERS; ++kind) {
        SetUp();
        service_person(7, kind, 3);
        service_frame();
        EXPECT_EQ(g_subscreen_mode, kind + 2);
        EXPECT_EQ(g_shop_number, 3);
        service_frame();  // the screen runs: it does not leave by itself
        service_frame();
        EXPECT_EQ(g_subscreen_mode, kind + 2) << int(kind);
        EXPECT_EQ(g_game_submode, 1) << int(kind);
    }
}

TEST_F(ServiceModeTest, EntrySetsTheCommonStateAndTheLowHpMarks) {
    g_character_records[0].current.max_hp = 100;
    // The mark needs less than a quarter of the maximum: 24 of 100 gets it, while exactly 25 does
    // not and loses the mark it still carried.
    g_character_records[0].hp = 24;  // below a quarter
    g_character_records[1].current.max_hp = 100;
    g_character_records[1].hp = 25;
    g_character_records[1].status = CHAR_STATUS_LOW_HP;
    service_person(2, SERVICE_KIND_SHOP, 12);
    g_subscreen_timer = 0;
    // A leftover value, to show that entry resets the column to 0.
    g_subscreen_mark_column = 9;
    menu_enter_service();
    EXPECT_EQ(g_subscreen_mode, 2);
    EXPECT_EQ(g_subscreen_timer, 6);
    EXPECT_EQ(g_subscreen_mark_column, 0);
    EXPECT_EQ(g_shop_stock, &g_shop_stock_lists[12]);
    EXPECT_TRUE(g_character_records[0].status & CHAR_STATUS_LOW_HP);
    EXPECT_FALSE(g_character_records[1].status & CHAR_STATUS_LOW_HP);
}

TEST_F(ServiceModeTest, EventOpenedServiceUsesTheDefaultKind) {
    // With no actor to read, the kind comes from g_service_kind_default and the shop from the
    // g_shop_number already set.
    g_service_object = SERVICE_OBJECT_EVENT;
    g_service_kind_default = SERVICE_KIND_INN;
    g_shop_number = 0;
    menu_enter_service();
    EXPECT_EQ(g_subscreen_mode, 3);
    EXPECT_EQ(g_shop_stock, &g_shop_stock_lists[0]);
}

TEST_F(ServiceModeTest, RequestedPartyChangeTouchesNoObject) {
    // A bystander in slot 0: its unchanged facing and flags show that closing does not treat the
    // missing object as the first actor.
    FieldActor& a = service_person(0, SERVICE_KIND_NONE, 0);
    g_service_object = SERVICE_OBJECT_NONE;
    // Starting at screen 6 skips the entry step, so the stock pointer set below must still be the
    // same at the end.
    g_subscreen_mode = 6;
    g_shop_stock = &g_shop_stock_lists[9];
    ASSERT_TRUE(service_frames_until([] { return g_subscreen_state == 2; }));
    service_frame(SERVICE_TEST_CANCEL);
    ASSERT_TRUE(service_frames_until([] { return g_game_submode == 2; }));
    EXPECT_EQ(g_shop_stock, &g_shop_stock_lists[9]);
    EXPECT_EQ(a.head.facing, 6);
    EXPECT_EQ(a.script.flags, SCRIPT_TALKED_TO);
    EXPECT_EQ(g_player_flags, PLAYER_FLAG_LOCKED | 0x01);
}

TEST_F(ServiceModeTest, KindPastTheTableOrBadShopOrObjectLeavesOrOffersNothing) {
    // A kind with no screen leaves at once instead of running nothing for good.
    for (uint32_t kind : {9u, 12u, 0xFFu}) {
        SetUp();
        service_person(1, kind, 0);
        service_frame();
        EXPECT_EQ(g_subscreen_mode, SERVICE_SCREEN_LEAVE) << kind;
        service_frame();
        EXPECT_EQ(g_game_submode, 2) << kind;
    }
    SetUp();
    g_service_object = 40;  // no such field actor
    service_frame();
    EXPECT_EQ(g_subscreen_mode, SERVICE_SCREEN_LEAVE);
    // A shop number past the table offers an empty list.
    SetUp();
    service_person(1, SERVICE_KIND_SHOP, 50);
    menu_enter_service();
    // The pointer still leads to a list that can be read, one with a count of 0.
    EXPECT_EQ(g_shop_stock->count, 0);
}

}  // namespace
