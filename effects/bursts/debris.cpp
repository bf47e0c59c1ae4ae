// Glowing fragments falling under gravity: the debris shower off a slope at one of two places
// (kind 109) and the wall along z = 119 cells that bursts into fragments and dust (142).
#include <cstring>

#include "core/media/camera.h"
#include "core/media/sound_driver.h"
#include "effects/bursts/bursts.h"
#include "effects/effects.h"
#include "effects/fx_draw.h"
#include "effects/particles/orb_steps.h"
#include "field/map/cell_objects.h"
#include "field/map/map_window.h"
#include "field/objects/effect_slots.h"
#include "platform/dispatch.h"
#include "platform/random.h"

// Runs two short-lived showers of falling fragments as small state machines, picked each frame by
// the current object's mode. A start state claims the scratch area and fills fixed arrays of
// records; later states move, dim and draw each active record until a run reports none left. The
// shower at one of two places keeps its records in its own block of scratch, while the wall uses
// the start of scratch for fragments and a separate global array for dust. Records must be cleared
// and spawned before they are run, since the run functions go by the active byte alone.
const int8_t g_fragment_shapes_a[8][4] = {
    {-2, 3, 4, 3}, {0, 6, 5, 0}, {4, 0, -3, 4}, {0, 7, 6, 2}, {-5, 2, 1, 4}, {0, 3, 2, 0}, {8, 0, -5, 7}, {2, 6, 5, 4},
};
const int8_t g_fragment_shapes_b[8][4] = {
    {-3, 4, 3, 6}, {0, 7, 8, 0}, {4, 0, -3, 4}, {0, 7, 6, 2}, {-5, 2, 1, 4}, {0, 3, 2, 0}, {8, 0, -5, 7}, {-2, 6, 5, 4},
};
// Dust lives outside the scratch area, so claiming scratch does not empty it; collapse_start has
// to clear it as well as the fragments.
FxDust g_wall_dust[FX_WALL_DUST];

namespace {

using StateFn = void (*)(EffectObject&);

constexpr uint32_t PLACE_TABLES = 2048;   // kind 109's first place, into the scratch area
// Place 1 starts at 2048 + 1280 = 3328. FX_DEBRIS records must fit within one stride, or place 0
// would run into place 1.
constexpr uint32_t PLACE_STRIDE = 1280;
// Heights carry 16 fraction bits, so this takes 4 height units a frame off the vertical speed.
constexpr int32_t GRAVITY = 0x40000;
constexpr int32_t FLOOR = -0x2000000;     // height -512

// Kind 109's records at the current object's place (param 0 or 1); null for any other place,
// which would lie past the scratch area.
FxFragment* place_records() {
    const uint8_t place = g_current_object->kind;
    uint8_t* scratch = fx_effect_scratch();
    if (!scratch || place > 1) return nullptr;
    return reinterpret_cast<FxFragment*>(scratch + PLACE_TABLES + PLACE_STRIDE * place);
}

FxFragment* wall_fragments() { return fx_scratch_records<FxFragment>(); }

// The point moves by the old velocity before gravity changes it. A record starting at rest
// therefore stays level in its first frame, then drops 4 units, then 8.
void step(int32_t point[3], int32_t velocity[3]) {
    for (int k = 0; k < 3; k++) point[k] = fx_wrap_add(point[k], velocity[k]);
    velocity[2] = fx_wrap_sub(velocity[2], GRAVITY);
}

// The bounce off the floor: the height held there and the fall turned into a rise.
void bounce(int32_t point[3], int32_t velocity[3]) {
    // Called after step, so the speed already includes this frame's gravity. The rebound keeps all
    // of it: a fall of 40 units a frame becomes a rise of 40.
    if (point[2] >= FLOOR) return;
    point[2] = FLOOR;
    velocity[2] = fx_wrap_sub(0, velocity[2]);
}

// (rand & mask) << shift, folded into the box's span (a box with no span keeps its corner).
int32_t in_span(int32_t random, int32_t from, int32_t to) {
    // The subtraction is done in 64 bits so that far-apart corners cannot overflow. For a box from
    // cell 2 to cell 5 the span is 0x30000, and a random 0xFFF00 leaves 0xFF00, giving a point
    // just short of cell 3.
    const int64_t span = static_cast<int64_t>(to) - from;
    if (span == 0) return from;
    return static_cast<int32_t>(random % span + from);
}

// Fills the fields that fragments and dust share; a fragment's shape is set by its caller. Only
// a.z is used, so everything starts in one plane and flies toward +z.
template <typename R>
void spawn_in_box(R& r, const FxBoxCorner& a, const FxBoxCorner& b, int32_t base_speed) {
    r.point[0] = in_span((plat_rand() & 0xFFF) << 8, a.x, b.x);
    r.point[2] = in_span((plat_rand() & 0xFFF) << 16, a.height, b.height);
    r.point[1] = a.z;
    r.velocity[0] = 0;
    r.velocity[1] = (plat_rand() & 0xFFF) * 4 + base_speed;
    r.velocity[2] = 0;
    r.active = 1;
    r.state = 0;
    r.brightness = 72;
    // Lives run from 24 to 31 frames. At 2 brightness a frame the longest ends at 72 - 62 = 10, so
    // the byte never wraps below zero.
    r.timer = static_cast<uint8_t>((plat_rand() & 7) + 24);
}

}  // namespace

