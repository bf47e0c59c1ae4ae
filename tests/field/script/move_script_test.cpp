/*
 * Drives the move script interpreter one call at a time: a test assembles command bytes, loads
 * them into the kit, steps the kit, then reads what changed in the actor, the scratch bytes and
 * the script position. One call runs control commands in a row until a command such as a pause, a
 * step or an unmet wait ends it, so a distinct pause value shows which branch was reached. The
 * interpreter works on globals shared by the tests, so the kit is reset before each test, and
 * again inside loops whose cases must not see each other's state.
 */
#include "field/script/move_script.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/data/game_state.h"
#include "field/map/map.h"
#include "field/objects/animation.h"
#include "field/party/movement.h"
#include "field/actors/view.h"
#include "field/actors/view_actor.h"
#include "field/party/party_actor.h"
#include "support/kits/effects_kit.h"
#include "support/kits/move_script_kit.h"

namespace {

using Asm = MoveScriptAssembler;
using T = MoveScriptAssembler::Target;

class MoveScriptTest : public ::testing::Test {
protected:
    MoveScriptKit kit;
    // Slot 0 is the actor that the loaded scripts change; the view actor test redirects the kit to
    // another object instead.
    FieldActor& actor = g_field_actors[0];
    void SetUp() override { kit.reset(); }
};

// Table lengths count the command byte itself: 0x04 has two operands and two two-byte targets, 1 +
// 2 + 4 = 7. A table entry of 0 marks a byte with no fixed length.
TEST_F(MoveScriptTest, LengthTableAndTheVariableLengthCommands) {
    EXPECT_EQ(g_move_script_lengths[0x00], 0);
    EXPECT_EQ(g_move_script_lengths[0x04], 7);
    EXPECT_EQ(g_move_script_lengths[0x66], 1);
    EXPECT_EQ(g_move_script_lengths[0x67], 0);
    EXPECT_EQ(g_move_script_lengths[0xC7], 11);
    EXPECT_EQ(g_move_script_lengths[0xE9], 9);
    EXPECT_EQ(g_move_script_lengths[0xF7], 7);
    // Bytes each command takes when run; every script ends in a pause so the call stops there.
    struct Case {
        const char* name;
        std::vector<uint8_t> command;
    };
    // In 0x0E and 0x0F the third operand decides the length: with 2 or 3 a position byte follows,
    // with 0 or 1 none does. So {0x0E, 9, 0, 0} takes four bytes and {0x0E, 9, 0, 2, 4} five.
    const Case cases[] = {
        {"0x0E without a position", {0x0E, 9, 0, 0}},
        {"0x0E with a position", {0x0E, 9, 0, 2, 4}},
        {"0x0F with a position", {0x0F, 1, 0, 3, 4}},
        {"0xF8 leaving a ride", {0xF8, 0}},
        {"0xF2 turning only", {0xF2, 3, 0}},
        {"0xB0 sound", {0xB0, 7}},
        {"0xA2 increment", {0xA2}},
        {"0xC7 scale and move", {0xC7, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        kit.reset();
        Asm s;
        for (uint8_t b : c.command) s.op(b);
        s.pause(1);
        kit.load(s);
        kit.step();
        // An action command ends the call itself, so the position rests right behind it: 0xF2 with
        // two operands leaves 3. Commands below 0x10 and those from 0xA0 to 0xBF let the call run
        // on into the one-byte pause, hence the extra 1: 0xB0 with its operand leaves 3, not 2.
        const bool action = c.command[0] >= 0x10 && !(c.command[0] >= 0xA0 && c.command[0] < 0xC0);
        EXPECT_EQ(kit.pc(), c.command.size() + (action ? 0 : 1)) << c.name;
    }
    // A command that runs past the script cannot be decoded.
    const uint8_t cut[] = {0x04, 1, 2};
    EXPECT_EQ(fld_move_script_command_length(AreaScript{cut, 3}, 0), 0u);
    const uint8_t f8[] = {0xF8, 7, 0, 0, 4};
    // With 7 as its first operand 0xF8 takes five bytes, against two with 0 in the cases above.
    // One byte short, the length is 0, the same answer as for any command that does not fit.
    EXPECT_EQ(fld_move_script_command_length(AreaScript{f8, 5}, 0), 5u);
    EXPECT_EQ(fld_move_script_command_length(AreaScript{f8, 4}, 0), 0u);
}

TEST_F(MoveScriptTest, RelativeAndLabelJumps) {
    kit.load(Asm().jump_label(7).pause(1).label(7).pause(2));
    kit.step();
    EXPECT_EQ(actor.script.pause, 2);
    // 0x01 0xFF 0xF0 goes 16 bytes back, from position 16 to 0.
    Asm back;
    back.pause(3);
    for (int i = 1; i < 16; i++) back.pause(1);
    // The offset is signed, high byte first, and counts from the command's own first byte, not
    // from the byte after it: 0xFFF0 is -16.
    back.op(0x01, {0xFF, 0xF0});
    kit.load(back, 16);
    kit.step();
    EXPECT_EQ(actor.script.pause, 3);
    EXPECT_EQ(kit.pc(), 1);
    // Forward to a mark, and a restart.
    kit.load(Asm().jump_to("on").pause(1).mark("on").pause(2));
    kit.step();
    EXPECT_EQ(actor.script.pause, 2);
    // The script starts at position 1, on the 0x0B itself, so a pause of 6 can only come from
    // going back to position 0.
    kit.load(Asm().pause(6).op(0x0B), 1);
    kit.step();
    EXPECT_EQ(actor.script.pause, 6);
}

TEST_F(MoveScriptTest, ALoopAfterItsBodyRunsTheBodyFourTimes) {
    // The loop command stands behind the body, so the first pass happens before any counting: 1
    // pass plus 3 repeats gives 4. The counter must be back at 0 afterwards, and further calls
    // must not move past the halt byte.
    kit.load(Asm().mark("body").scratch_increment(0).pause(1).loop_to("body", 3).halt());
    for (int i = 0; i < 8; i++) kit.step();
    EXPECT_EQ(g_script_scratch[0], 4);
    EXPECT_EQ(actor.script.loop_counter, 0);
    EXPECT_EQ(kit.bytes[kit.pc()], 0xFF);
}

TEST_F(MoveScriptTest, ConditionalsOverTheScriptVariables) {
    struct Case {
        uint8_t command, a, v;
        bool yes;
    };
    // Variable 3 is scratch byte 0 (5), variable 4 scratch byte 1 (9), 13 is 1, 20 reads 255.
    const Case cases[] = {
        {0x04, 5, 3, true},    {0x04, 6, 3, false},  {0x04, 255, 20, true}, {0x04, 1, 13, true},
        {0x05, 3, 3, true},    {0x05, 3, 4, false},  {0x06, 6, 3, true},    {0x06, 0xFF, 3, false},
        {0x07, 4, 3, true},    {0x07, 3, 4, false},  {0x08, 4, 3, true},    {0x08, 2, 3, false},
        {0x09, 4, 3, true},    {0x09, 13, 4, true},
    };
    for (const Case& c : cases) {
        kit.reset();
        g_script_scratch[0] = 5;
        g_script_scratch[1] = 9;
        // The two outcomes use different kinds of target, a mark for yes and a label for no. Yes
        // lands on the pause of 2 and no on the pause of 1, so the pause alone tells them apart.
        kit.load(Asm().test(c.command, c.a, c.v, T::mark("yes"), T::label(3)).label(3).pause(1).mark("yes").pause(2));
        kit.step();
        EXPECT_EQ(actor.script.pause, c.yes ? 2 : 1) << std::hex << int(c.command) << " " << int(c.a) << " " << int(c.v);
    }
}

TEST_F(MoveScriptTest, AreaRoutinesAreCalledByIndexAndAnIndexPastTheCountCallsNothing) {
    // Static so that lambdas without captures can change it, and zeroed by hand because a static
    // outlives a single run of the test.
    static int calls;
    calls = 0;
    kit.routines = {[] { calls += 1; }, [] {
                        calls += 10;
                        g_current_object->facing = 6;
                        g_current_move_state->pause = 9;
                    }};
    kit.publish();
    // Index 0 adds 1 and index 1 adds 10; 2 and 200 lie past the two routines and add nothing,
    // which makes 11. The closing turn replaces the facing of 6 set by the routine but leaves its
    // pause of 9 alone.
    kit.load(Asm().op(0x03, {0}).op(0x03, {1}).op(0x03, {2}).op(0x03, {200}).step(1, 0));
    EXPECT_EQ(kit.step(), 1);  // the turn that follows decides the facing
    EXPECT_EQ(calls, 11);
    EXPECT_EQ(actor.script.pause, 9);
    kit.load(Asm().op(0x03, {1}).pause(0));
    EXPECT_EQ(kit.step(), 6);
    kit.load(Asm().op(0xDE, {1}).pause(0));
    // Cleared first, so that a result of 6 proves 0xDE ran the routine again.
    actor.head.facing = 0;
    EXPECT_EQ(kit.step(), 6);
    g_area_records[0] = nullptr;  // an area without a record calls nothing either
    kit.load(Asm().op(0x03, {0}).pause(0));
    kit.step();
    // 11 from the first script, then 10 each from 0x03 and 0xDE; the call without a record adds
    // nothing.
    EXPECT_EQ(calls, 31);
}

TEST_F(MoveScriptTest, ScratchSetWaitAndIncrementWithTheHold) {
    // An unmet wait keeps the position on itself and is tested again on the next call, so the set
    // before it runs once. When scratch byte 2 becomes 3, the same call passes the wait,
    // increments 7 to 8 and reaches the pause.
    kit.load(Asm().scratch_set(1, 7).scratch_wait(2, 3).scratch_increment(1).pause(4));
    for (int i = 0; i < 3; i++) {
        kit.step();
        EXPECT_EQ(kit.pc(), 2);  // holding on the wait
    }
    EXPECT_EQ(g_script_scratch[1], 7);  // 0xA4 sets scratch byte 1
    EXPECT_EQ(actor.script.pause, 0);
    g_script_scratch[2] = 3;
    kit.step();
    EXPECT_EQ(g_script_scratch[1], 8);
    EXPECT_EQ(actor.script.pause, 4);
}

TEST_F(MoveScriptTest, AStepBeginsWithItsFramesAndVelocity) {
    struct Case {
        uint8_t speed, facing;
        int frames;
        int32_t vx, vz;
    };
    // Velocity is per frame in 16.16 cells, so 8192 over 4 frames is 32768, half a cell. Facings 2
    // and 6 take twice the frames at half the velocity: 4096 over 8 frames. Speed 8 goes further,
    // two whole cells in its single frame, and speeds 0, 6 and 7 give no frames and no motion.
    const Case cases[] = {
        {3, 3, 4, 8192, 0},       {3, 2, 8, 4096, -4096},   {1, 6, 32, -1024, 1024},
        {5, 1, 1, 0, -32768},     {2, 4, 8, 4096, 4096},    {8, 7, 1, -131072, 0},
        {6, 3, 0, 0, 0},          {7, 3, 0, 0, 0},          {0, 3, 0, 0, 0},
    };
    for (const Case& c : cases) {
        kit.reset();
        actor.script.speed_index = c.speed;
        kit.load(Asm().step(c.facing, 2));
        EXPECT_EQ(kit.step(), c.facing);
        EXPECT_EQ(actor.script.steps_left, 2);
        EXPECT_EQ(actor.head.step_frames, c.frames) << int(c.speed) << "/" << int(c.facing);
        EXPECT_EQ(actor.head.velocity_x, c.vx) << int(c.speed) << "/" << int(c.facing);
        EXPECT_EQ(actor.head.velocity_z, c.vz);
        EXPECT_EQ((actor.head.flags & OBJ_MOVING) != 0, c.frames > 0);
        EXPECT_EQ(kit.pc(), 1);
    }
    // The speed times the frames cover half a cell on each moving axis.
    for (uint8_t f = 0; f < 8; f++) {
        for (uint8_t speed = 1; speed <= 5; speed++) {
            const int d = g_speed_steps[speed];
            EXPECT_EQ(std::abs(g_facing_steps[f][0] * d * fld_step_frames(f, d)) % 0x8000, 0);
            EXPECT_EQ(fld_step_frames(f, d) * d, (f == 2 || f == 6) ? 32 : 16);
        }
    }
    // 0x18 only turns.
    kit.reset();
    kit.load(Asm().step(1, 0));
    EXPECT_EQ(kit.step(), 1);
    EXPECT_EQ(actor.head.step_frames, 0);
    EXPECT_EQ(actor.head.flags & OBJ_MOVING, 0);
}

TEST_F(MoveScriptTest, AStepHeadsForTheGroundAtItsDestinationUnlessItKeepsItsHeight) {
    FieldMapBuilder map(32, 32);
    map.flat(9, 8, 40);
    fx_kit_load_map(map);
    const int32_t ground = fld_ground_height(9 << 16, 8 << 16 | 0x8000);
    // On ground at height 0 the expected velocity would be 0 and the check below would prove
    // nothing.
    ASSERT_NE(ground, 0);
    actor.head.height = 0;
    kit.load(Asm().step(3, 1));
    kit.step();
    // The climb is spread evenly over the step's 4 frames, in 16.16 units, to arrive at the ground
    // height together with the half cell move in +x.
    EXPECT_EQ(actor.head.vertical_velocity, ground * 65536 / 4);
    kit.reset();
    fx_kit_load_map(map);
    actor.script.flags = SCRIPT_KEEP_HEIGHT;
    // An arbitrary value that survives only if the step does not write the vertical velocity at
    // all.
    actor.head.vertical_velocity = 77;
    kit.load(Asm().step(3, 1));
    kit.step();
    EXPECT_EQ(actor.head.vertical_velocity, 77);
}

TEST_F(MoveScriptTest, TheViewActorStepsThroughTheViewStep) {
    // Both the current object and the script state must point at the view actor, as the step works
    // on the pair.
    g_current_object = &g_view_actor.head;
    kit.state = &g_view_actor.script;
    g_view_actor.script.speed_index = 3;
    g_view_actor.head.z = 8 << 16;
    kit.load(Asm().step(5, 2));
    EXPECT_EQ(kit.step(), 5);
    EXPECT_EQ(g_view_actor.script.steps_left, 2);
    // The position has moved by the whole distance within the call, where a field actor would only
    // have been given a velocity.
    EXPECT_EQ(g_view_actor.head.z, 9 << 16);  // two half cells in +z
    EXPECT_EQ(g_view_target_z, 9 << 16);
    EXPECT_EQ(g_view_scroll_speed, 32);
}

TEST_F(MoveScriptTest, ScriptErrorsHaltTheScriptWithoutHanging) {
    const Asm scripts[] = {
        Asm().jump_label(9).pause(1),                                // no label 9
        Asm().op(0x00).pause(1),                                     // command 0x00
        Asm().op(0x70),                                              // a byte that is no command
        Asm().test(0x04, 1, 13, T::label(4), T::label(4)).pause(1),  // a test to a missing label
        Asm().op(0xB6).pause(1),                                     // a zero-length sound byte
        Asm().op(0x04, {1, 13}),                                     // cut off
    };
    // After an error the pause of 1 behind it must not run, and two more calls must leave the
    // position where it stopped.
    for (const Asm& s : scripts) {
        kit.reset();
        kit.load(s);
        kit.step();
        EXPECT_EQ(actor.script.pause, 0);
        const uint16_t pc = kit.pc();
        kit.step();
        kit.step();
        EXPECT_EQ(kit.pc(), pc);
        EXPECT_EQ(actor.script.pause, 0);
    }
    // A label search over a zero-length byte stops there.
    kit.reset();
    kit.load(Asm().jump_label(2).op(0x70).label(2).pause(5));
    kit.step();
    EXPECT_EQ(actor.script.pause, 0);
    // Control commands that only loop among themselves end the call; the script goes on later.
    kit.reset();
    static int calls;
    calls = 0;
    kit.routines = {[] { calls++; }};
    kit.publish();
    // This script never reaches a command that ends the call, so the interpreter has to stop by
    // itself. Equal counts in both calls show that the limit is the same each time and that the
    // loop resumes.
    kit.load(Asm().mark("top").op(0x03, {0}).jump_to("top"));
    kit.step();
    const int first = calls;
    EXPECT_GT(first, 0);
    kit.step();
    EXPECT_EQ(calls, 2 * first);
    // The end of the script without a halt: nothing more happens.
    kit.reset();
    kit.load(Asm().pause(2));
    kit.step();
    // Cleared by hand so that the next call does not just wait, but tries to read beyond the
    // one-byte script.
    actor.script.pause = 0;
    kit.step();
    EXPECT_EQ(actor.script.pause, 0);
}

TEST_F(MoveScriptTest, PlaceAndScriptAnimationCommands) {
    // The kit's animations: KIT_ANIMATION_PAIRS one-frame pairs, pair i showing frame i.
    actor.head.model_id = KIT_OTHER_MODEL;
    struct Case {
        bool with_position;
        uint8_t position;
        int pair_shown;  // the first pair shown, its timer running
    };
    // A pair takes two bytes, so position 4 is pair 2. The sequence position already points behind
    // the shown pair: 2 * 2 + 2 = 6.
    const Case cases[] = {
        {false, 0, 0},  // no position: from the start
        {true, 4, 2},   // the pair at byte 4 first
        {true, 2, 1},
    };
    for (const Case& c : cases) {
        Asm script;
        script.op(0x0D, {3, 1, 4, 0});
        if (c.with_position) script.op(0x0E, {2, 1, 3, c.position});
        else script.op(0x0E, {2, 1, 1});
        kit.load(script.step(2, 0));
        kit.step();
        // The same pair reached by the animation running from its start.
        ObjectHead reference = actor.head;
        // The animation functions act on the current object, so it is switched to the copy and
        // must be switched back before the actor's script runs again.
        g_current_object = &reference;
        fld_set_animation(2);
        for (int i = 0; i < c.pair_shown; i++) fld_advance_animation();
        g_current_object = &actor.head;
        EXPECT_EQ(actor.head.frame, reference.frame) << c.pair_shown;
        EXPECT_EQ(actor.head.frame_timer, 1) << c.pair_shown;
        EXPECT_EQ(actor.head.sequence_position, 2 * c.pair_shown + 2) << c.pair_shown;
    }
    // The operands 3, 1, 4, 0 of 0x0D are a cell and a half-cell flag per axis: x is 3.5 cells and
    // z is 4.
    EXPECT_EQ(actor.head.x, 3 << 16 | 0x8000);
    EXPECT_EQ(actor.head.z, 4 << 16);
    EXPECT_EQ(actor.head.animation, 2);
    EXPECT_EQ(actor.head.variant, 1);
    EXPECT_TRUE(actor.head.flags & OBJ_MOVING);
    EXPECT_TRUE(actor.head.behaviour_flags & ACTOR_FACING_FIXED);
    EXPECT_TRUE(actor.script.flags & SCRIPT_ANIM_BY_SCRIPT);
    kit.load(Asm().op(0x0C, {0}).pause(0).op(0x0C, {1}).pause(0));
    kit.step();
    for (const PartyActor& p : g_party_actors) EXPECT_TRUE(p.head.flags & OBJ_HIDDEN);
    kit.step();
    for (const PartyActor& p : g_party_actors) EXPECT_FALSE(p.head.flags & OBJ_HIDDEN);
}

}  // namespace
