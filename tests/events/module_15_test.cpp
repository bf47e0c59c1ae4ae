// Story module 15 on the story harness: the main line through a gate, the story of areas 173 and
// 174, scenes 4 to 6 and the load of area 199 that makes module 17 current; the gate table, a lost
// gate, the model-set reload of scene 4, the short arrival, the ending branch's restart, the
// flash countdown, the shake and the grey fade.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "core/data/flags.h"
#include "core/data/area_state.h"
#include "core/flow/boot.h"
#include "core/flow/game_loop.h"
#include "core/flow/transitions.h"
#include "core/media/palettes.h"
#include "effects/effects.h"
#include "events/event_core.h"
#include "events/global_events.h"
#include "events/modules/modules.h"
#include "events/scene_toolkit.h"
#include "field/actors/field_actor.h"
#include "field/actors/view.h"
#include "field/field.h"
#include "field/party/party_actor.h"
#include "field/map/map_window.h"
#include "field/party/encounter_setup.h"
#include "field/party/party_placement.h"
#include "field/party/party_roster.h"
#include "field/story_names.h"
#include "menus/subscreen_state.h"
#include "platform/frame_loop.h"
#include "platform/input.h"
#include "platform/random.h"
#include "support/doubles/story_doubles.h"
#include "support/kits/field_kit.h"
#include "support/kits/pad_kit.h"
#include "support/kits/story_harness.h"
#include "late_chapter_walk.h"

