// The gene menu's table file. Kept apart from the windows: start-up loads it without pulling
// the rest of the battle in.
#include "battle/display/gene_menu_table.h"

#include "core/data/table_file.h"

// Loads the gene menu's single record and publishes it in g_gene_menu_table only after its labels
// and outlines pass their checks, so a refused file leaves the global as it was.
GeneMenuTable g_gene_menu_table;

namespace {

// A glyph's first byte must be 0x80 or more. With 3 glyphs, bytes 0, 2 and 4 are tested and byte 6
// must be the ending zero.
bool label_ok(const uint8_t (&label)[GENE_MODE_LABEL_SIZE], int glyphs) {
    for (int g = 0; g < glyphs; g++)
        if (label[2 * g] < 0x80) return false;
    return label[2 * glyphs] == 0;
}

bool outline_ok(const FrameLayoutEntry (&outline)[GENE_OUTLINE_SIZE]) {
    // The end mark must lie within the 16 entries.
    for (const FrameLayoutEntry& e : outline)
        if (e.glyph == FRAME_LAYOUT_END) return true;
    return false;
}

bool table_ok(const GeneMenuTable& t) {
    for (int k = 0; k < 3; k++)
        if (!label_ok(t.mode_labels[k], k_gene_mode_label_glyphs[k])) return false;
    return outline_ok(t.outlines[0]) && outline_ok(t.outlines[1]);
}

}  // namespace

const char* btl_load_gene_menu_table() {
    static const TableShape shape{GENE_MENU_TABLE_FILE, sizeof(GeneMenuTable), 1, 1};
    TableFile t;
    if (sys_read_table(shape, &t) != TBL_OK) return GENE_MENU_TABLE_FILE;
    GeneMenuTable record;
    if (!sys_table_record(t, 0, &record, sizeof record) || !table_ok(record)) return GENE_MENU_TABLE_FILE;
    g_gene_menu_table = record;
    return nullptr;
}
