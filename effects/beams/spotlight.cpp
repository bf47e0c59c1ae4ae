// The spotlight (kind 68): the screen darkens, an elliptical spot opens on the ground at field
// actor 1 under a cone of light, searchlight streaks rush toward it, the spot follows the actor
// and the darkness lifts. The beam and its eight streaks lie at the start of the scratch area.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "core/media/camera.h"
#include "effects/beams/beams.h"
#include "effects/fx_draw.h"
#include "field/actors/field_actor.h"
#include "field/map/map.h"
#include "platform/dispatch.h"
#include "platform/frame_loop.h"
#include "platform/geometry.h"
#include "platform/random.h"

// Set to the claimed beam by the first state; the drawing code here takes its beam from the
// scratch area or as an argument instead.
FxBeam* g_fx_beam_current = nullptr;
FxStreak* g_fx_streak_current = nullptr;

namespace {

using StateFn = void (*)(EffectObject&);

constexpr uint8_t SPOT_ACTOR = 1;
constexpr int16_t SPOT_RADIUS_MAX = 384;
// The spot opens in 384 / 48 = 8 frames.
constexpr int16_t SPOT_RADIUS_STEP = 48;
// Darkening and lifting both last 16 frames, so the shade climbs to 16 * 3 = 48 and returns to
// exactly zero. Changing the length of one without the other would leave a remainder or wrap the
// byte.
constexpr uint8_t SHADE_STEP = 3;

FxTarget spot_layer() { return fx_to_layer(1); }
void additive_mode() { fx_draw_mode(spot_layer(), 0, 1, 960, 0, 1); }

FxBeam* beam() { return reinterpret_cast<FxBeam*>(fx_effect_scratch()); }
// The streak records begin directly behind the beam, so a change to the beam's size moves them
// too.
FxStreak* streaks() { return reinterpret_cast<FxStreak*>(beam() + 1); }

void project(const int32_t p[3], float out[3]) {
    const VertXYZ v = fx_project_point(p[0], p[1], p[2]);
    out[0] = v.x, out[1] = v.y, out[2] = v.z;
}
FxVertex vertex(const float p[3], FxColour c = FX_BLACK) { return {p[0], p[1], p[2], c, 0, 0}; }

int32_t ground_word(int32_t x, int32_t z) {
    // Puts the height in the upper half of the word. Going through an unsigned type keeps the
    // shift well defined for ground below zero: -1 becomes -65536.
    return static_cast<int32_t>(static_cast<uint32_t>(fld_ground_height(x, z)) << 16);
}

// The components are multiples of 4, so the quarter steps taken when a streak fades divide evenly.
constexpr FxColour k_streak_colours[8] = {{64, 0, 0},   {16, 16, 64},  {0, 64, 0},   {64, 64, 0},
                                          {64, 32, 0}, {64, 32, 32}, {64, 64, 64}, {0, 64, 64}};

// The update comes first because it fills the projected ring that both the shadow and the cone
// read.
void run_lit(bool cone) {
    fx_update_beam(*beam());
    fx_draw_beam_shadow(*beam());
    if (cone) fx_draw_beam_cone(*beam());
    fx_run_streaks();
}

// True just on the frame that moves to the next state. mode goes up by one, so the order of the
// table entries is the order of play, and next_frames is the length of the state being entered.
bool count_down(EffectObject& o, uint8_t next_frames) {
    if (--o.step_frames != 0) return false;
    o.step_frames = next_frames;
    o.mode++;
    return true;
}

const StateFn k_spotlight[] = {
    [](EffectObject& o) {
        const ObjectHead& a = g_field_actors[SPOT_ACTOR].head;
        o.x = a.x, o.z = a.z, o.height = a.height;
        auto* b = reinterpret_cast<FxBeam*>(fx_claim_effect_scratch(68));
        if (b == nullptr) {
            fld_deactivate_current();
            return;
        }
        g_fx_beam_current = b;
        *b = {};
        // The beam was zeroed above, so radius and shade start at 0. The top stands 0x8000000, or
        // 2048 height units, over the actor.
        b->top[0] = b->bottom[0] = o.x;
        b->top[1] = b->bottom[1] = o.z;
        b->top[2] = fx_wrap_add(o.height, 0x8000000);
        b->bottom[2] = o.height;
        b->cone_grey = 32;
        fx_clear_streaks();
        o.step_frames = 16;
        o.mode = 1;
    },
    [](EffectObject& o) {
        // The radius is still zero here: the ring falls together into one point, the side quads
        // have no height and the two tiles meet, so the whole screen darkens evenly.
        beam()->shade = static_cast<uint8_t>(beam()->shade + SHADE_STEP);
        fx_update_beam(*beam());
        fx_draw_beam_shadow(*beam());
        if (count_down(o, 120)) fx_clear_streaks();
    },
    [](EffectObject& o) {
        fx_update_beam(*beam());
        fx_draw_beam_shadow(*beam());
        // Running the streaks before the spawn frees a finished record in time for reuse. A streak
        // lives 32 frames and one starts on every fourth, so up to 32 / 4 = 8 are alive.
        fx_run_streaks();
        if ((g_frame_counter & 3) == 0) fx_spawn_streak(o);
        count_down(o, 30);
    },
    [](EffectObject& o) {
        // After 8 of the 30 frames the radius is held at its maximum. No streaks are spawned from
        // here on; those still alive play out through run_lit.
        beam()->radius = std::min<int16_t>(static_cast<int16_t>(beam()->radius + SPOT_RADIUS_STEP), SPOT_RADIUS_MAX);
        run_lit(true);
        count_down(o, 120);
    },
    [](EffectObject& o) {
        const ObjectHead& a = g_field_actors[SPOT_ACTOR].head;
        // Just the foot follows the actor. The top stays where it was set up, so the cone leans as
        // the actor walks away.
        beam()->bottom[0] = a.x, beam()->bottom[1] = a.z, beam()->bottom[2] = a.height;
        run_lit(true);
        count_down(o, 16);
    },
    [](EffectObject& o) {
        beam()->shade = static_cast<uint8_t>(beam()->shade - SHADE_STEP);
        run_lit(true);
        if (--o.step_frames == 0) fld_deactivate_current();
    },
};

}  // namespace

