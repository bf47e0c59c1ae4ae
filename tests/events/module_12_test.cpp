// Story module 12 on the story harness: the walk from area 121 (byte 2 = 2, as module 11 leaves
// it) to the load of area 126 that makes module 13 current; the composition records, the area
// logic by area and byte 2, the counter's tick test, the pad-timing run, the party's message
// picker and the trigger zones.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/data/flags.h"
#include "core/flow/area_change.h"
#include "core/data/mode_state.h"
#include "core/media/palettes.h"
#include "core/party/characters.h"
#include "core/ui/message_window.h"
#include "effects/effects.h"
#include "effects/scene_effects.h"
#include "events/event_core.h"
#include "events/modules/modules.h"
#include "events/scene_toolkit.h"
#include "field/field.h"
#include "field/objects/placement.h"
#include "field/story_names.h"
#include "field/party/party_actor.h"
#include "menus/subscreen_state.h"
#include "platform/input.h"
#include "support/kits/pad_kit.h"
#include "chapter_walk.h"

namespace {

uint8_t& s(int n) { return g_script_scratch[n]; }

class ChapterTwelveTest : public ChapterWalk {
protected:
    ChapterTwelveTest() : ChapterWalk(12) {}
    void SetUp() override {
        g_script_scratch[2] = 2;
        world_.start(12, 121);
    }
    // The party change screen closes, having made the change or not.
    void close_party_change(uint8_t done) {
        ASSERT_EQ(g_mode_request, REQUEST_PARTY_CHANGE);
        world_.frames(1);
        g_party_change_done = done;
        g_mode_request = REQUEST_NONE;
        g_game_mode = GAME_MODE_FIELD;
    }
    void close_and_reach(int8_t step, uint8_t substep, int limit = 5) {
        world_.close_message();
        ASSERT_TRUE(reach(step, substep, limit));
    }
    static void members(uint8_t a, uint8_t b, uint8_t c) {
        g_party_members[0] = a;
        g_party_members[1] = b;
        g_party_members[2] = c;
        g_party_count = 3;
    }
    // Scene 6 from its start: the tour, byte 2 and byte 1 written with each area change, to its
    // end in area 188.
    void tour() {
        ASSERT_TRUE(arrived(188, 10));
        ASSERT_TRUE(reach(6, 2, 3));
        ASSERT_TRUE(cue(5, 6, 3));
        EXPECT_TRUE(flag(40) && flag(21));
        ASSERT_TRUE(arrived(121));
        ASSERT_TRUE(reach(6, 5, 20));
        const struct Leg {
            uint8_t cue, next, byte2, byte1;
        } legs[] = {{5, 6, 2, 1},  {10, 7, 3, 2}, {2, 9, 4, 3},  {1, 11, 4, 4}, {1, 12, 0, 5},
                    {2, 13, 4, 6}, {3, 15, 0, 7}, {1, 16, 0, 8}, {1, 17, 0, 0}, {1, 18, 5, 9}};
        for (const Leg& l : legs) {
            SCOPED_TRACE(int(l.next));
            ASSERT_TRUE(cue(l.cue, 6, l.next, 3));
            EXPECT_EQ(s(2), l.byte2);
            EXPECT_EQ(s(1), l.byte1);
            ASSERT_TRUE(arrived(188));
            ASSERT_TRUE(reach(6, l.next == 7 || l.next == 9 || l.next == 13 ? l.next + 1 : l.next, 2));
        }
        ASSERT_TRUE(cue(3, 6, 20, 3));
        ASSERT_TRUE(reach(6, 22, 200));
        EXPECT_TRUE(flag(41));
        ASSERT_TRUE(arrived(188));
        ASSERT_TRUE(cue(4, 0, 0));
    }
    // One run of the module where it stands (the scene runner).
    static void step(int8_t scene, uint8_t substep) {
        g_event_module_state = MODULE_STATE_SCENES;
        evt_start_scene(scene, substep);
        evt_module12_run();
    }
};

TEST_F(ChapterTwelveTest, TheChapterFromArea121ToTheLoadThatMakesModule13Current) {
    EXPECT_EQ(g_event_module, 12);
    EXPECT_EQ(g_field_draw_flags, FIELD_DRAW_ALL);
    EXPECT_FALSE(locked());
    EXPECT_EQ(s(2), 0);

    // Area 121's callout: scene 4 to area 133, flags 22 and 0.
    fld_lock_player();
    evt_clear_script_scratch();
    evt_start_scene(4, 0);
    ASSERT_TRUE(arrived(133));
    EXPECT_TRUE(world_.recorded("area 133 327680 6094848 128"));
    ASSERT_TRUE(reach(4, 2, 5));
    ASSERT_TRUE(cue(5, 0, 0, 60));
    EXPECT_TRUE(flag(22) && flag(0));
    EXPECT_EQ(g_player_flags & 0x16, 0x16);
    EXPECT_FALSE(locked());

    // Back in area 121: any arrival at x <= 22.0 shows message 7.
    go_to(121);
    EXPECT_EQ(evt_call_arrival_hook(0x168000, 0x100000), 0);
    EXPECT_EQ(evt_module12_arrival_hook(0x160000, 0x7f0000), 1);
    ASSERT_TRUE(message_shown(7));
    close_and_reach(0, 0);
    EXPECT_FALSE(locked());

    // Talk handler 9: the trip to area 101 with the grey palette, then the party change screen.
    talk(9);
    ASSERT_TRUE(reach(4, 21, 2));
    ASSERT_TRUE(cue(6, 4, 22));
    ASSERT_TRUE(arrived(101));
    EXPECT_EQ(g_area_music, 255);
    ASSERT_TRUE(message_shown(17, 60));
    g_clut_image[3][7] = static_cast<uint16_t>(0x8000 | 30 << 10 | 3 << 5 | 3);
    close_and_reach(4, 24);
    EXPECT_EQ(g_clut_image[3][7], 0x8000 | 12 << 10 | 12 << 5 | 12);
    ASSERT_TRUE(cue(2, 4, 25));
    ASSERT_TRUE(arrived(133));
    ASSERT_TRUE(cue(4, 4, 26));
    ASSERT_TRUE(message_shown(17, 60));
    close_and_reach(4, 28);
    g_party_file = 0x80 | 8;
    close_party_change(1);
    ASSERT_TRUE(reach(4, 29, 3));
    EXPECT_TRUE(flag(25) && flag(27));
    ASSERT_TRUE(arrived(133));
    ASSERT_TRUE(reach(0, 0, 3));
    EXPECT_EQ(evt_call_step_hook(0x330000, 0x290000), 0);  // flag 25 closes the line

    // Talk handlers 11 and 10: the counter started, then its count in range.
    world_.clear_record();
    talk(11);
    ASSERT_TRUE(reach(5, 3, 2));
    EXPECT_TRUE(world_.recorded("effect kind 119 slot 0"));
    ASSERT_TRUE(message_shown(13));
    close_and_reach(0, 0);
    EXPECT_TRUE(flag(20));
    EXPECT_EQ(s(0), 10);
    g_event_counter = 100;
    talk(10);
    ASSERT_TRUE(reach(5, 40, 2));
    EXPECT_EQ(s(0), 1);
    ASSERT_TRUE(cue(20, 5, 41));
    EXPECT_TRUE(world_.recorded("area 133 393216 6029312 134"));
    ASSERT_TRUE(arrived(133));
    g_party_file = 8;  // as the area's presets leave it
    ASSERT_TRUE(cue(10, 5, 43, 3));
    EXPECT_TRUE(world_.recorded("area 133 3244032 2523136 135"));
    ASSERT_TRUE(arrived(133));
    g_party_file = 11;  // no presets: a full party would ask for the party change screen
    ASSERT_TRUE(cue(5, 5, 44));
    ASSERT_TRUE(reach(6, 0, 60));

    tour();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(s(2), 7);
    EXPECT_FALSE(locked());

    // Area 188: zone handler B (scene 7 from 0), then the step line to sub-step 10.
    stand_at(15, 59);
    leader().facing = 1;
    EXPECT_EQ(evt_call_action_hook(15, 59), 1);
    ASSERT_TRUE(reach(7, 1, 2));
    ASSERT_TRUE(arrived(188));
    ASSERT_TRUE(cue(2, 0, 0));
    EXPECT_TRUE(flag(42));
    EXPECT_EQ(evt_module12_action(15, 59), -1);  // refused from now on
    EXPECT_EQ(evt_call_step_hook(0x368000, 0x3f0000), 1);
    ASSERT_TRUE(reach(7, 11, 2));
    ASSERT_TRUE(cue(1, 7, 12, 3));
    ASSERT_TRUE(arrived(188));
    ASSERT_TRUE(cue(4, 7, 13));
    ASSERT_TRUE(cue(20, 7, 14, 3));
    EXPECT_TRUE(flag(43));
    ASSERT_TRUE(arrived(188));
    ASSERT_TRUE(reach(7, 15, 3));
    ASSERT_TRUE(cue(1, 7, 16, 3));
    ASSERT_TRUE(arrived(188));
    ASSERT_TRUE(cue(5, 7, 17));
    ASSERT_TRUE(message_shown(23, 300));
    close_and_reach(7, 20);
    g_party_file = 13;
    close_party_change(1);
    ASSERT_TRUE(reach(7, 29, 3));
    EXPECT_TRUE(flag(44) && flag(54));
    ASSERT_TRUE(arrived(188));
    ASSERT_TRUE(cue(1, 0, 0, 3));
    EXPECT_EQ(g_player_flags & 0x80, 0);
    EXPECT_FALSE(locked());

    // Area 134: scene 9's short start, then the first box, the run, battle 38.
    place_leader(0x100000, 0x100000);
    go_to(134);
    EXPECT_TRUE(flag(47));
    ASSERT_TRUE(reach(9, 1, 2));
    ASSERT_TRUE(cue(1, 0, 0));
    EXPECT_TRUE(flag(48));
    EXPECT_EQ(evt_call_step_hook(0x1f8000, 0x270000), 1);
    EXPECT_TRUE(flag(1));
    ASSERT_TRUE(reach(9, 11, 2));
    ASSERT_TRUE(cue(2, 9, 12, 2));
    ASSERT_TRUE(cue(6, 9, 13, 2));
    ASSERT_TRUE(reach(9, 14, 200));
    members(4, 2, 1);
    ASSERT_TRUE(cue(9, 9, 15));
    ASSERT_TRUE(message_shown(2));
    close_and_reach(9, 17, 4);
    world_.clear_record();
    ASSERT_TRUE(cue(14, 9, 18));
    EXPECT_TRUE(world_.recorded_in_order({"effect kind 130 slot 0", "effect kind 131 slot 1", "effect kind 132 slot 2"}));
    kit_hold_pad(PAD_RIGHT);
    world_.frames(1);
    EXPECT_TRUE(world_.recorded("cast 7"));
    kit_hold_pad(0);
    // The run's objects end it with the third member past 0x340000.
    s(1) = 255;
    s(2) = s(3) = 0;
    g_scene_substep = 20;
    ASSERT_TRUE(reach(9, 21, 3));
    ASSERT_TRUE(cue(24, 9, 22));
    EXPECT_TRUE(flag(2));
    ASSERT_TRUE(cue(25, 9, 23));
    EXPECT_TRUE(world_.recorded("battle 38"));
    // Formation 38's victory hook: byte 0 = 5, sub-step 32.
    world_.win_battle(32);
    signal(5);
    ASSERT_TRUE(reach(0, 0, 2));
    EXPECT_TRUE(flag(45));
    EXPECT_FALSE(locked());

    // The second box: the chapter's end, the player kept locked.
    leader().height = 0x2000000;
    EXPECT_EQ(evt_call_step_hook(0x2e0000, 0x2a0000), 1);
    ASSERT_TRUE(reach(9, 34, 2));
    ASSERT_TRUE(cue(1, 9, 43, 3));
    ASSERT_TRUE(cue(2, 9, 44, 2));
    ASSERT_TRUE(cue(3, 9, 45, 3));
    ASSERT_TRUE(message_shown(11, 300));
    close_and_reach(0, 0);
    EXPECT_TRUE(flag(63));
    EXPECT_TRUE(world_.recorded("area 126 5242880 1966080 4"));
    EXPECT_TRUE(arrived(126));
    EXPECT_EQ(g_event_module, 13);
    EXPECT_TRUE(locked());
}

// A composition with no trip (9) stays where the tick test ran: the area's own scripts bring
// byte 0 to 10 and 5, the presets follow, and scene 6's end gives the player back.
TEST_F(ChapterTwelveTest, ACompositionWithoutATripGoesOnWhereItStandsAndIsGivenBack) {
    go_to(136);
    g_party_file = 9;
    g_event_counter = 100;
    world_.clear_record();
    talk(10);
    EXPECT_TRUE(locked());
    ASSERT_TRUE(reach(5, 40, 2));
    ASSERT_TRUE(cue(20, 5, 41));
    ASSERT_TRUE(cue(10, 5, 43, 3));
    EXPECT_TRUE(flag(38) && flag(39));
    EXPECT_EQ(g_area_number, 136);
    for (const std::string& line : world_.record()) EXPECT_NE(line.rfind("area ", 0), 0u) << line;
    ASSERT_TRUE(cue(5, 5, 44));
    ASSERT_TRUE(world_.finish_fade());
    // Its presets fill the party past three: the party change screen comes first.
    ASSERT_TRUE(world_.run_until([] { return g_mode_request == REQUEST_PARTY_CHANGE; }, 5));
    close_party_change(1);
    ASSERT_TRUE(reach(6, 0, 60));
    EXPECT_TRUE(locked());
    tour();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_FALSE(locked());
}

// Blocks A and B: plain keeps the block's other flags, exclusive clears them; a composition
// outside the table records nothing, and the sub-steps still change the area.
TEST_F(ChapterTwelveTest, TheCompositionRecordsInBlocksAAndB) {
    struct Block {
        int8_t scene;
        uint8_t plain, exclusive, first_flag;
    } blocks[] = {{4, 28, 30, 26}, {7, 20, 20, 50}};
    const uint8_t compositions[] = {7, 8, 9, 10, 13, 14, 15, 16, 17, 18};
    for (const Block& b : blocks) {
        for (int k = 0; k <= 10; ++k) {
            const bool outside = k == 10;
            const uint8_t c = outside ? 11 : compositions[k];
            for (bool exclusive : {false, true}) {
                SCOPED_TRACE(std::to_string(b.first_flag) + " " + std::to_string(c) + (exclusive ? " exclusive" : ""));
                clear_flags();
                for (uint8_t f = b.first_flag; f < b.first_flag + 10; ++f) set(f);
                if (!outside) sys_clear_flag(g_module_flag_blocks[12], static_cast<uint8_t>(b.first_flag + k));
                set(b.first_flag == 26 ? 40 : 20);  // a flag outside the block stays
                g_party_file = static_cast<uint8_t>(0x80 | c);
                g_mode_request = REQUEST_NONE;
                g_party_change_done = 1;
                g_next_area = 0;
                // Block B's exclusive record is scene 8's.
                step(exclusive && b.scene == 7 ? 8 : b.scene, exclusive ? b.exclusive : b.plain);
                EXPECT_EQ(g_mode_request, REQUEST_AREA_CHANGE);
                EXPECT_TRUE(flag(b.first_flag == 26 ? 40 : 20));
                for (int j = 0; j < 10; ++j) {
                    const bool want = outside ? true : (j == k || !exclusive);
                    EXPECT_EQ(flag(static_cast<uint8_t>(b.first_flag + j)), want) << j;
                }
            }
        }
    }
}

// Rows that are done, rows that fall through (area 133's first row) and byte-2 values with no
// row, which end the routine too.
TEST_F(ChapterTwelveTest, TheAreaLogicByAreaAndByte2) {
    struct Case {
        uint16_t area;
        uint8_t zone, byte2;
        bool flag36;
        uint8_t draw;      // 0xFF: left as it was
        uint16_t bits;     // player bits it sets
        int8_t scene;      // -1: none started
        uint8_t substep;
        int kind;          // the effect it spawns, -1 none
        bool locks;
    } cases[] = {
        {101, 0, 1, false, 0x1f, 0, -1, 0, -1, false},
        {101, 0, 2, false, 0, 0, -1, 0, -1, false},
        {101, 0, 3, false, 0xFF, 0, -1, 0, -1, false},
        {121, 0, 1, false, 0, 0, -1, 0, -1, false},
        {131, 0, 2, false, 0x1f, 0x16, -1, 0, -1, false},
        {132, 0, 1, false, 0, 0x16, -1, 0, -1, false},
        {133, 2, 10, true, 0xFF, 0, 5, 25, 119, true},
        {133, 2, 3, true, 0xFF, 0x0e, 5, 25, -1, true},
        {133, 1, 10, true, 0xFF, 0, -1, 0, 119, false},
        {135, 0, 10, false, 0xFF, 0, -1, 0, 119, false},
        {136, 0, 10, false, 0xFF, 0, -1, 0, 119, false},
        {136, 0, 7, false, 0xFF, 0, -1, 0, -1, false},
        {188, 0, 1, false, 0xFF, 0, -1, 0, 118, false},
        {188, 0, 6, false, 0x1f, 0, -1, 0, 123, false},
        {188, 0, 8, false, 0xFF, 0, -1, 0, 124, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.area) + " s2=" + std::to_string(c.byte2));
        clear_flags();
        if (c.flag36) set(36);
        std::memset(g_effect_objects, 0, sizeof g_effect_objects);
        evt_end_scene();
        fld_unlock_player();
        g_player_flags = 0;
        g_field_draw_flags = 0x40;
        world_.next_zone(c.zone);
        sys_request_area_change(c.area, 0x100000, 0x100000, 0);
        g_script_scratch[2] = c.byte2;
        ASSERT_TRUE(arrived(c.area));
        EXPECT_EQ(g_event_module_state, MODULE_STATE_SCENES);
        EXPECT_EQ(g_field_draw_flags, c.draw == 0xFF ? 0x40 : c.draw);
        EXPECT_EQ(g_player_flags & 0x3e, c.bits);
        EXPECT_EQ(g_scene_step, c.scene < 0 ? 0 : c.scene);
        EXPECT_EQ(g_scene_substep, c.substep);
        EXPECT_EQ(locked(), c.locks);
        int kind = -1;
        for (const EffectObject& e : g_effect_objects)
            if (e.flags) kind = e.slot;
        EXPECT_EQ(kind, c.kind);
        if (c.kind == 119) {
            EXPECT_EQ(g_effect_objects[0].mode, 1);
        }
    }
    // Areas 16, 45, 65, 87 and 115 stop any scene and clear the scratch bytes.
    for (uint16_t area : {16, 45, 65, 87, 115}) {
        evt_start_scene(6, 11);
        std::memset(g_script_scratch, 7, 4);
        go_to(area);
        EXPECT_EQ(g_scene_step, 0);
        EXPECT_EQ(s(0) | s(1) | s(2) | s(3), 0);
    }
}

