// Story module 3, the third chapter, on the story harness: the walk from the first load after the
// advance to the load that makes module 4 current; the voice that plays inside a talk, scene 8's
// rising with its afterimages and sounds, and scene 3's two ways on after battle 16.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/data/flags.h"
#include "core/data/area_state.h"
#include "core/data/mode_state.h"
#include "core/media/sound_driver.h"
#include "core/party/characters.h"
#include "core/party/items.h"
#include "core/ui/message_window.h"
#include "effects/effects.h"
#include "events/event_core.h"
#include "events/modules/modules.h"
#include "events/scene_toolkit.h"
#include "field/actors/field_actor.h"
#include "field/actors/view.h"
#include "field/field.h"
#include "field/map/map.h"
#include "field/party/party_actor.h"
#include "field/story_names.h"
#include "platform/sound/sound_output.h"
#include "support/kits/field_kit.h"
#include "support/kits/story_harness.h"
#include "chapter_walk.h"

namespace {

class ChapterThreeTest : public ChapterWalk {
protected:
    ChapterThreeTest() : ChapterWalk(3) {}
    void SetUp() override {
        world_.start(3, 51);
        world_.clear_record();
    }
    // A hook that answers with message n: the step taken and bit 8 holding the player.
    void answered_with(int32_t result, uint16_t n) {
        EXPECT_EQ(result, 1);
        EXPECT_TRUE(g_player_flags & 0x100);
        world_.frames(1);
        EXPECT_TRUE(world_.message_open());
        EXPECT_TRUE(world_.recorded("message " + std::to_string(n)));
    }
    void closes_and_releases() {
        world_.close_message();
        world_.frames(2);
        EXPECT_FALSE(g_player_flags & 0x100);
    }
    // Scene 8 from the arrival row on, with the scripts' cues, to the chapter's end.
    void run_scene_8() {
        ASSERT_TRUE(reach(8, 4, 35));
        ASSERT_TRUE(cue(16, 8, 5));
        ASSERT_TRUE(cue(19, 8, 6, 20));
        ASSERT_TRUE(reach(8, 14, 320));
        ASSERT_TRUE(cue(21, 8, 16));
        ASSERT_TRUE(cue(23, 8, 18, 3));
        ASSERT_TRUE(reach(8, 19, 12));
        ASSERT_TRUE(cue(28, 8, 20));
        ASSERT_TRUE(cue(39, 0, 0));
        EXPECT_TRUE(flag(30));
    }
    // The streams the chapter plays: 0, 2 and 3.
    ChapterStreams streams_{"OYASUMI", "ITEM01", "NAKAMA02"};
};

TEST_F(ChapterThreeTest, TheChapterFromArea51ToTheLoadThatMakesModule4Current) {
    EXPECT_EQ(g_event_module, 3);

    // Area 51: scene 2, then scene 1 with its three flashes and the gene.
    EXPECT_EQ(evt_call_step_hook(0x30000, 0x60000), 0);
    EXPECT_EQ(g_scene_step, 2);
    ASSERT_TRUE(reach(2, 1, 2));
    EXPECT_EQ(g_script_scratch[0], 10);
    ASSERT_TRUE(cue(40, 1, 1));
    ASSERT_TRUE(reach(1, 2, 2));
    ASSERT_TRUE(cue(41, 1, 3));
    ASSERT_TRUE(cue(42, 1, 4));
    EXPECT_TRUE(world_.recorded_in_order({"effect kind 20 slot 0", "effect kind 20 slot 1"}));
    ASSERT_TRUE(cue(50, 1, 5));
    EXPECT_TRUE(flag(1));
    EXPECT_EQ(g_owned_genes & 1u, 1u);
    EXPECT_TRUE(world_.recorded("area 45 2621440 3473408 134"));
    ASSERT_TRUE(arrived(45));
    EXPECT_TRUE(locked());
    EXPECT_EQ(g_camera_distance, 700);
    ASSERT_TRUE(reach(1, 7, 40));
    ASSERT_TRUE(cue(2, 3, 0));
    EXPECT_TRUE(flag(2));
    ASSERT_TRUE(arrived(39));

    // Area 39, then 41: scene 3's first part.
    ASSERT_TRUE(message_shown(1, 10));
    world_.close_message();
    ASSERT_TRUE(reach(3, 2, 3));
    EXPECT_EQ(g_field_draw_flags, FIELD_DRAW_ALL);
    ASSERT_TRUE(cue(34, 3, 3));
    ASSERT_TRUE(reach(3, 4, 46));
    EXPECT_TRUE(world_.recorded("area 41 2293760 2949120 5"));
    EXPECT_EQ(g_area_music, 49);
    ASSERT_TRUE(arrived(41));
    EXPECT_EQ(g_view_yaw, 270);
    ASSERT_TRUE(reach(3, 5, 70));  // area 41's count of 60 runs out first
    EXPECT_EQ(g_script_scratch[0], 1);
    ASSERT_TRUE(cue(2, 3, 50));
    ASSERT_TRUE(cue(9, 3, 6));
    ASSERT_TRUE(cue(24, 3, 7));
    EXPECT_TRUE(flag(4));
    ASSERT_TRUE(cue(37, 3, 8));
    EXPECT_TRUE(flag(3));
    EXPECT_FALSE(locked());
    world_.script_writes(1, 21);
    ASSERT_TRUE(reach(3, 9, 2));
    EXPECT_TRUE(flag(5));
    ASSERT_TRUE(cue(43, 0, 0));
    EXPECT_TRUE(flag(6));

    // The area 41 step row: the second part, battle 16 and the voice.
    EXPECT_EQ(evt_call_step_hook(0x5c0000, 0x78000), 1);
    EXPECT_TRUE(flag(7));
    ASSERT_TRUE(reach(3, 11, 2));
    EXPECT_TRUE(locked());
    EXPECT_TRUE(world_.recorded("cast 5"));
    ASSERT_TRUE(cue(15, 3, 12));
    EXPECT_TRUE(world_.recorded("battle 16"));
    EXPECT_EQ(evt_call_step_hook(0x5c0000, 0x78000), 0);  // flag 7: the row is spent
    // Byte 0 = 20: the view goes to the second member and the scene waits for it.
    place_leader(0x5c0000, 0x78000);
    g_party_actors[1].head.x = 0x5c0000;
    g_party_actors[1].head.z = 0x78000;
    win(20);
    ASSERT_TRUE(reach(3, 13, 3));
    EXPECT_EQ(g_view_target_x, g_party_actors[1].head.x);
    ASSERT_TRUE(reach(3, 14, 1000)) << g_view_target_x << " " << g_view_position_x << " " << int(g_view_catch_up);
    EXPECT_EQ(g_script_scratch[0], 21);
    ASSERT_TRUE(cue(29, 3, 15));
    world_.frames(3);
    EXPECT_EQ(g_scene_substep, 15);
    world_.end_stream();
    ASSERT_TRUE(reach(3, 16, 2));
    EXPECT_EQ(g_script_scratch[0], 30);
    ASSERT_TRUE(cue(31, 0, 0, 3));
    EXPECT_FALSE(locked());

    // Area 37: scene 4 from talk handler 0, its parked sub-step 5, then talk handlers 1 to 4.
    go_to(37);
    EXPECT_EQ(g_field_draw_flags, FIELD_DRAW_ALL);
    talk(0);
    EXPECT_TRUE(flag(20));
    ASSERT_TRUE(reach(4, 1, 2));
    ASSERT_TRUE(cue(4, 4, 2));
    ASSERT_TRUE(message_shown(32, 40));
    world_.close_message();
    ASSERT_TRUE(reach(4, 4, 3));
    EXPECT_TRUE(world_.recorded("area 37 2949120 2621440 129"));
    ASSERT_TRUE(arrived(37));
    ASSERT_TRUE(reach(4, 5, 3));
    EXPECT_FALSE(locked());
    answered_with(evt_call_step_hook(0x200000, 0x418000), 51);
    EXPECT_EQ(g_scene_substep, 10);
    closes_and_releases();
    EXPECT_EQ(g_scene_substep, 5);
    for (uint8_t h = 1; h <= 3; ++h) {
        FieldActor actor{};
        actor.script.talk_handler = h;
        EXPECT_EQ(evt_talk_to_object(&actor), 0);
    }
    EXPECT_EQ(g_scene_substep, 5);
    FieldActor fourth{};
    fourth.script.talk_handler = 4;
    EXPECT_EQ(evt_talk_to_object(&fourth), 1);
    EXPECT_EQ(g_scene_substep, 6);
    EXPECT_EQ(g_scene_wait, 30);
    ASSERT_TRUE(reach(4, 7, 32));
    EXPECT_TRUE(flag(21));
    EXPECT_TRUE(world_.recorded("area 37 2949120 2621440 130"));
    ASSERT_TRUE(arrived(37));
    ASSERT_TRUE(reach(4, 8, 3));
    ASSERT_TRUE(cue(15, 0, 0));
    EXPECT_FALSE(locked());
    EXPECT_EQ(evt_call_step_hook(0x200000, 0x418000), 0);  // flag 21 ends the row

    // Area 69: the edges answer with message 18 until flag 24; the entry casts by zone.
    go_to(69, 0);
    EXPECT_TRUE(flag(22));
    answered_with(evt_call_step_hook(0x3a8000, 0x3c0000), 18);
    EXPECT_EQ(g_scene_step, 5);
    EXPECT_EQ(g_scene_substep, 1);
    closes_and_releases();
    EXPECT_EQ(g_scene_substep, 0);  // parked
    world_.clear_record();
    go_to(69, 1);
    EXPECT_TRUE(flag(23));
    EXPECT_FALSE(flag(24));
    go_to(69, 0);  // from zone 1: scene 5's journey
    EXPECT_TRUE(flag(24));
    EXPECT_TRUE(locked());
    EXPECT_EQ(g_scene_substep, 2);
    ASSERT_TRUE(cue(8, 5, 3));
    ASSERT_TRUE(reach(5, 4, 12));
    ASSERT_TRUE(arrived(45));
    EXPECT_EQ(g_view_yaw, 886);
    ASSERT_TRUE(cue(9, 5, 5));
    ASSERT_TRUE(arrived(50));
    ASSERT_TRUE(message_shown(10, 5));
    world_.close_message();
    ASSERT_TRUE(reach(5, 7, 3));
    ASSERT_TRUE(reach(5, 8, 62));
    ASSERT_TRUE(cue(2, 5, 9));
    ASSERT_TRUE(cue(3, 5, 10, 62));
    ASSERT_TRUE(arrived(50));
    ASSERT_TRUE(message_shown(11, 5));
    world_.close_message();
    ASSERT_TRUE(reach(5, 12, 3));
    ASSERT_TRUE(cue(5, 5, 13));
    ASSERT_TRUE(cue(6, 5, 14));
    ASSERT_TRUE(cue(21, 5, 15));
    EXPECT_TRUE(flag(25));
    ASSERT_TRUE(arrived(50));
    ASSERT_TRUE(cue(7, 5, 0));
    EXPECT_TRUE(flag(26));
    EXPECT_FALSE(locked());
    answered_with(evt_call_step_hook(0x150000, 0x340000), 31);
    closes_and_releases();
    EXPECT_EQ(g_scene_step, 0);

    // Area 99, zone 2: the message of its step row, then talk handler 7's way back.
    go_to(99, 2);
    answered_with(evt_call_step_hook(0xa8000, 0x240000), 12);
    EXPECT_EQ(g_script_scratch[1], 1);
    closes_and_releases();
    EXPECT_EQ(g_script_scratch[1], 0);
    EXPECT_EQ(g_scene_step, 0);
    talk(7);
    ASSERT_TRUE(reach(6, 2, 100));
    ASSERT_TRUE(reach(6, 3, 62));
    EXPECT_TRUE(g_event_scene_flags & SCENE_FLAG_ALT_MAP);
    ASSERT_TRUE(arrived(99));
    ASSERT_TRUE(cue(10, 0, 0));
    EXPECT_FALSE(locked());

    // Zone 3: scene 6 from the area logic, with the stream.
    go_to(99, 3);
    EXPECT_TRUE(flag(27));
    EXPECT_EQ(g_scene_step, 6);
    ASSERT_TRUE(reach(6, 7, 32));
    ASSERT_TRUE(cue(5, 6, 8));
    ASSERT_TRUE(reach(6, 10, 200));
    world_.frames(2);
    EXPECT_EQ(g_scene_substep, 10);
    world_.end_stream();
    ASSERT_TRUE(reach(6, 12, 100));
    EXPECT_FALSE(g_event_scene_flags & SCENE_FLAG_ALT_MAP);
    ASSERT_TRUE(cue(8, 0, 0));
    EXPECT_FALSE(locked());

    // Its step row before flag 28: the three looks.
    EXPECT_NE(evt_call_step_hook(0x50000, 0xb8000), 0);
    EXPECT_TRUE(locked());
    ASSERT_TRUE(reach(6, 16, 2));
    ASSERT_TRUE(cue(1, 6, 18, 3));
    ASSERT_TRUE(arrived(99));
    world_.watch_sound(513);
    world_.clear_record();
    ASSERT_TRUE(reach(6, 20, 70));
    EXPECT_EQ(std::count(world_.record().begin(), world_.record().end(), std::string("sound 513")), 2);
    ASSERT_TRUE(reach(6, 22, 15));
    ASSERT_TRUE(cue(4, 6, 25, 15));
    ASSERT_TRUE(cue(9, 6, 28, 5));
    ASSERT_TRUE(cue(13, 0, 0));
    EXPECT_TRUE(flag(28));
    EXPECT_EQ(g_area_entry_zone, 3);
    answered_with(evt_call_step_hook(0x60000, 0xb8000), 17);
    closes_and_releases();
    EXPECT_EQ(g_scene_step, 0);

    // The action zone: scene 7.
    stand_at(35, 79);
    leader().facing = 2;
    EXPECT_EQ(evt_module03_action(35, 79), -1);
    leader().facing = 1;
    EXPECT_EQ(evt_module03_action(36, 79), -1);
    EXPECT_EQ(evt_call_action_hook(35, 79), 1);
    EXPECT_TRUE(locked());
    world_.frames(1);
    EXPECT_TRUE(world_.recorded("message 25"));
    world_.close_message();
    ASSERT_TRUE(reach(7, 1, 35));
    ASSERT_TRUE(cue(2, 7, 3, 3));
    ASSERT_TRUE(arrived(99));
    ASSERT_TRUE(cue(7, 7, 5, 3));
    ASSERT_TRUE(arrived(99));
    ASSERT_TRUE(cue(18, 7, 6));
    ASSERT_TRUE(cue(22, 7, 7));
    ASSERT_GE(g_module_scratch, 0);
    const EffectObject& pillar = g_effect_objects[g_module_scratch];
    EXPECT_EQ(pillar.slot, 34);
    EXPECT_EQ(pillar.height >> 16, 1152);
    ASSERT_TRUE(cue(24, 7, 8));
    ASSERT_TRUE(cue(39, 7, 9));
    ASSERT_TRUE(reach(7, 11, 15));
    EXPECT_EQ(g_script_scratch[0], 41);
    ASSERT_TRUE(cue(47, 7, 13, 3));
    ASSERT_TRUE(cue(52, 0, 0));
    EXPECT_TRUE(flag(29));

    // Area 71: the arrival row and scene 8, the chapter's end.
    go_to(71);
    EXPECT_EQ(evt_call_arrival_hook(0x100000, 0x480000), 0);
    EXPECT_NE(evt_call_arrival_hook(0x100000, 0x490000), 0);
    EXPECT_TRUE(locked());
    run_scene_8();
    EXPECT_TRUE(g_owned_genes & (1u << 6));
    EXPECT_FALSE(locked());
    EXPECT_EQ(g_event_module, 3);
    go_to(38);
    EXPECT_EQ(g_event_module, 4);
}

}  // namespace

