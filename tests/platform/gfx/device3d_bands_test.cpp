// Deferred drawing in bands gives the pixels of the direct path: thousands of small random
// scenes (every primitive, blend factors, stage and alpha-test states, texture formats, colour
// keys, clipping, a texture that is the target itself) drawn by a device without workers and
// by one with workers and the SIMD rows must leave byte-equal targets.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include "platform/gfx/device3d.h"

namespace {

// Holds one draw together with the states it needs, so that the same list can be replayed on both
// devices.
struct Call {
    PrimitiveType type;
    std::vector<RenderVertex> v;
    // States set before the call.
    uint8_t alpha_blend, src, dest, shade, alpha_test, alpha_ref, perspective;
    TextureStage stage;
    int texture;  // -1 none, else an index into the textures; TARGET: the target itself
    // Left, top, width and height. A width of 0 means no viewport is set, which works because a
    // random clip has a width of at least 1.
    int clip[4];
};

// Lies outside the texture indices 0 to 6, so it has to be tested for before the vector is
// indexed.
constexpr int TARGET = 99;

// make() builds one target, seven textures and two devices that draw into that same target.
// compare_scenes() then makes lists of calls and has draw() replay each list on one device after
// the other, from the same background. make() must run first, because the random calls use the
// target's size.
class Device3dBands : public ::testing::Test {
protected:
    void TearDown() override {
        // The device is closed before the surfaces it refers to are released. The worker count and
        // the SIMD switch are global settings, so they are set again here to keep this test's
        // choice from reaching later ones.
        plat_device_close(&threaded);
        for (Surface*& t : textures) plat_surface_release(&t);
        plat_surface_release(&target);
        plat_set_render_workers(-1);
        plat_set_simd_rows(true);
    }

    void make(const SurfaceFormat& format, int w, int h) {
        target = plat_surface_create(w, h, format);
        ASSERT_NE(target, nullptr);
        // Sized by the pitch, so the padding at the end of each row is filled and compared too,
        // and a write past the visible width shows up.
        background.resize(static_cast<size_t>(target->pitch) * h);
        for (size_t i = 0; i < background.size(); ++i) background[i] = static_cast<uint8_t>(rng());
        // 16-bit textures of power-of-two sizes and of others (their rows wrap differently), one
        // keyed by one colour and one by a range.
        const SurfaceFormat formats[] = {k_format_a1r5g5b5, k_format_a4r4g4b4, k_format_r5g6b5,
                                         k_format_x8r8g8b8, k_format_r8g8b8, k_format_a1r5g5b5,
                                         k_format_r5g6b5};
        const int sizes[][2] = {{256, 256}, {64, 32}, {32, 32}, {16, 64}, {20, 12}, {24, 20}, {128, 16}};
        for (int i = 0; i < 7; ++i) {
            Surface* t = plat_surface_create(sizes[i][0], sizes[i][1], formats[i]);
            for (int y = 0; y < t->height; ++y)
                for (int x = 0; x < t->width * plat_format_bytes(t->format); ++x)
                    t->pixels[y * t->pitch + x] = static_cast<uint8_t>(rng() % 5 == 0 ? 0 : rng());
            textures.push_back(t);
        }
        plat_surface_set_colour_key(textures[2], 0, 0);
        plat_surface_set_colour_key(textures[5], 0x0100, 0x3FFF);
        plat_surface_set_colour_key(textures[6], 0x8000, 0x9FFF);
        direct = D3dDevice{};
        direct.target = target;
        // Copied before the device is opened, so both start from the same state and share the
        // target. Sharing it means the two drawings can only be made in turn.
        threaded = direct;
        // The count is set before the device is opened, and the check after it makes sure four
        // workers really exist. Without them the comparison would not exercise the banded path.
        plat_set_render_workers(4);
        plat_device_open(&threaded);
        ASSERT_EQ(plat_device_workers(&threaded), 4);
    }

    // Reaches up to 40 pixels outside the target on either side, in quarter pixels: for a limit of
    // 96, from -40 to 135.75. This brings in clipped shapes and edges that miss pixel centres.
    float coord(int limit) { return static_cast<float>(static_cast<int>(rng() % (limit + 80)) - 40) + (rng() % 4) * 0.25f; }

