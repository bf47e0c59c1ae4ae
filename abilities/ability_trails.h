// Screen-point trails: a history of a projectile's screen positions, newest at the front of the
// visible part, drawn as a ribbon of gouraud quads along it.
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
