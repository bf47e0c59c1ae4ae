// Story module 5, the fifth chapter, on the story harness: the walk through its first scenes, the
// pairing scenes 16 to 20 and the load of area 45 that asks for module 6; area 78 by byte 2, the
// zones of area 52, the pair codes, the leaders' messages and the battles' re-entries.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/data/flags.h"
#include "core/data/area_state.h"
#include "core/data/mode_state.h"
#include "core/party/characters.h"
#include "core/ui/message_window.h"
#include "effects/effects.h"
#include "events/event_core.h"
#include "events/modules/modules.h"
#include "events/scene_toolkit.h"
#include "field/actors/field_actor.h"
#include "field/field.h"
#include "field/party/party_actor.h"
#include "field/story_names.h"
#include "support/kits/story_harness.h"
#include "chapter_walk.h"

namespace {

class ChapterFiveTest : public ChapterWalk {
protected:
    ChapterFiveTest() : ChapterWalk(5) {}
    void SetUp() override {
        world_.start(5, 68);
        g_party_file = 1;
        world_.clear_record();
    }
    // Each member of the party present in the roster.
    static bool present(uint8_t r) { return g_character_records[r].roster & ROSTER_PRESENT; }
    // The text has finished, as the message window says once it is out.
    static void text_out() { g_message_flags |= MSG_FINISHED; }
    void close() {
        world_.close_message();
        world_.frames(2);
    }
    // Talk handler h in area `area` with byte 0 as the talk's script left it.
    void talk_with(uint8_t h, uint8_t byte0) {
        signal(byte0);
        talk(h);
        text_out();
    }
    ChapterStreams streams_{"OYASUMI"};
};

TEST_F(ChapterFiveTest, TheFirstScenesFromArea68ToArea78) {
    EXPECT_EQ(g_event_module, 5);

    // Area 68: scene 1.
    EXPECT_EQ(evt_call_step_hook(0x1a0000, 0x248000), 1);
    EXPECT_TRUE(locked());
    ASSERT_TRUE(message_shown(5));
    close();
    EXPECT_TRUE(flag(0));
    ASSERT_TRUE(arrived(68));
    EXPECT_EQ(g_script_scratch[2], 1);
    ASSERT_TRUE(cue(45, 0, 0));
    EXPECT_TRUE(flag(1));
    EXPECT_FALSE(locked());

    // Area 52: scene 4 with battle 17, then scene 5 parked for the zones.
    go_to(52);
    EXPECT_EQ(evt_call_step_hook(0x940000, 0x60000), 1);
    ASSERT_TRUE(reach(4, 1, 2));
    ASSERT_TRUE(arrived(52));
    ASSERT_TRUE(cue(3, 4, 2));
    ASSERT_TRUE(cue(13, 4, 3));
    ASSERT_TRUE(cue(15, 4, 7));
    EXPECT_TRUE(world_.recorded("battle 17"));
    world_.win_battle(7);
    ASSERT_TRUE(cue(20, 4, 8));
    ASSERT_TRUE(cue(22, 4, 9));
    EXPECT_TRUE(flag(5));
    ASSERT_TRUE(arrived(52));
    ASSERT_TRUE(cue(8, 5, 0));
    EXPECT_TRUE(flag(6));
    EXPECT_FALSE(locked());
    EXPECT_TRUE(g_player_flags & 0x20);
    stand_at(133, 16);
    leader().facing = 7;
    EXPECT_EQ(evt_module05_action(133, 16), 1);
    EXPECT_TRUE(sys_test_flag(g_global_flags, 38));
    EXPECT_EQ(g_scene_step, 5);
    ASSERT_TRUE(message_shown(13, 3));
    close();
    ASSERT_TRUE(reach(5, 5, 3));
    ASSERT_TRUE(cue(35, 5, 6));
    ASSERT_TRUE(arrived(52));
    ASSERT_TRUE(reach(5, 0, 2));
    EXPECT_EQ(evt_module05_action(132, 19), 1);
    EXPECT_EQ(g_scene_substep, 25);
    ASSERT_TRUE(message_shown(13, 3));
    close();
    ASSERT_TRUE(reach(5, 28, 3));
    ASSERT_TRUE(cue(44, 5, 29));
    ASSERT_TRUE(cue(50, 5, 31));
    ASSERT_TRUE(cue(80, 5, 32));
    ASSERT_TRUE(message_shown(19, 200));
    g_party_count = 0;  // preset 0 joins three members: room for them, or the party change screen opens
    close();
    EXPECT_TRUE(flag(8));
    ASSERT_TRUE(arrived(52));
    ASSERT_TRUE(reach(0, 0, 3));
    EXPECT_TRUE(flag(9));
    EXPECT_FALSE(g_player_flags & 0x20);
    EXPECT_EQ(evt_module05_action(132, 19), -1);  // flag 9 closes the zones

    // Area 49: scene 6 from the area logic, then talk handler 2's scene 8 on to area 69.
    go_to(49);
    EXPECT_EQ(g_scene_step, 6);
    ASSERT_TRUE(cue(24, 0, 0));
    EXPECT_TRUE(flag(10));
    talk(2);
    EXPECT_TRUE(flag(11));
    ASSERT_TRUE(reach(8, 3, 100));
    world_.frames(2);
    EXPECT_EQ(g_scene_substep, 3);  // the rest's stream plays
    world_.end_stream();
    ASSERT_TRUE(reach(8, 6, 10));
    ASSERT_TRUE(arrived(49));
    ASSERT_TRUE(cue(40, 8, 7));
    EXPECT_TRUE(flag(12));
    EXPECT_FALSE(flag(63));
    ASSERT_TRUE(arrived(69));

    // Scene 9 from area 69's logic: areas 45, 50 and 78.
    EXPECT_EQ(g_scene_step, 9);
    ASSERT_TRUE(cue(5, 9, 2, 3));
    ASSERT_TRUE(cue(8, 9, 3));
    EXPECT_TRUE(flag(16));
    ASSERT_TRUE(arrived(45));
    EXPECT_EQ(g_event_module, 5);
    ASSERT_TRUE(cue(12, 9, 11, 3));
    ASSERT_TRUE(arrived(50));
    ASSERT_TRUE(cue(28, 9, 12));
    ASSERT_TRUE(cue(29, 10, 0, 3));  // composition 1: area 78 with byte 2 = 0 starts scene 10
    EXPECT_TRUE(flag(19));
    EXPECT_TRUE(present(5));
    EXPECT_FALSE(present(6));

    // Scene 10: both branch flags clear, so the later request (entry 131, byte 2 = 1) stands.
    world_.clear_record();
    ASSERT_TRUE(cue(35, 10, 4, 3));
    EXPECT_TRUE(flag(24));
    EXPECT_TRUE(world_.recorded("area 78 2555904 11337728 131"));
    EXPECT_FALSE(world_.recorded("area 78 2555904 11337728 3"));
    EXPECT_EQ(g_script_scratch[2], 1);
    ASSERT_TRUE(arrived(78));
    ASSERT_TRUE(cue(3, 0, 0));
    EXPECT_TRUE(flag(20));
    EXPECT_FALSE(locked());
}

// Area 78's set-up by byte 2: the presence swaps, the scene entered, and nothing past 6.
TEST_F(ChapterFiveTest, Area78ByByte2) {
    struct Case {
        uint8_t s2;
        int8_t step;
        uint8_t substep;
        int8_t present5, present6;  // -1: left as it was
    } cases[] = {
        {0, 10, 0, 1, 0},  {1, 10, 4, -1, -1}, {2, 10, 0, -1, -1}, {3, 10, 0, -1, -1},
        {4, 10, 4, 0, 1},  {5, 13, 6, 0, 1},   {6, 13, 6, 1, 0},   {7, 0, 0, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.s2));
        clear_flags();
        g_character_records[5].roster = ROSTER_PRESENT;
        g_character_records[6].roster = 0;
        g_script_scratch[2] = c.s2;
        evt_end_scene();
        go_to(78);
        EXPECT_EQ(g_scene_step, c.step);
        EXPECT_EQ(g_scene_substep, c.substep);
        EXPECT_EQ(present(5), c.present5 == -1 ? true : c.present5 == 1);
        EXPECT_EQ(present(6), c.present6 == -1 ? false : c.present6 == 1);
        if (c.step) {
            EXPECT_EQ(g_script_scratch[2], 0);  // the scratch is cleared
        }
    }
    // The flags that end rows 0 to 4.
    set(24);
    set(20);
    for (uint8_t v = 0; v <= 4; ++v) {
        SCOPED_TRACE(int(v));
        g_script_scratch[2] = v;
        evt_end_scene();
        go_to(78);
        EXPECT_EQ(g_scene_step, 0);
    }
}