    Call random_call() {
        Call c{};
        static const PrimitiveType types[] = {PRIMTYPE_POINT_LIST, PRIMTYPE_LINE_STRIP,
                                              PRIMTYPE_TRIANGLE_LIST, PRIMTYPE_TRIANGLE_STRIP};
        c.type = types[rng() % 4];
        // One to eight vertices regardless of the type, so there are also lists too short for a
        // triangle or with vertices left over.
        const int n = 1 + static_cast<int>(rng() % 8);
        const bool same_rhw = rng() % 2;
        for (int i = 0; i < n; ++i) {
            RenderVertex v{};
            v.sx = coord(target->width);
            v.sy = coord(target->height);
            v.sz = 0.5f;
            // Half of the calls give all vertices the weight 10, so perspective makes no
            // difference between them; the others vary from 0.05 to 10.04 per vertex.
            v.rhw = same_rhw ? 10.0f : 0.05f + static_cast<float>(rng() % 1000) / 100.0f;
            v.diffuse = static_cast<uint32_t>(rng());
            if (rng() % 3 == 0) v.diffuse |= 0xFF000000u;
            // From -2 to just under 2, so the coordinates run past the texture's edges in both
            // directions and must wrap.
            v.tu = static_cast<float>(static_cast<int>(rng() % 4000) - 2000) / 1000.0f;
            v.tv = static_cast<float>(static_cast<int>(rng() % 4000) - 2000) / 1000.0f;
            c.v.push_back(v);
        }
        c.alpha_blend = rng() % 4 != 0;
        c.src = static_cast<uint8_t>(1 + rng() % 6);
        c.dest = static_cast<uint8_t>(1 + rng() % 6);
        if (rng() % 3 == 0) {  // the renderer's usual pair
            c.src = BLEND_SRC_ALPHA;
            c.dest = BLEND_INV_SRC_ALPHA;
        }
        c.shade = rng() % 2 ? SHADE_FLAT : SHADE_GOURAUD;
        c.alpha_test = rng() % 4 != 0;
        // Usually 8, but one time in three any value from 0 to 255.
        c.alpha_ref = static_cast<uint8_t>(rng() % 3 == 0 ? rng() : 8);
        c.perspective = rng() % 4 != 0;
        c.stage = {TEXOP_MODULATE, TEXARG_TEXTURE, TEXARG_DIFFUSE, TEXOP_MODULATE,
                   TEXARG_TEXTURE, TEXARG_DIFFUSE, FILTER_LINEAR,  FILTER_LINEAR};
        if (rng() % 5 == 0) c.stage.alpha_op = TEXOP_SELECT_ARG1, c.stage.alpha_arg1 = TEXARG_DIFFUSE;
        if (rng() % 8 == 0) c.stage.colour_op = TEXOP_SELECT_ARG1, c.stage.colour_arg1 = static_cast<uint8_t>(rng() % 2);
        if (rng() % 6 == 0) c.stage.mag_filter = FILTER_POINT;
        // Of eleven picks, 0 to 6 choose a texture, 7 to 9 none and 10 the target itself.
        const int pick = static_cast<int>(rng() % 11);
        c.texture = pick < 7 ? pick : pick == 10 ? TARGET : -1;
        // Position and size are drawn independently, so the rectangle may extend past the target:
        // on a width of 96, a left edge of 90 with a width of 50 ends at 140. In the other calls
        // the zeros from Call c{} remain and mean no clip.
        if (rng() % 3 == 0) {
            c.clip[0] = static_cast<int>(rng() % target->width);
            c.clip[1] = static_cast<int>(rng() % target->height);
            c.clip[2] = 1 + static_cast<int>(rng() % target->width);
            c.clip[3] = 1 + static_cast<int>(rng() % target->height);
        }
        return c;
    }

