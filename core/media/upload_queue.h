// The video-memory upload queue and video-memory helpers of the game.
//
// Game code queues images (sprite frames, effect images) during its frame; the frame loop
// flushes the queue once per drawn frame, before the ordering table is walked. Packed and LZSS
// images are decoded into a staging area at the end of the data image, which is reset at the
// start of every frame and never freed.
#pragma once

#include <cstddef>
#include <cstdint>

// The header of an image stored in data files (and copied into the data image); the pixels or
// the encoded stream follow it.
struct VramImageBlock {
    int16_t width;      // 16-bit video-memory units
    int16_t height;     // rows
    uint32_t encoding;  // VRAM_IMAGE_PACKED, VRAM_IMAGE_LZSS, anything else raw
};
static_assert(sizeof(VramImageBlock) == 8);
static_assert(offsetof(VramImageBlock, encoding) == 4);

enum : uint32_t {
    VRAM_IMAGE_RAW = 0,
    VRAM_IMAGE_PACKED = 1,  // u32 words, six 5-bit pixels each
    VRAM_IMAGE_LZSS = 2,    // a u32 that is skipped, then the LZSS stream
};

constexpr int VRAM_UPLOAD_CAPACITY = 20;
constexpr uint32_t VRAM_STAGING_BYTES = 126976;  // from data image + 0xE1000 to its end

extern uint8_t g_vram_upload_count;
extern uint16_t g_vram_upload_x[VRAM_UPLOAD_CAPACITY];
extern uint16_t g_vram_upload_y[VRAM_UPLOAD_CAPACITY];
extern const uint8_t* g_vram_upload_block[VRAM_UPLOAD_CAPACITY];
// How many bytes can be read from each queued block (header included); decoding never reads
// past them.
extern uint32_t g_vram_upload_block_bytes[VRAM_UPLOAD_CAPACITY];
extern uint8_t* g_vram_staging_cursor;

// Images are queued only through these two, which keep the queue inside its 20 entries and
// record how far each block may be read.
// Queues the block for (x, y). `block_bytes` is how many bytes may be read from `block`.
// Refused (false) when the queue already holds 20 entries.
bool sys_queue_vram_upload(uint16_t x, uint16_t y, const uint8_t* block, uint32_t block_bytes);
// Queues a block that lies in the data image, readable up to the image's end.
bool sys_queue_vram_upload_in_image(uint16_t x, uint16_t y, const uint8_t* block);
// Loads every queued image in queue order and empties the queue. An image whose decoded bytes
// do not fit in what is left of the staging area, or whose data runs past its readable bytes,
// is left out.
void sys_flush_vram_uploads();
// Staging cursor back to the start of the staging area; the platform calls it every frame.
void sys_reset_vram_staging();

// Fills the rectangle of video memory with black.
void sys_clear_vram_rect(int16_t x, int16_t y, int16_t w, int16_t h);
