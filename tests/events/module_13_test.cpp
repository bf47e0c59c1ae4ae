// Story module 13 on the story harness: the walk from its start state to the load after the
// chapter's end that makes module 14 current; the dial of area 111, the captions of area 144,
// area 144's cast choice, area 194's party models and the effects the scenes wait for.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/data/flags.h"
#include "core/data/area_state.h"
#include "core/data/mode_state.h"
#include "core/media/palettes.h"
#include "core/party/characters.h"
#include "core/party/items.h"
#include "core/ui/message_window.h"
#include "effects/effects.h"
#include "events/event_core.h"
#include "events/global_events.h"
#include "events/modules/modules.h"
#include "events/scene_toolkit.h"
#include "field/actors/actor_modes.h"
#include "field/actors/field_actor.h"
#include "field/actors/view.h"
#include "field/field.h"
#include "field/party/party_actor.h"
#include "field/story_names.h"
#include "platform/geometry.h"
#include "platform/input.h"
#include "support/doubles/area_code_doubles.h"
#include "support/kits/pad_kit.h"
#include "caption_texts.h"
#include "chapter_walk.h"

namespace {

uint8_t& s0() { return g_script_scratch[0]; }
bool global_flag(uint8_t n) { return sys_test_flag(g_global_flags, n); }

class ChapterThirteenTest : public ChapterWalk {
protected:
    ChapterThirteenTest() : ChapterWalk(13) {}
    void SetUp() override {
        put_area_texts();
        sys_set_flag(g_global_flags, 66);
        world_.start(13, 151);
    }
    // The party change screen, opened as "services", closes.
    void close_services() {
        ASSERT_TRUE(world_.run_until([] { return g_mode_request == REQUEST_PARTY_CHANGE; }, 300));
        world_.frames(1);
        g_mode_request = REQUEST_NONE;
        g_game_mode = GAME_MODE_FIELD;
    }
    void close_and_reach(int8_t step, uint8_t substep, int limit = 5) {
        world_.close_message();
        ASSERT_TRUE(reach(step, substep, limit));
    }
    static void step(int8_t scene, uint8_t substep) {
        g_event_module_state = MODULE_STATE_SCENES;
        evt_start_scene(scene, substep);
        evt_module13_run();
    }
    static int32_t& dial() { return g_extra_actors[1].head.yaw; }
    ChapterStreams streams_{"OYASUMI", "WIN"};
};

TEST_F(ChapterThirteenTest, TheChapterFromItsStartToTheLoadThatMakesModule14Current) {
    EXPECT_EQ(g_event_module, 13);
    EXPECT_TRUE(global_flag(67));
    EXPECT_FALSE(global_flag(66));
    EXPECT_EQ(g_field_draw_flags, FIELD_DRAW_ALL);

    // Area 126: scene 1, the services.
    go_to(126);
    EXPECT_EQ(g_view_yaw, 336);
    ASSERT_TRUE(reach(1, 1, 2));
    ASSERT_TRUE(cue(8, 1, 2));
    close_services();
    ASSERT_TRUE(reach(1, 4, 3));
    EXPECT_TRUE(flag(0));
    ASSERT_TRUE(arrived(126));
    ASSERT_TRUE(reach(0, 0, 120));
    EXPECT_FALSE(locked());

    // Area 155's step row: scene 2 in area 194's three stages, then area 151.
    go_to(155);
    EXPECT_EQ(evt_call_step_hook(0x28000, 0x300000), 1);
    ASSERT_TRUE(reach(2, 1, 2));
    ASSERT_TRUE(arrived(194));
    EXPECT_EQ(g_camera_distance, -3584);
    const struct Stage {
        uint8_t cue, next;
    } stages[] = {{3, 2}, {0, 3}, {2, 4}, {0, 5}, {5, 6}, {0, 7}};
    for (const Stage& st : stages) {
        SCOPED_TRACE(int(st.next));
        ASSERT_TRUE(cue(st.cue, 2, st.next, 3));
        if (st.cue == 0) {
            ASSERT_TRUE(arrived(194));
        }
    }
    EXPECT_TRUE(flag(2) && flag(3) && flag(4));
    EXPECT_EQ(std::count(world_.record().begin(), world_.record().end(), "effect kind 117 slot 0") +
                  std::count(world_.record().begin(), world_.record().end(), "effect kind 117 slot 1"),
              3);
    ASSERT_TRUE(cue(1, 2, 8));
    ASSERT_TRUE(reach(2, 10, 200));
    EXPECT_TRUE(flag(5));
    world_.end_stream();
    ASSERT_TRUE(reach(2, 11, 3));
    ASSERT_TRUE(arrived(151));
    ASSERT_TRUE(reach(0, 0, 100));
    EXPECT_FALSE(locked());

    // Area 145: scene 3's first part, then its question and the way on to area 112.
    go_to(145, 0);
    EXPECT_EQ(g_scene_step, 3);
    ASSERT_TRUE(cue(2, 3, 1));
    ASSERT_TRUE(reach(3, 2, 140));
    ASSERT_TRUE(cue(3, 3, 3));
    ASSERT_TRUE(reach(3, 4, 40));
    ASSERT_TRUE(cue(0, 0, 0));
    EXPECT_TRUE(flag(7));
    sys_add_key_item(11);
    fld_lock_player();
    s0() = 10;
    evt_start_scene(3, 10);
    ASSERT_TRUE(reach(3, 11, 2));
    EXPECT_FALSE(sys_has_key_item(11));
    ASSERT_TRUE(cue(18, 3, 12));
    ASSERT_TRUE(message_shown(24));
    close_and_reach(3, 13);
    ASSERT_TRUE(message_shown(25));
    EXPECT_EQ(g_view_target_x, 0xa0000);
    world_.finish_fade();
    world_.close_message();
    ASSERT_TRUE(reach(0, 0, 120));
    EXPECT_TRUE(flag(9));
    EXPECT_TRUE(world_.recorded("area 145 4161536 6160384 136"));
    ASSERT_TRUE(arrived(145));
    fld_unlock_player();  // as the arrival's cast script does
    sys_set_flag(g_global_flags, 45);
    stand_at(10, 99);
    leader().facing = 7;
    EXPECT_EQ(evt_call_step_hook(0xa0000, 0x630000), 1);
    EXPECT_FALSE(locked());
    EXPECT_EQ(g_scene_substep, 20);
    world_.next_zone(4);
    ASSERT_TRUE(cue(1, 3, 21, 2));
    EXPECT_TRUE(locked());
    ASSERT_TRUE(arrived(88));
    EXPECT_EQ(g_view_yaw, 754);
    ASSERT_TRUE(reach(3, 24, 200));
    ASSERT_TRUE(arrived(112));
    ASSERT_TRUE(reach(0, 0, 100));
    EXPECT_TRUE(flag(11) && flag(12));

    // Area 112's step row, then area 86 from 112 by zone 1: the emote, then scene 4's long part.
    leader().facing = 2;
    EXPECT_EQ(evt_call_step_hook(0x370000, 0x330000), 1);
    ASSERT_TRUE(message_shown(18));
    close_and_reach(0, 0);
    go_to(86, 1);
    EXPECT_EQ(g_scene_substep, 10);
    ASSERT_TRUE(cue(16, 4, 11));
    ASSERT_LT(g_module13_effect_slot, EFFECT_OBJECT_COUNT);
    EXPECT_EQ(g_effect_objects[g_module13_effect_slot].slot, 25);
    world_.frames(3);
    EXPECT_EQ(g_scene_substep, 11);
    g_effect_objects[g_module13_effect_slot].flags = 0;  // the bubble ends
    ASSERT_TRUE(reach(0, 0, 2));
    EXPECT_TRUE(flag(13));
    EXPECT_EQ(evt_call_step_hook(0x428000, 0x3a0000), 1);
    ASSERT_TRUE(reach(4, 21, 3));
    ASSERT_TRUE(arrived(86));
    ASSERT_TRUE(message_shown(2, 100));
    close_and_reach(4, 22);
    ASSERT_TRUE(cue(7, 4, 23));
    ASSERT_TRUE(cue(8, 4, 24));
    EXPECT_TRUE(flag(14));
    ASSERT_TRUE(arrived(88));
    ASSERT_TRUE(message_shown(10, 100));
    close_and_reach(4, 25);
    ASSERT_TRUE(cue(1, 4, 26));
    ASSERT_TRUE(arrived(86));
    ASSERT_TRUE(cue(24, 4, 27));
    ASSERT_TRUE(message_shown(20, 200));
    world_.close_message();
    close_services();
    ASSERT_TRUE(reach(4, 30, 3));
    ASSERT_TRUE(arrived(86));
    ASSERT_TRUE(reach(0, 0, 200));
    EXPECT_TRUE(flag(15));
    EXPECT_FALSE(locked());

    // Area 111: the dial, solved at 1184.
    go_to(111);
    dial() = 0x3000 | 1152;  // the high bits are not the dial's
    fld_lock_player();
    evt_start_scene(5, 0);
    ASSERT_TRUE(reach(5, 2, 3));
    kit_hold_pad(PAD_RIGHT);
    world_.frames(2);
    kit_hold_pad(0);
    world_.frames(1);
    EXPECT_EQ(dial() & 0xFFF, 1184);
    kit_hold_pad(PAD_CIRCLE);
    ASSERT_TRUE(reach(5, 11, 3));
    kit_hold_pad(0);
    ASSERT_TRUE(reach(5, 12, 40));
    ASSERT_TRUE(cue(1, 5, 13));
    EXPECT_TRUE(world_.recorded("effect kind 127 slot 0"));
    ASSERT_TRUE(reach(5, 14, 50));
    EXPECT_EQ(s0(), 3);
    ASSERT_TRUE(cue(4, 5, 15));
    ASSERT_TRUE(message_shown(5));
    world_.close_message();
    world_.frames(3);
    EXPECT_EQ(g_scene_substep, 15);  // the stream still plays
    world_.end_stream();
    ASSERT_TRUE(reach(5, 16, 3));
    EXPECT_EQ(s0(), 5);
    ASSERT_TRUE(cue(0, 0, 0));
    EXPECT_TRUE(flag(16));
    EXPECT_FALSE(locked());

    // Area 143: scene 6's first part from zone 1, then its second part after talk handler 2.
    go_to(143, 1);
    EXPECT_EQ(evt_call_step_hook(0x428000, 0x650000), 1);
    ASSERT_TRUE(reach(6, 1, 3));
    ASSERT_TRUE(arrived(143));
    ASSERT_TRUE(cue(7, 6, 2));
    ASSERT_TRUE(reach(6, 3, 40));
    EXPECT_EQ(s0(), 8);
    ASSERT_TRUE(cue(14, 6, 4));
    EXPECT_TRUE(flag(32));
    ASSERT_TRUE(arrived(143));
    ASSERT_TRUE(cue(13, 6, 5));
    EXPECT_TRUE(flag(17) && flag(33));
    ASSERT_TRUE(arrived(143));
    ASSERT_TRUE(reach(6, 8, 200));
    EXPECT_FALSE(flag(32));
    EXPECT_EQ(g_camera_distance, 0);
    ASSERT_TRUE(cue(11, 6, 9));
    EXPECT_TRUE(world_.recorded("effect kind 129 slot 0"));
    ASSERT_TRUE(cue(12, 6, 10));
    ASSERT_TRUE(message_shown(20, 200));
    close_and_reach(6, 13);
    EXPECT_TRUE(flag(34));
    EXPECT_FALSE(flag(33));
    ASSERT_TRUE(arrived(143));
    ASSERT_TRUE(reach(6, 15, 200));
    ASSERT_TRUE(cue(0, 0, 0));
    EXPECT_TRUE(flag(18));
    FieldActor& talked = g_field_actors[5];
    talked = {};
    talked.head.flags = OBJ_ACTIVE;
    talked.head.x = 0x150000;
    talked.head.z = 0x160000;
    g_talked_actor = &talked;
    talk(talked, 2);
    ASSERT_TRUE(reach(6, 26, 2));
    EXPECT_EQ(talked.head.flags, 0);
    EXPECT_EQ(g_party_actors[2].head.x, 0x150000);
    EXPECT_EQ(g_party_actors[2].head.z, 0x160000);
    close_services();  // preset 7 joins a member to a full party: the party change screen
    ASSERT_TRUE(cue(2, 6, 27));
    EXPECT_TRUE(flag(20));
    ASSERT_TRUE(arrived(143));
    ASSERT_TRUE(message_shown(42, 100));
    close_and_reach(6, 29, 3);
    EXPECT_TRUE(flag(21));
    ASSERT_TRUE(arrived(143));
    ASSERT_TRUE(cue(10, 6, 30));
    ASSERT_TRUE(cue(0, 0, 0));
    EXPECT_TRUE(flag(22));

    // Area 144 by zone 2: the captions, then after the question battle 37.
    go_to(144, 2);
    EXPECT_TRUE(flag(31));
    EXPECT_EQ(g_scene_step, 7);
    ASSERT_TRUE(cue(11, 7, 1));
    ASSERT_TRUE(reach(7, 3, 250));
    ASSERT_TRUE(reach(7, 5, 250));
    ASSERT_TRUE(reach(7, 7, 400));
    ASSERT_TRUE(cue(14, 7, 8));
    ASSERT_TRUE(reach(7, 10, 250));
    EXPECT_EQ(g_view_yaw, 512);
    ASSERT_TRUE(cue(0, 0, 0));
    EXPECT_TRUE(flag(23));
    fld_lock_player();
    s0() = 5;
    evt_start_scene(7, 20);
    ASSERT_TRUE(cue(9, 7, 21));
    ASSERT_TRUE(reach(7, 22, 40));
    EXPECT_TRUE(world_.recorded("effect kind 135 slot 0"));
    g_effect_objects[0].flags = 0;
    g_scene_wait = 0;  // kind 135's end
    ASSERT_TRUE(reach(7, 23, 2));
    ASSERT_TRUE(cue(11, 7, 24));
    ASSERT_TRUE(reach(7, 25, 40));
    EXPECT_EQ(s0(), 50);
    ASSERT_TRUE(cue(52, 7, 26));
    EXPECT_EQ(g_view_target_x, 0x240000);
    ASSERT_TRUE(cue(55, 7, 27));
    EXPECT_TRUE(world_.recorded("battle 37"));
    // Formation 37's end hook: sub-step 28.
    world_.win_battle(28);
    ASSERT_TRUE(reach(7, 29, 2));
    EXPECT_EQ(g_effect_objects[g_module13_effect_slot].slot, 134);
    ASSERT_TRUE(cue(0, 0, 0));
    EXPECT_TRUE(flag(26));

    // Talk handler 3 (the gene routine), area 143's arrival row and scene 8, the chapter's end.
    talk(3);
    EXPECT_TRUE(flag(28));
    EXPECT_EQ(g_event_routine, EVENT_ROUTINE_GENE_PICKUP);
    EXPECT_EQ(g_event_routine_param, 17);
    evt_finish_event_routine();  // the pickup's own work is the routine's, not the chapter's
    g_mode_request = REQUEST_NONE;
    world_.frames(1);
    go_to(143, 0);
    EXPECT_EQ(evt_module13_arrival_hook(0x2e0000, 0x200000), 1);
    world_.frames(1);
    EXPECT_TRUE(flag(29));
    EXPECT_EQ(g_scene_step, 0);
    // Area 143's question answered yes (its message closed): sub-step 10.
    evt_start_scene(8, 10);
    ASSERT_TRUE(reach(8, 11, 2));
    ASSERT_TRUE(arrived(151));
    ASSERT_TRUE(reach(0, 0, 2));
    EXPECT_TRUE(flag(30));
    EXPECT_EQ(g_event_module, 13);
    go_to(151);
    EXPECT_EQ(g_event_module, 14);
}

// The dial's low 12 bits from 1184 to 1248 solve it; the tones are silent at 1216 and 3264.
// A failed try plays the fail sounds, unlocks and can be made again.
TEST_F(ChapterThirteenTest, TheDialsWindowAndItsTones) {
    const int16_t near = static_cast<int16_t>(std::abs(plat_geo_sin(16)) >> 5);
    const int16_t far = static_cast<int16_t>(std::abs(plat_geo_sin(1024)) >> 5);
    constexpr int16_t any = -1;
    struct Case {
        int32_t a;
        int16_t tone_520, tone_519;
        uint8_t verdict;
    } cases[] = {
        {1183, near, any, 5}, {1184, near, any, 10}, {1216, 0, far, 10},
        {1248, near, any, 10}, {1249, near, any, 5}, {3264, far, 0, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.a);
        EXPECT_EQ(evt_module13_tone_volume(c.a, 1216), c.tone_520);
        if (c.tone_519 != any) {
            EXPECT_EQ(evt_module13_tone_volume(c.a, 3264), c.tone_519);
        }
        dial() = 0x7000 | c.a;
        step(5, 3);
        EXPECT_EQ(g_scene_substep, c.verdict);
    }
    go_to(111);
    for (int attempt = 0; attempt < 2; ++attempt) {
        SCOPED_TRACE(attempt);
        world_.clear_record();
        dial() = 1183;
        fld_lock_player();
        evt_start_scene(5, 0);
        ASSERT_TRUE(reach(5, 2, 3));
        kit_hold_pad(PAD_CIRCLE);
        ASSERT_TRUE(reach(5, 6, 3));
        kit_hold_pad(0);
        ASSERT_TRUE(reach(0, 0, 60));
        EXPECT_FALSE(locked());
        EXPECT_TRUE(world_.recorded("cast 1"));
        EXPECT_FALSE(flag(16));
    }
}

// Caption 6 at speed 5 (T = 149): nothing in the wait's first frame, then drawn; the first 16
// colours limited to e while e < 32, restored at 32, limited to T - e above T - 32, restored at T.
TEST_F(ChapterThirteenTest, TheCaptionsFadeThroughTheColourTable) {
    go_to(144);
    g_clut_backup[0][1] = static_cast<uint16_t>(31 | 20 << 5 | 4 << 10);
    g_clut_image[0][1] = 0x1234;
    evt_start_scene(7, 2);
    g_scene_wait = 150;
    auto level = [](int l) {
        return static_cast<uint16_t>(0x8000 | std::min(31, l) | std::min(20, l) << 5 | std::min(4, l) << 10);
    };
    std::vector<uint16_t> colours;
    std::vector<bool> drawn;
    for (int frame = 0; frame <= 150; ++frame) {
        world_.frames(1);
        colours.push_back(g_clut_image[0][1]);
        drawn.push_back(trace_has_caption(world_.last_trace(), 6, 80));
    }
    const uint16_t saved = g_clut_backup[0][1];
    EXPECT_FALSE(drawn[0]);
    EXPECT_EQ(colours[0], 0x1234);
    EXPECT_TRUE(drawn[1]);
    EXPECT_EQ(colours[1], 0);  // level 0
    EXPECT_EQ(colours[5], level(4));
    EXPECT_EQ(colours[32], level(31));
    EXPECT_EQ(colours[33], saved);  // e = 32
    EXPECT_EQ(colours[118], saved);  // e = 117 = T - 32
    EXPECT_EQ(colours[119], level(31));
    EXPECT_EQ(colours[149], level(1));
    EXPECT_TRUE(drawn[149]);
    EXPECT_FALSE(drawn[150]);  // e = T
    EXPECT_EQ(colours[150], saved);
    EXPECT_EQ(g_message_id, 6);
    EXPECT_EQ(g_scene_substep, 3);
}

// Area 144's step row locks and writes byte 0 = 1 whether or not a cast script is chosen.
TEST_F(ChapterThirteenTest, Area144sCastChoiceByProgressAndLeader) {
    go_to(144, 2);
    evt_end_scene();
    struct Case {
        bool f24, f25, f26;
        uint8_t leader;
        int cast;
    } cases[] = {
        {false, false, false, 2, 1}, {false, false, false, 5, -1}, {true, false, false, 8, 4},
        {true, false, false, 5, 3},  {true, false, false, 2, 2},   {true, true, false, 4, 5},
        {true, true, false, 7, -1},  {true, true, true, 7, 8},     {true, true, true, 2, -1},
    };
    stand_at(37, 29);
    leader().facing = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.leader) + " " + std::to_string(c.cast));
        clear_flags();
        if (c.f24) set(24);
        if (c.f25) set(25);
        if (c.f26) set(26);
        g_party_members[0] = c.leader;
        fld_unlock_player();
        s0() = 0;
        world_.clear_record();
        EXPECT_EQ(evt_module13_step_hook(0x250000, 0x1e0000), 1);
        world_.frames(1);
        EXPECT_TRUE(locked());
        EXPECT_EQ(s0(), 1);
        bool any = false;
        for (const std::string& l : world_.record()) any |= l.rfind("cast", 0) == 0;
        if (c.cast < 0) {
            EXPECT_FALSE(any);
        } else {
            EXPECT_TRUE(world_.recorded("cast " + std::to_string(c.cast)));
        }
    }
    set(27);
    EXPECT_EQ(evt_module13_step_hook(0x250000, 0x1e0000), 0);
}

