// Abilities 109 and 211: a whirlpool twists the finished picture around the target side of the
// battlefield. The launcher draws it itself: it copies the square of the frame it stands on into
// video memory and lays it back over the screen band by band, each band turned further.
#pragma once

#include <cstdint>

// Where the picture's square is copied to.
constexpr int ABL_109_GRAB_X = 832;
constexpr int ABL_109_GRAB_Y = 256;

// The whirlpool of the current task: radius timer, twist aux_g, centre screen_x, screen_y.
void abl_launch_109_draw_swirl();
