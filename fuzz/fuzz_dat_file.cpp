// The data-file chunk walk: the input is written as a data file and loaded like any other, and
// peeked at as the save check does.
#include <cstring>
#include <filesystem>

#include "core/data/data_files.h"
#include "core/media/upload_queue.h"
#include "fuzz_harness.h"
#include "platform/files.h"
#include "platform/gfx/vram.h"
#include "support/doubles/data_load_doubles.h"

static const int k_file = DAT_FIRST_AREA_FILE;
static std::string s_path;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const std::string root = fuzz_scratch_dir("dat");
    std::filesystem::create_directory(root + "/DAT");
    g_drive_prefix = root + "/";
    s_path = root + "/DAT/" + sys_dat_file_name(k_file);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_write_file(s_path, data, size);
    g_vram_upload_count = 0;
    reset_data_load_recorders();
    sys_load_dat_file(k_file);
    sys_load_dat_sound_banks(k_file);
    // The save check's look at an area's map header, without loading.
    uint8_t header[0x30];
    sys_peek_dat_image(k_file, DATA_FIELD_MAP, header, sizeof header);
    plat_close_all_files();
    return 0;
}
