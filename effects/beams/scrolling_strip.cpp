// The scrolling strip (kind 91): a textured band along x whose pattern other code slides
// through vel_x, and which fades out when its state is set to 2. Area 75 finds its two strips
// through the gauge slots of its contest record.
#include <cstdint>

#include "areas/a046_079/area_075_079.h"
#include "effects/beams/beams.h"
#include "effects/fx_draw.h"
#include "field/map/map.h"
#include "platform/dispatch.h"
#include "platform/packets.h"

namespace {

using StateFn = void (*)(EffectObject&);

constexpr int32_t HALF_CELL = 0x8000;
constexpr int32_t STRIP_RAISE = 0xE00000;  // 224 height units over the ground
constexpr int GAUGE_COUNT = sizeof g_contest_state.gauge_slots;
constexpr uint8_t NO_GAUGE = 255;

uint8_t own_slot(const EffectObject& o) { return static_cast<uint8_t>(&o - g_effect_objects); }

// The registry entry of this strip; null for an owner byte past the two gauges.
uint8_t* registry_entry(const EffectObject& o) {
    return o.parameter < GAUGE_COUNT ? &g_contest_state.gauge_slots[o.parameter] : nullptr;
}

const StateFn k_strip[] = {
    [](EffectObject& o) {
        if (uint8_t* entry = registry_entry(o)) *entry = own_slot(o);
        o.half_mark = 128;
        o.velocity_x = 0;
        o.kind = 30;
        o.colour_r = 128;
        o.mode = 1;
    },
    [](EffectObject& o) {
        o.half_mark = static_cast<uint8_t>(o.half_mark + static_cast<uint8_t>(o.velocity_x));
        o.velocity_x = 0;
        fx_draw_scrolling_strip(o, o.kind, false);
    },
    [](EffectObject& o) {
        o.colour_r = static_cast<uint8_t>(o.colour_r - 2);
        if (o.colour_r == 0) {
            // The slot goes back to the pool: the area must not reach the next object in it.
            uint8_t* entry = registry_entry(o);
            if (entry != nullptr && *entry == own_slot(o)) *entry = NO_GAUGE;
            fld_deactivate_current();
        }
        if ((o.colour_r & 31) == 0) o.kind++;
        fx_draw_scrolling_strip(o, o.kind, true);
    },
};

}  // namespace

void fx_draw_scrolling_strip(const EffectObject& o, uint8_t length, bool semi) {
    const FxTarget row = fx_at_row(o.x, o.z, 1);
    fx_draw_texture_window(row, {208, 64, 16, 16});
    const int32_t far_x = fx_wrap_sub(o.x, length * HALF_CELL);
    const int32_t far_h = fx_wrap_add(static_cast<int32_t>(static_cast<uint32_t>(fld_ground_height(far_x, o.z)) << 16),
                                      STRIP_RAISE);
    const int32_t near_h = fx_wrap_add(o.height, STRIP_RAISE);
    const auto u = static_cast<uint8_t>(o.half_mark & 7);
    const auto vertex = [](int32_t x, int32_t z, int32_t h, uint8_t tu, uint8_t tv) {
        const VertXYZ p = fx_project_point(x, z, h);
        return FxVertex{p.x, p.y, p.z, {}, tu, tv};
    };
    const FxVertex v[4] = {vertex(far_x, fx_wrap_sub(o.z, HALF_CELL), far_h, u, 0),
                           vertex(o.x, fx_wrap_sub(o.z, HALF_CELL), near_h, static_cast<uint8_t>(u + 128), 0),
                           vertex(far_x, fx_wrap_add(o.z, HALF_CELL), far_h, u, 16),
                           vertex(o.x, fx_wrap_add(o.z, HALF_CELL), near_h, static_cast<uint8_t>(u + 128), 16)};
    fx_draw_textured_quad(row, v, {o.colour_r, o.colour_r, o.colour_r}, plat_clut_word(208, 483),
                          plat_texture_page_word(0, 1, 704, 256), semi);
    fx_draw_texture_window(row, {0, 0, 256, 256});
}

void fx_run_scrolling_strip() { dispatch(k_strip, g_current_object->mode, *g_current_object); }
