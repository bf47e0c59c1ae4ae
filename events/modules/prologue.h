// What the prologue (module 0) and the attract demo (module 16) share: both play the opening
// through areas 4, 31 and 2.
#pragma once

#include <cstdint>

// Module flags both keep for it.
enum : uint8_t {
    PROLOGUE_FLAG_AREA4_STARTED = 0,
    PROLOGUE_FLAG_AREA31_STARTED = 1,
    PROLOGUE_FLAG_AREA2_FIRST = 2,
    PROLOGUE_FLAG_AREA2_SECOND = 10,
};

// Area 2's two set-ups: the first clears the scratch bytes, raises the view to 768, starts view
// script 0, tilts the camera up by 170 and pans it back over 64 frames, hides the party and puts
// the leader at (0x330000, 0x400000); the second runs cast script 0 and moves the view target.
void evt_prologue_area2_setup();
// Area 31's passage loops: once the view position's z word has reached 17408, the window, the
// view and extra actor 0 move back by 30 cells.
void evt_prologue_loop_passage();
// Moves the map window, the view target, the view actor and the first `extra_actors` extra
// actors by `cells` along z, sets the view position's z word and rebuilds the window's cells.
void evt_prologue_shift_window_z(int32_t cells, int32_t view_position_z, int extra_actors);
// The camera distance of area 2's long ramp at `wait` (304 down to 0): 5 up to 1663.
int16_t evt_prologue_ramp_distance(uint16_t wait);

// Sub-steps both modules' scenes play alike; each goes on to `next`.
// Area 4, back in zone 2: on the scripts' 0x23 in byte 2 the camera tilts up by 384 over 96
// frames; on 0x60 in byte 3 the party goes to area 31 without a transition and the music fades.
void evt_prologue_area4_tilt(uint8_t next);
void evt_prologue_area4_leave();
// Area 2: the long ramp out (one frame of it, from the wait the scene set); on byte 0 = 5 the
// camera tilts down; on 8 it turns back and the close ramp (512 frames) begins; one frame of
// that.
void evt_prologue_area2_ramp_out(uint8_t next);
void evt_prologue_area2_tilt(uint8_t next);
void evt_prologue_area2_turn_back(uint8_t next);
void evt_prologue_area2_ramp_in(uint8_t next);
