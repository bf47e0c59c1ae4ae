// Areas 108 to 110: the tables as cases, area 108's push by line and by where the others wait,
// its switches with and without a free effect, routine 12 to its end sequence with the model's
// polygons moving, area 109's counter, area 110's visitor.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "areas/a108_131/area_108_110.h"
#include "areas/area_code.h"
#include "areas/areas.h"
#include "core/data/flags.h"
#include "core/data/game_state.h"
#include "core/data/area_state.h"
#include "core/flow/area_change.h"
#include "core/data/mode_state.h"
#include "core/party/characters.h"
#include "core/ui/message_window.h"
#include "effects/effects.h"
#include "events/global_events.h"
#include "field/actors/actor_modes.h"
#include "field/actors/field_actor.h"
#include "field/field.h"
#include "field/map/area_tables.h"
#include "field/map/map.h"
#include "field/party/party_actor.h"
#include "field/story_names.h"
#include "support/kits/area_cases.h"
#include "support/kits/area_kit.h"
#include "support/kits/encounter_kit.h"
#include "support/kits/field_kit.h"
#include "support/kits/area_files_kit.h"

namespace {

using C = AreaCase;

// Area 108's data: cast script n gives every member party move script n (a lone end), so the
// script a member holds tells which cast script ran; then the model entry's two polygons.
struct Area108Data {
    // The polygons start at byte 32: bytes 0 to 15 hold four cast scripts of 4 bytes and bytes 16
    // to 19 four party scripts of 1 byte. cast_run() relies on 16 being the first party script's
    // offset, so a change to this layout must change it too.
    static constexpr uint32_t k_polygons = 32;
    uint8_t bytes[k_polygons + 2 * AREA_MODEL_POLYGON_SIZE] = {};
    AreaScript casts[4];
    AreaScript party[4];
    AreaModelEntry model{2, 0, 0x0E, k_polygons};
    // Members are initialised in the order they are declared, so the old data pointer and size are
    // kept before the kit is built and before the constructor's body puts bytes in their place.
    const uint8_t* saved_data = g_area_data;
    uint32_t saved_size = g_area_data_size;
    AreaKit kit{108};

