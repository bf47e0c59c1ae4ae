/*
 * Runs the game loop and its load, field and event modes in thread slot 0 over recording doubles,
 * then checks the modes, requests and calls that come out. A test fills the globals, creates the
 * thread, steps it with gameloop_pass and reads back the globals and the call log. Creating the
 * thread clears the mode request and so does its exit, so a request the mode must see is written
 * after creation and copied out before exit. The table tests call SetUp again for each case,
 * because the state they share is global. The play clock cases need no thread and call
 * sys_advance_play_clock directly.
 */
#include "core/flow/game_loop.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "battle/battle.h"
#include "core/data/area_state.h"
#include "core/flow/boot.h"
#include "core/party/characters.h"
#include "core/data/game_state.h"
#include "core/data/game_status.h"
#include "core/party/item_use.h"
#include "core/ui/message_window.h"
#include "core/media/sound_driver.h"
#include "field/map/area_record.h"
#include "field/field.h"
#include "field/actors/view.h"
#include "menus/menus.h"
#include "support/doubles/gameloop_doubles.h"
#include "platform/files.h"
#include "support/kits/area_files_kit.h"

namespace {

using Lines = std::vector<std::string>;
using Clock = std::array<uint8_t, 4>;

// The order is part of the check: the first test compares the whole call log with this list, so a
// call that is added, dropped or moved in the field frame fails there until the list follows it.
const Lines k_field_frame = {
    "fld_run_view_actor",      "fld_update_extra_actors", "fld_update_party_actors",
    "fld_update_field_actors", "fld_scroll_map",          "fld_queue_extra_models",
    "fld_queue_party_sprites", "fld_queue_actor_sprites", "fx_run_effect_objects",
    "fld_draw_field_objects",
};

class GameLoopTest : public ::testing::Test {
protected:
    // Also called by hand at the top of the table loops, so a global that one case changes and a
    // later case relies on has to be set again here or in the loop. The two 255 transitions stand
    // for none: with 255 the tests below expect no field frames spent on waiting.
    void SetUp() override {
        gameloop_reset_world();
        sys_reset_sound_driver();
        g_drive_prefix = kit_area_files_root();
        std::memset(&g_game_state, 0, sizeof g_game_state);
        g_area_transition = 255;
        g_area_number = 0;
        g_party_count = 0;
        g_area_leave_transition = 255;
        g_current_music = MUSIC_NONE;
        g_message_flags = 0;
        g_demo_label = 0;
    }
    // The game loop thread does not end by itself, so the threads are reset here, and the drive
    // prefix is emptied so that the kit's area files do not stay in use after the test.
    void TearDown() override {
        plat_reset_threads();
        g_drive_prefix.clear();
    }