void fx_update_beam(FxBeam& b) {
    sys_load_camera_view();
    project(b.top, b.projected_top);
    project(b.bottom, b.projected_bottom);
    // The ring lies flat at the height of the beam's foot. At full radius an offset is at most
    // 4096 * 384 >> 4 = 98304, one and a half 16.16 units.
    for (int k = 0; k < SPOT_RING_POINTS; k++) {
        const int32_t p[3] = {fx_wrap_add(b.bottom[0], (plat_geo_cos(256 * k) * b.radius) >> 4),
                              fx_wrap_add(b.bottom[1], (plat_geo_sin(256 * k) * b.radius) >> 4), b.bottom[2]};
        project(p, b.ring[k]);
    }
}

// Darkens everything but the spot: a quad from each ring segment out to the screen's side, then
// one tile above the ring and one below it. Needs the ring as fx_update_beam last projected it.
void fx_draw_beam_shadow(const FxBeam& b) {
    const FxTarget layer = spot_layer();
    fx_draw_mode(layer, 0, 2, 960, 0, 1);
    const FxColour shade = {b.shade, b.shade, b.shade};
    // Start values at the opposite ends of the 240-line screen, so the first ring point replaces
    // them if it is on screen.
    int top_y = 240, bottom_y = 0;
    for (int k = 0; k < SPOT_RING_POINTS; k++) {
        const float* p = b.ring[k];
        const float* q = b.ring[(k + 1) % SPOT_RING_POINTS];
        top_y = std::min(top_y, fx_screen_int(p[1]));
        bottom_y = std::max(bottom_y, fx_screen_int(p[1]));
        // Segments left of the spot's centre close the darkness toward the left edge.
        const float edge = (p[0] + q[0]) / 2 >= b.projected_bottom[0] ? 320.0f : 0.0f;
        const FxVertex v[4] = {vertex(p), {edge, p[1], p[2], FX_BLACK, 0, 0}, vertex(q), {edge, q[1], q[2], FX_BLACK, 0, 0}};
        fx_draw_flat_quad(layer, v, shade, true);
    }
    fx_draw_tile(layer, 0, 0, 320, static_cast<float>(top_y), shade, true);
    fx_draw_tile(layer, 0, static_cast<float>(bottom_y), 320, static_cast<float>(240 - bottom_y), shade, true);
}

void fx_draw_beam_cone(const FxBeam& b) {
    additive_mode();
    const FxColour grey = {b.cone_grey, b.cone_grey, b.cone_grey};
    for (int k = 0; k < SPOT_RING_POINTS; k++) {
        const float* p = b.ring[k];
        const float* q = b.ring[(k + 1) % SPOT_RING_POINTS];
        // Keeps the triangles that wind one way. The far side of the cone would add its light over
        // the near side, and a triangle seen edge-on has no area to draw.
        if (sys_winding_cross2d(b.projected_top, p, q) <= 0) continue;
        const float t[3][2] = {{b.projected_top[0], b.projected_top[1]}, {p[0], p[1]}, {q[0], q[1]}};
        fx_draw_flat_triangle(spot_layer(), t, grey, true);
    }
}

void fx_clear_streaks() {
    FxStreak* s = streaks();
    for (int i = 0; i < SPOT_STREAKS; i++) s[i].active = 0;
}

