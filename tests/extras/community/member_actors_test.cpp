// The members as the field actors of a community area: where they stand, what they say and which
// of them are service people.
#include <gtest/gtest.h>

#include <string>

#include "core/data/flags.h"
#include "extras/community/community.h"
#include "extras/extras.h"
#include "field/map/map.h"
#include "support/kits/area_kit.h"
#include "support/kits/field_kit.h"
#include "tests/extras/community/commu_fixture.h"

namespace {

// Fills the community tables with CommuBuilder, runs mini_commu_build_member_actors and reads the
// result from g_field_actors. Members that can be placed take actors in member order without gaps,
// and their job, with the building at that slot, decides position, talk and service data. Unused
// actors below COMMU_ACTOR_COUNT are switched off, while those from that index on are left alone.
// The talk house also reads g_commu_chatter_lines, which must be filled before the actors are
// built; the last test checks the routine that draws those lines.
constexpr uint32_t B = 500;
constexpr uint16_t S = 0xC000;  // a talk script

class CommuActors : public ::testing::Test {
protected:
    void SetUp() override {
        kit_.install();
        // The map has to cover the spots checked below, such as {52, 14} and {19, 95}.
        FieldMapBuilder map(70, 100);
        map.flat(20, 93, 6);  // the first spot of slot 2 stands raised
        kit_.use_map(map);
    }
    // Makes every field actor active beforehand, so an unused one that is off afterwards was
    // switched off by the builder and was not merely off from the start.
    void reset(uint16_t area = 180) {
        CommuBuilder w(B, area, area);
        for (FieldActor& a : g_field_actors) a = FieldActor{}, a.head.flags = OBJ_ACTIVE;
    }
    static bool on(int a) { return g_field_actors[a].head.flags & OBJ_ACTIVE; }
    AreaKit kit_{180};
};

// The building stands in slot 2, which is where members with job 3 belong. What a member says or
// offers depends on its place among the members of that slot: at the inn the first is the
// innkeeper and the next two tell statistics.
TEST_F(CommuActors, EachBuildingKindGivesItsTalkAndItsServicePeople) {
    struct Case {
        const char* what;
        uint8_t kind, variant, variant2;
        uint8_t place;  // members already at the slot before the one checked
        uint8_t trip;
        uint32_t since;
        bool flag146;
        uint8_t actor_kind;
        uint16_t talk;       // 0: one of the idle talks
        uint8_t service, shop;
        bool shown;
    } cases[] = {
        {"empty tile", 0, 0, 0, 0, 0, 0, false, 1, 0, 0, 0, true},
        {"a kind outside 4..13 is an empty tile", 77, 0, 0, 1, 0, 0, false, 1, 0, 0, 0, true},
        {"development, level", 4, 0, 0, 0, 0, 0, false, 1, 200, 0, 0, true},
        {"development, grade", 4, 1, 0, 1, 0, 0, false, 1, 201, 0, 0, true},
        {"shopkeeper", 5, 1, 1, 0, 0, 0, false, 5, S + 8, 0, 20, true},
        {"a shop's second member", 5, 1, 1, 1, 0, 0, false, 1, 210, 0, 0, true},
        {"innkeeper", 6, 0, 0, 0, 0, 0, false, 5, 202, 1, 1, true},
        {"the inn's play statistics", 6, 0, 0, 1, 0, 0, false, 1, S + 1, 0, 0, true},
        {"the inn's find statistics", 6, 0, 0, 2, 0, 0, false, 1, S + 2, 0, 0, true},
        {"gift house", 7, 0, 0, 2, 0, 0, false, 1, S + 3, 0, 0, true},
        {"gathering, at home", 9, 0, 0, 0, TRIP_HOME, 0, false, 1, 81, 0, 0, true},
        {"gathering, away", 9, 0, 0, 0, TRIP_AWAY, 0, false, 1, 0, 0, 0, false},
        {"gathering, back with a find", 9, 0, 0, 0, TRIP_FIND, 0, false, 1, S + 4, 0, 0, true},
        {"gathering, back empty", 9, 0, 0, 1, TRIP_EMPTY, 0, false, 1, S + 4, 0, 0, true},
        {"collector", 10, 0, 0, 0, 0, 0, false, 5, 203, 6, 0, true},
        {"the collector's helper", 10, 0, 0, 1, 0, 0, false, 1, 208, 0, 0, true},
        {"music list", 11, 0, 0, 0, 0, 0, false, 1, S + 9, 0, 0, true},
        {"no performance without flag 146", 11, 0, 0, 1, 0, 0, false, 1, 212, 0, 0, true},
        {"the performance", 11, 0, 0, 1, 0, 0, true, 1, S + 11, 0, 0, true},
        {"the hall's third member", 11, 0, 0, 2, 0, 0, true, 1, 213, 0, 0, true},
        {"game house", 12, 0, 0, 0, 0, 0, false, 1, S + 5, 0, 0, true},
        {"headline sheet", 12, 0, 0, 1, 0, 0, false, 1, S + 6, 0, 0, true},
        {"naming office", 12, 0, 0, 2, 0, 0, false, 1, S + 7, 0, 0, true},
        {"workshop", 13, 0, 0, 2, 0, 0, false, 1, S + 10, 0, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        reset();
        CommuBuilder w(B, 180, 180);
        w.building(2, c.kind, c.variant, c.variant2, 3);
        // Adds place + 1 members numbered from 10, so the last one is the one checked: place 2
        // adds members 10, 11 and 12, and actor 2 must then carry member 12.
        for (uint8_t k = 0; k <= c.place; ++k) w.member(static_cast<uint8_t>(10 + k), 3, c.since, c.trip);
        if (c.flag146) sys_set_flag(g_global_flags, 146);
        mini_commu_build_member_actors();
        FieldActor& a = g_field_actors[c.place];
        EXPECT_EQ(mini_commu_actor_member(a), 10 + c.place);
        EXPECT_EQ(on(c.place), c.shown);
        // A gatherer who is away still holds an actor with its member byte, but that actor is
        // inactive and its other fields are not checked.
        if (!c.shown) continue;
        EXPECT_EQ(a.head.kind, c.actor_kind);
        if (c.talk) {
            EXPECT_EQ(a.script.talk_id, c.talk);
        } else {
            EXPECT_TRUE(a.script.talk_id >= 194 && a.script.talk_id <= 198) << a.script.talk_id;
        }
        if (c.actor_kind == ACTOR_KIND_SERVICE) {
            EXPECT_EQ(fld_service_kind(a), c.service);
            EXPECT_EQ(fld_service_shop_number(a), c.shop);
        }
        EXPECT_EQ(on(c.place + 1), false) << "the actors after the last are off";
    }
}

TEST_F(CommuActors, SpotsHeightsAndTheTalkHouseGroups) {
    reset();
    CommuBuilder w(B, 180, 180);
    // The ages 10, 25 and 50 put the three members into the first, second and third seniority
    // group.
    w.building(2, COMMU_KIND_TALK).member(3, 3, 10).member(4, 3, 25).member(5, 3, 50).member(7, COMMU_JOB_IDLE);
    // Nine different ids, so a talk id shows both the group and the line it came from.
    for (int i = 0; i < 9; ++i) g_commu_chatter_lines[i] = static_cast<uint16_t>(300 + i);
    mini_commu_build_member_actors();
    // Member c at the talk house says line c of its seniority group.
    EXPECT_EQ(g_field_actors[0].script.talk_id, 300);
    // Member 1 of group 1 reads index 3 * 1 + 1 = 4, hence 304; member 2 of group 2 reads 3 * 2 +
    // 2 = 8, hence 308.
    EXPECT_EQ(g_field_actors[1].script.talk_id, 304);
    EXPECT_EQ(g_field_actors[2].script.talk_id, 308);
    const FieldActor& first = g_field_actors[0];
    // Positions are fixed point with 16 fraction bits, so 20 << 16 is x = 20.
    EXPECT_EQ(first.head.x, 20 << 16);
    EXPECT_EQ(first.head.z, 93 << 16);
    EXPECT_EQ(first.head.facing, 3);
    // Without the raised ground the next check could compare zero with zero and prove nothing.
    EXPECT_NE(first.head.height, 0);
    EXPECT_EQ(first.head.height, fld_ground_height(first.head.x, first.head.z) << 16);
    EXPECT_EQ(g_field_actors[1].head.x, 19 << 16);
    EXPECT_EQ(g_field_actors[1].head.z, 95 << 16);
    EXPECT_EQ(first.head.mode, 6);
    // The idle member takes actor 3 and its free spot {24, 13}, standing.
    const FieldActor& idle = g_field_actors[3];
    EXPECT_EQ(idle.head.x, 24 << 16);
    EXPECT_EQ(idle.head.z, 13 << 16);
    EXPECT_EQ(idle.head.mode, 6);
    EXPECT_EQ(idle.script.speed_index, 0);
    // The idle member does not count towards the building's fill.
    EXPECT_EQ(g_commu_building_fill[2], 3);

    reset();
    CommuBuilder w2(B, 180, 180);
    // Here and above the idle member is the first idle one, yet the spots differ, so the spot is
    // not found by counting idle members.
    w2.member(0, COMMU_JOB_IDLE);  // free spot 0 {52, 14} walks
    mini_commu_build_member_actors();
    EXPECT_EQ(g_field_actors[0].head.mode, 0);
    EXPECT_EQ(g_field_actors[0].head.state, 1);
    EXPECT_EQ(g_field_actors[0].script.speed_index, 2);
    EXPECT_EQ(g_field_actors[0].head.x, 52 << 16);
}

TEST_F(CommuActors, SpecialJobLinesDependOnTheArea) {
    struct Case {
        uint16_t area;
        uint8_t job;
        uint16_t low, high;
    } cases[] = {
        {182, COMMU_JOB_SPECIAL_A, 205, 205}, {185, COMMU_JOB_SPECIAL_A, 205, 205}, {181, COMMU_JOB_SPECIAL_A, 182, 187},
        {178, COMMU_JOB_SPECIAL_B, 206, 206}, {185, COMMU_JOB_SPECIAL_B, 206, 206}, {179, COMMU_JOB_SPECIAL_B, 188, 193},
    };
    for (const Case& c : cases) {
        for (int round = 0; round < 8; ++round) {
            reset(c.area);
            CommuBuilder w(B, c.area, c.area);
            w.member(0, c.job);
            // Seeded right before the build, so the set-up cannot shift the draws. Eight seeds
            // also show that the fixed lines do not vary.
            g_rand_state = static_cast<uint32_t>(round * 7919);
            mini_commu_build_member_actors();
            const uint16_t talk = g_field_actors[0].script.talk_id;
            EXPECT_TRUE(talk >= c.low && talk <= c.high) << c.area << " " << talk;
        }
    }
}

TEST_F(CommuActors, OutsideWorkersHoldNoActorAndASaveWithTooManyMembersStaysInBounds) {
    reset();
    CommuBuilder w(B, 180, 180);
    // Job 40 matches no job, so member 2 gets no actor either; member 1 moves up to actor 0
    // because member 0 leaves no gap.
    w.member(0, COMMU_JOB_OUTSIDE).member(1, COMMU_JOB_IDLE).member(2, 40);
    mini_commu_build_member_actors();
    EXPECT_EQ(mini_commu_actor_member(g_field_actors[0]), 1);
    for (int a = 1; a < COMMU_ACTOR_COUNT; ++a) EXPECT_FALSE(on(a)) << a;
    EXPECT_TRUE(on(COMMU_ACTOR_COUNT)) << "actors past the members' twenty are the area's";

    // Four members at one slot: the fourth has no spot and no actor.
    reset();
    CommuBuilder w2(B, 180, 180);
    w2.building(0, COMMU_KIND_GIFTS);
    for (uint8_t m = 0; m < 4; ++m) w2.member(m, 1);
    w2.member(9, COMMU_JOB_IDLE);
    mini_commu_build_member_actors();
    // The fill stops at the three spots a building has. The fourth member uses up no actor, so
    // member 9 gets actor 3.
    EXPECT_EQ(g_commu_building_fill[0], 3);
    EXPECT_EQ(mini_commu_actor_member(g_field_actors[3]), 9);
    EXPECT_FALSE(on(4));

    // 25 active members: twenty actors, the rest unplaced.
    reset();
    CommuBuilder w3(B, 180, 180);
    for (uint8_t m = 0; m < 25; ++m) w3.member(m, COMMU_JOB_IDLE);
    // A marker in the first actor after the members' range; a write past the twentieth actor would
    // change it.
    g_field_actors[COMMU_ACTOR_COUNT].head.kind = 99;
    mini_commu_build_member_actors();
    for (int a = 0; a < COMMU_ACTOR_COUNT; ++a) EXPECT_EQ(mini_commu_actor_member(g_field_actors[a]), a);
    EXPECT_EQ(g_field_actors[COMMU_ACTOR_COUNT].head.kind, 99);

    // With nobody placed all twenty are off.
    reset();
    CommuBuilder w4(B, 180, 180);
    w4.member(5, COMMU_JOB_OUTSIDE);
    mini_commu_build_member_actors();
    for (int a = 0; a < COMMU_ACTOR_COUNT; ++a) EXPECT_FALSE(on(a)) << a;
}

TEST(CommuChatter, EachGroupDrawsThreeDifferentLinesWithinItsRange) {
    for (uint32_t seed : {1u, 2u, 77u, 0xDEADBEEFu, 123456u}) {
        g_rand_state = seed;
        mini_roll_community_stock();
        for (int g = 0; g < 3; ++g) {
            const uint16_t* group = &g_commu_chatter_lines[3 * g];
            const int limit = 155 + 15 + 5 * g;
            for (int k = 0; k < 3; ++k) {
                EXPECT_GE(group[k], 155);
                EXPECT_LE(group[k], limit);
                EXPECT_NE(group[k], 159);
                EXPECT_NE(group[k], 160);
            }
            EXPECT_NE(group[0], group[1]);
            EXPECT_NE(group[0], group[2]);
            EXPECT_NE(group[1], group[2]);
        }
    }
}

}  // namespace
