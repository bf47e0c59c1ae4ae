// The ribbon flight (kind 128): a ribbon of its own flies along z = 37 cells from x = 1 to 23 at
// height 896, lingers while its tail closes up, narrows and vanishes. The merging doubles (kind
// 134): a red and a blue translucent copy of one sprite glide together from a cell either side of
// a point, brighten and vanish, then raise scratch byte 0 for the scene.
#include "core/data/game_state.h"
#include "core/media/sound_driver.h"
#include "effects/effects.h"
#include "effects/fx_draw_lights.h"
#include "effects/fx_split.h"
#include "effects/lights/lights.h"
#include "field/actors/field_actor.h"
#include "field/objects/effect_slots.h"
#include "field/objects/placement.h"
#include "platform/dispatch.h"

FxRibbon g_fx_flight_ribbon;

namespace {

using StateFn = void (*)(EffectObject&);

constexpr int32_t CELL = 0x10000;
constexpr int32_t FLIGHT_END_X = 23 * CELL;

void next(EffectObject& o) { o.mode++; }

void flight_frame() {
    fx_update_ribbon(g_fx_flight_ribbon);
    fx_draw_ribbon_depth(g_fx_flight_ribbon);
}

// Every node starts on the head, so the ribbon grows out of a point.
void flight_start(EffectObject& o) {
    o.x = CELL;
    o.z = 37 * CELL;
    o.height = 0x3800000;
    g_fx_flight_ribbon.width = 96;
    for (int i = 0; i < FX_RIBBON_NODES; i++) fx_update_ribbon(g_fx_flight_ribbon);
    o.step_frames = 0;
    next(o);
}

void flight_fly(EffectObject& o) {
    if (++o.step_frames == 1) sys_play_sound_effect(512);
    flight_frame();
    o.x = fx_wrap_add(o.x, CELL);
    if (o.x < FLIGHT_END_X) return;
    o.step_frames = 32;
    next(o);
}

void flight_linger(EffectObject& o) {
    flight_frame();
    if (--o.step_frames != 0) return;
    o.step_frames = 16;
    next(o);
}

void flight_narrow(EffectObject& o) {
    flight_frame();
    g_fx_flight_ribbon.width = static_cast<uint16_t>(g_fx_flight_ribbon.width - 6);
    if (--o.step_frames == 0) next(o);
}

void flight_end(EffectObject&) { fld_deactivate_current(); }

const StateFn k_flight[] = {flight_start, flight_fly, flight_linger, flight_narrow, next, next, next, next, flight_end};

// ---------------------------------------------------------------------------------------------

// A sprite actor (sprite 679) at cell (33.5, 29.5), the copies' place once they meet.
const uint8_t k_double_record[17] = {0, 2, 167, 0, 3, 3, 5, 33, 5, 29, 6, 2, 0, 72, 255, 255, 0};

const FxSplitCopies k_doubles = {fld_create_sprite_actor, k_double_record, 0, -CELL, FX_SPLIT_KEEP_ANIMATION, 0,
                                 nullptr};

void both(const EffectObject& o, void (*f)(FieldActor& a, int sign)) {
    if (FieldActor* a = fx_split_copy(o.sub_state)) f(*a, 1);
    if (FieldActor* b = fx_split_copy(o.sub_sub_state)) f(*b, -1);
}

// Two free field actors or none: with one free the kind creates nothing and tries next frame.
void doubles_create(EffectObject& o) {
    if (!fx_split_start(k_doubles)) return;
    both(o, [](FieldActor& a, int) { a.head.blend_mode = 1; });  // the colour bytes are used
    o.step_frames = 32;
}

void doubles_glide(EffectObject& o) {
    if (o.step_frames == 0) {
        o.step_frames = 15;
        next(o);
        return;
    }
    both(o, [](FieldActor& a, int sign) { a.head.z = fx_wrap_add(a.head.z, sign * 0x800); });
    o.step_frames--;
}

void doubles_brighten(EffectObject& o) {
    if (o.step_frames == 0) {
        g_script_scratch[0]++;
        next(o);
        return;
    }
    both(o, [](FieldActor& a, int) {
        a.head.colour_r = static_cast<uint8_t>(a.head.colour_r + 8);
        a.head.colour_g = static_cast<uint8_t>(a.head.colour_g + 8);
        a.head.colour_b = static_cast<uint8_t>(a.head.colour_b + 8);
    });
    o.step_frames--;
}

void doubles_end(EffectObject& o) {
    both(o, [](FieldActor& a, int) { a.head.flags = 0; });
    fx_split_end();
}

const StateFn k_doubles_states[] = {doubles_create, doubles_glide, doubles_brighten, doubles_end};

}  // namespace

void fx_run_ribbon_flight() { dispatch(k_flight, g_current_object->mode, *g_current_object); }
void fx_run_merging_doubles() { dispatch(k_doubles_states, g_current_object->mode, *g_current_object); }