// Area 194 makes its two party models in two free slots, or neither when only one is free.
TEST_F(ChapterThirteenTest, Area194sPartyModelsComeInPairs) {
    go_to(194);
    for (int free_slots : {30, 1}) {
        SCOPED_TRACE(free_slots);
        for (int i = 0; i < FIELD_ACTOR_COUNT; ++i) {
            g_field_actors[i] = {};
            if (i >= free_slots) g_field_actors[i].head.flags = OBJ_ACTIVE | OBJ_HIDDEN;
        }
        g_event_module_state = MODULE_STATE_AREA_LOGIC;
        evt_module13_run();
        int made = 0;
        for (int i = 0; i < free_slots && i < FIELD_ACTOR_COUNT; ++i) made += g_field_actors[i].head.flags != 0;
        EXPECT_EQ(made, free_slots >= 2 ? 2 : 0);
        if (made) {
            EXPECT_EQ(g_field_actors[0].head.kind, 6);
            EXPECT_EQ(g_field_actors[0].head.facing, 5);
            EXPECT_EQ(g_field_actors[1].head.kind, 6);
        }
    }
}

// What the scenes do without a free effect object: kind 135 and the retried pan wait for one
// (the pan's sub-step shows its message once); the emote and a skipped pan leave 255, which
// counts as ended.
TEST_F(ChapterThirteenTest, FullPoolsWaitForKind135AndLeaveNoStaleSlot) {
    go_to(144);
    world_.fill_effect_pool();
    evt_start_scene(7, 21);
    g_scene_wait = 0;
    world_.frames(3);
    EXPECT_EQ(g_scene_substep, 21);
    world_.empty_effect_pool();
    world_.frames(1);
    EXPECT_EQ(g_scene_substep, 22);
    EXPECT_EQ(g_scene_wait, 30);
    world_.frames(3);
    EXPECT_EQ(g_scene_substep, 22);
    const uint8_t before = s0();
    g_scene_wait = 0;
    world_.frames(1);
    EXPECT_EQ(g_scene_substep, 23);
    EXPECT_EQ(s0(), before + 1);

    // Scene 3 sub-step 12: message 25 once, however long the pan waits.
    world_.fill_effect_pool();
    world_.clear_record();
    evt_start_scene(3, 12);
    world_.frames(4);
    EXPECT_EQ(g_scene_substep, 12);
    EXPECT_EQ(std::count(world_.record().begin(), world_.record().end(), "message 25"), 1);
    world_.empty_effect_pool();
    world_.frames(1);
    EXPECT_EQ(g_scene_substep, 13);
    world_.close_message();
    world_.frames(1);
    evt_end_scene();

    // Scene 4's emote without a slot, and area 143's pan skipped over a stale slot.
    world_.fill_effect_pool();
    s0() = 16;
    evt_start_scene(4, 10);
    ASSERT_TRUE(reach(0, 0, 3));
    EXPECT_TRUE(flag(13));
    g_module13_effect_slot = 3;
    g_area_number = 143;
    g_area_entry_zone = 0;
    g_event_module_state = MODULE_STATE_AREA_LOGIC;
    evt_module13_run();
    EXPECT_EQ(g_module13_effect_slot, 255);
    world_.empty_effect_pool();

    // Area 143 with flag 17 alone darkens its map colours by entry zone: halved from zone 0,
    // the backup's from zone 2.
    set(17);
    for (uint8_t zone : {0, 2}) {
        for (uint16_t& c : g_clut_backup[3]) c = 0x7FFF;
        go_to(143, zone);
        EXPECT_EQ(g_clut_image[3][0], zone == 0 ? 0x3DEF : 0x7FFF) << int(zone);
    }

    // Scene 6 sub-step 25 without a talked-to actor moves and removes nothing.
    g_talked_actor = nullptr;
    const int32_t x = g_party_actors[2].head.x;
    evt_start_scene(6, 25);
    world_.frames(1);
    EXPECT_EQ(g_scene_substep, 26);
    EXPECT_EQ(g_party_actors[2].head.x, x);
}

