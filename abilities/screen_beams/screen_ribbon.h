// The wavy screen ribbon of abilities 120 and 122: it unrolls from the caster's hand toward the
// targets, widens, holds and narrows away. Task bytes: timer its clock, counter its segments
// (1, then 3 more a frame up to 25), param its width divisor (17 down to 1 and back), substep its
// brightness (16, then down), vel_h its base heading, the screen point its start. The launcher's
// param takes its signals: 1 once unrolled (when asked), 255 at its end.
#pragma once

#include <cstdint>

#include "abilities/ability_helpers.h"
#include "abilities/screen_beams/beam_start.h"

// The ribbon's sub-states in order: 0 waits its timer, then starts at the hand; 1 unrolls for 8
// frames; 2 widens for 16 and then puts the condition on the targets; 3 holds to frame 120;
// 4 narrows and fades to frame 136, signals 255 and frees the task.
void abl_ribbon_start(AblHand hand);
void abl_ribbon_unroll(bool signal_unrolled);
void abl_ribbon_widen();
void abl_ribbon_hold();
void abl_ribbon_fade();

// One pass over the ribbon's segments: the half widths at a segment's near and far end before the
// division (the width is value / divisor + 1), the texture or none, the colours.
using AblRibbonWidth = int (*)(int i, int timer);
struct AblRibbonPass {
    AblRibbonWidth near_width, far_width;
    bool textured;        // the ribbon texels of the page at (896, 256), colour table (0, 506)
    uint8_t centre[3];    // the centre line: these times the brightness
    uint8_t edge[3];      // the edges: times the brightness when edge_lit, else as they stand
    bool edge_lit;
};

// The ribbon's look: the heading of segment i swings by sin(((timer + i) & 63) x 64) x wobble >> 12
// about the base heading; its sides stand off the segment's own heading or off the base heading.
struct AblRibbon {
    int wobble;
    bool sides_off_segment;
    const AblRibbonPass* passes;
    int pass_count;
};

// Each pass between an additive and an average draw mode on layer 3, while the ribbon has started
// and the launcher has not had its 255.
void abl_ribbon_draw(const AblRibbon& ribbon);
