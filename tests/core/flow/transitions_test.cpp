/*
 * Runs screen transitions through the thread passes and checks the draw lines, clear colours, view
 * globals and wait lengths they leave behind. The fixture resets threads, frame buffers and view
 * values; a test requests a transition with sys_start_fade, and run_to_end then collects one trace
 * per pass until g_fade_busy drops to zero. The wait test instead creates a thread that requests
 * and waits by itself, with settings and result passed through globals. Loops that run a
 * transition per case call SetUp first, because the view values and clear colours carry over from
 * one run to the next.
 */
#include "core/flow/transitions.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "field/actors/view.h"
#include "platform/packets.h"
#include "support/doubles/gameloop_doubles.h"
#include "support/kits/packet_trace.h"

namespace {

using Lines = std::vector<std::string>;

class TransitionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        plat_reset_threads();
        plat_init_thread_stacks();
        gameloop_doubles_reset();
        for (FrameBuffer& f : g_frame_buffers) plat_init_frame_buffer(&f);
        g_frame_index = 0;
        g_cur_frame = g_frame_buffers;
        g_view_tilt = -682;
        g_view_yaw = 512;
        g_view_distance_offset = 1500;
        g_map_redraw = 0;
    }
    void TearDown() override { plat_reset_threads(); }

    // One frame-loop pass: the threads run and the layers are spliced into this pass's table.
    static Lines pass() { return trace_thread_pass(); }

    // Runs passes until slot 2 is idle; the trace of each pass.
    static std::vector<Lines> run_to_end(int limit = 2000) {
        // The limit ends the loop if the transition does not go idle, so a caller has to check the
        // size or g_fade_busy to tell a finished run from a cut one. An idle slot gives an empty
        // result.
        std::vector<Lines> frames;
        while (g_fade_busy && static_cast<int>(frames.size()) < limit) frames.push_back(pass());
        return frames;
    }

    // Builds the two trace lines expected from a pass that draws the tile. The blend number goes
    // into bits 5 and up of the page word: blend 2 gives 0x85 | 0x40 = 0xC5, blend 1 gives 0xA5.
    // The text must match the trace format character for character.
    static Lines fade_frame(int layer, int blend, int grey) {
        char mode[96], tile[96];
        std::snprintf(mode, sizeof mode,
                      "L%d draw_mode tpage=0x%04X draw_on_display=0 dither=0 window=none", layer,
                      0x85 | (blend << 5));
        std::snprintf(tile, sizeof tile, "L%d tile semi rgb=%d,%d,%d (0,0,0.01) size=320,240",
                      layer, grey, grey, grey);
        return {mode, tile};
    }

    static void set_clear_colours(uint8_t v) {
        for (FrameBuffer& f : g_frame_buffers) f.draw.bg_r = f.draw.bg_g = f.draw.bg_b = v;
    }
    // Checks both ends of the double buffering, since a colour changed in one buffer alone would
    // alternate from frame to frame. The kind serves as the failure label.
    static void expect_clear_colours(uint8_t v, int kind) {
        for (const FrameBuffer& f : g_frame_buffers) {
            EXPECT_EQ(f.draw.bg_r, v) << kind;
            EXPECT_EQ(f.draw.bg_g, v) << kind;
            EXPECT_EQ(f.draw.bg_b, v) << kind;
        }
    }
};

