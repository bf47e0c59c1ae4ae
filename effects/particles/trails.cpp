// The glowing ball with its twisting trail (kind 74), the fixed ray burst (75) and the spark
// crackle (76). Each keeps the geometry matrix it found: pushed on entry, popped on exit.
#include "core/media/camera.h"
#include "core/media/sound_driver.h"
#include "effects/effects.h"
#include "effects/fx_draw.h"
#include "effects/fx_draw_particles.h"
#include "effects/particles/orb_steps.h"
#include "effects/particles/particles.h"
#include "field/actors/field_actor.h"
#include "field/map/map.h"
#include "field/objects/effect_slots.h"
#include "platform/dispatch.h"
#include "platform/frame_loop.h"
#include "platform/geometry.h"
#include "platform/random.h"

// Three timed effects share a wrapper that saves the geometry matrix around one state call per
// frame. The trail keeps a history of ball positions in the effect scratch area: each frame the
// history is shifted, a new head is written, both ribbon edges are worked out, and then the ribbon
// and the ball's glow are drawn. The ray burst keeps its shards in the same area behind the trail
// nodes, and the crackle draws fresh random lines without any records. In all three, velocity_x is
// a frame counter, not a speed. The twist angle and its switch are globals, so only one trail can
// run at a time.
uint16_t g_fx_twist_angle;
uint8_t g_fx_twist_on;

FxTrailNode* fx_trail_nodes() { return reinterpret_cast<FxTrailNode*>(fx_effect_scratch()); }

// Puts every node on the object, so the ribbon starts collapsed at the ball instead of stretching
// to stale scratch data. The edges a and b are not set here; fx_update_twisting_trail must run
// before the first draw.
void fx_init_twisting_trail() {
    g_fx_twist_angle = 0;
    g_fx_twist_on = 0;
    FxTrailNode* nodes = fx_trail_nodes();
    if (!nodes) return;
    const EffectObject& o = *g_current_object;
    for (int i = 0; i < FX_TRAIL_NODES; i++) {
        nodes[i].centre[0] = o.x;
        nodes[i].centre[1] = o.z;
        nodes[i].centre[2] = o.height;
        nodes[i].angle = 0;
    }
}

void fx_update_twisting_trail() {
    FxTrailNode* nodes = fx_trail_nodes();
    if (!nodes) return;
    // Copies from the tail forwards, so that each node is read before it is overwritten; the other
    // direction would spread node 0 over the whole trail. Node k thus holds the ball's place and
    // angle of k frames ago, and a twist travels down the ribbon.
    for (int i = FX_TRAIL_NODES - 1; i > 0; i--) nodes[i] = nodes[i - 1];
    const EffectObject& o = *g_current_object;
    // The ball bobs with a period of 32 frames.
    const int32_t bob = plat_geo_sin(static_cast<int32_t>(~(g_frame_counter << 7) & 0xFFFF)) * (1 << 10);
    nodes[0].centre[0] = o.x;
    nodes[0].centre[1] = o.z;
    // The sine peaks at 4096, so the bob reaches 4096 * 1024, or 64 height units, either way. It
    // goes only into the node, leaving the object's own height unchanged.
    nodes[0].centre[2] = fx_wrap_add(o.height, bob);
    nodes[0].angle = g_fx_twist_angle;
    if (g_fx_twist_on) {
        // One turn of 4096 in 64 frames, then the twist stops.
        g_fx_twist_angle = static_cast<uint16_t>((g_fx_twist_angle + 64) & 0xFFF);
        // The stop relies on hitting 0 exactly, which works because 64 divides 4096. A step that
        // does not divide it would pass over 0 and keep twisting.
        if (g_fx_twist_angle == 0) g_fx_twist_on = 0;
    }
    for (int i = 0; i < FX_TRAIL_NODES; i++) {
        FxTrailNode& n = nodes[i];
        // The two edges lie opposite each other around the centre. At angle 0 they are 4096 * 8 =
        // 0x8000, half a cell, away along z; at 1024, a quarter turn, they are 128 height units
        // above and below.
        const int32_t c = plat_geo_cos(n.angle) * 8, s = plat_geo_sin(n.angle) * (1 << 11);
        n.a[0] = n.b[0] = n.centre[0];
        n.a[1] = fx_wrap_add(n.centre[1], c);
        n.b[1] = fx_wrap_sub(n.centre[1], c);
        n.a[2] = fx_wrap_add(n.centre[2], s);
        n.b[2] = fx_wrap_sub(n.centre[2], s);
    }
}

