// The shapes of the dissolves' scenes: field actor 1 shaking until a cue (kind 154), a round wall
// of light rising from the ground (155), a half wall of light at party member 2 (173) and a
// column of light dropping onto a fixed cell, where it flares and fades (174).
#include "core/data/game_state.h"
#include "core/media/camera.h"
#include "core/media/sound_driver.h"
#include "effects/captures/captures.h"
#include "field/actors/field_actor.h"
#include "field/map/map.h"
#include "field/objects/effect_slots.h"
#include "field/party/party_actor.h"
#include "platform/dispatch.h"
#include "platform/frame_loop.h"
#include "platform/geometry.h"
#include "platform/random.h"

namespace {

using StateFn = void (*)(EffectObject&);

// A height word keeps the ground height in its upper 16 bits, so a ground of 2 gives 0x20000. The
// shift is done on an unsigned value because a negative height must keep its bit pattern through
// it.
int32_t ground_word(int32_t x, int32_t z) { return static_cast<int32_t>(static_cast<uint32_t>(fld_ground_height(x, z)) << 16); }
// Counts down first and then tests, so a timer set to 4 reports done on the fourth call. Set it to
// at least 1 beforehand: a timer already at 0 steps past the test.
bool timer_done(EffectObject& o) { return --o.step_frames == 0; }
FxColour grey(int v) {
    const uint8_t g = static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v);
    return {g, g, g};
}
FxVertex vertex(const VertXYZ& p, FxColour c) { return {p.x, p.y, p.z, c, 0, 0}; }

// ---------------------------------------------------------------------------------------------
// Kind 154

constexpr int32_t SHAKE_STEP = 4096;  // 1/16 cell
constexpr uint8_t SHAKE_END_CUE = 40;
constexpr uint8_t SHAKE_CHOOSE = 0, SHAKE_Z = 1, SHAKE_X = 4, SHAKE_NEXT = 7;
// Four entries lead to z and four to x, so the two axes are equally likely. The values are indexes
// into k_shake and must follow any change in its order.
const uint8_t k_shake_moves[8] = {SHAKE_Z, SHAKE_X, SHAKE_X, SHAKE_Z, SHAKE_Z, SHAKE_X, SHAKE_X, SHAKE_Z};

ObjectHead& shaken() { return g_field_actors[1].head; }

// Writes the mode directly, as the two branches of k_shake begin at 1 (z) and 4 (x). One full
// shake takes nine runs: choose, out, five of holding, back, next.
void shake_choose(EffectObject& o) {
    o.step_frames = 0;
    o.mode = k_shake_moves[plat_rand() & 7];
}
// The pointer to member lets one body serve both axes. The mode++ relies on a shake_hold entry
// standing right after each shake_out entry in k_shake: 1 leads to 2, 4 leads to 5.
void shake_out(EffectObject& o, int32_t ObjectHead::*axis) {
    ObjectHead& a = shaken();
    a.*axis = fx_wrap_add(a.*axis, SHAKE_STEP);
    o.step_frames = 4;
    o.mode++;
}
// Five frames: the timer's four and the frame that finds it at 0.
void shake_hold(EffectObject& o) {
    if (o.step_frames == 0) {
        // Both holds share this function, so it steps by one instead of naming a state: 2 goes on
        // to 3 (back along z), 5 to 6 (back along x).
        o.mode++;
        return;
    }
    o.step_frames--;
}
void shake_back(EffectObject& o, int32_t ObjectHead::*axis) {
    ObjectHead& a = shaken();
    // Takes off exactly what shake_out added, on the same axis, so repeated shakes leave no drift.
    a.*axis = fx_wrap_sub(a.*axis, SHAKE_STEP);
    o.mode = SHAKE_NEXT;
}
void shake_out_z(EffectObject& o) { shake_out(o, &ObjectHead::z); }
void shake_back_z(EffectObject& o) { shake_back(o, &ObjectHead::z); }
void shake_out_x(EffectObject& o) { shake_out(o, &ObjectHead::x); }
void shake_back_x(EffectObject& o) { shake_back(o, &ObjectHead::x); }
void shake_next(EffectObject& o) {
    // The cue is looked at here and nowhere else in the shake, after the step back. A cue that
    // arrives in mid-shake therefore waits, and the actor is left where it stood.
    if (g_script_scratch[0] == SHAKE_END_CUE) fld_deactivate_current();
    else o.mode = SHAKE_CHOOSE;
}

