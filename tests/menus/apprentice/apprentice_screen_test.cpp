// The apprenticeship screen in the running game: a story module's run entry stands in for global
// event routine 4 (reset once, then the screen every field and event frame until it advances
// the routine's state), and the story harness closes each teacher message as it opens.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "battle/rules/battle_tables.h"
#include "core/data/flags.h"
#include "core/data/game_state.h"
#include "core/data/mode_state.h"
#include "core/party/characters.h"
#include "core/party/items.h"
#include "core/ui/message_window.h"
#include "events/event_core.h"
#include "field/actors/field_actor.h"
#include "menus/apprentice/teachers.h"
#include "menus/menu_input.h"
#include "menus/menu_painters.h"
#include "menus/menus.h"
#include "platform/input.h"
#include "core/ui/panel_painters.h"
#include "core/ui/window_toolkit.h"
#include "support/doubles/text_doubles.h"
#include "support/kits/story_harness.h"

namespace {

constexpr uint8_t ROUTINE_APPRENTICE = 4;
constexpr uint16_t CONFIRM = 0x0020, CANCEL = 0x0040;

constexpr uint8_t k_module_number = 4;

class ApprenticeScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        restart();
    }
    // A cleared game with three characters, character 0 alone in the party, in the field.
    void restart() {
        sys_clear_game_state();
        std::memset(g_ability_records, 0, sizeof g_ability_records);
        std::memset(g_field_actors, 0, sizeof g_field_actors);
        world_.start(k_module_number, 5, 0);
        g_button_map[7] = CONFIRM;
        g_button_map[8] = CANCEL;
        for (uint8_t r = 0; r < 3; ++r) {
            CharacterRecord& c = g_character_records[r];
            c.character_id = r;
            c.roster = ROSTER_PRESENT;
            c.teacher = TEACHER_NONE;
            c.level = 20;
            c.name[0] = static_cast<uint8_t>('A' - 0x26 + r);
        }
        party(1);
    }

    static void party(int members) {
        for (int i = 0; i < 3; ++i) g_party_members[i] = g_battle_members[i] = i < members ? static_cast<uint8_t>(i) : 255;
        g_party_count = static_cast<uint8_t>(members);
    }
    static void pupil(uint8_t record, uint8_t teacher, uint8_t joined_at, uint8_t level) {
        CharacterRecord& c = g_character_records[record];
        c.teacher = teacher;
        c.apprentice_level = joined_at;
        c.level = level;
    }
    // A visit to `teacher`: every message is closed as it opens; while the screen waits in a
    // choosing step, the next of `presses` is pressed. Answers the messages in order.
    std::vector<int> visit(uint8_t teacher, std::vector<uint16_t> presses = {}) {
        std::vector<int> said;
        g_event_routine = ROUTINE_APPRENTICE;
        g_event_routine_state = 0;
        g_event_routine_param = teacher;
        size_t next = 0;
        bool closing = false;
        for (int frame = 0; frame < 600 && g_event_routine == ROUTINE_APPRENTICE; ++frame) {
            // A close takes effect in the next frame; whatever is open after it is a new message.
            if (closing) {
                closing = false;
            } else if (world_.message_open()) {
                said.push_back(g_message_id);
                world_.close_message();
                closing = true;
            }
            const bool choosing = (g_apprentice_state == 3 || g_apprentice_state == 4) &&
                                  (g_apprentice_substate == 2 || g_apprentice_substate == 3);
            uint16_t press = 0;
            if (choosing && next < presses.size() && !world_.message_open()) press = presses[next++];
            g_pad1.now = g_pad1.pressed = press;
            world_.frames(1);
            g_pad1 = {};
        }
        EXPECT_EQ(g_event_routine, 0) << "the routine ended";
        EXPECT_EQ(next, presses.size()) << "every press was used";
        return said;
    }

    StoryHarness world_;
};

