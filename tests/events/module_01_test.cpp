// Story module 1, the first chapter, on the story harness: the walk from the load of area 9 to the
// load of area 15 that makes module 2 current, and the tables of its area logic, step rows and
// talk handlers. The scripts' signals are written by the test; the battles are stand-ins whose
// hooks write what formations 2 and 3's victory hooks write (byte 0 = 36 and 109).
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <tuple>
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
#include "field/actors/view.h"
#include "field/field.h"
#include "field/map/map.h"
#include "field/map/map_window.h"
#include "field/objects/placement.h"
#include "field/party/party_actor.h"
#include "field/story_names.h"
#include "menus/services/service_mode.h"
#include "menus/subscreen_state.h"
#include "platform/input.h"
#include "support/kits/field_kit.h"
#include "support/kits/pad_kit.h"
#include "support/kits/story_harness.h"
#include "chapter_walk.h"

namespace {

// What the victory hooks of formations 2 and 3 write into byte 0.
uint8_t won(uint8_t formation) { return formation == 2 ? 36 : 109; }

// Every test here starts from the real change of module: the prologue's scene 11 is entered at
// sub-step 9, and the load it asks for leaves module 1 current in area 9 with scene 1 started.
// ADD_FAILURE does not end the test, so when area 9 is not reached the test body still runs, and
// its later failures follow from this one.
class ChapterOneTest : public ChapterWalk {
protected:
    ChapterOneTest() : ChapterWalk(1) {}
    void SetUp() override {
        // The prologue's last sub-step asks for area 9 and the next module.
        world_.start(0, 24, 1);
        evt_start_scene(11, 9);
        // Cleared before the load, so that nothing recorded during the start in area 24 can
        // satisfy a later recorded() check.
        world_.clear_record();
        if (!arrived(9)) ADD_FAILURE() << "area 9 not reached";
    }
};

// One ordered walk: each scene block relies on the flags, script bytes, party and area the blocks
// before it left behind, so a block cannot be moved or run alone. Progress is checked with ASSERT,
// because after a missed sub-step the rest would only fail in its wake; state along the way is
// checked with EXPECT.
TEST_F(ChapterOneTest, TheChapterFromArea9ToTheLoadOfArea15ThatMakesModule2Current) {
    // Scene 1, area 9.
    EXPECT_EQ(g_event_module, 1);
    EXPECT_EQ(g_scene_step, 1);
    // The arrival hides the field, and scene 1 turns drawing back on by sub-step 2, as the check
    // after the cue shows.
    EXPECT_EQ(g_field_draw_flags, 0);
    EXPECT_TRUE(locked());
    ASSERT_TRUE(cue(1, 1, 2, 60));
    // The record writes positions as decimal 16.16 numbers: 4653056 is 71 << 16 and 1900544 is 29
    // << 16, so the leader is sent to tile (71, 29).
    EXPECT_TRUE(world_.recorded("area 9 4653056 1900544 3"));
    EXPECT_EQ(g_field_draw_flags, FIELD_DRAW_ALL);
    signal(30);
    ASSERT_TRUE(arrived(10));
    EXPECT_TRUE(flag(0));

    // Scene 2: area 10, entered four more times.
    EXPECT_EQ(g_scene_step, 2);
    ASSERT_TRUE(cue(2, 2, 1));
    ASSERT_TRUE(arrived(10));
    ASSERT_TRUE(cue(4, 2, 2));
    ASSERT_TRUE(arrived(10));
    ASSERT_TRUE(cue(10, 2, 3));
    ASSERT_TRUE(arrived(10));
    // The slot is copied here because g_scene_effect_slot is shared by the scenes and may be
    // rewritten. The check after sub-step 8 must still look at the object that was active at this
    // point.
    const uint8_t gradient = g_scene_effect_slot;
    ASSERT_LT(gradient, EFFECT_OBJECT_COUNT);
    EXPECT_EQ(g_effect_objects[gradient].slot, 18);
    ASSERT_TRUE(cue(1, 2, 4, 3));
    ASSERT_TRUE(reach(2, 8, 200));
    // Flags of 0 mark a free effect object: by sub-step 8 the scene has given the gradient back to
    // the pool.
    EXPECT_FALSE(g_effect_objects[gradient].flags);
    ASSERT_TRUE(reach(2, 9, 200));
    ASSERT_TRUE(cue(3, 2, 10));
    ASSERT_TRUE(arrived(10));
    ASSERT_TRUE(cue(1, 2, 11));
    ASSERT_TRUE(arrived(10));
    ASSERT_TRUE(cue(1, 0, 0, 100));
    EXPECT_TRUE(flag(1));
    EXPECT_FALSE(locked());

    // Scene 11: area 7, then area 14 after talk handler 17.
    go_to(7);
    EXPECT_EQ(g_scene_step, 11);
    ASSERT_TRUE(reach(11, 1));
    EXPECT_TRUE(flag(25));
    ASSERT_TRUE(arrived(7));
    ASSERT_TRUE(reach(11, 2));
    ASSERT_TRUE(cue(1, 11, 3));
    EXPECT_TRUE(world_.recorded("effect kind 19 slot 0"));
    ASSERT_TRUE(cue(3, 11, 4));
    ASSERT_TRUE(cue(18, 0, 0));
    EXPECT_TRUE(flag(26));
    talk(17);
    EXPECT_EQ(g_scene_step, 11);
    EXPECT_EQ(g_scene_substep, 15);
    ASSERT_TRUE(reach(11, 16, 2));
    ASSERT_TRUE(cue(25, 11, 18, 60));
    // Flag 27 has to be set before area 14 loads: its area logic ends the running scene when the
    // flag is clear, and with it set keeps the scene and sets flag 28.
    EXPECT_TRUE(flag(27));
    ASSERT_TRUE(arrived(14));
    EXPECT_TRUE(flag(28));
    ASSERT_TRUE(reach(11, 19, 60));
    EXPECT_EQ(g_camera_distance, 0);
    ASSERT_TRUE(cue(25, 0, 0, 200));
    EXPECT_FALSE(locked());

    // Scene 3: area 19, from its two step rows.
    go_to(19);
    // Tile (26, 26), the low corner of the first step row. The table of step rows below probes
    // this row with flag 27 set and the second one with flag 2 set; here flag 27 comes from scene
    // 11 and flag 2 from the end of this first part.
    EXPECT_EQ(evt_call_step_hook(0x1A0000, 0x1A0000), 1);
    EXPECT_EQ(g_script_scratch[0], 30);
    ASSERT_TRUE(reach(3, 1, 2));
    ASSERT_TRUE(reach(3, 2, 90));
    EXPECT_EQ(g_camera_distance, 2560);
    ASSERT_TRUE(cue(31, 3, 3, 90));
    EXPECT_EQ(g_camera_distance, 0);
    // Byte 0 = 40 is not enough to leave sub-step 3. The scene stays there over three frames until
    // cross is pressed, then moves to sub-step 4 and answers the scripts with 41.
    signal(40);
    world_.frames(3);
    EXPECT_EQ(g_scene_substep, 3);
    kit_hold_pad(PAD_CROSS);
    ASSERT_TRUE(reach(3, 4, 2));
    // Released at once, so that the held button does not reach the scenes that follow.
    kit_hold_pad(0);
    EXPECT_EQ(g_script_scratch[0], 41);
    ASSERT_TRUE(cue(42, 0, 0, 100));
    EXPECT_TRUE(flag(2));
    EXPECT_EQ(evt_call_step_hook(0x160000, 0xD8000), 1);
    ASSERT_TRUE(reach(3, 11, 3));
    ASSERT_TRUE(cue(1, 3, 13, 200));
    EXPECT_EQ(g_script_scratch[0], 2);
    ASSERT_TRUE(cue(3, 3, 17, 200));
    ASSERT_TRUE(cue(10, 3, 18));
    ASSERT_TRUE(cue(11, 3, 19));
    ASSERT_TRUE(cue(16, 3, 20));
    ASSERT_TRUE(cue(24, 3, 21));
    ASSERT_TRUE(reach(3, 22, 40));
    EXPECT_EQ(g_script_scratch[0], 25);
    ASSERT_TRUE(cue(34, 0, 0));
    EXPECT_TRUE(flag(3));
    EXPECT_FALSE(locked());

    // Scene 5: area 8's zone, with character 4 leading: item 34.
    go_to(8);
    g_party_members[0] = 4;
    // The action zone answers when flag 3 is set, flag 4 is clear and the leader faces 7. Flag 3
    // was set at the end of scene 3, and flag 4 is set by this scene, which closes the zone again.
    g_party_actors[0].head.facing = 7;
    EXPECT_EQ(evt_call_action_hook(50, 22), 1);
    ASSERT_TRUE(world_.run_until([this] { return world_.message_open(); }, 3));
    EXPECT_TRUE(world_.recorded("message 8"));
    world_.close_message();
    ASSERT_TRUE(reach(5, 11, 60));
    ASSERT_TRUE(arrived(8));
    ASSERT_TRUE(reach(5, 12, 3));
    ASSERT_TRUE(cue(22, 0, 0, 3));
    EXPECT_TRUE(flag(4));
    EXPECT_TRUE(world_.recorded("item 0:34 +1"));
    // Byte 2 is what the next arrival's area logic reads. Left at 2 it makes the next load of area
    // 8 start scene 6 at sub-step 0; the 3 left further down makes the load after that resume
    // scene 6 at sub-step 10.
    EXPECT_EQ(g_script_scratch[2], 2);

    // Scene 6: back in area 8, the treasure's message starts it; character 4 leaves.
    go_to(8);
    EXPECT_EQ(g_scene_step, 6);
    // Stands in for taking the treasure: its flag is set and its system message is open. Scene 6
    // holds at sub-step 0 while the text is open and goes on after the close.
    sys_set_flag(g_treasure_flags, 4);
    evt_show_system_message(2);
    world_.frames(2);
    EXPECT_EQ(g_scene_substep, 0);  // the text has not finished
    world_.close_message();
    ASSERT_TRUE(reach(6, 2, 5));
    EXPECT_TRUE(flag(6));
    EXPECT_TRUE(locked());
    ASSERT_TRUE(cue(12, 6, 3));
    ASSERT_TRUE(cue(35, 0, 0));
    EXPECT_EQ(g_script_scratch[2], 3);
    go_to(8);
    EXPECT_EQ(g_scene_step, 6);
    EXPECT_EQ(g_scene_substep, 10);
    ASSERT_TRUE(cue(2, 6, 11));
    ASSERT_TRUE(cue(3, 6, 12));
    ASSERT_TRUE(cue(26, 6, 16, 200));
    ASSERT_TRUE(arrived(8));
    EXPECT_TRUE(flag(5));
    // The roster bit is what takes character 4 out. It is checked on the character's own record,
    // found by id, and not through a place in the party.
    EXPECT_FALSE(sys_record_of_id(4)->roster & ROSTER_PRESENT);
    EXPECT_EQ(g_script_scratch[2], 0);  // area 8's arrival with byte 2 = 4 has cleared the bytes
    ASSERT_TRUE(cue(1, 6, 17));
    ASSERT_TRUE(cue(5, 6, 18));
    EXPECT_TRUE(world_.recorded("effect kind 21 slot 0"));
    EXPECT_TRUE(world_.recorded("effect kind 85 slot 1"));
    // The game, as kinds 21 and 85 end it: lost once, then won.
    world_.script_writes(3, 0x80);
    // Bit 7 of byte 3 says the game is over and bit 7 of byte 2 says it was won. With byte 3 alone
    // the scene goes to sub-step 21 with byte 0 = 7, then back to 18 for another try with byte 3
    // cleared; with both bits set it goes to 26 with byte 0 = 6.
    ASSERT_TRUE(reach(6, 21, 3));
    EXPECT_EQ(g_script_scratch[0], 7);
    ASSERT_TRUE(cue(30, 6, 18));
    EXPECT_EQ(g_script_scratch[3], 0);
    world_.script_writes(2, 0x80);
    world_.script_writes(3, 0x80);
    ASSERT_TRUE(reach(6, 26, 3));
    EXPECT_EQ(g_script_scratch[0], 6);
    ASSERT_TRUE(cue(15, 0, 0, 100));
    EXPECT_TRUE(flag(7));
    EXPECT_FALSE(locked());

    // Scene 8: area 23, the sunset once the leader stands at tile x 27 or 28.
    go_to(23);
    EXPECT_EQ(g_scene_step, 8);
    // The leader is not yet at tile x 27 or 28, so two frames leave the scene at sub-step 0. This
    // shows that the position starts the sunset, not the arrival.
    world_.frames(2);
    EXPECT_EQ(g_scene_substep, 0);
    stand_at(28, 35);
    ASSERT_TRUE(reach(8, 1, 2));
    EXPECT_EQ(g_area_effect_step, 1);
    EXPECT_EQ(g_module01_sunset_marks[0], 0x7F);
    ASSERT_TRUE(cue(3, 8, 2, 60));
    // Angles count 4096 to the full turn. -90 * 4096 / 360 is -1024, and the mask, which binds
    // last, makes it 3072: a quarter turn backwards as a 12-bit angle.
    EXPECT_EQ(g_view_tilt, -90 * 4096 / 360 & 0xFFF);
    ASSERT_TRUE(reach(8, 3, 111));
    EXPECT_EQ(g_script_scratch[0], 5);
    EXPECT_EQ(g_area_effect_step, 2);
    ASSERT_TRUE(reach(8, 4, 181));
    EXPECT_EQ(g_script_scratch[0], 8);
    ASSERT_TRUE(reach(8, 6, 200));
    EXPECT_EQ(g_script_scratch[0], 15);
    ASSERT_TRUE(cue(18, 8, 14));
    EXPECT_TRUE(flag(9));
    ASSERT_TRUE(arrived(23));
    EXPECT_TRUE(world_.recorded("effect kind 17 slot 0"));
    ASSERT_TRUE(cue(20, 8, 15));
    ASSERT_TRUE(arrived(23));
    EXPECT_TRUE(flag(57));
    EXPECT_TRUE(flag(63));
    EXPECT_FALSE(g_event_scene_flags & SCENE_FLAG_ALT_MAP);
    ASSERT_TRUE(world_.run_until([this] { return world_.message_open(); }, 125));
    EXPECT_TRUE(world_.recorded("message 19"));
    world_.close_message();
    ASSERT_TRUE(reach(8, 19, 200));
    EXPECT_EQ(g_script_scratch[0], 6);
    ASSERT_TRUE(cue(11, 8, 0));
    // This 7 in byte 2 is for the next arrival: area 23 loaded with 7 puts scene 8 at sub-step 55,
    // the way into battle 2.
    EXPECT_EQ(g_script_scratch[2], 7);
    // Scene 8 is back at sub-step 0, where it earlier waited for the leader at tile x 27 or 28.
    // Tile 40 keeps him off those columns, so that what follows comes from the step row alone.
    g_party_actors[0].head.x = 40 << 16;
    // Battle 2, from the step row of area 23.
    EXPECT_EQ(evt_call_step_hook(0x480000, 0xC8000), 1);
    ASSERT_TRUE(arrived(23));
    // The step row itself starts no scene; it locks the player and asks for area 23 again. The
    // arrival then reads byte 2 = 7 and sets this sub-step.
    EXPECT_EQ(g_scene_substep, 55);
    ASSERT_TRUE(cue(31, 8, 56));
    ASSERT_TRUE(cue(32, 8, 57));
    ASSERT_TRUE(cue(35, 8, 58));
    EXPECT_TRUE(world_.recorded("battle 2"));
    win(won(2));
    ASSERT_TRUE(reach(0, 0, 5));
    EXPECT_TRUE(flag(10));
    EXPECT_FALSE(locked());

    // Scene 9: area 22, first visit.
    go_to(22);
    EXPECT_TRUE(flag(11));
    ASSERT_TRUE(world_.run_until([this] { return world_.message_open(); }, 3));
    EXPECT_TRUE(world_.recorded("message 1"));
    // This player flag is held while the message is open and taken back when the scene ends, as
    // the check after the close shows.
    EXPECT_TRUE(g_player_flags & 0x100);
    world_.close_message();
    ASSERT_TRUE(reach(0, 0, 3));
    EXPECT_FALSE(g_player_flags & 0x100);
    // Second visit: the cells at (91..94, 13) open the way.
    go_to(22);
    EXPECT_EQ(g_scene_substep, 3);
    stand_at(93, 13);
    ASSERT_TRUE(world_.run_until([this] { return world_.message_open(); }, 3));
    world_.close_message();
    ASSERT_TRUE(reach(9, 6, 3));
    EXPECT_TRUE(flag(12));
    // The cell that opens is the one the next step stands on: 0x510000 is tile 81 and 0x1F8000 is
    // 31.5, which lies in cell (81, 31).
    EXPECT_EQ(fld_read_attr_grid(81, 31), 0);
    // The step row writes sub-step 8 into the running scene; the arrival locks.
    EXPECT_EQ(evt_call_step_hook(0x510000, 0x1F8000), 1);
    EXPECT_FALSE(locked());
    ASSERT_TRUE(arrived(22));
    EXPECT_TRUE(flag(13));
    EXPECT_TRUE(locked());
    EXPECT_EQ(g_scene_substep, 8);
    ASSERT_TRUE(cue(7, 9, 9));
    EXPECT_EQ(fld_read_attr_grid(82, 31), 192);
    EXPECT_EQ(fld_read_attr_grid(82, 32), 161);
    stand_at(65, 9);
    ASSERT_TRUE(reach(9, 11, 2));
    ASSERT_TRUE(cue(30, 9, 12));
    EXPECT_TRUE(flag(15));
    ASSERT_TRUE(cue(33, 9, 13));
    ASSERT_TRUE(cue(34, 9, 15, 200));
    EXPECT_EQ(fld_read_attr_grid(4, 8), 192);
    EXPECT_EQ(fld_read_attr_grid(3, 7), 161);
    // Tile (61, 10), the far door. Its row is probed below with flags 12, 13 and 15 set, all three
    // set by this point of the walk.
    EXPECT_EQ(evt_call_step_hook(0x3D0000, 0xA0000), 1);
    ASSERT_TRUE(world_.run_until([this] { return world_.message_open(); }, 3));
    EXPECT_TRUE(world_.recorded("message 12"));
    world_.close_message();
    ASSERT_TRUE(reach(9, 20, 3));
    ASSERT_TRUE(cue(60, 9, 23, 4));
    EXPECT_TRUE(flag(16));
    ASSERT_TRUE(cue(69, 9, 24));
    ASSERT_TRUE(arrived(22));
    ASSERT_TRUE(cue(4, 9, 25));
    EXPECT_TRUE(flag(29));
    ASSERT_TRUE(arrived(22));
    EXPECT_TRUE(world_.recorded("area 22 3997696 4653056 135"));
    ASSERT_TRUE(cue(9, 9, 26));
    stand_at(62, 42);
    ASSERT_TRUE(reach(9, 31, 3));
    EXPECT_EQ(g_script_scratch[0], 101);
    ASSERT_TRUE(cue(102, 9, 35, 5));
    ASSERT_TRUE(cue(104, 9, 36));
    ASSERT_TRUE(cue(108, 9, 37));
    EXPECT_TRUE(world_.recorded("battle 3"));
    win(won(3));
    ASSERT_TRUE(reach(9, 39, 5));
    EXPECT_TRUE(flag(18));
    // Flag 63 was set by the arrival in area 23 after the sunset. Winning battle 3 clears it,
    // while flag 18 keeps the victory.
    EXPECT_FALSE(flag(63));
    EXPECT_EQ(g_script_scratch[0], 110);
    // Scene 9 does not end here: it stays at sub-step 45 with the player free to walk. The move to
    // scene 10 below comes from this waiting scene once the leader stands at (63.5, 72), without a
    // step hook.
    ASSERT_TRUE(cue(120, 9, 45));
    EXPECT_FALSE(locked());

    // Scene 10: the hall's way out, then area 23 and area 5.
    g_party_actors[0].head.x = 0x3F8000;
    g_party_actors[0].head.z = 0x480000;
    ASSERT_TRUE(reach(10, 0, 2));
    ASSERT_TRUE(arrived(22));
    ASSERT_TRUE(world_.run_until([this] { return world_.message_open(); }, 3));
    EXPECT_TRUE(world_.recorded("message 24"));
    world_.close_message();
    ASSERT_TRUE(reach(10, 11, 5));
    EXPECT_FALSE(flag(16));
    EXPECT_EQ(g_script_scratch[0], 11);
    ASSERT_TRUE(cue(20, 10, 30));  // battle 3 fought, talk handler 1's scene not
    ASSERT_TRUE(arrived(23));
    ASSERT_TRUE(reach(10, 31, 2));
    signal(10);
    ASSERT_TRUE(arrived(5));
    EXPECT_EQ(g_area_music, 255);

    // Scene 12: area 5.
    EXPECT_EQ(g_scene_step, 12);
    ASSERT_TRUE(reach(12, 1, 3));
    ASSERT_TRUE(arrived(5));
    ASSERT_TRUE(reach(12, 2, 3));
    ASSERT_TRUE(cue(2, 12, 4, 200));
    ASSERT_TRUE(cue(5, 12, 5));
    // The next signal is held back until the camera pan has finished, so that sub-step 5 is not
    // cued in the middle of it.
    ASSERT_TRUE(world_.run_until([] { return !evt_camera_pan_running(); }, 70));
    ASSERT_TRUE(cue(6, 12, 6, 60));
    signal(8);
    ASSERT_TRUE(world_.run_until([this] { return world_.message_open(); }, 200));
    EXPECT_TRUE(world_.recorded("message 4"));
    world_.close_message();
    ASSERT_TRUE(reach(12, 9, 3));
    EXPECT_TRUE(flag(21));
    ASSERT_TRUE(arrived(5));
    ASSERT_TRUE(cue(20, 12, 10));
    EXPECT_TRUE(flag(22));
    ASSERT_TRUE(arrived(5));
    ASSERT_TRUE(reach(0, 0, 2));
    EXPECT_FALSE(locked());

    // Scene 13: area 0, then the conversation of talk handler 6.
    go_to(0);
    EXPECT_EQ(g_scene_step, 13);
    ASSERT_TRUE(reach(13, 1, 3));
    ASSERT_TRUE(arrived(0));
    ASSERT_TRUE(reach(13, 2, 30));
    EXPECT_EQ(g_camera_distance, 0);
    ASSERT_TRUE(cue(6, 13, 3));
    ASSERT_TRUE(cue(19, 13, 4));
    ASSERT_TRUE(cue(30, 13, 5));
    ASSERT_TRUE(cue(40, 13, 6));
    EXPECT_TRUE(flag(58));
    ASSERT_TRUE(arrived(0));
    EXPECT_EQ(g_scene_step, 13);
    ASSERT_TRUE(cue(4, 0, 0));
    EXPECT_TRUE(flag(59));
    // Handler 6 writes to the actor it is given (move script, mode and facing), so it gets a
    // zeroed local one marked active instead of an actor of the area.
    FieldActor elder{};
    elder.head.flags = OBJ_ACTIVE;
    talk(elder, 6);
    EXPECT_EQ(g_scene_substep, 10);
    ASSERT_TRUE(cue(11, 13, 11));
    ASSERT_TRUE(cue(13, 13, 12));
    // The conversation's last sub-step waits on byte 3, not on byte 0 as the cues before it do.
    world_.script_writes(3, 20);
    ASSERT_TRUE(reach(0, 0, 2));
    EXPECT_TRUE(flag(60));
    EXPECT_FALSE(locked());

    // Scene 14: area 13 in zone 1, the chapter's end.
    go_to(13, 1);
    EXPECT_EQ(g_scene_step, 14);
    ASSERT_TRUE(world_.run_until([this] { return world_.message_open(); }, 3));
    EXPECT_TRUE(world_.recorded("message 16"));
    world_.close_message();
    ASSERT_TRUE(reach(14, 4, 3));
    // Flag 62 must be set before area 13 loads again. With it clear, the arrival in zone 1 starts
    // scene 14 from sub-step 0; with it set, the arrival leaves the running scene where it is.
    EXPECT_TRUE(flag(62));
    ASSERT_TRUE(arrived(13));
    EXPECT_EQ(g_scene_step, 14);
    signal(7);
    ASSERT_TRUE(world_.run_until([this] { return world_.message_open(); }, 200));
    EXPECT_TRUE(world_.recorded("message 28"));
    EXPECT_TRUE(g_event_scene_flags & SCENE_FLAG_ALT_MAP);
    world_.close_message();
    ASSERT_TRUE(reach(14, 9, 200));
    signal(20);
    // Cleared so that the area 15 request checked below can only come from the signal just given.
    // Its position is tile (54, 80): 3538944 is 54 << 16 and 5242880 is 80 << 16.
    world_.clear_record();
    ASSERT_TRUE(arrived(15));
    EXPECT_TRUE(world_.recorded("area 15 3538944 5242880 0"));
    EXPECT_EQ(g_event_module, 2);
    EXPECT_EQ(g_scene_step, 2);  // module 2's first scene
}

// The area logic by area and byte 2. Rows that return leave the area's later rows untested (area
// 14 with byte 2 not 0 keeps the running scene; area 23 with byte 2 = 5 only clears byte 0), the
// others fall through (area 13's byte 2 = 1 row and its zone-1 row both run).
TEST_F(ChapterOneTest, TheAreaLogicByAreaAndByte2) {
    // One arrival: `flags` are set on top of flag 0, `byte2` is in place before the load, and
    // `step` and `substep` are expected after it. A result of 4, 9 means the running scene was
    // left alone and 0, 0 that it was ended; 2, 9 in area 10 means the step was replaced and the
    // old sub-step kept. `also` is an optional further check.
    struct Case {
        const char* what;
        uint16_t area;
        uint8_t zone, byte2;
        std::vector<uint8_t> flags;
        int8_t step;
        uint8_t substep;
        std::function<bool()> also;
    } cases[] = {
        {"area 0, first arrival", 0, 0, 0, {}, 13, 0, [] { return g_field_draw_flags == 0; }},
        {"area 0, byte 2 = 1", 0, 0, 1, {}, 4, 9, [] { return g_camera_distance == 2560; }},
        {"area 0, byte 2 = 2 returns", 0, 0, 2, {}, 4, 9, [] { return g_camera_distance == 0; }},
        {"area 5, byte 2 = 0", 5, 0, 0, {}, 12, 0, [] { return (g_player_flags & 7) == 7 && g_field_draw_flags == 0; }},
        {"area 5, byte 2 = 2 returns", 5, 0, 2, {}, 4, 9, [] { return (g_player_flags & 7) == 7 && g_field_draw_flags == FIELD_DRAW_ALL; }},
        {"area 5, byte 2 = 4", 5, 0, 4, {}, 16, 3, [] { return g_script_scratch[0] == 0; }},
        {"area 8, byte 2 = 2", 8, 0, 2, {}, 6, 0, [] { return (g_player_flags & 6) == 6; }},
        {"area 8, byte 2 = 3", 8, 0, 3, {}, 6, 10, nullptr},
        {"area 8, byte 2 = 3 after flag 5", 8, 0, 3, {5}, 4, 9, nullptr},
        {"area 8, byte 2 = 4", 8, 0, 4, {}, 4, 9, [] { return g_script_scratch[2] == 0 && g_scene_wait == 0; }},
        {"area 10, byte 2 = 0 keeps the sub-step", 10, 0, 0, {}, 2, 9, nullptr},
        {"area 10, byte 2 = 3 returns", 10, 0, 3, {}, 7, 0, [] { return (g_player_flags & 2) != 0; }},
        {"area 10, byte 2 = 7", 10, 0, 7, {}, 2, 9, [] { return g_effect_objects[g_scene_effect_slot].slot == 18; }},
        {"area 10, byte 2 = 7 after flag 1", 10, 0, 7, {1}, 4, 9, nullptr},
        {"area 13, byte 2 = 1 and zone 1 fall through", 13, 1, 1, {60}, 14, 0, [] { return g_field_draw_flags == 0 && g_script_scratch[2] == 0; }},
        {"area 13, byte 2 = 1 alone", 13, 1, 1, {60, 62}, 4, 9, [] { return g_field_draw_flags == FIELD_DRAW_ALL; }},
        {"area 14, byte 2 = 1 returns", 14, 0, 1, {}, 4, 9, nullptr},
        {"area 14, flag 27 clear ends the scene", 14, 0, 0, {}, 0, 0, nullptr},
        {"area 14, flag 27 set", 14, 0, 0, {27}, 4, 9, [this] { return flag(28) && g_camera_distance == 2944; }},
        {"area 17", 17, 0, 5, {}, 0, 0, [] { return g_script_scratch[2] == 0; }},
        {"area 22, first", 22, 0, 0, {}, 9, 0, [this] { return flag(11); }},
        {"area 22, flag 11", 22, 0, 0, {11}, 9, 3, nullptr},
        {"area 22, flag 12", 22, 0, 0, {11, 12}, 9, 8, [this] { return flag(13) && locked(); }},
        {"area 22, flag 13", 22, 0, 0, {11, 12, 13}, 9, 9, nullptr},
        {"area 22, flag 15", 22, 0, 0, {11, 12, 13, 15}, 9, 17, nullptr},
        {"area 22, flag 16", 22, 0, 0, {11, 12, 13, 15, 16}, 4, 9, nullptr},
        {"area 23, byte 2 = 0", 23, 0, 0, {}, 8, 0, nullptr},
        {"area 23, byte 2 = 2", 23, 0, 2, {}, 8, 55, nullptr},
        {"area 23, byte 2 = 4", 23, 0, 4, {}, 4, 9, [this] { return flag(57) && flag(63); }},
        {"area 23, byte 2 = 5 returns", 23, 0, 5, {}, 4, 9, [] { return g_script_scratch[0] == 0 && g_script_scratch[2] == 5; }},
        {"area 23, byte 2 = 7", 23, 0, 7, {}, 8, 55, nullptr},
        {"area 33", 33, 0, 3, {}, 0, 0, [] { return g_scene_wait == 0 && g_script_scratch[2] == 0; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from a clean set of flags, so that those the arrival before it set (11,
        // 13, 28, 57 or 63) do not choose another row. Flag 0 is put back because the walk has it
        // set from its first arrival in area 10.
        clear_flags();
        set(0);
        for (uint8_t f : c.flags) set(f);
        fld_unlock_player();
        g_player_flags = 0;
        g_camera_distance = 0;
        // Presets the area logic has to overwrite. The draw flags, the scene wait of 7 and byte 0
        // = 9 are not 0, so a row that expects 0 shows that the arrival really cleared them.
        g_field_draw_flags = 0x55;
        evt_start_scene(4, 9);  // a stand-in running scene (module 1's scene 4 is empty)
        g_scene_wait = 7;
        g_script_scratch[0] = 9;
        g_script_scratch[2] = c.byte2;
        go_to(c.area, c.zone);
        EXPECT_EQ(g_scene_step, c.step);
        EXPECT_EQ(g_scene_substep, c.substep);
        if (c.also) {
            EXPECT_TRUE(c.also());
        }
    }
}

// The step rows at both ends of each range, and one half cell past each end.
TEST_F(ChapterOneTest, TheStepRowsAtTheEndsOfTheirRanges) {
    // A step row as 16.16 ranges with both ends included, in steps of half a cell (0x8000): area
    // 23's x from 0x480000 to 0x498000 is 72 to 73.5. A `step` of 0 means the row starts no scene,
    // so scene 0 and the probe's sub-step 6 must remain; -1 means scene 9 is running and only its
    // sub-step changes.
    struct Row {
        const char* what;
        uint16_t area;
        std::vector<uint8_t> flags;
        int32_t x_from, x_to, z_from, z_to;
        int8_t step;        // -1: the running scene (9) goes on at `substep`
        uint8_t substep;
        int8_t result;
        bool locks;
    } rows[] = {
        {"area 10", 10, {}, 0x698000, 0x698000, 0x60000, 0x78000, 20, 0, 1, true},
        {"area 7, west", 7, {}, 0x8000, 0x10000, 0x130000, 0x158000, 11, 10, 1, true},
        {"area 7, north", 7, {}, 0x150000, 0x168000, 0x8000, 0x10000, 11, 10, 1, true},
        {"area 7, east", 7, {}, 0x270000, 0x278000, 0x180000, 0x198000, 11, 10, 1, true},
        {"area 8, before the departure", 8, {}, 0x548000, 0x548000, 0x1C0000, 0x1D8000, 21, 0, 1, true},
        {"area 8, after it", 8, {6}, 0x558000, 0x568000, 0x1C0000, 0x1D8000, 0, 0, 1, true},
        {"area 23", 23, {}, 0x480000, 0x498000, 0xC8000, 0xD8000, 0, 0, 1, true},
        {"area 22, the west door", 22, {12, 13}, 0x28000, 0x28000, 0x70000, 0x88000, -1, 11, 1, true},
        {"area 22, the east door", 22, {12, 13}, 0x300000, 0x300000, 0x70000, 0x88000, -1, 11, 1, true},
        {"area 19, first", 19, {27}, 0x1A0000, 0x1C8000, 0x1A0000, 0x1D8000, 3, 0, 1, true},
        {"area 19, second", 19, {2}, 0x160000, 0x160000, 0xC0000, 0xD8000, 3, 10, 1, true},
        {"area 22, the cells", 22, {12}, 0x510000, 0x520000, 0x1F8000, 0x200000, -1, 8, 1, false},
        {"area 22, the far door", 22, {12, 13, 15}, 0x3D0000, 0x3D0000, 0xA0000, 0xB8000, -1, 18, 1, true},
        {"area 96 lets the step go on", 96, {}, 0x10000, 0x18000, 0x110000, 0x128000, 0, 0, 0, false},
    };
    // Everything a hit may change is put back before each call: flags, lock, scene and mode
    // request. Sub-step 6 is a marker no row writes, so finding it afterwards means the scene was
    // not touched. No frame runs in this test, so an area change a row asks for is never carried
    // out.
    auto probe = [this](const Row& r, int32_t x, int32_t z) {
        clear_flags();
        for (uint8_t f : r.flags) set(f);
        fld_unlock_player();
        evt_start_scene(r.step < 0 ? 9 : 0, 6);
        g_mode_request = REQUEST_NONE;
        return evt_call_step_hook(x, z);
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        g_area_number = r.area;
        // The four corners of the range must all hit, which shows that both ends belong to it on
        // both axes.
        for (int32_t x : {r.x_from, r.x_to}) {
            for (int32_t z : {r.z_from, r.z_to}) {
                EXPECT_EQ(probe(r, x, z), r.result) << std::hex << x << " " << z;
                EXPECT_EQ(g_scene_step, r.step < 0 ? 9 : r.step);
                EXPECT_EQ(g_scene_substep, r.step == 0 ? 6 : r.substep);
                EXPECT_EQ(locked(), r.locks);
            }
        }
        // This row returns 0 just as a miss does, so flag 24 is the one sign that it ran; the
        // points outside check that the flag stays clear.
        if (r.area == 96) {
            EXPECT_TRUE(flag(24));
        }
        // Despite their names these are the lower ends of the ranges. Each point outside is off on
        // one axis and in range on the other: for area 23, x 0x478000 and 0x4A0000 at z 0xC8000,
        // then z 0xC0000 and 0xE0000 at x 0x480000. A row that checked a single axis would be
        // caught.
        const int32_t x_mid = r.x_from, z_mid = r.z_from;
        for (auto [x, z] : {std::pair{r.x_from - 0x8000, z_mid}, std::pair{r.x_to + 0x8000, z_mid},
                            std::pair{x_mid, r.z_from - 0x8000}, std::pair{x_mid, r.z_to + 0x8000}}) {
            EXPECT_EQ(probe(r, x, z), 0) << std::hex << x << " " << z;
            EXPECT_EQ(g_scene_substep, 6);
            EXPECT_FALSE(locked());
            if (r.area == 96) {
                EXPECT_FALSE(flag(24));
            }
        }
    }
    g_mode_request = REQUEST_NONE;
}

// Talk handlers 1 to 17, each from the same scratch bytes 1, 2, 3, 4 and no scene.
TEST_F(ChapterOneTest, TheTalkHandlers) {
    // `bytes` is what the four script bytes hold afterwards. They start as 1, 2, 3, 4, so a
    // cleared byte differs from a kept one: handler 2 leaves 1, 0, 0, 4, having cleared bytes 1
    // and 2. Handlers 10 to 13 start no scene and do not lock; they put an answer (100, 102, 103
    // or 104) into byte 0.
    struct Case {
        uint8_t handler;
        int8_t step;
        uint8_t substep;
        bool locks;
        uint8_t bytes[4];
    } cases[] = {
        {1, 18, 0, true, {0, 2, 3, 4}},    {2, 23, 0, true, {1, 0, 0, 4}},   {3, 23, 5, true, {1, 0, 0, 4}},
        {4, 23, 2, true, {1, 0, 0, 4}},    {5, 17, 2, true, {1, 0, 0, 4}},   {6, 13, 10, true, {10, 0, 0, 4}},
        {7, 13, 13, true, {0, 0, 0, 0}},   {8, 13, 16, true, {0, 0, 0, 0}},  {9, 13, 16, true, {1, 2, 3, 0}},
        {10, 0, 0, false, {100, 2, 3, 4}}, {11, 0, 0, false, {102, 2, 3, 4}}, {12, 0, 0, false, {103, 2, 3, 4}},
        {13, 0, 0, false, {104, 2, 3, 4}}, {14, 9, 40, true, {0, 0, 0, 0}},  {15, 17, 0, true, {1, 0, 0, 4}},
        {16, 17, 5, true, {1, 0, 0, 4}},   {17, 11, 15, true, {1, 2, 3, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.handler));
        evt_end_scene();
        fld_unlock_player();
        for (int b = 0; b < 4; ++b) g_script_scratch[b] = static_cast<uint8_t>(b + 1);
        FieldActor actor{};
        talk(actor, c.handler);
        EXPECT_EQ(g_scene_step, c.step);
        EXPECT_EQ(g_scene_substep, c.substep);
        EXPECT_EQ(locked(), c.locks);
        for (int b = 0; b < 4; ++b) EXPECT_EQ(g_script_scratch[b], c.bytes[b]) << "byte " << b;
    }
    EXPECT_TRUE(flag(20));
    // Handler 1 runs once.
    evt_end_scene();
    // Flag 20 is set by now, and it outlives the end of the scene, so the second talk starts
    // nothing.
    FieldActor again{};
    talk(again, 1);
    EXPECT_EQ(g_scene_step, 0);
}

// Talk handlers 6 to 9 set the talked-to actor going on a move script and turn it to the leader,
// keeping that facing.
TEST_F(ChapterOneTest, TalkHandlers6To9SetTheActorsMoveScriptAndFacing) {
    // Handler 7 is the odd one: it sets script 10 like handler 6 but keeps the program counter at
    // 0x123, so the script goes on from where it was. The other three start theirs from 0.
    struct Case {
        uint8_t handler, script;
        uint16_t program_counter;
    } cases[] = {{6, 10, 0}, {7, 10, 0x123}, {8, 11, 0}, {9, 11, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.handler));
        FieldActor& a = g_field_actors[3];
        // Reset for each case, with facing 2, mode 1, script 2 and 9 steps left, all different
        // from what is expected afterwards, so that each check shows a write by the handler.
        a = FieldActor{};
        a.head.flags = OBJ_ACTIVE;
        a.head.facing = 2;
        a.head.mode = 1;
        a.script.program_counter = 0x123;
        a.script.steps_left = 9;
        a.script.script_index = 2;
        g_party_actors[0].head.facing = 1;
        talk(a, c.handler);
        EXPECT_EQ(a.head.mode, 4);
        EXPECT_EQ(a.script.script_index, c.script);
        EXPECT_EQ(a.script.program_counter, c.program_counter);
        EXPECT_EQ(a.script.steps_left, 0);
        // The actor turns opposite the leader: of eight facings, 1 + 4 is 5. The mask leaves out
        // the bits above the facing.
        EXPECT_EQ(a.head.facing & 7, 5);
        EXPECT_TRUE(a.head.behaviour_flags & ACTOR_FACING_FIXED);
        EXPECT_EQ(a.head.animation, 1) << "the standing animation of facing 5";
        EXPECT_EQ(a.head.variant, 1) << "mirrored";
    }
}

// The strike: the face button 0x0040 newly pressed alone, and not while byte 1 says the last
// strike is judged; the leader's swing ends at frame word 12 with animation byte 1.
TEST_F(ChapterOneTest, Scene6StrikesOnTheFaceButtonAlone) {
    world_.watch_sound(527);
    struct Case {
        const char* what;
        uint16_t held;
        uint8_t byte1;
        bool strikes;
    } cases[] = {
        {"0x0040 alone", 0x0040, 0, true},
        {"0x0040 with another button", 0x0040 | PAD_CIRCLE, 0, false},
        {"another button", PAD_CIRCLE, 0, false},
        {"0x0040 while byte 1 is 2", 0x0040, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // One frame with nothing held comes first, because a strike needs a new press: a button
        // still down from the case before would not count as one. The record is cleared too, so
        // that the first case's sound is not found again in the later ones.
        kit_hold_pad(0);
        world_.frames(1);
        world_.clear_record();
        evt_start_scene(6, 18);
        g_script_scratch[1] = c.byte1;
        g_script_scratch[3] = 0;
        g_party_actors[0].state.script.flags = 0;
        kit_hold_pad(c.held);
        world_.frames(1);
        // A strike shows in four places at once: sub-step 19, byte 1 = 1, bit 0x40 of the leader's
        // script flags and sound 527. A refused press leaves all of them as they were.
        EXPECT_EQ(g_scene_substep, c.strikes ? 19 : 18);
        EXPECT_EQ(g_script_scratch[1], c.strikes ? 1 : c.byte1);
        EXPECT_EQ((g_party_actors[0].state.script.flags & 0x40) != 0, c.strikes);
        EXPECT_EQ(world_.recorded("sound 527"), c.strikes);
        if (c.strikes) {
            EXPECT_EQ(g_party_actors[0].head.animation, 68);
        }
    }
    kit_hold_pad(0);
    // The swing: the leader's animation byte and frame word.
    ObjectHead& leader = g_party_actors[0].head;
    evt_start_scene(6, 19);
    // Both conditions are needed: position 12 with timer 2 and position 11 with timer 1 stay in
    // the swing, and 12 with 1 goes back to sub-step 18.
    for (auto [position, timer, back] : {std::tuple{12, 2, false}, std::tuple{11, 1, false}, std::tuple{12, 1, true}}) {
        g_scene_substep = 19;
        leader.sequence_position = static_cast<uint16_t>(position);
        leader.frame_timer = static_cast<uint8_t>(timer);
        g_script_scratch[1] = 2;
        world_.frames(1);
        EXPECT_EQ(g_scene_substep, back ? 18 : 19) << position << " " << timer;
    }
    // The game's end: bit 7 of byte 3 releases the leader's animation.
    g_party_actors[0].state.script.flags = 0x40;
    g_script_scratch[2] = 0;
    g_script_scratch[3] = 0x80;
    world_.frames(1);
    // The last swing case left the scene at sub-step 18, so the end of the game is noticed there:
    // one frame to 20, a second to the verdict at 21.
    EXPECT_EQ(g_scene_substep, 20);
    world_.frames(1);
    EXPECT_EQ(g_scene_substep, 21);  // lost: bit 7 of byte 2 clear
    EXPECT_EQ(g_script_scratch[0], 7);
    EXPECT_FALSE(g_party_actors[0].state.script.flags & 0x40);
}

// Sub-steps that need an effect object stay while all 20 are taken, and go on once one is free.
TEST_F(ChapterOneTest, Scene3HoldsWhileTheEffectPoolIsFull) {
    // The pool is filled before any signal is given, so each sub-step has its cue and lacks
    // nothing but the effect object. Five frames without progress show that it waits and does not
    // skip the effect.
    world_.fill_effect_pool();
    struct Case {
        uint8_t substep, byte0, next;
    } cases[] = {{13, 3, 14}, {18, 11, 19}, {19, 16, 20}, {20, 24, 21}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.substep));
        evt_start_scene(3, c.substep);
        signal(c.byte0);
        world_.frames(5);
        EXPECT_EQ(g_scene_substep, c.substep);
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.substep));
        world_.empty_effect_pool();
        world_.fill_effect_pool();
        world_.empty_effect_pool();
        evt_start_scene(3, c.substep);
        signal(c.byte0);
        world_.frames(1);
        EXPECT_EQ(g_scene_substep, c.next);
        // A camera pan the sub-step may have started is let finish before the next case restarts
        // the scene. The result is not checked; this is only a wait of at most 40 frames.
        world_.run_until([] { return !evt_camera_pan_running(); }, 40);
    }
    EXPECT_LT(g_script_scratch[3], EFFECT_OBJECT_COUNT);  // sub-step 20 keeps the pan's slot
}