const StateFn k_shake[] = {shake_choose, shake_out_z, shake_hold, shake_back_z,
                           shake_out_x,  shake_hold,  shake_back_x, shake_next};

// ---------------------------------------------------------------------------------------------
// Kind 155

constexpr int32_t WALL_GROWTH = 0x100000;
// 2048 height units, counted in the upper 16 bits of the word.
constexpr int32_t WALL_TOP = 0x8000000;

// For this kind vertical_velocity holds the wall's present height above the ground and work_word
// the amount added to it per run. Both must start at 0 for the rise to take its sixteen steps.
void cylinder_start(EffectObject& o) {
    o.height = ground_word(o.x, o.z);
    o.vertical_velocity = o.work_word = 0;
    fx_next_state();
}
// The growth itself grows by 16 units a run, so after n runs the wall stands 16 * n(n+1)/2 units
// high: 1920 after fifteen, 2176 after sixteen, which is past 2048. The test for a negative height
// also catches a sum that has wrapped.
void cylinder_rise(EffectObject& o) {
    o.work_word = fx_wrap_add(o.work_word, WALL_GROWTH);
    o.vertical_velocity = fx_wrap_add(o.vertical_velocity, o.work_word);
    // The sixteenth step passes the top: the wall stops there.
    const bool up = o.vertical_velocity >= WALL_TOP || o.vertical_velocity < 0;
    // Clamped before the draw, so the last rising frame already shows the height that
    // cylinder_stand goes on drawing.
    if (up) o.vertical_velocity = WALL_TOP;
    const int32_t point[3] = {o.x, o.z, o.height};
    fx_draw_light_cylinder(point, o.vertical_velocity);
    if (up) fx_next_state();
}
// Neither changes the state nor ends the object, so the full wall is drawn again on each run until
// something outside this table stops it.
void cylinder_stand(EffectObject& o) {
    const int32_t point[3] = {o.x, o.z, o.height};
    fx_draw_light_cylinder(point, WALL_TOP);
}

// The handlers move on with fx_next_state, so the order of the entries is the order of the scene.
const StateFn k_cylinder[] = {cylinder_start, cylinder_rise, cylinder_stand};

// ---------------------------------------------------------------------------------------------
// Kind 173

constexpr int32_t PILLAR_RISE = 0x800000;
constexpr uint8_t PILLAR_END_CUE = 11;

// The velocity fields serve as storage for the fixed base of the wall, while x, z and height are
// its top. Both start at the same point, so the wall begins with no height. colour_r is the grey
// level at the top (0) and colour_g the one at the base (128).
void pillar_start(EffectObject& o) {
    const ObjectHead& m = g_party_actors[2].head;
    o.x = o.velocity_x = m.x;
    o.z = o.velocity_z = m.z;
    o.height = o.vertical_velocity = ground_word(m.x, m.z);
    o.colour_r = 0;
    o.colour_g = 128;
    o.step_frames = 32;
    fx_next_state();
}
void pillar_rise(EffectObject& o) {
    // 128 units a run with no upper limit: after three runs the top is 384 above the base. How
    // high the wall gets depends on when the cue comes.
    o.height = fx_wrap_add(o.height, PILLAR_RISE);
    const int32_t top[3] = {o.x, o.z, o.height};
    const int32_t base[3] = {o.velocity_x, o.velocity_z, o.vertical_velocity};
    fx_draw_rising_wall(top, base, o.colour_r, o.colour_g);
    // Tested after the draw, so the wall is still shown in the frame that brings the cue.
    if (g_script_scratch[0] == PILLAR_END_CUE) fx_next_state();
}
// Used for two states in a row: the object lives on for two runs without drawing before pillar_end
// removes it.
void pillar_pass(EffectObject&) { fx_next_state(); }
void pillar_end(EffectObject&) { fld_deactivate_current(); }

const StateFn k_pillar[] = {pillar_start, pillar_rise, pillar_pass, pillar_pass, pillar_end};

// ---------------------------------------------------------------------------------------------
// Kind 174

constexpr int32_t COLUMN_X = 0x188000;  // 24.5 cells
constexpr int32_t COLUMN_Z = 0x120000;  // 18
constexpr int32_t COLUMN_DROP = 0x1000000;
// Eight drops high, to match the timer of 8 in column_start. The eighth step of column_fall lands
// exactly on the ground; change one and the other must follow.
constexpr int32_t COLUMN_START = 8 * COLUMN_DROP;  // 2048 above the ground

