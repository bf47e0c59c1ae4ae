// The video-memory upload queue, its staging area and the two image decoders.
#include "core/media/upload_queue.h"

#include <cstring>

#include "core/data/data_files.h"
#include "core/data/table_file.h"
#include "platform/gfx/vram.h"

uint8_t g_vram_upload_count;
uint16_t g_vram_upload_x[VRAM_UPLOAD_CAPACITY];
uint16_t g_vram_upload_y[VRAM_UPLOAD_CAPACITY];
const uint8_t* g_vram_upload_block[VRAM_UPLOAD_CAPACITY];
uint32_t g_vram_upload_block_bytes[VRAM_UPLOAD_CAPACITY];
uint8_t* g_vram_staging_cursor = g_data_image + DATA_VRAM_STAGING;

static_assert(DATA_IMAGE_SIZE - DATA_VRAM_STAGING == VRAM_STAGING_BYTES);

namespace {

// Bytes left between the staging cursor and the end of the data image.
size_t staging_left() {
    const uint8_t* start = g_data_image + DATA_VRAM_STAGING;
    const uint8_t* end = g_data_image + DATA_IMAGE_SIZE;
    if (g_vram_staging_cursor < start || g_vram_staging_cursor > end) return 0;
    return static_cast<size_t>(end - g_vram_staging_cursor);
}

size_t round_up_4(size_t n) { return (n + 3) & ~static_cast<size_t>(3); }

// Each decoder writes exactly out_bytes and reads at most in_bytes; false when the input ends
// first.

// Six 5-bit pixels per u32 word: bits 0-4, 5-9, 10-14, 16-20, 21-25, 26-30.
bool unpack_5bit(const uint8_t* in, size_t in_bytes, uint8_t* out, size_t out_bytes) {
    static const uint8_t k_shifts[6] = {0, 5, 10, 16, 21, 26};
    TblReader r = tbl_reader(in, in_bytes);
    size_t written = 0;
    while (written < out_bytes) {
        const uint32_t word = tbl_read_u32(r);
        if (!r.ok) return false;
        for (int k = 0; k < 6 && written < out_bytes; ++k) {
            out[written++] = static_cast<uint8_t>((word >> k_shifts[k]) & 31);
        }
    }
    return true;
}

// LZSS with a 512-byte ring window that starts as zeros, written from 494; matches of 3 to 18
// bytes. A last match that runs past the end is cut there.
bool unpack_lzss(const uint8_t* in, size_t in_bytes, uint8_t* out, size_t out_bytes) {
    uint8_t window[512] = {};
    unsigned write_pos = 494;
    unsigned flags = 0;
    TblReader r = tbl_reader(in, in_bytes);
    size_t written = 0;
    while (written < out_bytes) {
        flags >>= 1;
        if ((flags & 0x100) == 0) flags = tbl_read_u8(r) | 0xFF00u;
        if (flags & 1) {
            const uint8_t c = tbl_read_u8(r);
            if (!r.ok) return false;
            out[written++] = c;
            window[write_pos] = c;
            write_pos = (write_pos + 1) & 511;
        } else {
            const unsigned b0 = tbl_read_u8(r);
            const unsigned b1 = tbl_read_u8(r);
            if (!r.ok) return false;
            const unsigned p = b0 | (b1 & 0xF0) << 4;
            const unsigned m = (b1 & 0x0F) + 3;
            for (unsigned k = 0; k < m && written < out_bytes; ++k) {
                const uint8_t c = window[(p + k) & 511];
                out[written++] = c;
                window[write_pos] = c;
                write_pos = (write_pos + 1) & 511;
            }
        }
    }
    return true;
}

// Loads one queued image; images that cannot be read in full or do not fit the staging area
// are left out.
void upload_one(uint16_t x, uint16_t y, const uint8_t* block, uint32_t block_bytes) {
    if (!block) return;
    TblReader r = tbl_reader(block, block_bytes);
    const int16_t w = static_cast<int16_t>(tbl_read_u16(r));
    const int16_t h = static_cast<int16_t>(tbl_read_u16(r));
    const uint32_t encoding = tbl_read_u32(r);
    if (!r.ok) return;
    const RectI16 rect{static_cast<int16_t>(x), static_cast<int16_t>(y), w, h};
    const size_t n = (w > 0 && h > 0) ? static_cast<size_t>(w) * static_cast<size_t>(h) * 2 : 0;
    const uint8_t* data = block + sizeof(VramImageBlock);
    size_t data_bytes = block_bytes - sizeof(VramImageBlock);

    if (encoding != VRAM_IMAGE_PACKED && encoding != VRAM_IMAGE_LZSS) {
        if (data_bytes < n) return;
        if ((reinterpret_cast<uintptr_t>(data) & 1) == 0) {
            plat_vram_load_rect(&rect, reinterpret_cast<const uint16_t*>(data));
            return;
        }
        // Pixels at an odd address are copied to the staging area first.
        if (round_up_4(n) > staging_left()) return;
        std::memcpy(g_vram_staging_cursor, data, n);
    } else {
        if (round_up_4(n) > staging_left()) return;
        bool complete;
        if (encoding == VRAM_IMAGE_PACKED) {
            complete = unpack_5bit(data, data_bytes, g_vram_staging_cursor, n);
        } else {
            if (data_bytes < 4) return;
            complete = unpack_lzss(data + 4, data_bytes - 4, g_vram_staging_cursor, n);
        }
        if (!complete) return;
    }
    plat_vram_load_rect(&rect, reinterpret_cast<const uint16_t*>(g_vram_staging_cursor));
    g_vram_staging_cursor += round_up_4(n);
}

}  // namespace

bool sys_queue_vram_upload(uint16_t x, uint16_t y, const uint8_t* block, uint32_t block_bytes) {
    if (g_vram_upload_count >= VRAM_UPLOAD_CAPACITY) return false;
    const int i = g_vram_upload_count++;
    g_vram_upload_x[i] = x;
    g_vram_upload_y[i] = y;
    g_vram_upload_block[i] = block;
    g_vram_upload_block_bytes[i] = block_bytes;
    return true;
}

bool sys_queue_vram_upload_in_image(uint16_t x, uint16_t y, const uint8_t* block) {
    if (block < g_data_image || block >= g_data_image + DATA_IMAGE_SIZE) return false;
    return sys_queue_vram_upload(x, y, block,
                                 static_cast<uint32_t>(g_data_image + DATA_IMAGE_SIZE - block));
}

void sys_flush_vram_uploads() {
    const int count =
        g_vram_upload_count < VRAM_UPLOAD_CAPACITY ? g_vram_upload_count : VRAM_UPLOAD_CAPACITY;
    for (int i = 0; i < count; ++i) {
        upload_one(g_vram_upload_x[i], g_vram_upload_y[i], g_vram_upload_block[i],
                   g_vram_upload_block_bytes[i]);
    }
    g_vram_upload_count = 0;
}

void sys_reset_vram_staging() { g_vram_staging_cursor = g_data_image + DATA_VRAM_STAGING; }

void sys_clear_vram_rect(int16_t x, int16_t y, int16_t w, int16_t h) {
    const RectI16 rect{x, y, w, h};
    plat_vram_clear_rect(&rect, 0, 0, 0);
}
