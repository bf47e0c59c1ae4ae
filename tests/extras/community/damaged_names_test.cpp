// Names of a damaged save (every byte 0xFF, no zero) on the community's screens: each screen that
// puts a name together in a buffer of its own draws it within that buffer and still draws.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/data/game_state.h"
#include "extras/community/commu_menu.h"
#include "extras/community/commu_screens.h"
#include "extras/community/community.h"
#include "extras/community/game_house.h"
#include "field/field.h"
#include "support/doubles/text_doubles.h"
#include "tests/extras/community/game_house_fixture.h"

namespace {

// Fills the saved, character and edited names with 0xFF bytes and runs the screens that show them.
// Member 4 is both the talker and the one entry of the leave log, so its damaged name reaches the
// headline as well as the records. The headline, panel, naming and name entry screens are drawn by
// direct calls and judged by their trace, while the records screen is reached by running routine
// 26 for four frames.
class DamagedNames : public GameHouseTest {
protected:
    // Held by the fixture because g_commu_talk_object points to it during the test; TearDown
    // clears the pointer before the object goes.
    FieldActor talker_{};

    void SetUp() override {
        GameHouseTest::SetUp();
        // The builder zeroes g_game_state, so the 0xFF bytes are written after it; in the other
        // order it would wipe any of them kept there.
        CommuBuilder(400).member(4, 1);
        std::memset(g_commu_member_names, 0xFF, sizeof g_commu_member_names);
        for (CharacterRecord& r : g_character_records) std::memset(r.name, 0xFF, sizeof r.name);
        std::memset(mini_naming_edit_name(), 0xFF, NAME_EDIT_BYTES);
        mini_commu_actor_member(talker_) = 4;
        g_commu_talk_object = &talker_;
        g_commu_leave_count = 1;
        g_commu_leave_log[0] = 4;
    }
    void TearDown() override {
        g_commu_talk_object = nullptr;
        GameHouseTest::TearDown();
    }
};

// The records screen's leave page, reached a frame at a time.
std::vector<std::string> records_page() {
    g_event_routine = 26;
    g_event_routine_state = 0;
    g_event_routine_param = 0;
    std::memset(g_commu_work, 0, sizeof g_commu_work);
    std::vector<std::string> trace;
    for (int i = 0; i < 4; ++i) {
        text_frame_begin();
        evt_run_global_event_routine();
        trace = text_frame_trace();
    }
    return trace;
}

TEST_F(DamagedNames, EveryScreenDrawsANameOfFFBytesWithinItsBuffer) {
    struct Case {
        const char* screen;
        std::function<void()> draw;
    } cases[] = {
        {"headline", [] { mini_headline_draw_texts(); }},
        {"member panel", [] { mini_commu_draw_member_panel(4, 100, 100, -1); }},
        {"naming card", [] { mini_naming_draw_member_card(40, 40, 4, false); }},
        {"naming card being edited", [] { mini_naming_draw_member_card(40, 40, 4, true); }},
        {"character box", [] { mini_naming_draw_character_box(40, 40, 0, false); }},
        {"character box being edited", [] { mini_naming_draw_character_box(40, 40, 0, true); }},
        {"name entry", [] {
             mini_name_entry_draw_table(0, 40, 80, 0, 0);
             mini_name_entry_input(5);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.screen);
        EXPECT_FALSE(text_trace_of(c.draw).empty());
    }
    SCOPED_TRACE("records");
    // Read before the routine runs, so that the 1 found afterwards shows the four frames turned to
    // the leave page.
    EXPECT_EQ(g_commu_record_screen.pages[0], 0);
    const std::vector<std::string> records = records_page();
    EXPECT_EQ(g_commu_record_screen.pages[0], 1) << "the leave page is shown";
    EXPECT_FALSE(records.empty());
}

}  // namespace
