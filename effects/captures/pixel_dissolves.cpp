// The crumble of field actor 2 (kind 107), whose pixels drop away row by row from the bottom up,
// and a party member assembled from or scattered into flickering pixels (kind 97).
#include <algorithm>
#include <iterator>

#include "core/media/camera.h"
#include "core/media/sound_driver.h"
#include "effects/captures/captures.h"
#include "field/actors/field_actor.h"
#include "field/objects/animation.h"
#include "field/objects/effect_slots.h"
#include "field/party/party_actor.h"
#include "platform/dispatch.h"
#include "platform/random.h"

uint16_t g_fx_crumble_count;
// For each image column, the lowest place on screen of a kept pixel, in sixteenths of a pixel.
// crumble_fall ends a pixel once it has dropped below it.
int16_t g_fx_column_bottom[FX_CRUMBLE_W];
uint16_t g_fx_pixel_count;
// Which of the two member boxes is in use. member_capture sets it, and the reading and scanning
// states look it up again on later runs, so it must not change in between.
uint8_t g_fx_pixel_box;

const FxCaptureBox k_fx_crumble_box = {48, 54, FX_CRUMBLE_W, FX_CRUMBLE_H};
const FxCaptureBox k_fx_member_boxes[2] = {{16, 40, 32, 48}, {31, 50, 64, 64}};

