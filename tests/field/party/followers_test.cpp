#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "core/data/game_state.h"
#include "core/data/area_state.h"
#include "core/data/mode_state.h"
#include "core/party/characters.h"
#include "effects/effects.h"
#include "field/field.h"
#include "field/party/movement.h"
#include "field/party/party.h"
#include "field/party/party_actor.h"
#include "field/party/party_modes.h"
#include "platform/input.h"
#include "platform/random.h"
#include "support/doubles/party_doubles.h"
#include "support/kits/encounter_kit.h"
#include "support/kits/field_kit.h"
#include "support/kits/pad_kit.h"

namespace {

constexpr int32_t cells(double c) { return static_cast<int32_t>(c * 65536); }

class FollowersTest : public ::testing::Test {
protected:
    void SetUp() override {
        party_doubles_reset();
        plat_rand_reset();
        g_player_flags = g_field_flags = 0;
        g_area_flags = 0;
        g_area_number = 2;
        g_mode_request = 0;
        g_party_file = 0;
        g_pad1 = PadState{};
        g_party_entrance = {};
        for (CharacterRecord& r : g_character_records) r = CharacterRecord{};
        for (int i = 0; i < 8; i++) g_character_records[i].character_id = static_cast<uint8_t>(i);
        for (EffectObject& e : g_effect_objects) e = EffectObject{};
        use_map(FieldMapBuilder(40, 20));
    }
    void TearDown() override {
        g_current_object = nullptr;
        g_party_member_current = nullptr;
        g_player_flags = g_field_flags = 0;
        g_mode_request = 0;
        g_pad1 = PadState{};
    }
    void use_map(const FieldMapBuilder& m) {
        ASSERT_TRUE(kit_open_map(m));
        kit_placement_grid(5);
    }
    // The leader standing in free walk at (x, z), facing f; followers are added after it.
    PartyActor& stand_leader(double x, double z, uint8_t f) {
        g_party_count = 1;
        PartyActor& p = kit_party_member(0, x, z, f);
        p.head.mode = 1;
        return p;
    }
    PartyActor& add_follower(int slot, double x, double z, uint8_t f) {
        g_party_count = static_cast<uint8_t>(slot + 1);
        PartyActor& p = kit_party_member(slot, x, z, f);
        p.head.mode = 1;
        p.head.kind = static_cast<uint8_t>(slot - 1);
        return p;
    }
    void frame(uint16_t held = 0) {
        kit_hold_pad(held);
        fld_update_party_actors();
    }
    void frames(int n, uint16_t held = 0) {
        for (int i = 0; i < n; i++) frame(held);
    }
    static PartyActor& m(int i) { return g_party_actors[i]; }
};

// A standing leader: the follower walks up to the spot one cell behind it and stops within 1.5
// cells of the leader; farther away it runs.
TEST_F(FollowersTest, AFollowerClosesUpAndStopsWithinACellAndAHalf) {
    stand_leader(20, 10, 3);
    PartyActor& f = add_follower(1, 10, 10, 3);
    frame();
    EXPECT_EQ(f.head.state, 1);
    EXPECT_EQ(f.state.script.speed_index, 5);  // more than 6 cells behind
    frames(200);
    EXPECT_EQ(f.head.x, cells(18.5));
    EXPECT_EQ(f.head.z, cells(10));
    EXPECT_EQ(f.head.state, 0);
    EXPECT_EQ(f.walk.action, PARTY_ACTION_NONE);
    // Close behind it takes the speed of the actor ahead.
    add_follower(1, 17, 10, 3);
    frame();
    EXPECT_EQ(m(1).state.script.speed_index, 3);
    // Already within 1.5 cells (even beside it): no step.
    add_follower(1, 19, 11.5, 3);
    frames(20);
    EXPECT_EQ(m(1).head.x, cells(19));
    EXPECT_EQ(m(1).head.z, cells(11.5));
    // Straddling two cells below a wall, the step test would side-step across: that leads away
    // from the point straight ahead, so the follower stands.
    use_map(FieldMapBuilder(40, 20).attribute(4, 7, 0x10));
    stand_leader(4.5, 4, 1);  // the point behind it is (4.5, 5)
    add_follower(1, 4.5, 8, 1);
    frames(5);
    EXPECT_EQ(m(1).head.x, cells(4.5));
    EXPECT_EQ(m(1).head.z, cells(8));
    EXPECT_EQ(m(1).head.facing & 7, 1);
}

// On maps with random walls a follower's steps never end farther from the point behind the
// leader than they began, and it never walks into the leader.
TEST_F(FollowersTest, NoStepLeadsFartherAway) {
    int steps = 0;
    for (int map = 0; map < 40; map++) {
        SCOPED_TRACE(map);
        FieldMapBuilder b(16, 16);
        for (int i = 0; i < 30; i++) b.attribute(plat_rand() % 14 + 1, plat_rand() % 14 + 1, 0x10);
        b.attribute(8, 8, 0).attribute(7, 8, 0).attribute(8, 9, 0).attribute(9, 8, 0);
        use_map(b);
        const uint8_t lf = static_cast<uint8_t>(plat_rand() & 7);
        stand_leader(8, 8, lf);
        PartyActor& f = add_follower(1, 2 + (plat_rand() % 12), 2 + (plat_rand() % 12), 3);
        const int32_t bx = cells(8) - 2 * g_facing_half_cells[lf][0];
        const int32_t bz = cells(8) - 2 * g_facing_half_cells[lf][1];
        auto dist = [&] { return std::abs(f.head.x - bx) + std::abs(f.head.z - bz); };
        for (int i = 0; i < 300; i++) {
            // A step may begin in a frame that starts standing or at the end of a step.
            const bool may_start = f.head.state == 0 || f.head.step_frames == 0;
            const int32_t before = dist();
            m(0).walk.idle_counter = f.walk.idle_counter = 0;  // no idle turns: the target stays put
            frame();
            if (may_start && f.head.mode == 1 && f.head.state == 1) {
                steps++;
                const int32_t end = std::abs(f.head.x + f.head.velocity_x * f.head.step_frames - bx) +
                                    std::abs(f.head.z + f.head.velocity_z * f.head.step_frames - bz);
                EXPECT_LE(end, before) << "frame " << i;
            }
        }
        EXPECT_FALSE(f.head.x == m(0).head.x && f.head.z == m(0).head.z);
    }
    EXPECT_GT(steps, 100);
}

// Three in a line: follower 2 follows follower 1, which follows the leader; once follower 2
// will stand nearer the leader, follower 1 follows follower 2 instead.
TEST_F(FollowersTest, TheChainOfTargets) {
    stand_leader(20, 10, 3);
    add_follower(1, 15, 10, 3);
    add_follower(2, 12, 10, 3);
    frame();
    EXPECT_EQ(m(1).head.kind, 0);
    EXPECT_EQ(m(2).head.kind, 1);
    add_follower(1, 10, 10, 3);
    add_follower(2, 15, 10, 3);
    frame();
    EXPECT_EQ(m(1).head.kind, 2);
    EXPECT_EQ(m(2).head.kind, 0);  // follower 1 follows someone else: follower 2 takes the leader
}

TEST_F(FollowersTest, AFollowerStuckOffScreenJumpsAheadOrReappearsAtTheLeader) {
    stand_leader(36, 10, 3);  // the point behind it is (35, 10)
    PartyActor& f = add_follower(1, 5, 10, 3);
    f.head.flags |= OBJ_OFF_SCREEN;
    frame();
    // 30 cells away: a jump of 30 - 15 + 1 = 16 cells toward the point, then a step.
    EXPECT_GT(f.head.x, cells(21));
    EXPECT_LE(f.head.x, cells(21.5));
    EXPECT_EQ(f.head.state, 1);
    // Within 16 cells the jump is one cell.
    stand_leader(36, 10, 3);
    add_follower(1, 22, 10, 3).head.flags |= OBJ_OFF_SCREEN;
    frame();
    EXPECT_GT(m(1).head.x, cells(23));
    EXPECT_LE(m(1).head.x, cells(23.5));

    // No jump onto a spot the placement grid leaves out; a follower that can't step either
    // reappears at the leader's destination through a scripted move, hidden until it fades in.
    FieldMapBuilder boxed(40, 20);
    for (int x = 4; x <= 6; x++) boxed.attribute(x, 9, 0x10).attribute(x, 11, 0x10);
    boxed.attribute(6, 10, 0x10).attribute(4, 10, 0x10);
    use_map(boxed);
    kit_placement_grid(0);
    stand_leader(36, 10, 3);
    add_follower(1, 5, 10, 3).head.flags |= OBJ_OFF_SCREEN;
    frame();
    EXPECT_EQ(m(1).head.x, cells(36));
    EXPECT_EQ(m(1).head.z, cells(10));
    EXPECT_TRUE(m(1).head.flags & OBJ_HIDDEN);
    EXPECT_EQ(m(1).head.mode, 2);
    EXPECT_EQ(m(1).head.state, 2);
    // On screen it only stands.
    stand_leader(36, 10, 3);
    add_follower(1, 5, 10, 3);
    frame();
    EXPECT_EQ(m(1).head.x, cells(5));
    EXPECT_EQ(m(1).head.mode, 1);
}

// Standing still, the members take turns at idle actions: never two at once.
TEST_F(FollowersTest, OnlyOneIdleActionRunsAtATime) {
    stand_leader(20, 10, 3);
    add_follower(1, 19, 10, 3);
    add_follower(2, 18, 10, 3);
    kit_load_models(3, 96, 4);
    int follower_idles = 0, leader_idles = 0;
    for (int i = 0; i < 6000; i++) {
        const bool idle_before[3] = {m(0).walk.action == 9, m(1).walk.action == 9, m(2).walk.action == 9};
        frame();
        int running = 0;
        for (int k = 0; k < 3; k++) {
            const bool idle = m(k).walk.action == PARTY_ACTION_IDLE;
            running += idle;
            if (idle && !idle_before[k]) (k == 0 ? leader_idles : follower_idles)++;
        }
        ASSERT_LE(running, 1) << "frame " << i;
    }
    EXPECT_GT(follower_idles, 0);
    EXPECT_GT(leader_idles, 0);
}

TEST_F(FollowersTest, FollowersWaitDuringRegroupsAndMenusAndGatherForBattles) {
    stand_leader(20, 10, 3);
    PartyActor& f = add_follower(1, 10, 10, 3);
    g_field_flags = 0x0800;
    frames(5);
    EXPECT_EQ(f.head.x, cells(10));
    g_field_flags = 0x1000;
    m(0).head.mode = 4;  // the leader waits in its camp-menu mode
    frame();
    EXPECT_EQ(f.head.mode, 5);
    frames(5);
    EXPECT_EQ(f.head.x, cells(10));
    // The marker mode: followers turn to the marker.
    add_follower(1, 10, 10, 3);
    g_field_flags = 0;
    g_mode_request = REQUEST_MARKER;
    frame();
    EXPECT_EQ(f.head.mode, 14);
}

// The leader's character action: followers stand and react; a hit by the action (state 1 set
// from outside) shows a balloon at the character's emote height, then they wait for the end.
TEST_F(FollowersTest, FollowersReactToTheCharacterAction) {
    // The leader's bump strike waits for a rolling object that is still rolling.
    g_party_file = 5;
    PartyActor& l = stand_leader(20, 10, 3);
    l.head.model_id = 1;  // character 3's place
    l.head.mode = 10;
    l.head.state = 1;
    l.head.sub_state = 2;
    l.head.parameter = 19;
    g_effect_objects[19].flags = OBJ_ACTIVE;
    g_effect_objects[19].slot = 23;
    m(0).walk.action = PARTY_ACTION_CHARACTER;
    PartyActor& f = add_follower(1, 10, 10, 3);
    f.character.character_id = 2;
    f.head.screen_x = 100;
    f.head.screen_y = 80;
    frame();
    EXPECT_EQ(f.head.mode, 7);
    f.head.state = 1;
    frame();
    EXPECT_EQ(f.head.state, 2);
    const EffectObject& e = g_effect_objects[f.head.parameter];
    EXPECT_EQ(e.slot, 6);
    EXPECT_EQ(e.kind, 1);
    EXPECT_EQ(e.velocity_z, 48);
    EXPECT_EQ(e.screen_x, 100);
    g_effect_objects[f.head.parameter].flags = 0;
    frame();
    EXPECT_EQ(f.head.state, 0);
    m(0).walk.action = PARTY_ACTION_NONE;
    m(0).head.mode = 1;
    frame();
    EXPECT_EQ(f.head.mode, 1);
}

TEST_F(FollowersTest, FacingTowardAPoint) {
    struct Case {
        int dx, dz;
        uint8_t facing;
    };
    const Case cases[] = {{-1, -1, 0}, {0, -1, 1}, {1, -1, 2}, {1, 0, 3}, {1, 1, 4},
                          {0, 1, 5},   {-1, 1, 6}, {-1, 0, 7}, {0, 0, 6 | 8}};
    for (const Case& c : cases) {
        PartyActor& p = kit_party_member(1, 5, 5, 6 | 8);
        fld_facing_toward(cells(5 + c.dx), cells(5 + c.dz), &p.head.facing);
        EXPECT_EQ(p.head.facing, c.dx || c.dz ? (8 | c.facing) : c.facing) << c.dx << "," << c.dz;
    }
}

}  // namespace
