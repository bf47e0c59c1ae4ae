// The gathering streaks (kind 98), the rising orb (100) and its show with other sounds (185), and
// the shard burst (114).
#include "core/data/game_state.h"
#include "core/data/mode_state.h"
#include "core/media/camera.h"
#include "core/media/sound_driver.h"
#include "core/ui/message_window.h"
#include "effects/effects.h"
#include "effects/fx_draw_particles.h"
#include "effects/particles/orb_steps.h"
#include "effects/particles/particles.h"
#include "field/objects/effect_slots.h"
#include "field/party/party_actor.h"
#include "platform/dispatch.h"

namespace {

using StateFn = void (*)(EffectObject&);

// ---------------------------------------------------------------------------------------------
// Kind 98

constexpr uint16_t SOUND_GATHER = 516;
constexpr uint16_t SOUND_RING = 517;
constexpr uint8_t MODE_REQUEST_MESSAGE = 2;
constexpr uint16_t RING_MESSAGE = 18;
constexpr uint8_t RING_SUBSTEP = 12;

void streaks_start(EffectObject& o) {
    // A failed claim has already ended the object, so nothing more may be done with it here.
    if (!fx_claim_scratch_or_end(o)) return;
    fx_clear_gather_streaks();
    o.step_frames = 255;
    o.half_mark = 0;
    o.kind = 16;
    sys_play_sound_effect(SOUND_GATHER);
    fx_next_state();
}

// One streak every `param` frames, the interval shrinking by 2 down to every frame.
void streaks_gather(EffectObject& o) {
    // half_mark counts frames up to the interval in kind. From 16 the first streak comes on the
    // 17th frame and the next 15 frames later. After eight streaks the interval is 0 and each
    // frame spawns one; the test for 0 keeps it from wrapping to 254.
    if (o.half_mark == o.kind) {
        fx_spawn_gather_streak();
        if (o.kind != 0) o.kind = static_cast<uint8_t>(o.kind - 2);
        o.half_mark = 0;
    } else {
        o.half_mark++;
    }
    fx_run_gather_streaks();
    // The ring starts in the first frame where message 18 is set, the scene's substep is 12 and no
    // message mode is being requested. Until then the streaks go on without a time limit.
    if (g_mode_request == MODE_REQUEST_MESSAGE || g_message_id != RING_MESSAGE || g_scene_substep != RING_SUBSTEP) return;
    o.velocity_x = 0xA000;
    o.velocity_z = 0xB000;
    o.carrier = o.carrier_offset = 0;
    o.step_frames = 0;
    fx_next_state();
}

// Stops at 0 instead of going negative, which the end test in streaks_ring depends on.
int32_t shrink(int32_t radius, int32_t speed) { return radius > speed ? fx_wrap_sub(radius, speed) : 0; }

void streaks_ring(EffectObject& o) {
    // The sound plays once, on the 21st frame. The counter then rests at 21, so it cannot come
    // round to 20 and play it again.
    if (o.step_frames == 20) sys_play_sound_effect(SOUND_RING);
    if (o.step_frames < 21) o.step_frames++;
    const int32_t centre[3] = {o.x, o.z, o.height};
    fx_draw_closing_ring(centre, o.velocity_x, o.velocity_z);
    // The second radius starts larger (0xB000 against 0xA000) but also speeds up faster, so both
    // reach 0 on the 25th frame.
    o.carrier = fx_wrap_add(o.carrier, 0x80);
    o.carrier_offset = fx_wrap_add(o.carrier_offset, 0x8C);
    o.velocity_x = shrink(o.velocity_x, o.carrier);
    o.velocity_z = shrink(o.velocity_z, o.carrier_offset);
    // The streaks are run first in this condition so that they move each frame, whatever the radii
    // are. The object ends when that call reports none left and both radii are 0.
    if (!fx_run_gather_streaks() && o.velocity_x == 0 && o.velocity_z == 0) fld_deactivate_current();
}

const StateFn k_streaks[] = {streaks_start, streaks_gather, streaks_ring};

// ---------------------------------------------------------------------------------------------
// Kinds 100 and 185: one show, told apart by its sounds and its ending.

struct OrbShow {
    uint16_t gathered_sound;
    uint16_t rise_sound;
    uint8_t end_cue;          // g_script_scratch byte 0
    bool fades;               // the beam fades in a state of its own after the cue
    void (*beam)(const int32_t tip[3], const int32_t base[3], uint8_t c);
};
constexpr OrbShow ORB_100 = {521, 519, 24, true, fx_draw_beam};
constexpr OrbShow ORB_185 = {532, 533, 3, false, fx_draw_beam_c};
constexpr uint16_t SOUND_BEAM_FADE = 520;
constexpr uint16_t SOUND_185_END = 534;
constexpr uint8_t BEAM_BRIGHTNESS = 64;
constexpr uint8_t END_COUNTING = 1;   // kind 185's sub_sub_state while its last 16 frames run

// The beam's tip is kept in carrier, carrier_offset and work_word. Its base is the object's own
// point, which fx_orb_burst_here set to the place where the orb burst.
void draw_beam(const EffectObject& o, const OrbShow& show, uint8_t c) {
    const int32_t tip[3] = {o.carrier, o.carrier_offset, o.work_word};
    const int32_t base[3] = {o.x, o.z, o.height};
    show.beam(tip, base, c);
}

void emit_disc(EffectObject& o) {
    // Asking also moves the counter on, so this must be called once a frame for the discs to keep
    // their rhythm.
    if (fx_emitter_due(o)) fx_spawn_glow_disc();
}

void orb_start(EffectObject& o, const OrbShow&) {
    if (!fx_claim_scratch_or_end(o)) return;
    fx_orb_from_leader(o);
    // orb_beam_held compares this with END_COUNTING. A 1 left over here would make the show skip
    // its wait for the script's cue.
    o.sub_sub_state = 0;
    fx_next_state();
}

void orb_gather(EffectObject& o, const OrbShow& show) {
    if (!fx_orb_gather_frame(o)) return;
    o.step_frames = 128;
    sys_play_sound_effect(show.gathered_sound);
    fx_next_state();
}

// The orb stays at the size reached in orb_gather, 256, for 128 frames. The 32 set at the end is
// the length of the rise.
void orb_hold(EffectObject& o, const OrbShow&) {
    fx_draw_orb_glow(o);
    if (!fx_timer_done(o)) return;
    o.step_frames = 32;
    fx_next_state();
}

void orb_rise(EffectObject& o, const OrbShow& show) {
    if (!fx_orb_rise_frame(o)) return;
    // This sets the 32-frame timer that orb_burst runs on, as well as the burst point and the
    // emitter counter.
    fx_orb_burst_here(o);
    fx_clear_glow_discs();
    if (FxShard* shards = fx_disc_shards())
        for (int i = 0; i < FX_SHARDS; i++) fx_init_shard(shards[i]);
    sys_play_sound_effect(show.rise_sound);
    fx_next_state();
}

void orb_burst(EffectObject& o, const OrbShow&) {
    emit_disc(o);
    fx_draw_shards();
    fx_run_glow_discs();
    if (!fx_timer_done(o)) return;
    // The beam's tip starts at the burst point, the same place as its base, so the beam grows out
    // of nothing.
    o.carrier = o.angle_x;
    o.carrier_offset = o.angle_z;
    o.work_word = o.yaw;
    o.velocity_x = -4096;
    o.velocity_z = -1024;
    fx_next_state();
}

void orb_burst_last(EffectObject& o, const OrbShow&) {
    emit_disc(o);
    fx_draw_shards();
    fx_run_glow_discs();
    o.step_frames = 32;
    fx_next_state();
}

void orb_beam_shoots(EffectObject& o, const OrbShow& show) {
    emit_disc(o);
    fx_run_glow_discs();
    fx_draw_shards();
    draw_beam(o, show, BEAM_BRIGHTNESS);
    if (!show.fades) o.sub_state = static_cast<uint8_t>(o.sub_state - 4);
    // The tip accelerates away in x and z at a constant height. Over 32 frames it travels 1212416
    // in x and 303104 in z, or 18.5 and 4.625 cells. The beam is drawn before the move, so its
    // first frame has no length.
    o.velocity_x = fx_wrap_sub(o.velocity_x, 2048);
    o.velocity_z = fx_wrap_sub(o.velocity_z, 512);
    o.carrier = fx_wrap_add(o.carrier, o.velocity_x);
    o.carrier_offset = fx_wrap_add(o.carrier_offset, o.velocity_z);
    if (!fx_timer_done(o)) return;
    o.step_frames = 128;
    fx_next_state();
}

void orb_beam_held(EffectObject& o, const OrbShow& show) {
    emit_disc(o);
    fx_run_glow_discs();
    fx_draw_shards();
    draw_beam(o, show, BEAM_BRIGHTNESS);
    if (!show.fades) {
        // The cue's frame is the first of the last 16.
        if (o.sub_sub_state != END_COUNTING) {
            // Once the cue has been seen the script byte is no longer looked at, so the last 16
            // frames run to their end even if the script changes it.
            if (g_script_scratch[0] != show.end_cue) return;
            o.sub_sub_state = END_COUNTING;
            o.step_frames = 16;
            sys_play_sound_effect(SOUND_185_END);
        }
        if (fx_timer_done(o)) fx_next_state();
        return;
    }
    if (g_script_scratch[0] != show.end_cue) return;
    o.sub_state = 128;
    o.step_frames = 8;
    sys_play_sound_effect(SOUND_BEAM_FADE);
    fx_next_state();
}

void orb_fade(EffectObject& o, const OrbShow& show) {
    // Both shows share one state table, so the show without a fade also arrives here and just
    // ends.
    if (!show.fades) {
        fld_deactivate_current();
        return;
    }
    o.sub_state = static_cast<uint8_t>(o.sub_state - 8);
    fx_run_glow_discs();
    draw_beam(o, show, o.sub_state);
    if (fx_timer_done(o)) fld_deactivate_current();
}

using OrbStateFn = void (*)(EffectObject&, const OrbShow&);
const OrbStateFn k_orb[] = {orb_start,       orb_gather,      orb_hold,       orb_rise, orb_burst,
                            orb_burst_last, orb_beam_shoots, orb_beam_held, orb_fade};

// ---------------------------------------------------------------------------------------------
// Kind 114

constexpr int BURST_SHARDS = 32;
constexpr uint8_t BURST_LAST_FRAME = 68;

// The shards lie at the start of the scratch area, so this is for use after burst_start has
// claimed it.
FxShard* burst_shards() { return reinterpret_cast<FxShard*>(fx_effect_scratch()); }

void burst_start(EffectObject& o) {
    if (!fx_claim_scratch_or_end(o)) return;
    for (int i = 0; i < BURST_SHARDS; i++) fx_init_wide_shard(burst_shards()[i]);
    o.step_frames = 0;
    fx_next_state();
}

void burst_run(EffectObject& o) {
    // step_frames counts up in this kind and tells the drawer how old the burst is. Ages 0 to 68
    // are drawn, 69 frames in all, before burst_end removes the object.
    fx_draw_flaring_shards(burst_shards(), BURST_SHARDS, o.step_frames);
    if (++o.step_frames > BURST_LAST_FRAME) fx_next_state();
}

void burst_end(EffectObject&) { fld_deactivate_current(); }

const StateFn k_burst[] = {burst_start, burst_run, burst_end};

}  // namespace

