// Areas 148 to 150: the choices, callouts, triggers and routines as a table of cases; the
// searchlights of kind 126 (start, sweep, pause, catch, drawing) alone and as area 148 places
// six; the ride of 149 with its scene shifts; routine 58's way into area 189.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "areas/a148_188/area_148_150.h"
#include "areas/area_code.h"
#include "areas/areas.h"
#include "core/data/flags.h"
#include "core/data/game_state.h"
#include "core/data/area_state.h"
#include "core/data/mode_state.h"
#include "core/media/palettes.h"
#include "core/party/characters.h"
#include "core/party/items.h"
#include "core/ui/message_window.h"
#include "effects/effects.h"
#include "events/global_events.h"
#include "field/actors/field_actor.h"
#include "field/actors/view.h"
#include "field/actors/view_actor.h"
#include "field/field.h"
#include "field/map/map.h"
#include "field/map/map_window.h"
#include "field/party/movement.h"
#include "field/party/party_actor.h"
#include "field/story_names.h"
#include "platform/frame_loop.h"
#include "platform/random.h"
#include "support/kits/area_cases.h"
#include "routine_cases.h"
#include "support/kits/effects_kit.h"
#include "support/kits/field_kit.h"

namespace {

using C = AreaCase;

// Fills the party from slot 0 in the order given and sets the count to match, so members({4, 8})
// leaves ids 4 and 8 in slots 0 and 1 with a count of 2. Only the flags and the id are written,
// and slots past the last id keep what they held. Order matters to the callers, because callouts 4
// and 5 of area 148 choose their message by which listed character is present.
void members(std::initializer_list<uint8_t> ids) {
    int k = 0;
    for (uint8_t id : ids) {
        g_party_actors[k].head.flags = OBJ_ACTIVE;
        g_party_actors[k++].character.character_id = id;
    }
    g_party_count = static_cast<uint8_t>(k);
}
// Overwrites the first entry of item category 0 and touches no other. Area 150's refill tops item
// 91 up to 16, which the rows below show from three sides: 3 held gives +13, 16 held adds nothing,
// and 20 held is left at 20 instead of being cut back.
void hold(uint8_t id, uint8_t count) {
    g_inventory.ids[0][0] = id;
    g_inventory.counts[0][0] = count;
}

// Each row prepares the state, fires one choice, callout or plain call, and compares the listed
// effects. In the CALL rows the later lambda makes the call itself, so its return value is checked
// there too. The number after the expected list does not by itself demand a sound: the row with 16
// held carries 262 yet lists only message 39.
TEST(Areas148To150, TheChoicesCalloutsTriggersAndRoutines) {
    area_case_check({
        {"answer 0", 148, C::CHOICE, 0, 0, nullptr, {"message 4"}},
        {"another answer", 148, C::CHOICE, 0, 2, nullptr, {"message 6"}},
        {"answer 0 sets 89", 148, C::CHOICE, 1, 0, nullptr, {"message 5", "flag g.89 set"}},
        {"answer 1 closes", 148, C::CHOICE, 1, 1, nullptr, {"close"}},
        {"leaving clears 70", 148, C::CALLOUT, 1, 0,
         [] {
             // Both values start out set, since a callout that did nothing would otherwise pass:
             // flag 70 has to go from set to clear and the effect state from 5 to 0.
             sys_set_flag(g_global_flags, 70);
             g_area_effect_state = 5;
         },
         {"flag g.70 clear"}, 0, nullptr, [] { EXPECT_EQ(g_area_effect_state, 0); }},
        {"the first listed speaker present", 148, C::CALLOUT, 4, 0, [] { members({4, 8}); }, {"message 13", "request 2"}},
        {"the second pick's order", 148, C::CALLOUT, 5, 0, [] { members({5, 8}); }, {"message 16", "request 2"}},
        {"nobody listed", 148, C::CALLOUT, 4, 0, [] { members({0, 1}); }, {}},
        {"arrival on row 28", 148, C::CALL, 0, 0, nullptr, {"routine 31 state 0 param 0", "lock"}, 0,
         [] { EXPECT_EQ(area_148_arrival_trigger(20 << 16 | 0x8000, 28 << 16), 1); }},
        {"arrival beside it", 148, C::CALL, 0, 0, nullptr, {}, 0,
         [] { EXPECT_EQ(area_148_arrival_trigger(21 << 16, 28 << 16), 0); }},
        {"handler 17", 148, C::CALL, 0, 0, nullptr, {"routine 31 state 10 param 0", "lock"}, 0,
         [] { EXPECT_EQ(g_object_handlers[17](&g_field_actors[0], g_global_flags), 0); }},
        {"the switch faced", 148, C::CALL, 0, 0, [] { g_party_actors[0].head.facing = 1; },
         {"routine 31 state 20 param 0", "lock"}, 0, [] { EXPECT_EQ(area_148_action_hook(74, 55), 1); }},
        {"the switch from the side", 148, C::CALL, 0, 0, [] { g_party_actors[0].head.facing = 3; }, {}, 0,
         [] { EXPECT_EQ(area_148_action_hook(74, 55), 0); }},
        {"routine 31 casts", 148, C::CALL, 0, 0, [] { routine(31, 0); }, {"routine 31 state 1 param 0"}, 0, [] { run(31); }},
        {"routine 31 leaves at scratch 24", 148, C::CALL, 0, 0,
         [] {
             // State 1 holds until scratch 3 reads 24, and the row after this one leaves the
             // scratch alone and expects nothing. The target is in 16.16 cells: 1835008 is 28 <<
             // 16 and 786432 is 12 << 16, so the party enters area 149 at cell (28, 12) through
             // entry 128.
             routine(31, 1);
             g_script_scratch[3] = 24;
         },
         {"flag g.70 set", "routine 0 state 0 param 0", "area 149 1835008 786432 128"}, 0, [] { run(31); }},
        {"routine 31 waits for scratch 24", 148, C::CALL, 0, 0, [] { routine(31, 1); }, {}, 0, [] { run(31); }},
        {"the first pan waits for a slot", 148, C::CALL, 0, 0,
         [] {
             // With the effect pool full the kind 19 object cannot be placed, and the routine must
             // stay in state 10 to try again. Moving on regardless would leave the later states
             // waiting for a scratch value with no pan running.
             routine(31, 10);
             fill_pool();
         },
         {}, 0, [] { run(31); }},
        {"the first pan", 148, C::CALL, 0, 0, [] { routine(31, 10); }, {"routine 31 state 11 param 0", "effect kind 19"}, 0,
         [] { run(31); }},
        {"scratch 32 sets 90", 148, C::CALL, 0, 0,
         [] {
             // The cue value differs by state: state 1 waits for 24, state 12 for 32. Reaching it
             // sets flag 90 and loads a timer of 32 frames, which state 13 runs down before the
             // second pan.
             routine(31, 12);
             g_script_scratch[3] = 32;
         },
         {"flag g.90 set", "routine 31 state 13 param 0", "timer 32"}, 0, [] { run(31); }},
        {"the second pan retried", 148, C::CALL, 0, 0,
         [] {
             // The timer of 1 runs out in this very frame, but the full pool refuses the effect.
             // Only the timer may change, to 0, and the routine stays in state 13 to retry. The
             // next row has room in the pool and gets through to state 14, with a leftover param
             // of 9 put back to 0.
             routine(31, 13);
             g_event_routine_timer = 1;
             fill_pool();
         },
         {"timer 0"}, 0, [] { run(31); }},
        {"the second pan", 148, C::CALL, 0, 0, [] { routine(31, 13); g_event_routine_param = 9; },
         {"routine 31 state 14 param 0", "effect kind 19"}, 0, [] { run(31); }},
        {"routine 31 ends at scratch 0", 148, C::CALL, 0, 0, [] { routine(31, 14); }, {"routine 0 state 0 param 0", "unlock"},
         0, [] { run(31); }},
        {"answer 0 refills item 91", 150, C::CHOICE, 0, 0, [] { hold(91, 3); }, {"message 39", "item 0:91 +13", "sound 262"},
         262},
        {"16 held: nothing added", 150, C::CHOICE, 0, 0, [] { hold(91, 16); }, {"message 39"}, 262},
        {"more held: nothing taken", 150, C::CHOICE, 0, 0, [] { hold(91, 20); }, {"message 39"}, 262},
        {"answer 1", 150, C::CHOICE, 0, 1, [] { hold(91, 3); }, {"message 40"}, 262},
        {"the message table", 150, C::CHOICE, 1, 2, nullptr, {"message 44"}},
        {"routine 58 goes on", 150, C::CHOICE, 2, 0, [] { routine(58, 11); }, {"close", "routine 58 state 12 param 0"}},
        {"routine 58 stays", 150, C::CHOICE, 2, 1, [] { routine(58, 11); }, {"close", "routine 58 state 14 param 0"}},
        {"the step onto the square", 150, C::CALL, 0, 0, nullptr, {"routine 58 state 10 param 0", "lock"}, 0,
         [] { EXPECT_EQ(area_150_step_trigger(28 << 16, 51 << 16), 1); }},
        {"a step beside it", 150, C::CALL, 0, 0, nullptr, {}, 0, [] { EXPECT_EQ(area_150_step_trigger(29 << 16, 51 << 16), 0); }},
        {"routine 58 asks", 150, C::CALL, 0, 0, [] { routine(58, 10); }, {"message 45", "routine 58 state 11 param 0", "request 2"},
         0, [] { run(58); }},
        {"declined", 150, C::CALL, 0, 0, [] { routine(58, 14); }, {"routine 0 state 0 param 0", "unlock"}, 0, [] { run(58); }},
        {"the closing words wait", 150, C::CALL, 0, 0, [] { routine(58, 20); g_mode_request = 3; }, {}, 0, [] { run(58); }},
        {"the closing words", 150, C::CALL, 0, 0,
         [] {
             // Flag 3 of module block 14 chooses the closing words: message 37 when it is set,
             // message 32 when it is clear, as the last row shows. Both go on to state 21.
             routine(58, 20);
             sys_set_flag(g_module_flag_blocks[14], 3);
         },
         {"message 37", "routine 58 state 21 param 0", "request 2"}, 0, [] { run(58); }},
        {"the closing words before", 150, C::CALL, 0, 0, [] { routine(58, 20); }, {"message 32", "routine 58 state 21 param 0", "request 2"},
         0, [] { run(58); }},
    });
}

// Routine 31's switch, pressed through the action hook: the lights' flag toggles, the map's
// palette rows 10 to 12 darken (on) and come back whole (off), the field goes black for 15
// frames, then comes back with the player free.
TEST(Areas148To150, TheSwitchTogglesTheLightsAndBlacksTheFieldOutFor15Frames) {
    // The palette is global and outlives this test, so the live image and its backup are both
    // saved here and put back at the end.
    area_case_reset(148);
    // One buffer holds both images, the live one in the first half and the backup in the second,
    // hence twice the rows times the width.
    std::vector<uint16_t> saved(2 * CLUT_ROWS * CLUT_WIDTH);
    std::memcpy(saved.data(), g_clut_image, sizeof(ClutImage));
    std::memcpy(saved.data() + CLUT_ROWS * CLUT_WIDTH, g_clut_backup, sizeof(ClutImage));
    // Every entry becomes a grey of level 4 to 27. Multiplying by 1 << 10 | 1 << 5 | 1 copies the
    // level into three 5-bit channels, and 27 still fits in 5 bits, so nothing carries over. Row
    // 10, column 0 gets (10 + 0) % 24 + 4 = 14 in each channel. No entry is black, so darkening
    // has something to change.
    for (int row = 0; row < CLUT_ROWS; row++)
        for (int col = 0; col < CLUT_WIDTH; col++)
            g_clut_backup[row][col] = static_cast<uint16_t>((row + col) % 24 + 4) * (1 << 10 | 1 << 5 | 1);
    // The live palette has to start equal to the backup, because the checks below compare the two
    // to tell a darkened row from a whole one.
    std::memcpy(g_clut_image, g_clut_backup, sizeof(ClutImage));
    // The hook accepts the switch at (74, 55) with the leader facing 1; the table above shows it
    // refusing facing 3.
    g_party_actors[0].head.facing = 1;
    // Two full rounds, so that the second darkening starts from a restored palette and any drift
    // between rounds would show up in the final comparison.
    for (bool on : {true, false, true, false}) {
        SCOPED_TRACE(on ? "on" : "off");
        g_field_draw_flags = FIELD_DRAW_ALL;
        ASSERT_EQ(area_148_action_hook(74, 55), 1);
        // The hook only sets routine 31 to state 20. This first run does the work: it toggles flag
        // 106, changes the palette rows and turns the drawing off, all before the dark frames are
        // counted.
        run(31);
        EXPECT_EQ(sys_test_flag(g_global_flags, 106), on ? 1 : 0);
        for (int row : {10, 11, 12}) {
            // When the lights go on, one changed colour per row is enough to show the darkening.
            // When they go off, the whole row has to match the backup again.
            if (on) EXPECT_NE(g_clut_image[row][0], g_clut_backup[row][0]) << row;
            else EXPECT_EQ(0, std::memcmp(g_clut_image[row], g_clut_backup[row], sizeof g_clut_image[row])) << row;
        }
        // Row 6 lies outside rows 10 to 12 and must match the backup in both positions of the
        // switch.
        EXPECT_EQ(0, std::memcmp(g_clut_image[6], g_clut_backup[6], sizeof g_clut_image[6]));
        // Each pass counts one dark frame and then steps the routine, so the frame in which the
        // field went black is included. The 15th of these runs brings the drawing back. The limit
        // of 100 ends the loop if the routine never does.
        int dark = 0;
        while (g_field_draw_flags == 0 && dark < 100) {
            dark++;
            run(31);
        }
        EXPECT_EQ(dark, 15);
        EXPECT_EQ(g_field_draw_flags, FIELD_DRAW_ALL);
        // The run that restores the drawing also ends the routine and frees the player, so no
        // further frame is needed before the switch can be pressed again.
        EXPECT_EQ(g_event_routine, 0);
        EXPECT_FALSE(g_event_scene_flags & SCENE_FLAG_PLAYER_LOCKED);
    }
    // Off, on and off again: the palette is the authored one.
    EXPECT_EQ(0, std::memcmp(g_clut_image, g_clut_backup, sizeof(ClutImage)));
    std::memcpy(g_clut_image, saved.data(), sizeof(ClutImage));
    std::memcpy(g_clut_backup, saved.data() + CLUT_ROWS * CLUT_WIDTH, sizeof(ClutImage));
}

TEST(Areas148To150, Routine58SendsThePartyToArea189WithTheCrossingAfresh) {
    area_case_reset(150);
    // State 12 is where answer 0 of the question leads; the table above shows that choice moving
    // the routine from state 11 to 12.
    routine(58, 12);
    // The return point and the travel counters start with values unlike the ones expected later,
    // so a field the routine failed to write, or wrote by mistake, is noticed.
    g_return_point = {1, 2, 33, 1, 3};
    g_travel_steps = 500;
    g_travel_cycles = 4;
    g_travel_supply = 7;
    g_travel_hunger_steps = 9;
    g_travel_hunger_stage = 2;
    // While a message request is pending the routine must not replace it with an area change. The
    // first run therefore does nothing, and the second, with the request cleared, does everything
    // in one frame.
    g_mode_request = REQUEST_MESSAGE;
    run(58);
    EXPECT_EQ(g_event_routine, 58);  // the question's message still up
    g_mode_request = REQUEST_NONE;
    run(58);
    EXPECT_EQ(g_mode_request, REQUEST_AREA_CHANGE);
    EXPECT_EQ(g_next_area, 189);
    // In 16.16 cells, 0x17800000 is 0x1780 << 16, or x 6016, and 0xF000000 is 0xF00 << 16, or z
    // 3840.
    EXPECT_EQ(g_next_area_x, 0x17800000);
    EXPECT_EQ(g_next_area_z, 0xF000000);
    EXPECT_EQ(g_area_entry_index, 10);
    EXPECT_EQ(g_return_point.facing, 10);
    EXPECT_EQ(g_return_point.stored, 1);  // the armed byte is left alone
    EXPECT_EQ(g_return_point.area, 33);
    // The crossing starts from nothing: steps, cycles and both hunger counters go to 0, while the
    // supply is set to a full 240 whatever was left of the old one, here 7.
    EXPECT_EQ(g_travel_steps, 0);
    EXPECT_EQ(g_travel_cycles, 0);
    EXPECT_EQ(g_travel_supply, 240);
    EXPECT_EQ(g_travel_hunger_steps, 0);
    EXPECT_EQ(g_travel_hunger_stage, 0);
    EXPECT_TRUE(g_field_flags & 0x40);
    EXPECT_TRUE(g_event_scene_flags & SCENE_FLAG_ALT_MAP);
    EXPECT_FALSE(g_event_scene_flags & SCENE_FLAG_PLAYER_LOCKED);
    EXPECT_EQ(g_event_routine, 0);
}

// ---------------------------------------------------------------------------------------------
// The searchlights

class Searchlight : public ::testing::Test {
protected:
    // Tests that loop over cases call this again for each of them, so it has to reset everything a
    // light reads: the object pool, the map, the flags, the pending request, the drawing flags and
    // the generator. Clearing the global flags also puts the lights out, since flag 106 governs
    // their drawing, and a party count of 0 leaves nobody to catch.
    void SetUp() override {
        fx_kit_reset();
        fx_kit_load_map(FieldMapBuilder(100, 80));
        std::memset(g_global_flags, 0, sizeof g_global_flags);
        g_mode_request = REQUEST_NONE;
        g_field_flags = 0;
        g_field_draw_flags = FIELD_DRAW_ALL;
        g_party_count = 0;
        plat_rand_reset();
    }
    // Places a light at the middle of its cell: cell 40 becomes 40.5 in 16.16. The facing is
    // handed over as the object's parameter, and the first frame afterwards is spent on starting,
    // not on sweeping. The height is 0 so that the raise made by the start can be seen.
    static EffectObject* light(int32_t tx, int32_t tz, uint8_t facing) {
        EffectObject* o = fx_kit_place(126, facing);
        o->x = tx << 16 | 0x8000;
        o->z = tz << 16 | 0x8000;
        o->height = 0;
        return o;
    }
    // Party member 0 standing still at cell offset (dx, dz) from `o`, facing `facing`.
    static PartyActor& member_near(const EffectObject& o, int dx, int dz, uint8_t facing) {
        g_party_count = 1;
        PartyActor& p = g_party_actors[0];
        p.head.flags = OBJ_ACTIVE;
        // The offsets may be negative, so they are multiplied by 0x10000 instead of shifted.
        // Starting from the light's own position keeps the member at the middle of a cell.
        p.head.x = o.x + dx * 0x10000;
        p.head.z = o.z + dz * 0x10000;
        p.head.height = 0;
        // Mode 1 is the state in which a member can be caught. A case that wants another mode has
        // to set it after this call.
        p.head.mode = 1;
        p.head.facing = facing;
        return p;
    }
    // Searches for a generator state whose next draw leaves the wanted remainder modulo 45, which
    // lets a test pick the length of a pause. State 2, for example, gives (2 * 214013 + 2531011)
    // >> 16 = 45, and 45 % 45 = 0. The remainder must lie in 0 to 44, since for any other value
    // the search has no end.
    static uint32_t next_rand_state(int remainder) {
        for (uint32_t s = 1;; s++)
            if ((((s * 214013u + 2531011u) >> 16) & 0x7FFF) % 45 == static_cast<uint32_t>(remainder)) return s;
    }
};

TEST_F(Searchlight, StartsFacingItsParameterAimedFiveHalfCellsAheadAndRaised) {
    EffectObject* o = light(40, 30, 6);
    fx_kit_frame();
    EXPECT_EQ(o->mode, 1);
    EXPECT_EQ(o->height, 192 << 16);
    // Facing 6 is (-, +): the spot 2.5 cells that way; the sweep then turns by 3 to facing 1.
    EXPECT_EQ(o->carrier, o->x - 5 * 0x8000);
    // For a light, carrier and carrier_offset hold the x and z of its spot. From cell (40.5, 30.5)
    // the spot lands at (38.0, 33.0).
    EXPECT_EQ(o->carrier_offset, o->z + 5 * 0x8000);
    EXPECT_EQ(o->facing, 1);
    // The spot moves at twice the unit step of the new facing, 1, and not of the 6 it was placed
    // with.
    EXPECT_EQ(o->velocity_x, 2 * g_facing_steps[1][0]);
    EXPECT_EQ(o->velocity_z, 2 * g_facing_steps[1][1]);
    EXPECT_EQ(o->state, 2);
    // The start loads the full count without using any of it, so the first sweep step comes in the
    // next frame.
    EXPECT_EQ(o->step_frames, 80);
}

// 80 frames of sweep, then a turn by 2 and a pause of the random counter's frames; a counter of
// 0 sweeps on at once.
TEST_F(Searchlight, SweepsEightyFramesThenTurnsAndPausesForTheRandomCount) {
    for (int pause : {0, 7}) {
        SCOPED_TRACE(pause);
        SetUp();
        EffectObject* o = light(40, 30, 0);
        fx_kit_frame();  // start: facing 3
        const int32_t spot_x = o->carrier;
        // One frame short of the full sweep, because the pause is drawn in the 80th frame and the
        // generator has to be prepared just before it.
        for (int f = 0; f < 79; f++) fx_kit_frame();
        EXPECT_EQ(o->carrier, spot_x + 79 * o->velocity_x);
        EXPECT_EQ(o->mode, 1);
        g_rand_state = next_rand_state(pause);
        fx_kit_frame();
        EXPECT_EQ(o->facing, 5);
        // half_mark holds the frames of pause still to come, while step_frames counts the sweep.
        EXPECT_EQ(o->half_mark, pause);
        if (pause == 0) {
            EXPECT_EQ(o->mode, 1);
            // A draw of 0 skips mode 2 altogether: the light stays in mode 1 and its count is
            // already back at 80.
            EXPECT_EQ(o->step_frames, 80);
            const int32_t x = o->carrier, z = o->carrier_offset;
            fx_kit_frame();
            EXPECT_EQ(o->step_frames, 79);  // sweeping again
            // Facing 5 moves along z alone, so the spot's x must stay put while z changes by twice
            // the unit step.
            EXPECT_EQ(o->carrier_offset, z + 2 * g_facing_steps[5][1]);
            EXPECT_EQ(o->carrier, x);
            continue;
        }
        EXPECT_EQ(o->mode, 2);
        EXPECT_EQ(o->step_frames, 79);
        const int32_t x = o->carrier;
        // The seventh frame uses up the pause and, in that same frame, returns the light to mode 1
        // with a full count of 80.
        for (int f = 0; f < pause; f++) fx_kit_frame();
        EXPECT_EQ(o->carrier, x);  // the spot stood still
        EXPECT_EQ(o->mode, 1);
        EXPECT_EQ(o->step_frames, 80);
    }
}

// The first sweep frame of a light placed facing 0 (sweeping toward 3) probes cell offsets
// (-2, -2) and (-1, -1).
TEST_F(Searchlight, CatchesAStillMemberTurnedToAnOddFacingUnlessTheFieldIsBusy) {
    // Each row places one member relative to the light and says whether that single sweep frame
    // catches it. A caught member's even facing is raised to the next odd one, 4 to 5 and 6 to 7,
    // while an odd one stays as it is.
    struct Case {
        const char* what;
        int dx, dz;
        uint8_t facing, mode;
        uint8_t request;
        uint16_t field_flags;
        bool caught;
        uint8_t facing_after;
    } cases[] = {
        {"even facing", -1, -1, 4, 1, 0, 0, true, 5},
        {"facing 6 wraps to 7", -2, -2, 6, 1, 0, 0, true, 7},
        {"odd facing kept", -1, -1, 3, 1, 0, 0, true, 3},
        {"off the probed cells", 1, 1, 4, 1, 0, 0, false, 4},
        {"a member already scripted", -1, -1, 4, 2, 0, 0, false, 4},
        {"frozen actors", -1, -1, 4, 1, 0, 0x400, false, 4},
        {"a battle gathering", -1, -1, 4, 1, 0, 0x1000, false, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        EffectObject* o = light(40, 30, 0);
        // The start frame runs before the member exists and before the field flags are set, so the
        // next frame is the first sweep frame and the only one that can catch.
        fx_kit_frame();
        PartyActor& p = member_near(*o, c.dx, c.dz, c.facing);
        // Comes after member_near, which always sets mode 1.
        p.head.mode = c.mode;
        g_field_flags = c.field_flags;
        fx_kit_frame();
        EXPECT_EQ(p.head.facing, c.facing_after);
        // A catch means all three values together: mode 2, state 8 and parameter 2. The member who
        // is already scripted has mode 2 from the start, so the mode alone could not tell the two
        // apart.
        EXPECT_EQ(p.head.mode == 2 && p.head.state == 8 && p.head.parameter == 2, c.caught);
    }
}

// A pending request leaves the member alone: in a sweep nothing moves, in a pause the catch
// test itself holds back.
TEST_F(Searchlight, AMemberIsNotCaughtWhileARequestIsPending) {
    for (uint8_t state : {1, 2}) {
        SCOPED_TRACE(state);
        SetUp();
        EffectObject* o = light(40, 30, 0);
        fx_kit_frame();
        // Forces the light into a sweep (1) or a pause (2) with known counts, instead of running
        // 80 frames to get there.
        o->mode = state;
        o->step_frames = 79;
        o->half_mark = 5;
        // This is a cell and facing that the test above shows being caught, so the pending request
        // is the only thing that can hold the catch back.
        PartyActor& p = member_near(*o, -1, -1, 4);
        const int32_t x = o->carrier;
        g_mode_request = REQUEST_MESSAGE;
        fx_kit_frame();
        EXPECT_EQ(p.head.mode, 1);
        EXPECT_EQ(p.head.facing, 4);
        if (state == 1) {
            EXPECT_EQ(o->carrier, x);
            EXPECT_EQ(o->step_frames, 79);
        } else {
            // The pause itself keeps counting down behind a request, from 5 to 4, whereas a sweep
            // stands still.
            EXPECT_EQ(o->half_mark, 4);
        }
    }
}

// The packets, in the spot's map row, only while the lights are on: draw mode, the line, the
// half fan of 8 at the spot, the beam's two quads, draw mode.
TEST_F(Searchlight, DrawsItsBeamOnlyWhileTheLightsAreOn) {
    EffectObject* o = light(16, 16, 2);
    // The first frame starts the light and the second sweeps. Neither may draw, because flag 106
    // is still clear.
    fx_kit_frame();
    fx_kit_frame();
    EXPECT_TRUE(g_fx_kit.last_rows.empty());
    sys_set_flag(g_global_flags, 106);
    fx_kit_frame();
    const std::vector<std::string>& rows = g_fx_kit.last_rows;
    // One draw mode, one line, eight fan triangles, two quads and one closing draw mode make 13.
    ASSERT_EQ(rows.size(), 13u);
    // Each recorded packet begins with its map row, such as R followed by the number, up to the
    // first space. The row is taken from the spot and not from the light.
    const std::string row = rows[0].substr(0, rows[0].find(' '));
    const int spot_row = fld_map_row_at(o->carrier, o->carrier_offset, 0);
    EXPECT_EQ(row, "R" + std::to_string(spot_row));
    EXPECT_NE(rows[0].find("draw_mode"), std::string::npos);
    EXPECT_NE(rows[1].find("flat_line"), std::string::npos);
    EXPECT_NE(rows[1].find("rgb=128,0,0"), std::string::npos);  // colour 2
    for (int i = 2; i < 10; i++) EXPECT_NE(rows[i].find("gouraud_triangle semi"), std::string::npos) << rows[i];
    for (int i = 10; i < 12; i++) EXPECT_NE(rows[i].find("gouraud_quad semi"), std::string::npos) << rows[i];
    EXPECT_NE(rows[12].find("draw_mode"), std::string::npos);
    for (const std::string& r : rows) EXPECT_EQ(r.substr(0, r.find(' ')), row);
    // With the field's drawing off, the lights draw nothing even though flag 106 is set.
    g_field_draw_flags = 0;
    fx_kit_frame();
    EXPECT_TRUE(g_fx_kit.last_rows.empty());
}

// Area 148 as its placement script leaves it: six lights, all sweeping their first 80 frames
// together, then each pausing for its own draw of the generator in slot order.
TEST_F(Searchlight, AreaWithSixLightsSweepsAndPausesInStep) {
    // Each entry is cell x, cell z and the facing handed over as the parameter. The last two
    // lights share a cell and differ only in facing.
    const int cells[6][3] = {{74, 27, 6}, {79, 27, 2}, {74, 32, 2}, {79, 32, 4}, {76, 8, 0}, {76, 8, 4}};
    EffectObject* lights[6];
    for (int i = 0; i < 6; i++) lights[i] = light(cells[i][0], cells[i][1], static_cast<uint8_t>(cells[i][2]));
    plat_rand_reset();
    int expected[6];
    // Takes the six draws in advance and then rewinds the generator, so the lights should meet the
    // same numbers. This works only while nothing else draws during the 81 frames and the lights
    // run in the order they were placed.
    for (int& e : expected) e = plat_rand() % 45;
    plat_rand_reset();
    // One frame of starting and 80 of sweeping; the last of them turns each light and draws its
    // pause.
    for (int f = 0; f < 81; f++) fx_kit_frame();
    for (int i = 0; i < 6; i++) {
        SCOPED_TRACE(i);
        EXPECT_EQ(lights[i]->half_mark, expected[i]);
        EXPECT_EQ(lights[i]->mode, expected[i] ? 2 : 1);
        // The start turns by 3 and the end of the sweep by 2, so 5 in all, wrapped to 0 to 7. A
        // light placed with 6 ends at 11 & 7 = 3.
        EXPECT_EQ(lights[i]->facing, (cells[i][2] + 5) & 7);
    }
    // The longest pause is 44 frames, so after 45 more all of them are over. Even a light that
    // drew 0 is still within its next 80 frames of sweep.
    for (int f = 0; f < 45; f++) fx_kit_frame();
    for (EffectObject* o : lights) EXPECT_EQ(o->mode, 1);
    EXPECT_TRUE(g_fx_kit.last_rows.empty());
    sys_set_flag(g_global_flags, 106);
    g_window_origin_x = 50;  // the window over the lights' rows
    g_window_origin_z = 25;
    fx_kit_frame();
    EXPECT_EQ(g_fx_kit.last_rows.size(), 6u * 13u);
}

// ---------------------------------------------------------------------------------------------
// The ride of area 149

class Ride149 : public ::testing::Test {
protected:
    // Puts the view's target at cell (40, 12) and the boat, extra actor 0, ten cells short of it.
    // The shifts are measured against these positions and the window origin of 16.
    void SetUp() override {
        area_case_reset(149);
        std::memset(g_extra_actors, 0, sizeof g_extra_actors);
        g_view_target_x = 40 << 16;
        g_view_target_z = 12 << 16;
        g_window_origin_x = 16;
        g_extra_actors[0].head.x = 30 << 16;
        g_extra_actors[0].head.z = 12 << 16;
    }
};

TEST_F(Ride149, EntryByTheAreaLeft) {
    // Coming from 148 always sets the boat to x 52 with script 1, and the module flag decides only
    // whether routine 33 runs. Coming from 167 needs no flag and leaves the boat at 30. Any other
    // area, here 150, changes nothing.
    struct Case {
        uint16_t from;
        bool module_flag;
        int8_t routine, state;
        uint8_t effect_state, script;
        int32_t boat_x;
    } cases[] = {
        {148, true, 33, 0, 1, 1, 52 << 16},
        {148, false, 0, 0, 1, 1, 52 << 16},  // no ride without module 14's flag 17
        {167, false, 33, 10, 2, 2, 30 << 16},
        {150, true, 0, 0, 0, 0, 30 << 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from);
        SetUp();
        g_area_effect_state = 0;
        g_prev_area = c.from;
        if (c.module_flag) sys_set_flag(g_module_flag_blocks[14], 17);
        area_149_entry();
        EXPECT_EQ(g_event_routine, c.routine);
        EXPECT_EQ(g_event_routine_state, c.state);
        // The timer is checked only where a ride began; it holds the 90 frames that the ride
        // lasts.
        if (c.routine) {
            EXPECT_EQ(g_event_routine_timer, 90);
        }
        EXPECT_FALSE(g_event_scene_flags & SCENE_FLAG_PLAYER_LOCKED);
        EXPECT_EQ(g_area_effect_state, c.effect_state);
        EXPECT_EQ(g_extra_actors[0].script.script_index, c.script);
        EXPECT_EQ(g_extra_actors[0].head.x, c.boat_x);
    }
}

// During routine 33's 90 frames the view, held at the loop's far end, makes the scene jump 20
// cells every frame it is there; then the party goes on to area 167 (or back to 148).
TEST_F(Ride149, TheSceneShiftsAtTheEndOfTheLoopUntilTheRideArrives) {
    // The view's position runs at 256 units to the cell: 30719 - 25599 = 5120, which is 20 cells.
    // Moving the view back by one loop while the scene moves 20 cells therefore belongs together.
    // State 0 rides toward 167 and state 10 back toward 148.
    struct Case {
        int8_t state;
        int32_t at, to, cells;
        uint16_t area;
        int32_t x, z;
    } cases[] = {{0, 30719, 25599, 20, 167, 0x280000, 0x630000}, {10, 25599, 30719, -20, 148, 0xA0000, 0x190000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.area);
        SetUp();
        g_event_routine = 33;
        g_event_routine_state = c.state;
        g_event_routine_timer = 90;
        int shifts = 0, frames = 0;
        while (g_event_routine_state == c.state && frames < 200) {
            frames++;
            // Puts the view at the loop's end in frames 1, 31 and 61, which gives three shifts
            // within the 90. Each shift moves the view to the other end, so no second one follows
            // until it is put back.
            if (frames % 30 == 1) g_view_pos_x = c.at;  // the view has come round the loop
            const int32_t origin = g_window_origin_x, boat = g_extra_actors[0].head.x;
            run(33);
            if (g_window_origin_x == origin) continue;
            shifts++;
            EXPECT_EQ(g_window_origin_x, origin + c.cells);
            EXPECT_EQ(g_extra_actors[0].head.x, boat + c.cells * 0x10000);
            EXPECT_EQ(g_view_pos_x, c.to);
        }
        EXPECT_EQ(frames, 90);
        EXPECT_EQ(shifts, 3);
        // The view's target takes part in every shift: from 40 it goes to 100 on the way out and
        // to -20 on the way back.
        EXPECT_EQ(g_view_target_x, (40 + 3 * c.cells) << 16);
        // The timer's end only changes the state. The area change is asked for in the following
        // run.
        run(33);
        EXPECT_EQ(g_script_scratch[3], 32);
        EXPECT_EQ(g_event_routine, 0);
        EXPECT_EQ(g_next_area, c.area);
        EXPECT_EQ(g_next_area_x, c.x);
        EXPECT_EQ(g_next_area_z, c.z);
        EXPECT_EQ(g_area_entry_index, 129);
    }
}

// The story's shift back also takes the sprays along and sets them on the ground again.
TEST_F(Ride149, TheStorysShiftBackMovesTheSpraysAndRereadsTheirHeights) {
    FieldMapBuilder m(100, 80);
    m.flat(20, 13, 2);  // 64 height units where the spray lands
    const std::vector<uint8_t> b = m.bytes();
    // The built map is copied into the field's own buffer and has to be opened again before
    // heights can be read from it.
    std::memcpy(g_field_map, b.data(), b.size());
    fld_open_field_map();
    EffectObject& spray = g_effect_objects[3];
    // Effects are told apart by their slot value: 55 marks a spray, which must move, and 54
    // another kind, which must stay where it is.
    spray.flags = OBJ_ACTIVE;
    spray.slot = 55;
    spray.x = 40 << 16 | 0x8000;
    spray.z = 13 << 16 | 0x8000;
    spray.height = 0;
    EffectObject& other = g_effect_objects[4];
    other.flags = OBJ_ACTIVE;
    other.slot = 54;
    other.x = 40 << 16;
    g_view_pos_x = 30719;
    area_149_shift_scene_back();  // not at the near end: nothing
    EXPECT_EQ(spray.x, 40 << 16 | 0x8000);
    g_view_pos_x = 25599;
    area_149_shift_scene_back();
    EXPECT_EQ(g_view_pos_x, 30719);
    // The window origin may go below zero: 16 - 20 = -4.
    EXPECT_EQ(g_window_origin_x, -4);
    EXPECT_EQ(g_view_target_x, 20 << 16);
    EXPECT_EQ(spray.x, 20 << 16 | 0x8000);
    // The height is read at the new place, cell (20, 13). The spray's old height of 0 would have
    // left it below the raised ground.
    EXPECT_EQ(spray.height, 64 << 16);
    EXPECT_EQ(other.x, 40 << 16);
}

// The ride object's four states: speed, cues and sounds at the camera distances, and sprays of
// kind 55 on every fourth frame; the callout stays on the script each frame.
TEST_F(Ride149, TheRideStatesFollowTheCameraAndThrowSpray) {
    area_case_check({
        {"state 0 waits", 149, C::CALLOUT, 1, 0, [] { g_camera_offset_z = 2176; g_frame_counter = 4; },
         {"effect kind 55", "effect kind 55", "pc -2"}},
        {"state 0 at 2175", 149, C::CALLOUT, 1, 0, [] { g_camera_offset_z = 2175; g_frame_counter = 5; },
         {"scratch 0=10", "pc -2"}, 0, nullptr,
         [] {
             // State 0 ends once the camera offset drops below 2176, so 2175 is the first value to
             // pass. Frame counter 5 is no multiple of 4, which keeps sprays out of this row.
             EXPECT_EQ(g_field_actors[0].head.sub_sub_state, 1);
             EXPECT_EQ(g_extra_actors[0].script.speed_index, 1);
         }},
        {"state 1 speeds up behind the view", 149, C::CALLOUT, 1, 0,
         [] {
             // The boat stands one cell beyond the view's target in x, and state 1 answers with
             // speed index 3. The frame counter of 1 again keeps sprays away.
             g_field_actors[0].head.sub_sub_state = 1;
             g_camera_offset_z = 2000;
             g_frame_counter = 1;
             g_view_target_x = 40 << 16;
             g_extra_actors[0].head.x = 41 << 16;
         },
         {"pc -2"}, 0, nullptr, [] { EXPECT_EQ(g_extra_actors[0].script.speed_index, 3); }},
        {"state 2 at the camera's rest", 149, C::CALLOUT, 1, 0,
         [] {
             // The speed index starts at 0, so the check after the call shows that state 2 does
             // not choose 3 with the boat five cells past the target.
             g_field_actors[0].head.sub_sub_state = 2;
             g_extra_actors[0].script.speed_index = 0;
             g_camera_offset_z = 0;
             g_frame_counter = 8;
             g_view_target_x = 40 << 16;
             g_extra_actors[0].head.x = 45 << 16;
         },
         {"scratch 0=20", "effect kind 55", "effect kind 55", "pc -2"}, 0, nullptr,
         [] {
             EXPECT_EQ(g_field_actors[0].head.sub_sub_state, 3);
             EXPECT_NE(g_extra_actors[0].script.speed_index, 3);
         }},
    });
    // Where state 3's sprays land: one cell behind the view, a cell to each side.
    area_case_reset(149);
    // Calls the ride directly, since the table lists effects only by kind and not by place. After
    // the reset the pool is empty, so the two sprays take objects 0 and 1.
    g_field_actors[0].head.sub_sub_state = 3;
    g_view_target_x = 40 << 16;
    g_view_target_z = 12 << 16;
    g_frame_counter = 12;
    area_149_run_ride();
    EXPECT_EQ(g_effect_objects[0].model_id, 704);
    EXPECT_EQ(g_effect_objects[0].x, 39 << 16);
    EXPECT_EQ(g_effect_objects[0].z, 13 << 16);
    EXPECT_EQ(g_effect_objects[1].z, 11 << 16);
    EXPECT_EQ(g_effect_objects[1].step_frames, 1);
    fill_pool();
    area_149_run_ride();  // a full pool: no spray, no harm
}

}  // namespace
