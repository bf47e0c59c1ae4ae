// Packet writers the ambient set pieces share.
#include "effects/ambient/ambient.h"

#include "platform/frame_loop.h"

// Writes a one-pixel tile at the primitive cursor, keeping the caller's depth as its z beside the
// screen position, and commits it through `target`.
void fx_draw_pixel_at_depth(const FxTarget& target, float x, float y, float depth, FxColour colour) {
    auto* t = reinterpret_cast<PrimTile1*>(g_prim_cursor);
    plat_init_tile1(t);
    plat_set_semi_transparent(t, 1);
    t->head.r = colour.r;
    t->head.g = colour.g;
    t->head.b = colour.b;
    t->x = x;
    t->y = y;
    t->z = depth;
    fx_commit(target, sizeof(PrimTile1));
}
