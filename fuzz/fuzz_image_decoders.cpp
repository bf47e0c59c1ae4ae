// The upload queue's decoders. Input: x (u16), y (u16), a byte of options, then the image block
// (VramImageBlock and its data). The block lies in a buffer of exactly its size, so any read
// past it is seen.
#include <cstdlib>
#include <cstring>

#include "core/data/data_files.h"
#include "core/media/upload_queue.h"
#include "platform/gfx/vram.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 5) return 0;
    const uint16_t x = static_cast<uint16_t>(data[0] | data[1] << 8);
    const uint16_t y = static_cast<uint16_t>(data[2] | data[3] << 8);
    const uint8_t options = data[4];
    const size_t block_bytes = size - 5;
    // Bit 0 puts the block at an odd address (the raw path copies through staging then);
    // bits 1-2 queue it up to four times, to fill the staging area.
    const size_t shift = options & 1;
    const int copies = 1 + ((options >> 1) & 3);
    uint8_t* buffer = static_cast<uint8_t*>(std::malloc(block_bytes + shift + (block_bytes + shift == 0)));
    uint8_t* block = buffer + shift;
    std::memcpy(block, data + 5, block_bytes);

    g_vram_upload_count = 0;
    sys_reset_vram_staging();
    for (int i = 0; i < copies; ++i)
        sys_queue_vram_upload(x, y, block, static_cast<uint32_t>(block_bytes));
    sys_flush_vram_uploads();
    std::free(buffer);
    return 0;
}
