// Extra actors' models torn apart (kind 30: extra actor 0 outlined in a wire frame, then burst
// with shards and sparkles; kind 53: extra actor 1 burst with sparkles) and the burst of 32
// shards (31).
//
// The area data the models come from is read-only, so a dissolving actor is drawn from a copy
// of its polygons which the fragments rewrite; when the kind ends the actor is given its own
// polygons back.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "core/data/area_state.h"
#include "core/media/camera.h"
#include "core/media/sound_driver.h"
#include "effects/fx_draw.h"
#include "effects/fx_draw_particles.h"
#include "effects/map_gimmicks/map_gimmicks.h"
#include "effects/particles/particles.h"
#include "effects/scene_visuals/scene_visuals.h"
#include "field/actors/field_actor.h"
#include "field/map/area_record.h"
#include "field/map/area_tables.h"
#include "field/objects/draw_pass.h"
#include "field/objects/effect_slots.h"
#include "platform/dispatch.h"
#include "platform/frame_loop.h"
#include "platform/geometry.h"
#include "platform/random.h"

namespace {

using StateFn = void (*)(EffectObject&);

// ---------------------------------------------------------------------------------------------
// The scratch area: 16 shards, 16 sparkles, then the fragments

struct Sparkle {
    uint8_t active;
    uint8_t step;
    uint8_t timer;
    uint8_t brightness;
    int32_t position[3];   // x, z and height word
    int32_t direction[3];
    uint16_t size;
    uint16_t unused;
};
static_assert(sizeof(Sparkle) == 32);

constexpr int DISSOLVE_SHARDS = 16;
constexpr int SPARKLES_MAX = 16;
constexpr int FRAGMENTS_MAX = 55;

struct DissolveRecords {
    FxShard shards[DISSOLVE_SHARDS];
    Sparkle sparkles[SPARKLES_MAX];
    FxShatterFragment fragments[FRAGMENTS_MAX];
};
static_assert(sizeof(DissolveRecords) <= EFFECT_SCRATCH_SIZE);

DissolveRecords* records() { return reinterpret_cast<DissolveRecords*>(fx_effect_scratch()); }

// ---------------------------------------------------------------------------------------------
// The model the dissolving actor is drawn from

constexpr int DISSOLVE_MODEL_POLYGONS = 512;
uint8_t g_dissolve_model[DISSOLVE_MODEL_POLYGONS * AREA_MODEL_POLYGON_SIZE];

// What the actor drew from before, put back when the kind ends.
struct SavedModel {
    ObjectHead* actor;
    uint32_t sequence;
    uint32_t frame_table;
    ModelPolygonCopy copy;
};
SavedModel g_saved_model;

int16_t word_at(const uint8_t* p, int i) {
    int16_t v;
    std::memcpy(&v, p + 2 * i, 2);
    return v;
}

// The polygons the actor draws from and their count: its own copy when it has one, else the
// area's list when that lies wholly inside the area data; null for none.
const uint8_t* actor_polygons(const ObjectHead& a, uint32_t* count) {
    *count = 0;
    if (a.sequence == MODEL_OWN_POLYGONS) {
        const ModelPolygonCopy& c = g_model_own_polygons;
        if (!c.polygons) return nullptr;
        *count = std::min(a.frame_table, c.room);
        return c.polygons;
    }
    const AreaModelEntry* e = fld_model_entry(a);
    if (!e || !g_area_data) return nullptr;
    const uint32_t bytes = static_cast<uint32_t>(e->polygon_count) * AREA_MODEL_POLYGON_SIZE;
    if (e->polygons > g_area_data_size || bytes > g_area_data_size - e->polygons) return nullptr;
    *count = e->polygon_count;
    return g_area_data + e->polygons;
}

// The actor drawn from a copy of its polygons from now on; the copy's polygon count.
uint32_t take_model_copy(ObjectHead& a) {
    uint32_t count = 0;
    const uint8_t* from = actor_polygons(a, &count);
    count = std::min<uint32_t>(from ? count : 0, DISSOLVE_MODEL_POLYGONS);
    if (count) std::memmove(g_dissolve_model, from, count * AREA_MODEL_POLYGON_SIZE);
    // Saved only when the actor draws from something else: a second start keeps the first's.
    const bool ours = a.sequence == MODEL_OWN_POLYGONS && g_model_own_polygons.polygons == g_dissolve_model;
    if (!ours) g_saved_model = {&a, a.sequence, a.frame_table, g_model_own_polygons};
    g_model_own_polygons = {g_dissolve_model, DISSOLVE_MODEL_POLYGONS};
    a.sequence = MODEL_OWN_POLYGONS;
    a.frame_table = count;
    return count;
}

void give_model_back() {
    SavedModel& s = g_saved_model;
    if (!s.actor) return;
    s.actor->sequence = s.sequence;
    s.actor->frame_table = s.frame_table;
    g_model_own_polygons = s.copy;
    s.actor = nullptr;
}

// ---------------------------------------------------------------------------------------------
// Fragments

struct FragmentStyle {
    int count;       // polygons broken up at most
    int shift;       // of the outward velocity
    bool odd_fall;   // falls only on odd frames
};
constexpr FragmentStyle DISSOLVE_FRAGMENTS = {27, 8, true};
constexpr FragmentStyle BURST_FRAGMENTS = {55, 7, false};

// The fragments this object moves: as many as the copy has polygons, at most the style's count.
int fragment_count(const ObjectHead& actor, const FragmentStyle& style) {
    if (actor.sequence != MODEL_OWN_POLYGONS || g_model_own_polygons.polygons != g_dissolve_model) return 0;
    return static_cast<int>(std::min<uint32_t>(actor.frame_table, static_cast<uint32_t>(style.count)));
}

void fx_prepare_model_fragments(ObjectHead& actor, const FragmentStyle& style) {
    take_model_copy(actor);
    if (DissolveRecords* r = records())
        fx_setup_fragments(r->fragments, g_dissolve_model, fragment_count(actor, style), style.shift);
}

void fx_move_model_fragments(const ObjectHead& actor, const FragmentStyle& style) {
    const bool falls = !style.odd_fall || (g_frame_counter & 1);
    if (DissolveRecords* r = records())
        fx_tumble_fragments(r->fragments, g_dissolve_model, fragment_count(actor, style), falls ? 1 : 0);
}

// ---------------------------------------------------------------------------------------------
// Sparkles

void fx_init_sparkle(Sparkle& s) {
    fx_start_spark_from_object(s.position, s.direction, 8);
    s.active = 1;
    s.step = 0;
    s.size = 0;
    s.brightness = 64;
    s.timer = 4;
}

void init_sparkles(int count) {
    if (DissolveRecords* r = records())
        for (int i = 0; i < SPARKLES_MAX; i++) {
            r->sparkles[i].active = 0;
            if (i < count) fx_init_sparkle(r->sparkles[i]);
        }
}

void draw_sparkle(const Sparkle& s, int blend) {
    const VertXYZ p = fx_project_point(s.position[0], s.position[1], s.position[2]);
    const int16_t extent[2] = {static_cast<int16_t>(s.size), static_cast<int16_t>(s.size)};
    int16_t scaled[2] = {};
    sys_scale_by_depth(s.position, extent, scaled);
    const float h = scaled[0] / 2.0f;
    const FxColour grey = {s.brightness, s.brightness, s.brightness};
    fx_draw_textured_rect(fx_at_row(s.position[0], s.position[1], 2), p.x - h, p.y - h, p.x + h, p.y + h, 224, 48,
                          255, 79, plat_texture_page_word(0, blend, 704, 256), plat_clut_word(160, 483), grey, true);
}

void move_sparkle(Sparkle& s, int times) {
    for (int axis = 0; axis < 3; axis++)
        s.position[axis] = fx_wrap_add(s.position[axis], fx_wrap_mul(s.direction[axis], times));
}

// Steps and draws every active sparkle; true when any was active.
bool fx_update_sparkles(int blend) {
    DissolveRecords* r = records();
    if (!r) return false;
    bool any = false;
    sys_load_camera_view();
    for (Sparkle& s : r->sparkles) {
        if (!s.active) continue;
        any = true;
        if (s.step == 0) {
            move_sparkle(s, 2);
            s.size = static_cast<uint16_t>(s.size + 128);
            if (--s.timer == 0) {
                s.timer = 64;
                s.step = 1;
            }
        } else {
            move_sparkle(s, 1);
            s.brightness--;
            if (--s.timer == 0) s.active = 0;
        }
        draw_sparkle(s, blend);
    }
    return any;
}

// ---------------------------------------------------------------------------------------------
// Wire frame

void fx_draw_wire_frame(uint8_t grey) {
    ObjectHead* const current = g_current_object;
    ObjectHead& a = g_extra_actors[0].head;
    g_current_object = &a;
    plat_geo_push_matrix();
    Matrix m = {};
    fld_object_matrix(&m);
    fld_apply_view_to_matrix(&m);
    fx_draw_mode(fx_to_layer(1), 0, 1, 896, 256, 0);
    uint32_t count = 0;
    const uint8_t* polygons = actor_polygons(a, &count);
    for (uint32_t i = 0; polygons && i < count; i++) {
        const uint8_t* p = polygons + i * AREA_MODEL_POLYGON_SIZE;
        SVector v[4];
        for (int k = 0; k < 4; k++) v[k] = {word_at(p, 1 + 3 * k), word_at(p, 2 + 3 * k), word_at(p, 3 + 3 * k), 0};
        float s[4][3];
        int32_t dq = 0;
        plat_geo_project4_z(&v[0], &v[1], &v[2], &v[3], s[0], s[1], s[2], s[3], &dq);
        if (sys_winding_cross2d(s[0], s[1], s[2]) <= 0 && sys_winding_cross2d(s[2], s[3], s[0]) <= 0) continue;
        FxVertex line[4];
        for (int k = 0; k < 4; k++) line[k] = {s[k][0], s[k][1], s[k][2], FX_BLACK, 0, 0};
        fx_draw_polyline4(fx_to_layer(1), line, {grey, grey, grey}, true);
    }
    plat_geo_pop_matrix();
    g_current_object = current;
}

// ---------------------------------------------------------------------------------------------
// Kind 30

constexpr FxShardSpread DISSOLVE_SPREAD = {16, 0x3FF, 0, 3, 10, 0};
constexpr int DISSOLVE_SPARKLES = 8;
constexpr int BURST_SPARKLES = 16;

void dissolve_shards() {
    fx_draw_flaring_shards(records() ? records()->shards : nullptr, DISSOLVE_SHARDS, 0);
}

const StateFn k_dissolve[] = {
    [](EffectObject& o) {
        fx_claim_effect_scratch(o.slot);
        if (DissolveRecords* r = records())
            for (FxShard& s : r->shards) fx_init_shard_spread(s, DISSOLVE_SPREAD);
        init_sparkles(DISSOLVE_SPARKLES);
        fx_prepare_model_fragments(g_extra_actors[0].head, DISSOLVE_FRAGMENTS);
        o.step_frames = 0;
        o.mode = 1;
    },
    [](EffectObject& o) {
        fx_draw_wire_frame(o.step_frames);
        o.step_frames = static_cast<uint8_t>(o.step_frames + 2);
        if (o.step_frames < 128) return;
        sys_play_sound_effect(518);
        sys_play_sound_effect(526);
        sys_play_sound_effect(515);
        o.step_frames = 0;
        o.mode = 2;
    },
    [](EffectObject& o) {
        dissolve_shards();
        fx_move_model_fragments(g_extra_actors[0].head, DISSOLVE_FRAGMENTS);
        if (!fx_update_sparkles(1)) o.mode = 3;
    },
    [](EffectObject& o) {
        give_model_back();
        g_extra_actors[0].head.flags &= static_cast<uint8_t>(~OBJ_ACTIVE);
        o.mode = 4;
    },
    [](EffectObject&) { fld_deactivate_current(); },
};

// ---------------------------------------------------------------------------------------------
// Kind 53

const StateFn k_burst[] = {
    [](EffectObject& o) {
        fx_claim_effect_scratch(o.slot);
        init_sparkles(BURST_SPARKLES);
        fx_prepare_model_fragments(g_extra_actors[1].head, BURST_FRAGMENTS);
        o.mode = 1;
    },
    [](EffectObject& o) {
        fx_move_model_fragments(g_extra_actors[1].head, BURST_FRAGMENTS);
        if (!fx_update_sparkles(2)) o.mode = 2;
    },
    [](EffectObject&) {
        give_model_back();
        g_extra_actors[1].head.flags &= static_cast<uint8_t>(~OBJ_ACTIVE);
        fld_deactivate_current();
    },
};

}  // namespace

void fx_run_model_dissolve() { dispatch(k_dissolve, g_current_object->mode, *g_current_object); }
void fx_run_model_burst() { dispatch(k_burst, g_current_object->mode, *g_current_object); }
// The same burst as kind 114's.
void fx_run_ray_burst() { fx_run_shard_burst(); }
