/*
 * Drives the party's scripted movement states one frame at a time and checks the positions, flags,
 * poses and requests they leave behind. A test puts a member into mode 2 with a state and
 * sub-state through scripted(), then calls kit.run until the member is back in mode 1 or an area
 * change is requested; the slide-direction test calls its helper directly instead. The mode
 * request, field flags and player flags are globals that outlive a round of a loop, so rounds that
 * depend on them set them again first.
 */
#include "field/party/scripted_moves.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/data/game_state.h"
#include "core/party/characters.h"
#include "core/data/area_state.h"
#include "core/data/mode_state.h"
#include "field/actors/actor_modes.h"
#include "field/actors/field_actor.h"
#include "field/field.h"
#include "field/party/movement.h"
#include "field/party/party.h"
#include "field/party/party_actor.h"
#include "support/doubles/party_doubles.h"
#include "support/kits/party_scene_kit.h"

namespace {

// Positions are 16.16 fixed point, so cells(3.5) is 0x38000; a fraction that does not fit is cut
// toward zero.
constexpr int32_t cells(double c) { return static_cast<int32_t>(c * 65536); }
constexpr int32_t units(int32_t h) { return h >> 16; }

class ScriptedMovesTest : public ::testing::Test {
protected:
    void SetUp() override { kit.install(FieldMapBuilder(10, 10)); }
    void TearDown() override { kit.uninstall(); }
    void use_map(const FieldMapBuilder& m) { ASSERT_TRUE(kit_open_map(m)); }
    // The character id is the slot plus one, so slot 0 is the id 1 whose record the knock-back
    // test reads. Facings run round in eighths: 1 is toward -z, 3 +x, 5 +z and 7 -x, with the
    // diagonals on even numbers.
    PartyActor& scripted(int slot, double x, double z, uint8_t facing, uint8_t state, uint8_t sub_state = 0) {
        PartyActor& p = kit.member(slot, x, z, facing, static_cast<uint8_t>(slot + 1));
        p.head.mode = 2;
        p.head.state = state;
        p.head.sub_state = sub_state;
        return p;
    }
    PartySceneKit kit;
};

TEST_F(ScriptedMovesTest, AMoveScriptWalksItsStepsAndEndsTheLockUnlessASceneHoldsIt) {
    // Both rounds start locked: without a scene the end of the script clears PLAYER_LOCKED, and
    // with SCENE_FLAG_PLAYER_LOCKED set the lock has to survive it.
    for (bool scene_lock : {false, true}) {
        SCOPED_TRACE(scene_lock);
        kit.scripts({}, {{0x2A, 0xEF}});  // two half-cell steps in facing 3, then the end
        PartyActor& p = scripted(0, 3, 3, 1, 0);
        p.move_script = kit.move_offset(0);
        p.party_flags = 0;
        g_player_flags = PLAYER_LOCKED;
        g_event_scene_flags = scene_lock ? SCENE_FLAG_PLAYER_LOCKED : 0;
        // Two steps of 4 frames, a frame between them to begin the second and one to end.
        EXPECT_EQ(kit.run_until_mode1(0), 9);
        EXPECT_EQ(p.head.x, cells(4));
        EXPECT_EQ(p.head.z, cells(3));
        EXPECT_EQ(p.head.facing & 7, 3);
        EXPECT_EQ(p.head.state, 0);
        EXPECT_EQ(p.party_flags & PARTY_SCRIPTED_MOVE, 0);
        EXPECT_EQ(g_player_flags & PLAYER_LOCKED, scene_lock ? PLAYER_LOCKED : 0);
    }
}

TEST_F(ScriptedMovesTest, AMemberWhoseScriptTalksWaitsForTheMessage) {
    kit.scripts({}, {{0xE3, 5, 0xEF}});
    PartyActor& p = scripted(1, 3, 3, 3, 0);
    p.move_script = kit.move_offset(0);
    g_current_field_actor = &g_field_actors[4];  // whatever actor ran last stays out of it
    g_talked_actor = nullptr;
    kit.run(1);
    kit.run(1);
    EXPECT_EQ(g_mode_request, REQUEST_MESSAGE);
    EXPECT_EQ(p.head.sub_state, 3);
    for (int n = 0; n < 5; n++) kit.run(1);
    EXPECT_EQ(p.head.sub_state, 3);
    g_mode_request = 0;
    EXPECT_EQ(kit.run_until_mode1(1), 2);  // sub-state 3, then 0 running the end at once
    // A member's talk must not be put down to a field actor; had it gone through
    // g_current_field_actor, actor 4 would be found here.
    EXPECT_EQ(g_talked_actor, nullptr);
}

TEST_F(ScriptedMovesTest, AnOffGridMemberIsAlignedFirstAndAFadeRequestDarkensItBeforeTheScriptGoesOn) {
    kit.scripts({}, {{0x82, 0xEF}});
    PartyActor& p = scripted(0, 3.3, 3, 3, 0);
    p.move_script = kit.move_offset(0);
    kit.run(0);
    // 3.3 is 0.2 short of 3.5. The alignment uses up this frame, so the script has not started and
    // the sub-state is still 0.
    EXPECT_EQ(p.head.x, cells(3.5));
    EXPECT_EQ(p.head.sub_state, 0);
    kit.run(0);  // the request: translucent at -64
    EXPECT_EQ(p.head.sub_state, 4);
    EXPECT_EQ(p.head.flags & OBJ_SEMI_TRANSPARENT, OBJ_SEMI_TRANSPARENT);
    // The colour byte is read as signed: 192 is -64, and the end of the fade at 128 is -128.
    EXPECT_EQ(static_cast<int8_t>(p.head.colour_r), -64);
    EXPECT_EQ(p.head.blend_mode, 1);
    int frames = 0;
    while (p.head.sub_state == 4 && frames < 40) {
        kit.run(0);
        frames++;
    }
    EXPECT_EQ(frames, 16);  // 4 a frame from -64 to -128
    EXPECT_EQ(static_cast<int8_t>(p.head.colour_b), -128);
    EXPECT_GT(kit.run_until_mode1(0), 0);
}

TEST_F(ScriptedMovesTest, ATwoCellJumpLastsAsLongButGoesTwiceAsFarAndHigh) {
    struct Track {
        std::vector<int32_t> x, lift;
    };
    Track tracks[2];
    for (uint8_t size : {0, 1}) {
        PartyActor& p = scripted(0, 3, 3, 3, 3);
        p.head.size = size;
        const int32_t x0 = p.head.x, h0 = p.head.height;
        for (int n = 0; n < 100 && p.head.mode == 2; n++) {
            kit.run(0);
            tracks[size].x.push_back(p.head.x - x0);
            tracks[size].lift.push_back(p.head.height - h0);
        }
        EXPECT_EQ(p.head.mode, 1);
        EXPECT_EQ(p.head.height, h0);
        EXPECT_EQ(p.head.x - x0, cells(size + 1));
    }
    // The loop below uses one index for both tracks, so their lengths must agree before it runs.
    ASSERT_EQ(tracks[0].x.size(), tracks[1].x.size());
    int32_t peak = 0;
    for (size_t i = 0; i < tracks[0].x.size(); i++) {
        EXPECT_EQ(tracks[1].x[i], 2 * tracks[0].x[i]) << i;
        // Doubling is asked for only while the small jump is above its starting height; other
        // frames are left out of the comparison.
        if (tracks[0].lift[i] > 0) {
            EXPECT_EQ(tracks[1].lift[i], 2 * tracks[0].lift[i]) << i;
        }
        if (tracks[0].lift[i] > peak) peak = tracks[0].lift[i];
    }
    // Two flat tracks would pass the doubling checks, since twice 0 is 0, so a real rise is
    // required as well.
    EXPECT_GT(units(peak), 64);
}

TEST_F(ScriptedMovesTest, ALandingAtMinus129OrBelowIsHard) {
    struct Case {
        uint8_t facing;
        int32_t speed;
        uint8_t animation;
    };
    // A speed of -128 still gives the soft pose and -129 the hard one, whose number is 3 lower: 56
    // to 53 in facing 3, 57 to 54 in facing 5.
    const Case cases[] = {{3, -128, 56}, {3, -129, 53}, {5, -128, 57}, {5, -200, 54}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.speed);
        PartyActor& p = scripted(0, 3, 3, c.facing, 3, 3);
        // From 20 units up, a fall of 128 or more units a frame meets the ground in the one frame
        // that is run, and the height has to stop at 0 rather than go below it.
        p.head.height = 20 << 16;
        p.head.vertical_velocity = c.speed << 16;
        p.head.work_word = 0;
        kit.run(0);
        EXPECT_EQ(p.head.sub_state, 4);
        EXPECT_EQ(p.head.height, 0);
        EXPECT_EQ(p.head.animation, c.animation);
        EXPECT_EQ(p.head.vertical_velocity, 0);
    }
}

