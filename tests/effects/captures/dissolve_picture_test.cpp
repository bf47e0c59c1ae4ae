// A sprite dissolve in flight over a backdrop, drawn by the CPU 3D device and written as
// TARN_BINARY_DIR/sprite_dissolve.png for review (docs/pictures/ keeps a copy). The plain
// software renderer draws no one-pixel tile, so the particles show only on the 3D path.
#include "capture_fixture.h"

#include <cstdlib>

#include "platform/gfx/render3d.h"
#include "support/files/screen_png.h"
#include "support/kits/render_scene.h"

namespace {

class DissolvePicture : public Captures {};

TEST_F(DissolvePicture, ASpriteHalfWayThroughFlyingApart) {
    ASSERT_TRUE(render_start(1));
    SetUp();  // the renderer's start emptied video memory
    g_frame_index = 0;
    g_cur_frame = &g_frame_buffers[0];
    plat_init_draw_env(&g_cur_frame->draw, 0, 0, 320, 240);
    plat_set_draw_env(&g_cur_frame->draw);
    ObjectHead& source = field_actor(3);
    EffectObject* o = fx_kit_place(161, 1);
    o->kind = 1;
    o->sprite_data = fx_object_reference(&source);
    for (int f = 0; f < 6 + 36; f++) light_kit_frame();
    ASSERT_EQ(o->mode, 4);

    plat_clear_ordering_table(g_cur_frame->ot.entry, OT_LAYERS);
    plat_reset_frame_lists();
    for (int ty = 0; ty < 15; ty++)
        for (int tx = 0; tx < 20; tx++) {
            const uint8_t v = (tx + ty) & 1 ? 16 : 28;
            fx_draw_tile(fx_to_layer(7), static_cast<float>(tx * 16), static_cast<float>(ty * 16), 16, 16,
                         {v, v, static_cast<uint8_t>(v + 24)}, false);
        }
    g_current_object = o;
    fx_run_sprite_dissolve();
    plat_link_layers_into_ot();
    screen_fill(0);
    plat_draw_ordering_table(&g_cur_frame->ot.entry[OT_LAYERS - 1]);

    // The particles drawn this frame (their phase now 0) show at their points (the screen is
    // drawn at twice the size) in their colours.
    int checked = 0, matching = 0;
    for (int i = 0; i < g_fx_dissolve_count; i++) {
        const FxPixel& p = g_fx_dissolve_pixels[i];
        if (p.flags || p.x < 0 || p.x >= 320 || p.y < 0 || p.y >= 240) continue;
        const uint32_t rgb = screen_rgb(static_cast<int>(p.x) * 2, static_cast<int>(p.y) * 2);
        const FxColour c = decoded(p.colour);
        checked++;
        matching += std::abs(static_cast<int>(rgb >> 16 & 0xFF) - c.r) <= 8 &&
                    std::abs(static_cast<int>(rgb >> 8 & 0xFF) - c.g) <= 8 && std::abs(static_cast<int>(rgb & 0xFF) - c.b) <= 8;
    }
    EXPECT_GT(checked, sprite_pixel_count() / 4);
    EXPECT_GE(matching, checked * 9 / 10);  // a later particle may cover an earlier one
    EXPECT_TRUE(write_screen_png(std::string(TARN_BINARY_DIR) + "/sprite_dissolve.png"));
    render_stop();
}

}  // namespace
