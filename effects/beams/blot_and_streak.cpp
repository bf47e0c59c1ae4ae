// The hopping dark blot (kind 95) on its three fixed paths, and the light streak (kind 96) that
// shoots toward smaller x and shrinks away. Both are story module 8's.
#include <algorithm>
#include <cstdint>

#include "core/media/camera.h"
#include "core/media/sound_driver.h"
#include "effects/beams/beams.h"
#include "effects/fx_draw.h"
#include "field/map/map.h"
#include "platform/dispatch.h"
#include "platform/geometry.h"
#include "platform/random.h"

namespace {

using StateFn = void (*)(EffectObject&);

constexpr int32_t CELL = 0x10000;
constexpr int32_t BLOT_SIZE = 80;
constexpr int32_t BLOT_SHIFT = 8;
constexpr int32_t SCREEN_WIDTH = 320;

// ---------------------------------------------------------------------------------------------
// Kind 95

struct Flight {
    int32_t dx, dz;   // per frame; the object's own steps where USE_VELOCITY
    int32_t gravity;
    int row_offset;
};
// The marker is the lowest int32_t, so no step used by the paths below can be mistaken for it; 0
// could not serve, because two paths pass 0 as a real dx.
constexpr int32_t USE_VELOCITY = INT32_MIN;

void fly(EffectObject& o, const Flight& f) {
    o.x = fx_wrap_add(o.x, f.dx == USE_VELOCITY ? o.velocity_x : f.dx);
    o.z = fx_wrap_add(o.z, f.dz == USE_VELOCITY ? o.velocity_z : f.dz);
    // Height moves by the current speed before gravity is taken from it, so the first frame uses
    // the full starting speed. With speed 0x800000 and gravity 0x200000 the rises are 0x800000,
    // 0x600000, 0x400000 and so on.
    o.height = fx_wrap_add(o.height, o.vertical_velocity);
    o.vertical_velocity = fx_wrap_sub(o.vertical_velocity, f.gravity);
    const int32_t p[3] = {o.x, o.z, o.height};
    fx_draw_blot(p, BLOT_SHIFT, f.row_offset);
}

void hop_sounds(uint16_t a, uint16_t b) {
    sys_play_sound_effect(a);
    sys_play_sound_effect(b);
}

// Clears the vertical speed, so a state that wants an upward start must set it after this call.
void start_at(EffectObject& o, int32_t x, int32_t z, int32_t height, uint8_t next) {
    o.x = x, o.z = z, o.height = height;
    o.vertical_velocity = 0;
    o.mode = next;
}

// The mode is the index into this table, and the states store these numbers themselves, so
// inserting or moving an entry means renumbering them. Modes 0 to 5 form one path, 6 and 7 a
// second, 8 and 9 a third; no state here leads into 6 or 8, so those paths begin only when mode is
// set from elsewhere.
const StateFn k_blot[] = {
    [](EffectObject& o) {
        o.step_frames = 60;
        o.mode = 1;
    },
    [](EffectObject& o) {
        if (--o.step_frames != 0) return;
        start_at(o, 0x510000, 0x420000, 0x2C00000, 2);
        o.vertical_velocity = 0x800000;
        hop_sounds(514, 515);
    },
    [](EffectObject& o) {
        fly(o, {-CELL, 0, 0x200000, 0});
        // An exact match works because x starts on a whole cell and moves one cell a frame:
        // 0x510000 reaches 0x490000 after 8 frames. Another step or start could jump past the
        // value and never end the hop.
        if (o.x != 0x490000) return;
        o.velocity_x = 14563;
        o.velocity_z = CELL;
        // Tuned to the 9 frames that z needs from 0x420000 to 0x4B0000. The rises add up to 9 *
        // 12116878 - 36 * 0x200000 = 33554430, two short of 512 height units.
        o.vertical_velocity = 3728270 + 0x800000;
        o.mode = 3;
        hop_sounds(514, 515);
    },
    [](EffectObject& o) {
        fly(o, {USE_VELOCITY, USE_VELOCITY, 0x200000, 0});
        if (o.z != 0x4B0000) return;
        o.step_frames = 60;
        o.mode = 4;
    },
    [](EffectObject& o) {
        if (--o.step_frames != 0) return;
        // Nine steps of 14563 leave x at 0x4AFFFB, so the position is put back on the exact cell
        // before the next hop, and the height is taken from the ground there.
        o.x = o.z = 0x4B0000;
        o.height = static_cast<int32_t>(static_cast<uint32_t>(fld_ground_height(o.x, o.z)) << 16);
        o.velocity_x = -46811;
        o.velocity_z = -CELL;
        o.vertical_velocity = -3395388 + 0x800000;
        o.mode = 5;
        hop_sounds(514, 515);
    },
    [](EffectObject& o) {
        fly(o, {USE_VELOCITY, USE_VELOCITY, 0x100000, 0});
        // z drops one cell a frame and gets here after 21 frames, while x moves 21 * 46811 =
        // 983031, nearly 15 cells.
        if (o.z == 0x360000) fld_deactivate_current();
    },
    [](EffectObject& o) {
        start_at(o, 0x270000, 0x80000, 0x8000000, 7);
        hop_sounds(516, 517);
    },
    [](EffectObject& o) {
        fly(o, {0, CELL, 0x200000, 0});
        // Seven frames after the start at 0x80000; the blot has then fallen 21 * 0x200000, from
        // 0x8000000 to 0x5600000.
        if (o.z == 0xF0000) fld_deactivate_current();
    },
    [](EffectObject& o) {
        start_at(o, 0x190000, 0xF0000, 0x6000000, 9);
        sys_play_sound_effect(522);
    },
    [](EffectObject& o) {
        fly(o, {0, CELL, 0x200000, 4});
        if (o.z >= 0x190000) fld_deactivate_current();
    },
};

// ---------------------------------------------------------------------------------------------
// Kind 96: the tail in vel_x, vel_z, vel_y

constexpr int32_t STREAK_STEP = 0x20000;
constexpr int32_t STREAK_END = 0x98000;

void draw_streak(const EffectObject& o) {
    const int32_t head[3] = {o.x, o.z, o.height};
    const int32_t tail[3] = {o.velocity_x, o.velocity_z, o.vertical_velocity};
    fx_draw_streak_line(head, tail);
}

const StateFn k_streak[] = {
    [](EffectObject& o) {
        o.x = o.z = 0x198000;
        o.height = 0x4000000;
        // The tail starts four cells behind the head and moves at the same speed, so the length
        // stays 0x40000 until the head stops.
        o.velocity_x = fx_wrap_add(o.x, 0x40000);
        o.velocity_z = o.z;
        o.vertical_velocity = o.height;
        o.mode = 1;
    },
    [](EffectObject& o) {
        o.x = fx_wrap_sub(o.x, STREAK_STEP);
        o.velocity_x = fx_wrap_sub(o.velocity_x, STREAK_STEP);
        draw_streak(o);
        // The head covers 0x100000 in steps of 0x20000 and stops after 8 frames. Both ends must
        // stay a whole number of steps from STREAK_END, or these equality tests never match.
        if (o.x == STREAK_END) o.mode = 2;
    },
    [](EffectObject& o) {
        o.velocity_x = fx_wrap_sub(o.velocity_x, STREAK_STEP);
        draw_streak(o);
        // The tail is still 0x40000 away when the head stops, so it catches up in two frames and
        // the last line drawn has no length.
        if (o.velocity_x == STREAK_END) o.mode = 3;
    },
    [](EffectObject&) { fx_next_state(); },
    [](EffectObject&) { fx_next_state(); },
    [](EffectObject&) { fld_deactivate_current(); },
};

}  // namespace

