// Area files for tests whose area loads need a file but not its contents. An area load stops the
// game on the fatal file screen when the area's file is missing, so a world that changes areas
// gives each area the smallest area file there is: a data file of no chunks, which loads and
// changes nothing.
//
//   g_drive_prefix = kit_area_files_root();   // every AREAnnn.DAT, found as the data root's
//   kit_write_area_files(dir.path());         // or beside a test's own tables
//   kit_write_area_file_with_map(dir.path(), 17, FieldMapBuilder(4, 4));  // a save's area
#pragma once

#include <string>

#include "support/kits/field_kit.h"

// Writes DAT/AREA000.DAT .. DAT/AREA199.DAT under `folder`; false when one cannot be written.
bool kit_write_area_files(const std::string& folder);
// kit_write_area_file_with_map (field_kit.h) writes one area's file holding a map.

// A folder of this process holding the files above, ending in '/' as g_drive_prefix does;
// written at the first call and removed at exit.
const std::string& kit_area_files_root();

// Makes kit_area_files_root() the data root while it lives; the previous root comes back.
class KitAreaFilesAsRoot {
public:
    KitAreaFilesAsRoot();
    ~KitAreaFilesAsRoot();
    KitAreaFilesAsRoot(const KitAreaFilesAsRoot&) = delete;
    KitAreaFilesAsRoot& operator=(const KitAreaFilesAsRoot&) = delete;

private:
    std::string before_;
};
