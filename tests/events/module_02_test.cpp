// Story module 2, the second chapter, on the story harness: the walk from area 15 to the first
// load after scene 21, which makes module 3 current; the guard watch of area 26, its hiding
// places, step rows and the passage fee. The battles are stand-ins whose hooks write what the
// victory hooks of formations 8 to 15 write into byte 0.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <tuple>
#include <string>
#include <vector>

#include "core/data/flags.h"
#include "core/data/area_state.h"
#include "core/data/mode_state.h"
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
#include "field/party/party_actor.h"
#include "field/story_names.h"
#include "support/kits/field_kit.h"
#include "support/kits/story_harness.h"
#include "chapter_walk.h"

namespace {

// What the victory hooks of formations 8 to 15 write into byte 0 (13 writes it won or lost).
uint8_t won(uint8_t formation) {
    static const uint8_t k_bytes[] = {0x11, 0x20, 0x30, 0x44, 0x23, 0x32, 0x0C, 0x4B};
    return k_bytes[formation - 8];
}

class ChapterTwoTest : public ChapterWalk {
protected:
    ChapterTwoTest() : ChapterWalk(2) {}
    void SetUp() override {
        // Module 1's last sub-step asks for area 15 and the next module.
        world_.start(1, 9);
        evt_start_scene(14, 9);
        g_script_scratch[0] = 20;
        world_.clear_record();
        if (!arrived(15)) ADD_FAILURE() << "area 15 not reached";
        sys_add_money(1000, false);
    }
};

TEST_F(ChapterTwoTest, TheChapterFromArea15ToTheLoadThatMakesModule3Current) {
    // Area 15: scene 2, then talk handler 4's way on to area 26.
    EXPECT_EQ(g_event_module, 2);
    EXPECT_TRUE(flag(0));
    EXPECT_TRUE(g_event_scene_flags & SCENE_FLAG_ALT_MAP);
    ASSERT_TRUE(reach(2, 1, 3));
    ASSERT_TRUE(arrived(15));
    ASSERT_TRUE(reach(2, 2, 3));
    ASSERT_TRUE(cue(8, 0, 0));
    EXPECT_TRUE(flag(4));
    EXPECT_FALSE(locked());
    talk(4);
    EXPECT_EQ(g_scene_step, 4);
    EXPECT_EQ(g_scene_substep, 5);
    ASSERT_TRUE(reach(4, 6, 2));
    ASSERT_TRUE(cue(34, 0, 0));
    EXPECT_TRUE(flag(5));
    EXPECT_EQ(g_area_transition, 1);
    ASSERT_TRUE(arrived(26));
    EXPECT_FALSE(locked());

    // Area 26: the fee, paid.
    place_leader(0x400000, 0x400000);
    EXPECT_EQ(evt_call_step_hook(0x298000, 0x500000), 1);
    ASSERT_TRUE(message_shown(101));
    world_.close_message();
    ASSERT_TRUE(reach(24, 2, 3));
    const uint32_t money = g_money;
    ASSERT_TRUE(cue(8, 0, 0));
    EXPECT_EQ(g_money, money - 50);
    EXPECT_TRUE(flag(36));
    EXPECT_TRUE(flag(37));
    EXPECT_EQ(evt_call_step_hook(0x298000, 0x500000), 0);  // paid: the rows stop

    // A guard encounter (scene 26 at 5) gives flag 50, which opens the way down to scene 8.
    EXPECT_EQ(evt_call_step_hook(0x300000, 0x2A0000), 1);
    ASSERT_TRUE(reach(26, 6, 2));
    EXPECT_EQ(g_script_scratch[0], 55);
    ASSERT_TRUE(cue(57, 26, 7));
    EXPECT_EQ(g_script_scratch[0], 58);
    ASSERT_TRUE(cue(60, 0, 0));
    EXPECT_TRUE(flag(50));
    EXPECT_EQ(evt_call_step_hook(0x340000, 0x80000), 0);
    EXPECT_EQ(g_scene_step, 8);
    ASSERT_TRUE(arrived(26));
    ASSERT_TRUE(cue(3, 8, 1));
    ASSERT_TRUE(cue(8, 8, 2));
    ASSERT_TRUE(cue(11, 8, 3));
    EXPECT_TRUE(world_.recorded("battle 14"));
    win(won(14));
    ASSERT_TRUE(reach(8, 4, 3));
    EXPECT_TRUE(flag(7));
    EXPECT_TRUE(flag(62));
    ASSERT_TRUE(arrived(26));
    ASSERT_TRUE(cue(49, 0, 0));
    EXPECT_TRUE(flag(12));

    // Scene 6: the way back to area 15 after battle 14 brings the second guard phase.
    EXPECT_EQ(evt_call_step_hook(0x350000, 0x4C0000), 1);
    ASSERT_TRUE(message_shown(48));
    signal(190);
    world_.close_message();
    ASSERT_TRUE(reach(6, 3, 5));
    ASSERT_TRUE(arrived(15));
    ASSERT_TRUE(reach(0, 0, 2));
    EXPECT_TRUE(flag(52));
    EXPECT_FALSE(flag(36));
    EXPECT_TRUE(flag(37));
    EXPECT_FALSE(locked());
    go_to(26);

    // The fee paid before: the step starts scene 24 at sub-step 10.
    EXPECT_EQ(evt_call_step_hook(0x2A8000, 0x540000), 1);
    ASSERT_TRUE(reach(24, 12, 2));
    ASSERT_TRUE(cue(8, 0, 0));
    EXPECT_TRUE(flag(36));

    // Scene 8 at 5: the three switches, worked by character 0 at animation 66 facing 1.
    EXPECT_EQ(evt_call_step_hook(0x358000, 0x80000), 0);
    EXPECT_EQ(g_scene_step, 8);
    EXPECT_EQ(g_scene_substep, 5);
    ASSERT_TRUE(arrived(26));
    EXPECT_EQ(g_area_music, 31);
    ASSERT_TRUE(cue(1, 8, 8));
    g_party_members[0] = 0;
    struct Switch {
        int tile_x, tile_z;
        uint8_t flag, byte3, done;
    } switches[] = {{5, 4, 9, 1, 2}, {9, 8, 10, 5, 6}, {12, 0, 11, 10, 11}};
    for (const Switch& w : switches) {
        SCOPED_TRACE(w.flag);
        place_leader(w.tile_x << 16, w.tile_z << 16);
        leader().animation = 66;
        leader().facing = 1;
        world_.frames(1);
        EXPECT_TRUE(flag(w.flag));
        EXPECT_TRUE(locked());
        EXPECT_EQ(g_script_scratch[3], w.byte3);
        world_.script_writes(3, w.done);
        world_.frames(1);
        EXPECT_FALSE(locked());
    }
    ASSERT_TRUE(reach(0, 0, 2));
    EXPECT_TRUE(flag(53));
    EXPECT_FALSE(flag(52));

    // Scene 9: the way out to area 27.
    EXPECT_EQ(evt_call_step_hook(0x200000, 0x328000), 1);
    EXPECT_EQ(g_script_scratch[0], 160);
    ASSERT_TRUE(reach(9, 2, 3));
    ASSERT_TRUE(cue(162, 9, 3));
    ASSERT_TRUE(reach(9, 4, 40));
    ASSERT_TRUE(cue(99, 9, 5));
    ASSERT_TRUE(cue(113, 9, 6));
    ASSERT_TRUE(cue(126, 9, 7));
    ASSERT_TRUE(arrived(27));
    ASSERT_TRUE(reach(0, 0, 2));
    EXPECT_TRUE(flag(63));
    EXPECT_TRUE(flag(8));
    EXPECT_FALSE(locked());

    // Area 27: scene 10's two parts (the second with battle 8).
    g_party_count = 2;
    EXPECT_EQ(evt_call_step_hook(0x1B0000, 0x1C8000), 1);
    EXPECT_EQ(g_scene_step, 10);
    ASSERT_TRUE(reach(10, 1, 2));
    EXPECT_TRUE(locked());
    ASSERT_TRUE(cue(1, 10, 3));
    ASSERT_TRUE(arrived(27));
    ASSERT_TRUE(cue(9, 0, 0));
    EXPECT_TRUE(flag(15));
    EXPECT_EQ(evt_call_step_hook(0x188000, 0x278000), 1);
    ASSERT_TRUE(reach(10, 6, 2));
    ASSERT_TRUE(cue(1, 10, 7));
    ASSERT_TRUE(cue(2, 10, 8));
    ASSERT_TRUE(cue(16, 10, 9));
    EXPECT_TRUE(world_.recorded("battle 8"));
    win(won(8));
    ASSERT_TRUE(reach(10, 10, 3));
    ASSERT_TRUE(cue(20, 0, 0));
    EXPECT_TRUE(flag(16));

    // Scenes 12 and 13: battles 9 and 10.
    EXPECT_EQ(evt_call_step_hook(0xB8000, 0x418000), 1);
    EXPECT_EQ(g_script_scratch[0], 20);
    ASSERT_TRUE(reach(12, 1, 2));
    ASSERT_TRUE(cue(21, 12, 2));
    ASSERT_TRUE(cue(31, 12, 3));
    EXPECT_TRUE(world_.recorded("battle 9"));
    win(won(9));
    ASSERT_TRUE(reach(12, 4, 3));
    ASSERT_TRUE(cue(37, 0, 0));
    EXPECT_TRUE(flag(17));
    EXPECT_EQ(evt_call_step_hook(0xD8000, 0x48000), 1);
    EXPECT_EQ(g_script_scratch[0], 37);
    ASSERT_TRUE(reach(13, 1, 2));
    ASSERT_TRUE(cue(43, 13, 3, 3));
    ASSERT_TRUE(cue(47, 13, 4));
    EXPECT_TRUE(world_.recorded("battle 10"));
    win(won(10));
    ASSERT_TRUE(reach(13, 6, 3));
    ASSERT_TRUE(world_.run_until([] { return !evt_camera_pan_running(); }, 30));
    ASSERT_TRUE(cue(49, 0, 0));
    EXPECT_TRUE(flag(18));
    EXPECT_TRUE(flag(19));

    // Scene 14: battle 11 and the two passages.
    EXPECT_EQ(evt_call_step_hook(0x3B8000, 0x490000), 1);
    EXPECT_EQ(g_script_scratch[0], 49);
    ASSERT_TRUE(reach(14, 1, 2));
    ASSERT_TRUE(cue(62, 14, 2));
    ASSERT_TRUE(cue(65, 14, 3));
    ASSERT_TRUE(cue(66, 14, 4));
    EXPECT_TRUE(flag(23));
    ASSERT_TRUE(cue(67, 14, 5));
    EXPECT_TRUE(world_.recorded("battle 11"));
    win(won(11));
    ASSERT_TRUE(reach(14, 6, 3));
    ASSERT_TRUE(cue(70, 14, 7));
    ASSERT_TRUE(arrived(27));
    EXPECT_TRUE(world_.recorded("area 27 3866624 1703936 138"));  // character 0 leads
    ASSERT_TRUE(cue(75, 14, 10, 3));
    EXPECT_TRUE(flag(20));
    ASSERT_TRUE(arrived(27));
    ASSERT_TRUE(reach(0, 0, 2));
    EXPECT_FALSE(locked());

    // Scene 15: the rest after the last passage.
    EXPECT_EQ(evt_call_step_hook(0x208000, 0x358000), 1);
    ASSERT_TRUE(reach(15, 11, 2));
    EXPECT_TRUE(flag(24));
    EXPECT_TRUE(locked());
    ASSERT_TRUE(cue(1, 15, 12));
    ASSERT_TRUE(arrived(27));
    g_message_flags &= ~MSG_FINISHED;
    signal(5);
    world_.frames(2);
    EXPECT_EQ(g_scene_substep, 12);  // the text has not finished
    g_message_flags |= MSG_FINISHED;
    ASSERT_TRUE(reach(15, 1, 3));
    EXPECT_TRUE(world_.recorded("fade 13"));
    ASSERT_TRUE(reach(15, 4, 200));
    EXPECT_EQ(g_field_draw_flags, 0);
    g_party_count = 2;
    ASSERT_TRUE(reach(15, 5, 2));
    ASSERT_TRUE(arrived(27));
    EXPECT_TRUE(world_.recorded("area 27 6160384 4784128 140"));  // two members, led by 0
    ASSERT_TRUE(cue(1, 0, 0));
    EXPECT_FALSE(locked());

    // Area 28: scene 16, then talk handler 16's part with the yaw turns.
    go_to(28);
    EXPECT_EQ(g_scene_step, 16);
    ASSERT_TRUE(reach(16, 1, 2));
    ASSERT_TRUE(arrived(28));
    ASSERT_TRUE(cue(1, 16, 2));
    ASSERT_TRUE(cue(6, 16, 6));
    ASSERT_TRUE(cue(7, 16, 7));
    ASSERT_TRUE(arrived(28));
    ASSERT_TRUE(cue(9, 0, 0));
    EXPECT_TRUE(flag(21));
    FieldActor elder{};
    g_party_actors[1].walk.action = PARTY_ACTION_FADE_IN;
    talk(elder, 16);
    world_.frames(3);
    EXPECT_EQ(g_scene_substep, 15);  // the second member is still fading in
    g_party_actors[1].walk.action = PARTY_ACTION_NONE;
    ASSERT_TRUE(reach(16, 16, 2));
    ASSERT_TRUE(cue(2, 16, 17));
    EXPECT_TRUE(flag(1));
    ASSERT_TRUE(arrived(28));
    ASSERT_TRUE(cue(18, 16, 18));
    ASSERT_TRUE(cue(23, 16, 19, 60));
    EXPECT_EQ(g_view_yaw, 90 * 4096 / 360);
    ASSERT_TRUE(reach(16, 20, 7));
    EXPECT_EQ(g_script_scratch[0], 24);
    ASSERT_TRUE(reach(16, 21, 60));
    EXPECT_EQ(g_view_yaw, 40 * 4096 / 360);
    ASSERT_TRUE(cue(26, 16, 22));
    ASSERT_TRUE(arrived(28));
    EXPECT_TRUE(flag(22));
    ASSERT_TRUE(cue(7, 0, 0));

    // Scene 17 from area 28's step row: the shake, battle 12, area 0, then area 5.
    EXPECT_EQ(evt_call_step_hook(0x238000, 0x600000), 1);
    ASSERT_TRUE(message_shown(20));
    world_.close_message();
    ASSERT_TRUE(reach(17, 2, 3));
    ASSERT_TRUE(cue(1, 17, 3));
    ASSERT_TRUE(cue(6, 17, 4));
    ASSERT_TRUE(cue(14, 17, 5));
    // The drawn frames: the map moves down by the shake's 10 and back on alternate frames, and
    // stands as before the shake once byte 0 is 20.
    const std::vector<std::string> still = world_.last_trace();
    std::vector<std::vector<std::string>> drawn;
    for (int f = 0; f < 4; ++f) {
        world_.frames(1);
        drawn.push_back(world_.last_trace());
    }
    EXPECT_NE(drawn[0], still);
    EXPECT_EQ(drawn[1], still);
    EXPECT_EQ(drawn[2], drawn[0]);
    EXPECT_EQ(drawn[3], still);
    EXPECT_EQ(g_camera_offset_y, 0);
    world_.frames(1);
    EXPECT_EQ(g_camera_offset_y, 10);
    signal(20);
    world_.frames(1);
    EXPECT_EQ(g_camera_offset_y, 0);
    EXPECT_EQ(world_.last_trace(), still);
    EXPECT_EQ(g_scene_substep, 15);
    ASSERT_TRUE(cue(25, 17, 16));
    ASSERT_TRUE(reach(17, 17, 200));
    ASSERT_TRUE(cue(27, 17, 18));
    ASSERT_TRUE(cue(29, 17, 19));
    EXPECT_TRUE(world_.recorded("battle 12"));
    win(won(12));
    ASSERT_TRUE(reach(17, 20, 3));
    signal(43);
    ASSERT_TRUE(message_shown(41, 200));
    world_.close_message();
    ASSERT_TRUE(reach(17, 24, 3));
    EXPECT_TRUE(flag(54));
    ASSERT_TRUE(arrived(0));
    signal(1);
    ASSERT_TRUE(message_shown(56, 200));
    world_.close_message();
    ASSERT_TRUE(reach(17, 29, 3));
    ASSERT_TRUE(arrived(5));
    EXPECT_EQ(g_scene_step, 17);  // area 5's logic started it again
    EXPECT_TRUE(flag(25));
    EXPECT_TRUE(flag(55));
    ASSERT_TRUE(cue(6, 0, 0));
    EXPECT_FALSE(locked());
    EXPECT_EQ(evt_call_step_hook(0x238000, 0x600000), 0);

    // Area 13: talk handler 17's scene 18, then its arrival in zone 1.
    go_to(13);
    FieldActor sage{};
    talk(sage, 17);
    ASSERT_TRUE(reach(18, 1, 2));
    ASSERT_TRUE(cue(2, 18, 2));
    EXPECT_TRUE(flag(26));
    ASSERT_TRUE(cue(4, 0, 0));
    g_script_scratch[2] = 0;
    go_to(13, 1);
    EXPECT_EQ(g_scene_step, 18);
    EXPECT_EQ(g_scene_substep, 5);
    world_.next_zone(0);
    ASSERT_TRUE(reach(18, 6, 2));
    ASSERT_TRUE(arrived(13));
    ASSERT_TRUE(cue(17, 0, 0, 3));
    EXPECT_TRUE(flag(27));
    EXPECT_TRUE(flag(28));
    EXPECT_TRUE(flag(56));

    // Area 11: scene 19 and battle 13, on to area 3.
    go_to(11);
    EXPECT_EQ(g_scene_step, 19);
    ASSERT_TRUE(reach(19, 11, 2));
    ASSERT_TRUE(arrived(11));
    ASSERT_TRUE(reach(19, 13, 200));
    EXPECT_EQ(g_script_scratch[0], 1);
    ASSERT_TRUE(world_.run_until([] { return !evt_camera_pan_running(); }, 200));
    ASSERT_TRUE(cue(2, 19, 14));
    ASSERT_TRUE(cue(3, 19, 15));
    ASSERT_TRUE(cue(1, 19, 16));
    ASSERT_TRUE(arrived(11));
    ASSERT_TRUE(cue(39, 19, 17));
    EXPECT_TRUE(world_.recorded("battle 13"));
    win(won(13));
    world_.frames(2);
    ASSERT_TRUE(cue(60, 0, 0));
    EXPECT_TRUE(flag(30));

    // Area 3: scene 21, the chapter's end, and the next load makes module 3 current.
    g_character_records[3].abilities[0][0] = 40;
    g_character_records[4].abilities[0][2] = 41;
    ASSERT_TRUE(arrived(3));
    EXPECT_EQ(g_scene_step, 21);
    EXPECT_EQ(g_character_records[3].abilities[0][0], 0);
    EXPECT_EQ(g_character_records[4].abilities[0][2], 0);
    EXPECT_NE(std::find(std::begin(g_note_list), std::end(g_note_list), 40), std::end(g_note_list));
    EXPECT_NE(std::find(std::begin(g_note_list), std::end(g_note_list), 41), std::end(g_note_list));
    ASSERT_TRUE(reach(21, 1, 2));
    signal(3);
    ASSERT_TRUE(world_.run_until([] { return g_scene_step == 0; }, 200));
    EXPECT_TRUE(flag(31));
    EXPECT_EQ(evt_call_step_hook(0x558000, 0x1C0000), 1);
    ASSERT_TRUE(reach(21, 5, 2));
    ASSERT_TRUE(arrived(3));
    ASSERT_TRUE(cue(1, 21, 6));
    ASSERT_TRUE(reach(21, 7, 200));
    EXPECT_EQ(g_script_scratch[0], 2);
    world_.clear_record();
    ASSERT_TRUE(cue(15, 0, 0));
    EXPECT_TRUE(flag(32));
    EXPECT_EQ(g_event_module, 2);
    EXPECT_FALSE(world_.recorded("area 3 0 0 0"));
    EXPECT_EQ(g_mode_request, REQUEST_NONE);  // no area change of its own
    go_to(37);
    EXPECT_EQ(g_event_module, 3);
}

// The guard watch around the live positions of field actors 0 to 9.
class GuardWatchTest : public ChapterTwoTest {
protected:
    void SetUp() override {
        ChapterTwoTest::SetUp();
        evt_end_scene();
        go_to(26);
        fld_unlock_player();
        g_party_members[0] = 5;  // not one of the characters who hide
        for (int i = 0; i < 10; ++i) {
            g_field_actors[i].head.x = 0x600000;
            g_field_actors[i].head.z = 0x580000;
        }
    }
    // One frame of the watch with the leader at (x, z): whether it was caught.
    bool seen_at(int32_t x, int32_t z) {
        evt_end_scene();
        evt_clear_script_scratch();
        place_leader(x, z);
        world_.frames(1);
        const bool caught = g_scene_step == 7;
        if (caught) {
            EXPECT_EQ(g_script_scratch[0], 31);
        }
        return caught;
    }
};

struct WatcherCase {
    char name;
    uint8_t actor;
    std::vector<uint8_t> flags;
    int32_t x_from, x_to, z_from, z_to;
};
const WatcherCase k_watchers[] = {
    {'A', 0, {41}, 0, 0x50000, -0x18000, 0x18000},        {'B', 0, {40}, -0x40000, 0, -0x18000, 0x18000},
    {'C', 5, {43}, -0x18000, 0x18000, 0x10000, 0x40000},  {'D', 5, {44}, -0x18000, 0x18000, -0x40000, 0x10000},
    {'E', 1, {46}, 0, 0x60000, -0x20000, 0x20000},        {'F', 2, {46}, -0x10000, 0x10000, -0x50000, 0},
    {'G', 6, {46}, -0x48000, 0, -0x18000, 0x18000},       {'H', 7, {46}, 0, 0x40000, -0x10000, 0x10000},
    {'I', 3, {46}, 0, 0x40000, -0x20000, 0x28000},        {'J', 4, {46}, 0, 0x30000, -0x10000, 0x18000},
    {'K', 8, {46}, -0x10000, 0x10000, 0, 0x50000},        {'L', 9, {}, -0x18000, 0x18000, 0, 0x40000},
};

// Each watcher at the corners of its rectangle (bounds included) and one unit past each side.
TEST_F(GuardWatchTest, EachWatcherSeesItsRectangleBoundsIncluded) {
    constexpr int32_t ax = 0x200000, az = 0x200000;
    for (const WatcherCase& w : k_watchers) {
        SCOPED_TRACE(std::string(1, w.name));
        clear_flags();
        for (uint8_t f : w.flags) set(f);
        g_field_actors[w.actor].head.x = ax;
        g_field_actors[w.actor].head.z = az;
        for (int32_t x : {ax + w.x_from, ax + w.x_to})
            for (int32_t z : {az + w.z_from, az + w.z_to}) EXPECT_TRUE(seen_at(x, z)) << std::hex << x << " " << z;
        const int32_t mx = ax + w.x_from, mz = az + w.z_from;
        EXPECT_FALSE(seen_at(ax + w.x_from - 1, mz));
        EXPECT_FALSE(seen_at(ax + w.x_to + 1, mz));
        EXPECT_FALSE(seen_at(mx, az + w.z_from - 1));
        EXPECT_FALSE(seen_at(mx, az + w.z_to + 1));
        g_field_actors[w.actor].head.x = 0x600000;
        g_field_actors[w.actor].head.z = 0x580000;
    }
}

// Which watchers stand: flags 40 and 41 (actor 0), 43 and 44 (actor 5), 46 (actor 9), and the
// second phase (flag 7) that takes actors 5 to 8 away until flag 52; none outside zone 0, after
// flag 63 or outside area 26.
TEST_F(GuardWatchTest, TheWatchersStandByTheFlagsAndOnlyInZone0OfArea26) {
    struct Case {
        const char* what;
        char watcher;
        std::vector<uint8_t> flags;
        uint8_t zone;
        bool seen;
    } cases[] = {
        {"A without flag 41", 'A', {}, 0, false},
        {"C in the second phase", 'C', {43, 7}, 0, false},
        {"C in the second phase after flag 52", 'C', {43, 7, 52}, 0, true},
        {"G in the second phase", 'G', {46, 7}, 0, false},
        {"G after flag 52", 'G', {46, 7, 52}, 0, true},
        {"E in the second phase", 'E', {46, 7}, 0, true},
        {"L with flag 46", 'L', {46}, 0, false},
        {"E in zone 1", 'E', {46}, 1, false},
        {"E after flag 63", 'E', {46, 63}, 0, false},
    };
    constexpr int32_t ax = 0x200000, az = 0x200000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const WatcherCase& w = k_watchers[c.watcher - 'A'];
        clear_flags();
        for (uint8_t f : c.flags) set(f);
        g_area_entry_zone = c.zone;
        g_field_actors[w.actor].head.x = ax;
        g_field_actors[w.actor].head.z = az;
        EXPECT_EQ(seen_at(ax + (w.x_from + w.x_to) / 2, az + (w.z_from + w.z_to) / 2), c.seen);
        g_field_actors[w.actor].head.x = 0x600000;
        g_field_actors[w.actor].head.z = 0x580000;
    }
    g_area_entry_zone = 0;
    clear_flags();
    g_area_number = 27;
    g_field_actors[1].head.x = ax;
    g_field_actors[1].head.z = az;
    EXPECT_FALSE(seen_at(ax, az));
    g_area_number = 26;
}

