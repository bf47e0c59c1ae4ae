/*
 * Checks the order and content of what the field draw pass emits. A fixture gives each test an
 * empty frame with known globals, its helpers queue sprites, water cells and models, a draw call
 * turns the queues into primitives, and drawn() walks the ordering table and returns short labels
 * to compare. Nearly all the state is global, so set-up has to come before queueing and queueing
 * before drawing. Tests with several cases call SetUp() again to start each one from an empty
 * frame.
 */
#include "field/objects/draw_pass.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/data/area_state.h"
#include "core/media/palettes.h"
#include "field/objects/animation.h"
#include "field/map/area_tables.h"
#include "field/map/cell_objects.h"
#include "field/field.h"
#include "field/actors/field_actor.h"
#include "field/map/map_window.h"
#include "field/actors/view.h"
#include "platform/gfx/glyphs.h"
#include "platform/gfx/vram.h"
#include "platform/packets.h"
#include "support/kits/field_kit.h"

namespace {

constexpr uint32_t FRAME_AT = DATA_MODEL_TABLE + 0x400;  // a frame table of one one-part frame

// What the walk of this frame's table reaches, by label: S<x> a sprite at screen x, W<n> the
// water quad of cell pair n, P a model polygon.
std::vector<std::string> drawn() {
    // The draw pass leaves its primitives in per-layer lists; the walk below reaches them once
    // they are linked into the ordering table.
    plat_link_layers_into_ot();
    std::vector<std::string> out;
    OtWalk w;
    plat_walk_begin(&w, &g_cur_frame->ot);
    while (PrimPacket* p = plat_walk_next(&w)) {
        if ((p->code & PRIM_KIND_MASK) == PRIM_PART_SPRITE) {
            out.push_back("S" + std::to_string(static_cast<int>(reinterpret_cast<PrimPartSprite*>(p)->x)));
        } else if ((p->code & PRIM_KIND_MASK) == PRIM_TEXTURED_QUAD) {
            auto* q = reinterpret_cast<PrimTexturedQuad*>(p);
            const auto* cells = &g_cell_prims[0][0];
            // g_cell_prims holds two quads per pair, so halving the index gives the pair: quads 14
            // and 15 both read as W7. With no ground queued, a textured quad from outside that
            // array belongs to a model.
            if (q >= cells && q < cells + 2 * CELL_PRIM_PAIRS) out.push_back("W" + std::to_string((q - cells) / 2));
            else out.push_back("P");
        }
    }
    return out;
}

class DrawPassTest : public ::testing::Test {
protected:
    // Storage for the sprites that sprite() queues. The global lists keep pointers into it, and
    // SetUp() leaves it alone: sprite() resets the slot it takes.
    ObjectHead objects[8]{};
    AreaRecord area{};
    // area.model_list points into this vector and g_area_data into polygons, so both have to live
    // until TearDown() puts the old pointers back.
    std::vector<AreaModelEntry> models;
    KitBytes polygons;
    const AreaRecord* saved_area = nullptr;
    const uint8_t* saved_data = nullptr;
    uint32_t saved_size = 0;
    bool saved = false;