void column_start(EffectObject& o) {
    o.x = COLUMN_X;
    o.z = COLUMN_Z;
    o.height = fx_wrap_add(ground_word(o.x, o.z), COLUMN_START);
    // In this kind screen_x and screen_y are the width and height passed to the ellipse, before
    // scaling by depth, and depth_key is its angle. They are not a screen position.
    o.screen_x = 128;
    o.screen_y = 384;
    sys_load_camera_view();
    const VertXYZ a = fx_project_point(o.x, o.z, o.height);
    const VertXYZ b = fx_project_point(o.x, o.z, fx_wrap_sub(o.height, COLUMN_DROP));
    // The direction of the fall on screen, from two projected points one drop apart, plus a
    // quarter turn (4096 is a full one). That lays the ellipse's height along its path: for a fall
    // straight down the screen the angle is 1024 + 1024 = 2048, which leaves the height upright.
    o.depth_key = static_cast<uint16_t>(plat_geo_atan2(b.y - a.y, b.x - a.x) + 1024);
    o.step_frames = 8;
    sys_play_sound_effect(514);
    fx_next_state();
}
void column_fall(EffectObject& o) {
    o.height = fx_wrap_sub(o.height, COLUMN_DROP);
    if (!timer_done(o)) return;
    o.step_frames = 4;
    fx_next_state();
}
// The size changes before the timer is tested, so a timer of n gives n changes. The sizes run from
// 128 x 384 through four flare steps to 384 x 128, two settle steps to 256 x 256, and sixteen fade
// steps to 0 x 0. A next_frames of 0 means there is no next state and ends the object.
void column_size(EffectObject& o, int dx, int dy, uint8_t next_frames) {
    o.screen_x = static_cast<int16_t>(o.screen_x + dx);
    o.screen_y = static_cast<int16_t>(o.screen_y + dy);
    if (!timer_done(o)) return;
    if (next_frames == 0) {
        fld_deactivate_current();
        return;
    }
    o.step_frames = next_frames;
    fx_next_state();
}
void column_flare(EffectObject& o) { column_size(o, 64, -64, 2); }
void column_settle(EffectObject& o) { column_size(o, -64, 64, 16); }
void column_fade(EffectObject& o) { column_size(o, -16, -16, 0); }

const StateFn k_column[] = {column_start, column_fall, column_flare, column_settle, column_fade};

}  // namespace

// Builds the wall from sixteen flat facets. Each pass projects one new edge and reuses the last
// one, so neighbours share their corners. A cosine of 4096 times 32 is 0x20000, a radius of two
// cells.
void fx_draw_light_cylinder(const int32_t point[3], int32_t h) {
    sys_load_camera_view();
    const int32_t top = fx_wrap_add(point[2], h);
    auto edge = [&](int32_t angle, VertXYZ& ground, VertXYZ& high, int32_t& x, int32_t& z) {
        x = fx_wrap_add(point[0], plat_geo_cos(angle) * 32);
        z = fx_wrap_add(point[1], plat_geo_sin(angle) * 32);
        ground = fx_project_point(x, z, point[2]);
        high = fx_project_point(x, z, top);
    };
    VertXYZ g0, t0;
    int32_t x = 0, z = 0;
    edge(0, g0, t0, x, z);
    // Starts at 32 on even frames and 36 on odd ones, which makes the wall flicker.
    int level = (8 + static_cast<int>(g_frame_counter & 1)) * 4;
    for (int k = 0; k < 16; k++) {
        VertXYZ g1, t1;
        edge(256 * (k + 1), g1, t1, x, z);
        // Up for four facets, down for eight, up for four: 32, 48, 16 and back to 32. The last
        // edge thus has the level of the first and no seam shows.
        const int next = level + (k < 4 || k >= 12 ? 4 : -4);
        // edge() has just written x and z for the facet's second edge, and that point picks the
        // row.
        const FxTarget row = fx_at_row(x, z, 0);
        fx_draw_mode(row, 0, 1, 960, 0, 1);
        const FxVertex q[4] = {vertex(g0, grey(level)), vertex(t0, grey(level)), vertex(g1, grey(next)),
                               vertex(t1, grey(next))};
        fx_draw_gouraud_quad(row, q, true);
        fx_draw_mode(row, 0, 1, 960, 0, 0);
        g0 = g1;
        t0 = t1;
        level = next;
    }
}

