/*
 * Builds packets in the shared frame globals and compares what the ordering table yields with the
 * expected draw order. A packet is written at g_prim_cursor, commit appends it to its layer's
 * chain, plat_link_layers_into_ot splices the chains into the table, and trace_ordering_table
 * turns the walk into text. Since those globals outlive a test, the drawing tests call
 * start_frames before they build anything. The remaining tests check packet bytes, packed words,
 * arena space, display and draw environments and texture window handles directly.
 */
#include "platform/frame_loop.h"
#include "platform/packets.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "support/kits/packet_trace.h"

namespace {

// What the frame loop does at start-up and at the top of every pass.
void start_frames() { plat_init_frame_records(); }

// The frame index goes 0, 1, 0 and so on. It must flip first: the table that is cleared is found
// through g_cur_frame, and the cursor and layer tails are expected to land in the records of the
// new index.
void next_pass() {
    g_frame_index ^= 1;
    g_cur_frame = g_frame_buffers + g_frame_index;
    plat_clear_ordering_table(g_cur_frame->ot.entry, OT_LAYERS);
    plat_reset_frame_lists();
}

// The commit game code makes through the core.
void commit(int layer, uint32_t size) {
    // A packet that does not fit is dropped whole: nothing is linked and the cursor stays, so the
    // next packet is built over the same bytes.
    if (!plat_prim_fits(size)) return;
    // Append before moving the cursor; the other way round the chain would link to the free space
    // after the packet.
    plat_chain_append(&g_layer_tails[layer], g_prim_cursor);
    g_prim_cursor += size;
}

// Builds the tile in place and only then asks commit whether it fits. The depth is not set here,
// so the traces show the 0.01 that plat_init_tile stores.
void put_tile(int layer, float x, uint8_t r) {
    auto* t = reinterpret_cast<PrimTile*>(g_prim_cursor);
    plat_init_tile(t);
    t->head.r = r;
    t->head.g = t->head.b = 0;
    t->x = x;
    t->y = 0;
    t->w = t->h = 8;
    commit(layer, sizeof(PrimTile));
}

// Makes a packet of any code and size, including codes no initialiser writes. The zero fill keeps
// bytes left by an earlier frame out of it.
void put_code(int layer, uint8_t code, uint32_t size) {
    auto* p = reinterpret_cast<PrimPacket*>(g_prim_cursor);
    std::memset(p, 0, size);
    p->code = code;
    commit(layer, size);
}

using Lines = std::vector<std::string>;

}  // namespace

// The size depends on the code without its two low bits, so 0x2C, 0x2D, 0x2E and 0x2F must all
// give the size of a textured quad.
TEST(PacketLayout, EveryKindHasItsSizeAndOtherCodesNone) {
    struct Case {
        uint8_t code;
        uint32_t size;
    };
    const Case kinds[] = {
        {0x20, sizeof(PrimFlatTriangle)}, {0x24, sizeof(PrimTexturedTriangle)},
        {0x28, sizeof(PrimFlatQuad)}, {0x2C, sizeof(PrimTexturedQuad)},
        {0x30, sizeof(PrimGouraudTriangle)}, {0x34, sizeof(PrimGouraudTexturedTriangle)},
        {0x38, sizeof(PrimGouraudQuad)}, {0x3C, sizeof(PrimGouraudTexturedQuad)},
        {0x40, sizeof(PrimFlatLine)}, {0x48, sizeof(PrimFlatPolyline3)},
        {0x4C, sizeof(PrimFlatPolyline4)}, {0x50, sizeof(PrimGouraudLine)},
        {0x58, sizeof(PrimGouraudPolyline3)}, {0x5C, sizeof(PrimGouraudPolyline4)},
        {0x60, sizeof(PrimTile)}, {0x64, sizeof(PrimSprite)}, {0x68, sizeof(PrimTile1)},
        {0x6C, sizeof(PrimGlyphQuad)}, {0x74, sizeof(PrimSprite8)},
        {0x7C, sizeof(PrimSprite16)}, {0x84, sizeof(PrimPartSprite)},
        {0xE0, sizeof(PrimDrawMode)}, {0xE8, sizeof(PrimDrawMode)},
        {0xEC, sizeof(PrimMoveImage)}, {0xF0, sizeof(PrimTextureWindow)},
        {0xF4, sizeof(PrimAlphaSource)},
    };
    for (const Case& c : kinds) {
        for (uint8_t low = 0; low < 4; low++) {  // the semi-transparent and raw bits
            EXPECT_EQ(plat_prim_size(static_cast<uint8_t>(c.code | low)), c.size)
                << std::hex << int(c.code | low);
        }
        EXPECT_STRNE(trace_kind_name(c.code), "");
    }
    // These codes lie in the gaps between the known kinds; 0xE4, for one, falls between the two
    // draw mode codes 0xE0 and 0xE8. Size 0 is the answer for an unknown kind.
    for (uint8_t code : {0x00, 0x1C, 0x44, 0x54, 0x70, 0x78, 0x80, 0x88, 0xDC, 0xE4, 0xF8, 0xFC}) {
        // The cast to int makes the message show a number; a uint8_t would be streamed as a
        // character.
        EXPECT_EQ(plat_prim_size(code), 0u) << std::hex << int(code);
    }
}

