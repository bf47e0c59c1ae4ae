// The save-file load. The input is the file of slot 0; when it is long enough to hold the game
// state, its checksum word is set to the sum of its bytes first, so inputs get past the checksum
// to the size and range checks and, once loaded, through the restore that uses the values.
#include <unistd.h>

#include <cstring>
#include <vector>

#include "core/data/game_state.h"
#include "core/data/save_file.h"
#include "core/flow/save_load.h"
#include "fuzz_harness.h"
#include "support/doubles/save_doubles.h"
#include "support/kits/field_kit.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const std::string dir = fuzz_scratch_dir("save");
    if (chdir(dir.c_str()) != 0) return 1;
    // Area 0's file, so that inputs standing there get past the area check to the restore.
    return kit_write_smallest_area_file("", 0, 64, 64) ? 0 : 1;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> file(data, data + size);
    if (file.size() >= static_cast<size_t>(GAME_STATE_SIZE)) {
        const uint16_t sum = sys_save_checksum(file.data());
        file[SAVE_CHECKSUM_OFFSET] = static_cast<uint8_t>(sum);
        file[SAVE_CHECKSUM_OFFSET + 1] = static_cast<uint8_t>(sum >> 8);
    }
    char name[13];
    sys_save_file_name(name, 0);
    fuzz_write_file(name, file.data(), file.size());

    save_doubles_reset();
    sys_clear_game_state();
    sys_list_save_files();
    sys_scan_save_slots();
    g_save_slot = 0;
    if (sys_load_save_slot() == SAVE_LOAD_OK) {
        g_restore_delay = 0;
        g_second_button_defaults = 0;
        sys_restore_loaded_game(0, false);
    }
    return 0;
}
