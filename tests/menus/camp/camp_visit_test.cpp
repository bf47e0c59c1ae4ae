/*
 * Checks the camp menu's entry 6, which sends the party to the camp and back again. Helpers build
 * a small map and put the leader on its cell (5, 5), and the fixture's visit runs the mode table
 * in a game thread, feeds pad input pass by pass and copies out the standing field request. One
 * test makes the trip out and then back, carrying the stored return point across a reset. The
 * other steps single camp frames over a table of places and checks whether the entry is allowed.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "core/data/flags.h"
#include "core/data/game_state.h"
#include "core/data/area_state.h"
#include "core/flow/game_loop.h"
#include "core/media/sound_driver.h"
#include "core/ui/menu_windows.h"
#include "core/ui/pad_repeat.h"
#include "field/actors/field_actor.h"
#include "field/party/party_actor.h"
#include "menus/camp/camp_menu.h"
#include "menus/camp/camp_screens.h"
#include "menus/camp/camp_windows.h"
#include "menus/menu_input.h"
#include "platform/dispatch.h"
#include "platform/files.h"
#include "platform/input.h"
#include "platform/random.h"
#include "platform/threads.h"
#include "support/doubles/gameloop_doubles.h"
#include "support/kits/camp_frames.h"
#include "support/kits/field_kit.h"

namespace {

constexpr uint16_t WORLD_AREA = 16;  // its camp destination: area 90 at cell (19, 22)
constexpr uint8_t RETURN_FLAG = 119;

// Slot 0 as the game loop runs it, from whatever mode the test set.
void modes_thread() {
    // One dispatch per wake: the sleep hands control back, so each pass of the game loop runs the
    // current mode's step once. The mode is read anew each time, which lets a step switch modes.
    for (;;) {
        dispatch(g_game_mode_table, g_game_mode);
        plat_thread_sleep(1);
    }
}

// A flat map whose cell (5, 5) carries `attribute`.
void open_map(uint8_t attribute) {
    FieldMapBuilder map(12, 12);
    map.attribute(5, 5, attribute);
    ASSERT_TRUE(kit_open_map(map));
}

void leader_at_cell_5(uint8_t facing) {
    ObjectHead& h = g_party_actors[0].head;
    h.flags = OBJ_ACTIVE;
    // Positions hold the cell in the upper 16 bits and the fraction below, so 0x58000 is the
    // middle of cell 5.
    h.x = (5 << 16) + 0x8000;
    h.z = (5 << 16) + 0x8000;
    h.facing = facing;
}

class CampVisitTest : public ::testing::Test {
protected:
    // Test bodies also call this again to begin a second visit or the next case, so it has to put
    // back whatever a visit or a case changes.
    void SetUp() override {
        gameloop_reset_world();
        camp_frames_reset({0});
        sys_reset_sound_driver();
        g_party_file = 0;
        g_current_music = MUSIC_NONE;
        g_area_music = MUSIC_NONE;
        g_mode_request = REQUEST_NONE;
    }
    void TearDown() override {
        plat_reset_threads();
        plat_close_all_files();
    }
    // The camp mode's frame step from its first frame, pass by pass, until entry 6 is taken and
    // the mode has gone back to the field; `request` is the field request left standing.
    void visit_by_the_game_loop() {
        // These four values stand in for the field's own request to open the camp. They are set
        // before the thread is created, so its first dispatch already finds the camp mode.
        g_game_mode = GAME_MODE_CAMP_MENU;
        g_game_submode = 1;
        g_subscreen_mode = CAMP_SCREEN_OPEN;
        g_mode_request = REQUEST_CAMP_MENU;
        plat_create_thread(GAME_THREAD_SLOT, modes_thread);
        // The old buttons move to previous before now is overwritten. All buttons given count as
        // newly pressed, so a key that should act once is followed by a pass with 0.
        auto pass = [](uint16_t buttons) {
            g_pad1.previous = g_pad1.now;
            g_pad1.now = buttons;
            g_pad1.pressed = buttons;
            gameloop_pass();
        };
        pass(0);
        pass(0);
        // The cursor starts on entry 0, so six presses of right, each with its release, bring it
        // to entry 6.
        for (int i = 0; i < 6; ++i) {
            pass(MENU_KEY_RIGHT);
            pass(0);
        }
        ASSERT_EQ(g_subscreen_cursor, 6);
        ASSERT_EQ(g_menu_windows[CAMP_SLOT_ICONS].bytes[CW_P4], 0) << "entry 6 is allowed";
        pass(CAMP_TEST_CONFIRM);
        // Taking the entry ends the visit over several passes. The limit of 400 turns a visit that
        // does not return to the field into a failed assert.
        for (int i = 0; i < 400 && g_game_mode != GAME_MODE_FIELD; ++i) pass(0);
        ASSERT_EQ(g_game_mode, GAME_MODE_FIELD);
        request = g_mode_request;  // it lives in the thread's slot
        plat_reset_threads();
    }
    uint8_t request = REQUEST_NONE;
};

TEST_F(CampVisitTest, AVisitStoresTheReturnPointAndASecondUseGoesBack) {
    g_area_number = WORLD_AREA;
    g_area_flags = AREA_WORLD_MAP;
    open_map(0);
    leader_at_cell_5(6);
    sys_set_flag(g_global_flags, RETURN_FLAG);
    // The leave step's draw picks the turn: one of -1, 0, +1, 0. From the start state the third
    // draw turns (2: +1), so two are spent first.
    plat_rand_reset();
    plat_rand();
    plat_rand();
    const uint32_t before_draw = g_rand_state;
    // The table repeats the leave step's choice: a draw whose low two bits are 2 gives +1, so
    // facing 6 becomes 7. The & 15 keeps the result among 16 facings, as 0 - 1 would give 15.
    static const int turns[4] = {-1, 0, 1, 0};
    const uint8_t facing = static_cast<uint8_t>((6 + turns[plat_rand() & 3]) & 15);
    ASSERT_EQ(facing, 7);
    // The expected draw was taken from the same generator, so its state goes back and the visit
    // draws that very number.
    g_rand_state = before_draw;

    visit_by_the_game_loop();
    EXPECT_EQ(g_camp_visit_request, 0);
    EXPECT_EQ(g_return_point.stored, 1);
    EXPECT_EQ(g_return_point.area, WORLD_AREA);
    // The return point keeps the exact position, half cell included, and not just the cell number.
    EXPECT_EQ(g_return_point.x, (5 << 16) + 0x8000);
    EXPECT_EQ(g_return_point.z, (5 << 16) + 0x8000);
    EXPECT_EQ(g_return_point.facing, facing);
    EXPECT_EQ(request, REQUEST_AREA_CHANGE);
    EXPECT_EQ(g_next_area, 90);
    // The destination is a plain cell number shifted up, without the half cell that the leader's
    // own position has.
    EXPECT_EQ(g_next_area_x, 19 << 16);
    EXPECT_EQ(g_next_area_z, 22 << 16);
    EXPECT_EQ(g_area_entry_index, 4);

    // In the camp, anywhere: the second use goes back.
    const ReturnPoint stored = g_return_point;
    // The reset stands for a fresh start inside the camp. The return point was copied beforehand
    // and is put back, because it is what tells the second use to go back.
    SetUp();
    g_return_point = stored;
    sys_set_flag(g_global_flags, RETURN_FLAG);
    g_area_number = 90;
    g_area_flags = 0;
    // Attribute 0x91 refuses the way out on the world map, as the other test shows, but must not
    // hinder the way back.
    open_map(0x91);
    leader_at_cell_5(2);
    visit_by_the_game_loop();
    EXPECT_EQ(g_return_point.stored, 0);
    EXPECT_EQ(sys_test_flag(g_global_flags, RETURN_FLAG), 0);
    EXPECT_EQ(request, REQUEST_AREA_CHANGE);
    EXPECT_EQ(g_next_area, WORLD_AREA);
    EXPECT_EQ(g_next_area_x, (5 << 16) + 0x8000);
    EXPECT_EQ(g_next_area_z, (5 << 16) + 0x8000);
    EXPECT_EQ(g_area_entry_index, 4);
}

TEST_F(CampVisitTest, EntrySixIsRefusedWhereThereIsNoWayToOrFromTheCamp) {
    struct Case {
        const char* what;
        bool stored;
        uint16_t area;
        uint8_t area_flags, attribute;
        bool allowed;
    };
    // With a stored point only the cell's attribute decides, and 0xA0, 0xA2 and 0xAF refuse.
    // Without one, the area needs the world-map flag, a destination and a cell that permits
    // leaving; area 189 is allowed even without the flag.
    const Case cases[] = {
        {"stored, on an entrance", true, 90, 0, 0xA2, false},
        {"stored, on attribute 0xA0", true, 90, 0, 0xA0, false},
        {"stored, on attribute 0xAF", true, 90, 0, 0xAF, false},
        {"stored, on attribute 0x91", true, 90, 0, 0x91, true},
        {"stored, on open ground", true, 90, 0, 0x00, true},
        {"world map with a destination", false, WORLD_AREA, AREA_WORLD_MAP, 0x00, true},
        {"world map without a destination", false, 17, AREA_WORLD_MAP, 0x00, false},
        {"world map, on a cell that blocks escapes", false, WORLD_AREA, AREA_WORLD_MAP, 0x91, false},
        {"not world-map style", false, WORLD_AREA, 0, 0x00, false},
        {"the crossing", false, 189, 0, 0x00, true},
    };
    for (const Case& c : cases) {
        SetUp();
        SCOPED_TRACE(c.what);
        g_return_point = {0x120000, 0x340000, 33, static_cast<uint8_t>(c.stored ? 1 : 0), 0};
        g_area_number = c.area;
        g_area_flags = c.area_flags;
        open_map(c.attribute);
        leader_at_cell_5(0);
        // The icon window's refusal byte is set by the menu's own frames, so two of them run
        // without input before it is read.
        camp_frame();
        camp_frame();
        // The byte is a refusal, so 0 means allowed. The window and the query function are both
        // checked, since the icon's look and the menu's answer must agree.
        EXPECT_EQ(g_menu_windows[CAMP_SLOT_ICONS].bytes[CW_P4], c.allowed ? 0 : 1);
        EXPECT_EQ(menu_camp_visit_allowed(), c.allowed);
    }
}

}  // namespace
