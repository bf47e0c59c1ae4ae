// Areas 191 to 193, the travel towns: the choices, callouts, hooks and triggers as area cases;
// the inns state by state; the member lines by penalty and cycles; the townspeople's variants;
// the set pieces on global flag 119; the pulsing sprite.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <vector>

#include "areas/a189_199/area_191_193.h"
#include "areas/areas.h"
#include "core/data/flags.h"
#include "core/data/game_state.h"
#include "core/data/area_state.h"
#include "core/data/mode_state.h"
#include "core/flow/transitions.h"
#include "core/party/characters.h"
#include "core/party/items.h"
#include "core/ui/message_window.h"
#include "effects/effects.h"
#include "field/actors/actor_modes.h"
#include "field/actors/field_actor.h"
#include "field/field.h"
#include "field/map/map.h"
#include "field/party/party_actor.h"
#include "support/kits/area_cases.h"
#include "support/kits/area_objects_kit.h"
#include "support/kits/effects_kit.h"

namespace {

using C = AreaCase;

constexpr uint8_t k_module_14 = 14;

// Writes to the block of the module given, whichever module is current. That lets a test set
// module 14's flags while module 12 or 13 is running.
void module_flag(uint8_t module, uint8_t n) { sys_set_flag(g_module_flag_blocks[module], n); }
// The number and the flag pointer have to change together, or the code under test would see one
// module's number with another's flags.
void in_module(uint8_t module) {
    g_event_module = static_cast<int8_t>(module);
    g_module_flags = g_module_flag_blocks[module];
}
// Sets only the number and the state: the parameter and the player's lock stay as they are.
void routine_at(uint8_t routine, int8_t state) {
    g_event_routine = routine;
    g_event_routine_state = state;
}
void counters(uint16_t steps, uint8_t cycles, uint8_t hunger_steps, uint8_t hunger_stage) {
    g_travel_steps = steps;
    g_travel_cycles = cycles;
    g_travel_hunger_steps = hunger_steps;
    g_travel_hunger_stage = hunger_stage;
}
// Both hunger counters are expected at 0 whatever the arguments, since each reset of the crossing
// clears them. The alternate state is read from the scene flags.
void expect_counters(uint16_t steps, uint8_t cycles, bool alternate) {
    EXPECT_EQ(g_travel_steps, steps);
    EXPECT_EQ(g_travel_cycles, cycles);
    EXPECT_EQ(g_travel_hunger_steps, 0);
    EXPECT_EQ(g_travel_hunger_stage, 0);
    EXPECT_EQ((g_event_scene_flags & SCENE_FLAG_ALT_MAP) != 0, alternate);
}
void leader(uint8_t id) { g_party_actors[0].character.character_id = id; }

TEST(Areas191To193, TheChoicesCalloutsHooksAndTriggers) {
    // State 1 is where a routine waits for its question, so the choice is answered from there. The
    // inn's three answers then move it to state 2, 10 or 20.
    auto with_routine = [](uint8_t routine) { return [routine] { routine_at(routine, 1); }; };
    // Marks cell (5, 5) with 166, the attribute the inn triggers look for.
    auto inn_cell = [] { fld_set_attr_grid(5, 5, 166); };
    // Puts n of item 0:91 in the bag before a refill. The refill tops up to 16, so 10 held give +6
    // and none held give +16.
    auto holding = [](uint8_t n) { return [n] { if (n) sys_add_item(0, 91, n); }; };
    area_case_check({
        // Area 191.
        {"191 message 104", 191, C::CHOICE, 0, 0, nullptr, {"message 104"}},
        {"191 declined", 191, C::CHOICE, 0, 1, nullptr, {"close"}},
        {"191 the scene", 191, C::CHOICE, 1, 0, nullptr, {"close", "lock", "scene 1.20"}},
        {"191 no scene", 191, C::CHOICE, 1, 1, nullptr, {"close"}},
        {"191 message 108", 191, C::CHOICE, 3, 0, nullptr, {"message 108"}},
        {"inn: rest", 191, C::CHOICE, 4, 0, with_routine(53), {"close", "routine 53 state 2 param 0"}},
        {"inn: go", 191, C::CHOICE, 4, 1, with_routine(53), {"close", "routine 53 state 10 param 0"}},
        {"inn: not now", 191, C::CHOICE, 4, 2, with_routine(53), {"close", "routine 53 state 20 param 0"}},
        {"191 back to area 150", 191, C::CHOICE, 5, 1, nullptr, {"close", "routine 53 state 30 param 0", "lock"}},
        {"191 the other scene", 191, C::CHOICE, 5, 2, nullptr, {"close", "lock", "scene 1.20"}},
        {"191 answer 0 closes", 191, C::CHOICE, 5, 0, nullptr, {"close"}},
        {"191 held for a scene", 191, C::CALLOUT, 0, 0, nullptr, {"lock", "pc 1"}, 0, nullptr,
         [] { EXPECT_EQ(g_field_actors[0].script.flags & 1, 0); }},
        {"191 and its scene", 191, C::CALLOUT, 1, 0, nullptr, {"lock", "scene 2.25", "pc 1"}},
        {"191 inn cell", 191, C::CALL, 0, 0, inn_cell, {"routine 53 state 0 param 0", "lock"}, 0,
         [] { EXPECT_EQ(area_191_step_trigger(0x50000, 0x50000), 1); }},
        // Area 192: its own choice 5, the rest as 191's.
        {"192 back to area 150", 192, C::CHOICE, 5, 1, nullptr, {"close", "routine 54 state 30 param 0", "lock"}},
        {"192 inn: rest", 192, C::CHOICE, 4, 0, with_routine(54), {"close", "routine 54 state 2 param 0"}},
        {"192 inn cell", 192, C::CALL, 0, 0, inn_cell, {"routine 54 state 0 param 0", "lock"}, 0,
         [] { EXPECT_EQ(area_192_step_trigger(0x48000, 0x48000), 1); }},
        // Area 193.
        {"193 table", 193, C::CHOICE, 0, 5, nullptr, {"message 14"}},
        {"193 past the table", 193, C::CHOICE, 0, 6, nullptr, {"close"}},
        {"193 the scene", 193, C::CHOICE, 1, 1, nullptr, {"message 16", "lock", "scene 1.0"}},
        {"193 message 15", 193, C::CHOICE, 1, 0, nullptr, {"message 15"}},
        {"refill from none", 193, C::CHOICE, 2, 1, nullptr, {"message 35", "item 0:91 +16", "sound 262"}, 262},
        {"refill from 10", 193, C::CHOICE, 2, 1, holding(10), {"message 35", "item 0:91 +6", "sound 262"}, 262},
        // More than 16 held: nothing added (not 16 - held), the sound all the same.
        {"refill above 16", 193, C::CHOICE, 2, 1, holding(20), {"message 35", "sound 262"}, 262},
        {"no refill", 193, C::CHOICE, 2, 0, nullptr, {"message 24"}},
        {"193 services", 193, C::CHOICE, 3, 9, nullptr, {"close"}},
        {"set out", 193, C::CHOICE, 4, 0, with_routine(57), {"message 29", "routine 57 state 12 param 0"}},
        {"go back", 193, C::CHOICE, 4, 1, with_routine(57), {"message 30", "routine 57 state 14 param 0"}},
        {"stay", 193, C::CHOICE, 4, 2, with_routine(57), {"close", "routine 57 state 16 param 0"}},
        {"193 member 7", 193, C::CALLOUT, 0, 0, [] { leader(7); }, {"lock", "pc 1"}},
        {"193 another leader", 193, C::CALLOUT, 0, 0, [] { leader(2); }, {}},
        {"back from the crossing", 193, C::ENTRY, 0, 0, [] { sys_set_flag(g_global_flags, 138); },
         {"routine 57 state 20 param 0"}, 0, nullptr, [] { EXPECT_EQ(g_field_draw_flags, 0); }},
        {"arriving otherwise", 193, C::ENTRY, 0, 0, [] { g_area_transition = 0; }, {}, 0, nullptr,
         [] { EXPECT_EQ(g_area_transition, 1); }},
    });
}

// The services of the three towns: one table, the answer's entry into the talked-to actor.
TEST(Areas191To193, TheServiceChoiceGivesTheTownsServices) {
    // Indexed by the answer: answer 0 writes 8 and answer 5 writes 9. Only the low bytes of the
    // two carrier fields are compared.
    const uint8_t kinds[] = {8, 1, 4, 5, 7, 9};
    for (uint16_t area : {191, 192, 193}) {
        // Area 193 asks for its services in choice 3, the other two towns in choice 2.
        const uint8_t choice = area == 193 ? 3 : 2;
        for (int answer = 0; answer < 6; answer++) {
            area_case_run({"service", area, C::CHOICE, choice, answer, [] { g_talked_actor = &g_field_actors[3]; }});
            EXPECT_EQ(g_field_actors[3].head.carrier & 0xFF, kinds[answer]) << area << " " << answer;
            EXPECT_EQ(g_field_actors[3].head.carrier_offset & 0xFF, 0) << area << " " << answer;
        }
    }
}

// The inn cells under a destination: one cell on the cell lines, the next column or row when x
// or z lies between them, all four when both do.
TEST(Areas191To193, TheInnTriggerCountsTheCellsTheDestinationCovers) {
    // A destination in 16.16 and whether it touches the inn cell at (5, 5). 0x48000 is 4.5,
    // between cells 4 and 5, and 0x58000 is 5.5, which covers 5 and 6.
    struct Case {
        int32_t x, z;
        bool fires;
    };
    const Case cases[] = {
        {0x50000, 0x50000, true},   // on the inn cell
        {0x48000, 0x50000, true},   // between columns 4 and 5
        {0x50000, 0x48000, true},   // between rows 4 and 5
        {0x48000, 0x48000, true},   // among four cells, the inn's the last
        {0x40000, 0x50000, false},  // on column 4's line: column 5 is not covered
        {0x48000, 0x40000, false},  // row 4 only
        {0x58000, 0x58000, true},   // the inn cell first of four
        {0x60000, 0x60000, false},
    };
    for (const Case& c : cases) {
        // Each case starts afresh, because a trigger that fired leaves routine 53 behind and would
        // spoil the check of a case that must not fire. The inn cell is written after the reset.
        area_case_reset(191);
        fld_set_attr_grid(5, 5, 166);
        EXPECT_EQ(area_191_step_trigger(c.x, c.z), c.fires ? 1 : 0) << std::hex << c.x << " " << c.z;
        EXPECT_EQ(g_event_routine, c.fires ? 53 : 0);
    }
}

// Area 193's border lines start the crossing's question; a unit off a line never does.
TEST(Areas191To193, TheBorderLinesOfArea193) {
    // The lines lie at 1.5 and 51.5 cells on either axis, 0x18000 and 0x338000. The comparison is
    // exact: 0x18001 and 0x337FFF are 1/65536 of a cell off and do not fire. The other coordinate,
    // 32, is well away from both lines.
    struct Case {
        int32_t x, z;
        bool fires;
    };
    const Case cases[] = {{0x18000, 0x200000, true},  {0x200000, 0x18000, true}, {0x338000, 0x200000, true},
                          {0x200000, 0x338000, true}, {0x18001, 0x200000, false}, {0x200000, 0x337FFF, false},
                          {0x200000, 0x200000, false}};
    for (const Case& c : cases) {
        area_case_reset(193);
        EXPECT_EQ(area_193_step_trigger(c.x, c.z), c.fires ? 1 : 0) << std::hex << c.x << " " << c.z;
        EXPECT_EQ(g_event_routine, c.fires ? 57 : 0);
        // Unlike the inns, which begin at state 0, the border's question begins at state 10 of its
        // routine.
        EXPECT_EQ(g_event_routine_state, c.fires ? 10 : 0);
    }
}

// ---- the inns ----

class TownInn : public ::testing::Test {
protected:
    // Leaves traces that a rest or a departure has to change: flag 119 set, all four counters
    // above zero, and a hurt member with a status. A value that is still the same afterwards shows
    // that a step was skipped.
    void SetUp() override {
        area_case_reset(191);
        g_return_point = {0x120000, 0x340000, 57, 1, 5};
        sys_set_flag(g_global_flags, 119);
        counters(700, 2, 30, 2);
        g_event_scene_flags = 0;
        for (CharacterRecord& r : g_character_records) r = CharacterRecord{};
        CharacterRecord& r = g_character_records[1];
        r.roster = ROSTER_PRESENT;
        r.current.max_hp = 80;
        r.current.max_ap = 20;
        r.hp = 3;
        r.status = 0x41;
        // The copy is made before its roster entry is cleared, so records 1 and 2 differ in that
        // field alone. Only record 1 may be healed.
        g_character_records[2] = r;
        g_character_records[2].roster = 0;
        g_party_count = 1;
        // Ties the party actor to record 1, so that the test can see the rested record copied into
        // the actor.
        g_party_actors[0].record_index = 1;
    }
    // Runs routine `routine` at each state until it moves on; the states it passed.
    std::vector<int> run(void (*routine)(), uint8_t n, int limit = 8) {
        std::vector<int> states;
        g_event_routine = n;
        for (int i = 0; i < limit && g_event_routine == n; i++) {
            states.push_back(g_event_routine_state);
            routine();
            if (g_event_routine_state == question_) g_event_routine_state = answer_;
            if (g_mode_request == REQUEST_MESSAGE) g_mode_request = REQUEST_NONE;  // the question answered
            g_fade_busy = 0;
        }
        return states;
    }
    // The inns ask in state 1 and rest from state 2. A test overrides the pair for another answer
    // or another question.
    int8_t question_ = 1, answer_ = 2;
};

TEST_F(TownInn, Area191StartsANewCycleAndSendsThePartyBack) {
    // State 1 is missing because the answer took its place. States 2 to 4 make up the rest, and 10
    // sends the party off.
    EXPECT_EQ(run(area_191_event_routine_53, 53), (std::vector<int>{0, 2, 3, 4, 10}));
    // From 700 steps in cycle 2 the rest goes to the start of cycle 3, with the alternate state
    // on.
    expect_counters(0, 3, true);
    EXPECT_TRUE(sys_test_flag(g_global_flags, 130));
    EXPECT_FALSE(sys_test_flag(g_global_flags, 119));
    EXPECT_EQ(g_field_draw_flags, 0);
    // Rested: the roster's records whole, the party actor's copy with them; others as they were.
    EXPECT_EQ(g_character_records[1].hp, 80);
    EXPECT_EQ(g_character_records[1].ap, 20);
    EXPECT_EQ(g_character_records[1].status, 0);
    EXPECT_EQ(g_party_actors[0].character.hp, 80);
    EXPECT_EQ(g_character_records[2].hp, 3);
    // To the return point with entry 4, the point no longer armed.
    EXPECT_EQ(g_mode_request, REQUEST_AREA_CHANGE);
    EXPECT_EQ(g_next_area, 57);
    EXPECT_EQ(g_next_area_x, 0x120000);
    EXPECT_EQ(g_next_area_z, 0x340000);
    EXPECT_EQ(g_area_entry_index, 4);
    EXPECT_EQ(g_return_point.stored, 0);
    EXPECT_TRUE(g_field_flags & 0x40);
    EXPECT_EQ(g_event_routine_state, 0);
}

TEST_F(TownInn, Area192PutsTheStepsAtHalfACycleAndClearsTheAlternateState) {
    // Starts in the alternate state so that its clearing shows.
    g_event_scene_flags = SCENE_FLAG_ALT_MAP;
    EXPECT_EQ(run(area_192_event_routine_54, 54), (std::vector<int>{0, 2, 3, 4, 10}));
    // A cycle has 960 steps, so half of one is 480. The cycle itself stays at 2: this inn moves to
    // the middle of the current cycle and does not begin a new one.
    expect_counters(480, 2, false);
    EXPECT_EQ(g_next_area, 57);
    EXPECT_EQ(g_area_entry_index, 4);
}

TEST_F(TownInn, TheOtherAnswersAndTheWayBackToArea150) {
    // The runs in this test follow one another without a reset. The second can start at state 0
    // because a finished routine leaves its state at 0.
    answer_ = 20;  // not now: nothing rests, nothing moves
    EXPECT_EQ(run(area_191_event_routine_53, 53), (std::vector<int>{0, 20}));
    EXPECT_EQ(g_character_records[1].hp, 3);
    EXPECT_EQ(g_mode_request, REQUEST_NONE);
    EXPECT_TRUE(sys_test_flag(g_global_flags, 119));
    // State 10 is the same way out that a rest ends in, so answering with it skips states 2 to 4
    // and the HP stays at 3.
    answer_ = 10;  // at once, unrested
    EXPECT_EQ(run(area_192_event_routine_54, 54), (std::vector<int>{0, 10}));
    EXPECT_EQ(g_character_records[1].hp, 3);
    EXPECT_EQ(g_next_area, 57);
    // Routine 53 at state 30: to area 150, the alternate state cleared.
    g_mode_request = REQUEST_NONE;
    g_event_scene_flags = SCENE_FLAG_ALT_MAP;
    // State 30 is not reached from the question, so the run is started in it directly.
    g_event_routine_state = 30;
    EXPECT_EQ(run(area_191_event_routine_53, 53), (std::vector<int>{30}));
    EXPECT_EQ(g_next_area, 150);
    EXPECT_EQ(g_next_area_x, 0x180000);
    EXPECT_EQ(g_next_area_z, 0x300000);
    EXPECT_EQ(g_area_entry_index, 1);
    EXPECT_EQ(g_event_scene_flags & SCENE_FLAG_ALT_MAP, 0);
}

TEST_F(TownInn, Area193SetsOutIntoTheCrossingOrGoesBack) {
    // This reset comes after the fixture's own, so the counters, the flag and the return point are
    // given their values again below it.
    area_case_reset(193);
    counters(500, 4, 9, 1);
    sys_set_flag(g_global_flags, 119);
    g_return_point.facing = 7;
    g_travel_supply = 3;
    g_event_routine_state = 10;
    // The border's question waits in state 11. Answer 12 sets out and answer 14 goes back.
    question_ = 11;
    answer_ = 12;
    EXPECT_EQ(run(area_193_event_routine_57, 57), (std::vector<int>{10, 12}));
    EXPECT_EQ(g_next_area, 189);
    // The leader enters the crossing at cell (4608, 6143), 0x1200 and 0x17FF. That is the last row
    // before the south region, which a step to 6144 may not enter.
    EXPECT_EQ(g_next_area_x, 0x12000000);
    EXPECT_EQ(g_next_area_z, 0x17FF0000);
    EXPECT_EQ(g_area_entry_index, 2);
    // Setting out starts the crossing from nothing: no steps, cycle 0, the alternate state on and
    // the supply full at 240.
    expect_counters(0, 0, true);
    EXPECT_EQ(g_travel_supply, 240);
    // Facing 2 looks along -z, away from the southern edge where the party comes in.
    EXPECT_EQ(g_return_point.facing, 2);
    EXPECT_FALSE(sys_test_flag(g_global_flags, 119));
    answer_ = 14;
    g_mode_request = REQUEST_NONE;
    // The first run left the routine finished, so the second is put back to the border's question
    // by hand.
    g_event_routine_state = 10;
    EXPECT_EQ(run(area_193_event_routine_57, 57), (std::vector<int>{10, 14}));
    EXPECT_EQ(g_next_area, 151);
    EXPECT_EQ(g_area_entry_index, 3);
}

// ---- the member lines ----

TEST(Areas191To193, MemberLinesByPenaltyAndCycles) {
    // One call of an area's line function. The message depends on the member, the penalty points,
    // the cycles and one of three forms; 255 stands for no line. With 6 penalty points the cycles
    // still matter: 7 cycles give message 38 and 6 give 42. In the second half the penalty
    // decides, with 153 at 4 points and 162 at 5.
    struct Case {
        const char* what;
        uint8_t (*line)(uint8_t);
        uint8_t member;
        uint8_t penalty, cycles;
        bool second_half, form_b;
        uint8_t message;
    };
    const Case cases[] = {
        {"no cycles", area_191_member_line, 8, 0, 0, false, false, 1},
        {"p 6 with d 7: the table's column 6", area_191_member_line, 8, 6, 7, false, false, 38},
        {"p 6 with d 6: column 7", area_191_member_line, 8, 6, 6, false, false, 42},
        {"p 8: column 8", area_191_member_line, 4, 8, 0, false, false, 48},
        {"d past 8 counts as 8", area_191_member_line, 6, 0, 200, false, false, 32},
        {"form B", area_191_member_line, 5, 0, 1, false, true, 66},
        {"area 192's form A", area_192_member_line, 2, 0, 3, false, false, 18},
        {"area 192's form B", area_192_member_line, 4, 5, 2, false, true, 88},
        {"form C, p below 5", area_191_member_line, 8, 4, 8, true, false, 153},
        {"form C, p 5", area_192_member_line, 6, 5, 0, true, true, 162},
        {"a member without lines", area_191_member_line, 7, 0, 0, false, false, 255},
        {"none in form C either", area_192_member_line, 0, 0, 0, true, false, 255},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        area_case_reset(191);
        for (CharacterRecord& r : g_character_records) r = CharacterRecord{};
        // The cases include members without lines, so the lookup is checked for null before the
        // penalty is written.
        if (CharacterRecord* r = sys_record_of_id(c.member)) r->knockout_count = c.penalty;
        g_travel_cycles = c.cycles;
        // Form B needs module 13 to be current with its flag 2 set; module 12 gives form A. Module
        // 14's flag 10 selects form C and goes before both: the case with both switches on still
        // answers 162.
        in_module(c.form_b ? 13 : 12);
        if (c.form_b) module_flag(13, 2);
        if (c.second_half) module_flag(k_module_14, 10);
        EXPECT_EQ(c.line(c.member), c.message);
    }
    // Form C never answers its unused columns 4 to 7.
    area_case_reset(191);
    // Set once for the whole sweep below, which keeps both functions in form C for all 500
    // combinations of penalty, cycles and member.
    module_flag(k_module_14, 10);
    for (CharacterRecord& r : g_character_records) r = CharacterRecord{};
    for (uint8_t p = 0; p <= 9; p++)
        for (uint8_t d = 0; d <= 9; d++)
            for (uint8_t m : {8, 4, 2, 5, 6}) {
                // The five members of the sweep are the ones that have lines, so their records are
                // used without a null check.
                sys_record_of_id(m)->knockout_count = p;
                g_travel_cycles = d;
                EXPECT_NE(area_191_member_line(m), 255) << int{p} << " " << int{d} << " " << int{m};
                EXPECT_NE(area_192_member_line(m), 255) << int{p} << " " << int{d} << " " << int{m};
            }
}

// ---- the townspeople ----

// Records (town, n): sprite records at x = 10 + n, so the x of each actor made names its record.
std::vector<AreaObjectRow> town_records(uint16_t area) {
    // Each town has three sets of people, one after another, and an entry places one set. With six
    // people to a set that is records 0 to 17, at x 10 to 27.
    std::vector<AreaObjectRow> rows;
    for (uint16_t n = 0; n < 3 * AREA_TOWN_PEOPLE; n++)
        rows.push_back({area, n, {0x02, 0, 1, 0, 1, 1, 0, static_cast<uint8_t>(10 + n), 0, 4, 6, 0, 0, 0, 0, 0, 0}});
    return rows;
}
// Turns the actors back into record numbers: one standing at x 17 came from record 7. Inactive
// slots and actors at an x below 10 are left out, so slots that a test merely marks as taken do
// not count.
std::set<int> records_placed() {
    std::set<int> made;
    for (const FieldActor& a : g_field_actors)
        if (a.head.flags & OBJ_ACTIVE && a.head.x >> 16 >= 10) made.insert((a.head.x >> 16) - 10);
    return made;
}
// The record numbers of set v: set 0 is 0 to 5, set 2 is 12 to 17.
std::set<int> variant(int v) {
    std::set<int> s;
    for (int i = 0; i < AREA_TOWN_PEOPLE; i++) s.insert(AREA_TOWN_PEOPLE * v + i);
    return s;
}

TEST(Areas191To193, TheTownspeopleFollowTheCrossing) {
    std::vector<AreaObjectRow> rows = town_records(191);
    for (const AreaObjectRow& r : town_records(192)) rows.push_back(r);
    ASSERT_TRUE(kit_load_area_objects(rows));
    // The rows sit on both sides of each limit. In the first half set 2 needs 9 penalty points, in
    // the second half 5 are enough. Below that, 5 points or 5 cycles give set 1, and 4 of each
    // still give set 0.
    struct Case {
        bool second_half;
        uint8_t penalty, cycles;
        int variant;
    };
    const Case cases[] = {
        {false, 9, 0, 2}, {false, 8, 9, 1}, {false, 5, 0, 1}, {false, 4, 5, 1}, {false, 4, 4, 0},
        {true, 5, 0, 2},  {true, 4, 5, 1},  {true, 0, 4, 0},  {true, 9, 9, 2},
    };
    for (const Case& c : cases)
        for (uint16_t area : {191, 192}) {
            // Clears the actors the case before had placed; otherwise the records found would be
            // those of two entries together.
            area_case_reset(area);
            g_character_records[0] = CharacterRecord{};
            g_character_records[0].knockout_count = c.penalty;
            g_travel_cycles = c.cycles;
            if (c.second_half) module_flag(k_module_14, 10);
            (area == 191 ? area_191_entry : area_192_entry)();
            EXPECT_EQ(records_placed(), variant(c.variant))
                << area << " " << c.second_half << " " << int{c.penalty} << " " << int{c.cycles};
        }
    // Staying in town (flag 119), and area 191 while module 14's flag 5 stands: nobody.
    g_character_records[0] = CharacterRecord{};
    g_travel_cycles = 0;
    area_case_reset(191);
    sys_set_flag(g_global_flags, 119);
    area_191_entry();
    EXPECT_TRUE(records_placed().empty());
    area_case_reset(191);
    in_module(k_module_14);
    module_flag(k_module_14, 5);
    area_191_entry();
    EXPECT_TRUE(records_placed().empty());
    area_case_reset(192);
    in_module(k_module_14);
    // The same flag that empties area 191 has no effect in area 192, where set 0 still appears.
    module_flag(k_module_14, 5);
    area_192_entry();
    EXPECT_EQ(records_placed(), variant(0));
    // Two free slots: two of the six; a table without the town's records: nobody.
    area_case_reset(192);
    // Takes all slots but the last two, so the entry has to stop when the pool is full.
    for (int i = 0; i < FIELD_ACTOR_COUNT - 2; i++) g_field_actors[i].head.flags = OBJ_ACTIVE;
    area_192_entry();
    EXPECT_EQ(records_placed().size(), 2u);
    // Loads a table with area 191's rows alone, so area 192's entry finds no records of its own.
    ASSERT_TRUE(kit_load_area_objects(town_records(191)));
    area_case_reset(192);
    area_192_entry();
    EXPECT_TRUE(records_placed().empty());
}

// ---- set pieces 77 and 78 ----

TEST(Areas191To193, TheSetPiecesWaitForFlag119ThenResetTheCountersAndEnd) {
    for (uint8_t sub_kind : {77, 78}) {
        SCOPED_TRACE(int{sub_kind});
        fx_kit_reset();
        // Flag 119 is still set from the first pass. Without this the second piece would end on
        // its first frame.
        std::memset(g_global_flags, 0, sizeof g_global_flags);
        counters(700, 2, 30, 2);
        // Each piece starts in the opposite state to the one it sets, so that the change shows.
        g_event_scene_flags = sub_kind == 77 ? 0 : SCENE_FLAG_ALT_MAP;
        EffectObject* o = fx_kit_spawn(24);
        o->parameter = sub_kind;
        // Without the flag the piece only waits: after five frames it is still active and the
        // steps have not moved.
        for (int i = 0; i < 5; i++) fx_kit_frame();
        EXPECT_EQ(o->flags, OBJ_ACTIVE);
        EXPECT_EQ(g_travel_steps, 700);
        sys_set_flag(g_global_flags, 119);
        fx_kit_frame();
        EXPECT_EQ(o->flags, 0);
        // Piece 77 leaves the same counters as the rest in area 191, the start of the next cycle.
        // Piece 78 matches area 192, with step 480 of the current cycle.
        if (sub_kind == 77) expect_counters(0, 3, true);
        else expect_counters(480, 2, false);
    }
}

// ---- the pulsing sprite ----

TEST(Areas191To193, ThePulsingSpriteSwellsAndShrinksFor255FramesAsItDrifts) {
    area_case_reset(191);
    FieldActor& a = g_field_actors[0];
    a.head.velocity_x = 0x800;
    a.head.sub_sub_state = 0;
    a.head.x = 0x100000;
    // The limit of 400 only keeps the call from running on. The first frame sets the sprite up
    // without moving it, which is why 256 frames give 255 steps of drift.
    EXPECT_EQ(area_callout_frames(area_191_pulse_sprite, a.script, 400), 256);  // the start, then 255
    // 255 steps of 0x800 come to 0x7F800, a little under 8 cells.
    EXPECT_EQ(a.head.x, 0x100000 + 255 * 0x800);
    EXPECT_EQ(a.head.model_flag, 2);
    EXPECT_EQ(a.head.colour_r, 80);
    EXPECT_EQ(a.head.colour_g, 60);
    EXPECT_EQ(a.head.colour_b, 0);
    EXPECT_EQ(a.head.sub_sub_state, 0);
    // Three frames up, then four down and four up in turn: 32 downs and 31 ups in the 252 left.
    EXPECT_EQ(a.head.scale_x, 0x10000 - 8192);
    EXPECT_EQ(a.head.scale_y, 0x10000 - 8192);
}

}  // namespace
