// The sample's party saved where a test wants it, and the pad scripts that continue from it, begin
// a new game and fight with the automatic command.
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

// Title, start menu, up to new game, Enter: area 24's prologue, its first battle from about pass
// 1300 (Enter 0x1C, up 0xC8).
inline const char* const k_sample_new_game =
    "60 down 0x1C\n62 up 0x1C\n300 down 0x1C\n302 up 0x1C\n400 down 0xC8\n402 up 0xC8\n420 down 0x1C\n422 up 0x1C\n";

// The automatic command: A held and V pressed every 40 passes from `from` to `to` (A 0x1E, V 0x2F).
inline std::string sample_auto_fight(int from, int to) {
    std::string pad;
    for (int pass = from; pass <= to; pass += 40)
        pad += std::to_string(pass) + " down 0x1E\n" + std::to_string(pass + 2) + " down 0x2F\n" + std::to_string(pass + 4) +
               " up 0x2F\n" + std::to_string(pass + 4) + " up 0x1E\n";
    return pad;
}
