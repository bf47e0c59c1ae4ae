// Area 189's sky (sub-kind 68): every frame a screen-fixed ground band, haze, sky bands coloured
// by the 960-frame clock, a horizon glow, stars at night and two beacons, the map's colour tables
// tinted at dawn and dusk, and a double of the leader's sprite at the screen's centre.
#include <algorithm>
#include <cstdlib>

#include "core/data/flags.h"
#include "core/data/game_state.h"
#include "core/media/commit.h"
#include "effects/effects.h"
#include "effects/scenery/scenery.h"
#include "effects/set_pieces/set_piece_view.h"
#include "field/actors/view.h"
#include "field/map/map_commands.h"
#include "field/map/map_window.h"
#include "field/objects/animation.h"
#include "field/objects/draw_pass.h"
#include "field/party/party_actor.h"
#include "platform/dispatch.h"
#include "platform/geometry.h"
#include "platform/random.h"

namespace {

constexpr int SKY_ROW = 45;
constexpr uint16_t DOUBLE_SHEET = 680;
constexpr uint16_t DOUBLE_DEPTH_KEY = 12800;
constexpr uint8_t DOUBLE_LAYER = 6;
constexpr uint8_t SECOND_BEACON_MODULE = 14, SECOND_BEACON_FLAG = 4;
constexpr uint16_t CLOCK_DAWN = 432, CLOCK_DAY = 480, CLOCK_DUSK = 912;

// Channels run from 0 to 128. The beacons and stars scale by value / 128, so 128 is full strength.
struct SkyColourSet {
    int16_t r, g, b;
};

// The map tint of each step k of dusk.
const int8_t k_dusk_tints[16][3] = {
    {0, -1, 0},  {0, -1, -1}, {0, -2, -1}, {0, -2, -2}, {-1, -2, -2}, {-1, -2, -2}, {-2, -2, -2}, {-2, -2, -2},
    {-3, -2, -2}, {-3, -2, -2}, {-4, -2, -1}, {-4, -2, -1}, {-5, -2, -1}, {-5, -2, -1}, {-6, -2, -1}, {-6, -2, 0},
};
// Bottom edges of the horizon glow at the span edges 0, 60, 160, 260, 320.
const float k_glow_bottoms[5] = {110, 105, 102, 105, 110};

const FxTarget k_sky = fx_to_row_list(SKY_ROW);

// The day set (0) and the night set (1), rebuilt by every sky frame.
SkyColourSet s_sets[2];

FxColour colour_of(const SkyColourSet& s) {
    return {static_cast<uint8_t>(std::clamp<int>(s.r, 0, 255)), static_cast<uint8_t>(std::clamp<int>(s.g, 0, 255)),
            static_cast<uint8_t>(std::clamp<int>(s.b, 0, 255))};
}
SkyColourSet grey(int v) { return {static_cast<int16_t>(v), static_cast<int16_t>(v), static_cast<int16_t>(v)}; }

// The day and night sets of clock T, with the map tint of dawn and dusk.
void sky_colours(uint16_t t, SkyColourSet& day, SkyColourSet& night) {
    // The two sets cross-fade: one of them is at 0 outside dawn and dusk, and only those two spans
    // touch the map palettes.
    if (t < CLOCK_DAWN) {
        day = grey(0);
        night = grey(128);
    } else if (t < CLOCK_DAY) {
        // 48 frames make 16 steps of three frames. At clock 456, k is 8: day is 64, night is 64,
        // and the tint is (3 - 6, 1 - 2, 0) = (-3, -1, 0).
        const int k = (t - CLOCK_DAWN) / 3;
        day = grey(8 * k);
        night = grey(128 - 8 * k);
        fld_tint_map_palettes(0, 6, static_cast<int8_t>(4 * k / 10 - 6), static_cast<int8_t>(k / 8 - 2), 0);
    } else if (t < CLOCK_DUSK) {
        day = grey(128);
        night = grey(0);
    } else {
        // Past 959 the clock is not the area's; the last step of dusk holds.
        const int k = std::min((t - CLOCK_DUSK) / 3, 15);
        // Red holds at 128 until step 6 and then falls by 12 a step, while green and blue fall by
        // 8 from the start, so the day set reddens before it fades. Step 6 gives (128, 80, 80) and
        // step 15 gives (20, 8, 8).
        day = {static_cast<int16_t>(128 - 12 * std::max(k - 6, 0)), static_cast<int16_t>(128 - 8 * k),
               static_cast<int16_t>(128 - 8 * k)};
        night = grey(8 * k);
        fld_tint_map_palettes(0, 6, k_dusk_tints[k][0], k_dusk_tints[k][1], k_dusk_tints[k][2]);
    }
}

// A channel of a fresh random number: (rand & 127) x I / 128.
int star_channel(int intensity) { return (plat_rand() & 127) * intensity / 128; }
uint8_t byte_of(int v) { return static_cast<uint8_t>(std::clamp(v, 0, 255)); }

// The tile only carries a position and a colour to the drawing helpers; it is never linked as a
// packet itself.
PrimTile1 star_at(int x, int y, int r, int g, int b) {
    PrimTile1 s{};
    s.head.r = byte_of(r);
    s.head.g = byte_of(g);
    s.head.b = byte_of(b);
    s.x = static_cast<float>(x);
    s.y = static_cast<float>(y);
    return s;
}

void draw_star(const PrimTile1& s) {
    fx_draw_pixel(k_sky, s.x, s.y, {s.head.r, s.head.g, s.head.b}, true);
    fx_sky_draw_star_halo(s);
}

// A yaw angle as the sky's screen x: 10 pixels per 32 units.
int32_t yaw_x(int32_t a) { return (a * 10) >> 5; }

void fx_sky_init() {
    EffectObject& o = *g_current_object;
    fld_set_sprite_sheet(DOUBLE_SHEET);
    o.draw_flags = 0;
    fld_set_animation(0);
    o.layer = DOUBLE_LAYER;
    o.model_flag = 0;
    o.state = 1;
}

void fx_sky_run() {
    fx_sky_update_double();
    fx_sky_draw();
}

// Indexed by the object's state, so the order must match the values: 0 is the set-up, which stores
// 1, and 1 is the per-frame step. The set-up call draws no sky.
void (*const k_sky_states[])() = {fx_sky_init, fx_sky_run};

}  // namespace

