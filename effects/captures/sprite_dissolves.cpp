// The sprite dissolves: a field object's picture turned into one-pixel particles that fly in and
// settle or wait and fly off (kind 161); kind 163 then waits for cue 41, captures a second
// picture and gathers it back.
#include <algorithm>

#include "core/data/game_state.h"
#include "core/media/camera.h"
#include "core/media/sound_driver.h"
#include "effects/captures/captures.h"
#include "field/actors/field_actor.h"
#include "field/objects/animation.h"
#include "field/objects/effect_slots.h"
#include "field/party/party_actor.h"
#include "platform/dispatch.h"

// Carries a sprite dissolve through a table of states: make a posed copy, read its captured
// picture, scan it into particles over two frames, then fly them for 80 frames. The source object
// is found through the packed reference in sprite_data, which is resolved anew at each use. The
// particle array and its count are shared by both kinds, so they hold one dissolve at a time. The
// longer table goes through capture, read and scan a second time before gathering the particles.
// The pool functions at the end pack and unpack the references.
FxPixel g_fx_dissolve_pixels[FX_DISSOLVE_PIXELS_MAX];
uint16_t g_fx_dissolve_count;

namespace {

using StateFn = void (*)(EffectObject&);

constexpr uint8_t COPY_KIND = 58;
constexpr uint8_t COPY_STATE = 2;
constexpr uint8_t DISSOLVE_FRAMES = 80;
constexpr int SCAN_ROWS = 60;
constexpr uint16_t SOUND_DISSOLVE = 524;
constexpr uint8_t SECOND_CAPTURE_CUE = 41;
constexpr uint8_t GATHERED_CUE = 43;
constexpr uint8_t SECOND_POSE = 7;

ObjectHead* source_of(const EffectObject& o) { return fx_referenced_object(o.sprite_data); }
// Caps the stored count at the array size, so that loops over the particles stay inside
// g_fx_dissolve_pixels.
int dissolve_count() { return std::min<int>(g_fx_dissolve_count, FX_DISSOLVE_PIXELS_MAX); }

// The copy as the dissolves leave it: the leader-strike kind's state 2, at the box's anchor.
ObjectHead* begin_copy(const EffectObject& o) {
    ObjectHead* copy = fx_capture_copy_begin(source_of(o), k_fx_dissolve_box.anchor_x, k_fx_dissolve_box.anchor_y);
    // Without a copy the callers skip the drawing but still go on to the next state.
    if (!copy) return nullptr;
    copy->mode = COPY_STATE;
    copy->state = 0;
    copy->slot = COPY_KIND;
    return copy;
}

// Passed to fx_capture_copy_end as a callback and working on g_current_object. An object without
// DRAW_SPRITE_DATA keeps its pose; model 0 has its own animation numbers and also gets variant 0.
void strike_pose() {
    ObjectHead& c = *g_current_object;
    if (!(c.draw_flags & DRAW_SPRITE_DATA)) return;
    if (c.model_id == 0) {
        fld_set_animation_at(77, 28);
        c.variant = 0;
    } else {
        fld_set_animation_at(80, 36);
    }
}

void second_pose() { fld_set_animation(SECOND_POSE); }

void fx_capture_sprite(EffectObject& o) {
    if (ObjectHead* copy = begin_copy(o)) {
        if (copy->draw_flags & DRAW_SPRITE_DATA) fx_capture_draw_from_images(*copy);
        fx_capture_copy_end(*copy, strike_pose);
    }
    o.step_frames = 2;
    fx_next_state();
}

void fx_capture_sprite_b(EffectObject& o) {
    // The state repeats without effect until the script cue is 41; only then does the second
    // capture begin.
    if (g_script_scratch[0] != SECOND_CAPTURE_CUE) return;
    if (ObjectHead* copy = begin_copy(o)) {
        fx_capture_draw_from_images(*copy);
        fx_capture_copy_end(*copy, second_pose);
    }
    o.step_frames = 2;
    fx_next_state();
}

void fx_read_sprite_pixels(EffectObject& o) {
    // Until the capture is due this returns early and the same state runs again.
    if (!fx_read_capture_when_due(o, k_fx_dissolve_box)) return;
    // The scan appends after the current count, so the count must be 0 before the first half.
    // step_frames changes its role here, from capture wait to number of the half being scanned.
    g_fx_dissolve_count = 0;
    o.step_frames = 0;
    fx_next_state();
}

// Half the rows in each of two frames.
void fx_make_pixel_particles(EffectObject& o) {
    const uint16_t* image = reinterpret_cast<const uint16_t*>(fx_effect_scratch());
    // Without the scratch area there is no picture to scan, so the whole effect ends here.
    if (!image) {
        fld_deactivate_current();
        return;
    }
    const uint8_t t = o.step_frames;
    const ObjectHead* source = source_of(o);
    // If the reference no longer resolves, nothing is added, but the states still run on with the
    // particles counted so far.
    if (source && t < 2) {
        sys_load_camera_view();
        const VertXYZ at = fx_project_point(source->x, source->z, source->height);
        // Frame 0 scans rows 0 to 59 and frame 1 rows 60 to 119. The second call starts at the
        // count the first one returned, so its particles follow the earlier ones.
        g_fx_dissolve_count = static_cast<uint16_t>(fx_scan_capture(image, k_fx_dissolve_box, SCAN_ROWS * t, SCAN_ROWS * (t + 1),
                                                                    at, g_fx_dissolve_pixels, dissolve_count(),
                                                                    FX_DISSOLVE_PIXELS_MAX));
    }
    o.step_frames = static_cast<uint8_t>(t + 1);
    if (t >= 1) fx_next_state();
}

// Start and run must use the same flight for the whole 80 frames, so both ask here.
FxPixelFlight dissolve_flight(const EffectObject& o) { return o.kind == 0 ? FxPixelFlight::FLY_IN : FxPixelFlight::FLY_OFF; }

void fx_start_pixel_particles(EffectObject& o) {
    fx_start_pixel_flight(g_fx_dissolve_pixels, dissolve_count(), dissolve_flight(o), o.parameter != 0);
    o.step_frames = DISSOLVE_FRAMES;
    sys_play_sound_effect(SOUND_DISSOLVE);
    fx_next_state();
}

void fx_start_gather_particles(EffectObject& o) {
    fx_start_pixel_flight(g_fx_dissolve_pixels, dissolve_count(), FxPixelFlight::GATHER, true);
    o.step_frames = DISSOLVE_FRAMES;
    sys_play_sound_effect(SOUND_DISSOLVE);
    fx_next_state();
}

void hide_source(const EffectObject& o) {
    // Set again on every frame of a flight, so a flag cleared elsewhere in between does not bring
    // the source back for long.
    if (ObjectHead* s = source_of(o)) s->flags |= OBJ_HIDDEN;
}

void fx_run_pixel_particles(EffectObject& o) {
    hide_source(o);
    fx_run_pixel_flight(g_fx_dissolve_pixels, dissolve_count(), dissolve_flight(o));
    // The particles move before the count drops, so a flight gets all 80 updates.
    if (--o.step_frames == 0) fx_next_state();
}

void fx_run_gather_particles(EffectObject& o) {
    hide_source(o);
    fx_run_pixel_flight(g_fx_dissolve_pixels, dissolve_count(), FxPixelFlight::GATHER);
    if (--o.step_frames != 0) return;
    // Written once, after the last gather update, replacing the value in the cue slot that the
    // second capture waited for.
    g_script_scratch[0] = GATHERED_CUE;
    fx_next_state();
}

void end_dissolve(EffectObject&) { fld_deactivate_current(); }

const StateFn k_dissolve[] = {fx_capture_sprite,        fx_read_sprite_pixels,  fx_make_pixel_particles,
                              fx_start_pixel_particles, fx_run_pixel_particles, end_dissolve};
// The mode indexes this table, so its order is the sequence. From the sixth entry on, the read and
// scan states are used again, and reading resets the count, so the second picture replaces the
// first one's particles.
const StateFn k_dissolve_twice[] = {fx_capture_sprite,         fx_read_sprite_pixels,   fx_make_pixel_particles,
                                    fx_start_pixel_particles,  fx_run_pixel_particles,  fx_capture_sprite_b,
                                    fx_read_sprite_pixels,     fx_make_pixel_particles, fx_start_gather_particles,
                                    fx_run_gather_particles,   end_dissolve};

// ---------------------------------------------------------------------------------------------
// References

struct Pool {
    uint8_t id;
    ObjectHead* (*at)(int i);
    int count;
};

const Pool k_pools[] = {
    {FX_POOL_FIELD_ACTORS, [](int i) { return &g_field_actors[i].head; }, FIELD_ACTOR_COUNT},
    {FX_POOL_EXTRA_ACTORS, [](int i) { return &g_extra_actors[i].head; }, EXTRA_ACTOR_COUNT},
    {FX_POOL_PARTY_ACTORS, [](int i) { return &g_party_actors[i].head; }, PARTY_ACTOR_COUNT},
    {FX_POOL_EFFECTS, [](int i) { return &g_effect_objects[i]; }, EFFECT_OBJECT_COUNT},
};

}  // namespace

// Packs the pool id above the low byte and the slot index into it: id 2 with index 5 gives 0x205.
// An object in none of the pools gives 0.
uint32_t fx_object_reference(const ObjectHead* o) {
    for (const Pool& p : k_pools)
        for (int i = 0; i < p.count; i++)
            if (p.at(i) == o) return static_cast<uint32_t>(p.id) << 8 | static_cast<uint32_t>(i);
    return 0;
}

// An unknown pool id or an index past the pool's count gives null, so callers must test the
// result. The record is returned whether or not it is active.
ObjectHead* fx_referenced_object(uint32_t reference) {
    const uint32_t id = reference >> 8, index = reference & 0xFF;
    for (const Pool& p : k_pools)
        if (p.id == id) return index < static_cast<uint32_t>(p.count) ? p.at(static_cast<int>(index)) : nullptr;
    return nullptr;
}

void fx_run_sprite_dissolve() { dispatch(k_dissolve, g_current_object->mode, *g_current_object); }
void fx_run_sprite_dissolve_twice() { dispatch(k_dissolve_twice, g_current_object->mode, *g_current_object); }
