// Rising sparks and the wall of light after them (kind 104), and the flame columns (105): a
// master at the leader's feet and nine children, a flickering column in the middle, four
// narrower ones circling it and four zig-zag lightning columns.
#include <algorithm>

#include "core/media/camera.h"
#include "core/media/sound_driver.h"
#include "effects/bursts/bursts.h"
#include "effects/effects.h"
#include "effects/fx_draw.h"
#include "effects/fx_draw_lights.h"
#include "effects/fx_draw_particles.h"
#include "effects/particles/orb_steps.h"
#include "field/objects/effect_slots.h"
#include "platform/dispatch.h"
#include "platform/frame_loop.h"
#include "platform/geometry.h"
#include "platform/random.h"

// Runs two effects as state machines, each stepped through a table of functions indexed by the
// current object's mode. The spark effect keeps its records in scratch memory, so its first state
// claims that memory before anything touches them; later states feed the pool, let it drain while
// the wall brightens, then hold the wall alone. The flame effect sends master and children through
// one table: the master publishes itself in g_flame_master and starts the children, which take
// their position from it. Each child that finishes adds one to the master's parameter, and the
// master ends when that count reaches the number it started.
EffectObject* g_flame_master;

namespace {

using StateFn = void (*)(EffectObject&);

constexpr int32_t CELL = 0x10000;

FxColour grey(uint8_t g) { return {g, g, g}; }
FxRisingSpark* sparks() { return fx_scratch_records<FxRisingSpark>(); }

}  // namespace

// ---------------------------------------------------------------------------------------------
// Kind 104

void fx_clear_rising_sparks() { fx_free_all(sparks(), FX_RISING_SPARKS, &FxRisingSpark::active); }

// Null means no record is free, and the emitter then skips that spark.
FxRisingSpark* fx_find_free_rising_spark() { return fx_first_free(sparks(), FX_RISING_SPARKS, &FxRisingSpark::active); }

// A spark lives 56 frames from here: 8 brightening, 32 held and 16 rising.
void fx_start_rising_spark(FxRisingSpark& s) {
    const EffectObject& o = *g_current_object;
    s.active = 1;
    s.state = 0;
    s.timer = 8;
    s.brightness = 0;
    s.rise = 0;
    s.hold = 32;
    // The random byte less 128 runs from -128 to 127, so the offset runs from -0x20000 to 0x1FC00:
    // up to two CELLs either way, the width the light wall covers.
    s.point[0] = fx_wrap_add(o.x, ((plat_rand() & 255) - 128) * 0x400);  // within half a cell
    s.point[1] = o.z;
    // Adds 0 to 767 whole height units in 16.16; the largest product, 0x2FF0000, still fits in 32
    // bits.
    s.point[2] = fx_wrap_add((plat_rand() % 0x300) * 0x10000, o.height);
}

void fx_draw_rising_spark(const FxRisingSpark& s) {
    // The low bit of the shared frame counter widens the glow by one on alternate frames, so all
    // sparks twinkle together.
    const int32_t radius = fx_scaled_width(s.point, 24) + static_cast<int32_t>(g_frame_counter & 1);
    const VertXYZ p = fx_project_point(s.point[0], s.point[1], s.point[2]);
    fx_draw_glow_fan(fx_to_layer(2), p, radius, grey(s.brightness), FX_BLACK, true, 16);
}

namespace {

void spark_brighten(FxRisingSpark& s) {
    // Eight steps of 16 bring the brightness from 0 to 128, which is what spark_rise counts on to
    // end at exactly 0.
    s.brightness = static_cast<uint8_t>(s.brightness + 16);
    if (--s.timer != 0) return;
    s.timer = s.hold;
    s.state = 1;
}

void spark_hold(FxRisingSpark& s) {
    if (--s.timer != 0) return;
    s.timer = 16;
    s.state = 2;
}

// The speed itself grows each frame, so the spark accelerates: after 16 frames it has climbed
// 0x400 * 136 = 0x22000, a little over two height units. Brightness falls from 128 by 8 a frame
// and reaches 0 in the frame that frees the record.
void spark_rise(FxRisingSpark& s) {
    s.rise = fx_wrap_add(s.rise, 0x400);
    s.point[2] = fx_wrap_add(s.point[2], s.rise);
    s.brightness = static_cast<uint8_t>(s.brightness - 8);
    if (--s.timer == 0) s.active = 0;
}

using SparkFn = void (*)(FxRisingSpark&);
// Indexed by FxRisingSpark::state, so the order must match the numbers the step functions store.
const SparkFn k_spark_states[] = {spark_brighten, spark_hold, spark_rise};

}  // namespace