void fx_set_piece_68() { dispatch(k_sky_states, g_current_object->state); }

void fx_sky_link_prim(uint32_t size) { fld_add_prim_to_row(SKY_ROW, size); }

// The 32-texel window repeats the texture: u 0..255 gives eight copies across the screen, and v
// 0..64 gives two copies down the 32 lines. The last call restores the full 256 x 256 window on
// the same layer, so the repeat does not carry over to what is drawn there next.
void fx_scenery_ground_band(int16_t window_x, float top) {
    const RectI16 window = {window_x, 0, 32, 32};
    fx_draw_mode_page(fx_to_layer(7), 149, 0, &window);
    const FxVertex v[4] = {
        {0, top, PRIM_DEFAULT_Z, FX_BLACK, 0, 0},
        {320, top, PRIM_DEFAULT_Z, FX_BLACK, 255, 0},
        {0, top + 32, PRIM_DEFAULT_Z, FX_BLACK, 0, 64},
        {320, top + 32, PRIM_DEFAULT_Z, FX_BLACK, 255, 64},
    };
    fx_draw_raw_textured_quad(fx_to_layer(7), v, 0x7900, 149, false);
    const RectI16 whole = {0, 0, 256, 256};
    fx_draw_mode_page(fx_to_layer(7), 149, 0, &whole);
}