// Entering area 86 by zone 1 from elsewhere than 112, area 88 from elsewhere than 145 and area
// 112 by another zone than 4 runs none of their later rows.
TEST_F(ChapterThirteenTest, TheReturnRowsOfAreas86And88And112) {
    set(12);
    go_to(151);
    go_to(86, 1);
    EXPECT_EQ(g_scene_step, 0);
    go_to(112, 4);
    go_to(86, 1);
    EXPECT_EQ(g_scene_step, 4);
    EXPECT_EQ(g_scene_substep, 10);
    evt_finish_scene();
    g_view_yaw = 100;
    go_to(88);
    EXPECT_NE(g_view_yaw, 754);
    clear_flags();
    go_to(112, 3);
    EXPECT_FALSE(flag(12));
    // Scene 3's first part ends with the view's screen offset moved down.
    g_scroll_offset_y = 100;
    s0() = 0;
    step(3, 4);
    EXPECT_EQ(g_scroll_offset_y, 100 + 0x800);
    EXPECT_TRUE(flag(7));
    // Area 145's arrival row switches the cell on but leaves the arrival to the area.
    go_to(145, 5);
    EXPECT_EQ(evt_module13_arrival_hook(0x400000, 0x6a0000), 0);
    EXPECT_TRUE(flag(10));
}

}  // namespace