// Steps and draws the sparks in use. The result tells whether any was in use when the pass began,
// so it is still 1 in the frame that frees the last spark and turns 0 in the next.
int fx_update_rising_sparks() {
    fx_draw_mode(fx_to_layer(2), 0, 1, 960, 0, 1);
    sys_load_camera_view();
    FxRisingSpark* s = sparks();
    int any = 0;
    // The pointer is tested along with the index, so without scratch records the loop does nothing
    // and the result is 0.
    for (int i = 0; s && i < FX_RISING_SPARKS; i++) {
        if (!s[i].active) continue;
        any = 1;
        dispatch(k_spark_states, s[i].state, s[i]);
        fx_draw_rising_spark(s[i]);
    }
    return any;
}

void fx_draw_light_wall(uint8_t c) {
    const EffectObject& o = *g_current_object;
    fx_draw_mode(fx_to_layer(2), 0, 1, 960, 0, 1);
    sys_load_camera_view();
    // Four cells wide across the object's x, from 512 to 1280 whatever the object's height.
    int32_t x = fx_wrap_sub(o.x, 2 * CELL);
    // The left edge of the first strip. Each pass projects only its right edge and hands it on as
    // the next left edge, so neighbouring strips share their corners exactly.
    VertXYZ bottom = fx_project_point(x, o.z, 0x2000000), top = fx_project_point(x, o.z, 0x5000000);
    for (int i = 0; i < 4; i++) {
        x = fx_wrap_add(x, CELL);
        const VertXYZ b = fx_project_point(x, o.z, 0x2000000), t = fx_project_point(x, o.z, 0x5000000);
        // x has already moved on, so each strip is sorted by the cell at its right edge.
        const FxTarget row = fx_at_row(x, o.z);
        fx_draw_mode(row, 0, 1, 960, 0, 0);
        const FxVertex q[4] = {{top.x, top.y, top.z, FX_BLACK, 0, 0}, {t.x, t.y, t.z, FX_BLACK, 0, 0},
                               {bottom.x, bottom.y, bottom.z, FX_BLACK, 0, 0}, {b.x, b.y, b.z, FX_BLACK, 0, 0}};
        fx_draw_flat_quad(row, q, grey(c), true);
        bottom = b;
        top = t;
    }
}

namespace {

// screen_x the countdown, screen_y the frame count.
constexpr int16_t WALL_FROM = 90;

void light_wall(EffectObject& o) {
    // The level climbs by 4 a frame: 4 at frame 91, 252 at 153. At 154 the sum is 256, which the
    // cast would wrap to 0 without the limit of 255.
    if (o.screen_y > WALL_FROM) fx_draw_light_wall(static_cast<uint8_t>(std::min(4 * o.screen_y - 360, 255)));
}

const StateFn k_sparks_and_wall[] = {
    [](EffectObject& o) {
        // On failure nothing below may run, since the spark pool lies in the scratch memory being
        // claimed.
        if (!fx_claim_scratch_or_end(o)) return;
        fx_clear_rising_sparks();
        o.screen_x = 64;
        o.screen_y = 0;
        sys_play_sound_effect(512);
        fx_next_state();
    },
    [](EffectObject& o) {
        o.screen_y++;
        // The countdown is a multiple of 4 at 64, 60 and so on down to 4, which gives 16 chances
        // to start a spark in 64 frames.
        if ((o.screen_x & 3) == 0)
            if (FxRisingSpark* s = fx_find_free_rising_spark()) fx_start_rising_spark(*s);
        fx_update_rising_sparks();
        if (--o.screen_x != 0) return;
        o.step_frames = 0;
        fx_next_state();
    },
    [](EffectObject& o) {
        // Tested before the increment, so the sound plays once, in the frame where the count
        // becomes 91 and the wall first shows.
        if (o.screen_y == WALL_FROM) sys_play_sound_effect(513);
        o.screen_y++;
        light_wall(o);
        // The wall waits here for the pool to empty. A spark started at the last chance, in frame
        // 61, is freed in frame 116, so this state moves on in frame 117.
        if (fx_update_rising_sparks()) return;
        // The countdown is used again, now for the 90 frames the wall stays after the sparks;
        // screen_y keeps running so the brightness carries on without a jump.
        o.screen_x = 90;
        fx_next_state();
    },
    [](EffectObject& o) {
        o.screen_y++;
        light_wall(o);
        if (--o.screen_x == 0) fld_deactivate_current();
    },
};

}  // namespace

// ---------------------------------------------------------------------------------------------
// Kind 105: a child's substate is its family, substate2 its step, substate3 its index, owner
// the flicker phase, counter the intensity, vel_x the orbit step (128 a turn).