// Neighbouring quads share an edge and its bottom height, so the lower outline is continuous. No
// draw mode is set here; callers put one into the same target first.
void fx_scenery_glow(const FxTarget& target, float top, const float bottom[5], FxColour colour) {
    static const float k_edges[5] = {0, 60, 160, 260, 320};
    for (int k = 0; k < 4; k++) {
        const FxVertex v[4] = {
            {k_edges[k], top, PRIM_DEFAULT_Z, colour, 0, 0},
            {k_edges[k + 1], top, PRIM_DEFAULT_Z, colour, 0, 0},
            {k_edges[k], bottom[k], PRIM_DEFAULT_Z, FX_BLACK, 0, 0},
            {k_edges[k + 1], bottom[k + 1], PRIM_DEFAULT_Z, FX_BLACK, 0, 0},
        };
        fx_draw_gouraud_quad(target, v, true);
    }
}

void fx_sky_update_double() {
    EffectObject& o = *g_current_object;
    ObjectHead& leader = g_party_actors[0].head;
    if (o.animation != leader.animation) {
        fld_set_animation_if_new(leader.animation);
        o.animation = leader.animation;
    }
    if (leader.state == 3) fld_advance_animation();
    // Signal 1 colours the double for a single frame and is consumed here. Signal 2 passes through
    // the else branch untouched and is handled after the sprite is queued.
    if (g_set_piece_signal == 1) {
        o.colour_r = 127;
        o.colour_g = o.colour_b = 128;
        g_set_piece_signal = 0;
    } else {
        o.colour_r = o.colour_g = o.colour_b = 0;
    }
    o.depth_key = DOUBLE_DEPTH_KEY;
    // The view target taken modulo 256 cells into the range above 0.
    auto coord = [](int32_t p) {
        // Taking 1 off before the mask and adding it back gives 1..0x1000000 rather than
        // 0..0xFFFFFF, so an exact multiple of 256 cells lands at the top end: 0 becomes 16384,
        // and 1 becomes -16384. The result always fits 16 bits, with cell 128 at 0.
        return static_cast<int16_t>((((fx_wrap_sub(p, 1) & 0xFFFFFF) + 1) >> 9) - 16384);
    };
    const SVector at = {coord(g_view_target_x), coord(g_view_target_z),
                        static_cast<int16_t>(-(fx_high_half(leader.height) / 2)), 0};
    float xy[2] = {0, 0};
    int32_t dq = 0;
    plat_geo_project(&at, xy, &dq);
    o.float_screen_x = 160.0f;
    o.screen_x = 160;
    // Only the projected y is used, and only while the leader has vertical velocity; it is then
    // written back to the leader so both sprites share a line. Otherwise the leader's stored line
    // is reused, which keeps the last projected value unless something else has changed it.
    if (leader.vertical_velocity != 0) {
        o.float_screen_y = xy[1];
        o.screen_y = static_cast<int16_t>(fx_screen_int(xy[1]));
        leader.screen_y = o.screen_y;
    } else {
        o.float_screen_y = leader.screen_y;
        o.screen_y = leader.screen_y;
    }
    // With the list full, the double is simply not shown this frame.
    if (g_sprite_count < SPRITE_LIST_MAX) g_sprite_list[g_sprite_count++] = &o;
    if (g_set_piece_signal == 2) {
        sys_commit_draw_mode(3, 181);
        if (plat_prim_fits(sizeof(PrimTile))) {
            auto* wash = reinterpret_cast<PrimTile*>(g_prim_cursor);
            plat_init_tile(wash);
            plat_set_semi_transparent(wash, 1);
            wash->head.r = 255;
            wash->head.g = wash->head.b = 0;
            wash->x = wash->y = 0;
            wash->w = 320;
            wash->h = 240;
            plat_geo_store_z1(&wash->z);
            sys_commit_primitive(3, sizeof(PrimTile));
        }
        // Cleared even when the wash did not fit in the packet area, so a dropped wash is not
        // retried.
        g_set_piece_signal = 0;
    }
}

