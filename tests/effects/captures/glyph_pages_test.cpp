// The writers over the frame-glyph pages give them back: a window frame drawn from set 1 after
// each of them (and after an area change that clears the pool in mid-capture) is drawn as it
// was before, pixel for pixel, through the real packets, the renderer and video memory.
#include <functional>

#include "capture_fixture.h"
#include "core/data/mode_state.h"
#include "core/flow/area_change.h"
#include "core/ui/window_toolkit.h"
#include "platform/gfx/glyphs.h"
#include "platform/gfx/render3d.h"
#include "support/kits/frame_glyph_probe.h"
#include "support/kits/render_scene.h"
#include "support/kits/story_harness.h"

namespace {

class GlyphPages : public Captures {
protected:
    FrameGlyphRecord saved_glyphs[FRAME_SET_1_MAX] = {};
    uint16_t saved_count = 0;
    void SetUp() override {
        std::memcpy(saved_glyphs, g_frame_glyphs_1, sizeof saved_glyphs);
        saved_count = g_frame_glyph_1_count;
    }
    void TearDown() override {
        std::memcpy(g_frame_glyphs_1, saved_glyphs, sizeof saved_glyphs);
        g_frame_glyph_1_count = saved_count;
        g_mode_request = REQUEST_NONE;
        render_stop();
        Captures::TearDown();
    }
    // A fresh world on the 3D device, the probe's page loaded, and every kit frame's effect
    // packets drawn by the renderer, so a grab from the screen lands in video memory.
    void start() {
        ASSERT_TRUE(render_start(1));
        Captures::SetUp();  // the renderer's start emptied video memory
        g_frame_index = 0;
        g_cur_frame = &g_frame_buffers[0];
        plat_init_draw_env(&g_cur_frame->draw, 0, 0, 320, 240);
        plat_set_draw_env(&g_cur_frame->draw);
        g_mode_request = REQUEST_NONE;
        frame_glyph_probe_load();
        g_fx_kit.capture_hook = [] {
            plat_set_draw_env(&g_cur_frame->draw);
            plat_draw_ordering_table(&g_cur_frame->ot.entry[OT_LAYERS - 1]);
        };
    }
    // Field actor 3 marked by the glow, placed so that its picture covers the page's corner.
    static EffectObject* glow(uint8_t param) {
        field_actor(3);
        g_fx_kit.queue_hook = [] {
            plat_reset_sprite_parts();
            fld_queue_actor_sprites();
        };
        EffectObject* o = fx_kit_spawn(157);
        o->mode = 0;
        o->parameter = 3;
        o->kind = param;
        o->screen_x = 12;  // the sprite's parts from (-12, -40)
        o->screen_y = 40;
        o->step_frames = 0;
        return o;
    }
};

// Each case starts its writer, runs it while `running` holds (at most 300 frames; the frame is
// looked at in every frame of the run) and then does what ends it.
struct WriterCase {
    const char* name;
    std::function<EffectObject*()> start;
    std::function<void(EffectObject*)> end = [](EffectObject*) {};
    std::function<bool(const EffectObject*)> running = [](const EffectObject* o) { return o->flags != 0; };
};

TEST_F(GlyphPages, AWindowFrameOfSet1IsWholeAfterEveryWriterAndAfterAnAreaChangeInMidCapture) {
    const WriterCase cases[] = {
        {"capture copy read back", [] { field_actor(2); return fx_kit_place(107); }},
        {"capture cleared with the pool (as an area change clears it) before its read-back",
         [] {
             field_actor(2);
             return fx_kit_place(107);
         },
         [](EffectObject*) { fld_clear_all_effects(); },
         [](const EffectObject* o) { return o->mode < 1; }},
        {"capture ended by its slot's clear before its read-back",
         [] {
             field_actor(2);
             return fx_kit_place(107);
         },
         [](EffectObject* o) { fld_clear_effect(static_cast<uint8_t>(o - g_effect_objects)); },
         [](const EffectObject* o) { return o->mode < 1; }},
        {"capture made and read back while a lens holds the pages",
         [] {
             field_actor(2);
             EffectObject* o = fx_kit_spawn(81);
             o->mode = 0;
             o->x = o->z = 16 * CELL;
             o->height = 0;
             return o;
         },
         [](EffectObject*) {},
         [](const EffectObject* o) {
             // The capture starts over the lens's patch and ends before the lens is let go.
             static EffectObject* capture = nullptr;
             if (o->mode == 2 && !capture) capture = fx_kit_place(107);
             if (capture && capture->flags == 0) {
                 capture = nullptr;
                 g_script_scratch[0] = 11;
             }
             return o->flags != 0;
         }},
        {"capture copy with every slot taken",
         [] {
             field_actor(2);
             EffectObject* o = fx_kit_place(107);
             fill_pool();
             return o;
         }},
        {"screen lens, ripple to burst",
         [] {
             EffectObject* o = fx_kit_spawn(81);
             o->mode = 0;
             o->x = o->z = 16 * CELL;
             o->height = 0;
             g_script_scratch[0] = 11;  // the hold ends at once
             return o;
         }},
        {"screen lens, full screen collapsing",
         [] {
             EffectObject* o = fx_kit_spawn(81);
             o->mode = 10;
             o->x = o->z = 16 * CELL;
             o->height = 0;
             return o;
         }},
        {"actor glow faded out",
         [] {
             EffectObject* o = glow(0);
             return o;
         },
         [](EffectObject*) {},
         [](const EffectObject* o) {
             // Pulsing a few frames, then faded out from full.
             static int frames = 0;
             if (o->mode == 1 && ++frames >= 5) {
                 frames = 0;
                 auto* m = const_cast<EffectObject*>(o);
                 m->mode = 3;
                 m->colour_r = 112;
                 m->colour_g = 48;
             }
             return o->flags != 0;
         }},
        {"actor glow paused by the camp menu while fading in",
         [] { return glow(1); },
         [](EffectObject*) {
             g_mode_request = REQUEST_CAMP_MENU;
             light_kit_frame();
         },
         [](const EffectObject* o) { return o->mode != 2 || o->colour_r < 20; }},
        {"actor glow fading out when the camp menu opens",
         [] { return glow(0); },
         [](EffectObject* o) {
             g_mode_request = REQUEST_CAMP_MENU;
             light_kit_frame();
             EXPECT_EQ(o->flags, 0);
             EXPECT_EQ(g_field_actors[3].head.draw_flags & DRAW_CAPTURE, 0);
         },
         [](const EffectObject* o) {
             if (o->mode == 1) {
                 auto* m = const_cast<EffectObject*>(o);
                 m->mode = 3;
                 m->colour_r = 112;
                 m->colour_g = 48;
             }
             return o->mode != 3 || o->colour_r > 100;
         }},
        {"actor glow paused by a battle while pulsing",
         [] { return glow(0); },
         [](EffectObject*) {
             g_mode_request = REQUEST_BATTLE;
             light_kit_frame();
         },
         [](const EffectObject* o) { return o->mode != 1 || o->step_frames < 40; }},
    };
    for (const WriterCase& c : cases) {
        SCOPED_TRACE(c.name);
        start();
        const std::vector<uint32_t> before = frame_glyph_probe_draw();
        ASSERT_GT(frame_glyph_probe_lit(before), 48 * 24 / 2);
        EffectObject* o = c.start();
        ASSERT_NE(o, nullptr);
        bool wiped = false;
        for (int f = 0; f < 300 && c.running(o); f++) {
            light_kit_frame();
            wiped = wiped || frame_glyph_probe_draw() != before;
        }
        EXPECT_TRUE(wiped);  // the writer did write over the page
        c.end(o);
        EXPECT_EQ(frame_glyph_probe_draw(), before);
        render_stop();
    }
}

// The rectangle a capture keeps is what the pages held, even after a capture that never read
// back: a second capture after the pool was cleared in mid-capture keeps the pages, not the
// black the first one left.
TEST_F(GlyphPages, ACaptureAfterOneClearedInMidCaptureKeepsWhatThePagesHeld) {
    start();
    const std::vector<uint32_t> before = frame_glyph_probe_draw();
    field_actor(2);
    fx_kit_place(107);
    light_kit_frame();
    fld_clear_all_effects();
    for (int f = 0; f < 10; f++) light_kit_frame();  // well past any read-back the first could owe
    EffectObject* second = fx_kit_place(107);
    EXPECT_LE(frames_until_freed(second, 200), 200);
    EXPECT_EQ(frame_glyph_probe_draw(), before);
}

}  // namespace

