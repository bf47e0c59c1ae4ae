// Area 174: the turns and the shake read their arguments from the running script (through the
// real interpreter, also at a script's last bytes); the spawns that wait and those that do not;
// the glow's fade-out by its kept slot; the rise-and-fade over the actor's palette effect; the
// sink of callout 6; the waits; the palette cycle from the area's table.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "areas/a148_188/area_174.h"
#include "areas/area_code.h"
#include "core/data/game_state.h"
#include "core/data/mode_state.h"
#include "core/media/palettes.h"
#include "effects/captures/captures.h"
#include "effects/effects.h"
#include "field/actors/field_actor.h"
#include "field/party/party_actor.h"
#include "routine_cases.h"
#include "support/kits/area_cases.h"
#include "support/kits/area_kit.h"
#include "support/kits/area_objects_kit.h"

namespace {

using C = AreaCase;

// Frames the real interpreter spends on the script's first command before it moves on.
int frames_on_first_command(AreaKit& kit, int limit = 20) {
    // The frame that moves the program counter is counted too, so a command that never waits gives
    // 1. A command still waiting gives the limit, the same number as one that moves on in the very
    // last frame, so a caller that must tell the two apart checks the program counter as well.
    int frames = 0;
    while (frames < limit) {
        kit.interpreter_frame();
        frames++;
        if (kit.state.program_counter != 0) break;
    }
    return frames;
}

// Copies the area's callout routines into the kit by index, so that callout number n in a script
// reaches routine n, and then installs them. It changes the caller's kit and hands the same one
// back.
AreaKit& kit_with_area_174(AreaKit& kit) {
    const AreaCodeTables& t = g_area_174_code;
    for (uint16_t i = 0; i < t.routine_count; i++) kit.routines[i] = t.routines[i];
    kit.install();
    return kit;
}

// Callout 13 turns upward and 14 downward through eight facings, both wrapping: 13 from 6 to 1
// passes 7 and 0 in 3 steps, 14 from 0 to 5 passes 7 and 6 in 3, and 13 from 1 to 0 needs 7.
TEST(Area174, TurnsTakeOneFrameAFacingStepAndGoOnAtOnceWhenFacing) {
    const struct {
        uint8_t callout, from, to, table;
        int steps;
        uint8_t mirror;  // of the facing reached, by its table
    } cases[] = {
        {13, 0, 3, 0, 3, 1}, {13, 6, 1, 1, 3, 1}, {13, 1, 0, 2, 7, 0}, {14, 0, 5, 1, 3, 0},
        {14, 0, 5, 2, 3, 1}, {14, 3, 3, 0, 0, 1}, {13, 4, 4, 2, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.callout) + ": " + std::to_string(c.from) + " to " + std::to_string(c.to));
        AreaKit kit(174);
        kit_with_area_174(kit);
        kit.object.facing = c.from;
        // The 7 is neither of the expected mirror values, so a turn that forgot to write the
        // variant would show.
        kit.object.variant = c.steps ? 7 : c.mirror;  // a turn writes it; no turn leaves it
        // The second command keeps the script from ending right behind the turn, so the program
        // counter can be read at a command boundary.
        kit.script({0xDE, c.callout, c.to, c.table, 0xDE, 2, 0xFF});
        // The extra frame is the one that finds the facing reached and lets the script go on. With
        // no steps to take it is the only frame.
        EXPECT_EQ(frames_on_first_command(kit), c.steps + 1);
        EXPECT_EQ(kit.state.program_counter, 4);  // the interpreter's +2 after the callout's own
        EXPECT_EQ(kit.object.facing & 7, c.to);
        EXPECT_EQ(kit.object.variant, c.mirror);
    }
}