// With the pool full area 10's arrival spawns no gradient: the slot is 255 and scene 2 frees
// nothing, not even the slot an earlier scene left in the byte.
TEST_F(ChapterOneTest, AFullPoolLeavesScene2NothingToFree) {
    go_to(10);
    evt_start_scene(2, 3);
    // A stale slot number, as an earlier scene would leave it. Byte 2 = 7 makes the area logic
    // spawn the gradient again; with the pool full the spawn fails, and the 255 it stores must
    // replace this 4.
    g_scene_effect_slot = 4;
    world_.fill_effect_pool();
    g_script_scratch[2] = 7;
    g_event_module_state = MODULE_STATE_AREA_LOGIC;  // the area logic again, without a load
    world_.frames(1);
    EXPECT_EQ(g_scene_effect_slot, 255);
    world_.empty_effect_pool();
    // If the scene still freed by the stale number, this unrelated object would lose its flags;
    // they are checked after sub-step 8.
    g_effect_objects[4].flags = OBJ_ACTIVE;  // another object took slot 4 meanwhile
    g_effect_objects[4].slot = 47;
    ASSERT_TRUE(cue(1, 2, 4, 3));
    ASSERT_TRUE(reach(2, 8, 200));
    EXPECT_TRUE(g_effect_objects[4].flags);
    // A slot past the pool frees nothing either.
    evt_start_scene(2, 4);
    // 200 is not 255 but lies past the pool of 20, so the scene has to check the range and not
    // just the one marker value. It goes on to sub-step 8 all the same and stores 255.
    g_scene_effect_slot = 200;
    ASSERT_TRUE(world_.finish_fade());
    world_.frames(1);
    EXPECT_EQ(g_scene_substep, 8);
    EXPECT_EQ(g_scene_effect_slot, 255);
}

