// The angler on a fishing-spot fixture, through the game loop: the start, the ready state's
// commands, the cast and the flight, the worked lure, the snag and the lost lure, the
// inventory-full notice, the quit question and looking out over the water.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "core/data/game_state.h"
#include "core/data/mode_state.h"
#include "core/party/items.h"
#include "extras/fishing/fish.h"
#include "extras/fishing/fishing.h"
#include "extras/fishing/fishing_hud.h"
#include "field/actors/view.h"
#include "platform/frame_loop.h"
#include "platform/gfx/render3d.h"
#include "platform/packets.h"
#include "support/kits/fishing_kit.h"
#include "support/kits/frame_glyph_probe.h"
#include "support/kits/render_scene.h"

namespace {

constexpr int32_t CELL = 0x10000;

class Angler : public ::testing::Test {
protected:
    void SetUp() override { fishing_kit_reset(); }
    void TearDown() override { fishing_kit_end(); }
    static ObjectHead& angler() { return mini_angler_head(); }
    static EffectObject& lure() { return mini_fishing_object(FISHING_SLOT_LURE); }
    static EffectObject& banner() { return mini_fishing_object(FISHING_SLOT_BANNER); }
    static bool in(uint8_t state, uint8_t sub) { return angler().state == state && angler().sub_state == sub; }
};

// From the ready state: the cast button, the gauge run until it holds `gauge`, the confirm.
bool throw_at(int gauge) {
    fishing_tap(FISHING_KEY_CAST);
    if (mini_angler_head().state != ANGLER_CAST) return false;
    if (!fishing_run_until([gauge] { return gauge_value(mini_fishing_object(FISHING_SLOT_GAUGE)) == gauge; }, 100)) return false;
    fishing_pass(FISHING_KEY_CAST);
    return gauge_value(mini_fishing_object(FISHING_SLOT_GAUGE)) == gauge;
}

// On to the lure worked in the water, with the result sprite's cast animation gone.
bool to_lure_control() {
    return fishing_run_until(
        [] {
            return mini_angler_head().state == ANGLER_LURE_IN_WATER && mini_angler_head().sub_state == 1 &&
                   mini_fishing_object_state(FISHING_SLOT_RESULT) == RESULT_IDLE;
        },
        600);
}

TEST_F(Angler, StartsAndShowsTheReadyBanner) {
    ASSERT_TRUE(fishing_kit_to_ready());
    EXPECT_EQ(mini_fishing_object_state(FISHING_SLOT_BANNER), BANNER_SHOWN);
    EXPECT_EQ(banner_message(banner()), BANNER_MESSAGE_READY);
    EXPECT_EQ(mini_fishing_object_state(FISHING_SLOT_METER), METER_SHOWN);
    EXPECT_EQ(fishing_sound_count(520), 1) << "the start animation's sound";
    EXPECT_EQ(angler().layer, 5);
    EXPECT_EQ(angler().height >> 16, FISHING_KIT_SHORE) << "on the ground where it stands";
    EXPECT_EQ(g_hooked_fish, FISH_NONE);
}

TEST_F(Angler, EachCommandButtonAloneActs) {
    struct Case {
        uint16_t buttons;
        uint8_t state, sub;
        bool hides;
    } cases[] = {
        {FISHING_KEY_LOOK, ANGLER_LOOK_OUT, 0, true},
        {FISHING_KEY_TACKLE, ANGLER_TACKLE_MENU, 0, true},
        {FISHING_KEY_CAST, ANGLER_CAST, 0, true},
        {FISHING_KEY_QUIT, ANGLER_READY, 3, true},
        {FISHING_KEY_CAST | FISHING_KEY_TACKLE, ANGLER_READY, 2, false},
        {FISHING_KEY_LOOK | FISHING_KEY_QUIT, ANGLER_READY, 2, false},
        {0x0001, ANGLER_READY, 2, false},
    };
    for (const Case& c : cases) {
        fishing_kit_end();
        fishing_kit_reset();
        ASSERT_TRUE(fishing_kit_to_ready());
        fishing_pass(c.buttons);
        EXPECT_EQ(angler().state, c.state) << c.buttons;
        if (c.state == ANGLER_READY) {
            EXPECT_EQ(angler().sub_state, c.sub) << c.buttons;
        }
        EXPECT_EQ(mini_fishing_object_state(FISHING_SLOT_BANNER), c.hides ? BANNER_HIDE : BANNER_SHOWN) << c.buttons;
        const bool meter_out = c.hides && c.state != ANGLER_CAST;
        EXPECT_EQ(mini_fishing_object_state(FISHING_SLOT_METER), meter_out ? METER_SLIDE_OUT : METER_SHOWN) << c.buttons;
    }
}

// Without a rod or a lure, or with ids that are no tackle, the cast button opens the tackle
// menu; the ready banner says so.
TEST_F(Angler, TheCastWithoutTackleOpensTheTackleMenu) {
    struct Case {
        uint8_t rod, lure;
        bool casts;
    } cases[] = {{49, 31, true}, {49, 0, false}, {0, 31, false}, {49, 99, false}, {45, 31, false}, {52, 31, false}, {49, 46, false}};
    for (const Case& c : cases) {
        fishing_kit_end();
        fishing_kit_reset();
        g_fishing_rod = c.rod;
        g_fishing_lure = c.lure;
        ASSERT_TRUE(fishing_kit_to_ready());
        EXPECT_EQ(banner_message(banner()), c.casts ? BANNER_MESSAGE_READY : BANNER_MESSAGE_NO_TACKLE) << int(c.rod) << " " << int(c.lure);
        fishing_pass(FISHING_KEY_CAST);
        EXPECT_EQ(angler().state, c.casts ? ANGLER_CAST : ANGLER_TACKLE_MENU) << int(c.rod) << " " << int(c.lure);
    }
    // The tackle menu opens on the equipment page; cancelling its tab bar closes it.
    ASSERT_TRUE(fishing_run_until([] { return mini_angler_head().sub_state == 2; }, 100));
    fishing_tap(FISHING_KEY_QUIT);
    EXPECT_TRUE(fishing_kit_to_ready());
}

// Rod 49: gauge speed 20 ping-pong, cast power 95. A full gauge: p = 95 + 8 = 103 half cells,
// class 3, landing 51.5 cells out from the lure's start half a cell before the angler.
TEST_F(Angler, AFullGaugeCastsFiftyOneAndAHalfCellsOut) {
    ASSERT_TRUE(fishing_kit_to_ready());
    ASSERT_TRUE(throw_at(255));
    EXPECT_EQ(fishing_sound_count(512, g_fishing_kit.pass), 1);
    EXPECT_EQ(angler().z, 65 * CELL);
    ASSERT_TRUE(fishing_run_until([this] { return lure().mode == LURE_FLIGHT; }, 30));
    EXPECT_EQ(lure_distance_class(lure()), 3);
    EXPECT_EQ(lure_landing_z(lure()), 64 * CELL + CELL / 2 - 103 * CELL / 2);
    EXPECT_EQ(g_view_target_z, 21 * CELL) << "the landing point, clamped";
    // The flight: up at 40 a frame slowing by 2, level again once it comes down, falling from
    // 13.5 cells before the landing point. A slow view keeps the lure waiting at the landing
    // point, and the landing sound plays on every frame it waits.
    int32_t highest = 0;
    int waiting = 0;
    bool slowed = false;
    ASSERT_TRUE(fishing_run_until(
        [&] {
            highest = std::max(highest, lure().height >> 16);
            if (!slowed && lure().z < 60 * CELL) {
                g_view_scroll_speed = 16;
                slowed = true;
            }
            return lure().mode == LURE_FLIGHT && lure().z == 13 * CELL;
        },
        400));
    EXPECT_GT(highest, 300);
    while (lure().mode == LURE_FLIGHT && waiting < 1000) {
        fishing_pass();
        waiting++;
        EXPECT_EQ(fishing_sound_count(513, g_fishing_kit.pass), 1) << waiting;
        EXPECT_EQ(lure().z, 13 * CELL);
        EXPECT_EQ(lure().height, 0);
    }
    EXPECT_GT(waiting, 100);
    EXPECT_EQ(lure().mode, LURE_SPLASH);
    EXPECT_EQ(g_view_target_z, 21 * CELL);
    EXPECT_EQ(g_view_scrolling, 0);
    ASSERT_TRUE(fishing_run_until([this] { return angler().state == ANGLER_LURE_IN_WATER; }, 60));
    EXPECT_EQ(lure().z, 13 * CELL);
}

// Gauge 100: p = 95 x 100 / 255 + 8 = 45 half cells, landing at 42 cells, class 3. Each new
// press of the cast button while the lure flies level pulls the landing point in a quarter
// cell; once the lure is down and waits for the view, a press no longer moves the landing point
// past it (it would fly on for ever).
TEST_F(Angler, TheBrakePullsTheLandingPointInButNeverPastTheLure) {
    ASSERT_TRUE(fishing_kit_to_ready());
    ASSERT_TRUE(throw_at(100));
    ASSERT_TRUE(fishing_run_until([this] { return lure().mode == LURE_FLIGHT; }, 30));
    ASSERT_EQ(lure_landing_z(lure()), 42 * CELL);
    ASSERT_TRUE(fishing_run_until([this] { return lure().mode == LURE_FLIGHT && lure().vertical_velocity == 0; }, 60));
    fishing_pass(FISHING_KEY_CAST);
    EXPECT_EQ(lure_landing_z(lure()), 42 * CELL + CELL / 4);
    fishing_pass(FISHING_KEY_CAST);  // held: not a new press
    EXPECT_EQ(lure_landing_z(lure()), 42 * CELL + CELL / 4);
    bool slowed = false;
    ASSERT_TRUE(fishing_run_until(
        [&] {
            if (!slowed && lure().z < 60 * CELL) {
                g_view_scroll_speed = 8;
                slowed = true;
            }
            return lure().z == lure_landing_z(lure());
        },
        400));
    const int32_t landing = lure_landing_z(lure());
    for (int i = 0; i < 40 && lure().mode == LURE_FLIGHT; i++) {
        fishing_tap(FISHING_KEY_CAST);
        EXPECT_EQ(lure().z, landing) << i;
    }
    ASSERT_TRUE(fishing_run_until([this] { return lure().mode != LURE_FLIGHT; }, 2000));
    EXPECT_EQ(lure().z, landing);
    EXPECT_EQ(lure().mode, LURE_SPLASH);
}

TEST_F(Angler, AnEmptyGaugeGivesAFourCellFlight) {
    ASSERT_TRUE(fishing_kit_to_ready());
    // The gauge is 0 again after its bounce; the throw takes the value it holds.
    ASSERT_TRUE(fishing_run_until([] { return true; }, 1));
    fishing_tap(FISHING_KEY_CAST);
    ASSERT_TRUE(fishing_run_until([] { return gauge_value(mini_fishing_object(FISHING_SLOT_GAUGE)) == 255; }, 100));
    ASSERT_TRUE(fishing_run_until([] { return gauge_value(mini_fishing_object(FISHING_SLOT_GAUGE)) == 0; }, 100));
    fishing_pass(FISHING_KEY_CAST);
    ASSERT_TRUE(fishing_run_until([this] { return lure().mode == LURE_FLIGHT; }, 30));
    EXPECT_EQ(lure_distance_class(lure()), 0);
    EXPECT_EQ(lure_landing_z(lure()), 64 * CELL + CELL / 2 - 4 * CELL);
    fishing_pass();
    EXPECT_EQ(lure().vertical_velocity, -3 * 0x10000) << "it drops from its first frame";
    EXPECT_EQ(lure_acceleration(lure()), -3 * 0x10000);
}

// The cast reads the gauge slot's value; whatever another object left there once the gauge is
// gone, the cast stays within the gauge's range (here below it: the empty gauge's four cells).
TEST_F(Angler, AGaugeSlotHoldingAnyValueCastsWithinTheGaugesRange) {
    ASSERT_TRUE(fishing_kit_to_ready());
    ASSERT_TRUE(throw_at(255));
    EffectObject& slot = mini_fishing_object(FISHING_SLOT_GAUGE);
    slot.flags = static_cast<uint8_t>(slot.flags & ~OBJ_ACTIVE);
    gauge_value(slot) = -842150451;
    ASSERT_TRUE(fishing_run_until([this] { return lure().mode == LURE_FLIGHT; }, 30));
    EXPECT_EQ(lure_distance_class(lure()), 0);
    EXPECT_EQ(lure_landing_z(lure()), 64 * CELL + CELL / 2 - 4 * CELL);
}

TEST_F(Angler, TheWorkedLureKeepsTheViewInRangeAndReeledInEndsTheCastQuietly) {
    ASSERT_TRUE(fishing_kit_to_ready());
    ASSERT_TRUE(throw_at(255));
    ASSERT_TRUE(to_lure_control());
    EXPECT_EQ(banner_message(banner()), BANNER_MESSAGE_LURE_IN);
    std::set<int> states;
    int32_t low = 100 * CELL, high = 0;
    const int from = g_fishing_kit.pass;
    ASSERT_TRUE(fishing_run_until(
        [&] {
            states.insert(angler().state);
            if (angler().state == ANGLER_LURE_IN_WATER) {
                low = std::min(low, g_view_target_z);
                high = std::max(high, g_view_target_z);
            }
            return angler().state == ANGLER_READY;
        },
        1200, FISHING_KEY_CAST));
    EXPECT_GE(low, 21 * CELL);
    EXPECT_LE(high, 60 * CELL);
    EXPECT_EQ(high, 60 * CELL) << "it follows the lure to the shore";
    EXPECT_EQ(states, (std::set<int>{ANGLER_LURE_IN_WATER, ANGLER_READY}));
    EXPECT_GE(lure().z, 62 * CELL + CELL / 2);
    EXPECT_EQ(lure().mode, LURE_IDLE);
    EXPECT_EQ(fishing_sound_count(515, from), 1);
    EXPECT_EQ(fishing_sound_count(522, from), 0) << "no loss";
    ASSERT_TRUE(fishing_kit_to_ready());
    EXPECT_EQ(banner_message(banner()), BANNER_MESSAGE_READY);
    EXPECT_EQ(mini_fishing_object_state(FISHING_SLOT_GAUGE), GAUGE_HIDDEN);
}

TEST_F(Angler, SteeringTheWorkedLureStopsAtTheSides) {
    ASSERT_TRUE(fishing_kit_to_ready());
    ASSERT_TRUE(throw_at(255));
    ASSERT_TRUE(to_lure_control());
    fishing_run_until([this] { return lure().x <= 8 * CELL; }, 200, FISHING_KEY_LEFT);
    fishing_pass(FISHING_KEY_LEFT);
    EXPECT_EQ(lure().velocity_x, 0);
    EXPECT_GE(lure().x, 8 * CELL - 0x1000);
    EXPECT_EQ(lure().velocity_z, 0x1000) << "still reeled";
}

// Lure 37: snag chance 16, no speeds of its own, set on the bottom once it is in the water.
TEST_F(Angler, ASnagOnTheFirstSixteenthFrameOnTheBottom) {
    struct Case {
        uint8_t lure;
        bool spare;
        bool snags;
    } cases[] = {{37, true, true}, {37, false, true}, {28, false, false}};
    for (const Case& c : cases) {
        fishing_kit_end();
        fishing_kit_reset();
        g_fishing_lure = c.lure;
        if (c.spare) {
            ASSERT_TRUE(sys_add_item(3, c.lure, 1));
        }
        ASSERT_TRUE(fishing_kit_to_ready());
        ASSERT_TRUE(throw_at(255));
        ASSERT_TRUE(to_lure_control());
        while (g_frame_counter % 16 == 15) fishing_pass();  // at least one frame before a sixteenth
        lure().height = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint16_t>(FISHING_KIT_BOTTOM)) << 16);
        uint32_t snag_frame = 0;
        for (int i = 0; i < 64 && angler().state == ANGLER_LURE_IN_WATER; i++) {
            snag_frame = g_frame_counter;
            fishing_pass();
            if (!c.snags) {
                EXPECT_EQ(lure().height >> 16, FISHING_KIT_BOTTOM - 1) << "held on the ground, then sinking";
            }
        }
        if (!c.snags) {
            EXPECT_EQ(angler().state, ANGLER_LURE_IN_WATER);
            continue;
        }
        ASSERT_EQ(angler().state, ANGLER_SNAG) << int(c.lure);
        EXPECT_EQ(snag_frame % 16, 0u);
        EXPECT_LT(g_frame_counter - 1 - snag_frame, 16u);
        fishing_pass();
        EXPECT_EQ(g_fishing_lure, c.spare ? c.lure : 0);
        EXPECT_EQ(g_fishing_lure_count, c.spare ? 1 : 0);
        EXPECT_EQ(sys_count_item(3, c.lure, false), 0);
        EXPECT_EQ(fishing_sound_count(516, g_fishing_kit.pass - 1), 1);
        ASSERT_TRUE(fishing_run_until([] { return mini_angler_head().sub_state == 2; }, 60));
        EXPECT_EQ(banner_message(banner()), BANNER_MESSAGE_SNAG);
        fishing_tap(FISHING_KEY_CAST);
        EXPECT_EQ(angler().state, ANGLER_RESET);
        ASSERT_TRUE(fishing_kit_to_ready());
        EXPECT_EQ(banner_message(banner()), c.spare ? BANNER_MESSAGE_READY : BANNER_MESSAGE_NO_TACKLE);
        EXPECT_EQ(g_view_target_z, 60 * CELL);
        EXPECT_EQ(lure().mode, LURE_IDLE);
    }
}

