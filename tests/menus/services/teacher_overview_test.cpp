/*
 * Runs the teacher overview through key presses and checks which teachers are listed, which pupils
 * are shown and when a teacher counts as complete. Flags and character records are set first;
 * open() then starts the service and waits for the list to come to rest. Confirming a teacher
 * opens the name and pupil windows, and cancelling returns to the list before a second cancel
 * leaves. Drawing is checked by recording an expected draw call and looking for its run of lines
 * in the recorded output.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/data/flags.h"
#include "core/data/game_state.h"
#include "core/data/mode_state.h"
#include "core/party/characters.h"
#include "core/ui/menu_windows.h"
#include "core/ui/panel_painters.h"
#include "core/ui/text.h"
#include "field/actors/field_actor.h"
#include "menus/apprentice/teachers.h"
#include "menus/menu_input.h"
#include "menus/menu_labels.h"
#include "menus/services/service_mode.h"
#include "menus/services/service_windows.h"
#include "support/doubles/text_doubles.h"
#include "support/kits/menu_sounds.h"
#include "support/kits/service_frames.h"

namespace {

constexpr uint16_t CONFIRM = SERVICE_TEST_CONFIRM, CANCEL = SERVICE_TEST_CANCEL;
constexpr uint8_t SLOT_LIST = 1, SLOT_NAME = 2, SLOT_PUPILS = 3;
using Lines = std::vector<std::string>;

class TeacherOverviewTest : public ::testing::Test {
protected:
    void SetUp() override {
        service_frames_reset();
        g_service_frames.run_windows = true;
        std::memset(g_menu_labels, 0, sizeof g_menu_labels);
        // With the other labels blank, this single glyph, 0x5A - 0x26 = 0x34, can come only from
        // the completeness mark.
        g_menu_labels[MENU_LABEL_TEACHER_COMPLETE][0] = 'Z' - 0x26;
        // The first value differs between pictures, for example 32 for face 2 and 64 for face 4,
        // so traces can tell the faces apart.
        for (int f = 0; f < FACE_PICTURE_COUNT; ++f) g_face_pictures[f] = {static_cast<uint8_t>(16 * f), 0, 0, 0};
    }
    // Flags and pupils are set before this call, because the list is read as soon as it appears.
    // Waiting for sub_state 0 as well keeps key presses from falling into the slide.
    static void open() {
        FieldActor& a = g_field_actors[8];
        a.head.kind = ACTOR_KIND_SERVICE;
        a.head.carrier = SERVICE_KIND_TEACHERS;
        g_service_object = 8;
        g_subscreen_mode = SERVICE_SCREEN_ENTER;
        ASSERT_TRUE(service_frames_until([] {
            return g_subscreen_mode == 9 && g_subscreen_state == 1 && g_subscreen_substate == 0 &&
                   g_menu_windows[SLOT_LIST].sub_state == 0;
        }));
    }
    static MenuWindow& list() { return g_menu_windows[SLOT_LIST]; }
};

TEST_F(TeacherOverviewTest, WithNoTeacherMetTheListIsEmptyAndConfirmIsRefused) {
    open();
    // 255 stands for a row without a teacher, so nothing can be confirmed.
    EXPECT_EQ(list().bytes[SW_P5], 255);
    MenuSoundProbe sounds;
    service_frame(CONFIRM);
    EXPECT_TRUE(sounds.played(MENU_SOUND_REFUSE));
    EXPECT_EQ(g_subscreen_substate, 0);
    EXPECT_FALSE(g_menu_windows[SLOT_NAME].active);
}

TEST_F(TeacherOverviewTest, ListsTheMetTeachersInOrderAndShowsOnesPupils) {
    // The flags are set in the order 12, 3, 0, while the list must come out as 0, 3, 12: it
    // follows the teacher number, not the order of setting.
    for (uint8_t t : {12, 3, 0}) sys_set_flag(g_teachers_met, t);
    sys_set_flag(g_teachers_seen, 5);  // seen, not met: not listed
    g_character_records[2].roster = ROSTER_PRESENT;
    g_character_records[2].character_id = 2;
    g_character_records[2].teacher = 3;
    g_character_records[4].roster = ROSTER_PRESENT;
    g_character_records[4].character_id = 4;
    // This pupil belongs to a teacher who is also listed, so the detail of teacher 3 must filter
    // by teacher and not show everyone present.
    g_character_records[4].teacher = 0;
    open();
    std::vector<int> rows;
    // The value is read before each press, so the fourth reading is the row after the last
    // teacher. The cursor may stand there, and it yields 255.
    for (int r = 0; r < 4; ++r) {
        rows.push_back(list().bytes[SW_P5]);
        service_frame(MENU_KEY_DOWN);
        service_frame();
    }
    EXPECT_EQ(rows, (std::vector<int>{0, 3, 12, 255}));
    // Four presses down left the cursor on row 4; three up bring it to row 1, which holds teacher
    // 3.
    service_frame(MENU_KEY_UP);
    service_frame(MENU_KEY_UP);
    service_frame(MENU_KEY_UP);  // teacher 3
    service_frame();
    service_frame(CONFIRM);
    ASSERT_EQ(g_subscreen_substate, 1);
    EXPECT_EQ(g_menu_windows[SLOT_NAME].bytes[SW_P2], 3);
    // This byte holds the number of the marked row. It goes back to 127, meaning no row, when the
    // detail closes.
    EXPECT_EQ(list().bytes[SW_P4], 1) << "the row is marked";
    ASSERT_TRUE(service_frames_until([] { return g_menu_windows[SLOT_PUPILS].sub_state == 0; }));
    const MenuWindow& p = g_menu_windows[SLOT_PUPILS];
    EXPECT_EQ(p.y, 128);
    // The draw function takes a window it may write to, so it gets a copy and the live window
    // stays as it was.
    MenuWindow pupils = p;
    const Lines drawn = text_trace_of([&] { menu_draw_teacher_pupils(&pupils); });
    EXPECT_TRUE(trace_contains_run(drawn, text_trace_of([&] { sys_draw_character_face(p.x + 4, p.y + 5, 2, 0); })));
    EXPECT_FALSE(trace_contains_run(drawn, text_trace_of([&] { sys_draw_character_face(p.x + 4, p.y + 5, 4, 0); })));
    // Cancel waits for the detail to stand, then the list comes back unmarked.
    service_frame(CANCEL);
    ASSERT_TRUE(service_frames_until([] { return g_subscreen_substate == 0; }));
    EXPECT_EQ(list().bytes[SW_P4], 127);
    service_frame(CANCEL);
    ASSERT_TRUE(service_frames_until([] { return g_game_submode == 2; }));
}

TEST_F(TeacherOverviewTest, CompletenessByAbilitiesHeldOrByReward) {
    struct Case {
        const char* what;
        uint8_t teacher;
        std::function<void()> give;
        bool complete;
    };
    // Puts an ability id at a chosen list and position of record 3, so the cases can scatter ids
    // and show that the place does not matter.
    auto record3 = [](int list, int at, uint8_t id) { g_character_records[3].abilities[list][at] = id; };
    // Teachers 0 and 10 go by abilities held, teacher 12 by a global flag, and teachers 11, 13 and
    // 14 by one bit of the formation mask. Cell n is bit n, so cell 3 is 0x08, cell 4 is 0x10 and
    // cell 5 is 0x20. The mask 0x3F sets all six cells and still does not complete teacher 12.
    const Case cases[] = {
        {"teacher 0 over record 3 and the shared list", 0,
         [&] {
             // The four ids 170, 39, 3 and 20 are split between the record and the shared list, so
             // both have to be searched and combined.
             record3(0, 4, 170);
             record3(2, 9, 39);
             g_note_list[70] = 3;
             g_note_list[0] = 20;
         },
         true},
        {"teacher 0 missing one", 0,
         [&] {
             // The same as the full case but without id 20: three of four are not enough.
             record3(0, 4, 170);
             record3(2, 9, 39);
             g_note_list[70] = 3;
         },
         false},
        {"record 7 does not count", 0,
         [&] {
             // The missing id 20 is held by record 7, which must not make up for it.
             record3(0, 0, 170);
             record3(0, 1, 39);
             record3(0, 2, 3);
             g_character_records[7].abilities[0][0] = 20;
         },
         false},
        {"teacher 12 by flag 108", 12, [] { sys_set_flag(g_global_flags, 108); }, true},
        {"teacher 12 without it", 12, [] { g_formation_mask = 0x3F; }, false},
        {"teacher 11 by cell 3", 11, [] { g_formation_mask = 0x08; }, true},
        {"teacher 11 not by cell 4", 11, [] { g_formation_mask = 0x10; }, false},
        {"teacher 13 by cell 4", 13, [] { g_formation_mask = 0x10; }, true},
        {"teacher 14 by cell 5", 14, [] { g_formation_mask = 0x20; }, true},
        {"teacher 10 by its two", 10, [&] { record3(3, 0, 154); record3(1, 5, 157); }, true},
    };
    for (const Case& c : cases) {
        // Clearing comes before give(), or a flag or mask bit from one case would complete a
        // teacher in the next.
        sys_clear_game_state();
        c.give();
        EXPECT_EQ(menu_teacher_complete(c.teacher), c.complete) << c.what;
        // The list shows the mark for a complete teacher and icon 6 for the others.
        sys_set_flag(g_teachers_met, c.teacher);
        MenuWindow w{};
        w.x = 100;
        w.y = 62;
        // Only one teacher is met, so it is drawn in row 0. With the cursor on row 5 and no row
        // marked, that row is drawn in the plain colour that the expected trace uses.
        w.bytes[SW_P3] = 5;  // the cursor elsewhere
        w.bytes[SW_P4] = 127;
        const Lines drawn = text_trace_of([&] { menu_draw_teacher_list(&w); });
        // The mark is expected 5 pixels right of and 26 below the window's corner at (100, 62).
        const Lines mark = text_trace_of([] {
            sys_draw_text(105, 62 + 26, TEXT_NORMAL, 16, g_menu_labels[MENU_LABEL_TEACHER_COMPLETE]);
        });
        EXPECT_EQ(trace_contains_run(drawn, mark), c.complete) << c.what;
    }
}

}  // namespace
