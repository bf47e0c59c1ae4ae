// The save writer: the live state that lives outside the game-state block is copied into it, the
// block becomes the save image in g_save_buffer with its checksum, and the core's save-file layer
// writes it.
#pragma once

#include <cstdint>

constexpr uint8_t SAVE_PARTY_ID_SHOWN_AS = 11;  // the summary shows character 4 as this id

// Fills the block's copies of live state and its summary, then the save buffer: the 4272-byte
// image with its checksum at 0x70, zeros after it. The slot table is left alone; it takes the
// summary only once a file is written.
void menu_build_save_image();

// Builds the image and writes it as the save file of `slot`, 4784 bytes. Only when the file was
// written does the summary go into g_save_slot_table at `slot`; a failed write leaves the old file
// and its summary as they were. True when written.
bool menu_write_save_slot(uint32_t slot);
