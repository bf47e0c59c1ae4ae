// Glow particles that slide along the ground: the eight streams out of extra actor 0 (kind 44)
// and the well at field actor 1 that pours out rings of them on the scene's cue (46).
#include <algorithm>
#include <cstdint>

#include "core/data/game_state.h"
#include "core/media/camera.h"
#include "effects/fx_draw.h"
#include "effects/fx_draw_lights.h"
#include "effects/scene_visuals/scene_visuals.h"
#include "field/actors/field_actor.h"
#include "field/map/map.h"
#include "field/objects/effect_slots.h"
#include "platform/dispatch.h"
#include "platform/frame_loop.h"
#include "platform/geometry.h"

// Two small state machines, picked by the current object's mode, feed one shared pool of fading
// glow sprites kept in the effect scratch area. In both, the first state claims the scratch and
// empties the pool before anything is started, and the later running states start particles and
// then draw and move the whole pool once per call. The streams keep their source and targets in
// this global, while the well reads its actor's position afresh whenever it starts particles.
FxStreamPoints g_stream_points;

namespace {

using StateFn = void (*)(EffectObject&);

constexpr int32_t CELL = 0x10000;

// ---------------------------------------------------------------------------------------------
// Glow particles, over the scratch area

struct GlowParticle {
    // Both carry 16 fraction bits, 0x10000 to a cell, so a direction of 4096 moves a particle a
    // sixteenth of a cell per frame.
    int32_t x, z;
    int32_t height;        // 1/256 height units
    int32_t direction[3];  // x, z, height
    int32_t size;
    uint8_t brightness;
    uint8_t life;          // 0 free
    uint16_t unused;
};
static_assert(sizeof(GlowParticle) == 32);
constexpr int GLOW_PARTICLES = 128;

// The pool takes 128 * 32 = 4096 bytes of scratch. The pointer can be null, so users check it
// before touching a particle.
GlowParticle* particles() { return reinterpret_cast<GlowParticle*>(fx_effect_scratch()); }

void clear_particles() {
    if (GlowParticle* p = particles())
        for (int i = 0; i < GLOW_PARTICLES; i++) p[i].life = 0;
}

// Finding a slot does not reserve it: it stays free until the caller sets a nonzero life. Null
// means no scratch or a full pool.
GlowParticle* fx_alloc_glow_particle() {
    GlowParticle* all = particles();
    if (!all) return nullptr;
    GlowParticle* p = std::find_if(all, all + GLOW_PARTICLES, [](const GlowParticle& g) { return g.life == 0; });
    return p == all + GLOW_PARTICLES ? nullptr : p;
}

int32_t ground_fine(int32_t x, int32_t z) { return fld_ground_height(x, z) * 256; }

// The direction's x and z (and height) brought to length 4096.
void normalise(int32_t d[3]) {
    const LVector in = {d[0], d[1], d[2]};
    LVector out = {};
    plat_geo_normalize_lv(&in, &out);
    d[0] = out.x;
    d[1] = out.y;
    d[2] = out.z;
}

void draw_glow_particle(const GlowParticle& p) {
    const FxTarget row = fx_at_row(p.x, p.z, 1);
    fx_draw_mode(row, 0, 1, 704, 256, 0);
    // Height goes from 1/256 units back to the 16 fraction bits that x and z already have.
    const int32_t point[3] = {p.x, p.z, fx_wrap_mul(p.height, 256)};
    // A size of 4096 gives a reach of 64 before depth scaling; the clamp keeps the narrowing to 16
    // bits from wrapping.
    const int16_t reach = static_cast<int16_t>(std::clamp(p.size / 64, -32768, 32767));
    const int16_t extent[2] = {reach, reach};
    int16_t scaled[2] = {};
    sys_scale_by_depth(point, extent, scaled);
    const VertXYZ c = fx_project_point(point[0], point[1], point[2]);
    const float r = scaled[0];
    const FxColour grey = {p.brightness, p.brightness, p.brightness};
    fx_draw_textured_rect(row, c.x - r, c.y - r, c.x + r, c.y + r, 224, 48, 255, 79,
                          plat_texture_page_word(0, 1, 704, 256), plat_clut_word(160, 483), grey, true);
}

void fx_update_glow_particles() {
    GlowParticle* all = particles();
    if (!all) return;
    sys_load_camera_view();
    for (int i = 0; i < GLOW_PARTICLES; i++) {
        GlowParticle& p = all[i];
        if (p.life == 0) continue;
        // Drawn before it moves, so a new particle first shows exactly at its source.
        draw_glow_particle(p);
        p.x = fx_wrap_add(p.x, p.direction[0]);
        p.z = fx_wrap_add(p.z, p.direction[1]);
        p.height = fx_wrap_add(p.height, p.direction[2]);
        const int32_t ground = ground_fine(p.x, p.z);
        if (ground > p.height) {
            // Slides along the higher ground.
            p.height = ground;
            // With the climb removed, normalising restores the full 4096 to the level motion. A
            // slower particle speeds up here, since its old length is not kept.
            p.direction[2] = 0;
            normalise(p.direction);
        }
        p.size = fx_wrap_add(p.size, 4);
        // Brightness and life fall together. Callers start them equal, so the last draw is at
        // brightness 1; a life longer than the brightness would wrap the byte to 255.
        p.brightness--;
        p.life--;
    }
}

void start_particle(const int32_t at[3], const int32_t direction[3], uint8_t brightness, int32_t size, uint8_t life) {
    GlowParticle* p = fx_alloc_glow_particle();
    // With no free slot the particle is silently dropped.
    if (!p) return;
    p->x = at[0];
    p->z = at[1];
    p->height = at[2];
    std::copy(direction, direction + 3, p->direction);
    p->brightness = brightness;
    p->size = size;
    p->life = life;
}

// ---------------------------------------------------------------------------------------------
// Kind 44

constexpr int8_t STREAM_OFFSETS[FX_STREAM_TARGETS][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1},
                                                        {1, 1}, {-1, 1}, {1, -1}, {-1, -1}};