// Both buffers start with the same filler, and the expected one gets just the code and the depths.
// Comparing all 96 bytes then catches a stray write into a link, colour or coordinate, and one
// past the packet's end, since the largest kind takes 84 bytes.
TEST(PacketInit, EachInitialiserWritesOnlyItsCodeAndDepths) {
    struct Case {
        const char* name;
        void (*init)(void*);
        uint32_t size;
        // Byte offset of each vertex depth. The step between vertices is 12 for plain ones, 16
        // with either texture coordinates or a colour, and 20 with both. An empty list means the
        // initialiser writes the code alone.
        std::vector<int> z_offsets;
    };
// Expands to two initialisers, filling both init and size of a Case. The lambda captures nothing,
// so it converts to the plain function pointer, and it restores the packet type from void*.
#define INIT(fn, T) [](void* p) { fn(static_cast<T*>(p)); }, sizeof(T)
    const Case cases[] = {
        {"flat_triangle", INIT(plat_init_flat_triangle, PrimFlatTriangle), {16, 28, 40}},
        {"textured_triangle", INIT(plat_init_textured_triangle, PrimTexturedTriangle),
         {16, 32, 48}},
        {"flat_quad", INIT(plat_init_flat_quad, PrimFlatQuad), {16, 28, 40, 52}},
        {"textured_quad", INIT(plat_init_textured_quad, PrimTexturedQuad), {16, 32, 48, 64}},
        {"gouraud_triangle", INIT(plat_init_gouraud_triangle, PrimGouraudTriangle), {16, 32, 48}},
        {"gouraud_quad", INIT(plat_init_gouraud_quad, PrimGouraudQuad), {16, 32, 48, 64}},
        {"gouraud_textured_quad", INIT(plat_init_gouraud_textured_quad, PrimGouraudTexturedQuad),
         {16, 36, 56, 76}},
        {"flat_line", INIT(plat_init_flat_line, PrimFlatLine), {16, 28}},
        {"flat_polyline3", INIT(plat_init_flat_polyline3, PrimFlatPolyline3), {16, 28, 40}},
        {"flat_polyline4", INIT(plat_init_flat_polyline4, PrimFlatPolyline4), {16, 28, 40, 52}},
        {"gouraud_line", INIT(plat_init_gouraud_line, PrimGouraudLine), {16, 32}},
        {"gouraud_polyline3", INIT(plat_init_gouraud_polyline3, PrimGouraudPolyline3),
         {16, 32, 48}},
        {"gouraud_polyline4", INIT(plat_init_gouraud_polyline4, PrimGouraudPolyline4),
         {16, 32, 48, 64}},
        {"tile", INIT(plat_init_tile, PrimTile), {16}},
        {"sprite", INIT(plat_init_sprite, PrimSprite), {16}},
        {"tile1", INIT(plat_init_tile1, PrimTile1), {16}},
        {"sprite8", INIT(plat_init_sprite8, PrimSprite8), {16}},
        {"sprite16", INIT(plat_init_sprite16, PrimSprite16), {16}},
        {"glyph_quad", INIT(plat_init_glyph_quad, PrimGlyphQuad), {}},
        {"part_sprite", INIT(plat_init_part_sprite, PrimPartSprite), {}},
    };
#undef INIT
    // The codes in the same order, written out apart from the enum.
    const uint8_t codes[] = {0x20, 0x24, 0x28, 0x2C, 0x30, 0x38, 0x3C, 0x40, 0x48, 0x4C,
                             0x50, 0x58, 0x5C, 0x60, 0x64, 0x68, 0x74, 0x7C, 0x6C, 0x84};
    // The arrays are paired by index, so a missing row must stop the test before the loop reads
    // past the shorter one. Glyph quad and part sprite stand last in both, out of numeric order.
    ASSERT_EQ(std::size(cases), std::size(codes));
    for (size_t i = 0; i < std::size(cases); i++) {
        const Case& c = cases[i];
        // The initialisers write floats through a typed pointer, which needs 4-byte alignment that
        // a plain byte array does not promise.
        alignas(4) uint8_t buf[96];
        std::memset(buf, 0xAB, sizeof buf);
        c.init(buf);
        uint8_t want[96];
        std::memset(want, 0xAB, sizeof want);
        // The kind code is byte 7 of every packet.
        want[7] = codes[i];
        // Copies the exact bits of the float, because the comparison below is bytewise and allows
        // no rounding.
        for (int off : c.z_offsets) std::memcpy(want + off, &PRIM_DEFAULT_Z, 4);
        EXPECT_EQ(std::memcmp(buf, want, sizeof buf), 0) << c.name;
        EXPECT_EQ(plat_prim_size(codes[i]), c.size) << c.name;
    }
    // The loop compares against the constant itself and would pass with any value; this pins the
    // number that the trace texts spell out.
    EXPECT_FLOAT_EQ(PRIM_DEFAULT_Z, 0.01f);
}