// The rests by party size: scene 17 goes on to area 5 only with three members, scene 23 with two
// or three (to either end of area 10).
TEST_F(ChapterOneTest, TheRestsGoOnByPartySize) {
    // Scene 17 waits with one or two members and leaves with three. Scene 23 waits with one; two
    // members go to tile (80, 5) of area 10 and three to tile (81, 8), as 5242880 is 80 << 16 and
    // 5308416 is 81 << 16. Its sub-steps 13 and 23 choose alike for two.
    struct Case {
        int8_t step;
        uint8_t substep, members;
        const char* area;  // the area change recorded, or null: the scene waits
    } cases[] = {
        {17, 23, 1, nullptr},  {17, 23, 2, nullptr}, {17, 23, 3, "area 5 5308416 524288 133"},
        {23, 13, 1, nullptr},  {23, 13, 2, "area 10 5242880 327680 136"}, {23, 13, 3, "area 10 5308416 524288 137"},
        {23, 23, 2, "area 10 5242880 327680 136"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.step) + "." + std::to_string(c.substep) + " with " + std::to_string(c.members));
        world_.clear_record();
        g_party_count = c.members;
        g_script_scratch[0] = 0;
        g_script_scratch[2] = 5;  // as scene 17 leaves it; scene 23 writes its own
        evt_start_scene(c.step, c.substep);
        world_.frames(3);
        if (!c.area) {
            EXPECT_EQ(g_scene_substep, c.substep);
            continue;
        }
        EXPECT_TRUE(world_.recorded(c.area));
        // Index 5 is the first digit after "area ": '5' stands for area 5, and the '1' of "area
        // 10" falls to the other branch.
        ASSERT_TRUE(arrived(c.area[5] == '5' ? 5 : 10));
        EXPECT_EQ(g_scene_substep, 24);
        ASSERT_TRUE(cue(1, 0, 0));
    }
}

