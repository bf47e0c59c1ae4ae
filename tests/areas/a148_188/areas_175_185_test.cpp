// The community areas 175 to 185: the shared hooks, the return square, the callouts and the 29
// choices as a table of cases; choice 27 alike in all eleven; area 175's scene callouts and
// handler 64; area 185's ring of points as the draw pass links it.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "areas/a148_188/area_175_185.h"
#include "areas/area_code.h"
#include "areas/areas.h"
#include "core/data/flags.h"
#include "core/data/game_state.h"
#include "core/data/area_state.h"
#include "core/data/mode_state.h"
#include "core/ui/message_window.h"
#include "effects/effects.h"
#include "events/global_events.h"
#include "extras/community/commu_screens.h"
#include "extras/community/community.h"
#include "field/actors/actor_modes.h"
#include "field/actors/field_actor.h"
#include "field/actors/view.h"
#include "field/field.h"
#include "field/map/map_window.h"
#include "field/party/party_actor.h"
#include "field/story_names.h"
#include "platform/frame_loop.h"
#include "support/kits/area_cases.h"
#include "routine_cases.h"
#include "support/kits/area_kit.h"
#include "support/kits/effects_kit.h"

namespace {

using C = AreaCase;

// Aims the talk at actor k and presets its talk handler to 7, a value other than 255, so talk_off
// can tell a handler the choice switched off from one it left alone.
void talking_to(int k) {
    g_talked_actor = &g_field_actors[k];
    g_field_actors[k].script.talk_handler = 7;
}
// The choices mark a switched-off talk with handler 255; any other value, the preset 7 included,
// counts as still on.
bool talk_off(int k) { return g_field_actors[k].script.talk_handler == 255; }
// Fills g_commu_work from its first byte. The list's length is not checked against the array, so a
// caller must pass no more bytes than it holds; the choice table passes six.
void work(std::initializer_list<uint8_t> bytes) {
    int i = 0;
    for (uint8_t b : bytes) g_commu_work[i++] = b;
}
// Copies the six bytes into a vector so that one comparison covers them all and a failure prints
// both rows.
std::vector<uint8_t> work_bytes() { return {g_commu_work, g_commu_work + 6}; }

// Each row names an area, what to run and an index and answer, then a setup, the exact log lines
// expected and an optional check. The setup runs before the code under test, so values such as
// gate = 1 are there to prove a change, and an empty list demands that nothing was logged.
TEST(CommunityAreas, TheHooksTheReturnSquareAndTheCallouts) {
    area_case_check({
        {"entry in zone 1", 176, C::ENTRY, 0, 0, [] { g_area_entry_zone = 1; g_commu_state.gate = 1; }, {"sound 524"}, 524,
         nullptr, [] { EXPECT_EQ(g_commu_state.gate, 0); }},
        {"entry in zone 0", 176, C::ENTRY, 0, 0, [] { g_area_entry_zone = 0; g_commu_state.gate = 1; }, {}, 524, nullptr,
         [] { EXPECT_EQ(g_commu_state.gate, 0); }},
        {"the catch-up from module 8", 177, C::ENTRY, 0, 0,
         [] {
             // Zone 0 keeps the entry sound out of the log. With module 8 the count must fall from
             // 5 to 0; the next row differs only in module 7 and keeps its 5, so the two rows pin
             // the boundary.
             g_area_entry_zone = 0;
             g_event_module = 8;
             g_prev_area = 30;
             g_commu_event_count = 5;
         },
         {}, 0, nullptr, [] { EXPECT_EQ(g_commu_event_count, 0); }},
        {"none before", 177, C::ENTRY, 0, 0,
         [] {
             // Everything but the module is the same as in the row above, so a surviving 5 can
             // only come from module 7 being below the limit.
             g_area_entry_zone = 0;
             g_event_module = 7;
             g_prev_area = 30;
             g_commu_event_count = 5;
         },
         {}, 0, nullptr, [] { EXPECT_EQ(g_commu_event_count, 5); }},
        {"the record before module 8", 180, C::CALL, 0, 0, [] { g_party_actors[0].head.facing = 1; g_event_routine_state = 4; },
         {"routine 6 state 4 param 0"}, 0, [] { EXPECT_EQ(area_commu_action_hook(63, 14), 1); }},
        {"the record from module 8", 180, C::CALL, 0, 0, [] { g_party_actors[0].head.facing = 1; g_event_module = 8; },
         {"routine 26 state 0 param 0"}, 0, [] { EXPECT_EQ(area_commu_action_hook(63, 14), 1); }},
        {"facing away", 180, C::CALL, 0, 0, [] { g_party_actors[0].head.facing = 5; }, {}, 0,
         [] { EXPECT_EQ(area_commu_action_hook(63, 14), 0); }},
        {"the square from outside", 181, C::CALL, 0, 0,
         [] {
             // The point holds x, z, the area and the stored mark. 0x120000 is 1179648 and
             // 0x340000 is 3407872, which is how the log prints the trip to area 3 at entry 4. The
             // gate starts armed at 1, and the trip must clear it, or the party would be sent off
             // again on the next step.
             g_return_point = {0x120000, 0x340000, 3, 1, 0};
             g_commu_state.gate = 1;
         },
         {"area 3 1179648 3407872 4", "sound 524"}, 524,
         [] { EXPECT_EQ(area_175_step_trigger(68 << 16 | 0x8000, 20 << 16), 0); },
         [] { EXPECT_EQ(g_commu_state.gate, 0); }},
        {"arriving on the square", 181, C::CALL, 0, 0, [] { g_commu_state.gate = 0; }, {}, 524,
         [] { EXPECT_EQ(area_175_step_trigger(66 << 16, 23 << 16), 0); }, [] { EXPECT_EQ(g_commu_state.gate, 0); }},
        {"a step outside arms it", 181, C::CALL, 0, 0, [] { g_commu_state.gate = 0; }, {}, 0,
         [] { EXPECT_EQ(area_175_step_trigger(64 << 16, 21 << 16), 0); }, [] { EXPECT_EQ(g_commu_state.gate, 1); }},
        {"the sound", 182, C::CALLOUT, 0, 0, nullptr, {"sound 513"}, 513},
        {"x follows the view", 182, C::CALLOUT, 1, 0, [] { g_view_target_x = 0x2E0000; }, {}, 0, nullptr,
         [] { EXPECT_EQ(g_field_actors[0].head.x, 0x2E0000); }},
        {"past 0x2E0000 it stays", 182, C::CALLOUT, 1, 0, [] { g_view_target_x = 0x2E0001; }, {}, 0, nullptr,
         [] { EXPECT_EQ(g_field_actors[0].head.x, 0); }},
    });
}

// The choice table, by entry and answer: the message, the scene and the community's work bytes.
TEST(CommunityAreas, TheChoices) {
    // One row is one answer to one choice. A choice appears several times where the answer, or the
    // money held, changes its result.
    struct Case {
        uint8_t n;
        int answer;
        // Money held before the choice. Choices 10 and 14 turn on 500: for choice 10 with answer
        // 1, 499 gives message 124 and 500 gives message 125.
        uint32_t money;
        // The log in the order it must appear. In choice 1 the scratch value comes before the
        // scene, so a swap of the two would fail.
        std::vector<std::string> lines;
        std::vector<uint8_t> work;  // the six work bytes after, from 1, 2, 3, 4, 5, 6
        // Whether the talked actor's handler must have gone from 7 to 255.
        bool talk_off;
    } cases[] = {
        {0, 0, 0, {"close", "scene 0.3"}, {1, 2, 3, 4, 5, 6}, false},
        {0, 1, 0, {"close", "scene 0.2"}, {1, 2, 3, 4, 5, 6}, false},
        {1, 0, 0, {"close", "scratch 0=40", "scene 0.21"}, {1, 2, 3, 4, 5, 6}, false},
        {1, 2, 0, {"close", "scratch 0=50", "scene 0.25"}, {1, 2, 3, 4, 5, 6}, false},
        {2, 1, 0, {"message 90"}, {1, 2, 3, 4, 5, 6}, true},
        {2, 0, 0, {"close"}, {1, 2, 3, 4, 5, 6}, false},
        {3, 1, 0, {"message 95", "routine 0 state 1 param 0"}, {1, 2, 3, 4, 5, 6}, false},
        {4, 2, 0, {"message 99"}, {1, 2, 3, 4, 5, 6}, false},
        {5, 0, 0, {"close"}, {1, 2, 3, 4, 0, 6}, false},
        {5, 1, 0, {"message 95"}, {1, 2, 4, 4, 5, 6}, false},
        {6, 0, 0, {"message 122"}, {1, 2, 3, 4, 5, 6}, false},
        {6, 1, 0, {"message 110"}, {1, 2, 3, 4, 5, 6}, true},
        {8, 1, 0, {"message 112"}, {1, 2, 3, 4, 5, 6}, false},
        {7, 0, 0, {"close"}, {1, 2, 3, 4, 5, 6}, false},
        {9, 1, 0, {"message 119"}, {1, 2, 3, 4, 10, 6}, false},
        {10, 0, 0, {"message 111"}, {1, 2, 3, 4, 5, 6}, false},
        {10, 1, 499, {"message 124"}, {1, 2, 3, 4, 5, 6}, true},
        {10, 1, 500, {"message 125", "routine 0 state 0 param 1"}, {1, 2, 3, 4, 5, 6}, false},
        {12, 1, 0, {"message 126"}, {1, 2, 3, 4, 5, 6}, false},
        {14, 1, 1000, {"message 123"}, {1, 2, 3, 4, 5, 1}, false},
        {14, 0, 499, {"message 124"}, {1, 2, 3, 4, 5, 1}, false},
        {14, 0, 500, {"message 127"}, {1, 2, 3, 4, 5, 0}, false},
        {15, 0, 0, {"message 137"}, {1, 2, 3, 4, 5, 6}, false},
        {15, 1, 0, {"message 136"}, {1, 2, 2, 4, 5, 6}, false},
        {17, 1, 0, {"message 138"}, {1, 2, 3, 4, 5, 6}, false},
        {19, 1, 0, {"message 160"}, {1, 2, 3, 4, 5, 6}, false},
        {20, 0, 0, {"message 120"}, {1, 2, 3, 0, 11, 6}, false},
        {20, 1, 0, {"message 114"}, {1, 2, 3, 0, 12, 6}, false},
        {21, 1, 0, {"message 247"}, {1, 2, 3, 4, 5, 6}, true},
        {22, 0, 0, {"message 239"}, {1, 2, 1, 4, 5, 6}, false},
        {22, 1, 0, {"message 239"}, {1, 2, 2, 4, 5, 6}, false},
        {23, 2, 0, {"close"}, {2, 2, 3, 4, 5, 6}, false},
        {24, 1, 0, {"close"}, {1, 1, 3, 4, 5, 6}, false},
        {25, 0, 0, {"close"}, {1, 2, 0, 4, 5, 6}, false},
        {25, 1, 0, {"message 247"}, {1, 2, 4, 4, 5, 6}, false},
        {26, 0, 0, {"message 249"}, {1, 2, 3, 4, 5, 6}, false},
        {28, 1, 0, {"close"}, {1, 2, 3, 4, 5, 6}, false},
        {28, 0, 0, {"close"}, {0, 2, 3, 4, 5, 6}, false},
        {28, 2, 0, {"message 673"}, {1, 2, 3, 4, 5, 6}, true},
    };
    // Every row is set up anew with its own money, actor and work bytes, so the rows can be
    // reordered or extended freely.
    for (const Case& c : cases) {
        SCOPED_TRACE("choice " + std::to_string(c.n) + " answer " + std::to_string(c.answer));
        // The table runs against area 178 alone; the next test covers the other areas for choices
        // 13, 18 and 27. The setup captures the row by reference, which holds because the row
        // outlives this call.
        std::vector<std::string> lines = area_case_run({"", 178, C::CHOICE, c.n, c.answer,
                                                        [&c] {
                                                            g_money = c.money;
                                                            // Must name the same actor as the talk_off check at
                                                            // the end of the loop.
                                                            talking_to(3);
                                                            // Six different start values show which byte a
                                                            // choice wrote. Choice 20 with answer 0 must leave
                                                            // 1, 2, 3, 0, 11, 6: the fourth and fifth bytes
                                                            // changed and the others kept.
                                                            work({1, 2, 3, 4, 5, 6});
                                                        }});
        std::vector<std::string> want = c.lines;
        if (c.money) {
            // The money is looked at, never spent: no "money" line.
            for (const std::string& l : lines) EXPECT_EQ(l.rfind("money", 0), std::string::npos);
        }
        // Compares the whole log, so an extra action fails as surely as one left out.
        EXPECT_EQ(lines, want);
        EXPECT_EQ(g_money, c.money);
        EXPECT_EQ(work_bytes(), c.work);
        EXPECT_EQ(talk_off(3), c.talk_off);
    }
}

// Choice 27 gives the same answers in all eleven areas, and 13 and 18 do nothing.
TEST(CommunityAreas, Choice27AnswersAlikeInAllElevenAreas) {
    // Indexed by the answer: answer 0 gives message 250, answer 3 gives 253 and answer 4 goes back
    // to 249.
    const uint16_t want[] = {250, 251, 252, 253, 249};
    for (uint16_t area = 175; area <= 185; area++) {
        const AreaCodeTables* t = g_area_code[area];
        // Asserted rather than expected, because the lines below read through the pointer.
        ASSERT_NE(t, nullptr) << area;
        // Choice numbers run from 0 to 28. The count must hold before entry 27 is called directly,
        // since the array itself has no bound check.
        ASSERT_EQ(t->choice_handler_count, 29) << area;
        for (int a = 0; a < 5; a++) {
            // Reset for each answer, so a message number left by the previous one cannot satisfy
            // the check.
            area_case_reset(area);
            // The handler takes no argument and reads the answer from this global, which must
            // therefore be set before the call.
            g_message_choice = static_cast<int8_t>(a);
            t->choice_handlers[27]();
            EXPECT_EQ(g_message_id, want[a]) << area << " " << a;
        }
        // An empty log is the proof here: the choice must not even close the message.
        EXPECT_EQ(area_case_run({"", area, C::CHOICE, 13, 0}), std::vector<std::string>{}) << area;
        EXPECT_EQ(area_case_run({"", area, C::CHOICE, 18, 1}), std::vector<std::string>{}) << area;
    }
}

// The callouts act on actor 0. A logged "pc -2" means the script counter was put back over the two
// bytes of the callout, so the same callout runs again next frame; a row without it lets the
// script go on.
TEST(CommunityAreas, Area175sSceneCalloutsAndHandler64) {
    area_case_check({
        {"shaking while a message runs", 175, C::CALLOUT, 2, 0,
         [] {
             // The running message is what keeps the shake going; the next row leaves it out and
             // the object settles.
             g_mode_request = REQUEST_MESSAGE;
             g_frame_counter = 2;  // t = 1
             g_field_actors[0].head.x = 0x100000;
             g_field_actors[0].head.z = 0x100000;
         },
         {"pc -2"}, 0, nullptr,
         [] {
             // The offset is 0x800, a thirty-second of a cell, added to x and taken from z:
             // 0x100000 becomes 0x100800 and 0xFF800.
             EXPECT_EQ(g_field_actors[0].head.x, 0x100800);
             EXPECT_EQ(g_field_actors[0].head.z, 0xFF800);
         }},
        {"back in place after it", 175, C::CALLOUT, 2, 0, [] { g_field_actors[0].head.sub_sub_state = 1; }, {}, 0, nullptr,
         [] {
             // The object is put at a fixed place, cell 44 by 92, whatever the shake had left. The
             // sub-state starts at 1 in the setup so that its return to 0 can be seen.
             EXPECT_EQ(g_field_actors[0].head.x, 0x2C0000);
             EXPECT_EQ(g_field_actors[0].head.z, 0x5C0000);
             EXPECT_EQ(g_field_actors[0].head.sub_sub_state, 0);
         }},
        {"kind 31", 175, C::CALLOUT, 3, 0, [] { g_effect_objects[0].flags = OBJ_ACTIVE; }, {"effect kind 31"}, 0, nullptr,
         [] {
             // Slot 0 was marked active beforehand, so the effect must land in slot 1, and the
             // actor's parameter comes out as 1 as well.
             EXPECT_EQ(g_field_actors[0].head.parameter, 1);
             EXPECT_EQ(g_effect_objects[1].x, 0x2E0000);
             EXPECT_EQ(g_effect_objects[1].height, 0x1A00000);
         }},
        {"kind 31 waits for a slot", 175, C::CALLOUT, 3, 0, fill_pool, {"pc -2"}},
        {"the flash at the object", 175, C::CALLOUT, 5, 0,
         [] {
             // Two different values, one of them negative, show that the axes are not swapped and
             // that the sign survives the copy.
             g_field_actors[0].head.screen_x = 120;
             g_field_actors[0].head.screen_y = -40;
         },
         {"effect kind 57"}, 0, nullptr,
         [] {
             EXPECT_EQ(g_effect_objects[0].screen_x, 120);
             EXPECT_EQ(g_effect_objects[0].screen_y, -40);
         }},
        {"walking by script", 175, C::CALLOUT, 7, 0, nullptr, {}, 0, nullptr,
         [] {
             // Each flag is tested by its own mask, so other bits in the same fields are free to
             // be set.
             EXPECT_TRUE(g_field_actors[0].script.flags & 0x40);
             EXPECT_TRUE(g_field_actors[0].head.behaviour_flags & 0x08);
             EXPECT_TRUE(g_field_actors[0].head.flags & OBJ_MOVING);
         }},
        {"handler 64", 175, C::CALL, 0, 0, [] { g_script_scratch[0] = 3; }, {"scratch 0=0", "flag g.149 set"}, 0,
         [] { EXPECT_EQ(g_object_handlers[64](&g_field_actors[4], g_global_flags), 0); },
         [] {
             // The handler is given actor 4, and the change must show on that one: script 13 from
             // its first byte. Scratch 0 starts at 3 so that its reset reaches the log.
             const FieldActor& a = g_field_actors[4];
             EXPECT_EQ(a.head.mode, 4);
             EXPECT_EQ(a.script.speed_index, 2);
             EXPECT_EQ(a.script.script_index, 13);
             EXPECT_EQ(a.script.program_counter, 0);
         }},
    });
}

// The shake through the real interpreter: a start frame, then it counts 32 down, moving on each by
// the table at the count left, and the script goes on with the actor where it began.
TEST(CommunityAreas, Area175sShakeEndsWhereItBegan) {
    AreaKit kit(175);
    // The kit gets the area's own tables before it is installed, so the callout numbers in the
    // script resolve to area 175's code.
    kit.code = *g_area_code[175];
    kit.install();
    kit.object.x = 0x200000;
    kit.object.z = 0x300000;
    // 0xDE takes the callout number from the byte after it, and 0xFF ends the script.
    kit.script({0xDE, 4, 0xFF});
    int frames = 0, moved = 0;
    // The counter stays at 0 as long as the callout repeats itself. The limit of 100 turns a shake
    // that never ends into a failed count instead of a hang.
    while (kit.state.program_counter == 0 && frames < 100) {
        const int32_t x = kit.object.x;
        kit.interpreter_frame();
        frames++;
        if (kit.object.x != x) moved++;
        // Whatever x gains z must lose, on every frame and not just at the end.
        EXPECT_EQ(kit.object.x - 0x200000, 0x300000 - kit.object.z);  // along the diagonal
    }
    // One start frame and 32 counted ones.
    EXPECT_EQ(frames, 33);
    // So 17 of the 33 frames leave x where it was.
    EXPECT_EQ(moved, 16);  // the table's zeros move nothing
    // The moves must cancel out exactly, as any remainder would shift the actor a little further
    // with each shake.
    EXPECT_EQ(kit.object.x, 0x200000);
    EXPECT_EQ(kit.object.z, 0x300000);
    EXPECT_EQ(kit.object.sub_sub_state, 0);
}

// Callout 6 reads its message from the byte after it: the script goes on past that byte.
TEST(CommunityAreas, Area175sMessageCalloutTakesItsInlineArgument) {
    // 0 and 3 are the two ends of the accepted range, and 9 lies beyond it.
    for (uint8_t k : {0, 3, 9}) {
        SCOPED_TRACE(k);
        AreaKit kit(175);
        kit.code = *g_area_code[175];
        kit.install();
        g_mode_request = REQUEST_NONE;
        // Bit 0x10 is set going in; an opened message must clear it and set 0x20, which the masked
        // check below reads in one go.
        kit.state.flags = 0x10;
        kit.script({0xDE, 6, k, 0xFF});
        kit.interpreter_frame();
        if (k < 4) {
            EXPECT_EQ(g_mode_request, REQUEST_MESSAGE);
            EXPECT_EQ(kit.state.flags & 0x30, 0x20);
        } else {
            EXPECT_EQ(g_mode_request, REQUEST_NONE);  // an argument past the list opens nothing
        }
        // The second frame must find the 0xFF at offset 3. Were the argument not skipped, its
        // value would be run as an opcode. This holds for 9 too, so the byte is consumed even when
        // no message opens.
        kit.interpreter_frame();
        EXPECT_TRUE(kit.script_ended());
    }
}

// The ring: a draw mode, 256 one-pixel tiles and a draw mode, all in the row after the piece's;
// each ring dimmer than the one inside it.
TEST(CommunityAreas, Area185sRingOfPoints) {
    fx_kit_reset();
    g_frame_counter = 0;
    // The pointer is kept because the expected row is worked out from the object's own position
    // after the frames have run.
    EffectObject* o = fx_kit_place(24, 103);
    o->x = 16 << 16;
    o->z = 16 << 16;
    fx_kit_frame();  // the set piece's start
    // The first frame only starts the piece. The counter goes back to 0 so that the colours
    // checked below belong to a known frame.
    g_frame_counter = 0;
    fx_kit_frame();
    const std::vector<std::string>& rows = g_fx_kit.last_rows;
    // 256 tiles and two draw modes. Asserted because front, back and the fixed indices below need
    // the rows to exist.
    ASSERT_EQ(rows.size(), 258u);
    const std::string row = "R" + std::to_string(fld_map_row_at(o->x, o->z, 1));
    // The part before the first space is the row label; one entry linked elsewhere would be drawn
    // at another depth.
    for (const std::string& r : rows) EXPECT_EQ(r.substr(0, r.find(' ')), row);
    EXPECT_NE(rows.front().find("draw_mode"), std::string::npos);
    EXPECT_NE(rows.back().find("draw_mode"), std::string::npos);
    int tiles = 0;
    for (const std::string& r : rows) tiles += r.find("tile1 semi") != std::string::npos;
    EXPECT_EQ(tiles, 256);
    // Frame 1: ring 0's blue (383 - 1) >> 1 = 191, red and green 47; ring 31's (383 - 248 - 1) >> 1 = 67.
    EXPECT_NE(rows[1].find("rgb=47,47,191"), std::string::npos) << rows[1];
    // Index 256 is the last tile, since index 0 is the opening draw mode. With 32 rings of 8
    // points it belongs to ring 31; red and green are a quarter of blue, 67 >> 2 = 16.
    EXPECT_NE(rows[256].find("rgb=16,16,67"), std::string::npos) << rows[256];
}

}  // namespace
