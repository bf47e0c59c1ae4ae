/*
 * Drives the actor modes for riding (7), fading in (8) and fading out (9) through
 * g_actor_mode_table, one call a frame. A fade takes a palette effect slot on its first frame,
 * steps its colours on later ones and then returns to the mode kept in sub_state. A rider copies
 * its place from the actor its carrier code selects, shifted by a model point of the area. The
 * palette slots and the area record are global, so the fixture resets them around each test.
 */
#include "field/actors/actor_modes.h"

#include <gtest/gtest.h>

#include <cstring>

#include "core/data/area_state.h"
#include "core/media/palettes.h"
#include "field/map/area_tables.h"
#include "field/party/party_actor.h"

namespace {

class RideFadeModesTest : public ::testing::Test {
protected:
    const AreaRecord* saved_area = nullptr;
    AreaRecord area{};
    // The first point has a different value on each axis, so a mix-up would show. The second is
    // the origin, which leaves a rider exactly at its carrier.
    AreaModelPoint points[2] = {{2, 3, 4}, {0, 0, 0}};

    void SetUp() override {
        std::memset(g_field_actors, 0, sizeof g_field_actors);
        std::memset(g_extra_actors, 0, sizeof g_extra_actors);
        sys_reset_palette_effects();
        g_area_number = 0;
        saved_area = g_area_records[0];
        area.model_points = points;
        area.model_point_count = 2;
        g_area_records[0] = &area;
    }
    void TearDown() override {
        g_area_records[0] = saved_area;
        sys_reset_palette_effects();
        g_current_object = nullptr;
        g_current_field_actor = nullptr;
    }
    // Only these fields are written. A second call for the same actor keeps the rest, such as
    // palette_slot, from the earlier run.
    static FieldActor& actor(int n, uint8_t mode) {
        FieldActor& a = g_field_actors[n];
        a.head.flags = OBJ_ACTIVE;
        a.head.mode = mode;
        a.head.sub_state = 4;  // the mode to return to
        a.head.colour_table = 33;
        return a;
    }
    static void run(FieldActor& a) {
        // The current-object pointers are set before the dispatch, as the mode may work through
        // them as well as through its argument. The mode is looked up on each call, so a change
        // made in one frame takes effect in the next.
        g_current_object = &a.head;
        g_current_field_actor = &a;
        g_actor_mode_table[a.head.mode](&a);
    }
};

TEST_F(RideFadeModesTest, TheFadeInShowsTheActorAtOnceAndEndsAfter31Frames) {
    FieldActor& a = actor(3, 8);
    a.head.flags |= OBJ_HIDDEN;
    a.script.flags = SCRIPT_FADE_IN;
    run(a);
    EXPECT_EQ(a.head.flags & OBJ_HIDDEN, 0);
    ASSERT_LT(a.palette_slot, PALETTE_EFFECT_COUNT);
    const PaletteEffectSlot& e = g_palette_effects[a.palette_slot];
    EXPECT_EQ(e.owner, &a.head);
    EXPECT_EQ(e.red, 31);
    EXPECT_TRUE(e.flags & PFX_FORCE_SEMI);
    // The first run leaves the channels at 31. These 30 runs bring each down to 1, a sum of 3, and
    // the run after the loop reaches the end.
    for (int frame = 1; frame < 31; frame++) {
        run(a);
        ASSERT_EQ(a.head.mode, 8) << frame;
    }
    EXPECT_EQ(e.red + e.green + e.blue, 3);
    run(a);
    EXPECT_EQ(a.head.mode, 4);
    EXPECT_EQ(a.head.sub_sub_state, 0);
    EXPECT_EQ(a.script.flags & SCRIPT_FADE_IN, 0);
    EXPECT_FALSE(e.flags & PFX_IN_USE);
}

TEST_F(RideFadeModesTest, TheFadeOutEndsOnItsOwnPalette) {
    FieldActor& a = actor(0, 9);
    // Both requests are set so the test can tell whether finishing the fade out clears its own
    // flag and leaves the other.
    a.script.flags = SCRIPT_FADE_OUT | SCRIPT_FADE_IN;
    run(a);
    const PaletteEffectSlot& e = g_palette_effects[a.palette_slot];
    EXPECT_EQ(e.red + e.green + e.blue, 0);
    int frames = 0;
    while (a.head.mode == 9) {
        run(a);
        ASSERT_LE(++frames, 31);
    }
    EXPECT_EQ(frames, 31);
    EXPECT_EQ(a.head.mode, 4);
    EXPECT_EQ(a.head.colour_table, 33);
    EXPECT_EQ(a.script.flags, SCRIPT_FADE_IN);  // only its own request cleared
}

TEST_F(RideFadeModesTest, AFadeWithoutAFreePaletteEffectEndsAtOnce) {
    // With no slot to take, the first run records 255. The second must return to mode 4 instead of
    // waiting on a fade that does not exist.
    for (PaletteEffectSlot& e : g_palette_effects) e.flags = PFX_IN_USE;
    for (uint8_t mode : {8, 9}) {
        FieldActor& a = actor(1, mode);
        run(a);
        EXPECT_EQ(a.palette_slot, 255);
        run(a);
        EXPECT_EQ(a.head.mode, 4) << int(mode);
    }
    for (PaletteEffectSlot& e : g_palette_effects) e.flags = 0;
}

TEST_F(RideFadeModesTest, ARiderFollowsItsCarrierAndModelPoint) {
    FieldActor& carrier = g_extra_actors[1];
    carrier.head.x = 0x50000;
    carrier.head.z = 0x60000;
    carrier.head.height = 7 << 16;
    FieldActor& a = actor(5, 7);
    // Code 1 selects g_extra_actors[1]. Point coordinates are shifted by 9, 128 to a cell, so x
    // moves by 2 << 9 = 1024, and the third coordinate, 4, lowers the height by 8 units.
    a.head.carrier = 1;
    a.head.carrier_offset = 0;  // point (2, 3, 4)
    a.head.facing = 0x08 | 3;
    run(a);
    EXPECT_TRUE(a.head.draw_flags & DRAW_RIDING);
    EXPECT_EQ(a.head.x, 0x50000 + (2 << 9));
    EXPECT_EQ(a.head.z, 0x60000 + (3 << 9));
    EXPECT_EQ(a.head.height, (7 - 8) << 16);
    EXPECT_EQ(a.head.facing, 3);  // the walking bit is cleared

    // The carrier's angles come along, except to a 3D model; the point turns with them.
    carrier.head.yaw = 1024;
    // Turning the origin point by the carrier's yaw leaves it at zero, so x must equal the
    // carrier's x exactly.
    a.head.carrier_offset = 1;  // the origin point
    run(a);
    EXPECT_EQ(a.head.yaw, 1024);
    EXPECT_EQ(a.head.x, 0x50000);
    a.head.kind = ACTOR_KIND_MODEL;
    a.head.yaw = 0;
    run(a);
    EXPECT_EQ(a.head.yaw, 0);

    // Mid-step nothing is copied.
    carrier.head.x = 0x90000;
    // The carrier has jumped to 0x90000, but with step frames left the rider keeps 0x50000.
    a.head.step_frames = 2;
    run(a);
    EXPECT_EQ(a.head.x, 0x50000);
}

TEST_F(RideFadeModesTest, ModelCarriersCountModelActorsAndUnknownCodesCarryNothing) {
    g_field_actors[2].head.kind = ACTOR_KIND_MODEL;  // model 0, not active
    g_field_actors[7].head.kind = ACTOR_KIND_MODEL;  // model 1
    g_field_actors[7].head.x = 0x70000;
    g_extra_actors[0].head.x = 0x30000;
    struct Case {
        uint8_t code;
        int32_t x;  // the rider's x after a frame, from 0x11111
    };
    // 0x81 is the second actor of model kind, slot 7, and 0x80 the first, found although inactive.
    // 0x85 exceeds the two models present and lands on extra actor 0. Code 3 finds a cleared extra
    // actor at x 0, while 4 and 63 find none and leave 0x11111 untouched.
    const Case cases[] = {{0x81, 0x70000}, {0x80, 0}, {0x85, 0x30000}, {3, 0}, {4, 0x11111}, {63, 0x11111}};
    for (const Case& c : cases) {
        FieldActor& a = actor(10, 7);
        a.head.carrier = c.code;
        a.head.carrier_offset = 1;
        a.head.x = 0x11111;
        run(a);
        EXPECT_EQ(a.head.x, c.x) << int(c.code);
    }
}

}  // namespace