TEST_F(ApprenticeScreenTest, AFirstMeetingMarksTheTeacherAndTakesAPupil) {
    CharacterRecord& r = g_character_records[0];
    sys_recalc_character_stats(&r);
    const CharacterStats before = r.current;
    // Teacher 1 (m = 0): meeting 0; join, yes; joined 10, then 11; all are pupils: 7; farewell 4.
    EXPECT_EQ(visit(1, {CONFIRM, CONFIRM}), (std::vector<int>{0, 10, 11, 7, 4}));
    EXPECT_TRUE(sys_test_flag(g_teachers_seen, 1));
    EXPECT_TRUE(sys_test_flag(g_teachers_met, 1));
    EXPECT_EQ(r.teacher, 1);
    EXPECT_EQ(r.apprentice_level, 20);
    EXPECT_EQ(std::vector<int8_t>(r.growth, r.growth + 6), (std::vector<int8_t>{0, 1, -1, -1, 0, 2}));
    // Joining does not recalculate: teacher 1's resistance change waits for the next time.
    EXPECT_EQ(std::memcmp(&r.current, &before, sizeof before), 0);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(g_name_strings[0]), 1),
              std::string(reinterpret_cast<const char*>(r.name), 1));
}

TEST_F(ApprenticeScreenTest, TeacherNinesFirstMeetingIsOneMessage) {
    g_script_scratch[3] = 6;
    g_field_actors[6].head.mode = 1;
    EXPECT_EQ(visit(9), (std::vector<int>{46}));
    EXPECT_FALSE(sys_test_flag(g_teachers_seen, 9));
    EXPECT_FALSE(sys_test_flag(g_teachers_met, 9));
    EXPECT_EQ(g_character_records[0].teacher, TEACHER_NONE);
    EXPECT_EQ(g_field_actors[6].head.mode, 6) << "teacher 9's end mode";
}

TEST_F(ApprenticeScreenTest, ADeclinedMeetingEndsTheVisitWithoutAPupil) {
    // The teacher's question handler writes 6 while its message is up.
    g_event_routine = ROUTINE_APPRENTICE;
    g_event_routine_state = 0;
    g_event_routine_param = 2;
    ASSERT_TRUE(world_.run_until([this] { return world_.message_open(); }, 10));
    g_apprentice_state = 6;
    world_.close_message();
    ASSERT_TRUE(world_.run_until([] { return g_event_routine == 0; }, 20));
    EXPECT_TRUE(sys_test_flag(g_teachers_seen, 2));
    EXPECT_FALSE(sys_test_flag(g_teachers_met, 2));
    EXPECT_EQ(g_character_records[0].teacher, TEACHER_NONE);
}

