// Areas 0 to 15: every choice and callout that changes shared state, as a table of cases, then
// what the lines do not show: area 11's map command and balloon, the walks of area 13, area
// 15's regions and fidget.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "areas/a000_044/area_000_015.h"
#include "areas/area_code.h"
#include "areas/areas.h"
#include "core/data/flags.h"
#include "core/data/game_state.h"
#include "core/media/sound_driver.h"
#include "core/party/characters.h"
#include "core/ui/message_window.h"
#include "effects/effects.h"
#include "field/actors/field_actor.h"
#include "field/actors/view.h"
#include "field/map/area_tables.h"
#include "field/map/map.h"
#include "field/party/party_actor.h"
#include "field/story_names.h"
#include "platform/frame_loop.h"
#include "support/kits/area_cases.h"
#include "support/kits/area_kit.h"
#include "support/kits/encounter_kit.h"
#include "support/kits/field_kit.h"

namespace {

using C = AreaCase;

// Gives each listed cell the same attribute code. The cases call it as setup, so that a cell a
// callout is expected to free starts with a nonzero code: 192 in cell 84,28 before "cell 84,28=0",
// for example. The casts match the grid functions' 16-bit coordinates.
void cells_to(std::initializer_list<std::pair<int, int>> cells, uint8_t code) {
    for (auto [x, z] : cells) fld_set_attr_grid(static_cast<int16_t>(x), static_cast<int16_t>(z), code);
}

TEST(Areas0To15, TheChoicesAndCallouts) {
    // A row reads: label, area, kind of entry, its index, the chosen answer, a setup, the expected
    // changes, then optionally a number, the call a CALL row makes and a last check for what the
    // strings cannot carry. An empty list expects no change. "pc -2" steps the script back over
    // the two-byte callout, so it runs again. In the two count rows the name string shows the byte
    // without its top bit: 0x85 gives 5, and 200 - 128 gives 72.
    area_case_check({
        {"third answer only closes", 0, C::CHOICE, 0, 2, nullptr, {"close"}},
        {"answer 0 in bytes 0 and 3", 0, C::CHOICE, 0, 0, nullptr, {"close", "scratch 0=20", "scratch 3=20"}},
        {"answer 1 in bytes 0 and 3", 0, C::CHOICE, 0, 1, nullptr, {"close", "scratch 0=25", "scratch 3=25"}},
        {"stored answer", 0, C::CHOICE, 1, 1, nullptr, {"close", "scratch 0=25"}},
        {"services", 1, C::CHOICE, 0, 0, nullptr, {"close", "routine 10 state 5 param 255"}},
        {"rest", 1, C::CHOICE, 1, 0, nullptr, {"close", "routine 10 state 0 param 255"}},
        {"actor's slot", 1, C::CALLOUT, 0, 0, [] { g_current_field_actor = &g_field_actors[7]; }, {"scratch 3=7"}},
        {"puff on the 8th frame", 1, C::CALLOUT, 1, 0,
         [] {
             // This row and the next two pin both conditions by changing one value at a time. With
             // byte 2 at 7, frame 16 makes a puff and frame 17 does not; on frame 16, byte 2 at 6
             // is still too low.
             g_script_scratch[2] = 7;
             g_frame_counter = 16;
         },
         {"effect kind 11"},
         0, nullptr,
         [] {
             // The expected strings name only the effect's kind, so the puff's offset and
             // behaviour are read from slot 0, the one a new effect takes when the pool is empty.
             EXPECT_EQ(g_effect_objects[0].carrier_offset, 5);
             EXPECT_EQ(g_effect_objects[0].behaviour_flags, 3);
         }},
        {"no puff between", 1, C::CALLOUT, 1, 0,
         [] {
             g_script_scratch[2] = 7;
             g_frame_counter = 17;
         },
         {}},
        {"no puff until byte 2 passes 6", 1, C::CALLOUT, 1, 0,
         [] {
             g_script_scratch[2] = 6;
             g_frame_counter = 16;
         },
         {}},
        {"travel 4", 2, C::CHOICE, 0, 1, nullptr, {"close", "flag g.30 set", "routine 5 state 0 param 4"}},
        {"no travel", 2, C::CHOICE, 0, 2, nullptr, {"close"}},
        {"teacher yes", 3, C::CHOICE, 0, 0, nullptr, {"message 66"}},
        {"teacher no", 3, C::CHOICE, 0, 1, nullptr, {"message 68", "apprentice state 6"}},
        {"option 3", 3, C::CHOICE, 1, 1, nullptr, {"close", "apprentice option 3"}},
        {"option 5", 3, C::CHOICE, 2, 1, nullptr, {"close", "apprentice option 5"}},
        {"closing question", 3, C::CHOICE, 3, 0, nullptr, {"close"}},
        {"closing question declined", 3, C::CHOICE, 4, 1, nullptr, {"message 68", "apprentice state 6"}},
        {"way open", 3, C::CALLOUT, 0, 0, [] { cells_to({{84, 28}, {85, 28}, {84, 29}, {85, 29}}, 192); },
         {"cell 84,28=0", "cell 85,28=0", "cell 84,29=0", "cell 85,29=0"}},
        {"way shut", 3, C::CALLOUT, 1, 0, nullptr,
         {"cell 84,28=161", "cell 85,28=192", "cell 84,29=161", "cell 85,29=192"}},
        {"the teacher", 3, C::CALL, 0, 0, nullptr, {"routine 4 state 0 param 0", "lock"}, 0,
         [] { area_003_object_handler_22(&g_field_actors[0], g_global_flags); }},
        {"travel 0", 4, C::CHOICE, 0, 0, nullptr, {"close", "flag g.31 set", "routine 5 state 0 param 0"}},
        {"answer 100", 5, C::CHOICE, 0, 0, nullptr, {"close", "scratch 0=100"}},
        {"answer 201", 5, C::CHOICE, 1, 1, nullptr, {"close", "scratch 0=201"}},
        {"fourth message", 5, C::CHOICE, 2, 3, nullptr, {"message 62"}},
        {"first message", 5, C::CHOICE, 3, 0, nullptr, {"message 68"}},
        {"past the table", 5, C::CHOICE, 3, 4, nullptr, {"close"}},
        {"answer 0 closes", 8, C::CHOICE, 0, 0, nullptr, {"close", "scratch 0=1"}},
        {"answer 1 asks on", 8, C::CHOICE, 0, 1, [] { g_script_scratch[0] = 9; }, {"message 79", "scratch 0=0"}},
        {"the action cell", 8, C::CALLOUT, 0, 0, [] { cells_to({{51, 21}, {51, 22}}, 192); },
         {"cell 51,21=0", "cell 50,22=81", "cell 51,22=0"}},
        {"the count", 8, C::CALLOUT, 1, 0, [] { g_script_scratch[3] = 0x85; }, {"message 84", "request 2"}, 0, nullptr,
         [] { EXPECT_STREQ(reinterpret_cast<const char*>(g_name_strings[0]), "5"); }},
        {"the count and music", 8, C::CALLOUT, 2, 0, [] { g_script_scratch[3] = 200; }, {"message 86", "request 2"}, 0,
         nullptr, [] { EXPECT_STREQ(reinterpret_cast<const char*>(g_name_strings[0]), "72"); }},
        {"kind 84 for the actor", 8, C::CALLOUT, 3, 0, [] { g_current_field_actor = &g_field_actors[4]; },
         {"effect kind 84"}, 0, nullptr, [] { EXPECT_EQ(g_effect_objects[0].parameter, 4); }},
        {"area 3's way open", 8, C::CALLOUT, 12, 0, [] { cells_to({{84, 28}}, 161); }, {"cell 84,28=0"}},
        {"kind 28 at the object", 10, C::CALLOUT, 0, 0,
         [] {
             // Both positions have low digits that lie on no cell or half-cell boundary, so an
             // effect snapped to the grid would not match the exact values checked below.
             g_field_actors[0].head.x = 0x123456;
             g_field_actors[0].head.z = 0x654321;
         },
         {"effect kind 28"}, 0, nullptr,
         [] {
             EXPECT_EQ(g_effect_objects[0].x, 0x123456);
             EXPECT_EQ(g_effect_objects[0].z, 0x654321);
         }},
        {"area 5's answers", 10, C::CHOICE, 1, 0, nullptr, {"close", "scratch 0=200"}},
        {"second message", 10, C::CHOICE, 2, 1, nullptr, {"message 60"}},
        {"fourth message", 10, C::CHOICE, 3, 3, nullptr, {"message 71"}},
        {"waits for module flag 14", 12, C::CALLOUT, 0, 0, nullptr, {"pc -2"}},
        {"flag 14 set", 12, C::CALLOUT, 0, 0, [] { sys_set_flag(g_module_flags, 14); }, {}},
        {"answer 1", 13, C::CHOICE, 0, 1, nullptr, {"message 20", "scratch 0=20"}},
        {"cells", 13, C::CALLOUT, 0, 0, [] { cells_to({{57, 2}, {58, 3}}, 5); }, {"cell 57,2=0", "cell 58,3=0"}},
        {"not member 8: skipped", 13, C::CALLOUT, 1, 0, [] { g_party_member_current = &g_party_actors[0]; }, {"pc 12"}},
        {"member 8 reads its lines", 13, C::CALLOUT, 1, 0,
         [] {
             // The callout tells the member by character_id, not by its place in the party: the
             // same actor 0 is used in the row before, where the script skips ahead 12 bytes. With
             // id 8 the counter stays and the lines that follow are read.
             g_party_actors[0].character.character_id = 8;
             g_party_member_current = &g_party_actors[0];
         },
         {}},
        {"area 5's answer", 15, C::CHOICE, 0, 1, nullptr, {"close", "scratch 0=101"}},
    });
}

// Area 0: callout 0 turns the actor back to its facing before the talk; callout 1 begins one
// cell's step in its facing.
TEST(Areas0To15, Area0TurnsBackAndStepsOneCell) {
    // The routines take no argument and work on the current object, so these checks depend on the
    // reset leaving field actor 0 current.
    area_case_reset(0);
    FieldActor& a = g_field_actors[0];
    // The two facings must differ, or a callout that did nothing would pass.
    a.head.facing = 2;
    a.script.saved_facing = 5;
    g_area_code[0]->routines[0]();
    // The direction is in the low three bits of facing; the mask keeps the check independent of
    // the bits above them.
    EXPECT_EQ(a.head.facing & 7, 5);
    a.head.x = a.head.z = 0x80000;
    // At speed index 2 one step covers half a cell, so a whole cell needs the two steps expected
    // below.
    a.script.speed_index = 2;
    g_area_code[0]->routines[1]();
    EXPECT_EQ(a.script.steps_left, 2);
    EXPECT_TRUE(a.head.flags & OBJ_MOVING);
    EXPECT_EQ(a.head.velocity_x, 0);
    EXPECT_GT(a.head.velocity_z, 0);  // facing 5: toward +z
}

TEST(Areas0To15, Area7FreesAndMarksItsCellsAndStepsTheCamera) {
    area_case_reset(7);
    // Fills a 40 by 40 block with 50, a code that is neither the 0 of a freed cell nor the 80 of a
    // marked one. The counts below can then come only from what the callout writes.
    for (int z = 0; z < 40; z++)
        for (int x = 0; x < 40; x++) fld_set_attr_grid(static_cast<int16_t>(x), static_cast<int16_t>(z), 50);
    g_area_code[7]->routines[4]();
    int freed = 0, marked = 0;
    for (int z = 0; z < 40; z++)
        for (int x = 0; x < 40; x++) {
            const uint8_t a = fld_read_attr_grid(static_cast<int16_t>(x), static_cast<int16_t>(z));
            // Each comparison adds 0 or 1, so one pass counts both codes.
            freed += a == 0;
            marked += a == 80;
        }
    // The totals catch a missing or extra cell inside the block, while the three single reads
    // after them catch a list of the right size in the wrong place, including column 39 at the
    // block's edge.
    EXPECT_EQ(freed, 26);
    EXPECT_EQ(marked, 12);
    EXPECT_EQ(fld_read_attr_grid(31, 31), 80);
    EXPECT_EQ(fld_read_attr_grid(2, 19), 0);
    EXPECT_EQ(fld_read_attr_grid(39, 25), 0);
    // Starting from 3 rather than 0 shows that the callouts add to the offset instead of setting
    // it: 3 - 10 = -7, then two calls of the opposite callout give -7 + 20 = 13.
    g_camera_offset_y = 3;
    g_area_code[7]->routines[6]();
    EXPECT_EQ(g_camera_offset_y, -7);
    g_area_code[7]->routines[7]();
    g_area_code[7]->routines[7]();
    EXPECT_EQ(g_camera_offset_y, 13);
    // Area 8 moves field actor 6 by 1/32 cell.
    g_field_actors[6].head.x = 0x100000;
    // A cell is 0x10000 units, so 1/32 of one is 0x800. One call forward and two back end one step
    // below the start: 0x100000 + 0x800 - 0x1000 = 0x0FF800.
    g_area_code[8]->routines[10]();
    EXPECT_EQ(g_field_actors[6].head.x, 0x100800);
    g_area_code[8]->routines[11]();
    g_area_code[8]->routines[11]();
    EXPECT_EQ(g_field_actors[6].head.x, 0x0FF800);
}

// Area 11's entry hook rewrites the first kind-0x81 map command only with module 14's flag 19
// set and its flag 20 clear.
TEST(Areas0To15, Area11WritesItsMapCommandOnlyInItsStoryState) {
    using Map = FieldMapBuilder;
    // Each command list holds two records. A record's head carries its kind and its length in
    // words, head included, so the first record (length 2) covers words 0 and 1 and the second
    // (length 4) words 2 to 5. In the last case the first length is 0, which gives the walk no way
    // forward, so the 0x81 record behind it must stay unwritten.
    struct Case {
        const char* what;
        bool flag19, flag20;
        std::vector<uint32_t> commands;
        uint32_t third;  // the word 2 of the list's second record (an 0x81 record when there)
    } cases[] = {
        {"written", true, false, {Map::record_head(0x02, 2, 0), 9, Map::record_head(0x81, 4, 0), 1, 2, 3}, 0x21080000},
        {"flag 20 set", true, true, {Map::record_head(0x02, 2, 0), 9, Map::record_head(0x81, 4, 0), 1, 2, 3}, 2},
        {"flag 19 clear", false, false, {Map::record_head(0x02, 2, 0), 9, Map::record_head(0x81, 4, 0), 1, 2, 3}, 2},
        {"no 0x81 record", true, false, {Map::record_head(0x02, 2, 0), 9, Map::record_head(0x82, 4, 0), 1, 2, 3}, 2},
        {"length 0 ends the walk", true, false, {Map::record_head(0x02, 0, 0), 9, Map::record_head(0x81, 4, 0), 1, 2, 3}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The reset belongs inside the loop: the third case needs flag 19 clear after two cases
        // that set it, and the fourth needs flag 20 clear after the second.
        area_case_reset(11);
        Map m(8, 8);
        m.map_commands = c.commands;
        // The map has to be open before the entry hook runs, because the hook edits the loaded
        // copy of the commands and not the vector in the case.
        ASSERT_TRUE(kit_open_map(m));
        if (c.flag19) sys_set_flag(g_module_flag_blocks[14], 19);
        if (c.flag20) sys_set_flag(g_module_flag_blocks[14], 20);
        area_011_entry();
        const uint32_t w = g_map_info.header.map_commands;
        // The value 2 doubles as the sign of an untouched record, whose last two words are still 2
        // and 3. When the hook writes, both words become 0x21080000. The word right after the head
        // stays 1 in either case.
        EXPECT_EQ(fld_map_word(w + 4), c.third);
        EXPECT_EQ(fld_map_word(w + 5), c.third == 2 ? 3u : c.third);
        EXPECT_EQ(fld_map_word(w + 3), 1u);
    }
}

TEST(Areas0To15, Area11LowersTheCameraAndItsBalloonNeedsAThirdMember) {
    area_case_reset(11);
    // The limit is tested before the step and does not clamp it: -5000 is above -5120, so the
    // first call takes off 160 and lands at -5160, past the limit. The second call finds the
    // offset already below and leaves it.
    g_camera_offset_z = -5000;
    g_map_redraw = 0;
    area_011_callout_00();
    EXPECT_EQ(g_camera_offset_z, -5160);
    EXPECT_EQ(g_map_redraw, 2);
    area_011_callout_00();
    EXPECT_EQ(g_camera_offset_z, -5160);  // not above -5120: stays
    // The balloon over the leader takes the third member's height (id 9: 48).
    const uint8_t ids[] = {0, 4, 9};
    // The three ids are set so that only the last member's height can give the 48 checked below;
    // the leader supplies just the screen position.
    for (int i = 0; i < 3; i++) {
        g_party_actors[i].character.character_id = ids[i];
        g_party_actors[i].head.flags = OBJ_ACTIVE;
    }
    g_party_actors[0].head.screen_x = 120;
    g_party_actors[0].head.screen_y = 80;
    g_party_count = 3;
    area_011_callout_01();
    EXPECT_EQ(g_effect_objects[0].slot, 6);
    EXPECT_EQ(g_effect_objects[0].kind, 1);
    EXPECT_EQ(g_effect_objects[0].velocity_z, 48);
    EXPECT_EQ(g_effect_objects[0].screen_x, 120);
    // The parameter keeps the index of the effect slot that was taken, here 0 because the pool was
    // empty.
    EXPECT_EQ(g_party_actors[0].head.parameter, 0);
    EXPECT_EQ(g_current_object, &g_party_actors[0].head);
    // Two members: no third member's height, no balloon.
    std::memset(g_effect_objects, 0, sizeof g_effect_objects);
    g_party_count = 2;
    // 77 is an arbitrary mark. It must survive, since without a balloon there is no slot index to
    // store.
    g_party_actors[0].head.parameter = 77;
    area_011_callout_01();
    EXPECT_EQ(g_effect_objects[0].flags, 0);
    EXPECT_EQ(g_party_actors[0].head.parameter, 77);
}

// Area 13's walks to a line: the count of half cells, a facing by the side the object stands on,
// and no step at all when it stands on the line.
TEST(Areas0To15, Area13WalksToItsLines) {
    // Callout 2 walks along x and callout 3 along z, to the line z 0x20000. From 0x48000 the
    // distance is 0x28000, two and a half cells, hence 5 half-cell steps toward -z, which is
    // facing 1. A facing of 255 stands for "not checked" in the cases already on the line.
    struct Case {
        uint8_t callout;
        int32_t x, z;
        uint8_t facing, steps;
    } cases[] = {
        {2, 0x1A8000, 0x50000, 3, 4},   // 2 cells short of x 0x1C8000: east, 4 half cells
        {2, 0x1D8000, 0x50000, 7, 2},   // past it: west
        {2, 0x1C8000, 0x50000, 255, 0},  // on the line
        {3, 0x100000, 0x48000, 1, 5},
        {3, 0x100000, 0x20000, 255, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.callout) * 1000 + c.steps);
        area_case_reset(13);
        FieldActor& a = g_field_actors[0];
        a.head.x = c.x;
        a.head.z = c.z;
        // Facing 6 is none of the expected results, so a walk that forgot to turn would fail.
        a.head.facing = 6;
        a.script.speed_index = 2;
        // A leftover count of 9 makes the case on the line meaningful: the callout has to write 0
        // there, not merely skip the walk.
        a.script.steps_left = 9;
        g_area_code[13]->routines[c.callout]();
        EXPECT_EQ(a.script.steps_left, c.steps);
        EXPECT_EQ((a.head.flags & OBJ_MOVING) != 0, c.steps != 0);
        if (c.steps) {
            EXPECT_EQ(a.head.facing & 7, c.facing);
        }
    }
    // Callout 4 turns the object an eighth clockwise.
    g_field_actors[0].head.facing = 7 | 8;
    area_013_callout_04();
    EXPECT_EQ(g_field_actors[0].head.facing, 8);
}

// Area 15's second and third regions have encounters only in the alternate map state.
TEST(Areas0To15, Area15SetsItsRegionsByTheAlternateMap) {
    AreaTableBuilder b;
    // The fifth value of a region is its encounter kind. All start at 7, which the hooks do not
    // write here, so a 7 read later means the region was left alone.
    b[15].encounter_regions = {{0, 0, 9, 9, 7, 0, 255, 0}, {10, 0, 19, 9, 7, 1, 255, 0}, {20, 0, 29, 9, 7, 2, 255, 0},
                               {30, 0, 39, 9, 7, 3, 255, 0}};
    b[18].encounter_regions = {{0, 0, 9, 9, 7, 0, 255, 0}};
    // The load replaces the records of any table loaded before (those are freed): they stay.
    ASSERT_TRUE(kit_load_areas(b));
    // The table is not loaded again between the passes. With the alternate map first, the second
    // pass also shows that the hook takes the 2 back to 0 rather than only ever adding encounters.
    for (bool alt : {true, false}) {
        SCOPED_TRACE(alt);
        g_event_scene_flags = alt ? SCENE_FLAG_ALT_MAP : 0;
        area_015_entry();
        EXPECT_EQ(fld_area_region(15, 0)->encounter_kind, 7);
        EXPECT_EQ(fld_area_region(15, 1)->encounter_kind, alt ? 2 : 0);
        EXPECT_EQ(fld_area_region(15, 2)->encounter_kind, alt ? 2 : 0);
        EXPECT_EQ(fld_area_region(15, 3)->encounter_kind, 7);
    }
    // Area 18's first region: none while story module 8 is current.
    for (int8_t module : {8, 3}) {
        // Module 8 comes first, so the second pass proves the kind is set again from 0 to 2 when
        // the module changes.
        g_event_module = module;
        g_area_code[18]->entry_hook();
        EXPECT_EQ(fld_area_region(18, 0)->encounter_kind, module == 8 ? 0 : 2);
    }
    // These globals outlive the test, so they are put back for the tests that run after it.
    g_event_module = 0;
    g_event_scene_flags = 0;
}

// Area 15's fidget: a pose each pick, picks while the scene waits, and the end in the frame the
// scene's wait reaches 0 whatever the state.
TEST(Areas0To15, Area15FidgetEndsWhenTheScenesWaitReachesZero) {
    // Different end frames cut the fidget off at different points of its pose and pick cycle, and
    // the same checks must hold at each.
    for (int end_frame : {1, 2, 5, 12}) {
        SCOPED_TRACE(end_frame);
        AreaKit kit(15);
        kit.code = *g_area_code[15];
        kit.install();
        // The first two bytes are the callout under test. The program counter stays at 0 while the
        // callout waits and moves on only when it finishes, which is how the loop below detects
        // the end.
        kit.script({0xDE, 4, 0x0A, 0xFF});
        kit.reset_random();
        g_scene_wait = 100;
        int ended = -1;
        // Twenty frames bound the loop, so a fidget that does not end leaves -1 and fails instead
        // of hanging.
        for (int f = 0; f < 20 && ended < 0; f++) {
            // The wait is cleared before the frame runs, so the end must be noticed in that same
            // frame, not in the next.
            if (f == end_frame) g_scene_wait = 0;
            kit.interpreter_frame();
            if (kit.state.program_counter != 0) ended = f;
        }
        EXPECT_EQ(ended, end_frame);
        // Ending early must still clear the working state and restore variant 1, whatever pose was
        // showing.
        EXPECT_EQ(kit.object.sub_sub_state, 0);
        EXPECT_EQ(kit.object.half_mark, 0);
        EXPECT_EQ(kit.object.variant, 1);
    }
    // Called directly, with no script to wait in: one call leaves the draw flags at 31, the lowest
    // five bits set.
    area_015_callout_00();
    EXPECT_EQ(g_field_draw_flags, 31);
}

}  // namespace