TEST_F(Angler, WithEveryFishItemFullTheNoticeShowsOncePerVisit) {
    for (int id = FISH_ITEM_FIRST; id < FISH_ITEM_FIRST + 22; id++) ASSERT_TRUE(sys_add_item(0, static_cast<uint8_t>(id), 99));
    EXPECT_TRUE(mini_all_fish_items_full());
    ASSERT_TRUE(fishing_kit_to_ready());
    fishing_tap(FISHING_KEY_CAST);
    EXPECT_TRUE(in(ANGLER_READY, 7));
    ASSERT_TRUE(fishing_run_until([this] { return in(ANGLER_READY, 8); }, 20));
    fishing_tap(FISHING_KEY_CAST);  // confirm
    ASSERT_TRUE(fishing_run_until([this] { return in(ANGLER_READY, 5); }, 20)) << "on to the quit question";
    EXPECT_EQ(angler().parameter, 1);
    fishing_tap(FISHING_KEY_QUIT);  // stay
    ASSERT_TRUE(fishing_kit_to_ready());
    fishing_tap(FISHING_KEY_CAST);
    EXPECT_EQ(angler().state, ANGLER_CAST) << "not again on this visit";
    // One item short of full: the notice would be due again on the next full cast.
    sys_remove_item(0, FISH_ITEM_FIRST, 1);
    EXPECT_FALSE(mini_all_fish_items_full());
}

