/*
 * Fills a folder with empty area files and can make a shared folder of them the data root for the
 * length of a scope.
 */
#include "support/kits/area_files_kit.h"

#include <filesystem>
#include <fstream>

#include "core/data/area_state.h"
#include "core/data/data_files.h"
#include "field/map/area_record.h"
#include "platform/files.h"
#include "support/builders/dat_writer.h"
#include "support/files/temp_dir.h"
#include "support/kits/field_kit.h"

bool kit_write_area_files(const std::string& folder) {
    std::error_code error;
    // The error is not looked at here: without the folder, opening the first file fails and the
    // function answers false.
    std::filesystem::create_directories(folder + "/DAT", error);
    for (int area = 0; area < AREA_COUNT; ++area) {
        const char* name = sys_dat_file_name(AREA_FILE_FIRST + area);
        if (!name) continue;  // an empty entry names no file to give
        std::ofstream out(folder + "/DAT/" + name, std::ios::binary | std::ios::trunc);
        if (!out) return false;
    }
    return true;
}

const std::string& kit_area_files_root() {
    static const TempDir dir;
    // `dir` is declared first, so it outlives `root`. A failed write leaves the root empty.
    static const std::string root = kit_write_area_files(dir.path()) ? dir.path() + "/" : std::string();
    return root;
}

// The old prefix is saved before it is replaced, so nested objects unwind in order.
KitAreaFilesAsRoot::KitAreaFilesAsRoot() : before_(g_drive_prefix) { g_drive_prefix = kit_area_files_root(); }

KitAreaFilesAsRoot::~KitAreaFilesAsRoot() { g_drive_prefix = before_; }
