// A scene with every packet kind, drawn headless by the 3D device and by the software renderer,
// each compared pixel for pixel with its picture kept beside the tests (TARN_UPDATE_REFERENCE=1
// writes the pictures instead), and by the OpenGL device, compared with the CPU 3D device's
// picture within the tolerance of support/files/picture_match.h.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/gfx/gl_device.h"
#include "platform/gfx/glyphs.h"
#include "platform/gfx/graphics_device.h"
#include "platform/gfx/render3d.h"
#include "platform/gfx/vram.h"
#include "support/files/picture_match.h"
#include "support/files/png_read.h"
#include "support/kits/render_scene.h"

namespace {

const std::string k_reference = std::string(TARN_SOURCE_DIR) + "/tests/platform/gfx/data/reference_scene.png";
const std::string k_reference_soft =
    std::string(TARN_SOURCE_DIR) + "/tests/platform/gfx/data/reference_scene_soft.png";

constexpr uint16_t k_clut4 = 480 << 6;
constexpr uint16_t k_clut8 = 481 << 6;

void load(int x, int y, int w, int h, const std::vector<uint16_t>& pixels) {
    const RectI16 r = {static_cast<int16_t>(x), static_cast<int16_t>(y), static_cast<int16_t>(w),
                       static_cast<int16_t>(h)};
    plat_vram_load_rect(&r, pixels.data());
}

// Textures: a 4-bit checker on page 5, an 8-bit ramp on page 7, a 15-bit gradient on page 10,
// with their colour tables on lines 480 and 481; a small glyph set.
void build_fixtures() {
    std::vector<uint16_t> clut4(16), clut8(256);
    for (int i = 1; i < 16; ++i) clut4[i] = vram_colour(i * 16, 255 - i * 16, (i * 40) & 255);
    for (int i = 0; i < 256; ++i) clut8[i] = vram_colour(i, (i * 3) & 255, 255 - i);
    load(0, 480, 16, 1, clut4);
    load(0, 481, 256, 1, clut8);
    std::vector<uint16_t> tex4(64 * 64), tex8(128 * 64), tex15(64 * 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            // Four texels a pixel; 8 x 8 checks of colours 0 (transparent) and 1..15.
            uint16_t p = 0;
            for (int k = 0; k < 4; ++k) {
                const int u = x * 4 + k;
                const int c = ((u / 8 + y / 8) & 1) ? 0 : 1 + (u / 16 + y / 16) % 15;
                p = static_cast<uint16_t>(p | c << (4 * k));
            }
            tex4[y * 64 + x] = p;
            tex15[y * 64 + x] = vram_colour(x * 4, y * 4, 128);
        }
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 128; ++x) tex8[y * 128 + x] = static_cast<uint16_t>(((2 * x + y) & 255) | ((2 * x + 1 + y) & 255) << 8);
    load(320, 0, 64, 64, tex4);
    load(448, 0, 128, 64, tex8);
    load(640, 0, 64, 64, tex15);
    uint8_t* glyphs = static_cast<uint8_t*>(std::calloc(3, GLYPH_BYTES));
    for (int n = 0; n < 3; ++n)
        for (int y = 0; y < 24; ++y)
            for (int b = 0; b < 12; ++b)
                glyphs[n * GLYPH_BYTES + y * 12 + b] = ((y + b + n) % 3 == 0) ? 0x11 : (y > 20 ? 0x10 : 0);
    plat_set_glyph_set(glyphs, 3 * GLYPH_BYTES);
}

template <typename T>
T* packet(RenderScene& s, int layer, uint8_t r, uint8_t g, uint8_t b) {
    T* p = s.add<T>(layer);
    p->head.r = r;
    p->head.g = g;
    p->head.b = b;
    return p;
}