TEST(PacketInit, SemiTransparentAndRawTakeOnlyBitZeroOfOn) {
    struct Case {
        int on;
        bool set;
    };
    // 2 is non-zero yet counts as off, because bit 0 is clear; -1 has every bit set and counts as
    // on.
    const Case cases[] = {{0, false}, {1, true}, {2, false}, {3, true}, {-1, true}};
    for (const Case& c : cases) {
        // One start value has both flag bits clear and the other has both set, so setting and
        // clearing are each seen to change something and to leave the other flag alone.
        // Semi-transparent on turns 0x2C into 0x2E; off turns 0x2F into 0x2D.
        for (uint8_t start : {uint8_t{0x2C}, uint8_t{0x2F}}) {
            PrimPacket p{};
            p.code = start;
            plat_set_semi_transparent(&p, c.on);
            EXPECT_EQ(p.code, c.set ? (start | 2) : (start & ~2)) << c.on;
            p.code = start;
            plat_set_raw_texture(&p, c.on);
            EXPECT_EQ(p.code, c.set ? (start | 1) : (start & ~1)) << c.on;
        }
    }
}

TEST(PacketInit, StateChangeBuilders) {
    const RectI16 win{16, 32, 64, 128};
    PrimDrawMode dm;
    // Filling with ones shows which fields the builder writes: the link must keep the filler, and
    // the others must lose it.
    std::memset(&dm, 0xFF, sizeof dm);
    plat_make_draw_mode(&dm, 0, 5, 0x1234, &win);
    EXPECT_EQ(dm.head.code, 0xE8);
    // The page word is split low byte first: 0x1234 puts 0x34 in r and 0x12 in g.
    EXPECT_EQ(dm.head.r, 0x34);
    EXPECT_EQ(dm.head.g, 0x12);
    EXPECT_EQ(dm.head.b, 0x02);  // dither only
    EXPECT_EQ(dm.head.link, 0xFFFFFFFFu);  // the link is the commit's business
    // The packet holds a handle, not a pointer, and the rectangle is read back through it.
    const RectI16* got = plat_texture_window_rect(dm.window);
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(got->x, 16);
    EXPECT_EQ(got->h, 128);

    // The rectangle is copied, and an equal one shares the handle.
    RectI16 same = win;
    PrimTextureWindow tw;
    plat_make_texture_window(&tw, &same);
    EXPECT_EQ(tw.head.code, 0xF0);
    EXPECT_EQ(tw.head.r | tw.head.g | tw.head.b, 0);
    EXPECT_EQ(tw.window, dm.window);
    // Changing the caller's rectangle must not reach the stored one, which still answers 16.
    same.x = 99;
    EXPECT_EQ(plat_texture_window_rect(tw.window)->x, 16);

    // dm is reused without refilling, so the old page, flags and window handle must all be
    // overwritten. The first flag argument is bit 0 of b and the second, used above, is bit 1.
    plat_make_draw_mode(&dm, 1, 0, 0x0015, nullptr);
    EXPECT_EQ(dm.head.b, 0x01);
    EXPECT_EQ(plat_draw_mode_texture_page(&dm), 0x0015);
    // A null rectangle is stored as handle 0, and looking up 0 gives null again, as does a handle
    // far above those given out.
    EXPECT_EQ(dm.window, 0u);
    EXPECT_EQ(plat_texture_window_rect(0), nullptr);
    EXPECT_EQ(plat_texture_window_rect(100000), nullptr);

    const RectI16 src{320, 0, 64, 32};
    PrimMoveImage mi;
    // With the filler in place, the zero colour bytes below prove that the builder clears them.
    std::memset(&mi, 0xFF, sizeof mi);
    plat_make_move_image(&mi, &src, 640, 256);
    EXPECT_EQ(mi.head.code, 0xEC);
    EXPECT_EQ(mi.head.r | mi.head.g | mi.head.b, 0);
    EXPECT_EQ(mi.source.x, 320);
    EXPECT_EQ(mi.source.h, 32);
    EXPECT_EQ(mi.dest_x, 640u);
    EXPECT_EQ(mi.dest_y, 256u);
}