// The zones of area 52 answer only while flag 6 is set and flag 9 clear, and write the parked
// scene's sub-step without its step.
TEST_F(ChapterFiveTest, TheZonesOfArea52) {
    go_to(52);
    stand_at(132, 16);
    leader().facing = 7;
    struct Case {
        bool flag6, flag9;
        int8_t result;
    } cases[] = {{false, false, -1}, {true, true, -1}, {false, true, -1}, {true, false, 1}};
    for (const Case& c : cases) {
        clear_flags();
        if (c.flag6) set(6);
        if (c.flag9) set(9);
        evt_start_scene(13, 4);
        EXPECT_EQ(evt_module05_action(132, 16), c.result);
        EXPECT_EQ(g_scene_step, 13);
        EXPECT_EQ(g_scene_substep, c.result == 1 ? 1 : 4);
    }
    leader().facing = 6;
    EXPECT_EQ(evt_module05_action(132, 16), -1);
    evt_end_scene();
}

// Composition 3 has no row: scene 9 stays at 12, toggling bit 3 and setting flag 18 each frame.
TEST_F(ChapterFiveTest, AnUnknownCompositionLeavesScene9At12) {
    g_party_file = 3;
    evt_start_scene(9, 12);
    signal(29);
    const uint16_t before = g_player_flags & 8;
    world_.frames(1);
    EXPECT_NE(g_player_flags & 8, before);
    sys_clear_flag(g_module_flag_blocks[5], 18);
    world_.frames(1);
    EXPECT_EQ(g_player_flags & 8, before);
    EXPECT_TRUE(flag(18));
    EXPECT_FALSE(flag(19));
    EXPECT_EQ(g_scene_substep, 12);
    EXPECT_EQ(g_mode_request, REQUEST_NONE);
}

}  // namespace

