// The comets (kind 136): every 8 frames a comet leaves the object for its target point; the
// object goes on emitting until extra actor 0 has walked to 60.5 and then 64.5 cells in x, and
// ends when its last comet is gone. Only an object with `param` set moves the shared comets.
#include <cstdint>

#include "core/media/camera.h"
#include "effects/captures/glowing_box.h"
#include "effects/effects.h"
#include "effects/fx_draw.h"
#include "field/actors/field_actor.h"
#include "field/objects/effect_slots.h"
#include "platform/dispatch.h"
#include "platform/frame_loop.h"
#include "platform/geometry.h"

namespace {

// Runs an effect object through four states that launch comets and watch an actor's walk. Emitting
// objects place comets in one shared array in the scratch area, and the objects with a non-zero
// `kind` step that array while emission lasts. Crossing the first mark leads to the second
// emitting state, and crossing the second leads to a wait until the array is empty. Stepping a
// comet moves it, ages it and draws it as a turned ellipse.
constexpr int32_t CELL = 0x10000;
constexpr int32_t FIRST_MARK = 0x3C8000;   // 60.5 cells
constexpr int32_t SECOND_MARK = 0x408000;  // 64.5 cells
// Tied to the shift by 5 in fx_start_comet: 32 steps of a 32nd of the way reach the target. Change
// both together.
constexpr uint8_t COMET_LIFE = 32;
constexpr uint16_t COMET_WIDTH = 64;
constexpr uint16_t COMET_HEIGHT = 32;
constexpr uint8_t COMET_CENTRE = 128;

void object_point(const EffectObject& o, int32_t p[3]) {
    p[0] = o.x;
    p[1] = o.z;
    p[2] = o.height;
}
// The velocity fields hold a fixed world position here, not a speed.
void object_target(const EffectObject& o, int32_t p[3]) {
    p[0] = o.velocity_x;
    p[1] = o.velocity_z;
    p[2] = o.vertical_velocity;
}

// The mover's x from the frame before, kept in work0.
int32_t& last_mover_x(EffectObject& o) { return o.carrier; }

// Whether extra actor 0 has come to `mark` this frame: stands on it, or stepped from one side of
// it to the other since the frame before. A mover that steps past the mark still counts.
bool mover_reached(EffectObject& o, int32_t mark) {
    // The old x is read before it is replaced, so this should run once per frame; a second call
    // would compare the position with itself. Going from 0x3C7000 to 0x3C9000 crosses the mark
    // 0x3C8000 without standing on it.
    const int32_t before = last_mover_x(o), now = g_extra_actors[0].head.x;
    last_mover_x(o) = now;
    return now == mark || (before < mark && now > mark) || (before > mark && now < mark);
}

using StateFn = void (*)(EffectObject&);

void comets_start(EffectObject& o) {
    // Just the object that owns the array clears it; another object starting later leaves the
    // flying comets alone.
    if (o.kind != 0) {
        fx_claim_effect_scratch(o.slot);
        fx_clear_comets();
    }
    o.step_frames = 0;
    // Gives the first crossing test a real earlier position to compare with.
    last_mover_x(o) = g_extra_actors[0].head.x;
    fx_next_state();
}
void comets_emit(EffectObject& o, int32_t mark) {
    // Launches at counts 0, 8, 16 and so on. The count carries over into the second emitting
    // state, so the rhythm is unbroken. With no free comet, that launch is skipped.
    if ((o.step_frames & 7) == 0) {
        if (FxComet* c = fx_find_free_comet()) fx_start_comet(*c);
    }
    o.step_frames++;
    if (o.kind != 0) fx_run_comet_set();
    if (mover_reached(o, mark)) fx_next_state();
}
void comets_to_first(EffectObject& o) { comets_emit(o, FIRST_MARK); }
void comets_to_second(EffectObject& o) { comets_emit(o, SECOND_MARK); }
void comets_finish(EffectObject&) {
    // Without a scratch area the set also answers false, so the object ends at once.
    if (!fx_run_comet_set()) fld_deactivate_current();
}

const StateFn k_comet_states[] = {comets_start, comets_to_first, comets_to_second, comets_finish};

}  // namespace

FxComet* fx_comets() { return reinterpret_cast<FxComet*>(fx_effect_scratch()); }

void fx_clear_comets() {
    FxComet* all = fx_comets();
    if (!all) return;
    for (int i = 0; i < FX_COMETS; i++) all[i].active = 0;
}

FxComet* fx_find_free_comet() {
    FxComet* all = fx_comets();
    if (!all) return nullptr;
    for (int i = 0; i < FX_COMETS; i++)
        if (!all[i].active) return &all[i];
    return nullptr;
}

