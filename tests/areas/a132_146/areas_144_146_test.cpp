// Areas 144 to 146: the choices, callouts, hooks, handlers and routine 20 as a table of cases;
// area 144's script choice; area 145's mirrors, the beam read from its segments frame by frame,
// the drop and the sky behind the puzzle.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "areas/a132_146/area_144_146.h"
#include "areas/area_code.h"
#include "areas/areas.h"
#include "core/data/flags.h"
#include "core/data/game_state.h"
#include "core/data/area_state.h"
#include "core/data/mode_state.h"
#include "core/flow/transitions.h"
#include "core/party/characters.h"
#include "core/party/items.h"
#include "core/ui/message_window.h"
#include "effects/effects.h"
#include "events/global_events.h"
#include "field/actors/actor_modes.h"
#include "field/actors/field_actor.h"
#include "field/actors/view_actor.h"
#include "field/field.h"
#include "field/map/map_window.h"
#include "field/party/party_actor.h"
#include "field/story_names.h"
#include "support/builders/sound_bank_builder.h"
#include "support/kits/area_cases.h"
#include "support/kits/effects_kit.h"

namespace {

using C = AreaCase;

// Sets up a routine in mid-course with the player locked. The lock belongs to the setup and is not
// reported, so a row that lists "unlock" shows the routine letting the player go.
void routine(uint8_t n, int8_t state) {
    g_event_routine = n;
    g_event_routine_state = state;
    fld_lock_player();
}
void run20() { g_event_routines[20](); }
// The order of the ids is the order of the slots, which lets the rows show that callout 4 goes by
// its own list and not by who stands first.
void party(std::initializer_list<uint8_t> ids) {
    g_party_count = 0;
    for (uint8_t id : ids) {
        g_party_actors[g_party_count].head.flags = OBJ_ACTIVE;
        g_party_actors[g_party_count++].character.character_id = id;
    }
}
// Stands the leader in the middle of a tile: tile 28 becomes 0x1C8000. The facing is set with it
// because the posts and the ledge look at both.
void leader_at(int tx, int tz, uint8_t facing) {
    g_party_actors[0].head.x = tx << 16 | 0x8000;
    g_party_actors[0].head.z = tz << 16 | 0x8000;
    g_party_actors[0].head.facing = facing;
}
// The cell comes from the arguments and the facing from the leader, so the post rows can leave the
// leader at tile 0, 0.
std::function<void()> hook(int x, int z, int8_t want) {
    return [x, z, want] { EXPECT_EQ(area_145_action_hook(x, z), want); };
}
// Takes raw 16.16 coordinates and not tiles, since the ledge answers at one exact z: 0x98000 (9.5)
// is taken and 0x98001 is not.
std::function<void()> step(int32_t x, int32_t z, int8_t want) {
    return [x, z, want] { EXPECT_EQ(area_145_step_trigger(x, z), want); };
}
// Marks every effect slot as used, so the next spawn finds no room and its caller has to wait.
void fill_pool() {
    for (EffectObject& e : g_effect_objects) e.flags = OBJ_ACTIVE;
}

TEST(Areas144To146, TheChoicesCalloutsHooksHandlersAndRoutine) {
    // Some rows come in pairs that differ in one condition. The posts need flag 9 of module block
    // 13 and the right facing. The firing goes to state 11 when its pan finds an effect slot and
    // to state 9 when it does not. The ledge move names sound 524 both times but lists it only for
    // the first move, while flag 46 is still clear.
    area_case_check({
        {"144 first answer", 144, C::CHOICE, 0, 0, nullptr, {"close", "scratch 0=30"}},
        {"144 other answer", 144, C::CHOICE, 0, 2, nullptr, {"close", "scratch 0=35"}},
        {"144 the scene", 144, C::CHOICE, 1, 0, nullptr, {"close", "scratch 0=5", "scene 7.20"}},
        {"144 declined", 144, C::CHOICE, 1, 1, nullptr, {"close"}},
        {"144 skip for member 4", 144, C::CALLOUT, 2, 0, [] { party({0, 1, 4}); }, {"pc 3"}},
        {"144 no skip for member 2", 144, C::CALLOUT, 2, 0, [] { party({0, 1, 2}); }, {}},
        {"144 skip for member 2", 144, C::CALLOUT, 3, 0, [] { party({0, 1, 2}); }, {"pc 3"}},
        {"144 walks north to its row", 144, C::CALLOUT, 4, 0, [] { g_field_actors[0].head.z = 0x1D0000; },
         {"player flags 0x0008"}, 0, nullptr, [] {
             // From z 29 (0x1D0000) to its row at 28 is one tile, and the callout gives it two
             // steps. On the row already, the next case expects only the player flags.
             EXPECT_EQ(g_field_actors[0].script.steps_left, 2);
             EXPECT_EQ(g_field_actors[0].head.facing & 7, 1);
         }},
        {"144 already on its row", 144, C::CALLOUT, 4, 0, [] { g_field_actors[0].head.z = 0x1C0000; },
         {"player flags 0x0008"}},
        {"144 the spawn", 144, C::CALLOUT, 5, 0, nullptr, {"effect kind 133"}, 0, nullptr,
         [] { EXPECT_EQ(g_effect_objects[0].parameter, 0); }},
        {"144 the spawn waits", 144, C::CALLOUT, 5, 0, fill_pool, {"pc -2"}},

        {"145 the puzzle", 145, C::CHOICE, 0, 0, nullptr, {"close", "scratch 0=10", "scene 3.10"}},
        {"145 not now", 145, C::CHOICE, 0, 1, nullptr, {"close", "scratch 0=8"}},
        {"145 the way back", 145, C::CALLOUT, 2, 0, nullptr, {"area 112 819200 5767168 129"}},
        {"145 the list's order wins", 145, C::CALLOUT, 4, 0, [] { party({2, 5}); }, {"message 1", "request 2"}},
        {"145 the third pick", 145, C::CALLOUT, 6, 0, [] { party({4, 2}); }, {"message 13", "request 2"}},
        {"145 nobody listed", 145, C::CALLOUT, 5, 0, [] { party({0, 1, 3}); }, {}},
        {"145 the key", 145, C::CALLOUT, 7, 0, nullptr, {"message 2", "key 11 +1", "request 2"}},
        {"145 the key with no room", 145, C::CALLOUT, 7, 0,
         [] { std::memset(g_inventory.key_items, 1, sizeof g_inventory.key_items); }, {"message 3", "request 2"}},
        {"145 key held: skip", 145, C::CALLOUT, 8, 0, [] { sys_add_key_item(11); }, {"pc 3"}},
        {"145 key not held", 145, C::CALLOUT, 8, 0, nullptr, {}},

        {"145 the firing post", 145, C::CALL, 0, 0, [] { sys_set_flag(g_module_flag_blocks[13], 9); leader_at(0, 0, 1); },
         {"routine 20 state 10 param 0", "lock"}, 0, hook(62, 93, 1)},
        {"145 a mirror post", 145, C::CALL, 0, 0, [] { sys_set_flag(g_module_flag_blocks[13], 9); leader_at(0, 0, 7); },
         {"routine 20 state 6 param 0", "lock"}, 0, hook(57, 104, 1)},
        {"145 the post facing away", 145, C::CALL, 0, 0, [] { sys_set_flag(g_module_flag_blocks[13], 9); leader_at(0, 0, 3); },
         {}, 0, hook(62, 93, 0)},
        {"145 the posts before the story allows", 145, C::CALL, 0, 0, [] { leader_at(0, 0, 1); }, {}, 0, hook(62, 93, 0)},

        {"145 the ledge", 145, C::CALL, 0, 0, [] { leader_at(28, 9, 0); }, {"routine 20 state 25 param 0", "lock"}, 0,
         step(0x1B8000, 0x98000, 1)},
        {"145 the ledge's row, not its middle", 145, C::CALL, 0, 0, [] { leader_at(28, 9, 0); }, {}, 0,
         step(0x1B8000, 0x98001, 0)},
        {"145 the ledge with the leader elsewhere", 145, C::CALL, 0, 0, [] { leader_at(30, 9, 0); }, {}, 0,
         step(0x1B8000, 0x98000, 0)},
        {"145 zone 4 after the puzzle", 145, C::CALL, 0, 0,
         [] {
             // Needs all three: entry zone 4, flag 45 for the solved puzzle, and the leader on the
             // spot with facing 6. Scratch byte 0 starts at 3 so that its reset to 0 shows. The
             // next row leaves out flag 45, and the trigger returns 0.
             g_area_entry_zone = 4;
             sys_set_flag(g_global_flags, 45);
             leader_at(10, 99, 6);
             g_script_scratch[0] = 3;
         },
         {"scratch 0=0"}, 0, step(10 << 16, 99 << 16, 1)},
        {"145 zone 4 before it", 145, C::CALL, 0, 0, [] { g_area_entry_zone = 4; leader_at(10, 99, 6); }, {}, 0,
         step(10 << 16, 99 << 16, 0)},

        {"145 a mirror's turn", 145, C::CALL, 0, 0, [] { routine(20, 4); }, {"scratch 3=4", "routine 20 state 8 param 0"}, 0,
         run20},
        {"145 the mirror has turned", 145, C::CALL, 0, 0, [] { routine(20, 8); }, {"routine 0 state 0 param 0", "unlock"}, 0,
         run20},
        {"145 the firing", 145, C::CALL, 0, 0, [] { routine(20, 10); }, {"flag g.44 set", "routine 20 state 11 param 0", "effect kind 19", "sound 512"},
         512, run20, [] { EXPECT_EQ(g_effect_objects[0].yaw, 608); }},
        {"145 the firing waits for a pan", 145, C::CALL, 0, 0, [] { routine(20, 10); fill_pool(); }, {"flag g.44 set", "routine 20 state 9 param 0"}, 0, run20},
        {"145 the signal", 145, C::CALL, 0, 0, [] { routine(20, 11); g_script_scratch[3] = 64; g_event_routine_timer = 9; },
         {"routine 20 state 12 param 0", "timer 0", "sound 516"}, 516, run20},
        {"145 back to the leader", 145, C::CALL, 0, 0, [] { routine(20, 20); }, {"routine 20 state 21 param 0", "effect kind 19"},
         0, run20},
        {"145 the view is back", 145, C::CALL, 0, 0, [] { routine(20, 21); g_script_scratch[3] = 5; g_view_scrolling = 0; },
         {"scratch 3=0", "routine 20 state 22 param 0"}, 0, run20},
        {"145 the end", 145, C::CALL, 0, 0, [] { routine(20, 22); sys_set_flag(g_global_flags, 44); },
         {"flag g.44 clear", "routine 0 state 0 param 0", "unlock"}, 0, run20},
        {"145 the ledge move", 145, C::CALL, 0, 0, [] { routine(20, 25); }, {"routine 20 state 26 param 0", "timer 23"}, 0, run20,
         [] { EXPECT_EQ(g_party_actors[0].head.mode, 2); EXPECT_EQ(g_party_actors[0].head.state, 3); }},
        {"145 the move's wait", 145, C::CALL, 0, 0, [] { routine(20, 26); g_event_routine_timer = 2; }, {"timer 1"}, 0, run20},
        {"145 the first move ends", 145, C::CALL, 0, 0, [] { routine(20, 26); },
         {"flag g.46 set", "routine 0 state 0 param 0", "area 145 3899392 6094848 130", "unlock", "sound 524"}, 524, run20},
        {"145 a later move", 145, C::CALL, 0, 0, [] { routine(20, 26); sys_set_flag(g_global_flags, 46); },
         {"routine 0 state 0 param 0", "area 145 3899392 6094848 130", "unlock"}, 524, run20},
        {"145 success: the wait", 145, C::CALL, 0, 0, [] { routine(20, 32); g_view_scrolling = 0; },
         {"routine 20 state 33 param 0", "timer 30"}, 0, run20},
        {"145 success: solved", 145, C::CALL, 0, 0, [] { routine(20, 34); },
         {"flag g.45 set", "routine 20 state 35 param 0", "area 145 655360 6488064 128"}, 0, run20},
        {"145 success: back at the start", 145, C::CALL, 0, 0, [] { routine(20, 36); },
         {"routine 20 state 22 param 0", "area 145 4063232 6225920 1"}, 0, run20},
        {"145 handler 40", 145, C::CALL, 0, 0, nullptr, {"routine 44 state 0 param 15", "lock"}, 0,
         [] { g_object_handlers[40](&g_field_actors[0], g_global_flags); }},

        {"146 the way back", 146, C::CALLOUT, 0, 0, nullptr, {"area 112 819200 5767168 129"}},
        {"146 handler 32", 146, C::CALL, 0, 0, nullptr, {"routine 44 state 0 param 4", "lock"}, 0,
         [] { g_object_handlers[32](&g_field_actors[0], g_global_flags); }},
    });
}

// The firing, from the mirror post's action hook, with every effect slot taken: the sound and the
// view script start once, and the pan waits for a slot without starting them again.
TEST(Areas144To146, TheFiringWaitsForItsPanWithoutRestarting) {
    area_case_reset(145);
    const SoundEffectProbe probe(512);
    probe.clear();
    sys_set_flag(g_module_flag_blocks[13], 9);
    leader_at(62, 93, 1);
    // Goes in through the post as the player does, which starts routine 20 at state 10.
    ASSERT_EQ(area_145_action_hook(62, 93), 1);
    ASSERT_EQ(g_event_routine, 20);
    // Filled only now, so the firing is the first to find the pool full.
    fill_pool();
    int sounds = 0;
    for (int frame = 0; frame < 10; frame++) {
        run20();
        // The probe is read and cleared each frame, so a sound started again on a later frame
        // would be counted a second time.
        if (probe.played()) sounds++;
        probe.clear();
        // Moves the view script on by hand. If the routine restarted it while waiting, the counter
        // would no longer be 7 at the end.
        if (frame == 0) g_view_actor.script.program_counter = 7;  // the view script has gone on
        EXPECT_NE(g_event_routine_state, 11);
    }
    EXPECT_EQ(sounds, 1);
    EXPECT_EQ(g_view_actor.script.program_counter, 7);
    EXPECT_TRUE(sys_test_flag(g_global_flags, 44));
    // A slot comes free: the pan starts and the firing goes on.
    g_effect_objects[5].flags = 0;
    // Slot 5 is the only free one, so the pan must land there, and a single call is enough to get
    // from the waiting state to 11.
    run20();
    EXPECT_EQ(g_event_routine_state, 11);
    EXPECT_EQ(g_effect_objects[5].slot, 19);  // the kind
    EXPECT_EQ(g_effect_objects[5].yaw, 608);
    EXPECT_FALSE(probe.played());
}

// Area 144's people take their scripts by how far the story has gone and who leads.
TEST(Areas144To146, TheScriptByTheStorysFlagsAndTheLeader) {
    // Flags 23 upwards are set in sequence, so flags_set says how far the story has gone. In {1,
    // 2, 4, 24} flag 23 is set and character 2 leads: the actor takes script 4 and flag 24 goes
    // on. With another leader at the same point, {1, 0, 3, -1}, it takes script 3 and no flag
    // changes.
    const struct {
        uint8_t flags_set;  // module flags 23 .. 23 + n - 1
        uint8_t leader;
        uint8_t script;     // 255: restarted
        int flag_set;       // -1 none
    } cases[] = {
        {0, 2, 2, -1},  {1, 2, 4, 24}, {1, 0, 3, -1},  {2, 8, 7, 25},  {2, 5, 6, -1}, {2, 1, 5, -1},
        {3, 7, 10, -1}, {3, 8, 9, -1}, {3, 0, 8, -1},  {4, 7, 13, 27}, {4, 2, 12, -1}, {5, 7, 255, -1},
    };
    for (const auto& c : cases) {
        area_case_reset(144);
        for (int i = 0; i < c.flags_set; i++) sys_set_flag(g_module_flags, static_cast<uint8_t>(23 + i));
        g_party_actors[0].character.character_id = c.leader;
        MoveScriptState& s = g_field_actors[0].script;
        // Start values that no expected script or counter shares, so both have to be written. In
        // the 255 row the index stays at 1 and only the counter changes.
        s.script_index = 1;
        s.program_counter = 40;
        g_script_context = &s;
        area_144_callout_00();
        EXPECT_EQ(s.script_index, c.script == 255 ? 1 : c.script) << int(c.flags_set) << " " << int(c.leader);
        // The 16-bit form of -2, expected in every row, whether the script was changed or only
        // restarted.
        EXPECT_EQ(s.program_counter, 0xFFFE);
        // Checks all five flags: those set before must still be on, the one named by the row must
        // be new, and the others must be off.
        for (int f = 23; f <= 27; f++)
            EXPECT_EQ(sys_test_flag(g_module_flags, static_cast<uint8_t>(f)), f < 23 + c.flags_set || f == c.flag_set) << f;
    }
}

// ---- area 145's mirrors and beam ----

class Area145Beam : public ::testing::Test {
protected:
    void SetUp() override {
        area_case_reset(145);
        // The mirrors stand at 61.5, 99.5, then 56.5, 94.5 and 56.5, 104.5. Mirror 1 is thus five
        // cells away from mirror 0 on both axes, on a diagonal, and mirror 2 is ten cells from
        // mirror 1 in the same column.
        const int32_t at[3][2] = {{0x3D8000, 0x638000}, {0x388000, 0x5E8000}, {0x388000, 0x688000}};
        for (int k = 0; k < 3; k++) {
            g_extra_actors[k] = {};
            g_extra_actors[k].head.kind = ACTOR_KIND_MODEL;
            g_extra_actors[k].head.x = at[k][0];
            g_extra_actors[k].head.z = at[k][1];
            g_model_turn_states[k] = {};
        }
    }
    // A setting is a quarter of 2048, so setting 3 is a yaw of 1536.
    static void set(const uint8_t (&settings)[3]) {
        for (int k = 0; k < 3; k++) g_extra_actors[k].head.yaw = settings[k] * 512;
    }
    struct Segment {
        int32_t x0, z0, x1, z1;
    };
    // One frame of state 12 from an empty pool: the segments it spawned.
    static std::vector<Segment> frame() {
        // The routine spawns the whole beam again each frame. Emptying the pool first means that
        // what is found afterwards is one frame's beam and not several on top of each other.
        for (EffectObject& e : g_effect_objects) e.flags = 0;
        run20();
        std::vector<Segment> out;
        for (const EffectObject& e : g_effect_objects)
            if (e.flags && e.slot == 63) {
                EXPECT_EQ(e.vertical_velocity, 0x500000);
                EXPECT_EQ(e.work_word, 0x500000);
                // The segment kind keeps its end points in fields named for other uses: the
                // velocities hold the start, carrier and carrier_offset the end.
                out.push_back({e.velocity_x, e.velocity_z, e.carrier, e.carrier_offset});
            }
        return out;
    }
};

// Each turn takes 16 frames of 32 on the model's third angle and moves the setting one on; the
// fourth brings it back.
TEST_F(Area145Beam, EachTurnAdvancesTheSettingByOne) {
    for (uint8_t k = 0; k < 3; k++) {
        FieldActor& m = g_extra_actors[k];
        m.head.yaw = 0;
        for (int turn = 1; turn <= 4; turn++) {
            g_current_field_actor = &m;
            g_current_object = &m.head;
            g_script_context = &m.script;
            // Cleared before each turn, so the bit checked below was set by this call.
            m.script.flags = 0;
            area_145_callout_00();
            EXPECT_EQ(m.script.flags & SCRIPT_RECHOOSE_ANIM, SCRIPT_RECHOOSE_ANIM);
            // Runs four frames more than the 16 a turn takes. The surplus must not turn the mirror
            // any further.
            for (int f = 0; f < 20; f++) fld_advance_model_turn(&m);
            EXPECT_EQ(area_145_mirror_setting(k), turn % 4) << int(k) << " " << turn;
        }
        // The yaw is not wrapped: four turns of 512 add up to 2048, and it is the setting that
        // comes back to 0.
        EXPECT_EQ(m.head.yaw, 2048);
    }
    // A party-side actor is no mirror: nothing turns.
    g_current_field_actor = &g_field_actors[0];
    g_model_turn_states[EXTRA_ACTOR_COUNT] = {};
    area_145_callout_00();
    EXPECT_EQ(g_model_turn_states[EXTRA_ACTOR_COUNT].yaw_frames, 0);
}

// The beam grows one cell a frame from mirror to mirror; it reaches the goal, a wall, or gives
// out at t = 56; a success with the puzzle solved before takes the short ending.
TEST_F(Area145Beam, TheBeamBySettings) {
    // The beam with settings 0, 3, 3 takes 5 frames to mirror 0, 5 more along the diagonal to
    // mirror 1, 10 down the column to mirror 2 and 5 on the last stretch: 25 frames and 4
    // segments. A wrong first mirror leaves 2 segments, a wrong second 3, and both run the full 56
    // frames.
    const struct {
        const char* what;
        uint8_t settings[3];
        bool solved_before;
        int frames;
        size_t last_segments;
        int8_t next_state;
    } cases[] = {
        {"the goal", {0, 3, 3}, false, 25, 4, 30},
        {"a wall at the last mirror", {0, 3, 0}, false, 25, 4, 20},
        {"a wall at the first", {1, 0, 0}, false, 56, 2, 20},
        {"a wall at the second", {0, 0, 0}, false, 56, 3, 20},
        {"the goal again", {0, 3, 3}, true, 25, 4, 20},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Called again for each case, since flag 45, the mirrors and the routine would otherwise
        // carry over from the one before.
        SetUp();
        set(c.settings);
        if (c.solved_before) sys_set_flag(g_global_flags, 45);
        routine(20, 12);
        g_event_routine_timer = 0;
        std::vector<Segment> s;
        int t = 0;
        while (g_event_routine_state == 12 && t < 100) {
            // Overwritten each time round, so after the loop it holds the beam's last frame for
            // the count below.
            s = frame();
            t++;
            if (t == 3) {
                ASSERT_EQ(s.size(), 1u);
                // The beam starts at x 66.5 and grows west by one cell a frame: after three frames
                // its end is at 63.5, two cells before mirror 0.
                EXPECT_EQ(s[0].x1, 0x428000 - 3 * 0x10000);
            }
            if (t == 12 && c.settings[0] == 0) {
                // Past mirror 0 (north-west) and two cells on from mirror 1.
                ASSERT_EQ(s.size(), 3u);
                EXPECT_EQ(s[1].x0, 0x3D8000);
                EXPECT_EQ(s[1].x1, 0x388000);
                EXPECT_EQ(s[1].z1, 0x5E8000);
                // Only the start of the third segment is checked, because its direction depends on
                // mirror 1's setting, which differs between the cases.
                EXPECT_EQ(s[2].x0, 0x388000);
            }
        }
        EXPECT_EQ(t, c.frames);
        EXPECT_EQ(s.size(), c.last_segments);
        // State 30 begins the success sequence; state 20 brings the view back to the leader.
        EXPECT_EQ(g_event_routine_state, c.next_state);
    }
}

// The success sequence: fades, the view to the goal, the second reload after 90 frames.
TEST_F(Area145Beam, TheSuccessSequence) {
    routine(20, 30);
    run20();
    EXPECT_EQ(g_view_target_x, 0x308000);
    // No fade runs in this test, so clearing the busy mark stands for its end. The routine waits
    // for it before going on.
    g_fade_busy = 0;
    run20();
    EXPECT_EQ(g_event_routine_state, 32);
    EXPECT_TRUE(std::any_of(std::begin(g_effect_objects), std::end(g_effect_objects),
                            [](const EffectObject& e) { return e.flags && e.slot == 62; }));
    g_fade_busy = 0;
    g_view_scrolling = 0;
    int frames = 0;
    while (g_event_routine_state != 22 && frames < 300) {
        // Fades and reload requests are taken as finished before every call, so only the routine's
        // own timers are counted.
        g_fade_busy = 0;
        g_mode_request = REQUEST_NONE;
        run20();
        frames++;
    }
    // 32, the 30 frames of 33, 34, 35 and the 90 of 36.
    EXPECT_EQ(frames, 1 + 31 + 1 + 1 + 91);
    // The total is 125 calls, far below the limit of 300, so the loop ended by reaching state 22.
    EXPECT_TRUE(sys_test_flag(g_global_flags, 45));
    // Tile 62 belongs to the second reload, back at the start; the first one went to tile 10.
    EXPECT_EQ(g_next_area_x, 0x3E0000);
}

// The drop: from 2000 above the ground down onto it, animation 59 then 57, each member's wait
// by its slot.
TEST_F(Area145Beam, TheDrop) {
    PartyActor& p = g_party_actors[1];
    g_party_count = 2;
    // The member starts hidden, so the cleared bit checked below is the callout's doing.
    p.head.flags = OBJ_ACTIVE | OBJ_HIDDEN;
    g_party_member_current = &p;
    g_current_object = &p.head;
    g_script_context = &p.state.script;
    const int frames = area_callout_frames(area_145_drop_actor, p.state.script);
    // The fall takes a number of frames; a callout that put the member straight on the ground
    // would end sooner.
    EXPECT_GT(frames, 2);
    EXPECT_FALSE(p.head.flags & OBJ_HIDDEN);
    EXPECT_EQ(p.head.sub_sub_state, 2);
    // The height is 16.16 and the ground height whole units, so only the upper half is compared.
    EXPECT_EQ(p.head.height >> 16, fld_actor_ground_height(p.head.x, p.head.z));
    // The wait for slot 1. It depends on the slot, so that the members do not all go on together.
    EXPECT_EQ(p.state.script.pause, 4);
    // The pointer refers to this test's member and is global, so it is cleared again.
    g_party_member_current = nullptr;
}

// The sky of sub-kind 96: two packets on layer 7 while the effect state is set, none after.
TEST(Areas144To146, TheSkyBehindThePuzzle) {
    fx_kit_reset();
    fx_kit_place(24, 96);
    g_area_effect_state = 1;
    fx_kit_frame();
    std::vector<std::string> trace = fx_kit_frame_trace();
    // Stops here if the count is wrong, as the next lines index both entries.
    ASSERT_EQ(trace.size(), 2u);
    EXPECT_EQ(trace[0], "L7 draw_mode tpage=0x0095 draw_on_display=0 dither=1 window=none");
    // A quad of 320 by 240 from the origin, shaded from light blue along the top edge to nearly
    // black blue along the bottom.
    EXPECT_EQ(trace[1], "L7 gouraud_quad rgb=0,200,255 (0,0,0.01) (320,0,0.01 rgb=0,200,255) (0,240,0.01 rgb=0,0,32) "
                        "(320,240,0.01 rgb=0,0,32)");
    // The effect state is read while drawing, so clearing it empties the next frame with the
    // object still in place.
    g_area_effect_state = 0;
    EXPECT_TRUE(fx_kit_frame_trace().empty());
}

}  // namespace