    static void passes(int n) {
        for (int i = 0; i < n; ++i) gameloop_pass();
    }
    // Copies the four bytes into a std::array, which EXPECT_EQ compares by value; two plain arrays
    // would not be compared by their contents. The bytes are hours, minutes, seconds and frames,
    // in that order.
    static Clock clock(const uint8_t (&t)[4]) { return {t[0], t[1], t[2], t[3]}; }
    static void set(uint8_t (&t)[4], Clock c) {
        for (int i = 0; i < 4; ++i) t[i] = c[i];
    }
};

// Follows a start in two steps. The first pass turns the entry fields of the game state into an
// area change request, and the passes after it carry that request through loading until the field
// mode is reached.
TEST_F(GameLoopTest, EntersTheGameLoadsTheAreaAndReachesTheField) {
    g_game_state.entry_area = 42;
    g_game_state.entry_x = 0x38000;
    g_game_state.entry_z = 0x50000;
    g_game_state.entry_facing = 3;
    g_battle_formation = 9;
    plat_create_thread(GAME_THREAD_SLOT, sys_game_loop);

    gameloop_pass();
    EXPECT_EQ(g_game_mode, GAME_MODE_LOAD_AREA);
    EXPECT_EQ(g_field_draw_flags, 0x1F);
    EXPECT_EQ(g_field_sprite_layer, 6);
    EXPECT_EQ(g_field_flags, 0x4040);
    // No area is loaded yet at this point: the number stays at 0xFFFF until the load mode puts 42
    // in it, which is checked further down.
    EXPECT_EQ(g_area_number, 0xFFFF);
    EXPECT_EQ(g_battle_formation, 0);
    EXPECT_EQ(g_next_area, 42);
    EXPECT_EQ(g_next_area_x, 0x38000);
    EXPECT_EQ(g_next_area_z, 0x50000);
    EXPECT_EQ(g_area_entry_index, 3);
    EXPECT_EQ(g_mode_request, REQUEST_AREA_CHANGE);

    g_gameloop_calls.clear();
    // The limit of 60 passes makes a load that never finishes fail on the next line instead of
    // hanging the test.
    for (int n = 0; n < 60 && g_game_mode != GAME_MODE_FIELD; ++n) gameloop_pass();
    EXPECT_EQ(g_game_mode, GAME_MODE_FIELD);
    EXPECT_EQ(g_area_number, 42);
    EXPECT_EQ(g_mode_request, REQUEST_NONE);
    EXPECT_EQ(g_field_flags, 0x4000);
    EXPECT_EQ(g_area_leave_transition, 0);
    // Has to be an ASSERT, since the lines after it index the log and call back() on it, which is
    // undefined on a log that is too short.
    ASSERT_GE(g_gameloop_calls.size(), 2u);
    EXPECT_EQ(g_gameloop_calls[0], "fld_clear_all_effects");
    // The log holds the coordinates in decimal: 229376 is 0x38000 and 327680 is 0x50000, the entry
    // position set at the top, and 3 is the entry facing.
    EXPECT_EQ(g_gameloop_calls[1], "fld_place_party_at_entry(229376,327680,3)");
    EXPECT_EQ(g_gameloop_calls.back(), "fld_reset_encounter_steps(1)");

    // The story module first, then the field frame.
    g_gameloop_calls.clear();
    // Taken as a starting value because the passes before may already have moved the frame count;
    // what matters is that one pass adds one.
    const uint8_t frames_before = g_play_time[3];
    gameloop_pass();
    Lines expected = {"evt_run_module"};
    expected.insert(expected.end(), k_field_frame.begin(), k_field_frame.end());
    EXPECT_EQ(g_gameloop_calls, expected);
    EXPECT_EQ(g_play_time[3], frames_before + 1);
    EXPECT_TRUE(sys_game_in_play());
}

// A play time above zero is what marks a loaded game here. With one second on the clock the saved
// music 77 moves to g_area_music; with a clock of zero it is dropped. In both cases
// g_current_music ends as none.
TEST_F(GameLoopTest, ALoadedGameKeepsItsSavedMusic) {
    for (bool loaded : {false, true}) {
        SetUp();
        g_play_time[2] = loaded ? 1 : 0;
        g_current_music = 77;
        plat_create_thread(GAME_THREAD_SLOT, sys_game_loop);
        gameloop_pass();
        // Area 0 has no region here, so no music of its own.
        EXPECT_EQ(g_area_music, loaded ? 77 : MUSIC_NONE) << loaded;
        EXPECT_EQ(g_current_music, MUSIC_NONE);
    }
}

// Runs the load mode once and exits, so that slot 0 turns THREAD_FREE as soon as the mode returns.
// The test's loop waits for that state.
void load_area_thread() {
    sys_mode_load_area();
    plat_thread_exit();
}

// The rows vary the area flags, the area number and the transition asked for. Flag 0x01 gives
// leave transition 10, area 189 gives 20 and a plain area gives 0, while flag 0x08 goes to fishing
// and leaves the 255 from SetUp untouched.
TEST_F(GameLoopTest, LoadingAnAreaPicksItsTransitions) {
    struct Case {
        uint8_t area_flags;
        uint16_t area;
        uint8_t transition;
        uint16_t mode;
        uint8_t leave;
        bool encounters_reset;
        bool exit_looked_up;
        uint8_t draw_flags;
    } cases[] = {
        {0x00, 12, 255, GAME_MODE_FIELD, 0, true, false, 0x1F},
        {0x01, 12, 3, GAME_MODE_FIELD, 10, true, true, 0x1F},   // world-map style
        {0x01, 12, 255, GAME_MODE_FIELD, 10, true, false, 0x1F},
        {0x00, 189, 255, GAME_MODE_FIELD, 20, false, false, 0x1F},
        {0x00, 12, 254, GAME_MODE_FIELD, 0, true, false, 0},
        {0x08, 12, 3, GAME_MODE_FISHING, 255, false, false, 0x1F},  // fishing: nothing more
    };
    for (const Case& c : cases) {
        SetUp();
        // The area has an exit on cell (7, 9) to area 77.
        const AreaExitRecord exit{7, 9, 77, 0x0280, 0x0380, 0, 1, 0, 0};
        AreaRecord rec{};
        rec.exits = &exit;
        rec.exit_count = 1;
        rec.area_flags = c.area_flags;
        // The record and its exit live on this loop's stack, so the table's old pointer is kept
        // and put back below. Without that the global table would point at a dead object after the
        // case.
        const AreaRecord* before = g_area_records[c.area];
        g_area_records[c.area] = &rec;
        g_area_flags = c.area_flags;
        g_area_number = c.area;
        g_next_area = c.area;
        g_area_transition = c.transition;
        g_field_draw_flags = 0x1F;
        g_field_flags = 0x48;
        g_mode_request = REQUEST_AREA_CHANGE;
        g_view_target_x = 0x70000;
        // The cell is the part above the low 16 bits: 0x70000 gives 7 and 0x9FFFF gives 9. The
        // largest possible fraction shows that the position is cut down, not rounded, since
        // rounding would give 10 and miss the exit.
        g_view_target_z = 0x9FFFF;
        plat_create_thread(GAME_THREAD_SLOT, load_area_thread);
        int n = 0;
        while (g_thread_slots[GAME_THREAD_SLOT].state != THREAD_FREE && n < 200) {
            gameloop_pass();
            ++n;
        }
        const std::string at = std::to_string(c.area_flags) + "/" + std::to_string(c.transition);
        EXPECT_EQ(g_game_mode, c.mode) << at;
        EXPECT_EQ(g_area_leave_transition, c.leave) << at;
        EXPECT_EQ(gameloop_count("fld_reset_encounter_steps(1)"), c.encounters_reset ? 1 : 0)
            << at;
        EXPECT_EQ(g_next_area, c.exit_looked_up ? 77 : c.area) << at;
        g_area_records[c.area] = before;
        EXPECT_EQ(g_field_draw_flags, c.draw_flags) << at;
        // A transition is waited for with field frames, at least one.
        const bool faded = c.transition < 254 && c.mode == GAME_MODE_FIELD;
        EXPECT_EQ(gameloop_count("fld_run_view_actor") > 0, faded) << at;
        if (c.mode == GAME_MODE_FIELD) {
            EXPECT_EQ(g_mode_request, REQUEST_NONE) << at;
            EXPECT_EQ(g_field_flags, 0) << at;
        }
    }
}

// The request as the mode left it: the thread's exit clears slot 0's user words.
uint8_t g_request_left;

void field_thread() {
    sys_mode_field();
    g_request_left = g_mode_request;
    plat_thread_exit();
}

// Request 0 and the unknown request 10 must both leave the field mode running; the numbers between
// them lead to a mode of their own.
TEST_F(GameLoopTest, TheFieldTurnsRequestsIntoModes) {
    struct Case {
        uint8_t request;
        uint16_t mode;
        uint8_t subscreen_mode;
        const char* extra;  // a call the request makes, or null
    } cases[] = {
        {0, GAME_MODE_FIELD, 99, nullptr},
        {1, GAME_MODE_CAMP_MENU, 99, nullptr},
        {2, GAME_MODE_EVENT, 99, nullptr},
        {3, GAME_MODE_BATTLE, 99, "fld_clear_party_battle_turns"},
        {4, GAME_MODE_CAMERA_LOOK, 99, nullptr},
        {5, GAME_MODE_LOAD_AREA, 99, nullptr},
        {6, GAME_MODE_SERVICES, 6, nullptr},
        {7, GAME_MODE_BATE, 0, nullptr},
        {8, GAME_MODE_SHISU, 0, nullptr},
        {9, GAME_MODE_ACTOR_VIEW, 99, "fld_start_marker_actor"},
        {10, GAME_MODE_FIELD, 99, nullptr},
    };
    for (const Case& c : cases) {
        SetUp();
        g_game_mode = GAME_MODE_FIELD;
        // The odd starting values 5, 99, 4, 7 and 1 are there to show what a request leaves alone:
        // a field that still holds its number afterwards was not written.
        g_game_submode = 5;
        g_mode_request = c.request;
        g_subscreen_mode = 99;
        g_subscreen_state = 4;
        g_battle_count = 7;
        g_battle_phase = g_battle_subphase = g_battle_step = 1;
        plat_create_thread(GAME_THREAD_SLOT, field_thread);
        g_mode_request = c.request;  // the new thread's user words start cleared
        for (int n = 0; n < 200 && g_thread_slots[GAME_THREAD_SLOT].state != THREAD_FREE; ++n)
            gameloop_pass();
        const int r = c.request;
        EXPECT_EQ(g_game_mode, c.mode) << r;
        EXPECT_EQ(g_subscreen_mode, c.subscreen_mode) << r;
        // The request stands until the new mode returns to the field.
        EXPECT_EQ(g_request_left, c.request) << r;
        if (c.extra) {
            EXPECT_EQ(gameloop_count(c.extra), 1) << r;
        }
        const bool submode_cleared = r == 1 || r == 3 || r == 6 || r == 7 || r == 8;
        EXPECT_EQ(g_game_submode, submode_cleared ? 0 : 5) << r;
        EXPECT_EQ(g_battle_count, r == 3 ? 8u : 7u) << r;
        // The OR is 0 just when all three battle counters are 0, so one check covers them for
        // request 3. For the other requests it shows that they were not all cleared.
        EXPECT_EQ(g_battle_phase | g_battle_subphase | g_battle_step, r == 3 ? 0 : 1) << r;
        if (r == 6) {
            EXPECT_EQ(g_service_object, -1);
        }
        if (r == 6 || r == 7 || r == 8) {
            EXPECT_EQ(g_subscreen_state, 0) << r;
        }
    }
}

// The music fades when something is playing and the new area's track differs: 5 to 6 fades, 5 to 5
// plays on, and none to 6 has nothing to fade. The last row adds a leave transition to the first
// one.
TEST_F(GameLoopTest, AnAreaChangeFadesTheMusicThatDoesNotGoOn) {
    struct Case {
        uint8_t current, area_music, leave;
        int faded;  // volume fade and fade-out calls expected
    } cases[] = {
        {5, 6, 255, 1},
        {5, 5, 255, 0},
        {MUSIC_NONE, 6, 255, 0},
        {5, 6, 0, 1},
    };
    for (const Case& c : cases) {
        SetUp();
        g_current_music = c.current;
        g_area_music = c.area_music;
        g_area_leave_transition = c.leave;
        g_demo_label = 1;
        plat_create_thread(GAME_THREAD_SLOT, field_thread);
        g_mode_request = REQUEST_AREA_CHANGE;
        for (int n = 0; n < 200 && g_thread_slots[GAME_THREAD_SLOT].state != THREAD_FREE; ++n)
            gameloop_pass();
        EXPECT_EQ(g_game_mode, GAME_MODE_LOAD_AREA);
        EXPECT_EQ(g_field_flags & 0x40, 0x40);
        // The last fade asked of the sound driver: the fade-out that stops it.
        EXPECT_EQ(g_music_fade_steps, c.faded ? 10u : 0u);
        EXPECT_EQ(g_music_fade_stop, c.faded ? 1u : 0u);
        EXPECT_EQ(g_demo_label, 0);
        // The leave transition is waited for with field frames: one from the field's own pass.
        EXPECT_EQ(gameloop_count("fld_run_view_actor") > 1, c.leave != 255);
    }
}

void event_thread() {
    sys_mode_event();
    g_request_left = g_mode_request;
    plat_thread_exit();
}

TEST_F(GameLoopTest, AFinishedMessageReturnsToTheFieldWithAnInputDelay) {
    for (bool finished : {false, true}) {
        SetUp();
        g_game_mode = GAME_MODE_EVENT;
        g_message_flags = finished ? MSG_FINISHED : 0;
        plat_create_thread(GAME_THREAD_SLOT, event_thread);
        g_mode_request = REQUEST_MESSAGE;
        // One pass has to carry the mode to its end, because event_thread copies the request after
        // the mode returns. SetUp does not reset g_request_left, so a mode that slept would leave
        // an older value to be compared.
        gameloop_pass();
        EXPECT_EQ(g_game_mode, finished ? GAME_MODE_FIELD : GAME_MODE_EVENT);
        EXPECT_EQ(g_request_left, finished ? REQUEST_NONE : REQUEST_MESSAGE);
        EXPECT_EQ(g_input_delay, finished ? 16 : 0);
        // The event frame runs in this frame either way.
        EXPECT_EQ(gameloop_count("evt_run_module"), 1);
        EXPECT_EQ(gameloop_count("fld_draw_field_objects"), 1);
    }
}

// A second has 30 frames, so frame 29 carries: 1:59:59 frame 29 becomes 2:00:00 frame 0. At
// 99:59:59 the clock stands still with its frame count as it is, be it 0 or 12.
TEST_F(GameLoopTest, ThePlayClockStopsAt99_59_59AndTheCountdownsRunOn) {
    struct Case {
        Clock before, after;
    } clock_cases[] = {
        {{0, 0, 0, 0}, {0, 0, 0, 1}},
        {{0, 0, 59, 29}, {0, 1, 0, 0}},
        {{1, 59, 59, 29}, {2, 0, 0, 0}},
        {{98, 59, 59, 29}, {99, 0, 0, 0}},
        {{99, 59, 58, 29}, {99, 59, 59, 0}},
        {{99, 59, 59, 0}, {99, 59, 59, 0}},
        {{99, 59, 59, 12}, {99, 59, 59, 12}},
    };
    for (const Case& c : clock_cases) {
        set(g_play_time, c.before);
        sys_advance_play_clock();
        EXPECT_EQ(clock(g_play_time), c.after) << int(c.before[0]) << ":" << int(c.before[1]);
    }
    // Countdowns borrow the other way, 0:01:00 frame 0 becoming 0:00:59 frame 29, and stay at zero
    // once there. The play clock is held at its limit meanwhile, to show that its stop does not
    // stop them.
    Case countdown_cases[] = {
        {{0, 0, 0, 0}, {0, 0, 0, 0}},
        {{0, 0, 0, 1}, {0, 0, 0, 0}},
        {{0, 0, 1, 0}, {0, 0, 0, 29}},
        {{0, 1, 0, 0}, {0, 0, 59, 29}},
        {{2, 0, 0, 0}, {1, 59, 59, 29}},
    };
    set(g_play_time, {99, 59, 59, 0});
    for (const Case& c : countdown_cases) {
        set(g_countdown_a, c.before);
        set(g_countdown_b, c.before);
        sys_advance_play_clock();
        EXPECT_EQ(clock(g_countdown_a), c.after) << int(c.before[1]) << ":" << int(c.before[2]);
        EXPECT_EQ(clock(g_countdown_b), c.after);
    }
    EXPECT_EQ(clock(g_play_time), (Clock{99, 59, 59, 0}));
}

// While the marker request stands, ten passes leave both clocks as they were although the marker
// mode runs in all ten. Clearing the request is enough to start them again, with the game mode
// unchanged.
TEST_F(GameLoopTest, NothingMovesWhileTheMarkerRequestStands) {
    plat_create_thread(GAME_THREAD_SLOT, sys_game_loop);
    gameloop_pass();  // the loop starts in this pass and clears the request
    set(g_play_time, {1, 2, 3, 4});
    set(g_countdown_a, {0, 0, 5, 0});
    g_game_mode = GAME_MODE_ACTOR_VIEW;
    g_mode_request = REQUEST_MARKER;
    g_gameloop_marker_frames = 100;  // the marker stays up
    passes(10);
    EXPECT_EQ(clock(g_play_time), (Clock{1, 2, 3, 4}));
    EXPECT_EQ(clock(g_countdown_a), (Clock{0, 0, 5, 0}));
    EXPECT_EQ(gameloop_count("fld_update_marker_mode"), 10);

    g_mode_request = REQUEST_NONE;
    passes(1);
    EXPECT_EQ(clock(g_play_time), (Clock{1, 2, 3, 5}));
    EXPECT_EQ(clock(g_countdown_a), (Clock{0, 0, 4, 29}));
}

}  // namespace
