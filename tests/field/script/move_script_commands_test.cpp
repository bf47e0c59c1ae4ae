#include "field/script/move_script.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/data/data_files.h"
#include "core/data/game_state.h"
#include "core/party/item_use.h"
#include "core/media/palettes.h"
#include "effects/effects.h"
#include "core/data/area_state.h"
#include "core/data/mode_state.h"
#include "field/map/cell_objects.h"
#include "field/objects/animation.h"
#include "field/objects/draw_pass.h"
#include "field/actors/actor_modes.h"
#include "field/field.h"
#include "field/map/map.h"
#include "field/map/map_window.h"
#include "field/party/party_actor.h"
#include "field/actors/view.h"
#include "platform/frame_loop.h"
#include "platform/geometry.h"
#include "support/kits/effects_kit.h"
#include "support/kits/field_kit.h"
#include "support/kits/move_script_kit.h"
#include "support/builders/sound_bank_builder.h"

namespace {

using Asm = MoveScriptAssembler;

class MoveScriptCommandsTest : public ::testing::Test {
protected:
    MoveScriptKit kit;
    FieldActor& actor = g_field_actors[0];
    void SetUp() override {
        kit.reset();
        sys_reset_palette_effects();
    }
    // Runs until the program counter leaves `pc` (at most `limit` calls); the number of calls.
    int calls_until_past(uint16_t pc, int limit = 100) {
        for (int n = 1; n <= limit; n++) {
            kit.step();
            if (kit.pc() != pc) return n;
        }
        return -1;
    }
};

TEST_F(MoveScriptCommandsTest, AnimationByFacing) {
    struct Case {
        uint8_t command, facing, animation, new_facing;
    };
    const Case cases[] = {
        {0x60, 5, 5, 5},  {0x61, 3, 23, 3}, {0x62, 3, 31, 3}, {0x63, 1, 37, 1},
        {0x64, 7, 51, 7}, {0x65, 5, 54, 5}, {0x65, 2, 53, 3}, {0x66, 6, 19, 7},
    };
    for (const Case& c : cases) {
        kit.reset();
        actor.head.facing = c.facing;
        kit.load(Asm().op(c.command));
        EXPECT_EQ(kit.step(), c.new_facing) << std::hex << int(c.command);
        EXPECT_EQ(actor.head.animation, c.animation) << std::hex << int(c.command);
        EXPECT_TRUE(actor.head.behaviour_flags & ACTOR_FACING_FIXED);
        EXPECT_TRUE(actor.script.flags & SCRIPT_ANIM_BY_SCRIPT);
    }
}

TEST_F(MoveScriptCommandsTest, FadeInTakesSixteenCallsAfterTheFirst) {
    actor.head.flags |= OBJ_HIDDEN;
    kit.load(Asm().op(0x87).pause(1));
    kit.step();
    EXPECT_EQ(actor.head.colour_r, 128);
    EXPECT_EQ(actor.head.blend_mode, 1);
    EXPECT_EQ(actor.head.flags & (OBJ_HIDDEN | OBJ_SEMI_TRANSPARENT), OBJ_SEMI_TRANSPARENT);
    EXPECT_EQ(calls_until_past(0), 16);
    EXPECT_EQ(actor.head.colour_r | actor.head.colour_g | actor.head.colour_b | actor.head.blend_mode, 0);
    EXPECT_EQ(actor.head.flags & OBJ_SEMI_TRANSPARENT, 0);
    // The fade-out goes the other way and hides the object.
    kit.load(Asm().op(0x88).pause(1));
    EXPECT_EQ(calls_until_past(0), 17);
    EXPECT_EQ(actor.head.colour_r, 128);
    EXPECT_TRUE(actor.head.flags & OBJ_HIDDEN);
}

TEST_F(MoveScriptCommandsTest, TurnCommandsStepOneFacingPerCallWithTheirPauses) {
    struct Case {
        uint8_t from, to, d;
        std::vector<uint8_t> facings;
    };
    const Case cases[] = {
        {5, 2, 0x03, {4, 3, 2}},
        {5, 2, 0x83, {6, 7, 0, 1, 2}},
    };
    for (const Case& c : cases) {
        kit.reset();
        actor.head.facing = c.from;
        kit.load(Asm().op(0xC8, {c.to, c.d}).pause(9));
        std::vector<uint8_t> seen;
        for (size_t i = 0; i < c.facings.size(); i++) {
            seen.push_back(kit.step());
            EXPECT_EQ(actor.script.pause, 3);
            EXPECT_EQ(kit.pc(), 0);
        }
        EXPECT_EQ(seen, c.facings);
        kit.step();  // facing it: the command ends
        kit.step();
        EXPECT_EQ(actor.script.pause, 9);
    }
    // 0xCE turns the short way to face the leader (the opposite of its facing).
    kit.reset();
    g_party_actors[0].head.facing = 8 | 1;
    actor.head.facing = 2;
    kit.load(Asm().op(0xCE).pause(7));
    EXPECT_EQ(kit.step(), 3);
    EXPECT_EQ(actor.script.pause, 2);
    EXPECT_EQ(kit.step(), 4);
    EXPECT_EQ(kit.step(), 5);
    EXPECT_EQ(kit.pc(), 0);
    kit.step();
    kit.step();
    EXPECT_EQ(actor.script.pause, 7);
}

TEST_F(MoveScriptCommandsTest, TalkCommandsMarkTalkedToUnlessTheTalkEndsAtOnce) {
    struct Case {
        Asm script;
        bool ends_at_once;
        uint8_t facing;      // answered
        bool talked_to;
        uint16_t talk_id;
        bool talk_started;
    };
    g_party_actors[0].head.facing = 1;
    const Case cases[] = {
        {Asm().op(0xE0, {0x21}), false, 5, true, 0x21, true},
        {Asm().op(0xE0, {0x21}), true, 5, false, 0x21, true},
        {Asm().op(0xE1, {6, 0x22}), false, 255, true, 0x22, true},
        {Asm().op(0xE2, {0x12, 0x34}), false, 3, false, 0x1234, false},
        {Asm().op(0xE3, {0x23}), false, 3, true, 0x23, true},
        {Asm().op(0xE3, {0x23}), true, 3, false, 0x23, true},
    };
    for (const Case& c : cases) {
        kit.reset();
        g_party_actors[0].head.facing = 1;
        actor.head.facing = 3;
        actor.script.flags = SCRIPT_READY_TO_TALK;
        if (c.ends_at_once) actor.head.behaviour_flags = ACTOR_TALK_ENDS_AT_ONCE;
        kit.load(c.script);
        g_talked_actor = nullptr;
        EXPECT_EQ(kit.step(), c.facing);
        EXPECT_EQ((actor.script.flags & SCRIPT_TALKED_TO) != 0, c.talked_to);
        EXPECT_EQ(actor.script.talk_id, c.talk_id);
        // The field-actor pass's talk start marks the actor as the one talked to.
        EXPECT_EQ(g_talked_actor == &actor, c.talk_started) << std::hex << c.talk_id;
        if (c.talk_started) {
            EXPECT_EQ(actor.script.saved_facing, 3);
            EXPECT_EQ(actor.script.flags & SCRIPT_READY_TO_TALK, 0);
        }
    }
}

TEST_F(MoveScriptCommandsTest, JumpFlatOverSeveralStepsAndLanding) {
    // Flat: up and down on the spot, ending on the ground (flags bit 1).
    actor.head.height = 0;
    kit.load(Asm().op(0xE9, {0, 0, 0, 2, 0xFF, 0x80, 255, 2}).pause(1));
    int frames = calls_until_past(0);
    EXPECT_GT(frames, 4);
    EXPECT_EQ(actor.head.height, 0);
    EXPECT_EQ(actor.head.x, 8 << 16 | 0x8000);
    EXPECT_EQ(actor.head.sub_sub_state, 0);
    // Four half cells along +x at speed 3 (4 frames each), high enough not to land early; the
    // landing state brings it down.
    kit.reset();
    actor.head.height = 0;
    std::vector<uint8_t> facings;
    kit.load(Asm().op(0xE9, {4, 0, 0, 4, 0xFF, 0x80, 30, 0}).pause(1));
    frames = calls_until_past(0, 400);
    EXPECT_GT(frames, 16);
    EXPECT_EQ(actor.head.x, 10 << 16 | 0x8000);
    EXPECT_EQ(actor.head.height, 0);
    EXPECT_EQ(actor.head.animation, 30);  // chosen at the top of the arc
    // A jump with speed index 0, 6 or 7 ends at once.
    for (uint8_t speed : {0, 6, 7}) {
        kit.reset();
        actor.script.speed_index = speed;
        kit.load(Asm().op(0xE9, {2, 0, 0, 4, 0, 0, 255, 2}).pause(1));
        EXPECT_EQ(calls_until_past(0), 1);
        EXPECT_EQ(actor.head.x, 8 << 16 | 0x8000);
    }
}

TEST_F(MoveScriptCommandsTest, MovesToAPointAndHeightCommands) {
    // 0xF7 with t = 0 gets there in one frame; 8.8 cell coordinates.
    kit.load(Asm().op(0xF7, {0x0A, 0x80, 0x08, 0x80, 0, 6}));
    EXPECT_EQ(kit.step(), 6);
    EXPECT_EQ(actor.head.step_frames, 1);
    EXPECT_EQ(actor.head.x + actor.head.velocity_x, 10 << 16 | 0x8000);
    EXPECT_EQ(actor.head.z + actor.head.velocity_z, 8 << 16 | 0x8000);
    // 0xF2 f 0 turns without moving and takes three bytes.
    kit.reset();
    kit.load(Asm().op(0xF2, {6, 0}).pause(1));
    EXPECT_EQ(kit.step(), 6);
    EXPECT_EQ(kit.pc(), 3);
    EXPECT_EQ(actor.head.velocity_x, 0);
    // 0xF3: the height moves linearly to h over the n steps.
    kit.reset();
    kit.load(Asm().op(0xF3, {3, 2, 0, 64}));
    kit.step();
    EXPECT_EQ(actor.head.vertical_velocity, (64 << 16) / 8);
    EXPECT_TRUE(actor.script.flags & SCRIPT_KEEP_HEIGHT);
    // 0xF4: only the height, t frames.
    kit.reset();
    kit.load(Asm().op(0xF4, {0, 30, 3}));
    kit.step();
    EXPECT_EQ(actor.head.vertical_velocity, (30 << 16) / 3);
    EXPECT_EQ(actor.head.step_frames, 3);
}

TEST_F(MoveScriptCommandsTest, RideAttachAndDetach) {
    kit.points = {{0, 0, 0}};
    kit.publish();
    g_extra_actors[0].head.x = 10 << 16;
    g_extra_actors[0].head.z = 8 << 16;
    g_extra_actors[0].head.height = 16 << 16;
    kit.load(Asm().op(0xF8, {7, 0, 0, 4}).op(0xF8, {2}).op(0xF8, {7, 5, 0, 4}).pause(1));
    kit.step();
    EXPECT_EQ(kit.pc(), 5);
    EXPECT_EQ(actor.head.mode, 7);
    EXPECT_EQ(actor.head.carrier, 0);
    EXPECT_EQ(actor.head.step_frames, 4);
    EXPECT_EQ(actor.head.velocity_x, ((10 << 16) - (8 << 16 | 0x8000)) / 4);
    EXPECT_EQ(actor.head.vertical_velocity, (16 << 16) / 4);
    actor.head.draw_flags = DRAW_RIDING;  // the ride mode sets it while riding
    kit.step();
    EXPECT_EQ(kit.pc(), 7);
    EXPECT_EQ(actor.head.mode, 2);
    EXPECT_EQ(actor.head.draw_flags & DRAW_RIDING, 0);
    // Carrier code 5 names no extra actor: the rider gets off.
    actor.head.velocity_x = 0;
    kit.step();
    EXPECT_EQ(kit.pc(), 12);
    EXPECT_NE(actor.head.mode, 7);
    EXPECT_EQ(actor.head.velocity_x, 0);
    // Called directly, a ride moves the program counter by 3 on its own.
    actor.script.program_counter = 20;
    fld_set_actor_move_mode(&actor.script, 7, 1, 0, 2);
    EXPECT_EQ(actor.script.program_counter, 23);
    fld_set_actor_move_mode(&actor.script, 0, 0, 0, 0);
    EXPECT_EQ(actor.script.program_counter, 23);
    // A party actor rides in its state byte.
    PartyActor& p = g_party_actors[1];
    p.state.script.speed_index = 3;
    p.head.x = 8 << 16;
    g_current_object = &p.head;
    fld_set_actor_move_mode(&p.state.script, 7, 0, 0, 2);
    EXPECT_EQ(p.head.state, 1);
    EXPECT_EQ(p.state.script.steps_left, 1);
    fld_set_actor_move_mode(&p.state.script, 7, 4, 0, 2);
    EXPECT_EQ(p.head.state, 0);
}

TEST_F(MoveScriptCommandsTest, CarrierPointsTurnWithTheCarrier) {
    kit.points = {{0, 0, 0}, {2, 0, 8}};
    kit.publish();
    FieldActor& carrier = g_extra_actors[1];
    carrier.head.x = 4 << 16;
    carrier.head.z = 6 << 16;
    carrier.head.height = 32 << 16;
    int32_t x, z, h;
    ASSERT_TRUE(fld_carrier_point_world(1, 1, &x, &z, &h));
    EXPECT_EQ(x, (4 << 16) + (2 << 9));
    EXPECT_EQ(z, 6 << 16);
    EXPECT_EQ(h, 32 - 16);
    carrier.head.yaw = 1024;  // a quarter turn about the vertical axis
    ASSERT_TRUE(fld_carrier_point_world(1, 1, &x, &z, &h));
    EXPECT_NE(x, (4 << 16) + (2 << 9));
    EXPECT_FALSE(fld_carrier_point_world(1, 2, &x, &z, &h));   // no point 2
    EXPECT_FALSE(fld_carrier_point_world(9, 0, &x, &z, &h));   // no extra actor 9
    g_field_actors[3].head.kind = ACTOR_KIND_MODEL;
    g_field_actors[3].head.x = 20 << 16;
    ASSERT_TRUE(fld_carrier_point_world(0x80, 0, &x, &z, &h));  // the first model actor
    EXPECT_EQ(x, 20 << 16);
    // 0x84 puts the object on it.
    carrier.head.yaw = 0;
    kit.load(Asm().op(0x84, {1, 1}).pause(0));
    kit.step();
    EXPECT_EQ(actor.head.x, (4 << 16) + (2 << 9));
    EXPECT_EQ(actor.head.height, (32 - 16) << 16);
}

TEST_F(MoveScriptCommandsTest, SlidesReachTheirTarget) {
    for (uint8_t a : {0, 1}) {
        kit.reset();
        actor.head.facing = 3;
        const int32_t x0 = actor.head.x;
        kit.load(Asm().op(0xF9, {a, 4}).pause(1));
        const int n = calls_until_past(0, 200);
        EXPECT_GT(n, 1) << int(a);
        EXPECT_EQ(actor.head.x, x0 + 2048 * 2 * 4) << int(a);
    }
    // A slowing slide at step length 1 runs out of speed short of its target: it ends on the
    // target instead of sliding back for ever.
    kit.reset();
    actor.head.facing = 3;
    actor.script.speed_index = 1;
    const int32_t x0 = actor.head.x;
    kit.load(Asm().op(0xF9, {0, 2}).pause(1));
    EXPECT_EQ(calls_until_past(0, 200), 4);
    EXPECT_EQ(actor.head.x, x0 + 2048 * 2 * 2);
    for (uint8_t speed : {0, 6, 7, 8}) {
        kit.reset();
        actor.script.speed_index = speed;
        kit.load(Asm().op(0xF9, {0, 3}).pause(1));
        EXPECT_GT(calls_until_past(0, 200), 0) << int(speed);
    }
}

TEST_F(MoveScriptCommandsTest, EffectSpawnersFillTheFirstFreeSlotAndAnswer255WhenFull) {
    g_effect_objects[0].flags = OBJ_ACTIVE;
    EXPECT_EQ(fld_spawn_effect(3, -2, 5, 100, 60), 1);
    const EffectObject& b = g_effect_objects[1];
    EXPECT_EQ(b.flags, OBJ_ACTIVE);
    EXPECT_EQ(b.slot, 6);
    EXPECT_EQ(b.kind, 3);
    EXPECT_EQ(b.mode | b.state | b.sub_state | b.sub_sub_state, 0);
    EXPECT_EQ(b.velocity_x, -2);
    EXPECT_EQ(b.velocity_z, 5);
    EXPECT_EQ(b.screen_x, 100);
    EXPECT_EQ(b.screen_y, 60);
    EXPECT_EQ(fld_spawn_effect_kind25(2, 0, 40, 0x12345, -0x20000, 0x300000), 2);
    const EffectObject& e = g_effect_objects[2];
    EXPECT_EQ(e.slot, 25);
    EXPECT_EQ(e.kind, 2);
    EXPECT_EQ(e.velocity_z, 40);
    EXPECT_EQ(e.x, 0x12345);
    EXPECT_EQ(e.z, -0x20000);
    EXPECT_EQ(e.height, 0x300000);
    for (EffectObject& o : g_effect_objects) o.flags = OBJ_ACTIVE;
    EXPECT_EQ(fld_spawn_effect(0, 0, 0, 0, 0), 255);
    EXPECT_EQ(fld_spawn_effect_kind25(0, 0, 0, 0, 0, 0), 255);
    // The commands keep the slot in the parameter byte, and 0x9F waits on it.
    for (EffectObject& o : g_effect_objects) o.flags = 0;
    actor.head.screen_x = 50;
    kit.load(Asm().op(0x92, {1, 2}).op(0x9F).pause(3));
    kit.step();
    EXPECT_EQ(actor.head.parameter, 0);
    EXPECT_EQ(g_effect_objects[0].kind, 2);
    EXPECT_EQ(g_effect_objects[0].screen_x, 50);
    kit.step();
    EXPECT_EQ(kit.pc(), 3);  // held while the balloon is active
    g_effect_objects[0].flags = 0;
    kit.step();
    kit.step();
    EXPECT_EQ(actor.script.pause, 3);
    // A full pool leaves 255 there, and 0x9F does not wait on it.
    for (EffectObject& o : g_effect_objects) o.flags = OBJ_ACTIVE;
    kit.load(Asm().op(0x9A, {0, 0}).op(0x9F).pause(4));
    kit.step();
    EXPECT_EQ(actor.head.parameter, 255);
    kit.step();
    kit.step();
    EXPECT_EQ(actor.script.pause, 4);
}

TEST_F(MoveScriptCommandsTest, MemberTablesGiveAnimationsAndBubbleHeightsOfThePartyActorBeingRun) {
    std::memset(g_member_script_animations, 0, sizeof g_member_script_animations);
    g_member_script_animations[1 * MEMBER_ANIMATION_ROW + 10] = 41;
    g_member_script_animation_count = 2 * MEMBER_ANIMATION_ROW;
    for (int8_t& h : g_member_bubble_heights) h = 0;
    g_member_bubble_heights[7] = 25;  // character id 10 is record slot 7
    PartyActor& p = g_party_actors[2];
    p.character.character_id = 10;
    g_current_object = &p.head;
    kit.state = &p.state.script;
    for (EffectObject& o : g_effect_objects) o.flags = 0;
    kit.load(Asm().op(0x0F, {1, 0, 0}).op(0x8C, {0x94}).op(0x0F, {2, 0, 0}).op(0x8C, {0x20}));
    kit.step();
    EXPECT_EQ(p.head.animation, 41);
    const EffectObject& e = g_effect_objects[p.head.parameter];
    EXPECT_EQ(e.slot, 25);
    EXPECT_EQ(e.kind, 0x04);  // (0x94 + 0x70) AND 0xFF
    EXPECT_EQ(e.velocity_x, 10);
    EXPECT_EQ(e.velocity_z, 25);
    p.head.animation = 99;
    kit.step();  // row 2 is not loaded: no animation
    EXPECT_EQ(p.head.animation, 99);
    EXPECT_EQ(g_effect_objects[p.head.parameter].kind, 0x90);
    EXPECT_EQ(g_effect_objects[p.head.parameter].velocity_x, 0);
}

TEST_F(MoveScriptCommandsTest, SpeedIndexesWithoutAStepLengthDoNotMove) {
    for (uint8_t speed : {6, 7, 8}) {
        kit.reset();
        kit.load(Asm().op(0xE8, {speed}).op(0xF2, {3, 2}).step(1, 2).op(0xF3, {5, 1, 0, 9}).op(0xF7, {1, 0, 1, 0, 0, 1}));
        for (int i = 0; i < 6; i++) kit.step();
        EXPECT_EQ(actor.script.speed_index, speed);
        if (speed == 8) {
            EXPECT_EQ(actor.head.step_frames, 1);
        }
    }
}

TEST_F(MoveScriptCommandsTest, WaitsHoldUntilTheirConditionEnds) {
    struct Case {
        uint8_t command;
        void (*block)();
        void (*release)();
    };
    const Case cases[] = {
        {0xD9, [] { g_mode_request = 2; }, [] { g_mode_request = 0; }},
        {0xDF, [] { g_mode_request = 3; }, [] { g_mode_request = 0; }},
        {0xCC, [] { g_field_actors[0].script.flags = SCRIPT_READY_TO_TALK; },
         [] { g_field_actors[0].script.flags |= SCRIPT_TALKED_TO; }},
        {0xFF, [] {}, nullptr},
    };
    for (const Case& c : cases) {
        kit.reset();
        c.block();
        kit.load(Asm().op(c.command).pause(2));
        kit.step();
        kit.step();
        EXPECT_EQ(kit.pc(), 0) << std::hex << int(c.command);
        if (!c.release) continue;
        c.release();
        kit.step();
        kit.step();
        EXPECT_EQ(actor.script.pause, 2) << std::hex << int(c.command);
    }
}

TEST_F(MoveScriptCommandsTest, FlagsColourAndScaleCommands) {
    actor.head.scale_x = 0x1000;
    actor.head.behaviour_flags = 0;
    kit.load(Asm()
                 .op(0x80)
                 .op(0xC3, {1, 0x00, 0x10, 0xFF, 0xFF})
                 .op(0xC5, {0x81})
                 .op(0xC6, {1, 2, 3})
                 .op(0xC9, {7})
                 .op(0xCA, {12})
                 .op(0xD3)
                 .op(0xE8, {5})
                 .op(0xEB)
                 .op(0xF6, {4})
                 .op(0xD7, {9})
                 .pause(0));
    for (int i = 0; i < 12; i++) kit.step();
    EXPECT_EQ(g_player_flags & 0x100, 0x100);
    EXPECT_EQ(actor.head.model_flag, 1);
    EXPECT_EQ(actor.head.scale_x, 0x1000 + (0x10 << 8));
    EXPECT_EQ(actor.head.scale_y, -256);
    EXPECT_TRUE(actor.head.flags & OBJ_SEMI_TRANSPARENT);
    EXPECT_EQ(actor.head.blend_mode, 1);
    EXPECT_EQ(actor.head.colour_b, 3);
    EXPECT_EQ(actor.head.depth_bias, 7);
    EXPECT_EQ(actor.behaviour, 12);
    EXPECT_EQ(actor.head.behaviour_flags, ACTOR_NOT_COLLIDABLE);
    EXPECT_EQ(actor.script.speed_index, 5);
    EXPECT_TRUE(actor.head.flags & OBJ_HIDDEN);
    EXPECT_EQ(g_scene_step, 4);
    EXPECT_EQ(actor.script.talk_handler, 9);
}

TEST_F(MoveScriptCommandsTest, ReleasingTheAnimationLetsTheActorPassChooseTheFacingAnimationAgain) {
    actor.head.kind = 6;  // its facing animation is the facing itself
    actor.head.model_id = KIT_OTHER_MODEL;
    actor.head.facing = 3;
    actor.head.mode = 4;
    kit.load(Asm().op(0x0E, {9, 0, 0}).pause(0).op(0xE4).halt());
    const AreaScript scripts[] = {{kit.bytes.data(), static_cast<uint32_t>(kit.bytes.size())}};
    kit.record.move_scripts = scripts;
    kit.record.move_script_count = 1;
    kit.publish();
    fld_update_field_actors();
    EXPECT_EQ(actor.head.animation, 9);
    fld_update_field_actors();  // 0xE4
    EXPECT_EQ(actor.head.animation, 3);
    EXPECT_EQ(actor.head.behaviour_flags & (ACTOR_FACING_FIXED | ACTOR_NO_ANIM_STEP), 0);
    EXPECT_FALSE(actor.script.flags & SCRIPT_ANIM_BY_SCRIPT);
}

// 0xC7 scales the actor on the screen: the draw pass's packet carries the scale it left.
TEST_F(MoveScriptCommandsTest, TheScaleOf0xC7ShowsInTheDrawnPacket) {
    actor.head.model_id = KIT_OTHER_MODEL;
    actor.head.x = actor.head.z = 16 << 16;
    actor.head.height = 0x300000;  // raised
    actor.head.scale_x = actor.head.scale_y = 0x10000;
    fld_set_animation(0);
    kit.load(Asm().op(0xC7, {0x00, 0x80, 0xFF, 0xC0, 0, 0, 0, 0, 0, 0}).halt());
    kit.step();
    EXPECT_EQ(actor.head.model_flag, 2);
    g_fx_kit.queue_hook = [] {
        g_current_object = &g_field_actors[0].head;
        g_field_actors[0].head.layer = 6;
        fld_queue_sprite();
    };
    fx_kit_frame();
    g_fx_kit.queue_hook = nullptr;
    const std::vector<DrawnSprite> d = fx_kit_drawn(g_fx_kit.frame);
    ASSERT_EQ(d.size(), 1u);
    EXPECT_FLOAT_EQ(d[0].scale_x, 1.5f);
    EXPECT_FLOAT_EQ(d[0].scale_y, 0.75f);
}

TEST_F(MoveScriptCommandsTest, SwitchingScriptsAndBringingTheViewBack) {
    kit.load(Asm().pause(0).op(0x86, {4}), 1);
    kit.step();
    EXPECT_EQ(actor.script.script_index, 4);
    EXPECT_EQ(kit.pc(), 0);
    // 0x85: the view target goes to party slot 0, then the command waits for the scroll.
    g_party_actors[0].head.x = 12 << 16;
    g_party_actors[0].head.z = 8 << 16;
    g_view_target_x = 8 << 16;
    g_view_target_z = 8 << 16;
    g_view_height = 0;
    g_view_scrolling = 1;
    kit.load(Asm().op(0x85).pause(3));
    kit.step();
    EXPECT_EQ(g_view_target_x, 12 << 16);
    EXPECT_EQ(g_view_scroll_speed, 32);
    EXPECT_EQ(g_view_height_step, 0);
    kit.step();
    EXPECT_EQ(kit.pc(), 0);  // scrolling
    g_view_scrolling = 0;
    kit.step();
    kit.step();
    EXPECT_EQ(actor.script.pause, 3);
}

// 0xD1 and 0xFE sound on the frame the animation moves onto the position named. The kit's pairs
// last one frame: after the start at 0 the position is 2, the next frame's 4; with a two-frame
// pair the position stays for a frame. The last pair wraps to 2.
TEST_F(MoveScriptCommandsTest, PositionSoundsPlayOnTheFrameTheAnimationReachesThePosition) {
    actor.head.model_id = KIT_OTHER_MODEL;
    struct Case {
        uint8_t command;
        uint8_t position;
        uint16_t start;  // the pair the animation starts at
        uint8_t timer;   // frames left of its timer
        uint8_t request; // g_mode_request
        bool plays;
    };
    const Case cases[] = {
        {0xD1, 4, 0, 1, 0, true},   {0xD1, 2, 0, 1, 0, false},  // already there
        {0xD1, 4, 0, 2, 0, false},                              // the pair lasts another frame
        {0xD1, 2, 4, 1, 0, true},                               // past the last pair: round again
        {0xD1, 4, 0, 1, REQUEST_BATTLE, false},
        {0xFE, 4, 0, 1, 0, true},   {0xFE, 6, 0, 1, 0, false},
    };
    for (const Case& c : cases) {
        const uint16_t id = c.command == 0xD1 ? 0x0205 : 0x0207;
        SoundEffectProbe probe(id);
        g_current_object = &actor.head;
        fld_set_animation_at(3, c.start);
        actor.head.frame_timer = c.timer;
        g_mode_request = c.request;
        if (c.command == 0xD1) kit.load(Asm().op(0xD1, {0x02, 0x05, c.position, 0}).halt());
        else kit.load(Asm().op(0xFE, {7, c.position}).halt());
        kit.step();
        EXPECT_EQ(probe.played(), c.plays) << std::hex << int(c.command) << " " << int(c.position) << " "
                                           << c.start << " " << int(c.timer);
        probe.clear();
    }
    g_mode_request = 0;
}

// Over frames: a script that comes back to 0xD1 each frame while the animation runs plays its
// sound in the one frame the animation moves onto position p, not in the frames before it nor
// while it stays there.
TEST_F(MoveScriptCommandsTest, APositionSoundPlaysOnTheFrameTheAnimationArrivesNotBefore) {
    actor.head.model_id = KIT_OTHER_MODEL;
    SoundEffectProbe probe(0x0205);
    g_current_object = &actor.head;
    fld_set_animation_at(3, 0);
    actor.head.frame_timer = 2;  // the first pair lasts a frame more
    g_mode_request = 0;
    kit.load(Asm().mark("top").op(0xD1, {0x02, 0x05, 6, 0}).jump_to("top"));
    std::vector<bool> played;
    for (int frame = 0; frame < 5; frame++) {
        kit.step();
        played.push_back(probe.played());
        probe.clear();
        g_current_object = &actor.head;
        fld_advance_animation();  // the actor pass's part of the frame
    }
    EXPECT_EQ(played, (std::vector<bool>{false, false, true, false, false}));
}

// Cell switches over a map with one switchable cell at (33, 32).
class MoveScriptCellsTest : public ::testing::Test {
protected:
    MoveScriptKit kit;
    FieldMapBuilder map{64, 64};
    void SetUp() override {
        kit.reset();
        plat_geo_init();
        g_area_flags = 0;
        g_field_sprite_layer = 6;
        g_frame_index = 0;
        g_frame_counter = 0;
        g_cur_frame = &g_frame_buffers[0];
        g_event_scene_flags = 0;
        std::memset(&g_ground_wave, 0, sizeof g_ground_wave);
        g_view_target_x = g_view_target_z = 32 << 16;
        map.ground_everywhere(0x00F80023);
        map.cell_changes = {0x8000 | 2u << 16, 3u << 24 | 34u << 8 | 32, 0x00200010};
        map.cell_objects = {FieldMapBuilder::cell_record(33, 32, 2), FieldMapBuilder::record_head(35, 1, 0)};
        std::memset(g_field_map, 0, DATA_VRAM_STAGING - DATA_FIELD_MAP);
        const std::vector<uint8_t> b = map.bytes();
        std::memcpy(g_field_map, b.data(), b.size());
        fld_init_map();
        fld_scroll_map();
        g_field_actors[0].head.x = 33 << 16 | 0x8000;
        g_field_actors[0].head.z = 32 << 16;
    }
};

TEST_F(MoveScriptCellsTest, SwitchesPlaySound259WhenSomethingChanged) {
    SoundEffectProbe probe(259);
    kit.load(Asm().op(0xFB).op(0xFB).op(0xFC).pause(0));
    kit.step();
    EXPECT_TRUE(probe.played());
    probe.clear();
    kit.step();  // already on: nothing changed
    EXPECT_FALSE(probe.played());
    kit.step();  // still cycling: the switch does not take
    EXPECT_FALSE(probe.played());
}

TEST_F(MoveScriptCellsTest, ThePlainSwitchesPlayNothing) {
    SoundEffectProbe probe(259);
    g_field_actors[0].head.x = 33 << 16 | 0x6000;
    g_field_actors[0].head.velocity_x = 0x1000;
    kit.load(Asm().op(0xDB).pause(0));
    kit.step();
    EXPECT_FALSE(probe.played());
    EXPECT_EQ(g_field_actors[0].head.x, 33 << 16);  // snapped to the half cell first
    EXPECT_FALSE(fld_cell_state_on(33, 32));        // 0xDB switched it on
}

}  // namespace