// Ice everywhere but for the cells given; ground flat 0 unless the case changes it.
FieldMapBuilder ice(std::initializer_list<std::pair<int, int>> plain) {
    FieldMapBuilder m(8, 8);
    for (int z = 0; z < 8; z++)
        for (int x = 0; x < 8; x++) m.attribute(x, z, 0xD0);
    // The plain cells go in last, since the loop above has written 0xD0 over the whole map.
    for (auto [x, z] : plain) m.attribute(x, z, 0);
    return m;
}

TEST_F(ScriptedMovesTest, TheSlideLeavesTheIceWhereItCanElseGoesDownhill) {
    // Half on the last ice cell, facing away: the free plain cell is found going round from
    // the facing, though it lies 128 units up.
    FieldMapBuilder up = ice({{4, 3}});
    // Map heights count in steps of 32 units, so 4 is the 128 units named above.
    up.flat(4, 3, 4);
    use_map(up);
    PartyActor& p = scripted(0, 3.5, 3, 7, 6);
    fld_choose_slide_direction();
    EXPECT_EQ(p.head.facing & 7, 3);

    // All ice, on a ramp falling toward +z: the lowest axis direction.
    FieldMapBuilder ramp = ice({});
    for (int x = 0; x < 8; x++) {
        // Rows 0 to 2 are level at 4 and row 3 drops to 0 at its far side, so from z = 3 facing 5
        // is the one that leads down.
        for (int z = 0; z < 3; z++) ramp.flat(x, z, 4);
        ramp.corners(x, 3, 4, 4, 0, 0);
    }
    use_map(ramp);
    PartyActor& q = scripted(0, 3, 3, 3, 6);
    fld_choose_slide_direction();
    EXPECT_EQ(q.head.facing & 7, 5);

    // All ice and flat: nowhere lower, the facing stays.
    use_map(ice({}));
    PartyActor& r = scripted(0, 3, 3, 7, 6);
    fld_choose_slide_direction();
    EXPECT_EQ(r.head.facing & 7, 7);
}