void fx_run_gathering_streaks() { dispatch(k_streaks, g_current_object->mode, *g_current_object); }
void fx_run_rising_orb() { dispatch(k_orb, g_current_object->mode, *g_current_object, ORB_100); }
void fx_run_orb_beam_b() { dispatch(k_orb, g_current_object->mode, *g_current_object, ORB_185); }
void fx_run_shard_burst() { dispatch(k_burst, g_current_object->mode, *g_current_object); }

bool fx_claim_scratch_or_end(EffectObject& o) {
    if (fx_claim_effect_scratch(o.slot)) return true;
    fld_deactivate_current();
    return false;
}

// A timer set to N is done on the Nth call. It must be at least 1: counting down from 0 does not
// give 0, so the state would not end on that call.
bool fx_timer_done(EffectObject& o) { return --o.step_frames == 0; }

bool fx_emitter_due(EffectObject& o) {
    // The old value is tested, so a counter of 0 is due at once and then on the 5th and 9th call.
    // The byte wraps at 256, a multiple of 4, which keeps the rhythm even.
    const uint8_t c = o.kind;
    o.kind = static_cast<uint8_t>(c + 1);
    return (c & 3) == 0;
}

void fx_orb_from_leader(EffectObject& o) {
    const ObjectHead& leader = g_party_actors[0].head;
    o.angle_x = leader.x;
    o.angle_z = leader.z;
    o.yaw = fx_wrap_add(leader.height, 0x800000);
    o.screen_x = 0;
    o.step_frames = 8;
}

void fx_draw_orb_glow(const EffectObject& o) {
    const int32_t p[3] = {o.angle_x, o.angle_z, o.yaw};
    fx_draw_glow_point(p, o.screen_x, 6);
}

bool fx_orb_gather_frame(EffectObject& o) {
    // Eight frames from fx_orb_from_leader's timer take the size from 32 to 256.
    o.screen_x = static_cast<int16_t>(o.screen_x + 32);
    fx_draw_orb_glow(o);
    return fx_timer_done(o);
}

bool fx_orb_rise_frame(EffectObject& o) {
    // With the 32 frames set by orb_hold the orb climbs 384 height units and shrinks from 256 to
    // 64.
    o.yaw = fx_wrap_add(o.yaw, 0xC0000);
    o.screen_x = static_cast<int16_t>(o.screen_x - 6);
    fx_draw_orb_glow(o);
    return fx_timer_done(o);
}

void fx_orb_burst_here(EffectObject& o) {
    o.step_frames = 32;
    // A counter of 0 makes the emitter due on the first frame of the burst.
    o.kind = 0;
    o.x = o.angle_x;
    o.z = o.angle_z;
    o.height = o.yaw;
}