namespace {

// The real area load in mid-capture: the pool cleared before the read-back gives the pages back.
TEST(GlyphPagesAreaLoad, AnAreaLoadBeforeACapturesReadBackLeavesASet1FrameWhole) {
    ASSERT_TRUE(render_start(1));
    {
        StoryHarness world;
        world.start(0, 85);
        world.run_effect_kind(107, fx_run_actor_crumble);
        world.use_map(FieldMapBuilder(64, 80));
        world.frames(2);
        for (FrameBuffer& f : g_frame_buffers) plat_init_draw_env(&f.draw, 0, 0, 320, 240);
        frame_glyph_probe_load();
        const std::vector<uint32_t> before = frame_glyph_probe_draw();
        ASSERT_GT(frame_glyph_probe_lit(before), 48 * 24 / 2);
        EffectObject* o = fx_spawn_effect(107);
        ASSERT_NE(o, nullptr);
        o->mode = 0;
        world.frames(1);
        ASSERT_EQ(o->mode, 1);  // cleared, the read-back two frames off
        EXPECT_NE(frame_glyph_probe_draw(), before);
        sys_load_area(86, 0x100000, 0x100000, 0);
        EXPECT_EQ(o->flags, 0);
        EXPECT_EQ(frame_glyph_probe_draw(), before);
    }
    render_stop();
}

}  // namespace