    // A quad of ground seen in perspective, as the field draws it: its far edge narrower and
    // lighter in weight, textured and filtered, written or blended by source alpha.
    Call ground_quad() {
        // Shade mode, alpha test and clip are kept from the random call; the geometry, blend
        // factors, stage and texture are replaced below.
        Call c = random_call();
        c.type = PRIMTYPE_TRIANGLE_STRIP;
        // Extra vertices are dropped and missing ones are added with all fields zero. The loop
        // below sets position, weight and texture coordinates, but leaves sz and diffuse alone.
        c.v.resize(4);
        const float w = static_cast<float>(target->width), h = static_cast<float>(target->height);
        const float top = coord(target->height) * 0.5f, bottom = top + 4 + static_cast<float>(rng() % (target->height + 40));
        const float near_rhw = 0.5f + static_cast<float>(rng() % 1000) / 100.0f;
        // The far weight is 0.1 to 0.99 of the near one, so it is always the smaller.
        const float far_rhw = near_rhw * (0.1f + static_cast<float>(rng() % 90) / 100.0f);
        // Less than half the target's width, and the bottom edge is at least that width, so taking
        // the inset off both ends cannot make the top corners cross.
        const float inset = static_cast<float>(rng() % static_cast<int>(w / 2));
        const float x0 = coord(target->width) - w / 2, x1 = x0 + w + static_cast<float>(rng() % 60);
        // Strip order: top left, top right, bottom left, bottom right. In the loop below i < 2
        // therefore picks the far edge and odd i the right side.
        const float xs[4] = {x0 + inset, x1 - inset, x0, x1}, ys[4] = {top, top, bottom, bottom};
        const float tu0 = static_cast<float>(static_cast<int>(rng() % 400) - 200) / 100.0f;
        const float tv0 = static_cast<float>(static_cast<int>(rng() % 400) - 200) / 100.0f;
        const float span = 0.25f + static_cast<float>(rng() % 400) / 100.0f;
        for (int i = 0; i < 4; ++i) {
            RenderVertex& v = c.v[i];
            v.sx = xs[i] + (rng() % 4) * 0.25f;
            v.sy = std::min(ys[i], h + 40);
            v.rhw = i < 2 ? far_rhw : near_rhw;
            v.tu = tu0 + (i % 2 ? span : 0);
            v.tv = tv0 + (i < 2 ? 0 : span);
        }
        c.perspective = 1;
        c.alpha_blend = rng() % 3 != 0;
        c.src = BLEND_SRC_ALPHA;
        c.dest = BLEND_INV_SRC_ALPHA;
        c.stage = {TEXOP_MODULATE, TEXARG_TEXTURE, TEXARG_DIFFUSE, TEXOP_MODULATE,
                   TEXARG_TEXTURE, TEXARG_DIFFUSE, FILTER_LINEAR,  FILTER_LINEAR};
        c.texture = static_cast<int>(rng() % textures.size());
        return c;
    }

    void draw(D3dDevice& d, const std::vector<Call>& calls) {
        // Both devices draw into the same surface, so each run has to start by removing what the
        // previous one left.
        std::memcpy(target->pixels, background.data(), background.size());
        ASSERT_TRUE(plat_device_begin_scene(&d));
        // Declared outside the loop because d.viewport keeps pointing at it after each call. The
        // next clipped call overwrites it while earlier draws may still be queued, so a draw must
        // use the clip it was issued with. The pointer is cleared at the end, before this local
        // goes away.
        D3dViewport viewport{};
        for (const Call& c : calls) {
            plat_device_set_render_state(&d, RS_ALPHA_BLEND, c.alpha_blend);
            plat_device_set_render_state(&d, RS_SRC_BLEND, c.src);
            plat_device_set_render_state(&d, RS_DEST_BLEND, c.dest);
            plat_device_set_render_state(&d, RS_SHADE_MODE, c.shade);
            plat_device_set_render_state(&d, RS_ALPHA_TEST, c.alpha_test);
            plat_device_set_render_state(&d, RS_ALPHA_REF, c.alpha_ref);
            plat_device_set_render_state(&d, RS_ALPHA_FUNC, CMP_GREATER);
            plat_device_set_render_state(&d, RS_PERSPECTIVE, c.perspective);
            d.stages[0] = c.stage;
            plat_device_set_texture(&d, c.texture < 0 ? nullptr : c.texture == TARGET ? target : textures[c.texture]);
            if (c.clip[2]) {
                viewport = {c.clip[0], c.clip[1], c.clip[2], c.clip[3], 0, 0, 0, 0, 0, 1, 0};
                d.viewport = &viewport;
            } else {
                d.viewport = nullptr;
            }
            plat_device_draw(&d, c.type, c.v.data(), static_cast<int>(c.v.size()));
        }
        // The caller compares the pixel memory directly, so queued bands have to be finished by
        // the time this returns.
        plat_device_end_scene(&d);
        d.viewport = nullptr;
    }