TEST(PacketWords, TexturePageAndColourTableFormulas) {
    struct Page {
        int mode, blend, x, y;
        uint16_t want;
    };
    // The word is x / 64 in bits 0 to 3, bit 8 of y in bit 4, blend in bits 5 and 6, mode in bits
    // 7 and 8, and bit 9 of y in bit 11. For mode 2, blend 1, x 960, y 256 that is 0x0F + 0x10 +
    // 0x20 + 0x100 = 0x13F. Mode 5 is masked to 1 and blend 6 to 2, giving 0x80 + 0x40.
    const Page pages[] = {
        {0, 0, 320, 0, 5},
        {2, 1, 960, 256, 0x013F},  // 15-bit, additive, last column, lower row
        {1, 3, 0, 512, 0x08E0},  // bit 9 of y goes to bit 11
        {5, 6, 63, 255, 0x00C0},  // modes masked; x and y below a page step
        {0, 2, 448, 256, 0x0057},
    };
    for (const Page& p : pages)
        EXPECT_EQ(plat_texture_page_word(p.mode, p.blend, p.x, p.y), p.want)
            << p.mode << " " << p.blend << " " << p.x << " " << p.y;

    struct Clut {
        int x, y;
        uint16_t want;
    };
    // The word is y * 64 + x / 16: row 483 and x 16 give 0x78C0 + 1. An x of 15 is below one step
    // and adds nothing.
    const Clut cluts[] = {{0, 480, 0x7800}, {1008, 511, 0x7FFF}, {16, 483, 0x78C1}, {15, 0, 0}};
    for (const Clut& c : cluts) EXPECT_EQ(plat_clut_word(c.x, c.y), c.want) << c.x << " " << c.y;
}

TEST(OrderingTable, ClearLinksEntriesDownToTheEndWordAndSpliceInsertsAChain) {
    OrderingTable& ot = g_frame_buffers[0].ot;
    plat_clear_ordering_table(ot.entry, OT_LAYERS);
    EXPECT_EQ(ot.entry[0], plat_link_to_word(plat_link_end_word()));
    EXPECT_EQ(*plat_link_end_word(), LINK_END);
    // Each entry links to the one below it, so a walk that starts at the top entry passes the
    // layers in falling order.
    for (int i = 1; i < OT_LAYERS; i++) EXPECT_EQ(ot.entry[i], plat_link_to_word(&ot.entry[i - 1]));
    // LINK_BARE marks a link whose target is a lone word, such as a table entry or a chain head,
    // and not a packet to be drawn.
    for (int i = 0; i < OT_LAYERS; i++) EXPECT_NE(ot.entry[i] & LINK_BARE, 0u);
    // Offset 0 is the end word, so no packet ever has the link value 0.
    EXPECT_EQ(plat_link_offset(plat_link_end_word()), 0u);

    uint32_t* head = &g_layer_heads[0][3];
    // Saved first, because the splice overwrites the entry.
    const uint32_t old = ot.entry[3];
    // With head and tail the same word, the chain holds no packet. The entry now points at the
    // head, and the head takes over the entry's old link, so the way down to the next layer is
    // kept.
    plat_splice_chain_into_ot(&ot.entry[3], head, head);  // an empty chain
    EXPECT_EQ(*head, old);
    EXPECT_EQ(ot.entry[3], plat_link_to_word(head));
}

