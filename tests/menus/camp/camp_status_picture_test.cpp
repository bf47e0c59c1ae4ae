// The camp menu's status view choosing a member, drawn headless by the 3D stand-in device and
// written as a PNG for review (TARN_BINARY_DIR/camp_status.png).
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/party/characters.h"
#include "core/data/game_state.h"
#include "core/ui/menu_windows.h"
#include "core/ui/panel_painters.h"
#include "menus/camp/camp_menu.h"
#include "platform/gfx/glyphs.h"
#include "platform/gfx/render3d.h"
#include "platform/gfx/vram.h"
#include "support/kits/camp_frames.h"
#include "support/builders/glyph_encoder.h"
#include "support/kits/panel_picture.h"
#include "support/kits/render_scene.h"
#include "support/files/screen_png.h"
#include "support/doubles/text_doubles.h"

namespace {

// The test walks the real menu by key presses, then checks the one settled frame twice: by its
// trace lines, and by the pixels drawn from the same ordering table.
TEST(CampStatusPicture, EachMembersPanelBesideItsStats) {
    ASSERT_TRUE(render_start(1));
    text_doubles_reset();
    panel_picture_load_video_memory();
    camp_frames_reset({0, 1, 2});
    const char* names[3] = {"ARO", "BEL", "CID"};
    for (int i = 0; i < 3; ++i) {
        // The id goes through the slot table to find its record, since a record's index need not
        // equal the character's id.
        CharacterRecord& r = g_character_records[g_character_slot_of_id[i]];
        const std::vector<uint8_t> name = glyph_text(names[i]);
        std::memcpy(r.name, name.data(), name.size());
        // Each member gets other numbers, so the picture shows which record fed which panel:
        // levels 10, 15, 20, HP 100, 60, 20 and attack 20, 21, 22.
        r.level = static_cast<uint8_t>(10 + 5 * i);
        r.hp = static_cast<uint16_t>(100 - 40 * i);
        r.base.attack = static_cast<uint16_t>(20 + i);
    }
    camp_frame();
    while (g_subscreen_cursor != 4) camp_frame(0x2000);
    camp_frame(CAMP_TEST_CONFIRM);
    // Confirm only starts the change of screen. The limit of 40 frames makes a screen that does
    // not settle fail the asserts below instead of hanging.
    for (int i = 0; i < 40 && g_subscreen_state != 2; ++i) camp_frame();
    ASSERT_EQ(g_subscreen_mode, CAMP_SCREEN_STATUS);
    ASSERT_EQ(g_subscreen_state, 2);
    camp_frame();

    // Each member's panel in the left column, with its own position badge.
    const std::vector<std::string> trace = text_frame_trace();
    for (int i = 0; i < 3; ++i) {
        // The badge sits 9 right and 5 down from its panel's corner: (26,67 then (26,121 and
        // (26,175.
        const std::string badge = "(" + std::to_string(17 + 9) + "," + std::to_string(62 + 54 * i + 5);
        int found = 0;
        for (const std::string& line : trace) found += line.find("sprite8") != std::string::npos && line.find(badge) != std::string::npos;
        EXPECT_EQ(found, 1) << "member " << i;
    }

    // The background goes in first, so a pixel still of this colour after the draw shows that
    // nothing covered it.
    screen_fill(0x203020);
    plat_draw_ordering_table(&g_cur_frame->ot.entry[OT_LAYERS - 1]);
    // The check points are given in menu units and doubled to pixels: (60, 90) is read at (120,
    // 180).
    EXPECT_NE(screen_rgb(2 * 60, 2 * 90), 0x203020u);   // the first member's panel
    EXPECT_NE(screen_rgb(2 * 200, 2 * 200), 0x203020u);  // the last member's stats
    EXPECT_TRUE(write_screen_png(std::string(TARN_BINARY_DIR) + "/camp_status.png"));
    render_stop();
}

}  // namespace