namespace {

constexpr int32_t tiles(double t) { return static_cast<int32_t>(t * 65536); }

class ChapterFifteenTest : public LateChapterWalk {
protected:
    ChapterFifteenTest() : LateChapterWalk(15) {}
    void SetUp() override { world_.clear_record(); }
    void begin(uint16_t area, uint8_t zone = 0) {
        world_.start(15, area, zone);
        world_.clear_record();
    }
    static bool has_effect(uint8_t kind) {
        for (const EffectObject& e : g_effect_objects)
            if ((e.flags & OBJ_ACTIVE) && e.slot == kind) return true;
        return false;
    }
    // A gate's battle from the held button to its end: won, or lost (parked at 4).
    void fight_gate(uint8_t formation, bool won) {
        kit_hold_pad(PAD_CROSS);
        ASSERT_TRUE(reach(2, 1, 2));
        kit_hold_pad(0);
        EXPECT_EQ(g_script_scratch[0], 2);
        ASSERT_TRUE(cue(3, 2, 2));
        ASSERT_NE(g_module15_effect_slot, 255);
        EXPECT_EQ(g_effect_objects[g_module15_effect_slot].mode, 2);
        effect_moves_scene(3);
        ASSERT_TRUE(reach(2, 4, 2));
        EXPECT_TRUE(world_.recorded("battle " + std::to_string(formation)));
        if (won) {
            world_.win_battle(5);
            ASSERT_TRUE(reach(0, 0, 2));
            EXPECT_FALSE(locked());
        } else {
            world_.lose_battle(4);
            world_.frames(3);
            EXPECT_EQ(g_scene_substep, 4);
        }
    }
    ChapterStreams streams_{"ITEM01"};
};

TEST_F(ChapterFifteenTest, TheMainLineFromAGateToTheLoadThatMakesModule17Current) {
    // Gate 0 of area 158.
    begin(158, 0);
    EXPECT_EQ(g_event_module, 15);
    EXPECT_EQ(g_scene_step, 2);
    EXPECT_TRUE(locked());
    EXPECT_EQ(g_view_target_x, tiles(7.0));
    EXPECT_EQ(g_view_target_z, tiles(19.5));
    EXPECT_EQ(g_battle_centre_x, tiles(7.5));
    EXPECT_EQ(g_battle_centre_z, tiles(24.0));
    EXPECT_EQ(g_field_sprite_layer, 4);
    fight_gate(39, true);
    EXPECT_TRUE(flag(32));

    // Area 173 by zone 2: the opening.
    go_to(173, 2);
    EXPECT_TRUE(flag(0));
    EXPECT_EQ(evt_call_step_hook(tiles(45.0), tiles(121.0)), 0);
    ASSERT_TRUE(reach(3, 1, 2));
    EXPECT_TRUE(locked());
    ASSERT_TRUE(cue(11, 3, 2));
    ASSERT_TRUE(cue(12, 3, 3, 3));
    EXPECT_EQ(g_effect_objects[g_module15_effect_slot].slot, 156);
    ASSERT_TRUE(reach(3, 4, 242));
    EXPECT_EQ(g_area_effect_step, 2);
    sys_set_flag(g_global_flags, 129);
    ASSERT_TRUE(reach(3, 5, 2));
    ASSERT_TRUE(reach(3, 6, 70));
    ASSERT_TRUE(cue(14, 3, 7));
    ASSERT_TRUE(reach(3, 8, 12));
    EXPECT_EQ(g_script_scratch[0], 15);
    ASSERT_TRUE(cue(19, 3, 9));
    ASSERT_TRUE(reach(0, 0, 12));
    EXPECT_EQ(g_script_scratch[0], 20);
    go_to(173, 1);
    EXPECT_EQ(evt_call_step_hook(tiles(40.0), tiles(71.5)), 0);
    ASSERT_TRUE(reach(0, 0, 2));
    EXPECT_TRUE(flag(1));
    EXPECT_FALSE(locked());

    // Area 174's parts, in the order its arrivals allow.
    go_to(174, 0);
    EXPECT_EQ(evt_call_arrival_hook(tiles(82.0), tiles(47.0)), 0);  // flag 2 comes first
    EXPECT_EQ(g_scene_step, 0);
    EXPECT_EQ(evt_call_arrival_hook(tiles(68.0), tiles(3.0)), 0);
    ASSERT_TRUE(reach(3, 21, 2));
    ASSERT_TRUE(cue(3, 3, 22));
    ASSERT_TRUE(world_.finish_fade());
    ASSERT_TRUE(says(3));
    ASSERT_TRUE(reach(3, 25, 3));
    EXPECT_TRUE(flag(2));
    ASSERT_TRUE(arrived(88));
    ASSERT_TRUE(reach(3, 26, 20));
    EXPECT_EQ(g_camera_distance, 1500);
    ASSERT_TRUE(cue(5, 3, 27));
    ASSERT_TRUE(arrived(174));
    ASSERT_TRUE(cue(6, 0, 0));
    EXPECT_TRUE(flag(3));
    fld_unlock_player();
    EXPECT_EQ(evt_call_arrival_hook(tiles(82.0), tiles(47.0)), 0);
    ASSERT_TRUE(reach(3, 31, 2));
    ASSERT_TRUE(cue(2, 0, 0));
    EXPECT_TRUE(flag(4));
    fld_unlock_player();
    EXPECT_EQ(evt_call_arrival_hook(tiles(37.0), tiles(58.0)), 0);
    ASSERT_TRUE(reach(3, 41, 2));
    EXPECT_EQ(g_script_scratch[0], 10);
    ASSERT_TRUE(cue(12, 3, 42));
    EXPECT_TRUE(flag(5));
    ASSERT_TRUE(arrived(58));
    ASSERT_TRUE(cue(14, 3, 43));
    ASSERT_TRUE(arrived(174));
    ASSERT_TRUE(cue(0, 0, 0));
    EXPECT_TRUE(flag(6));
    EXPECT_FALSE(locked());
    talk(5);
    ASSERT_TRUE(reach(3, 51, 2));
    EXPECT_TRUE(flag(7));
    ASSERT_TRUE(arrived(2));
    EXPECT_EQ(g_field_draw_flags, 0);
    ASSERT_TRUE(cue(1, 3, 52));
    ASSERT_TRUE(cue(2, 0, 0));
    EXPECT_TRUE(flag(8));
    ASSERT_TRUE(arrived(174));

    // Scene 4: the reunion, with the model set loaded afresh.
    EXPECT_EQ(evt_call_step_hook(tiles(65.5), tiles(35.0)), 1);
    ASSERT_TRUE(reach(4, 1, 2));
    g_script_scratch[3] = 16;
    ASSERT_TRUE(reach(4, 2, 2));
    ASSERT_TRUE(reach(4, 3, 34));
    EXPECT_EQ(g_script_scratch[3], 24);
    g_script_scratch[3] = 0;
    ASSERT_TRUE(reach(4, 4, 2));
    ASSERT_TRUE(cue(15, 4, 5));
    const uint8_t orb = g_module15_effect_slot;
    ASSERT_NE(orb, 255);
    EXPECT_EQ(g_effect_objects[orb].slot, 160);
    ASSERT_TRUE(cue(17, 4, 6));
    ASSERT_TRUE(cue(18, 4, 7));
    ASSERT_TRUE(reach(4, 8, 32));
    ASSERT_TRUE(cue(20, 4, 9));
    ASSERT_TRUE(cue(21, 4, 10));
    ASSERT_TRUE(cue(22, 4, 11));
    ASSERT_TRUE(reach(4, 12, 64));
    EXPECT_NE(g_party_file, 255);
    EXPECT_EQ(g_effect_objects[orb].mode, 1);
    int made = 0;
    for (const FieldActor& a : g_field_actors) made += (a.head.flags & OBJ_ACTIVE) != 0;
    EXPECT_EQ(made, 5);
    ASSERT_TRUE(cue(43, 4, 13));
    EXPECT_TRUE(flag(9));
    ASSERT_TRUE(arrived(196));
    ASSERT_TRUE(cue(1, 4, 14));
    ASSERT_TRUE(arrived(45));
    EXPECT_EQ(g_camera_distance, 1500);
    ASSERT_TRUE(cue(2, 4, 15));
    ASSERT_TRUE(arrived(174));
    ASSERT_TRUE(cue(13, 4, 16));
    EXPECT_TRUE(flag(10));
    ASSERT_TRUE(arrived(152));
    ASSERT_TRUE(cue(0, 4, 17));
    ASSERT_TRUE(arrived(174));
    EXPECT_EQ(g_field_draw_flags, 0);
    ASSERT_TRUE(says(30, 10));
    ASSERT_TRUE(reach(4, 19, 3));
    ASSERT_TRUE(cue(20, 4, 20));
    g_script_scratch[0] = 38;
    ASSERT_TRUE(reach(4, 21, 92));
    ASSERT_TRUE(cue(43, 4, 22));
    ASSERT_TRUE(cue(60, 4, 23));
    ASSERT_TRUE(cue(63, 4, 24));
    ASSERT_TRUE(cue(0, 0, 0));
    EXPECT_TRUE(flag(11));
    EXPECT_FALSE(locked());

    // The five talks of area 174, then the arrival that opens the good branch of scene 5.
    for (uint8_t handler : {6, 7, 8, 9, 10}) {
        FieldActor a{};
        talk(a, handler);
        EXPECT_EQ(a.script.program_counter, 1);
        fld_unlock_player();
    }
    for (uint8_t f : {12, 13, 14, 15, 16}) EXPECT_TRUE(flag(f)) << int(f);
    EXPECT_EQ(evt_call_arrival_hook(tiles(49.0), tiles(39.5)), 0);
    ASSERT_TRUE(reach(5, 6, 2));
    ASSERT_TRUE(cue(1, 5, 7));
    EXPECT_TRUE(has_effect(164));
    effect_moves_scene(8);
    ASSERT_TRUE(reach(5, 9, 2));
    EXPECT_FALSE(g_field_draw_flags & 0x04);
    effect_moves_scene(30);  // the cast scripts go on to the party change
    ASSERT_TRUE(reach(5, 31, 2));
    FieldActor& watcher = g_field_actors[6];
    watcher.head.flags = OBJ_ACTIVE;
    watcher.head.model_id = 776;
    ASSERT_TRUE(cue(42, 5, 32));
    EXPECT_EQ(watcher.script.script_index, 36);
    EXPECT_EQ(watcher.script.program_counter, 0);
    EXPECT_TRUE(flag(17));
    ASSERT_TRUE(cue(49, 5, 33));
    ASSERT_TRUE(world_.finish_fade());
    ASSERT_TRUE(says(101));
    ASSERT_TRUE(close_requests_until(6, 0));
    ASSERT_TRUE(arrived(198));

    // Scene 6: battle 55, the flashes, the visits and area 149.
    ASSERT_TRUE(world_.finish_fade());
    ASSERT_TRUE(reach(6, 1, 2));
    ASSERT_TRUE(cue(5, 6, 2, 3));
    ASSERT_TRUE(cue(8, 6, 3));
    ASSERT_TRUE(cue(9, 6, 4));
    ASSERT_TRUE(reach(6, 5, 32));
    ASSERT_TRUE(cue(11, 6, 6, 3));
    ASSERT_TRUE(reach(6, 7, 40));
    ASSERT_TRUE(reach(6, 9, 35));
    ASSERT_TRUE(cue(13, 6, 10));
    ASSERT_TRUE(cue(14, 6, 11));
    ASSERT_TRUE(cue(15, 6, 12));
    ASSERT_TRUE(reach(6, 14, 45));
    EXPECT_TRUE(world_.recorded("battle 55"));
    world_.win_battle(15);
    ASSERT_TRUE(reach(6, 16, 3));
    ASSERT_TRUE(cue(1, 6, 17, 3));
    ASSERT_TRUE(reach(6, 18, 62));
    EXPECT_EQ(g_script_scratch[1], 1);
    ASSERT_TRUE(reach(6, 19, 62));
    EXPECT_EQ(g_script_scratch[0], 2);
    ASSERT_TRUE(cue(0, 6, 20));
    ASSERT_TRUE(reach(6, 21, 62));
    ASSERT_TRUE(world_.finish_fade());
    ASSERT_TRUE(reach(6, 23, 124));
    EXPECT_TRUE(flag(19));
    ASSERT_TRUE(arrived(174));
    ASSERT_TRUE(cue(3, 6, 24));
    EXPECT_EQ(g_module15_shake_on, 1);
    ASSERT_TRUE(reach(6, 25, 10));
    EXPECT_EQ(g_module15_shake_on, 0);
    ASSERT_TRUE(cue(7, 6, 26));
    EXPECT_EQ(g_module15_shake_strength, 3);
    ASSERT_TRUE(cue(9, 6, 27));
    ASSERT_TRUE(cue(11, 6, 28));
    ASSERT_TRUE(arrived(198));
    EXPECT_EQ(g_module15_shake_strength, 4);
    ASSERT_TRUE(cue(1, 6, 29));
    ASSERT_TRUE(reach(6, 30, 14));
    ASSERT_TRUE(cue(0, 6, 31));
    ASSERT_TRUE(world_.finish_fade());
    ASSERT_TRUE(says(10));
    ASSERT_TRUE(reach(6, 34, 3));
    EXPECT_TRUE(flag(20));
    ASSERT_TRUE(arrived(174));
    ASSERT_TRUE(cue(3, 6, 35));
    ASSERT_TRUE(world_.finish_fade());
    ASSERT_TRUE(says(107));
    ASSERT_TRUE(reach(6, 38, 3));
    ASSERT_TRUE(arrived(198));
    ASSERT_TRUE(cue(1, 6, 39));
    ASSERT_TRUE(world_.finish_fade());
    ASSERT_TRUE(says(12));
    ASSERT_TRUE(reach(6, 42, 3));
    EXPECT_TRUE(flag(21));
    EXPECT_TRUE(sys_test_flag(g_global_flags, 88));
    ASSERT_TRUE(arrived(173));
    ASSERT_TRUE(cue(1, 6, 43));
    ASSERT_TRUE(cue(3, 6, 44));
    ASSERT_TRUE(world_.finish_fade());
    ASSERT_TRUE(says(12));
    ASSERT_TRUE(reach(6, 47, 3));
    ASSERT_TRUE(arrived(198));
    ASSERT_TRUE(cue(2, 6, 48));
    ASSERT_TRUE(cue(3, 6, 49));
    ASSERT_TRUE(reach(6, 50, 130));
    EXPECT_TRUE(flag(22));
    ASSERT_TRUE(arrived(149));
    EXPECT_EQ(g_module15_shake_on, 0);
    ASSERT_TRUE(reach(6, 51, 20));
    // At the near end of the ride's loop the scene goes back by 20 cells.
    g_view_pos_x = 25599;
    const int32_t origin = g_window_origin_x, target = g_view_target_x;
    world_.frames(1);
    EXPECT_EQ(g_window_origin_x, origin - 20);
    EXPECT_EQ(g_view_target_x, target - 0x140000);
    ASSERT_TRUE(cue(21, 6, 52));
    ASSERT_TRUE(world_.finish_fade());
    ASSERT_TRUE(reach(6, 53, 2));
    ASSERT_TRUE(world_.finish_fade());
    ASSERT_TRUE(reach(6, 54, 2));
    ASSERT_TRUE(reach(0, 0, 152));
    EXPECT_TRUE(world_.recorded("area 199 11927552 1212416 7"));
    EXPECT_EQ(g_event_module, 15);
    ASSERT_TRUE(arrived(199));
    EXPECT_EQ(g_event_module, ENDING_MODULE);
}

}  // namespace

