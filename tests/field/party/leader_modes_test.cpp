#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "battle/flow/battle_state.h"
#include "core/data/data_files.h"
#include "core/data/game_state.h"
#include "core/data/area_state.h"
#include "core/data/mode_state.h"
#include "core/media/palettes.h"
#include "core/party/characters.h"
#include "effects/effects.h"
#include "field/actors/view.h"
#include "field/field.h"
#include "field/party/movement.h"
#include "field/party/party.h"
#include "field/party/party_actor.h"
#include "field/party/party_modes.h"
#include "platform/input.h"
#include "platform/random.h"
#include "support/doubles/party_doubles.h"
#include "support/kits/field_kit.h"
#include "support/kits/pad_kit.h"

namespace {

constexpr int32_t cells(double c) { return static_cast<int32_t>(c * 65536); }

class LeaderModesTest : public ::testing::Test {
protected:
    void SetUp() override {
        party_doubles_reset();
        plat_rand_reset();
        g_player_flags = g_field_flags = 0;
        g_area_flags = 0;
        g_area_number = 2;
        g_mode_request = 0;
        g_party_file = 0;
        g_battle_formation = 0;
        g_view_scrolling = 0;
        g_pad1 = PadState{};
        for (uint16_t& w : g_button_map) w = 0;
        g_party_entrance = {};
        for (CharacterRecord& r : g_character_records) r = CharacterRecord{};
        for (int i = 0; i < 8; i++) g_character_records[i].character_id = static_cast<uint8_t>(i);
        for (EffectObject& e : g_effect_objects) e = EffectObject{};
        ASSERT_TRUE(kit_open_map(FieldMapBuilder(20, 20)));
    }
    void TearDown() override {
        g_current_object = nullptr;
        g_party_member_current = nullptr;
        g_player_flags = g_field_flags = 0;
        g_mode_request = 0;
        g_battle_formation = 0;
        g_pad1 = PadState{};
    }
    // A party of n standing in a line behind (10, 10) along -x, all facing 3; the leader in
    // `mode`.
    void line_up(int n, uint8_t mode) {
        g_party_count = static_cast<uint8_t>(n);
        for (int i = n - 1; i >= 0; i--) {
            PartyActor& p = kit_party_member(i, 10 - 1.5 * i, 10, 3);
            p.head.mode = 1;
            p.head.kind = static_cast<uint8_t>(i ? i - 1 : 0);
            g_party_members[i] = static_cast<uint8_t>(i);
        }
        g_party_actors[0].head.mode = mode;
    }
    void frame(uint16_t held = 0) {
        kit_hold_pad(held);
        fld_update_party_actors();
    }
    void frames(int n, uint16_t held = 0) {
        for (int i = 0; i < n; i++) frame(held);
    }
    static PartyActor& m(int i) { return g_party_actors[i]; }
    static int8_t colour(int i) { return static_cast<int8_t>(m(i).head.colour_r); }
};

// Three members regroup: the leader spins four facings out while the followers dim, the lead
// passes on (member 1 leads, the old leader walks last), the followers take their places behind
// the leader with their new characters' models, and everything spins back in.
TEST_F(LeaderModesTest, RegroupingRotatesTheLead) {
    // Set 0 (characters 0, 1, 2) is loaded; model k's palette 0 is 0x100 x (k + 1) + colour.
    std::vector<std::vector<std::array<uint16_t, 32>>> palettes(3, std::vector<std::array<uint16_t, 32>>(1));
    for (int k = 0; k < 3; k++)
        for (int c = 0; c < 32; c++) palettes[k][0][c] = static_cast<uint16_t>(0x100 * (k + 1) + c);
    const KitBytes set = kit_party_model_set(palettes);
    std::memcpy(g_pl_model_data, set.data(), set.size());
    line_up(3, 3);
    g_field_flags = 0x0400;
    g_view_target_x = cells(10);
    g_view_target_z = cells(10);
    frame();
    EXPECT_EQ(m(0).head.state, 1);
    EXPECT_EQ(m(1).head.mode, 3);
    EXPECT_EQ(m(2).head.mode, 3);
    EXPECT_TRUE(m(1).head.flags & OBJ_SEMI_TRANSPARENT);
    EXPECT_EQ(m(1).head.blend_mode, 1);
    // Frame by frame: the leader's facing, member 1's colour, the leader's state after it.
    struct Step {
        uint8_t facing;
        int8_t colour;
        uint8_t state;
    };
    const Step steps[] = {
        {4, -32, 1}, {5, -64, 1}, {6, -96, 1}, {7, -128, 2},  // spin out
        {7, 0, 3},                                             // rebuild: fresh models
        {0, -96, 3}, {1, -64, 3}, {2, -32, 3}, {3, 0, 4},      // spin in
    };
    for (size_t i = 0; i < std::size(steps); i++) {
        SCOPED_TRACE(i);
        frame();
        EXPECT_EQ(m(0).head.facing & 7, steps[i].facing);
        EXPECT_EQ(colour(1), steps[i].colour);
        EXPECT_EQ(colour(2), steps[i].colour);
        EXPECT_EQ(m(0).head.state, steps[i].state);
    }
    EXPECT_FALSE(m(1).head.flags & OBJ_SEMI_TRANSPARENT);
    EXPECT_EQ(m(1).head.blend_mode, 0);
    frame();
    EXPECT_EQ(m(0).head.mode, 1);
    EXPECT_EQ(g_field_flags & 0x0400, 0);
    EXPECT_EQ(m(1).head.mode, 1);  // the followers leave their wait by themselves

    EXPECT_EQ(m(0).character.character_id, 1);
    EXPECT_EQ(m(1).character.character_id, 2);
    EXPECT_EQ(m(2).character.character_id, 0);
    EXPECT_EQ(g_party_members[0], 1);
    EXPECT_EQ(g_party_members[2], 0);
    EXPECT_EQ(m(0).record_index, g_character_slot_of_id[1]);
    // Places behind the leader (facing 3): half-cell offsets {-2, -2} and {-4, 1}.
    EXPECT_EQ(m(0).head.x, cells(10));
    EXPECT_EQ(m(1).head.x, cells(9));
    EXPECT_EQ(m(1).head.z, cells(9));
    EXPECT_EQ(m(2).head.x, cells(8));
    EXPECT_EQ(m(2).head.z, cells(10.5));
    EXPECT_EQ(m(1).head.facing & 7, 3);
    EXPECT_EQ(g_view_scroll_speed, 32);
    // Each member's slot holds its new character's palette 0, the translucency gone.
    for (int i = 0; i < 3; i++) {
        SCOPED_TRACE(i);
        const int model = (i + 1) % 3;
        EXPECT_EQ(m(i).head.model_id, model);
        EXPECT_EQ(m(i).head.colour_table, 120 + i);
        const uint16_t* slot = &g_clut_image[15][i * 32];
        EXPECT_EQ(slot[3], 0x100 * (model + 1) + 3);
        EXPECT_EQ(slot[31], 0x100 * (model + 1) + 31);
    }
    std::memset(g_pl_model_data, 0, set.size());
}

// When no follower finds a spot within 64 height units of the leader, the regroup ends at once.
TEST_F(LeaderModesTest, ARegroupWithoutPlacesEndsAtOnce) {
    line_up(2, 3);
    m(0).head.height = 300 << 16;  // the leader stands high above the ground
    g_field_flags = 0x0400;
    frame();
    EXPECT_EQ(m(0).head.state, 4);
    EXPECT_EQ(m(1).head.mode, 1);
    EXPECT_EQ(m(0).head.facing & 7, 3);
    frame();
    EXPECT_EQ(m(0).head.mode, 1);
    EXPECT_EQ(g_field_flags, 0);
}

// The awareness roll: five draws of 0..100; a member notices when its first resistance is at
// least the draw, draws past the party count count at 50 or less.
class AwarenessTest : public LeaderModesTest {
protected:
    // The five draws after `skip` calls of the generator from its start.
    static std::vector<int> draws(int skip) {
        plat_rand_reset();
        for (int i = 0; i < skip; i++) plat_rand();
        std::vector<int> v;
        while (v.size() < 5) {
            const int d = plat_rand() & 127;
            if (d <= 100) v.push_back(d);
        }
        return v;
    }
    static int find_skip(bool (*want)(const std::vector<int>&)) {
        for (int skip = 0; skip < 1000; skip++)
            if (want(draws(skip))) return skip;
        return -1;
    }
    void roll(int skip, int party, uint8_t resistance) {
        line_up(party, 5);
        for (int i = 0; i < 3; i++) g_character_records[i].current.resistances[0] = resistance;
        for (EffectObject& e : g_effect_objects) e = EffectObject{};
        plat_rand_reset();
        for (int i = 0; i < skip; i++) plat_rand();
        fld_roll_encounter_awareness();
    }
    static int balloons() {
        int n = 0;
        for (const EffectObject& e : g_effect_objects) n += (e.flags & OBJ_ACTIVE) && e.slot == 6 && e.kind == 1;
        return n;
    }
};

TEST_F(AwarenessTest, InitiativeByTheDraws) {
    const int low_tail = find_skip([](const std::vector<int>& v) { return v[3] <= 50 && v[4] <= 50; });
    const int high_tail = find_skip([](const std::vector<int>& v) {
        return v[0] > 0 && v[1] > 0 && v[2] > 0 && v[3] > 50 && v[4] > 50;
    });
    const int mixed_tail = find_skip([](const std::vector<int>& v) { return v[2] > 50 && v[3] <= 50 && v[4] <= 50; });
    ASSERT_GE(low_tail, 0);
    ASSERT_GE(high_tail, 0);
    ASSERT_GE(mixed_tail, 0);

    // Every member notices and the draws past the party count: all five counted.
    roll(low_tail, 3, 100);
    EXPECT_EQ(g_encounter_initiative, 1);
    EXPECT_EQ(balloons(), 3);
    EXPECT_EQ(m(0).head.parameter, 2);  // the last balloon started
    const EffectObject& big = g_effect_objects[1];  // member 1 is character 1: offset {0, 30}
    EXPECT_EQ(big.velocity_z, 30);
    // Nobody notices, the draws past the party are high: none counted.
    roll(high_tail, 3, 0);
    EXPECT_EQ(g_encounter_initiative, 2);
    EXPECT_EQ(balloons(), 0);
    EXPECT_EQ(m(0).head.parameter, 255);
    // A party of two: draw 2 is a draw past the party and must be 50 or less.
    roll(mixed_tail, 2, 100);
    EXPECT_EQ(g_encounter_initiative, 0);
    roll(mixed_tail, 3, 100);
    EXPECT_EQ(g_encounter_initiative, 1);
    // A member who notices counts even when no effect object is free.
    line_up(3, 5);
    for (int i = 0; i < 3; i++) g_character_records[i].current.resistances[0] = 100;
    for (EffectObject& e : g_effect_objects) e.flags = OBJ_ACTIVE;
    plat_rand_reset();
    for (int i = 0; i < low_tail; i++) plat_rand();
    fld_roll_encounter_awareness();
    EXPECT_EQ(g_encounter_initiative, 1);
    EXPECT_EQ(m(0).head.parameter, 255);
}

// A random battle waits for the balloon and for the followers to gather; a fixed formation
// gathers them at once.
TEST_F(AwarenessTest, GatheringForBattle) {
    line_up(3, 5);
    for (int i = 0; i < 3; i++) g_character_records[i].current.resistances[0] = 100;
    g_field_flags = 0x1000;
    frame();
    EXPECT_EQ(m(1).head.mode, 5);
    EXPECT_EQ(m(2).head.mode, 5);
    const uint8_t balloon = m(0).head.parameter;
    ASSERT_LT(balloon, EFFECT_OBJECT_COUNT);
    frames(3);
    EXPECT_EQ(g_mode_request, 0);
    g_effect_objects[balloon].flags = 0;
    frame();
    EXPECT_EQ(m(0).head.parameter, 0);
    EXPECT_EQ(g_mode_request, REQUEST_BATTLE);
    EXPECT_EQ(g_field_flags & 0x1000, 0);

    line_up(3, 5);
    g_mode_request = 0;
    g_battle_formation = 4;
    m(1).head.mode = 2;  // even a member in a scripted move
    frame();
    EXPECT_EQ(m(1).head.mode, 5);
    EXPECT_EQ(m(0).head.parameter, 255);
    frame();
    EXPECT_EQ(g_mode_request, REQUEST_BATTLE);
}

TEST_F(LeaderModesTest, CampMenuWaitsForTheMenu) {
    line_up(1, 4);
    g_field_flags = 0x0800;
    frame();
    EXPECT_EQ(g_mode_request, REQUEST_CAMP_MENU);
    frames(3);
    EXPECT_EQ(m(0).head.mode, 4);
    g_mode_request = 0;  // the menu has returned
    frame();
    EXPECT_EQ(m(0).head.mode, 1);
    EXPECT_EQ(g_field_flags, 0);
}

// After 241 standing frames the leader starts its idle action at random (never while a
// follower's runs); a button press ends it and the walk checks run in the same frame.
TEST_F(LeaderModesTest, IdleActionStartsAfterStandingAndEndsOnInput) {
    line_up(1, 1);
    std::memset(g_module_flag_blocks[1], 0, sizeof g_module_flag_blocks[1]);  // the lead pose turns to 5
    int started_at = -1;
    for (int i = 0; i < 2000 && started_at < 0; i++) {
        frame();
        if (m(0).head.mode == 6) started_at = i + 1;
    }
    ASSERT_GT(started_at, 0);
    EXPECT_EQ(started_at % 241, 0);
    EXPECT_EQ(m(0).walk.action, PARTY_ACTION_IDLE);
    frame();
    EXPECT_EQ(m(0).head.state, 1);  // the unit chose the side and turns
    EXPECT_EQ(m(0).head.sub_state, 5);
    frame(0x2000);
    EXPECT_EQ(m(0).head.mode, 1);
    EXPECT_EQ(m(0).walk.action, PARTY_ACTION_NONE);
    EXPECT_EQ(m(0).head.state, 1);  // the walk checks took the press at once
    EXPECT_EQ(m(0).head.sub_state, 0);

    // A follower's idle action keeps the leader's from starting.
    line_up(2, 1);
    m(1).walk.action = PARTY_ACTION_IDLE;
    m(1).head.mode = 6;
    for (int i = 0; i < 2000; i++) {
        frame();
        m(1).walk.action = PARTY_ACTION_IDLE;
        ASSERT_EQ(m(0).head.mode, 1);
    }
}

// The character button, the run into a rolling object and the ends of both.
TEST_F(LeaderModesTest, CharacterActions) {
    g_button_map[6] = 0x0080;
    struct Case {
        uint8_t character;
        bool world_map;
        bool starts;
    };
    const Case cases[] = {{0, false, true}, {2, false, false}, {4, false, false}, {9, false, false},
                          {10, false, false}, {3, false, true}, {0, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.character));
        line_up(1, 1);
        m(0).character.character_id = c.character;
        g_area_flags = c.world_map ? AREA_FLAG_WORLD_MAP : 0;
        g_pad1 = PadState{};
        frame(0x0080);
        EXPECT_EQ(m(0).head.mode, c.starts ? 10 : 1);
        EXPECT_EQ(m(0).walk.action, c.starts ? PARTY_ACTION_CHARACTER : PARTY_ACTION_NONE);
    }
    g_area_flags = 0;
    // The unit ends the action: back to free walk (composition 12's third place has none).
    line_up(1, 1);
    g_party_file = 12;
    m(0).head.model_id = 2;
    g_pad1 = PadState{};
    frame(0x0080);
    EXPECT_EQ(m(0).head.mode, 10);
    frame();
    EXPECT_EQ(m(0).head.mode, 1);
    EXPECT_EQ(m(0).walk.action, PARTY_ACTION_NONE);
    g_party_file = 0;

