// The spark spray (kind 80): red sparks spraying to one side of a point and floating upward,
// one every fourth frame while the timer runs, then the last ones die out. The object's
// velocity_x is the spray's phase.
#include "core/media/camera.h"
#include "effects/effects.h"
#include "effects/fx_draw.h"
#include "effects/lights/lights.h"
#include "field/objects/effect_slots.h"
#include "platform/dispatch.h"
#include "platform/frame_loop.h"
#include "platform/geometry.h"

// Runs a pool of sparks shared at file level, not held in the effect object. The object's mode
// clears the pool, then emits into it, then waits for it to empty. In each pass a live spark is
// stepped, drawn and only then moved, so a new one first shows at its spawn point.
FxSpark g_fx_sparks[FX_SPARK_COUNT];

namespace {

constexpr uint8_t SPARK_LAYER = 1;
constexpr uint8_t FACING_TURNED = 7;  // the spawner's facing that sprays the other way
constexpr int32_t SPARK_SPEED = 3;
constexpr int32_t SPARK_LIFT = 512;
constexpr uint32_t SPARK_GROWTH = 512;
constexpr uint8_t SPARK_BRIGHTEN = 8;
constexpr int SPARK_PAGE_X = 704;
constexpr int SPARK_PAGE_Y = 256;

// A spark lasts 33 passes: one dark, 8 rising to brightness 64, 16 holding, 8 falling back to 0.
// The caller lowers the timer after this step, so a timer set to 8 is next seen as 7 and reaches 0
// on the eighth pass.
void step_spark(FxSpark& s) {
    switch (s.state) {
    case FX_SPARK_NEW:
        s.timer = 8;
        s.brightness = 0;
        s.size = 0;
        s.state = FX_SPARK_BRIGHTEN;
        break;
    case FX_SPARK_BRIGHTEN:
        s.brightness = static_cast<uint8_t>(s.brightness + SPARK_BRIGHTEN);
        if (s.timer == 0) {
            s.timer = 16;
            s.state = FX_SPARK_HOLD;
        }
        break;
    case FX_SPARK_HOLD:
        if (s.timer == 0) {
            s.timer = 8;
            s.state = FX_SPARK_FADE;
        }
        break;
    case FX_SPARK_FADE:
        s.brightness = static_cast<uint8_t>(s.brightness - SPARK_BRIGHTEN);
        if (s.timer == 0) s.active = 0;  // drawn once more
        break;
    default: break;
    }
}

}  // namespace

void fx_clear_sparks() {
    for (FxSpark& s : g_fx_sparks) s.active = 0;
}

FxSpark* fx_find_free_spark() {
    for (FxSpark& s : g_fx_sparks)
        if (s.active == 0) return &s;
    return nullptr;
}

// Timer, brightness and size are left stale here; the FX_SPARK_NEW step resets them before the
// first draw. When the pool is full the spark is skipped.
void fx_spawn_spark() {
    FxSpark* s = fx_find_free_spark();
    if (!s) return;
    const EffectObject& o = *g_current_object;
    s->active = 1;
    s->state = FX_SPARK_NEW;
    s->x = o.x;
    s->z = o.z;
    // Height is kept without its low 8 bits; fx_draw_spark shifts it back before projecting.
    s->height = o.height >> 8;
    // The sine, 4096 at its peak, becomes a swing of up to 256 either way, a sixteenth of the
    // 4096-unit turn, about a centre of 1024 or 2048.
    const int16_t swing = static_cast<int16_t>((plat_geo_sin(o.velocity_x) << 8) >> 12);
    const int32_t d = swing + (o.kind == FACING_TURNED ? 2048 : 1024);
    s->velocity_x = plat_geo_cos(d) * SPARK_SPEED;
    s->velocity_z = plat_geo_sin(d) * SPARK_SPEED;
    s->rise_speed = 0;
}

void fx_draw_spark(const FxSpark& s) {
    const int32_t point[3] = {s.x, s.z, static_cast<int32_t>(static_cast<uint32_t>(s.height) << 8)};
    // Growth of 512 a pass shifted by 6 adds 8 size units a pass before depth scaling.
    const int16_t size[2] = {static_cast<int16_t>(s.size >> 6), static_cast<int16_t>(s.size >> 6)};
    int16_t half[2] = {};
    sys_scale_by_depth(point, size, half);
    const VertXYZ p = fx_project_point(point[0], point[1], point[2]);
    const float w = half[0], h = half[1];
    const FxVertex v[4] = {{p.x - w, p.y - h, p.z, FX_BLACK, 224, 48},
                           {p.x + w, p.y - h, p.z, FX_BLACK, 255, 48},
                           {p.x - w, p.y + h, p.z, FX_BLACK, 224, 79},
                           {p.x + w, p.y + h, p.z, FX_BLACK, 255, 79}};
    fx_draw_textured_quad(fx_to_layer(SPARK_LAYER), v, {s.brightness, 0, 0}, plat_clut_word(160, 483),
                          plat_texture_page_word(0, 1, SPARK_PAGE_X, SPARK_PAGE_Y), true);
}

// Returns 1 only if no spark was active when its slot was reached; one that expires during this
// pass still counts, so it gets its last draw.
int fx_run_sparks() {
    fx_draw_mode(fx_to_layer(SPARK_LAYER), 0, 1, SPARK_PAGE_X, SPARK_PAGE_Y, 0);
    sys_load_camera_view();
    int any = 0;
    for (FxSpark& s : g_fx_sparks) {
        if (!s.active) continue;
        any = 1;
        step_spark(s);
        fx_draw_spark(s);
        s.x = fx_wrap_add(s.x, s.velocity_x);
        s.z = fx_wrap_add(s.z, s.velocity_z);
        s.height = fx_wrap_add(s.height, s.rise_speed);
        s.rise_speed = fx_wrap_add(s.rise_speed, SPARK_LIFT);
        s.size += SPARK_GROWTH;
        s.timer--;
    }
    return any ? 0 : 1;
}

namespace {

void spray_start(EffectObject& o) {
    fx_clear_sparks();
    o.velocity_x = 0;
    o.mode = 1;
}

void spray(EffectObject& o) {
    // With one spawn in four frames and 33 passes of life, at most 9 sparks of one spray overlap.
    if ((g_frame_counter & 3) == 0) fx_spawn_spark();
    fx_run_sparks();
    // The phase completes a turn in 32 frames, so 8 sparks span one full swing.
    o.velocity_x = (o.velocity_x + 128) & 0xFFF;
    if (--o.step_frames == 0) o.mode = 2;
}

void die_out(EffectObject&) {
    if (fx_run_sparks()) fld_deactivate_current();
}

// Indexed by mode: the order must match the 1 and 2 the states write.
void (*const k_spray_states[])(EffectObject&) = {spray_start, spray, die_out};

}  // namespace

void fx_run_spark_spray() { dispatch(k_spray_states, g_current_object->mode, *g_current_object); }
