/*
 * Runs the game modes through the dispatch table from an endless thread in slot 0 and checks the
 * sub-states they pass through and what they leave behind. Most tests go through run(), which
 * starts a mode at sub-state 0, steps it and returns a trace; its hook acts before each pass as
 * the pad, or as a screen that moves the sub-state on. The request and the other globals are set
 * after SetUp, which clears them. Where a test loops over cases it calls SetUp again and resets
 * the threads at the end, as the thread would otherwise keep running.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <functional>
#include <string>
#include <vector>

#include "battle/battle.h"
#include "battle/rules/battle_tables.h"
#include "core/data/area_state.h"
#include "core/party/characters.h"
#include "core/data/flags.h"
#include "core/party/item_use.h"
#include "core/flow/game_loop.h"
#include "core/data/game_state.h"
#include "core/flow/settings_screen.h"
#include "core/media/sound_driver.h"
#include "core/flow/transitions.h"
#include "extras/community/community.h"
#include "extras/extras.h"
#include "field/objects/draw_pass.h"
#include "field/field.h"
#include "field/actors/field_actor.h"
#include "field/party/party.h"
#include "field/party/party_actor.h"
#include "field/actors/view.h"
#include "menus/subscreen_state.h"
#include "platform/dispatch.h"
#include "platform/files.h"
#include "platform/input.h"
#include "support/doubles/gameloop_doubles.h"
#include "support/doubles/save_doubles.h"
#include "support/builders/silent_mpeg.h"
#include "support/files/temp_dir.h"

namespace {

using Lines = std::vector<std::string>;
using Trace = std::vector<int>;

// Slot 0 as the game loop runs it, from whatever mode the test set.
void modes_thread() {
    // The mode is looked up again on each turn, so a mode change made by a handler takes effect in
    // the next one. The sleep ends the thread's share of the pass; without it control would not
    // come back to gameloop_pass.
    for (;;) {
        dispatch(g_game_mode_table, g_game_mode);
        plat_thread_sleep(1);
    }
}

// Lies outside the direction bits 0x1000 to 0x8000 that the camera tests use, so the look button
// and a direction can be held together. SetUp puts it in the button map.
constexpr uint16_t k_camera_button = 0x0100;

// Matches the whole logged line, arguments included, so the same function called with other
// arguments is not counted.
int save_count(const std::string& line) {
    return static_cast<int>(std::count(g_save_double_calls.begin(), g_save_double_calls.end(), line));
}

class GameModesTest : public ::testing::Test {
protected:
    TempDir dir;

    void SetUp() override {
        gameloop_reset_world();
        g_save_double_calls.clear();
        sys_reset_sound_driver();
        plat_close_all_files();
        dir.enter();
        // These are the tracks the battle test plays: 40 in the field and 151, 153 or 160 in
        // battle. They are written as a few silent frames into the temporary directory, so that
        // starting one finds a file.
        for (const char* music : {"BGM/040.DAT", "BGM/151.DAT", "BGM/153.DAT", "BGM/160.DAT"}) {
            const std::vector<uint8_t> m = silent_frames(4);
            dir.write(music, std::string(m.begin(), m.end()));
        }
        std::memset(&g_game_state, 0, sizeof g_game_state);
        std::memset(&g_subscreen, 0, sizeof g_subscreen);
        std::memset(g_party_actors, 0, sizeof g_party_actors);
        std::memset(g_field_actors, 0, sizeof g_field_actors);
        g_current_music = MUSIC_NONE;
        g_area_music = MUSIC_NONE;
        g_area_number = 20;
        g_area_flags = 0;
        g_warp_request = 0;
        g_warp_area = 0;
        g_player_flags = 0;
        g_button_map[BUTTON_CAMERA_LOOK] = k_camera_button;
        // Tilt -682 and yaw 512 are the rest position of the camera look. The camera tests expect
        // the view to be back at these two values when the look ends.
        g_view_tilt = -682;
        g_view_yaw = 512;
        g_view_target_x = g_view_target_z = 0;
        g_view_height = 0;
        g_battle_placement = 0;
        g_battle_height = 0;
        g_battle_over = 0;
        g_battle_formation = 0;
    }
    void TearDown() override {
        plat_reset_threads();
        sys_reset_sound_driver();
        plat_close_all_files();
    }

    // Enters `mode` at sub-state 0 and runs passes until `done` (or the limit), answering the
    // sub-states seen at the end of each pass, repeats folded; `each` runs before every pass.
    Trace run(uint16_t mode, const std::function<bool()>& done,
              const std::function<void()>& each = [] {}, int limit = 400) {
        g_game_mode = mode;
        g_game_submode = 0;
        plat_create_thread(GAME_THREAD_SLOT, modes_thread);
        Trace t;
        // Running out of passes is not reported: the trace so far is returned as usual. A test
        // therefore has to check the trace or the final mode to notice a mode that never ended.
        for (int i = 0; i < limit && !done(); ++i) {
            each();
            gameloop_pass();
            // After the mode has changed, the new mode is recorded as a negative number, which
            // cannot be mistaken for a sub-state of the old one.
            const int sub = g_game_mode == mode ? g_game_submode : -g_game_mode;
            // A sub-state that is entered and left within one pass does not show up, as it is read
            // just once at the end of the pass. That is why some traces below begin at 1 although
            // the mode starts at 0.
            if (t.empty() || t.back() != sub) t.push_back(sub);
        }
        return t;
    }
    static bool in_mode(uint16_t mode) { return g_game_mode == mode; }
    // The screen's own part: it moves the sub-state on after `frames` passes in `sub`.
    static std::function<void()> screen_closes(int sub, int next, int frames = 3) {
        // The count sits behind a shared pointer because the lambda's own copies are const and
        // std::function may copy it. With the default of 3, three calls in `sub` do nothing and
        // the fourth moves the sub-state on, before that pass runs.
        auto seen = std::make_shared<int>(0);
        return [=] {
            if (g_game_submode == sub && ++*seen > frames) g_game_submode = static_cast<uint16_t>(next);
        };
    }
};

// Field mode as -2, the load mode as -1 in the traces.
constexpr int k_field = -GAME_MODE_FIELD;
constexpr int k_load = -GAME_MODE_LOAD_AREA;

TEST_F(GameModesTest, TheCampMenuLoadsRunsAndLeavesAndReadsThePartyChangedByte) {
    g_party_members[0] = 1;
    g_party_members[1] = 4;
    g_party_members[2] = 255;
    g_party_file = 5;
    g_area_flags = AREA_COMMUNITY;
    // Emptied first, so that a first line other than 0 at the end shows that the lines were really
    // drawn during the menu.
    std::memset(g_commu_chatter_lines, 0, sizeof g_commu_chatter_lines);
    g_subscreen.party_changed = 1;
    g_mode_request = REQUEST_CAMP_MENU;
    const Trace t = run(GAME_MODE_CAMP_MENU, [] { return in_mode(GAME_MODE_FIELD); },
                        screen_closes(1, 2));
    EXPECT_EQ(t, (Trace{0, 1, 2, k_field}));
    EXPECT_EQ(gameloop_count("fld_load_party_model_set(1,4,255,0)"), 1);
    EXPECT_EQ(g_subscreen.party_changed, 0);
    EXPECT_EQ(g_party_file, 0x85);  // the party's sound banks came back
    EXPECT_NE(g_commu_chatter_lines[0], 0);  // the talk-house lines were drawn anew
    EXPECT_EQ(g_mode_request, REQUEST_NONE);
    EXPECT_EQ(g_game_submode, 0);
}

// An escape stores the present place and goes to the prepared area 90 when it starts on a world
// map or in area 189 and no point is stored yet. Otherwise it goes back to the stored area 33. An
// item's warp goes to g_warp_area and stores nothing.
TEST_F(GameModesTest, TheCampMenusWarps) {
    struct Case {
        const char* what;
        uint8_t warp_request, warp_area, area_flags, stored;
        uint16_t area;
        uint16_t to;        // requested area, 0 none
        int32_t to_x;
        uint8_t to_entry;
        uint8_t stored_after;
    } cases[] = {
        {"escape on a world map stores the point", 1, 0, AREA_WORLD_MAP, 0, 20, 90, 0x50000, 2, 1},
        {"escape in area 189 too", 1, 0, 0, 0, 189, 90, 0x50000, 2, 1},
        {"escape in a town goes back anyway", 1, 0, 0, 0, 20, 33, 0x120000, 4, 0},
        {"escape with a point stored goes back", 1, 0, AREA_WORLD_MAP, 1, 20, 33, 0x120000, 4, 0},
        {"an item's warp", 0, 61, 0, 0, 20, 61, 67 << 16, 4, 0},
        {"no warp", 0, 0, 0, 0, 20, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        g_warp_request = c.warp_request;
        g_warp_area = c.warp_area;
        g_area_flags = c.area_flags;
        g_area_number = c.area;
        g_return_point = {0x120000, 0x340000, 33, c.stored, 0};
        sys_set_flag(g_global_flags, 119);
        g_party_actors[0].head.x = 0x70000;
        g_party_actors[0].head.facing = 6;
        // What the escape action prepared.
        g_next_area = 90;
        g_next_area_x = 0x50000;
        g_next_area_z = 0x60000;
        g_area_entry_index = 2;
        g_mode_request = REQUEST_CAMP_MENU;
        g_game_mode = GAME_MODE_CAMP_MENU;
        // Starts directly at the leaving sub-state, where the warps are decided. run() is of no
        // use here because it would set the sub-state back to 0.
        g_game_submode = 2;
        plat_create_thread(GAME_THREAD_SLOT, modes_thread);
        for (int i = 0; i < 200 && !in_mode(GAME_MODE_FIELD); ++i) gameloop_pass();
        ASSERT_EQ(g_game_mode, GAME_MODE_FIELD);
        EXPECT_EQ(g_mode_request, c.to ? REQUEST_AREA_CHANGE : REQUEST_NONE);
        if (c.to) {
            EXPECT_EQ(g_next_area, c.to);
            EXPECT_EQ(g_next_area_x, c.to_x);
            EXPECT_EQ(g_area_entry_index, c.to_entry);
        }
        EXPECT_EQ(g_return_point.stored, c.stored_after);
        if (c.stored_after) {
            EXPECT_EQ(g_return_point.area, c.area);
            EXPECT_EQ(g_return_point.x, 0x70000);
            // The leader faces 6, and the stored facing may be that or one step to either side, so
            // the test accepts 5 to 7 instead of one value.
            EXPECT_GE(g_return_point.facing, 5);
            EXPECT_LE(g_return_point.facing, 7);
        }
        // Global flag 119, set above, is cleared by the trip back to the return point and by
        // nothing else in this table; storing a point or using an item's warp leaves it set.
        const bool went_back = c.warp_request && c.to == 33;
        EXPECT_EQ(sys_test_flag(g_global_flags, 119), went_back ? 0 : 1);
        EXPECT_EQ(g_warp_area, 0);
        EXPECT_EQ(g_warp_request, 0);
        plat_reset_threads();
    }
}

// Holds the look button with a direction for 40 passes, long enough to reach the limit, then lets
// go. Yaw stops 352 away from rest on both sides, at 864 and 160. The starting direction of 7
// shows whether g_camera_return_dir was written: pressing down leaves it alone.
TEST_F(GameModesTest, TheCameraLookKeepsItsLimitsAndTurnsBack) {
    struct Case {
        uint16_t pad;
        int16_t tilt, yaw;
        uint8_t dir;
    } cases[] = {
        {0x1000 | 0x2000, -440, 864, 0},  // up and right
        {0x8000, -682, 160, 1},           // left
        {0x4000, -682, 512, 7},           // down: nothing to do, the direction is kept
    };
    for (const Case& c : cases) {
        SetUp();
        g_camera_return_dir = 7;
        g_mode_request = REQUEST_CAMERA_LOOK;
        int held = 40;
        bool seen_limits = false;
        run(GAME_MODE_CAMERA_LOOK, [] { return in_mode(GAME_MODE_FIELD); }, [&] {
            // True in the 41st call, before the button is released, so the view checked is the one
            // the 40th held pass left behind. seen_limits is tested after the run because a look
            // that ended early would skip these checks without a failure.
            if (held == 0 && !seen_limits) {
                EXPECT_EQ(g_view_tilt, c.tilt) << c.pad;
                EXPECT_EQ(g_view_yaw, c.yaw) << c.pad;
                seen_limits = true;
            }
            g_pad1.now = held-- > 0 ? k_camera_button | c.pad : 0;
        });
        EXPECT_TRUE(seen_limits);
        EXPECT_EQ(g_camera_return_dir, c.dir) << c.pad;
        EXPECT_EQ(g_game_mode, GAME_MODE_FIELD);
        EXPECT_EQ(g_view_tilt, -682);
        EXPECT_EQ(g_view_yaw, 512);
        EXPECT_EQ(g_mode_request, REQUEST_NONE);
        plat_reset_threads();
    }
}

// A view tilted below the look's rest (an area's own lower view) is set to the rest at once, so
// the look still ends.
TEST_F(GameModesTest, TheCameraLookEndsFromAViewTiltedBelowItsRest) {
    g_view_tilt = -832;
    g_mode_request = REQUEST_CAMERA_LOOK;
    // The button is never pressed, so the look should turn back straight away. If it could not
    // reach its rest, the passes would run out and the mode check below would fail.
    run(GAME_MODE_CAMERA_LOOK, [] { return in_mode(GAME_MODE_FIELD); }, [] { g_pad1.now = 0; });
    EXPECT_EQ(g_game_mode, GAME_MODE_FIELD);
    EXPECT_EQ(g_view_tilt, -682);
    EXPECT_EQ(g_mode_request, REQUEST_NONE);
    plat_reset_threads();
}

TEST_F(GameModesTest, TheMarkerModeRunsTheCameraLookInItsOwnSubStates) {
    g_mode_request = REQUEST_MARKER;
    // More than the 400 passes run() allows, so the marker cannot end by itself before the hook
    // lowers the number to 1 in frame 30.
    g_gameloop_marker_frames = 1000;
    int frames = 0;
    const Trace t = run(GAME_MODE_ACTOR_VIEW, [] { return in_mode(GAME_MODE_FIELD); }, [&] {
        ++frames;
        if (frames == 3) g_game_submode = 1;  // the marker's own code moves to the look
        // The button and right are held through frame 9, so the look that begins in frame 3 has
        // seven passes to turn the view. From frame 10 it turns back through sub-state 2 and hands
        // over to the marker at 0 again.
        g_pad1.now = frames < 10 ? k_camera_button | 0x2000 : 0;
        if (frames == 30) g_gameloop_marker_frames = 1;
    });
    EXPECT_EQ(t, (Trace{0, 1, 2, 0, k_field}));
    EXPECT_EQ(g_view_yaw, 512);
}

TEST_F(GameModesTest, ServicesOpenAndCloseAndAKind9ActorEndsAtOnce) {
    g_area_flags = AREA_COMMUNITY;
    std::memset(g_commu_chatter_lines, 0, sizeof g_commu_chatter_lines);
    g_service_object = 3;
    g_mode_request = REQUEST_PARTY_CHANGE;
    Trace t = run(GAME_MODE_SERVICES, [] { return in_mode(GAME_MODE_FIELD); }, screen_closes(1, 2));
    // Sub-state 0 is missing because opening the service already reaches 1 within the first pass.
    EXPECT_EQ(t, (Trace{1, k_field}));  // the leave takes one pass
    EXPECT_NE(g_commu_chatter_lines[0], 0);  // the talk-house lines were drawn anew
    EXPECT_EQ(g_mode_request, REQUEST_NONE);
    plat_reset_threads();

    // An actor whose carrier is 9 closes the service in the first pass, so the trace holds nothing
    // but the field. Its facing goes back from 2 to the saved 5 and an animation is chosen again,
    // unless ACTOR_FACING_FIXED is set, in which case it keeps facing 2.
    for (uint8_t behaviour : {uint8_t{0}, uint8_t{ACTOR_FACING_FIXED}}) {
        SetUp();
        FieldActor& a = g_field_actors[4];
        a.head.carrier = 9;
        a.head.behaviour_flags = behaviour;
        a.head.facing = 2;
        a.head.flags = OBJ_ACTIVE;
        a.script.flags = SCRIPT_TALKED_TO;
        a.script.saved_facing = 5;
        g_service_object = 4;
        g_player_flags = 0x0100;
        g_mode_request = REQUEST_PARTY_CHANGE;
        t = run(GAME_MODE_SERVICES, [] { return in_mode(GAME_MODE_FIELD); });
        EXPECT_EQ(t, (Trace{k_field}));
        EXPECT_EQ(g_mode_request, REQUEST_NONE);
        EXPECT_EQ(g_player_flags, 0);
        EXPECT_EQ(a.head.facing, behaviour ? 2 : 5);
        // The talk is over (talked-to clear in the script flags, not the head's), so the
        // field's own steps run next and the service is not opened again.
        EXPECT_EQ(a.head.flags, OBJ_ACTIVE);
        EXPECT_EQ(a.script.flags, behaviour ? 0 : SCRIPT_RECHOOSE_ANIM);
        EXPECT_EQ(gameloop_count("fld_run_view_actor"), 1);  // its one field frame
        gameloop_pass();
        EXPECT_EQ(g_game_mode, GAME_MODE_FIELD);
        plat_reset_threads();
    }
}

TEST_F(GameModesTest, FishingLeavesToTheAreaLeftBeforeIt) {
    g_prev_area = 57;
    g_prev_view_x = 0x90000;
    g_prev_view_z = 0xA0000;
    g_leader_step_count = 40;
    g_fishing_sessions = 2;
    g_field_flags = 0x40;
    g_mode_request = REQUEST_AREA_CHANGE;
    int frames = 0;
    const Trace t = run(GAME_MODE_FISHING, [] { return in_mode(GAME_MODE_LOAD_AREA); }, [&] {
        // Both conditions share one counter. The third call in sub-state 1 switches to 3 and falls
        // into the second condition, making the count 4; two passes later it is 6 and the hook
        // moves on to leaving.
        if (g_game_submode == 1 && ++frames == 3) g_game_submode = 3;  // the trade screen
        if (g_game_submode == 3 && ++frames == 6) {
            // Checked while the trade screen is up: by then the bit and the request that were set
            // before the start must be gone. Both are set again on leaving, for the load of area
            // 57.
            EXPECT_EQ(g_field_flags & 0x40, 0);
            EXPECT_EQ(g_mode_request, REQUEST_NONE);
            g_game_submode = 2;
        }
    });
    EXPECT_EQ(t, (Trace{1, 3, 2, k_load}));
    EXPECT_EQ(g_fishing_sessions, 3u);
    EXPECT_EQ(g_leader_step_count, 0);
    EXPECT_EQ(gameloop_count("mini_spawn_fish"), 1);
    EXPECT_GT(gameloop_count("mini_fishing_trade_frame"), 0);
    EXPECT_GT(gameloop_count("mini_fishing_frame_static"), 0);
    EXPECT_EQ(g_next_area, 57);
    EXPECT_EQ(g_next_area_x, 0x90000);
    EXPECT_EQ(g_next_area_z, 0xA0000);
    EXPECT_EQ(g_area_entry_index, 4);
    EXPECT_EQ(g_mode_request, REQUEST_AREA_CHANGE);
    EXPECT_EQ(g_field_flags & 0x40, 0x40);
    EXPECT_EQ(g_game_submode, 0);
}

// Both games take the same path through sub-states 0, 1 and 2, with the hook closing the game in
// 1. The trace alone could not tell them apart, so the call log is searched for the frame function
// of the right one.
TEST_F(GameModesTest, TheMiniGamesLoadRunAndReturn) {
    for (uint16_t mode : {GAME_MODE_BATE, GAME_MODE_SHISU}) {
        SetUp();
        g_mode_request = mode == GAME_MODE_BATE ? REQUEST_BATE : REQUEST_SHISU;
        const Trace t = run(mode, [] { return in_mode(GAME_MODE_FIELD); }, screen_closes(1, 2));
        EXPECT_EQ(t, (Trace{0, 1, 2, k_field})) << mode;
        EXPECT_GT(gameloop_count(mode == GAME_MODE_BATE ? "mini_run_mode9_game" : "mini_run_shisu_game"), 0);
        EXPECT_EQ(g_mode_request, REQUEST_NONE);
        plat_reset_threads();
    }
}

// Sub-state 0 is over within the first pass, so the trace shows 1 to 7. The mode flags each switch
// one thing off: 0x01 the view shift, 0x02 the height reset, 0x10 the model reload and 0x40 the
// change of music.
TEST_F(GameModesTest, TheBattleRunsItsEightSubStatesAndHonoursTheFormationFlags) {
    struct Case {
        const char* what;
        uint8_t mode_flags;
        uint8_t formation;
        int8_t module;
        uint8_t battle_music;   // current music during the battle
        bool view_shifted, model_reloaded, height_reset;
        uint8_t music_after;
    } cases[] = {
        {"random, early", 0x00, 0, 3, 151, true, true, true, 40},
        {"random, late", 0x00, 0, 8, 153, true, true, true, 40},
        {"fixed formation", 0x00, 6, 3, 160, true, true, true, 40},
        {"no view shift", 0x01, 0, 3, 151, false, true, true, 40},
        {"no height reset", 0x02, 0, 3, 151, true, true, false, 40},
        {"no model reload", 0x10, 0, 3, 151, true, false, true, 40},
        {"keeps the field music", 0x40, 0, 3, 40, true, true, true, 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        sys_play_music(40, 0);
        // If track 40 were not playing at this point, the later checks on keeping it or returning
        // to it would say nothing about the battle, so the test stops here.
        ASSERT_EQ(g_current_music, 40);
        g_area_music = 40;
        g_battle_mode_flags = c.mode_flags;
        g_battle_formation = c.formation;
        // Formation 6 ends in 2, and set 2 on the next line carries track 160, which the fixed
        // formation row expects instead of the 151 of a random battle with the same module. The
        // flags are repeated here so that both sources agree.
        g_battle_formations[6] = {c.mode_flags, 1, 0, 2};
        g_battle_sets[2] = {212, 160};
        g_event_module = c.module;
        g_battle_placement = 1;  // rotation 1: the view moves 4 cells along +z
        g_battle_height = 320;
        g_party_file = 3;
        g_gameloop_battle_frames = 4;
        sys_set_flag(g_teachers_seen, 4);  // the tick counts the battle for teacher 4
        g_mode_request = REQUEST_BATTLE;
        // Stays at -1 if the hook never sees sub-state 5, which matches no track and so fails the
        // check below.
        int music_in_battle = -1;
        const Trace t = run(GAME_MODE_BATTLE, [] { return in_mode(GAME_MODE_FIELD); }, [&] {
            if (g_game_submode == 5) music_in_battle = g_current_music;
        });
        EXPECT_EQ(t, (Trace{1, 2, 3, 4, 5, 6, 7, k_field}));
        EXPECT_EQ(music_in_battle, c.battle_music);
        // The shift outlasts the battle: the view target started at 0 and is still 4 cells
        // further, 0x40000, after the return to the field.
        EXPECT_EQ(g_view_target_z, c.view_shifted ? 4 << 16 : 0);
        EXPECT_EQ(save_count("fld_load_model_set_file(3,1)"), c.model_reloaded ? 1 : 0);
        EXPECT_EQ(gameloop_count("fld_set_view_height(0)"), c.height_reset ? 1 : 0);
        EXPECT_EQ(g_current_music, c.music_after);
        // Flags and formation are used up by the battle. Left standing, they would carry over into
        // the next one, which might be a random battle.
        EXPECT_EQ(g_battle_mode_flags, 0);
        EXPECT_EQ(g_battle_formation, 0);
        EXPECT_EQ(g_mode_request, REQUEST_NONE);
        EXPECT_EQ(gameloop_count("fld_reset_encounter_steps(0)"), 1);
        EXPECT_EQ(g_teacher4_battle_count, 1);  // the battle was counted
        EXPECT_EQ(save_count("fld_build_party_actors(1)"), 1);
        EXPECT_EQ(save_count("fld_build_party_actors(0)"), 1);
        EXPECT_EQ(g_field_sprite_layer, 6);
        EXPECT_EQ(g_battle_depth_axis, 1);
        plat_reset_threads();
    }
}

}  // namespace