// The count is read before byte 0 = 1 stops the counter: 98 to 102 pass.
TEST_F(ChapterTwelveTest, TheTickTestPassesFrom98To102) {
    for (auto [count, passes] : {std::pair{97, false}, {98, true}, {102, true}, {103, false}}) {
        SCOPED_TRACE(count);
        world_.clear_record();
        clear_flags();
        g_event_counter = static_cast<uint16_t>(0x8000 | 5 << 8 | count);
        s(0) = 10;
        step(5, 20);
        world_.frames(1);
        EXPECT_EQ(s(0), 1);
        EXPECT_EQ(flag(22), passes);
        EXPECT_TRUE(world_.recorded(passes ? "cast 9" : "cast 6"));
        EXPECT_EQ(g_scene_substep, passes ? 40 : 21);
    }
}

// Sub-step 18: the three right-hand patterns move the party on; other buttons clear byte 2
// unless it is 0x80 (then sub-step 19); nothing while byte 1 is 255.
TEST_F(ChapterTwelveTest, ThePadTableOfTheTimingRun) {
    struct Case {
        uint16_t held;
        uint8_t byte1, byte2;
        uint8_t substep, byte2_after;
        bool moves;
    } cases[] = {
        {0x2000, 0, 5, 18, 5, true},   {0x3000, 0, 5, 18, 5, true},    {0x6000, 0, 5, 18, 5, true},
        {0x2001, 0, 5, 18, 0, false},  {0, 0, 5, 18, 0, false},        {0, 0, 0x80, 19, 0x80, false},
        {0x2001, 0, 0x80, 19, 0x80, false}, {0x2000, 255, 5, 18, 5, false}, {0, 255, 5, 18, 5, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.held) + " " + std::to_string(c.byte2));
        world_.clear_record();
        g_view_catch_up = 0;
        s(1) = c.byte1;
        s(2) = c.byte2;
        kit_hold_pad(c.held);
        step(9, 18);
        world_.frames(1);
        EXPECT_EQ(g_scene_substep, c.substep);
        EXPECT_EQ(s(2), c.byte2_after);
        EXPECT_EQ(world_.recorded("cast 7"), c.moves);
    }
    kit_hold_pad(0);
}