    // Running into a rolling object ahead (characters 3 and 6, odd facings, speed 4).
    line_up(1, 1);
    m(0).character.character_id = 3;
    EffectObject& rock = g_effect_objects[7];
    rock.flags = OBJ_ACTIVE;
    rock.slot = 23;
    rock.x = cells(10.5);
    rock.z = cells(10);
    EXPECT_FALSE(fld_check_run_action(3));
    EXPECT_TRUE(fld_check_run_action(4));
    EXPECT_EQ(m(0).head.mode, 10);
    EXPECT_EQ(m(0).head.state, 1);
    EXPECT_EQ(m(0).head.parameter, 7);
    line_up(1, 1);
    m(0).head.facing = 2;
    m(0).character.character_id = 6;
    EXPECT_FALSE(fld_check_run_action(4));
    rock.x = cells(14);
    m(0).head.facing = 3;
    EXPECT_FALSE(fld_check_run_action(4));
}

TEST_F(LeaderModesTest, AreaModesReachTheirAreaRoutines) {
    // Mode 12 in any area: holding run raises the driven leader's fatigue (its owner byte).
    g_button_map[1] = 0x0040;
    for (uint16_t area : {104, 121, 30}) {
        line_up(1, 12);
        g_area_number = area;
        m(0).head.parameter = 5;
        frame(0x0040);
        EXPECT_EQ(m(0).head.parameter, 6) << area;
    }
    line_up(1, 13);
    frame();
    EXPECT_EQ(m(0).head.state, 1);  // area 189's mode began
}

// Climbing: the leader hangs on the wall, climbs with up, lets go with down.
TEST_F(LeaderModesTest, ClimbingHangsAndLetsGo) {
    line_up(1, 8);
    m(0).head.facing = 1;
    frame();
    EXPECT_EQ(m(0).head.state, 2);
    m(0).head.height = 100 << 16;
    frame(0x4000);  // down: toward the ground
    EXPECT_EQ(m(0).head.height >> 16, 84);
    frames(10, 0x4000);
    EXPECT_EQ(m(0).head.mode, 1);
    EXPECT_EQ(m(0).head.height >> 16, 0);
}

}  // namespace
