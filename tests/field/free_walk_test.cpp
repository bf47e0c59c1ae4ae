/*
 * Checks the two free-walk button tests against a leader standing on an open map. A press goes
 * through g_pad1 or g_leader_input, is matched with g_button_map and can be barred by bits in
 * g_player_flags; success shows in the leader's mode and state and in a flag or mode request.
 */
#include <gtest/gtest.h>

#include "core/flow/area_change.h"
#include "core/flow/game_loop.h"
#include "core/data/game_state.h"
#include "field/field.h"
#include "field/party/party.h"
#include "field/party/party_actor.h"
#include "platform/input.h"
#include "support/kits/field_kit.h"
#include "support/doubles/party_doubles.h"
#include "support/builders/sound_bank_builder.h"

namespace {

// Bits picked for these tests; SetUp enters them in the button map, which the checks consult.
constexpr uint16_t PAD_CAMP = 0x0010;
constexpr uint16_t PAD_LOOK = 0x0200;

class FreeWalkButtonsTest : public ::testing::Test {
protected:
    void SetUp() override {
        party_doubles_reset();
        g_player_flags = g_field_flags = 0;
        g_area_flags = 0;
        g_mode_request = 0;
        g_leader_input = 0;
        g_button_map[2] = PAD_CAMP;
        g_button_map[3] = PAD_LOOK;
        g_pad1 = PadState{};
        ASSERT_TRUE(kit_open_map(FieldMapBuilder(10, 10)));
        PartyActor& p = kit_party_member(0, 4, 4, 3);
        // Starting from state 2 makes the reset to state 0 visible.
        p.head.mode = 1;
        p.head.state = 2;
    }
    void TearDown() override {
        g_current_object = nullptr;
        g_party_member_current = nullptr;
        g_player_flags = g_field_flags = 0;
        g_area_flags = 0;
        g_mode_request = 0;
        g_leader_input = 0;
        g_pad1 = PadState{};
    }
    // Sets the pad only; g_leader_input is left alone, which the look test relies on.
    void press(uint16_t bits) { g_pad1.now = g_pad1.pressed = bits; }
    ObjectHead& leader() { return g_party_actors[0].head; }
};

TEST_F(FreeWalkButtonsTest, CampButtonOpensTheMenuUnlessBarred) {
    EXPECT_FALSE(fld_check_camp_button());  // not pressed
    g_player_flags = 0x40;
    press(PAD_CAMP);
    // Bit 0x40 bars the menu even on a fresh press.
    EXPECT_FALSE(fld_check_camp_button());
    EXPECT_EQ(leader().mode, 1);
    g_player_flags = 0;
    SoundEffectProbe menu(0x105);
    EXPECT_TRUE(fld_check_camp_button());
    EXPECT_TRUE(menu.played());
    EXPECT_EQ(g_field_flags & 0x800, 0x800);
    EXPECT_EQ(leader().mode, 4);
    EXPECT_EQ(leader().state, 0);
}

// The look button answers to the held input, not only a new press.
TEST_F(FreeWalkButtonsTest, LookButtonWhileHeld) {
    press(PAD_LOOK);
    EXPECT_FALSE(fld_check_look_button());  // the pad alone does not count
    g_leader_input = PAD_LOOK;
    g_player_flags = 0x2000;
    // The look button is barred by another bit, 0x2000, although its input is held.
    EXPECT_FALSE(fld_check_look_button());
    g_player_flags = 0;
    EXPECT_TRUE(fld_check_look_button());
    EXPECT_EQ(g_mode_request, 4);
    // Unlike the camp button, looking keeps the leader in mode 1 and only restarts its state.
    EXPECT_EQ(leader().mode, 1);
    EXPECT_EQ(leader().state, 0);
}

}  // namespace