void build_scene(RenderScene& s) {
    const uint16_t page4 = plat_texture_page_word(0, 0, 320, 0);
    const uint16_t page8 = plat_texture_page_word(1, 1, 448, 0);
    const uint16_t page15 = plat_texture_page_word(2, 0, 640, 0);

    auto* bg = packet<PrimGouraudQuad>(s, 7, 20, 20, 60);
    plat_init_gouraud_quad(bg);
    bg->v0 = {0, 0, 0.01f};
    bg->v1 = {40, 80, 20, 0, 320, 0, 0.01f};
    bg->v2 = {20, 20, 20, 0, 0, 240, 0.01f};
    bg->v3 = {60, 20, 60, 0, 320, 240, 0.01f};

    auto* ft = packet<PrimFlatTriangle>(s, 6, 200, 40, 40);
    plat_init_flat_triangle(ft);
    ft->v[0] = {10, 10, 0.01f};
    ft->v[1] = {60, 20, 0.01f};
    ft->v[2] = {20, 60, 0.01f};

    auto* tt = packet<PrimTexturedTriangle>(s, 6, 128, 128, 128);
    plat_init_textured_triangle(tt);
    tt->v[0] = {70, 10, 0.01f, 0, 0, k_clut4};
    tt->v[1] = {130, 10, 0.01f, 120, 0, page4};
    tt->v[2] = {70, 60, 0.01f, 0, 100, 0};

    auto* one = packet<PrimTexturedTriangle>(s, 6, 100, 100, 100);  // a single texel: flat
    plat_init_textured_triangle(one);
    one->v[0] = {135, 10, 0.01f, 20, 4, k_clut4};
    one->v[1] = {175, 20, 0.01f, 20, 4, page4};
    one->v[2] = {140, 50, 0.01f, 20, 4, 0};

    auto* fq = packet<PrimFlatQuad>(s, 6, 40, 160, 40);
    plat_init_flat_quad(fq);
    fq->v[0] = {185, 10, 0.01f};
    fq->v[1] = {235, 14, 0.01f};
    fq->v[2] = {180, 55, 0.01f};
    fq->v[3] = {240, 60, 0.01f};

    auto* tq = packet<PrimTexturedQuad>(s, 5, 128, 128, 128);
    plat_init_textured_quad(tq);
    tq->v[0] = {250, 10, 0.01f, 0, 0, k_clut8};
    tq->v[1] = {310, 10, 0.01f, 255, 0, page8};
    tq->v[2] = {250, 60, 0.01f, 0, 63, 0};
    tq->v[3] = {310, 60, 0.01f, 255, 63, 0};
    plat_set_semi_transparent(tq, 1);  // page8 carries blend mode 1

    auto* gt = packet<PrimGouraudTriangle>(s, 5, 255, 0, 0);
    plat_init_gouraud_triangle(gt);
    gt->v0 = {10, 70, 0.01f};
    gt->v1 = {0, 255, 0, 0, 60, 80, 0.01f};
    gt->v2 = {0, 0, 255, 0, 20, 120, 0.01f};

    auto* gtt = packet<PrimGouraudTexturedTriangle>(s, 5, 255, 128, 64);
    gtt->head.code = PRIM_GOURAUD_TEXTURED_TRIANGLE;
    gtt->v0 = {70, 70, 0.01f, 0, 0, 0};
    gtt->v1 = {64, 128, 255, 0, 130, 70, 0.01f, 63, 0, page15};
    gtt->v2 = {128, 255, 128, 0, 70, 120, 0.01f, 0, 63, 0};

    auto* gq = packet<PrimGouraudQuad>(s, 5, 255, 255, 0);
    plat_init_gouraud_quad(gq);
    gq->v0 = {140, 70, 0.01f};
    gq->v1 = {0, 255, 255, 0, 190, 70, 0.01f};
    gq->v2 = {255, 0, 255, 0, 140, 120, 0.01f};
    gq->v3 = {255, 255, 255, 0, 190, 120, 0.01f};

    auto* gtq = packet<PrimGouraudTexturedQuad>(s, 5, 128, 128, 128);
    plat_init_gouraud_textured_quad(gtq);
    // Perspective: the far edge is ten times as deep.
    gtq->v0 = {200, 70, 0.01f, 0, 0, k_clut4};
    gtq->v1 = {200, 200, 200, 0, 250, 75, 0.1f, 127, 0, page4};
    gtq->v2 = {90, 90, 200, 0, 200, 120, 0.01f, 0, 127, 0};
    gtq->v3 = {255, 255, 255, 0, 250, 115, 0.1f, 127, 127, 0};

    auto* fl = packet<PrimFlatLine>(s, 4, 255, 255, 255);
    plat_init_flat_line(fl);
    fl->v[0] = {260, 70, 0.01f};
    fl->v[1] = {310, 120, 0.01f};
    auto* fp3 = packet<PrimFlatPolyline3>(s, 4, 128, 128, 128);
    plat_init_flat_polyline3(fp3);
    fp3->v[0] = {260, 125, 0.01f};
    fp3->v[1] = {310, 125, 0.01f};
    fp3->v[2] = {285, 100, 0.01f};
    auto* fp4 = packet<PrimFlatPolyline4>(s, 4, 0, 200, 255);
    plat_init_flat_polyline4(fp4);
    fp4->v[0] = {10, 130, 0.01f};
    fp4->v[1] = {60, 130, 0.01f};
    fp4->v[2] = {60, 160, 0.01f};
    fp4->v[3] = {10, 160, 0.01f};
    auto* gl = packet<PrimGouraudLine>(s, 4, 255, 0, 0);
    plat_init_gouraud_line(gl);
    gl->v0 = {10, 170, 0.01f};
    gl->v1 = {0, 0, 255, 0, 60, 200, 0.01f};
    auto* gp3 = packet<PrimGouraudPolyline3>(s, 4, 255, 255, 0);
    plat_init_gouraud_polyline3(gp3);
    gp3->v0 = {70, 130, 0.01f};
    gp3->v1 = {0, 255, 0, 0, 120, 140, 0.01f};
    gp3->v2 = {255, 0, 255, 0, 70, 160, 0.01f};
    auto* gp4 = packet<PrimGouraudPolyline4>(s, 4, 255, 255, 255);
    plat_init_gouraud_polyline4(gp4);
    gp4->v0 = {70, 170, 0.01f};
    gp4->v1 = {255, 0, 0, 0, 120, 170, 0.01f};
    gp4->v2 = {0, 255, 0, 0, 120, 200, 0.01f};
    gp4->v3 = {0, 0, 255, 0, 70, 200, 0.01f};

    auto* tile = packet<PrimTile>(s, 3, 200, 100, 0);
    plat_init_tile(tile);
    *tile = {tile->head, 130, 130, 0.01f, 40, 30};
    plat_set_semi_transparent(tile, 1);  // draw env page: mode 0

    auto* t1 = packet<PrimTile1>(s, 3, 255, 255, 255);
    plat_init_tile1(t1);
    t1->x = 175;
    t1->y = 135;

    // A draw mode and a texture window for the sprites after it.
    auto* dm = s.add<PrimDrawMode>(3);
    plat_make_draw_mode(dm, 1, 1, page4, nullptr);
    auto* tw = s.add<PrimTextureWindow>(3);
    const RectI16 window = {16, 16, 32, 32};
    plat_make_texture_window(tw, &window);

    auto* sp = packet<PrimSprite>(s, 3, 128, 128, 128);
    plat_init_sprite(sp);
    sp->x = 190;
    sp->y = 130;
    sp->w = 64;
    sp->h = 40;
    sp->clut = k_clut4;
    auto* s8 = packet<PrimSprite8>(s, 3, 255, 255, 255);
    plat_init_sprite8(s8);
    s8->x = 260;
    s8->y = 135;
    s8->clut = k_clut4;
    auto* s16 = packet<PrimSprite16>(s, 3, 64, 64, 64);
    plat_init_sprite16(s16);
    s16->x = 275;
    s16->y = 135;
    s16->u = 8;
    s16->clut = k_clut4;
    plat_set_raw_texture(s16, 1);

    auto* alpha = s.add<PrimAlphaSource>(2);  // colour 0 texels drawable from here
    alpha->head.code = PRIM_ALPHA_SOURCE;
    alpha->flag = 1;
    auto* s16b = packet<PrimSprite16>(s, 2, 128, 128, 128);
    plat_init_sprite16(s16b);
    s16b->x = 295;
    s16b->y = 135;
    s16b->clut = k_clut4;
    auto* alpha_back = s.add<PrimAlphaSource>(2);
    alpha_back->head.code = PRIM_ALPHA_SOURCE;

    // The 4-bit page copied to x 384 at this point of the walk, then drawn from there.
    auto* mv = s.add<PrimMoveImage>(2);
    const RectI16 from = {320, 0, 16, 32};
    plat_make_move_image(mv, &from, 384, 0);
    auto* dm2 = s.add<PrimDrawMode>(2);
    const RectI16 whole = {0, 0, 256, 256};
    plat_make_draw_mode(dm2, 1, 1, plat_texture_page_word(0, 3, 384, 0), &whole);
    auto* moved = packet<PrimSprite>(s, 2, 128, 128, 128);
    plat_init_sprite(moved);
    moved->x = 10;
    moved->y = 205;
    moved->w = 64;
    moved->h = 30;
    moved->clut = k_clut4;
    plat_set_semi_transparent(moved, 1);  // mode 3: back + front / 4

    for (int i = 0; i < 3; ++i) {
        auto* q = packet<PrimGlyphQuad>(s, 1, 128, 128, 128);
        plat_init_glyph_quad(q);
        const int16_t x = static_cast<int16_t>(90 + i * 14), y = 210;
        const int16_t dx[4] = {0, 12, 0, 12}, dy[4] = {0, 0, 12, 12};
        for (int k = 0; k < 4; ++k)
            q->c[k] = {static_cast<int16_t>(x + dx[k]), static_cast<int16_t>(y + dy[k]),
                       static_cast<uint8_t>(dx[k]), static_cast<uint8_t>(dy[k]), 0};
        q->c[0].word = i == 2 ? k_clut8 : k_clut4;
        q->c[1].word = static_cast<uint16_t>(i);
    }

    // A part sprite of three 4-bit parts, one mirrored, drawn plain and mirrored.
    plat_reset_sprite_parts();
    plat_add_sprite_part(-16, -24, 5, 0, 0, 32, 16);
    plat_add_sprite_part(-8, -8, 5 | 0x200, 32, 16, 16, 24);
    plat_add_sprite_part(8, -8, 5, 64, 32, 8, 8);
    auto* ps = packet<PrimPartSprite>(s, 0, 128, 128, 128);
    plat_init_part_sprite(ps);
    *ps = {ps->head, 200, 220, 1, 1, 0, 3, k_clut4, 0};
    auto* psm = packet<PrimPartSprite>(s, 0, 160, 100, 100);
    plat_init_part_sprite(psm);
    *psm = {psm->head, 260, 220, 1.5f, 0.75f, 0, 3, k_clut4, 0x400 | 0x20};
    plat_set_semi_transparent(psm, 1);
}