// Draws half a ring between two heights, c1 being the grey level at the top and c2 at the bottom.
// The radius factor is 20, so 4096 * 20 = 81920, or 1.25 cells.
void fx_draw_rising_wall(const int32_t top[3], const int32_t bottom[3], uint8_t c1, uint8_t c2) {
    const FxTarget layer = fx_to_layer(1);
    fx_draw_mode(layer, 0, 1, 896, 256, 1);
    sys_load_camera_view();
    auto ring = [](const int32_t p[3], int32_t angle) {
        const int32_t r = 320 >> 4;
        return fx_project_point(fx_wrap_add(p[0], plat_geo_cos(angle) * r), fx_wrap_add(p[1], plat_geo_sin(angle) * r), p[2]);
    };
    for (int k = 0; k < 16; k++) {
        // Sixteen steps of 128 run from -512 to 1536, which is 2048 or half a turn. One facet's a1
        // is the next one's a0, so they join.
        const int32_t a0 = -512 + 128 * k, a1 = a0 + 128;
        const FxVertex q[4] = {vertex(ring(top, a0), grey(c1)), vertex(ring(top, a1), grey(c1)),
                               vertex(ring(bottom, a0), grey(c2)), vertex(ring(bottom, a1), grey(c2))};
        fx_draw_gouraud_quad(layer, q, true);
    }
}

// Draws a fan of sixteen triangles around the projected point, shaded from c at the centre to e at
// the rim. The half sizes come from sys_scale_by_depth and gain one pixel on odd frames.
void fx_draw_turned_ellipse(const int32_t point[3], int16_t w, int16_t h, int32_t angle, uint8_t c, uint8_t e) {
    const FxTarget layer = fx_to_layer(1);
    sys_load_camera_view();
    const VertXYZ centre = fx_project_point(point[0], point[1], point[2]);
    const int16_t size[2] = {w, h};
    int16_t half[2] = {};
    sys_scale_by_depth(point, size, half);
    const int odd = static_cast<int>(g_frame_counter & 1);
    const float hw = static_cast<float>(half[0] + odd), hh = static_cast<float>(half[1] + odd);
    const float ct = plat_geo_cos(angle) / 4096.0f, st = plat_geo_sin(angle) / 4096.0f;
    // The point is found on an upright ellipse and then turned by the angle. rim(16) falls on
    // 4096, the same direction as rim(0), so the fan closes.
    auto rim = [&](int k) {
        const float x = hw * plat_geo_cos(256 * k) / 4096.0f, y = hh * plat_geo_sin(256 * k) / 4096.0f;
        return VertXYZ{centre.x + x * ct - y * st, centre.y + x * st + y * ct, centre.z};
    };
    // Blue is dropped on even frames: a level of 192 alternates between (192, 192, 0) and (192,
    // 192, 192).
    const FxColour inner = {c, c, static_cast<uint8_t>(odd ? c : 0)}, outer = {e, e, static_cast<uint8_t>(odd ? e : 0)};
    for (int k = 0; k < 16; k++) {
        const FxVertex t[3] = {vertex(centre, inner), vertex(rim(k), outer), vertex(rim(k + 1), outer)};
        fx_draw_gouraud_triangle(layer, t, true);
    }
}

void fx_draw_column_sprite(const EffectObject& o) {
    fx_draw_mode(fx_to_layer(1), 0, 1, 896, 256, 1);
    const int32_t point[3] = {o.x, o.z, o.height};
    fx_draw_turned_ellipse(point, o.screen_x, o.screen_y, o.depth_key, 192, 0);
}

void fx_run_actor_shake() { dispatch(k_shake, g_current_object->mode, *g_current_object); }
void fx_run_light_cylinder() { dispatch(k_cylinder, g_current_object->mode, *g_current_object); }
void fx_run_rising_pillar() { dispatch(k_pillar, g_current_object->mode, *g_current_object); }
void fx_run_falling_column() {
    EffectObject& o = *g_current_object;
    dispatch(k_column, o.mode, o);
    // Drawn after the state has run, so the sprite has this frame's size and place. The flag is
    // tested because the fade or the dispatch may just have ended the object.
    if (o.flags & OBJ_ACTIVE) fx_draw_column_sprite(o);
}
