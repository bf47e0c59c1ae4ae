// The set-piece kit's marked pictures: where a copied pixel or colour came from.
#include <gtest/gtest.h>

#include "core/media/palettes.h"
#include "platform/gfx/vram.h"
#include "support/kits/set_piece_kit.h"

namespace {

TEST(SetPieceKitMarks, ACopiedRectangleNamesItsSourceAndARestoredRowItsBackup) {
    SetPieceKit kit;
    sp_kit_mark_vram();
    RectI16 r = {512, 300, 16, 8};
    plat_vram_move_rect(&r, 700, 10);
    EXPECT_EQ(sp_kit_vram_mark_at(700, 10), std::make_pair(512 & 0xFF, 300 & 0x7F));
    EXPECT_EQ(sp_kit_vram_mark_at(715, 17), std::make_pair((512 + 15) & 0xFF, (300 + 7) & 0x7F));
    EXPECT_EQ(sp_kit_vram_mark_at(716, 10), std::make_pair(716 & 0xFF, 10));  // outside: its own
    sp_kit_mark_clut_backup();
    EXPECT_EQ(g_clut_image[26][7], 0);
    sys_restore_clut_row(26);
    EXPECT_EQ(g_clut_image[26][7], 26 << 8 | 7);
    EXPECT_EQ(g_clut_image[25][7], 0);
}

}  // namespace
