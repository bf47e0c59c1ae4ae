// The sliding panel grid of area 170: the floor written into the map from the patterns and shifts
// (kind 125's confirm and fx_refresh_panel_grid), the panel's shifting, confirm and cancel driven
// by pad scripts, and what the panel draws.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/data/flags.h"
#include "core/data/game_state.h"
#include "effects/effects.h"
#include "effects/games/games.h"
#include "field/map/map.h"
#include "field/map/map_window.h"
#include "platform/frame_loop.h"
#include "platform/packets.h"
#include "support/doubles/text_doubles.h"
#include "support/kits/pad_kit.h"
#include "support/kits/set_piece_kit.h"

namespace {

constexpr uint16_t LEFT = 0x8000, RIGHT = 0x2000, CONFIRM = 0x0020, CANCEL = 0x0040;
constexpr uint32_t OLD_WORD = 0x12345601;  // every grid cell's ground before the first refresh
constexpr uint8_t k_attrs[9] = {131, 131, 132, 133, 135, 135, 132, 130, 130};

// Each grid cell its own ground word (the floor rewrites cells, not a shared word).
FieldMapBuilder grid_map() {
    FieldMapBuilder m(40, 170);
    m.ground_everywhere(0x00F80023);
    for (int z = 142; z <= 148; ++z)
        for (int x = 22; x <= 30; ++x) m.ground(x, z, {OLD_WORD});
    // Tile i of every set its own texels, so that a cell's picture tells its tile byte.
    for (auto& set : m.tile_a)
        for (uint32_t i = 0; i < 256; ++i) set.push_back(i << 24 | (255 - i) << 16 | 16 << 8 | 16);
    return m;
}

uint8_t tile_byte(int c, int r) { return fld_cell_tile_word(22 + c, 142 + r, 0) & 0xFF; }
bool raised(int c, int r) { return fld_read_attr_grid(static_cast<int16_t>(22 + c), static_cast<int16_t>(142 + r)) != 0; }
// The lowered floor's tiles alternate 238/239 on even rows and 254/255 on odd ones.
uint8_t lowered_tile(int c, int r) { return static_cast<uint8_t>((r % 2 ? 254 : 238) + c % 2); }

class PanelGrid : public ::testing::Test {
protected:
    void SetUp() override {
        kit.map(grid_map());
        std::memset(g_panel_shift, 0, sizeof g_panel_shift);
        sys_clear_flag(g_global_flags, 126);
        g_button_map[7] = CONFIRM;
        g_button_map[8] = CANCEL;
        g_event_routine_timer = 0;
        kit_hold_pad(0);
    }
    EffectObject* open_panel(uint8_t pattern) {
        EffectObject* o = fx_kit_spawn(125);
        o->mode = 0;
        o->kind = pattern;
        o->screen_x = o->screen_y = 100;
        press(0);
        return o;
    }
    SpFrame press(uint16_t pad) {
        kit_hold_pad(pad);
        return kit.frame();
    }
    SetPieceKit kit;
};

// With every shift 0, cells worked by hand from the three patterns: raised where the values do
// not sum to 0; a shift moves the pattern's column c + shift onto column c.
TEST_F(PanelGrid, ACellIsRaisedWhenItsThreeValuesDoNotSumToZero) {
    fx_refresh_panel_grid();
    struct Cell {
        int c, r;
        bool up;
    };
    for (const Cell k : {Cell{0, 0, true}, Cell{5, 4, true}, Cell{3, 5, false}, Cell{3, 6, false}, Cell{0, 2, false},
                         Cell{6, 6, true}}) {
        EXPECT_EQ(raised(k.c, k.r), k.up) << k.c << "," << k.r;
        EXPECT_EQ(fld_read_attr_grid(static_cast<int16_t>(22 + k.c), static_cast<int16_t>(142 + k.r)), k.up ? k_attrs[k.c] : 0);
    }
    EXPECT_EQ(tile_byte(0, 0), 76);   // raised, row 0
    EXPECT_EQ(tile_byte(3, 5), 255);  // lowered, odd row, odd column
    EXPECT_EQ(fld_cell_tile_word(22, 142, 0) & ~0xFFu, OLD_WORD & ~0xFFu);  // only the low byte
    g_panel_shift[2] = 1;  // row 2, column 0: 0 - 1 + 0
    fx_refresh_panel_grid();
    EXPECT_TRUE(raised(0, 2));
    // The whole floor against the sums, for a few shifts.
    for (const auto& s : {std::vector<uint8_t>{4, 0, 8}, std::vector<uint8_t>{8, 8, 8}, std::vector<uint8_t>{1, 5, 2}}) {
        std::copy(s.begin(), s.end(), g_panel_shift);
        fx_refresh_panel_grid();
        for (int r = 0; r < 7; ++r)
            for (int c = 0; c < 9; ++c) {
                int sum = 0;
                for (int k = 0; k < 3; ++k) sum += g_panel_patterns[k][r][(c + s[k]) % 9];
                EXPECT_EQ(raised(c, r), sum != 0) << c << "," << r;
                if (sum == 0) {
                    EXPECT_EQ(tile_byte(c, r), lowered_tile(c, r));
                }
            }
    }
}

TEST_F(PanelGrid, GlobalFlag126LowersEveryCell) {
    sys_set_flag(g_global_flags, 126);
    fx_refresh_panel_grid();
    for (int r = 0; r < 7; ++r)
        for (int c = 0; c < 9; ++c) {
            EXPECT_FALSE(raised(c, r));
            EXPECT_EQ(tile_byte(c, r), lowered_tile(c, r));
        }
}

// Left shifts up one (8 wraps to 0), right down one (0 to 8), each with sound 516; both in one
// frame cancel out in silence.
TEST_F(PanelGrid, TheShiftRunsInARingAndLeftWithRightIsNothing) {
    EffectObject* o = open_panel(1);
    struct Step {
        uint16_t pad;
        uint8_t shift;
        bool sound;
    };
    for (const Step s : {Step{RIGHT, 8, true}, Step{LEFT, 0, true}, Step{LEFT, 1, true}, Step{LEFT | RIGHT, 1, false}}) {
        const SpFrame f = press(s.pad);
        EXPECT_EQ(g_panel_shift[1], s.shift) << s.pad;
        EXPECT_EQ(std::count(f.sounds.begin(), f.sounds.end(), 516) == 1, s.sound) << s.pad;
        press(0);
    }
    EXPECT_EQ(g_panel_shift[0], 0);
    EXPECT_EQ(g_panel_shift[2], 0);
    EXPECT_NE(o->flags, 0);
}

// A pattern number past the three (the answer of a damaged message) is taken as a cancel: the
// waiting routine goes on and no shift outside the three is touched.
TEST_F(PanelGrid, APatternPastTheThreeIsACancel) {
    const uint8_t before[3] = {g_panel_shift[0], g_panel_shift[1], g_panel_shift[2]};
    EffectObject* o = open_panel(3);
    press(LEFT);
    press(0);
    EXPECT_EQ(g_event_routine_timer, 255);
    EXPECT_EQ(o->flags, 0);
    EXPECT_EQ(0, std::memcmp(before, g_panel_shift, 3));
}

// Cancel (routine timer 255, sound 518) keeps the new shift and leaves the floor; the next
// confirm (timer 1, sound 517) writes the floor from all shifts and ends the panel.
TEST_F(PanelGrid, CancelKeepsTheShiftAndTheFloorUntilTheNextConfirm) {
    const auto floor = [] {
        std::vector<uint8_t> v;
        for (int r = 0; r < 7; ++r)
            for (int c = 0; c < 9; ++c) v.push_back(tile_byte(c, r));
        return v;
    };
    fx_refresh_panel_grid();
    const std::vector<uint8_t> unshifted = floor();
    EffectObject* o = open_panel(0);
    press(LEFT);
    press(0);
    SpFrame f = press(CANCEL);
    EXPECT_EQ(g_event_routine_timer, 255);
    EXPECT_EQ(std::count(f.sounds.begin(), f.sounds.end(), 518), 1);
    press(0);
    EXPECT_EQ(o->flags, 0);
    EXPECT_EQ(g_panel_shift[0], 1);
    EXPECT_EQ(floor(), unshifted);
    // Another panel's confirm writes the floor from every shift, pattern 0's included.
    o = open_panel(2);
    f = press(CONFIRM);
    EXPECT_EQ(g_event_routine_timer, 1);
    EXPECT_EQ(std::count(f.sounds.begin(), f.sounds.end(), 517), 1);
    press(0);
    press(0);
    EXPECT_EQ(o->flags, 0);
    EXPECT_NE(floor(), unshifted);
    for (int r = 0; r < 7; ++r)
        for (int c = 0; c < 9; ++c) {
            int sum = 0;
            for (int k = 0; k < 3; ++k) sum += g_panel_patterns[k][r][(c + g_panel_shift[k]) % 9];
            EXPECT_EQ(raised(c, r), sum != 0);
        }
}

// The pair a cell shows as fld_draw_map_sprite textures it from `word`.
std::vector<uint8_t> textured(uint32_t word) {
    PrimTexturedQuad q[2] = {};
    fld_draw_map_sprite(word, q, 2);
    return std::vector<uint8_t>(reinterpret_cast<uint8_t*>(q), reinterpret_cast<uint8_t*>(q) + sizeof q);
}
// A visible cell is redrawn at once; one outside the window is rewritten in the map only, and
// shows the new floor when the window scrolls over it.
TEST_F(PanelGrid, ACellOutsideTheWindowIsRedrawnWhenItScrollsIn) {
    kit.build_window(26, 160);  // the grid's last rows in view
    std::vector<std::pair<int, int>> visible, outside;
    for (int r = 0; r < 7; ++r)
        for (int c = 0; c < 9; ++c) (fld_cell_prim_index(22 + c, 142 + r) ? visible : outside).push_back({c, r});
    ASSERT_FALSE(visible.empty());
    ASSERT_FALSE(outside.empty());
    const auto [vc, vr] = visible.front();
    const uint16_t first_visible = fld_cell_prim_index(22 + vc, 142 + vr);
    fx_refresh_panel_grid();
    // The visible cell's pair now carries its new word's texture.
    const std::vector<uint8_t> now = textured(fld_cell_tile_word(22 + vc, 142 + vr, 0));
    ASSERT_NE(now, textured(OLD_WORD));
    PrimTexturedQuad q[2];
    std::memcpy(q, g_cell_prims[first_visible], sizeof q);
    PrimTexturedQuad expect[2];
    std::memcpy(expect, now.data(), sizeof expect);
    for (int i = 0; i < 2; ++i)
        for (int k = 0; k < 4; ++k) {
            EXPECT_EQ(q[i].v[k].u, expect[i].v[k].u);
            EXPECT_EQ(q[i].v[k].v, expect[i].v[k].v);
        }
    const auto [c, r] = outside.front();
    EXPECT_EQ(fld_cell_tile_word(22 + c, 142 + r, 0) & 0xFF, raised(c, r) ? tile_byte(c, r) : lowered_tile(c, r));
    EXPECT_NE(fld_cell_tile_word(22 + c, 142 + r, 0), OLD_WORD);
    kit.build_window(26, 145);  // scrolled over the whole grid
    const uint16_t n = fld_cell_prim_index(22 + c, 142 + r);
    ASSERT_NE(n, 0);
    const std::vector<uint8_t> want = textured(fld_cell_tile_word(22 + c, 142 + r, 0));
    std::memcpy(expect, want.data(), sizeof expect);
    // The window textures the copy of the frame buffer being built.
    const int copy = g_frame_index & 1;
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(g_cell_prims[n][copy].v[k].u, expect[copy].v[k].u);
        EXPECT_EQ(g_cell_prims[n][copy].v[k].v, expect[copy].v[k].v);
    }
}