static FxVertex trail_vertex(const int32_t p[3], uint8_t c) {
    const VertXYZ v = fx_project_point(p[0], p[1], p[2]);
    return {v.x, v.y, v.z, {c, static_cast<uint8_t>(c >> 1), static_cast<uint8_t>(c >> 1)}, 0, 0};
}

void fx_draw_twisting_trail() {
    const FxTarget t = fx_to_layer(1);
    fx_draw_mode(t, 0, 1, 960, 0, 1);
    sys_load_camera_view();
    const FxTrailNode* nodes = fx_trail_nodes();
    if (!nodes) return;
    uint8_t c = 64;
    FxVertex a = trail_vertex(nodes[0].a, c), b = trail_vertex(nodes[0].b, c);
    for (int k = 1; k < FX_TRAIL_NODES; k++) {
        // Node k is drawn at level 64 - k, so the tail dims. The level is a byte, so more than 65
        // nodes would wrap it round to bright.
        const uint8_t next = static_cast<uint8_t>(c - 1);
        const FxVertex na = trail_vertex(nodes[k].a, next), nb = trail_vertex(nodes[k].b, next);
        const FxVertex q[4] = {a, b, na, nb};
        fx_draw_gouraud_quad(t, q, true);
        // The far edge becomes the next quad's near edge, so neighbours meet without a gap and
        // each node is projected once.
        a = na;
        b = nb;
        c = next;
    }
}

void fx_draw_point_glow(const int32_t point[3], int16_t size, uint8_t centre, uint8_t rim) {
    const VertXYZ p = fx_project_point(point[0], point[1], point[2]);
    // One unit is added on odd frames, which makes the glow flicker.
    const int32_t r = fx_scaled_width(point, size) + static_cast<int32_t>(g_frame_counter & 1);
    fx_draw_glow_fan(fx_to_layer(1), p, r, {centre, centre, centre}, {rim, rim, rim}, true);
}

constexpr FxShardSpread FIXED_RAY_SPREAD = {32, 0x3FF, 0, 15, 1, 0};
void fx_init_fixed_ray(FxShard& ray) { fx_init_shard_spread(ray, FIXED_RAY_SPREAD); }

