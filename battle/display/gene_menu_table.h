// What the dragon gene menu's windows take from TABLES\GENEMENU.TBL: the three mode labels, the
// two outlines of a mode box and the sprite sheet of the gene icons. One record.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/ui/window_toolkit.h"

constexpr const char* GENE_MENU_TABLE_FILE = "TABLES\\GENEMENU.TBL";
constexpr int GENE_MODE_LABEL_SIZE = 8;
constexpr int GENE_OUTLINE_SIZE = 16;
// Two-byte glyphs in each mode label: history, new combination, registered.
constexpr uint8_t k_gene_mode_label_glyphs[3] = {2, 2, 3};

struct GeneMenuTable {
    uint8_t mode_labels[3][GENE_MODE_LABEL_SIZE];              // game text, zero-ended
    FrameLayoutEntry outlines[2][GENE_OUTLINE_SIZE];           // a box, the chosen box; glyph 255 ends
    uint16_t icon_sprite_sheet;                                // the gene icons' sprite sheet
    uint8_t spare[2];
};
static_assert(sizeof(FrameLayoutEntry) == 3);
static_assert(sizeof(GeneMenuTable) == 124);
static_assert(offsetof(GeneMenuTable, outlines) == 24);
static_assert(offsetof(GeneMenuTable, icon_sprite_sheet) == 120);

extern GeneMenuTable g_gene_menu_table;
// Start-up's loader: null when loaded, else the file name. A label that is not its number of
// two-byte glyphs, or an outline without its end, refuses the file.
const char* btl_load_gene_menu_table();