void fx_draw_fragment(const FxFragment& r, const int8_t (*shapes)[4], int mode_row_offset) {
    fx_draw_mode(fx_at_row(r.point[0], r.point[1], mode_row_offset), 0, 1, 960, 0, 0);
    const VertXYZ p = fx_project_point(r.point[0], r.point[1], r.point[2]);
    const int8_t* s = shapes[r.shape & 7];
    // The first corner is the projected point and the shape row holds offsets to the other two.
    // Row 0 of g_fragment_shapes_a at (100, 50) gives (100, 50), (98, 53) and (104, 53).
    const float v[3][2] = {{p.x, p.y}, {p.x + s[0], p.y + s[1]}, {p.x + s[2], p.y + s[3]}};
    fx_draw_flat_triangle(fx_at_row(r.point[0], r.point[1], -2), v, {0, r.brightness, r.brightness}, true);
}

void fx_draw_dust(const FxDust& r) {
    const FxTarget row = fx_at_row(r.point[0], r.point[1], -2);
    fx_draw_mode(row, 0, 1, 960, 0, 0);
    const VertXYZ p = fx_project_point(r.point[0], r.point[1], r.point[2]);
    fx_draw_pixel(row, p.x, p.y, {0, r.brightness, r.brightness}, true);
}

// ---------------------------------------------------------------------------------------------
// Kind 109

void fx_clear_debris() {
    // Only the current place's block is zeroed, so records of the other place are left alone.
    if (FxFragment* r = place_records()) std::memset(r, 0, sizeof(FxFragment) * FX_DEBRIS);
}

void fx_init_debris() {
    FxFragment* records = place_records();
    if (!records) return;
    const bool second = g_current_object->kind == 1;
    for (int i = 0; i < FX_DEBRIS; i++) {
        FxFragment& r = records[i];
        // The random part spans two cells: x runs from 7.5 to 9.5 at the second place and from 18
        // to 20 at the first.
        const int32_t x = ((plat_rand() & 0x1FF) + (second ? 0x780 : 0x1200)) * 256;
        const int32_t z = ((plat_rand() & 0x1FF) + (second ? 0x3180 : 0x2E80)) * 256;
        r.point[0] = x;
        r.point[1] = z;
        // On the slope, flying out from the middle of the square and drifting uphill.
        if (second) {
            // The slope loses 128 height units per cell of z: 2112 at z = 49.5 cells and 1856 near
            // 51.5. The other place does the same along x.
            r.point[2] = (0x420000 - z) * 128;
            r.velocity[0] = (x - 0x88000) >> 4;
            r.velocity[1] = ((z - 0x328000) >> 4) - 0x800;
        } else {
            r.point[2] = (0x228000 - x) * 128;
            r.velocity[0] = ((x - 0x130000) >> 4) - 0x800;
            r.velocity[1] = (z - 0x2F8000) >> 4;
        }
        r.velocity[2] = (plat_rand() & 0xFF) * -32;
        r.active = 1;
        r.state = 0;
        // Timer and brightness belong together: 24 frames at 4 a frame take 96 exactly to 0.
        r.timer = 24;
        r.brightness = 96;
        r.shape = static_cast<uint8_t>(plat_rand() & 7);
    }
}

int fx_run_debris() {
    sys_load_camera_view();
    FxFragment* records = place_records();
    int any = 0;
    for (int i = 0; records && i < FX_DEBRIS; i++) {
        FxFragment& r = records[i];
        if (!r.active) continue;
        // Set before the timer is counted down, so the frame in which the last record ends still
        // returns 1 and the caller stops one frame later.
        any = 1;
        step(r.point, r.velocity);
        r.brightness = static_cast<uint8_t>(r.brightness - 4);
        r.shape = static_cast<uint8_t>(plat_rand() & 7);
        if (--r.timer == 0) r.active = 0;
        fx_draw_fragment(r, g_fragment_shapes_a, 0);
    }
    return any;
}

// ---------------------------------------------------------------------------------------------
// Kind 142