namespace {

using StateFn = void (*)(EffectObject&);

// The kinds' one frame with the matrix kept.
template <size_t N>
void run_keeping_matrix(const StateFn (&states)[N]) {
    // Drawing loads the camera view over the current matrix, so the caller's matrix has to be
    // saved even on frames where the object ends.
    plat_geo_push_matrix();
    dispatch(states, g_current_object->mode, *g_current_object);
    plat_geo_pop_matrix();
}

// ---------------------------------------------------------------------------------------------
// Kind 74

constexpr int32_t TRAIL_FRAMES = 180;
constexpr int32_t TWIST_AT = 165;
constexpr int32_t FOLLOW_UNTIL = 90;

void follow_actor(EffectObject& o) {
    const ObjectHead& a = g_field_actors[1].head;
    o.x = a.x;
    o.z = a.z;
    o.height = a.height;
}

void trail_start(EffectObject& o) {
    if (!fx_claim_scratch_or_end(o)) return;
    follow_actor(o);
    o.velocity_x = TRAIL_FRAMES;
    fx_init_twisting_trail();
    fx_next_state();
}

void trail_run(EffectObject& o) {
    // The counter falls from 180, so the twist starts on the 16th running frame. The ball follows
    // the actor for 90 frames, 180 down to 91, and then stays where it was, still bobbing, while
    // the trail catches up.
    if (o.velocity_x == TWIST_AT) g_fx_twist_on = 1;
    if (o.velocity_x > FOLLOW_UNTIL) follow_actor(o);
    fx_update_twisting_trail();
    fx_draw_twisting_trail();
    // The glow uses node 0 rather than the object, because only the node includes the bob.
    if (const FxTrailNode* nodes = fx_trail_nodes()) fx_draw_point_glow(nodes[0].centre, 128, 128, 0);
    if (--o.velocity_x == 0) fld_deactivate_current();
}

const StateFn k_trail[] = {trail_start, trail_run};

// ---------------------------------------------------------------------------------------------
// Kind 75

constexpr int FIXED_RAYS = 32;
constexpr int32_t RAY_LAST_FRAME = 184;

FxShard* fixed_rays() {
    uint8_t* s = fx_effect_scratch();
    // Skipping the trail nodes keeps the rays clear of them in the shared area; a larger node
    // count moves the rays further in.
    return s ? reinterpret_cast<FxShard*>(s + FX_TRAIL_NODES * sizeof(FxTrailNode)) : nullptr;
}

void rays_start(EffectObject& o) {
    if (!fx_claim_scratch_or_end(o)) return;
    o.x = 0x738000;
    o.z = 0xB8000;
    // The point is cell (115.5, 11.5), 128 units above the ground. Shifting as unsigned avoids a
    // left shift of a negative height. The point must be set before the rays are initialised,
    // since they start from the object.
    o.height = static_cast<int32_t>(static_cast<uint32_t>(fld_ground_height(o.x, o.z) + 128) << 16);
    for (int i = 0; i < FIXED_RAYS; i++) fx_init_fixed_ray(fixed_rays()[i]);
    o.velocity_x = 0;
    fx_next_state();
}

void rays_run(EffectObject& o) {
    // Unlike the other two counters this one rises; frames 0 to 184 are drawn, 185 in all.
    fx_draw_flaring_shards(fixed_rays(), FIXED_RAYS, o.velocity_x);
    if (++o.velocity_x > RAY_LAST_FRAME) fld_deactivate_current();
}

const StateFn k_rays[] = {rays_start, rays_run};

// ---------------------------------------------------------------------------------------------
// Kind 76

constexpr int32_t CRACKLE_FRAMES = 300;
constexpr int32_t CRACKLE_PERIOD = 30;
constexpr uint16_t SOUND_CRACKLE = 523;

void sparks_start(EffectObject& o) {
    o.x = 0x740000;
    o.z = 0x60000;
    o.height = static_cast<int32_t>(static_cast<uint32_t>(fld_ground_height(o.x, o.z)) << 16);
    o.velocity_x = CRACKLE_FRAMES;
    fx_next_state();
}

void crackle(const EffectObject& o) {
    int32_t p[2][2];
    for (auto& q : p) {
        // Each offset runs from -0x8000 to 0x7F00, up to half a cell either way. Both ends are
        // picked anew on every call, so the line jumps each frame.
        q[0] = fx_wrap_add(o.x, ((plat_rand() & 255) - 128) * 256);
        q[1] = fx_wrap_add(o.z, ((plat_rand() & 255) - 128) * 256);
    }
    sys_load_camera_view();
    const VertXYZ a = fx_project_point(p[0][0], p[0][1], o.height);
    const VertXYZ b = fx_project_point(p[1][0], p[1][1], o.height);
    fx_draw_line(fx_to_layer(1), a.x, a.y, b.x, b.y, {192, 192, 192}, false);
}

void sparks_run(EffectObject& o) {
    if (o.velocity_x % CRACKLE_PERIOD == 0) sys_play_sound_effect(SOUND_CRACKLE);
    // The first frame, at 300, has both sound and line. Then 299 to 285 are dark, 284 to 270 show
    // lines, and the sound plays again at 270. It is heard ten times, last at 30.
    if (o.velocity_x % CRACKLE_PERIOD < 15) crackle(o);
    if (--o.velocity_x == 0) fld_deactivate_current();
}

const StateFn k_sparks[] = {sparks_start, sparks_run};

}  // namespace

void fx_run_twisting_trail() { run_keeping_matrix(k_trail); }
void fx_run_fixed_ray_burst() { run_keeping_matrix(k_rays); }
void fx_run_spark_crackle() { run_keeping_matrix(k_sparks); }
