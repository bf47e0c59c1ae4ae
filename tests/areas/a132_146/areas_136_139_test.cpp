// Areas 136 and 139: the choices, callouts, entry hook, routine 19 and the levers as a table of
// cases; the passage without the key; the timing test's window; the balloons by member.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "areas/a132_146/area_136_139.h"
#include "areas/area_code.h"
#include "areas/areas.h"
#include "core/data/flags.h"
#include "core/data/game_state.h"
#include "core/data/area_state.h"
#include "core/data/mode_state.h"
#include "core/party/items.h"
#include "core/ui/message_window.h"
#include "effects/effects.h"
#include "effects/scene_effects.h"
#include "events/global_events.h"
#include "core/party/characters.h"
#include "field/actors/field_actor.h"
#include "field/field.h"
#include "field/party/party_actor.h"
#include "field/story_names.h"
#include "support/kits/area_cases.h"
#include "support/kits/field_kit.h"

namespace {

using C = AreaCase;

// Drops routine 19 straight into one state, so a case can test a single step without playing the
// earlier ones. The player is locked as the choice handlers leave him, which gives the closing
// states a lock to release.
void routine(int8_t state, uint8_t param = 0) {
    g_event_routine = 19;
    g_event_routine_state = state;
    g_event_routine_param = param;
    fld_lock_player();
}
// One call is one frame of the routine, reached through the event table as the routine number
// would select it.
void run19() { g_event_routines[19](); }
// Builds a press on the given cell that must be taken, shown by the hook returning 1. The
// coordinates are captured by value because the press runs after this function has returned.
std::function<void()> lever(int x, int z) {
    return [x, z] { EXPECT_EQ(area_139_action_hook(x, z), 1); };
}
// The same press, but the hook must return 0. With lever A's cell and facing 7 it shows that the
// right cell alone is not enough.
std::function<void()> no_lever(int x, int z) {
    return [x, z] { EXPECT_EQ(area_139_action_hook(x, z), 0); };
}
void facing(uint8_t f) { g_party_actors[0].head.facing = f; }
// The passage lies past the cases' map: a deeper one, its cells 9,88..92 at 1.
void deep_map() {
    // Built once and copied in for each case that needs it. The grid cells are set after the map
    // is opened, so they are written to the new map.
    static const std::vector<uint8_t> map = FieldMapBuilder(100, 100).bytes();
    std::memcpy(g_field_map, map.data(), map.size());
    fld_open_field_map();
    for (int z = 88; z <= 92; z++) fld_set_attr_grid(9, static_cast<int16_t>(z), 1);
}
// Only rows 89 to 91 may change. Rows 88 and 92 must keep the 1 that deep_map gave them, which
// catches a callout that writes one row too many at either end.
bool passage_is(uint8_t code) {
    return fld_read_attr_grid(9, 88) == 1 && fld_read_attr_grid(9, 89) == code && fld_read_attr_grid(9, 90) == code &&
           fld_read_attr_grid(9, 91) == code && fld_read_attr_grid(9, 92) == 1;
}

TEST(Areas136To139, TheChoicesCalloutsHooksAndRoutine) {
    // The routine 19 rows follow two paths from state 0. Without the key it goes 1, 2 and ends;
    // with it, 10, 11, 12, 13 and ends. State 12 waits for scratch 3, holding at 39 and going on
    // at 40. The param is kept from state to state and picks the reload spot: 3342336 and 4653056
    // are 51 and 71 in 16.16 for param 0, 524288 and 2228224 are 8 and 34 for param 1.
    area_case_check({
        {"the passage", 136, C::CHOICE, 0, 0, nullptr, {"close", "routine 19 state 0 param 0", "lock"}},
        {"the other way", 136, C::CHOICE, 1, 0, nullptr, {"close", "routine 19 state 0 param 1", "lock"}},
        {"not now", 136, C::CHOICE, 1, 1, nullptr, {"close"}},
        {"the test taken", 136, C::CHOICE, 2, 0, nullptr, {"close", "scratch 0=6"}},
        {"the test declined", 136, C::CHOICE, 3, 1, nullptr, {"message 11"}},
        {"the test, a third answer", 136, C::CHOICE, 3, 2, nullptr, {"close"}},
        {"shut", 136, C::CALLOUT, 1, 0, deep_map, {}, 0, nullptr, [] { EXPECT_TRUE(passage_is(81)); }},
        {"open", 136, C::CALLOUT, 5, 0, deep_map, {}, 0, nullptr, [] { EXPECT_TRUE(passage_is(16)); }},
        {"the walk south", 136, C::CALLOUT, 0, 0, [] { g_field_actors[0].head.z = 0x200000; g_field_actors[0].head.facing = 5; },
         {"pc -2"}, 0, nullptr, [] { EXPECT_EQ(g_field_actors[0].script.steps_left, 1); }},
        {"the walk at its row", 136, C::CALLOUT, 0, 0, [] { g_field_actors[0].head.z = 0x21C000; g_field_actors[0].head.facing = 5; },
         {}},
        {"the walk to the far row", 136, C::CALLOUT, 0, 0,
         [] {
             g_field_actors[0].head.z = 0x300000;
             // The param picks the row where the walk ends. With param 0 it is over by z 0x21C000
             // (33.75), while with param 1 it still goes on at 0x300000 (48). The pc moves back by
             // 2 while the row is not reached and stays put once it is.
             g_event_routine_param = 1;
         },
         {"pc -2"}},

        {"no key", 136, C::CALL, 0, 0, [] { routine(0); }, {"routine 19 state 1 param 0"}, 0, run19},
        {"with the key", 136, C::CALL, 0, 0, [] { routine(0); sys_add_key_item(6); }, {"routine 19 state 10 param 0"}, 0, run19},
        {"no key: the message", 136, C::CALL, 0, 0, [] { routine(1); }, {"message 131", "routine 19 state 2 param 0", "request 2"},
         0, run19},
        {"no key: the end", 136, C::CALL, 0, 0, [] { routine(2); }, {"routine 0 state 0 param 0", "unlock"}, 0, run19},
        {"key: a message still open", 136, C::CALL, 0, 0, [] { routine(10); g_mode_request = REQUEST_MESSAGE; },
         {"flag 0.46 set"}, 0, run19},
        {"key: the message", 136, C::CALL, 0, 0, [] { routine(10); sys_set_flag(g_global_flags, 41); },
         {"message 130", "flag g.41 clear", "flag 0.46 set", "routine 19 state 11 param 0", "request 2"}, 0, run19},
        {"key: the cast walks", 136, C::CALL, 0, 0, [] { routine(11); }, {"routine 19 state 12 param 0"}, 0, run19},
        {"key: before the signal", 136, C::CALL, 0, 0, [] { routine(12); g_script_scratch[3] = 39; }, {}, 0, run19},
        {"key: the reload", 136, C::CALL, 0, 0, [] { routine(12); g_script_scratch[3] = 40; },
         {"routine 19 state 13 param 0", "area 136 3342336 4653056 129"}, 0, run19},
        {"key: the reload the other way", 136, C::CALL, 0, 0, [] { routine(12, 1); g_script_scratch[3] = 40; },
         {"routine 19 state 13 param 1", "area 136 524288 2228224 130"}, 0, run19},
        {"key: not yet reloaded", 136, C::CALL, 0, 0, [] { routine(13); g_script_scratch[3] = 40; }, {}, 0, run19},
        {"key: the end", 136, C::CALL, 0, 0, [] { routine(13, 1); sys_set_flag(g_module_flags, 46); },
         {"flag 0.46 clear", "routine 0 state 0 param 0", "unlock"}, 0, run19},
        {"a state that does nothing", 136, C::CALL, 0, 0, [] { routine(5); }, {}, 0, run19},

        {"139 the visitor opens the way", 139, C::CALLOUT, 0, 0, [] { g_party_actors[0].character.character_id = 5; },
         {"flag g.77 set"}, 0, nullptr, [] { EXPECT_FALSE(g_field_actors[0].head.flags & OBJ_ACTIVE); }},
        {"139 another leader", 139, C::CALLOUT, 0, 0, [] { g_party_actors[0].character.character_id = 4; }, {}},
        {"139 lever A", 139, C::CALL, 0, 0, [] { facing(1); }, {"flag g.92 set", "sound 516"}, 516, lever(90, 10)},
        {"139 lever B back", 139, C::CALL, 0, 0, [] { facing(7); sys_set_flag(g_global_flags, 93); }, {"flag g.93 clear", "sound 516"},
         516, lever(62, 66)},
        {"139 lever A from the side", 139, C::CALL, 0, 0, [] { facing(7); }, {}, 516, no_lever(90, 10)},
    });
}

// Without key item 6 either choice ends after message 131: no reload, no flag.
TEST(Areas136To139, WithoutTheKeyOnlyMessage131) {
    // Both directions of the passage are tried, each with answer 0, the one that starts routine
    // 19.
    for (uint8_t n : {0, 1}) {
        area_case_reset(136);
        g_message_choice = 0;
        g_area_code[136]->choice_handlers[n]();
        std::vector<uint16_t> shown;
        // The limit of 20 frames makes a routine that never ends fail the checks below instead of
        // hanging the test.
        for (int frame = 0; frame < 20 && g_event_routine == 19; frame++) {
            g_message_id = 0;
            run19();
            if (g_mode_request == REQUEST_MESSAGE) {
                shown.push_back(g_message_id);
                // Without this the same request would be recorded again on the next frame, and the
                // list would hold 131 more than once.
                g_mode_request = REQUEST_NONE;  // the window is read and closed
            }
        }
        // An exact match on the whole list, so a second message fails as surely as a wrong one.
        EXPECT_EQ(shown, std::vector<uint16_t>{131}) << int(n);
        EXPECT_EQ(g_event_routine, 0);
        EXPECT_FALSE(sys_test_flag(g_global_flags, 41));
        // Flag 46 is the one the key path sets in state 10, so finding it clear shows that path
        // was not entered.
        EXPECT_FALSE(sys_test_flag(g_module_flags, 46));
    }
}

// The timing test reads the count alone: 98 to 102 pass whatever the frame and pace bits hold.
TEST(Areas136To139, TheTimingWindow) {
    // Only the low byte decides in these rows: 0x8064 holds 0x64, which is 100 and passes with 10,
    // while 0xFF61 holds 97 and gives 30. The limits are tried from both sides, 97 against 98 and
    // 102 against 103.
    const struct {
        uint16_t counter;
        uint8_t want;
    } cases[] = {{0x0062, 10}, {0x0066, 10}, {0x8064, 10}, {0x7F62, 10}, {0xFF66, 10},
                 {0x0061, 30}, {0x0067, 30}, {0xFF61, 30}, {0x8067, 30}, {0x0000, 30}};
    for (const auto& c : cases) {
        area_case_reset(136);
        g_event_counter = c.counter;
        area_136_callout_06();
        EXPECT_EQ(g_script_scratch[0], c.want) << std::hex << c.counter;
    }
}

// The balloons take their heights from the member of their slot (callout 8: of slot 1 over slot
// 0); an id past the 8-entry table gives 0.
TEST(Areas136To139, TheBalloons) {
    // Slot is where the balloon must appear, which need not be where its height comes from.
    // Callout 8 hangs it over slot 0 yet reads the id in slot 1, and callout 3 uses the fixed id 5
    // in slot 2, so its id_in_slot1 of 0 plays no part.
    const struct {
        uint8_t callout;
        int slot;
        uint8_t symbol;
        uint8_t id_in_slot1;
        int8_t height;
    } cases[] = {
        {2, 1, 2, 4, 40}, {3, 2, 2, 0, 38}, {4, 1, 1, 5, 44}, {7, 1, 3, 7, 38}, {8, 0, 1, 4, 48}, {2, 1, 2, 9, 0},
    };
    for (const auto& c : cases) {
        area_case_reset(136);
        g_party_count = 3;
        // Slots 0 and 2 keep the same ids in each case; only the member in slot 1 varies. In the
        // last row id 9 replaces the 4 of the first, and callout 2 gives 0 instead of 40.
        const uint8_t ids[3] = {0, c.id_in_slot1, 5};
        for (int i = 0; i < 3; i++) {
            g_party_actors[i].head.flags = OBJ_ACTIVE;
            g_party_actors[i].character.character_id = ids[i];
            g_party_actors[i].head.screen_x = static_cast<int16_t>(100 + i);
        }
        // Emptied so that the balloon takes object 0, which is read below.
        std::memset(g_effect_objects, 0, sizeof g_effect_objects);
        g_area_code[136]->routines[c.callout]();
        const EffectObject& e = g_effect_objects[0];
        EXPECT_EQ(e.slot, 6) << int(c.callout);
        EXPECT_EQ(e.kind, c.symbol) << int(c.callout);
        EXPECT_EQ(e.velocity_z, c.height) << int(c.callout) << " " << int(c.id_in_slot1);
        // Checks the place apart from the height: x 100 for callout 8 means slot 0, even though
        // the height came from slot 1.
        EXPECT_EQ(e.screen_x, 100 + c.slot) << int(c.callout);
    }
}

// The entry hook turns extra actor 0 to script 2 or 4 by where the party came from.
TEST(Areas136To139, TheEntryByZones) {
    // Only the two crossings between zones 1 and 4 choose a script. Staying in one zone, or coming
    // from zone 0, must leave the index alone.
    const struct {
        uint8_t from, to, script;
    } cases[] = {{1, 4, 2}, {4, 1, 4}, {1, 1, 9}, {4, 4, 9}, {0, 4, 9}};
    for (const auto& c : cases) {
        area_case_reset(136);
        // A value the hook does not write in these cases, so a 9 afterwards means the script was
        // left untouched.
        g_extra_actors[0].script.script_index = 9;
        g_prev_area_zone = c.from;
        g_area_entry_zone = c.to;
        g_area_code[136]->entry_hook();
        EXPECT_EQ(g_extra_actors[0].script.script_index, c.script) << int(c.from) << ">" << int(c.to);
    }
    // The zones are globals, so they are cleared to keep the last case from leaking into later
    // tests.
    g_prev_area_zone = 0;
    g_area_entry_zone = 0;
}

// The levers keep no cool-down: presses on consecutive frames toggle each time.
TEST(Areas136To139, TheLeversToggleOnConsecutivePresses) {
    area_case_reset(139);
    facing(1);
    // Nothing is reset between presses, so each one starts from the flag the last one left: set
    // after presses 1 and 3, clear after 2 and 4.
    for (int press = 1; press <= 4; press++) {
        EXPECT_EQ(area_139_action_hook(90, 10), 1);
        EXPECT_EQ(sys_test_flag(g_global_flags, 92), press % 2 == 1) << press;
    }
}

}  // namespace
