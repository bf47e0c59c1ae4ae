// The helpers the area code repeats (areas/area_helpers.h).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "areas/area_helpers.h"
#include "areas/area_patterns.h"
#include "core/data/flags.h"
#include "core/data/game_state.h"
#include "core/data/mode_state.h"
#include "core/party/characters.h"
#include "core/ui/message_window.h"
#include "effects/effects.h"
#include "field/actors/actor_modes.h"
#include "field/actors/field_actor.h"
#include "field/field.h"
#include "field/map/map.h"
#include "field/party/party_actor.h"
#include "platform/packets.h"
#include "support/builders/sound_bank_builder.h"
#include "support/kits/effects_kit.h"
#include "support/kits/area_kit.h"
#include "support/kits/field_kit.h"
#include "support/kits/packet_trace.h"

namespace {

// Entry i holds 10 + i, so the height found on a balloon tells which entry was read.
const int8_t k_eight[] = {10, 11, 12, 13, 14, 15, 16, 17};
// Entry i holds 20 + i except the last, which is negative so that a lost sign shows up as a wrong
// height.
const int8_t k_eleven[] = {20, 21, 22, 23, 24, 25, 26, 27, 28, 29, -30};
// The sixteen entries add up to zero, so a whole pass over the table brings an object back to
// where it stood. The shake test below relies on this: its 64 steps are four times the table's
// length.
const AreaShakeTable k_shake = {-1, 0, 1, 0, -1, 0, 1, 0, -1, 0, 1, 0, -1, 0, 1, 0};

class AreaHelpers : public ::testing::Test {
protected:
    // Tests that loop over cases also call this by hand, so it has to leave a clean pool and party
    // however often it runs. It does not reset g_party_count; a test that depends on the count
    // sets it, directly or through party().
    void SetUp() override {
        std::memset(g_party_actors, 0, sizeof g_party_actors);
        std::memset(g_effect_objects, 0, sizeof g_effect_objects);
        std::memset(g_global_flags, 0, sizeof g_global_flags);
        std::memset(g_script_scratch, 0, sizeof g_script_scratch);
        g_event_routine = g_event_routine_state = 0;
        g_player_flags = 0;
        g_mode_request = REQUEST_NONE;
        std::memset(g_effect_objects, 0, sizeof g_effect_objects);
    }
    // Party slots 0.. with these member ids (255: an empty slot), all active.
    static void party(std::initializer_list<uint8_t> ids) {
        g_party_count = static_cast<uint8_t>(ids.size());
        int i = 0;
        for (uint8_t id : ids) {
            // An empty slot (id 255) is marked active as well and counts toward the party, so only
            // its id tells it from a real member.
            g_party_actors[i].head.flags = OBJ_ACTIVE;
            g_party_actors[i].character.character_id = id;
            // Each slot gets a different screen position, so a copied value shows which slot it
            // came from.
            g_party_actors[i].head.screen_x = static_cast<int16_t>(i * 10);
            i++;
        }
    }
};

TEST_F(AreaHelpers, BalloonsOverMembersSkipEmptySlotsAndIdsPastTheirTable) {
    // Lies outside the range of int8_t, so no table entry can be mistaken for it.
    constexpr int k_none = 999;
    struct Case {
        const char* name;
        std::vector<uint8_t> ids;
        uint8_t slot;
        // The slot whose member id picks the table entry. It can differ from the slot the balloon
        // hangs over: ids {4, 6, 2} with id_slot 2 read entry 2, which is 12, for a balloon over
        // slot 0.
        uint8_t id_slot;
        bool eleven;
        int height;  // k_none: no balloon
    };
    // An id past the table and an empty slot end differently: id 9 on the 8-entry table still gets
    // a balloon, at height 0, while id 255 gets none.
    const Case cases[] = {
        {"member 3 in slot 1", {0, 3}, 1, AREA_SAME_SLOT, false, 13},
        {"id 9 on an 8-entry table", {9}, 0, AREA_SAME_SLOT, false, 0},
        {"id 9 on an 11-entry table", {9}, 0, AREA_SAME_SLOT, true, 29},
        {"id 10, signed", {10}, 0, AREA_SAME_SLOT, true, -30},
        {"an empty slot", {0, 255}, 1, AREA_SAME_SLOT, true, k_none},
        {"a slot past the party", {0, 1}, 2, AREA_SAME_SLOT, true, k_none},
        {"the height of another slot's member", {4, 6, 2}, 0, 2, false, 12},
        {"another slot that is empty", {4, 6}, 0, 2, false, k_none},
    };
    for (const Case& c : cases) {
        // Empties the effect pool between cases, so a new balloon lands in effect slot 0, and
        // drops members left by a longer party.
        SetUp();
        for (size_t i = 0; i < c.ids.size(); i++) {
            g_party_count = static_cast<uint8_t>(c.ids.size());
            g_party_actors[i].head.flags = OBJ_ACTIVE;
            g_party_actors[i].character.character_id = c.ids[i];
            g_party_actors[i].head.screen_x = static_cast<int16_t>(i * 10);
        }
        // Cleared first so that the later check proves the call itself made the member the current
        // object.
        g_current_object = nullptr;
        // The choice is made between two calls, not between two tables: a conditional over arrays
        // of different sizes would decay to a pointer and lose the length that the id is checked
        // against.
        const uint8_t slot = c.eleven ? area_balloon_over_member(c.slot, 4, k_eleven, c.id_slot)
                                      : area_balloon_over_member(c.slot, 4, k_eight, c.id_slot);
        if (c.height == k_none) {
            EXPECT_EQ(slot, 255) << c.name;
            // A refusal must come before the spawn, so the pool is still untouched.
            EXPECT_EQ(g_effect_objects[0].flags, 0) << c.name;
            continue;
        }
        ASSERT_EQ(slot, 0) << c.name;
        const EffectObject& e = g_effect_objects[0];
        EXPECT_EQ(e.slot, 6) << c.name;
        EXPECT_EQ(e.kind, 4) << c.name;
        // The table's height travels to the balloon in velocity_z.
        EXPECT_EQ(e.velocity_z, c.height) << c.name;
        EXPECT_EQ(e.screen_x, c.slot * 10) << c.name;
        EXPECT_EQ(g_current_object, &g_party_actors[c.slot].head) << c.name;
        EXPECT_EQ(g_party_actors[c.slot].head.parameter, 0) << c.name;
    }
    // An emote: kind 25 at the actor's place; a full pool leaves the owner byte.
    SetUp();
    party({2});
    g_party_actors[0].head.x = 0x50000;
    g_party_actors[0].head.parameter = 77;
    EXPECT_EQ(area_emote_over_member(0, 9, k_eight), 0);
    EXPECT_EQ(g_effect_objects[0].slot, 25);
    EXPECT_EQ(g_effect_objects[0].x, 0x50000);
    EXPECT_EQ(g_effect_objects[0].velocity_z, 12);
    // With each pool slot active the spawn finds no room, and the helper has to return 255.
    for (EffectObject& e : g_effect_objects) e.flags = OBJ_ACTIVE;
    // Set again because the emote call ran in between; the balloon call that fails must leave this
    // value alone.
    g_party_actors[0].head.parameter = 77;
    EXPECT_EQ(area_balloon_over_member(0, 1, k_eight), 255);
    EXPECT_EQ(g_party_actors[0].head.parameter, 77);
}

TEST_F(AreaHelpers, AShakeEndsWhereItBegan) {
    AreaKit kit(39);
    kit.routines[0] = [] { area_shake_machine(k_shake, 64, 2048); };
    kit.install();
    kit.script({0xDE, 0, 0x0A, 0xFF});  // the callout, then a command that only moves on
    kit.object.x = 0x100000;
    kit.object.z = 0x200000;
    int frames = 0;
    bool moved = false;
    // The program counter stays at 0 while the callout is still running. The limit of 100 ends the
    // loop if the machine never finishes.
    while (kit.state.program_counter == 0 && frames < 100) {
        kit.interpreter_frame();
        // Without this, a shake that never moved the object would also pass the two position
        // checks below.
        moved |= kit.object.x != 0x100000;
        frames++;
    }
    EXPECT_EQ(frames, 66);  // the start, 64 steps, the end
    EXPECT_TRUE(moved);
    EXPECT_EQ(kit.object.x, 0x100000);
    EXPECT_EQ(kit.object.z, 0x200000);
    // The machine's own state is back at zero, so a later callout starts from the beginning.
    EXPECT_EQ(kit.object.sub_sub_state, 0);
    // The step alone: x and z move apart along the diagonal.
    ObjectHead o{};
    o.half_mark = 2;  // entry 2 is 1
    EXPECT_TRUE(area_shake_step(o, k_shake, 0x800));
    EXPECT_EQ(o.x, 0x800);
    EXPECT_EQ(o.z, -0x800);
    EXPECT_EQ(o.half_mark, 1);
    // At zero no steps are left and the call reports the end.
    o.half_mark = 0;
    EXPECT_FALSE(area_shake_step(o, k_shake, 0x800));
}

TEST_F(AreaHelpers, ColourFadesStepBySignedCompareToTheTarget) {
    struct Case {
        uint8_t from;
        int8_t target;
        int8_t step;
        int frames;
    };
    // The bytes are compared as signed values. 196 is -60, and 68 down to -128 in steps of 2 takes
    // 34 frames. 130 is -126, and 62 up to -64 in steps of 4 takes 15.5, so the 16th step would
    // overshoot and is held at the target.
    const Case cases[] = {
        {128, -64, 4, 16},   // 128 (-128) up to 192 (-64)
        {196, -128, -2, 34}, // down to 128
        {192, 0, 8, 8},      // up to the neutral 0
        {128, -48, 1, 80},
        {130, -64, 4, 16},   // a start off the grid stops at the target
    };
    for (const Case& c : cases) {
        ObjectHead o{};
        o.colour_r = o.colour_g = o.colour_b = c.from;
        int n = 0;
        while (!area_fade_colour_bytes(o, c.target, c.step) && n < 300) n++;
        EXPECT_EQ(n + 1, c.frames) << int(c.from) << " " << int(c.target);
        EXPECT_EQ(static_cast<int8_t>(o.colour_r), c.target);
        EXPECT_EQ(o.colour_g, o.colour_r);
        EXPECT_EQ(o.colour_b, o.colour_r);
        EXPECT_TRUE(area_fade_colour_bytes(o, c.target, c.step));  // stays
        EXPECT_EQ(static_cast<int8_t>(o.colour_r), c.target);
    }
}

TEST_F(AreaHelpers, ADropFromAboveLandsOnTheRaisedGround) {
    AreaKit kit(56);
    FieldMapBuilder map(8, 8);
    map.flat(3, 3, 2);  // 64 height units
    kit.use_map(map);
    party({0});
    PartyActor& p = g_party_actors[0];
    p.head.x = 3 << 16 | 0x8000;
    p.head.z = 3 << 16 | 0x8000;
    p.state.script.speed_index = 3;
    // The drop helpers take no arguments and find their actor through these two globals, so both
    // must point at the same member before the first call.
    g_current_object = &p.head;
    g_party_member_current = &p;
    area_drop_start();
    // The drop begins 2000 units above the raised ground, not above height zero.
    EXPECT_EQ(p.head.height, (64 + 2000) << 16);
    EXPECT_EQ(p.head.work_word, -8);
    // Starts at 1 because the call that lands returns true and is not counted in the loop.
    int frames = 1;
    while (!area_drop_fall() && frames < 100) {
        EXPECT_GT(p.head.height >> 16, 64);
        frames++;
    }
    EXPECT_LT(frames, 100);
    EXPECT_EQ(p.head.height, 64 << 16);
    EXPECT_EQ(p.head.vertical_velocity, 0);
    EXPECT_EQ(p.head.work_word, 0);
    // 8 + 16 + ... + 8n passes 2000 in frame 22.
    EXPECT_EQ(frames, 22);
}

TEST_F(AreaHelpers, ASwitchOfAnotherFacingIsNotConsumed) {
    // The first and third entries share a cell and differ only in facing, so the cell alone cannot
    // decide the match.
    const AreaSwitch switches[] = {{51, 29, 7, 5}, {25, 29, 7, 6}, {51, 29, 3, 9}};
    // Bit 3 is set on top of facing 7 to show that only the low three bits are compared.
    g_party_actors[0].head.facing = 7 | 8;
    EXPECT_EQ(area_find_switch(switches, 25, 29), &switches[1]);
    EXPECT_EQ(area_find_switch(switches, 51, 29), &switches[0]);
    g_party_actors[0].head.facing = 3;
    EXPECT_EQ(area_find_switch(switches, 51, 29), &switches[2]);
    g_party_actors[0].head.facing = 1;
    EXPECT_EQ(area_find_switch(switches, 51, 29), nullptr);
    EXPECT_EQ(area_find_switch(switches, 52, 29), nullptr);
    // The cool-down: the first press takes, the next is refused until flag 28 clears.
    SoundEffectProbe probe(513);
    EXPECT_EQ(area_press_switch(5, 513), 1);
    EXPECT_TRUE(probe.played());
    EXPECT_TRUE(sys_test_flag(g_global_flags, 5));
    probe.clear();
    // A refused press returns 0, makes no sound and leaves flag 5 as the first press set it.
    EXPECT_EQ(area_press_switch(5, 513), 0);
    EXPECT_FALSE(probe.played());
    EXPECT_TRUE(sys_test_flag(g_global_flags, 5));
    sys_clear_flag(g_global_flags, FLAG_SWITCH_COOLDOWN);
    // An accepted press toggles the flag, so the second one clears it again.
    EXPECT_EQ(area_press_switch(5, 513), 1);
    EXPECT_FALSE(sys_test_flag(g_global_flags, 5));
    // One cool-down for each accepted press; the refused one started none.
    EXPECT_EQ(fx_kit_switch_cooldowns(), (std::vector<uint8_t>{15, 15}));
}

TEST_F(AreaHelpers, PartyMembersAreTestedWhereTheirStepsEnd) {
    party({0, 1, 2});
    // Member 1 walks from (10.5, 20) toward +x: 4 frames left at half a cell in 8.
    PartyActor& walker = g_party_actors[1];
    walker.head.x = 10 << 16 | 0x8000;
    walker.head.z = 20 << 16;
    walker.head.velocity_x = 0x1000;
    // Eight frames of 0x1000 add 0x8000, half a cell, which takes x from 10.5 to 11.
    walker.head.step_frames = 8;
    int32_t x, z;
    area_party_end_point(walker, &x, &z);
    EXPECT_EQ(x, 11 << 16);
    EXPECT_EQ(z, 20 << 16);
    // Moves the other two members far from the boxes, so a result of 1 can only come from the
    // walker.
    g_party_actors[0].head.x = g_party_actors[2].head.x = 40 << 16;
    // Covers two cells each way from (11, 19), so the end point (11, 20) is inside.
    const AreaTileBox box{11, 19, 2, 2};
    EXPECT_EQ(area_find_party_end_point([&](const PartyActor&, int32_t px, int32_t pz) { return area_tile_in_box(px, pz, box); }), 1);
    const AreaTileBox before{10, 20, 1, 1};  // where it stands now, not where it ends
    EXPECT_EQ(area_find_party_end_point([&](const PartyActor&, int32_t px, int32_t pz) { return area_tile_in_box(px, pz, before); }), -1);
    const AreaTileZone zone{12, 20, 2, 1};   // |11 - 12| < 2, |20 - 20| < 1
    EXPECT_TRUE(area_tile_in_zone(x, z, zone));
    EXPECT_FALSE(area_tile_in_zone(x, z, AreaTileZone{13, 20, 2, 1}));
    // Within (size + 2) half cells of a cell's corner, on both axes.
    EXPECT_TRUE(area_point_near_cell(x + 0xFFFF, z, 0, 11, 20));
    EXPECT_FALSE(area_point_near_cell(x + 0x10000, z, 0, 11, 20));
    EXPECT_TRUE(area_point_near_cell(x + 0x10000, z, 1, 11, 20));
    EXPECT_FALSE(area_point_near_cell(x, z - 0x18000, 1, 11, 20));
    // An inactive actor counts only when the test does not ask for active ones.
    walker.head.flags = 0;
    EXPECT_EQ(area_find_party_end_point([&](const PartyActor&, int32_t px, int32_t pz) { return area_tile_in_box(px, pz, box); }, true), -1);
    // The walker is made active again below, so this time it is the party count of 1 that keeps
    // slot 1 out of the search.
    g_party_count = 1;
    walker.head.flags = OBJ_ACTIVE;
    EXPECT_EQ(area_find_party_end_point([&](const PartyActor&, int32_t px, int32_t pz) { return area_tile_in_box(px, pz, box); }), -1);
}

TEST_F(AreaHelpers, ServiceSceneAndRoutineChoices) {
    const AreaService services[] = {{8, 0}, {1, 0}, {4, 2}};
    FieldActor actor{};
    actor.head.carrier = 0x1234;
    g_talked_actor = &actor;
    g_message_id = 3;
    g_message_choice = 2;
    area_choice_service(services);
    EXPECT_EQ(g_message_id, MESSAGE_NONE);
    EXPECT_EQ(fld_service_kind(actor), 4);
    EXPECT_EQ(fld_service_shop_number(actor), 2);
    // The table ends at index 2; a choice beyond it must leave the actor with the service set
    // before.
    g_message_choice = 3;  // past the table
    area_choice_service(services);
    EXPECT_EQ(fld_service_kind(actor), 4);
    g_talked_actor = nullptr;
    area_choice_service(services);  // nobody talked to

    // Filled with a nonzero value so that the zeros checked below prove that starting a scene
    // clears the scratch.
    g_script_scratch[0] = g_script_scratch[3] = 9;
    area_start_scene(14, 8);
    EXPECT_EQ(g_scene_step, 14);
    EXPECT_EQ(g_scene_substep, 8);
    EXPECT_EQ(g_script_scratch[0] | g_script_scratch[3], 0);
    EXPECT_TRUE(g_player_flags & 0x100);

    // A routine's question is answered only while the routine runs.
    area_answer_routine(12);
    EXPECT_EQ(g_event_routine_state, 0);
    g_event_routine = 57;
    g_message_choice = 0;
    area_choice_routine_state2();
    EXPECT_EQ(g_event_routine_state, 2);
    g_message_choice = 1;
    area_answer_routine(12);
    EXPECT_EQ(g_event_routine_state, 12);
}

TEST_F(AreaHelpers, InlineArgumentsAreReadWithinTheScript) {
    // Static because the routines are lambdas without captures, which can reach a static local but
    // not an automatic one. It outlives the test, hence the clear when the test is run again.
    static std::vector<std::pair<bool, uint8_t>> read;
    read.clear();
    AreaKit kit(77);
    kit.routines[0] = [] {
        // A marker value: a failed read has to overwrite it with 0, not leave it standing.
        uint8_t a = 0xEE;
        const bool ok = area_script_argument(0, &a);
        read.emplace_back(ok, a);
    };
    kit.routines[1] = [] {
        uint8_t a = 0xEE;
        const bool ok = area_script_argument(1, &a);
        read.emplace_back(ok, a);
    };
    kit.install();
    kit.script({0xDE, 0, 0x0A, 0xFF});  // 0x0A: the argument's byte
    kit.interpreter_frame();
    // Argument 1 would be byte 3 of a three-byte script.
    kit.script({0xDE, 1, 0x0A});        // its second argument lies past the end
    kit.interpreter_frame();
    kit.script({0x03, 0, 0x21, 0xFF});  // the control form reads from its command too
    kit.interpreter_frame();
    // Stops the test here if a routine did not run, since the lines below index all three results.
    ASSERT_EQ(read.size(), 3u);
    EXPECT_EQ(read[0], std::make_pair(true, uint8_t{0x0A}));
    EXPECT_EQ(read[1], std::make_pair(false, uint8_t{0}));
    EXPECT_EQ(read[2], std::make_pair(true, uint8_t{0x21}));
    // Outside the interpreter (a behaviour) there is no script to read.
    uint8_t a = 1;
    EXPECT_FALSE(area_script_argument(0, &a));
    EXPECT_EQ(a, 0);
}

}  // namespace