// The rest of scene 23 from its choice: the screen dark, the party restored, the stream, then the
// way back to area 10.
TEST_F(ChapterOneTest, Scene23RestsInTheDarkThenGoesBack) {
    // Two members, because with one the scene would wait and never ask for the way back.
    g_party_count = 2;
    evt_start_scene(23, 5);
    // 100 is the value talk handler 10 puts into byte 0; here it is the choice that starts the
    // rest.
    signal(100);
    world_.frames(1);
    EXPECT_TRUE(world_.recorded("fade 13"));
    EXPECT_EQ(g_script_scratch[2], 2);
    ASSERT_TRUE(reach(23, 11, 200));
    EXPECT_EQ(g_field_draw_flags, 0);
    // The scene is parked at sub-step 11 in the dark until the stream ends. Within five frames
    // after that it has asked for area 10 and stands at sub-step 24, with byte 2 = 8 for the
    // arrival.
    world_.end_stream();
    ASSERT_TRUE(reach(23, 24, 5));
    EXPECT_EQ(g_script_scratch[2], 8);
    ASSERT_TRUE(arrived(10));
    // And the inn: 200 opens it as an event service.
    evt_start_scene(23, 2);
    signal(200);
    world_.frames(1);
    EXPECT_EQ(g_game_mode, GAME_MODE_SERVICES);
    EXPECT_EQ(g_service_object, SERVICE_OBJECT_EVENT);
    EXPECT_EQ(g_scene_substep, 3);
}

