// The steps the particle kinds share, among them those of the orb shows of kinds 100, 160 and
// 185, over the object's fields: the orb's point in angle_x, angle_z and yaw (rot_x .. rot_z),
// its size in screen_x, the emitter counter in kind (param), the timer in step_frames.
#pragma once

#include "effects/effects.h"

// Claims the scratch area for the current object's kind; ends the object when there is none.
bool fx_claim_scratch_or_end(EffectObject& o);
// The timer one down; true when it reached 0.
bool fx_timer_done(EffectObject& o);
// The emitter counter one on; true on every 4th frame (the counter was a multiple of 4).
bool fx_emitter_due(EffectObject& o);
// The orb 128 above the leader, size 0, timer 8.
void fx_orb_from_leader(EffectObject& o);
// The orb's glow point (code 6) at its point.
void fx_draw_orb_glow(const EffectObject& o);
// One frame of the gathering (size + 32) and of the rise (12 height units up, size - 6), each
// with the glow; true when the timer ran out.
bool fx_orb_gather_frame(EffectObject& o);
bool fx_orb_rise_frame(EffectObject& o);
// The end of the rise: the emitter counter 0, the timer 32, the burst point where the orb is.
void fx_orb_burst_here(EffectObject& o);
