// The sliding block (kind 23) and the pushable boulder (kind 48) with the model shatter, run by
// the effect runner on kit maps.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/data/flags.h"
#include "core/data/game_state.h"
#include "core/data/area_state.h"
#include "core/data/mode_state.h"
#include "core/party/characters.h"
#include "effects/effects.h"
#include "effects/map_gimmicks/map_gimmicks.h"
#include "field/actors/field_actor.h"
#include "field/actors/view.h"
#include "field/map/area_tables.h"
#include "field/map/map.h"
#include "field/objects/draw_pass.h"
#include "field/party/party_actor.h"
#include "platform/random.h"
#include "support/builders/sound_bank_builder.h"
#include "support/kits/effects_kit.h"

namespace {

constexpr int32_t cells(double c) { return static_cast<int32_t>(c * 65536); }
constexpr uint8_t KIND_BLOCK = 23;
constexpr uint8_t KIND_BOULDER = 48;
enum : uint8_t { WAITING = 1, SLIDING = 2, LAST_MOVE = 3, VANISHING = 4, RESTING = 5 };

class MapGimmicks : public ::testing::Test {
protected:
    void SetUp() override {
        fx_kit_reset();
        g_mode_request = 0;
        g_view_scrolling = 0;
        g_party_count = 1;
        g_area_number = 16;
        kit_party_member(0, 2, 2, 3);
        saved_area_ = g_area_records[g_area_number];
    }
    void TearDown() override {
        g_area_records[g_area_number] = saved_area_;
        g_area_data = nullptr;
        g_area_data_size = 0;
        g_mode_request = 0;
    }
    EffectObject& block(double x, double z, int16_t height = 0) {
        EffectObject* o = fx_kit_place(KIND_BLOCK, static_cast<uint8_t>(KIT_OTHER_SHEET));
        o->x = cells(x);
        o->z = cells(z);
        o->height = height << 16;
        fx_kit_frame();
        return *o;
    }
    static void push(EffectObject& o, uint8_t facing, uint8_t strength) {
        o.facing = facing;
        o.half_mark = strength;
    }
    // Frames until the object leaves `mode` (at most `limit`).
    static int frames_in(const EffectObject& o, uint8_t mode, int limit = 60) {
        int n = 0;
        while (o.flags && o.mode == mode && n < limit) {
            fx_kit_frame();
            n++;
        }
        return n;
    }

    // Area `area` gets one model of `count` polygons (each a square round the origin).
    void model(uint16_t count) {
        const int stored = static_cast<int16_t>(count) > 0 ? (count < 200 ? count : 200) : 0;
        polygons_.assign(AREA_MODEL_POLYGON_SIZE * stored, 0);
        for (int i = 0; i < stored; i++) {
            const int16_t d = static_cast<int16_t>(8 + i), m = static_cast<int16_t>(-d);
            const int16_t w[13] = {1, m, m, 0, d, m, 0, m, d, 0, d, d, static_cast<int16_t>(-i)};
            std::memcpy(polygons_.data() + i * AREA_MODEL_POLYGON_SIZE, w, sizeof w);
        }
        entry_ = {count, 0, 0, 0};
        area_ = AreaRecord{};
        area_.model_list = &entry_;
        area_.model_count = 1;
        g_area_records[g_area_number] = &area_;
        g_area_data = polygons_.data();
        g_area_data_size = static_cast<uint32_t>(polygons_.size());
    }
    EffectObject& boulder(double x, double z) {
        EffectObject* o = fx_kit_place(KIND_BOULDER, 0);
        o->x = cells(x);
        o->z = cells(z);
        o->height = fld_ground_height(o->x, o->z) << 16;
        fx_kit_frame();
        return *o;
    }
    static void push_boulder(EffectObject& o, uint8_t facing) {
        g_party_actors[0].head.facing = facing;
        o.parameter = 1;
    }
    // The ground a walker on the raised floor feels at the cell's middle, in map units of 32.
    static int raised(int x, int z) {
        g_height_step_scale = 1;
        const int h = fld_ground_height(cells(x + 0.5), cells(z + 0.5));
        g_height_step_scale = 0;
        return h / FIELD_MAP_HEIGHT_UNIT;
    }

