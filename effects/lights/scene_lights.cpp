// Scene lights (kind 73): ten light effects of one story scene, the sub-kind in the mode byte and
// its state in the state byte. The work words are the sub-kinds' counters, targets, velocities
// and palette steps: velocity_x, velocity_z, vertical_velocity (A, B, C) and carrier,
// carrier_offset (D, E).
#include "areas/areas.h"
#include "core/media/sound_driver.h"
#include "effects/effects.h"
#include "effects/fx_draw_lights.h"
#include "effects/lights/lights.h"
#include "field/objects/effect_slots.h"
#include "field/party/party_actor.h"
#include "platform/dispatch.h"
#include "platform/frame_loop.h"

namespace {

using StateFn = void (*)(EffectObject&);

constexpr uint16_t SOUND_RIBBON_SWOOP = 514;
constexpr uint16_t SOUND_RIBBON_SWELL = 515;
constexpr uint16_t SOUND_RIBBON_SECOND = 516;
constexpr uint16_t SOUND_RAYS = 517;
constexpr uint16_t SOUND_RING = 521;

constexpr int32_t CELL = 0x10000;
constexpr uint16_t RIBBON_WIDTH = 192;

void next(EffectObject& o) { o.state++; }
void end(EffectObject&) { fld_deactivate_current(); }

void settle_on_ground(EffectObject& o) { o.height = fx_ground_word(o.x, o.z); }

void take_leader_point(EffectObject& o) {
    o.x = g_party_actors[0].head.x;
    o.z = g_party_actors[0].head.z;
}

// Reached or passed along one axis in the direction of its step; an axis that does not move has
// arrived only on its target.
bool arrived_on(int32_t at, int32_t target, int32_t step) {
    return step > 0 ? at >= target : step < 0 ? at <= target : at == target;
}

void ribbon_frame() {
    fx_update_ribbon(g_fx_ribbon);
    fx_draw_ribbon(g_fx_ribbon);
}

// ---------------------------------------------------------------------------------------------
// Sub-kind 0: eight orbs scattered round the point, one every 8 frames.

void orbs_start(EffectObject& o) {
    fx_clear_orbs();
    // The scene gives this sub-kind only its point: the orbs start on the ground there, as the
    // other sub-kinds' do, and their rise sound listens to a byte of the object's own.
    settle_on_ground(o);
    o.kind = 0;
    o.velocity_x = 64;
    next(o);
}

void orbs_spawn(EffectObject& o) {
    if ((o.velocity_x & 7) == 0)
        if (FxOrb* orb = fx_find_free_orb()) fx_spawn_orb_scatter(*orb);
    fx_run_orbs();
    if (--o.velocity_x == 0) next(o);
}

void orbs_finish(EffectObject&) {
    if (!fx_run_orbs()) fld_deactivate_current();
}

const StateFn k_orbs[] = {orbs_start, orbs_spawn, orbs_finish};

// ---------------------------------------------------------------------------------------------
// Sub-kind 1: area 85's palette row brought back toward its backup colours.

void palette_start(EffectObject& o) {
    o.velocity_z = -8;
    next(o);
}

void palette_step(EffectObject& o) {
    area_085_shift_palette(static_cast<int8_t>(o.velocity_z));
    if ((g_frame_counter & 15) == 0) o.velocity_z++;
    if (o.velocity_z == 0) fld_deactivate_current();
}

const StateFn k_palette[] = {palette_start, palette_step};

// ---------------------------------------------------------------------------------------------
// Sub-kinds 2 and 9: the ribbon swooping down (2) or flying straight (9) to a target, then
// collapsing into a disc that swells and shrinks away.

void ribbon_hold(EffectObject& o) {
    ribbon_frame();
    if (--o.step_frames != 0) return;
    sys_play_sound_effect(SOUND_RIBBON_SWELL);
    o.step_frames = 32;
    next(o);
}

void ribbon_swell(EffectObject& o) {
    ribbon_frame();
    g_fx_ribbon.width = static_cast<uint16_t>(g_fx_ribbon.width + 6);
    if (--o.step_frames != 0) return;
    o.step_frames = 32;
    next(o);
}

void ribbon_shrink(EffectObject& o) {
    ribbon_frame();
    g_fx_ribbon.width = static_cast<uint16_t>(g_fx_ribbon.width - 12);
    if (--o.step_frames == 0) next(o);
}

void swoop_start(EffectObject& o) {
    g_fx_ribbon.width = RIBBON_WIDTH;
    o.vertical_velocity = 0;
    for (int i = 0; i < 16; i++) {
        o.vertical_velocity = fx_wrap_add(o.vertical_velocity, 0x800000);
        o.x = fx_wrap_add(o.x, CELL);
        o.height = fx_wrap_add(o.height, o.vertical_velocity);
    }
    sys_play_sound_effect(SOUND_RIBBON_SWOOP);
    o.vertical_velocity = -o.vertical_velocity;
    next(o);
}

void swoop_glide(EffectObject& o) {
    ribbon_frame();
    o.x = fx_wrap_sub(o.x, CELL);
    o.height = fx_wrap_add(o.height, o.vertical_velocity);
    if (o.vertical_velocity != 0) o.vertical_velocity = fx_wrap_add(o.vertical_velocity, 0x800000);
    if (arrived_on(o.x, o.velocity_x, -CELL) && arrived_on(o.z, o.velocity_z, 0)) {
        o.step_frames = 47;
        next(o);
    }
}

const StateFn k_swoop[] = {swoop_start, swoop_glide, ribbon_hold, ribbon_swell, ribbon_shrink, next, next, end};

void flight_start(EffectObject& o) {
    g_fx_ribbon.width = RIBBON_WIDTH;
    for (int i = 0; i < 32; i++) fx_update_ribbon(g_fx_ribbon);
    if (o.kind != 0) sys_play_sound_effect(SOUND_RIBBON_SWELL);
    next(o);
}

void flight_fly(EffectObject& o) {
    ribbon_frame();
    o.x = fx_wrap_add(o.x, o.velocity_x);
    o.z = fx_wrap_add(o.z, o.velocity_z);
    o.height = fx_wrap_add(o.height, o.vertical_velocity);
    if (arrived_on(o.x, o.carrier, o.velocity_x) && arrived_on(o.z, o.carrier_offset, o.velocity_z)) {
        o.step_frames = 47;
        next(o);
    }
}

// Without a param the flight ends at its target; with one it goes on to the disc.
void flight_arrive(EffectObject& o) {
    ribbon_frame();
    if (--o.step_frames != 0) return;
    if (o.kind == 0) {
        fld_deactivate_current();
        return;
    }
    sys_play_sound_effect(SOUND_RIBBON_SECOND);
    o.step_frames = 32;
    next(o);
}

const StateFn k_flight[] = {flight_start, flight_fly, flight_arrive, ribbon_swell, ribbon_shrink, next, next, end};

// ---------------------------------------------------------------------------------------------
// Sub-kinds 3 and 4: rays rising round the point feed the column's brightness, which then lifts
// away. Both follow one schedule: interval i (16 frames of the 95 counted down in A) adds count[i]
// in every frame whose A & mask[i] is 0.

const uint8_t k_feed_mask[8] = {3, 1, 0, 0, 0, 0, 0, 0};
const uint8_t k_feed_count[8] = {1, 1, 1, 2, 3, 4, 0, 0};

// The count of this frame (0 when the frame adds nothing); the interval moves on every 16th.
uint8_t feed_step(EffectObject& o) {
    const uint8_t i = o.step_frames & 7;
    const uint8_t count = (o.velocity_x & k_feed_mask[i] & 0xFF) == 0 ? k_feed_count[i] : 0;
    if ((o.velocity_x & 15) == 0) o.step_frames++;
    return count;
}

void feed_start(EffectObject& o) {
    settle_on_ground(o);
    o.step_frames = 0;
    o.velocity_x = 95;
}

void rays_start(EffectObject& o) {
    feed_start(o);
    fx_clear_rays();
    sys_play_sound_effect(SOUND_RAYS);
    next(o);
}

void rays_spawn(EffectObject& o) {
    const uint8_t count = feed_step(o);
    // The column comes from sub-kind 4, started with this one; without it the rays feed nothing.
    if (count && g_fx_light_column_current) g_fx_light_column_current->brightness += count;
    for (uint8_t k = 0; k < count; k++)
        if (FxRay* ray = fx_find_free_ray()) fx_spawn_ray(*ray);
    fx_run_rays();
    if (--o.velocity_x == 0) next(o);
}

void rays_finish(EffectObject&) {
    if (!fx_run_rays()) fld_deactivate_current();
}

const StateFn k_rays[] = {rays_start, rays_spawn, rays_finish};

void column_start(EffectObject& o) {
    feed_start(o);
    FxLightColumn& c = g_fx_light_column;
    g_fx_light_column_current = &c;
    c.x = o.x;
    c.z = o.z;
    c.height = o.height;
    c.brightness = 0;
    next(o);
}

void column_feed(EffectObject& o) {
    FxLightColumn& c = g_fx_light_column;
    c.brightness = static_cast<uint16_t>(c.brightness + feed_step(o));
    fx_draw_light_column(c);
    if (--o.velocity_x != 0) return;
    o.velocity_x = 16;
    next(o);
}

void column_glow(EffectObject& o) {
    FxLightColumn& c = g_fx_light_column;
    c.brightness = static_cast<uint16_t>(c.brightness + 4);
    fx_draw_light_column(c);
    if (--o.velocity_x == 0) next(o);
}

void column_lift(EffectObject&) {
    FxLightColumn& c = g_fx_light_column;
    c.height = fx_wrap_add(c.height, 0x1000000);
    fx_draw_light_column(c);
    if (c.height >= 0x10000000) fld_deactivate_current();
}

const StateFn k_column[] = {column_start, column_feed, column_glow, column_lift};

// ---------------------------------------------------------------------------------------------
// Sub-kinds 5 to 7: the ring sweeping the sphere down (5) or up (7); the orbs inside it (6),
// which step the trail the ring set up once more each frame.

void ring_setup(EffectObject& o, uint16_t tilt) {
    settle_on_ground(o);
    FxRingTrail& t = g_fx_ring_trail;
    g_fx_ring_trail_current = &t;
    t.x = o.x;
    t.z = o.z;
    t.height = fx_wrap_add(o.height, 0x2000000);
    t.tilt = tilt;
    fx_init_ring_trail(t);
    o.velocity_x = 40;
    next(o);
}

void ring_down_start(EffectObject& o) {
    ring_setup(o, 0);
    sys_play_sound_effect(SOUND_RING);
}

void ring_up_start(EffectObject& o) {
    take_leader_point(o);
    ring_setup(o, 2048);
}

void ring_sweep(EffectObject& o, int16_t step) {
    FxRingTrail& t = *g_fx_ring_trail_current;
    fx_run_ring_trail(t);
    if (o.velocity_x > 8) t.tilt = static_cast<uint16_t>(t.tilt + step);
    if (--o.velocity_x == 0) fld_deactivate_current();
}

void ring_down(EffectObject& o) { ring_sweep(o, 64); }
void ring_up(EffectObject& o) { ring_sweep(o, -64); }

const StateFn k_ring_down[] = {ring_down_start, ring_down};
const StateFn k_ring_up[] = {ring_up_start, ring_up};

void inner_orbs_start(EffectObject& o) {
    take_leader_point(o);
    settle_on_ground(o);
    fx_clear_orbs();
    o.velocity_x = 40;
    o.kind = 1;  // these orbs rise without their sound
    next(o);
}

void inner_orbs_spawn(EffectObject& o) {
    // The ring's own sub-kind set the trail up in the same frame; with none there is no trail.
    if (g_fx_ring_trail_current) fx_run_ring_trail(*g_fx_ring_trail_current);
    if (o.velocity_x > 8) {
        FxOrb* orb = fx_find_free_orb();
        if ((o.velocity_x & 3) == 0 && orb) fx_spawn_orb_in_sphere(*orb);
    }
    fx_run_orbs();
    if (--o.velocity_x == 0) next(o);
}

const StateFn k_inner_orbs[] = {inner_orbs_start, inner_orbs_spawn, orbs_finish};

// ---------------------------------------------------------------------------------------------
// Sub-kind 8: the dome round the leader for 120 frames.

void dome_start(EffectObject& o) {
    take_leader_point(o);
    settle_on_ground(o);
    fx_build_dome_mesh();
    o.velocity_x = 120;
    next(o);
}

void dome_show(EffectObject& o) {
    fx_draw_dome();
    if (--o.velocity_x == 0) fld_deactivate_current();
}

const StateFn k_dome[] = {dome_start, dome_show};

// ---------------------------------------------------------------------------------------------

template <size_t N>
void run(const StateFn (&states)[N]) {
    EffectObject& o = *g_current_object;
    dispatch(states, o.state, o);
}

void sub_orbs() { run(k_orbs); }
void sub_palette() { run(k_palette); }
void sub_swoop() { run(k_swoop); }
void sub_rays() { run(k_rays); }
void sub_column() { run(k_column); }
void sub_ring_down() { run(k_ring_down); }
void sub_inner_orbs() { run(k_inner_orbs); }
void sub_ring_up() { run(k_ring_up); }
void sub_dome() { run(k_dome); }
void sub_flight() { run(k_flight); }

void (*const k_sub_kinds[])() = {sub_orbs,       sub_palette,    sub_swoop,   sub_rays, sub_column,
                                 sub_ring_down, sub_inner_orbs, sub_ring_up, sub_dome, sub_flight};

}  // namespace

void fx_run_scene_lights() { dispatch(k_sub_kinds, g_current_object->mode); }