namespace {

// These values are indexes into k_flame_columns, so the two must be kept in the same order.
enum : uint8_t { FLAME_MASTER_SPAWN = 0, FLAME_MASTER_WAIT = 1, FLAME_CHILD = 2 };

// Each child must come through here exactly once when it finishes, or the master's count would not
// match.
void end_child() {
    if (g_flame_master) g_flame_master->parameter++;
    fld_deactivate_current();
}

// The mask lets the step count run on past a turn; 128 steps shifted by 5 make the 4096 units of a
// full circle.
int32_t orbit_angle(const EffectObject& o) { return (o.velocity_x & 127) << 5; }

// The sine and cosine have 4096 as one and are not shifted down, so a radius of 16 gives 0x10000,
// one CELL, and 32 gives two.
void place_on_orbit(EffectObject& o, int32_t radius) {
    const EffectObject& m = *g_flame_master;
    o.x = fx_wrap_add(m.x, plat_geo_cos(orbit_angle(o)) * radius);
    o.z = fx_wrap_add(m.z, plat_geo_sin(orbit_angle(o)) * radius);
}

void child_start(EffectObject& o) {
    // A random starting phase keeps the columns from flickering in step.
    o.parameter = static_cast<uint8_t>(plat_rand() & 15);
    o.step_frames = 0;
    o.half_mark = 0;
}

// Grows by 2 up to `limit`, then burns for 60 frames.
void child_grow(EffectObject& o, uint8_t limit) {
    // With a limit of 18 the intensity takes nine calls to get there, and the tenth starts the
    // burn. The limits used, 18 and 16, are even, so the steps of 2 land on them exactly.
    if (o.half_mark < limit) {
        o.half_mark = static_cast<uint8_t>(o.half_mark + 2);
        return;
    }
    o.step_frames = 60;
    o.sub_state = 2;
}

void child_burn(EffectObject& o) {
    if (--o.step_frames == 0) o.sub_state = 3;
}

void child_shrink(EffectObject& o, uint8_t by) {
    // Compared before subtracting so the unsigned value stops at 0 instead of wrapping, which
    // would miss the end test below.
    o.half_mark = o.half_mark > by ? static_cast<uint8_t>(o.half_mark - by) : 0;
    if (o.half_mark == 0) end_child();
}

// The phase needs no reset, since flicker_sin uses only its low four bits.
void flicker(EffectObject& o) { o.parameter++; }

}  // namespace

void fx_run_flame_centre() {
    EffectObject& o = *g_current_object;
    const EffectObject& m = *g_flame_master;
    switch (o.sub_state) {
    case 0:
        child_start(o);
        o.x = m.x;
        o.z = m.z;
        o.height = fx_ground_word(o.x, o.z);
        o.sub_state = 1;
        break;
    case 1: flicker(o); child_grow(o, 18); break;
    case 2: flicker(o); child_burn(o); break;
    case 3: flicker(o); child_shrink(o, 1); break;
    default: break;
    }
}

namespace {

// The circling children: where their orbit starts and how far out it runs while they start,
// burn and die down.
struct OrbitFamily {
    int32_t first_step;          // plus 32 x index
    int32_t start_radius, burn_radius, end_radius;
    bool flickers_as_it_grows;
    uint8_t shrink_by;
};

void run_orbit(const OrbitFamily& f) {
    EffectObject& o = *g_current_object;
    switch (o.sub_state) {
    case 0:
        child_start(o);
        // Indexes 0 to 3 stand a quarter turn apart. A first step of 16 shifts a family by an
        // eighth: index 2 then gives 80, or 2560 of 4096, which is 225 degrees and halfway between
        // two flame columns.
        o.velocity_x = 32 * o.sub_sub_state + f.first_step;
        place_on_orbit(o, f.start_radius);
        o.height = g_flame_master->height;
        o.sub_state = 1;
        break;
    case 1:
        if (f.flickers_as_it_grows) flicker(o);
        child_grow(o, 16);
        break;
    case 2:
    case 3:
        flicker(o);
        o.velocity_x = fx_wrap_add(o.velocity_x, 1);
        // The radius is chosen before child_burn can change sub_state, so the last burning frame
        // still uses burn_radius.
        place_on_orbit(o, o.sub_state == 2 ? f.burn_radius : f.end_radius);
        if (o.sub_state == 2) child_burn(o);
        else child_shrink(o, f.shrink_by);
        break;
    default: break;
    }
}

}  // namespace

// Two cells out all the way round.
void fx_run_flame_orbit() { run_orbit({0, 32, 32, 32, true, 1}); }
// One and a half cells out, drawn in to one while it burns.
void fx_run_lightning_orbit() { run_orbit({16, 24, 16, 24, false, 2}); }