TEST_F(ApprenticeScreenTest, LessonsTeachOneAbilityAMemberAVisit) {
    // Teacher 0 (m = 64): 2 levels 170, 5 levels 39, 8 levels 3, 10 levels 20.
    struct Case {
        const char* what;
        int members;
        uint8_t gained;
        std::vector<uint8_t> acquired;     // bits set before
        int full_kind;                     // a list kind filled before, -1 none
        std::vector<uint8_t> taught;       // record 0, then record 1
    };
    const Case cases[] = {
        {"too few levels", 1, 1, {}, -1, {0}},
        {"many levels still teach the first pair only", 1, 12, {}, -1, {170}},
        {"an acquired ability is passed over", 1, 12, {170}, -1, {39}},
        {"a full list skips to the next pair", 1, 12, {}, 0, {39}},
        {"levels for the first pair only", 1, 4, {170}, -1, {0}},
        {"two pupils: one each, the second the next ability", 2, 12, {}, -1, {170, 39}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        restart();
        g_ability_records[39].category = 1;
        g_ability_records[3].category = 1;
        party(c.members);
        sys_set_flag(g_teachers_met, 0);
        for (uint8_t id : c.acquired) sys_set_flag(g_abilities_acquired, id);
        for (int r = 0; r < c.members; ++r) {
            pupil(static_cast<uint8_t>(r), 0, 10, static_cast<uint8_t>(10 + c.gained));
            if (c.full_kind >= 0) std::memset(g_character_records[r].abilities[c.full_kind], 200, ABILITY_LIST_SIZE);
        }
        std::vector<int> expected = {69};
        for (uint8_t id : c.taught)
            if (id) expected.push_back(78);
        expected.insert(expected.end(), {70, 71, 72});  // talk: everyone is a pupil already
        // Leave: cancel the choice, then the farewell.
        expected.push_back(68);
        EXPECT_EQ(visit(0, {CANCEL}), expected);
        for (int r = 0; r < c.members; ++r) {
            const uint8_t id = c.taught[r];
            if (id == 0) continue;
            const uint8_t* list = g_character_records[r].abilities[g_ability_records[id].category & 3];
            EXPECT_EQ(std::count(list, list + ABILITY_LIST_SIZE, id), 1) << "record " << r;
            EXPECT_TRUE(sys_test_flag(g_abilities_acquired, id));
        }
        EXPECT_EQ(g_character_records[0].teacher, 0) << "the cancelled leave keeps the pupil";
    }
}

TEST_F(ApprenticeScreenTest, RewardsOfTheRewardingTeachers) {
    struct Case {
        const char* what;
        uint8_t teacher;
        uint8_t gained;
        bool full_accessories;
        bool given;
    };
    const Case cases[] = {
        {"teacher 11: formation cell 3", 11, 3, false, true},
        {"teacher 14: formation cell 5", 14, 5, false, true},
        {"two levels: nothing yet", 13, 2, false, false},
        {"teacher 12: accessory 22 and flag 108", 12, 3, false, true},
        {"teacher 12 with a full accessory category: nothing", 12, 3, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        restart();
        sys_set_flag(g_teachers_met, c.teacher);
        pupil(0, c.teacher, 10, static_cast<uint8_t>(10 + c.gained));
        if (c.full_accessories)
            for (int e = 0; e < INVENTORY_ENTRIES; ++e) {
                g_inventory.ids[3][e] = 30;
                g_inventory.counts[3][e] = 1;
            }
        const uint8_t m = g_teachers[c.teacher].message;
        const std::vector<int> said = visit(c.teacher, {CANCEL});
        EXPECT_EQ(std::count(said.begin(), said.end(), m + 14), c.given ? 1 : 0);
        EXPECT_EQ(menu_teacher_reward_given(c.teacher), c.given);
        if (c.teacher == 12) {
            EXPECT_EQ(sys_count_item(3, 22, false), c.given ? 1 : 0);
            EXPECT_EQ(sys_test_flag(g_global_flags, 108), c.given ? 1 : 0);
        }
        // Given once: the next visit gives nothing more.
        if (c.given) {
            const std::vector<int> again = visit(c.teacher, {CANCEL});
            EXPECT_EQ(std::count(again.begin(), again.end(), m + 14), 0);
        }
    }
}

TEST_F(ApprenticeScreenTest, LeavingClearsTheTeacherJoinLevelAndGrowth) {
    sys_set_flag(g_teachers_met, 0);
    pupil(0, 0, 12, 13);  // one level: nothing to learn
    for (int8_t& g : g_character_records[0].growth) g = 3;
    // Lessons 5; talk 6, all pupils 7, 8; leave, yes: left 12, then 13; nobody left 9; farewell 4.
    EXPECT_EQ(visit(0, {CONFIRM, CONFIRM}), (std::vector<int>{69, 70, 71, 72, 76, 77, 73, 68}));
    const CharacterRecord& r = g_character_records[0];
    EXPECT_EQ(r.teacher, TEACHER_NONE);
    EXPECT_EQ(r.apprentice_level, 0);
    EXPECT_EQ(std::vector<int8_t>(r.growth, r.growth + 6), std::vector<int8_t>(6, 0));
}

TEST_F(ApprenticeScreenTest, ChoosingAPupilToJoinAndNoToTheQuestionAreRefusedOrUndone) {
    sys_set_flag(g_teachers_met, 0);
    party(2);
    pupil(0, 0, 20, 20);
    // Talk: member 1 is not a pupil: join. Confirm on member 0 (a pupil) is refused; down to
    // member 1; confirm; no (right); confirm: back to choosing; cancel: farewell.
    const std::vector<int> said =
        visit(0, {CONFIRM, MENU_KEY_DOWN, CONFIRM, MENU_KEY_RIGHT, CONFIRM, CANCEL});
    EXPECT_EQ(said, (std::vector<int>{69, 70, 68}));
    EXPECT_EQ(g_character_records[1].teacher, TEACHER_NONE);
    EXPECT_EQ(g_character_records[0].teacher, 0);
}

TEST_F(ApprenticeScreenTest, TheEndModeGoesToTheTeachersObjectOnlyInsideThePool) {
    // Teacher 3 (m = 128) ends with mode 3 for the object named by scratch byte 3.
    for (uint8_t object : {7, 29, 30, 40, 255}) {
        SCOPED_TRACE(testing::Message() << "object " << int(object));
        restart();
        sys_set_flag(g_teachers_met, 3);
        pupil(0, 3, 20, 20);
        for (FieldActor& a : g_field_actors) a.head.mode = 9;
        g_script_scratch[3] = object;
        visit(3, {CANCEL});
        for (int i = 0; i < FIELD_ACTOR_COUNT; ++i)
            EXPECT_EQ(g_field_actors[i].head.mode, i == object ? 3 : 9) << "actor " << i;
    }
}

TEST_F(ApprenticeScreenTest, ATeacherPastTheTableEndsTheVisitAtOnce) {
    for (uint8_t teacher : {17, 200}) {
        EXPECT_EQ(visit(teacher), std::vector<int>{}) << int(teacher);
        EXPECT_EQ(g_teachers_seen[2], 0);
    }
}

TEST_F(ApprenticeScreenTest, TheResetClearsTheStateAndTheOptionByte) {
    g_apprentice_state = 4;
    g_apprentice_substate = 3;
    g_apprentice_timer = 2;
    g_apprentice_option = 5;
    menu_reset_apprentice_screen();
    EXPECT_EQ(g_apprentice_state, 0);
    EXPECT_EQ(g_apprentice_substate, 0);
    EXPECT_EQ(g_apprentice_timer, 0);
    EXPECT_EQ(g_apprentice_option, 0);
}

}  // namespace

namespace {

using Lines = std::vector<std::string>;

// The join panels, drawn by the state handlers themselves: in the slide, moved by the timer;
// at rest with the state's header, the highlight and, for the question, the pointer.
TEST(ApprenticePanels, TheJoinPanelsSlideAndShowTheirHeaderHighlightAndPointer) {
    sys_clear_game_state();
    for (uint8_t r = 0; r < 2; ++r) {
        g_character_records[r].character_id = r;
        g_character_records[r].teacher = TEACHER_NONE;
    }
    g_party_members[0] = 0;
    g_party_members[1] = 1;
    g_party_members[2] = 255;
    g_event_routine_param = 0;
    g_mode_request = 0;
    g_pad1 = {};
    auto screen = [](uint8_t sub, uint8_t timer) {
        g_apprentice_state = 3;
        g_apprentice_substate = sub;
        g_apprentice_timer = timer;
        g_apprentice_member = 1;
        g_apprentice_answer = 1;
        return text_trace_of([] { menu_run_apprentice_screen(); });
    };
    // Sliding in, two steps from rest.
    const Lines sliding = screen(1, 2);
    EXPECT_TRUE(trace_contains_run(sliding, text_trace_of([] { menu_draw_framed_panel(20, 16 - 20, 280, 19, g_window_colour); })));
    EXPECT_TRUE(trace_contains_run(sliding, text_trace_of([] { sys_draw_character_panel(17 - 72, 62 + 54, 1, false); })));
    EXPECT_TRUE(trace_contains_run(sliding, text_trace_of([] { sys_draw_stats_panel(137 + 80, 62 + 54, 1); })));
    EXPECT_FALSE(trace_contains_run(sliding, text_trace_of([] { sys_draw_character_panel(17, 62, 0, false); })));
    // Choosing, at rest: the header m + 15 and the blinking frame around member 1.
    const Lines choosing = screen(2, 0);
    EXPECT_TRUE(trace_contains_run(choosing, text_trace_of([] { menu_draw_framed_panel(20, 16, 280, 19, g_window_colour); })));
    EXPECT_TRUE(trace_contains_run(choosing, text_trace_of([] { sys_draw_character_panel(17, 62, 0, false); })));
    EXPECT_TRUE(trace_contains_run(choosing, text_trace_of([] { sys_draw_selection_highlight(17, 116, 272, 52, 1, 6); })));
    // The question: the pointer over answer 1.
    const Lines question = screen(3, 0);
    EXPECT_TRUE(trace_contains_run(question, text_trace_of([] { sys_draw_menu_cursor(207 + 36, 21); })));
    EXPECT_TRUE(trace_contains_run(question, text_trace_of([] { sys_draw_selection_highlight(17, 116, 272, 52, 0, 6); })));
}

}  // namespace