namespace {

std::vector<std::string> panel_trace(int16_t x, int16_t y, int16_t w, int16_t h, uint8_t style) {
    // Both the ordering table and the frame's lists are emptied first, so the trace holds this
    // panel alone. The layers must be linked in after drawing, or the trace would walk a table
    // without them.
    plat_clear_ordering_table(g_cur_frame->ot.entry, OT_LAYERS);
    plat_reset_frame_lists();
    area_075_draw_panel(x, y, w, h, style);
    plat_link_layers_into_ot();
    return trace_ordering_table(&g_cur_frame->ot);
}

TEST(AreaPanel, FourBevelledQuadsOverTheWindowPatternThenTheBorder) {
    // The contest's player panel: W = 85, H = 18, halves of 40 and 41.
    const std::vector<std::string> t = panel_trace(24, 32, 84, 17, 0);
    // Across, the panel runs from 24 to 109: a bevel of 2 at each end leaves 81, split into 40 and
    // 41, giving edges at 26, 66 and 107. Each quad restarts its texture at u = 0.
    const std::vector<std::string> box = {
        "L1 draw_mode tpage=0x000F draw_on_display=0 dither=1 window=0,240,16,16",
        "L1 textured_quad semi rgb=172,172,172 clut=0x7841 tpage=0x000F (24,34,0.01 uv=0,2) (26,32,0.01 uv=2,0) "
        "(24,47,0.01 uv=0,15) (26,50,0.01 uv=2,18)",
        "L1 textured_quad semi rgb=172,172,172 clut=0x7841 tpage=0x000F (26,32,0.01 uv=0,0) (66,32,0.01 uv=40,0) "
        "(26,50,0.01 uv=0,18) (66,50,0.01 uv=40,18)",
        "L1 textured_quad semi rgb=172,172,172 clut=0x7841 tpage=0x000F (66,32,0.01 uv=0,0) (107,32,0.01 uv=41,0) "
        "(66,50,0.01 uv=0,18) (107,50,0.01 uv=41,18)",
        "L1 textured_quad semi rgb=172,172,172 clut=0x7841 tpage=0x000F (107,32,0.01 uv=0,0) (109,34,0.01 uv=2,2) "
        "(107,49,0.01 uv=0,17) (109,47,0.01 uv=2,15)",
        "L1 draw_mode tpage=0x000F draw_on_display=0 dither=0 window=0,0,256,256",
    };
    // Fatal on a mismatch because the checks below index past the box into the border's entries.
    ASSERT_EQ(t.size(), box.size() + 8);  // the border's four lines, each after its draw mode
    for (size_t i = 0; i < box.size(); i++) EXPECT_EQ(t[i], box[i]) << i;
    // The first border entry is a draw mode, so its line is one further on.
    EXPECT_NE(t[box.size() + 1].find("flat_line semi rgb=0,0,0 (26,34,0.01) (26,46,0.01)"), std::string::npos);
    EXPECT_NE(t[box.size()].find("tpage=0x003E"), std::string::npos);  // raised: the left edge lit
    // Another style: white on page 47 and the style's band of the colour table; a sunken border.
    const std::vector<std::string> b = panel_trace(144, 32, 84, 17, 1);
    EXPECT_NE(b[1].find("rgb=255,255,255 clut=0x7843 tpage=0x002F (144,34,"), std::string::npos) << b[1];
    EXPECT_NE(b[box.size()].find("tpage=0x005E"), std::string::npos) << b[box.size()];
}

}  // namespace