namespace {

// The pairing scenes: composition 1, the pair (0, 1) at the head of the second list (code 1),
// character 0 leading and character 5 in the party.
class PairingTest : public ChapterFiveTest {
protected:
    void SetUp() override {
        ChapterFiveTest::SetUp();
        go_to(79);
        g_party_members[0] = 0;
        g_party_members[1] = 1;
        g_party_members[2] = 5;
        g_battle_members[0] = 0;
        g_battle_members[1] = 1;
        // Scene 10 has run in area 78 before these scenes.
        set(20);
        set(24);
        world_.clear_record();
    }
    // Message n comes up; the test closes it.
    bool says(uint16_t n, int limit = 5) {
        const bool shown =
            world_.run_until([n] { return g_mode_request == REQUEST_MESSAGE && g_message_id == n; }, limit);
        close();
        return shown;
    }
    // Scene 16 from talk handler 5 to sub-step 15, the pair's code in byte 3.
    void pair_up() {
        talk_with(5, 0);
        ASSERT_TRUE(says(36));
        ASSERT_TRUE(says(32));
        ASSERT_TRUE(reach(16, 16, 4));
    }
};

TEST_F(PairingTest, ScenesSixteenToTwentyThenArea45AsksForModule6) {
    // Scene 16: the pair, battles 18, 19 and 20 each ending as won.
    pair_up();
    EXPECT_EQ(g_script_scratch[3], 1);
    close();
    ASSERT_TRUE(reach(16, 17, 3));
    ASSERT_TRUE(cue(11, 16, 18));
    EXPECT_TRUE(flag(29));
    EXPECT_TRUE(world_.recorded("area 79 4718592 458752 135"));
    ASSERT_TRUE(says(51));
    ASSERT_TRUE(reach(16, 20, 2));
    ASSERT_TRUE(arrived(79));
    ASSERT_TRUE(cue(10, 16, 21));
    ASSERT_TRUE(arrived(79));
    ASSERT_TRUE(cue(20, 16, 22));
    EXPECT_TRUE(world_.recorded("area 79 12779520 917504 138"));
    ASSERT_TRUE(arrived(79));
    signal(22);
    ASSERT_TRUE(says(62));
    ASSERT_TRUE(cue(27, 16, 25, 3));
    EXPECT_TRUE(world_.recorded("battle 18"));
    struct Fight {
        uint8_t won_at, byte0_after, flag_after;
        uint16_t leader_message;
        const char* battle;
    } fights[] = {{27, 11, 30, 73, "battle 19"}, {35, 12, 31, 77, "battle 20"}};
    for (const Fight& f : fights) {
        SCOPED_TRACE(f.battle);
        world_.win_battle(f.won_at);
        world_.frames(1);
        EXPECT_EQ(g_script_scratch[0], f.byte0_after);
        EXPECT_TRUE(flag(f.flag_after));
        ASSERT_TRUE(arrived(79));
        signal(20);
        world_.frames(1);
        EXPECT_TRUE(world_.recorded("area 79 12779520 917504 138"));  // character 0's entry
        ASSERT_TRUE(arrived(79));
        signal(22);
        ASSERT_TRUE(says(f.leader_message));
        world_.clear_record();
        signal(27);
        world_.frames(2);
        EXPECT_TRUE(world_.recorded(f.battle));
    }
    world_.win_battle(41);
    ASSERT_TRUE(reach(16, 90, 3));
    EXPECT_TRUE(flag(32));
    ASSERT_TRUE(cue(28, 16, 91));
    ASSERT_TRUE(reach(16, 94, 200));
    EXPECT_TRUE(world_.recorded("area 79 4718592 524288 144"));
    ASSERT_TRUE(arrived(79));
    ASSERT_TRUE(cue(9, 0, 0, 3));
    EXPECT_TRUE(flag(33));
    EXPECT_TRUE(flag(59));
    EXPECT_FALSE(locked());

    // Scene 17 in area 81, battle 21.
    go_to(81);
    talk_with(6, 0);
    ASSERT_TRUE(world_.run_until([] { return g_message_id == 32 && g_mode_request == REQUEST_MESSAGE; }, 3));
    signal(3);
    close();
    ASSERT_TRUE(reach(17, 7, 3));
    ASSERT_TRUE(cue(6, 17, 8));
    EXPECT_TRUE(world_.recorded("area 81 3473408 458752 129"));
    ASSERT_TRUE(arrived(81));
    ASSERT_TRUE(cue(1, 17, 10, 3));
    ASSERT_TRUE(cue(5, 17, 11));
    ASSERT_TRUE(reach(17, 12, 201));
    ASSERT_TRUE(cue(6, 17, 15));
    ASSERT_TRUE(cue(15, 17, 21, 3));
    ASSERT_TRUE(arrived(81));
    ASSERT_TRUE(cue(17, 17, 22));
    ASSERT_TRUE(arrived(81));
    ASSERT_TRUE(cue(16, 17, 24));
    ASSERT_TRUE(arrived(81));
    ASSERT_TRUE(cue(6, 17, 25));
    EXPECT_TRUE(world_.recorded("battle 21"));
    world_.win_battle(25);
    struct Step {
        uint8_t byte0;
        uint16_t area;
    } steps[] = {{10, 81}, {14, 81}, {21, 78}, {1, 78}, {10, 81}};
    for (const Step& st : steps) {
        SCOPED_TRACE(int(st.byte0));
        signal(st.byte0);
        world_.frames(1);
        ASSERT_TRUE(arrived(st.area));
    }
    EXPECT_TRUE(flag(60));
    EXPECT_TRUE(flag(43));
    EXPECT_TRUE(flag(44));
    ASSERT_TRUE(cue(1, 0, 0));

    // Scene 18 in area 80, battle 22.
    go_to(80);
    talk_with(7, 1);
    ASSERT_TRUE(reach(18, 2, 3));
    ASSERT_TRUE(cue(3, 18, 3));
    ASSERT_TRUE(arrived(80));
    ASSERT_TRUE(cue(7, 18, 4));
    ASSERT_TRUE(arrived(80));
    ASSERT_TRUE(cue(2, 18, 5));
    ASSERT_TRUE(reach(18, 8, 200));
    ASSERT_TRUE(arrived(80));
    ASSERT_TRUE(cue(1, 18, 9));
    ASSERT_TRUE(cue(7, 18, 10));
    ASSERT_TRUE(cue(11, 18, 11));
    EXPECT_TRUE(world_.recorded("battle 22"));
    world_.win_battle(11);
    ASSERT_TRUE(cue(12, 18, 12));
    g_party_count = 1;  // presets A 1 and 2 join two members
    ASSERT_TRUE(cue(20, 18, 13));
    ASSERT_TRUE(reach(18, 16, 200));
    ASSERT_TRUE(arrived(80));
    ASSERT_TRUE(cue(8, 0, 0));
    EXPECT_TRUE(flag(61));

    // Scene 20 from area 78's row: records 1, 5 and 6 back, flag 50.
    go_to(78);
    g_character_records[1].roster = g_character_records[5].roster = g_character_records[6].roster = 0;
    EXPECT_EQ(evt_call_step_hook(0x1f0000, 0x718000), 1);
    ASSERT_TRUE(reach(20, 2, 3));
    ASSERT_TRUE(arrived(78));
    ASSERT_TRUE(cue(1, 20, 3));
    ASSERT_TRUE(arrived(78));
    ASSERT_TRUE(cue(10, 20, 4));
    ASSERT_TRUE(arrived(78));
    g_party_count = 2;  // preset A 3 joins one
    ASSERT_TRUE(cue(4, 20, 6, 3));
    EXPECT_TRUE(present(1) && present(5) && present(6));
    ASSERT_TRUE(reach(0, 0, 2));
    EXPECT_TRUE(flag(50));
    EXPECT_EQ(evt_call_step_hook(0x1f0000, 0x718000), 1);
    EXPECT_EQ(g_scene_step, 22);
    ASSERT_TRUE(says(76));
    ASSERT_TRUE(reach(0, 0, 2));

    // Area 45 asks for module 6; the next load makes it current.
    go_to(45);
    EXPECT_TRUE(flag(62));
    EXPECT_EQ(g_event_module, 5);
    go_to(46);
    EXPECT_EQ(g_event_module, 6);
}

// The pair code over the twelve pairs of the two compositions; any other pair leaves the scene
// at 5 or 6.
TEST_F(PairingTest, ThePairCodes) {
    struct Case {
        uint8_t composition, a, b, code;
    } cases[] = {
        {1, 0, 1, 1},  {1, 0, 5, 2},  {1, 1, 0, 3},  {1, 1, 5, 4},  {1, 5, 0, 5},  {1, 5, 1, 6},
        {2, 0, 1, 11}, {2, 0, 6, 12}, {2, 1, 0, 13}, {2, 1, 6, 14}, {2, 6, 0, 15}, {2, 6, 1, 16},
        {1, 0, 6, 0},  {2, 5, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.composition) << ": " << int(c.a) << ", " << int(c.b));
        g_party_file = c.composition;
        g_battle_members[0] = c.a;
        g_battle_members[1] = c.b;
        evt_start_scene(16, 4);
        g_script_scratch[3] = 0;
        world_.frames(2);
        EXPECT_EQ(g_script_scratch[3], c.code);
        EXPECT_EQ(g_scene_substep, c.code ? 15 : 4 + c.composition);
        evt_end_scene();
    }
    evt_end_scene();
}