// The three hiding places (cell, pose and facing) hide characters 0 and 3: caught with flag 46
// clear, the alarm (sound 523, scene 26 at 30) with it set. Character 4 never hides.
TEST_F(GuardWatchTest, TheHidingPlacesForLeaders0And3And4) {
    world_.watch_sound(523);
    struct Place {
        int tile_x, tile_z;
        uint8_t animation, facing;
    } places[] = {{68, 63, 66, 1}, {69, 63, 66, 1}, {70, 62, 69, 7}, {68, 62, 67, 3}};
    for (uint8_t id : {0, 3, 4}) {
        for (const Place& p : places) {
            for (bool alarm : {false, true}) {
                SCOPED_TRACE(std::to_string(id) + " at " + std::to_string(p.tile_x) + "," + std::to_string(p.tile_z) +
                             (alarm ? " alarm" : " capture"));
                clear_flags();
                set(alarm ? 46 : 47);
                evt_end_scene();
                fld_unlock_player();
                world_.clear_record();
                g_party_members[0] = id;
                place_leader(p.tile_x << 16, p.tile_z << 16);
                leader().animation = p.animation;
                leader().facing = p.facing;
                world_.frames(1);
                const bool hides = id != 4;
                EXPECT_EQ(g_scene_step, hides ? 26 : 0);
                if (!hides) continue;
                if (!alarm) world_.frames(1);  // scene 26's first sub-step sounds the alarm too
                EXPECT_EQ(g_scene_substep, alarm ? 30 : 1);
                EXPECT_EQ(locked(), !alarm);
                EXPECT_EQ(world_.recorded("sound 523"), true);
                if (!alarm) {
                    EXPECT_EQ(g_script_scratch[0], 35);
                }
            }
        }
    }
    // Near misses: the wrong pose, facing or cell.
    clear_flags();
    g_party_members[0] = 0;
    for (auto [x, z, animation, facing] : {std::tuple{68, 63, 67, 1}, std::tuple{68, 63, 66, 2}, std::tuple{67, 63, 66, 1},
                                          std::tuple{70, 63, 69, 7}}) {
        evt_end_scene();
        place_leader(x << 16, z << 16);
        leader().animation = static_cast<uint8_t>(animation);
        leader().facing = static_cast<uint8_t>(facing);
        world_.frames(1);
        EXPECT_EQ(g_scene_step, 0) << x << "," << z << " " << animation << " " << facing;
    }
}