TEST(OrderingTable, AnEmptyTableWalksToTheEndAndDrawsNothing) {
    start_frames();
    plat_link_layers_into_ot();
    OtWalk walk;
    plat_walk_begin(&walk, &g_cur_frame->ot);
    EXPECT_EQ(walk.layer, 7);
    // Entries and empty chain heads are bare words, which the walk steps through without yielding.
    // The first call therefore runs from layer 7 to the end.
    EXPECT_EQ(plat_walk_next(&walk), nullptr);
    EXPECT_EQ(walk.word, plat_link_end_word());
    EXPECT_EQ(walk.layer, 0);
    EXPECT_EQ(plat_walk_next(&walk), nullptr);  // stays at the end
    EXPECT_TRUE(trace_ordering_table(&g_cur_frame->ot).empty());
}

TEST(OrderingTable, LayerSevenIsDrawnFirstLayerZeroLastAndALayerInCommitOrder) {
    start_frames();
    // The layers are committed out of order, and each tile has its own x and r, so a trace line
    // shows which call it came from.
    put_tile(0, 1, 10);
    put_tile(7, 2, 20);
    put_tile(3, 3, 30);
    put_tile(0, 4, 40);
    put_tile(7, 5, 50);
    plat_link_layers_into_ot();
    const Lines want = {
        "L7 tile rgb=20,0,0 (2,0,0.01) size=8,8",
        "L7 tile rgb=50,0,0 (5,0,0.01) size=8,8",
        "L3 tile rgb=30,0,0 (3,0,0.01) size=8,8",
        "L0 tile rgb=10,0,0 (1,0,0.01) size=8,8",
        "L0 tile rgb=40,0,0 (4,0,0.01) size=8,8",
    };
    EXPECT_EQ(trace_ordering_table(&g_cur_frame->ot), want);
}

// The walk hands out packets of unknown kinds like any others; it is the trace that skips them.
// The links, not the sizes, lead onward, so a kind of size 0 does not stop the walk.
TEST(OrderingTable, UnknownKindsArePassedOverAndTheWalkGoesOn) {
    start_frames();
    put_tile(2, 1, 1);
    put_code(2, 0x44, 16);
    put_code(2, 0xFB, 16);  // 0xF8 with both flag bits
    put_tile(2, 2, 2);
    put_code(1, 0x80, 12);
    put_tile(1, 3, 3);
    plat_link_layers_into_ot();

    int yielded = 0;
    OtWalk walk;
    plat_walk_begin(&walk, &g_cur_frame->ot);
    while (plat_walk_next(&walk)) yielded++;
    // Three tiles and three unknown packets are yielded, but only the tiles have a line in the
    // trace.
    EXPECT_EQ(yielded, 6);
    const Lines want = {
        "L2 tile rgb=1,0,0 (1,0,0.01) size=8,8",
        "L2 tile rgb=2,0,0 (2,0,0.01) size=8,8",
        "L1 tile rgb=3,0,0 (3,0,0.01) size=8,8",
    };
    EXPECT_EQ(trace_ordering_table(&g_cur_frame->ot), want);
}

