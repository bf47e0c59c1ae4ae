// Doubles for the field's calls into its own parts built later.
#include "field/cell_objects.h"

__attribute__((weak)) void fld_index_cell_objects() {}