void fx_start_comet(FxComet& c) {
    const EffectObject& o = *g_current_object;
    c.active = 1;
    c.state = 0;
    object_point(o, c.point);
    // Four cells, 0x40000, give 0x2000 a frame. The shift rounds down, so the last step may miss
    // the target by up to 31 units on an axis.
    c.velocity[0] = fx_wrap_sub(o.velocity_x, o.x) >> 5;
    c.velocity[1] = fx_wrap_sub(o.velocity_z, o.z) >> 5;
    c.velocity[2] = fx_wrap_sub(o.vertical_velocity, o.height) >> 5;
    c.width = COMET_WIDTH;
    c.height = COMET_HEIGHT;
    c.life = COMET_LIFE;
    int32_t target[3];
    object_target(o, target);
    // fx_screen_angle projects both points, so the camera matrix has to be loaded first.
    sys_load_camera_view();
    c.angle = static_cast<uint16_t>(fx_screen_angle(c.point, target));
}

bool fx_run_comet_set() {
    FxComet* all = fx_comets();
    if (!all) return false;
    sys_load_camera_view();
    const EffectObject& o = *g_current_object;
    int32_t from[3], to[3];
    object_point(o, from);
    object_target(o, to);
    // Widened to 64 bits so that subcontracting a cell cannot overflow near the lowest x.
    const int64_t reach = static_cast<int64_t>(g_extra_actors[0].head.x) - CELL;
    bool any = false;
    for (int i = 0; i < FX_COMETS; i++) {
        FxComet& c = all[i];
        if (!c.active) continue;
        any = true;
        for (int k = 0; k < 3; k++) c.point[k] = fx_wrap_add(c.point[k], c.velocity[k]);
        // Worked out again from the object to its target, so the tilt follows a moving camera;
        // comets stepped in this call share it.
        c.angle = static_cast<uint16_t>(fx_screen_angle(from, to));
        // The old value is tested, so a life of 32 gives 32 moves. Clearing `active` first does no
        // harm to the final draw, as the other fields stay intact.
        const uint8_t life = c.life--;
        if (life == 1 || c.point[0] >= reach) c.active = 0;
        fx_draw_comet(c.point, c.width, c.height, c.angle, COMET_CENTRE, 0);
    }
    return any;
}

int32_t fx_screen_angle(const int32_t a[3], const int32_t b[3]) {
    VertXYZ sa{}, sb{};
    sys_project_world_point(a, &sa);
    sys_project_world_point(b, &sb);
    return plat_geo_atan2(sb.y - sa.y, sb.x - sa.x);
}

void fx_draw_comet(const int32_t p[3], uint16_t w, uint16_t h, int32_t angle, uint8_t centre, uint8_t rim) {
    const FxTarget row = fx_at_row(p[0], p[1], 0);
    fx_draw_mode(row, 0, 1, 960, 0, 1);
    VertXYZ s{};
    sys_project_world_point(p, &s);
    const int16_t size[2] = {static_cast<int16_t>(w), static_cast<int16_t>(h)};
    int16_t scaled[2] = {};
    sys_scale_by_depth(p, size, scaled);
    // One pixel more on odd frames makes the ellipse flicker in size.
    const int32_t odd = static_cast<int32_t>(g_frame_counter & 1);
    const int32_t rw = scaled[0] + odd, rh = scaled[1] + odd;
    const int32_t ca = plat_geo_cos(angle), sa = plat_geo_sin(angle);
    // Scales along the ellipse's own axes before turning; the other order would leave it untilted.
    // At angle 1024, a quarter turn, the rim point (64, 0) becomes (0, 64).
    auto on_rim = [&](int32_t t) {
        const int32_t px = static_cast<int16_t>((plat_geo_cos(t) * rw) >> 12);
        const int32_t py = static_cast<int16_t>((plat_geo_sin(t) * rh) >> 12);
        const float x = static_cast<float>(((ca * px - sa * py) >> 12)) + s.x;
        const float y = static_cast<float>(((sa * px + ca * py) >> 12)) + s.y;
        return FxVertex{x, y, s.z, {rim, rim, rim}, 0, 0};
    };
    const FxVertex mid = {s.x, s.y, s.z, {centre, centre, centre}, 0, 0};
    for (int32_t t = 0; t < 4096; t += 256) {
        const FxVertex v[3] = {mid, on_rim(t), on_rim(t + 256)};
        fx_draw_gouraud_triangle(row, v, true);
    }
}

void fx_run_comets() { dispatch(k_comet_states, g_current_object->mode, *g_current_object); }