    void SetUp() override {
        plat_geo_init();
        g_frame_index = 0;
        g_cur_frame = &g_frame_buffers[0];
        plat_reset_frame_lists();
        plat_clear_ordering_table(g_cur_frame->ot.entry, OT_LAYERS);
        plat_reset_sprite_parts();
        g_field_draw_flags = 0x1F;
        g_field_sprite_layer = 6;
        g_sprite_count = g_screen_sprite_count = 0;
        g_deferred_cell_count = 0;
        g_window_origin_x = 128;  // models at cells (128, 128) stand on row 3
        g_window_origin_z = 127;
        std::memset(g_cell_object_index, 0, sizeof g_cell_object_index);
        for (auto& frame : g_row_lists)  // no ground: only what a test queues is drawn
            for (auto& row : frame)
                for (PacketChain& c : row) {
                    // An empty chain has a zero head and a tail that holds the address of that
                    // head.
                    c.head = 0;
                    c.tail = &c.head;
                }
        // This also zeroes the one part, whose five bytes (attributes, x, y, u, v) follow the
        // count at FRAME_AT + 3 to + 7. Values a case wrote there are therefore gone after the
        // next SetUp().
        std::memset(g_data_image + FRAME_AT, 0, 16);
        g_data_image[FRAME_AT] = 2;       // the frame table: one entry, offset 2
        g_data_image[FRAME_AT + 2] = 1;   // one part
        std::memset(g_extra_actors, 0, sizeof g_extra_actors);
        std::memset(g_field_actors, 0, sizeof g_field_actors);
        g_area_number = 0;
        if (!saved) {  // tests call SetUp again for each case: keep what was there first
            // Without this guard the second SetUp() would save &area as the old record, and
            // TearDown() would leave g_area_records[0] pointing into a destroyed fixture.
            saved = true;
            saved_area = g_area_records[0];
            saved_data = g_area_data;
            saved_size = g_area_data_size;
        }
        g_area_records[0] = &area;
    }
    void TearDown() override {
        g_sprite_count = g_screen_sprite_count = 0;  // they point at this fixture's objects
        g_area_records[0] = saved_area;
        g_area_data = saved_data;
        g_area_data_size = saved_size;
    }
    // A world sprite labelled by its screen x, queued by hand with its key, place and depth.
    ObjectHead& sprite(int label, uint16_t key, int32_t xz = 0, int16_t height = 0, int32_t depth = 1000) {
        // The slot number is the length of the world list, so there is room for eight entries, and
        // a model queued earlier uses up a number as well.
        ObjectHead& o = objects[g_sprite_count];
        o = ObjectHead{};
        o.flags = OBJ_ACTIVE;
        o.layer = 6;
        o.depth_key = key;
        // Only x is set from xz; z stays 0, so sprites with equal keys differ in place through x
        // alone.
        o.x = xz;
        o.height = height << 16;
        o.depth = depth;
        // The label goes into both the whole-number and the float position, since drawn() reads it
        // back from the x of the finished packet.
        o.screen_x = static_cast<int16_t>(label);
        o.screen_y = 100;
        o.float_screen_x = static_cast<float>(label);
        o.float_screen_y = 100;
        o.frame_table = FRAME_AT;
        // The same number as the offset in the table's single entry, which leads to the part count
        // at FRAME_AT + 2.
        o.frame = 2;
        g_sprite_list[g_sprite_count++] = &o;
        return o;
    }
    void water(int pair, uint16_t key) {
        plat_init_textured_quad(&g_cell_prims[pair][0]);
        // The key fills the upper 16 bits and the pair the lower 16: key 0x0320 with pair 7 is
        // stored as 0x03200007.
        g_deferred_cells[g_deferred_cell_count++] = static_cast<uint32_t>(key) << 16 | static_cast<uint32_t>(pair);
    }
    // Model 0: `count` polygons, a square facing the camera.
    void model(int count, uint8_t flags = 0) {
        polygons.assign(AREA_MODEL_POLYGON_SIZE * count, 0);
        for (int i = 0; i < count; i++) {
            // Twenty 16-bit words: one leading value, four corners of three coordinates, the
            // vector (0, 0, -4096) pointing back at the camera, and four texture positions with u
            // in the low byte and v in the high byte.
            int16_t w[20] = {1, -10, -10, 0, 10, -10, 0, -10, 10, 0, 10, 10, 0, 0, 0, -4096, 0, 0x0010, 0x1000, 0x1010};
            std::memcpy(polygons.data() + i * AREA_MODEL_POLYGON_SIZE, w, sizeof w);
        }
        models = {{static_cast<uint16_t>(count), 0, flags, 0}};
        // The pointers are taken again on each call, because refilling the vectors may have moved
        // their storage.
        area.model_list = models.data();
        area.model_count = 1;
        g_area_data = polygons.data();
        g_area_data_size = static_cast<uint32_t>(polygons.size());
    }
    // The view looks straight down the model z axis from 4500 units, at map position (128, 128).
    void view() {
        g_view_matrix = Matrix{};
        // Matrix elements count in 4096ths, so this is the identity rotation.
        for (int i = 0; i < 3; i++) g_view_matrix.m[i][i] = 4096;
        g_view_matrix.t[2] = 4500;
        plat_geo_set_rotation(&g_view_matrix);
        plat_geo_set_translation_current(&g_view_matrix);
        plat_geo_set_offset(160, 120);
    }
    // Sets up an extra actor as model 0 in the middle of cell (128, 128). Call model() first, as
    // each test here does. The object is handed to fld_init_model_object() through
    // g_current_object, and kind and position are filled in after it has run.
    FieldActor& model_actor(int slot) {
        FieldActor& a = g_extra_actors[slot];
        g_current_object = &a.head;
        fld_init_model_object(0);
        a.head.kind = ACTOR_KIND_MODEL;
        a.head.x = a.head.z = 128 << 16 | 0x8000;
        return a;
    }
};

// The high byte of a key is the row, so 0x0210 comes before 0x0310 and 0x0500. Sprites 3, 4 and 1
// share a key: x 0x10000 goes first, then at x 0x20000 height 2 goes before height 5. All depths
// are equal, so depth sorting doesn't disturb this order.
TEST_F(DrawPassTest, RowsFarToNearAndEqualKeysByPlaceThenHeight) {
    sprite(1, 0x0310, 0x20000, 5);
    sprite(2, 0x0210);
    sprite(3, 0x0310, 0x10000);
    sprite(4, 0x0310, 0x20000, 2);
    sprite(5, 0x0500);
    fld_draw_map_rows();
    EXPECT_EQ(drawn(), (std::vector<std::string>{"S2", "S3", "S4", "S1", "S5"}));
}

// Three different keys on row 3 form one batch, which is drawn by falling depth, 900, 500, 100,
// and not by key.
TEST_F(DrawPassTest, ARowsBatchDrawsFarthestFirst) {
    sprite(1, 0x0310, 0, 0, 100);
    sprite(2, 0x0320, 0, 0, 900);
    sprite(3, 0x0330, 0, 0, 500);
    fld_draw_map_rows();
    EXPECT_EQ(drawn(), (std::vector<std::string>{"S2", "S3", "S1"}));
}

TEST_F(DrawPassTest, WaterCellsMergeBetweenSpritesByKey) {
    // Sprite 1 has the least depth and would be drawn last in a batch of all three. The water cell
    // at 0x0320 ends the batch after it, so S1 comes out before W7, and sprites 2 and 3 form a new
    // batch.
    sprite(1, 0x0310, 0, 0, 100);
    sprite(2, 0x0320, 0, 0, 900);
    sprite(3, 0x0330, 0, 0, 900);
    water(7, 0x0320);  // not above the next sprite's key: drawn before it
    water(8, 0x0335);
    water(9, 0x0400);  // a row with no sprites
    fld_draw_map_rows();
    EXPECT_EQ(drawn(), (std::vector<std::string>{"S1", "W7", "S2", "S3", "W8", "W9"}));
    // Without map drawing the water cells are left out.
    SetUp();
    water(7, 0x0320);
    sprite(1, 0x0330);
    // Clears the bit for map drawing only; it has to follow SetUp(), which sets the flags back to
    // 0x1F.
    g_field_draw_flags = 0x1F & ~0x04;
    fld_draw_map_rows();
    EXPECT_EQ(drawn(), (std::vector<std::string>{"S1"}));
}

TEST_F(DrawPassTest, BattleLayerGathersOnlyEqualKeys) {
    for (uint8_t layer : {6, 4}) {
        SetUp();
        // The global layer picks the batching rule, while the sprites themselves stay on layer 6
        // in both runs. With 6 the whole row is one batch, so depth 900 leads. With 4 a batch ends
        // where the key changes, so the pair at 0x0310 is drawn, 300 before 100, ahead of 0x0311.
        g_field_sprite_layer = layer;
        sprite(1, 0x0310, 0, 0, 100);
        sprite(2, 0x0310, 0x10000, 0, 300);
        sprite(3, 0x0311, 0, 0, 900);
        fld_draw_map_rows();
        if (layer == 6) EXPECT_EQ(drawn(), (std::vector<std::string>{"S3", "S2", "S1"}));
        else EXPECT_EQ(drawn(), (std::vector<std::string>{"S2", "S1", "S3"}));
    }
}

TEST_F(DrawPassTest, ScreenSpritesByHeightThenTheRows) {
    // Labels 50 to 53 get these heights. The lowest is drawn first, and the two at height 10 keep
    // their queueing order, 51 before 53.
    const int heights[] = {30, 10, 20, 10};
    for (int i = 0; i < 4; i++) {
        ObjectHead& o = objects[i];
        o = ObjectHead{};
        o.draw_flags = DRAW_SCREEN_SPACE;
        o.height = heights[i] << 16;
        o.screen_x = static_cast<int16_t>(50 + i);
        o.layer = 6;
        o.frame_table = FRAME_AT;
        o.frame = 2;
        g_current_object = &o;
        fld_queue_sprite();
    }
    // DRAW_SCREEN_SPACE alone sends a sprite to the screen list; nothing may land in the world
    // list.
    ASSERT_EQ(g_screen_sprite_count, 4);
    ASSERT_EQ(g_sprite_count, 0);
    ObjectHead world{};
    world.screen_x = 9;
    world.frame_table = FRAME_AT;
    world.frame = 2;
    world.layer = 6;
    world.depth_key = 0x0100;
    g_sprite_list[g_sprite_count++] = &world;
    world.float_screen_x = 9;
    fld_draw_field_objects();
    EXPECT_EQ(drawn(), (std::vector<std::string>{"S51", "S53", "S52", "S50", "S9"}));
    // Drawing empties both lists. They held pointers to objects such as the local world, which
    // must not be used once the test returns.
    EXPECT_EQ(g_sprite_count, 0);
    EXPECT_EQ(g_screen_sprite_count, 0);
}

TEST_F(DrawPassTest, DrawFlagBitsSwitchPartsOff) {
    view();
    model(1);
    struct Case {
        uint8_t flags;
        std::vector<std::string> expect;
    };
    // Each later case clears one bit and loses one label: 0x01 the screen sprite, 0x02 the world
    // sprite, 0x08 the model.
    const Case cases[] = {
        {0x1F, {"S50", "S1", "P"}},
        {0x1F & ~0x01, {"S1", "P"}},
        {0x1F & ~0x02, {"S50", "P"}},
        {0x1F & ~0x08, {"S50", "S1"}},
    };
    for (const Case& c : cases) {
        SetUp();
        model(1);
        g_field_draw_flags = c.flags;
        // The last slot, well away from slot 0, which sprite() takes below.
        ObjectHead& screen = objects[7];
        screen = ObjectHead{};
        screen.draw_flags = DRAW_SCREEN_SPACE;
        // The float position stays 0 here, so the label S50 shows that a screen sprite is placed
        // by its whole-number position.
        screen.screen_x = 50;
        screen.layer = 6;
        screen.frame_table = FRAME_AT;
        screen.frame = 2;
        g_screen_sprite_list[g_screen_sprite_count++] = &screen;
        // Key 0x0310 lies on row 3, the model's row, so both share a batch and the greater depth
        // puts S1 before P.
        sprite(1, 0x0310, 0, 0, 2000);  // farther than the model
        FieldActor& a = model_actor(0);
        g_current_object = &a.head;
        fld_queue_model();
        ASSERT_EQ(g_sprite_count, 2);
        fld_draw_screen_sprites();
        fld_draw_map_rows();
        EXPECT_EQ(drawn(), c.expect) << std::hex << int(c.flags);
    }
}

TEST_F(DrawPassTest, SpriteScaleFollowsDepth) {
    struct Case {
        int32_t depth;
        int32_t scale;
        bool drawn;
    };
    // The scale is 1125 / depth in 16.16 fixed point: 2250 gives one half, 0x8000, and 1125 gives
    // 1.0, 0x10000. At depth 0 or below the scale is set to 0 and no packet is made.
    const Case cases[] = {{2250, 0x8000, true}, {1125, 0x10000, true}, {0, 0, false}, {-5, 0, false}};
    for (const Case& c : cases) {
        SetUp();
        ObjectHead& o = sprite(1, 0x0300, 0, 0, c.depth);
        // Makes the size follow the depth. A sprite without it is drawn even at depth 0, like the
        // world sprite in ScreenSpritesByHeightThenTheRows.
        o.model_flag = 1;
        fld_draw_map_rows();
        EXPECT_EQ(o.scale_x, c.scale) << c.depth;
        std::vector<std::string> d = drawn();
        EXPECT_EQ(d.size(), c.drawn ? 1u : 0u) << c.depth;
        if (c.drawn) {
            OtWalk w;
            plat_walk_begin(&w, &g_cur_frame->ot);
            PrimPacket* p;
            // The table also holds packets of other kinds, so the walk skips ahead to the first
            // sprite or to the end.
            while ((p = plat_walk_next(&w)) && (p->code & PRIM_KIND_MASK) != PRIM_PART_SPRITE) {}
            ASSERT_NE(p, nullptr);
            EXPECT_FLOAT_EQ(reinterpret_cast<PrimPartSprite*>(p)->scale_x, c.scale / 65536.0f);
        }
    }
}

TEST_F(DrawPassTest, SpritePacketFromTheObject) {
    ObjectHead& o = sprite(40, 0x0300);
    g_data_image[FRAME_AT + 3] = 0x80 | 6;  // mirrored, 24 x 16
    g_data_image[FRAME_AT + 4] = static_cast<uint8_t>(-4);
    g_data_image[FRAME_AT + 5] = 3;
    g_data_image[FRAME_AT + 6] = 16;
    g_data_image[FRAME_AT + 7] = 8;
    o.texture_page = 18;
    o.sprite_v_offset = 64;
    o.colour_mode = 2;
    o.colour_table = 13;
    o.draw_flags = DRAW_UPPER_CLUTS;
    o.blend_mode = 1;
    o.variant = 1;
    o.colour_r = static_cast<uint8_t>(-28);
    o.flags |= OBJ_SEMI_TRANSPARENT;
    fld_draw_map_rows();
    ASSERT_EQ(g_sprite_part_count, 1);
    const SpritePart& part = g_sprite_parts[0];
    EXPECT_EQ(part.x, -4);
    EXPECT_EQ(part.y, 3);
    EXPECT_EQ(part.attributes, (0x80 | 32) * 4 | 18);
    EXPECT_EQ(part.u, 16);
    // The part's own v of 8 plus the object's offset of 64.
    EXPECT_EQ(part.v, 72);
    plat_link_layers_into_ot();
    OtWalk w;
    plat_walk_begin(&w, &g_cur_frame->ot);
    PrimPacket* p;
    while ((p = plat_walk_next(&w)) && (p->code & PRIM_KIND_MASK) != PRIM_PART_SPRITE) {}
    ASSERT_NE(p, nullptr);
    auto* s = reinterpret_cast<PrimPartSprite*>(p);
    // Table 13 lies at column (13 & 7) * 32 = 160 and row 496 + 1 = 497.
    EXPECT_EQ(s->clut, plat_clut_word((13 & 7) * 32, 496 + (13 >> 3)));
    EXPECT_EQ(s->attributes, (1 | 4) * 32 | 18 | 0x400);
    // Object colours are signed offsets from 128: red -28 gives 100, and green, left at 0, gives
    // 128.
    EXPECT_EQ(s->head.r, 100);
    EXPECT_EQ(s->head.g, 128);
    EXPECT_TRUE(s->head.code & PRIM_CODE_SEMI);
    EXPECT_EQ(s->part_count, 1);
    // Off screen: flagged, not drawn; hidden: neither.
    SetUp();
    ObjectHead& off = sprite(400, 0x0300);
    fld_draw_map_rows();
    EXPECT_TRUE(off.flags & OBJ_OFF_SCREEN);
    EXPECT_TRUE(drawn().empty());
    // A frame of no parts draws nothing.
    SetUp();
    sprite(10, 0x0300);
    // Has to come after SetUp(), which writes a part count of 1.
    g_data_image[FRAME_AT + 2] = 0;
    fld_draw_map_rows();
    EXPECT_TRUE(drawn().empty());
}

// A captured sprite lands in video memory as the screen path would draw it: mirrored as a whole
// when its variant is set, the part's own mirror bit on top, read back from video memory.
TEST_F(DrawPassTest, ACaptureKeepsTheWholeSpriteMirror) {
    constexpr int PAGE = 8;  // 8-bit texels at (512, 0): u 0..7 of row 0 hold colours 1..8
    uint8_t texels[8];
    for (int i = 0; i < 8; i++) texels[i] = static_cast<uint8_t>(i + 1);
    // Width counts 16-bit words, so eight 8-bit texels take 4.
    const RectI16 texel_rect{512, 0, 4, 1};
    plat_vram_load_rect(&texel_rect, reinterpret_cast<const uint16_t*>(texels));
    struct Case {
        uint8_t variant, part_mirror;
        int left;          // the captured run's first column
        bool reversed;     // colours 8 down to 1 from there
    };
    // Sprite origin at x 832 + 20; the 8-wide part 2 to its right, or 2 to its left mirrored.
    const Case cases[] = {{0, 0, 854, false}, {1, 0, 842, true}, {1, 0x80, 842, false}, {0, 0x80, 854, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int{c.variant} * 2 + (c.part_mirror != 0));
        SetUp();
        std::vector<uint16_t> blank(32, 0);
        // Clears the row that is read back, so pixels of the case before can't pass for this
        // one's.
        const RectI16 area{832, 300, 32, 1};
        plat_vram_load_rect(&area, blank.data());
        ObjectHead& o = sprite(20, 0x0300);
        o.screen_y = 300 - CAPTURE_AREA_Y;
        o.draw_flags = DRAW_CAPTURE;
        o.variant = c.variant;
        o.texture_page = PAGE;
        o.colour_mode = 1;  // colours from row 480
        o.colour_table = 0;
        for (int i = 0; i < 16; i++) g_clut_image[0][i] = static_cast<uint16_t>(0x100 + i);
        g_clut_dirty = 1;
        g_data_image[FRAME_AT + 3] = static_cast<uint8_t>(c.part_mirror);  // 8 x 8
        g_data_image[FRAME_AT + 4] = 2;
        g_data_image[FRAME_AT + 5] = 0;
        g_data_image[FRAME_AT + 6] = 0;
        g_data_image[FRAME_AT + 7] = 0;
        fld_draw_map_rows();
        EXPECT_TRUE(drawn().empty());  // into video memory, not onto the screen
        std::vector<uint16_t> row(32);
        plat_vram_store_rect(&area, row.data());
        for (int k = 0; k < 32; k++) {
            const int dx = 832 + k - c.left;
            // Texel n has colour 0x100 + n, so the first column is 0x101, or 0x108 when reversed.
            // Outside the eight columns the cleared 0 must remain.
            const uint16_t want = dx < 0 || dx >= 8 ? 0 : static_cast<uint16_t>(0x100 + (c.reversed ? 8 - dx : dx + 1));
            EXPECT_EQ(row[k], want) << "x " << 832 + k;
        }
    }
}

TEST_F(DrawPassTest, AModelTooLargeForThePacketRoomAddsNothing) {
    view();
    model(3, MODEL_LIT);
    FieldActor& a = model_actor(1);
    g_current_object = &a.head;
    fld_queue_model();
    ASSERT_EQ(g_sprite_count, 1);
    // Room for two of its three polygons only.
    g_prim_cursor = g_packet_buffers[0] + PACKET_COMMIT_LIMIT - 2 * sizeof(PrimTexturedQuad) - 8;
    // A model goes in whole or not at all: with room for two of three polygons the call returns 0
    // and leaves the cursor where it was. After plat_reset_frame_lists() the same call adds all
    // three.
    uint8_t* before = g_prim_cursor;
    SpriteListEntry entries[4];
    EXPECT_EQ(fld_add_model_primitives(entries), 0u);
    EXPECT_EQ(g_prim_cursor, before);
    plat_reset_frame_lists();
    EXPECT_EQ(fld_add_model_primitives(entries), 3u);
    EXPECT_EQ(entries[0].owner, &a.head);
    EXPECT_EQ(entries[0].depth & 0x80000000u, 0u);
}

TEST_F(DrawPassTest, ModelsQueueInsideTheirMarginsOnTheirLayer) {
    view();
    struct Case {
        uint8_t entry_flags, draw_flags;
        int dx;  // cells toward +x
        bool queued;
        uint8_t layer;
    };
    // A cell is 128 model units, 28.4 pixels at 4500: 8 cells on, the model's point is at x 401,
    // past 320 + 80 but inside the wide 320 + 100.
    const Case cases[] = {
        {0, 0, 0, true, 6},
        {MODEL_LAYER6, DRAW_MODEL_LAYER4, 0, true, 4},
        {0, 0, 8, false, 6},
        {MODEL_WIDE_MARGINS, 0, 8, true, 6},
    };
    for (const Case& c : cases) {
        SetUp();
        view();
        model(1, c.entry_flags);
        g_field_sprite_layer = 6;
        FieldActor& a = model_actor(2);
        a.head.draw_flags |= c.draw_flags;
        a.head.x += c.dx << 16;
        fld_queue_extra_models();
        EXPECT_EQ(g_sprite_count, c.queued ? 1 : 0) << int(c.dx) << " " << int(c.entry_flags);
        // The off-screen flag is set exactly when the model is not queued, and the layer is filled
        // in either way.
        EXPECT_EQ((a.head.flags & OBJ_OFF_SCREEN) != 0, !c.queued);
        EXPECT_EQ(a.head.layer, c.layer);
    }
}

}  // namespace

TEST_F(DrawPassTest, APointProjectedFarOutsideTheScreenIsHeldInTheWholeNumberRange) {
    // Close to the camera and far to the side: the projection lands past what the object's
    // 16-bit screen position holds.
    view();
    g_view_matrix.t[0] = 30000;
    // view() has already loaded the old translation, so the changed one must be loaded again.
    plat_geo_set_translation_current(&g_view_matrix);
    ObjectHead o{};
    o.flags = OBJ_ACTIVE;
    o.x = o.z = 128 << 16 | 0x8000;
    o.height = 8990 << 16;
    g_current_object = &o;
    fld_queue_sprite();
    EXPECT_GT(o.float_screen_x, 32767.0f);
    // 32767 is the largest 16-bit value. Converting a larger float straight to that type is
    // undefined in C++, so the position is held at the limit while the float keeps the true one.
    EXPECT_EQ(o.screen_x, 32767);
    // The object is a local, so the global must not keep its address.
    g_current_object = nullptr;
}
