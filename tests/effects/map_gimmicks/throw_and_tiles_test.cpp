// The leader's throw (kind 27) and strike (kind 58), run by the effect runner on a kit map, and
// the tile effects (kind 52) they and the field actions leave.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/data/game_state.h"
#include "core/data/mode_state.h"
#include "core/party/characters.h"
#include "effects/effects.h"
#include "effects/map_gimmicks/map_gimmicks.h"
#include "field/actors/field_actor.h"
#include "field/actors/view.h"
#include "field/map/map.h"
#include "field/map/map_window.h"
#include "field/party/party_actor.h"
#include "platform/random.h"
#include "support/kits/effects_kit.h"

namespace {

constexpr int32_t cells(double c) { return static_cast<int32_t>(c * 65536); }
constexpr uint8_t KIND_THROW = 27;
constexpr uint8_t KIND_STRIKE = 58;
constexpr uint8_t CRUMBLY = 253;

// The next plat_rand() & 15 gives `r`.
void next_roll(int r) {
    for (uint32_t s = 1;; s++) {
        g_rand_state = s;
        if ((plat_rand() & 15) == r) {
            g_rand_state = s;
            return;
        }
    }
}

class LeaderThrow : public ::testing::Test {
protected:
    void SetUp() override {
        fx_kit_reset();
        g_mode_request = 0;
        g_money = 0;
        g_party_count = 1;
    }
    void TearDown() override { g_mode_request = 0; }
    PartyActor& leader(uint8_t character, double x, double z, uint8_t facing) {
        PartyActor& p = kit_party_member(0, x, z, facing);
        p.character.character_id = character;
        p.head.height = fld_ground_height(p.head.x, p.head.z) << 16;
        return p;
    }
    // The kind spawned as the leader's action does: its slot in the leader's owner byte.
    EffectObject& start(uint8_t kind) {
        EffectObject* o = fx_kit_spawn(kind);
        g_party_actors[0].head.parameter = static_cast<uint8_t>(o - g_effect_objects);
        return *o;
    }
    static int count(uint8_t kind, uint8_t mode) {
        int n = 0;
        for (const EffectObject& e : g_effect_objects)
            if (e.flags && e.slot == kind && e.mode == mode) n++;
        return n;
    }
};

// Character 1's throw flies 10 frames, anyone else's 18, with an after-image every second frame
// that takes the thrower's place and look.
TEST_F(LeaderThrow, FliesByCharacterWithAnAfterImageEverySecondFrame) {
    for (const auto& [character, flight] : {std::pair{1, 10}, std::pair{0, 18}}) {
        SCOPED_TRACE(character);
        SetUp();
        leader(static_cast<uint8_t>(character), 4, 16, 3);
        EffectObject& t = start(KIND_THROW);
        fx_kit_frame();  // the start
        EXPECT_EQ(t.x, cells(4));
        EXPECT_EQ(t.height, 192 << 16);
        EXPECT_EQ(t.velocity_x, 16 * 2048);
        // An after-image takes the thrower's place as it is made; the thrower moves on.
        int frames = 0, images = 0;
        while (t.mode == 1 && frames < 40) {
            fx_kit_frame();
            frames++;
            for (const EffectObject& e : g_effect_objects)
                if (&e != &t && e.flags && e.slot == KIND_THROW && e.x == t.x && e.z == t.z) {
                    images++;
                    EXPECT_EQ(frames % 2, flight % 2 ? 1 : 0);
                    EXPECT_EQ(e.texture_page, 29);
                    EXPECT_EQ(e.height, t.height);
                }
        }
        EXPECT_EQ(frames, flight);
        EXPECT_EQ(t.animation, 78);
        EXPECT_EQ(images, (flight - 1) / 2);
    }
}

TEST_F(LeaderThrow, MarksAFieldActorItReaches) {
    leader(0, 4, 16, 3);
    FieldActor& a = g_field_actors[3];
    a.head.flags = OBJ_ACTIVE;
    a.head.x = cells(7);
    a.head.z = cells(16);
    EffectObject& t = start(KIND_THROW);
    for (int i = 0; i < 6 && t.mode != 2; i++) fx_kit_frame();
    EXPECT_EQ(t.mode, 2);
    EXPECT_EQ(t.animation, 79);
    EXPECT_TRUE(a.script.flags & SCRIPT_BEHAVIOUR);
}

// Started on the cell edge at x 10, the throw's first step lands in cell 10: a wall more than 64
// over the leader stops it there with the hit animation; one of 64 does not.
TEST_F(LeaderThrow, AWallMoreThan64AboveEndsItInItsFirstFrame) {
    for (const auto& [wall, hit] : {std::pair{3, true}, std::pair{2, false}}) {
        SCOPED_TRACE(wall);
        SetUp();
        FieldMapBuilder map(32, 32);
        for (int x = 10; x < 32; x++)
            for (int z = 0; z < 32; z++) map.flat(x, z, static_cast<int8_t>(wall));
        fx_kit_load_map(map);
        leader(0, 10, 16.5, 3).head.height = 0;  // on the low side of the edge
        EffectObject& t = start(KIND_THROW);
        fx_kit_frame();
        fx_kit_frame();  // the first step
        EXPECT_EQ(t.mode, hit ? 2 : 1);
        if (hit) {
            EXPECT_EQ(t.animation, 79);
        }
    }
}

// The strike clears the first crumbly cell it finds: its own, then x + 1 and z + 1 where its
// point has a fraction, then the diagonal.
TEST_F(LeaderThrow, AStrikeClearsOnlyTheFirstCrumblyCellFound) {
    struct Case {
        const char* what;
        double x, z;
        uint8_t facing;
        std::vector<std::pair<int, int>> crumbly;
        std::pair<int, int> cleared;
    };
    // Facing 3 from (10, 10.5): the point (11, 10.5); facing 5 from (10.5, 10): (10.5, 11);
    // facing 4 from (10.25, 10.25): (11.25, 11.25).
    const Case cases[] = {
        {"own cell first", 10, 10.5, 3, {{11, 10}, {11, 11}}, {11, 10}},
        {"z + 1", 10, 10.5, 3, {{11, 11}}, {11, 11}},
        {"x + 1", 10.5, 10, 5, {{11, 11}}, {11, 11}},
        {"x + 1 before z + 1", 10.25, 10.25, 4, {{12, 11}, {11, 12}}, {12, 11}},
        {"the diagonal last", 10.25, 10.25, 4, {{12, 12}}, {12, 12}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        FieldMapBuilder map(32, 32);
        for (const auto& [x, z] : c.crumbly) map.attribute(x, z, CRUMBLY);
        fx_kit_load_map(map);
        leader(0, c.x, c.z, c.facing);
        next_roll(0);
        EffectObject& s = start(KIND_STRIKE);
        fx_kit_frame();
        fx_kit_frame();
        EXPECT_EQ(s.mode, 2);
        for (const auto& [x, z] : c.crumbly)
            EXPECT_EQ(fld_read_attr_grid(x, z), std::pair(x, z) == c.cleared ? 0 : CRUMBLY) << x << "," << z;
        EXPECT_EQ(g_party_actors[0].head.behaviour_flags, 1);
    }
}

// r & 15 of 12: nothing; 13: 5; 15: 10 and a coin 256 over the (raised) ground.
TEST_F(LeaderThrow, TheStrikeFindsMoneyByTheRoll) {
    for (const auto& [r, money] : {std::pair{12, 0u}, std::pair{13, 5u}, std::pair{15, 10u}}) {
        SCOPED_TRACE(r);
        SetUp();
        fx_kit_load_map(FieldMapBuilder(32, 32).attribute(11, 10, CRUMBLY).flat(11, 10, 2));
        leader(0, 10, 10.5, 3);
        next_roll(r);
        EffectObject& s = start(KIND_STRIKE);
        fx_kit_frame();
        fx_kit_frame();
        EXPECT_EQ(g_money, money);
        EXPECT_EQ(s.parameter, money ? 2 : 0);
        EXPECT_EQ(g_mode_request, money ? REQUEST_MESSAGE : 0);
        const EffectObject* coin = nullptr;
        for (const EffectObject& e : g_effect_objects)
            if (e.flags && e.slot == EFFECT_TILE && e.mode == TILE_COIN) coin = &e;
        ASSERT_EQ(coin != nullptr, money != 0);
        if (coin) {
            EXPECT_EQ(coin->height >> 16, 64 + 256);
        }
    }
}

// The strike with money: it plays on under the message and is gone once it has closed.
TEST_F(LeaderThrow, TheStrikeWaitsForTheMoneyMessage) {
    fx_kit_load_map(FieldMapBuilder(32, 32).attribute(11, 10, CRUMBLY));
    leader(0, 10, 10.5, 3);
    next_roll(15);
    EffectObject& s = start(KIND_STRIKE);
    for (int i = 0; i < 10; i++) fx_kit_frame();
    EXPECT_EQ(s.flags, OBJ_ACTIVE);
    EXPECT_EQ(s.parameter, 1);  // its animation has ended
    g_mode_request = 0;
    fx_kit_frame();
    EXPECT_EQ(s.flags, 0);
}

// Rubble asking for the jolt: 128 closer for one frame, then the offset is 0 whatever it was.
TEST_F(LeaderThrow, RubbleJoltsTheCameraForOneFrame) {
    for (const uint8_t owner : {1, 0}) {
        SCOPED_TRACE(int(owner));
        SetUp();
        g_view_distance_offset = 40;
        g_map_redraw = 0;
        EffectObject* r = fx_kit_spawn(EFFECT_TILE);
        r->mode = TILE_RUBBLE;
        r->parameter = owner;
        r->x = r->z = cells(16);
        r->height = 256 << 16;
        fx_kit_frame();
        EXPECT_EQ(g_view_distance_offset, owner ? 40 - 128 : 40);
        EXPECT_EQ(g_map_redraw, owner ? 3 : 0);
        fx_kit_frame();
        EXPECT_EQ(g_view_distance_offset, owner ? 0 : 40);
        EXPECT_EQ(r->flags, 0);
    }
}

// The sparkle shower: five sparkles, one every fourth frame, then it ends (high enough that none
// has landed yet).
TEST_F(LeaderThrow, TheSparkleShowerMakesFiveInTwentyFrames) {
    EffectObject* shower = fx_kit_spawn(EFFECT_TILE);
    shower->mode = TILE_SPARKLES;
    shower->state = 0;
    shower->x = shower->z = cells(16);
    shower->height = 8000 << 16;
    int frames = 0;
    while (shower->flags && frames < 30) {
        fx_kit_frame();
        frames++;
    }
    EXPECT_EQ(frames, 21);  // its start, then 20
    EXPECT_EQ(count(EFFECT_TILE, TILE_SPARKLES), 5);
}

}  // namespace
