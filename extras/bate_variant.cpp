// The mode-9 game's first screen, which story module 6 chooses. Apart from the game, so the
// story's own code does not pull the game in.
#include "extras/extras.h"

uint8_t g_bate_variant;