FxStreak* fx_find_free_streak() {
    FxStreak* s = streaks();
    for (int i = 0; i < SPOT_STREAKS; i++)
        if (!s[i].active) return &s[i];
    return nullptr;
}

// Starts a streak on a circle round the object with its top fixed above the centre. When all
// records are taken the spawn is dropped.
void fx_spawn_streak(const EffectObject& o) {
    FxStreak* s = fx_find_free_streak();
    if (s == nullptr) return;
    g_fx_streak_current = s;
    const auto a = static_cast<int32_t>(plat_rand() & 0xFFF);
    const auto r = static_cast<int32_t>(plat_rand());
    // The foot starts 4096 * 256 = 0x100000 away, 16 units in 16.16.
    s->bottom[0] = fx_wrap_add(o.x, plat_geo_cos(a) * 256);
    s->bottom[1] = fx_wrap_add(o.z, plat_geo_sin(a) * 256);
    s->bottom[2] = ground_word(s->bottom[0], s->bottom[1]);
    s->top[0] = o.x, s->top[1] = o.z, s->top[2] = fx_wrap_add(o.height, 0x6000000);
    // Half a turn from the starting angle points back at the centre; the random part turns that by
    // -256 to 255, up to a sixteenth of a turn. At 16 * 4096 = 0x10000 a frame the foot needs 16
    // frames to reach the middle and runs on for another 16.
    const int32_t b = (r & 0x1FF) - 256 + a + 2048;
    s->velocity_x = plat_geo_cos(b) * 16;
    s->velocity_z = plat_geo_sin(b) * 16;
    s->unused = 0;
    const FxColour c = k_streak_colours[plat_rand() & 7];
    s->r = c.r, s->g = c.g, s->b = c.b;
    s->active = 1;
    s->timer = 32;
    sys_load_camera_view();
    project(s->top, s->projected_top[0]);
    project(s->bottom, s->projected_bottom[0]);
    // Gives the older positions the current one, so the first afterimages have no width.
    for (int k = 1; k < 4; k++) {
        std::memcpy(s->projected_top[k], s->projected_top[0], sizeof s->projected_top[0]);
        std::memcpy(s->projected_bottom[k], s->projected_bottom[0], sizeof s->projected_bottom[0]);
    }
}

void fx_run_streaks() {
    FxStreak* s = streaks();
    for (int i = 0; i < SPOT_STREAKS; i++) {
        if (!s[i].active) continue;
        g_fx_streak_current = &s[i];
        s[i].bottom[0] = fx_wrap_add(s[i].bottom[0], s[i].velocity_x);
        s[i].bottom[1] = fx_wrap_add(s[i].bottom[1], s[i].velocity_z);
        s[i].bottom[2] = ground_word(s[i].bottom[0], s[i].bottom[1]);
        fx_draw_streak(s[i]);
        // Starting from 32 this allows 32 draws: the record is freed on the call that finds the
        // timer at 1.
        if (s[i].timer-- <= 1) s[i].active = 0;
    }
}

void fx_draw_streak(FxStreak& s) {
    additive_mode();
    sys_load_camera_view();
    // Slot 0 is the newest of four positions. The ranges overlap, hence memmove, and the shift
    // must come before the new projection overwrites slot 0.
    std::memmove(s.projected_top[1], s.projected_top[0], sizeof(float[3]) * 3);
    std::memmove(s.projected_bottom[1], s.projected_bottom[0], sizeof(float[3]) * 3);
    project(s.top, s.projected_top[0]);
    project(s.bottom, s.projected_bottom[0]);
    FxColour c = {s.r, s.g, s.b};
    const FxColour step = {static_cast<uint8_t>(c.r >> 2), static_cast<uint8_t>(c.g >> 2), static_cast<uint8_t>(c.b >> 2)};
    fx_draw_line(spot_layer(), s.projected_top[0][0], s.projected_top[0][1], s.projected_bottom[0][0],
                 s.projected_bottom[0][1], c, true);
    for (int k = 0; k < 3; k++) {
        const FxColour newer = c;
        // A quarter of the colour goes at each older position: 64, 48, 32, 16. The last edge
        // therefore still glows at a quarter.
        c = {static_cast<uint8_t>(c.r - step.r), static_cast<uint8_t>(c.g - step.g), static_cast<uint8_t>(c.b - step.b)};
        const FxVertex v[4] = {vertex(s.projected_top[k], newer), vertex(s.projected_bottom[k], newer),
                               vertex(s.projected_top[k + 1], c), vertex(s.projected_bottom[k + 1], c)};
        fx_draw_gouraud_quad(spot_layer(), v, true);
    }
}

void fx_run_spotlight() { dispatch(k_spotlight, g_current_object->mode, *g_current_object); }
