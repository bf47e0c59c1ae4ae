// Committing the packet at the packet cursor into one of the eight layers.
#include "core/media/commit.h"

#include "platform/packets.h"

void sys_commit_primitive(uint8_t layer, uint8_t size) {
    if (layer >= OT_LAYERS) return;
    // A packet that would reach the buffer's last bytes is dropped; the next one overwrites it.
    if (!plat_prim_fits(size)) return;
    plat_chain_append(&g_layer_tails[layer], g_prim_cursor);
    g_prim_cursor += size;
}

void sys_commit_draw_mode(uint8_t layer, uint16_t texture_page, int dither, const RectI16* window) {
    plat_make_draw_mode(reinterpret_cast<PrimDrawMode*>(g_prim_cursor), 0, dither, texture_page, window);
    sys_commit_primitive(layer, sizeof(PrimDrawMode));
}