// The balloon's picture is kept in a byte; leaders past the height table (ids 8 to 10) get 0.
TEST_F(ChapterOneTest, TheBalloonsPictureAndHeight) {
    // The picture is 144 less than the number passed: 146 gives 2 and 147 gives 3. The height goes
    // by the leader's id: 28 for 0, 48 for 4 and 0 for 1; ids 8 and 10 lie past the table and get
    // 0 as well.
    struct Case {
        uint8_t leader, n, picture;
        int32_t height;
    } cases[] = {{0, 146, 2, 28}, {4, 147, 3, 48}, {1, 146, 2, 0}, {8, 146, 2, 0}, {10, 147, 3, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.leader));
        // Empties the pool before each case, so that a slot is free and nothing of the balloon
        // before is left in it.
        std::memset(g_effect_objects, 0, sizeof g_effect_objects);
        g_party_actors[0].character.character_id = c.leader;
        g_party_actors[0].head.screen_x = 120;
        g_party_actors[0].head.screen_y = 80;
        const uint8_t slot = evt_module01_show_balloon(c.n);
        ASSERT_LT(slot, EFFECT_OBJECT_COUNT);
        const EffectObject& b = g_effect_objects[slot];
        EXPECT_EQ(b.slot, 6);
        EXPECT_EQ(b.kind, c.picture);
        EXPECT_EQ(b.velocity_x, 0);
        // The balloon does not move by this field: velocity_z carries the height above the leader.
        EXPECT_EQ(b.velocity_z, c.height);
        EXPECT_EQ(b.screen_x, 120);
        EXPECT_EQ(b.screen_y, 80);
        EXPECT_EQ(g_party_actors[0].head.parameter, slot);
    }
    world_.fill_effect_pool();
    // With no free object the function returns 255 and stores the same 255 in the leader's
    // parameter, so the slot of the last balloon does not stay behind there.
    EXPECT_EQ(evt_module01_show_balloon(146), 255);
    EXPECT_EQ(g_party_actors[0].head.parameter, 255);
}