TEST_F(Angler, TheQuitQuestionLeavesTheSpot) {
    ASSERT_TRUE(fishing_kit_to_ready());
    fishing_tap(FISHING_KEY_QUIT);
    ASSERT_TRUE(fishing_run_until([this] { return in(ANGLER_READY, 5); }, 40));
    EXPECT_EQ(fishing_sound_count(258), 1);
    fishing_tap(FISHING_KEY_DOWN);
    EXPECT_EQ(angler().parameter, 0);
    EXPECT_EQ(fishing_sound_count(256), 1);
    fishing_tap(FISHING_KEY_CAST);
    EXPECT_EQ(fishing_sound_count(259), 1);
    ASSERT_TRUE(fishing_run_until([] { return g_game_submode == 2 || g_game_mode != GAME_MODE_FISHING; }, 20));
    ASSERT_TRUE(fishing_run_until([] { return g_game_mode == GAME_MODE_LOAD_AREA; }, 200));
}

TEST_F(Angler, StayingAnswersTheQuestionBackToTheReadyState) {
    ASSERT_TRUE(fishing_kit_to_ready());
    fishing_tap(FISHING_KEY_QUIT);
    ASSERT_TRUE(fishing_run_until([this] { return in(ANGLER_READY, 5); }, 40));
    fishing_tap(FISHING_KEY_UP);
    fishing_tap(FISHING_KEY_UP);
    fishing_tap(FISHING_KEY_CAST);  // choice 1, the upper line
    ASSERT_TRUE(fishing_kit_to_ready());
    EXPECT_EQ(g_game_submode, 1);
    EXPECT_EQ(mini_fishing_object_state(FISHING_SLOT_METER), METER_SHOWN);
}