TEST(OrderingTable, EachFrameIndexKeepsItsOwnPacketsAndChains) {
    start_frames();
    put_tile(4, 1, 1);
    plat_link_layers_into_ot();
    // Kept as text, so it can be compared after the second frame has been built.
    const Lines frame0 = trace_ordering_table(&g_frame_buffers[0].ot);

    next_pass();
    // A new pass starts at the beginning of its own packet buffer, with the layer tails back at
    // their heads.
    EXPECT_EQ(g_prim_cursor, g_packet_buffers[1]);
    for (int i = 0; i < OT_LAYERS; i++) EXPECT_EQ(g_layer_tails[i], &g_layer_heads[1][i]);
    for (int r = 0; r < MAP_ROWS; r++) {
        // An empty row list has head 0 and its tail at its own head, so the first append writes
        // the head.
        EXPECT_EQ(g_row_lists[1][r][ROW_LIST_PRIMS].head, 0u);
        EXPECT_EQ(g_row_lists[1][r][ROW_LIST_PRIMS].tail, &g_row_lists[1][r][ROW_LIST_PRIMS].head);
    }
    put_tile(4, 2, 2);
    put_tile(6, 3, 3);
    plat_link_layers_into_ot();

    // The frame being drawn is untouched by the one being built.
    EXPECT_EQ(trace_ordering_table(&g_frame_buffers[0].ot), frame0);
    EXPECT_EQ(trace_ordering_table(&g_frame_buffers[1].ot),
              (Lines{"L6 tile rgb=3,0,0 (3,0,0.01) size=8,8", "L4 tile rgb=2,0,0 (2,0,0.01) size=8,8"}));

    // Two passes on, frame 0's buffer and chains start over.
    next_pass();
    // Nothing was committed in this pass, so the tile of the first pass must be out of reach even
    // though its table is in use again.
    plat_link_layers_into_ot();
    EXPECT_TRUE(trace_ordering_table(&g_frame_buffers[0].ot).empty());
}

TEST(OrderingTable, ChainsSplicedFromAnywhereInTheArenaWalkToTheHighestOffsets) {
    start_frames();
    uint8_t* arena = plat_link_arena();
    // A chain head in the arena's last word, a packet at an offset with bit 23 set and one
    // that ends exactly at the top.
    auto* head = reinterpret_cast<uint32_t*>(arena + LINK_ARENA_SIZE - 4);
    auto* tile = reinterpret_cast<PrimTile*>(arena + 0x800000);
    auto* quad = reinterpret_cast<PrimGouraudTexturedQuad*>(
        arena + LINK_ARENA_SIZE - 4 - sizeof(PrimGouraudTexturedQuad));
    plat_init_tile(tile);
    tile->head.r = 9;
    tile->x = tile->y = 0;
    tile->w = tile->h = 1;
    // Cleared before the initialiser runs, because that writes no coordinates or colours and the
    // trace prints them all.
    std::memset(quad, 0, sizeof *quad);
    plat_init_gouraud_textured_quad(quad);
    // The words of the first two vertices carry the colour table and the texture page, which the
    // trace shows as clut and tpage.
    quad->v0.word = 0x7800;
    quad->v1.word = 0x0005;

    // A link is the byte offset into the arena, with bit 31 added for a bare word. The quad is 84
    // bytes and ends where the head word begins: 0xFFFFFC - 0x54 = 0xFFFFA8.
    EXPECT_EQ(plat_link_to_word(head), 0x80FFFFFCu);
    EXPECT_EQ(plat_link_to_packet(tile), 0x00800000u);
    EXPECT_EQ(plat_link_to_packet(quad), 0x00FFFFA8u);
    // Each append moves tail on to the new last link, which the splice needs to join the chain's
    // end to the rest of the table.
    uint32_t* tail = head;
    plat_chain_append(&tail, tile);
    plat_chain_append(&tail, quad);
    // Spliced by hand into entry 5. Linking the layers afterwards adds the still empty chain of
    // layer 5 and must not lose this one.
    plat_splice_chain_into_ot(&g_cur_frame->ot.entry[5], head, tail);
    put_tile(6, 7, 7);
    plat_link_layers_into_ot();

    const Lines want = {
        "L6 tile rgb=7,0,0 (7,0,0.01) size=8,8",
        "L5 tile rgb=9,0,0 (0,0,0.01) size=1,1",
        "L5 gouraud_textured_quad rgb=0,0,0 clut=0x7800 tpage=0x0005 (0,0,0.01 uv=0,0) "
        "(0,0,0.01 uv=0,0 rgb=0,0,0) (0,0,0.01 uv=0,0 rgb=0,0,0) (0,0,0.01 uv=0,0 rgb=0,0,0)",
    };
    EXPECT_EQ(trace_ordering_table(&g_cur_frame->ot), want);
}

