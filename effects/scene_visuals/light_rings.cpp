// Light rings on the ground with sparks falling inside them (kinds 28, 29, 43) and the light
// column over the leader that sends out widening rings (61). All of it is additive light on
// the untextured page.
#include <algorithm>
#include <cstdint>

#include "core/data/game_state.h"
#include "core/media/camera.h"
#include "core/media/sound_driver.h"
#include "effects/fx_draw.h"
#include "effects/fx_draw_lights.h"
#include "effects/fx_draw_particles.h"
#include "effects/scene_visuals/scene_visuals.h"
#include "field/objects/effect_slots.h"
#include "field/party/party_actor.h"
#include "platform/dispatch.h"
#include "platform/frame_loop.h"
#include "platform/geometry.h"
#include "platform/random.h"

namespace {

using StateFn = void (*)(EffectObject&);

// One map cell in the 16.16 x and z words. Height words carry their whole units in the upper 16
// bits too, so the same factor turns a height such as 1280 into a height word.
constexpr int32_t CELL = 0x10000;

// ---------------------------------------------------------------------------------------------
// Sparks, laid over the scratch area

struct RingSpark {
    uint8_t active;
    uint8_t unused;
    uint16_t speed;
    int32_t x, z, height;
};
static_assert(sizeof(RingSpark) == 16);
constexpr int RING_SPARKS = 128;

RingSpark* ring_sparks() { return reinterpret_cast<RingSpark*>(fx_effect_scratch()); }

void clear_ring_sparks() {
    if (RingSpark* s = ring_sparks())
        for (int i = 0; i < RING_SPARKS; i++) s[i].active = 0;
}

// screen_y holds the ring's height in whole units here, not a screen position; the factor CELL
// brings it to the scale of o.height.
int32_t ring_top(const EffectObject& o) { return fx_wrap_add(o.height, fx_wrap_mul(o.screen_y, CELL)); }

// Takes the first free record and drops the spark when all 128 are in use. The spark starts level
// with the ring's upper edge, at a random angle and at a random distance smaller than the radius
// in screen_x.
void fx_spawn_ring_spark() {
    RingSpark* all = ring_sparks();
    if (!all) return;
    RingSpark* s = std::find_if(all, all + RING_SPARKS, [](const RingSpark& r) { return !r.active; });
    if (s == all + RING_SPARKS) return;
    const EffectObject& o = *g_current_object;
    const int32_t r = plat_rand();
    const int32_t d = o.screen_x > 0 ? r % o.screen_x : 0;
    const int32_t a = plat_rand() & 0xFFF;
    // 4096 to 8191, which the << 8 in the update turns into 16 to just under 32 height units a
    // frame. From a height of 1280 a spark therefore lasts between 41 and 81 frames.
    s->speed = static_cast<uint16_t>((plat_rand() & 0xFFF) + 4096);
    // Cosines are scaled to 4096, so the shift by 4 makes 256 units of distance one cell: 4096 *
    // 384 >> 4 is 98304, or 1.5 cells.
    s->x = fx_wrap_add(o.x, (plat_geo_cos(a) * d) >> 4);
    s->z = fx_wrap_add(o.z, (plat_geo_sin(a) * d) >> 4);
    s->height = ring_top(o);
    s->active = 1;
}

// Falls, draws and ends the sparks; true when any was active.
bool fx_update_ring_sparks(const FxTarget& layer_or_row) {
    RingSpark* all = ring_sparks();
    if (!all) return false;
    const EffectObject& o = *g_current_object;
    bool any = false;
    sys_load_camera_view();
    for (int i = 0; i < RING_SPARKS; i++) {
        RingSpark& s = all[i];
        if (!s.active) continue;
        // Set before the end test below, so the frame in which the last spark lands still returns
        // true and the caller finishes one frame later.
        any = true;
        s.height = fx_wrap_sub(s.height, s.speed << 8);
        const VertXYZ p = fx_project_point(s.x, s.z, s.height);
        const uint8_t c = (plat_rand() & 1) ? 255 : 0;
        // A row target is worked out anew from the spark's own place, so the coordinates inside
        // the row target passed in have no effect; a layer target is used as it is.
        const FxTarget t = layer_or_row.layer == FX_TARGET_ROW ? fx_at_row(s.x, s.z, 0) : layer_or_row;
        fx_draw_tile(t, p.x, p.y, 1, 1, {c, c, c}, false);
        if (s.height < o.height) s.active = 0;
    }
    return any;
}

// ---------------------------------------------------------------------------------------------
// The ring

struct RingStyle {
    // segments * step must be 4096, a full turn, and as many segments must brighten as darken;
    // otherwise the ring stays open or shows a jump in brightness where it closes.
    int segments;
    int32_t step;       // angle per segment
    int brighter_below;  // segments s < this or s >= brighter_from brighten
    int brighter_from;
    int32_t base;       // added to the frame's parity before x 4
    int32_t change;
    bool full;          // no intensity
    bool arc;           // only the front arc, on layer 1
};
// On an even frame the level starts at 64, climbs to 96 over segments 0 to 3, sinks to 32 by the
// end of segment 11 and is back at 64 after segment 15.
constexpr RingStyle RING = {16, 256, 4, 12, 16, 8, false, false};
constexpr RingStyle RISING_RING = {16, 256, 4, 12, 8, 4, true, false};
constexpr RingStyle WIDE_ARC = {32, 128, 8, 24, 16, 8, false, true};

bool arc_segment_shown(int s) { return s <= 10 || s >= 28; }

struct RingEdge {
    VertXYZ bottom, top;
    int32_t x, z;
};

RingEdge ring_edge(const EffectObject& o, int32_t a) {
    RingEdge e;
    e.x = fx_wrap_add(o.x, fx_wrap_mul(plat_geo_cos(a), o.screen_x) >> 4);
    e.z = fx_wrap_add(o.z, fx_wrap_mul(plat_geo_sin(a), o.screen_x) >> 4);
    e.bottom = fx_project_point(e.x, e.z, o.height);
    e.top = fx_project_point(e.x, e.z, ring_top(o));
    return e;
}

void ring_draw_mode(const FxTarget& t, int dither) { fx_draw_mode(t, 0, 1, 960, 0, dither); }

// Walks round the circle from angle 0, one upright quad per segment, and hands the far edge and
// its colour on to the next quad so that neighbours meet without a seam. intensity scales the
// levels out of 256, except for a full style, which ignores it.
void fx_draw_light_ring(const EffectObject& o, int32_t intensity, const RingStyle& style) {
    sys_load_camera_view();
    int32_t c = ((g_frame_counter & 1) + style.base) * 4;
    const auto lit = [&](int32_t level) {
        const auto g = static_cast<uint8_t>(std::clamp(style.full ? level : level * intensity / 256, 0, 255));
        return FxColour{g, g, g};
    };
    RingEdge prev = ring_edge(o, 0);
    for (int s = 0; s < style.segments; s++) {
        const RingEdge next = ring_edge(o, style.step * (s + 1));
        const FxColour before = lit(c);
        // Also stepped for segments the arc leaves out, as prev is, so that the shown ones get the
        // level and edge of their own angle.
        c += (s < style.brighter_below || s >= style.brighter_from) ? style.change : -style.change;
        const FxColour after = lit(c);
        if (!style.arc || arc_segment_shown(s)) {
            const FxTarget t = style.arc ? fx_to_layer(1) : fx_at_row(next.x, next.z, 0);
            ring_draw_mode(t, 1);
            const FxVertex v[4] = {{prev.bottom.x, prev.bottom.y, prev.bottom.z, before, 0, 0},
                                   {prev.top.x, prev.top.y, prev.top.z, before, 0, 0},
                                   {next.bottom.x, next.bottom.y, next.bottom.z, after, 0, 0},
                                   {next.top.x, next.top.y, next.top.z, after, 0, 0}};
            fx_draw_gouraud_quad(t, v, true);
            ring_draw_mode(t, 0);
        }
        prev = next;
    }
}

// Kind 29's front arc.
void fx_draw_light_ring_arc(const EffectObject& o, int32_t intensity) { fx_draw_light_ring(o, intensity, WIDE_ARC); }

// ---------------------------------------------------------------------------------------------
// Kinds 28 and 29

constexpr uint16_t SOUND_RING = 514;
constexpr uint16_t SOUND_RISING_RING = 521;
constexpr uint8_t WIDE_RING_RELEASE = 31;
constexpr uint8_t RISING_RING_RELEASE = 41;

struct RingKind {
    int32_t radius, ring_height;
    uint32_t spark_parity;  // frames whose parity spawns a spark
    const RingStyle& style;
    FxTarget spark_target;
};
const RingKind LIGHT_RING = {384, 1280, 0, RING, fx_at_row(0, 0)};
const RingKind WIDE_RING = {640, 1536, 1, WIDE_ARC, fx_to_layer(1)};

// Spawns on every second frame at most. Even the slowest spark of the 1536-high ring is gone after
// 97 frames, so one ring has no more than 49 of the 128 records in use.
void ring_sparks_frame(const RingKind& k, bool spawn) {
    if (spawn && (g_frame_counter & 1) == k.spark_parity) fx_spawn_ring_spark();
    fx_update_ring_sparks(k.spark_target);
}

// The scratch area is claimed before the flags in it are cleared. From here on screen_x and
// screen_y are the ring's radius and height, and step_frames is its intensity.
void ring_start(EffectObject& o, const RingKind& k) {
    fx_claim_effect_scratch(o.slot);
    o.screen_x = static_cast<int16_t>(k.radius);
    o.screen_y = static_cast<int16_t>(k.ring_height);
    o.step_frames = 0;
    clear_ring_sparks();
    sys_play_sound_effect(SOUND_RING);
    o.mode = 1;
}

// The intensity goes 0, 4, ... 252 and the 8-bit sum then wraps to 0, which ends the fade after 64
// frames. The 32 stored next is the hold time that kind 28 counts down; kind 29 waits for the
// script instead.
void ring_fade_in(EffectObject& o, const RingKind& k) {
    fx_draw_light_ring(o, o.step_frames, k.style);
    ring_sparks_frame(k, true);
    o.step_frames = static_cast<uint8_t>(o.step_frames + 4);
    if (o.step_frames != 0) return;
    o.step_frames = 32;
    o.mode = 2;
}

void ring_fade_out(EffectObject& o, const RingKind& k) {
    fx_draw_light_ring(o, o.step_frames, k.style);
    ring_sparks_frame(k, false);
    // Reaches 0 exactly because ring_release starts it at 252, a multiple of 4; any other
    // remainder would step past 0 and wrap.
    o.step_frames = static_cast<uint8_t>(o.step_frames - 4);
    if (o.step_frames == 0) o.mode = 4;
}

void ring_die_out(EffectObject&, const RingKind& k) {
    if (!fx_update_ring_sparks(k.spark_target)) fld_deactivate_current();
}

void ring_release(EffectObject& o) {
    o.step_frames = 252;
    o.mode = 3;
}

const StateFn k_light_ring[] = {
    [](EffectObject& o) {
        o.x = 96 * CELL;
        o.z = 17 * CELL;
        o.height = fx_ground_word(o.x, o.z);
        ring_start(o, LIGHT_RING);
    },
    [](EffectObject& o) { ring_fade_in(o, LIGHT_RING); },
    [](EffectObject& o) {
        fx_draw_light_ring(o, 255, RING);
        ring_sparks_frame(LIGHT_RING, true);
        if (--o.step_frames == 0) ring_release(o);
    },
    [](EffectObject& o) { ring_fade_out(o, LIGHT_RING); },
    [](EffectObject& o) { ring_die_out(o, LIGHT_RING); },
};

const StateFn k_wide_ring[] = {
    [](EffectObject& o) { ring_start(o, WIDE_RING); },
    [](EffectObject& o) { ring_fade_in(o, WIDE_RING); },
    [](EffectObject& o) {
        fx_draw_light_ring_arc(o, 255);
        ring_sparks_frame(WIDE_RING, true);
        if (g_script_scratch[0] == WIDE_RING_RELEASE) ring_release(o);
    },
    [](EffectObject& o) { ring_fade_out(o, WIDE_RING); },
    [](EffectObject& o) { ring_die_out(o, WIDE_RING); },
};

// ---------------------------------------------------------------------------------------------
// Kind 43: its countdown in depth_key

const FxTarget RISING_SPARKS = fx_at_row(0, 0);

const StateFn k_rising_ring[] = {
    [](EffectObject& o) {
        fx_claim_effect_scratch(o.slot);
        o.screen_x = 256;
        o.screen_y = 0;
        o.depth_key = 24;
        o.mode = 1;
    },
    [](EffectObject& o) {
        // 24 frames of 128 raise the ring to a height of 3072 before the first spark falls.
        o.screen_y = static_cast<int16_t>(o.screen_y + 128);
        if (--o.depth_key != 0) return;
        clear_ring_sparks();
        o.depth_key = 300;
        sys_play_sound_effect(SOUND_RISING_RING);
        o.mode = 2;
    },
    [](EffectObject& o) {
        if (g_frame_counter & 1) fx_spawn_ring_spark();
        fx_update_ring_sparks(RISING_SPARKS);
        if (g_script_scratch[0] == RISING_RING_RELEASE) o.mode = 3;
    },
    [](EffectObject& o) {
        if (fx_update_ring_sparks(RISING_SPARKS)) return;
        o.depth_key = 16;
        o.mode = 4;
    },
    [](EffectObject& o) {
        // 16 frames of 16 bring the radius from 256 down to 0 just as the countdown ends.
        o.screen_x = static_cast<int16_t>(o.screen_x - 16);
        if (--o.depth_key == 0) fld_deactivate_current();
    },
};

// ---------------------------------------------------------------------------------------------
// Kind 61: its countdown in vel_x, 16 ring records over the scratch area

struct ColumnRing {
    int32_t x, z, height;
    int16_t radius;
    int16_t half_width;
    uint8_t active;
    uint8_t step;
    uint8_t life;
    uint8_t brightness;
};
static_assert(sizeof(ColumnRing) == 20);
constexpr int COLUMN_RINGS = 16;
constexpr int RING_QUADS = 32;
constexpr int32_t RING_QUAD_STEP = 128;
constexpr int32_t COLUMN_RAISE = 128 * CELL;

ColumnRing* column_rings() { return reinterpret_cast<ColumnRing*>(fx_effect_scratch()); }

void leader_centre(int32_t p[3]) {
    const ObjectHead& l = g_party_actors[0].head;
    p[0] = l.x;
    p[1] = l.z;
    p[2] = fx_wrap_add(l.height, COLUMN_RAISE);
}

// The leader's place is read each frame, so the glow follows the leader; odd frames add 2 to the
// radius after depth scaling, which makes it pulse.
void draw_column_glow(int32_t radius) {
    fx_draw_mode(fx_to_layer(1), 0, 1, 896, 256, 1);
    sys_load_camera_view();
    int32_t p[3];
    leader_centre(p);
    const VertXYZ c = fx_project_point(p[0], p[1], p[2]);
    const int32_t r = fx_scaled_width(p, static_cast<int16_t>(radius)) + ((g_frame_counter & 1) ? 2 : 0);
    fx_draw_glow_fan(fx_to_layer(1), c, r, {96, 96, 96}, FX_BLACK, true);
}

// A band of quads round the point between radii `lit_r` (in `level`) and `dark_r` (black).
void draw_ring_band(const VertXYZ& c, int32_t lit_r, int32_t dark_r, uint8_t level) {
    // Works on the screen, round the projected point: all corners share its depth, so the ring
    // faces the viewer wherever the leader stands.
    const auto at = [&](int32_t a, int32_t r, FxColour k) {
        return FxVertex{c.x + static_cast<float>(fx_wrap_mul(plat_geo_cos(a), r) >> 12),
                        c.y + static_cast<float>(fx_wrap_mul(plat_geo_sin(a), r) >> 12), c.z, k, 0, 0};
    };
    const FxColour lit = {level, level, level};
    for (int k = 0; k < RING_QUADS; k++) {
        const int32_t a0 = k * RING_QUAD_STEP, a1 = a0 + RING_QUAD_STEP;
        const FxVertex v[4] = {at(a0, lit_r, lit), at(a1, lit_r, lit), at(a0, dark_r, FX_BLACK),
                               at(a1, dark_r, FX_BLACK)};
        fx_draw_gouraud_quad(fx_to_layer(1), v, true);
    }
}

void draw_column_ring(const ColumnRing& r) {
    const int32_t p[3] = {r.x, r.z, r.height};
    const int16_t size[2] = {r.radius, r.half_width};
    int16_t scaled[2] = {};
    sys_scale_by_depth(p, size, scaled);
    const VertXYZ c = fx_project_point(r.x, r.z, r.height);
    draw_ring_band(c, scaled[0], scaled[0] + scaled[1], r.brightness);
    draw_ring_band(c, scaled[0], scaled[0] - scaled[1], r.brightness);
}

// Steps and draws the rings; true when any is still active.
bool update_column_rings() {
    ColumnRing* all = column_rings();
    if (!all) return false;
    bool any = false;
    sys_load_camera_view();
    for (int i = 0; i < COLUMN_RINGS; i++) {
        ColumnRing& r = all[i];
        if (!r.active) continue;
        // A new ring spends its first frame being set up and is first drawn on the next, once it
        // has a position.
        if (r.step == 0) {
            r.radius = 0;
            r.half_width = 16;
            r.brightness = 32;
            r.life = 32;
            r.step = 1;
        } else {
            r.radius = static_cast<int16_t>(r.radius + 8);
            int32_t p[3];
            leader_centre(p);
            r.x = p[0];
            r.z = p[1];
            r.height = p[2];
            // life and brightness both start at 32 and fall together, so the ring is black by its
            // last frame, at a radius of 256.
            r.brightness--;
            if (--r.life == 0) r.active = 0;
            draw_column_ring(r);
        }
        any = any || r.active;
    }
    return any;
}

// Fills in two fields and leaves the rest to the update; with no free record the ring is skipped.
void start_column_ring() {
    ColumnRing* all = column_rings();
    if (!all) return;
    ColumnRing* r = std::find_if(all, all + COLUMN_RINGS, [](const ColumnRing& c) { return !c.active; });
    if (r == all + COLUMN_RINGS) return;
    r->active = 1;
    r->step = 0;
}

// velocity_x is a frame counter here. It runs 60 frames of waiting, 560 with the glow at full size
// and 16 in which the glow shrinks; the object then stays until the last ring is gone.
const StateFn k_light_column[] = {
    [](EffectObject& o) {
        o.velocity_x = 60;
        o.mode = 1;
    },
    [](EffectObject& o) {
        if ((o.velocity_x = fx_wrap_sub(o.velocity_x, 1)) > 0) return;
        fx_claim_effect_scratch(o.slot);
        o.velocity_x = 560;
        if (ColumnRing* all = column_rings())
            for (int i = 0; i < COLUMN_RINGS; i++) all[i].active = 0;
        o.mode = 2;
    },
    [](EffectObject& o) {
        draw_column_glow(128);
        update_column_rings();
        // One ring every 8 frames, 70 in the 560; each lasts 33 frames, so no more than 5 records
        // are in use.
        if ((g_frame_counter & 7) == 0) start_column_ring();
        if ((o.velocity_x = fx_wrap_sub(o.velocity_x, 1)) > 0) return;
        o.velocity_x = 16;
        o.mode = 3;
    },
    [](EffectObject& o) {
        if (o.velocity_x > 0) o.velocity_x--;
        // Decremented first, so the radius carries on from 128 with 120 and goes down by 8 a frame
        // to 0.
        draw_column_glow(8 * std::clamp(o.velocity_x, 0, 16));
        if (!update_column_rings()) fld_deactivate_current();
    },
};

}  // namespace

void fx_run_light_ring() { dispatch(k_light_ring, g_current_object->mode, *g_current_object); }
void fx_run_light_ring_wide() { dispatch(k_wide_ring, g_current_object->mode, *g_current_object); }

void fx_run_rising_ring() {
    EffectObject& o = *g_current_object;
    dispatch(k_rising_ring, o.mode, o);
    // Asked after the dispatch, because the last state may have just ended the object. The 256 has
    // no effect, as RISING_RING is full.
    if (o.flags) fx_draw_light_ring(o, 256, RISING_RING);
}

void fx_run_light_column() { dispatch(k_light_column, g_current_object->mode, *g_current_object); }
