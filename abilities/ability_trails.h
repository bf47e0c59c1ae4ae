// Screen-point trails: a history of a projectile's screen positions, newest at the front of the
// visible part, drawn as a ribbon of gouraud quads along it; and the steps of a homing trail, the
// current task recording its own points.
#pragma once

#include <cstdint>

struct TrailPoint {
    int16_t x, y;
};
constexpr int16_t ABL_TRAIL_GAP = -1;  // 0xFFFF: a point that is not drawn

// Points first..end - 1 move one place up (from the top down, the one above the last
// overwritten, never past `length`) and `p` goes in at first.
void abl_trail_insert(TrailPoint* list, int length, int first, int end, TrailPoint p);

// How a ribbon is shaded: the level at a segment's first point is start - step x i and at its
// last end - step x i (i the segment's last index), in the channels named, the others 1. With a
// dark edge the outer vertices are (1, 1, 1): a half-ribbon bright on the centre line.
struct AblTrailShade {
    bool r, g, b;
    int start, end, step;
    bool dark_edge;
};

// One walk of a trail into layer 3: from the first point at or after `first` that is no gap, a
// quad from each point P to the next C below `end`, its outer edge `width` to the `side` of the
// heading (+1024 or -1024) and its inner edge `inner` to the other side; the start heading is the
// first segment's, each next one starts on the previous segment's heading so the quads join. A
// gap ends the walk. With x_gap a point is a gap by its x alone, else by both words.
void abl_trail_ribbon(const TrailPoint* list, int length, int first, int end, bool x_gap, int width, int inner,
                      int32_t side, const AblTrailShade& shade);

// A homing trail of the current task: its points in `list` (of `length`), param the newest point
// and counter the points shown, at most `points` of them.
struct AblTrail {
    TrailPoint* list;
    int length;
    int points;
};
// The screen position (or a gap) goes in at param, the shown points moving up.
void abl_trail_push_current(const AblTrail& t);
void abl_trail_push_gap(const AblTrail& t);
// (ahead_x, ahead_z) ahead of the owner by its facing and `raise` up, heading for abl_aim_record;
// the first two points its screen position, param 0, counter 1, timer 16; next substate.
void abl_trail_start(const AblTrail& t, int32_t ahead_x, int32_t ahead_z, int32_t raise);
// One frame of flight at 192 toward the point 128 height units above the aim (the counter growing
// to `points`); on arrival x and z snap onto it and the substate advances. The new screen point is
// pushed. True in the frame of arrival.
bool abl_trail_fly(const AblTrail& t);
// After arrival: param and counter + 1 with a new point each frame until `points` are shown; true
// once they are.
bool abl_trail_catch_up(const AblTrail& t);