TEST_F(ScriptedMovesTest, SlidingOffALedgeJumpsAndSlidingOffTheIceEndsTheSlide) {
    FieldMapBuilder m = ice({});
    for (int z = 0; z < 8; z++)
        for (int x = 0; x < 4; x++) m.flat(x, z, 8);
    // Columns 0 to 3 stand 256 units above the rest, which puts the ledge at x = 4, right in front
    // of the member.
    use_map(m);
    PartyActor& p = scripted(0, 3, 3, 3, 6);
    kit.run(0);  // sub-state 0: speed 4, the pose kept
    EXPECT_EQ(p.state.script.speed_index, 4);
    EXPECT_EQ(p.walk.action, PARTY_ACTION_SLIDE);
    kit.run(0);
    EXPECT_TRUE(fld_is_ledge_ahead());
    EXPECT_EQ(p.head.state, PARTY_SCRIPTED_JUMP);
    EXPECT_EQ(p.head.sub_state, 0);

    // Sliding toward plain ground: the slide carries on until no ice is underfoot, then the
    // member stands in its pose, at the walking speed.
    use_map(ice({{5, 3}, {6, 3}, {7, 3}}));
    PartyActor& q = scripted(0, 4, 3, 3, 6);
    g_leader_input = 0x4000;  // down: pose 4
    EXPECT_GT(kit.run_until_mode1(0), 0);
    // At 4.5 the member would still be half on the ice of cell 4, so the slide cannot end before
    // 5.
    EXPECT_GE(q.head.x, cells(5));
    EXPECT_EQ(q.head.facing & 7, 4);
    EXPECT_EQ(q.state.script.speed_index, 3);
    EXPECT_EQ(q.walk.action, PARTY_ACTION_NONE);
}

