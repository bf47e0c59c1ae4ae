// The glow burst with white shards and a fade (kind 151) and the orb that bursts and beams to a
// fixed point (kind 160), both steered by g_script_scratch byte 0.
#include <utility>

#include "core/data/game_state.h"
#include "core/flow/transitions.h"
#include "core/media/sound_driver.h"
#include "effects/effects.h"
#include "effects/fx_draw_particles.h"
#include "effects/particles/orb_steps.h"
#include "effects/particles/particles.h"
#include "field/field.h"
#include "field/objects/effect_slots.h"
#include "platform/dispatch.h"

namespace {

using StateFn = void (*)(EffectObject&);

// Two scripted effects run here as state machines: on each call the current object's mode picks a
// function from a table, and that function draws, then either stays, calls fx_next_state or
// deactivates the object. Timers and values of g_script_scratch[0] decide when to move on. Both
// effects reuse general object fields for private data, such as a glow size, a brightness or the
// tip of a beam, so a field's meaning depends on the state. Kind 151 uses the shared glow discs
// and disc shards, while kind 160 has static pools. Helpers that take no object work on
// g_current_object.
void object_point(const EffectObject& o, int32_t p[3]) {
    p[0] = o.x;
    p[1] = o.z;
    p[2] = o.height;
}

// ---------------------------------------------------------------------------------------------
// Kind 151

constexpr int WIDE_SHARDS = 32;
constexpr uint8_t BURST_CUE = 10;
constexpr uint8_t FADE_OUT = 8;
constexpr uint8_t FADE_IN = 9;
constexpr uint8_t SUBSTEP_AFTER_BURST = 20;
constexpr FxShardSpread KIND151_SPREAD = {24, 0x7FF, 0x400, 3, 4, 0};

// Size and timer are matched: 32 steps of 12 make 384, so a disc shrinks to nothing as its timer
// runs out. Change the three values together.
FxDiscSet white_discs() {
    FxDiscSet s = fx_glow_disc_set();
    s.timer = 32;
    s.size = 384;
    s.shrink = 12;
    s.layer = 1;
    s.white = true;
    return s;
}

void fx_spawn_white_disc() { fx_spawn_disc(white_discs(), g_current_object->colour_r); }
int fx_run_white_discs() { return fx_run_discs(white_discs()); }
[[maybe_unused]] void fx_draw_white_disc(const FxGlowDisc& d) { fx_draw_disc(d, 1, true); }
void fx_init_kind151_shard(FxShard& s) { fx_init_shard_spread(s, KIND151_SPREAD); }
void fx_draw_wide_shards() { fx_draw_shard_set(fx_disc_shards(), WIDE_SHARDS, 1, FX_SHARD_WHITE); }
[[maybe_unused]] void fx_draw_wide_shard(const FxShard& s) { fx_draw_shard_as(s, 1, FX_SHARD_WHITE); }

void fade_burst_glow(const EffectObject& o) {
    int32_t p[3];
    object_point(o, p);
    fx_draw_half_glow_point(p, o.screen_x, 7);
}

void fade_burst_start(EffectObject& o) {
    // The shards of the later burst come from the shared scratch area, so the claim precedes
    // everything else; without it the state returns before setting up or moving on.
    if (!fx_claim_scratch_or_end(o)) return;
    o.screen_x = 0;
    o.step_frames = 8;
    fx_next_state();
}

// Here screen_x is the glow's size, not a screen position. It starts at 0 and gains 24 on each
// call before drawing, so the first glow drawn has size 24.
void fade_burst_grow(EffectObject& o) {
    o.screen_x = static_cast<int16_t>(o.screen_x + 24);
    fade_burst_glow(o);
    if (!fx_timer_done(o)) return;
    o.step_frames = 64;
    fx_next_state();
}

void fade_burst_wait(EffectObject& o) {
    fade_burst_glow(o);
    // The glow is drawn before this test, so it does not blink out while waiting. The test is for
    // equality: the script must leave 10 in place until this state has run.
    if (g_script_scratch[0] != BURST_CUE) return;
    fx_clear_glow_discs();
    if (FxShard* shards = fx_disc_shards())
        for (int i = 0; i < WIDE_SHARDS; i++) fx_init_kind151_shard(shards[i]);
    o.kind = 0;
    o.colour_r = 8;
    o.step_frames = 120;
    fx_next_state();
}

// The discs and shards of the burst; the shards brighten with the new discs up to 32.
void fade_burst_particles(EffectObject& o) {
    if (fx_emitter_due(o)) fx_spawn_white_disc();
    fx_draw_wide_shards();
    fx_run_white_discs();
    // The level starts at 8 and stops at 64 after 56 calls. Shards get half of it, from 4 (9 / 2)
    // up to 32. They were already drawn above, so a new brightness shows on the next call.
    if (o.colour_r < 64) o.colour_r++;
    if (FxShard* shards = fx_disc_shards())
        for (int i = 0; i < WIDE_SHARDS; i++) shards[i].brightness = static_cast<int16_t>(o.colour_r / 2);
}

void fade_burst_burst(EffectObject& o) {
    fade_burst_glow(o);
    fade_burst_particles(o);
    if (!fx_timer_done(o)) return;
    sys_start_fade(FADE_OUT);
    fx_next_state();
}

// The glow is no longer drawn, but discs and shards keep moving until the screen fade has
// finished. Only then are the field's draw flags cleared, so the field does not vanish in view.
void fade_burst_fade_out(EffectObject& o) {
    fade_burst_particles(o);
    if (g_fade_busy) return;
    sys_start_fade(FADE_IN);
    g_field_draw_flags = 0;
    fx_next_state();
}

// The object outlives its last drawing just to wait for the fade in. The scene substep changes
// only after that, so the scene does not go on under a running fade.
void fade_burst_fade_in(EffectObject&) {
    if (g_fade_busy) return;
    g_scene_substep = SUBSTEP_AFTER_BURST;
    fld_deactivate_current();
}

const StateFn k_fade_burst[] = {fade_burst_start, fade_burst_grow,     fade_burst_wait,
                                fade_burst_burst, fade_burst_fade_out, fade_burst_fade_in};

// ---------------------------------------------------------------------------------------------
// Kind 160: a pool of its own, 16 discs and two sets of 16 shards.

constexpr int POOL_DISCS = 16;
constexpr int POOL_SHARDS = 32;
// Both pools are static, so every object of kind 160 shares them and they keep old contents
// between runs; orb_a_rise resets them before their first use in a run.
FxGlowDisc g_pool_discs[POOL_DISCS];
FxShard g_pool_shards[POOL_SHARDS];
constexpr FxShardSpread YELLOW_SPREAD = {16, 0x7FF, 0x400, 2, 3, 64};
constexpr uint8_t BEAM_CUE = 20;
constexpr uint8_t FADE_CUE = 23;
constexpr int32_t FIXED_X = 0x2F8000;   // (47.5, 39.5) cells
constexpr int32_t FIXED_Z = 0x278000;
// Heights carry 16 fraction bits, so this is 3840 height units.
constexpr int32_t FIXED_HEIGHT = 0xF000000;
constexpr uint16_t SOUND_ORB_START = 523;
constexpr uint16_t SOUND_BEAM = 521;
constexpr uint16_t SOUND_BEAM_FADE = 522;

FxDiscSet pool_discs() { return {g_pool_discs, POOL_DISCS, 16, 256, 16, 2, false}; }
void fx_clear_pool_discs() { fx_clear_discs(pool_discs()); }
void fx_spawn_pool_disc() { fx_spawn_disc(pool_discs(), 96); }
int fx_run_pool_discs() { return fx_run_discs(pool_discs()); }
void fx_init_yellow_shard(FxShard& s) { fx_init_shard_spread(s, YELLOW_SPREAD); }
void fx_draw_yellow_shards() { fx_draw_shard_set(g_pool_shards, POOL_SHARDS, 2, FX_SHARD_YELLOW); }
void fx_swap_words(int32_t& a, int32_t& b) { std::swap(a, b); }

// Swaps the object point and the beam's tip, so that what starts at the object starts there.
void swap_points(EffectObject& o) {
    // The tip lives in carrier, carrier_offset and work_word. The swap is its own inverse, so each
    // use must come in pairs, or the beam's base and tip stay exchanged.
    fx_swap_words(o.x, o.carrier);
    fx_swap_words(o.z, o.carrier_offset);
    fx_swap_words(o.height, o.work_word);
}

// Reads angle_x, angle_z and yaw as the beam's step per axis, not as angles. That holds only once
// orb_a_burst has stored the steps there, and those fields must stay untouched until the beam is
// gone.
void fx_draw_beam_b(const int32_t tip[3], const int32_t base[3], uint8_t c) {
    const EffectObject& o = *g_current_object;
    const int32_t step[3] = {o.angle_x, o.angle_z, o.yaw};
    fx_draw_beam_stepped(tip, base, c, step, false);
}

void orb_a_beam(const EffectObject& o, uint8_t c) {
    const int32_t tip[3] = {o.carrier, o.carrier_offset, o.work_word};
    int32_t base[3];
    object_point(o, base);
    fx_draw_beam_b(tip, base, c);
}

void orb_a_start(EffectObject& o) {
    fx_orb_from_leader(o);
    sys_play_sound_effect(SOUND_ORB_START);
    fx_next_state();
}

void orb_a_gather(EffectObject& o) {
    if (!fx_orb_gather_frame(o)) return;
    o.step_frames = 64;
    fx_next_state();
}

void orb_a_hold(EffectObject& o) {
    fx_draw_orb_glow(o);
    if (!fx_timer_done(o)) return;
    o.step_frames = 32;
    fx_next_state();
}

void orb_a_rise(EffectObject& o) {
    if (!fx_orb_rise_frame(o)) return;
    fx_orb_burst_here(o);
    fx_clear_pool_discs();
    for (int i = 0; i < FX_SHARDS; i++) fx_init_yellow_shard(g_pool_shards[i]);
    // The whole pool is drawn from now on, so the second set gets zero length and brightness until
    // the beam's end gives it a place to start.
    for (int i = FX_SHARDS; i < POOL_SHARDS; i++) g_pool_shards[i].length = g_pool_shards[i].brightness = 0;
    fx_next_state();
}

void orb_a_particles(EffectObject& o) {
    if (fx_emitter_due(o)) fx_spawn_pool_disc();
    fx_draw_yellow_shards();
    fx_run_pool_discs();
}

void orb_a_burst(EffectObject& o) {
    orb_a_particles(o);
    if (g_script_scratch[0] != BEAM_CUE) return;
    // The tip must be copied out first, because the same three fields are overwritten below with
    // the step towards the fixed point. From x 0x300000 the distance is -0x8000 and the step
    // -0x100.
    o.carrier = o.angle_x;
    o.carrier_offset = o.angle_z;
    o.work_word = o.yaw;
    o.velocity_x = o.velocity_z = o.vertical_velocity = 0;
    // 1/128 of the way to the fixed point per frame, each frame.
    o.angle_x = fx_wrap_sub(FIXED_X, o.angle_x) >> 7;
    o.angle_z = fx_wrap_sub(FIXED_Z, o.angle_z) >> 7;
    o.yaw = fx_wrap_sub(FIXED_HEIGHT, o.yaw) >> 7;
    fx_next_state();
}

void orb_a_beam_start(EffectObject& o) {
    orb_a_particles(o);
    o.step_frames = 32;
    sys_play_sound_effect(SOUND_BEAM);
    fx_next_state();
}

void orb_a_beam_flight(EffectObject& o) {
    orb_a_particles(o);
    orb_a_beam(o, 64);
    // The step is added to the velocity and the velocity to the tip, so the tip accelerates: after
    // n frames it has moved n(n+1)/2 steps. That is 120 after 15 frames and 136 after 16, past the
    // 128 that make up the distance.
    o.velocity_x = fx_wrap_add(o.velocity_x, o.angle_x);
    o.velocity_z = fx_wrap_add(o.velocity_z, o.angle_z);
    o.vertical_velocity = fx_wrap_add(o.vertical_velocity, o.yaw);
    o.carrier = fx_wrap_add(o.carrier, o.velocity_x);
    o.carrier_offset = fx_wrap_add(o.carrier_offset, o.velocity_z);
    o.work_word = fx_wrap_add(o.work_word, o.vertical_velocity);
    // Only x is compared, which suits a tip travelling towards smaller x, but all three axes snap
    // together. The velocity keeps growing, so the clamp is what holds the tip in place on later
    // frames.
    if (o.carrier < FIXED_X) {
        o.carrier = FIXED_X;
        o.carrier_offset = FIXED_Z;
        o.work_word = FIXED_HEIGHT;
    }
    o.sub_state = static_cast<uint8_t>(o.sub_state - 4);
    if (!fx_timer_done(o)) return;
    // With the points swapped the second shard set starts at the tip. The swap back must follow,
    // since the beam's base is read from the object's own point.
    swap_points(o);
    for (int i = FX_SHARDS; i < POOL_SHARDS; i++) fx_init_yellow_shard(g_pool_shards[i]);
    swap_points(o);
    o.step_frames = 128;
    fx_next_state();
}

void orb_a_beam_held(EffectObject& o) {
    if (fx_emitter_due(o)) {
        fx_spawn_pool_disc();
        // Each time the emitter is due, one disc starts at the object and one at the tip.
        swap_points(o);
        fx_spawn_pool_disc();
        swap_points(o);
    }
    fx_run_pool_discs();
    fx_draw_yellow_shards();
    orb_a_beam(o, 64);
    if (g_script_scratch[0] != FADE_CUE) return;
    o.sub_state = 128;
    o.step_frames = 8;
    sys_play_sound_effect(SOUND_BEAM_FADE);
    fx_next_state();
}

void orb_a_fade(EffectObject& o) {
    // The level drops before drawing, so from 128 the first beam of the fade is drawn at 120,
    // brighter than the 64 used while it was held.
    o.sub_state = static_cast<uint8_t>(o.sub_state - 8);
    fx_run_pool_discs();
    orb_a_beam(o, o.sub_state);
    if (fx_timer_done(o)) fld_deactivate_current();
}

const StateFn k_orb_a[] = {orb_a_start,      orb_a_gather,      orb_a_hold,      orb_a_rise, orb_a_burst,
                           orb_a_beam_start, orb_a_beam_flight, orb_a_beam_held, orb_a_fade};

}  // namespace

void fx_run_fade_burst() { dispatch(k_fade_burst, g_current_object->mode, *g_current_object); }
void fx_run_orb_beam_a() { dispatch(k_orb_a, g_current_object->mode, *g_current_object); }