// Sub-step 14: 4 over 5, 5 over 8, 8 over 2; with none of them no message is asked for.
TEST_F(ChapterTwelveTest, ThePartysMessagePicker) {
    struct Case {
        uint8_t a, b, c;
        int message;
    } cases[] = {{5, 4, 1, 2}, {8, 5, 1, 3}, {2, 8, 1, 4}, {2, 1, 3, 5}, {1, 3, 6, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        members(c.a, c.b, c.c);
        g_mode_request = REQUEST_NONE;
        s(0) = 9;
        step(9, 14);
        EXPECT_EQ(g_scene_substep, 15);
        if (c.message < 0) {
            EXPECT_EQ(g_mode_request, REQUEST_NONE);
        } else {
            EXPECT_EQ(g_mode_request, REQUEST_MESSAGE);
            EXPECT_EQ(g_message_id, c.message);
        }
    }
    g_mode_request = REQUEST_NONE;
}

// Zone handler A by the leader; B refuses once flag 42 is set. Scene 8 from a zone without a
// line lets the player go.
TEST_F(ChapterTwelveTest, TheZonesAndScene8sTalkWithoutALine) {
    go_to(136);
    stand_at(9, 90);
    leader().facing = 7;
    for (auto [id, substep] : {std::pair{5, 5}, {2, 0}}) {
        g_party_members[0] = static_cast<uint8_t>(id);
        evt_end_scene();
        EXPECT_EQ(evt_module12_action(9, 91), 1);
        EXPECT_EQ(g_scene_step, 5);
        EXPECT_EQ(g_scene_substep, substep);
        EXPECT_TRUE(locked());
    }
    leader().facing = 6;
    EXPECT_EQ(evt_module12_action(9, 91), -1);
    evt_finish_scene();
    go_to(188);
    set(42);
    stand_at(15, 59);
    leader().facing = 1;
    EXPECT_EQ(evt_module12_action(15, 59), -1);

    go_to(188, 1);
    g_party_members[0] = 2;
    talk(12);
    EXPECT_TRUE(locked());
    world_.frames(2);
    EXPECT_EQ(g_scene_step, 0);
    EXPECT_FALSE(locked());
}

// The run's three objects alone move scene 9 on: the sub-step waits for three free slots.
TEST_F(ChapterTwelveTest, TheTimingRunWaitsForItsThreeObjects) {
    world_.fill_effect_pool();
    g_effect_objects[0] = {};
    g_effect_objects[1] = {};
    g_view_catch_up = 0;
    s(0) = 14;
    step(9, 17);
    EXPECT_EQ(g_scene_substep, 17);
    EXPECT_EQ(g_effect_objects[0].flags, 0);
    world_.empty_effect_pool();
    evt_module12_run();
    EXPECT_EQ(g_scene_substep, 18);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(g_effect_objects[k].slot, 130 + k);

    // Sub-step 12's pan waits for a slot; its cast script runs once.
    std::memset(g_effect_objects, 0, sizeof g_effect_objects);
    world_.fill_effect_pool();
    world_.clear_record();
    s(0) = 6;
    evt_start_scene(9, 12);
    world_.frames(3);
    EXPECT_EQ(g_scene_substep, 12);
    world_.empty_effect_pool();
    world_.frames(1);
    EXPECT_EQ(g_scene_substep, 13);
    EXPECT_EQ(std::count(world_.record().begin(), world_.record().end(), "cast 2"), 1);
    EXPECT_EQ(s(3), g_scene_effect_slot);
    EXPECT_EQ(g_effect_objects[s(3)].slot, 19);
}

}  // namespace