// Each script but one stops before its callout's last argument. The odd one has all its arguments
// but asks for table 3, where only 0 to 2 exist. In every case the script must end and the object
// must stay as it was.
TEST(Area174, InlineArgumentsAtTheScriptsEndAreNeverReadPastIt) {
    const struct {
        const char* what;
        std::vector<uint8_t> script;
    } cases[] = {
        {"turn without its table byte", {0xDE, 13, 3}},
        {"turn without arguments", {0xDE, 14}},
        {"a table past the three", {0xDE, 13, 3, 3, 0xFF}},
        {"animate without its mirror byte", {0xDE, 7, 4}},
        {"animate when done without arguments", {0xDE, 8}},
        {"shake without its threshold", {0xDE, 11}},
        {"face the leader without a table", {0xDE, 15}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        AreaKit kit(174);
        kit_with_area_174(kit);
        kit.object.facing = 1;
        kit.object.variant = 9;
        // Callout 8 waits until the sequence position is 2. Starting there makes it go for its
        // missing arguments at once instead of passing the test by waiting.
        kit.object.sequence_position = 2;
        kit.script_bytes = c.script;
        kit.state = MoveScriptState{};
        kit.interpreter_frame();
        kit.interpreter_frame();
        EXPECT_TRUE(kit.script_ended());
        EXPECT_EQ(kit.object.facing, 1);
        EXPECT_EQ(kit.object.variant, 9);
    }
}

// The shake's counter lives in the object's half_mark, a byte that goes down by one each shaking
// frame: 1, 0, 255, 254, 253 over this test. The offset is added to the position the object has in
// that frame.
TEST(Area174, TheShakeRunsUntilScratch0ReachesTheScriptsThresholdItsCounterRunningOn) {
    AreaKit kit(174);
    kit_with_area_174(kit);
    g_script_scratch[0] = 0;
    kit.object.x = 0x108123;
    kit.object.z = 0x20C456;
    kit.object.half_mark = 1;
    kit.script({0xDE, 11, 2, 0xDE, 2, 0xFF});
    // Counter 1: entry 0; counter 0: entry -1, and the counter goes on from 255.
    kit.interpreter_frame();
    EXPECT_EQ(kit.object.x, 0x108123);
    kit.interpreter_frame();
    EXPECT_EQ(kit.object.x, 0x108123 - 0x800);
    EXPECT_EQ(kit.object.z, 0x20C456 + 0x800);
    EXPECT_EQ(kit.object.half_mark, 255);
    EXPECT_EQ(kit.state.program_counter, 0);
    // The threshold is compared every frame; a new call does not reset the counter.
    g_script_scratch[0] = 1;
    kit.interpreter_frame();
    EXPECT_EQ(kit.object.half_mark, 254);
    // Restarting the script puts the program counter back to 0 but leaves the object alone, so the
    // next value must be 253, one below the 254 just seen.
    kit.script({0xDE, 11, 2, 0xDE, 2, 0xFF});
    kit.interpreter_frame();
    EXPECT_EQ(kit.object.half_mark, 253);
    g_script_scratch[0] = 2;
    kit.interpreter_frame();
    // One byte for the threshold plus the interpreter's 2 for the command. This last frame only
    // settles the object: the low 15 bits of x and z are cleared, and the counter stays at 253.
    EXPECT_EQ(kit.state.program_counter, 3);
    EXPECT_EQ(kit.object.x & 0x7FFF, 0);
    EXPECT_EQ(kit.object.z & 0x7FFF, 0);
    EXPECT_EQ(kit.object.half_mark, 253);
}

TEST(Area174, FacingTheLeaderTakesTheTableFromTheScript) {
    AreaKit kit(174);
    kit_with_area_174(kit);
    // With the leader at facing 1 the object ends at 5, half a turn round the eight facings (1 +
    // 4). It gets there in a single frame, unlike the stepwise turns of callouts 13 and 14.
    g_party_actors[0].head.facing = 1;
    kit.object.facing = 0;
    kit.object.variant = 0;
    kit.script({0xDE, 15, 2, 0xFF});
    kit.interpreter_frame();
    EXPECT_EQ(kit.object.facing & 7, 5);
    EXPECT_EQ(kit.object.variant, 1);  // table 2, facing 5
    EXPECT_EQ(kit.state.program_counter, 3);
}

TEST(Area174, TheAnimationsTakeTheirMirrorFromTheScriptTheSecondWaitingForPosition2) {
    AreaKit kit(174);
    kit_with_area_174(kit);
    // Any position other than 2 holds callout 8 back. While it waits, the mirror must not be
    // written yet, which is why the variant is still 0 after the first frame.
    kit.object.sequence_position = 6;
    kit.object.variant = 0;
    kit.script({0xDE, 8, 4, 1, 0xFF});
    kit.interpreter_frame();
    EXPECT_EQ(kit.state.program_counter, 0);
    EXPECT_EQ(kit.object.variant, 0);
    kit.object.sequence_position = 2;
    kit.interpreter_frame();
    EXPECT_EQ(kit.state.program_counter, 4);
    EXPECT_EQ(kit.object.variant, 1);
    // Callout 7 takes the same two arguments. The variant is 1 from the step before, so the 0 read
    // back shows that it was written here.
    kit.script({0xDE, 7, 3, 0, 0xFF});
    kit.interpreter_frame();
    EXPECT_EQ(kit.state.program_counter, 4);
    EXPECT_EQ(kit.object.variant, 0);
}

EffectObject& effect(int slot) { return g_effect_objects[slot]; }
// The callouts in the cases below act for field actor 0, so its head is both what a setup prepares
// and where results such as a kept effect slot are read back.
ObjectHead& actor0() { return g_field_actors[0].head; }

TEST(Area174, TheSpawnsTheWaitsAndTheChoice) {
    // An expected "pc -2" means the callout waits: it takes back the command's two bytes, so the
    // interpreter's own +2 lands on the same command and runs it again next frame. Setups with
    // fill_pool leave no room for a new effect, which separates the spawns that wait for a slot
    // from those that give up.
    area_case_check({
        {"the glow kept", 174, C::CALLOUT, 3, 0, nullptr, {"effect kind 157"}, 0, nullptr,
         [] {
             EXPECT_EQ(actor0().parameter, 0);
             EXPECT_EQ(effect(0).kind, 0);
             EXPECT_EQ(effect(0).parameter, 0);
             EXPECT_EQ(effect(0).screen_x, 12);
             EXPECT_EQ(effect(0).screen_y, 165);
         }},
        {"no glow keeps 255", 174, C::CALLOUT, 3, 0, fill_pool, {}, 0, nullptr,
         [] { EXPECT_EQ(actor0().parameter, 255); }},
        {"the fading glow is not kept", 174, C::CALLOUT, 4, 0, [] { actor0().parameter = 7; }, {"effect kind 157"}, 0,
         nullptr,
         [] {
             // The 7 from the setup must survive, since callout 4 does not record the slot of the
             // glow it starts.
             EXPECT_EQ(actor0().parameter, 7);
             EXPECT_EQ(effect(0).kind, 1);
         }},
        {"nor waited for", 174, C::CALLOUT, 4, 0, fill_pool, {}},
        {"the ring", 174, C::CALLOUT, 9, 0,
         [] {
             // Slot 0 is marked as taken, so the ring has to go into slot 1. The mode 9 left there
             // stands for a previous user's value, which the spawn must clear.
             effect(0).flags = OBJ_ACTIVE;
             effect(0).slot = 1;
             actor0().height = 0x200000;
             effect(1).mode = 9;
         },
         {"effect kind 162"}, 0, nullptr,
         [] {
             EXPECT_EQ(actor0().parameter, 1);
             EXPECT_EQ(effect(1).mode, 0);
             // The ring appears 256 units above the actor: 0x200000 is 32 in the upper half,
             // 0x1200000 is 288.
             EXPECT_EQ(effect(1).height, 0x1200000);
         }},
        {"the ring waits", 174, C::CALLOUT, 9, 0, fill_pool, {"pc -2"}},
        {"the ring from state 2", 174, C::CALLOUT, 12, 0, nullptr, {"effect kind 162"}, 0, nullptr,
         [] { EXPECT_EQ(effect(0).mode, 2); }},
        {"and waits", 174, C::CALLOUT, 12, 0, fill_pool, {"pc -2"}},
        {"the dissolve", 174, C::CALLOUT, 10, 0, nullptr, {"effect kind 161"}, 0, nullptr,
         [] {
             EXPECT_EQ(effect(0).kind, 1);
             EXPECT_EQ(effect(0).behaviour_flags, 0);
             EXPECT_EQ(effect(0).parameter, 1);
             // The dissolve keeps its actor as an object reference in sprite_data, not as a
             // pointer, so it has to be resolved before it can be compared.
             EXPECT_EQ(fx_referenced_object(effect(0).sprite_data), &actor0());
             EXPECT_EQ(actor0().parameter, 0);
         }},
        {"waits", 174, C::CALLOUT, 10, 0, fill_pool, {"pc -2"}},
        {"the dissolve that gathers back", 174, C::CALLOUT, 19, 0, nullptr, {"effect kind 163"}},
        {"waits too", 174, C::CALLOUT, 19, 0, fill_pool, {"pc -2"}},
        {"the glow kept fades", 174, C::CALLOUT, 5, 0,
         [] {
             // The slot is wiped first so that the mode and colours read afterwards can only come
             // from the callout. It then gets kind 157 in its slot field, because the fade applies
             // only if the kept slot still holds a glow; the case with kind 6 shows the other
             // side.
             effect(4) = EffectObject{};
             effect(4).flags = OBJ_ACTIVE;
             effect(4).slot = 157;
             actor0().parameter = 4;
         },
         {}, 0, nullptr,
         [] {
             EXPECT_EQ(effect(4).mode, 3);
             EXPECT_EQ(effect(4).colour_r, 112);
             EXPECT_EQ(effect(4).colour_g, 48);
         }},
        {"no glow kept", 174, C::CALLOUT, 5, 0, [] { actor0().parameter = 255; }, {}},
        {"its slot taken by another kind", 174, C::CALLOUT, 5, 0,
         [] {
             effect(4).flags = OBJ_ACTIVE;
             effect(4).slot = 6;
             actor0().parameter = 4;
         },
         {}, 0, nullptr, [] { EXPECT_EQ(effect(4).mode, 0); }},
        {"waits for the area change", 174, C::CALLOUT, 1, 0, nullptr, {"pc -2"}},
        {"the area change stops the cycles", 174, C::CALLOUT, 1, 0,
         [] {
             // With the request pending, callout 1 no longer waits, and it frees the palette cycle
             // that this actor owns.
             g_mode_request = REQUEST_AREA_CHANGE;
             g_palette_cycles[0] = PaletteCycleSlot{1, 0, 255, 0, nullptr, nullptr, &actor0()};
         },
         {}, 0, nullptr, [] { EXPECT_EQ(g_palette_cycles[0].in_use, 0); }},
        {"waits while it runs", 174, C::CALLOUT, 2, 0, [] { g_mode_request = REQUEST_AREA_CHANGE; }, {"pc -2"}},
        {"goes on without it", 174, C::CALLOUT, 2, 0, nullptr, {}},
        {"17 only stops the cycles", 174, C::CALLOUT, 17, 0,
         [] { g_palette_cycles[0] = PaletteCycleSlot{1, 0, 255, 0, nullptr, nullptr, &actor0()}; }, {}, 0, nullptr,
         [] { EXPECT_EQ(g_palette_cycles[0].in_use, 1); }},
        {"loads end inside the call", 174, C::CALLOUT, 20, 0, nullptr, {}},
        {"a palette block past the image", 174, C::CALLOUT, 18, 0, [] { actor0().kind = 200; }, {}},
        {"answer 0", 174, C::CHOICE, 0, 0, nullptr, {"close", "scene 0.10"}},
        {"answer 1", 174, C::CHOICE, 0, 1, nullptr, {"close", "scene 0.30"}},
    });
    // The cycle slots are global and some cases planted entries owned by field actor 0. Clearing
    // them keeps those entries from reaching later tests.
    std::memset(g_palette_cycles, 0, sizeof g_palette_cycles);
}

struct Fade {
    int frames;
    int height;
    int8_t red;  // the palette effect's shift after
};
// Runs callout 16 from a fresh area to its end. The slot and the colours are set after the reset
// so that it cannot undo them.
Fade rise_fade(uint8_t palette_slot) {
    area_case_reset(174);
    std::memset(g_palette_effects, 0, sizeof g_palette_effects);
    g_field_actors[0].palette_slot = palette_slot;
    actor0().colour_r = actor0().colour_g = actor0().colour_b = 0;
    const int frames = area_callout_frames(g_area_174_code.routines[16], g_field_actors[0].script);
    // The modulo only keeps this read inside the array when the slot names no effect: 32 reads
    // entry 0 and 255 reads entry 31.
    return {frames, actor0().height >> 16, g_palette_effects[palette_slot % PALETTE_EFFECT_COUNT].red};
}

TEST(Area174, TheRiseAndFadeShiftsTheKeptPaletteEffectThenFadesToBlack) {
    // 15 frames of +2 to reach 30, the switch, 16 frames of -4 from 192 to 128, the last frame.
    const Fade f = rise_fade(3);
    EXPECT_EQ(f.frames, 33);
    // The actor rises by 8 in every one of the 33 frames, the switch and the last frame included.
    EXPECT_EQ(f.height, 33 * 8);
    EXPECT_EQ(f.red, 30);
    EXPECT_EQ(g_palette_effects[3].blue, 30);
    EXPECT_TRUE(actor0().flags & OBJ_HIDDEN);
    EXPECT_TRUE(actor0().flags & OBJ_SEMI_TRANSPARENT);
    EXPECT_EQ(actor0().blend_mode, 1);
    EXPECT_EQ(actor0().sub_sub_state, 0);
    // Without a palette effect (none started, or all 32 in use) nothing is shifted: the fade
    // goes on to black at once.
    for (uint8_t slot : {uint8_t{255}, uint8_t{32}}) {
        SCOPED_TRACE(slot);
        const Fade g = rise_fade(slot);
        // The 33 frames less the 15 spent shifting the palette: the switch, 16 frames of fading
        // and the last one.
        EXPECT_EQ(g.frames, 18);
        // All entries are checked, not just one, so a slot number out of range that was wrapped or
        // clamped onto a real effect would be caught.
        for (const PaletteEffectSlot& p : g_palette_effects) EXPECT_EQ(p.red, 0);
        EXPECT_TRUE(actor0().flags & OBJ_HIDDEN);
    }
}

TEST(Area174, Callout6SinksToItsHeightBrighteningTheDarkBytes) {
    area_case_reset(174);
    // The height is in 16.16 fixed point. The sink takes 20 off the whole part, 2600 to 2580 to
    // 2560, and the fraction 0x1234 has to come through untouched.
    actor0().height = 2600 << 16 | 0x1234;
    actor0().flags |= OBJ_SEMI_TRANSPARENT;
    actor0().blend_mode = 1;
    actor0().colour_r = 0x90;  // -112 rises by 2
    actor0().colour_g = 0xC0;  // -64 stays
    actor0().colour_b = 0x10;
    // The routine is called directly here, without the interpreter, so the 98 below shows the bare
    // step back of a callout that is still waiting.
    g_field_actors[0].script.program_counter = 100;
    g_area_174_code.routines[6]();
    EXPECT_EQ(g_field_actors[0].script.program_counter, 98);
    EXPECT_EQ(actor0().height, 2580 << 16 | 0x1234);
    EXPECT_EQ(actor0().colour_r, 0x92);
    EXPECT_EQ(actor0().colour_g, 0xC0);
    EXPECT_EQ(actor0().colour_b, 0x10);
    EXPECT_EQ(area_callout_frames(g_area_174_code.routines[6], g_field_actors[0].script), 1);
    EXPECT_EQ(actor0().height >> 16, 2560);
    // Arriving also ends the translucent look: the flag, the blend mode and the colours are reset,
    // even the green that the sink itself left alone.
    EXPECT_FALSE(actor0().flags & OBJ_SEMI_TRANSPARENT);
    EXPECT_EQ(actor0().blend_mode, 0);
    EXPECT_EQ(actor0().colour_r, 0);
    EXPECT_EQ(actor0().colour_g, 0);
}

// Arrival has to mean "at or below 2560", not "equal to it". From 2571 one step gives 2551, which
// is put back to 2560 in the same frame; a start at 2551, already below, is lifted to 2560 in one
// frame too.
TEST(Area174, Callout6ArrivesFromAHeightOffItsStepGrid) {
    // Through the real interpreter: a height that 20-steps never hit stops at 2560 all the same.
    const struct {
        int16_t start;
        int frames;  // on the callout, the last one included
    } cases[] = {{2600, 2}, {2571, 1}, {2551, 1}, {2560, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.start);
        AreaKit kit(174);
        kit_with_area_174(kit);
        kit.object.height = c.start << 16 | 0x40;
        kit.object.flags |= OBJ_SEMI_TRANSPARENT;
        kit.script({0xDE, 6, 0xDE, 2, 0xFF});
        // The limit of 400 is far above any expected count, so a sink that never arrives fails
        // here instead of looping for ever.
        EXPECT_EQ(frames_on_first_command(kit, 400), c.frames);
        EXPECT_NE(kit.state.program_counter, 0);
        EXPECT_EQ(kit.object.height, 2560 << 16 | 0x40);
        EXPECT_FALSE(kit.object.flags & OBJ_SEMI_TRANSPARENT);
    }
}

TEST(Area174, TheCycleComesFromTheAreasFrameLists) {
    // Both lists begin with the same four bytes, but only list 9 goes on to a proper end. List 3
    // must be refused on its own without stopping the cycle from starting with list 9.
    ASSERT_TRUE(kit_load_area_objects({{174, 9, {1, 2, 1, 4, 0xFF, 1, 0, 0}}, {174, 3, {1, 2, 1, 4}}}));
    area_case_reset(174);
    std::memset(g_palette_cycles, 0, sizeof g_palette_cycles);
    g_area_174_code.routines[0]();
    EXPECT_EQ(actor0().variant, 1);
    ASSERT_EQ(g_palette_cycles[0].in_use, 1);
    EXPECT_EQ(g_palette_cycles[0].owner, &actor0());
    EXPECT_NE(g_palette_cycles[0].step_lists[9], nullptr);
    EXPECT_EQ(g_palette_cycles[0].step_lists[3], nullptr);  // it would run off its end
    // Without lists no cycle starts.
    ASSERT_TRUE(kit_load_area_objects({}));
    // Without this the entry started above would still be in use, and the check below could not
    // tell whether a new cycle had begun.
    std::memset(g_palette_cycles, 0, sizeof g_palette_cycles);
    g_area_174_code.routines[0]();
    EXPECT_EQ(g_palette_cycles[0].in_use, 0);
}

// A reference must lead back to the same object from each of the three arrays: field actors, party
// actors and effects. Null becomes 0, and 0 or any other value that names no object resolves to
// null, so a caller can test the result before using it.
TEST(Area174, ObjectReferencesNameOnlyObjects) {
    EXPECT_EQ(fx_referenced_object(fx_object_reference(&g_field_actors[29].head)), &g_field_actors[29].head);
    EXPECT_EQ(fx_referenced_object(fx_object_reference(&g_party_actors[2].head)), &g_party_actors[2].head);
    EXPECT_EQ(fx_referenced_object(fx_object_reference(&g_effect_objects[19])), &g_effect_objects[19]);
    EXPECT_EQ(fx_object_reference(nullptr), 0u);
    for (uint32_t junk : {0u, 0x11Eu, 0x9000u, 0xFFFFFFFFu}) EXPECT_EQ(fx_referenced_object(junk), nullptr) << junk;
}

}  // namespace