std::vector<uint32_t> screen() {
    std::vector<uint32_t> out(640 * 480);
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) out[y * 640 + x] = screen_rgb(x, y);
    return out;
}


// The scene as `device` draws it (after render_start or render_start_opengl).
std::vector<uint32_t> draw_scene() {
    build_fixtures();
    RenderScene s;
    build_scene(s);
    s.draw();
    const std::vector<uint32_t> drawn = screen();
    render_stop();
    return drawn;
}

// Draws the scene on `device` and compares it with the picture at `path`.
void check_scene(int device, const std::string& path) {
    ASSERT_TRUE(render_start(device));
    const std::vector<uint32_t> drawn = draw_scene();

    const char* update = std::getenv("TARN_UPDATE_REFERENCE");
    if (update && update[0] == '1') {
        ASSERT_TRUE(plat_write_rgb_png(path.c_str(), 640, 480, drawn));
        GTEST_SKIP() << "wrote " << path;
    }
    std::vector<uint32_t> expected;
    ASSERT_TRUE(read_png(path, &expected)) << path;
    int differing = 0, first = -1;
    for (size_t i = 0; i < drawn.size(); ++i)
        if (drawn[i] != expected[i]) {
            if (first < 0) first = static_cast<int>(i);
            ++differing;
        }
    EXPECT_EQ(differing, 0) << "first at " << first % 640 << "," << first / 640;
}

