// A field scene drawn headless by the draw pass: a scrolled map, three sprites and a model,
// written as TARN_BINARY_DIR/field_scene.png for review.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/data/area_state.h"
#include "core/party/item_use.h"
#include "field/objects/animation.h"
#include "field/map/area_tables.h"
#include "field/objects/draw_pass.h"
#include "field/field.h"
#include "field/actors/field_actor.h"
#include "field/map/map.h"
#include "field/map/map_window.h"
#include "field/actors/view.h"
#include "platform/geometry.h"
#include "platform/gfx/glyphs.h"
#include "platform/gfx/render3d.h"
#include "platform/gfx/vram.h"
#include "support/kits/field_kit.h"
#include "support/kits/render_scene.h"
#include "support/files/screen_png.h"

namespace {

// Sizes count 16-bit words, not texels: a page of 256 8-bit texels across is 128 wide. The
// vector's length isn't checked, so it must hold at least w * h words.
void load_rect(int16_t x, int16_t y, int16_t w, int16_t h, const std::vector<uint16_t>& pixels) {
    const RectI16 r = {x, y, w, h};
    plat_vram_load_rect_changed(&r, pixels.data());
}

// Six faces of a box `s` units wide and `t` tall, standing on the model's point.
KitBytes box_polygons(int s, int t) {
    // Up is negative: for (40, 80) the corners run from -40 to 40 across and from 0 at the base to
    // -80 at the top.
    const int h = -t;
    const int faces[6][4][3] = {
        {{-s, -s, h}, {s, -s, h}, {-s, s, h}, {s, s, h}},   // top
        {{-s, s, h}, {s, s, h}, {-s, s, 0}, {s, s, 0}},     // +z side
        {{s, -s, h}, {s, s, h}, {s, -s, 0}, {s, s, 0}},     // +x side
        {{-s, -s, h}, {-s, s, h}, {-s, -s, 0}, {-s, s, 0}}, // -x side
        {{-s, -s, h}, {s, -s, h}, {-s, -s, 0}, {s, -s, 0}}, // -z side
        {{-s, -s, 0}, {s, -s, 0}, {-s, s, 0}, {s, s, 0}},   // bottom
    };
    KitBytes out(6 * AREA_MODEL_POLYGON_SIZE);
    for (int f = 0; f < 6; f++) {
        int16_t w[20] = {15};
        for (int k = 0; k < 4; k++)
            for (int a = 0; a < 3; a++) w[1 + 3 * k + a] = static_cast<int16_t>(faces[f][k][a]);
        // Corners go left to right, then down, to match the face table. Each face has its own 32 x
        // 32 square of texels, moved right by 32 per face; face 5 covers u 160 to 191, so the sum
        // never carries into v, the high byte.
        const uint16_t uv[4] = {0x0000, 0x001F, 0x1F00, 0x1F1F};
        for (int k = 0; k < 4; k++) w[16 + k] = static_cast<int16_t>(uv[k] + (f << 5));
        std::memcpy(out.data() + f * AREA_MODEL_POLYGON_SIZE, w, sizeof w);
    }
    return out;
}

TEST(FieldScenePicture, MapSpritesAndAModel) {
    // These are put back at the end, because the test points the globals at its own locals.
    const AreaRecord* saved_area = g_area_records[0];
    const uint8_t* saved_data = g_area_data;
    const uint32_t saved_size = g_area_data_size;
    ASSERT_TRUE(render_start(1));
    plat_geo_init();
    g_area_number = 0;
    g_area_flags = 0;
    g_field_draw_flags = 0x1F;
    g_field_sprite_layer = 6;
    g_sprite_count = g_screen_sprite_count = 0;
    g_frame_index = 0;
    g_cur_frame = &g_frame_buffers[0];

    // Ground: an 8-bit page at (320, 256) of 16 x 16 tiles; colours on row 483.
    std::vector<uint16_t> page(128 * 256);
    for (int y = 0; y < 256; y++)
        for (int x = 0; x < 256; x += 2) {
            // One word holds two equal texels, hence the step of 2 in x. The diagonal tile number
            // gives the base colour, and the tile's top and left edges add 4: x 16, y 0 gives 1 +
            // 1 + 4 = 6.
            const int texel = 1 + (((x / 16) + (y / 16)) & 3) + ((x % 16 == 0 || y % 16 == 0) ? 4 : 0);
            page[y * 128 + x / 2] = static_cast<uint16_t>(texel | texel << 8);
        }
    load_rect(320, 256, 128, 256, page);
    std::vector<uint16_t> clut(256, 0);
    const int ground[8][3] = {{0, 0, 0}, {80, 150, 70}, {100, 170, 80}, {130, 120, 80}, {150, 140, 90}, {40, 90, 40}, {60, 100, 50}, {90, 80, 50}};
    for (int i = 0; i < 8; i++) clut[i] = vram_colour(ground[i][0], ground[i][1], ground[i][2]);
    // The model's 16 colours at table 15 of the same row.
    for (int i = 1; i < 16; i++) clut[240 + i] = vram_colour(200 - i * 6, 90 + i * 4, 60);
    load_rect(0, 483, 256, 1, clut);
    // The model's 4-bit page at (704, 256): faces of bands.
    std::vector<uint16_t> model_page(64 * 256);
    for (int y = 0; y < 256; y++)
        for (int u = 0; u < 64; u++) {
            // Runs from 1 to 15 and never reaches 0, whose colour is left unset. The value goes
            // into all four texels of the word and rises by one every 4 rows and every word
            // across.
            const int t = 1 + ((y / 4 + u) % 15);
            model_page[y * 64 + u] = static_cast<uint16_t>(t | t << 4 | t << 8 | t << 12);
        }
    load_rect(704, 256, 64, 256, model_page);
    // A figure of 16 x 32 texels, 4-bit, on page 5 (x 320, y 0); its colours at (0, 480).
    std::vector<uint16_t> figure(4 * 32);
    for (int y = 0; y < 32; y++)
        for (int u = 0; u < 4; u++) {
            uint16_t v = 0;
            for (int k = 0; k < 4; k++) {
                const int x = u * 4 + k;
                // The head is a disc around (8, 5): at y 5, x 4 is inside with 16 < 20, and x 3 is
                // outside with 25.
                const int dx = x - 8, dy = y < 10 ? y - 5 : 0;
                int t = 0;
                if (y < 10 && dx * dx + dy * dy < 20) t = 1;               // head
                else if (y >= 10 && y < 24 && x >= 3 && x < 13) t = 2;      // body
                else if (y >= 24 && (x == 5 || x == 6 || x == 9 || x == 10)) t = 3;  // legs
                // The leftmost texel sits in the lowest four bits: body colour 2 at k = 1 adds
                // 0x20.
                v = static_cast<uint16_t>(v | t << (4 * k));
            }
            figure[y * 4 + u] = v;
        }
    load_rect(320, 0, 4, 32, figure);
    load_rect(0, 480, 16, 1, {0, vram_colour(240, 200, 160), vram_colour(60, 90, 200), vram_colour(50, 40, 40), 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});

    FieldMapBuilder m(48, 48);
    // The outer ring of cells is left undefined. Elsewhere the low byte varies from cell to cell:
    // (1, 1) gives 0x00800020 and (2, 1) gives 0x00800033.
    for (int z = 1; z < 47; z++)
        for (int x = 1; x < 47; x++) m.cell_index(x, z, m.add_definition(0x00800000u | ((x + z) % 4) * 16u | ((x * 3 + z) % 4)));
    // Clears the whole map area first, so nothing old remains past the end of a shorter block.
    std::memset(g_field_map, 0, DATA_VRAM_STAGING - DATA_FIELD_MAP);
    const std::vector<uint8_t> block = m.bytes();
    std::memcpy(g_field_map, block.data(), block.size());
    std::memset(&g_cell_prims[0][0], 0, sizeof(g_cell_prims));
    // The view targets cell (24, 24), the middle of the map, and is set before fld_init_map()
    // runs.
    g_view_target_x = 24 << 16;
    g_view_target_z = 24 << 16;
    fld_init_map();
    // Scrolls once under each of the two frame indices, then once more below for frame 0, after
    // its lists have been emptied.
    for (int i = 0; i < 2; i++) {
        fld_scroll_map();
        g_frame_index ^= 1;
    }
    g_frame_index = 0;
    g_cur_frame = &g_frame_buffers[0];
    plat_reset_frame_lists();
    plat_clear_ordering_table(g_cur_frame->ot.entry, OT_LAYERS);
    plat_reset_sprite_parts();
    fld_scroll_map();

    // The figure's frame: one 16 x 32 part standing on the object's point.
    const uint32_t frame_at = DATA_MODEL_TABLE + 0x400;
    // Offset 2 in two bytes, one part, its attributes, then x -8, y -32 and texel (0, 0). Shifting
    // by half the width and the full height puts the object's point at the middle of the feet.
    const uint8_t frame[] = {2, 0, 1, 13, static_cast<uint8_t>(-8), static_cast<uint8_t>(-32), 0, 0};
    std::memcpy(g_data_image + frame_at, frame, sizeof frame);
    // Pairs of x and z in 16.16 fixed point, each in the middle of a cell: 0x188000 is 24.5.
    const int32_t places[3][2] = {{0x188000, 0x198000}, {0x1A8000, 0x188000}, {0x178000, 0x178000}};
    std::memset(g_field_actors, 0, sizeof g_field_actors);
    std::memset(g_extra_actors, 0, sizeof g_extra_actors);
    for (int i = 0; i < 3; i++) {
        ObjectHead& o = g_field_actors[i].head;
        o.flags = OBJ_ACTIVE;
        o.texture_page = 5;
        // Makes a figure's size follow its depth.
        o.model_flag = 1;
        o.x = places[i][0];
        o.z = places[i][1];
        o.frame_table = frame_at;
        o.frame = 2;
        // Only the middle figure is mirrored.
        o.variant = static_cast<uint8_t>(i & 1);
        g_current_object = &o;
        fld_queue_sprite_default_layer();
    }
    // The model: a box on the cell ahead of the view.
    AreaRecord area{};
    const KitBytes polygons = box_polygons(40, 80);
    // The 6 is the polygon count and has to match the six faces box_polygons() writes.
    const AreaModelEntry entry = {6, 1, MODEL_LIT, 0};
    area.model_list = &entry;
    area.model_count = 1;
    g_area_records[0] = &area;
    g_area_data = polygons.data();
    g_area_data_size = static_cast<uint32_t>(polygons.size());
    FieldActor& box = g_extra_actors[0];
    // fld_init_model_object() and the queue calls work on g_current_object, so it has to be moved
    // from the last figure to the box.
    g_current_object = &box.head;
    box.head.facing = 1;
    fld_init_model_object(0);
    box.head.kind = ACTOR_KIND_MODEL;
    box.head.x = 0x1B8000;
    box.head.z = 0x168000;
    box.head.colour_r = box.head.colour_g = box.head.colour_b = 128;
    fld_queue_extra_models();
    // Three figures and the box; a smaller count means one was left out as off screen.
    ASSERT_EQ(g_sprite_count, 4);

    screen_fill(0x304050);
    // The order matters: the queues become primitives in layer lists, the lists are linked into
    // the table, and the table is drawn from its last entry over the filled background.
    fld_draw_field_objects();
    plat_link_layers_into_ot();
    plat_draw_ordering_table(&g_cur_frame->ot.entry[OT_LAYERS - 1]);
    // Shows only that something covered this pixel; the look of the scene has to be judged from
    // the picture.
    EXPECT_NE(screen_rgb(320, 300), 0x304050u);
    EXPECT_TRUE(write_screen_png(std::string(TARN_BINARY_DIR) + "/field_scene.png"));
    render_stop();
    g_area_records[0] = saved_area;
    g_area_data = saved_data;
    g_area_data_size = saved_size;
}

}  // namespace