TEST_F(TransitionsTest, EveryKindRampsOnItsLayerWithItsBlend) {
    // The grey ends fit an even step of 256 / tiles: 16 tiles from 0 end at 15 * 16 = 240, and 64
    // tiles from 255 end at 255 - 63 * 4 = 3.
    struct Kind {
        int passes;  // passes while slot 2 runs
        int tiles;   // passes that draw the tile
        int first, last;
        int layer;
        int blend;
    };
    // Index: kind. Kinds 11 and 18 start from the offset a kind-10 swirl out leaves.
    const Kind kinds[FADE_KIND_COUNT] = {
        {16, 16, 0, 240, 0, 2},   {16, 16, 255, 15, 0, 2},  {4, 4, 0, 192, 0, 2},
        {4, 4, 255, 63, 0, 2},    {32, 32, 0, 248, 0, 2},   {32, 32, 255, 7, 0, 2},
        {16, 16, 0, 240, 2, 2},   {16, 16, 255, 15, 2, 2},  {16, 16, 0, 240, 0, 1},
        {16, 16, 255, 15, 0, 1},  {32, 32, 0, 248, 0, 2},   {37, 32, 255, 7, 0, 2},
        {16, 16, 255, 15, 0, 2},  {64, 64, 0, 252, 0, 2},   {64, 64, 255, 3, 0, 2},
        {64, 64, 0, 252, 0, 1},   {64, 64, 255, 3, 0, 1},   {64, 64, 0, 252, 0, 2},
        {37, 32, 255, 7, 0, 2},   {128, 128, 0, 254, 0, 2}, {16, 16, 0, 240, 0, 2},
    };
    for (int kind = 0; kind < FADE_KIND_COUNT; ++kind) {
        SetUp();
        // Kinds 11 and 18 have to travel from here back to 1500, which sets their 37 passes.
        // Starting at 1500 would change that count.
        g_view_distance_offset = -100;
        sys_start_fade(static_cast<uint8_t>(kind));
        EXPECT_EQ(g_fade_kind, kind);
        const std::vector<Lines> frames = run_to_end();
        const Kind& k = kinds[kind];
        // A fatal check, because the indexing below needs at least k.tiles entries in frames.
        ASSERT_EQ(static_cast<int>(frames.size()), k.passes) << "kind " << kind;
        int tiles = 0;
        for (const Lines& f : frames) tiles += f.empty() ? 0 : 1;
        EXPECT_EQ(tiles, k.tiles) << "kind " << kind;
        EXPECT_EQ(frames.front(), fade_frame(k.layer, k.blend, k.first)) << "kind " << kind;
        // The last tile is looked up by tile count and not by pass count: kinds 11 and 18 show
        // theirs in pass 32 and then run five more passes with an empty trace.
        EXPECT_EQ(frames[k.tiles - 1], fade_frame(k.layer, k.blend, k.last)) << "kind " << kind;
    }
}

// The buffers start at 7, a value no transition sets, so 7 afterwards means the kind left them
// alone. Kinds that ramp up with blend 2 leave 0 and those with blend 1 leave 255, except that
// kind 10 ramps up and keeps 7. Kinds 9 and 16 open from the bright side and put 0 back.
TEST_F(TransitionsTest, ClearColoursAfterClosingAndOpening) {
    struct Case {
        uint8_t kind;
        uint8_t want;
    } cases[] = {
        {0, 0}, {2, 0}, {1, 7}, {8, 255}, {15, 255}, {9, 0}, {16, 0}, {20, 0}, {10, 7},
    };
    for (const Case& c : cases) {
        SetUp();
        set_clear_colours(7);
        sys_start_fade(c.kind);
        run_to_end();
        expect_clear_colours(c.want, c.kind);
    }
}

TEST_F(TransitionsTest, RequestWhileBusyIsDropped) {
    sys_start_fade(0);
    pass();
    sys_start_fade(8);
    EXPECT_EQ(g_fade_kind, 0);
    const std::vector<Lines> rest = run_to_end();
    // One pass of the 16 is already used. The count, the final grey of 240 and the clear colour 0
    // show that kind 0 ran on undisturbed; kind 8 would have left 255.
    ASSERT_EQ(rest.size(), 15u);
    EXPECT_EQ(rest.back(), fade_frame(0, 2, 240));
    expect_clear_colours(0, 0);
    // Once idle, the next request runs.
    sys_start_fade(8);
    EXPECT_EQ(g_fade_kind, 8);
    EXPECT_NE(g_fade_busy, 0);
}

TEST_F(TransitionsTest, KindsPastTheTableAreIgnored) {
    // The table covers kinds 0 to 20, so 21 is the first value outside it and 255 the largest a
    // uint8_t can hold.
    for (int kind : {21, 100, 255}) {
        sys_start_fade(static_cast<uint8_t>(kind));
        EXPECT_EQ(g_fade_busy, 0) << kind;
        EXPECT_TRUE(pass().empty()) << kind;
    }
}