// Needs the camera view that flame_child loads, and must come before fx_flame_transform replaces
// it with the column's own frame. The whole-pixel result is the centre fx_draw_flame_glow uses.
void fx_flame_project() {
    EffectObject& o = *g_current_object;
    const VertXYZ p = fx_project_point(o.x, o.z, o.height);
    o.screen_x = static_cast<int16_t>(fx_screen_int(p.x));
    o.screen_y = static_cast<int16_t>(fx_screen_int(p.y));
}

// Pushes a matrix that flame_child pops after drawing; a path that leaves between the two would
// unbalance the stack.
void fx_flame_transform() {
    const EffectObject& o = *g_current_object;
    const SVector angles = {0, 0, static_cast<int16_t>(o.facing & 1 ? 0 : 1024), 0};
    const int32_t p[3] = {o.x, o.z, o.height};
    fx_push_turned_frame(angles, sys_world_to_model(p));
}

namespace {

// A point on the column's local frame: y across it, z up (negative).
FxVertex projected(int32_t y, int32_t z, FxColour c) {
    const SVector v = {0, static_cast<int16_t>(y), static_cast<int16_t>(z), 0};
    float xy[2] = {};
    int32_t dq = 0;
    plat_geo_project(&v, xy, &dq);
    FxVertex out = {xy[0], xy[1], 0, c, 0, 0};
    // Takes no point of its own, so it has to follow directly on the projection whose depth it
    // stores.
    plat_geo_store_z1(&out.z);
    return out;
}

// 4096 a turn in sixteen steps of the flicker phase.
int32_t flicker_sin(int32_t phase) { return plat_geo_sin((phase & 15) << 8); }

// base +- (rand & spread), the sign drawn first.
int32_t jitter(int32_t base, int32_t spread) {
    // Two separate statements fix the order of the random draws. The spread is a bit mask, so it
    // should be one less than a power of two: base 32 with spread 7 gives 25 to 39.
    const bool down = plat_rand() & 1;
    const int32_t by = plat_rand() & spread;
    return down ? base - by : base + by;
}

}  // namespace

// Builds a swaying column from 17 segments of 64 units, each four strips wide. The sway is a sine
// sampled one phase step further per segment, so as the phase advances each frame the wave runs
// down the column, while fresh jitter changes its width of swing.
void fx_draw_flame_column(int16_t width, int32_t base, int32_t spread) {
    const EffectObject& o = *g_current_object;
    const uint8_t c = static_cast<uint8_t>(o.half_mark * 7);
    // At the highest intensity, 18, this is 234 and the value above is 126, so neither leaves the
    // byte range.
    const uint8_t d = static_cast<uint8_t>((o.half_mark * 13) & 255);
    const FxTarget layer = fx_to_layer(2);
    fx_draw_mode_page(layer, 53, 1);
    const FxColour dark = {1, 1, 1}, middle = {d, c, 1}, spine = grey(c);
    // The strips across the column: from the spine out, then from w out, on either side.
    struct Strip {
        int inner, outer;   // in widths
        FxColour inner_colour, outer_colour;
    };
    const Strip strips[4] = {{0, 1, spine, middle}, {1, 2, middle, dark}, {0, -1, spine, middle}, {-1, -2, middle, dark}};
    int32_t last = flicker_sin(o.parameter) * 16 >> 12;
    for (int k = 1; k <= 17; k++) {
        const int32_t r = jitter(base, spread);
        const int32_t next = flicker_sin(o.parameter + k) * r >> 12;
        FxVertex quads[4][4];
        for (int s = 0; s < 4; s++) {
            const Strip& st = strips[s];
            // The first segment rises out of the dark.
            const FxColour li = k == 1 ? dark : st.inner_colour, lo = k == 1 ? dark : st.outer_colour;
            quads[s][0] = projected(last + st.inner * width, -64 * (k - 1), li);
            quads[s][1] = projected(last + st.outer * width, -64 * (k - 1), lo);
            quads[s][2] = projected(next + st.inner * width, -64 * k, st.inner_colour);
            quads[s][3] = projected(next + st.outer * width, -64 * k, st.outer_colour);
        }
        // Carried on before the skip below, so the next segment still joins where this one ended.
        last = next;
        // Skips a segment whose lower spine point has a screen y of 0 or less; written as a
        // negation, it also skips a y that is not a number.
        if (!(quads[0][0].y > 0)) continue;
        for (auto& q : quads) fx_draw_gouraud_quad(layer, q, true);
    }
}

