// The mote swirl (kind 67): glitter motes stream from two points 5.5 cells toward -x, circle a
// ring of one cell there and burst outward on the scene's cue.
#include "core/data/game_state.h"
#include "core/media/camera.h"
#include "core/media/sound_driver.h"
#include "effects/captures/captures.h"
#include "field/map/map.h"
#include "field/objects/effect_slots.h"
#include "platform/dispatch.h"
#include "platform/geometry.h"
#include "platform/random.h"

// The side the next mote gets, flipped by each successful spawn. Nothing here resets it, so a new
// swirl goes on from the side the last one left.
uint8_t g_fx_mote_side;

namespace {

using StateFn = void (*)(EffectObject&);

constexpr int32_t SWIRL_X = 0x250000;
constexpr int32_t SWIRL_Z = 0x748000;
constexpr int32_t SIDE_OFFSET = 0x28000;       // 2.5 cells off the line
constexpr int32_t MOTE_LIFT = 0x1800000;       // 384 height units over the spot
constexpr int32_t APPROACH_X = 11264;          // 5.5 cells over 32 frames
// The motes start 2.5 cells off the line and close in by 1.5, which leaves them one cell out: the
// radius of the ring they join.
constexpr int32_t APPROACH_Z = 3072;           // 1.5 cells closer over 32 frames
constexpr int32_t RING_CENTRE = 22528;         // 5.5 cells, in cosine units x 16
constexpr uint8_t RELEASE_CUE = 17;
constexpr uint8_t PARAM_APPROACH = 0, PARAM_CIRCLE = 1, PARAM_BURST = 2;

// The motes live in the shared effect scratch, which swirl_start must claim first. The pointer may
// be null, and the functions that use it test for that.
FxSwirlMote* motes() { return reinterpret_cast<FxSwirlMote*>(fx_effect_scratch()); }

// Tests the value before the decrement, so a timer of 32 is true on the 32nd call.
bool timer_was_one(uint8_t& timer) { return timer-- == 1; }

// Moves one mote by one run. States 0 and 1 place it and bring it in, 2 and 3 circle, 4 flies
// outward. The object's kind field tells the motes which phase the scene is in.
void step_mote(FxSwirlMote& m, const EffectObject& o) {
    const int32_t side_sign = m.side ? 1 : -1;
    switch (m.state) {
    case 0:
        m.timer = 32;
        m.x = o.x;
        m.z = fx_wrap_add(o.z, side_sign * SIDE_OFFSET);
        m.height = fx_wrap_add(o.height, MOTE_LIFT);
        // The random part is -384 to 127 units, spread over 32 runs. Added to the lift of 384, a
        // mote reaches the ring between 0 and 511 units above the ground.
        m.speed = static_cast<int32_t>((plat_rand() & 0x1FF) - 384) * 0x10000 / 32;
        m.state = 1;
        break;
    case 1:
        m.x = fx_wrap_sub(m.x, APPROACH_X);
        m.z = fx_wrap_sub(m.z, side_sign * APPROACH_Z);
        m.height = fx_wrap_add(m.height, m.speed);
        if (timer_was_one(m.timer)) {
            // 1024 is a quarter turn and 64512 is the same turn backwards in 16 bits, so the mote
            // joins the ring on the side it came from. The random 0 to 31 spreads the motes a
            // little.
            m.angle = static_cast<uint16_t>((plat_rand() & 31) + (m.side ? 1024 : 64512));
            m.timer = 32;
            // With kind 0 this gives state 2, a timed circle; with kind 1 it gives state 3, which
            // circles until the burst.
            m.state = static_cast<uint8_t>(m.state + o.kind + 1);
        }
        break;
    case 2:
    case 3:
        // The cosine swings by 4096 and the factor 16 makes that one cell, around a centre 5.5
        // cells toward -x.
        m.x = fx_wrap_add(o.x, (plat_geo_cos(m.angle) - RING_CENTRE) * 16);
        m.z = fx_wrap_add(o.z, plat_geo_sin(m.angle) * 16);
        // 128 a run makes a full turn in 32 runs, so a mote in state 2 does one lap before its
        // timer ends it. The two sides turn in opposite directions.
        m.angle = static_cast<uint16_t>((m.angle + side_sign * 128) & 0xFFF);
        if (m.state == 2) {
            if (timer_was_one(m.timer)) m.active = 0;
        } else if (o.kind == PARAM_BURST) {
            m.timer = 16;
            // 128 to 255, which state 4 turns into half a cell to just under a cell a run, along
            // the angle the mote had when it left the ring.
            m.speed = static_cast<int32_t>((plat_rand() & 127) + 128);
            m.state = 4;
        }
        break;
    case 4:
        m.x = fx_wrap_add(m.x, fx_wrap_mul(plat_geo_cos(m.angle), m.speed) >> 4);
        m.z = fx_wrap_add(m.z, fx_wrap_mul(plat_geo_sin(m.angle), m.speed) >> 4);
        if (timer_was_one(m.timer)) m.active = 0;
        break;
    default:
        // A state no mote is given: it ends rather than stand for ever.
        m.active = 0;
        break;
    }
}

void swirl_start(EffectObject& o) {
    // Without the scratch there is no room for motes, so the object ends before anything is placed
    // or heard.
    if (!fx_claim_effect_scratch(o.slot)) {
        fld_deactivate_current();
        return;
    }
    fx_place_swirl();
    o.depth_key = 120;
    o.kind = PARAM_APPROACH;
    sys_play_sound_effect(513);
    fx_next_state();
}

void swirl_stream(EffectObject& o) {
    // Four tries a run for 120 runs. When the pool is full, fx_spawn_mote does nothing.
    for (int i = 0; i < 4; i++) fx_spawn_mote();
    fx_run_swirl_motes();
    if (--o.depth_key != 0) return;
    // Motes that reach the ring from now on take state 3 and keep circling, while those already in
    // state 2 still finish their lap.
    o.kind = PARAM_CIRCLE;
    o.depth_key = 60;
    fx_next_state();
}

void swirl_circle(EffectObject& o) {
    fx_run_swirl_motes();
    if (g_script_scratch[0] != RELEASE_CUE) return;
    sys_play_sound_effect(515);
    sys_play_sound_effect(514);
    o.kind = PARAM_BURST;
    fx_next_state();
}

void swirl_burst(EffectObject&) {
    // The result tells whether a mote was active when the run began, so the object ends one run
    // after the last mote does.
    if (!fx_run_swirl_motes()) fld_deactivate_current();
}

const StateFn k_swirl[] = {swirl_start, swirl_stream, swirl_circle, swirl_burst};

}  // namespace