TEST_F(TransitionsTest, SwirlOutThenInBringsTheCameraBack) {
    sys_start_fade(10);
    run_to_end();
    // Each of the 32 passes adds 11 to both angles, while the distance falls by 1600 in total,
    // from 1500 to -100.
    EXPECT_EQ(g_view_tilt, -682 + 32 * 11);
    EXPECT_EQ(g_view_yaw, 512 + 32 * 11);
    EXPECT_EQ(g_view_distance_offset, -100);
    EXPECT_EQ(g_map_redraw, 2);

    g_map_redraw = 0;
    sys_start_fade(11);
    const Lines first = pass();
    // The way back starts turning at once: tilt goes from -330 to -341 and yaw from 864 to 853,
    // while the distance still stands at -100.
    EXPECT_EQ(g_view_tilt, -341);
    EXPECT_EQ(g_view_yaw, 853);
    for (int i = 0; i < 4; ++i) pass();
    EXPECT_EQ(g_view_distance_offset, -100) << "five frames without moving";
    // Five passes are used by now, and 5 + 32 gives the 37 passes listed for kind 11.
    EXPECT_EQ(run_to_end().size(), 32u);
    EXPECT_EQ(g_view_tilt, -682);
    EXPECT_EQ(g_view_yaw, 512);
    EXPECT_EQ(g_view_distance_offset, 1500);
    EXPECT_EQ(g_map_redraw, 2);
}

TEST_F(TransitionsTest, SwirlInEndsFromAnyOffset) {
    // The starts cover the target, its two neighbours, both int16_t limits, and -75, which lies
    // 1575 away and so is no whole number of 50-unit steps from 1500. The run has to end on
    // exactly 1500 for each of them.
    for (int start : {0, 1499, 1500, 1501, 32767, -32768, -75}) {
        SetUp();
        g_view_distance_offset = static_cast<int16_t>(start);
        sys_start_fade(18);
        const size_t passes = run_to_end().size();
        // Shows that the run ended by itself and was not cut off by the pass limit.
        EXPECT_EQ(g_fade_busy, 0) << start;
        EXPECT_GE(passes, 6u) << start;
        EXPECT_EQ(g_view_distance_offset, 1500) << start;
        EXPECT_EQ(g_view_tilt, -682) << start;
        EXPECT_EQ(g_view_yaw, 512) << start;
    }
}

TEST_F(TransitionsTest, SpinTurnsTheViewAndKind12MovesTheCameraHome) {
    g_view_yaw = 4000;
    sys_start_fade(20);
    run_to_end();
    // Angles wrap at 4096 units to the turn: 4000 + 512 = 4512, which becomes 416.
    EXPECT_EQ(g_view_yaw, (4000 + 512) & 4095);

    g_view_distance_offset = 200;
    sys_start_fade(12);
    pass();
    EXPECT_EQ(g_view_distance_offset, 1500);
    EXPECT_EQ(g_map_redraw, 2);
}

// --- waiting ------------------------------------------------------------------------------

int g_waits_returned_at;
int g_pass_number;
uint8_t g_wait_always;
bool g_wait_menu;
bool g_wait_with_fade;

// The entry function takes no arguments, so the test sets the globals before it creates the
// thread. The pass number is stored before the thread exits, and a nonzero value tells the test
// loop to stop.
void waiting_game_thread() {
    if (g_wait_with_fade) sys_start_fade(0);
    if (g_wait_menu) sys_wait_fade_menu(g_wait_always);
    else sys_wait_fade_field(g_wait_always);
    g_waits_returned_at = g_pass_number;
    plat_thread_exit();
}

// Without the always flag, a wait runs one frame fewer and returns one pass later: 15 frames and
// pass 18 against 16 frames and pass 17. With no transition running, the flag still gives one
// frame, and without it there are none.
TEST_F(TransitionsTest, WaitsRunFramesWhileTheTransitionRuns) {
    struct Case {
        bool fade;
        uint8_t always;
        bool menu;
        int frames;
        int returned_at;  // pass in which the wait returned
    } cases[] = {
        {true, 0, false, 15, 18},
        {true, 1, false, 16, 17},
        {true, 1, true, 16, 17},
        {false, 0, false, 0, 3},
        {false, 1, true, 1, 2},
    };
    for (const Case& c : cases) {
        SetUp();
        g_wait_with_fade = c.fade;
        g_wait_always = c.always;
        g_wait_menu = c.menu;
        g_waits_returned_at = 0;
        plat_create_thread(0, waiting_game_thread);
        // Passes count from 1 because 0 means the wait has not returned. The bound of 30 lies
        // beyond the latest expected return, pass 18.
        for (g_pass_number = 1; g_pass_number <= 30 && !g_waits_returned_at; ++g_pass_number)
            pass();
        EXPECT_EQ(gameloop_count(c.menu ? "menu_run_camp_menu" : "fld_run_view_actor"), c.frames)
            << c.fade << c.always << c.menu;
        EXPECT_EQ(g_waits_returned_at, c.returned_at) << c.fade << c.always << c.menu;
    }
}

}  // namespace
