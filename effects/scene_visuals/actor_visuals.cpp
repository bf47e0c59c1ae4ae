// Scene visuals on the extra actors and fixed places: the ray falling onto a model point (kind
// 1), the strip between two actors' points (16), the line chains (8), the star sigil (9) and
// the glow puffs over extra actor 0 (11).
#include <algorithm>
#include <cstdint>

#include "core/data/game_state.h"
#include "core/data/area_state.h"
#include "core/media/camera.h"
#include "core/media/sound_driver.h"
#include "effects/fx_draw.h"
#include "effects/fx_draw_lights.h"
#include "effects/scene_visuals/scene_visuals.h"
#include "field/actors/field_actor.h"
#include "field/field.h"
#include "field/map/area_record.h"
#include "field/objects/draw_pass.h"
#include "field/objects/effect_slots.h"
#include "field/script/move_script.h"
#include "platform/dispatch.h"
#include "platform/frame_loop.h"
#include "platform/geometry.h"

namespace {

using StateFn = void (*)(EffectObject&);

// Draws five separate effects on the current object: four choose a state by its mode, while the
// strip between two points has no states and is simply drawn again on each run. They keep their
// working values in the object's general fields, so kind is an actor index for the chains, a ray
// length for the star and a side in pixels for the puff. Ray and strip get their model points from
// fx_extra_actor_point, which checks the area's list first. Bytes of g_script_scratch carry
// signals between the scene and the chains and star.
constexpr int32_t CELL = 0x10000;
constexpr int32_t HALF_CELL = 0x8000;

// ---------------------------------------------------------------------------------------------
// Points of the extra actors' models

// ---------------------------------------------------------------------------------------------
// Ray and strip

constexpr int8_t RAY_ROW_OFFSET = 17;
constexpr RectI16 RAY_WINDOW = {0, 240, 16, 16};
constexpr RectI16 FULL_WINDOW = {0, 0, 256, 256};
constexpr uint8_t RAY_V_MASK = 0x15;

// A strip of the scrolling texture from the top edge's centre to the bottom edge's, each edge 16
// pixels wide; v scrolls with the frame count and runs on by the strip's height.
void draw_scrolling_strip(const FxTarget& row, float top_x, float top_y, float bottom_x, float bottom_y,
                          int height) {
    // The window confines texture reads to one small patch, which repeats along the strip; the
    // full window is put back at the end so that later drawing is not confined too.
    fx_draw_texture_window(row, RAY_WINDOW);
    const uint8_t v0 = static_cast<uint8_t>((g_frame_counter >> 2) & RAY_V_MASK);
    const uint8_t v1 = static_cast<uint8_t>(v0 + height);
    const FxVertex v[4] = {{top_x - 8, top_y, 0.01f, FX_BLACK, 0, v0},
                           {top_x + 8, top_y, 0.01f, FX_BLACK, 16, v0},
                           {bottom_x - 8, bottom_y, 0.01f, FX_BLACK, 0, v1},
                           {bottom_x + 8, bottom_y, 0.01f, FX_BLACK, 16, v1}};
    fx_draw_raw_textured_quad(row, v, plat_clut_word(176, 483), plat_texture_page_word(0, 0, 704, 256), false);
    fx_draw_texture_window(row, FULL_WINDOW);
}

// A placement record leaves work0 and work1 as the slot's last object did: the actor is taken
// modulo the four extra actors, and a point past the area's list draws nothing.
void ray_draw(EffectObject& o) {
    // The mask equals a modulo only while the number of extra actors is a power of two.
    const uint32_t actor = static_cast<uint32_t>(o.carrier) & (EXTRA_ACTOR_COUNT - 1);
    const ObjectHead& a = g_extra_actors[actor].head;
    o.x = a.x;
    o.z = a.z;
    o.height = a.height;
    int32_t p[3];
    if (!fx_extra_actor_point(actor, static_cast<uint32_t>(o.carrier_offset), p)) return;
    sys_load_camera_view();
    const VertXYZ s = fx_project_point(p[0], p[1], p[2]);
    // The strip hangs straight down from screen y 0 to the point, so its height is simply the
    // point's y.
    draw_scrolling_strip(fx_at_row(o.x, o.z, RAY_ROW_OFFSET), s.x, 0, s.x, s.y, fx_screen_int(s.y));
}

// The first state draws nothing and moves on. ray_draw neither changes the mode nor frees the
// object, so the ray stays until something else ends it.
const StateFn k_ray[] = {[](EffectObject&) { fx_next_state(); }, ray_draw};

// ---------------------------------------------------------------------------------------------
// Line chains

constexpr uint8_t CHAIN_LAYER = 5;
constexpr uint8_t CHAIN_SECOND = 50;  // '2'
constexpr uint8_t CHAIN_END = 52;     // '4'
constexpr int32_t CHAIN_X = 11 * CELL;
constexpr int32_t CHAIN_Z = 15 * CELL + HALF_CELL;
constexpr int32_t CHAIN2_Z = 19 * CELL + HALF_CELL;
constexpr int CHAIN_SEGMENTS_MAX = 512;  // a whole map's length in half cells
constexpr FxColour CHAIN_GREY = {192, 192, 192};
constexpr FxColour CHAIN_DARK = {48, 48, 48};

// Half-cell segments along z from (x, z) toward the actor, on the ground; the one that would pass
// the actor's z ends at the actor's point.
void draw_chain(const EffectObject& o, int32_t x, int32_t z, int32_t height, int32_t step, FxColour colour) {
    // kind holds the index of the field actor the chain leads to; an index past the actors draws
    // nothing.
    if (o.kind >= FIELD_ACTOR_COUNT) return;
    const ObjectHead& target = g_field_actors[o.kind].head;
    sys_load_camera_view();
    VertXYZ from = fx_project_point(x, z, height);
    // Held in 64 bits so that adding a step near the end of the 32-bit range cannot overflow.
    int64_t at = z;
    for (int k = 0; k < CHAIN_SEGMENTS_MAX; k++) {
        const int64_t next = at + step;
        // Works for both directions. With a step of half a cell from 15.5 and the actor at 17.2,
        // the ends are 16, 16.5, 17 and 17.2. An actor already behind the start gets one segment,
        // drawn backwards.
        const bool last = step > 0 ? next >= target.z : next <= target.z;
        const int32_t nz = last ? target.z : static_cast<int32_t>(next);
        // Points on the way follow the ground, but the last takes the actor's own height, which
        // may be off the ground. Its x stays the chain's, not the actor's.
        const int32_t nh = last ? target.height : fx_ground_word(x, nz);
        const VertXYZ to = fx_project_point(x, nz, nh);
        fx_draw_line(fx_to_layer(o.layer), from.x, from.y, to.x, to.y, colour, false);
        if (last) return;
        from = to;
        at = next;
    }
}

void chains_first(const EffectObject& o) { draw_chain(o, o.x, o.z, o.height, HALF_CELL, CHAIN_GREY); }
void chains_second(const EffectObject& o) {
    // The object's own position belongs to the first chain, so the second one's start and ground
    // height are worked out on each call. The negative step runs it toward lower z.
    draw_chain(o, CHAIN_X, CHAIN2_Z, fx_ground_word(CHAIN_X, CHAIN2_Z), -HALF_CELL, CHAIN_DARK);
}

const StateFn k_chains[] = {
    [](EffectObject& o) {
        o.x = CHAIN_X;
        o.z = CHAIN_Z;
        o.height = fx_ground_word(o.x, o.z);
        o.layer = CHAIN_LAYER;
        o.mode = 1;
    },
    [](EffectObject& o) {
        chains_first(o);
        // The test is for this exact value, so the scene has to leave 50 in the byte until this
        // state has run; going straight to 52 would keep the chains here.
        if (g_script_scratch[2] == CHAIN_SECOND) o.mode = 2;
    },
    [](EffectObject& o) {
        chains_first(o);
        chains_second(o);
        if (g_script_scratch[2] == CHAIN_END) o.mode = 3;
    },
    [](EffectObject&) { fld_deactivate_current(); },
};

// ---------------------------------------------------------------------------------------------
// Star sigil

constexpr uint8_t SIGIL_LAYER = 1;  // no spawner sets one; as the light kinds beside it
constexpr uint8_t SIGIL_DISC_FRAMES = 120;
constexpr int RAYS = 8;
constexpr int32_t RAY_TIP_ANGLE = 79;
constexpr int DISC_TRIANGLES = 24;
constexpr int32_t DISC_STEP = 170;
constexpr int32_t DISC_EVEN_ANGLE = 172;
constexpr uint16_t SOUND_RAY = 526;
constexpr uint16_t SOUND_SIGIL_DONE = 515;

struct StarRay {
    int16_t angles[3];
    // Added to the length once a frame: 8 toward 96 takes 12 frames, 16 toward 160 takes 10.
    uint8_t growth;
    uint8_t end;
    // Compared for equality, so it must be a multiple of growth. 0 cannot match, because the
    // length has already grown when it is tested.
    uint8_t chime;  // the length on the way that sounds too (0: none)
};
constexpr StarRay STAR_RAYS[RAYS] = {
    {{512, 0, 0}, 8, 96, 0},      {{113, 0, 2275}, 16, 160, 32}, {{341, 0, 512}, 16, 96, 0},
    {{227, 0, 3640}, 8, 96, 0},   {{796, 0, 1365}, 8, 96, 16},   {{568, 0, 2730}, 8, 96, 16},
    {{0, 0, 1820}, 8, 96, 0},     {{0, 0, 3072}, 8, 96, 16},
};

// Rays A to H in drawing order: work0, work1, owner, facing, counter, param, options, work2.
int32_t ray_length(const EffectObject& o, int i) {
    // The eight lengths are spread over unrelated fields, so whatever a spawner put there is gone
    // once sigil_start clears them.
    switch (i) {
    case 0: return o.carrier;
    case 1: return o.carrier_offset;
    case 2: return o.parameter;
    case 3: return o.facing;
    case 4: return o.half_mark;
    case 5: return o.kind;
    case 6: return o.behaviour_flags;
    default: return o.work_word;
    }
}
void set_ray_length(EffectObject& o, int i, int32_t n) {
    // Rays C to G sit in byte fields, so their end lengths must not pass 255 or the growth would
    // wrap and not reach its end.
    const auto b = static_cast<uint8_t>(n);
    switch (i) {
    case 0: o.carrier = n; break;
    case 1: o.carrier_offset = n; break;
    case 2: o.parameter = b; break;
    case 3: o.facing = b; break;
    case 4: o.half_mark = b; break;
    case 5: o.kind = b; break;
    case 6: o.behaviour_flags = b; break;
    default: o.work_word = n; break;
    }
}

// The object's matrix at its rotation, times the view; the caller pops it.
void push_object_view(EffectObject& o, int32_t rx, int32_t ry, int32_t rz) {
    // These angles are overwritten for each ray or triangle, so the object's rotation means
    // nothing between calls. They must be set before fld_object_matrix, which is given no angles
    // of its own.
    o.angle_x = rx;
    o.angle_z = ry;
    o.yaw = rz;
    plat_geo_push_matrix();
    Matrix m = {};
    fld_object_matrix(&m);
    fld_apply_view_to_matrix(&m);
}

// A thin triangle from the centre to two points `r` out, at angle 0 and at `tip`.
void draw_local_triangle(int32_t r, int32_t tip, FxColour centre, FxColour a, FxColour b) {
    // The callers clamp r to 4080 at most, which fits the 16-bit coordinates.
    const SVector v[3] = {{0, 0, 0, 0},
                          {static_cast<int16_t>(r), 0, 0, 0},
                          {static_cast<int16_t>((plat_geo_cos(tip) * r) >> 12),
                           static_cast<int16_t>((plat_geo_sin(tip) * r) >> 12), 0, 0}};
    float out[3][3];
    int32_t dq = 0;
    plat_geo_project3_z(&v[0], &v[1], &v[2], out[0], out[1], out[2], &dq);
    const FxVertex t[3] = {{out[0][0], out[0][1], out[0][2], centre, 0, 0},
                           {out[1][0], out[1][1], out[1][2], a, 0, 0},
                           {out[2][0], out[2][1], out[2][2], b, 0, 0}};
    fx_draw_gouraud_triangle(fx_to_layer(SIGIL_LAYER), t, true);
}

void draw_star_ray(EffectObject& o, int i, int32_t length) {
    const StarRay& r = STAR_RAYS[i];
    push_object_view(o, r.angles[0], r.angles[1], r.angles[2]);
    draw_local_triangle(16 * std::clamp(length, 0, 255), RAY_TIP_ANGLE, {40, 40, 40}, {110, 110, 110},
                        {100, 100, 100});
    plat_geo_pop_matrix();
}

void sigil_start(EffectObject& o) {
    o.x = 99 * CELL + HALF_CELL;
    o.z = 13 * CELL;
    o.height = 768 * CELL;
    o.angle_x = o.angle_z = o.yaw = 0;
    // Timer, colour and the two velocities are not touched by the rays; they wait here for
    // sigil_disc, which uses velocity_x as its radius and velocity_z as the opening of its odd
    // triangles.
    o.step_frames = SIGIL_DISC_FRAMES;
    o.colour_r = o.colour_g = o.colour_b = 255;
    o.velocity_x = 1;
    o.velocity_z = 0;
    for (int i = 0; i < RAYS; i++) set_ray_length(o, i, 0);
    sys_play_sound_effect(SOUND_RAY);
    o.mode = 1;
}

void sigil_ray(EffectObject& o) {
    // Modes 1 to 8 share this function, the mode itself naming the ray that grows; the state table
    // must therefore hold one entry for each ray.
    const int current = o.mode - 1;
    // Finished rays are drawn at their table length, not from the stored one.
    for (int i = 0; i < current; i++) draw_star_ray(o, i, STAR_RAYS[i].end);
    const StarRay& r = STAR_RAYS[current];
    const int32_t length = std::min<int32_t>(fx_wrap_add(ray_length(o, current), r.growth), r.end);
    // Draws the length from before this frame's growth: ray A shows 0 to 88 over its 12 frames,
    // and 96 once the next ray has taken over.
    draw_star_ray(o, current, ray_length(o, current));
    set_ray_length(o, current, length);
    if (length == r.chime) sys_play_sound_effect(SOUND_RAY);
    if (length < r.end) return;
    if (current < RAYS - 1) {
        // Announces the next ray; the first one was announced by sigil_start.
        sys_play_sound_effect(SOUND_RAY);
        o.mode++;
        return;
    }
    sys_play_sound_effect(SOUND_SIGIL_DONE);
    // Tells the scene that the last ray is done, as the disc begins.
    g_script_scratch[0]++;
    o.mode = RAYS + 1;
}

void sigil_disc(EffectObject& o) {
    if (o.step_frames == 0) {
        fld_deactivate_current();
        return;
    }
    // The rim brightens by 2 a frame while the centre stays at 255: with 120 frames left it is
    // -240 & 255 = 16, with 1 left it is 254.
    const auto rim = static_cast<uint8_t>(-(2 * o.step_frames) & 255);
    const FxColour centre = {o.colour_r, o.colour_g, o.colour_b};
    const int32_t radius = 16 * std::clamp(o.velocity_x, 0, 128);
    const int32_t odd_tip = std::clamp(o.velocity_z, 0, 182);
    for (int k = 0; k < DISC_TRIANGLES; k++) {
        // 4096 / 360 turns the timer into degrees, so the disc turns back one degree a frame. The
        // triangles start 170 apart, and 24 of them cover 4080 of the 4096 units.
        push_object_view(o, 0, 0, o.step_frames * 4096 / 360 + DISC_STEP * k);
        // The even triangles are open from the start and the odd ones spread from 0 between them,
        // so a fan of separate blades closes into a disc.
        draw_local_triangle(radius, k % 2 ? odd_tip : DISC_EVEN_ANGLE, centre, {rim, rim, rim}, {rim, rim, rim});
        plat_geo_pop_matrix();
    }
    // From 1 in steps of 4 this reaches 129 after 32 frames, which the clamp above holds at 128;
    // the odd triangles take 91 frames to open fully.
    if (o.velocity_x < 128) o.velocity_x += 4;
    if (o.velocity_z < 182) o.velocity_z = std::min(o.velocity_z + 2, 182);
    o.step_frames--;
}

const StateFn k_sigil[] = {sigil_start, sigil_ray, sigil_ray, sigil_ray, sigil_ray,
                           sigil_ray,   sigil_ray, sigil_ray, sigil_ray, sigil_disc};

// ---------------------------------------------------------------------------------------------
// Glow puff

constexpr uint8_t PUFF_LAYER = 3;
constexpr int DRIFT_STEPS = 16;
constexpr int8_t DRIFT[DRIFT_STEPS] = {-2, -1, -1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 2, 1};
constexpr int32_t PUFF_RISE = 32;

void puff_draw(const EffectObject& o) {
    if (g_field_draw_flags == 0) return;
    // kind is the puff's side in pixels, so growing it enlarges the picture about its centre.
    const float h = o.kind / 2.0f;
    const float x = o.float_screen_x, y = o.float_screen_y, z = o.float_screen_z;
    const FxVertex v[4] = {{x - h, y - h, z, FX_BLACK, 224, 48},
                           {x + h, y - h, z, FX_BLACK, 255, 48},
                           {x - h, y + h, z, FX_BLACK, 224, 80},
                           {x + h, y + h, z, FX_BLACK, 255, 80}};
    fx_draw_textured_quad(fx_to_layer(PUFF_LAYER), v, {o.colour_r, o.colour_g, o.colour_b},
                          plat_clut_word(160, 483), plat_texture_page_word(0, 1, 704, 256), true);
}

// Fades by `fade` a frame; false when the puff has gone (red at 0 frees it).
bool puff_fade(EffectObject& o, uint8_t fade) {
    // Tested before the subtraction, so a puff that has just reached black is still drawn once and
    // freed on the next run. From 128 that leaves 64 drawn frames at a fade of 2, or 32 at 4.
    if (o.colour_r == 0) {
        fld_deactivate_current();
        return false;
    }
    // Subtracts no more than is left, so a channel stops at 0 instead of wrapping round to bright.
    o.colour_r = static_cast<uint8_t>(o.colour_r - std::min(o.colour_r, fade));
    o.colour_g = static_cast<uint8_t>(o.colour_g - std::min(o.colour_g, fade));
    o.colour_b = static_cast<uint8_t>(o.colour_b - std::min(o.colour_b, fade));
    return true;
}

void puff_start(EffectObject& o) {
    const ObjectHead& a = g_extra_actors[0].head;
    o.float_screen_x = static_cast<float>(a.screen_x + 12);
    o.float_screen_y = static_cast<float>(a.screen_y - 56);
    o.float_screen_z = 0.01f;
    o.step_frames = 0;
    o.kind = 32;
    o.colour_r = o.colour_g = o.colour_b = 128;
    puff_draw(o);
    // The spawner picks the motion through behaviour_flags: 1 drifts, 2 rises on the screen, 3
    // climbs from a model point. A 0 would run this start again.
    o.mode = o.behaviour_flags;
}

void puff_drift(EffectObject& o) {
    o.float_screen_x -= 4;
    // The fade frees the puff as its timer reaches 64; the last step holds past the table.
    o.float_screen_y += DRIFT[std::min(o.step_frames / 4, DRIFT_STEPS - 1)];
    // On false the object has already been freed, so nothing more may be done with it.
    if (!puff_fade(o, 2)) return;
    if (o.step_frames % 4 == 0) o.kind++;
    o.step_frames++;
    puff_draw(o);
}

void puff_rise(EffectObject& o) {
    o.float_screen_y -= 2;
    if (!puff_fade(o, 4)) return;
    o.kind++;
    puff_draw(o);
}

void puff_from_point(EffectObject& o) {
    const ObjectHead& a = g_extra_actors[0].head;
    // The puff itself is the current object here, so it takes on the actor's rotation before the
    // model point is worked out.
    o.angle_x = a.angle_x;
    o.angle_z = a.angle_z;
    o.yaw = a.yaw;
    int32_t offset[3];
    fld_model_point_world(offset, static_cast<uint8_t>(o.carrier_offset));
    o.x = fx_wrap_add(a.x, offset[0]);
    o.z = fx_wrap_add(a.z, offset[1]);
    // The third offset is in whole height units and is scaled up by CELL; the first two are added
    // as they are.
    o.height = fx_wrap_add(a.height, fx_wrap_mul(offset[2], CELL));
    o.mode = 4;
}

void puff_climb(EffectObject& o) {
    // The climb is in the world, 32 height units a frame, and projected again each time, so the
    // puff keeps its place on the map when the camera moves.
    o.height = fx_wrap_add(o.height, PUFF_RISE * CELL);
    sys_load_camera_view();
    const VertXYZ s = fx_project_point(o.x, o.z, o.height);
    o.float_screen_x = s.x;
    o.float_screen_y = s.y;
    if (!puff_fade(o, 4)) return;
    o.kind++;
    puff_draw(o);
}

const StateFn k_puff[] = {puff_start, puff_drift, puff_rise, puff_from_point, puff_climb};

}  // namespace

