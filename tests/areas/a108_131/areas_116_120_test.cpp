// Areas 116 to 120: the teacher's fee, the record entry, the belt switch shared by areas 117 and
// 118, the balloons and the choices.
#include <gtest/gtest.h>

#include <cstring>

#include "areas/a108_131/area_116_120.h"
#include "areas/area_code.h"
#include "areas/area_patterns.h"
#include "areas/areas.h"
#include "core/data/flags.h"
#include "core/data/game_state.h"
#include "core/data/area_state.h"
#include "core/data/mode_state.h"
#include "core/party/characters.h"
#include "core/ui/message_window.h"
#include "effects/effects.h"
#include "field/actors/actor_modes.h"
#include "field/actors/field_actor.h"
#include "field/party/party_actor.h"
#include "field/story_names.h"
#include "menus/menus.h"
#include "support/builders/sound_bank_builder.h"
#include "support/kits/effects_kit.h"
#include "support/kits/area_kit.h"
#include "support/kits/field_kit.h"

namespace {

// Entry n of an area's choice table, answered with `answer`; the next message it left.
uint16_t choose(uint16_t area, uint8_t n, int answer) {
    // The seed makes a handler that writes no message return 0x1234 instead of an id left by an
    // earlier call.
    g_message_id = 0x1234;
    g_message_choice = static_cast<int8_t>(answer);
    g_area_code[area]->choice_handlers[n]();
    return g_message_id;
}

// Goes through the area's own routine table, as choose() does with the choice table, so a test
// also covers the order of the entries. The index is not checked against the table's length.
void callout(uint16_t area, uint8_t n) { g_area_code[area]->routines[n](); }

// Clears the shared globals before each test. It does not reach g_money, g_party_count,
// g_message_id, g_mode_request or the camera offset, so a test that depends on one of them has to
// set it itself.
class Areas116To120 : public ::testing::Test {
protected:
    // Also called by hand at the top of a table row, so it has to stay safe to run several times
    // within one test.
    void SetUp() override {
        std::memset(g_global_flags, 0, sizeof g_global_flags);
        std::memset(g_module_flag_blocks, 0, sizeof g_module_flag_blocks);
        std::memset(g_script_scratch, 0, sizeof g_script_scratch);
        std::memset(g_party_actors, 0, sizeof g_party_actors);
        std::memset(g_effect_objects, 0, sizeof g_effect_objects);
        g_event_routine = g_event_routine_state = 0;
        g_event_routine_param = 0;
        g_player_flags = 0;
        g_apprentice_state = 0;
        std::memset(g_effect_objects, 0, sizeof g_effect_objects);
    }
};

TEST_F(Areas116To120, TheTeacherOfArea116TakesExactly10000) {
    struct Case {
        int answer;
        uint32_t money;
        uint16_t message;
        uint32_t left;
        uint8_t apprentice_state;
    };
    // Answer 0 pays: 25000 leaves 15000, while 9999 is one short, so nothing is taken and the
    // state becomes declined. Answer 1 keeps the full 50000 and declines as well.
    const Case cases[] = {
        {0, 10000, 2, 0, 0}, {0, 25000, 2, 15000, 0}, {0, 9999, 3, 9999, APPRENTICE_STATE_DECLINED},
        {1, 50000, 4, 50000, APPRENTICE_STATE_DECLINED},
    };
    for (const Case& c : cases) {
        // Puts g_apprentice_state back to 0 between rows. Without it the last row would pass on
        // the declined state left by the row before.
        SetUp();
        g_money = c.money;
        EXPECT_EQ(choose(116, 0, c.answer), c.message) << c.money;
        EXPECT_EQ(g_money, c.left) << c.money;
        EXPECT_EQ(g_apprentice_state, c.apprentice_state) << c.money;
    }
    // The teacher's closing questions.
    EXPECT_EQ(choose(116, 3, 0), MESSAGE_NONE);
    EXPECT_EQ(choose(116, 4, 1), 4);
    EXPECT_EQ(g_apprentice_state, APPRENTICE_STATE_DECLINED);
}

TEST_F(Areas116To120, TheFeeQuestionThroughTheMessageWindow) {
    AreaKit kit(116);
    // The kit works on a copy of the area's code, which has to be filled in before install().
    kit.code = *g_area_code[116];
    kit.install();
    kit.area_message(0, area_kit_question(0, 0x02));
    g_money = 10000;
    kit.ask(0);
    // Here the answer reaches the handler through the kit's message window and not by a direct
    // table call. The purse holds exactly the fee, so a balance of 0 shows that the handler ran.
    ASSERT_TRUE(kit.answer(0));
    EXPECT_EQ(g_money, 0u);
}

TEST_F(Areas116To120, Area116sObjectHandlersStartTheApprenticeshipAndTheRecordEntry) {
    // A state other than 0 tells the two handlers apart: 26 has to keep the 3, and 33 has to write
    // 0 over it.
    g_event_routine_state = 3;
    EXPECT_EQ(area_116_object_handler_26(&g_field_actors[0], g_global_flags), 0);
    EXPECT_EQ(g_event_routine, EVENT_ROUTINE_APPRENTICE);
    EXPECT_EQ(g_event_routine_param, 8);
    EXPECT_EQ(g_event_routine_state, 3);  // left as it stood
    EXPECT_TRUE(g_player_flags & 0x100);
    EXPECT_EQ(area_116_object_handler_33(&g_field_actors[0], g_global_flags), 0);
    EXPECT_EQ(g_event_routine, 44);
    EXPECT_EQ(g_event_routine_state, 0);
    EXPECT_EQ(g_event_routine_param, 5);
}

TEST_F(Areas116To120, Area116sCalloutsGoToArea100AndStopThePaletteEffects) {
    callout(116, 0);
    EXPECT_EQ(g_next_area, 100);
    // Positions are 16.16 fixed point: 0x460000 is 70 cells and 0x340000 is 52.
    EXPECT_EQ(g_next_area_x, 0x460000);
    EXPECT_EQ(g_next_area_z, 0x340000);
    EXPECT_EQ(g_area_entry_index, 0x81);
    EXPECT_EQ(g_mode_request, REQUEST_AREA_CHANGE);
    // SetUp leaves g_mode_request alone, so the request is withdrawn here, before the next callout
    // and the tests that follow.
    g_mode_request = REQUEST_NONE;
    ObjectHead o{};
    o.model_flag = 2;
    // Callout 1 acts on whatever g_current_object points to, so a local object with model_flag 2
    // is enough to see the write.
    g_current_object = &o;
    callout(116, 1);
    EXPECT_EQ(o.model_flag, 0);
}

TEST_F(Areas116To120, TheSwitchOfArea117ReversesArea118sBelt) {
    g_party_actors[0].head.facing = 7;
    {
        // The braces limit the probe to this one press, before area 118 is set up.
        SoundEffectProbe probe(515);
        EXPECT_EQ(area_117_action_hook(34, 34), 1);
        EXPECT_TRUE(probe.played());
    }
    EXPECT_TRUE(sys_test_flag(g_global_flags, 133));
    // One press leaves a single cooldown entry, with 15 as its count.
    EXPECT_EQ(fx_kit_switch_cooldowns(), std::vector<uint8_t>{15});
    // In area 118 the belt now carries toward +z.
    AreaKit kit(118);
    kit.code = *g_area_code[118];
    kit.install();
    kit.use_map(FieldMapBuilder(32, 80));
    kit.party({0});
    g_party_count = 1;
    g_field_flags = 0;
    // The leader stands at x 13.5, z 69, a place the conveyors act on.
    g_party_actors[0].head.x = 13 << 16 | 0x8000;
    g_party_actors[0].head.z = 69 << 16;
    EffectObject belt{};
    belt.flags = OBJ_ACTIVE;
    g_current_object = &belt;
    // Reads flag 133, which area 117's switch has just set, writes the direction to the current
    // object's parameter and turns the member to facing 5. The low three bits of facing hold the
    // direction, hence the mask.
    area_118_run_conveyors();
    EXPECT_EQ(belt.parameter, 1);
    EXPECT_EQ(g_party_actors[0].head.facing & 7, 5);
    // Area 118's own switch turns it back.
    sys_clear_flag(g_global_flags, FLAG_SWITCH_COOLDOWN);
    g_party_actors[0].head.facing = 1;
    // The same flag 133 is toggled from the other area, so a second press brings it back to clear.
    EXPECT_EQ(area_118_action_hook(11, 70), 1);
    EXPECT_FALSE(sys_test_flag(g_global_flags, 133));
}

TEST_F(Areas116To120, TheSwitchesIgnoreTheCooldownAWrongFacingAndOtherCells) {
    struct Case {
        int8_t (*hook)(int32_t, int32_t);
        int x, z;
        uint8_t facing;
        bool cooldown;
        bool taken;
    };
    // Each hook has one accepted row, and the rows after it spoil the press by cooldown, facing or
    // cell. The last row offers area 118's hook the cell and facing that work in area 117.
    const Case cases[] = {
        {area_117_action_hook, 34, 34, 7, false, true},  {area_117_action_hook, 34, 34, 7, true, false},
        {area_117_action_hook, 34, 34, 3, false, false}, {area_117_action_hook, 34, 35, 7, false, false},
        {area_118_action_hook, 11, 70, 1, false, true},  {area_118_action_hook, 11, 70, 1, true, false},
        {area_118_action_hook, 11, 70, 7, false, false}, {area_118_action_hook, 34, 34, 7, false, false},
    };
    for (const Case& c : cases) {
        SetUp();
        if (c.cooldown) sys_set_flag(g_global_flags, FLAG_SWITCH_COOLDOWN);
        // Facing 7 becomes 15 with the extra bit and still has to be accepted, so a hook may
        // compare only the low three bits.
        g_party_actors[0].head.facing = static_cast<uint8_t>(c.facing | 8);  // walking bit set
        EXPECT_EQ(c.hook(c.x, c.z), c.taken ? 1 : 0) << c.x << "," << c.z << " " << int(c.facing);
        // SetUp cleared flag 133, so a single toggle leaves it set, and a refused press leaves
        // both the flag and the cooldown list untouched.
        EXPECT_EQ(sys_test_flag(g_global_flags, 133) != 0, c.taken);
        EXPECT_EQ(fx_kit_switch_cooldowns().size(), c.taken ? 1u : 0u);
    }
}

TEST_F(Areas116To120, BalloonsOverMembersTakeTheirHeightsByMemberId) {
    g_party_count = 3;
    // Slots 0, 1 and 2 hold members 0, 4 and 5, so a height looked up by slot instead of id would
    // differ from the table.
    const uint8_t ids[] = {0, 4, 5};
    for (int i = 0; i < 3; i++) {
        g_party_actors[i].head.flags = OBJ_ACTIVE;
        g_party_actors[i].character.character_id = ids[i];
        // The offset by slot shows which member a balloon hangs over: a screen_x of 102 can only
        // come from slot 2.
        g_party_actors[i].head.screen_x = static_cast<int16_t>(100 + i);
        g_party_actors[i].head.screen_y = static_cast<int16_t>(50 + i);
    }
    struct Case {
        uint16_t area;
        uint8_t callout;
        int slot;
        uint8_t symbol;
        int8_t height;
    };
    const Case cases[] = {
        {117, 0, 2, 3, 48}, {117, 1, 2, 4, 38}, {117, 3, 2, 2, 38}, {118, 0, 0, 1, 0},
        {119, 0, 0, 1, 0},  {119, 6, 1, 1, 38}, {119, 8, 2, 3, 40}, {119, 9, 2, 4, 34},
    };
    for (const Case& c : cases) {
        // With the pool emptied the new balloon lands in entry 0, the one entry the checks read.
        std::memset(g_effect_objects, 0, sizeof g_effect_objects);
        callout(c.area, c.callout);
        const EffectObject& e = g_effect_objects[0];
        // This slot is the effect's own number, 6 for a balloon. It has nothing to do with c.slot,
        // which is the party slot.
        EXPECT_EQ(e.slot, 6) << c.area << "/" << int(c.callout);
        EXPECT_EQ(e.kind, c.symbol) << c.area << "/" << int(c.callout);
        EXPECT_EQ(e.velocity_z, c.height) << c.area << "/" << int(c.callout);
        EXPECT_EQ(e.screen_x, 100 + c.slot) << c.area << "/" << int(c.callout);
        EXPECT_EQ(g_current_object, &g_party_actors[c.slot].head);
        EXPECT_EQ(g_party_actors[c.slot].head.parameter, 0);
    }
    // With two members, slot 2's balloons do nothing.
    g_party_count = 2;
    std::memset(g_effect_objects, 0, sizeof g_effect_objects);
    callout(117, 0);
    EXPECT_EQ(g_effect_objects[0].flags, 0);
}

TEST_F(Areas116To120, TheChoicesOfAreas117To120) {
    SoundEffectProbe probe(517);
    struct Case {
        uint16_t area;
        uint8_t n;
        int answer;
        uint16_t message;
        uint8_t scratch0;
        bool sound;
    };
    // In area 117's choice 1, answers 0 and 4 store 10 with the sound, while 5 stores nothing and
    // stays silent. Choice 2 stores 20 silently for answer 2 and 10 with the sound for answer 3.
    const Case cases[] = {
        {117, 1, 0, MESSAGE_NONE, 10, true},  {117, 1, 4, MESSAGE_NONE, 10, true},
        {117, 1, 5, MESSAGE_NONE, 0, false},  {117, 2, 2, MESSAGE_NONE, 20, false},
        {117, 2, 3, MESSAGE_NONE, 10, true},  {119, 0, 0, MESSAGE_NONE, 10, false},
        {119, 0, 1, MESSAGE_NONE, 20, false}, {119, 0, 2, MESSAGE_NONE, 0, false},
        {120, 0, 0, MESSAGE_NONE, 10, false}, {120, 0, 2, MESSAGE_NONE, 20, false},  // unlike area_choice_store
        {120, 1, 0, MESSAGE_NONE, 40, false}, {120, 1, 3, MESSAGE_NONE, 30, false},
        {120, 2, 1, 53, 0, false},
    };
    for (const Case& c : cases) {
        // Scratch 0 and the probe start clean in each row, so an expected 0 or silence cannot be
        // hidden by the previous answer.
        g_script_scratch[0] = 0;
        probe.clear();
        EXPECT_EQ(choose(c.area, c.n, c.answer), c.message) << c.area << "/" << int(c.n) << "/" << c.answer;
        EXPECT_EQ(g_script_scratch[0], c.scratch0) << c.area << "/" << int(c.n) << "/" << c.answer;
        EXPECT_EQ(probe.played(), c.sound) << c.area << "/" << int(c.n) << "/" << c.answer;
    }
    // Area 117's rest, and the answer of area 120's scene.
    EXPECT_EQ(choose(117, 0, 0), MESSAGE_NONE);
    EXPECT_EQ(g_event_routine, EVENT_ROUTINE_REST);
    EXPECT_EQ(g_event_routine_state, REST_STATE_REST);
    EXPECT_EQ(g_event_routine_param, 28);
    FieldActor actor{};
    actor.script.program_counter = 40;
    g_talked_actor = &actor;
    EXPECT_EQ(choose(120, 2, 0), MESSAGE_NONE);
    // The answer moves the talked actor's script on by one, from 40 to 41, and sets the scene to
    // 13.8.
    EXPECT_EQ(actor.script.program_counter, 41);
    EXPECT_EQ(g_scene_step, 13);
    EXPECT_EQ(g_scene_substep, 8);
    // The actor is local to this test, so the global pointer has to be dropped before it goes out
    // of scope.
    g_talked_actor = nullptr;
}

TEST_F(Areas116To120, Area119sCalloutsMoveTheCameraAndSwitchModuleFlag60) {
    SoundEffectProbe probe(515);
    g_camera_offset_y = 10;
    callout(119, 1);
    EXPECT_EQ(g_camera_offset_y, 12);
    callout(119, 2);
    // The second call shows that the steps add up: 12 less twice 2 is 8. Callout 3 then goes to 0
    // whatever the offset was.
    callout(119, 2);
    EXPECT_EQ(g_camera_offset_y, 8);
    callout(119, 3);
    EXPECT_EQ(g_camera_offset_y, 0);
    callout(119, 10);
    // The flag lives in g_module_flags, not in g_global_flags, where flag 133 above is kept.
    EXPECT_TRUE(sys_test_flag(g_module_flags, 60));
    EXPECT_TRUE(probe.played());
    // Callouts 10 and 11 play the same sound, so the probe is emptied to make the second check
    // count for callout 11 alone.
    probe.clear();
    callout(119, 11);
    EXPECT_FALSE(sys_test_flag(g_module_flags, 60));
    EXPECT_TRUE(probe.played());
}

}  // namespace