// The alarm lasts 16 frames and leaves the player's lock as it was.
TEST_F(GuardWatchTest, TheAlarmLasts16FramesAndLeavesTheLock) {
    for (bool was_locked : {false, true}) {
        SCOPED_TRACE(was_locked);
        if (was_locked) fld_lock_player();
        else fld_unlock_player();
        evt_start_scene(26, 30);
        g_script_scratch[3] = 0;
        int frames = 0;
        while (g_scene_step == 26 && frames < 40) {
            world_.frames(1);
            ++frames;
        }
        EXPECT_EQ(frames, 16);
        EXPECT_EQ(g_script_scratch[3], 0);
        EXPECT_EQ(locked(), was_locked);
    }
}

class Area26Test : public ChapterTwoTest {
protected:
    void SetUp() override {
        ChapterTwoTest::SetUp();
        evt_end_scene();
        go_to(26);
        g_party_members[0] = 5;
    }
    int32_t step(int32_t x, int32_t z) {
        evt_end_scene();
        fld_unlock_player();
        g_mode_request = REQUEST_NONE;
        world_.clear_record();
        return evt_call_step_hook(x, z);
    }
};

// The way down from the roof starts scene 8 and changes the area without taking the step or
// locking the player; the fee rows answer by byte 1.
TEST_F(Area26Test, TheStepRowsOfArea26) {
    struct Case {
        const char* what;
        std::vector<uint8_t> flags;
        uint8_t byte1;
        int32_t x, z;
        int32_t result;
        int8_t step;
        uint8_t substep;
        bool locks;
        bool changes_area;
    } cases[] = {
        {"the roof, first", {50}, 0, 0x340000, 0x80000, 0, 8, 0, false, true},
        {"the roof, second phase", {50, 7, 52}, 0, 0x358000, 0x80000, 0, 8, 5, false, true},
        {"the roof after the switches", {50, 7, 52, 53}, 0, 0x358000, 0x80000, 0, 0, 0, false, false},
        {"the roof past its cells", {50}, 0, 0x360000, 0x80000, 0, 0, 0, false, false},
        {"fee, first time", {}, 0, 0x298000, 0x500000, 1, 24, 0, true, false},
        {"fee, paid before", {37}, 0, 0x2A8000, 0x540000, 1, 24, 10, true, false},
        {"fee, refused before", {}, 1, 0x298000, 0x540000, 1, 24, 20, true, false},
        {"fee, byte 1 = 2", {}, 2, 0x298000, 0x500000, 0, 0, 0, false, false},
        {"fee, paid", {36, 37}, 0, 0x298000, 0x500000, 0, 0, 0, false, false},
        {"fee, between its cells", {}, 0, 0x2A0000, 0x500000, 0, 0, 0, false, false},
        {"fee, past its cells", {}, 0, 0x298000, 0x548000, 0, 0, 0, false, false},
        {"the way back", {}, 0, 0x358000, 0x4D8000, 1, 6, 0, true, false},
        {"scene 9's corridor", {7}, 0, 0x1D0000, 0x320000, 1, 9, 0, true, false},
        {"the key item's door", {}, 0, 0x278000, 0x4C8000, 1, 25, 15, true, false},
        {"guard 1", {}, 0, 0x320000, 0x298000, 1, 26, 5, true, false},
        {"guard 2", {}, 0, 0x310000, 0x248000, 1, 26, 15, true, false},
        {"guard 3", {}, 0, 0x3B8000, 0x298000, 1, 26, 20, true, false},
        {"guard 3 after flag 48", {48}, 0, 0x3B8000, 0x298000, 0, 0, 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clear_flags();
        for (uint8_t f : c.flags) set(f);
        g_script_scratch[1] = c.byte1;
        EXPECT_EQ(step(c.x, c.z), c.result);
        EXPECT_EQ(g_scene_step, c.step);
        EXPECT_EQ(g_scene_substep, c.substep);
        EXPECT_EQ(locked(), c.locks);
        EXPECT_EQ(g_mode_request == REQUEST_AREA_CHANGE, c.changes_area);
    }
    g_mode_request = REQUEST_NONE;
}

// The fee's outcomes: paid (flags 36 and 37), short of money (the money kept, message 109, then
// byte 1 = 1 and flag 58), refused (message 108, the same), and after a way back through scene 7
// (flag 36 cleared) the next step starts at sub-step 10.
TEST_F(Area26Test, ThePassageFee) {
    struct Case {
        const char* what;
        uint8_t substep;
        uint8_t answer;
        uint32_t money;
        uint16_t message;  // 0: paid
        uint8_t after;
    } cases[] = {
        {"paid", 12, 8, 50, 0, 0},
        {"short at 2", 2, 8, 49, 109, 3},
        {"short at 12", 12, 8, 0, 109, 13},
        {"short at 20", 20, 8, 10, 109, 13},
        {"refused", 2, 15, 100, 108, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clear_flags();
        world_.clear_record();
        g_money = c.money;
        fld_lock_player();
        evt_start_scene(24, c.substep);
        signal(c.answer);
        g_script_scratch[1] = 0;
        world_.frames(1);
        if (c.message == 0) {
            EXPECT_EQ(g_money, 0u);
            EXPECT_TRUE(flag(36) && flag(37));
            EXPECT_EQ(g_script_scratch[0], 9);
            EXPECT_EQ(g_scene_step, 0);
            EXPECT_FALSE(locked());
            continue;
        }
        EXPECT_EQ(g_money, c.money);
        ASSERT_TRUE(message_shown(c.message));
        EXPECT_EQ(g_scene_substep, c.after);
        EXPECT_FALSE(flag(58));
        world_.close_message();
        ASSERT_TRUE(reach(0, 0, 3));
        EXPECT_TRUE(flag(58));
        EXPECT_EQ(g_script_scratch[1], 1);
        EXPECT_EQ(g_script_scratch[0], 16);
        EXPECT_FALSE(locked());
        EXPECT_FALSE(flag(36));
    }
    // Refused, then the step onto the passage asks again from sub-step 20 with cast script 13.
    EXPECT_EQ(step(0x298000, 0x500000), 1);
    EXPECT_EQ(g_scene_substep, 20);
    world_.frames(1);
    EXPECT_TRUE(world_.recorded("cast 13"));
    // Paid, then out through scene 7: flag 36 is cleared, flag 37 kept.
    set(36);
    set(37);
    evt_start_scene(7, 4);
    world_.frames(1);
    EXPECT_FALSE(flag(36));
    EXPECT_TRUE(flag(37));
    g_script_scratch[1] = 0;
    EXPECT_EQ(step(0x298000, 0x500000), 1);
    EXPECT_EQ(g_scene_substep, 10);
    // Scene 6's refusal copies flag 58 into byte 1.
    for (bool refused : {false, true}) {
        clear_flags();
        if (refused) set(58);
        evt_start_scene(6, 5);
        world_.frames(1);
        EXPECT_EQ(g_script_scratch[1], refused ? 1 : 0);
    }
}

// Scene 26 at sub-step 25 waits while the leader faces 4, 5 or 6, and otherwise runs the cast
// script of its facing.
TEST_F(Area26Test, Scene26WaitsForTheLeadersFacing) {
    const int8_t casts[8] = {22, 20, 23, 19, -1, -1, -1, 21};
    for (uint8_t facing = 0; facing < 8; ++facing) {
        SCOPED_TRACE(int(facing));
        world_.clear_record();
        FieldActor guard{};
        signal(0);
        talk(guard, 25);
        leader().facing = facing;
        world_.frames(2);
        if (casts[facing] < 0) {
            EXPECT_EQ(g_scene_substep, 25);
            continue;
        }
        EXPECT_EQ(g_scene_substep, 26);
        signal(81);
        world_.frames(1);
        EXPECT_EQ(g_scene_step, 0);
        EXPECT_TRUE(flag(50));
    }
}

// Balloons 145 to 147 are pictures 1 to 3, emote 153 is picture 1 (effect kind 25 at the
// leader's place); the heights by the leader's character id.
TEST_F(Area26Test, TheBalloonsAndTheEmote) {
    struct Case {
        bool emote;
        uint8_t n, leader_id, picture, height;
    } cases[] = {{false, 145, 0, 1, 28}, {false, 146, 4, 2, 48}, {false, 147, 2, 3, 0}, {false, 145, 9, 1, 0},
                 {true, 153, 3, 1, 28}, {true, 153, 10, 1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.n) * 100 + c.leader_id);
        std::memset(g_effect_objects, 0, sizeof g_effect_objects);
        PartyActor& l = g_party_actors[0];
        l.character.character_id = c.leader_id;
        l.head.screen_x = 100;
        l.head.screen_y = 60;
        l.head.x = 0x123456;
        l.head.z = 0x234567;
        l.head.height = 0x50000;
        const uint8_t slot = c.emote ? evt_module02_show_emote(c.n) : evt_module02_show_balloon(c.n);
        ASSERT_LT(slot, EFFECT_OBJECT_COUNT);
        EXPECT_EQ(l.head.parameter, slot);
        const EffectObject& e = g_effect_objects[slot];
        EXPECT_EQ(e.slot, c.emote ? 25 : 6);
        EXPECT_EQ(e.kind, c.picture);
        EXPECT_EQ(e.velocity_x, 0);
        EXPECT_EQ(e.velocity_z, c.height);
        if (c.emote) {
            EXPECT_EQ(e.x, 0x123456);
            EXPECT_EQ(e.z, 0x234567);
            EXPECT_EQ(e.height, 0x50000);
        } else {
            EXPECT_EQ(e.screen_x, 100);
            EXPECT_EQ(e.screen_y, 60);
        }
    }
    world_.fill_effect_pool();
    EXPECT_EQ(evt_module02_show_emote(153), 255);
    EXPECT_EQ(g_party_actors[0].head.parameter, 255);
}

// The shake alternates the drawn offset between its amount and 0; byte 1 toggles with each pair.
TEST_F(Area26Test, TheCameraShake) {
    g_camera_offset_x = g_camera_offset_y = 0;
    g_script_scratch[1] = g_script_scratch[3] = 0;
    std::vector<int> drawn, byte1;
    for (int f = 0; f < 6; ++f) {
        evt_module02_shake_camera(7);
        drawn.push_back(g_camera_offset_y);
        byte1.push_back(g_script_scratch[1]);
    }
    EXPECT_EQ(drawn, (std::vector<int>{7, 0, 7, 0, 7, 0}));
    EXPECT_EQ(byte1, (std::vector<int>{0, 1, 1, 0, 0, 1}));
    EXPECT_EQ(g_map_redraw, 2);
}

// Abilities of record r's first list go to the shared list; the record's bytes are cleared.
TEST_F(Area26Test, TheAbilityRelease) {
    std::memset(g_note_list, 0, sizeof g_note_list);
    g_note_list[0] = 9;
    CharacterRecord& r = g_character_records[3];
    std::memset(r.abilities, 0, sizeof r.abilities);
    r.abilities[0][0] = 12;
    r.abilities[0][9] = 13;
    r.abilities[1][0] = 14;  // another list stays
    evt_module02_release_abilities(3);
    EXPECT_EQ(g_note_list[1], 12);
    EXPECT_EQ(g_note_list[2], 13);
    for (uint8_t a : r.abilities[0]) EXPECT_EQ(a, 0);
    EXPECT_EQ(r.abilities[1][0], 14);
    evt_module02_release_abilities(CHARACTER_RECORD_COUNT);  // past the records: nothing
}

// Rows of the area logic that fall through: area 3 after scene 19 starts scene 21 and loads its
// music; area 90 changes the music once in the alternate map state (flag 2), and area 16 changes
// it back when the party comes from 90.
TEST_F(ChapterTwoTest, TheAreaLogicOfAreas3And90And16) {
    evt_end_scene();
    set(29);
    g_script_scratch[2] = 9;
    go_to(3);
    EXPECT_EQ(g_scene_step, 21);
    EXPECT_EQ(g_script_scratch[2], 0);
    set(31);
    evt_end_scene();
    g_script_scratch[2] = 9;
    go_to(3);
    EXPECT_EQ(g_scene_step, 0);  // only the music row
    EXPECT_EQ(g_script_scratch[2], 0);

    g_event_scene_flags &= ~SCENE_FLAG_ALT_MAP;
    go_to(90);
    EXPECT_FALSE(flag(2));
    g_event_scene_flags |= SCENE_FLAG_ALT_MAP;
    go_to(90);
    EXPECT_TRUE(flag(2));
    go_to(16);
    EXPECT_FALSE(flag(2));
    set(2);
    go_to(15);
    go_to(16);
    EXPECT_TRUE(flag(2));  // not from area 90
}

// Talk handlers 0 to 26, from scratch bytes 1, 2, 3, 4 and no scene.
TEST_F(ChapterTwoTest, TheTalkHandlers) {
    struct Case {
        uint8_t handler;
        int8_t step;
        uint8_t substep;
        bool locks;
        uint8_t bytes[4];
        int flag;  // set by the handler, or -1
    } cases[] = {
        {0, 0, 0, false, {1, 2, 3, 4}, -1},    {1, 11, 7, true, {1, 0, 0, 4}, -1},   {2, 11, 2, true, {1, 0, 0, 4}, -1},
        {3, 0, 0, false, {1, 2, 3, 4}, -1},    {4, 4, 5, true, {1, 0, 0, 4}, -1},    {5, 4, 7, true, {1, 0, 0, 4}, -1},
        {6, 0, 0, false, {1, 1, 3, 4}, -1},    {7, 0, 0, false, {1, 2, 1, 4}, -1},   {8, 0, 0, false, {1, 1, 3, 4}, -1},
        {9, 0, 0, false, {1, 2, 3, 4}, 13},    {10, 0, 0, false, {1, 2, 3, 4}, 14},  {11, 7, 0, true, {1, 0, 0, 4}, -1},
        {12, 11, 0, true, {1, 0, 0, 4}, -1},   {13, 11, 5, true, {1, 0, 0, 4}, -1},  {14, 2, 20, true, {20, 0, 0, 4}, -1},
        {15, 15, 0, true, {1, 0, 0, 4}, -1},   {16, 16, 15, true, {1, 2, 3, 4}, -1}, {17, 18, 0, true, {0, 0, 0, 0}, -1},
        {18, 0, 0, false, {1, 2, 3, 4}, -1},   {19, 2, 30, true, {1, 0, 0, 0}, -1},  {20, 27, 10, true, {1, 2, 3, 4}, -1},
        {21, 23, 0, true, {1, 2, 3, 4}, -1},   {22, 25, 0, true, {0, 0, 0, 0}, -1},  {23, 25, 10, true, {0, 0, 0, 0}, -1},
        {24, 0, 0, false, {1, 2, 3, 4}, 49},   {25, 26, 25, true, {1, 2, 3, 4}, -1}, {26, 27, 5, true, {1, 2, 3, 4}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.handler));
        clear_flags();
        evt_end_scene();
        fld_unlock_player();
        for (int b = 0; b < 4; ++b) g_script_scratch[b] = static_cast<uint8_t>(b + 1);
        FieldActor actor{};
        talk(actor, c.handler);
        EXPECT_EQ(g_scene_step, c.step);
        EXPECT_EQ(g_scene_substep, c.substep);
        EXPECT_EQ(locked(), c.locks);
        for (int b = 0; b < 4; ++b) EXPECT_EQ(g_script_scratch[b], c.bytes[b]) << "byte " << b;
        if (c.flag >= 0) {
            EXPECT_TRUE(flag(static_cast<uint8_t>(c.flag)));
        }
    }
    // Handlers 16 and 23 sound 262 as they start their scenes.
    world_.watch_sound(262);
    for (auto [handler, sounds] : {std::pair{16, true}, std::pair{23, true}, std::pair{20, false}}) {
        SCOPED_TRACE(handler);
        evt_end_scene();
        world_.frames(2);
        world_.clear_record();
        talk(static_cast<uint8_t>(handler));
        world_.frames(1);
        EXPECT_EQ(world_.recorded("sound 262"), sounds);
    }
    // Handlers 4 and 5 only before the way on to area 26 (flag 5).
    clear_flags();
    set(5);
    evt_end_scene();
    FieldActor actor{};
    talk(actor, 4);
    EXPECT_EQ(g_scene_step, 0);
    // Handler 10 sets flag 14 in the block it is given: module 9's table passes its own.
    uint8_t block[8] = {};
    evt_talk_set_flag_14(&actor, block);
    EXPECT_TRUE(sys_test_flag(block, 14));
}

}  // namespace