static bool point_listed(uint32_t n) {
    // The area number is checked before it indexes the table, and the record and its list before n
    // is compared, so an area without model points lists none.
    if (g_area_number >= AREA_COUNT) return false;
    const AreaRecord* r = g_area_records[g_area_number];
    return r && r->model_points && n < r->model_point_count;
}

bool fx_extra_actor_point(uint32_t actor, uint32_t n, int32_t out[3]) {
    if (actor >= EXTRA_ACTOR_COUNT || !point_listed(n)) return false;
    ObjectHead& a = g_extra_actors[actor].head;
    // fld_model_point_world takes no actor, so the actor stands in as the current object for the
    // call. The real one must be put back before returning, as the callers go on using it.
    ObjectHead* const current = g_current_object;
    g_current_object = &a;
    int32_t offset[3];
    fld_model_point_world(offset, static_cast<uint8_t>(n));
    g_current_object = current;
    // The results are x, z and height, in the order fx_project_point takes them. On false, out is
    // left untouched.
    out[0] = fx_wrap_add(a.x, offset[0]);
    out[1] = fx_wrap_add(a.z, offset[1]);
    out[2] = fx_wrap_add(a.height, fx_wrap_mul(offset[2], CELL));
    return true;
}

void fx_run_ray_to_point() { dispatch(k_ray, g_current_object->mode, *g_current_object); }