void fx_draw_lightning() {
    const EffectObject& o = *g_current_object;
    const FxTarget layer = fx_to_layer(2);
    uint8_t g = static_cast<uint8_t>(plat_rand() & 63);
    FxVertex last = projected(flicker_sin(o.parameter + 2) * 64 >> 12, 0, {g, g, 32});
    // The intensity sets the length as well: 16 draws 15 segments, and the bolt grows and shrinks
    // with the child.
    for (int i = 1; i < o.half_mark; i++) {
        fx_draw_mode_page(layer, 181, 1);
        const int32_t r = jitter(128, 63);
        const int32_t y = flicker_sin(o.parameter + 2 + i) * r >> 12;
        g = static_cast<uint8_t>(plat_rand() & 63);
        const FxVertex next = projected(y, -64 * i, {g, g, 32});
        const FxVertex line[2] = {last, next};
        fx_draw_gouraud_line(layer, line, true);
        last = next;
    }
}

void fx_draw_flame_glow() {
    const EffectObject& o = *g_current_object;
    // At intensity 16 the radius flickers between 48 and 55.
    const int32_t radius = (plat_rand() & 7) + 3 * o.half_mark;
    const FxTarget layer = fx_to_layer(2);
    fx_draw_mode_page(layer, 53, 1);
    const uint8_t n = o.half_mark;
    const FxColour centre = {static_cast<uint8_t>(8 * n), static_cast<uint8_t>(8 * n), static_cast<uint8_t>(6 * n)};
    const VertXYZ at = {static_cast<float>(o.screen_x), static_cast<float>(o.screen_y), 0};
    fx_draw_glow_fan(layer, at, radius, centre, {1, 1, 1}, true, 8);
}

namespace {

constexpr uint16_t SOUND_FLAMES = 515;

void flame_master_spawn(EffectObject& o) {
    // Set before any child is started, since children read their position through it.
    g_flame_master = &o;
    struct Child {
        uint8_t family, index;
    };
    static constexpr Child k_children[9] = {{0, 0}, {1, 0}, {1, 1}, {1, 2}, {1, 3}, {2, 0}, {2, 1}, {2, 2}, {2, 3}};
    // A full pool leaves a child out; the master waits only for those it started.
    uint8_t started = 0;
    for (const Child& c : k_children) {
        EffectObject* child = fx_spawn_effect(105);
        if (!child) continue;
        child->mode = FLAME_CHILD;
        child->state = c.family;
        child->sub_state = 0;
        child->sub_sub_state = c.index;
        // The column's orientation bit: as a never-used slot holds it, not as the last user left it.
        child->facing = 0;
        started++;
    }
    // The master reuses two child fields: parameter counts the children that have ended, half_mark
    // holds how many were started.
    o.parameter = 0;
    o.half_mark = started;
    sys_play_sound_effect(SOUND_FLAMES);
    fx_next_state();
}

void flame_master_wait(EffectObject& o) {
    // If no child could be started this is 0 >= 0 and the master ends at once. Otherwise it waits
    // longest for the centre column, which takes 1 + 10 + 60 + 18 = 89 steps.
    if (o.parameter >= o.half_mark) fld_deactivate_current();
}

void flame_child(EffectObject& o) {
    // Children follow a master; one entered without it has nothing to follow.
    if (!g_flame_master) {
        fld_deactivate_current();
        return;
    }
    // Decided before the step: a child is not drawn in the frame it starts in.
    const bool drawn = o.sub_state != 0;
    sys_load_camera_view();
    switch (o.state) {
    case 0: fx_run_flame_centre(); break;
    case 1: fx_run_flame_orbit(); break;
    case 2: fx_run_lightning_orbit(); break;
    default: break;
    }
    fx_flame_project();
    // flags is read after the step because child_shrink may have ended the object in it. Returning
    // here is balanced, as no matrix has been pushed yet.
    if (!drawn || o.flags == 0) return;
    fx_flame_transform();
    switch (o.state) {
    case 0: fx_draw_flame_column(96, 32, 7); break;
    case 1:
        fx_draw_flame_column(32, 80, 31);
        fx_draw_flame_glow();
        break;
    case 2:
        fx_draw_lightning();
        fx_draw_flame_glow();
        break;
    default: break;
    }
    plat_geo_pop_matrix();
}

const StateFn k_flame_columns[] = {flame_master_spawn, flame_master_wait, flame_child};

}  // namespace

void fx_run_sparks_and_wall() { dispatch(k_sparks_and_wall, g_current_object->mode, *g_current_object); }
void fx_run_flame_columns() { dispatch(k_flame_columns, g_current_object->mode, *g_current_object); }