namespace {

class ModuleFifteenTest : public ChapterFifteenTest {
protected:
    void SetUp() override { begin(174); }
};

// Every gate area by entry zone: the gate it starts with its converted view target and party
// spot, or the flag it only sets; a zone whose flag is set does nothing.
TEST_F(ModuleFifteenTest, TheGatesByAreaZoneAndFlag) {
    struct Gate {
        double view_x, view_z, spot_x, spot_z;
        uint8_t flag, formation;
    };
    const Gate gates[10] = {
        {7.0, 19.5, 7.5, 24.0, 32, 39},  {5.0, 20.0, 7.0, 24.0, 34, 40},  {31.5, 5.5, 33.0, 10.0, 37, 41},
        {33.5, 7.0, 35.5, 12.0, 39, 42}, {8.0, 19.5, 12.0, 19.5, 40, 43}, {32.0, 9.0, 36.0, 10.0, 41, 44},
        {6.0, 16.5, 7.0, 22.0, 42, 45},  {5.5, 18.0, 7.0, 22.0, 44, 46},  {34.0, 6.5, 38.0, 7.5, 46, 47},
        {7.5, 20.0, 7.5, 24.0, 47, 48},
    };
    struct Entry {
        uint16_t area;
        uint8_t zone;
        int gate;      // -1: the zone only sets its flag
        uint8_t flag;  // 0: none
    };
    const Entry entries[] = {
        {158, 0, 0, 32},  {158, 1, -1, 33}, {159, 0, 1, 34},  {159, 1, -1, 35}, {160, 0, -1, 36},
        {160, 1, 2, 37},  {161, 0, -1, 38}, {161, 1, 3, 39},  {162, 0, 4, 40},  {162, 1, 5, 41},
        {163, 0, 6, 42},  {163, 1, -1, 43}, {164, 0, 7, 44},  {164, 1, -1, 0},  {164, 2, -1, 0},
        {165, 0, -1, 45}, {165, 1, 8, 46},  {166, 0, 9, 47},  {166, 1, -1, 0},  {166, 3, -1, 0},
    };
    for (const Entry& e : entries) {
        SCOPED_TRACE(testing::Message() << e.area << " zone " << int(e.zone));
        for (bool flag_set : {false, true}) {
            clear_flags();
            if (flag_set && e.flag) set(e.flag);
            fld_unlock_player();
            evt_end_scene();
            g_view_target_x = g_view_target_z = 0;
            go_to(e.area, e.zone);
            const bool starts = e.gate >= 0 && !flag_set;
            EXPECT_EQ(g_scene_step, starts ? 2 : 0);
            EXPECT_EQ(locked(), starts);
            if (e.gate < 0 && e.flag) {
                EXPECT_TRUE(flag(e.flag));
            }
            if (e.flag == 0) {
                for (uint8_t f = 32; f <= 47; ++f) EXPECT_FALSE(flag(f)) << int(f);
            }
            if (!starts) continue;
            const Gate& g = gates[e.gate];
            EXPECT_EQ(g_view_target_x, tiles(g.view_x));
            EXPECT_EQ(g_view_target_z, tiles(g.view_z));
            EXPECT_EQ(g_battle_centre_x, tiles(g.spot_x));
            EXPECT_EQ(g_battle_centre_z, tiles(g.spot_z));
            EXPECT_EQ(g_module15_gate, e.gate);
            ASSERT_NE(g_module15_effect_slot, 255);
            EXPECT_EQ(g_effect_objects[g_module15_effect_slot].slot, 137);
            EXPECT_EQ(g_effect_objects[g_module15_effect_slot].parameter, e.gate);
            EXPECT_EQ(g_script_scratch[0], 1);
            EXPECT_FALSE(g_field_flags & 0x10);
        }
    }
}

// A lost gate battle parks the scene with the gate's flag clear, so the gate is armed again on
// the next entry; without a free effect object the gate waits for one and still fights its own
// formation.
TEST_F(ModuleFifteenTest, ALostGateStaysArmedAndAGateWaitsForItsEffect) {
    go_to(159, 0);
    fight_gate(40, false);
    EXPECT_FALSE(flag(34));
    go_to(159, 0);
    EXPECT_EQ(g_scene_step, 2);
    EXPECT_EQ(g_scene_substep, 0);

    fld_unlock_player();
    evt_end_scene();
    set(41);
    go_to(162, 1);
    sys_clear_flag(g_module_flag_blocks[15], 41);
    world_.fill_effect_pool();
    evt_module15_start_gate(5);
    EXPECT_EQ(g_module15_effect_slot, 255);
    kit_hold_pad(PAD_CROSS);
    world_.frames(3);
    EXPECT_EQ(g_scene_substep, 0);
    world_.empty_effect_pool();
    fight_gate(44, true);
    EXPECT_TRUE(flag(41));
}

// Scene 4 notes g_party_file, and the kept number is put back after the reload, with one or
// without.
TEST_F(ModuleFifteenTest, ThePartyFileAfterTheReunionsReload) {
    for (bool loaded_before : {false, true}) {
        SCOPED_TRACE(loaded_before);
        std::memset(g_field_actors, 0, sizeof g_field_actors);
        if (loaded_before) fld_load_party_model_set(7, 4, 2, 0);
        else g_party_file = PARTY_FILE_NONE_LOADED;
        const uint8_t before = g_party_file;
        at(4, 10);
        g_script_scratch[0] = 22;
        world_.frames(1);
        ASSERT_EQ(g_scene_substep, 11);
        if (loaded_before) {
            EXPECT_EQ(g_module15_counter, 255);  // nothing new was loaded
            EXPECT_EQ(g_party_file, before);
        } else {
            EXPECT_NE(g_module15_counter, 255);
            EXPECT_EQ(g_party_file, 255);
        }
        const uint8_t kept = loaded_before ? before : g_module15_counter;
        ASSERT_TRUE(reach(4, 12, 62));
        EXPECT_EQ(g_party_file, kept);
        EXPECT_NE(g_party_file, 255);
        EXPECT_EQ(g_script_scratch[0], 23);
    }
}

// The arrival at (49.0, 39 or 40) opens the good branch only with all five talks behind it.
TEST_F(ModuleFifteenTest, TheLastArrivalNeedsAllFiveTalks) {
    for (uint8_t f : {2, 4, 5}) set(f);
    for (uint8_t missing : {12, 13, 14, 15, 16}) {
        SCOPED_TRACE(int(missing));
        for (uint8_t f = 12; f <= 16; ++f) {
            if (f == missing) sys_clear_flag(g_module_flag_blocks[15], f);
            else set(f);
        }
        world_.clear_record();
        EXPECT_EQ(evt_call_arrival_hook(tiles(49.0), tiles(39.5)), 0);
        ASSERT_TRUE(reach(0, 0, 2));
        EXPECT_TRUE(world_.recorded("cast 15"));
        EXPECT_FALSE(locked());
    }
    set(16);
    EXPECT_EQ(evt_call_arrival_hook(tiles(49.5), tiles(39.5)), 0);  // not exactly at 49.0
    EXPECT_EQ(g_scene_step, 0);
    EXPECT_EQ(evt_call_arrival_hook(tiles(49.0), tiles(40.0)), 0);
    EXPECT_EQ(g_scene_step, 5);
    EXPECT_EQ(g_scene_substep, 5);
}

// Only the exact step at x 65.5 of area 174's zone 0 takes the step.
TEST_F(ModuleFifteenTest, OnlyArea174sExactStepIsTaken) {
    struct Row {
        uint16_t area;
        uint8_t zone;
        int32_t x, z;
        int8_t result, step;
        uint8_t substep;
    };
    const Row rows[] = {
        {174, 0, tiles(65.5), tiles(34.0), 1, 4, 0},  {174, 0, tiles(65.5), tiles(36.5), 1, 4, 0},
        {174, 0, tiles(65.0), tiles(35.0), 0, 0, 0},  {174, 0, tiles(65.5), tiles(37.0), 0, 0, 0},
        {174, 1, tiles(65.5), tiles(35.0), 0, 0, 0},  {173, 1, tiles(10.0), tiles(71.5), 0, 3, 15},
        {173, 1, tiles(10.0), tiles(71.0), 0, 0, 0},  {173, 2, tiles(45.0), tiles(127.5), 0, 3, 0},
        {173, 2, tiles(44.5), tiles(125.0), 0, 0, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.area << " " << std::hex << r.x << " " << r.z);
        g_area_number = r.area;
        g_area_entry_zone = r.zone;
        fld_unlock_player();
        evt_end_scene();
        EXPECT_EQ(evt_module15_step_hook(r.x, r.z), r.result);
        EXPECT_EQ(g_scene_step, r.step);
        EXPECT_EQ(g_scene_substep, r.substep);
    }
}

// The ending branch: once 0x0008 is held the screen darkens and the game's thread restarts at
// the game entry; nothing of that frame runs after the restart.
TEST_F(ModuleFifteenTest, TheEndingBranchReturnsTheGameToItsStart) {
    at(5, 24);
    kit_hold_pad(PAD_CROSS);
    world_.frames(3);
    EXPECT_EQ(g_scene_substep, 24);
    kit_hold_pad(PAD_R1);
    world_.frames(1);
    EXPECT_EQ(g_scene_substep, 25);
    ASSERT_TRUE(world_.finish_fade());
    uint16_t button_map[BUTTON_MAP_WORDS];
    std::memcpy(button_map, g_button_map, sizeof button_map);
    g_party_file = 3;
    g_event_routine = EVENT_ROUTINE_MESSAGE_216;  // the frame would run it after the module
    g_event_routine_state = 0;
    world_.clear_record();
    // The game entry runs in the game's slot: the party file is forgotten, the loop stopped.
    EXPECT_TRUE(world_.run_until([] { return g_party_file == PARTY_FILE_NONE_LOADED; }, 5));
    EXPECT_FALSE(g_game_loop_running);
    std::memcpy(g_button_map, button_map, sizeof g_button_map);  // the entry set the default keys
    EXPECT_FALSE(world_.recorded("message 216"));
}

// The flash countdown gives 21 to 39 frames by the generator's next value.
TEST_F(ModuleFifteenTest, TheFlashStepWaits21To39Frames) {
    // Generator states whose next value leaves the remainders 0, 37 and 19 of 38.
    auto state_for = [](int remainder) {
        for (uint32_t s = 1;; ++s) {
            const int r = static_cast<int>(((s * 214013u + 2531011u) >> 16) & 0x7FFF);
            if (r % 38 == remainder) return s;
        }
    };
    for (auto [remainder, frames] : {std::pair{0, 21}, std::pair{37, 39}, std::pair{19, 30}}) {
        SCOPED_TRACE(remainder);
        at(6, 17);
        g_scene_wait = 1;
        g_script_scratch[1] = 0;
        g_rand_state = state_for(remainder);
        world_.frames(1);
        EXPECT_EQ(g_scene_substep, 18);
        EXPECT_EQ(g_script_scratch[1], 1);
        EXPECT_EQ(g_module15_counter, frames);
        world_.frames(1);  // sub-step 18 counts it down
        EXPECT_EQ(g_module15_counter, frames - 1);
    }
}

// Scene 6's shake at strength 4 moves the camera by 16 and leaves no offset once it is off, at
// whatever point of its cycle it stops.
TEST_F(ModuleFifteenTest, TheShakeMovesBy16AndLeavesNoOffset) {
    for (uint16_t wait : {5, 6, 7, 8}) {
        SCOPED_TRACE(wait);
        at(6, 23);
        g_script_scratch[0] = 3;
        const int16_t before = g_camera_offset_y;
        g_frame_counter = 0;
        world_.frames(1);
        ASSERT_EQ(g_scene_substep, 24);
        EXPECT_EQ(g_module15_shake_on, 1);
        g_scene_wait = wait;
        int16_t highest = before;
        for (uint32_t f = 1; g_scene_substep == 24 && f < 20; ++f) {
            g_frame_counter = f;
            world_.frames(1);
            highest = std::max(highest, g_camera_offset_y);
        }
        EXPECT_EQ(g_scene_substep, 25);
        EXPECT_EQ(highest - before, 16);
        EXPECT_EQ(g_camera_offset_y, before);
        EXPECT_EQ(g_module15_shake_on, 0);
    }
}

// The grey fade leaves row 11 alone and keeps bit 15; mode 0 moves a step, mode 1 sets the grey.
TEST_F(ModuleFifteenTest, TheGreyFadeKeepsRow11AndBit15) {
    const uint16_t red = 0x8000 | 30, blue_green = (20 << 10) | (10 << 5);
    for (int row = 0; row < CLUT_ROWS; ++row)
        for (int i = 0; i < 256; ++i) g_clut_image[row][i] = (i & 1) ? blue_green : red;
    g_clut_dirty = 0;
    evt_module15_grey_fade(0);
    EXPECT_EQ(g_clut_image[0][0], 0x8000 | (1 << 10) | (1 << 5) | 29);  // grey 10: one step each
    EXPECT_EQ(g_clut_image[0][1], (19 << 10) | (10 << 5) | 1);
    EXPECT_EQ(g_clut_image[11][0], red);
    EXPECT_EQ(g_clut_image[11][1], blue_green);
    EXPECT_EQ(g_clut_dirty, 1);
    evt_module15_grey_fade(1);
    const uint16_t grey_red = (29 + 1 + 1) / 3;
    EXPECT_EQ(g_clut_image[5][0], 0x8000 | grey_red << 10 | grey_red << 5 | grey_red);
    EXPECT_EQ(g_clut_image[31][1], (10 << 10) | (10 << 5) | 10);
    EXPECT_EQ(g_clut_image[11][0], red);
}

}  // namespace