void fx_clear_fragments() {
    if (FxFragment* r = wall_fragments()) std::memset(r, 0, sizeof(FxFragment) * FX_WALL_FRAGMENTS);
}

void fx_clear_dust() { std::memset(g_wall_dust, 0, sizeof g_wall_dust); }

void fx_spawn_fragments(int first, int end, const FxBoxCorner& a, const FxBoxCorner& b) {
    FxFragment* records = wall_fragments();
    if (!records) return;
    // The range is half open, and a range reaching past the array is cut short.
    for (int i = first; i < end && i < FX_WALL_FRAGMENTS; i++) {
        spawn_in_box(records[i], a, b, 0x1000);
        records[i].shape = static_cast<uint8_t>(plat_rand() & 7);
    }
}

void fx_spawn_dust(int first, int end, const FxBoxCorner& a, const FxBoxCorner& b) {
    for (int i = first; i < end && i < FX_WALL_DUST; i++) spawn_in_box(g_wall_dust[i], a, b, 0x2000);
}

int fx_run_fragments() {
    FxFragment* records = wall_fragments();
    int any = 0;
    for (int i = 0; records && i < FX_WALL_FRAGMENTS; i++) {
        FxFragment& r = records[i];
        if (!r.active) continue;
        any = 1;
        step(r.point, r.velocity);
        bounce(r.point, r.velocity);
        r.brightness = static_cast<uint8_t>(r.brightness - 2);
        r.shape = static_cast<uint8_t>(plat_rand() & 7);
        if (--r.timer == 0) r.active = 0;
        fx_draw_fragment(r, g_fragment_shapes_b, -2);
    }
    return any;
}

int fx_run_dust() {
    int any = 0;
    for (FxDust& r : g_wall_dust) {
        if (!r.active) continue;
        any = 1;
        step(r.point, r.velocity);
        bounce(r.point, r.velocity);
        r.brightness = static_cast<uint8_t>(r.brightness - 2);
        if (--r.timer == 0) r.active = 0;
        fx_draw_dust(r);
    }
    return any;
}

namespace {

constexpr int32_t CELL = 0x10000;
constexpr int32_t WALL_Z = 119 * CELL;
constexpr uint16_t SOUND_COLLAPSE = 519;

void debris_start(EffectObject& o) {
    if (!fx_claim_scratch_or_end(o)) return;
    // Without records the effect ends here; otherwise it would live one more frame with nothing to
    // run.
    if (!place_records()) {
        fld_deactivate_current();
        return;
    }
    fx_clear_debris();
    fx_init_debris();
    o.step_frames = 255;
    fx_next_state();
}

void debris_fall(EffectObject&) {
    if (!fx_run_debris()) fld_deactivate_current();
}

const StateFn k_debris_shower[] = {debris_start, debris_fall};

void collapse_start(EffectObject& o) {
    if (!fx_claim_scratch_or_end(o)) return;
    fx_clear_fragments();
    fx_clear_dust();
    struct Box {
        int first, end;
        int32_t x0, x1;   // cells
    };
    // The index ranges join without gaps and serve fragments and dust alike. The middle box gets
    // 64 records over 5 cells, the outer ones 32 over 3 each.
    static constexpr Box k_boxes[3] = {{0, 32, 2, 5}, {32, 96, 5, 10}, {96, 128, 10, 13}};
    for (const Box& b : k_boxes) {
        const FxBoxCorner a = {b.x0 * CELL, WALL_Z, -256 * CELL};
        const FxBoxCorner c = {b.x1 * CELL, WALL_Z, 512 * CELL};
        fx_spawn_fragments(b.first, b.end, a, c);
        fx_spawn_dust(b.first, b.end, a, c);
    }
    sys_play_sound_effect(SOUND_COLLAPSE);
    // collapse_fall does its one-time work while state is 0, so it must be reset before that state
    // is entered.
    o.state = 0;
    fx_next_state();
}

void collapse_fall(EffectObject& o) {
    if (o.state == 0) {
        g_area_effect_state = 1;
        fld_cell_state_on(2, 119);
        o.state = 1;
    }
    sys_load_camera_view();
    const int fragments = fx_run_fragments();
    // Both runs are called before the test, since joining them in one condition would skip the
    // dust while fragments are still live.
    const int dust = fx_run_dust();
    if (!fragments && !dust) fx_next_state();
}

void collapse_end(EffectObject&) { fld_deactivate_current(); }

const StateFn k_wall_collapse[] = {collapse_start, collapse_fall, collapse_end};

}  // namespace

void fx_run_debris_shower() { dispatch(k_debris_shower, g_current_object->mode, *g_current_object); }
void fx_run_wall_collapse() { dispatch(k_wall_collapse, g_current_object->mode, *g_current_object); }