namespace {

// Talk handler 5, run where the field runs talks: in the game thread, from an effect routine.
FieldActor g_talker;
bool g_talk_kept_actor;
void talk_in_game_thread() {
    g_current_object->flags = 0;  // once
    g_current_object = &g_talker.head;
    g_current_field_actor = &g_talker;
    g_talker.script.talk_handler = 5;
    evt_talk_to_object(&g_talker);
    g_talk_kept_actor = g_current_object == &g_talker.head && g_current_field_actor == &g_talker;
}
constexpr uint8_t k_kind_talker = 150;

TEST_F(ChapterThreeTest, TalkHandler5PlaysItsVoiceInsideTheTalk) {
    go_to(37);
    g_talker = {};
    g_talk_kept_actor = false;
    // A scene counting down: the module must stand still while the voice plays.
    evt_start_scene(8, 2);
    g_scene_wait = 200;
    // A field actor pausing: the field-actor pass would count its pause down.
    FieldActor& waiter = g_field_actors[0];
    waiter = {};
    waiter.head.flags = OBJ_ACTIVE;
    waiter.head.kind = ACTOR_KIND_NO_TALK;
    waiter.head.mode = waiter.head.sub_state = 5;
    waiter.script.pause = 200;
    world_.run_effect_kind(k_kind_talker, talk_in_game_thread);
    evt_spawn_effect(k_kind_talker);
    world_.frames(1);
    EXPECT_TRUE(world_.recorded("item key:1 +1"));
    EXPECT_TRUE(world_.message_open());
    const uint16_t wait = g_scene_wait;
    const uint8_t pause = waiter.script.pause;
    world_.frames(10);
    EXPECT_EQ(g_scene_wait, wait);
    EXPECT_EQ(waiter.script.pause, pause);
    EXPECT_FALSE(world_.last_trace().empty());  // reduced frames still draw
    EXPECT_FALSE(g_talk_kept_actor);
    world_.end_stream();
    world_.frames(1);
    EXPECT_TRUE(g_talk_kept_actor);
    world_.frames(2);
    EXPECT_LT(waiter.script.pause, pause);
    EXPECT_LT(g_scene_wait, wait);
}

// Scene 8 from sub-step 7: the wait counts up, the first two members bob then shake, the
// afterimages follow them and the sounds fall on their frames.
TEST_F(ChapterThreeTest, Scene8RisesOnAbsoluteFrames) {
    go_to(71);
    for (uint16_t id : {513, 514, 516, 517, 518}) world_.watch_sound(id);
    world_.clear_record();
    g_party_count = 2;
    g_party_actors[0].head.x = 0x100000;
    g_party_actors[0].head.z = 0x490000;
    g_party_actors[1].head.x = 0x110000;
    g_party_actors[1].head.z = 0x490000;
    g_party_actors[0].head.height = 0x50000;
    g_party_actors[1].head.height = 0x30000;
    evt_start_scene(8, 7);
    g_scene_wait = 0;
    const int32_t h1 = g_party_actors[1].head.height;
    world_.frames(1);
    EXPECT_EQ(g_scene_wait, 1);
    EXPECT_EQ(g_party_actors[1].head.height, h1 - (16 << 16));  // bob [0] = -1
    world_.frames(3);
    const FieldActor& image = g_field_actors[0];
    ASSERT_TRUE(image.head.flags & OBJ_ACTIVE);
    EXPECT_TRUE(image.head.flags & OBJ_SEMI_TRANSPARENT);
    EXPECT_EQ(image.head.x, g_party_actors[0].head.x + 0x8000);
    EXPECT_EQ(image.home_x, image.head.x);
    EXPECT_EQ(image.head.z, 0x490000);
    EXPECT_EQ(image.head.height, fld_ground_height(image.head.x, image.head.z) << 16);  // not the member's
    EXPECT_EQ(image.head.behaviour_flags, 0x88);
    EXPECT_EQ(image.head.mode, 4);
    EXPECT_EQ(image.head.blend_mode, 1);
    EXPECT_EQ(image.script.pause, 2);
    EXPECT_EQ(image.script.loop_counter, 2);
    EXPECT_EQ(image.script.talk_handler, TALK_HANDLER_NONE);
    EXPECT_EQ(g_field_actors[1].head.x, g_party_actors[1].head.x + 0x8000);

    std::vector<std::string> heard;
    size_t seen = world_.record().size();
    for (int f = 0; f < 400 && g_scene_substep != 14; ++f) {
        world_.frames(1);
        for (; seen < world_.record().size(); ++seen)
            if (world_.record()[seen].rfind("sound", 0) == 0)
                heard.push_back(world_.record()[seen] + "@" + std::to_string(g_scene_wait));
    }
    ASSERT_EQ(g_scene_substep, 14);
    EXPECT_EQ(g_scene_wait, 304);
    const std::vector<std::string> expected = {"sound 513@32",  "sound 513@80",  "sound 516@144", "sound 513@160",
                                               "sound 517@160", "sound 514@272", "sound 518@272"};
    EXPECT_EQ(heard, expected);
    EXPECT_TRUE(world_.recorded("effect kind 35 slot 0"));
    EXPECT_EQ(g_party_actors[1].head.height, h1);  // each bob and shake cycle ends where it began
}

// With every field actor and effect object taken, the afterimages, pans and effects are
// skipped and the scenes go on.
TEST_F(ChapterThreeTest, FullPoolsSkipTheirObjectsAndTheScenesGoOn) {
    go_to(71);
    for (FieldActor& a : g_field_actors) {
        a = {};
        a.head.flags = OBJ_ACTIVE | OBJ_HIDDEN;
    }
    world_.fill_effect_pool();
    world_.clear_record();
    EXPECT_NE(evt_call_arrival_hook(0x100000, 0x490000), 0);
    run_scene_8();
    for (const FieldActor& a : g_field_actors) EXPECT_EQ(a.head.x, 0);

    // Scene 1's flash and scene 7's pillar, the other kinds the chapter spawns.
    struct Case {
        int8_t step;
        uint8_t substep, byte0, next;
    } cases[] = {{1, 1, 40, 2}, {7, 6, 22, 7}};
    for (const Case& c : cases) {
        evt_start_scene(c.step, c.substep);
        g_module_scratch = -1;
        signal(c.byte0);
        world_.frames(1);
        EXPECT_EQ(g_scene_substep, c.next);
    }
    EXPECT_EQ(g_module_scratch, -1);
    for (const std::string& line : world_.record()) EXPECT_NE(line.rfind("effect kind", 0), 0u) << line;
}

// After battle 16 byte 0 tells the two ways on: 20 the view to the second member, more a fade.
TEST_F(ChapterThreeTest, Scene3TellsTwentyFromGreaterValues) {
    go_to(41);
    g_party_actors[1].head.x = 0x150000;
    g_party_actors[1].head.z = 0x160000;
    struct Case {
        uint8_t byte0, next;
        bool fades;
    } cases[] = {{19, 12, false}, {20, 13, false}, {25, 20, true}, {200, 20, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.byte0);
        world_.finish_fade();
        world_.clear_record();
        evt_start_scene(3, 12);
        signal(c.byte0);
        world_.frames(1);
        EXPECT_EQ(g_scene_substep, c.next);
        EXPECT_EQ(world_.recorded("fade 0"), c.fades);
        if (c.next == 13) {
            EXPECT_EQ(g_view_scroll_speed, 32);
        }
    }
}

// Once flags 16 to 19 are set, each talk to one of the four sends scene 4 back to sub-step 6,
// whatever scene stands.
TEST_F(ChapterThreeTest, TheFourTalksRewriteScene4sSubstepOnceAllAreSet) {
    go_to(37);
    for (uint8_t f = 16; f <= 19; ++f) set(f);
    for (uint8_t h = 1; h <= 4; ++h) {
        SCOPED_TRACE(int(h));
        evt_start_scene(6, 12);
        g_scene_wait = 0;
        FieldActor actor{};
        actor.script.talk_handler = h;
        EXPECT_EQ(evt_talk_to_object(&actor), 1);
        EXPECT_EQ(g_scene_step, 6);
        EXPECT_EQ(g_scene_substep, 6);
        EXPECT_EQ(g_scene_wait, 30);
        EXPECT_TRUE(locked());
    }
}

}  // namespace