void fx_sky_draw() {
    const int32_t yaw = g_view_yaw;
    const int32_t X = fx_high_half(g_view_target_x), Z = fx_high_half(g_view_target_z);
    fx_scenery_ground_band(32, 90);
    fx_draw_mode_page(k_sky, 213, 0);
    fx_draw_tile(k_sky, 0, 50, 320, 40, {255, 255, 255}, true);

    // Must come before the bands, glows, stars and beacons, which all read the sets it fills.
    sky_colours(g_sky_clock, s_sets[0], s_sets[1]);

    // A full turn of 4096 yaw units is 1280 pixels, exactly five 256-pixel textures, so the bands
    // meet without a jump when the yaw wraps.
    const int32_t s = yaw_x(yaw) & 255;
    for (int i = 0; i < 2; i++)
        for (int j = 0; j < 3; j++) {
            // Three copies are needed: with s = 0 the first lies wholly off the left edge and the
            // second ends at 256, short of the 320-pixel screen.
            const float x0 = static_cast<float>(s + 256 * j - 256);
            fx_draw_textured_rect(k_sky, x0, 0, x0 + 256, 90, 0, static_cast<uint8_t>(96 * i), 255,
                                  static_cast<uint8_t>(96 * i + 90), 183, static_cast<uint16_t>((486 + i) * 64),
                                  colour_of(s_sets[i]), true);
        }
    static const uint16_t k_glow_pages[2] = {181, 213};
    for (int i = 0; i < 2; i++) {
        fx_draw_mode_page(k_sky, k_glow_pages[i], 1);
        fx_scenery_glow(k_sky, 90, k_glow_bottoms, colour_of(s_sets[i]));
    }
    // The night set is grey, so red stands for all three channels. The first step of dusk still
    // gives 0 and draws no stars.
    if (s_sets[1].r != 0) fx_sky_draw_stars(s_sets[1].r);

    const int32_t d1 = (std::abs(X - 6016) + std::abs(Z - 4992)) / 3;
    // Full brightness up to a summed distance of 194, then a linear fade to nothing at 576. A sum
    // of 300 gives 192 - 100 = 92.
    const int32_t b1 = std::min(192 - d1, 128);
    // The bearing is fixed, whatever the position. Subtracting after the mask puts the wrap at
    // -320 pixels, so the beacon jumps round out of sight; the final 40 roughly centres its 78
    // pixels. At yaw 0xE00 it starts at 160 - 40 = 120, mid-screen.
    if (b1 > 0) fx_sky_draw_beacon(b1, yaw_x(((yaw - 0x800) & 0xFFF) - 0x400) - 40);
    if (sys_test_flag(g_module_flag_blocks[SECOND_BEACON_MODULE], SECOND_BEACON_FLAG)) {
        const int32_t d2 = (std::abs(X - 6016) + std::abs(Z - 3584)) / 4;
        // A slower fade than the first beacon's: full up to a summed distance of 515 and gone at
        // 1024.
        const int32_t b2 = std::min(256 - d2, 128);
        if (b2 > 0) {
            const int32_t a = plat_geo_atan2(static_cast<float>(X - 6016), static_cast<float>(-Z));
            fx_sky_draw_beacon(b2, yaw_x(((a + yaw - 0x400) & 0xFFF) - 0x200) - 40);
        }
    }
}

// Draws a grey core in the beacon's own brightness, then one layer for each colour set, scaled by
// that brightness, so the layers follow the time of day. It relies on the sets already being
// computed for this frame.
void fx_sky_draw_beacon(int32_t brightness, int32_t x) {
    const float x0 = static_cast<float>(x), x1 = static_cast<float>(x + 78);
    const uint8_t b = byte_of(brightness);
    fx_draw_textured_rect(k_sky, x0, 72, x1, 102, 0, 192, 79, 223, 215, 0x7A00, {b, b, b}, true);
    for (int i = 0; i < 2; i++) {
        const SkyColourSet& c = s_sets[i];
        const FxColour lit = {byte_of(c.r * brightness / 128), byte_of(c.g * brightness / 128),
                              byte_of(c.b * brightness / 128)};
        fx_draw_textured_rect(k_sky, x0, 72, x1, 102, static_cast<uint8_t>(80 * i), 192,
                              static_cast<uint8_t>(80 * i + 79), 223, 183, static_cast<uint16_t>((486 + i) * 64),
                              lit, true);
    }
}

