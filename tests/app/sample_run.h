// The sample's party saved where a test wants it, and the pad script that continues from it.
#pragma once

#include <cstdint>
#include <string>

#include "app/tarn_run.h"
#include "support/builders/sample_save.h"
#include "support/builders/save_builder.h"

// The sample's save as slot 0 of `folder`, its leader in `area` at cell (x, z).
inline void write_sample_save_at(const std::string& folder, int area, int x, int z) {
    SaveBuilder save = sample_slice_save();
    save.u16(0x024, static_cast<uint16_t>(area))
        .u32(0x028, static_cast<uint32_t>(x) << 16)
        .u32(0x02C, static_cast<uint32_t>(z) << 16);
    SaveBuilder::write_bytes(folder + "/VIVUZA00.DAT", save.file());
}

// Title, continue, slot 0, yes: the save's field from about pass 600 (Enter 0x1C, V 0x2F).
inline const char* const k_sample_continue =
    "60 down 0x1C\n62 up 0x1C\n300 down 0x1C\n302 up 0x1C\n420 down 0x1C\n422 up 0x1C\n"
    "480 down 0x2F\n482 up 0x2F\n500 down 0x2F\n502 up 0x2F\n";
