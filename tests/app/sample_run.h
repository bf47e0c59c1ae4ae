// The sample's party saved where a test wants it, and the pad script that continues from it.
#pragma once

#include <cstdint>
#include <string>

#include "app/tarn_run.h"
#include "support/builders/sample_save.h"
#include "support/builders/save_builder.h"
#include "support/files/temp_dir.h"
#include "tools/sample_areas.h"

// The sample's save (or `save`, a test's own made from it) as slot 0 of `folder`, its leader in
// `area` at cell (x, z).
inline void write_sample_save_at(const std::string& folder, int area, int x, int z, SaveBuilder save = sample_slice_save()) {
    save.u16(0x024, static_cast<uint16_t>(area))
        .u32(0x028, static_cast<uint32_t>(x) << 16)
        .u32(0x02C, static_cast<uint32_t>(z) << 16);
    SaveBuilder::write_bytes(folder + "/VIVUZA00.DAT", save.file());
}

// Title, continue, slot 0, yes: the save's field from about pass 600 (Enter 0x1C, V 0x2F).
inline const char* const k_sample_continue =
    "60 down 0x1C\n62 up 0x1C\n300 down 0x1C\n302 up 0x1C\n420 down 0x1C\n422 up 0x1C\n"
    "480 down 0x2F\n482 up 0x2F\n500 down 0x2F\n502 up 0x2F\n";

// The sample's save (or `save`) continued in area 1 and walked onto its foe: the battle's first
// command menu stands from about pass 850; `after` plays on from there. The run's pictures of
// `shots_at` go into build/screenshots/NAME, whose path it answers; its state dump into the
// test's folder.
inline std::string play_area_1_battle(const TempDir& dir, const std::string& name, const std::string& after, int passes,
                                      const std::string& shots_at, const SaveBuilder& save = sample_slice_save()) {
    const std::string data = dir.path() + "/data";
    EXPECT_TRUE(tarn_write_sample_data(data));
    write_sample_save_at(data, 1, SAMPLE_ARRIVAL_X, SAMPLE_ARRIVAL_Z, save);
    dir.write("pad.txt", std::string(k_sample_continue) + "620 down 0x51\n720 up 0x51\n" + after);
    const std::string shots = tarn_fresh_shots(name);
    const TarnOutcome o = tarn_run(data, "TARN_PASSES=" + std::to_string(passes) + " TARN_PAD_SCRIPT='" + dir.path() +
                                             "/pad.txt' TARN_SCREENSHOTS=" + shots_at + " TARN_SCREENSHOT_DIR='" + shots +
                                             "' TARN_STATE_DUMP='" + dir.path() + "/state.txt'");
    EXPECT_EQ(o.code, 0) << o.output;
    return shots;
}
