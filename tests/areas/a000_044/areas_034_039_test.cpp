// Areas 34 to 39: the table of choices, callouts and handlers, then area 37's routine 46, area
// 38's balloons, area 39's shake and key item.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "areas/a000_044/area_034_039.h"
#include "areas/area_code.h"
#include "areas/areas.h"
#include "core/data/flags.h"
#include "core/data/game_state.h"
#include "core/data/area_state.h"
#include "core/data/mode_state.h"
#include "core/flow/transitions.h"
#include "core/media/sound_driver.h"
#include "core/party/items.h"
#include "core/ui/message_window.h"
#include "effects/effects.h"
#include "field/actors/field_actor.h"
#include "core/party/characters.h"
#include "field/field.h"
#include "field/map/map.h"
#include "field/party/party_actor.h"
#include "platform/threads.h"
#include "support/kits/area_cases.h"
#include "support/kits/area_kit.h"

namespace {

using C = AreaCase;

// Moves the module number and the flag pointer as a pair, so that a later write through
// g_module_flags lands in block 8, the block of the module that is now current.
void in_module_8() {
    g_event_module = 8;
    g_module_flags = g_module_flag_blocks[8];
}

// Runs a handler on the first field actor with the global flag block and passes its result back.
// The rows below drop that result and judge the handler by the flags and the routine it leaves
// behind.
int8_t handler(int8_t (*fn)(FieldActor*, uint8_t*)) { return fn(&g_field_actors[0], g_global_flags); }

// A row gives the name, area, kind of entry, index, answer, setup and expected log, then
// optionally a number, the call to run and a closing check. CALL rows name their handler in the
// call field, so their index and answer stay 0. An empty log is an expectation too: the entry must
// leave nothing to report.
TEST(Areas34To39, TheChoicesCalloutsAndHandlers) {
    area_case_check({
        {"third answer only closes", 34, C::CHOICE, 0, 2, in_module_8, {"close"}},
        {"travel 5", 34, C::CHOICE, 0, 0, nullptr, {"close", "flag g.30 set", "routine 5 state 0 param 5"}},
        {"module 8 plays scene 2 instead", 34, C::CHOICE, 0, 1, in_module_8,
         {"close", "flag g.30 set", "routine 0 state 0 param 4", "lock", "scene 2.0"}},
        {"module 8 with flag 3 set travels", 34, C::CHOICE, 0, 0,
         [] {
             // The module has to change first: flag 3 is then written into block 8. In the
             // opposite order it would go to the block that was current before, and the row would
             // get scene 2 instead of the travel.
             in_module_8();
             sys_set_flag(g_module_flags, 3);
         },
         {"close", "flag g.30 set", "routine 5 state 0 param 5"}},
        {"not member 7: skipped", 34, C::CALLOUT, 0, 0, [] { g_party_member_current = &g_party_actors[0]; }, {"pc 21"}},
        {"kind 81 at state 6", 34, C::CALLOUT, 1, 0, [] { g_effect_objects[0].flags = OBJ_ACTIVE; }, {"effect kind 81"}, 0,
         nullptr,
         [] {
             // The setup marks effect slot 0 as taken, so the new effect must land in slot 1. Its
             // coordinates are 16.16 cells: 0x360000 is 54 and 0x420000 is 66.
             EXPECT_EQ(g_effect_objects[1].mode, 6);
             EXPECT_EQ(g_effect_objects[1].x, 0x360000);
             EXPECT_EQ(g_effect_objects[1].z, 0x420000);
             // The parameter matches the slot the effect took, which is 1 here because slot 0 was
             // busy.
             EXPECT_EQ(g_field_actors[0].head.parameter, 1);
         }},
        {"one switch", 34, C::CALL, 0, 0, nullptr, {"flag g.109 set"}, 0, [] { handler(area_034_object_handler_51); }},
        {"the last switch", 34, C::CALL, 0, 0,
         [] {
             // With 110 to 112 already set, the handler's own flag 109 completes the group of four
             // and flag 113 follows. The row before shows that 109 alone does not set 113.
             for (uint8_t f : {110, 111, 112}) sys_set_flag(g_global_flags, f);
         },
         {"flag g.109 set", "flag g.113 set"}, 0, [] { handler(area_034_object_handler_51); }},
        {"answer code 2", 35, C::CALLOUT, 1, 0,
         [] {
             // Set beforehand so that the closing check can see the callout clear it.
             g_field_actors[0].script.flags = SCRIPT_BEHAVIOUR;
             // Starts at a nonzero value, so that writing 0 shows as a change in the log.
             g_script_scratch[1] = 9;
         },
         {"scratch 0=2", "scratch 1=0", "lock", "scene 4.20"}, 0, nullptr,
         [] { EXPECT_FALSE(g_field_actors[0].script.flags & SCRIPT_BEHAVIOUR); }},
        {"answer code 3", 35, C::CALLOUT, 2, 0, nullptr, {"scratch 0=3", "lock", "scene 4.20"}},
        {"gone", 35, C::CALLOUT, 3, 0, [] { g_field_actors[0].script.flags = SCRIPT_BEHAVIOUR; }, {}, 0, nullptr,
         [] {
             // With its head flags at 0 the actor no longer counts as active, and its behaviour
             // bit must go as well.
             EXPECT_EQ(g_field_actors[0].head.flags, 0);
             EXPECT_FALSE(g_field_actors[0].script.flags & SCRIPT_BEHAVIOUR);
         }},
        {"to the pillar of area 100", 36, C::CALLOUT, 0, 0, nullptr, {"area 100 4587520 3407872 129"}},
        {"teacher 1 yes", 37, C::CHOICE, 0, 0, nullptr, {"message 94"}},
        {"teacher 1 no", 37, C::CHOICE, 0, 2, nullptr, {"message 96", "apprentice state 6"}},
        {"teacher 1 closing", 37, C::CHOICE, 4, 1, nullptr, {"message 96", "apprentice state 6"}},
        {"teacher 2 yes", 37, C::CHOICE, 5, 0, nullptr, {"message 114"}},
        {"teacher 2 option", 37, C::CHOICE, 6, 1, nullptr, {"close", "apprentice option 3"}},
        {"teacher 2 closing", 37, C::CHOICE, 9, 0, nullptr, {"close"}},
        {"teacher 3 no", 37, C::CHOICE, 10, 1, nullptr, {"message 136", "apprentice state 6"}},
        {"teacher 3 option", 37, C::CHOICE, 12, 1, nullptr, {"close", "apprentice option 5"}},
        {"teacher 3 closing", 37, C::CHOICE, 14, 1, nullptr, {"message 136", "apprentice state 6"}},
        {"teacher 4 yes", 37, C::CHOICE, 15, 0, nullptr, {"message 154"}},
        {"teacher 4 option", 37, C::CHOICE, 17, 1, nullptr, {"close", "apprentice option 5"}},
        {"teacher 4 closing", 37, C::CHOICE, 18, 1, nullptr, {"message 156", "apprentice state 6"}},
        {"the hall's scene", 37, C::CHOICE, 20, 0, nullptr, {"close", "scratch 3=100"}},
        {"the hall's scene declined", 37, C::CHOICE, 20, 1, [] { g_script_scratch[3] = 5; }, {"message 189", "scratch 3=0"}},
        {"routine 46", 37, C::CHOICE, 21, 0, nullptr, {"close", "routine 46 state 0 param 0", "lock"}},
        {"code 100", 37, C::CHOICE, 21, 1, nullptr, {"close", "scratch 3=100"}},
        {"code 95", 37, C::CHOICE, 21, 2, nullptr, {"close", "scratch 3=95"}},
        {"bit 3 on", 37, C::CALLOUT, 0, 0, nullptr, {"player flags 0x0008"}},
        {"bit 3 off", 37, C::CALLOUT, 0, 0, [] { g_player_flags = 0x0009; }, {"player flags 0x0001"}},
        {"teacher 11", 37, C::CALL, 0, 0, nullptr, {"routine 4 state 0 param 11", "lock"}, 0,
         [] { handler(area_037_object_handler_45); }},
        {"teacher 12", 37, C::CALL, 0, 0, nullptr, {"routine 4 state 0 param 12", "lock"}, 0,
         [] { handler(area_037_object_handler_46); }},
        {"teacher 14", 37, C::CALL, 0, 0, nullptr, {"routine 4 state 0 param 14", "lock"}, 0,
         [] { handler(area_037_object_handler_47); }},
        {"teacher 13", 37, C::CALL, 0, 0, nullptr, {"routine 4 state 0 param 13", "lock"}, 0,
         [] { handler(area_037_object_handler_48); }},
        {"cells free", 38, C::CALLOUT, 0, 0, [] { fld_set_attr_grid(12, 28, 192); }, {"cell 12,28=0"}},
        {"cells shut", 38, C::CALLOUT, 1, 0, nullptr, {"cell 12,28=192", "cell 12,29=192", "cell 12,30=192"}},
        {"kind 54", 39, C::CALLOUT, 3, 0, nullptr, {"effect kind 54"}, 0, nullptr,
         [] { EXPECT_EQ(g_effect_objects[0].step_frames, 0); }},
        {"kind 54 retried with a full pool", 39, C::CALLOUT, 3, 0,
         [] {
             // No effect slot is left free. The expected log then holds just a script counter
             // moved back by 2, which makes the script come to the same callout again.
             for (EffectObject& e : g_effect_objects) e.flags = OBJ_ACTIVE;
         },
         {"pc -2"}},
        {"free cells", 39, C::CALLOUT, 4, 0, [] { fld_set_attr_grid(68, 54, 192); }, {"cell 68,54=0"}},
        {"action cells", 39, C::CALLOUT, 5, 0, nullptr, {"cell 88,13=81", "cell 89,13=81"}},
        {"marked cells", 39, C::CALLOUT, 6, 0, nullptr, {"cell 88,13=80", "cell 89,13=80"}},
        {"nothing", 39, C::CALLOUT, 8, 0, nullptr, {}},
        {"bit 3", 39, C::CALLOUT, 11, 0, nullptr, {"player flags 0x0008"}},
        {"key item 14 becomes 4", 39, C::CALLOUT, 12, 0,
         [] {
             // Two copies of item 14 show how far the exchange goes: the one at the lower index
             // becomes 4 in place, and the second stays 14.
             g_inventory.key_items[3] = 14;
             g_inventory.key_items[7] = 14;
         },
         {"key 14 -1", "key 4 +1"}, 0, nullptr,
         [] {
             EXPECT_EQ(g_inventory.key_items[3], 4);
             EXPECT_EQ(g_inventory.key_items[7], 14);
         }},
        {"no key item 14: 4 added", 39, C::CALLOUT, 12, 0, nullptr, {"key 4 +1"}},
        {"no key item 14, a full list: nothing", 39, C::CALLOUT, 12, 0,
         [] {
             // Neither a 14 to replace nor a free entry to add to, so the list must stay as it is.
             for (uint8_t& k : g_inventory.key_items) k = 30;
         },
         {}},
        {"leader not 4", 39, C::CALLOUT, 14, 0, nullptr, {"scratch 1=1"}},
        {"leader 4", 39, C::CALLOUT, 14, 0,
         [] {
             // Scratch byte 1 starts at 1 because the answer for leader 4 is 0, which would not
             // show if the byte were 0 already.
             g_party_members[0] = 4;
             g_script_scratch[1] = 1;
         },
         {"scratch 1=0"}},
    });
}

// Routine 46: the hall reloaded without a fade, message 181 once it is back, the fade in, the end.
TEST(Areas34To39, Area37sRoutine46ReloadsTheHall) {
    area_case_reset(37);
    g_event_routine = 46;
    // While this request is pending the routine must stay in state 0. Going on at once would put
    // the area change over the message that is still closing.
    g_mode_request = REQUEST_MESSAGE;  // the answer's message still closing
    area_037_event_routine_46();
    EXPECT_EQ(g_event_routine_state, 0);
    // No mode loop runs in this test, so the test clears each request itself to say that it has
    // been served.
    g_mode_request = REQUEST_NONE;
    area_037_event_routine_46();
    EXPECT_TRUE(sys_test_flag(g_global_flags, 114));
    EXPECT_EQ(g_mode_request, REQUEST_AREA_CHANGE);
    EXPECT_EQ(g_next_area, 37);
    // In 16.16 cells the party comes back at x 44.5 (0x2C8000) and z 39 (0x270000), in the same
    // area it left.
    EXPECT_EQ(g_next_area_x, 0x2C8000);
    EXPECT_EQ(g_next_area_z, 0x270000);
    EXPECT_EQ(g_area_entry_index, 1);
    EXPECT_EQ(g_area_transition, 254);
    area_037_event_routine_46();
    EXPECT_EQ(g_event_routine_state, 1);  // the reload still pending
    // Stands for the finished reload. The next call may then ask for message 181.
    g_mode_request = REQUEST_NONE;
    area_037_event_routine_46();
    EXPECT_EQ(g_message_id, 181);
    EXPECT_EQ(g_mode_request, REQUEST_MESSAGE);
    // The message request is still set during this call, so the routine gets no further than state
    // 2.
    area_037_event_routine_46();
    EXPECT_EQ(g_event_routine_state, 2);
    g_mode_request = REQUEST_NONE;
    // Cleared so that the 31 checked below must come from the routine.
    g_field_draw_flags = 0;
    area_037_event_routine_46();
    EXPECT_EQ(g_event_routine_state, 3);
    EXPECT_EQ(g_field_draw_flags, 31);
    // The scratch byte and the player lock are given values here so that the end of the routine
    // can be seen to reset both.
    g_script_scratch[3] = 100;
    g_event_scene_flags |= SCENE_FLAG_PLAYER_LOCKED;
    area_037_event_routine_46();
    EXPECT_EQ(g_event_routine_state, 3);  // the fade still runs
    // The routine waits for the fade's thread. Dropping the threads is how the test lets the fade
    // end without running its frames.
    plat_reset_threads();                 // ended
    area_037_event_routine_46();
    EXPECT_EQ(g_event_routine, 0);
    EXPECT_EQ(g_script_scratch[3], 0);
    EXPECT_FALSE(g_event_scene_flags & SCENE_FLAG_PLAYER_LOCKED);
}

// Area 38's balloons need character 0 in the second (callout 2) or third (callout 3) slot.
TEST(Areas34To39, Area38sBalloonsNeedCharacter0InTheirSlot) {
    // Each callout gets one party order with character 0 in its slot and one with it elsewhere, so
    // both the balloon and its absence are covered.
    struct Case {
        uint8_t callout;
        uint8_t members[3];
        bool balloon;
    } cases[] = {
        {2, {4, 0, 9}, true}, {2, {0, 4, 9}, false}, {3, {4, 9, 0}, true}, {3, {4, 0, 9}, false},
    };
    for (const Case& c : cases) {
        // Packs the case into one number for a failure message: callout 2 with members 4, 0, 9
        // reads 2409.
        SCOPED_TRACE(int(c.callout) * 1000 + c.members[0] * 100 + c.members[1] * 10 + c.members[2]);
        area_case_reset(38);
        g_party_count = 3;
        for (int i = 0; i < 3; i++) {
            g_party_members[i] = c.members[i];
            // The id goes into the member list and the actor alike, so the two agree whichever one
            // the callout reads.
            g_party_actors[i].character.character_id = c.members[i];
            g_party_actors[i].head.flags = OBJ_ACTIVE;
            // Different screen positions (0, 10, 20) tell which member the balloon was placed
            // over.
            g_party_actors[i].head.screen_x = static_cast<int16_t>(10 * i);
        }
        g_area_code[38]->routines[c.callout]();
        // Callout 2 looks at actor 1 and callout 3 at actor 2.
        const uint8_t slot = c.callout - 1;
        EXPECT_EQ(g_effect_objects[0].flags != 0, c.balloon);
        // Without a balloon there is no effect whose fields could be checked.
        if (!c.balloon) continue;
        EXPECT_EQ(g_effect_objects[0].kind, 3);
        EXPECT_EQ(g_effect_objects[0].velocity_z, 28);  // character 0's height
        EXPECT_EQ(g_effect_objects[0].screen_x, 10 * slot);
        // The callout leaves the member it found as the current object, and that member's
        // parameter holds the effect's index, 0.
        EXPECT_EQ(g_current_object, &g_party_actors[slot].head);
        EXPECT_EQ(g_party_actors[slot].head.parameter, 0);
    }
}

// Area 39's shake: 64 frames along the diagonal by 2048, back where it began.
TEST(Areas34To39, Area39ShakesAlongTheDiagonal) {
    AreaKit kit(39);
    // The kit gets a copy of the area's code table, and install() comes after the copy so that the
    // script runs with it.
    kit.code = *g_area_code[39];
    kit.install();
    kit.script({0xDE, 0, 0x0A, 0xFF});
    kit.object.x = 0x300000;
    kit.object.z = 0x400000;
    int frames = 0;
    int32_t widest = 0;
    // The script counter stays at 0 for as long as the callout holds the script, so the loop
    // measures the shake. The limit of 100 ends the test if the callout fails to let go.
    while (kit.state.program_counter == 0 && frames < 100) {
        kit.interpreter_frame();
        const int32_t d = kit.object.x - 0x300000;
        // The two axes move by equal and opposite amounts: when x is 2048 over its start, z is
        // 2048 under its own.
        EXPECT_EQ(kit.object.z - 0x400000, -d);
        widest = std::max(widest, d < 0 ? -d : d);
        frames++;
    }
    // The count includes the frame in which the counter leaves 0, and comes to two more than the
    // 64 frames of movement.
    EXPECT_EQ(frames, 66);
    // 2048 is 1/32 of a cell in 16.16.
    EXPECT_EQ(widest, 2048);
    EXPECT_EQ(kit.object.x, 0x300000);
    EXPECT_EQ(kit.object.z, 0x400000);
}

}  // namespace