namespace {

using StateFn = void (*)(EffectObject&);

constexpr uint8_t CRUMBLE_ACTOR = 2;
constexpr uint8_t PIXEL_ACTIVE = 0x01;
constexpr uint8_t PIXEL_FALLING = 0x10;
// The upper four bits hold the phase: 0 while a pixel waits for its delay, PIXEL_FALLING once it
// drops.
constexpr uint8_t PIXEL_PHASE_MASK = 0xF0;
constexpr uint8_t MEMBER_FRAMES = 80;

// Where a projected anchor lies, kept to whole pixels well inside what x 16 holds in 16 bits.
int anchor_int(float v) { return std::clamp(fx_screen_int(v), -1900, 1900); }

const uint16_t* scratch_image() { return reinterpret_cast<const uint16_t*>(fx_effect_scratch()); }

// ---------------------------------------------------------------------------------------------
// Kind 107

ObjectHead& crumble_actor() { return g_field_actors[CRUMBLE_ACTOR].head; }

// The records lie in the same scratch right behind the captured image, so the image size must stay
// in step with what the read state writes there.
FxPixel* crumble_pixels() {
    uint8_t* s = fx_effect_scratch();
    return s ? reinterpret_cast<FxPixel*>(s + FX_CRUMBLE_IMAGE_BYTES) : nullptr;
}
// The count is a global, so it is held to the room for records before it bounds a loop.
int crumble_count() { return std::min<int>(g_fx_crumble_count, FX_CRUMBLE_PIXELS_MAX); }

void crumble_capture(EffectObject& o) {
    // A null copy skips the drawing, but the states go on as usual.
    if (ObjectHead* copy = fx_capture_copy_begin(&crumble_actor(), k_fx_crumble_box.anchor_x, k_fx_crumble_box.anchor_y))
        fx_capture_copy_end(*copy);
    o.step_frames = 2;
    fx_next_state();
}

void crumble_read(EffectObject& o) {
    // Stays in this state, run after run, until the read reports that it has been done.
    if (fx_read_capture_when_due(o, k_fx_crumble_box)) fx_next_state();
}

void crumble_make_pixels(EffectObject&) {
    const uint16_t* image = scratch_image();
    FxPixel* pixels = crumble_pixels();
    // The count and the column bottoms are cleared before the null test, so no path leaves those
    // of an earlier crumble behind.
    g_fx_crumble_count = 0;
    std::fill(std::begin(g_fx_column_bottom), std::end(g_fx_column_bottom), int16_t{0});
    if (!image || !pixels) {
        fld_deactivate_current();
        return;
    }
    const ObjectHead& a = crumble_actor();
    sys_load_camera_view();
    const VertXYZ at = fx_project_point(a.x, a.z, a.height);
    const int sx = anchor_int(at.x), sy = anchor_int(at.y);
    int n = 0;
    for (int r = 0; r < FX_CRUMBLE_H; r++)
        for (int c = 0; c < FX_CRUMBLE_W; c++) {
            const uint16_t p = image[r * FX_CRUMBLE_W + c];
            // A zero texel is an empty one. Leaving it out packs the records, so n counts kept
            // pixels and not places in the image.
            if (p == 0) continue;
            FxPixel& q = pixels[n++];
            // Positions are kept in sixteenths of a pixel so that slow falls can build up. Taking
            // off the anchor puts the box's anchor texel on the actor's projected point.
            const int16_t y16 = static_cast<int16_t>((sy - k_fx_crumble_box.anchor_y + r) * 16);
            q.colour = p;
            q.x = static_cast<float>((sx - k_fx_crumble_box.anchor_x + c) * 16);
            q.y = y16;
            q.depth = at.z;
            // The bottom row waits 1 to 8 runs and a row k higher waits k longer, which makes the
            // crumble climb. The delay is at least 1, as crumble_fall needs, since it counts down
            // before testing for 0.
            q.delay = static_cast<uint8_t>(FX_CRUMBLE_H - r + (plat_rand() & 7));
            q.fall.speed = static_cast<int16_t>(plat_rand() & 31);
            q.fall.column = static_cast<int16_t>(c);
            g_fx_column_bottom[c] = std::max(g_fx_column_bottom[c], y16);
        }
    g_fx_crumble_count = static_cast<uint16_t>(n);
    fx_next_state();
}

void crumble_arm(EffectObject&) {
    FxPixel* pixels = crumble_pixels();
    if (pixels)
        for (int i = 0; i < crumble_count(); i++) pixels[i].flags = 3;
    sys_play_sound_effect(512);
    fx_next_state();
}

void crumble_fall(EffectObject&) {
    // The pixels stand in for the actor from the first run on. The flag is not taken off at the
    // end, so the actor stays hidden after the crumble.
    crumble_actor().flags |= OBJ_HIDDEN;
    FxPixel* pixels = crumble_pixels();
    const FxTarget layer = fx_to_layer(2);
    bool any = false;
    for (int i = 0; pixels && i < crumble_count(); i++) {
        FxPixel& p = pixels[i];
        if (!(p.flags & PIXEL_ACTIVE)) continue;
        any = true;
        if (!(p.flags & PIXEL_PHASE_MASK)) {
            // A pixel whose delay runs out is still drawn in its old place on this run and starts
            // to move on the next.
            if (--p.delay == 0) p.flags = static_cast<uint8_t>((p.flags & ~PIXEL_PHASE_MASK) | PIXEL_FALLING);
        } else {
            // Gains an eighth of a pixel a run. From a speed of 0 the pixel moves 2, 4 and 6
            // sixteenths, 12/16 of a pixel after three runs.
            p.fall.speed = static_cast<int16_t>(p.fall.speed + 2);
            p.y += p.fall.speed;
            const int column = p.fall.column;
            // A column the records do not name (they were never made) has no bottom: it ends.
            if (column < 0 || column >= FX_CRUMBLE_W || p.y > g_fx_column_bottom[column]) {
                // Below its column's bottom the pixel ends undrawn. The lowest pixel of a column
                // therefore goes on its first falling step.
                p.flags &= static_cast<uint8_t>(~PIXEL_ACTIVE);
                continue;
            }
        }
        fx_draw_pixel(layer, p.x / 16, p.y / 16, p.depth, fx_pixel_colour(p.colour), false);
    }
    // Also reached on the first run when there are no records, as the loop is then skipped.
    if (!any) fld_deactivate_current();
}

const StateFn k_crumble[] = {crumble_capture, crumble_read, crumble_make_pixels, crumble_arm, crumble_fall};

// ---------------------------------------------------------------------------------------------
// Kind 97

const FxCaptureBox& member_box() { return k_fx_member_boxes[g_fx_pixel_box & 1]; }

// Same layout as the crumble, with the member image in front of the records.
FxPixel* member_pixels() {
    uint8_t* s = fx_effect_scratch();
    return s ? reinterpret_cast<FxPixel*>(s + FX_MEMBER_IMAGE_BYTES) : nullptr;
}
int member_count() { return std::min<int>(g_fx_pixel_count, FX_MEMBER_PIXELS_MAX); }

// The party actor the object names; null for a slot past the party.
ObjectHead* member_source(const EffectObject& o) {
    return o.behaviour_flags < PARTY_ACTOR_COUNT ? &g_party_actors[o.behaviour_flags].head : nullptr;
}

// Handed to fx_capture_copy_end as a callback without arguments, so it takes the facing from
// whatever g_current_object is when it is called.
void pose_by_facing() { fld_set_animation(g_current_object->facing); }

void member_capture(EffectObject& o) {
    ObjectHead* source = member_source(o);
    if (!source) {
        fld_deactivate_current();
        return;
    }
    // Chosen before the copy is begun, because the box's anchor places the copy. Record 0 takes
    // the 32 x 48 box, any other record the 64 x 64 one.
    g_fx_pixel_box = g_party_actors[o.behaviour_flags].record_index != 0 ? 1 : 0;
    const FxCaptureBox& box = member_box();
    if (ObjectHead* copy = fx_capture_copy_begin(source, box.anchor_x, box.anchor_y)) {
        fx_capture_draw_from_images(*copy);
        fx_capture_copy_end(*copy, pose_by_facing);
    }
    o.step_frames = 2;
    fx_next_state();
}

void member_read(EffectObject& o) {
    if (fx_read_capture_when_due(o, member_box())) fx_next_state();
}

void member_make_pixels(EffectObject& o) {
    const uint16_t* image = scratch_image();
    FxPixel* pixels = member_pixels();
    const ObjectHead* source = member_source(o);
    // Cleared before the tests, so a failed start leaves no count from an earlier flight.
    g_fx_pixel_count = 0;
    if (!image || !pixels || !source) {
        fld_deactivate_current();
        return;
    }
    const FxCaptureBox& box = member_box();
    sys_load_camera_view();
    const VertXYZ at = fx_project_point(source->x, source->z, source->height);
    // Scans the full height of the box and is told the room for records; the result is the number
    // of records the flight states then work on.
    g_fx_pixel_count = static_cast<uint16_t>(fx_scan_capture(image, box, 0, box.h, at, pixels, 0, FX_MEMBER_PIXELS_MAX));
    fx_next_state();
}

// Asked again on each run, so the kind must not change between member_start and the end of the
// flight.
FxPixelFlight member_flight(const EffectObject& o) { return o.kind == 0 ? FxPixelFlight::FLY_IN : FxPixelFlight::FLY_OFF; }

void member_start(EffectObject& o) {
    if (FxPixel* pixels = member_pixels()) fx_start_pixel_flight(pixels, member_count(), member_flight(o), false);
    o.step_frames = MEMBER_FRAMES;
    sys_play_sound_effect(514);
    fx_next_state();
}

void member_fly(EffectObject& o) {
    if (FxPixel* pixels = member_pixels()) fx_run_pixel_flight(pixels, member_count(), member_flight(o));
    // The flight ends by time, on the 80th run, whether or not the pixels have finished. The
    // object therefore also ends when there are no records.
    if (--o.step_frames == 0) fld_deactivate_current();
}

// The first three states prepare the pixels, the fourth starts them and the fifth runs them. The
// order matters, as each state works on what the one before it left in the scratch.
const StateFn k_member[] = {member_capture, member_read, member_make_pixels, member_start, member_fly};

}  // namespace

void fx_run_actor_crumble() { dispatch(k_crumble, g_current_object->mode, *g_current_object); }
void fx_run_member_pixels() { dispatch(k_member, g_current_object->mode, *g_current_object); }