    const AreaRecord* saved_area_ = nullptr;
    AreaRecord area_{};
    AreaModelEntry entry_{};
    std::vector<uint8_t> polygons_;
};

// ---- the sliding block ----

// Strength 1: four times the step vector, slowed by 0x400 a frame while it stays at 0x1000 or
// more, then a coast to the next boundary, where it rests and marks its cell 16.
TEST_F(MapGimmicks, APushSlowsDownAndTheBlockRestsOnTheNextBoundary) {
    fx_kit_load_map(FieldMapBuilder(32, 32).attribute(10, 16, 7));
    EffectObject& b = block(10, 16);
    EXPECT_EQ(b.mode, WAITING);
    EXPECT_EQ(fld_read_attr_grid(10, 16), 16);
    push(b, 3, 1);
    fx_kit_frame();
    EXPECT_EQ(b.mode, SLIDING);
    EXPECT_EQ(b.velocity_x, 0x2000);
    EXPECT_EQ(fld_read_attr_grid(10, 16), 7);  // its cell's own code back
    std::vector<int32_t> speeds;
    while (b.mode == SLIDING && speeds.size() < 20) {
        fx_kit_frame();
        speeds.push_back(b.velocity_x);
    }
    EXPECT_EQ(speeds, (std::vector<int32_t>{0x1C00, 0x1800, 0x1400, 0x1000, 0x1000}));
    EXPECT_EQ(b.mode, LAST_MOVE);
    frames_in(b, LAST_MOVE);
    EXPECT_EQ(b.mode, RESTING);
    EXPECT_EQ(b.x, cells(11));
    EXPECT_EQ(fld_read_attr_grid(11, 16), 16);
    fx_kit_frame();
    EXPECT_EQ(b.mode, WAITING);
    EXPECT_EQ(g_view_scrolling, 1);  // the view goes back to the leader
}

// The push strength is (counter + 1) / 2; each step of it adds 0xC00 to the start.
TEST_F(MapGimmicks, ThePushStrengthAddsToTheStartingSpeed) {
    for (const auto& [counter, speed] : {std::pair{1, 0x2000}, std::pair{2, 0x2000}, std::pair{5, 0x3800}}) {
        SCOPED_TRACE(counter);
        SetUp();
        EffectObject& b = block(10, 10);
        push(b, 5, static_cast<uint8_t>(counter));
        fx_kit_frame();
        EXPECT_EQ(b.velocity_z, speed);
        EXPECT_EQ(b.velocity_x, 0);
    }
}

TEST_F(MapGimmicks, APushAgainstAWallMakesTheBlockVanish) {
    fx_kit_load_map(FieldMapBuilder(32, 32).attribute(11, 16, 0xF0));
    EffectObject& b = block(10, 16);
    push(b, 3, 1);
    g_view_scrolling = 1;  // it swells while the view moves
    fx_kit_frame();
    EXPECT_EQ(b.mode, VANISHING);
    const int32_t scale = b.scale_x;  // the depth scale it last had
    fx_kit_frame();
    EXPECT_EQ(b.x, cells(10));
    EXPECT_EQ(b.scale_x, fx_wrap_add(scale, 0x4000));
    EXPECT_EQ(b.model_flag, 2);
    g_view_scrolling = 0;
    fx_kit_frame();
    EXPECT_EQ(b.flags, 0);
    EXPECT_EQ(fld_read_attr_grid(10, 16), 0);
}

// A slot found mid-slide keeps any fall speed and gravity another object left: the fall wraps
// as a 32-bit word instead of overflowing.
TEST_F(MapGimmicks, ABlockFoundMidSlideWithAnyFallSpeedWraps) {
    EffectObject& b = block(10, 16);
    push(b, 3, 1);
    b.vertical_velocity = INT32_MIN;
    b.work_word = -251;
    fx_kit_frame();
    EXPECT_NE(b.flags, 0);
}

// Sliding into a field actor marks it; into the second member sets its state byte to 1; either
// way the block vanishes.
TEST_F(MapGimmicks, ABlockThatReachesAnActorOrAMemberVanishes) {
    for (const bool member : {false, true}) {
        SCOPED_TRACE(member ? "member" : "actor");
        SetUp();
        ObjectHead* target;
        if (member) {
            g_party_count = 2;
            target = &kit_party_member(1, 11.8, 16, 7).head;
            kit_party_member(0, 2, 2, 3);
        } else {
            target = &g_field_actors[4].head;
            target->flags = OBJ_ACTIVE;
            target->x = cells(11.8);
            target->z = cells(16);
        }
        EffectObject& b = block(10, 16);
        push(b, 3, 1);
        for (int i = 0; i < 30 && b.mode != VANISHING; i++) fx_kit_frame();
        EXPECT_EQ(b.mode, VANISHING);
        if (member) {
            EXPECT_EQ(target->state, 1);
        } else {
            EXPECT_TRUE(g_field_actors[4].script.flags & SCRIPT_BEHAVIOUR);
        }
    }
}

// Pushed hard off a ledge, it falls onto the lower cells and, at rest on the ground there,
// vanishes when they are a resting place (16, 0x20-0x2F, 0xA0-0xAF) and rests otherwise: the
// codes count only at the block's own height, so none stopped it while it was above them.
TEST_F(MapGimmicks, ABlockComingToRestOnARestingPlaceVanishes) {
    for (const auto& [code, vanishes] : {std::pair{16, true}, std::pair{0x25, true}, std::pair{0xA3, true},
                                          std::pair{0x30, false}, std::pair{0, false}}) {
        SCOPED_TRACE(code);
        SetUp();
        FieldMapBuilder map(32, 32);
        for (int x = 0; x <= 10; x++)
            for (int z = 0; z < 32; z++) map.flat(x, z, 2);
        for (int x = 11; x <= 14; x++) map.attribute(x, 16, static_cast<uint8_t>(code));
        fx_kit_load_map(map);
        EffectObject& b = block(10, 16, 64);
        push(b, 3, 5);
        for (int i = 0; i < 60 && b.mode != VANISHING && b.mode != RESTING; i++) fx_kit_frame();
        EXPECT_EQ(b.mode, vanishes ? VANISHING : RESTING);
        EXPECT_EQ(b.height, 0);
        EXPECT_GE(b.x, cells(11));
        EXPECT_EQ(b.x & 0xFFFF, 0);
    }
}

TEST_F(MapGimmicks, AnAreaChangeWhileTheBlockRestsPutsItsCellBack) {
    fx_kit_load_map(FieldMapBuilder(32, 32).attribute(10, 16, 0x85));
    block(10, 16);
    EXPECT_EQ(fld_read_attr_grid(10, 16), 16);
    g_mode_request = REQUEST_AREA_CHANGE;
    fx_kit_frame();
    EXPECT_EQ(fld_read_attr_grid(10, 16), 0x85);
}

// ---- the boulder ----

// On a boundary in both axes it stands on four cells: each raised by 16 and marked 17, their
// codes kept and put back when a push lifts it.
TEST_F(MapGimmicks, ABoulderOnTwoBoundariesOccupiesFourCells) {
    model(4);
    fx_kit_load_map(FieldMapBuilder(32, 32).attribute(11, 11, 0x82));
    EffectObject& o = boulder(10.5, 10.5);
    for (const auto& [x, z] : {std::pair{10, 10}, std::pair{11, 10}, std::pair{10, 11}, std::pair{11, 11}}) {
        EXPECT_EQ(fld_read_attr_grid(x, z), 17) << x << "," << z;
        EXPECT_EQ(raised(x, z), 16) << x << "," << z;
    }
    EXPECT_EQ(raised(12, 10), 0);
    EXPECT_EQ(fld_read_attr_grid(12, 10), 0);
    push_boulder(o, 3);
    fx_kit_frame();
    EXPECT_EQ(o.mode, 2);
    EXPECT_EQ(fld_read_attr_grid(10, 10), 0);
    EXPECT_EQ(fld_read_attr_grid(11, 11), 0x82);
    EXPECT_EQ(raised(10, 11), 0);
    for (int i = 0; i < 15; i++) fx_kit_frame();
    EXPECT_EQ(o.mode, 1);
    EXPECT_EQ(o.x, cells(11.5));
    EXPECT_EQ(fld_read_attr_grid(12, 11), 17);
    EXPECT_EQ(fld_read_attr_grid(11, 11), 17);
    EXPECT_EQ(fld_read_attr_grid(10, 11), 0);
}

// A destination whose cells are not all of one height, or one that blocks, shatters it at once.
TEST_F(MapGimmicks, ABlockedDestinationShattersTheBoulder) {
    struct Case {
        const char* what;
        FieldMapBuilder map;
        bool shatters;
    };
    const Case cases[] = {
        {"level", FieldMapBuilder(32, 32), false},
        {"one cell higher", FieldMapBuilder(32, 32).flat(12, 11, 1), true},
        {"a blocking code", FieldMapBuilder(32, 32).attribute(12, 10, 0x40), true},
        {"an open code", FieldMapBuilder(32, 32).attribute(12, 10, 0xA4), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        model(4);
        fx_kit_load_map(c.map);
        EffectObject& o = boulder(10, 10);
        SoundEffectProbe crash(270);
        push_boulder(o, 3);
        fx_kit_frame();
        EXPECT_EQ(o.mode, c.shatters ? 3 : 2);
        EXPECT_EQ(crash.played(), c.shatters);
    }
}

// Area 84's flag 54 tells whether the boulder stopped at (17.5, 74.5).
TEST_F(MapGimmicks, Area84SetsFlag54OnlyAtTheGoal) {
    for (const auto& [from, set] : {std::pair{16.5, true}, std::pair{17.5, false}}) {
        SCOPED_TRACE(from);
        SetUp();
        g_area_number = 84;
        saved_area_ = g_area_records[84];
        model(4);
        fx_kit_load_map(FieldMapBuilder(32, 80));
        sys_set_flag(g_global_flags, 54);
        if (set) sys_clear_flag(g_global_flags, 54);
        EffectObject& o = boulder(from, 74.5);
        push_boulder(o, 3);
        for (int i = 0; i < 16; i++) fx_kit_frame();
        EXPECT_EQ(o.mode, 1);
        EXPECT_EQ(sys_test_flag(g_global_flags, 54), set ? 1 : 0);
    }
}

// The shatter: 16 frames from the push; the sparks fly twice as far and grow while the timer is 12 or more
// (15 to 12), then fly single steps and fade by 5; area 146 sets flag 68 at its end.
TEST_F(MapGimmicks, TheShatterLasts16FramesWithGrowingThenFadingSparks) {
    g_area_number = 146;
    saved_area_ = g_area_records[146];
    model(4);
    fx_kit_load_map(FieldMapBuilder(32, 32).flat(11, 10, 1));
    sys_clear_flag(g_global_flags, 68);
    EffectObject& o = boulder(10, 10);
    push_boulder(o, 3);
    fx_kit_frame();
    ASSERT_EQ(o.mode, 3);
    const FxShatterSparks* s = fx_shatter_sparks();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->brightness, 64);
    EXPECT_EQ(s->size, 0);
    EXPECT_EQ(o.frame_table, 4u);
    const int32_t dx = s->sparks[0].direction[0];
    std::vector<int> sizes, brightness, moved;
    int frames = 1;
    while (o.flags && frames < 30) {
        const int32_t before = s->sparks[0].position[0];
        fx_kit_frame();
        frames++;
        if (!o.flags) break;
        sizes.push_back(s->size);
        brightness.push_back(s->brightness);
        moved.push_back(dx ? (s->sparks[0].position[0] - before) / dx : 0);
        // Each spark is a textured quad of the spark texture linked at its map row.
        int quads = 0;
        for (const std::string& line : g_fx_kit.last_rows)
            quads += line.find("textured_quad semi") != std::string::npos;
        EXPECT_EQ(quads, SHATTER_SPARKS);
    }
    EXPECT_EQ(frames, 17);  // the push's frame, 15 of the shatter, the one it ends in
    EXPECT_EQ(sizes, (std::vector<int>{128, 256, 384, 512, 512, 512, 512, 512, 512, 512, 512, 512, 512, 512, 512}));
    EXPECT_EQ(brightness, (std::vector<int>{64, 64, 64, 64, 59, 54, 49, 44, 39, 34, 29, 24, 19, 14, 9}));
    ASSERT_NE(dx, 0);
    EXPECT_EQ(moved, (std::vector<int>{2, 2, 2, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}));
    EXPECT_EQ(sys_test_flag(g_global_flags, 68), 1);
}

// The fragments tumble the copy, never the area's model; at most 24 move and at most 127 are
// copied; a negative count copies and draws nothing. The copy is what the model is drawn from.
EffectObject* g_shattering;
uint32_t g_shatter_drawn;
TEST_F(MapGimmicks, ModelsOfAnyPolygonCountShatterSafely) {
    struct Case {
        uint16_t count;
        uint32_t copied;
    };
    for (const Case& c : {Case{4, 4}, Case{30, 30}, Case{200, 127}, Case{0xFFFF, 0}, Case{0x8000, 0}}) {
        SCOPED_TRACE(c.count);
        SetUp();
        model(c.count);
        const std::vector<uint8_t> original = polygons_;
        fx_kit_load_map(FieldMapBuilder(32, 32).flat(11, 10, 1));
        EffectObject& o = boulder(10, 10);
        push_boulder(o, 3);
        fx_kit_frame();
        ASSERT_EQ(o.mode, 3);
        EXPECT_EQ(o.frame_table, c.copied);
        EXPECT_EQ(o.sequence, MODEL_OWN_POLYGONS);
        g_shattering = &o;
        g_shatter_drawn = 0xFFFF;
        g_fx_kit.capture_hook = [] {
            static SpriteListEntry entries[ROW_DRAW_LIST_MAX];
            g_current_object = g_shattering;
            g_shatter_drawn = fld_add_model_primitives(entries);
        };
        for (int i = 0; i < 3; i++) fx_kit_frame();
        g_fx_kit.capture_hook = nullptr;
        EXPECT_EQ(g_shatter_drawn, c.copied);
        EXPECT_EQ(polygons_, original);
        for (uint32_t i = 0; i < c.copied; i++) {
            const bool moved = std::memcmp(g_shatter_model + i * AREA_MODEL_POLYGON_SIZE,
                                           original.data() + i * AREA_MODEL_POLYGON_SIZE, AREA_MODEL_POLYGON_SIZE) != 0;
            EXPECT_EQ(moved, i < SHATTER_FRAGMENTS) << i;
        }
    }
}

}  // namespace
