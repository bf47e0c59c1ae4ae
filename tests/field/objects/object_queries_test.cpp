#include "field/objects/object_queries.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/party/characters.h"
#include "core/data/game_state.h"
#include "field/objects/draw_pass.h"
#include "field/field.h"
#include "field/actors/field_actor.h"
#include "field/map/map.h"
#include "field/map/map_window.h"
#include "field/party/party_actor.h"
#include "support/kits/field_kit.h"

namespace {

class ObjectQueriesTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::memset(g_field_actors, 0, sizeof g_field_actors);
        std::memset(g_extra_actors, 0, sizeof g_extra_actors);
        std::memset(g_party_actors, 0, sizeof g_party_actors);
        const std::vector<uint8_t> b = FieldMapBuilder(32, 32).bytes();
        std::memset(g_field_map, 0, DATA_VRAM_STAGING - DATA_FIELD_MAP);
        std::memcpy(g_field_map, b.data(), b.size());
        ASSERT_TRUE(fld_open_field_map());
        g_current_object = nullptr;
        g_player_flags = 0;
        g_party_count = 1;
    }
    static ObjectHead& actor(ObjectHead& a, int32_t x, int32_t z, uint8_t size = 0) {
        a.flags = OBJ_ACTIVE;
        a.x = x;
        a.z = z;
        a.size = size;
        return a;
    }
};

TEST_F(ObjectQueriesTest, BoxesWithTheirMargins) {
    ObjectHead a{};
    actor(a, 0x100000, 0x100000);
    struct Case {
        int32_t dx, dz;
        int16_t height;
        uint8_t size, margin;
        bool inside;
    };
    const Case cases[] = {
        {0, 0, 0, 0, 0, true},
        {0xFFFF, 0, 0, 0, 0, true},       // half side 2 half cells
        {0x10000, 0, 0, 0, 0, false},
        {0x10000, 0, 0, 0, 1, true},      // a margin of one half cell
        {0, 0x17FFF, 0, 1, 0, true},      // size 1
        {0, 0, 256, 0, 0, true},          // heights within 2 x 128
        {0, 0, 257, 0, 0, false},
    };
    for (const Case& c : cases) {
        a.size = c.size;
        EXPECT_EQ(fld_point_in_actor_box(a.x + c.dx, a.z + c.dz, c.height, c.margin, a), c.inside)
            << std::hex << c.dx << " " << c.dz << " " << std::dec << c.height;
    }
    // The box moves to where the running step ends.
    a.size = 0;
    a.velocity_x = 0x1000;
    a.step_frames = 8;
    EXPECT_TRUE(fld_point_in_actor_box(a.x + 0x8000 + 0xFFFF, a.z, 0, 0, a));
    EXPECT_FALSE(fld_point_in_actor_box(a.x - 0x10000 + 0x8000, a.z, 0, 0, a));
}

TEST_F(ObjectQueriesTest, TheActorAtAPoint) {
    EXPECT_EQ(fld_find_actor_at_point(0x50000, 0x50000, 0), OBJECT_NONE);
    actor(g_extra_actors[1].head, 0x50000, 0x50000);
    EXPECT_EQ(fld_find_actor_at_point(0x50000, 0x50000, 0), 31);
    actor(g_field_actors[4].head, 0x50000, 0x50000);
    EXPECT_EQ(fld_find_actor_at_point(0x50000, 0x50000, 0), 4);
    // Not the current object, not a not-collidable one, not an inactive one.
    g_current_object = &g_field_actors[4].head;
    EXPECT_EQ(fld_find_actor_at_point(0x50000, 0x50000, 0), 31);
    g_current_object = nullptr;
    g_field_actors[4].head.behaviour_flags = ACTOR_NOT_COLLIDABLE;
    g_extra_actors[1].head.flags = 0;
    EXPECT_EQ(fld_find_actor_at_point(0x50000, 0x50000, 0), OBJECT_NONE);
    // Party actors: slots within the party count.
    g_party_count = 2;
    actor(g_party_actors[1].head, 0x80000, 0x80000);
    actor(g_party_actors[2].head, 0x90000, 0x90000);
    EXPECT_EQ(fld_find_party_actor_at_point(0x80000, 0x80000, 0), 1);
    EXPECT_EQ(fld_find_party_actor_at_point(0x90000, 0x90000, 0), OBJECT_NONE);
}

