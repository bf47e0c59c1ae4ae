// The dragon gene menu's steps that its two files share. For battle/menus only.
#pragma once

#include <cstdint>

// Sub-steps 3, 5 and 6: the history, the registered list and registering a history record.
void gene_history();
void gene_registered();
void gene_registering();
// Slot 21 opens as the grid panel at (x, 63), sliding in from the right or the left.
void gene_open_grid_panel(int16_t x, bool from_left);
// A recalled combination completes the command as a new one does.
void gene_new_combination_complete();