TEST(LinkArena, PoolsAreReservedAlignedAndApart) {
    auto* a = static_cast<uint8_t*>(plat_link_arena_reserve(100));
    auto* b = static_cast<uint8_t*>(plat_link_arena_reserve(8));
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(a) % 16, 0u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(b) % 16, 0u);
    // The first block asks for 100 bytes, which is no multiple of 16. As both starts are aligned,
    // the second lies at least 112 bytes on.
    EXPECT_GE(b, a + 100);
    EXPECT_LT(plat_link_offset(b) + 8, LINK_ARENA_SIZE);
    // The whole arena can no longer be had once part of it is reserved.
    EXPECT_EQ(plat_link_arena_reserve(LINK_ARENA_SIZE), nullptr);
    // Rounding this size up to a multiple of 16 in 32 bits would wrap to 0, so it must not pass as
    // a tiny request.
    EXPECT_EQ(plat_link_arena_reserve(0xFFFFFFFFu), nullptr);
}

TEST(PacketBuffer, APacketReachingTheLast84BytesIsNotLinked) {
    struct Case {
        uint32_t end;  // where a 28-byte packet would end, in bytes into the buffer
        bool fits;
    };
    // A packet fits while its end stays below 65536 - 84 = 65452: 65451 passes and 65452 does not.
    // 65448 is the highest 4-byte boundary that fits.
    const Case cases[] = {{65451, true}, {65452, false}, {65536, false}, {28, true}, {65448, true}};
    for (const Case& c : cases) {
        start_frames();
        // Moves the cursor so that a tile would end exactly at c.end; for 28 that is the start of
        // the buffer.
        g_prim_cursor = g_packet_buffers[0] + c.end - sizeof(PrimTile);
        EXPECT_EQ(plat_prim_fits(sizeof(PrimTile)), c.fits) << c.end;
        if (c.end % 4) continue;  // packets sit on 4-byte boundaries
        put_tile(0, 1, 1);
        plat_link_layers_into_ot();
        EXPECT_EQ(trace_ordering_table(&g_cur_frame->ot).size(), c.fits ? 1u : 0u) << c.end;
        // The cursor reaches the end position just when the tile was accepted; a refused tile
        // leaves it where it was.
        EXPECT_EQ(g_prim_cursor == g_packet_buffers[0] + c.end, c.fits) << c.end;
    }
    // A cursor left in the other frame's buffer links nothing into this one.
    start_frames();
    g_prim_cursor = g_packet_buffers[1];
    EXPECT_FALSE(plat_prim_fits(8));
}

TEST(Environments, ADisplayAreaPresentsOnlyWhenItsRowChanges) {
    DisplayEnv a, b;
    plat_init_display_env(&a, 0, 240, 320, 240);
    plat_init_display_env(&b, 0, 0, 320, 240);
    plat_set_display_env(&a);
    // The count runs on across tests, and whether the first set presents depends on the row left
    // before it. The base is therefore read after that call.
    const uint32_t base = plat_display_env_presents();
    plat_set_display_env(&a);
    EXPECT_EQ(plat_display_env_presents(), base);
    DisplayEnv wider = a;
    wider.display.w = 640;  // only the row counts
    plat_set_display_env(&wider);
    EXPECT_EQ(plat_display_env_presents(), base);
    // The new width is stored even though nothing was presented.
    EXPECT_EQ(g_display_env.display.w, 640);
    plat_set_display_env(&b);
    EXPECT_EQ(plat_display_env_presents(), base + 1);
    plat_set_display_env(&a);
    EXPECT_EQ(plat_display_env_presents(), base + 2);
    EXPECT_EQ(g_display_env.display.y, 240);
}

