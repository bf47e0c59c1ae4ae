// Areas 75 to 79: the choices, callouts, triggers and handlers as a table of cases; the contest
// machine frame by frame (fouls, idle frames, the lead, the win at a step's end, the
// demonstration, the panels); routine 30 on the story harness; area 77's hop.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "areas/a046_079/area_075_079.h"
#include "areas/area_code.h"
#include "areas/areas.h"
#include "core/data/flags.h"
#include "core/data/game_state.h"
#include "core/data/area_state.h"
#include "core/data/mode_state.h"
#include "core/party/items.h"
#include "core/ui/message_window.h"
#include "core/ui/text.h"
#include "effects/effects.h"
#include "events/global_events.h"
#include "field/actors/field_actor.h"
#include "field/actors/view.h"
#include "field/field.h"
#include "field/map/map.h"
#include "field/map/map_window.h"
#include "field/party/party_actor.h"
#include "field/story_names.h"
#include "platform/frame_loop.h"
#include "platform/packets.h"
#include "platform/random.h"
#include "support/kits/area_cases.h"
#include "support/kits/area_kit.h"
#include "support/kits/pad_kit.h"
#include "support/kits/packet_trace.h"
#include "support/kits/story_harness.h"

namespace {

using C = AreaCase;

// The facing is what area 77's button check is tried against below: 7 is taken at 51,29 and 3 is
// refused at the same place, with nothing else changed between the two rows.
void facing(uint8_t f) { g_party_actors[0].head.facing = f; }

TEST(Areas75To79, TheChoicesCalloutsTriggersAndHandlers) {
    // A row holds its name, area, kind, index and answer, then a setup, the records expected, a
    // sound number, the call and a last check. Trigger positions are 16.16 fixed point: 0x1B0000
    // is 27.0 and 56 << 16 is 56.0, so 0x1B0001 is the smallest step past the x limit. Rows for a
    // refusal start from conditions that another row shows being accepted, or nearly so, so that
    // the one changed value decides the result.
    area_case_check({
        {"contest accepted", 75, C::CHOICE, 0, 0, [] { g_event_routine = 30; g_event_routine_state = 14; },
         {"message 25", "scratch 0=21", "routine 30 state 20 param 0"}},
        {"contest refused", 75, C::CHOICE, 0, 1, [] { g_event_routine = 30; g_event_routine_state = 14; },
         {"message 26"}},
        {"shown again", 75, C::CHOICE, 1, 0, [] { g_event_routine = 30; g_event_routine_state = 14; },
         {"close", "scratch 0=20", "routine 30 state 15 param 0", "timer 30"}},
        {"not again", 75, C::CHOICE, 1, 1, nullptr, {"message 24"}},
        {"the trigger", 75, C::CALL, 0, 0, nullptr, {"scratch 3=10", "lock"}, 0,
         [] { EXPECT_EQ(area_075_step_trigger(0x1B0000, 56 << 16), 1); }},
        {"past x", 75, C::CALL, 0, 0, nullptr, {}, 0, [] { EXPECT_EQ(area_075_step_trigger(0x1B0001, 57 << 16), 0); }},
        {"past z", 75, C::CALL, 0, 0, nullptr, {}, 0, [] { EXPECT_EQ(area_075_step_trigger(0x100000, 60 << 16), 0); }},
        {"off with module 10's flag 2", 75, C::CALL, 0, 0, [] { sys_set_flag(g_module_flag_blocks[10], 2); }, {}, 0,
         [] { EXPECT_EQ(area_075_step_trigger(0x100000, 58 << 16), 0); }},
        {"routine 30 begins", 75, C::CALLOUT, 1, 0, nullptr, {"routine 30 state 0 param 0", "lock"}},
        {"the signal actor", 75, C::CALLOUT, 2, 0, [] { g_current_field_actor = &g_field_actors[6]; }, {}, 0, nullptr,
         [] { EXPECT_EQ(g_contest_state.signal_actor, 6); }},
        {"the rival", 75, C::CALLOUT, 3, 0, [] { g_current_field_actor = &g_field_actors[7]; }, {}, 0, nullptr,
         [] { EXPECT_EQ(g_contest_state.rival_actor, 7); }},
        {"the view follows until the change", 75, C::CALLOUT, 12, 0, [] { g_view_target_z = 0x123456; }, {"pc -2"}, 519,
         nullptr, [] { EXPECT_EQ(g_field_actors[0].head.z, 0x123456); }},
        {"the change", 75, C::CALLOUT, 12, 0, [] { g_mode_request = REQUEST_AREA_CHANGE; }, {"sound 519"}, 519},
        {"record entry 12", 75, C::CALL, 0, 0, nullptr, {"routine 44 state 0 param 12", "lock"}, 0,
         [] { g_object_handlers[41](&g_field_actors[0], g_global_flags); }},
        {"the travel ends", 76, C::CALL, 0, 0,
         [] {
             // Area 76's trigger returns 0 even when it acts, so the return value cannot tell this
             // row from the next; the routine going back to 0 is the evidence. Routine 6 in the
             // next row leaves everything alone.
             fld_lock_player();
             g_event_routine = 5;
             g_event_routine_state = 3;
         },
         {"routine 0 state 0 param 0"}, 0, [] { EXPECT_EQ(area_076_step_trigger(0, 0), 0); }},
        {"another routine", 76, C::CALL, 0, 0, [] { g_event_routine = 6; }, {}, 0,
         [] { EXPECT_EQ(area_076_step_trigger(0, 0), 0); }},
        {"button at 51,29", 77, C::CALL, 0, 0, [] { facing(7); }, {"flag g.5 set", "flag g.28 set", "effect kind 4", "sound 513"},
         513, [] { EXPECT_EQ(area_077_action_hook(51, 29), 1); }},
        {"facing 3: not taken", 77, C::CALL, 0, 0, [] { facing(3); }, {}, 513,
         [] { EXPECT_EQ(area_077_action_hook(51, 29), 0); }},
        {"under the cool-down", 77, C::CALL, 0, 0,
         [] {
             // Facing 7 is the accepted facing, so here it is flag 28 that refuses the press. The
             // accepted press at 51,29 sets that same flag, which is how one press holds off the
             // next.
             facing(7);
             sys_set_flag(g_global_flags, 28);
         },
         {}, 513, [] { EXPECT_EQ(area_077_action_hook(25, 29), 0); }},
        {"module 6's flag 44", 77, C::CALL, 0, 0,
         [] {
             facing(7);
             sys_set_flag(g_module_flag_blocks[6], 44);
         },
         {}, 513, [] { EXPECT_EQ(area_077_action_hook(25, 29), 0); }},
        {"fourth message", 77, C::CHOICE, 0, 3, nullptr, {"message 5"}},
        {"stored 1", 77, C::CHOICE, 1, 0, nullptr, {"close", "scratch 0=1"}},
        {"the block out", 77, C::CALLOUT, 0, 0, nullptr, {"sound 514"}, 514, nullptr,
         [] { EXPECT_EQ(g_area_effect_state, 1); }},
        {"item 71 taken", 77, C::CALLOUT, 4, 0, [] { sys_add_item(1, 71, 2); }, {"item 1:71 -1"}},
        {"flag 4", 77, C::CALLOUT, 5, 0, nullptr, {"flag g.4 set"}},
        {"camera down and a sound", 77, C::CALLOUT, 9, 0, nullptr, {"sound 512"}, 512, nullptr,
         [] { EXPECT_EQ(g_camera_offset_y, -20); }},
        {"kind 74", 77, C::CALLOUT, 17, 0, nullptr, {"effect kind 74"}},
        {"kind 76", 77, C::CALLOUT, 18, 0, nullptr, {"effect kind 76"}},
        {"effect state 2", 77, C::CALLOUT, 20, 0, nullptr, {}, 0, nullptr, [] { EXPECT_EQ(g_area_effect_state, 2); }},
        {"record entry 7", 77, C::CALL, 0, 0, nullptr, {"routine 44 state 0 param 7", "lock"}, 0,
         [] { g_object_handlers[34](&g_field_actors[0], g_global_flags); }},
        {"answer 0: flag 22", 78, C::CHOICE, 0, 0, nullptr, {"close", "scratch 0=30", "flag 0.22 set"}},
        {"answer 1: flag 23", 78, C::CHOICE, 0, 1, nullptr, {"close", "scratch 0=30", "flag 0.23 set"}},
        {"answer 2", 78, C::CHOICE, 0, 2, nullptr, {"close"}},
        {"stored 44", 78, C::CHOICE, 4, 1, nullptr, {"close", "scratch 0=44"}},
        {"stored 10", 78, C::CHOICE, 6, 0, nullptr, {"close", "scratch 0=10"}},
        {"scene step 14", 78, C::CHOICE, 7, 0,
         [] {
             // Both values start away from zero, because a reset that the choice forgot would
             // otherwise go unseen.
             g_script_scratch[2] = 5;
             g_scene_wait = 9;
         },
         {"close", "scratch 2=0", "lock", "scene 14.0"}, 0, nullptr, [] { EXPECT_EQ(g_scene_wait, 0); }},
        {"message 34", 78, C::CHOICE, 7, 1, [] { g_script_scratch[0] = 5; }, {"message 34", "scratch 0=0"}},
        {"kind 68", 78, C::CALLOUT, 0, 0, nullptr, {"effect kind 68"}},
        {"stored 20", 79, C::CHOICE, 1, 1, nullptr, {"close", "scratch 0=20"}},
        {"fourth answer asks again", 79, C::CHOICE, 2, 3, nullptr, {"scratch 3=4"}},
        {"sixth answer", 79, C::CHOICE, 2, 5, nullptr, {"scratch 3=6"}},
        {"third answer closes", 79, C::CHOICE, 3, 2, nullptr, {"close", "scratch 3=13"}},
        {"stored 9", 79, C::CHOICE, 4, 1, nullptr, {"close", "scratch 0=9"}},
        {"stored 5", 79, C::CHOICE, 5, 0, nullptr, {"close", "scratch 0=5"}},
    });
}

// ---- the contest machine ----

constexpr uint8_t k_rival_gauge = 3, k_player_gauge = 4;

// Puts routine 30 straight into a running step, past the talk and the demonstration, with a chosen
// turn and step length. In these tests turn 0 is the rival's, 1 and 2 let the player press, and 3
// is a pause in which a press is also a foul.
struct Contest {
    // A reference to the one global state, not a copy. Two Contest objects in one scope share it,
    // and constructing the second restarts the contest for both.
    ContestState& c = g_contest_state;
    explicit Contest(uint8_t turn, uint16_t frames = 120) {
        area_case_reset(75);
        plat_rand_reset();
        // The pad is read with nothing held before the first frame, so that a button left over
        // from earlier cannot hide or add a press.
        kit_hold_pad(0);
        kit_hold_pad(0);
        // A gauge is recognised by an active object whose slot is 91; the index kept in
        // gauge_slots is not enough by itself, as the callout test below shows with a slot of 90.
        g_effect_objects[k_rival_gauge].flags = g_effect_objects[k_player_gauge].flags = OBJ_ACTIVE;
        g_effect_objects[k_rival_gauge].slot = g_effect_objects[k_player_gauge].slot = 91;
        // The order matters: the wipe comes first because it would clear the gauge slots, then the
        // reset puts both distances at 1500, and phase, turn and frames come last so that the
        // reset cannot overwrite them.
        c = ContestState{};
        c.gauge_slots[0] = k_rival_gauge;
        c.gauge_slots[1] = k_player_gauge;
        c.rival_actor = c.signal_actor = 255;
        area_075_contest_reset();
        c.phase = CONTEST_STEP;
        c.turn = turn;
        c.frames = frames;
        // The lock and state 21 are what a contest begun through state 20 would have, so a test of
        // the ending can see the player being released.
        fld_lock_player();
        g_event_routine = 30;
        g_event_routine_state = 21;
    }
    // The pad outlives the test, so a button still held would reach the next one.
    ~Contest() { kit_hold_pad(0); }
    // One frame: the button pressed anew (or let go), then the routine.
    void frame(bool press) {
        kit_hold_pad(press ? CONTEST_PRESS : 0);
        // The routine draws the panels on every call, and nothing here ever shows a frame. Without
        // this clearing, the packets of a loop of sixty calls would pile up in lists meant for one
        // frame.
        plat_clear_ordering_table(g_cur_frame->ot.entry, OT_LAYERS);
        plat_reset_frame_lists();  // the panels are drawn every frame
        area_075_event_routine_30();
    }
    // Only a new press counts, so each needs a frame with the button let go. A press therefore
    // costs two frames of the step: presses(5) uses up ten.
    void presses(int n) {
        for (int i = 0; i < n; i++) {
            frame(true);
            frame(false);
        }
    }
};

// Three fouls are allowed in one step. Each leaves the distance at 1500 but still takes one from
// the player's gauge speed, hence -3 after three.
TEST(Area75Contest, PressesOutOfTurnAreFoulsAndTheFourthInAStepLoses) {
    for (uint8_t turn : {0, 3}) {
        SCOPED_TRACE(turn);
        Contest k(turn);
        k.presses(3);
        EXPECT_EQ(k.c.fouls, 3);
        EXPECT_EQ(k.c.phase, CONTEST_STEP);
        EXPECT_EQ(k.c.player_distance, 1500);  // a foul does not count as a stroke
        EXPECT_EQ(g_effect_objects[k_player_gauge].velocity_x, -3);
        // The fourth foul changes the phase at once, while the routine reacts a frame later: only
        // the next call moves it to state 30 and sets flag 1 of module 10.
        k.frame(true);
        EXPECT_EQ(k.c.phase, CONTEST_LOST);
        k.frame(false);
        EXPECT_EQ(g_event_routine_state, 30);
        EXPECT_TRUE(sys_test_flag(g_module_flag_blocks[10], 1));
    }
    // A new step begins without fouls.
    Contest k(0, 4);
    // Two presses take four frames, exactly the length of this step, so the step ends with two
    // fouls on the count. The change to the next step takes a frame of its own, and that frame
    // clears them.
    k.presses(2);
    EXPECT_EQ(k.c.phase, CONTEST_NEXT_STEP);
    k.frame(false);
    EXPECT_EQ(k.c.fouls, 0);
    EXPECT_EQ(k.c.phase, CONTEST_STEP);
}

TEST(Area75Contest, ThirtyOneIdleFramesInAPlayerTurnLose) {
    for (uint8_t turn : {1, 2}) {
        SCOPED_TRACE(turn);
        Contest k(turn);
        k.c.rival_rhythm = 0;
        // Thirty idle frames are still allowed and the thirty-first loses. The step of 120 frames
        // is long enough that its end cannot come first.
        for (int f = 0; f < 30; f++) k.frame(false);
        EXPECT_EQ(k.c.phase, CONTEST_STEP);
        k.frame(false);
        EXPECT_EQ(k.c.phase, CONTEST_LOST);
    }
    // A press starts the count again; in the rival's turn it never runs.
    Contest k(1);
    // The press falls on the thirtieth frame, one before the limit is full, and puts the count
    // back to 0. Being in turn, it also counts as a stroke and shortens the distance.
    for (int f = 0; f < 29; f++) k.frame(false);
    k.frame(true);
    EXPECT_EQ(k.c.idle, 0);
    EXPECT_LT(k.c.player_distance, 1500);
    // This restarts the shared state, so k must not be read from here on. Sixty frames are nearly
    // twice the limit of a player's turn.
    Contest r(0);
    for (int f = 0; f < 60; f++) r.frame(false);
    EXPECT_EQ(r.c.idle, 0);
    EXPECT_EQ(r.c.phase, CONTEST_STEP);
}

// The rival's strokes are tied to the frames left in the step, taken modulo 15. Counting down from
// 30, the fifteen calls see 30 to 16, which covers each remainder once: strokes come at 25, 20 and
// 18, for the remainders 10, 5 and 3.
TEST(Area75Contest, TheRivalStrokesByItsPressTable) {
    Contest k(0, 30);
    k.c.rival_rhythm = 1;
    int strokes = 0;
    uint16_t last = k.c.rival_distance;
    for (int f = 0; f < 15; f++) {
        // Read before the call, because the routine counts the frames down itself and the press
        // table goes by the earlier value.
        const uint16_t before = k.c.frames;
        k.frame(false);
        if (k.c.rival_distance != last) {
            EXPECT_TRUE(before % 15 == 3 || before % 15 == 5 || before % 15 == 10) << before;
            EXPECT_TRUE(last - k.c.rival_distance == 4 || last - k.c.rival_distance == 5);
            strokes++;
        }
        last = k.c.rival_distance;
    }
    EXPECT_EQ(strokes, 3);
    // Each stroke takes one from the rival's gauge speed, the same step that the player's gauge
    // shows.
    EXPECT_EQ(g_effect_objects[k_rival_gauge].velocity_x, -3);
}

// The limit works in both directions: a player too far ahead loses just as one too far behind
// does. 1500 - 1299 is 201 and loses, 1500 - 1300 is exactly 200 and does not, and 151 is enough
// only for the change of text colour.
TEST(Area75Contest, ALeadAbove200LosesAndAbove150OnlyTurnsTheTexts) {
    struct Case {
        uint16_t player, rival;
        bool lost;
    } cases[] = {{1299, 1500, true}, {1500, 1299, true}, {1300, 1500, false}, {1500, 1349, false}};
    for (const Case& c : cases) {
        // Packs both distances into one number for the failure message: 1299 and 1500 read as
        // 12991500.
        SCOPED_TRACE(c.player * 10000 + c.rival);
        // Turn 3 is a pause, so neither side strokes during the call and the distances are judged
        // as they were set.
        Contest k(3);
        k.c.player_distance = c.player;
        k.c.rival_distance = c.rival;
        k.frame(false);
        EXPECT_EQ(k.c.phase == CONTEST_LOST, c.lost);
    }
}

TEST(Area75Contest, BelowFiveHundredAndOneWinsOnlyAtAStepsEnd) {
    // A step of three frames: the press, then two idle frames. One stroke takes 505 below 501, and
    // the rival at 600 keeps the lead well under 200, so the contest cannot be lost on the way.
    Contest k(1, 3);
    k.c.player_distance = 505;
    k.c.rival_distance = 600;
    k.frame(true);
    EXPECT_LT(k.c.player_distance, 501);
    EXPECT_EQ(k.c.phase, CONTEST_STEP);  // mid-step
    k.frame(false);
    EXPECT_EQ(k.c.phase, CONTEST_STEP);
    k.frame(false);
    EXPECT_EQ(k.c.phase, CONTEST_NEXT_STEP);
    // The win is found in the frame that would pick the next step, one after the step ran out.
    k.frame(false);
    EXPECT_EQ(k.c.phase, CONTEST_WON);
    // Outside module 10 the win clears flag 65 and ends the routine, the player free again.
    sys_set_flag(g_global_flags, 65);
    // Another frame acts on the win. The fixture does not enter module 10, so this is the plain
    // ending, without the scene and without flag 0 of that module.
    k.frame(false);
    EXPECT_FALSE(sys_test_flag(g_global_flags, 65));
    EXPECT_EQ(g_event_routine, 0);
    EXPECT_EQ(g_event_routine_state, 0);
    EXPECT_FALSE(g_event_scene_flags & SCENE_FLAG_PLAYER_LOCKED);
    EXPECT_FALSE(sys_test_flag(g_module_flag_blocks[10], 0));
}

TEST(Area75Contest, TheDemonstrationCountsNoFoulsAndNeverLoses) {
    // Three reasons to lose or stop are set up together: a step of only two frames, a lead of 400
    // and five presses in the rival's turn. The ten frames outlast the step, so its counter runs
    // out, restarts at 10000 and loses only a few frames more, which leaves it above 9990.
    Contest k(0, 2);
    k.c.flags |= CONTEST_DEMONSTRATION;
    k.c.rival_distance = 1100;  // a lead of 400
    k.presses(5);
    EXPECT_EQ(k.c.fouls, 0);
    EXPECT_EQ(k.c.phase, CONTEST_STEP);
    EXPECT_GT(k.c.frames, 9990);  // restarted at 10000
    k.c.turn = 1;
    // Forty idle frames in the player's turn, past the thirty-one that lose a real contest.
    for (int f = 0; f < 40; f++) k.frame(false);
    EXPECT_EQ(k.c.phase, CONTEST_STEP);
}

TEST(Area75Contest, NextStepsFollowThePatternsAndSignal) {
    Contest k(0);
    // The fixture leaves the signal actor at 255, so a real slot is named here to see the
    // animation that goes with the new turn.
    g_field_actors[9].head.flags = OBJ_ACTIVE;
    k.c.signal_actor = 9;
    k.c.phase = CONTEST_NEXT_STEP;
    k.c.turn = 0;       // the rival's step of pattern 0 has ended
    k.c.pattern = 0;
    k.c.step = 0;
    k.frame(false);
    EXPECT_EQ(k.c.phase, CONTEST_STEP);
    EXPECT_EQ(k.c.step, 1);
    EXPECT_EQ(k.c.turn, 3);   // (4, 30): a pause
    EXPECT_EQ(k.c.frames, 30);  // the step runs from the next frame
    EXPECT_EQ(g_field_actors[9].head.animation, 3);  // [0][3]
    // The pattern's end picks a new one from its first step.
    k.c.phase = CONTEST_NEXT_STEP;
    // Step 3 is the last of its pattern, so the index goes back to 0 instead of on to 4. The new
    // pattern is drawn at random, so only its range can be checked.
    k.c.step = 3;
    k.frame(false);
    EXPECT_EQ(k.c.step, 0);
    EXPECT_LT(k.c.pattern, 3);
}

// A gauge slot no gauge has registered is never used as a pool index.
TEST(Area75Contest, UnregisteredGaugesAreSkipped) {
    Contest k(1);
    k.c.gauge_slots[0] = k.c.gauge_slots[1] = 255;
    // The whole pool is compared byte by byte, so a write to any slot shows, not just one to the
    // usual gauge slots.
    std::vector<uint8_t> before(reinterpret_cast<uint8_t*>(g_effect_objects),
                                reinterpret_cast<uint8_t*>(g_effect_objects) + sizeof g_effect_objects);
    k.presses(3);
    // Callout 4 also writes to the gauges through the kept slots, so it has to pass over 255 as
    // the strokes do. The contest itself goes on without gauges: the distance still falls.
    g_area_code[75]->routines[4]();
    EXPECT_EQ(std::memcmp(before.data(), g_effect_objects, before.size()), 0);
    EXPECT_LT(k.c.player_distance, 1500);
}

// Draws only the panels into an emptied frame and returns its packets as text lines. Drawing goes
// into layers, which must be linked into the ordering table before the trace can find it.
std::vector<std::string> contest_frame() {
    plat_clear_ordering_table(g_cur_frame->ot.entry, OT_LAYERS);
    plat_reset_frame_lists();
    area_075_draw_contest();
    plat_link_layers_into_ot();
    return trace_ordering_table(&g_cur_frame->ot);
}
int count(const std::vector<std::string>& t, const std::string& what) {
    return static_cast<int>(std::count_if(t.begin(), t.end(), [&](const std::string& l) { return l.find(what) != std::string::npos; }));
}
// Draws one text by the ordinary text routine and traces it the same way as the panels, so the
// expected glyph lines need not be written out by hand.
std::vector<std::string> glyphs_of(const char* text, uint16_t x, uint8_t attribute) {
    plat_clear_ordering_table(g_cur_frame->ot.entry, OT_LAYERS);
    plat_reset_frame_lists();
    sys_draw_text(x, 34, attribute, 6, reinterpret_cast<const uint8_t*>(text));
    plat_link_layers_into_ot();
    return trace_ordering_table(&g_cur_frame->ot);
}

TEST(Area75Contest, ThePanelsShowTheDistancesAndBlink) {
    // Distances are in hundredths, with two digits kept before the point: 407 becomes 04.07M. The
    // text takes six characters and its terminator.
    char text[8];
    area_075_format_distance(1500, text);
    EXPECT_STREQ(text, "15.00M");
    area_075_format_distance(407, text);
    EXPECT_STREQ(text, "04.07M");

    Contest k(3);
    k.c.rival_distance = 1349;
    std::vector<std::string> t = contest_frame();
    EXPECT_EQ(count(t, "textured_quad semi"), 8);  // two framed panels
    // The player's text at (30, 34) and the rival's at (150, 34), in attribute 2 for a lead of
    // 151.
    std::vector<std::string> want = glyphs_of("15.00M", 30, 2);
    const std::vector<std::string> rival = glyphs_of("13.49M", 150, 2);
    want.insert(want.end(), rival.begin(), rival.end());
    // Only glyph lines are kept from both traces, which leaves out the panel frames. The
    // comparison also holds the order: the player's six characters first, then the rival's six.
    std::vector<std::string> glyphs;
    for (const std::string& l : t)
        if (l.find("glyph_quad") != std::string::npos) glyphs.push_back(l);
    std::vector<std::string> want_glyphs;
    for (const std::string& l : want)
        if (l.find("glyph_quad") != std::string::npos) want_glyphs.push_back(l);
    EXPECT_EQ(glyphs.size(), 12u);
    EXPECT_EQ(glyphs, want_glyphs);
    k.c.rival_distance = 1350;  // a lead of 150: attribute 0
    const std::vector<std::string> plain = contest_frame();
    EXPECT_EQ(count(plain, "glyph_quad"), 12);
    EXPECT_NE(plain, t);
    const std::vector<std::string> plain_player = glyphs_of("15.00M", 30, 0);
    // A difference from the earlier frame does not yet prove attribute 0. The first glyph of the
    // player's text, drawn in that attribute for comparison, must appear exactly once.
    EXPECT_EQ(std::count(plain.begin(), plain.end(), *std::find_if(plain_player.begin(), plain_player.end(), [](const std::string& l) {
                  return l.find("glyph_quad") != std::string::npos;
              })),
              1);

    // Blinking: the texts go in the frames where frame & 12 is 0, the panels stay.
    k.c.flags |= CONTEST_BLINK;
    int lit = 0;
    // Sixteen frames are one full turn of the blink: frame & 12 is 0 for 0 to 3, which hides the
    // texts, and nonzero for 4 to 15, which gives the twelve lit frames. A frame shows both texts
    // or neither.
    for (uint32_t f = 0; f < 16; f++) {
        g_frame_counter = f;
        t = contest_frame();
        EXPECT_EQ(count(t, "textured_quad semi"), 8);
        const int n = count(t, "glyph_quad");
        EXPECT_TRUE(n == 0 || n == 12) << f;
        lit += n == 12;
    }
    EXPECT_EQ(lit, 12);
    k.c.flags |= CONTEST_HIDE_PANELS;
    EXPECT_TRUE(contest_frame().empty());
}

// Area 75 in module 10 on the harness, with the area's own tables; the gauges and actors
// unnamed, the random generator from its start.
bool enter_module_10(StoryHarness& world, AreaKit& kit) {
    kit.code = *g_area_code[75];
    kit.install();
    world.watch_sound(513);
    world.start(10, 75);
    if (!world.run_until([] { return g_game_mode == GAME_MODE_FIELD && g_mode_request == REQUEST_NONE; }, 120))
        return false;
    // Done after the entry, not before: the frames spent entering may draw random numbers or
    // register slots, and the contest has to start the same way each time.
    plat_rand_reset();
    ContestState& c = g_contest_state;
    c.gauge_slots[0] = c.gauge_slots[1] = 255;
    c.rival_actor = c.signal_actor = 255;
    return true;
}

// Routine 30 on the story harness: the contest from its start at state 20, the presses held
// through the pad; a win in module 10 hands over to scene step 5.
TEST(Area75Contest, AWinInModule10HandsOverToScene5) {
    StoryHarness world;
    AreaKit kit{75};
    ASSERT_TRUE(enter_module_10(world, kit));
    ContestState& c = g_contest_state;
    fld_lock_player();
    g_event_routine = 30;
    g_event_routine_state = 20;
    world.frames(1);
    ASSERT_EQ(g_event_routine_state, 21);
    EXPECT_EQ(c.player_distance, 1500);
    EXPECT_EQ(c.frames, 120);  // the rival's first step, from the next frame
    // Equal distances give no lead, and 60 from the line a few player's turns are enough, which
    // keeps the run within 1500 frames.
    c.player_distance = c.rival_distance = 560;
    // Press every fourth frame in the player's turns, never out of turn.
    int f = 0;
    for (; f < 1500 && g_event_routine == 30; f++) {
        // Worked out before the frame runs, from the phase and turn that the last one left. One
        // frame held in every four makes each press a new one and stays far from the idle limit.
        const bool mine = c.phase == CONTEST_STEP && (c.turn == 1 || c.turn == 2);
        kit_hold_pad(mine && (f & 3) == 0 ? CONTEST_PRESS : 0);
        world.frames(1);
        ASSERT_NE(c.phase, CONTEST_LOST) << f;
    }
    kit_hold_pad(0);
    ASSERT_LT(f, 1500);
    EXPECT_LT(c.player_distance, 501);
    EXPECT_EQ(g_event_routine, 0);
    // In module 10 the win starts scene step 5 and leaves the player locked for it, unlike the
    // ending outside the module, which releases the player.
    EXPECT_EQ(g_scene_step, 5);
    EXPECT_EQ(g_script_scratch[0], 30);
    EXPECT_TRUE(sys_test_flag(g_module_flag_blocks[10], 0));
    EXPECT_TRUE(g_event_scene_flags & SCENE_FLAG_PLAYER_LOCKED);
}

// Routine 30 from the callout that starts it: the reload of the area, the demonstration, the
// question, a contest lost by idling and the scene after it, back in the area's own version.
TEST(Area75Contest, Routine30FromTheStartThroughALoss) {
    StoryHarness world;
    AreaKit kit{75};
    ASSERT_TRUE(enter_module_10(world, kit));
    ContestState& c = g_contest_state;
    // The state number is captured by value, because the returned check is called long after
    // state_is has returned.
    auto state_is = [](int s) { return [s] { return g_event_routine_state == s; }; };

    area_075_callout_01();
    ASSERT_TRUE(world.run_until(state_is(5), 300));
    // The position is 16.16 fixed point: 1507328 is 23.0 and 1638400 is 25.0. The reload at the
    // end uses 25.5 and 27.5.
    EXPECT_TRUE(world.recorded_in_order({"lock", "fade 0", "area 75 1507328 1638400 130"}));
    EXPECT_TRUE(sys_test_flag(g_global_flags, 65));
    EXPECT_EQ(g_script_scratch[0], 1);
    EXPECT_EQ(g_field_draw_flags, 31);

    // The demonstration: the rival runs, then the player, without fouls or a loss.
    world.script_writes(0, 3);
    world.frames(1);
    EXPECT_EQ(g_event_routine_state, 6);
    EXPECT_TRUE(c.flags & CONTEST_DEMONSTRATION);
    ASSERT_TRUE(world.run_until(state_is(7), 400));
    EXPECT_LT(c.rival_distance, 1401);
    EXPECT_EQ(c.phase, CONTEST_IDLE);
    world.script_writes(0, 6);
    for (int f = 0; f < 400 && g_event_routine_state != 9; f++) {
        // Alternate frames give a new press every second frame. The pad is let go after the loop
        // so that the question does not start with a button held.
        kit_hold_pad((f & 1) ? CONTEST_PRESS : 0);
        world.frames(1);
    }
    kit_hold_pad(0);
    ASSERT_EQ(g_event_routine_state, 9);
    EXPECT_EQ(c.fouls, 0);
    world.script_writes(0, 9);
    ASSERT_TRUE(world.run_until(state_is(10), 10));
    EXPECT_TRUE(world.recorded("message 23"));
    EXPECT_TRUE(c.flags & CONTEST_BLINK);
    world.close_message();
    ASSERT_TRUE(world.run_until(state_is(13), 900));
    EXPECT_LT(c.rival_distance, 1151);
    EXPECT_EQ(g_script_scratch[0], 11);
    world.script_writes(0, 12);
    ASSERT_TRUE(world.run_until(state_is(14), 10));
    EXPECT_EQ(c.player_distance, 1500);  // reset for the question
    EXPECT_EQ(c.flags, 0);

    // Taken up: the contest starts after the answer's message, then 31 idle frames lose it.
    g_message_choice = 0;
    // The answer is given by calling the choice directly. It opens a message and sets state 20,
    // and the contest starts only once that message is closed.
    area_075_choice_00();
    world.close_message();
    ASSERT_TRUE(world.run_until(state_is(21), 10));
    EXPECT_TRUE(world.recorded("sound 513"));
    ASSERT_TRUE(world.run_until([&] { return c.phase == CONTEST_LOST; }, 400));
    // One frame takes the loss to state 30 and the second to 31, where the routine waits for the
    // script.
    world.frames(2);
    EXPECT_EQ(g_event_routine_state, 31);
    EXPECT_TRUE(sys_test_flag(g_module_flag_blocks[10], 1));
    world.script_writes(0, 26);
    ASSERT_TRUE(world.run_until(state_is(33), 300));
    EXPECT_TRUE(world.recorded("message 27"));
    // State 33 waits for the message and the stream both, so three frames with the two still open
    // must not move it.
    world.frames(3);
    EXPECT_EQ(g_event_routine_state, 33);  // the message and the stream
    world.close_message();
    world.end_stream();
    ASSERT_TRUE(world.run_until([] { return g_event_routine == 0; }, 300));
    EXPECT_TRUE(world.recorded("area 75 1671168 1802240 131"));
    EXPECT_FALSE(sys_test_flag(g_global_flags, 65));
    EXPECT_FALSE(g_event_scene_flags & SCENE_FLAG_PLAYER_LOCKED);
    EXPECT_EQ(g_script_scratch[0], 1);
}

// Callout 6's five sprite actors beside the caller; a full pool skips those it has no room for.
TEST(Area75Callouts, FiveSpriteActorsBesideTheCaller) {
    // Twenty-nine free slots are more than the five actors need; three are too few, so only the
    // first three are made.
    for (int free_slots : {29, 3}) {
        SCOPED_TRACE(free_slots);
        area_case_reset(75);
        // The slots in front are filled, so the new actors can only land in the last free_slots
        // entries, which the loop below searches.
        for (int i = 0; i < FIELD_ACTOR_COUNT - free_slots; i++) g_field_actors[i].head.flags = OBJ_ACTIVE;
        FieldActor& caller = g_field_actors[0];
        caller.head.flags = OBJ_ACTIVE;
        caller.head.x = 0x100000;
        caller.head.z = 0x200000;
        caller.head.height = 0x70000;
        g_area_code[75]->routines[6]();
        // Making actors must not leave one of them current: the caller's script goes on after the
        // callout.
        EXPECT_EQ(g_current_object, &caller.head);
        EXPECT_EQ(g_current_field_actor, &caller);
        int made = 0;
        for (int i = FIELD_ACTOR_COUNT - free_slots; i < FIELD_ACTOR_COUNT; i++) {
            const FieldActor& a = g_field_actors[i];
            if (!a.head.flags) continue;
            EXPECT_EQ(a.head.x, 0x130000);
            EXPECT_EQ(a.head.z, 0x200000);
            EXPECT_EQ(a.head.height, 0x70000);
            // The parameter is the order of making, and it also picks the script from the list
            // below. The actors stand 0x30000, three whole units, along x from the caller.
            EXPECT_EQ(a.head.parameter, made);
            const uint8_t scripts[] = {8, 9, 10, 8, 10};
            EXPECT_EQ(a.script.script_index, scripts[made]);
            made++;
        }
        EXPECT_EQ(made, std::min(free_slots, 5));
    }
}

TEST(Area75Callouts, TheFadeTheGaugesAndTheFollow) {
    area_case_reset(75);
    ObjectHead& o = g_field_actors[0].head;
    o.parameter = 1;
    o.colour_r = o.colour_g = o.colour_b = 192;
    o.velocity_x = 0x100;
    // Position and height start at 0 and change only in the eight fading steps: 192 - 8 * 8 is
    // 128, x gains 8 * 0x100 and height 8 * 18, or 144.
    int frames = area_callout_frames(area_075_callout_07, g_field_actors[0].script);
    EXPECT_EQ(frames, 10);  // the start, 8 steps of 8 down to 128, the removal
    EXPECT_EQ(o.flags, 0);
    EXPECT_EQ(o.depth_bias, 3);
    EXPECT_EQ(o.x, 8 * 0x100);
    EXPECT_EQ(o.height, 8 * 18);

    g_effect_objects[3].flags = g_effect_objects[4].flags = g_effect_objects[5].flags = OBJ_ACTIVE;
    g_effect_objects[3].slot = g_effect_objects[4].slot = 91;
    // A kept slot another kind has taken since is not the strip's any more.
    g_effect_objects[5].slot = 90;
    g_effect_objects[5].velocity_x = 0;
    g_effect_objects[5].mode = 1;
    g_contest_state.gauge_slots[0] = 3;
    g_contest_state.gauge_slots[1] = 4;
    // Eight frames lower each speed by 2, so the gauges move on one frame in four.
    for (uint32_t f = 0; f < 8; f++) {
        g_frame_counter = f;
        g_area_code[75]->routines[10]();
    }
    EXPECT_EQ(g_effect_objects[3].velocity_x, -2);
    EXPECT_EQ(g_effect_objects[4].velocity_x, -2);
    // The second slot now points at an active object with slot 90. Callout 4 sets mode 2 on the
    // real gauge and leaves this one as it was.
    g_contest_state.gauge_slots[1] = 5;
    g_area_code[75]->routines[4]();
    EXPECT_EQ(g_effect_objects[3].mode, 2);
    EXPECT_EQ(g_effect_objects[5].mode, 1);
    EXPECT_EQ(g_effect_objects[5].velocity_x, 0);
    g_script_scratch[0] = 32;
    EXPECT_EQ(area_callout_frames(area_075_callout_10, g_field_actors[0].script), 1);
    // The contest state is global, so the slots go back to 255 before another test can find them.
    g_contest_state.gauge_slots[0] = g_contest_state.gauge_slots[1] = 255;

    // The follow waits with the view target's z until the field requests nothing.
    g_mode_request = REQUEST_MESSAGE;
    g_view_target_z = 0x345678;
    g_field_actors[0].head.flags = OBJ_ACTIVE;
    // The count is capped at 5, so a result of 5 means that the callout is still waiting, not that
    // it ended by itself.
    EXPECT_EQ(area_callout_frames(area_075_callout_11, g_field_actors[0].script, 5), 5);
    EXPECT_EQ(g_field_actors[0].head.z, 0x345678);
    g_mode_request = REQUEST_NONE;
    EXPECT_EQ(area_callout_frames(area_075_callout_11, g_field_actors[0].script), 1);
    EXPECT_EQ(g_field_actors[0].head.sub_sub_state, 0);
}

// Area 77's hop: its inline byte picks the leg; while module 6's hop runs the callout repeats,
// then the script goes on after the byte, the object moved by the leg's half cells.
TEST(Area77Hop, TheInlineByteAndTheLanding) {
    AreaKit kit{77};
    kit.code = *g_area_code[77];
    kit.install();
    struct Case {
        uint8_t leg;
        int32_t dx;
        bool settles;  // the last leg puts the object on the ground itself
    } cases[] = {{1, 16 * 0x8000, false}, {4, 10 * 0x8000, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.leg);
        kit.object = ObjectHead{};
        kit.object.flags = OBJ_ACTIVE;
        kit.object.x = 0x100000;
        kit.object.z = 0x100000;
        kit.object.height = 99 << 16;
        // The callout number is followed by its inline byte, so the script stands at 3, on the
        // 0xFF, once the hop is over. Until then the same callout is run again each frame.
        kit.script({0xDE, 19, c.leg, 0xFF});
        kit.state.speed_index = 4;  // 8 units a frame: 2 frames a half cell
        int frames = 0;
        while (kit.state.program_counter != 3 && frames < 400) {
            kit.interpreter_frame();
            ++frames;
        }
        ASSERT_EQ(kit.state.program_counter, 3);  // past the byte
        // At two frames a half cell, leg 1 needs more than 32 frames and leg 4 more than 20; fewer
        // would mean that the object jumped to its goal.
        EXPECT_GT(frames, c.dx / 0x8000 * 2);
        EXPECT_EQ(kit.object.x, 0x100000 + c.dx);
        // The ground is taken at the landing place, not the start. Leg 1 ends 576 above it, leg 4
        // exactly on it, and the starting height of 99 has no part in either.
        const int32_t ground = fld_ground_height(kit.object.x, kit.object.z);
        EXPECT_EQ(kit.object.height, (c.settles ? ground : ground + 576) << 16);
    }
    // A byte past the five legs hops nowhere; the script goes on after it.
    kit.object.x = 0x100000;
    kit.script({0xDE, 19, 5, 0xFF});
    kit.interpreter_frame();
    EXPECT_EQ(kit.state.program_counter, 3);
    EXPECT_EQ(kit.object.x, 0x100000);
}

}  // namespace