// The leader's messages before battle 18 and the re-talks of sub-steps 54 and 64: leaders 2, 3 and
// 4 have none, which stops the first and lets the re-talks go on.
TEST_F(PairingTest, LeadersWithoutAMessage) {
    struct Case {
        uint8_t leader;
        uint16_t before_18;  // 0: none
    } cases[] = {{0, 62}, {1, 63}, {2, 0}, {3, 0}, {4, 0}, {5, 64}, {6, 65}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.leader));
        g_party_members[0] = c.leader;
        evt_start_scene(16, 22);
        signal(22);
        world_.frames(1);
        if (c.before_18) {
            EXPECT_EQ(g_message_id, c.before_18);
            EXPECT_EQ(g_scene_substep, 23);
            close();
        } else {
            EXPECT_FALSE(world_.message_open());
            EXPECT_EQ(g_scene_substep, 22);
        }
        for (uint8_t at : {54, 64}) {
            evt_start_scene(16, at);
            signal(22);
            world_.frames(1);
            EXPECT_EQ(g_scene_substep, at + 1);
            close();
        }
    }
    evt_end_scene();
}

// Where the battle routines of formations 18 to 20 send the scene: the ends (27, 35, 41), the
// other ending (26) and the two interruptions (28, 58), each a regrouping before the battle that
// flags 30 and 31 choose.
TEST_F(PairingTest, EachBattleReentryGoesOnWhereItShould) {
    g_script_scratch[3] = 1;
    struct End {
        uint8_t substep, next, flag;
    } ends[] = {{27, 30, 30}, {35, 36, 31}, {41, 90, 32}, {26, 90, 0}};
    for (const End& e : ends) {
        SCOPED_TRACE(int(e.substep));
        clear_flags();
        evt_start_scene(16, 25);
        world_.win_battle(e.substep);
        ASSERT_TRUE(reach(16, e.next, 3));
        if (e.flag) {
            EXPECT_TRUE(flag(e.flag));
        }
        ASSERT_TRUE(arrived(79));
    }
    // The first interruption, during battle 19 (flag 30): pair move 154, message 52, regroup 139,
    // then battle 19 again.
    struct Break {
        uint8_t substep, flag, pair_entry, message, regroup_entry;
    } breaks[] = {{28, 35, 154, 52, 139}, {58, 36, 166, 53, 140}};
    for (const Break& b : breaks) {
        SCOPED_TRACE(int(b.substep));
        clear_flags();
        set(29);  // the pair is in area 79: its arrivals keep the scratch
        set(30);
        if (b.substep == 58) set(35);
        g_script_scratch[3] = 1;
        g_party_count = 0;  // the pair move's presets join two members
        world_.clear_record();
        evt_start_scene(16, 34);
        world_.lose_battle(b.substep);
        ASSERT_TRUE(world_.finish_fade());
        ASSERT_TRUE(reach(16, b.substep == 28 ? 50 : 60, 60));
        EXPECT_TRUE(flag(b.flag));
        EXPECT_TRUE(world_.recorded("area 79 4718592 524288 " + std::to_string(b.pair_entry)));
        ASSERT_TRUE(arrived(79));
        ASSERT_TRUE(says(b.message));
        ASSERT_TRUE(cue(10, 16, b.substep == 28 ? 53 : 63, 3));
        EXPECT_TRUE(world_.recorded("area 79 12779520 917504 " + std::to_string(b.regroup_entry)));
        ASSERT_TRUE(arrived(79));
        ASSERT_TRUE(reach(16, b.substep == 28 ? 54 : 64, 3));
        EXPECT_EQ(g_script_scratch[0], 20);
        g_party_members[0] = 0;  // the presets have rebuilt the party: character 0 leads again
        signal(22);
        ASSERT_TRUE(says(73));  // character 0 before battle 19
        world_.clear_record();
        ASSERT_TRUE(cue(27, 16, b.substep == 28 ? 57 : 67, 3));
        EXPECT_TRUE(world_.recorded("battle 19"));
    }
    evt_end_scene();
}

