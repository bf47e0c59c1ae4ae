/*
 * Builds an area object table from a test's rows in a temporary folder and loads it through the
 * game's own loader, with the data root pointed there for that one call.
 */
#include "support/kits/area_objects_kit.h"

#include <string>

#include "areas/area_objects.h"
#include "platform/files.h"
#include "support/builders/table_builder.h"
#include "support/files/temp_dir.h"

bool kit_load_area_objects(const std::vector<AreaObjectRow>& rows) {
    TableBuilder t(sizeof(AreaObjectEntry));
    for (const AreaObjectRow& row : rows) {
        AreaObjectEntry e{row.area, row.number, 0, static_cast<uint32_t>(row.bytes.size())};
        // The offset is known only once the row's bytes have been added, so it is filled in before
        // the entry itself goes in.
        e.offset = t.add_data(row.bytes.data(), static_cast<uint32_t>(row.bytes.size()));
        t.add(e);
    }
    TempDir dir;
    dir.make_dir("TABLES");
    if (!t.write(dir.path() + "/TABLES/AREAOBJ.TBL")) return false;
    const std::string prefix = g_drive_prefix;
    g_drive_prefix = dir.path() + "/";
    // The loader answers null on success.
    const bool loaded = area_load_object_table() == nullptr;
    g_drive_prefix = prefix;
    return loaded;
}

std::vector<AreaObjectRow> kit_area_141_scene_records() {
    std::vector<AreaObjectRow> rows;
    for (uint16_t n = 0; n < 8; n++) rows.push_back({141, n, tbl_sample_area_141_record(n)});
    return rows;
}