    Area108Data() {
        for (int n = 0; n < 4; n++) {
            uint8_t* c = bytes + 4 * n;
            // The three bytes after 0x81 all hold n, one for each party slot, so cast script 2 is
            // 81 02 02 02 and gives party move script 2 to all three.
            c[0] = 0x81;
            c[1] = c[2] = c[3] = static_cast<uint8_t>(n);
            casts[n] = {c, 4};
            bytes[16 + n] = 0xFF;
            party[n] = {bytes + 16 + n, 1};
        }
        for (int p = 0; p < 2; p++) {
            uint8_t* poly = bytes + k_polygons + p * AREA_MODEL_POLYGON_SIZE;
            // The velocity at byte 26 is chosen so that each part tests the division by 256
            // differently: 0x300 gives a clean 3 (6 for polygon 1), -0x180 is -1.5 and rounds down
            // to -2, and 0x7F is less than one unit and gives 0.
            const int16_t velocity[3] = {static_cast<int16_t>(0x300 * (p + 1)), -0x180, 0x7F};
            std::memcpy(poly + 26, velocity, sizeof velocity);
        }
        // The area's real code table goes with the made-up record, so the callouts and hooks under
        // test are the game's own while the scripts and the model they work on are the small ones
        // built here.
        kit.code = *g_area_code[108];
        kit.record.cast_scripts = casts;
        kit.record.cast_script_count = 4;
        kit.record.party_move_scripts = party;
        kit.record.party_move_script_count = 4;
        kit.record.model_list = &model;
        kit.record.model_count = 1;
        kit.install();
        g_area_data = bytes;
        g_area_data_size = sizeof bytes;
    }
    // The body of a destructor runs before the members are destroyed, so the globals stop pointing
    // into bytes while the buffer still exists. Any test that uses this struct has to keep it
    // alive for as long as area code runs.
    ~Area108Data() {
        g_area_data = saved_data;
        g_area_data_size = saved_size;
    }
    // Reads a signed 16-bit value at a byte offset within one polygon. The copy avoids an aligned
    // read, which the byte buffer does not promise.
    int16_t word(int polygon, int offset) const {
        int16_t v;
        std::memcpy(&v, bytes + k_polygons + polygon * AREA_MODEL_POLYGON_SIZE + offset, 2);
        return v;
    }
};

// The block on line k's tile, the leader (character 2 unless told) facing the line's way, the
// others at the given tiles; field actor 0 (the push point) runs the behaviour.
void push_setup(int bx, int bz, uint8_t facing, std::vector<std::pair<int, int>> others = {}, uint8_t leader = 2) {
    // Both arrays are wiped so that a block, its script or a busy turn from earlier cannot affect
    // the result. expect_pushed() looks for the busy bit of turn state 1, which has to start clear
    // to mean anything.
    std::memset(g_extra_actors, 0, sizeof g_extra_actors);
    std::memset(g_model_turn_states, 0, sizeof g_model_turn_states);
    // Positions are 16.16 fixed point with one tile to the whole part, so the 0x8000 puts the
    // block at the middle of its tile: bx 39 becomes 39.5. The other members are placed on whole
    // tiles below.
    g_extra_actors[1].head.x = bx << 16 | 0x8000;
    g_extra_actors[1].head.z = bz << 16 | 0x8000;
    g_party_actors[0].character.character_id = leader;
    g_party_actors[0].head.facing = facing;
    g_party_count = static_cast<uint8_t>(1 + others.size());
    for (size_t i = 0; i < others.size(); i++) {
        PartyActor& p = g_party_actors[i + 1];
        p.head.flags = OBJ_ACTIVE;
        // The others get characters 3, 4 and so on, both in their actor and in the party list, so
        // that the two agree. With the default leader 2 no character appears twice.
        p.character.character_id = static_cast<uint8_t>(3 + i);
        g_party_members[i + 1] = static_cast<uint8_t>(3 + i);
        p.head.x = others[i].first << 16;
        p.head.z = others[i].second << 16;
    }
    // Script 77 and move script 0 are markers. A push has to replace both, and a refused push has
    // to leave both alone, while the behaviour flag set here is expected to be cleared in either
    // case.
    g_field_actors[0].script.flags = SCRIPT_BEHAVIOUR;
    g_field_actors[0].script.script_index = 77;
    g_party_actors[0].move_script = 0;
}
// The cast script that ran, by the party move script it gave the leader (99: none ran).
uint8_t cast_run() {
    const uint32_t m = g_party_actors[0].move_script;
    // A move script is held as its offset in the area data, so the four party scripts at 16 to 19
    // map to 0 to 3. The 0 that push_setup() leaves falls outside that range and reads as 99.
    return m >= 16 && m < 20 ? static_cast<uint8_t>(m - 16) : 99;
}
void expect_pushed(uint8_t cast, uint8_t script) {
    EXPECT_EQ(cast_run(), cast);
    EXPECT_EQ(g_field_actors[0].script.script_index, script);
    EXPECT_EQ(g_field_actors[0].script.program_counter, 0);
    EXPECT_EQ(g_event_routine_timer, 15);
    // Turn state 1 goes with extra actor 1, the block. Only the lowest bit is compared, so the
    // other bits of busy are left open.
    EXPECT_EQ(g_model_turn_states[1].busy & 1, 1);
    EXPECT_FALSE(g_field_actors[0].script.flags & SCRIPT_BEHAVIOUR);
}
void expect_not_pushed() {
    EXPECT_EQ(cast_run(), 99);
    EXPECT_EQ(g_field_actors[0].script.script_index, 77);
    EXPECT_FALSE(g_field_actors[0].script.flags & SCRIPT_BEHAVIOUR);
}
int8_t height_step(int x, int z) {
    return static_cast<int8_t>(g_field_map[g_map_info.height_base_grid + z * g_map_info.width + x]);
}
// Checks the four floor cells in both grids, since raising the floor writes an attribute (17) and
// a height step (14) and lowering it has to return both to 0. The cell entries in the cases list
// the attribute only.
void raised(bool up) {
    for (auto [x, z] : {std::pair{51, 59}, {52, 59}, {51, 60}, {52, 60}}) {
        EXPECT_EQ(fld_read_attr_grid(static_cast<int16_t>(x), static_cast<int16_t>(z)), up ? 17 : 0);
        EXPECT_EQ(height_step(x, z), up ? 14 : 0);
    }
}
// With each effect slot marked active, a request for a new effect finds none free. The cases use
// this for the callouts that wait and for the switch that works without its effect.
void fill_pool() {
    for (EffectObject& e : g_effect_objects) e.flags = OBJ_ACTIVE;
}
// Puts routine 12 straight into a state, with the player locked as he is after a push, so that one
// call of run12() tests that state alone. The unlock in the last state shows up as a change
// because of this lock.
void routine12(int8_t state, uint16_t timer = 0) {
    g_event_routine = 12;
    g_event_routine_state = state;
    g_event_routine_timer = timer;
    fld_lock_player();
}
void run12() { g_event_routines[12](); }

TEST(Areas108To110, TheChoicesCalloutsAndPushes) {
    // Declared before the cases so that its scripts and model are in place for all of them, and
    // destroyed only after the last one has run.
    Area108Data data;
    // Each case lists only what changed after its setup. The pc entries are differences: a push
    // leaves the counter at 0 and reads -100, so it starts at 100, and 65434 means it ends at
    // 65534, which is -2 in 16 bits. Where both way flags are set, flag 30 is taken before flag
    // 31, giving script 18 and not 17.
    area_case_check({
        {"way A", 108, C::CHOICE, 0, 0, nullptr, {"close", "flag g.30 set", "routine 5 state 0 param 3"}},
        {"way B", 108, C::CHOICE, 0, 1, nullptr, {"close", "flag g.31 set", "routine 5 state 0 param 2"}},
        {"neither", 108, C::CHOICE, 0, 2, nullptr, {"close"}},
        {"rest", 108, C::CHOICE, 1, 0, nullptr, {"close", "routine 10 state 0 param 4"}},
        {"no rest", 108, C::CHOICE, 1, 1, nullptr, {"close"}},
        {"bits 0-1", 108, C::CALLOUT, 0, 0, [] { g_script_scratch[1] = 0xFF; }, {"scratch 1=252"}},
        {"bits 6-7", 108, C::CALLOUT, 3, 0, [] { g_script_scratch[1] = 0xFF; }, {"scratch 1=63"}},
        {"way A's script", 108, C::CALLOUT, 7, 0, [] { sys_set_flag(g_global_flags, 30); sys_set_flag(g_global_flags, 31); },
         {"pc 65434"}, 0, nullptr, [] { EXPECT_EQ(g_field_actors[0].script.script_index, 18); }},
        {"way B's script", 108, C::CALLOUT, 7, 0, [] { sys_set_flag(g_global_flags, 31); }, {"pc 65434"}, 0, nullptr,
         [] { EXPECT_EQ(g_field_actors[0].script.script_index, 17); }},
        {"record 5 leads", 108, C::CALLOUT, 8, 0, [] { g_party_actors[0].character.character_id = 5; }, {"flag g.48 set"}, 0,
         nullptr, [] { EXPECT_FALSE(g_field_actors[0].head.flags & OBJ_ACTIVE); }},
        {"another leads", 108, C::CALLOUT, 8, 0, [] { g_party_actors[0].character.character_id = 3; }, {}, 0, nullptr,
         [] { EXPECT_TRUE(g_field_actors[0].head.flags & OBJ_ACTIVE); }},
        {"a free slot noted", 108, C::CALLOUT, 10, 0, [] { g_effect_objects[0].flags = OBJ_ACTIVE; }, {}, 0, nullptr,
         [] { EXPECT_EQ(g_field_actors[0].head.parameter, 1); }},
        {"waits for one", 108, C::CALLOUT, 10, 0, fill_pool, {"pc -2"}},
        {"kind 81", 108, C::CALLOUT, 11, 0, nullptr, {"effect kind 81"}, 0, nullptr,
         [] {
             // The effect's place is the middle of a tile: 0x158000 is x 21.5 and 0x418000 is z
             // 65.5.
             EXPECT_EQ(g_effect_objects[0].mode, 10);
             EXPECT_EQ(g_effect_objects[0].x, 0x158000);
             EXPECT_EQ(g_effect_objects[0].z, 0x418000);
         }},
        {"kind 81 waits", 108, C::CALLOUT, 11, 0, fill_pool, {"pc -2"}},
        {"waits for the area change", 108, C::CALLOUT, 15, 0, [] { area_108_raise_floor(1); }, {"pc -2"}},
        {"then lowers the floor", 108, C::CALLOUT, 15, 0,
         [] {
             // The floor is raised first so that lowering it is visible. The case before this one
             // has the same raised floor but no area change requested, and there the callout waits
             // and the cells stay as they are.
             area_108_raise_floor(1);
             g_mode_request = REQUEST_AREA_CHANGE;
         },
         {"cell 51,59=0", "cell 52,59=0", "cell 51,60=0", "cell 52,60=0"}, 0, nullptr, [] { raised(false); }},
        // The push.
        {"another leader", 108, C::CALLOUT, 4, 0, [] { push_setup(39, 83, 3, {}, 3); }, {}, 0, nullptr, expect_not_pushed},
        {"the wrong facing", 108, C::CALLOUT, 4, 0, [] { push_setup(39, 83, 7); }, {}, 0, nullptr, expect_not_pushed},
        {"no line at the block", 108, C::CALLOUT, 4, 0, [] { push_setup(40, 83, 3); }, {}, 0, nullptr, expect_not_pushed},
        {"alone: cast 0, script 1", 108, C::CALLOUT, 4, 0, [] { push_setup(39, 83, 3); },
         {"routine 12 state 0 param 0", "timer 15", "lock", "pc -100"}, 0, nullptr, [] { expect_pushed(0, 1); }},
        {"both waiting, switch 24 on", 108, C::CALLOUT, 4, 0,
         [] {
             // The cast script's number is built from who waits in place: 1 for party slot 1 plus
             // 2 for slot 2. Both are in place here, so it is 3. Nobody gives 0, as in the case
             // before.
             push_setup(39, 83, 3, {{40, 83}, {45, 84}});
             sys_set_flag(g_global_flags, 24);
         },
         {"routine 12 state 0 param 0", "timer 15", "cell 51,59=17", "cell 52,59=17", "cell 51,60=17", "cell 52,60=17",
          "lock", "pc -100"},
         0, nullptr,
         [] {
             expect_pushed(3, 2);
             raised(true);
         }},
        {"switches 24-26 on, slot 2 away", 108, C::CALLOUT, 4, 0,
         [] {
             // Slot 1 at 41,84 is in place and slot 2 at 39,84 is not, so cast script 1 runs. On
             // this line the block's script rises with the switches: 1 with none on, 2 with switch
             // 24, and 4 with 24 to 26.
             push_setup(39, 83, 3, {{41, 84}, {39, 84}});
             for (uint8_t f : {24, 25, 26}) sys_set_flag(g_global_flags, f);
         },
         {"routine 12 state 0 param 0", "timer 15", "lock", "pc -100"}, 0, nullptr, [] { expect_pushed(1, 4); }},
        {"line 2 lowers the floor", 108, C::CALLOUT, 4, 0,
         [] {
             // Raised beforehand so that the lowering shows as four changed cells. Slot 1 stands
             // far off at 30,30 and slot 2 in place at 52,60, which gives cast script 2, the half
             // of the numbering the earlier cases leave out.
             area_108_raise_floor(1);
             push_setup(51, 59, 5, {{30, 30}, {52, 60}});
         },
         {"routine 12 state 0 param 0", "timer 15", "cell 51,59=0", "cell 52,59=0", "cell 51,60=0", "cell 52,60=0", "lock",
          "pc -100"},
         0, nullptr, [] { expect_pushed(2, 6); }},
        {"line 4 with switch 27", 108, C::CALLOUT, 4, 0,
         [] {
             // Script 9, which this push starts, is the one that routine 12 later takes for the
             // last path: state 2 goes on to the end sequence in state 4 for it, and to state 3
             // for script 5.
             push_setup(28, 64, 1);
             sys_set_flag(g_global_flags, 27);
         },
         {"routine 12 state 0 param 0", "timer 15", "lock", "pc -100"}, 0, nullptr, [] { expect_pushed(0, 9); }},
        // The switches.
        {"a switch", 108, C::CALL, 0, 0, [] { g_party_actors[0].head.facing = 7; }, {"flag g.25 set", "flag g.28 set", "effect kind 24", "sound 518"},
         518, [] { EXPECT_EQ(area_108_action_hook(54, 69), 1); },
         [] {
             // The pool starts empty, so the effect is in slot 0. It stands on the tile given to
             // the hook, 54,69, without the half tile that other effects here have.
             EXPECT_EQ(g_effect_objects[0].parameter, 27);
             EXPECT_EQ(g_effect_objects[0].mode, 0);
             EXPECT_EQ(g_effect_objects[0].x, 54 << 16);
             EXPECT_EQ(g_effect_objects[0].z, 69 << 16);
         }},
        {"all effects in use", 108, C::CALL, 0, 0,
         [] {
             // Switch 26 starts on, so this press turns it off, where the case above turned 25 on.
             // With no effect free the switch still works and sounds, but flag 28 stays clear, so
             // no cool-down begins.
             g_party_actors[0].head.facing = 7;
             sys_set_flag(g_global_flags, 26);
             fill_pool();
         },
         {"flag g.26 clear", "sound 518"}, 518, [] { EXPECT_EQ(area_108_action_hook(42, 68), 1); }},
        {"during the cool-down", 108, C::CALL, 0, 0,
         [] {
             // Flag 28 marks the cool-down. Tile and facing are the same as in the press that
             // worked above, so the flag alone is what makes the hook return 0.
             g_party_actors[0].head.facing = 7;
             sys_set_flag(g_global_flags, 28);
         },
         {}, 0, [] { EXPECT_EQ(area_108_action_hook(42, 68), 0); }},
        {"facing away", 108, C::CALL, 0, 0, [] { g_party_actors[0].head.facing = 3; }, {}, 0,
         [] { EXPECT_EQ(area_108_action_hook(42, 68), 0); }},
        // Routine 12's turns.
        {"the view to the block", 108, C::CALL, 0, 0,
         [] {
             // A push sets the timer to 15. Starting at 1 makes this single call the one that
             // brings it to 0, moves the view to the block and goes on to state 1.
             routine12(0, 1);
             g_extra_actors[1].head.x = 0x123456;
         },
         {"routine 12 state 1 param 0", "timer 0"}, 0, run12, [] { EXPECT_EQ(g_view_target_x, 0x123456); }},
        {"back to the leader", 108, C::CALL, 0, 0,
         [] {
             // Scratch 3 at 2 tells the routine that the block's path is done, and it is cleared
             // again in the same call. The block's script number then decides which state follows.
             routine12(2);
             g_script_scratch[3] = 2;
             g_extra_actors[1].script.script_index = 5;
             g_party_actors[0].head.x = 0x2a0000;
         },
         {"scratch 3=0", "routine 12 state 3 param 0"}, 0, run12, [] { EXPECT_EQ(g_view_target_x, 0x2a0000); }},
        {"the last path's end", 108, C::CALL, 0, 0,
         [] {
             routine12(2);
             g_script_scratch[3] = 2;
             g_extra_actors[1].script.script_index = 9;
         },
         {"scratch 3=0", "routine 12 state 4 param 0"}, 0, run12},
        {"the view back", 108, C::CALL, 0, 0, [] { routine12(3); g_event_routine_param = 7; },
         {"routine 0 state 0 param 0", "unlock"}, 0, run12},
    });
}

// The end sequence: kind 53, the model's flag byte, 29 frames of the polygons moving by velocity
// / 256 while extra actor 0 fades by 4, then flag 29, the cell and 30 frames to scene step 3.
TEST(Areas108To110, TheEndSequenceMovesTheModelsPolygons) {
    // The polygons moved below are the ones in this buffer, so their vertices start at 0 and each
    // one's final value is simply its total movement.
    Area108Data data;
    area_case_reset(108);
    g_extra_actors[0].head.flags = OBJ_ACTIVE;
    g_extra_actors[0].head.colour_r = g_extra_actors[0].head.colour_g = g_extra_actors[0].head.colour_b = 200;
    routine12(4);
    run12();
    EXPECT_EQ(g_event_routine_state, 4);  // until scratch 3 is 4
    g_script_scratch[3] = 4;
    run12();
    EXPECT_EQ(g_effect_objects[0].slot, 53);
    EXPECT_EQ(g_effect_objects[0].x, 0x218000);
    // The mask 0xF1 clears bits 1 to 3, which are all the bits 0x0E has, and 0x41 is then added,
    // so the flags end as 0x41.
    EXPECT_EQ(data.model.flags, (0x0E & 0xF1) | 0x41);
    EXPECT_EQ(g_event_routine_state, 5);
    int frames = 0;
    // The limit of 100 keeps a state that does not end from hanging the test; the count of frames
    // then fails below.
    while (g_event_routine_state == 5 && frames < 100) {
        run12();
        frames++;
    }
    // State 5 takes 30 calls but moves the polygons in 29 of them, because the last call ends the
    // state.
    EXPECT_EQ(frames, 30);
    const int moves = 29;
    for (int p = 0; p < 2; p++)
        for (int v = 0; v < 4; v++) {
            // Each polygon has four vertices of three 16-bit values from byte 2, which end at byte
            // 26 where the velocity starts. The fraction is dropped in each frame and not carried:
            // -1.5 a frame gives 29 * -2 = -58, where a running sum would give about -43.
            EXPECT_EQ(data.word(p, 2 + 6 * v), moves * 3 * (p + 1)) << p << " " << v;
            EXPECT_EQ(data.word(p, 4 + 6 * v), moves * -2) << p << " " << v;
            EXPECT_EQ(data.word(p, 6 + 6 * v), 0) << p << " " << v;  // 0x7F >> 8
        }
    EXPECT_EQ(g_extra_actors[0].head.colour_r, 200 - 4 * moves);
    EXPECT_EQ(g_extra_actors[0].head.flags, 0);
    EXPECT_TRUE(sys_test_flag(g_global_flags, 29));
    // The first 29 calls must leave the routine running and the 30th must end it, which fixes the
    // wait at exactly 30 frames.
    for (int f = 0; f < 29; f++) run12();
    EXPECT_EQ(g_event_routine, 12);
    run12();
    EXPECT_EQ(g_event_routine, 0);
    EXPECT_EQ(g_scene_step, 3);
    // The routine ends without unlocking the player, unlike state 3, because the scene goes on at
    // step 3.
    EXPECT_TRUE(g_event_scene_flags & SCENE_FLAG_PLAYER_LOCKED);
}

// The end sequence changes the model of this visit only: the area's next load (after leaving, or
// entering a loaded game) shows the polygons and flags the table holds.
TEST(Areas108To110, TheEndSequencesModelComesBackWithTheAreasNextLoad) {
    AreaTableBuilder areas;
    KitBytes polygons(2 * AREA_MODEL_POLYGON_SIZE);
    // A varied pattern makes a changed or misplaced byte show up. It also moves the model: bytes
    // 26 and 27 are 0xB9 and 0xC0, on a little-endian host the velocity 0xC0B9, which is -64 a
    // frame.
    for (size_t i = 0; i < polygons.size(); i++) polygons[i] = static_cast<uint8_t>(i * 7 + 3);
    areas[108].models = {{AreaModelEntry{2, 0, 0x0E, 0}, polygons}};
    ASSERT_TRUE(kit_load_areas(areas));
    const KitAreaFilesAsRoot area_files;
    // Copies the flags and the polygon bytes through the loaded record, with the offset that
    // record holds, so the result reflects what the latest load put in memory.
    const auto shown = [] {
        const AreaModelEntry& m = g_area_records[108]->model_list[0];
        return std::make_pair(m.flags, KitBytes(g_area_data + m.polygons, g_area_data + m.polygons + 2 * AREA_MODEL_POLYGON_SIZE));
    };
    const auto enter = [](uint16_t area) {
        // The request stands only for the length of the load, as in a real area change, and is
        // taken back so that the routine's next calls do not see it.
        g_mode_request = REQUEST_AREA_CHANGE;
        sys_load_area(area, 0x100000, 0x100000, 0);
        g_mode_request = REQUEST_NONE;
    };
    // Plays the end sequence to its end: one call to leave state 4, 30 for the moves and 30 for
    // the wait, 61 in all and well under the limit of 100.
    const auto finish = [] {
        area_case_reset(108);
        routine12(4);
        g_script_scratch[3] = 4;
        for (int f = 0; f < 100 && g_event_routine == 12; f++) run12();
    };
    area_case_reset(108);
    g_area_number = AREA_NONE;
    enter(108);
    ASSERT_EQ(shown(), std::make_pair(uint8_t{0x0E}, polygons));
    finish();
    // Both the flags and the polygons must differ here, or the comparisons after the next loads
    // would pass even if nothing were ever restored.
    ASSERT_NE(shown().first, 0x0E);
    ASSERT_NE(shown().second, polygons);
    enter(109);
    enter(108);
    EXPECT_EQ(shown(), std::make_pair(uint8_t{0x0E}, polygons));
    // A loaded game enters its area afresh (no area is current then), as here.
    finish();
    g_area_number = AREA_NONE;
    enter(108);
    EXPECT_EQ(shown(), std::make_pair(uint8_t{0x0E}, polygons));
}

// A point a scene steered (story module 0 moves models by theirs) is back as authored on the next load.
TEST(Areas108To110, AModelPointASceneMovedComesBackWithTheNextLoad) {
    AreaTableBuilder areas;
    areas[108].model_points = {AreaModelPoint{10, 20, 30}};
    ASSERT_TRUE(kit_load_areas(areas));
    const KitAreaFilesAsRoot area_files;
    const auto enter = [](uint16_t area) {
        g_mode_request = REQUEST_AREA_CHANGE;
        sys_load_area(area, 0x100000, 0x100000, 0);
        g_mode_request = REQUEST_NONE;
    };
    area_case_reset(108);
    g_area_number = AREA_NONE;
    enter(108);
    AreaModelPoint* p = fld_area_model_point(0);
    ASSERT_NE(p, nullptr);
    // The point is changed through the pointer that the game's own lookup returns, as a scene
    // would do it. After the loads the pointer is fetched again and the old one is not used.
    p->x = 99;
    p->height = -5;
    enter(109);
    enter(108);
    p = fld_area_model_point(0);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->x, 10);
    EXPECT_EQ(p->z, 20);
    EXPECT_EQ(p->height, 30);
}

