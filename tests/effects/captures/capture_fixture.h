// The capture kinds' tests: a 24 x 40 sprite of a known pattern (8-bit texels, colour table
// row 483) drawn by field actors from their own texture page or by party actors from sprite data
// whose image the animation layer uploads, the pixel packets of a frame and the frames until an
// object ends.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "core/data/game_state.h"
#include "core/media/palettes.h"
#include "effects/captures/captures.h"
#include "effects/effects.h"
#include "field/actors/field_actor.h"
#include "field/objects/animation.h"
#include "field/objects/draw_pass.h"
#include "field/party/party_actor.h"
#include "platform/gfx/vram.h"
#include "support/kits/effects_kit.h"
#include "support/kits/field_kit.h"
#include "support/kits/light_kit.h"
#include "support/kits/packet_trace.h"

constexpr int32_t CELL = 0x10000;
constexpr int SPRITE_W = 24, SPRITE_H = 40;
constexpr uint8_t SPRITE_PAGE = 9;          // (576, 0)
constexpr uint8_t SPRITE_COLOUR_TABLE = 3;  // row 483
constexpr uint32_t SPRITE_DATA_AT = DATA_MODEL_TABLE + 0x4000;

// The pattern's colour-table index at texel (u, v): 0 (nothing drawn) on every seventh diagonal
// and in the last column but for one texel, so that column holds a single pixel.
inline int pattern_index(int u, int v) {
    if (u == SPRITE_W - 1) return v == 20 ? 200 : 0;
    if ((u + 2 * v) % 7 == 0) return 0;
    return 1 + (u * 5 + v * 3) % 250;
}
inline uint16_t pattern_colour(int index) {
    if (index == 0) return 0;
    return static_cast<uint16_t>(0x8000 | (index & 31) | ((index * 3) & 31) << 5 | ((index * 7) & 31) << 10);
}
// The sprite's pixel at (x, y) from its origin's top-left corner (x 0..23, y 0..39).
inline uint16_t sprite_pixel(int x, int y) { return pattern_colour(pattern_index(x, y)); }
inline int sprite_pixel_count() {
    int n = 0;
    for (int y = 0; y < SPRITE_H; y++)
        for (int x = 0; x < SPRITE_W; x++) n += sprite_pixel(x, y) != 0;
    return n;
}

// One frame of two parts covering the sprite: 24 x 32 at (-12, -40) and 24 x 8 at (-12, -8),
// shown by `pairs` pairs; `lowered` moves it down to reach 18 rows below its origin.
inline KitSequence sprite_sequence(int lowered = 0, int pairs = 1) {
    KitSequence s;
    s.pairs.assign(static_cast<size_t>(pairs), {1, 0});
    s.frames = {kit_frame({{0x0E, -12, -40 + lowered, 0, 0}, {0x02, -12, -8 + lowered, 0, 32}})};
    return s;
}
constexpr uint8_t LOWERED_ANIMATION = 1;
constexpr int LOWERED_ROWS = 18;

// The texels as 16-bit units of two 8-bit texels, 12 per row.
inline std::vector<uint16_t> sprite_units() {
    std::vector<uint16_t> units(SPRITE_W / 2 * SPRITE_H);
    for (int v = 0; v < SPRITE_H; v++)
        for (int u = 0; u < SPRITE_W; u += 2)
            units[v * (SPRITE_W / 2) + u / 2] = static_cast<uint16_t>(pattern_index(u, v) | pattern_index(u + 1, v) << 8);
    return units;
}

class Captures : public ::testing::Test {
protected:
    void SetUp() override {
        light_kit_reset();
        // Model 0: every animation the sprite's one frame, animation 1 lowered.
        ObjectDataBuilder b;
        b.model(0).assign(10, sprite_sequence());
        b.model(0)[LOWERED_ANIMATION] = sprite_sequence(LOWERED_ROWS);
        const KitBytes models = b.bytes();
        std::memcpy(g_data_image + DATA_MODEL_TABLE, models.data(), models.size());
        // Sprite data: one image, every animation 0..99 showing it from any position up to 40.
        SpriteDataBuilder d;
        KitBytes image(8);
        image[0] = SPRITE_W / 2;
        image[2] = SPRITE_H;
        for (uint16_t u : sprite_units()) {
            image.push_back(static_cast<uint8_t>(u));
            image.push_back(static_cast<uint8_t>(u >> 8));
        }
        d.images = {image};
        d.sequences = {sprite_sequence(0, 20)};
        d.animations.assign(100, {0, 0, 0});
        const KitBytes data = d.bytes();
        std::memcpy(g_data_image + SPRITE_DATA_AT, data.data(), data.size());
        // The texels on the field actors' page, the colours in their table row, and garbage where
        // the capture lands.
        const std::vector<uint16_t> units = sprite_units();
        const RectI16 page = {static_cast<int16_t>(fld_page_x(SPRITE_PAGE)), 0, SPRITE_W / 2, SPRITE_H};
        plat_vram_load_rect(&page, units.data());
        for (int i = 0; i < 256; i++) g_clut_image[SPRITE_COLOUR_TABLE][i] = pattern_colour(i);
        g_clut_dirty = 1;
        for (int y = CAPTURE_AREA_Y; y < 512; y++)
            for (int x = CAPTURE_AREA_X; x < 960; x++) g_vram.pixels[y * VRAM_WIDTH + x] = 0x5A5A;
    }
    void TearDown() override { g_field_draw_flags = 0x1F; }

