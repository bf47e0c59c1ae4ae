/*
 * Tests the buttons that take the leader out of walking: camp menu, look, regroup and marker mode.
 * Each test sets pad bits or the held leader input, sets or clears the flags that bar the action,
 * calls one check and then reads the leader's mode and state and the global request. The last test
 * runs the attract demo's module first and then the leader's combined walk checks, to show that
 * the two together leave start alone.
 */
#include <gtest/gtest.h>

#include "core/data/area_state.h"
#include "core/data/mode_state.h"
#include "core/data/flags.h"
#include "core/data/game_state.h"
#include "field/field.h"
#include "field/party/party.h"
#include "field/party/party_actor.h"
#include "platform/input.h"
#include "core/party/characters.h"
#include "core/flow/boot.h"
#include "events/event_core.h"
#include "support/kits/field_kit.h"
#include "support/doubles/party_doubles.h"
#include "support/builders/sound_bank_builder.h"

namespace {

constexpr uint16_t PAD_CAMP = 0x0010;
constexpr uint16_t PAD_LOOK = 0x0200;
constexpr uint16_t PAD_REGROUP = 0x0004;

class FreeWalkButtonsTest : public ::testing::Test {
protected:
    void SetUp() override {
        party_doubles_reset();
        g_player_flags = g_field_flags = 0;
        g_area_flags = 0;
        g_mode_request = 0;
        g_leader_input = 0;
        // The checks look their buttons up in entries 2, 3 and 4 of the map, so the bit values
        // only have to differ from one another.
        g_button_map[2] = PAD_CAMP;
        g_button_map[3] = PAD_LOOK;
        g_button_map[4] = PAD_REGROUP;
        g_party_count = 1;
        g_pad1 = PadState{};
        ASSERT_TRUE(kit_open_map(FieldMapBuilder(10, 10)));
        PartyActor& p = kit_party_member(0, 4, 4, 3);
        p.head.mode = 1;
        // Nonzero on purpose: an accepted button resets the state to 0, which would not show if it
        // began there.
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
    // Fills only the pad; g_leader_input, which the look button reads, has to be set separately.
    void press(uint16_t bits) { g_pad1.now = g_pad1.pressed = bits; }
    ObjectHead& leader() { return g_party_actors[0].head; }
};

TEST_F(FreeWalkButtonsTest, CampButtonOpensTheMenuUnlessBarred) {
    EXPECT_FALSE(fld_check_camp_button());  // not pressed
    // Bit 0x40 refuses the menu even with the button down, and the leader's mode must stay as it
    // was.
    g_player_flags = 0x40;
    press(PAD_CAMP);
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
    EXPECT_FALSE(fld_check_look_button());
    g_player_flags = 0;
    EXPECT_TRUE(fld_check_look_button());
    EXPECT_EQ(g_mode_request, 4);
    // Looking around is only a request: the leader stays in mode 1 and just starts its state over.
    EXPECT_EQ(leader().mode, 1);
    EXPECT_EQ(leader().state, 0);
}

TEST_F(FreeWalkButtonsTest, RegroupNeedsAWholeFreePartyAndFreezesTheActors) {
    press(PAD_REGROUP);
    EXPECT_FALSE(fld_check_regroup_button());  // alone
    g_party_count = 3;
    for (int i = 1; i < 3; i++) g_party_actors[i] = PartyActor{};
    g_current_object = &leader();
    struct Case {
        uint16_t field_flags, player_flags;
        uint8_t follower_mode, follower_state;
        bool regroups;
    };
    // The flag cases set one bar each, with a follower that is free. In the rest, a follower in
    // mode 2 bars the regroup in states 3, 6 and 8 but not in state 4, so the mode alone does not
    // decide.
    const Case cases[] = {
        {0, 0, 1, 0, true},  {0x10, 0, 1, 0, false}, {0, 0x10, 1, 0, false}, {0x02, 0, 1, 0, false},
        {0, 0x04, 1, 0, false}, {0, 0, 2, 3, false},  {0, 0, 2, 6, false},    {0, 0, 2, 8, false},
        {0, 0, 2, 4, true},
    };
    for (const Case& c : cases) {
        // Assigned anew for each case, which also removes the 0x400 left by an earlier regroup.
        g_field_flags = c.field_flags;
        g_player_flags = c.player_flags;
        // Only the last of the two followers is varied, so the check has to look at the whole
        // party and not just at the first follower.
        g_party_actors[2].head.mode = c.follower_mode;
        g_party_actors[2].head.state = c.follower_state;
        leader().mode = 1;
        leader().state = 2;
        EXPECT_EQ(fld_check_regroup_button(), c.regroups) << c.field_flags << " " << c.player_flags << " "
                                                          << int(c.follower_mode) << "/" << int(c.follower_state);
        if (c.regroups) {
            EXPECT_EQ(leader().mode, 3);
            EXPECT_EQ(leader().state, 0);
            EXPECT_TRUE(g_field_flags & 0x400);
        }
    }
}

TEST_F(FreeWalkButtonsTest, MarkerModeByStartUnlessBarred) {
    press(PAD_START);
    // Each of these area flags is enough to bar the marker alone, while 0x02 below does not.
    for (uint8_t flags : {0x01, 0x08, 0x20, 0x40}) {
        g_area_flags = flags;
        EXPECT_FALSE(fld_check_marker_button()) << int(flags);
    }
    g_area_flags = 0x02;
    g_player_flags = 0x2000;
    EXPECT_FALSE(fld_check_marker_button());
    g_player_flags = 0;
    ASSERT_TRUE(fld_check_marker_button());
    EXPECT_EQ(g_mode_request, REQUEST_MARKER);
    EXPECT_EQ(leader().mode, 14);
    EXPECT_EQ(leader().state, 0);
}

// The attract demo plays on the field with the player locked from its first area on: start
// there ends the demo (the boot thread's business) and never sends the leader into marker mode.
TEST_F(FreeWalkButtonsTest, AttractDemoKeepsStartFromTheLeader) {
    const int8_t module = g_event_module;
    uint8_t* const flags = g_module_flags;
    g_event_module = ATTRACT_DEMO_MODULE;
    // The flag pointer must go with the module number, because the demo's code works on the
    // current module's flags. Both are put back right after the run, before anything is checked.
    g_module_flags = g_module_flag_blocks[ATTRACT_DEMO_MODULE];
    g_module_flags[0] = 0;
    g_area_number = 4;
    g_event_module_state = MODULE_STATE_AREA_LOGIC;
    g_event_modules[ATTRACT_DEMO_MODULE]->run();
    g_event_module = module;
    g_module_flags = flags;
    EXPECT_TRUE(g_player_flags & 0x100);
    leader().state = 0;
    press(PAD_START);
    g_current_object = &leader();
    g_party_member_current = &g_party_actors[0];
    // Calls the combined checks, not fld_check_marker_button alone, since the lock bit 0x100 set
    // by the demo has to hold start back on that path.
    fld_leader_walk_checks();
    EXPECT_EQ(g_mode_request, 0);
    EXPECT_EQ(leader().mode, 1);
}

}  // namespace
