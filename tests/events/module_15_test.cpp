// Story module 15 on the story harness: the main line through a gate, the story of areas 173 and
// 174, scenes 4 to 6 and the load of area 199 that makes module 17 current; the gate table, a lost
// gate, the model-set reload of scene 4, the short arrival, the ending branch's restart, the
// flash countdown, the shake and the grey fade.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/data/flags.h"
#include "core/flow/area_change.h"
#include "core/flow/boot.h"
#include "core/flow/game_loop.h"
#include "core/flow/transitions.h"
#include "core/media/palettes.h"
#include "effects/effects.h"
#include "events/event_core.h"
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
    const int shifts = story_count("area_149_shift_scene_back");
    world_.frames(3);
    EXPECT_EQ(story_count("area_149_shift_scene_back"), shifts + 3);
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