// The block's places on the two paths by its move script; the fade-in to 208 one step a frame.
TEST(Areas108To110, ThePathPlacesAndTheFadeIn) {
    area_case_reset(108);
    FieldActor& a = g_field_actors[0];
    // Script 6 is one of the path scripts. Callout 5 gives the first place, x 50.5, and callout 6
    // the second on the same path, x 52.5.
    g_extra_actors[1].script.script_index = 6;
    area_108_callout_05();
    EXPECT_EQ(a.head.x, 50 << 16 | 0x8000);
    EXPECT_EQ(a.head.z, 55 << 16);
    area_108_callout_06();
    EXPECT_EQ(a.head.x, 52 << 16 | 0x8000);
    g_extra_actors[1].script.script_index = 0;  // no path: nothing
    a.head.x = 1;
    area_108_callout_05();
    EXPECT_EQ(a.head.x, 1);

    a.head.flags = OBJ_ACTIVE | OBJ_HIDDEN;
    // The count of 81 frames covers the whole fade. At its end the actor is no longer hidden, and
    // blend mode and colour are back at 0 and do not keep the fade's last values.
    EXPECT_EQ(area_callout_frames(area_108_callout_09, a.script, 200), 1 + 80);
    EXPECT_EQ(a.head.flags, OBJ_ACTIVE);
    EXPECT_EQ(a.head.blend_mode, 0);
    EXPECT_EQ(a.head.colour_r, 0);
}