    static void sprite_colours(ObjectHead& h) {
        h.flags = OBJ_ACTIVE;
        h.colour_mode = 1;
        h.colour_table = SPRITE_COLOUR_TABLE;
        h.layer = 6;
    }
    // Field actor n at (x, z) showing the sprite from its page in `animation`.
    static ObjectHead& field_actor(int n, uint8_t animation = 0, int32_t x = 16 * CELL, int32_t z = 16 * CELL) {
        ObjectHead& h = g_field_actors[n].head;
        sprite_colours(h);
        h.x = x;
        h.z = z;
        h.model_id = 0;
        h.texture_page = SPRITE_PAGE;
        ObjectHead* const current = g_current_object;
        g_current_object = &h;
        fld_set_animation(animation);
        g_current_object = current;
        return h;
    }
    // Field actor n at cell (16, 16), a sprite-data object.
    static ObjectHead& sprite_data_actor(int n) {
        ObjectHead& h = g_field_actors[n].head;
        sprite_colours(h);
        h.x = h.z = 16 * CELL;
        h.draw_flags = DRAW_SPRITE_DATA;
        h.sprite_data = SPRITE_DATA_AT;
        h.texture_page = 5;
        return h;
    }
    // Party actor n at cell (16, 16), a sprite-data object facing 2.
    static PartyActor& party_actor(int n, uint8_t record_index) {
        PartyActor& p = g_party_actors[n];
        sprite_colours(p.head);
        p.head.x = p.head.z = 16 * CELL;
        p.head.draw_flags = DRAW_SPRITE_DATA;
        p.head.sprite_data = SPRITE_DATA_AT;
        p.head.texture_page = 5;
        p.head.facing = 2;
        p.record_index = record_index;
        return p;
    }
    // Takes every free slot with an idle switch cool-down.
    static void fill_pool() {
        while (EffectObject* o = fx_kit_spawn(4)) {
            o->mode = 1;
            o->step_frames = 255;
        }
    }
    // The capture rectangle's w x h pixels as video memory holds them.
    static std::vector<uint16_t> captured(int w, int h) {
        std::vector<uint16_t> out(static_cast<size_t>(w) * h);
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++) out[y * w + x] = g_vram.pixels[(CAPTURE_AREA_Y + y) * VRAM_WIDTH + CAPTURE_AREA_X + x];
        return out;
    }
    // Whether the whole capture rectangle (the frame-glyph pages) holds the fixture's garbage, as
    // before the capture cleared it.
    static bool rectangle_given_back() {
        for (int y = CAPTURE_AREA_Y; y < CAPTURE_AREA_Y + FX_CAPTURE_CLEAR_H; y++)
            for (int x = CAPTURE_AREA_X; x < CAPTURE_AREA_X + FX_CAPTURE_CLEAR_W; x++)
                if (g_vram.pixels[y * VRAM_WIDTH + x] != 0x5A5A) return false;
        return true;
    }
    // The rectangle as it should be: the sprite with its origin at the anchor, black elsewhere.
    static std::vector<uint16_t> expected_capture(const FxCaptureBox& box) {
        std::vector<uint16_t> out(static_cast<size_t>(box.w) * box.h, 0);
        for (int y = 0; y < SPRITE_H; y++)
            for (int x = 0; x < SPRITE_W; x++) {
                const int cx = box.anchor_x - 12 + x, cy = box.anchor_y - 40 + y;
                if (cx >= 0 && cx < box.w && cy >= 0 && cy < box.h) out[cy * box.w + cx] = sprite_pixel(x, y);
            }
        return out;
    }
    // Frames until the object ends; `limit` + 1 when it never does.
    static int frames_until_freed(const EffectObject* o, int limit) {
        for (int f = 1; f <= limit; f++) {
            light_kit_frame();
            if (o->flags == 0) return f;
        }
        return limit + 1;
    }
};

// The one-pixel packets of a trace by screen point: (x, y) -> (r, g, b).
struct TracedPixel {
    float x, y;
    int r, g, b;
};
inline std::vector<TracedPixel> traced_pixels(const std::vector<std::string>& lines) {
    std::vector<TracedPixel> out;
    for (const std::string& l : trace_only(lines, "tile1")) {
        TracedPixel p{};
        const size_t rgb = l.find("rgb="), at = l.find(" (");
        if (rgb == std::string::npos || at == std::string::npos) continue;
        std::sscanf(l.c_str() + rgb, "rgb=%d,%d,%d", &p.r, &p.g, &p.b);
        std::sscanf(l.c_str() + at, " (%g,%g", &p.x, &p.y);
        out.push_back(p);
    }
    return out;
}
inline FxColour decoded(uint16_t c) {
    return {static_cast<uint8_t>((c & 31) * 8), static_cast<uint8_t>((c >> 5 & 31) * 8), static_cast<uint8_t>((c >> 10 & 31) * 8)};
}

// The pixels of the sprite as the projected anchor (160, 120) of cell (16, 16) places them,
// with the box's anchor: screen point -> colour.
inline std::map<std::pair<int, int>, uint16_t> home_pixels() {
    std::map<std::pair<int, int>, uint16_t> out;
    for (int y = 0; y < SPRITE_H; y++)
        for (int x = 0; x < SPRITE_W; x++)
            if (sprite_pixel(x, y)) out[{160 - 12 + x, 120 - 40 + y}] = sprite_pixel(x, y);
    return out;
}

// Every traced pixel lies on its home point in its home colour; answers how many did.
inline int pixels_at_home(const std::vector<TracedPixel>& drawn) {
    const auto home = home_pixels();
    int n = 0;
    for (const TracedPixel& p : drawn) {
        const auto it = home.find({static_cast<int>(std::lround(p.x)), static_cast<int>(std::lround(p.y))});
        if (it == home.end()) continue;
        const FxColour c = decoded(it->second);
        n += p.r == c.r && p.g == c.g && p.b == c.b;
    }
    return n;
}
