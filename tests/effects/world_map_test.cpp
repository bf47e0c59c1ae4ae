// The world-map modules on a synthetic world-map area: the record lookup, the destination sign,
// the fishing spots and the flocks.
#include <gtest/gtest.h>

#include "areas/world_map_areas.h"
#include "core/data/area_state.h"
#include "core/data/mode_state.h"
#include "core/data/game_state.h"
#include "effects/effects.h"
#include "effects/world_map.h"
#include "field/objects/effect_slots.h"
#include "field/field.h"
#include "field/map/map.h"
#include "field/party/party_actor.h"
#include "platform/frame_loop.h"
#include "platform/random.h"
#include "support/kits/effects_kit.h"

namespace {

constexpr uint8_t KIND_SIGN = 0;
constexpr uint8_t KIND_SPOT = 14;
constexpr uint8_t KIND_FLOCK = 22;

class WorldMap : public ::testing::Test {
protected:
    void SetUp() override {
        FieldMapBuilder map(64, 64);
        map.attribute(10, 10, CELL_ENTRANCE_INFO).attribute(11, 10, CELL_ENTRANCE_INFO);
        fx_kit_world_map(map);
        g_character_records[0].character_id = 0;
        put_leader(5, 5);
    }
    static void put_leader(int cx, int cz) {
        ObjectHead& l = g_party_actors[0].head;
        l.x = cx << 16;
        l.z = cz << 16;
        l.velocity_x = l.velocity_z = 0;
        l.step_frames = 0;
    }
    static EffectObject* spawn(uint8_t kind, uint8_t parameter = 0) { return fx_kit_place(kind, parameter); }
    static int slot_of(const EffectObject* o) { return static_cast<int>(o - g_effect_objects); }
    // Runs `n` frames; answers how many of them queued the object on the screen list.
    static int frames_shown(const EffectObject* o, int n) {
        int shown = 0;
        for (int i = 0; i < n; i++) {
            fx_kit_frame();
            for (const QueuedSprite& q : fx_kit_queued(slot_of(o), g_fx_kit.frame))
                if (q.screen_list && q.screen_x == 160 && q.screen_y == 80) shown++;
        }
        return shown;
    }
};

TEST_F(WorldMap, LookupFindsTheElevenAreasAndAnswersElevenElsewhere) {
    const uint16_t areas[] = {16, 33, 45, 65, 87, 88, 104, 115, 121, 151, 152};
    for (int i = 0; i < WORLD_MAP_MODULE_COUNT; i++) {
        g_area_number = areas[i];
        EXPECT_EQ(fx_find_world_map_module(), i);
        ASSERT_NE(area_world_map_data(areas[i]), nullptr);
    }
    // The whole number is compared: 16 + 256 is no world map.
    for (uint16_t other : {0, 17, 16 + 256}) {
        g_area_number = other;
        EXPECT_EQ(fx_find_world_map_module(), WORLD_MAP_NO_MODULE);
        uint8_t count = 99;
        EXPECT_EQ(fx_world_map_data(&count), nullptr);
        EXPECT_EQ(count, 0);
    }
    g_area_number = 65;
    uint8_t count = 0;
    const WorldMapPoint* p = fx_world_map_data(&count);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(p[1].x, 28);
    EXPECT_EQ(p[1].z, 58);
    EXPECT_EQ(p[1].area, 129);
    EXPECT_EQ(p[1].entry, 4);
}

TEST_F(WorldMap, ObjectsWithoutARecordOrSlotFreeThemselves) {
    g_area_number = 17;
    EffectObject* a = spawn(KIND_SIGN);
    EffectObject* b = spawn(KIND_FLOCK);
    fx_kit_frame();
    EXPECT_EQ(a->flags, 0);
    EXPECT_EQ(b->flags, 0);
    g_area_number = 104;  // no spots, no flocks
    EffectObject* c = spawn(KIND_SPOT);
    EffectObject* d = spawn(KIND_FLOCK);
    fx_kit_frame();
    EXPECT_EQ(c->flags, 0);
    EXPECT_EQ(d->flags, 0);
}

TEST_F(WorldMap, SignUnfoldsOverEightFramesAndFoldsOnAPlainCell) {
    EffectObject* o = spawn(KIND_SIGN);
    EXPECT_EQ(frames_shown(o, 3), 0);  // set-up, then waiting on a plain cell
    EXPECT_EQ(o->mode, 1);
    put_leader(10, 10);
    g_next_area = 3;  // animation 6 in area 16's table
    fx_kit_frame();   // selects; drawn from the next frame
    EXPECT_EQ(o->mode, 2);
    EXPECT_EQ(o->animation, 6);
    EXPECT_EQ(o->scale_x, 0);
    // The first unfold frame as the draw pass draws it: an eighth of its width, full height, at
    // the top of the screen.
    fx_kit_frame();
    const std::vector<DrawnSprite> first = fx_kit_drawn(g_fx_kit.frame);
    ASSERT_EQ(first.size(), 1u);
    EXPECT_FLOAT_EQ(first[0].scale_x, 0.125f);
    EXPECT_FLOAT_EQ(first[0].scale_y, 1.0f);
    EXPECT_FLOAT_EQ(first[0].x, 160.0f);
    EXPECT_FLOAT_EQ(first[0].y, 80.0f);
    EXPECT_EQ(frames_shown(o, 7), 7);
    EXPECT_EQ(o->mode, 3);
    EXPECT_EQ(o->scale_x, 0x10000);
    EXPECT_EQ(o->model_flag, 0);
    EXPECT_EQ(frames_shown(o, 5), 5);
    EXPECT_EQ(o->mode, 3);

    put_leader(5, 5);
    EXPECT_EQ(frames_shown(o, 1), 1);  // starts folding
    EXPECT_EQ(o->mode, 4);
    EXPECT_EQ(frames_shown(o, 8), 7);  // the last fold frame is not drawn
    EXPECT_EQ(o->mode, 1);
    EXPECT_EQ(o->scale_x, 0);
    EXPECT_EQ(o->flags, OBJ_ACTIVE);
    EXPECT_EQ(frames_shown(o, 3), 0);
}

TEST_F(WorldMap, SignRefoldsBetweenNeighbouringEntrancesAndFreesItselfOnAnAreaChange) {
    EffectObject* o = spawn(KIND_SIGN);
    put_leader(10, 10);
    g_next_area = 3;
    frames_shown(o, 10);
    ASSERT_EQ(o->mode, 3);
    // The leader steps east onto the neighbour: the destination cell is known before arrival.
    ObjectHead& l = g_party_actors[0].head;
    l.velocity_x = 0x2000;
    l.step_frames = 8;
    g_next_area = 95;  // animation 2
    EXPECT_EQ(frames_shown(o, 9), 8);
    EXPECT_EQ(o->mode, 1);
    fx_kit_frame();
    EXPECT_EQ(o->mode, 2);
    EXPECT_EQ(o->animation, 2);
    EXPECT_EQ(o->velocity_x, 11);
    EXPECT_EQ(o->carrier, 95);
    EXPECT_EQ(frames_shown(o, 8), 8);

    // An area change while it shows: fold, then gone.
    g_mode_request = 5;
    EXPECT_EQ(frames_shown(o, 8), 8);  // first frame only starts the fold
    EXPECT_EQ(o->mode, 4);
    fx_kit_frame();
    EXPECT_EQ(o->flags, 0);
}

TEST_F(WorldMap, SignClassesAndAMissingDestination) {
    struct Case {
        uint8_t code;
        uint16_t field_flags;
        uint16_t next_area;
        uint8_t mode;       // after the selecting frame
        uint8_t animation;  // when selected
    };
    const Case cases[] = {
        {CELL_FISHING_SPOT, 0, 0, 2, 3},
        {CELL_ROUTINE_55, 0, 0, 2, 0},
        {0, 0x1000, 0, 2, 1},
        {0, 0, 0, 1, 0},
        {CELL_ENTRANCE_INFO, 0, 200, 1, 0},  // not in the table: no sign
    };
    for (const Case& c : cases) {
        SetUp();
        FieldMapBuilder map(64, 64);
        map.attribute(20, 20, c.code);
        fx_kit_load_map(map);
        g_field_flags = c.field_flags;
        g_next_area = c.next_area;
        put_leader(20, 20);
        EffectObject* o = spawn(KIND_SIGN);
        fx_kit_frame();
        fx_kit_frame();
        EXPECT_EQ(o->mode, c.mode) << int(c.code);
        if (c.mode == 2) {
            EXPECT_EQ(o->animation, c.animation) << int(c.code);
        }
    }
}

TEST_F(WorldMap, FishingSpotMakesItsPointAFishingCell) {
    EffectObject* o = spawn(KIND_SPOT, 1);  // area 16 point 1: (48, 36)
    EXPECT_NE(fld_read_attr_grid(48, 36), CELL_FISHING_SPOT);
    fx_kit_frame();
    EXPECT_EQ(fld_read_attr_grid(48, 36), CELL_FISHING_SPOT);
    EXPECT_EQ(o->mode, 1);
    fx_kit_frame();
    // Queued by its map row: this far from the kit's camera it lands outside the visible rows.
    EXPECT_TRUE(fx_kit_queued(slot_of(o), g_fx_kit.frame).size() == 1u || (o->flags & OBJ_OFF_SCREEN));
    EXPECT_EQ(o->flags & OBJ_ACTIVE, OBJ_ACTIVE);

    // A point past the list, character 9 in record 0, or scene bit 0: gone, cell untouched.
    for (int variant = 0; variant < 3; variant++) {
        SetUp();
        uint8_t point = variant == 0 ? 3 : 0;
        if (variant == 1) g_character_records[0].character_id = 9;
        if (variant == 2) g_event_scene_flags = 1;
        EffectObject* s = spawn(KIND_SPOT, point);
        fx_kit_frame();
        EXPECT_EQ(s->flags, 0) << variant;
        EXPECT_NE(fld_read_attr_grid(39, 44), CELL_FISHING_SPOT) << variant;
    }
}

// Resets the generator and skips to the first roll that asks for three flyers.
static void roll_three_next() {
    int skip = 0;
    for (;; skip++) {
        plat_rand_reset();
        for (int i = 0; i < skip; i++) plat_rand();
        if ((plat_rand() & 0x33 & 15) == 3) break;
    }
    plat_rand_reset();
    for (int i = 0; i < skip; i++) plat_rand();
}

TEST_F(WorldMap, FlockSpawnsAVOfFlyersThatCrossAndLeave) {
    roll_three_next();
    EffectObject* spawner = spawn(KIND_FLOCK);
    g_frame_counter = 1;
    fx_kit_frame();  // not a spawning frame
    int used = 0;
    for (const EffectObject& e : g_effect_objects) used += e.flags != 0;
    EXPECT_EQ(used, 1);

    put_leader(30, 30);
    g_frame_counter = 1024;
    fx_kit_frame();  // the flyers land in later slots and set up in the same pass
    EXPECT_EQ(spawner->mode, 0);
    std::vector<const EffectObject*> flyers;
    for (const EffectObject& e : g_effect_objects)
        if (&e != spawner && e.flags != 0 && e.slot == KIND_FLOCK) flyers.push_back(&e);
    ASSERT_EQ(flyers.size(), 3u);
    uint8_t facing = flyers[0]->facing;
    static const int32_t vx[4] = {0, -0x2000, 0, 0x2000};
    static const int32_t vz[4] = {-0x2000, 0, 0x2000, 0};
    for (const EffectObject* f : flyers) {
        EXPECT_EQ(f->mode, 2);
        EXPECT_EQ(f->velocity_x, vx[facing]);
        EXPECT_EQ(f->velocity_z, vz[facing]);
        EXPECT_EQ(f->height, 1024 << 16);
    }
    // The leader's line, 16 cells back; the others one more back and two to either side.
    int back_x = -(vx[facing] >> 9), back_z = -(vz[facing] >> 9);
    EXPECT_EQ(flyers[0]->x >> 16, 30 + back_x);
    EXPECT_EQ(flyers[0]->z >> 16, 30 + back_z);
    bool along_x = vx[facing] != 0;
    int one_x = -(vx[facing] >> 13), one_z = -(vz[facing] >> 13);
    EXPECT_EQ(flyers[1]->x >> 16, 30 + back_x + one_x + (along_x ? 0 : 2));
    EXPECT_EQ(flyers[1]->z >> 16, 30 + back_z + one_z + (along_x ? 2 : 0));
    EXPECT_EQ(flyers[2]->x >> 16, 30 + back_x + one_x + (along_x ? 0 : -2));
    EXPECT_EQ(flyers[2]->z >> 16, 30 + back_z + one_z + (along_x ? -2 : 0));

    // A flyer on screen once leaves when it goes off screen.
    EffectObject* f = const_cast<EffectObject*>(flyers[0]);
    int32_t x0 = f->x;
    f->flags = OBJ_ACTIVE;
    g_frame_counter = 1025;
    fx_kit_frame();
    EXPECT_EQ(f->parameter, 1);
    EXPECT_EQ(f->x, x0 + vx[facing]);
    f->flags = OBJ_ACTIVE | OBJ_OFF_SCREEN;
    g_current_object = f;
    fx_run_world_map_slot2();
    EXPECT_EQ(f->flags, 0);
}

TEST_F(WorldMap, FullPoolDropsFlyersAndTheSpawnerTriesAgainLater) {
    for (int n = 0; n < EFFECT_OBJECT_COUNT; n++) fx_kit_dirty_slot(n);
    EffectObject* spawner = spawn(KIND_FLOCK);
    for (int n = 0; n < EFFECT_OBJECT_COUNT - 2; n++) fx_kit_spawn(55)->mode = 99;
    // One slot free.
    roll_three_next();
    g_frame_counter = 2048;
    fx_kit_frame();
    int flyers = 0;
    for (const EffectObject& e : g_effect_objects) flyers += e.flags != 0 && e.slot == KIND_FLOCK && &e != spawner;
    EXPECT_EQ(flyers, 1);
    EXPECT_EQ(spawner->flags, OBJ_ACTIVE);
    EXPECT_EQ(spawner->mode, 0);
    // The flyer leaves; nothing comes until the next 1024-frame mark, which tries again.
    auto count_flyers = [&] {
        int n = 0;
        for (const EffectObject& e : g_effect_objects) n += e.flags != 0 && e.slot == KIND_FLOCK && &e != spawner;
        return n;
    };
    for (EffectObject& e : g_effect_objects)
        if (&e != spawner && e.slot == KIND_FLOCK) e.flags = 0;
    roll_three_next();
    for (uint32_t f = 2049; f < 2048 + 1024; f += 97) {
        g_frame_counter = f;
        fx_kit_frame();
    }
    EXPECT_EQ(count_flyers(), 0);
    g_frame_counter = 3072;
    fx_kit_frame();
    EXPECT_EQ(count_flyers(), 1);
    // Scene bit 0 ends the spawner.
    g_event_scene_flags = 1;
    fx_kit_frame();
    EXPECT_EQ(spawner->flags, 0);
}

}  // namespace