TEST(ReferenceSceneTest, EveryPacketKindDrawsAsThePictureShows) { check_scene(1, k_reference); }

// The software renderer's own picture: no lines, no filtering, no perspective.
TEST(ReferenceSceneTest, SoftwareRendererDrawsItsOwnPicture) { check_scene(0, k_reference_soft); }

// The OpenGL device draws the scene as the CPU device does, within the tolerance, on every
// screen depth and with and without a texture format that has alpha (the colour-key path): on
// the default screen against the picture kept beside the tests, elsewhere against the CPU
// device drawing it in the same run.
TEST(OpenGlReferenceScene, MatchesTheCpuDevicesPictureOnEveryScreen) {
    SKIP_WITHOUT_OPENGL();
    const struct {
        int depth;
        bool no_alpha_format;
    } cases[] = {{32, false}, {32, true}, {16, false}, {16, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.depth) + (c.no_alpha_format ? " bits, colour key" : " bits"));
        std::vector<uint32_t> expected;
        if (c.depth == 32 && !c.no_alpha_format) {
            ASSERT_TRUE(read_png(k_reference, &expected));
        } else {
            ASSERT_TRUE(render_start(1, c.depth, c.no_alpha_format));
            expected = draw_scene();
        }
        ASSERT_TRUE(render_start_opengl(1, c.depth, c.no_alpha_format));
        const std::vector<uint32_t> drawn = draw_scene();
        const PictureMatch m = match_pictures(
            drawn, expected, 640, c.depth == 16 ? k_picture_channel_tolerance_16 : k_picture_channel_tolerance_32);
        EXPECT_TRUE(m.matches) << describe(m);
    }
}

// The comparison sees a fault in one blend mode: back + front drawn as half and half.
TEST(OpenGlReferenceScene, ABrokenBlendModeFailsTheComparison) {
    SKIP_WITHOUT_OPENGL();
    std::vector<uint32_t> expected;
    ASSERT_TRUE(read_png(k_reference, &expected));
    plat_gl_break_additive_blend(true);
    ASSERT_TRUE(render_start_opengl());
    const std::vector<uint32_t> drawn = draw_scene();
    plat_gl_break_additive_blend(false);
    const PictureMatch m = match_pictures(drawn, expected, 640);
    EXPECT_FALSE(m.matches) << describe(m);
    EXPECT_GT(m.beyond, 5000);  // the semi-transparent quad of blend mode 1
}

}  // namespace
