// Area 143's ring disc (69) and area 108's switch follow-up (27): both switch on the animated
// objects of map cells at set moments.
#pragma once

#include <cstdint>

void fx_set_piece_69();
void fx_set_piece_27();
// One ring of the disc between radii a and b (half world units; 256 the rim) in texture t (0, 1).
void fx_ring_disc_draw(int32_t a, int32_t b, int t);
