// A status panel drawn headless by the 3D stand-in device, written as a PNG for review
// (TARN_BINARY_DIR/status_panel.png).
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/party/character_record.h"
#include "core/data/game_state.h"
#include "core/ui/panel_painters.h"
#include "platform/gfx/glyphs.h"
#include "platform/gfx/render3d.h"
#include "platform/gfx/vram.h"
#include "support/builders/glyph_encoder.h"
#include "support/kits/panel_picture.h"
#include "support/kits/render_scene.h"
#include "support/files/screen_png.h"
#include "support/doubles/text_doubles.h"

namespace {

TEST(StatusPanelPicture, PanelDrawnHeadless) {
    ASSERT_TRUE(render_start(1));
    text_doubles_reset();
    panel_picture_load_video_memory();

    std::memset(&g_game_state, 0, sizeof g_game_state);
    CharacterRecord& r = g_character_records[1];
    const std::vector<uint8_t> name = glyph_text("HERO");
    std::memcpy(r.name, name.data(), name.size());
    r.character_id = 1;
    r.level = 12;
    r.current.max_hp = 100;
    r.hp = 20;
    r.current.max_ap = 40;
    r.ap = 0;

    text_frame_begin();
    screen_fill(0x203020);
    sys_draw_character_panel(90, 90, 1, false);
    // The layers have to be joined to the ordering table first: drawing then starts at its last
    // entry and reaches only the packets linked from there.
    plat_link_layers_into_ot();
    plat_draw_ordering_table(&g_cur_frame->ot.entry[OT_LAYERS - 1]);

    // Nothing above sets this bit, so 20 of 100 HP must raise it while the panel is drawn:
    // painting also writes to the record.
    EXPECT_TRUE(r.status & CHAR_STATUS_LOW_HP);
    // Pixels are read at twice the drawing coordinates; (100, 100) lies 10 right of and below the
    // panel's corner, while (20, 200) is left of it and keeps the fill colour.
    EXPECT_NE(screen_rgb(2 * 100, 2 * 100), 0x203020u);  // inside the box
    EXPECT_EQ(screen_rgb(2 * 20, 2 * 200), 0x203020u);
    EXPECT_TRUE(write_screen_png(std::string(TARN_BINARY_DIR) + "/status_panel.png"));
    render_stop();
}

}  // namespace