TEST_F(ScriptedMovesTest, AKnockBackIntoAWallStaysPutYetDamagesAndBlinksEightFrames) {
    struct Case {
        bool wall;
        uint8_t kind;
        uint16_t hp_after;  // from 100
    };
    const Case cases[] = {{true, 2, 84}, {false, 1, 92}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.wall);
        FieldMapBuilder m(10, 10);
        // The wall is in the cell behind a member at (3, 3) in facing 3, which is the way the
        // knock pushes.
        if (c.wall) m.attribute(2, 3, 0x10);
        use_map(m);
        CharacterRecord& record = *sys_record_of_id(1);
        record.hp = 100;
        record.current.max_hp = 100;
        PartyActor& p = scripted(0, 3, 3, 3, 8);
        p.head.parameter = c.kind;
        kit.run(0);
        EXPECT_EQ(record.hp, c.hp_after);
        EXPECT_EQ(p.head.facing & 7, 3);
        std::vector<bool> hidden;
        for (int n = 0; n < 20 && p.head.mode == 2; n++) {
            kit.run(0);
            hidden.push_back((p.head.flags & OBJ_HIDDEN) != 0);
        }
        // Eight frames alternate between shown and hidden, and a ninth hands the member back
        // visible.
        EXPECT_EQ(hidden, (std::vector<bool>{false, true, false, true, false, true, false, true, false}));
        EXPECT_EQ(p.head.x, c.wall ? cells(3) : cells(2.5));
        EXPECT_EQ(p.head.velocity_x, 0);
    }
}

TEST_F(ScriptedMovesTest, APitFallChangesAreasOnlyOverAnExit) {
    for (bool exit : {false, true}) {
        SCOPED_TRACE(exit);
        kit.exits(exit);
        g_mode_request = 0;
        g_field_flags = 0;
        PartyActor& p = scripted(0, 3, 3, 3, 7);
        int frames = 0;
        while (p.head.mode == 2 && g_mode_request != REQUEST_AREA_CHANGE && frames < 100) {
            kit.run(0);
            frames++;
        }
        if (!exit) {
            EXPECT_EQ(frames, 1);
            EXPECT_EQ(p.head.mode, 1);
            EXPECT_EQ(p.head.height, 0);
            EXPECT_EQ(g_mode_request, 0);
            continue;
        }
        EXPECT_EQ(g_mode_request, REQUEST_AREA_CHANGE);
        EXPECT_EQ(g_field_flags & 0x200, 0x200);
        EXPECT_LT(units(p.head.height), -256);
        EXPECT_EQ(p.walk.action, PARTY_ACTION_PIT);
        EXPECT_EQ(g_next_area, 7);
        // The fall goes on until the load takes the party away, its height wrapping rather than
        // overflowing should the load be long in coming (found by fuzzing).
        for (int n = 0; n < 200; n++) kit.run(0);
        EXPECT_EQ(p.head.state, PARTY_SCRIPTED_PIT_FALL);
    }
}

