// The orb-and-ribbon scene (kind 82): mode 0 raises eight silent orbs from a point, mode 1 runs the
// light ribbon along two fixed paths. The state byte is each one's own state; frame counts the
// orbs' frames.
#include "core/media/sound_driver.h"
#include "effects/effects.h"
#include "effects/fx_draw_lights.h"
#include "effects/lights/lights.h"
#include "field/objects/effect_slots.h"
#include "platform/dispatch.h"

namespace {

using StateFn = void (*)(EffectObject&);

constexpr uint16_t SOUND_RISE = 513;
constexpr uint16_t SOUND_RIBBON = 514;
constexpr int32_t CELL = 0x10000;

void next(EffectObject& o) { o.state++; }

void orbs_start(EffectObject& o) {
    fx_clear_orbs_quiet();
    o.frame = 64;
    next(o);
}

void orbs_spawn(EffectObject& o) {
    if (o.frame == 4) sys_play_sound_effect(SOUND_RISE);
    if ((o.frame & 7) == 0)
        if (FxOrb* orb = fx_find_free_orb()) fx_spawn_orb_scatter(*orb);
    fx_run_orbs_quiet();
    if (--o.frame == 0) next(o);
}

void orbs_finish(EffectObject&) {
    if (!fx_run_orbs_quiet()) fld_deactivate_current();
}

const StateFn k_orbs[] = {orbs_start, orbs_spawn, orbs_finish};

// The head jumps to the start of a path on the ground there.
void ribbon_to(EffectObject& o, int32_t x, int32_t z) {
    o.x = x;
    o.z = z;
    o.height = fx_ground_word(x, z);
    o.step_frames = 32;
    sys_play_sound_effect(SOUND_RIBBON);
    next(o);
}

void ribbon_start(EffectObject& o) {
    g_fx_ribbon.width = 192;
    ribbon_to(o, 0x6B0000, 0x460000);
}

void ribbon_out(EffectObject& o) {
    o.z = fx_wrap_add(o.z, CELL);
    if (--o.step_frames != 0) return;
    o.step_frames = 16;
    next(o);
}

// The jump stretches the ribbon from the old place to the new until the trail catches up.
void ribbon_pause(EffectObject& o) {
    if (--o.step_frames == 0) ribbon_to(o, 0x640000, 0x760000);
}

void ribbon_back(EffectObject& o) {
    o.z = fx_wrap_sub(o.z, CELL);
    if (--o.step_frames != 0) return;
    o.step_frames = 128;
    next(o);
}

void ribbon_linger(EffectObject& o) {
    if (--o.step_frames != 0) return;
    o.step_frames = 8;
    next(o);
}

void ribbon_narrow(EffectObject& o) {
    g_fx_ribbon.width = static_cast<uint16_t>(g_fx_ribbon.width - 24);
    if (--o.step_frames == 0) fld_deactivate_current();
}

const StateFn k_ribbon[] = {ribbon_start, ribbon_out, ribbon_pause, ribbon_back, ribbon_linger, ribbon_narrow};

void run_orbs() { dispatch(k_orbs, g_current_object->state, *g_current_object); }

void run_ribbon() {
    dispatch(k_ribbon, g_current_object->state, *g_current_object);
    // Every frame, the last one too.
    fx_update_ribbon(g_fx_ribbon);
    fx_draw_ribbon_depth(g_fx_ribbon);
}

void (*const k_modes[])() = {run_orbs, run_ribbon};

}  // namespace

void fx_run_orb_ribbon() { dispatch(k_modes, g_current_object->mode); }
