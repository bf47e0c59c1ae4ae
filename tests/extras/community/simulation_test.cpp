// The community's catch-up on entry and its per-battle tick, over built states with the battle
// count stepped and the random draws forced where an outcome depends on them.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/data/flags.h"
#include "core/party/items.h"
#include "extras/community/community.h"
#include "extras/extras.h"
#include "tests/extras/community/commu_fixture.h"

namespace {

// Checks how the community's values move on with the battles passed since their marks. A test sets
// a mark some battles before the count, runs an update and compares the value and often the new
// mark, since the mark decides how much time carries over. Full catch-ups go through
// mini_commu_update_on_entry, single rules through their own function, and the tick is run by
// itself. CommuBuilder fills the globals first, so direct assignments have to follow it. A
// member's job n means building n - 1, which ties the member and building calls together. Forced
// draws are queued before the update that uses them.
constexpr uint32_t B = 1000;

// Keeps the order of the log, so a comparison also checks which event was written first.
std::vector<uint8_t> event_kinds() {
    std::vector<uint8_t> k;
    for (int i = 0; i < g_commu_event_count; ++i) k.push_back(g_commu_event_log[i].kind);
    return k;
}

TEST(CommuSimulation, TheFirstEntryFoundsTheCommunityWithThreeMembers) {
    CommuBuilder w(B, 175, 90);
    // Clears what the builder set up: a level of 0 is the state before the founding.
    g_commu_state = CommuState{};
    // Gives each template its own first byte, so a name can be traced back to the member number.
    for (int i = 0; i < COMMU_MEMBER_COUNT; ++i) g_commu_member_templates[i].name[0] = static_cast<uint8_t>(0x40 + i);
    mini_commu_update_on_entry();
    const CommuState& c = g_commu_state;
    EXPECT_EQ(mini_commu_count_members(), 3);
    EXPECT_EQ(g_commu_join_count, 3);
    EXPECT_EQ(c.rating, 10);
    EXPECT_EQ(c.level, 1);
    EXPECT_EQ(c.grade, 0);
    EXPECT_EQ(c.highest_area, 175);
    for (uint32_t mark : {c.join_mark, c.leave_mark, c.rating_mark, c.grade_mark, c.level_mark}) EXPECT_EQ(mark, B);
    // The members are read from the join log, so the test does not depend on which three numbers
    // were picked.
    for (int k = 0; k < g_commu_join_count; ++k) {
        const uint8_t m = g_commu_join_log[k];
        EXPECT_EQ(g_commu_members[m].mark, B);
        EXPECT_EQ(g_commu_members[m].job, COMMU_JOB_IDLE);
        EXPECT_EQ(g_commu_member_names[m][0], 0x40 + m);  // the template's first five bytes
    }
}

TEST(CommuSimulation, ReloadingTheSameAreaKeepsRecordsAndLogsAndOnlyRebuildsTheActors) {
    CommuBuilder w(B, 177, 176);
    w.member(4, COMMU_JOB_IDLE, 50).member(9, COMMU_JOB_OUTSIDE, 50);
    g_commu_state.rating_mark = B - 100;
    mini_commu_update_on_entry();
    const CommuState after_entry = g_commu_state;
    const uint8_t events = g_commu_event_count, joins = g_commu_join_count;
    // Switching the actors on first means that an inactive one afterwards was switched off by the
    // reload.
    for (FieldActor& a : g_field_actors) a.head.flags = OBJ_ACTIVE;
    // The previous area equals the current one, which marks the entry as a reload. The 200 battles
    // added next would move the marks if the catch-up ran.
    g_prev_area = 177;
    g_battle_count += 200;
    mini_commu_update_on_entry();
    // Compares the state as raw bytes, so a change in one mark is enough to fail.
    EXPECT_EQ(std::memcmp(&after_entry, &g_commu_state, sizeof after_entry), 0);
    EXPECT_EQ(g_commu_event_count, events);
    EXPECT_EQ(g_commu_join_count, joins);
    // Member 4 stands at a free spot; the outside worker holds none, so actor 1 is off.
    EXPECT_EQ(mini_commu_actor_member(g_field_actors[0]), 4);
    EXPECT_EQ(g_field_actors[1].head.flags & OBJ_ACTIVE, 0);
}

// A join needs a rating above 40: with 10 members, 41 brings one and 40 does not. The marks are
// also held back so that unused time does not pile up. At a high rating a leave mark 30 or 50
// battles old becomes 20, and at rating 0 a join mark 30 battles old becomes 10, while one 5
// battles old stays.
TEST(CommuSimulation, RatingJoinsAndLeavesFollowTheRatingAndTheMarks) {
    struct Case {
        const char* what;
        int8_t rating;
        uint8_t members;
        uint32_t join_since, leave_since;
        uint8_t joins, leaves;
        uint32_t join_mark_since, leave_mark_since;  // the marks afterwards, as B - mark
    } cases[] = {
        {"rating 40 with 10 members", 40, 10, 10, 30, 0, 0, 10, 20},
        {"rating 41 with 10 members", 41, 10, 10, 30, 1, 0, 0, 20},
        {"rating 41, no battle since the join", 41, 10, 0, 0, 0, 0, 0, 0},
        {"rating 0 with two members after 45 battles", 0, 2, 5, 45, 0, 1, 5, 0},
        {"rating 0 pulls the join mark", 0, 2, 30, 10, 0, 0, 10, 10},
        {"20 members and a high rating", 99, 20, 100, 50, 0, 0, 100, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CommuBuilder w(B);
        for (uint8_t m = 0; m < c.members; ++m) w.member(m, COMMU_JOB_IDLE);
        g_commu_state.rating = c.rating;
        g_commu_state.join_mark = B - c.join_since;
        g_commu_state.leave_mark = B - c.leave_since;
        mini_commu_update_on_entry();
        EXPECT_EQ(g_commu_state.rating, c.rating);  // no battle since the rating mark
        EXPECT_EQ(g_commu_join_count, c.joins);
        EXPECT_EQ(g_commu_leave_count, c.leaves);
        // Ties the member count to the logs, so a join or leave that skips its log entry is
        // noticed.
        EXPECT_EQ(mini_commu_count_members(), c.members + c.joins - c.leaves);
        EXPECT_EQ(B - g_commu_state.join_mark, c.join_mark_since);
        EXPECT_EQ(B - g_commu_state.leave_mark, c.leave_mark_since);
    }
}

// A step adds S less twice the member count. With S = 9 and 3 members that is 3, and 12 battles
// hold two steps, so 10 becomes 16. The two battles left over are dropped, as the mark moves to
// the present; after only 4 battles the mark stays.
TEST(CommuSimulation, TheRatingMovesByWholeStepsOfFiveBattlesAndStaysIn0To99) {
    struct Case {
        int8_t rating;
        uint32_t since;
        int8_t after;
        uint32_t mark_since;
    } cases[] = {
        {10, 12, 10 + (9 - 2 * 3) * 2, 0},  // outside workers with aptitude 0 of 3 and 0: S = 9
        {10, 4, 10, 4},
        {98, 500, 99, 0},
    };
    for (const Case& c : cases) {
        CommuBuilder w(B);
        w.member(0, COMMU_JOB_OUTSIDE).member(1, COMMU_JOB_OUTSIDE).member(2, COMMU_JOB_IDLE);
        g_commu_state.rating = c.rating;
        g_commu_state.rating_mark = B - c.since;
        mini_commu_update_rating(3);
        EXPECT_EQ(g_commu_state.rating, c.after) << c.since;
        EXPECT_EQ(B - g_commu_state.rating_mark, c.mark_since);
    }
    // Two idle members and nobody outside: twenty steps lower the rating, which must stop at 0.
    CommuBuilder w(B);
    w.member(2, COMMU_JOB_IDLE).member(3, COMMU_JOB_IDLE);
    g_commu_state.rating_mark = B - 100;
    mini_commu_update_rating(2);
    EXPECT_EQ(g_commu_state.rating, 0);
}

TEST(CommuSimulation, GradeAndLevelStepOncePerCatchUpAndCarryTheInterval) {
    CommuBuilder w(B);
    // Member 0 (aptitude 3 of 3) raises the grade, member 1 (5) the level.
    w.building(0, COMMU_KIND_DEVELOPMENT, 1).building(1, COMMU_KIND_DEVELOPMENT, 0);
    // Job 1 is building 0, whose variant 1 serves the grade, and job 2 is building 1, whose
    // variant 0 serves the level.
    w.member(0, 1).member(1, 2);
    g_commu_state.grade_mark = B - 30;
    g_commu_state.level_mark = B - 40;
    mini_commu_update_on_entry();
    EXPECT_EQ(g_commu_state.grade, 1);
    // The interval was 12, so 18 battles stay for the next catch-up. The 30 battles would have
    // covered two such intervals, yet the grade rises by one.
    EXPECT_EQ(B - g_commu_state.grade_mark, 30u - 12);
    EXPECT_EQ(g_commu_state.level, 2);
    // The interval was 15, which leaves 25 battles.
    EXPECT_EQ(B - g_commu_state.level_mark, 40u - 15);
    EXPECT_EQ(event_kinds(), (std::vector<uint8_t>{COMMU_LOG_GRADE, COMMU_LOG_LEVEL}));

    g_area_number = 177;  // another entry: 18 battles carried, grade 1 needs 18 - 3
    g_prev_area = 176;
    mini_commu_update_on_entry();
    EXPECT_EQ(g_commu_state.grade, 2);
    // The second step took 15 of the 18 carried battles.
    EXPECT_EQ(B - g_commu_state.grade_mark, 3u);
    EXPECT_EQ(g_commu_state.level, 3);

    // Level 3 needs grade 1: with grade 0 the level waits.
    CommuBuilder w2(B);
    w2.building(1, COMMU_KIND_DEVELOPMENT, 0).member(1, 2);
    g_commu_state.level = 3;
    // With 100 battles on the mark, time cannot be what holds the level back.
    g_commu_state.level_mark = B - 100;
    mini_commu_advance_level();
    EXPECT_EQ(g_commu_state.level, 3);
}

// A draw below the risk loses the member: at risk 7 a 6 is lost and a 7 is safe. A safe member
// then needs a second draw above 64 for a find. The last member cannot be lost and returns empty
// without that second draw.
TEST(CommuSimulation, GatheringOutcomesFollowTheDraws) {
    struct Case {
        const char* what;
        uint8_t variant;
        uint32_t since;
        uint8_t trip_before;
        bool alone;
        int risk_draw, return_draw;  // rand & 127; -1 not drawn
        uint8_t trip_after;
        bool lost;
    } cases[] = {
        // Member 0 has aptitude 0 of 3: risk 7 at variant 0, 21 at variant 1.
        {"still away", 0, 5, TRIP_HOME, false, -1, -1, TRIP_AWAY, false},
        {"lost on the trip", 0, 6, TRIP_HOME, false, 6, -1, TRIP_HOME, true},
        {"a folded draw of 106 is 6", 0, 6, TRIP_HOME, false, 106, -1, TRIP_HOME, true},
        {"the last member comes back empty", 0, 6, TRIP_HOME, true, 6, -1, TRIP_EMPTY, false},
        {"safe, below the return threshold", 0, 6, TRIP_HOME, false, 7, 64, TRIP_EMPTY, false},
        {"safe, with a find", 0, 6, TRIP_HOME, false, 7, 65, TRIP_FIND, false},
        {"variant 1 trips last 12 battles", 1, 11, TRIP_HOME, false, -1, -1, TRIP_AWAY, false},
        {"variant 1's risk", 1, 12, TRIP_HOME, false, 20, -1, TRIP_HOME, true},
        {"a find waits", 0, 60, TRIP_FIND, false, -1, -1, TRIP_FIND, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CommuBuilder w(B);
        w.building(2, COMMU_KIND_GATHERING, c.variant).member(0, 3, c.since, c.trip_before);
        // A second member keeps member 0 from being the last one, who would be spared.
        if (!c.alone) w.member(5, COMMU_JOB_IDLE);
        // Only the draws a case really uses are queued, the risk first and the return second.
        if (c.return_draw >= 0) commu_force_draws({{127, c.risk_draw}, {127, c.return_draw}});
        else if (c.risk_draw >= 0) commu_force_draws({{127, c.risk_draw}});
        mini_commu_advance_gathering();
        EXPECT_EQ(g_commu_members[0].active, c.lost ? 0 : 1);
        if (c.lost) {
            ASSERT_EQ(g_commu_leave_count, 1);
            // The log byte holds the member number, here 0, together with the flag for a loss.
            EXPECT_EQ(g_commu_leave_log[0], 0 | COMMU_LEAVE_LOST);
            EXPECT_EQ(g_commu_event_count, 0);
        } else {
            EXPECT_EQ(g_commu_members[0].trip_item, c.trip_after);
            // In this branch nobody was lost, so a risk draw means that the trip is over and has
            // been logged once.
            const bool returned = c.risk_draw >= 0;
            ASSERT_EQ(g_commu_event_count, returned ? 1 : 0);
            if (returned) {
                EXPECT_EQ(g_commu_event_log[0].kind, COMMU_LOG_TRIP);
            }
        }
    }
}

// A first draw below the chance of 75 doubles the item, so 74 doubles and 75 does not. The second
// draw then spoils it below 20 and leaves it unchanged from 20 on. A spoiled weapon turns into
// item 55 of category 0, so 0x11 becomes 0x40 and not 0x41.
TEST(CommuSimulation, WorkshopOutcomesFollowTheDrawsAndFlagBit3) {
    struct Case {
        const char* what;
        uint8_t category;
        uint8_t flags;
        uint32_t since;
        int chance_draw, spoil_draw;
        uint8_t work_after;
        uint8_t item_after;
    } cases[] = {
        // Member 1 (aptitude 3 of 5), an item of price 50: 10 battles, chance 60 + 5 x 60 / 20 = 75.
        {"still in process", 0, 0, 9, -1, -1, 0x10, 12},
        {"doubled", 0, 0, 10, 74, -1, 0x20, 12},
        {"doubled, a weapon keeps its category", 1, 0, 10, 74, -1, 0x21, 12},
        {"a folded draw of 102 is 74", 0, 0, 10, 102, -1, 0x20, 12},
        {"spoiled", 1, 0, 10, 75, 19, 0x40, 55},
        {"unchanged", 1, 0, 10, 75, 20, 0x31, 12},
        {"flag bit 3 always comes back unchanged", 0, 0x08, 10, -1, -1, 0x30, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CommuBuilder w(B);
        w.building(4, COMMU_KIND_WORKSHOP).member(1, 5, c.since, 12, static_cast<uint8_t>(0x10 | c.category));
        // Item and weapon 12 get the same price and flags, so the cases differ only by category
        // and draws.
        g_item_records[12].price = 50;
        g_item_records[12].use_flags = c.flags;
        g_weapon_records[12].price = 50;
        g_weapon_records[12].use_flags = c.flags;
        if (c.spoil_draw >= 0) commu_force_draws({{127, c.chance_draw}, {127, c.spoil_draw}});
        else if (c.chance_draw >= 0) commu_force_draws({{127, c.chance_draw}});
        mini_commu_advance_workshops();
        EXPECT_EQ(g_commu_members[1].work, c.work_after);
        EXPECT_EQ(g_commu_members[1].trip_item, c.item_after);
        // An item still in process writes no event; a finished one writes one, whatever the
        // outcome.
        EXPECT_EQ(g_commu_event_count, c.work_after == 0x10 ? 0 : 1);
    }
    // The two record tables are not local to the test, so the prices and flags are cleared for
    // those that follow.
    std::memset(g_item_records, 0, sizeof g_item_records);
    std::memset(g_weapon_records, 0, sizeof g_weapon_records);
}

// The cap is the grade plus 4, so grade 0 stops at 4 and grade 7 at 11. A closed shop opens with
// one entry no matter how long the absence was; 500 battles do not add more.
TEST(CommuSimulation, ShopsGrowByTheirIntervalUpToGradePlus4AndNever11) {
    struct Case {
        const char* what;
        uint8_t grade, progress;
        uint32_t since;
        uint8_t after;
    } cases[] = {
        // Three members with aptitude 2 of 5 at a shop of second variant 1: interval floor 5.
        {"a new shop opens with one entry", 0, 0, 500, 1},
        {"four battles are not a step", 0, 1, 4, 1},
        {"five are", 0, 1, 5, 2},
        {"grade 0 caps at 4", 0, 3, 50, 4},
        {"at the cap nothing moves", 0, 4, 50, 4},
        {"grade 7 caps at 11", 7, 10, 500, 11},
        {"a full shop stays", 7, 11, 500, 11},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CommuBuilder w(B);
        // The members are added as 27, 3 and 30, so the one named in the event cannot simply be
        // the first one added.
        w.building(0, COMMU_KIND_SHOP, 0, 1, c.progress, c.since).member(27, 1).member(3, 1).member(30, 1);
        g_commu_state.grade = c.grade;
        mini_commu_advance_shops();
        EXPECT_EQ(g_commu_buildings[0].progress, c.after);
        // Opening from 0 changes the progress but writes no event, so it does not count as a step.
        const bool stepped = c.after != c.progress && c.progress != 0;
        ASSERT_EQ(g_commu_event_count, stepped ? 1 : 0);
        if (stepped) {
            EXPECT_EQ(g_commu_event_log[0].member, 3);  // the lowest member number
        }
        // The mark moves to the present only with a change. At the cap, or with too few battles,
        // it keeps its old value.
        EXPECT_EQ(g_commu_buildings[0].mark, c.after != c.progress ? B : B - c.since);
    }
}

// Fewer members take longer: 9 battles give three members three steps, from 5 to 8, but one member
// a single step to 6. Without members nothing moves, and a hall at 0 opens at 5. In the long
// absence 700 / 3 is 233 steps, and 30 + 233 = 263 would be 7 in a byte, so the cap has to apply
// before the value is stored.
TEST(CommuSimulation, AHallOfThreeStepsEveryThreeBattlesAndALongAbsenceCapsInsteadOfWrapping) {
    struct Case {
        uint8_t members, grade, progress;
        uint32_t since;
        uint8_t after;
    } cases[] = {
        {3, 0, 5, 2, 5},   {3, 0, 5, 3, 6},  {3, 7, 5, 9, 8}, {1, 7, 5, 9, 6},
        {3, 0, 7, 30, 8},  // grade 0 caps at 8
        {3, 7, 30, 700, 39},  // 30 + 233 would wrap a byte to 7
        {0, 7, 5, 90, 5},
        {3, 7, 0, 90, 5},
    };
    for (const Case& c : cases) {
        CommuBuilder w(B);
        w.building(6, COMMU_KIND_HALL, 0, 0, c.progress, c.since);
        for (uint8_t m = 0; m < c.members; ++m) w.member(m, 7);
        g_commu_state.grade = c.grade;
        mini_commu_advance_halls();
        EXPECT_EQ(g_commu_buildings[6].progress, c.after) << int(c.members) << " " << c.since;
    }
}

TEST(CommuSimulation, DamagedRecordsNeitherDivideByZeroNorIndexPastTheTables) {
    CommuBuilder w(B);
    // Six members at one hall, a grade of 200, a gathering variant of 9, a level of 0 with
    // members, a kind of 77.
    w.building(0, COMMU_KIND_HALL, 0, 0, 5, 300).building(1, COMMU_KIND_GATHERING, 9).building(2, 77);
    for (uint8_t m = 0; m < 6; ++m) w.member(m, 1);
    // Member 10 works at the gathering building with variant 9, member 11 at the building of kind
    // 77, and the job 200 of member 12 points far beyond the buildings.
    w.member(10, 2, 100).member(11, 3).member(12, 200);
    g_commu_state.grade = 200;
    g_commu_state.level = 0;
    g_commu_state.rating = -50;
    mini_commu_update_on_entry();
    // Even with a grade of 200 the hall stops at 39, the last track.
    EXPECT_EQ(g_commu_buildings[0].progress, 39);
    // The damaged grade is left as it stands instead of being raised or corrected.
    EXPECT_EQ(g_commu_state.grade, 200);
}

TEST(CommuSimulation, TheTickSetsTheDevelopmentFlagsInOrderAndOnlyWithTheirSpecialJob) {
    CommuBuilder w(B);
    w.member(0, COMMU_JOB_SPECIAL_A);  // aptitude 1 of 2
    // The tick works from these sums, so they have to be renewed after each change of a special
    // job.
    mini_commu_sum_special_jobs();
    const auto tick = [](int n) {
        for (int i = 0; i < n; ++i) mini_commu_entry_tick();
    };
    tick(17);
    EXPECT_EQ(sys_test_flag(g_global_flags, 246), 0);
    // The eighteenth tick sets the flag and starts the counter again from 0.
    tick(1);
    EXPECT_EQ(sys_test_flag(g_global_flags, 246), 1);
    EXPECT_EQ(g_commu_state.tick_counter, 0u);
    // Without a worker in job B the counter does not move, so no time is saved up for later.
    tick(100);  // flag 247 needs special job B
    EXPECT_EQ(sys_test_flag(g_global_flags, 247), 0);
    EXPECT_EQ(g_commu_state.tick_counter, 0u);
    w.member(1, COMMU_JOB_SPECIAL_B);
    mini_commu_sum_special_jobs();
    int last = 246;
    for (int i = 0; i < 400; ++i) {
        mini_commu_entry_tick();
        // The check against 255 comes first, because 256 would wrap to flag 0 in the cast. last
        // goes up by at most one per tick, so two flags set in the same tick would fail the check
        // below.
        if (last < 255 && sys_test_flag(g_global_flags, static_cast<uint8_t>(last + 1))) ++last;
        for (int f = 246; f <= 255; ++f) ASSERT_EQ(sys_test_flag(g_global_flags, static_cast<uint8_t>(f)), f <= last ? 1 : 0);
    }
    EXPECT_EQ(last, 255);
}

TEST(CommuSimulation, TheTickHoldsTheMarksOfWhatNobodyWorksAt) {
    CommuBuilder w(B);
    w.building(0, COMMU_KIND_SHOP, 0, 0, 3).building(1, COMMU_KIND_HALL, 0, 0, 6).building(2, COMMU_KIND_HALL, 0, 0, 6);
    // Job 3 staffs the second hall, building 2, and job 4 the development building, so the shop
    // and the first hall stay without workers.
    w.building(3, COMMU_KIND_DEVELOPMENT, 0).member(4, 3).member(5, 4);
    mini_commu_entry_tick();
    // A mark that moves on with the tick keeps the elapsed time from growing, so a worker who
    // starts later gets no credit for the empty time.
    EXPECT_EQ(g_commu_buildings[0].mark, B + 1);
    EXPECT_EQ(g_commu_buildings[1].mark, B + 1);
    EXPECT_EQ(g_commu_buildings[2].mark, B);      // staffed
    EXPECT_EQ(g_commu_state.grade_mark, B + 1);   // no development building of variant 1
    EXPECT_EQ(g_commu_state.level_mark, B);
    g_commu_state.grade = 4;
    mini_commu_entry_tick();
    EXPECT_EQ(sys_test_flag(g_global_flags, COMMU_FLAG_GRADE_4), 1);
    // Before the founding nothing moves.
    g_commu_state.level = 0;
    mini_commu_entry_tick();
    // The value from the two earlier ticks: with level 0 the third tick left the mark alone.
    EXPECT_EQ(g_commu_buildings[0].mark, B + 2);
}

TEST(CommuSimulation, EnteringArea179From176LogsOneStageOfEachSort) {
    CommuBuilder w(B, 179, 176);
    w.member(0, COMMU_JOB_IDLE);
    g_commu_state.highest_area = 176;
    mini_commu_update_on_entry();
    // Three new areas were passed, 177 to 179, yet there is one entry of each sort and not one per
    // area.
    EXPECT_EQ(event_kinds(), (std::vector<uint8_t>{COMMU_LOG_STAGE_B, COMMU_LOG_STAGE_A}));
    EXPECT_EQ(g_commu_state.highest_area, 179);
    // A different previous area makes this a full entry and not a reload. The highest area is
    // already 179, and the empty result shows that the entry also clears the old log.
    g_prev_area = 90;
    mini_commu_update_on_entry();  // nothing new
    EXPECT_TRUE(event_kinds().empty());
}

TEST(CommuSimulation, TheLogsHoldTheirCapacityWhenACatchUpAppendsMore) {
    CommuBuilder w(B);
    // Adding and removing in turn keeps the member count low, so the log's capacity is reached
    // before the limit on members.
    for (int i = 0; i < 100; ++i) mini_commu_add_member(), mini_commu_remove_member();
    EXPECT_EQ(g_commu_join_count, COMMU_LOG_CAPACITY);
    EXPECT_EQ(g_commu_leave_count, COMMU_LOG_CAPACITY);
}

}  // namespace