// Sub-step 18 starts sound 520 again each frame while a message is open.
TEST_F(PairingTest, TheCallSoundsEachFrameWhileAMessageIsOpen) {
    world_.watch_sound(520);
    g_script_scratch[3] = 1;
    evt_show_message(9);
    evt_start_scene(16, 18);
    world_.clear_record();
    world_.frames(4);
    EXPECT_EQ(std::count(world_.record().begin(), world_.record().end(), std::string("sound 520")), 4);
    EXPECT_EQ(g_scene_substep, 18);
    close();
    ASSERT_TRUE(reach(16, 19, 2));
    EXPECT_EQ(g_message_id, 51);
    close();
    evt_end_scene();
}

// Scene 17's sub-step 11 counts the full 200 frames from 0.
TEST_F(PairingTest, Scene17WaitsTwoHundredFrames) {
    evt_start_scene(17, 10);
    g_scene_wait = 77;
    signal(5);
    world_.frames(1);
    ASSERT_EQ(g_scene_substep, 11);
    world_.frames(199);
    EXPECT_EQ(g_scene_substep, 11);
    world_.frames(1);
    EXPECT_EQ(g_scene_substep, 12);
    EXPECT_EQ(g_scene_wait, 0);
    evt_end_scene();
}

// Scene 20's balloon over the leader: the height of its id, 0 for ids past the table (8 to 10).
TEST_F(PairingTest, TheLeadersBalloonHeights) {
    struct Case {
        uint8_t leader;
        int32_t height;
    } cases[] = {{0, 28}, {2, 48}, {5, 40}, {6, 20}, {7, 0}, {8, 0}, {10, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.leader));
        std::memset(g_effect_objects, 0, sizeof g_effect_objects);
        g_party_actors[0].character.character_id = c.leader;
        evt_start_scene(20, 0);
        world_.frames(1);
        const uint8_t slot = g_party_actors[0].head.parameter;
        ASSERT_LT(slot, EFFECT_OBJECT_COUNT);
        EXPECT_EQ(g_effect_objects[slot].slot, 6);
        EXPECT_EQ(g_effect_objects[slot].kind, (145 + 112) & 255);
        EXPECT_EQ(g_effect_objects[slot].velocity_z, c.height);
    }
    evt_end_scene();
}

}  // namespace