// Area 8's zone (both records) while flag 3 is set and flag 4 clear, the leader facing 7.
TEST_F(ChapterOneTest, TheActionZoneOfArea8) {
    g_area_number = 8;
    // Tiles 50 and 51 are the zone's two records and 52 is one past them. The other cases each
    // break one condition: the facing, flag 4 already set, or flag 3 not yet set.
    struct Case {
        std::vector<uint8_t> flags;
        int tile_x, facing;
        bool starts;
    } cases[] = {{{3}, 50, 7, true}, {{3}, 51, 7, true}, {{3}, 52, 7, false}, {{3}, 50, 3, false},
                 {{3, 4}, 50, 7, false}, {{}, 50, 7, false}};
    for (const Case& c : cases) {
        clear_flags();
        for (uint8_t f : c.flags) set(f);
        // A case that starts scene 5 also locks the player, so both are undone before the next;
        // otherwise a refused case would still show the scene of the one before.
        evt_end_scene();
        fld_unlock_player();
        g_party_actors[0].head.facing = static_cast<uint8_t>(c.facing);
        evt_call_action_hook(c.tile_x, 22);
        EXPECT_EQ(g_scene_step, c.starts ? 5 : 0) << c.tile_x << " facing " << c.facing;
        EXPECT_EQ(locked(), c.starts);
    }
}

}  // namespace