TEST_F(ScriptedMovesTest, AnEdgeWalkRequestsTheAreaChangeAndWalksInToTheArrivalPoint) {
    PartyActor& p = scripted(0, 5, 5, 3, 5);
    p.state.script.speed_index = 2;
    int frames = 0;
    // From x = 5 two half-cell steps reach 6. The position checked below is one frame's travel
    // beyond that, because the third step has begun when the request goes up.
    while (g_mode_request != REQUEST_AREA_CHANGE && frames < 100) {
        kit.run(0);
        frames++;
    }
    // Two half-cell steps out; the request comes with the first frame of the third.
    EXPECT_EQ(p.head.x, cells(6) + 2 * g_facing_steps[3][0]);
    EXPECT_EQ(g_field_flags & FIELD_VIEW_STILL, FIELD_VIEW_STILL);

    // After the load the entrance puts each member into sub-state 2 at the arrival point.
    for (uint8_t size : {0, 1}) {
        SCOPED_TRACE(size);
        g_field_flags = FIELD_VIEW_STILL;
        for (int slot : {0, 1}) {
            PartyActor& m = scripted(slot, 5, 5, 3, 5, 2);
            m.head.size = size;
            kit.run(slot);
            // The first frame moves the member back from the arrival point at 5, by two cells at
            // size 0 and three at size 1, so that it can walk in.
            EXPECT_EQ(m.head.x, cells(size ? 2 : 3));
            EXPECT_EQ((m.head.flags & OBJ_SEMI_TRANSPARENT) != 0, slot == 1);
            EXPECT_GT(kit.run_until_mode1(slot), 0);
            EXPECT_EQ(m.head.x, cells(5));
            EXPECT_EQ(m.state.script.speed_index, 3);
        }
        EXPECT_EQ(g_field_flags & FIELD_VIEW_STILL, 0);
    }
}

TEST_F(ScriptedMovesTest, AClimbOutOfTheAreaRisesOffTheMapThenClimbsOverTheLedgeOfTheNext) {
    PartyActor& p = scripted(0, 5, 5, 7, 4, 0);
    p.walk.action = PARTY_ACTION_CLIMB;
    int frames = 0;
    while (g_mode_request != REQUEST_AREA_CHANGE && frames < 100) {
        kit.run(0);
        frames++;
    }
    // After 1 + 32 frames the member is exactly 512 up, which is not yet more than 512, so a 34th
    // frame is needed.
    EXPECT_EQ(frames, 1 + 512 / 16 + 1);  // the pose, then 16 a frame to more than 512 up
    EXPECT_EQ(p.head.animation, 60);

    // The entrance resumes the climb at the arrival point, on a ledge 256 units up.
    FieldMapBuilder m(10, 10);
    for (int x = 0; x < 6; x++)
        for (int z = 0; z < 10; z++) m.flat(x, z, 8);
    use_map(m);
    g_mode_request = 0;
    g_party_entrance.x = cells(5);
    g_party_entrance.z = cells(5);
    p.head.x = cells(5);
    // Sub-sub-state 2 is where the climb is taken up again after the load.
    p.head.sub_sub_state = 2;
    g_field_flags = FIELD_VIEW_STILL;
    kit.run(0);
    EXPECT_EQ(p.head.x, cells(6));  // a cell back, below the edge
    EXPECT_EQ(units(p.head.height), 256 - 512);
    EXPECT_EQ(p.head.sub_sub_state, 4);
    EXPECT_GT(kit.run_until_mode1(0), 0);
    EXPECT_EQ(p.walk.action, PARTY_ACTION_NONE);
    EXPECT_EQ(g_field_flags & FIELD_VIEW_STILL, 0);
    // Ending at x below 6 and at height 256 means the member has come over the edge and stands on
    // the ledge.
    EXPECT_LT(p.head.x, cells(6));
    EXPECT_EQ(units(p.head.height), 256);
}

TEST_F(ScriptedMovesTest, FadingInShowsTheMemberAndGivesItBack) {
    PartyActor& p = scripted(1, 3, 3, 3, 2);
    p.head.flags |= OBJ_HIDDEN;
    kit.run(1);
    EXPECT_EQ(p.head.flags & OBJ_HIDDEN, 0);
    EXPECT_EQ(p.walk.action, PARTY_ACTION_FADE_IN);
    EXPECT_EQ(kit.run_until_mode1(1), 8);  // -128 to -64 by 8
    EXPECT_EQ(p.walk.action, PARTY_ACTION_NONE);
    EXPECT_EQ(p.head.flags & OBJ_SEMI_TRANSPARENT, 0);
}

}  // namespace
