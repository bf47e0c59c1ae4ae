// The cell objects of the map block: per-cell extras drawn with the map rows.
#pragma once

// Indexes the cell objects of the cells inside the window; run at map start and after every
// window shift.
void fld_index_cell_objects();