void fx_place_swirl() {
    EffectObject& o = *g_current_object;
    o.x = SWIRL_X;
    o.z = SWIRL_Z;
    o.height = static_cast<int32_t>(static_cast<uint32_t>(fld_ground_height(o.x, o.z)) << 16);
    FxSwirlMote* m = motes();
    if (!m) return;
    // The scratch may hold anything when claimed; without this, old bytes would be run as motes.
    for (int i = 0; i < FX_SWIRL_MOTES; i++) m[i].active = 0;
}

// Takes the first free record and sets only its state and side. The position follows when
// step_mote runs state 0. With no free record the side is not flipped, so the alternation holds.
void fx_spawn_mote() {
    FxSwirlMote* m = motes();
    if (!m) return;
    for (int i = 0; i < FX_SWIRL_MOTES; i++) {
        if (m[i].active) continue;
        m[i].active = 1;
        m[i].state = 0;
        m[i].side = g_fx_mote_side;
        g_fx_mote_side ^= 1;
        return;
    }
}

int fx_run_swirl_motes() {
    FxSwirlMote* m = motes();
    if (!m) return 0;
    // Must come before the loop, as fx_draw_mote projects without loading the view itself.
    sys_load_camera_view();
    const EffectObject& o = *g_current_object;
    int any = 0;
    for (int i = 0; i < FX_SWIRL_MOTES; i++) {
        if (!m[i].active) continue;
        any = 1;
        step_mote(m[i], o);
        fx_draw_mote(m[i]);
    }
    return any;
}

void fx_draw_mote(const FxSwirlMote& m) {
    const FxTarget row = fx_at_row(m.x, m.z, 0);
    const VertXYZ p = fx_project_point(m.x, m.z, m.height);
    fx_draw_mode(row, 0, 1, 896, 256, 0);
    // The product keeps just the lowest random bit, so blue is 0 or 128 and the dot flickers
    // between yellow and grey. The 3 x 3 tile around it does the same with 0 or 32.
    const uint8_t glint = static_cast<uint8_t>((plat_rand() * 128) & 255);
    fx_draw_pixel(row, p.x, p.y, {128, 128, glint}, true);
    const uint8_t blue = static_cast<uint8_t>((plat_rand() & 1) * 32);
    fx_draw_tile(row, p.x - 1, p.y - 1, 3, 3, {32, 32, blue}, true);
}

void fx_run_mote_swirl() { dispatch(k_swirl, g_current_object->mode, *g_current_object); }
