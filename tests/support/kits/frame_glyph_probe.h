// A window frame drawn from the set-1 frame-glyph page at (832, 256), for the writers that
// borrow that video memory: the page filled with a known pattern and three pieces placed over
// it (its top-left corner, its middle and its bottom row), the set's colour table, and the
// frame's pixels on screen as the renderer draws a layout of those pieces.
#pragma once

#include <cstdint>
#include <vector>

// Every hold of the pages ended; then the page at (832, 256) and the columns past it to x 1024
// (rows 256 to 511) hold the pattern; set 1 holds the three pieces; (176, 481) the colours. Run
// after render_start.
void frame_glyph_probe_load();
// Draws the layout with sys_draw_frame_layout (set 1) through the renderer on a black screen
// (the current frame's table emptied first and after) and answers the pixels of the 48 x 24
// box it stands in, row by row.
std::vector<uint32_t> frame_glyph_probe_draw();
// How many pixels of a drawn frame are not black: a frame whose page was wiped shows none.
int frame_glyph_probe_lit(const std::vector<uint32_t>& pixels);
