// Platform calls the frame loop makes into parts of the platform layer that are built
// elsewhere: the ordering-table walker and the sprite parts. Each declaration matches its
// owner's; the owner's header replaces this one.
#pragma once

#include <cstdint>

#include "platform/window.h"

// Walks the ordering table from the given entry down to entry 0 and draws every packet.
void plat_draw_ordering_table(uint32_t* entry);

// Empties the frame's sprite-part list.
void plat_reset_sprite_parts();
