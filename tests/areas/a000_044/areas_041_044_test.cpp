// Areas 41 to 44: the table of choices, callouts and handlers; area 41's glide; area 42's timed
// circuit (grades, the course exits, the time on screen); area 43's vanish; area 44's blocks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "areas/a000_044/area_040_044.h"
#include "areas/area_code.h"
#include "areas/areas.h"
#include "core/data/flags.h"
#include "core/data/game_state.h"
#include "core/data/area_state.h"
#include "core/data/mode_state.h"
#include "core/media/palettes.h"
#include "core/party/characters.h"
#include "core/party/items.h"
#include "core/ui/message_window.h"
#include "effects/effects.h"
#include "field/actors/actor_modes.h"
#include "field/actors/field_actor.h"
#include "events/global_events.h"
#include "field/map/map.h"
#include "field/story_names.h"
#include "field/objects/draw_pass.h"
#include "field/party/party_actor.h"
#include "field/party/party_modes.h"
#include "platform/packets.h"
#include "support/kits/area_cases.h"
#include "support/kits/area_kit.h"
#include "support/kits/packet_trace.h"

namespace {

using C = AreaCase;

// Lets a CALL row run a handler without building its arguments: the first field actor, whose
// talk_handler a row may set beforehand, and the global flags.
int8_t handler(int8_t (*fn)(FieldActor*, uint8_t*)) { return fn(&g_field_actors[0], g_global_flags); }

// Puts one item, numbered from 100 up, in each entry of list 0. The reward then finds no free
// entry, and its row expects flag 6 to stay clear so that it can still be claimed later.
void full_items() {
    for (int e = 0; e < INVENTORY_ENTRIES; e++) {
        g_inventory.ids[0][e] = static_cast<uint8_t>(100 + e);
        g_inventory.counts[0][e] = 1;
    }
}

// Gives two of each item, so that the rows can show a payment taking one and leaving one.
void fee_items(std::initializer_list<uint8_t> ids) {
    for (uint8_t id : ids) sys_add_item(0, id, 2);
}

// The leader whose character id maps to character record 1.
uint8_t right_leader_id() {
    // Searches the id table backwards, from record to id, and returns the lowest id that maps to
    // record 1. The test thus follows the table instead of fixing an id.
    for (uint8_t id = 0; id < CHARACTER_ID_COUNT; id++)
        if (g_character_slot_of_id[id] == 1) return id;
    // Reached when no id maps to record 1.
    return 255;
}

// The circuit's callouts answer to this leader alone; the row "not the right leader" leaves the
// actor as the reset made it and expects nothing to happen.
void right_leader() { g_party_actors[0].character.character_id = right_leader_id(); }

// Builds a circuit that is ready to be finished: flag 11 says it is running, and 18 to 20 are the
// flags of the persons reached. Routine 7 in state 10 is what the start callout leaves, with the
// timer counting frames at 30 to the second. Call it after area_case_reset, which would otherwise
// undo the setup.
void circuit_running(uint16_t timer) {
    right_leader();
    for (uint8_t f : {11, 18, 19, 20}) sys_set_flag(g_global_flags, f);
    g_event_routine = 7;
    g_event_routine_state = 10;
    g_event_routine_timer = timer;
}

// The number after the expected log is the sound a row watches for. A row may watch a sound and
// expect silence: "once only" names 262 but lists just the message, since flag 6 is already set
// and the reward must not be given again.
TEST(Areas41To44, TheChoicesCalloutsAndHandlers) {
    area_case_check({
        {"scene answer 10", 41, C::CHOICE, 0, 0, nullptr, {"close", "scratch 1=10"}},
        {"scene answer 20", 41, C::CHOICE, 0, 3, nullptr, {"close", "scratch 1=20"}},
        {"scene answer 30", 41, C::CHOICE, 1, 0, nullptr, {"close", "scratch 1=30"}},
        {"the one talked to leaves", 41, C::CHOICE, 1, 1, [] { g_talked_actor = &g_field_actors[3]; },
         {"close", "scratch 1=40"}, 0, nullptr, [] { EXPECT_EQ(g_field_actors[3].head.flags, 0); }},
        {"the reward", 41, C::CHOICE, 3, 0, nullptr, {"message 84", "flag 0.6 set", "item 0:40 +1", "sound 262"}, 262},
        {"a full inventory leaves flag 6 clear", 41, C::CHOICE, 3, 0, full_items, {"message 84", "sound 262"}, 262},
        {"once only", 41, C::CHOICE, 3, 0, [] { sys_set_flag(g_module_flags, 6); }, {"message 84"}, 262},
        {"declined", 41, C::CHOICE, 3, 1, nullptr, {"close"}},
        {"the fee paid", 41, C::CHOICE, 4, 0, [] { fee_items({73, 63, 39, 29}); },
         {"message 98", "item 0:29 -1", "item 0:39 -1", "item 0:63 -1", "item 0:73 -1"}},
        {"one item short", 41, C::CHOICE, 4, 0, [] { fee_items({73, 63, 29}); }, {"message 99", "apprentice state 6"}},
        {"the fee declined", 41, C::CHOICE, 4, 1, [] { fee_items({73, 63, 39, 29}); },
         {"message 100", "apprentice state 6"}},
        {"closing question", 41, C::CHOICE, 8, 1, nullptr, {"message 100", "apprentice state 6"}},
        {"services", 41, C::CHOICE, 9, 0, nullptr, {"close", "routine 10 state 5 param 255"}},
        {"cells", 41, C::CALLOUT, 3, 0, [] { fld_set_attr_grid(64, 39, 192); }, {"cell 64,39=0"}},
        {"teacher 10", 41, C::CALL, 0, 0, nullptr, {"routine 4 state 0 param 10", "lock"}, 0,
         [] { handler(area_041_object_handler_29); }},
        {"handler 59", 41, C::CALL, 0, 0, [] { g_field_actors[0].script.talk_handler = 59; }, {"flag g.131 set", "sound 513"},
         513, [] { handler(area_041_object_handler_59); }},
        {"handler 60", 41, C::CALL, 0, 0, [] { g_field_actors[0].script.talk_handler = 60; }, {"flag g.132 set", "sound 513"},
         513, [] { handler(area_041_object_handler_59); }},
        {"answer 3", 42, C::CHOICE, 0, 3, nullptr, {"message 14"}},
        {"the start", 42, C::CALLOUT, 0, 0, right_leader,
         {"flag g.11 set", "routine 7 state 10 param 0", "timer 900", "player flags 0x0020"}},
        {"not the right leader", 42, C::CALLOUT, 0, 0, nullptr, {}},
        {"not again once finished", 42, C::CALLOUT, 0, 0,
         [] {
             // The leader is right here, so flag 17 is the one thing that holds the start back.
             right_leader();
             sys_set_flag(g_global_flags, 17);
         },
         {}},
        {"a person reached", 42, C::CALLOUT, 3, 0,
         [] {
             // With flag 11 set the callout just records the person. The next row leaves 11 clear,
             // and there the script counter also moves on by 1.
             right_leader();
             sys_set_flag(g_global_flags, 11);
         },
         {"flag g.19 set"}},
        {"a person reached with no circuit", 42, C::CALLOUT, 2, 0, right_leader, {"flag g.18 set", "pc 1"}},
        {"a person's flag cleared", 42, C::CALLOUT, 1, 0,
         [] {
             // The actor's behaviour and flag 20 are set together, because the callout is expected
             // to clear the flag of a person in this condition.
             g_field_actors[0].behaviour = 4;
             sys_set_flag(g_global_flags, 20);
         },
         {"flag g.20 clear"}},
        {"the cell object lit", 43, C::CALL, 0, 0, nullptr, {"flag g.127 set", "sound 259"}, 259,
         [] { handler(area_043_object_handler_58); }},
    });
}

// Area 41's glide: 24 frames, 6 cells, the glow up by 16 and back.
TEST(Areas41To44, Area41sGlide) {
    area_case_reset(41);
    // The glow is measured from 0, so effects left by an earlier test have to go first.
    sys_reset_palette_effects();
    PartyActor& p = g_party_actors[0];
    // The callout finds its subject through these three pointers. They must refer to the same
    // actor, because the frame count below is taken from that actor's script state.
    g_current_object = &p.head;
    g_party_member_current = &p;
    g_script_context = &p.state.script;
    // Ties the actor to palette effect 3, the entry that the peak and the final colours are read
    // from.
    p.palette_slot = 3;
    // Static so that the lambda can use it without a capture. It would keep its value if the test
    // were repeated in one process, hence the separate reset to 0.
    static int peak;
    peak = 0;
    EXPECT_EQ(area_callout_frames(
                  [] {
                      area_041_callout_02();
                      // Sampled after each frame, because the glow is back at 0 by the end and the
                      // final state alone would not show that it rose.
                      peak = std::max(peak, static_cast<int>(g_palette_effects[3].red));
                  },
                  p.state.script),
              24);
    // 6 << 16 is 6 cells in 16.16, or a quarter of a cell per frame on average over the 24 frames.
    EXPECT_EQ(p.head.x, 6 << 16);
    EXPECT_EQ(peak, 16);
    EXPECT_EQ(g_palette_effects[3].red, 0);
    EXPECT_EQ(g_palette_effects[3].blue, 0);
    // The step counter is back at 0, so a later glide begins from its first step.
    EXPECT_EQ(p.head.sub_sub_state, 0);
}

// The finish: the grade by the whole seconds left, kept as the prize byte.
TEST(Areas41To44, Area42GradesByTheSecondsLeft) {
    // The cases sit on both sides of each limit. At 30 frames to the second, 149 is 4 whole
    // seconds (grade 0), 150 and 179 are 5 (grade 1), and 180 is 6 (grade 2).
    struct Case {
        uint16_t timer;
        uint8_t grade;
    } cases[] = {{149, 0}, {150, 1}, {179, 1}, {180, 2}, {899, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.timer);
        area_case_reset(42);
        circuit_running(c.timer);
        // 9 is not a grade, so the value checked below must have been written by the finish.
        g_area_042_prize = 9;
        g_area_code[42]->routines[5]();
        EXPECT_TRUE(sys_test_flag(g_global_flags, 21));
        EXPECT_EQ(g_event_routine, 7);
        // The finish keeps routine 7 but moves it from state 10 to state 0, with 60 as the number
        // of frames the final time stays on screen.
        EXPECT_EQ(g_event_routine_state, 0);
        EXPECT_EQ(g_event_routine_param, 60);
        EXPECT_EQ(g_area_042_prize, c.grade);
        EXPECT_TRUE(g_event_scene_flags & SCENE_FLAG_PLAYER_LOCKED);
    }
    // Incomplete, or finished before: no finish.
    area_case_reset(42);
    circuit_running(300);
    // One person not reached is enough to refuse the finish, even with flag 11 set and time left.
    sys_clear_flag(g_global_flags, 20);
    EXPECT_EQ(area_042_check_circuit(), 0);
    // The course is complete again, but flag 21, set by a finish, and flag 17, set at the end of
    // its camera work, now hold it back.
    sys_set_flag(g_global_flags, 20);
    sys_set_flag(g_global_flags, 21);
    sys_set_flag(g_global_flags, 17);
    EXPECT_EQ(area_042_check_circuit(), 0);
}

// The course exits cancel the circuit and clear all its flags; elsewhere nothing.
TEST(Areas41To44, Area42sExitLinesCancelTheCircuit) {
    // The x values close in on the edge of each exit: 124.9 still counts and 125.0 does not, and
    // likewise 31.5 and 32.0. The z values are 16.16 cells: 0x308000 is 48.5, 0x300000 is 48 and
    // 0x368000 is 54.5.
    struct Case {
        double x;
        int32_t z;
        bool exit;
    } cases[] = {{123.5, 0x308000, true}, {124.9, 0x308000, true}, {125.0, 0x308000, false}, {123.5, 0x300000, false},
                 {29.0, 0x368000, true},  {31.5, 0x368000, true},  {32.0, 0x368000, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        area_case_reset(42);
        circuit_running(400);
        // Flags 17 and 21 are not part of a running circuit; they are set here so that an exit can
        // be seen to clear them too.
        sys_set_flag(g_global_flags, 17);
        sys_set_flag(g_global_flags, 21);
        g_player_flags = 0x0020;
        // Converts cells to 16.16, so 123.5 becomes 0x7B8000. The hook returns 0 in both cases, so
        // the effect has to be read from the state afterwards.
        EXPECT_EQ(area_042_step_trigger(static_cast<int32_t>(c.x * 65536), c.z), 0);
        // Checks both directions at once: on an exit each flag must be clear, and elsewhere each
        // must still be set.
        for (uint8_t f : {11, 17, 18, 19, 20, 21}) EXPECT_EQ(sys_test_flag(g_global_flags, f) == 0, c.exit) << int(f);
        EXPECT_EQ(g_event_routine == 0, c.exit);
        EXPECT_EQ(g_event_routine_timer == 0, c.exit);
        EXPECT_EQ(g_player_flags == 0, c.exit);
    }
    // Another routine running is left alone.
    area_case_reset(42);
    // The position lies on an exit line, so the routine number alone decides that nothing is
    // cancelled.
    g_event_routine = 5;
    area_042_step_trigger(0x7B8000, 0x308000);
    EXPECT_EQ(g_event_routine, 5);
}

// Draws one frame of routine 7 and returns its packets as text lines. The table and the lists are
// emptied first, or packets of the frame before would be counted again, and the layers are linked
// in before the trace, which reads the ordering table.
std::vector<std::string> routine_7_frame() {
    plat_clear_ordering_table(g_cur_frame->ot.entry, OT_LAYERS);
    plat_reset_frame_lists();
    area_042_event_routine_07();
    plat_link_layers_into_ot();
    return trace_ordering_table(&g_cur_frame->ot);
}

// Counts the lines that contain the text, so a line with two matches counts once.
int count(const std::vector<std::string>& t, const std::string& what) {
    return static_cast<int>(std::count_if(t.begin(), t.end(), [&](const std::string& l) { return l.find(what) != std::string::npos; }));
}

// The time on screen: the framed panel at (124, 46) and five glyphs, blinking under 10 seconds;
// at 0 the circuit is lost.
TEST(Areas41To44, Area42ShowsTheTimeAndLosesAtZero) {
    area_case_reset(42);
    circuit_running(600);
    std::vector<std::string> t = routine_7_frame();
    // The draw mode packet has to come before the panel, since it sets the texture page for what
    // follows.
    EXPECT_NE(t.front().find("L1 draw_mode tpage=0x000F"), std::string::npos);
    EXPECT_NE(t[1].find("L1 textured_quad semi rgb=172,172,172 clut=0x7841 tpage=0x000F (124,48,"), std::string::npos)
        << t[1];
    EXPECT_EQ(count(t, "L1 glyph_quad"), 5);
    // One frame takes one unit off the timer: 600 becomes 599.
    EXPECT_EQ(g_event_routine_timer, 599);
    EXPECT_EQ(count(t, "clut=0x7800"), 5);  // plain above 10 seconds
    // Under 10 seconds the attribute blinks: 2 in four frames of every eight.
    g_event_routine_timer = 296;
    int lit = 0;
    for (int f = 0; f < 8; f++) {
        t = routine_7_frame();
        // The glyphs that do not use the plain palette. The result must be 0 or 5, because the
        // digits change together.
        const int n = count(t, "glyph_quad") - count(t, "clut=0x7800");
        EXPECT_TRUE(n == 0 || n == 5) << f;
        lit += n == 5;
    }
    EXPECT_EQ(lit, 4);
    // Out of time: flags 11 and 18-21 cleared, the routine ended, the player never locked.
    g_event_routine_timer = 0;
    // The start callout sets this bit, so losing the circuit has to take it away again.
    g_player_flags = 0x0020;
    routine_7_frame();
    EXPECT_EQ(g_event_routine, 0);
    for (uint8_t f : {11, 18, 19, 20}) EXPECT_FALSE(sys_test_flag(g_global_flags, f));
    EXPECT_EQ(g_player_flags, 0);
}

// The finish shows the exact time for 60 frames, then moves the view and pans down and back up.
TEST(Areas41To44, Area42sFinish) {
    area_case_reset(42);
    g_event_routine = 7;
    g_event_routine_state = 0;
    // In state 0 the parameter counts the frames left to show the time. 2 replaces the 60 of a
    // real finish to keep the test short: the time is drawn on the first call and gone by the
    // third.
    g_event_routine_param = 2;
    g_event_routine_timer = 200;
    std::vector<std::string> t = routine_7_frame();
    EXPECT_EQ(count(t, "L1 glyph_quad"), 5);
    routine_7_frame();
    t = routine_7_frame();
    EXPECT_EQ(count(t, "glyph_quad"), 0);
    EXPECT_EQ(g_event_routine_state, 2);
    // The view is sent to x 21 and z 25 in 16.16 cells.
    EXPECT_EQ(g_view_target_x, 0x150000);
    EXPECT_EQ(g_view_target_z, 0x190000);
    // The map does not scroll in this test, so clearing the flag says that the view has arrived.
    g_view_scrolling = 0;
    area_042_event_routine_07();
    EXPECT_EQ(g_event_routine_state, 3);
    // The parameter has changed its meaning: it now holds the index of the effect that pans the
    // view, and the routine watches that effect to know when the pan is over.
    const uint8_t pan = g_event_routine_param;
    // Stops the test here if no effect was allocated, before the index is used on the array.
    ASSERT_LT(pan, EFFECT_OBJECT_COUNT);
    EXPECT_EQ(g_effect_objects[pan].slot, 19);
    EXPECT_EQ(g_effect_objects[pan].angle_x, -770);
    EXPECT_EQ(g_effect_objects[pan].step_frames, 16);
    area_042_event_routine_07();
    EXPECT_EQ(g_event_routine_state, 3);  // the pan still runs
    // An effect with its flags at 0 has ended, which is what the routine waits for.
    g_effect_objects[pan].flags = 0;
    area_042_event_routine_07();
    EXPECT_EQ(g_event_routine_state, 9);
    // Flag 17 marks the circuit as won. From here on the start is refused and the entry keeps the
    // prize.
    EXPECT_TRUE(sys_test_flag(g_global_flags, 17));
    area_042_event_routine_07();
    EXPECT_EQ(g_event_routine_state, 9);  // waits for the scene
    // State 9 does not move on by itself. The test sets state 4 to take the place of the scene
    // that resumes the routine.
    g_event_routine_state = 4;
    area_042_event_routine_07();
    // The pan back uses a newly started effect, so the index is read from the parameter again and
    // not from pan.
    EXPECT_EQ(g_effect_objects[g_event_routine_param].angle_x, -682);
    g_effect_objects[g_event_routine_param].flags = 0;
    // 32.5 cells, a position unlike the earlier view target, so the check shows that the view
    // returns to the leader.
    g_party_actors[0].head.x = 0x208000;
    area_042_event_routine_07();
    EXPECT_EQ(g_view_target_x, 0x208000);
    EXPECT_EQ(g_event_routine_state, 6);
    g_view_scrolling = 0;
    // Both are set so that the last step can be seen to end the circuit and to release the player.
    sys_set_flag(g_global_flags, 11);
    g_event_scene_flags |= SCENE_FLAG_PLAYER_LOCKED;
    area_042_event_routine_07();
    EXPECT_EQ(g_event_routine, 0);
    EXPECT_FALSE(sys_test_flag(g_global_flags, 11));
    EXPECT_FALSE(g_event_scene_flags & SCENE_FLAG_PLAYER_LOCKED);
}

// Area 42's entry: the prize placed by the found flags, kept once the circuit is won.
TEST(Areas41To44, Area42PlacesThePrizeOfItsGrade) {
    // The prize is the first of three chests not yet found: with flag 92 set it is 1, with 92 and
    // 93 it is 2, and with 92 to 94 it stays at 2. The kept value differs from the expected one in
    // the unfinished cases, so it must be replaced there; once finished, 1 has to survive.
    struct Case {
        std::vector<uint8_t> found;
        bool finished;
        uint8_t kept, prize;
    } cases[] = {{{}, false, 2, 0}, {{92}, false, 0, 1}, {{92, 93}, false, 0, 2}, {{92, 93, 94}, false, 0, 2},
                 {{}, true, 1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.prize * 10 + c.finished);
        area_case_reset(42);
        // Cleared per case so that the chests found in one do not carry over to the next.
        std::memset(g_chest_flags, 0, sizeof g_chest_flags);
        for (uint8_t f : c.found) sys_set_flag(g_chest_flags, f);
        if (c.finished) sys_set_flag(g_global_flags, 17);
        g_area_042_prize = c.kept;
        g_area_entry_zone = 0;
        area_042_entry();
        EXPECT_EQ(g_area_042_prize, c.prize);
        const FieldActor& a = g_field_actors[1];  // the first free actor
        EXPECT_EQ(a.head.kind, ACTOR_KIND_CHEST);
        // The chest's slot is its flag number, 92 plus the prize.
        EXPECT_EQ(a.head.slot, 92 + c.prize);
    }
    std::memset(g_chest_flags, 0, sizeof g_chest_flags);
    // Zone 1: the laser barrier between its two points.
    area_case_reset(42);
    g_area_entry_zone = 1;
    area_042_entry();
    EXPECT_EQ(g_effect_objects[0].slot, 40);
    EXPECT_EQ(g_effect_objects[0].kind, 2);
    // This effect uses velocity_x and carrier as coordinates: 65.5 and 77.5 in 16.16 cells.
    EXPECT_EQ(g_effect_objects[0].velocity_x, 0x418000);
    EXPECT_EQ(g_effect_objects[0].carrier, 0x4D8000);
}

// Area 43's vanish: 32 frames down to 128 while growing, then hidden.
TEST(Areas41To44, Area43sVanish) {
    area_case_reset(43);
    sys_reset_palette_effects();
    FieldActor& a = g_field_actors[0];
    // 0x10000 is a scale of 1. Growing by 2048 over 32 frames adds 65536, so the object ends at
    // twice its size.
    a.head.scale_x = a.head.scale_y = 0x10000;
    EXPECT_EQ(area_callout_frames(area_043_callout_00, a.script), 33);  // the start, then 32 frames
    EXPECT_EQ(a.head.colour_r, 128);
    EXPECT_EQ(a.head.scale_x, 0x10000 + 32 * 2048);
    EXPECT_EQ(a.head.model_flag, 2);
    EXPECT_TRUE(a.head.flags & OBJ_HIDDEN);
    EXPECT_TRUE(a.head.flags & OBJ_SEMI_TRANSPARENT);
    // The vanish must give back the palette effect it used, or the slot would stay taken after the
    // object is hidden.
    for (const PaletteEffectSlot& s : g_palette_effects) EXPECT_EQ(s.flags, 0);
    // Callout 1: the sprite effect above the object.
    a.head.height = 0x40000;
    area_043_callout_01();
    const EffectObject& e = g_effect_objects[0];
    EXPECT_EQ(e.slot, 55);
    EXPECT_EQ(e.model_id, 100);
    EXPECT_EQ(e.step_frames, 1);
    EXPECT_EQ(e.height, 0x840000);
}

// ---- area 44 ----

const AreaModelEntry k_block_model[] = {{0, 4, 0, 0}};  // a platform reaching two cells

// Sets up the two sliding blocks, A in extra actor 0 and B in extra actor 1, and a second party
// member who can ride them. Scratch byte 3 keeps the positions, A in the low hex digit and B in
// the high one, with 0 for home. The tests press a switch and then compare the actors, that byte
// and the walkable cells.
class Area44Blocks : public ::testing::Test {
protected:
    AreaKit kit{44};
    void SetUp() override {
        area_case_reset(44);
        kit.code = *g_area_code[44];
        // The model list is put in the record before install(), so that the installed area already
        // has the platform's reach.
        kit.record.model_list = k_block_model;
        kit.record.model_count = 1;
        kit.install();
        g_party_count = 2;
        g_party_actors[1].head.flags = OBJ_ACTIVE;
        g_party_actors[1].character.character_id = 3;
        for (int k = 0; k < 2; k++) {
            FieldActor& b = g_extra_actors[k];
            // Wiped first, so that no movement left from another test is carried on.
            b = FieldActor{};
            b.head.flags = OBJ_ACTIVE;
            b.head.kind = ACTOR_KIND_MODEL;
            b.head.draw_flags = DRAW_MODEL;
            b.head.mode = 4;
            b.head.height = 128 << 16;
            b.script.flags = SCRIPT_KEEP_HEIGHT;
        }
        // The home places of A and B, position 0 in the scratch byte.
        place(0, 60.5, 10.5);
        place(1, 62.5, 12.5);
    }
    static void place(int k, double x, double z) {
        g_extra_actors[k].head.x = static_cast<int32_t>(x * 65536);
        g_extra_actors[k].head.z = static_cast<int32_t>(z * 65536);
    }
    static bool at(int k, double x, double z) {
        // Exact comparison is sound here because the halves used by the tests convert to 16.16
        // without rounding.
        return g_extra_actors[k].head.x == static_cast<int32_t>(x * 65536) &&
               g_extra_actors[k].head.z == static_cast<int32_t>(z * 65536);
    }
    // Presses the switch at (x, z) facing `facing`, then runs the routine and the moving blocks
    // and riders frame by frame until it ends.
    int press_and_run(int x, int z, uint8_t facing) {
        // The hook checks the facing as well as the cell, so it has to be set before the press.
        g_party_actors[0].head.facing = facing;
        EXPECT_EQ(area_044_action_hook(x, z), 1);
        int frames = 0;
        // The hook starts the routine and the routine clears its own number when it is done. The
        // limit of 200 keeps a routine that does not end from hanging the test.
        while (g_event_routine != 0 && frames < 200) {
            g_event_routines[g_event_routine]();
            for (int k = 0; k < 2; k++) {
                // The step works on the current object as well as on its argument, so the pointers
                // are moved to the block before each call.
                g_current_object = &g_extra_actors[k].head;
                g_current_field_actor = &g_extra_actors[k];
                fld_advance_actor_step(&g_extra_actors[k]);
            }
            PartyActor& rider = g_party_actors[1];
            // The rider is stepped just while it has frames left in mode 1. The routine gives it
            // its movement, so it is stepped after the routine has run.
            if (rider.head.mode == 1 && rider.head.step_frames) {
                g_current_object = &rider.head;
                g_party_member_current = &rider;
                fld_follower_step_frame();
            }
            frames++;
        }
        return frames;
    }
};

TEST_F(Area44Blocks, TheFlag22SwitchMovesABlockThenBAndTheRiderArrivesWithA) {
    PartyActor& rider = g_party_actors[1];
    // The rider is 0x2000, an eighth of a cell, short of its goal. Four frames at 0x800 would
    // cover exactly that, so it counts as being in the middle of a step.
    rider.head.x = static_cast<int32_t>(60.5 * 65536) - 0x2000;  // mid-step on block A
    rider.head.z = static_cast<int32_t>(10.5 * 65536);
    rider.head.height = 128 << 16;
    rider.head.velocity_x = 0x800;
    rider.head.step_frames = 4;
    rider.head.mode = 1;
    const int frames = press_and_run(54, 8, 7);
    EXPECT_TRUE(sys_test_flag(g_global_flags, 22));
    EXPECT_GT(frames, 64);
    EXPECT_TRUE(at(0, 64.5, 10.5));
    EXPECT_TRUE(at(1, 62.5, 8.5));
    // A and B are both at position 1, one in each hex digit.
    EXPECT_EQ(g_script_scratch[3], 0x11);
    // The rider finished its own step at once, then rode the 4 cells.
    EXPECT_EQ(rider.head.x, static_cast<int32_t>(64.5 * 65536));
    EXPECT_EQ(rider.head.z, static_cast<int32_t>(10.5 * 65536));
    // The cells: each block's own place free, its other places resting blocks.
    EXPECT_EQ(fld_read_attr_grid(64, 10), 0);
    EXPECT_EQ(fld_read_attr_grid(65, 11), 0);
    // Places where a block could rest but does not are marked 16, while the cells under a resting
    // block read 0 and can be walked on.
    EXPECT_EQ(fld_read_attr_grid(60, 10), 16);
    EXPECT_EQ(fld_read_attr_grid(62, 8), 0);
    EXPECT_EQ(fld_read_attr_grid(62, 12), 16);
    EXPECT_EQ(fld_read_attr_grid(58, 13), 16);
    EXPECT_FALSE(g_event_scene_flags & SCENE_FLAG_PLAYER_LOCKED);
    // Pressed again (flag 22 clear): both go back.
    sys_clear_flag(g_global_flags, FLAG_SWITCH_COOLDOWN);
    // A second switch, facing the other way, works the same flag 22. It turns the flag off, and
    // the blocks go home.
    press_and_run(68, 15, 3);
    EXPECT_TRUE(at(0, 60.5, 10.5));
    EXPECT_TRUE(at(1, 62.5, 12.5));
    EXPECT_EQ(g_script_scratch[3], 0);
}

TEST_F(Area44Blocks, WithBlockAAtPosition2TheFlag22SwitchMovesOnlyB) {
    // The byte and the actor have to agree: 0x02 says that A is at position 2, while the setup has
    // put it at home, so it is moved by hand on the next line.
    g_script_scratch[3] = 0x02;
    place(0, 60.5, 14.5);
    press_and_run(54, 8, 7);
    EXPECT_TRUE(at(0, 60.5, 14.5));
    EXPECT_TRUE(at(1, 62.5, 8.5));
    // A keeps its 2 and B goes from 0 to 1, which gives 0x12.
    EXPECT_EQ(g_script_scratch[3], 0x12);
    // Neither can follow flag 23's switch now (B at 1, A already at 2 with the flag turning set):
    // the routine ends in its first frame.
    g_party_actors[0].head.facing = 3;
    // Pressed without the helper, so that the started routine can be seen before its first frame
    // ends it.
    EXPECT_EQ(area_044_action_hook(68, 17), 1);
    EXPECT_TRUE(sys_test_flag(g_global_flags, 23));
    EXPECT_EQ(g_event_routine, 9);
    g_event_routines[9]();
    EXPECT_EQ(g_event_routine, 0);
    EXPECT_EQ(g_script_scratch[3], 0x12);
}

TEST_F(Area44Blocks, TheFlag23SwitchMovesBThenAToTheirThirdPlaces) {
    press_and_run(54, 10, 7);
    EXPECT_TRUE(at(1, 58.5, 12.5));
    EXPECT_TRUE(at(0, 60.5, 14.5));
    // Both blocks are at position 2, B at x 58.5 and A at z 14.5.
    EXPECT_EQ(g_script_scratch[3], 0x22);
    // A switch with the leader facing elsewhere is no switch.
    g_party_actors[0].head.facing = 3;
    EXPECT_EQ(area_044_action_hook(54, 10), 0);
}

TEST_F(Area44Blocks, TheEntryPutsTheBlocksWhereTheScratchByteSays) {
    // The setup leaves both blocks at home, so finding A at position 2 and B at position 1 shows
    // that the entry moved them.
    g_script_scratch[3] = 0x12;
    g_area_entry_zone = 1;
    area_044_entry();
    EXPECT_TRUE(at(0, 60.5, 14.5));
    EXPECT_TRUE(at(1, 62.5, 8.5));
    EXPECT_EQ(g_extra_actors[0].head.height, 128 << 16);
    // The cells are rebuilt along with the blocks: A's present place is free, and the home it left
    // is marked 16.
    EXPECT_EQ(fld_read_attr_grid(60, 14), 0);
    EXPECT_EQ(fld_read_attr_grid(60, 10), 16);
    // Zones 0 and 2 start again with both blocks home.
    sys_set_flag(g_global_flags, 22);
    g_script_scratch[2] = 4;
    g_area_entry_zone = 2;
    area_044_entry();
    EXPECT_EQ(g_script_scratch[3], 0);
    EXPECT_EQ(g_script_scratch[2], 0);
    EXPECT_FALSE(sys_test_flag(g_global_flags, 22));
}

}  // namespace