// Area 109's counter steps 0 to 5 and wraps; during the cool-down nothing changes.
TEST(Areas108To110, Area109sCounterWraps) {
    area_case_reset(109);
    g_party_actors[0].head.facing = 3;
    // Flags 14, 15 and 16 are the counter's bits from lowest to highest, so 5 is flags 14 and 16
    // set with 15 clear.
    auto stored = [] {
        return sys_test_flag(g_global_flags, 14) | sys_test_flag(g_global_flags, 15) << 1 |
               sys_test_flag(g_global_flags, 16) << 2;
    };
    for (int want : {1, 2, 3, 4, 5, 0, 1}) {
        // Emptying the pool and clearing flag 28 ends the cool-down of the press before. Otherwise
        // the next press would be refused, and its effect would not be found in slot 0.
        std::memset(g_effect_objects, 0, sizeof g_effect_objects);
        sys_clear_flag(g_global_flags, 28);
        EXPECT_EQ(area_109_action_hook(28, 6), 1);
        EXPECT_EQ(stored(), want);
        EXPECT_EQ(g_effect_objects[0].slot, 4);  // the cool-down
    }
    sys_set_flag(g_global_flags, 28);
    EXPECT_EQ(area_109_action_hook(28, 6), 0);
    EXPECT_EQ(stored(), 1);
    // The cool-down is lifted again so that the next two refusals have one cause each: first the
    // wrong facing on the right tile, then the right facing one tile off.
    sys_clear_flag(g_global_flags, 28);
    g_party_actors[0].head.facing = 1;
    EXPECT_EQ(area_109_action_hook(28, 6), 0);
    g_party_actors[0].head.facing = 3;
    EXPECT_EQ(area_109_action_hook(28, 7), 0);
}

TEST(Areas108To110, Area110sVisitor) {
    area_case_reset(110);
    // All eight actors are active before the hook, so the hook has to hide seven. Which one
    // remains is not checked.
    for (int i = 0; i < 8; i++) g_field_actors[i].head.flags = OBJ_ACTIVE;
    g_area_code[110]->entry_hook();
    int shown = 0;
    // This adds the value of the bit, not a count, so a sum of 1 means one actor only as long as
    // OBJ_ACTIVE is 1.
    for (int i = 0; i < 8; i++) shown += g_field_actors[i].head.flags & OBJ_ACTIVE;
    EXPECT_EQ(shown, 1);
}

}  // namespace