TEST_F(Angler, LookingOutScrollsToTwentyOneCellsAndBack) {
    ASSERT_TRUE(fishing_kit_to_ready());
    fishing_tap(FISHING_KEY_LOOK);
    int32_t low = g_view_target_z;
    int line_frames = 0;
    ASSERT_TRUE(fishing_run_until(
        [&] {
            low = std::min(low, g_view_target_z);
            int lines = 0;
            for (const std::string& l : g_fishing_kit.last_trace)
                lines += l.find("L2 flat_line rgb=128,128,128") != std::string::npos;
            if (lines) {
                EXPECT_EQ(lines, 5);
                line_frames++;
            }
            return mini_angler_head().state == ANGLER_READY;
        },
        2000));
    EXPECT_EQ(low, 21 * CELL);
    EXPECT_GT(line_frames, 0);
    EXPECT_TRUE(fishing_kit_to_ready());
    EXPECT_EQ(g_view_target_z, 60 * CELL);
}

}  // namespace

namespace {

// The start keeps a strip of the field picture over the set-1 frame-glyph page for the fishing
// screen: once the spot is left, a window frame drawn from set 1 shows as it did before.
TEST(FishingStrip, ASet1WindowFrameIsWholeOnceTheSpotIsLeft) {
    ASSERT_TRUE(render_start(1));
    fishing_kit_reset();
    // Both frames drawn where the probe reads the screen.
    for (FrameBuffer& f : g_frame_buffers) plat_init_draw_env(&f.draw, 0, 0, 320, 240);
    frame_glyph_probe_load();
    const std::vector<uint32_t> before = frame_glyph_probe_draw();
    ASSERT_GT(frame_glyph_probe_lit(before), 48 * 24 / 2);
    fishing_pass();  // the start: the strip's copy queued
    ASSERT_EQ(g_game_submode, 1);
    plat_set_draw_env(&g_cur_frame->draw);
    plat_draw_ordering_table(&g_cur_frame->ot.entry[OT_LAYERS - 1]);
    EXPECT_NE(frame_glyph_probe_draw(), before);  // the strip lies over the page
    ASSERT_TRUE(fishing_kit_to_ready());
    fishing_tap(FISHING_KEY_QUIT);
    ASSERT_TRUE(fishing_run_until([] { return mini_angler_head().state == ANGLER_READY && mini_angler_head().sub_state == 5; }, 40));
    fishing_tap(FISHING_KEY_DOWN);
    fishing_tap(FISHING_KEY_CAST);
    ASSERT_TRUE(fishing_run_until([] { return g_game_mode == GAME_MODE_LOAD_AREA; }, 200));
    EXPECT_EQ(frame_glyph_probe_draw(), before);
    fishing_kit_end();
    render_stop();
}

}  // namespace
