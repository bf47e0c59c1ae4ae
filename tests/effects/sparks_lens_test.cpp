// The spark spray (kind 80), the screen lens (kind 81) and the merging doubles (kind 134): the
// spray's direction and the sparks' life, the screen patch the lens copies (packets and the
// pixels the renderer copies), the lens's extent and the three variants' states, and the doubles'
// two field actors.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/data/game_state.h"
#include "effects/effects.h"
#include "effects/fx_draw.h"
#include "effects/lights/lights.h"
#include "field/actors/field_actor.h"
#include "field/actors/view.h"
#include "platform/frame_loop.h"
#include "platform/gfx/render3d.h"
#include "platform/gfx/vram.h"
#include "platform/random.h"
#include "support/files/screen_png.h"
#include "support/kits/effects_kit.h"
#include "support/kits/light_kit.h"
#include "support/kits/packet_trace.h"
#include "support/kits/render_scene.h"

namespace {

constexpr uint8_t KIND_SPARKS = 80;
constexpr uint8_t KIND_LENS = 81;
constexpr uint8_t KIND_DOUBLES = 134;
constexpr int32_t CELL = 0x10000;

class SparksLens : public ::testing::Test {
protected:
    void SetUp() override { light_kit_reset(); }
    std::vector<std::string> frame() { return light_kit_frame(); }
};

// ---------------------------------------------------------------------------------------------
// Kind 80

// The spray angle (4096 a turn) of each spark in the frame it started.
std::vector<int> spray_angles(uint8_t facing) {
    EffectObject* o = fx_kit_spawn(KIND_SPARKS);
    o->mode = 0;
    o->kind = facing;
    o->step_frames = 120;
    o->x = o->z = 16 * CELL;
    o->height = 0x1000000;
    std::vector<int> angles;
    for (int f = 0; f < 400 && o->flags; f++) {
        g_frame_counter++;
        fx_kit_frame();
        for (const FxSpark& s : g_fx_sparks)
            if (s.active && s.state == FX_SPARK_BRIGHTEN && s.timer == 7) {
                const double a = std::atan2(s.velocity_z, s.velocity_x) * 2048 / M_PI;
                angles.push_back(static_cast<int>(std::lround(a < 0 ? a + 4096 : a)));
            }
    }
    EXPECT_EQ(o->flags, 0);
    return angles;
}

TEST_F(SparksLens, TheSprayTurnsToAngle2048WithFacing7Else1024) {
    for (const uint8_t facing : {7, 3}) {
        SCOPED_TRACE(+facing);
        SetUp();
        const std::vector<int> angles = spray_angles(facing);
        ASSERT_EQ(angles.size(), 30u);  // one every fourth of the 120 frames
        const int centre = facing == 7 ? 2048 : 1024;
        const auto [lo, hi] = std::minmax_element(angles.begin(), angles.end());
        EXPECT_GE(*lo, centre - 256 - 2);
        EXPECT_LE(*hi, centre + 256 + 2);
        EXPECT_GT(*hi - *lo, 400);  // swinging with sin(vel_x) as it turns by 128 a frame
    }
}

TEST_F(SparksLens, ASparkLives33FramesAndFxRunSparksAnswers1OnlyWhenNoneRan) {
    EffectObject* o = fx_kit_spawn(KIND_SPARKS);
    o->x = o->z = 16 * CELL;
    o->height = 0;
    o->kind = 0;
    o->velocity_x = 0;
    g_current_object = o;
    fx_clear_sparks();
    plat_reset_frame_lists();
    EXPECT_EQ(fx_run_sparks(), 1);
    fx_spawn_spark();
    int frames = 0, peak = 0;
    std::string brightest;
    for (;;) {
        std::vector<std::string> t;
        int answer = 0;
        plat_clear_ordering_table(g_cur_frame->ot.entry, OT_LAYERS);
        plat_reset_frame_lists();
        answer = fx_run_sparks();
        plat_link_layers_into_ot();
        t = trace_ordering_table(&g_cur_frame->ot);
        if (answer == 1) {
            EXPECT_EQ(trace_count(t, "textured_quad"), 0);
            break;
        }
        frames++;
        EXPECT_EQ(trace_count(t, "textured_quad"), 1);  // drawn in its last frame too
        if (g_fx_sparks[0].brightness > peak) {
            peak = g_fx_sparks[0].brightness;
            brightest = trace_only(t, "textured_quad")[0];
        }
        ASSERT_LT(frames, 100);
    }
    EXPECT_EQ(frames, 33);
    EXPECT_EQ(peak, 64);
    char words[64];
    std::snprintf(words, sizeof words, "rgb=64,0,0 clut=0x%04X tpage=0x%04X", plat_clut_word(160, 483),
                  plat_texture_page_word(0, 1, 704, 256));
    EXPECT_NE(brightest.find(words), std::string::npos) << brightest;
}

// ---------------------------------------------------------------------------------------------
// Kind 81: the screen patch

// The move-image packets a capture at screen point (x, y) writes.
std::vector<std::string> capture_at(float x, float y) {
    EffectObject* o = fx_kit_spawn(KIND_LENS);
    o->float_screen_x = x;
    o->float_screen_y = y;
    g_current_object = o;
    plat_clear_ordering_table(g_cur_frame->ot.entry, OT_LAYERS);
    plat_reset_frame_lists();
    fx_capture_screen_patch();
    plat_link_layers_into_ot();
    o->flags = 0;
    return trace_only(trace_ordering_table(&g_cur_frame->ot), "move_image");
}

void use_frame(uint8_t index) {
    g_frame_index = index;
    g_cur_frame = &g_frame_buffers[index];
    plat_init_draw_env(&g_cur_frame->draw, 0, static_cast<int16_t>(240 * index), 320, 240);
}

TEST_F(SparksLens, ThePatchNearTheEdgeCopiesOnlyWhatLiesInTheDrawArea) {
    for (const uint8_t index : {0, 1}) {
        SCOPED_TRACE(+index);
        use_frame(index);
        const int y = 240 * index;
        struct Case {
            float x, y;
            std::vector<std::string> copies;
        };
        const Case cases[] = {
            {100.5f, 90.25f,
             {"L2 move_image src=36," + std::to_string(y + 26) + ",64,128 dest=832,256",
              "L2 move_image src=100," + std::to_string(y + 26) + ",64,128 dest=832,384"}},
            // Ten pixels from the left edge: the left half shrinks to its last 10 columns.
            {10, 120,
             {"L2 move_image src=0," + std::to_string(y + 56) + ",10,128 dest=886,256",
              "L2 move_image src=10," + std::to_string(y + 56) + ",64,128 dest=832,384"}},
            // Ten from the right and the bottom: both halves clipped on the right and below.
            {310, 230,
             {"L2 move_image src=246," + std::to_string(y + 166) + ",64,74 dest=832,256",
              "L2 move_image src=310," + std::to_string(y + 166) + ",10,74 dest=832,384"}},
            // Near the top: the rows above the area are not taken.
            {160, 10,
             {"L2 move_image src=96," + std::to_string(y) + ",64,74 dest=832,310",
              "L2 move_image src=160," + std::to_string(y) + ",64,74 dest=832,438"}},
            // Wholly off the screen, or far off it: nothing.
            {-200, 120, {}},
            {1e9f, -1e9f, {}},
        };
        for (const Case& c : cases) EXPECT_EQ(capture_at(c.x, c.y), c.copies) << c.x << "," << c.y;
    }
    use_frame(0);
}

// The renderer's copy takes the pixels the earlier layers drew, in either frame buffer's area.
TEST_F(SparksLens, TheCapturedPatchIsTheDrawnFramesPixelsAtItsSource) {
    ASSERT_TRUE(render_start(0));
    for (const uint8_t index : {0, 1}) {
        SCOPED_TRACE(+index);
        use_frame(index);
        plat_set_draw_env(&g_cur_frame->draw);
        plat_clear_ordering_table(g_cur_frame->ot.entry, OT_LAYERS);
        plat_reset_frame_lists();
        // 8 x 8 tiles of distinct colours on layer 5, another frame's pattern per index.
        for (int ty = 0; ty < 30; ty++)
            for (int tx = 0; tx < 40; tx++)
                fx_draw_tile(fx_to_layer(5), static_cast<float>(tx * 8), static_cast<float>(ty * 8), 8, 8,
                             {static_cast<uint8_t>(tx * 6), static_cast<uint8_t>(ty * 8),
                              static_cast<uint8_t>(index * 120 + (tx + ty) * 2)},
                             false);
        EffectObject* o = fx_kit_spawn(KIND_LENS);
        o->float_screen_x = 100.5f;
        o->float_screen_y = 90.25f;
        g_current_object = o;
        fx_capture_screen_patch();
        plat_link_layers_into_ot();
        for (int j = 256; j < 512; j++) std::fill_n(&g_vram.pixels[j * VRAM_WIDTH + 832], 64, uint16_t{0});
        plat_draw_ordering_table(&g_cur_frame->ot.entry[OT_LAYERS - 1]);
        int wrong = 0, lit = 0;
        const int sy = 26 + 240 * index;
        for (int j = 0; j < 128; j++)
            for (int i = 0; i < 64; i++) {
                const uint16_t left = g_vram.pixels[(256 + j) * VRAM_WIDTH + 832 + i];
                const uint16_t right = g_vram.pixels[(384 + j) * VRAM_WIDTH + 832 + i];
                wrong += left != g_vram.pixels[(sy + j) * VRAM_WIDTH + 36 + i];
                wrong += right != g_vram.pixels[(sy + j) * VRAM_WIDTH + 100 + i];
                lit += left != 0;
            }
        EXPECT_EQ(wrong, 0);
        EXPECT_GT(lit, 64 * 120);
        o->flags = 0;
    }
    use_frame(0);
    plat_set_draw_env(&g_cur_frame->draw);
    render_stop();
}

// ---------------------------------------------------------------------------------------------
// Kind 81: the lens and the variants

struct Extent {
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
};
Extent quad_extent(const std::vector<std::string>& lines) {
    Extent e;
    for (const std::string& l : trace_only(lines, "gouraud_textured_quad")) {
        size_t at = 0;
        while ((at = l.find(" (", at)) != std::string::npos) {
            float x = 0, y = 0;
            if (std::sscanf(l.c_str() + at, " (%f,%f,", &x, &y) == 2) {
                e.x0 = std::min(e.x0, x);
                e.x1 = std::max(e.x1, x);
                e.y0 = std::min(e.y0, y);
                e.y1 = std::max(e.y1, y);
            }
            at += 2;
        }
    }
    return e;
}

TEST_F(SparksLens, ALensOfRadius0IsDegenerateAndOneOf320CoversTheScreen) {
    EffectObject* o = fx_kit_spawn(KIND_LENS);
    o->float_screen_x = 160;
    o->float_screen_y = 120;
    o->float_screen_z = 0.5f;
    g_current_object = o;
    for (const uint16_t r : {0, 320}) {
        SCOPED_TRACE(r);
        plat_clear_ordering_table(g_cur_frame->ot.entry, OT_LAYERS);
        plat_reset_frame_lists();
        fx_draw_lens(r);
        plat_link_layers_into_ot();
        const std::vector<std::string> t = trace_ordering_table(&g_cur_frame->ot);
        EXPECT_EQ(trace_count(t, "gouraud_textured_quad"), 32);
        const Extent e = quad_extent(t);
        if (r == 0) {
            EXPECT_EQ(e.x0, 160);
            EXPECT_EQ(e.x1, 160);
            EXPECT_EQ(e.y0, 120);
            EXPECT_EQ(e.y1, 120);
        } else {
            EXPECT_LE(e.x0, 0);
            EXPECT_GE(e.x1, 320);
            EXPECT_LE(e.y0, -200);
            EXPECT_GE(e.y1, 440);
        }
    }
}

// Runs the lens until it ends; the radius (depth_key) it drew in each frame and its states.
struct LensRun {
    std::vector<int> radius, mode;
    std::vector<int> quads;
};
LensRun run_lens(EffectObject* o, int cue_frame, int limit = 600) {
    LensRun run;
    for (int f = 0; f < limit && o->flags; f++) {
        if (f == cue_frame) g_script_scratch[0] = 11;
        run.mode.push_back(o->mode);
        g_frame_counter++;
        const std::vector<std::string> t = fx_kit_frame_trace();
        run.radius.push_back(o->depth_key);
        run.quads.push_back(trace_count(t, "gouraud_textured_quad"));
    }
    return run;
}

EffectObject* lens(uint8_t first_state) {
    EffectObject* o = fx_kit_spawn(KIND_LENS);
    o->mode = first_state;
    o->x = o->z = 16 * CELL;
    o->height = 0;
    return o;
}

TEST_F(SparksLens, TheRippleHoldsUntilCue11ThenCalmsShrinksAndBurstsOut) {
    EffectObject* o = lens(0);
    LensRun run = run_lens(o, -1, 400);
    EXPECT_NE(o->flags, 0);
    EXPECT_EQ(o->mode, 2);  // holding without the cue
    EXPECT_EQ(o->depth_key, 32);
    EXPECT_EQ(o->model_id, 8);
    EXPECT_EQ(run.quads.back(), 128);  // 64 rows of two quads
    g_script_scratch[0] = 10;
    for (int f = 0; f < 10; f++) frame();
    EXPECT_EQ(o->mode, 2);
    run = run_lens(o, 0);
    EXPECT_EQ(o->flags, 0);
    // The last frame draws nothing: it gives the patch's pages back once the last lens is drawn.
    ASSERT_EQ(run.radius.size(), 1u + 32u + 64u + 20u + 1u);
    EXPECT_EQ(run.mode[1], 3);
    EXPECT_EQ(run.radius[1 + 32 + 63], 16);   // the lens shrunk to 16...
    EXPECT_EQ(run.radius[1 + 32 + 64 + 19], 16 + 20 * 16);  // ...and blown up by 16 a frame
    EXPECT_EQ(run.quads[1 + 32 + 64 + 19], 32);
    EXPECT_EQ(run.quads.back(), 0);
    EXPECT_EQ(o->model_id, 0);  // the wobble calmed
}

TEST_F(SparksLens, TheSecondVariantShrinksToNothingAndTheThirdCollapsesFromTheFullScreen) {
    EffectObject* o = lens(6);
    LensRun run = run_lens(o, 1 + 32 + 10);
    EXPECT_EQ(o->flags, 0);
    // 1 + 32 frames to the hold, 11 held (the cue seen in the last), 32 shrinking to radius 0.
    // Then the frame that gives the pages back.
    ASSERT_EQ(run.radius.size(), 1u + 32u + 11u + 32u + 1u);
    EXPECT_EQ(run.mode[1 + 32], 8);
    EXPECT_EQ(run.radius[1 + 32 + 11], 31);
    EXPECT_EQ(run.radius.back(), 0);  // never below: no wrap to a huge lens
    EXPECT_EQ(run.quads.back(), 0);

    o = lens(10);
    run = run_lens(o, -1);
    EXPECT_EQ(o->flags, 0);
    ASSERT_EQ(run.radius.size(), 22u);
    EXPECT_EQ(run.radius[0], 320);
    EXPECT_EQ(run.radius.back(), 320 - 20 * 16);
    EXPECT_EQ(run.quads[0], 32);
    EXPECT_EQ(run.quads[20], 32);
    EXPECT_EQ(run.quads.back(), 0);
}

// The lens over a fixture scene: 2x magnified at the middle of a coloured grid, drawn by the
// 3D device and written as TARN_BINARY_DIR/screen_lens.png (docs/pictures/ keeps a copy).
TEST_F(SparksLens, APictureOfTheLensOverAScene) {
    ASSERT_TRUE(render_start(1));
    use_frame(0);
    plat_set_draw_env(&g_cur_frame->draw);
    plat_clear_ordering_table(g_cur_frame->ot.entry, OT_LAYERS);
    plat_reset_frame_lists();
    for (int ty = 0; ty < 15; ty++)
        for (int tx = 0; tx < 20; tx++) {
            const bool odd = (tx + ty) & 1;
            fx_draw_tile(fx_to_layer(6), static_cast<float>(tx * 16), static_cast<float>(ty * 16), 16, 16,
                         odd ? FxColour{static_cast<uint8_t>(40 + tx * 10), 60, static_cast<uint8_t>(200 - ty * 10)}
                             : FxColour{230, 220, static_cast<uint8_t>(100 + ty * 8)},
                         false);
        }
    // A dark cross through the middle, the lens's centre.
    fx_draw_tile(fx_to_layer(5), 158, 40, 4, 160, {20, 20, 20}, false);
    fx_draw_tile(fx_to_layer(5), 80, 118, 160, 4, {20, 20, 20}, false);
    EffectObject* o = fx_kit_spawn(KIND_LENS);
    o->float_screen_x = 160;
    o->float_screen_y = 120;
    o->float_screen_z = 0.5f;
    g_current_object = o;
    fx_capture_screen_patch();
    fx_draw_lens(64);
    plat_link_layers_into_ot();
    screen_fill(0);
    plat_draw_ordering_table(&g_cur_frame->ot.entry[OT_LAYERS - 1]);
    // The cross's arms are 4 pixels wide on the scene (8 on the 640 x 480 screen) and wider under
    // the lens: its two halves meet at texel 63 of the left one, so one column of the bar is left
    // out and the rest is drawn twice as wide (12).
    auto dark = [](int x, int y) { return (screen_rgb(x, y) & 0xFF) < 60 && ((screen_rgb(x, y) >> 16) & 0xFF) < 60; };
    int outside = 0, inside = 0;
    for (int x = 300; x < 340; x++) {
        outside += dark(x, 2 * 50);   // above the lens
        inside += dark(x, 2 * 100);   // under it, 20 pixels above the centre
    }
    EXPECT_EQ(outside, 8);
    EXPECT_NEAR(inside, 12, 1);
    EXPECT_TRUE(write_screen_png(std::string(TARN_BINARY_DIR) + "/screen_lens.png"));
    render_stop();
}

// ---------------------------------------------------------------------------------------------
// Kind 134

TEST_F(SparksLens, TheDoublesNeedTwoFreeActorsGlideTogetherBrightenAndRaiseTheCue) {
    for (FieldActor& a : g_field_actors) a.head.flags = OBJ_ACTIVE;
    g_field_actors[7].head.flags = 0;
    EffectObject* o = fx_kit_spawn(KIND_DOUBLES);
    o->mode = 0;
    for (int f = 0; f < 3; f++) {
        frame();
        EXPECT_EQ(o->mode, 0);
        EXPECT_EQ(g_field_actors[7].head.flags, 0);  // not held between tries
    }
    g_field_actors[12].head.flags = 0;
    frame();
    ASSERT_EQ(o->mode, 1);
    FieldActor& a = g_field_actors[7];
    FieldActor& b = g_field_actors[12];
    EXPECT_EQ(a.head.x, 33 * CELL + CELL / 2);
    EXPECT_EQ(a.head.z, 29 * CELL + CELL / 2 - CELL);
    EXPECT_EQ(b.head.z, 29 * CELL + CELL / 2 + CELL);
    for (const FieldActor* d : {&a, &b}) {
        EXPECT_TRUE(d->head.flags & OBJ_SEMI_TRANSPARENT);
        EXPECT_EQ(d->head.blend_mode, 1);
        EXPECT_EQ(d->head.colour_r, 0);
    }
    for (int f = 0; f < 32; f++) frame();
    EXPECT_EQ(a.head.z, 29 * CELL + CELL / 2);
    EXPECT_EQ(b.head.z, 29 * CELL + CELL / 2);
    int frames = 0;
    while (g_script_scratch[0] == 0 && frames < 40) {
        frame();
        frames++;
    }
    EXPECT_EQ(g_script_scratch[0], 1);
    for (const FieldActor* d : {&a, &b}) {
        EXPECT_EQ(d->head.colour_r, 120);
        EXPECT_EQ(d->head.colour_g, 120);
        EXPECT_EQ(d->head.colour_b, 120);
    }
    EXPECT_NE(o->flags, 0);
    frame();
    EXPECT_EQ(o->flags, 0);
    EXPECT_EQ(a.head.flags, 0);
    EXPECT_EQ(b.head.flags, 0);
}

}  // namespace