void fx_draw_blot(const int32_t point[3], int32_t side_shift, int row_offset) {
    const FxTarget row = fx_at_row(point[0], point[1], row_offset);
    fx_draw_mode(row, 0, 0, 960, 256, 0);
    sys_load_camera_view();
    const VertXYZ c = fx_project_point(point[0], point[1], point[2]);
    // Near the camera the scaled radius has no bound: no wider than the screen, and nothing at
    // or behind the camera plane.
    const SVector m = sys_world_to_model(point);
    LVector view = {};
    plat_geo_rotate_translate(&m, &view);
    if (view.z <= 0) return;
    // The product is taken in 64 bits before the cap. The radius is 80 pixels where view.z equals
    // CAMERA_SCREEN_DISTANCE, 160 at half that depth, and 320 from a quarter of it inward. The cap
    // also keeps r * r small enough for int32_t.
    const int32_t r = static_cast<int32_t>(std::min<int64_t>(int64_t{BLOT_SIZE} * CAMERA_SCREEN_DISTANCE / view.z, SCREEN_WIDTH));
    int32_t a = static_cast<int32_t>(plat_rand() & 0xFFF);
    int32_t d = side_shift;
    // Builds the disc from one horizontal line per pixel row, with s as half the chord at that
    // row. Each line is shifted by a sine wave of up to 16 pixels, whose phase advances by a
    // random 0 to 255 of 4096, and by side_shift with its sign flipped from row to row, which
    // frays the edge differently on each call.
    for (int32_t i = -r; i <= r; i++) {
        const auto s = static_cast<float>(plat_geo_isqrt(r * r - i * i));
        const auto j = static_cast<float>((plat_geo_sin(a) * 16) >> 12);
        const float y = c.y + static_cast<float>(i);
        fx_draw_line(row, c.x + j + static_cast<float>(d) - s, y, c.x + j + static_cast<float>(d) + s, y, FX_BLACK, true);
        a += static_cast<int32_t>(plat_rand() & 255);
        d = -d;
    }
}

void fx_draw_streak_line(const int32_t head[3], const int32_t tail[3]) {
    const FxTarget layer = fx_to_layer(1);
    fx_draw_mode(layer, 0, 1, 960, 256, 0);
    sys_load_camera_view();
    const VertXYZ h = fx_project_point(head[0], head[1], head[2]);
    const VertXYZ t = fx_project_point(tail[0], tail[1], tail[2]);
    // Shading runs from grey at the head to black at the tail.
    const FxVertex v[2] = {{h.x, h.y, h.z, {64, 64, 64}, 0, 0}, {t.x, t.y, t.z, FX_BLACK, 0, 0}};
    fx_draw_gouraud_line(layer, v, true);
}

void fx_run_hopping_blot() { dispatch(k_blot, g_current_object->mode, *g_current_object); }
void fx_run_light_streak() { dispatch(k_streak, g_current_object->mode, *g_current_object); }
