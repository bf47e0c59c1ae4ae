// The shared routines and patterns, each a row of a table of cases.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "areas/area_patterns.h"
#include "areas/areas.h"
#include "core/data/flags.h"
#include "core/data/game_state.h"
#include "core/party/items.h"
#include "core/ui/message_window.h"
#include "core/media/sound_driver.h"
#include "events/global_events.h"
#include "field/field.h"
#include "field/actors/field_actor.h"
#include "field/party/party.h"
#include "field/party/party_actor.h"
#include "field/story_names.h"
#include "field/actors/view.h"
#include "field/actors/view_actor.h"
#include "menus/menus.h"
#include "platform/random.h"
#include "support/kits/area_kit.h"
#include "support/kits/field_kit.h"
#include "support/doubles/story_doubles.h"

namespace {

// The shared state the patterns write, compared whole.
struct Snapshot {
    // Compared as well as the script results because the handlers answer by changing the message:
    // NONE for a closed window, or the number of the next message.
    uint16_t message_id;
    // Four bytes wide to match the memcpy in snapshot() and the memset in start_state(); a handler
    // that wrote a neighbouring byte would show up here.
    uint8_t scratch[4];
    int routine, state, param;
    uint8_t apprentice_state, apprentice_option;
    // Holds the raw result of sys_test_flag, and the travel rows expect 1, so the flag test has to
    // give exactly 1 for a set flag and not just any nonzero value.
    int global_flag_30;
    // The defaulted comparison goes through the members in turn, the scratch array element by
    // element, so a field added to the struct joins every row's check by itself.
    bool operator==(const Snapshot&) const = default;
};

// Copies the globals by value, so a result stays as it was even when the next row resets the
// state.
Snapshot snapshot() {
    Snapshot s{};
    s.message_id = g_message_id;
    std::memcpy(s.scratch, g_script_scratch, 4);
    s.routine = g_event_routine;
    s.state = g_event_routine_state;
    s.param = g_event_routine_param;
    s.apprentice_state = g_apprentice_state;
    s.apprentice_option = g_apprentice_option;
    s.global_flag_30 = sys_test_flag(g_global_flags, 30);
    return s;
}

// Before every row: message 7 showing, routine 7 running in state 3 with parameter 9.
constexpr uint16_t k_shown = 7;
// The routine, state and parameter start at nonzero values so that a handler which wrongly clears
// or rewrites them is noticed. Rows for declined answers expect 7, 3, 9 back untouched. The answer
// is not set here; the loop writes it for each row.
void start_state() {
    g_message_id = k_shown;
    std::memset(g_script_scratch, 0, 4);
    g_event_routine = 7;
    g_event_routine_state = 3;
    g_event_routine_param = 9;
    g_apprentice_state = 0;
    g_apprentice_option = 0;
    sys_clear_flag(g_global_flags, 30);
}

constexpr uint16_t NONE = MESSAGE_NONE;
// Answers 0 and 1 lead to messages 40 and 41, and answer 2 meets the closing entry. Answer 3 lies
// beyond the three entries and must close the window as well.
const uint16_t k_table[] = {40, 41, NONE};

// Two traces: travel(2, 3, 30) with answer 1 closes the message, sets flag 30 and starts routine 5
// in state 0 with parameter 3, the second destination; answer 2 closes the message and leaves
// routine 7 running. The teacher handler with an answer other than 0 shows message 51 and also
// moves the apprentice state to 6.
TEST(AreaPatterns, ChoiceHandlers) {
    struct Case {
        const char* name;
        // A std::function, so that plain handlers and lambdas binding a handler's arguments fit
        // the same column.
        std::function<void()> handler;
        int8_t answer;
        Snapshot after;  // from start_state
    };
    // Columns: message, scratch 0-3, routine/state/param, apprentice state/option, flag 30.
    const Case cases[] = {
        {"close", area_choice_close, 1, {NONE, {}, 7, 3, 9, 0, 0, 0}},
        {"store 0", [] { area_choice_store(3, 11, 22); }, 0, {NONE, {0, 0, 0, 11}, 7, 3, 9, 0, 0, 0}},
        {"store 1", [] { area_choice_store(3, 11, 22); }, 1, {NONE, {0, 0, 0, 22}, 7, 3, 9, 0, 0, 0}},
        {"store 2 only closes", [] { area_choice_store(3, 11, 22); }, 2, {NONE, {}, 7, 3, 9, 0, 0, 0}},
        {"table 1", [] { area_choice_message_table(k_table); }, 1, {41, {}, 7, 3, 9, 0, 0, 0}},
        {"table entry closes", [] { area_choice_message_table(k_table); }, 2, {NONE, {}, 7, 3, 9, 0, 0, 0}},
        {"table past its end", [] { area_choice_message_table(k_table); }, 3, {NONE, {}, 7, 3, 9, 0, 0, 0}},
        {"message store 0", [] { area_choice_message_store(k_table, 5, 6); }, 0, {40, {5}, 7, 3, 9, 0, 0, 0}},
        {"message store 2", [] { area_choice_message_store(k_table, 5, 6); }, 2, {NONE, {}, 7, 3, 9, 0, 0, 0}},
        {"teacher 0", [] { area_choice_teacher(50, 51); }, 0, {50, {}, 7, 3, 9, 0, 0, 0}},
        {"teacher other", [] { area_choice_teacher(50, 51); }, 2, {51, {}, 7, 3, 9, 6, 0, 0}},
        {"travel 0", [] { area_choice_travel(2, 3, 30); }, 0, {NONE, {}, 5, 0, 2, 0, 0, 1}},
        {"travel 1", [] { area_choice_travel(2, 3, 30); }, 1, {NONE, {}, 5, 0, 3, 0, 0, 1}},
        {"travel 2", [] { area_choice_travel(2, 3, 30); }, 2, {NONE, {}, 7, 3, 9, 0, 0, 0}},
        {"services", area_choice_offer_services, 0, {NONE, {}, 10, 5, 255, 0, 0, 0}},
        {"services declined", area_choice_offer_services, 1, {NONE, {}, 7, 3, 9, 0, 0, 0}},
        {"rest", area_choice_offer_rest, 0, {NONE, {}, 10, 0, 255, 0, 0, 0}},
        {"rest declined", area_choice_offer_rest, 1, {NONE, {}, 7, 3, 9, 0, 0, 0}},
        {"option 3", area_choice_apprentice_option_3, 1, {NONE, {}, 7, 3, 9, 0, 3, 0}},
        {"option 3 answer 0", area_choice_apprentice_option_3, 0, {NONE, {}, 7, 3, 9, 0, 0, 0}},
        {"option 5", area_choice_apprentice_option_5, 2, {NONE, {}, 7, 3, 9, 0, 5, 0}},
    };
    // The state is rebuilt before each row because the handlers write shared globals; otherwise
    // one row's flag or routine would leak into the next.
    for (const Case& c : cases) {
        start_state();
        g_message_choice = c.answer;
        c.handler();
        // The row name is printed on failure, since a bare comparison of two structs would not
        // tell which case broke.
        EXPECT_TRUE(snapshot() == c.after) << c.name;
    }
}

// The player is locked first so that the unlock can be seen. The lock shows in two places, bit
// 0x100 of the player flags and the scene flag, and finishing must clear both as well as the
// routine, its state and its parameter.
TEST(AreaPatterns, FinishingARoutineUnlocksAndClearsIt) {
    story_doubles_reset();
    start_state();
    fld_lock_player();
    EXPECT_EQ(area_finish_event_routine(), 0);
    EXPECT_EQ(g_event_routine, 0);
    EXPECT_EQ(g_event_routine_state, 0);
    EXPECT_EQ(g_event_routine_param, 0);
    EXPECT_EQ(g_player_flags & 0x100, 0);
    EXPECT_EQ(g_event_scene_flags & SCENE_FLAG_PLAYER_LOCKED, 0);
}

// Teacher 16's handler, whose area the tables do not name, starts the apprenticeship as the others do.
TEST(AreaPatterns, TeacherHandlerLocksAndStartsTheApprenticeship) {
    story_doubles_reset();
    start_state();
    // Checks the slot itself before the call, so the test covers both where the handler is
    // registered and what it does.
    EXPECT_EQ(g_object_handlers[49], area_object_handler_49);
    // A null object is enough here: the outcome rests on the shared event state, not on the object
    // that was touched.
    EXPECT_EQ(area_object_handler_49(nullptr, g_global_flags), 0);
    EXPECT_EQ(g_event_routine, EVENT_ROUTINE_APPRENTICE);
    EXPECT_EQ(g_event_routine_state, 0);
    // The parameter carries the teacher's number, 16, which differs from the handler's slot, 49.
    // State 3 from start_state() must also have gone back to 0.
    EXPECT_EQ(g_event_routine_param, 16);
    EXPECT_NE(g_event_scene_flags & SCENE_FLAG_PLAYER_LOCKED, 0);
}

// ---------------------------------------------------------------------------------------------
// Callouts

struct CalloutWorld {
    // Signed 16-bit like the expected values in the rows, which lets the wrapped x offset be
    // compared directly.
    int16_t x, y, z;
    uint8_t redraw;
    uint16_t pc;
    bool operator==(const CalloutWorld&) const = default;
};

// Reads the camera from globals but the program counter from the script state passed in, the same
// one the script context points at during the call.
CalloutWorld callout_world(const MoveScriptState& s) {
    return {g_camera_offset_x, g_camera_offset_y, g_camera_offset_z, g_map_redraw, s.program_counter};
}

// Camera rows add to an offset of 10 and expect redraw 2: up 20 gives 30, a z step of -160 gives
// -150. Adding 32767 to 10 gives 32777, which wraps in 16 bits to -32759. Script rows leave the
// camera and redraw alone and move the program counter from 20: a skip of 6 gives 26, and a wait
// steps back 2 to 18 so that the callout runs again.
TEST(AreaPatterns, CameraAndProgramCounterCallouts) {
    AreaKit kit(49);
    kit.party({3, 5});
    // The skip rows compare against this member, so asking for 3 skips and asking for 5 does not.
    g_party_member_current = &g_party_actors[1];  // member 5
    // Flags count from the lowest bit of each byte: flag 10 is bit 2 of byte 1, hence 0x04, and
    // its neighbour flag 9 stays clear.
    uint8_t flags[2] = {0x00, 0x04};              // flag 10 set
    struct Case {
        const char* name;
        std::function<void()> callout;
        CalloutWorld after;  // from offsets (10, 10, 10), no redraw, program counter 20
    };
    const Case cases[] = {
        {"y up 20", area_callout_camera_y_up20, {10, 30, 10, 2, 20}},
        {"y down 20", area_callout_camera_y_down20, {10, -10, 10, 2, 20}},
        {"y up 4", area_callout_camera_y_up4, {10, 14, 10, 2, 20}},
        {"y down 4", area_callout_camera_y_down4, {10, 6, 10, 2, 20}},
        {"y reset", area_callout_camera_y_reset, {10, 0, 10, 2, 20}},
        {"x reset", area_callout_camera_x_reset, {0, 10, 10, 2, 20}},
        {"z low", area_callout_camera_z_low, {10, 10, -256, 2, 20}},
        {"z reset", area_callout_camera_z_reset, {10, 10, 0, 2, 20}},
        {"z step", [] { area_callout_camera_step(CameraAxis::Z, -160); }, {10, 10, -150, 2, 20}},
        {"x step wraps", [] { area_callout_camera_step(CameraAxis::X, 32767); }, {-32759, 10, 10, 2, 20}},
        {"skip: not member 3", [] { area_callout_skip_unless_member(3, 6); }, {10, 10, 10, 0, 26}},
        {"no skip: member 5", [] { area_callout_skip_unless_member(5, 6); }, {10, 10, 10, 0, 20}},
        {"wait: flag 9 clear", [&] { area_callout_wait_flag(flags, 9); }, {10, 10, 10, 0, 18}},
        {"go on: flag 10 set", [&] { area_callout_wait_flag(flags, 10); }, {10, 10, 10, 0, 20}},
    };
    for (const Case& c : cases) {
        // All three offsets start alike and nonzero, so a reset to 0 is visible and a change on
        // the wrong axis is too.
        g_camera_offset_x = g_camera_offset_y = g_camera_offset_z = 10;
        g_map_redraw = 0;
        kit.script({}, 20);
        // The callouts take no script argument and reach the program counter through this pointer,
        // so it must be set before the call.
        g_script_context = &kit.state;
        c.callout();
        EXPECT_TRUE(callout_world(kit.state) == c.after) << c.name;
    }
}

TEST(AreaPatterns, ViewScriptMusicFlagAndCellCallouts) {
    AreaKit kit(7);
    story_doubles_reset();
    for (auto [callout, n] : {std::pair{&area_callout_view_script_0, 0}, std::pair{&area_callout_view_script_3, 3}}) {
        // Cleared for each callout; otherwise the 1 left by the first would hide a second one that
        // does not start the view actor.
        g_view_actor.head.mode = 0;
        callout();
        EXPECT_EQ(g_view_actor.head.mode, 1);
        EXPECT_EQ(g_view_actor.script.script_index, n);
    }
    // The general form takes the script index as an argument; the numbered callouts above have
    // theirs built in.
    area_callout_view_script(9);
    EXPECT_EQ(g_view_actor.script.script_index, 9);

    area_callout_music_fade10();  // a fade that stops the music at its end
    EXPECT_EQ(g_music_fade_steps, 10u);
    EXPECT_EQ(g_music_fade_stop, 1u);

    // Points the module flags at real storage inside the game state before the callout writes
    // through the pointer.
    g_module_flags = g_game_state.module_flag_blocks[4];
    std::memset(g_module_flags, 0, 8);
    // Flag 12 is bit 4 of byte 1 (12 = 8 + 4), so setting it leaves 0x10 there. The same callout
    // with false clears it again.
    area_callout_module_flag(true, 12);
    EXPECT_EQ(g_module_flags[1], 0x10);
    area_callout_module_flag(false, 12);
    EXPECT_EQ(g_module_flags[1], 0);

    FieldMapBuilder map(6, 4);
    kit.use_map(map);
    // Each entry is x, z and the code to write. Cell (1, 2) is listed twice, which makes the
    // result depend on the entries being applied in list order.
    const AreaCellCode cells[] = {{1, 2, 81}, {4, 3, 192}, {1, 2, 0}};
    area_callout_set_cells(cells);
    EXPECT_EQ(fld_read_attr_grid(1, 2), 0);  // the later write wins
    EXPECT_EQ(fld_read_attr_grid(4, 3), 192);
}

TEST(AreaPatterns, SpawnEffectFillsTheListedFieldsAndWaitsWhenAsked) {
    AreaKit kit(7);
    // Places the program counter at 10, the value the waiting and non-waiting calls below are
    // measured against.
    kit.script({0xDE, 4}, 10);
    g_script_context = &kit.state;
    std::memset(g_effect_objects, 0, sizeof g_effect_objects);
    // Occupies the first slot, so the spawn has to search on and take the second.
    g_effect_objects[0].flags = OBJ_ACTIVE;
    g_effect_objects[1].kind = 99;  // a value the spawn does not list stays
    // The second value is a mask of the fields to fill. Position and timer are listed, so the
    // coordinates and 15 arrive; the 7 is carried in the spawn but not listed, so it must not
    // reach the object.
    const AreaEffectSpawn spawn{42, AREA_FX_POSITION | AREA_FX_TIMER, 0x30000, 0x48000, 0x10000, 7, 0, 15, 0};
    EffectObject* e = area_callout_spawn_effect(spawn, true);
    // An assertion rather than an expectation, because the lines below read through the pointer
    // and a failed spawn returns null.
    ASSERT_EQ(e, &g_effect_objects[1]);
    EXPECT_EQ(e->flags, OBJ_ACTIVE);
    EXPECT_EQ(e->slot, 42);  // the kind byte
    EXPECT_EQ(e->x, 0x30000);
    EXPECT_EQ(e->z, 0x48000);
    EXPECT_EQ(e->height, 0x10000);
    EXPECT_EQ(e->step_frames, 15);  // the timer
    EXPECT_EQ(e->kind, 99);         // the parameter, not listed
    // Asking to wait changes nothing when a slot was free: the script goes straight on.
    EXPECT_EQ(kit.state.program_counter, 10);

    // With every slot taken the spawn returns null. Without waiting the script moves on and the
    // effect is dropped; with waiting the program counter goes back 2, from 10 to 8.
    for (EffectObject& o : g_effect_objects) o.flags = OBJ_ACTIVE;
    EXPECT_EQ(area_callout_spawn_effect(spawn, false), nullptr);
    EXPECT_EQ(kit.state.program_counter, 10);
    EXPECT_EQ(area_callout_spawn_effect(spawn, true), nullptr);
    EXPECT_EQ(kit.state.program_counter, 8);  // runs again next frame
    // The effect pool is shared, so it is emptied for the tests that follow.
    std::memset(g_effect_objects, 0, sizeof g_effect_objects);
}

// Global because the table holds plain function pointers, which cannot carry a captured log.
std::vector<int> g_local_runs;
// Each routine moves the object to another state, so the next dispatch shows that the byte is read
// afresh on every call.
void local_0() { g_local_runs.push_back(0); g_current_object->sub_sub_state = 1; }
void local_1() { g_local_runs.push_back(1); g_current_object->sub_sub_state = 5; }
const AreaRoutine k_local_states[] = {local_0, local_1};

// The second argument picks which state byte is used: 4 follows sub_sub_state through 0, 1 and 5,
// and 1 follows mode. The runs are therefore 0, 1, nothing for 5, then 1 again through mode,
// although sub_sub_state still holds 5 at that point.
TEST(AreaPatterns, LocalDispatcherRunsTheStateOfTheChosenByte) {
    g_local_runs.clear();
    ObjectHead object{};
    g_current_object = &object;
    area_dispatch_local(k_local_states, 4);  // third sub-state 0
    area_dispatch_local(k_local_states, 4);  // 1
    area_dispatch_local(k_local_states, 4);  // 5: past the table, nothing
    object.mode = 1;
    area_dispatch_local(k_local_states, 1);  // an effect's state byte
    EXPECT_EQ(g_local_runs, (std::vector<int>{0, 1, 1}));
    EXPECT_EQ(object.sub_sub_state, 5);
    // The object lives on this function's stack, so the global pointer must not outlast it.
    g_current_object = nullptr;
}

// ---------------------------------------------------------------------------------------------
// Entry hook and rewards

TEST(AreaPatterns, RandomVisitor) {
    struct Case {
        const char* name;
        // Weights are added up until the sum passes the roll. With a roll of 41, tens give 10, 20,
        // 30, 40, 50, so the fifth visitor is taken. In the second row 41 is not below 41, and
        // adding 1 gives 42, so the second is.
        uint8_t weights[AREA_VISITOR_COUNT];
        int shown;        // -1: none
        // The second number picks the place and is drawn just when a visitor was chosen, so the
        // row with no visitor takes one.
        int draws;        // random numbers taken
    };
    // After a reset the generator's first numbers are 41 (& 63: 41) and 18467 (& 7: 3).
    const Case cases[] = {
        {"fifth visitor", {10, 10, 10, 10, 10, 10, 2, 2}, 4, 2},
        {"weight reached exactly moves on", {41, 1, 0, 0, 0, 0, 0, 0}, 1, 2},
        {"no weight stops it", {0, 0, 0, 0, 0, 0, 0, 0}, -1, 1},
    };
    // The second draw gives 3, which selects {5, 2}. The other points differ from it, so a wrong
    // index would put the visitor elsewhere.
    const uint8_t points[AREA_VISITOR_COUNT][2] = {{1, 1}, {2, 1}, {3, 1}, {5, 2}, {4, 4}, {0, 0}, {0, 0}, {0, 0}};
    AreaKit kit(9);
    FieldMapBuilder map(8, 6);
    map.flat(5, 2, 3);
    kit.use_map(map);
    // Positions are 16.16 fixed point, so cell 5 is 5 << 16. The ground height comes back in whole
    // units and is scaled by 65536 for the comparison below.
    const int16_t ground = fld_ground_height(5 << 16, 2 << 16);
    for (const Case& c : cases) {
        // Every actor starts active, so hiding the visitors that were not chosen is something the
        // hook has to do and the test can see.
        for (FieldActor& a : g_field_actors) a = FieldActor{}, a.head.flags = OBJ_ACTIVE;
        g_party_actors[0].walk.encounter_counter = 30;
        kit.reset_random();
        // Runs the generator the expected number of steps and keeps its state, then resets it for
        // the hook. Equal states afterwards mean the hook drew exactly that many numbers.
        for (int i = 0; i < c.draws; ++i) plat_rand();
        const uint32_t after_draws = g_rand_state;
        kit.reset_random();
        area_entry_random_visitor(c.weights, points);
        EXPECT_EQ(g_rand_state, after_draws) << c.name;
        for (int i = 0; i < FIELD_ACTOR_COUNT; ++i) {
            // Actors from AREA_VISITOR_COUNT on are not candidates and must keep their active
            // flag, whichever visitor was picked.
            const bool shown = i == c.shown || i >= AREA_VISITOR_COUNT;
            EXPECT_EQ(g_field_actors[i].head.flags, shown ? OBJ_ACTIVE : 0) << c.name << " actor " << i;
        }
        if (c.shown >= 0) {
            const ObjectHead& h = g_field_actors[c.shown].head;
            EXPECT_EQ(h.x, 5 << 16) << c.name;
            EXPECT_EQ(h.z, 2 << 16) << c.name;
            EXPECT_EQ(h.height, ground * 65536) << c.name;
        }
        // Checked in every row, so the step count ends at 25 even when nobody appears.
        EXPECT_EQ(g_leader_step_count, 25) << c.name;
    }
    // Guards the height check above: with ground at 0 it would also pass for a visitor whose
    // height was never set.
    EXPECT_NE(ground, 0);
}

// A reward is given whole or not at all, and marked given only when it was.
TEST(AreaPatterns, RewardIsGivenOnlyWhenAllOfItFits) {
    struct Case {
        const char* name;
        uint8_t held;    // count already held (0: none)
        uint8_t count;
        bool full;       // every inventory entry taken by other items
        bool given;
        uint8_t after;
    };
    // The limit is 99 per item. 97 + 5 = 102 is refused and leaves 97, not a count topped up to
    // 99; 97 + 2 lands exactly on the limit and is accepted.
    const Case cases[] = {
        {"new", 0, 1, false, true, 1},
        {"97 and 5 more do not fit", 97, 5, false, false, 97},
        {"97 and 2 more fit", 97, 2, false, true, 99},
        {"already 99", 99, 1, false, false, 99},
        {"inventory full", 0, 1, true, false, 0},
    };
    constexpr uint8_t id = 40;
    for (const Case& c : cases) {
        std::memset(&g_inventory, 0, sizeof g_inventory);
        if (c.full) {
            for (int i = 0; i < INVENTORY_ENTRIES; ++i) {
                // The filler ids run from 100 to 199, so none equals the rewarded id 40 and the
                // reward would need an entry of its own.
                g_inventory.ids[0][i] = static_cast<uint8_t>(100 + (i % 100));
                g_inventory.counts[0][i] = 1;
            }
        }
        if (c.held) {
            // Put in the fourth entry, not the first, so the item has to be found by its id.
            g_inventory.ids[0][3] = id;
            g_inventory.counts[0][3] = c.held;
        }
        EXPECT_EQ(area_add_reward_item(0, id, c.count), c.given) << c.name;
        EXPECT_EQ(sys_count_item(0, id, false), c.after) << c.name;
    }
    std::memset(&g_inventory, 0, sizeof g_inventory);
    // Category 4 goes to the key items, so it is checked with sys_has_key_item instead of a count.
    EXPECT_TRUE(area_add_reward_item(4, 3, 1));  // a key item
    EXPECT_TRUE(sys_has_key_item(3));
}

}  // namespace
