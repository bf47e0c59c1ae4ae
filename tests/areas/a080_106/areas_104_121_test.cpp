// Areas 104 and 121: the timed run (entry hook, routine 40, the countdown of kind 106 and its
// radar), routine 61, the object handlers, area 121's callouts and its sky gradient.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "areas/a080_106/area_104.h"
#include "areas/a108_131/area_121.h"
#include "areas/area_code.h"
#include "areas/areas.h"
#include "core/data/flags.h"
#include "core/data/game_state.h"
#include "core/data/area_state.h"
#include "core/data/mode_state.h"
#include "core/media/palettes.h"
#include "core/media/sound_driver.h"
#include "core/media/upload_queue.h"
#include "core/party/items.h"
#include "effects/effects.h"
#include "effects/set_piece.h"
#include "events/global_events.h"
#include "field/actors/field_actor.h"
#include "field/field.h"
#include "field/map/map.h"
#include "field/map/map_window.h"
#include "field/party/party_actor.h"
#include "field/story_names.h"
#include "platform/frame_loop.h"
#include "support/builders/silent_mpeg.h"
#include "support/files/temp_dir.h"
#include "support/kits/area_cases.h"
#include "support/kits/effects_kit.h"
#include "support/kits/field_kit.h"

namespace {

using C = AreaCase;

// Sets only the two globals an event routine reads to find its place. It calls nothing, so the
// case or the test still has to run the handler.
void run_routine(int8_t routine, int8_t state) {
    g_event_routine = routine;
    g_event_routine_state = state;
}
// Takes each slot from free_slots upward and leaves the ones below untouched, so 0 leaves no room
// at all. The 1 in slot also serves as a mark: a test can check afterwards that no taken object
// was overwritten.
void fill_pool(int free_slots) {
    for (int i = free_slots; i < EFFECT_OBJECT_COUNT; i++) {
        g_effect_objects[i].flags = OBJ_ACTIVE;
        g_effect_objects[i].slot = 1;
    }
}

// Each row sets up globals, runs one entry point and compares the recorded effects with the listed
// strings; the last lambda checks what the strings don't show. An empty list means the call must
// change nothing that is recorded, which is how the waiting states are tested.
TEST(Area104, TheEntryTheRoutinesAndTheHandlers) {
    area_case_check({
        {"entry without key item 10", 104, C::ENTRY, 0, 0, [] { g_area_effect_state = 0; },
         {"routine 40 state 0 param 0", "player flags 0x0040"}, 0, nullptr,
         [] {
             // Without the item the entry raises the effect state from 0 to 1 and sets 0x100 as
             // well. Routine 40 then starts at state 0, the branch that ends in area 121.
             EXPECT_EQ(g_area_effect_state, 1);
             EXPECT_TRUE(g_player_flags & 0x100);
         }},
        {"entry with key item 10", 104, C::ENTRY, 0, 0,
         [] {
             // Cleared first, so that the 0 checked afterwards shows the entry left the state
             // alone. With the item held, routine 40 starts at state 2 and skips the message and
             // transfer of states 0 and 1.
             g_area_effect_state = 0;
             sys_add_key_item(10);
         },
         {"routine 40 state 2 param 0", "player flags 0x0040"}, 0, nullptr,
         [] {
             EXPECT_EQ(g_area_effect_state, 0);
             // Entry 97 is the second of the radar's four colours, so this shows that the entry
             // hook has also loaded the radar's palette.
             EXPECT_EQ(g_clut_image[15][97], 0xDC00);
         }},
        {"told the run", 104, C::CALL, 0, 0, [] { run_routine(40, 0); },
         {"message 1", "routine 40 state 1 param 0", "request 2"}, 0, area_104_event_routine_40},
        {"waits for the field", 104, C::CALL, 0, 0,
         [] {
             // A pending message request must hold state 1 where it is; leaving early would
             // request the area change while the message is still open.
             run_routine(40, 1);
             g_mode_request = REQUEST_MESSAGE;
         },
         {}, 0, area_104_event_routine_40},
        {"sent to area 121", 104, C::CALL, 0, 0,
         [] {
             // The expected position is 25 and 45 cells in 16.16 fixed point (25 x 65536 =
             // 1638400, 45 x 65536 = 2949120), the same place and entry index the countdown uses
             // when time is up. Both bits of 0x140 are dropped on the way out.
             run_routine(40, 1);
             g_player_flags = 0x140;
         },
         {"routine 0 state 0 param 0", "area 121 1638400 2949120 7", "player flags 0x0000"}, 0,
         area_104_event_routine_40},
        {"first run explained", 104, C::CALL, 0, 0, [] { run_routine(40, 2); },
         {"message 2", "flag g.91 set", "routine 40 state 3 param 0", "request 2"}, 0, area_104_event_routine_40},
        {"a later run", 104, C::CALL, 0, 0,
         [] {
             run_routine(40, 2);
             // Flag 91 is what state 2 sets on the first run. With it already set the text is
             // message 3, and no flag change is recorded.
             sys_set_flag(g_global_flags, 91);
         },
         {"message 3", "routine 40 state 3 param 0", "request 2"}, 0, area_104_event_routine_40},
        {"the countdown starts", 104, C::CALL, 0, 0,
         [] {
             run_routine(40, 3);
             // Starts with both bits so the check can tell them apart: state 3 drops 0x100 but
             // must keep 0x40, which stays set until the countdown ends.
             g_player_flags = 0x140;
             g_party_actors[0].head.x = 0x2A8000;
             g_party_actors[0].head.z = 0x0C0000;
         },
         {"routine 0 state 0 param 0", "effect kind 106"}, 0, area_104_event_routine_40,
         [] {
             EXPECT_EQ(g_player_flags, 0x40);
             const EffectObject& o = g_effect_objects[0];
             // step_frames holds the whole seconds and half_mark the frames left of the current
             // one, so the clock starts at 25.00.
             EXPECT_EQ(o.step_frames, 25);
             EXPECT_EQ(o.half_mark, 0);
             // Only the whole cell is compared: the leader stands at x 0x2A8000, which is cell 42
             // and a half, and the shift leaves 42.
             EXPECT_EQ(o.x >> 16, 0x2A);
             EXPECT_EQ(o.z >> 16, 0x0C);
         }},
        {"routine 61 tells", 105, C::CALL, 0, 0, [] { run_routine(61, 0); },
         {"message 1", "routine 61 state 1 param 0", "request 2"}, 0, area_104_event_routine_61},
        {"routine 61 waits", 105, C::CALL, 0, 0,
         [] {
             run_routine(61, 1);
             g_mode_request = REQUEST_MESSAGE;
         },
         {}, 0, area_104_event_routine_61},
        {"routine 61 ends", 105, C::CALL, 0, 0,
         [] {
             run_routine(61, 1);
             // Locked beforehand, so that the routine's last state has a lock to release and the
             // unlock shows up in the record.
             fld_lock_player();
         },
         {"routine 0 state 0 param 0", "unlock"}, 0, area_104_event_routine_61},
        {"handler 36", 104, C::CALL, 0, 0, nullptr, {"routine 44 state 0 param 9", "lock"}, 0,
         [] { area_104_object_handler_36(&g_field_actors[1], g_global_flags); }},
        {"handler 38", 121, C::CALL, 0, 0, nullptr, {"routine 44 state 0 param 14", "lock"}, 0,
         [] { area_121_object_handler_38(&g_field_actors[1], g_global_flags); }},
    });
}

// With every effect slot taken the run's last state still ends the routine and changes the
// music; without a countdown to disarm it, the run is disarmed at once.
TEST(Area104, AFullPoolEndsTheRoutineWithoutACountdown) {
    TempDir dir;
    dir.enter();
    const std::vector<uint8_t> m = silent_frames(4);
    // A short silent track under the name of music 148, the one the routine's last state switches
    // to.
    dir.write("BGM/148.DAT", std::string(m.begin(), m.end()));
    area_case_reset(104);
    // Starting from no music makes the later 148 proof that the state itself changed it.
    g_current_music = MUSIC_NONE;
    run_routine(40, 3);
    g_player_flags = 0x140;
    fill_pool(0);
    g_mode_request = REQUEST_NONE;
    g_event_routines[40]();
    EXPECT_EQ(g_event_routine, 0);
    EXPECT_EQ(g_event_routine_state, 0);
    EXPECT_EQ(g_current_music, 148);
    // In the case with a free slot 0x40 survives for the countdown to clear. Here no object exists
    // that could clear it later, so it has to go together with 0x100.
    EXPECT_EQ(g_player_flags, 0);
    for (const EffectObject& o : g_effect_objects) EXPECT_EQ(o.slot, 1);
    // The current music is a global that outlives the test, so it is put back for the tests that
    // follow.
    g_current_music = MUSIC_NONE;
}

TEST(Area121, TheChoiceAndTheCallouts) {
    area_case_check({
        {"answer 0 goes on at state 2", 121, C::CHOICE, 0, 0, [] { run_routine(55, 1); },
         {"close", "routine 55 state 2 param 0"}},
        {"other answers close", 121, C::CHOICE, 0, 1, [] { run_routine(55, 1); }, {"close"}},
        {"rammed: scene step 4", 121, C::CALLOUT, 1, 0,
         [] {
             // Gives the callout something to undo: a running behaviour, a script index other than
             // 0 and a used scratch value, each of which must end up cleared.
             g_field_actors[0].script.flags |= SCRIPT_BEHAVIOUR;
             g_field_actors[0].script.script_index = 5;
             g_script_scratch[2] = 9;
         },
         {"scratch 2=0", "lock", "scene 4.0", "sound 535", "pc -100"}, 535, nullptr,
         [] {
             EXPECT_EQ(g_field_actors[0].script.flags & SCRIPT_BEHAVIOUR, 0);
             EXPECT_EQ(g_field_actors[0].script.script_index, 0);
         }},
        {"kind 186", 121, C::CALLOUT, 2, 0, nullptr, {"effect kind 186"}},
        {"kind 186 with a full pool", 121, C::CALLOUT, 2, 0, [] { fill_pool(0); }, {}},
    });
}

// The camera pulls back from -1060 to 1500 in 40 frames of 64, then the script goes on.
TEST(Area121, TheZoomCallout) {
    // The zoom callout is called once per frame as a script would call it. While it is busy it
    // moves the program counter back by 2, so the same instruction runs again; when done it leaves
    // the counter alone.
    area_case_reset(121);
    MoveScriptState& script = g_field_actors[0].script;
    g_camera_offset_z = 0;
    std::vector<int16_t> seen;
    int frames = 0;
    do {
        // Reset on each pass, so 98 means "call me again" and 100 means finished. The limit of 100
        // frames keeps a callout that never finishes from hanging the test.
        script.program_counter = 100;
        area_121_callout_zoom();
        seen.push_back(g_camera_offset_z);
        frames++;
    } while (script.program_counter == 98 && frames < 100);
    // One frame sets -1060, 40 frames add 64 each (40 x 64 = 2560, from -1060 to 1500), and one
    // more ends the callout: 42.
    EXPECT_EQ(frames, 42);
    EXPECT_EQ(seen[0], -1060);
    EXPECT_EQ(seen[1], -996);
    EXPECT_EQ(seen[40], 1500);
    EXPECT_EQ(g_camera_offset_z, 1500);
    // The callout's progress is back at 0, so a later zoom on the same actor starts from its first
    // step.
    EXPECT_EQ(g_field_actors[0].head.sub_sub_state, 0);
}

// ---- the countdown ----

class Countdown : public ::testing::Test {
protected:
    EffectObject* o = nullptr;
    void SetUp() override {
        fx_kit_reset();
        g_area_number = 104;
        g_mode_request = REQUEST_NONE;
        g_player_flags = 0x40;
        g_field_draw_flags = FIELD_DRAW_ALL;
        g_party_actors[0].head.mode = 12;
        g_party_actors[0].head.flags = OBJ_ACTIVE;
        o = fx_kit_spawn(106);
        o->mode = 0;
        o->step_frames = 25;
        o->half_mark = 0;
    }
    static std::string text(const EffectObject& e) {
        char t[AREA_COUNTDOWN_TEXT];
        area_104_countdown_text(e, t);
        return t;
    }
    // Counts the trace lines that contain the text; a line with several matches counts once.
    static int count(const std::vector<std::string>& trace, const std::string& what) {
        return static_cast<int>(std::count_if(trace.begin(), trace.end(), [&](const std::string& l) { return l.find(what) != std::string::npos; }));
    }
};

TEST_F(Countdown, RunsOnlyWhileTheFieldIsIdleAndTheLeaderDriven) {
    fx_kit_frame();
    EXPECT_EQ(o->step_frames, 24);
    // The first frame at 25.00 has no frames left to take, so it borrows a second: 24 and 29, with
    // 30 frames to the second.
    EXPECT_EQ(o->half_mark, 29);
    fx_kit_frame();
    EXPECT_EQ(o->half_mark, 28);
    // A message stands the clock; the flicker stops on the digit of the frames left.
    g_mode_request = REQUEST_MESSAGE;
    o->half_mark = 27;
    for (int i = 0; i < 5; i++) fx_kit_frame();
    EXPECT_EQ(o->half_mark, 27);
    EXPECT_EQ(o->step_frames, 24);
    // While the clock stands, the text shows true hundredths: 27 of 30 frames are .90, and 28 of
    // 30 are .93, rounded down.
    EXPECT_EQ(text(*o), "24.90");
    o->half_mark = 28;
    EXPECT_EQ(text(*o), "24.93");
    g_mode_request = REQUEST_NONE;
    // The other condition alone: no request is pending, but a leader in mode 1 instead of 12 still
    // stops the clock.
    g_party_actors[0].head.mode = 1;
    fx_kit_frame();
    EXPECT_EQ(o->half_mark, 28);
    // Idle: the last digit is (frames mod 3) x 3 plus 0, 1 or 2.
    g_party_actors[0].head.mode = 12;
    // 3 of 30 frames are a tenth, so the text begins 24.1; 3 mod 3 is 0, which leaves 0 to 2 for
    // the last digit. The flicker can pick any of these, so the loop checks a range.
    o->half_mark = 3;
    for (int i = 0; i < 20; i++) {
        const std::string t = text(*o);
        ASSERT_EQ(t.substr(0, 4), "24.1");
        EXPECT_TRUE(t[4] >= '0' && t[4] <= '2') << t;
    }
}

TEST_F(Countdown, TimeUpWaitsForAPendingRequestThenSendsThePartyToArea121) {
    o->step_frames = 0;
    o->half_mark = 0;
    g_mode_request = REQUEST_MESSAGE;
    // At 0.00 with a message open the countdown stays alive and armed, because requesting the area
    // change now would overwrite the pending request.
    fx_kit_frame();
    EXPECT_EQ(o->flags, OBJ_ACTIVE);
    EXPECT_EQ(g_player_flags & 0x40, 0x40);
    g_mode_request = REQUEST_NONE;
    const std::vector<std::string> trace = fx_kit_frame_trace();
    EXPECT_EQ(o->flags, 0);
    EXPECT_EQ(g_player_flags & 0x40, 0);
    EXPECT_EQ(g_mode_request, REQUEST_AREA_CHANGE);
    EXPECT_EQ(g_next_area, 121);
    EXPECT_EQ(g_next_area_x, 0x190000);
    EXPECT_EQ(g_next_area_z, 0x2D0000);
    EXPECT_EQ(g_area_entry_index, 7);
    // The frame that frees the object returns before drawing, unlike leaving by an exit, where the
    // radar is drawn once more.
    EXPECT_TRUE(trace.empty());
}

TEST_F(Countdown, LeavingByAnExitFreesItAfterOneLastFrame) {
    g_mode_request = REQUEST_AREA_CHANGE;
    const std::vector<std::string> trace = fx_kit_frame_trace();
    EXPECT_EQ(o->flags, 0);
    EXPECT_EQ(g_player_flags & 0x40, 0);
    // The clock does not run in that last frame, although the radar is still drawn.
    EXPECT_EQ(o->step_frames, 25);
    EXPECT_EQ(count(trace, "clut=0x7BC6"), 1);
}

// The radar: the diamond of the cells, the four dark corners, and the dot of 24 triangles.
TEST_F(Countdown, TheRadarAndTheLeadersDot) {
    g_party_actors[0].head.x = 37 << 16;
    g_party_actors[0].head.z = 45 << 16;
    g_frame_counter = 0;
    const std::vector<std::string> trace = fx_kit_frame_trace();
    ASSERT_EQ(count(trace, "clut=0x7BC6"), 1);
    const std::string diamond = *std::find_if(trace.begin(), trace.end(), [](const std::string& l) { return l.find("clut=0x7BC6") != std::string::npos; });
    EXPECT_NE(diamond.find("(255,134"), std::string::npos) << diamond;
    EXPECT_NE(diamond.find("(255,224"), std::string::npos) << diamond;
    EXPECT_EQ(count(trace, "rgb=0,0,184"), 4);
    // Frame 0: radius 8 around (250, 175), colour 255 - 240.
    EXPECT_EQ(count(trace, "rgb=15,0,0"), 24);
    // The palette entry of class 3 follows the frame counter: 0x0008 at frame 0 and 0x109F at
    // frame 8. The countdown rewrites it while it runs, replacing the colour loaded with the
    // radar.
    EXPECT_EQ(g_clut_image[15][99], 0x0008);
    g_frame_counter = 8 + 6;  // radius 8 - 7
    const std::vector<std::string> later = fx_kit_frame_trace();
    // The red fits 255 - 30 x radius at both ends: 225 for radius 1 here, 15 for radius 8 above.
    EXPECT_EQ(count(later, "rgb=225,0,0"), 24);
    g_frame_counter = 8;
    fx_kit_frame();
    EXPECT_EQ(g_clut_image[15][99], 0x109F);
}

// Texel (x - 13, z - 13) is the class of cell (x, z); 4 bits, the even texel in the low nibble.
TEST(Area104Radar, TheImageFromTheMapsCells) {
    // Just large enough for the radar's last cell: 13 to 76 across and 13 to 80 down are 64 x 68
    // cells, so (76, 80) is also the map's last cell.
    FieldMapBuilder map(77, 81);
    const struct {
        int x, z;
        uint8_t code, klass;
    } cells[] = {
        {13, 13, 175, 0}, {14, 13, 64, 1}, {15, 13, 16, 2}, {16, 13, 80, 2}, {17, 13, 192, 0},
        {18, 13, 33, 3},  {76, 13, 64, 1}, {13, 80, 16, 2}, {76, 80, 255, 3}, {40, 50, 0, 0},
    };
    for (const auto& c : cells) map.attribute(c.x, c.z, c.code);
    ASSERT_TRUE(kit_open_map(map));
    g_vram_upload_count = 0;
    area_104_build_radar();
    auto texel = [](int x, int z) {
        // A row is 40 bytes, room for 80 texels of which the cells use 64. Cell (76, 80) is row
        // 67, texel 63: byte 67 x 40 + 31 = 2711, high nibble.
        const uint8_t b = g_radar_image.texels[(z - 13) * 40 + (x - 13) / 2];
        return (x - 13) & 1 ? b >> 4 : b & 15;
    };
    for (const auto& c : cells) EXPECT_EQ(texel(c.x, c.z), c.klass) << c.x << "," << c.z;
    // The width counts 16-bit units: 20 of them are the 40 bytes of a row.
    EXPECT_EQ(g_radar_image.head.width, 20);
    EXPECT_EQ(g_radar_image.head.height, 68);
    ASSERT_EQ(g_vram_upload_count, 1);
    EXPECT_EQ(g_vram_upload_x[0], 896);
    EXPECT_EQ(g_vram_upload_y[0], 256);
    const uint16_t colours[] = {0xFE10, 0xDC00, 0x8908, 0x085F};
    // The four colours sit at entries 96 to 99 in class order, so a texel's class picks its colour
    // directly.
    for (int i = 0; i < 4; i++) EXPECT_EQ(g_clut_image[15][96 + i], colours[i]);

    // A 16 x 16 map: everything past its end counts as class 3.
    FieldMapBuilder small(16, 16);
    small.attribute(15, 15, 64).attribute(14, 15, 0);
    ASSERT_TRUE(kit_open_map(small));
    area_104_build_radar();
    // Cell (15, 15) is the last one inside and keeps its own class; one step further in x or z is
    // already outside.
    EXPECT_EQ(texel(15, 15), 1);
    EXPECT_EQ(texel(14, 15), 0);
    EXPECT_EQ(texel(16, 15), 3);
    EXPECT_EQ(texel(15, 16), 3);
    EXPECT_EQ(texel(76, 80), 3);
}

// Set-piece sub-kind 70: a gradient from the top of the screen, 120 or 200 lines by the area's
// effect state, behind everything.
TEST(Area121, TheSkyGradient) {
    for (const auto& [state, lines] : std::vector<std::pair<int, int>>{{0, 0}, {1, 120}, {2, 200}, {3, 0}}) {
        // Each round starts from an empty pool, otherwise the gradient of the round before would
        // add to the trace.
        fx_kit_reset();
        g_area_number = 121;
        g_field_draw_flags = FIELD_DRAW_ALL;
        EffectObject* o = fx_kit_spawn(24);
        o->mode = 70;
        g_area_effect_state = static_cast<uint8_t>(state);
        const std::vector<std::string> trace = fx_kit_frame_trace();
        if (!lines) {
            EXPECT_TRUE(trace.empty()) << state;
            continue;
        }
        ASSERT_EQ(trace.size(), 2u) << state;
        // rfind with position 0 asks whether the line starts with the text, so the first entry
        // must name layer 7.
        EXPECT_EQ(trace[0].rfind("L7 ", 0), 0u) << trace[0];
        EXPECT_NE(trace[1].find("rgb=72,56,255"), std::string::npos) << trace[1];
        EXPECT_NE(trace[1].find("," + std::to_string(lines)), std::string::npos) << trace[1];
    }
    // Without the rows drawn, nothing.
    g_area_effect_state = 1;
    g_field_draw_flags = 0x0F;
    EXPECT_TRUE(fx_kit_frame_trace().empty());
}

}  // namespace