TEST(Environments, DrawEnvDefaultsLeaveOffsetAndPage) {
    DrawEnv e;
    // Fields the initialiser leaves alone keep the filler and read as 0x5A5A.
    std::memset(&e, 0x5A, sizeof e);
    plat_init_draw_env(&e, 0, 240, 320, 240);
    EXPECT_EQ(e.clip.y, 240);
    EXPECT_EQ(e.texture_window.w, 256);
    EXPECT_EQ(e.texture_window.h, 256);
    EXPECT_EQ(e.dither, 1);
    EXPECT_EQ(e.draw_on_display, 1);
    EXPECT_EQ(e.clear_background, 0);
    EXPECT_EQ(e.bg_r | e.bg_g | e.bg_b, 0);
    EXPECT_EQ(e.offset_x, 0x5A5A);
    EXPECT_EQ(e.texture_page, 0x5A5A);
    // A frame buffer's draw environment differs from the plain defaults in having the background
    // clear turned on.
    plat_init_frame_buffer(&g_frame_buffers[1]);
    EXPECT_EQ(g_frame_buffers[1].draw.clear_background, 1);
    plat_set_draw_env(&e);
    EXPECT_EQ(g_draw_env.clip.y, 240);
}

TEST(OrderingTable, AChainLinkedBackIntoItselfEndsTheWalk) {
    start_frames();
    // A packet of a kind nothing draws, linked to itself.
    PrimPacket* p = reinterpret_cast<PrimPacket*>(g_prim_cursor);
    p->code = 0x44;
    // The packet is its own successor, so no link ever leads from it to the end word.
    p->link = plat_link_to_packet(p);
    // Layer 0 is the last one walked, so the walk passes the other entries before it is caught in
    // the loop.
    g_cur_frame->ot.entry[0] = plat_link_to_packet(p);
    OtWalk walk;
    plat_walk_begin(&walk, &g_cur_frame->ot);
    uint32_t yielded = 0;
    // In a debug build the walk runs in a child process, which must die with a message containing
    // "loops". With NDEBUG it runs here, which is why yielded and walk can be checked only then.
    EXPECT_DEBUG_DEATH(
        {
            while (plat_walk_next(&walk)) ++yielded;
        },
        "loops");
#ifdef NDEBUG
    // The step limit ends the walk, and the packet has been yielded more than once or at least
    // once by then.
    EXPECT_LE(yielded, OT_WALK_STEP_LIMIT);
    EXPECT_GT(yielded, 0u);
    EXPECT_EQ(plat_walk_next(&walk), nullptr);  // and it stays ended
#endif
    // Takes the looped link out of the shared table so that nothing later walks into it.
    plat_clear_ordering_table(g_cur_frame->ot.entry, OT_LAYERS);
}

TEST(PacketInit, EveryTextureWindowOfALongRunKeepsItsHandle) {
    // Far more distinct windows than one table of them could hold, a few new ones each frame.
    for (int frame = 0; frame < 4000; ++frame) {
        // Each reset stands for the start of a new frame.
        plat_reset_frame_lists();
        for (int k = 0; k < 3; ++k) {
            // Every pair of frame and k gives a different rectangle: frame 1000 has x 232 and y 3,
            // and k makes the width 8, 16 or 32. The run asks for 12000 in all.
            const RectI16 w{static_cast<int16_t>(frame & 255), static_cast<int16_t>(frame >> 8),
                            static_cast<int16_t>(8 << k), 16};
            const uint32_t h = plat_texture_window_handle(&w);
            ASSERT_NE(h, 0u) << frame;
            const RectI16* got = plat_texture_window_rect(h);
            ASSERT_NE(got, nullptr);
            ASSERT_EQ(got->x, w.x);
            ASSERT_EQ(got->y, w.y);
            ASSERT_EQ(got->w, w.w);
        }
    }
    // A window drawn every frame keeps its handle through the recycling of the others.
    const RectI16 kept{1, 2, 32, 32};
    const uint32_t h = plat_texture_window_handle(&kept);
    for (int frame = 0; frame < 20000; ++frame) {
        plat_reset_frame_lists();
        // Inside the loop the kept window is only looked up, never requested again, so the lookup
        // must be enough to keep it. Had its place been reused, the width would read 64.
        ASSERT_EQ(plat_texture_window_rect(h)->w, 32) << frame;
        const RectI16 other{static_cast<int16_t>(frame & 255), static_cast<int16_t>(frame >> 8), 64, 64};
        plat_texture_window_handle(&other);
    }
}