void fx_run_strip_between() {
    EffectObject& o = *g_current_object;
    int32_t a[3], b[3];
    // Here the velocity fields name the first actor and point, the carrier fields the second. A
    // negative index becomes a huge unsigned number and is refused, so the strip is skipped.
    if (!fx_extra_actor_point(static_cast<uint32_t>(o.velocity_x), static_cast<uint32_t>(o.velocity_z), a) ||
        !fx_extra_actor_point(static_cast<uint32_t>(o.carrier), static_cast<uint32_t>(o.carrier_offset), b))
        return;
    // Indexing with velocity_x relies on the check above having passed. The first actor alone
    // decides the strip's depth row, wherever the second one stands.
    const ObjectHead& first = g_extra_actors[o.velocity_x].head;
    sys_load_camera_view();
    const VertXYZ top = fx_project_point(a[0], a[1], a[2]);
    const VertXYZ bottom = fx_project_point(b[0], b[1], b[2]);
    // Either point may be the higher on the screen, so the texture runs on by the distance without
    // its sign.
    const int height = std::abs(fx_screen_int(bottom.y) - fx_screen_int(top.y));
    draw_scrolling_strip(fx_at_row(first.x, first.z, RAY_ROW_OFFSET), top.x, top.y, bottom.x, bottom.y, height);
}

void fx_run_line_chains() { dispatch(k_chains, g_current_object->mode, *g_current_object); }
void fx_run_star_sigil() { dispatch(k_sigil, g_current_object->mode, *g_current_object); }
void fx_run_glow_puff() { dispatch(k_puff, g_current_object->mode, *g_current_object); }