// The panel draws a mark per non-zero value of the three shifted patterns (a red plus is two
// lines, a blue minus one) and the blinking selection only while bit 4 of the frame counter is on.
TEST_F(PanelGrid, ThePanelDrawsTheMarksAndBlinksTheSelection) {
    EffectObject* o = open_panel(1);
    int plus = 0, minus = 0;
    for (const auto& pattern : g_panel_patterns)
        for (const auto& row : pattern)
            for (const int8_t v : row) (v == 1 ? plus : minus) += v != 0;
    for (const uint32_t counter : {0u, 16u}) {
        g_frame_counter = counter;
        const SpFrame f = press(0);
        const auto count = [&](const std::string& what) {
            return std::count_if(f.trace.begin(), f.trace.end(),
                                 [&](const std::string& l) { return l.find(what) != std::string::npos; });
        };
        EXPECT_EQ(count("L2 flat_line rgb=200,0,0"), 2 * plus);
        EXPECT_EQ(count("L2 flat_line rgb=0,0,200"), minus);
        EXPECT_EQ(count("L2 flat_triangle rgb=200,200,200"), counter ? 2 : 0);
        EXPECT_EQ(count("L2 flat_line rgb=200,200,200"), counter ? 4 : 0);
        EXPECT_EQ(count("L2 flat_quad semi rgb=0,128,0"), 3);
    }
    EXPECT_NE(o->flags, 0);
}

}  // namespace
