// The framework pieces the shaking and falling modules brought: the side rule, the view shakes
// and the soft shadow family.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "abilities/ability_framework.h"
#include "battle/flow/battle_state.h"
#include "battle/rules/combatants.h"
#include "field/actors/view.h"
#include "platform/geometry.h"
#include "platform/packets.h"
#include "support/kits/ability_bench.h"
#include "support/kits/packet_trace.h"

namespace {

TEST(SideRule, TheFacingTurnsByTwoQuadrantsAgainstTheOtherSide) {
    struct Case {
        uint8_t actor, facing, target, expected;
    };
    // In these cases actors 0 and 1 turn when the target has bit 0x40, and actors 3 and up turn
    // when it lacks it. A turn flips the bit of value 2 and keeps the rest: 2 becomes 0, 1 becomes
    // 3 and 5 becomes 7, which adding 2 and masking to 0..3 would not give.
    const Case cases[] = {
        {0, 2, 3, 2},    {0, 2, 0x40, 0}, {0, 2, 0x80, 2}, {0, 1, 0xC0, 3}, {1, 3, 1, 3},
        {3, 0, 0, 2},    {3, 0, 0x40, 0}, {4, 1, 0x80, 3}, {5, 5, 4, 7},    {10, 2, 0xC0, 2},
    };
    AbilityBench b;
    for (const Case& c : cases) {
        // The casts make the trace show numbers, since a uint8_t is streamed as a character.
        SCOPED_TRACE(testing::Message() << int(c.actor) << " " << int(c.facing) << " -> " << int(c.target));
        g_action_actor = c.actor;
        g_action_actor_record = btl_combatant_head(c.actor);
        g_action_actor_record->facing = c.facing;
        g_battle_target = c.target;
        EXPECT_EQ(abl_side_facing(), c.expected);
    }
}

TEST(ViewShake, TheTiltSwingsWhereItIsTheOffsetsAboutZeroAndEachEndsAtRest) {
    AbilityBench b;
    g_view_tilt = 500;
    // The tilt shake adds to the current value: 500 goes to 520, back to 500 and to 520 again. Its
    // end does not return to 500 but sets the fixed rest value.
    abl_view_shake(ABL_VIEW_TILT, 20);
    abl_view_shake(ABL_VIEW_TILT, -20);
    abl_view_shake(ABL_VIEW_TILT, 20);
    EXPECT_EQ(g_view_tilt, 520);
    abl_view_shake_end(ABL_VIEW_TILT);
    EXPECT_EQ(g_view_tilt, -682);
    abl_view_shake(ABL_VIEW_OFFSET_X, 16);
    abl_view_shake(ABL_VIEW_OFFSET_Y, -6);
    EXPECT_EQ(g_view_offset_x, 16);
    EXPECT_EQ(g_view_offset_y, -6);
    // An offset is replaced, not added to: 7 after 16 gives 7 and not 23.
    abl_view_shake(ABL_VIEW_OFFSET_X, 7);
    EXPECT_EQ(g_view_offset_x, 7);
    abl_view_shake_end(ABL_VIEW_OFFSET_X);
    abl_view_shake_end(ABL_VIEW_OFFSET_Y);
    EXPECT_EQ(g_view_offset_x, 0);
    EXPECT_EQ(g_view_offset_y, 0);
    EXPECT_EQ(g_view_tilt, -682);
}

// Fixture for drawing one shadow at a time: a task of its own, in the middle of cell 6, 6, stands
// in as the current object, and the frame's lists start empty so that a trace holds just what the
// test draws.
struct Shadows : testing::Test {
    AbilityBench b;
    BattleTask task{};
    void SetUp() override {
        b.look_down_at(6, 6);
        g_current_object = &task.head;
        g_battle_task_current = &task;
        task.head.x = task.head.z = 6 * 0x10000 + 0x8000;
        plat_reset_frame_lists();
        plat_clear_ordering_table(g_cur_frame->ot.entry, OT_LAYERS);
    }
    // Takes a plain function pointer, so the lambdas passed in cannot capture. The matrix is set
    // before the draw and popped after it, and the layers are linked before the trace walks the
    // table.
    std::vector<std::string> drawn(void (*draw)()) {
        abl_set_current_matrix();
        draw();
        plat_geo_pop_matrix();
        plat_link_layers_into_ot();
        return trace_ordering_table(&g_cur_frame->ot);
    }
};

// The screen point of "(x,y," after the n-th "(" of a line.
std::pair<float, float> point(const std::string& line, int n) {
    // Each pass moves just past the next bracket, so n counts from 0. The line must have more than
    // n brackets: a failed find gives npos, and adding 1 wraps to 0, which restarts the search at
    // the front.
    size_t at = 0;
    for (int i = 0; i <= n; i++) at = line.find('(', at) + 1;
    float x = 0, y = 0;
    std::sscanf(line.c_str() + at, "%f,%f", &x, &y);
    return {x, y};
}

int count_prefix(const std::vector<std::string>& lines, const std::string& prefix) {
    int n = 0;
    for (const std::string& l : lines) n += l.rfind(prefix, 0) == 0;
    return n;
}

TEST_F(Shadows, TheDiscIsOneGreyAfterASubtractiveModeOnItsLayerWithNothingAfterIt) {
    const std::vector<std::string> lines = drawn([] { abl_053_draw_shadow(48, 40, 5); });
    // One draw mode and 64 triangles.
    ASSERT_EQ(lines.size(), 65u);
    EXPECT_EQ(lines.front().rfind("L5 draw_mode tpage=0x0055", 0), 0u) << lines.front();
    EXPECT_EQ(count_prefix(lines, "L5 gouraud_triangle semi rgb=40,40,40"), 64);
    EXPECT_NE(lines[1].find("rgb=40,40,40) ("), std::string::npos) << lines[1];
    EXPECT_EQ(lines.back().rfind("L5 gouraud_triangle", 0), 0u) << lines.back();
}

TEST_F(Shadows, TheRingFadesFromItsRadiusToTwiceIt) {
    const std::vector<std::string> lines = drawn([] { abl_draw_shadow_ring(48, 40, 3); });
    ASSERT_EQ(lines.size(), 65u);
    EXPECT_EQ(lines.front().rfind("L3 draw_mode tpage=0x0055", 0), 0u) << lines.front();
    EXPECT_EQ(count_prefix(lines, "L3 gouraud_quad semi rgb=40,40,40"), 64);
    // Inner corners at the radius, outer corners at twice it, from the middle of the screen.
    const auto [ix, iy] = point(lines[1], 0);
    const auto [ox, oy] = point(lines[1], 2);
    const float inner = std::hypot(ix - 160, iy - 120), outer = std::hypot(ox - 160, oy - 120);
    // Without this, a ring shrunk to a single point would pass the next check, as twice zero is
    // zero.
    EXPECT_GT(inner, 1.0f);
    EXPECT_NEAR(outer, 2 * inner, 1.0f);
    EXPECT_NE(lines[1].find("rgb=1,1,1"), std::string::npos) << lines[1];
}

TEST_F(Shadows, AWiderFanReachesFurtherAndFadesToItsRim) {
    std::vector<std::string> small = drawn([] { abl_draw_shadow_fan(16, 64, 0x60, 1, 5); });
    ASSERT_EQ(small.size(), 17u);
    EXPECT_EQ(count_prefix(small, "L5 gouraud_triangle semi rgb=96,96,96"), 16);
    EXPECT_NE(small[1].find("rgb=1,1,1"), std::string::npos) << small[1];
    // Without emptying the lists again, the second trace would still hold the first fan.
    plat_reset_frame_lists();
    plat_clear_ordering_table(g_cur_frame->ot.entry, OT_LAYERS);
    std::vector<std::string> wide = drawn([] { abl_draw_shadow_fan(16, 128, 0x60, 1, 5); });
    const auto [cx, cy] = point(small[1], 0);
    const auto [sx, sy] = point(small[1], 1);
    const auto [wx, wy] = point(wide[1], 1);
    // Point 0 is the fan's middle and point 1 lies on its rim. The radius goes from 64 to 128, so
    // the distance on screen doubles; both fans share the middle because the object has not moved.
    EXPECT_NEAR(std::hypot(wx - cx, wy - cy), 2 * std::hypot(sx - cx, sy - cy), 1.0f);
}

}  // namespace
