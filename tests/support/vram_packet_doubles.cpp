// Stand-ins for the platform's video memory and packet area until those land; weak, so the
// real definitions replace them. They keep the documented rules that callers rely on.
#include <cstring>

#include "platform/packets.h"
#include "platform/vram.h"

__attribute__((weak)) Vram g_vram;

__attribute__((weak)) void plat_vram_load_rect(const RectI16* r, const uint16_t* source) {
    if (r->x < 0 || r->y < 0 || r->w < 0 || r->h < 0) return;
    if (r->x + r->w > VRAM_WIDTH || r->y + r->h > VRAM_HEIGHT) return;
    for (int row = 0; row < r->h; ++row) {
        std::memcpy(&g_vram.pixels[(r->y + row) * VRAM_WIDTH + r->x], source + row * r->w,
                    static_cast<size_t>(r->w) * 2);
    }
}

__attribute__((weak)) void plat_vram_clear_rect(const RectI16* r, uint8_t, uint8_t, uint8_t) {
    for (int y = r->y; y < r->y + r->h; ++y) {
        for (int x = r->x; x < r->x + r->w; ++x) {
            if (x >= 0 && y >= 0 && x < VRAM_WIDTH && y < VRAM_HEIGHT) {
                g_vram.pixels[y * VRAM_WIDTH + x] = 0;
            }
        }
    }
}

__attribute__((weak)) void plat_vram_reset() { std::memset(&g_vram, 0, sizeof g_vram); }

static uint8_t s_packet_buffers[2][PACKET_BUFFER_SIZE];
__attribute__((weak)) uint8_t (&g_packet_buffers)[2][PACKET_BUFFER_SIZE] = s_packet_buffers;
__attribute__((weak)) uint8_t g_frame_index;
__attribute__((weak)) uint8_t* g_prim_cursor;
__attribute__((weak)) uint32_t* g_layer_tails[OT_LAYERS];

__attribute__((weak)) bool plat_prim_fits(uint32_t size) {
    return g_prim_cursor + size < g_packet_buffers[g_frame_index] + PACKET_COMMIT_LIMIT;
}

// Links by the packet's offset in the packet buffers (the real link arena uses 24-bit offsets).
__attribute__((weak)) void plat_chain_append(uint32_t** tail, void* packet) {
    **tail = static_cast<uint32_t>(static_cast<uint8_t*>(packet) - &g_packet_buffers[0][0]);
    *tail = static_cast<uint32_t*>(packet);
}
