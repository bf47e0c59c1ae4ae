// Areas 142 and 143: the choices, callouts and handler 50 as a table of cases; the hiding object
// frame by frame; the darkened map colours.
#include <gtest/gtest.h>

#include <cstring>

#include "areas/a132_146/area_142_143.h"
#include "areas/area_code.h"
#include "areas/areas.h"
#include "core/data/game_state.h"
#include "core/data/mode_state.h"
#include "core/media/palettes.h"
#include "core/party/characters.h"
#include "core/ui/message_window.h"
#include "events/global_events.h"
#include "field/actors/actor_modes.h"
#include "field/actors/field_actor.h"
#include "field/field.h"
#include "field/map/map_window.h"
#include "field/party/party_actor.h"
#include "field/story_names.h"
#include "menus/menus.h"
#include "support/kits/area_cases.h"

namespace {

using C = AreaCase;

// Fills the party from slot 0 in the order given, so the first id leads. Later slots keep their
// old contents but are no longer counted.
void party(std::initializer_list<uint8_t> ids) {
    g_party_count = 0;
    for (uint8_t id : ids) {
        g_party_actors[g_party_count].head.flags = OBJ_ACTIVE;
        g_party_actors[g_party_count++].character.character_id = id;
    }
}
// Choice 6 answered 0 on message `m`.
std::function<void()> walk_answer(uint16_t m) {
    // Choice 6 depends on which message asked the question, so the message id is set before the
    // handler is called directly. The talked actor's counter starts at 40: message 68 moves it on
    // to 41, any other leaves it, and the rows check both.
    return [m] {
        g_talked_actor = &g_field_actors[2];
        g_field_actors[2].script.program_counter = 40;
        g_message_id = m;
        g_message_choice = 0;
        g_area_code[143]->choice_handlers[6]();
    };
}
void handler_50() { g_object_handlers[50](&g_field_actors[0], g_global_flags); }

TEST(Areas142And143, TheChoicesCalloutsAndHandler) {
    // The gene rows go around the exact value 0x3FFFF, 18 bits set. Taking away bit 0 fails, and
    // so does adding a nineteenth bit, so the handler compares the whole value and does not just
    // test for the 18 bits. In the callout 2 rows the handler's own order decides: with 0, 5 and 4
    // in the party, character 4 speaks although 5 stands before it.
    area_case_check({
        {"every entry made", 143, C::CHOICE, 0, 0, [] { g_owned_genes = 0x3FFFF; }, {"message 82"}},
        {"one missing", 143, C::CHOICE, 0, 0, [] { g_owned_genes = 0x3FFFE; }, {"message 83", "apprentice state 6"}},
        {"more than the entries", 143, C::CHOICE, 0, 0, [] { g_owned_genes = 0x7FFFF; }, {"message 83", "apprentice state 6"}},
        {"declined", 143, C::CHOICE, 0, 1, [] { g_owned_genes = 0x3FFFF; }, {"message 84", "apprentice state 6"}},
        {"the teacher's question", 143, C::CHOICE, 4, 1, nullptr, {"message 84", "apprentice state 6"}},
        {"choice 5 first", 143, C::CHOICE, 5, 0, nullptr, {"message 73"}},
        {"choice 5 other", 143, C::CHOICE, 5, 2, nullptr, {"message 74"}},
        {"the walk declined", 143, C::CHOICE, 6, 1, nullptr, {"message 76"}},
        {"the walk asked by message 68", 143, C::CALL, 0, 0, nullptr, {"message 75", "lock", "scene 8.8"}, 0, walk_answer(68),
         [] { EXPECT_EQ(g_field_actors[2].script.program_counter, 41); }},
        {"the walk asked by another", 143, C::CALL, 0, 0, nullptr, {"close", "lock", "scene 8.10"}, 0, walk_answer(69),
         [] { EXPECT_EQ(g_field_actors[2].script.program_counter, 40); }},
        {"back through the pillar", 143, C::CALLOUT, 0, 0, nullptr, {"area 112 819200 5767168 129"}},
        {"character 8 first", 143, C::CALLOUT, 2, 0, [] { party({5, 2, 8}); }, {"message 60", "request 2"}},
        {"character 4", 143, C::CALLOUT, 2, 0, [] { party({0, 5, 4}); }, {"message 62", "request 2"}},
        {"none of them", 143, C::CALLOUT, 2, 0, [] { party({0, 1, 3}); }, {}},
        {"member 7 skips", 143, C::CALLOUT, 3, 0, [] { g_party_member_current = &g_party_actors[0]; g_party_actors[0].character.character_id = 7; },
         {"pc 3"}, 0, nullptr, [] { g_party_member_current = nullptr; }},
        {"member 6 does not", 143, C::CALLOUT, 3, 0, [] { g_party_member_current = &g_party_actors[0]; g_party_actors[0].character.character_id = 6; },
         {}, 0, nullptr, [] { g_party_member_current = nullptr; }},
        {"handler 50 first", 143, C::CALL, 0, 0, [] { g_area_effect_state = 0; }, {"routine 4 state 5 param 15", "lock"}, 0,
         handler_50, [] { EXPECT_EQ(g_area_effect_state, 1); }},
        {"handler 50 again", 143, C::CALL, 0, 0, [] { g_area_effect_state = 1; g_event_routine_state = 2; },
         {"routine 4 state 2 param 15", "lock"}, 0, handler_50},
    });
}

// The hiding machine: it hides on the frame a battle is requested, waits while it is, and comes
// back facing as before; scratch byte 0 at 1 lets the script go on.
TEST(Areas142And143, TheObjectHidesWhileABattleIsRequested) {
    area_case_reset(142);
    FieldActor& a = g_field_actors[0];
    a.head.flags = OBJ_ACTIVE;
    a.head.facing = 3;
    // Five is the limit of frames to run. Getting all five back means that the callout held the
    // script the whole time.
    EXPECT_EQ(area_callout_frames(area_142_callout_00, a.script, 5), 5);
    EXPECT_FALSE(a.head.flags & OBJ_HIDDEN);
    g_mode_request = REQUEST_BATTLE;
    EXPECT_EQ(area_callout_frames(area_142_callout_00, a.script, 5), 5);
    EXPECT_TRUE(a.head.flags & OBJ_HIDDEN);
    // Step 1 is the waiting half of the machine, kept in the actor itself between frames.
    EXPECT_EQ(a.head.sub_sub_state, 1);
    g_mode_request = REQUEST_NONE;
    g_script_scratch[0] = 1;
    // One frame is enough to show the object again. The signal is already set, but the script goes
    // on only with the next call.
    area_callout_frames(area_142_callout_00, a.script, 1);
    EXPECT_FALSE(a.head.flags & OBJ_HIDDEN);
    EXPECT_EQ(a.head.sub_sub_state, 0);
    // Back in step 0 with the signal at 1, the callout ends in its first frame out of the five
    // allowed.
    EXPECT_EQ(area_callout_frames(area_142_callout_00, a.script, 5), 1);
}

// Rows 3 to 13 from the backup with each component shifted by n & 31 and the mask bit kept; the
// other rows untouched.
TEST(Areas142And143, TheDarkenedMapColours) {
    // A colour is three 5-bit components under a mask bit. 0x7FFF shifted by 1 turns each 31 into
    // 15 and gives 0x3DEF; 0x8421 has three components of 1, which drop to 0 and leave only the
    // mask bit, 0x8000. Shift 33 equals shift 1 because of n & 31.
    const struct {
        uint8_t n;
        uint16_t in, out;
    } cases[] = {
        {0, 0xFFFF, 0xFFFF}, {0, 0x1234, 0x1234}, {1, 0x7FFF, 0x3DEF}, {1, 0x8421, 0x8000},
        {2, 0x7C1F, 0x1C07}, {5, 0xFFFF, 0x8000}, {7, 0x7FFF, 0x0000}, {33, 0x7FFF, 0x3DEF},
    };
    // The test overwrites both global palette tables, so they are kept here and copied back at the
    // end.
    static uint16_t saved[2][CLUT_ROWS][CLUT_WIDTH];
    std::memcpy(saved[0], g_clut_backup, sizeof saved[0]);
    std::memcpy(saved[1], g_clut_image, sizeof saved[1]);
    for (const auto& c : cases) {
        for (int row = 0; row < CLUT_ROWS; row++)
            for (int i = 0; i < CLUT_WIDTH; i++) {
                g_clut_backup[row][i] = c.in;
                // A marker that differs from every expected result, so rows the function did not
                // write can be recognised.
                g_clut_image[row][i] = 0x5555;
            }
        // Cleared in each pass, so the 1 checked below comes from this call.
        g_clut_dirty = 0;
        area_143_darken_palettes(c.n);
        EXPECT_EQ(g_clut_image[3][0], c.out) << int(c.n) << " " << std::hex << c.in;
        EXPECT_EQ(g_clut_image[13][255], c.out) << int(c.n);
        // The last entry of row 2 and the first of row 14 lie directly outside the range. Together
        // with the first entry of row 3 and the last of row 13 they catch a range that is off by
        // one at either end.
        EXPECT_EQ(g_clut_image[2][255], 0x5555);
        EXPECT_EQ(g_clut_image[14][0], 0x5555);
        EXPECT_EQ(g_clut_dirty, 1);
    }
    std::memcpy(g_clut_backup, saved[0], sizeof saved[0]);
    std::memcpy(g_clut_image, saved[1], sizeof saved[1]);
}

}  // namespace