// The actor's height loses 8 fraction bits to match the particles' 1/256 units.
void source_at_actor() {
    const ObjectHead& a = g_extra_actors[0].head;
    g_stream_points.source[0] = a.x;
    g_stream_points.source[1] = a.z;
    g_stream_points.source[2] = a.height >> 8;
}

const StateFn k_streams[] = {
    [](EffectObject& o) {
        fx_claim_effect_scratch(o.slot);
        source_at_actor();
        for (int i = 0; i < FX_STREAM_TARGETS; i++) {
            int32_t* t = g_stream_points.targets[i];
            // Targets are set once, one cell out from the actor's starting position, and stay
            // there even if the actor moves later.
            t[0] = fx_wrap_add(g_stream_points.source[0], STREAM_OFFSETS[i][0] * CELL);
            t[1] = fx_wrap_add(g_stream_points.source[1], STREAM_OFFSETS[i][1] * CELL);
            t[2] = ground_fine(t[0], t[1]);
        }
        clear_particles();
        o.velocity_x = 512;
        o.mode = 1;
    },
    [](EffectObject& o) {
        // Counting down from 512, this fires at 512, 496 and so on to 16: 32 bursts of eight. With
        // a life of 128 frames at most eight bursts overlap, so 64 of the 128 slots are in use.
        if ((o.velocity_x & 0xFF) % 16 == 0) {
            for (const auto& t : g_stream_points.targets) {
                int32_t d[3];
                for (int axis = 0; axis < 3; axis++) d[axis] = fx_wrap_sub(t[axis], g_stream_points.source[axis]) >> 4;
                // Gives diagonals the same speed as straight streams: on level ground 4096, 4096
                // becomes about 2896 each.
                normalise(d);
                start_particle(g_stream_points.source, d, 128, 4096, 128);
            }
        }
        // Refreshed after the burst, so a burst leaves from the position stored on the previous
        // call.
        source_at_actor();
        fx_update_glow_particles();
        // At zero the next call deactivates the object, and particles still alive are no longer
        // drawn.
        if ((o.velocity_x = fx_wrap_sub(o.velocity_x, 1)) <= 0) o.mode = 2;
    },
    [](EffectObject&) { fld_deactivate_current(); },
};

// ---------------------------------------------------------------------------------------------
// Kind 46

constexpr uint8_t WELL_CUE = 3;
constexpr int WELL_RING = 16;

void well_point(int32_t p[3]) {
    const ObjectHead& a = g_field_actors[1].head;
    p[0] = a.x;
    p[1] = a.z;
    p[2] = a.height >> 8;
}

const StateFn k_well[] = {
    [](EffectObject& o) {
        fx_claim_effect_scratch(o.slot);
        clear_particles();
        o.mode = 1;
    },
    [](EffectObject& o) {
        // Timed by the global frame counter, not by the effect's own age, so the first glow can
        // come up to seven frames after setup.
        if ((g_frame_counter & 7) == 0) {
            int32_t p[3];
            well_point(p);
            const int32_t still[3] = {0, 0, 0};
            start_particle(p, still, 128, 2048, 128);
        }
        fx_update_glow_particles();
        if (g_script_scratch[0] == WELL_CUE) o.mode = 2;
    },
    [](EffectObject& o) {
        int32_t p[3];
        well_point(p);
        for (int k = 0; k < WELL_RING; k++) {
            // Sixteen steps of 256 make 4096, one full turn, so the ring is evenly spaced.
            const int32_t a = 256 * k;
            const int32_t d[3] = {plat_geo_sin(a) >> 2, plat_geo_cos(a) >> 2, 0};
            // Each call in this state adds another 16, so the pool soon fills and further starts
            // are dropped until older particles expire.
            start_particle(p, d, 64, 2048, 64);
        }
        fx_update_glow_particles();
        o.velocity_x = 64;
    },
};

}  // namespace

void fx_run_particle_streams() { dispatch(k_streams, g_current_object->mode, *g_current_object); }
void fx_run_particle_well() { dispatch(k_well, g_current_object->mode, *g_current_object); }
