// The sample's party saved where a test wants it, the pad scripts that continue from it, start a
// new game or fight with the automatic command, and runs of the real program on the sample.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/tarn_run.h"
#include "support/builders/sample_save.h"
#include "support/builders/save_builder.h"
#include "support/files/temp_dir.h"
#include "tools/sample_areas.h"

// README's scan codes of the keys the tests press.
enum Key : int {
    KEY_ESC = 0x01,
    KEY_ENTER = 0x1C,
    KEY_V = 0x2F,
    KEY_X = 0x2D,
    KEY_Z = 0x2C,
    KEY_C = 0x2E,
    KEY_A = 0x1E,
    KEY_S = 0x1F,
    KEY_UP = 0xC8,
    KEY_DOWN = 0xD0,
    KEY_LEFT = 0xCB,
    KEY_RIGHT = 0xCD,
    KEY_PAD_1 = 0x4F,
    KEY_PAD_3 = 0x51,
    KEY_PAD_7 = 0x47,
    KEY_PAD_9 = 0x49,
};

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

// A key (its scan code) pressed at `pass` and let go `held` passes later, as pad script lines.
inline std::string pad_press(int pass, int key, int held = 2) {
    return std::to_string(pass) + " down " + std::to_string(key) + "\n" + std::to_string(pass + held) + " up " +
           std::to_string(key) + "\n";
}

// A battle command from its menu: the command's direction key held from `pass` while V is pressed.
inline std::string pad_battle_command(int pass, int direction) {
    return std::to_string(pass) + " down " + std::to_string(direction) + "\n" + pad_press(pass + 2, 0x2F) +
           std::to_string(pass + 6) + " up " + std::to_string(direction) + "\n";
}

// Title, new game (up, Enter): the prologue's scene up to its battle, whose first command menu
// stands from about pass 1300.
inline const char* const k_sample_new_game = "60 down 0x1C\n62 up 0x1C\n300 down 0x1C\n302 up 0x1C\n400 down 0xC8\n402 up 0xC8\n"
                                             "420 down 0x1C\n422 up 0x1C\n";

// The automatic command: A held and V pressed every 40 passes from `from` to `to` (A 0x1E, V 0x2F).
inline std::string sample_auto_fight(int from, int to) {
    std::string pad;
    for (int pass = from; pass <= to; pass += 40)
        pad += std::to_string(pass) + " down 0x1E\n" + std::to_string(pass + 2) + " down 0x2F\n" + std::to_string(pass + 4) +
               " up 0x2F\n" + std::to_string(pass + 4) + " up 0x1E\n";
    return pad;
}

// Walked from the save's arrival in area 1 onto its foe: the battle's first command menu stands
// from about pass 850.
inline const char* const k_sample_to_area_1_battle = "620 down 0x51\n720 up 0x51\n";

// A run of the real program made ready on a sample of its own: where its pictures and its state
// dump go.
struct SampleRun {
    TarnRun run;
    std::string shots;  // build/screenshots/NAME
    std::string state;  // the TARN_STATE_DUMP file
};

// The sample written into dir/NAME, played for `passes` with `pad` (kept as dir/NAME.pad), with
// pictures of `shots_at` (passes, comma-separated). `save_area` >= 0 puts the sample's save in
// that area at cell (x, z) as slot 0, which k_sample_continue loads; below 0 keeps the sample's
// own saves; `save` is the sample's save or a test's own made from it.
inline SampleRun sample_run(const TempDir& dir, const std::string& name, const std::string& pad, int passes,
                            const std::string& shots_at, int save_area = -1, int x = 0, int z = 0,
                            const SaveBuilder& save = sample_slice_save()) {
    SampleRun r;
    r.run.folder = dir.path() + "/" + name;
    EXPECT_TRUE(tarn_write_sample_data(r.run.folder)) << name;
    if (save_area >= 0) write_sample_save_at(r.run.folder, save_area, x, z, save);
    dir.write(name + ".pad", pad);
    r.shots = tarn_fresh_shots(name);
    r.state = dir.path() + "/" + name + ".state";
    r.run.settings = "TARN_PASSES=" + std::to_string(passes) + " TARN_PAD_SCRIPT='" + dir.path() + "/" + name +
                     ".pad' TARN_SCREENSHOTS=" + shots_at + " TARN_SCREENSHOT_DIR='" + r.shots + "' TARN_STATE_DUMP='" +
                     r.state + "'";
    return r;
}

// The sample's save (or `save`) continued in area 1 and walked onto its foe; `after` plays on
// from the battle's first command menu.
inline SampleRun area_1_battle_run(const TempDir& dir, const std::string& name, const std::string& after, int passes,
                                   const std::string& shots_at, const SaveBuilder& save = sample_slice_save()) {
    return sample_run(dir, name, std::string(k_sample_continue) + k_sample_to_area_1_battle + after, passes, shots_at, 1,
                      SAMPLE_ARRIVAL_X, SAMPLE_ARRIVAL_Z, save);
}

// The runs at once; each must end as a normal quit. The outcomes in order.
inline std::vector<TarnOutcome> play_sample_runs(const std::vector<SampleRun>& runs) {
    std::vector<TarnRun> plain;
    for (const SampleRun& r : runs) plain.push_back(r.run);
    const std::vector<TarnOutcome> outcomes = tarn_run_together(plain);
    for (const TarnOutcome& o : outcomes) EXPECT_EQ(o.code, 0) << o.output;
    return outcomes;
}

// One area-1 battle run, played; the folder of its pictures.
inline std::string play_area_1_battle(const TempDir& dir, const std::string& name, const std::string& after, int passes,
                                      const std::string& shots_at, const SaveBuilder& save = sample_slice_save()) {
    const SampleRun r = area_1_battle_run(dir, name, after, passes, shots_at, save);
    play_sample_runs({r});
    return r.shots;
}