TEST_F(ObjectQueriesTest, PushesCountUpAhead) {
    PartyActor& leader = g_party_actors[0];
    actor(leader.head, 0x50000, 0x50000);
    leader.head.facing = 3;  // +x
    leader.state.script.speed_index = 5;
    leader.head.step_frames = 4;
    EXPECT_FALSE(fld_push_actors_ahead());
    EXPECT_EQ(leader.state.script.speed_index, 5);
    EXPECT_EQ(leader.head.step_frames, 4);
    actor(g_field_actors[2].head, 0x60000, 0x50000);
    actor(g_extra_actors[0].head, 0x60000, 0x50000);
    for (int i = 1; i <= 3; i++) {
        EXPECT_TRUE(fld_push_actors_ahead());
        EXPECT_EQ(g_field_actors[2].push_counter, i);
    }
    EXPECT_EQ(g_extra_actors[0].push_counter, 3);
    EXPECT_EQ(leader.state.script.speed_index, SPEED_INDEX_REST);
    EXPECT_EQ(leader.head.step_frames, 0);  // the step the leader was taking ends
}

TEST_F(ObjectQueriesTest, ActorSpritesQueueOnTheirLayer) {
    g_window_origin_x = g_window_origin_z = 0;
    g_sprite_count = g_screen_sprite_count = 0;
    actor(g_field_actors[0].head, 0x58000, 0x58000);
    actor(g_field_actors[1].head, 0x58000, 0x58000).kind = ACTOR_KIND_CHEST;
    actor(g_field_actors[2].head, 0x58000, 0x58000).draw_flags = DRAW_MODEL_LAYER4;
    for (uint8_t layer : {6, 4}) {
        g_field_sprite_layer = layer;
        g_sprite_count = 0;
        fld_queue_actor_sprites();
        EXPECT_EQ(g_sprite_count, layer == 6 ? 3 : 2);
        EXPECT_EQ(g_field_actors[0].head.layer, layer);
        EXPECT_EQ(g_field_actors[2].head.layer, 4);
    }
    g_sprite_count = 0;
}

// In a random battle only the scenery actors are queued: kind 7, and kinds 8 and above but the
// chests, kind 10 as a model; the sprites on the field's layer, whatever their draw flags say.
TEST_F(ObjectQueriesTest, BattleQueuesOnlyTheSceneryActors) {
    g_window_origin_x = g_window_origin_z = 0;
    g_field_sprite_layer = 6;
    for (uint8_t kind = 0; kind < 12; kind++) {
        ObjectHead& h = actor(g_field_actors[kind].head, 0x58000, 0x58000);
        h.kind = kind;
        h.draw_flags = DRAW_MODEL_LAYER4;
        h.layer = 2;
    }
    g_field_actors[11].head.flags = 0;  // inactive: never queued
    g_sprite_count = 0;
    fld_queue_battle_actor_sprites();
    std::vector<uint8_t> kinds;
    for (int i = 0; i < g_sprite_count; i++) kinds.push_back(g_sprite_list[i]->kind);
    EXPECT_EQ(kinds, (std::vector<uint8_t>{7, 8}));
    EXPECT_EQ(g_field_actors[7].head.layer, 6);
    // The model goes through the model queue (its layer rule ran; with no camera set it falls
    // outside the screen margins).
    EXPECT_EQ(g_field_actors[10].head.layer, 4);
    EXPECT_TRUE(g_field_actors[10].head.flags & OBJ_OFF_SCREEN);
    EXPECT_EQ(g_field_actors[3].head.layer, 2);   // not touched
    g_sprite_count = 0;
}

}  // namespace
