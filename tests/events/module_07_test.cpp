// Story module 7, the seventh chapter, on the story harness: the walk from area 175 to the load
// of area 32 that makes module 8 current; scene 4's bursts, scene 6's figures, walkers and
// shaking camera, and area 82's trigger.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "core/data/flags.h"
#include "core/data/area_state.h"
#include "core/data/mode_state.h"
#include "core/party/characters.h"
#include "effects/effects.h"
#include "events/event_core.h"
#include "events/modules/modules.h"
#include "events/scene_toolkit.h"
#include "field/actors/field_actor.h"
#include "field/actors/view_actor.h"
#include "core/party/items.h"
#include "core/ui/message_window.h"
#include "field/field.h"
#include "field/map/map.h"
#include "field/party/party_actor.h"
#include "field/story_names.h"
#include "platform/frame_loop.h"
#include "support/kits/story_harness.h"
#include "chapter_walk.h"

namespace {

class ChapterSevenTest : public ChapterWalk {
protected:
    ChapterSevenTest() : ChapterWalk(7) {}
    void SetUp() override {
        world_.start(7, 175);
        world_.clear_record();
    }
    static void script_starts(int8_t step, uint8_t substep) {
        fld_lock_player();
        evt_start_scene(step, substep);
    }
    static int effects_of_kind(uint8_t kind) {
        int count = 0;
        for (const EffectObject& e : g_effect_objects) count += e.flags && e.slot == kind;
        return count;
    }
    // The kind-73 figures standing, by their state byte.
    static int figures(uint8_t n) {
        int count = 0;
        for (const EffectObject& e : g_effect_objects)
            if (e.flags && e.slot == 73 && e.mode == n) ++count;
        return count;
    }
    ChapterStreams streams_{"OYASUMI"};
};

// The walk: scenes 1 to 3 in area 175 with battle 29, scene 4 and battle 30 in area 103, scene 5
// from area 74 through 53 to 88, talk handlers 0 to 2, scene 8 in area 105, and scene 6 in area
// 85 with battle 31 to the load of area 32 that makes module 8 current.
TEST_F(ChapterSevenTest, TheChapterFromArea175ToTheLoadOfArea32ThatMakesModule8Current) {
    EXPECT_EQ(g_event_module, 7);
    EXPECT_EQ(g_scene_step, 0);
    go_to(175, 1);
    EXPECT_EQ(g_scene_step, 1);
    EXPECT_TRUE(locked());
    ASSERT_TRUE(message_shown(1, 60));
    world_.close_message();
    ASSERT_TRUE(reach(1, 2, 3));
    EXPECT_EQ(g_view_target_x, 0x2d8000);
    ASSERT_TRUE(reach(1, 3, 100));
    ASSERT_TRUE(cue(21, 0, 0));
    EXPECT_TRUE(flag(0));
    EXPECT_FALSE(locked());

    // Scene 2: the question, the yes of area 175's choice handler, battle 29.
    stand_at(30, 34);
    EXPECT_EQ(evt_call_step_hook(30 << 16, 34 << 16), 1);
    ASSERT_TRUE(message_shown(17));
    g_scene_substep = 3;  // the choice handler's yes
    world_.close_message();
    ASSERT_TRUE(reach(2, 5, 200));
    ASSERT_TRUE(reach(2, 6, 40));
    EXPECT_TRUE(g_event_scene_flags & SCENE_FLAG_ALT_MAP);
    EXPECT_TRUE(world_.recorded("area 175 2359296 1966080 129"));
    ASSERT_TRUE(arrived(175));
    ASSERT_TRUE(reach(2, 9, 300));
    ASSERT_TRUE(cue(3, 2, 10));
    ASSERT_TRUE(cue(4, 2, 11));
    ASSERT_TRUE(cue(5, 2, 12));
    ASSERT_TRUE(cue(10, 2, 13));
    ASSERT_TRUE(cue(11, 2, 14));
    ASSERT_TRUE(cue(12, 2, 15));
    ASSERT_TRUE(cue(13, 2, 16));
    ASSERT_TRUE(reach(2, 17, 200));
    ASSERT_TRUE(cue(18, 2, 18));
    ASSERT_TRUE(reach(2, 19, 200));
    ASSERT_TRUE(cue(34, 2, 20));
    EXPECT_EQ(effects_of_kind(56), 1);
    g_scene_substep = 21;  // from outside the module
    ASSERT_TRUE(reach(2, 25, 400));
    ASSERT_TRUE(cue(69, 2, 26));
    ASSERT_TRUE(cue(70, 2, 27));
    EXPECT_TRUE(flag(1));
    EXPECT_TRUE(world_.recorded("battle 29"));
    world_.win_battle(28);
    ASSERT_TRUE(reach(0, 0, 2));
    EXPECT_FALSE(locked());

    // Scene 3 from the area logic: the stream, the alternate map cleared, back into area 175.
    go_to(175, 1);
    EXPECT_EQ(g_scene_step, 3);
    EXPECT_EQ(g_view_target_x, 0x2d8000);
    ASSERT_TRUE(cue(3, 3, 1));
    ASSERT_TRUE(cue(13, 3, 2));
    ASSERT_TRUE(cue(16, 3, 3));
    ASSERT_TRUE(reach(3, 4, 200));
    world_.frames(2);
    world_.end_stream();
    ASSERT_TRUE(reach(3, 5, 5));
    EXPECT_TRUE(flag(2));
    EXPECT_FALSE(g_event_scene_flags & SCENE_FLAG_ALT_MAP);
    ASSERT_TRUE(arrived(175));
    ASSERT_TRUE(reach(0, 0, 400));
    EXPECT_FALSE(locked());
    go_to(175, 1);
    EXPECT_EQ(g_scene_step, 0);  // flag 2: scene 3 only once

    // Area 103: the arrival row, the balloon, battle 30 after the bursts.
    go_to(103);
    EXPECT_EQ(evt_call_arrival_hook(74 << 16, 0x208000), 0);
    EXPECT_EQ(evt_call_arrival_hook(74 << 16, 0x200000), 1);
    EXPECT_TRUE(locked());
    ASSERT_TRUE(reach(4, 1, 2));
    const uint8_t balloon = leader().parameter;
    ASSERT_LT(balloon, EFFECT_OBJECT_COUNT);
    EXPECT_EQ(g_effect_objects[balloon].slot, 6);
    EXPECT_EQ(g_effect_objects[balloon].kind, 1);
    world_.frames(3);
    EXPECT_EQ(g_scene_substep, 1);
    g_effect_objects[balloon].flags = 0;  // the balloon has gone
    ASSERT_TRUE(reach(4, 2, 2));
    ASSERT_TRUE(cue(2, 4, 3));
    ASSERT_TRUE(cue(9, 4, 4));
    ASSERT_TRUE(cue(10, 4, 5));
    ASSERT_TRUE(reach(4, 6, 150));
    EXPECT_EQ(g_script_scratch[0], 11);
    ASSERT_TRUE(cue(12, 4, 7));
    ASSERT_TRUE(cue(13, 4, 8));
    world_.frames(40);
    ASSERT_TRUE(cue(14, 4, 9));
    ASSERT_TRUE(cue(15, 4, 10));
    ASSERT_TRUE(cue(18, 4, 11));
    EXPECT_TRUE(world_.recorded("battle 30"));
    world_.win_battle(12);
    signal(19);  // battle 30's victory also adds 1 to byte 0
    ASSERT_TRUE(reach(0, 0, 2));
    EXPECT_TRUE(flag(3));
    EXPECT_EQ(evt_call_arrival_hook(74 << 16, 0x200000), 0);

    // Area 74 from entry zone 1, then its step row: scene 5 through area 53 to area 88.
    go_to(74, 1);
    EXPECT_TRUE(flag(4));
    EXPECT_EQ(g_current_music, 1);
    EXPECT_EQ(evt_call_step_hook(0x348000, 20 << 16), 1);
    ASSERT_TRUE(arrived(53, 100));
    EXPECT_EQ(g_view_actor.head.height >> 16, 3456);
    ASSERT_TRUE(cue(9, 0, 0, 10));
    EXPECT_TRUE(flag(7));
    ASSERT_TRUE(arrived(88));
    EXPECT_EQ(evt_call_step_hook(0x348000, 20 << 16), 0);

    // The talk handlers: their flags, the cast, the actor on its own move script.
    FieldActor actor{};
    talk(actor, 1);
    EXPECT_TRUE(flag(11));
    EXPECT_TRUE(world_.recorded("item key:5 +1") || sys_has_key_item(5));
    EXPECT_EQ(actor.head.mode, 4);
    EXPECT_EQ(actor.script.script_index, 6);
    EXPECT_EQ(actor.script.speed_index, 2);
    EXPECT_TRUE(locked());
    fld_unlock_player();  // the scripts' own release

    // Area 105: global flag 79 on the load; the step row's message (scene 8).
    go_to(105);
    EXPECT_TRUE(sys_test_flag(g_global_flags, 79));
    leader().facing = 4;
    world_.clear_record();
    EXPECT_EQ(evt_call_step_hook(10 << 16, 30 << 16), 1);
    world_.frames(1);
    ASSERT_TRUE(message_shown(1));
    world_.close_message();
    ASSERT_TRUE(reach(0, 0, 3));
    EXPECT_FALSE(locked());

    // Area 85: scene 6's opening, the trigger cells' message, then the action zone.
    go_to(85);
    EXPECT_EQ(g_scene_step, 6);
    EXPECT_EQ(fld_read_attr_grid(37, 61), 81);
    ASSERT_TRUE(cue(5, 6, 1));
    ASSERT_TRUE(cue(7, 0, 0));
    EXPECT_TRUE(flag(8));
    EXPECT_EQ(evt_call_step_hook(37 << 16, 0x1c8000), 1);
    world_.frames(1);
    ASSERT_TRUE(message_shown(2));
    world_.close_message();
    ASSERT_TRUE(reach(0, 0, 3));
    EXPECT_FALSE(g_player_flags & 0x100);

    leader().facing = 1;
    stand_at(37, 61);
    EXPECT_GE(evt_call_action_hook(37, 61), 0);
    ASSERT_TRUE(message_shown(6));
    world_.close_message();
    ASSERT_TRUE(reach(6, 12, 3));
    ASSERT_TRUE(cue(3, 6, 13));
    EXPECT_EQ(figures(0), 1);
    ASSERT_TRUE(reach(6, 14, 210));
    EXPECT_EQ(figures(1), 1);
    ASSERT_TRUE(cue(7, 6, 15));
    ASSERT_TRUE(reach(6, 16, 170));
    EXPECT_EQ(figures(2), 1);
    ASSERT_TRUE(reach(6, 18, 12));
    ASSERT_TRUE(cue(19, 6, 19));
    EXPECT_TRUE(world_.recorded("battle 31"));
    world_.win_battle(20);
    ASSERT_TRUE(reach(6, 21, 2));
    EXPECT_TRUE(flag(9));
    ASSERT_TRUE(arrived(85));
    EXPECT_EQ(fld_read_attr_grid(37, 61), 80);
    ASSERT_TRUE(cue(20, 6, 22));
    ASSERT_TRUE(cue(21, 6, 23));
    EXPECT_EQ(figures(9), 1);
    ASSERT_TRUE(reach(6, 27, 260));
    ASSERT_TRUE(cue(26, 6, 28));
    ASSERT_TRUE(message_shown(17));
    world_.close_message();
    ASSERT_TRUE(reach(6, 29, 3));
    ASSERT_TRUE(cue(28, 6, 30));
    ASSERT_TRUE(message_shown(18));
    world_.close_message();
    ASSERT_TRUE(reach(6, 31, 3));
    ASSERT_TRUE(cue(30, 6, 32));
    ASSERT_TRUE(cue(31, 6, 33));
    ASSERT_TRUE(reach(6, 36, 400));
    ASSERT_TRUE(cue(37, 6, 37));
    ASSERT_TRUE(cue(38, 6, 38));
    ASSERT_TRUE(cue(39, 6, 39));
    ASSERT_TRUE(cue(41, 0, 0));
    EXPECT_FALSE(locked());
    EXPECT_EQ(g_event_module, 7);
    ASSERT_TRUE(arrived(32, 100));
    EXPECT_EQ(g_event_module, 8);
}

// Scene 4's bursts: each row's set piece at its cell on its frame with its sound; a row whose
// frame finds the pool full is lost alone; byte 0 = 15 at frame 200 stops the rest.
TEST_F(ChapterSevenTest, TheBurstsOnTheirFrames) {
    struct Row {
        int16_t tile_x, tile_z, frame;
    };
    const Row rows[] = {{89, 21, 32},  {88, 22, 48},  {87, 24, 80},  {90, 25, 96},
                        {88, 26, 112}, {89, 27, 120}, {89, 29, 136}, {86, 27, 144},
                        {87, 30, 160}, {86, 31, 176}, {85, 29, 192}, {83, 28, 224}};
    for (uint16_t id : {514, 515, 516}) world_.watch_sound(id);
    go_to(103);
    script_starts(4, 8);
    g_scene_wait = 0;
    signal(0);
    world_.clear_record();
    std::vector<int> spawned_at;  // the frames (the count before it moved on) that spawned one
    bool filled = false;
    for (int frame = 0; frame <= 240; ++frame) {
        ASSERT_EQ(g_scene_wait, frame);
        if (frame == 96) {
            world_.fill_effect_pool();  // row 3 finds no slot
            filled = true;
        } else if (filled) {
            world_.empty_effect_pool();
            filled = false;
        }
        if (frame == 150) signal(14);  // the pan: sub-step 9, the bursts go on
        if (frame == 200) signal(15);  // stops them
        const int before = effects_of_kind(24);
        world_.clear_record();
        world_.frames(1);
        if (frame >= 200) break;
        const int now = effects_of_kind(24);
        if (now > before) {
            spawned_at.push_back(frame);
            const int row = static_cast<int>(std::find_if(std::begin(rows), std::end(rows),
                                                          [&](const Row& r) { return r.frame == frame; }) -
                                              std::begin(rows));
            ASSERT_LT(row, 12);
            EXPECT_TRUE(world_.recorded("sound " + std::to_string(514 + row % 3))) << frame;
            bool at_cell = false;
            for (const EffectObject& e : g_effect_objects)
                at_cell |= e.flags && e.slot == 24 && e.mode == 24 && (e.x >> 16) == rows[row].tile_x &&
                           (e.z >> 16) == rows[row].tile_z;
            EXPECT_TRUE(at_cell) << frame;
        } else {
            EXPECT_FALSE(world_.recorded("sound 514") || world_.recorded("sound 515") ||
                         world_.recorded("sound 516"))
                << frame;
        }
    }
    const std::vector<int> want = {32, 48, 80, 112, 120, 136, 144, 160, 176, 192};  // not 96, not 224
    EXPECT_EQ(spawned_at, want);
    EXPECT_EQ(g_scene_substep, 10);
    world_.frames(30);
    EXPECT_EQ(effects_of_kind(24), 10);
}

// Scene 6: figure 1 only in the frame the count stands at 136 (a full pool then loses it), the
// fourteen walkers with their delays, fewer when fewer field actors are free.
TEST_F(ChapterSevenTest, TheFiguresAndTheWalkers) {
    go_to(85);
    evt_end_scene();
    for (bool full_at_136 : {false, true}) {
        SCOPED_TRACE(full_at_136);
        for (EffectObject& e : g_effect_objects) e.flags = 0;
        script_starts(6, 13);
        g_scene_wait = 140;
        int appeared_at = -1;
        for (int frame = 0; frame < 8; ++frame) {
            const uint16_t wait = g_scene_wait;
            if (wait == 136 && full_at_136) world_.fill_effect_pool();
            world_.frames(1);
            world_.empty_effect_pool();
            if (appeared_at < 0 && figures(1) == 1) appeared_at = wait;
        }
        EXPECT_EQ(figures(1), full_at_136 ? 0 : 1);
        EXPECT_EQ(appeared_at, full_at_136 ? -1 : 136);
    }

    struct Want {
        int tile_x, tile_z, script, delay;
    } want[14] = {{34, 62, 6, 0},  {40, 64, 6, 0},  {38, 69, 6, 0},  {35, 64, 7, 16}, {32, 61, 7, 16},
                  {41, 69, 7, 16}, {36, 67, 8, 32}, {39, 72, 8, 32}, {33, 68, 6, 48}, {38, 62, 6, 48},
                  {37, 61, 6, 64}, {30, 61, 6, 64}, {28, 63, 6, 80}, {42, 66, 6, 80}};
    for (int free_actors : {FIELD_ACTOR_COUNT, 5}) {
        SCOPED_TRACE(free_actors);
        for (int i = 0; i < FIELD_ACTOR_COUNT; ++i) g_field_actors[i].head.flags = i < FIELD_ACTOR_COUNT - free_actors ? OBJ_ACTIVE : 0;
        evt_module07_place_figures();
        int placed = 0;
        for (int i = FIELD_ACTOR_COUNT - free_actors; i < FIELD_ACTOR_COUNT; ++i) {
            const FieldActor& a = g_field_actors[i];
            if (!a.head.flags) continue;
            ASSERT_LT(placed, 14);
            const Want& w = want[placed++];
            EXPECT_EQ(a.head.x, w.tile_x << 16);
            EXPECT_EQ(a.head.z, w.tile_z << 16);
            EXPECT_EQ(a.head.height, 2560 << 16);
            EXPECT_EQ(a.script.script_index, w.script);
            if (w.delay == 0) {
                EXPECT_EQ(a.head.mode, 4);  // walking at once
            } else {
                EXPECT_EQ(a.head.mode, 5);
                EXPECT_EQ(a.script.pause, w.delay);
                EXPECT_EQ(a.head.sub_state, 4);  // the move script after the delay
            }
        }
        EXPECT_EQ(placed, std::min(free_actors, 14));
    }
}

// Scene 6's camera shake: 4 a step from sub-step 32 on, 8 at sub-step 39, nothing over a whole
// cycle, and the offset back at its start when the chapter ends in the middle of one.
TEST_F(ChapterSevenTest, TheShakeAndItsEnd) {
    go_to(85);
    evt_end_scene();
    g_camera_offset_y = 10;
    script_starts(6, 32);
    signal(0);
    // The shake's pattern follows the frame counter, which the program's frame loop advances.
    auto tick = [&] {
        ++g_frame_counter;
        world_.frames(1);
    };
    auto steps = [&](int frames) {
        std::vector<int> d;
        for (int i = 0; i < frames; ++i) {
            const int16_t before = g_camera_offset_y;
            tick();
            d.push_back(g_camera_offset_y - before);
        }
        return d;
    };
    std::vector<int> d = steps(8);
    int sum = 0, biggest = 0;
    for (int v : d) {
        sum += v;
        biggest = std::max(biggest, std::abs(v));
    }
    EXPECT_EQ(sum, 0);
    EXPECT_EQ(biggest, 4);
    EXPECT_EQ(g_camera_offset_y, 10);

    g_scene_substep = 39;
    signal(40);
    d = steps(8);
    sum = biggest = 0;
    for (int v : d) {
        sum += v;
        biggest = std::max(biggest, std::abs(v));
    }
    EXPECT_EQ(sum, 0);
    EXPECT_EQ(biggest, 8);
    // Mid-cycle: the chapter ends with the camera displaced by the shake; it goes back.
    for (int i = 0; i < 4 && g_camera_offset_y == 10; ++i) tick();
    ASSERT_NE(g_camera_offset_y, 10);
    signal(41);
    tick();
    EXPECT_EQ(g_scene_step, 0);
    EXPECT_EQ(g_camera_offset_y, 10);
    for (int i = 0; i < 3; ++i) tick();
    EXPECT_EQ(g_camera_offset_y, 10);
}

// Area 82's trigger: the step taken and the player locked with byte 0 = 16, no scene; nothing
// with flag 4 and character 2 in the party, or with the leader facing 4, 5 or 6.
TEST_F(ChapterSevenTest, Area82sTriggerLocksWithoutAScene) {
    go_to(82);
    struct Case {
        const char* what;
        bool flag_4, character_2;
        uint8_t facing;
        int32_t tile_x, tile_z;
        int result;
    } cases[] = {
        {"inside", false, false, 0, 34, 60, 1},
        {"far corner", true, false, 3, 37, 64, 1},
        {"character 2 without flag 4", false, true, 7, 35, 62, 1},
        {"flag 4 and character 2", true, true, 0, 35, 62, 0},
        {"facing 4", false, false, 4, 35, 62, 0},
        {"facing 6", false, false, 6, 35, 62, 0},
        {"past x", false, false, 0, 38, 62, 0},
        {"before z", false, false, 0, 35, 59, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clear_flags();
        if (c.flag_4) set(4);
        g_party_count = 2;
        g_party_actors[0].character.character_id = 0;
        g_party_actors[1].character.character_id = c.character_2 ? 2 : 1;
        leader().facing = c.facing;
        fld_unlock_player();
        signal(0);
        EXPECT_EQ(evt_call_step_hook(c.tile_x << 16, c.tile_z << 16), c.result);
        EXPECT_EQ(g_script_scratch[0], c.result ? 16 : 0);
        EXPECT_EQ(locked(), c.result == 1);
        EXPECT_EQ(g_scene_step, 0);
    }
    fld_unlock_player();
}

}  // namespace
