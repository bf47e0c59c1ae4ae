// The mode-9 game's first screen, which story module 6 chooses.
#include "extras/extras.h"

uint8_t g_bate_variant;
