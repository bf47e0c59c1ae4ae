// The textured bands that wind up round a point, spin and thin away: the light helix round an
// actor (kind 77), the rising helix (116) and its brighter twin (147). vel_x, vel_z, vel_y hold
// the foot of the axis, work1 the top, work2's low half the turn angle, and the four bytes from
// draw_flags the band length.
#include <cstring>

#include "core/media/sound_driver.h"
#include "effects/bursts/bursts.h"
#include "effects/effects.h"
#include "effects/fx_draw.h"
#include "field/objects/effect_slots.h"
#include "platform/dispatch.h"
#include "platform/packets.h"

uint32_t fx_band_length(const EffectObject& o) {
    uint32_t v;
    std::memcpy(&v, &o.draw_flags, sizeof v);
    return v;
}

void fx_set_band_length(EffectObject& o, uint32_t length) { std::memcpy(&o.draw_flags, &length, sizeof length); }

namespace {

using StateFn = void (*)(EffectObject&);

constexpr int32_t HELIX_RISE = 0x1000000;     // 256 height units a frame, one turn's height
constexpr int32_t HELIX_HEIGHT = 0x8000000;   // 2048 units above the foot
constexpr uint32_t HELIX_THIN = 0x100000;
constexpr int16_t HELIX_SPIN = 512;

int16_t helix_angle(const EffectObject& o) { return static_cast<int16_t>(o.work_word); }
void set_helix_angle(EffectObject& o, int16_t a) {
    o.work_word = static_cast<int32_t>((static_cast<uint32_t>(o.work_word) & 0xFFFF0000u) | static_cast<uint16_t>(a));
}

FxHelixBand band_of(const EffectObject& o) {
    FxHelixBand b = {};
    b.base[0] = o.velocity_x;
    b.base[1] = o.velocity_z;
    b.base[2] = o.vertical_velocity;
    b.top = o.carrier_offset;
    b.length = static_cast<int32_t>(fx_band_length(o));
    b.angle = helix_angle(o);
    b.radius = 32;  // two cells from the axis
    return b;
}

void fx_draw_light_helix(const EffectObject& o) {
    FxHelixBand b = band_of(o);
    b.colour = {128, 128, 128};
    b.texture_page = plat_texture_page_word(1, 0, 320, 256);
    b.clut = plat_clut_word(0, 487);
    b.u_from = 127;
    b.u_to = 96;
    b.v_lower = 191;
    b.v_upper = 160;
    b.layer = 1;
    fx_draw_helix_band(b);
}

void draw_rising_helix(const EffectObject& o, uint8_t level) {
    FxHelixBand b = band_of(o);
    b.colour = {level, level, level};
    b.texture_page = plat_texture_page_word(1, 0, 448, 256);
    b.clut = plat_clut_word(0, 485);
    b.u_from = 31;
    b.u_to = 0;
    b.v_lower = 255;
    b.v_upper = 224;
    b.layer = FX_TARGET_ROW;
    b.row_offset = 2;
    fx_draw_helix_band(b);
}

struct HelixKind {
    uint8_t climb_frames;
    uint16_t sound;
    void (*draw)(const EffectObject&);
    bool empties_drift_puffs;
};

template <const HelixKind& K>
void helix_start(EffectObject& o) {
    if (K.empties_drift_puffs) fx_clear_drift_puffs();
    o.velocity_x = o.x;
    o.velocity_z = o.z;
    o.vertical_velocity = o.height;
    o.carrier_offset = o.vertical_velocity;
    set_helix_angle(o, 0);
    fx_set_band_length(o, HELIX_RISE);
    o.step_frames = K.climb_frames;
    fx_next_state();
    sys_play_sound_effect(K.sound);
}

template <const HelixKind& K>
void helix_climb(EffectObject& o) {
    const int64_t cap = static_cast<int64_t>(o.vertical_velocity) + HELIX_HEIGHT;
    const int64_t top = static_cast<int64_t>(o.carrier_offset) + HELIX_RISE;
    o.carrier_offset = static_cast<int32_t>(top < cap ? top : cap);
    set_helix_angle(o, static_cast<int16_t>(helix_angle(o) - HELIX_SPIN));
    K.draw(o);
    if (--o.step_frames != 0) return;
    o.step_frames = 16;
    fx_next_state();
}

// Nothing is drawn in the frame the band would have thinned to nothing.
template <const HelixKind& K>
void helix_thin(EffectObject& o) {
    if (--o.step_frames == 0) {
        fld_deactivate_current();
        return;
    }
    set_helix_angle(o, static_cast<int16_t>(helix_angle(o) - HELIX_SPIN));
    fx_set_band_length(o, fx_band_length(o) - HELIX_THIN);
    K.draw(o);
}

constexpr HelixKind k_light_helix = {60, 520, fx_draw_light_helix, false};
constexpr HelixKind k_rising_helix = {64, 519, [](const EffectObject&) { fx_draw_helix(); }, false};
constexpr HelixKind k_bright_helix = {64, 520, [](const EffectObject&) { fx_draw_bright_helix(); }, true};

template <const HelixKind& K>
constexpr StateFn k_helix_states[] = {helix_start<K>, helix_climb<K>, helix_thin<K>};

}  // namespace

void fx_draw_helix() { draw_rising_helix(*g_current_object, 128); }
void fx_draw_bright_helix() { draw_rising_helix(*g_current_object, 192); }

void fx_run_light_helix() { dispatch(k_helix_states<k_light_helix>, g_current_object->mode, *g_current_object); }
void fx_run_rising_helix() { dispatch(k_helix_states<k_rising_helix>, g_current_object->mode, *g_current_object); }
void fx_run_bright_helix() { dispatch(k_helix_states<k_bright_helix>, g_current_object->mode, *g_current_object); }
