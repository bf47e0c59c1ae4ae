// The fishing HUD objects run by the effect runner: the power gauge's three modes, the distance
// meter's number and the angler's see-through copy, and the worked lure's level hold.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/data/game_state.h"
#include "core/media/palettes.h"
#include "core/ui/text.h"
#include "extras/fishing/fishing.h"
#include "extras/fishing/fishing_hud.h"
#include "field/actors/view.h"
#include "field/objects/animation.h"
#include "platform/frame_loop.h"
#include "support/kits/fishing_kit.h"

namespace {

// Steps the power gauge, the distance meter and the lure one frame at a time and checks their
// values and the packets they draw. The objects sit in fixed slots and are reached by reference,
// so a test writes a state or field straight into the running object, runs a frame and reads the
// result back. The meter's expected digits are made by drawing the same text through the kit's
// queue hook and passing both traces through one filter. Rod and lure ids are globals, set before
// mini_select_tackle_records picks their records.
constexpr int32_t CELL = 0x10000;

class Hud : public ::testing::Test {
protected:
    void SetUp() override {
        fishing_kit_reset();
        fx_kit_frame();  // the objects' set-up states
    }
    void TearDown() override { fishing_kit_end(); }
    static EffectObject& gauge() { return mini_fishing_object(FISHING_SLOT_GAUGE); }
    static EffectObject& meter() { return mini_fishing_object(FISHING_SLOT_METER); }
    static EffectObject& lure() { return mini_fishing_object(FISHING_SLOT_LURE); }
};

// The gauge values of `frames` frames after its start with rod `rod`.
std::vector<int> gauge_run(uint8_t rod, int frames, std::vector<int>* velocities = nullptr) {
    g_fishing_rod = rod;
    mini_select_tackle_records();
    // The start state uses up one frame that is not recorded, so index 0 of the result is the
    // value after the first real step: 20 for rod 49, 16 for rod 47, 2 for rod 48.
    mini_fishing_object_state(FISHING_SLOT_GAUGE) = GAUGE_START;
    fx_kit_frame();
    std::vector<int> g;
    for (int i = 0; i < frames; i++) {
        fx_kit_frame();
        g.push_back(gauge_value(mini_fishing_object(FISHING_SLOT_GAUGE)));
        if (velocities) velocities->push_back(gauge_velocity(mini_fishing_object(FISHING_SLOT_GAUGE)));
    }
    return g;
}

TEST_F(Hud, GaugePingPongWithSpeedTwenty) {
    const std::vector<int> g = gauge_run(49, 28);
    std::vector<int> want;
    for (int v = 20; v <= 240; v += 20) want.push_back(v);
    // 240 + 20 would be 260, so the value stops at 255 and the way down starts from there: 235,
    // 215 and so on to 15, where the next step is cut to 0. That makes 12 + 1 + 12 + 1 values, and
    // two more show the second rise.
    want.push_back(255);
    for (int v = 235; v >= 15; v -= 20) want.push_back(v);
    want.push_back(0);
    want.push_back(20);
    want.push_back(40);
    EXPECT_EQ(g, want);
}

TEST_F(Hud, GaugeFillAndRestartWithSpeedSixteen) {
    const std::vector<int> g = gauge_run(47, 18);
    std::vector<int> want;
    for (int v = 16; v <= 240; v += 16) want.push_back(v);
    // This rod does not come back down: 240 + 16 is cut to 255, the next frame drops to 0 and the
    // fill starts again at 16.
    want.insert(want.end(), {255, 0, 16});
    EXPECT_EQ(g, want);
}

TEST_F(Hud, GaugeAcceleratesBouncesAndHoldsMinusOneToTheBottom) {
    std::vector<int> v;
    // The speed grows by 2 a frame, so the value after n frames is n x (n + 1): 240 after 15, and
    // the 16th, with speed 32, would give 272 and is cut to 255. If each later frame adds its
    // velocity as the first four do, the fall from -30 to -2 takes off 240, and the last 15 go one
    // by one, well inside the 80 frames.
    const std::vector<int> g = gauge_run(48, 80, &v);
    EXPECT_EQ(std::vector<int>(v.begin(), v.begin() + 4), (std::vector<int>{2, 4, 6, 8}));
    EXPECT_EQ(std::vector<int>(g.begin(), g.begin() + 4), (std::vector<int>{2, 6, 12, 20}));
    size_t top = 0;
    while (top < g.size() && g[top] != 255) top++;
    ASSERT_LT(top, g.size());
    EXPECT_EQ(v[top], -32) << "the velocity is turned at the top";
    size_t i = top + 1;
    for (; i < g.size() && v[i] != -1; i++) EXPECT_EQ(v[i], v[i - 1] + 2) << i;
    for (; i < g.size() && g[i] != 0; i++) EXPECT_EQ(v[i], -1) << i << ": it creeps down";
    // Both scans above stop at the end of the vectors, so this makes sure that the bottom was
    // reached and that v[i + 1] exists.
    ASSERT_LT(i + 2, g.size());
    EXPECT_EQ(v[i], 0);
    EXPECT_EQ(v[i + 1], 2) << "and starts again";
}

TEST_F(Hud, AFrozenGaugeStaysAndDrawsItsBar) {
    // Twelve steps of 20 give 240, one frame before the top, so a gauge that still moved would
    // show 255 after the traced frame.
    gauge_run(49, 12);
    ASSERT_EQ(gauge_value(gauge()), 240);
    gauge_speed(gauge()) = 0;
    const std::vector<std::string> t = fx_kit_frame_trace();
    EXPECT_EQ(gauge_value(gauge()), 240);
    int bars = 0;
    for (const std::string& l : t)  // 240 x 96 / 255 = 90 pixels
        bars += l.find("L2 gouraud_quad rgb=0,0,0 (136,203,") != std::string::npos && l.find("(226,203,") != std::string::npos;
    EXPECT_EQ(bars, 1);
}

// The meter's number: the large-font sprites of layer 1 at its place.
std::vector<std::string> meter_number(const std::vector<std::string>& trace) {
    std::vector<std::string> out;
    for (const std::string& l : trace)
        if (l.rfind("L1 sprite", 0) == 0 && l.find(",201,") != std::string::npos) out.push_back(l);
    return out;
}

// Draws the digits in a frame of its own and returns them as meter_number sees them, ready to
// compare with the meter's output. The meter is hidden for that frame, or its own number would be
// in the result too, and its state is put back afterwards. The hook is cleared so that later
// frames don't draw the digits again.
std::vector<std::string> drawn_as(const char* digits, uint8_t palette) {
    static const char* s_digits;
    static uint8_t s_palette;
    s_digits = digits;
    s_palette = palette;
    g_fx_kit.queue_hook = [] { sys_draw_ascii_large(250, 200, s_palette, s_digits); };
    const std::uint8_t meter_state = mini_fishing_object_state(FISHING_SLOT_METER);
    mini_fishing_object_state(FISHING_SLOT_METER) = METER_HIDDEN;
    const std::vector<std::string> t = meter_number(fx_kit_frame_trace());
    mini_fishing_object_state(FISHING_SLOT_METER) = meter_state;
    g_fx_kit.queue_hook = nullptr;
    return t;
}

TEST_F(Hud, TheMeterShowsTheLuresDistanceNeverBelowZeroAndZeroWhileIdle) {
    mini_fishing_object_state(FISHING_SLOT_METER) = METER_SLIDE_IN;
    for (int i = 0; i < 10; i++) fx_kit_frame();
    ASSERT_EQ(meter_panel_y(meter()), 174);
    meter_silhouette_step(meter()) = 0;
    // The two fld_ calls take no object as an argument, so the lure is made the current one before
    // its sheet and animation are set.
    g_current_object = &lure();
    fld_set_sprite_sheet(28);
    fld_set_animation(3);
    // With no velocity or acceleration the lure stays at the x and z that each case gives it.
    lure().velocity_x = lure().velocity_z = lure().vertical_velocity = 0;
    lure_acceleration(lure()) = 0;
    lure().height = -100 * CELL;
    struct Case {
        uint8_t lure_state;
        int32_t z;
        uint8_t angler;
        uint32_t frame;
        const char* shown;
        uint8_t palette;
    } cases[] = {
        {LURE_IDLE, 30 * CELL, ANGLER_READY, 0, " 0", 0},
        {LURE_IN_WATER, 30 * CELL, ANGLER_LURE_IN_WATER, 0, "32", 0},
        {LURE_IN_WATER, 70 * CELL, ANGLER_LURE_IN_WATER, 0, " 0", 0},
        {LURE_SPLASH, 12 * CELL, ANGLER_CAST, 4, "50", 0},
        {LURE_HOOKED, 12 * CELL, ANGLER_HOOKED, 4, "50", 2},   // blinks in a fight 50 or more out
        {LURE_HOOKED, 12 * CELL, ANGLER_HOOKED, 8, "50", 0},
        {LURE_HOOKED, 13 * CELL, ANGLER_HOOKED, 4, "49", 0},
    };
    // Each case runs two frames, one for the meter and one inside drawn_as, so everything the
    // number depends on is set anew at the top. The numbers fit 62 less the lure's z in cells: 62
    // - 30 = 32, 62 - 12 = 50, 62 - 13 = 49, while 62 - 70 would be negative and shows 0.
    for (const Case& c : cases) {
        lure().mode = c.lure_state;
        lure().x = 14 * CELL;
        lure().z = c.z;
        mini_angler_head().state = c.angler;
        g_frame_counter = c.frame;
        const std::vector<std::string> shown = meter_number(fx_kit_frame_trace());
        lure().mode = LURE_IDLE;  // the lure object draws nothing into the number
        EXPECT_EQ(shown, drawn_as(c.shown, c.palette)) << c.shown << " z " << c.z / CELL;
    }
}

TEST_F(Hud, TheSilhouetteIsDrawnWithRow123BuiltFromTheLeadersRow) {
    mini_fishing_object_state(FISHING_SLOT_METER) = METER_SLIDE_IN;
    for (int i = 0; i < 10; i++) fx_kit_frame();
    ASSERT_EQ(meter().colour_table, FISHING_KIT_LEADER_CLUT) << "the leader's palette, taken at the set-up";
    mini_angler_head().state = ANGLER_LURE_IN_WATER;
    g_view_target_z = 40 * CELL;
    meter_silhouette_step(meter()) = 1;
    meter_silhouette_sub_step(meter()) = 0;
    // Cleared here so that the 1 found after the frame must come from the palette built in it.
    g_clut_dirty = 0;
    fx_kit_frame();
    const uint16_t* row = &g_clut_image[METER_SILHOUETTE_ROW / 8][(METER_SILHOUETTE_ROW % 8) * 32];
    EXPECT_EQ(row[0], 0);
    EXPECT_EQ(row[31], 0);
    for (int i = 1; i < 31; i++) EXPECT_EQ(row[i], 0x8100 + i) << i;
    EXPECT_EQ(g_clut_dirty, 1);
    EXPECT_EQ(meter().colour_table, METER_SILHOUETTE_ROW);
    EXPECT_TRUE(meter().flags & OBJ_SEMI_TRANSPARENT);
    // It brightens by 16 a frame to 192, then the leader's palette comes back and the copy is
    // queued at (57, 200) with the leader's animation.
    std::vector<int> colours;
    for (int i = 0; i < 4; i++) {
        fx_kit_frame();
        colours.push_back(meter().colour_r);
    }
    // The fourth frame would reach 176 + 16 = 192, but that value is not seen: the same frame
    // resets the colour to 0 and moves on to step 2.
    EXPECT_EQ(colours, (std::vector<int>{144, 160, 176, 0}));
    EXPECT_EQ(meter().colour_table, FISHING_KIT_LEADER_CLUT);
    EXPECT_EQ(meter_silhouette_step(meter()), 2);
    const std::vector<QueuedSprite> q = fx_kit_queued(FISHING_SLOT_METER, g_fx_kit.frame);
    ASSERT_EQ(q.size(), 1u);
    EXPECT_TRUE(q[0].screen_list);
    EXPECT_EQ(q[0].screen_x, 57);
    EXPECT_EQ(q[0].screen_y, 200);
    EXPECT_EQ(meter().sequence, mini_angler_head().sequence);
    // Back in the ready state the copy ends.
    mini_angler_head().state = ANGLER_READY;
    fx_kit_frame();
    EXPECT_EQ(meter_silhouette_step(meter()), 0);
    EXPECT_TRUE(fx_kit_queued(FISHING_SLOT_METER, g_fx_kit.frame).empty());
}

TEST_F(Hud, ALevelAboveTheBaseFallsBackByOneEveryHold) {
    g_fishing_lure = 29;  // base level 1, hold 30
    mini_select_tackle_records();
    lure().mode = LURE_IN_WATER;
    lure().x = 14 * CELL;
    lure().z = 30 * CELL;
    lure().height = -100 * CELL;
    lure().velocity_x = lure().velocity_z = lure().vertical_velocity = 0;
    lure_acceleration(lure()) = 0;
    lure_airborne(lure()) = 0;
    lure_action_level(lure()) = 4;
    // The timer starts full at 30, so the level is still 4 after 29 frames (i == 28) and falls on
    // the 30th. Further drops after 60 and 90 frames reach base level 1, and the rest of the 120
    // frames show that it goes no lower.
    lure_hold_timer(lure()) = 30;
    std::vector<int> levels;
    for (int i = 0; i < 120; i++) {
        fx_kit_frame();
        if (levels.empty() || levels.back() != lure_level(lure())) levels.push_back(lure_level(lure()));
        if (i == 28) {
            EXPECT_EQ(lure_level(lure()), 4);
        }
        if (i == 29) {
            EXPECT_EQ(lure_level(lure()), 3);
        }
    }
    EXPECT_EQ(levels, (std::vector<int>{4, 3, 2, 1}));
}

}  // namespace