void fx_sky_draw_stars(int32_t intensity) {
    const int32_t I = intensity;
    // Stretches 0..128 to 0..255, so the one steady channel of a star can reach full value while
    // the random ones flicker below it.
    const int32_t bright = I * 255 / 128;
    const int32_t yaw = g_view_yaw;
    const int32_t X = fx_high_half(g_view_target_x), Z = fx_high_half(g_view_target_z);
    fx_draw_mode_page(k_sky, 181, 1);
    // Each channel is a fresh random number, taken in the order red, green, blue.
    auto dim_star = [&](int32_t x, int32_t y) {
        // Separate locals fix the order of the random draws; as arguments of one call their
        // evaluation order would be unspecified.
        const int g = star_channel(I);
        const int b = star_channel(I);
        draw_star(star_at(x, y, bright, g, b));
    };
    dim_star(yaw_x((yaw + 0x200) & 0xFFF), 45);
    const int32_t y2 = Z / 85 - 1;
    if (y2 >= 0 && y2 < 90) dim_star(yaw_x((yaw + 0x400) & 0xFFF), y2);
    const int64_t dz = std::abs(5120 - Z);
    const int32_t y3 = static_cast<int32_t>(dz * dz / 98304) + (X >= 3840 ? (X - 3840) / 25 : 0) + 8;
    if (y3 >= 0 && y3 < 90) {
        // Keeps eight random bits where star_channel keeps seven, so at full intensity this star's
        // channels span 0..255.
        auto channel = [&] { return ((plat_rand() - 128) & 255) * I / 128; };
        const int r = channel();
        const int g = channel();
        const int b = channel();
        const int32_t x3 = (Z - 5248) / 17 + yaw_x(yaw - 512);
        draw_star(star_at(x3, y3, r, g, b));
    }
    const int32_t y0 =
        std::max(40, (3328 - std::min(std::abs(Z - 4992), 1024) - std::min(std::abs(X - 5248), 2304)) / 43 + 20);
    // Outside this box the position is held at its edge, so the group's bearing stops changing
    // with further travel.
    const int32_t cx = std::clamp(X, 2816, 7680), cz = std::clamp(Z, 3840, 6144);
    const int32_t a = plat_geo_atan2(static_cast<float>(cz - 4992), static_cast<float>(cx - 5248));
    for (int n = 0; n < 3; n++) {
        const int32_t y = y0 + 8 * n;
        // Each star sits 8 lines lower and 10 pixels further left than the one before, so the last
        // vanishes first as the group sinks. A skipped star draws no random numbers.
        if (y > 89) continue;
        const int r = star_channel(I);
        const int g = star_channel(I);
        const PrimTile1 s = star_at(yaw_x((a + yaw + 0x633) & 0xFFF) - 10 * n, y, r, g, bright);
        fx_draw_pixel(k_sky, s.x, s.y, {s.head.r, s.head.g, s.head.b}, false);
    }
}

// The four diagonal neighbours get a quarter of the star's colour, so a channel of 255 becomes 63.
void fx_sky_draw_star_halo(const PrimTile1& star) {
    static const int8_t k_around[4][2] = {{-1, -1}, {-1, 1}, {1, -1}, {1, 1}};
    const FxColour c = {static_cast<uint8_t>(star.head.r >> 2), static_cast<uint8_t>(star.head.g >> 2),
                        static_cast<uint8_t>(star.head.b >> 2)};
    for (const auto& d : k_around) fx_draw_pixel(k_sky, star.x + d[0], star.y + d[1], c, true);
}