    void compare_scenes(int scenes, bool ground = false) {
        std::vector<uint8_t> expected(background.size());
        for (int s = 0; s < scenes; ++s) {
            std::vector<Call> calls;
            const int n = 1 + static_cast<int>(rng() % 6);
            // The list is complete before either device draws, so both replay identical calls and
            // no random numbers are used in between.
            for (int i = 0; i < n; ++i) calls.push_back(ground ? ground_quad() : random_call());
            plat_set_simd_rows(false);
            draw(direct, calls);
            // Saved before the second run, which draws over the same target.
            std::memcpy(expected.data(), target->pixels, expected.size());
            plat_set_simd_rows(true);
            draw(threaded, calls);
            // The two runs differ in both workers and SIMD rows, so a mismatch alone does not tell
            // which caused it. The scene number can be reached again because the seed is fixed.
            ASSERT_EQ(std::memcmp(expected.data(), target->pixels, expected.size()), 0) << "scene " << s;
        }
    }

    // One fixed seed feeds the background, the textures and the scenes in turn. Adding or removing
    // a single draw from it changes everything generated afterwards.
    std::mt19937 rng{12345};
    Surface* target = nullptr;
    std::vector<Surface*> textures;
    std::vector<uint8_t> background;
    D3dDevice direct{}, threaded{};
};

TEST_F(Device3dBands, RandomScenesOn32BitTargetsAreByteEqual) {
    make(k_format_x8r8g8b8, 96, 80);
    compare_scenes(2500);
}

TEST_F(Device3dBands, RandomScenesOn16BitTargetsAreByteEqual) {
    make(k_format_r5g6b5, 72, 100);
    compare_scenes(1000);
}

// Every target format the device can be given, the random scenes and then quads of ground in
// perspective, whose long rows go through the SIMD rows' division by the weight.
TEST_F(Device3dBands, RandomScenesAndPerspectiveGroundOnEveryTargetFormatAreByteEqual) {
    const struct {
        const SurfaceFormat* format;
        int w, h;
    } cases[] = {{&k_format_x8r8g8b8, 160, 90}, {&k_format_r8g8b8, 104, 70}, {&k_format_r5g6b5, 150, 64},
                 {&k_format_x1r5g5b5, 90, 110}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format->bits);
        make(*c.format, c.w, c.h);
        compare_scenes(300);
        compare_scenes(400, true);
        // make() assigns a new target and appends textures, so the old ones have to go first. The
        // vector is then emptied to keep indices 0 to 6 on the new textures. After the last format
        // the framework calls TearDown() once more, so closing and releasing must tolerate being
        // repeated.
        TearDown();
        textures.clear();
    }
}

TEST_F(Device3dBands, QueuedDrawingRunsBeforeTheTargetIsRead) {
    make(k_format_x8r8g8b8, 64, 64);
    ASSERT_TRUE(plat_device_begin_scene(&threaded));
    // Covers the whole target in one colour with no texture. Only the low 24 bits are compared,
    // since the top byte of this format carries no colour.
    const RenderVertex v[4] = {{0, 0, 0.5f, 1, 0xFF102030, 0, 0, 0}, {64, 0, 0.5f, 1, 0xFF102030, 0, 0, 0},
                               {0, 64, 0.5f, 1, 0xFF102030, 0, 0, 0}, {64, 64, 0.5f, 1, 0xFF102030, 0, 0, 0}};
    plat_device_draw(&threaded, PRIMTYPE_TRIANGLE_STRIP, v, 4);
    // Still in the scene: a read of the target sees the drawing.
    EXPECT_EQ(plat_surface_get_pixel(target, 10, 50) & 0xFFFFFF, 0x102030u);
    plat_device_end_scene(&threaded);
}

}  // namespace
