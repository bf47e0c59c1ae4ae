/*
 * Runs the commands, conditions and palette tints stored with a map and reads their effects back
 * from shared globals. Most tests fill a FieldMapBuilder with raw words, copy the block into
 * place, open it and then run the one-shot list, the per-frame list or the initial cell changes. A
 * condition word decides whether a record acts or which of two alternatives a cell change takes,
 * so the evaluator is tested by itself first. Tints are computed from a backup palette into the
 * live one, and per-frame commands can also queue drawing packets.
 */
#include "field/map/map_commands.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/data/area_state.h"
#include "core/data/data_files.h"
#include "core/data/mode_state.h"
#include "core/data/game_state.h"
#include "core/party/item_use.h"
#include "core/media/palettes.h"
#include "field/field.h"
#include "field/map/map.h"
#include "field/map/map_window.h"
#include "field/actors/marker_actor.h"
#include "field/party/party_actor.h"
#include "field/actors/view.h"
#include "platform/frame_loop.h"
#include "platform/geometry.h"
#include "support/kits/field_kit.h"

namespace {

using Head = FieldMapBuilder;

// Each channel takes five bits with red lowest, so (30, 10, 5) packs to 30 + 10 x 32 + 5 x 1024 =
// 5470. Nothing is masked: a value above 31 would spill into the next channel.
uint16_t rgb15(int r, int g, int b) { return static_cast<uint16_t>(r | g << 5 | b << 10); }

class MapCommandsTest : public ::testing::Test {
protected:
    // These globals outlive a test, so flags, palettes or view state left by one would steer the
    // next. Draw flags 0x1F include bit 2, without which the per-frame commands do nothing.
    void SetUp() override {
        std::memset(g_module_flag_blocks, 0, sizeof g_module_flag_blocks);
        std::memset(g_global_flags, 0, sizeof g_global_flags);
        std::memset(&g_clut_image[0][0], 0, sizeof(ClutImage));
        std::memset(&g_clut_backup[0][0], 0, sizeof(ClutImage));
        g_event_scene_flags = 0;
        g_alt_map_state = 0;
        g_event_module = 0;
        g_game_mode = 2;
        g_mode_request = 0;
        g_area_entry_zone = 0;
        g_map_stage = 0;
        g_view_yaw = 512;
        g_field_draw_flags = 0x1F;
        g_field_sprite_layer = 6;
        g_frame_counter = 0;
        g_frame_index = 0;
        g_area_number = 0;
        plat_reset_frame_lists();
    }
    void open(const FieldMapBuilder& m) {
        // Clears the whole region, not just the new block's length, so that a shorter map is not
        // followed by words of the last one.
        std::memset(g_field_map, 0, DATA_VRAM_STAGING - DATA_FIELD_MAP);
        const std::vector<uint8_t> b = m.bytes();
        std::memcpy(g_field_map, b.data(), b.size());
        // A failed ASSERT returns from this helper only; the test that called it carries on with
        // its next line.
        ASSERT_TRUE(fld_open_field_map());
    }
    static FieldMapBuilder map() {
        FieldMapBuilder m(16, 16);
        m.ground_everywhere(0x00F80023);
        return m;
    }
    // A cell's index points at its first definition word, and offset steps to the following ones.
    // The lookup's result is dropped, so w starts at 0 to have a defined value.
    static uint32_t definition_of(int x, int z, uint32_t offset = 0) {
        uint32_t w = 0;
        fld_definition_word(fld_cell_index(x, z) + offset, &w);
        return w;
    }
};

TEST_F(MapCommandsTest, Conditions) {
    // Bits 8 to 12 of the condition pick a block of 8 bytes and the low byte a flag in it. Flag 72
    // is 9 bytes on, which from block 1 lands in byte 1 of block 2. Adding 0x2000 inverts the
    // answer.
    g_module_flag_blocks[1][0] = 0x08;  // flag 3 of block 1
    g_module_flag_blocks[2][1] = 0x01;  // flag 72 of block 1 reaches into block 2
    g_global_flags[0] = 0x01;           // flag 0 of "block 20"
    EXPECT_EQ(fld_eval_map_condition(0x0103), 1);
    EXPECT_EQ(fld_eval_map_condition(0x2103), 0);
    EXPECT_EQ(fld_eval_map_condition(0x0104), 0);
    EXPECT_EQ(fld_eval_map_condition(0x2104), 1);
    EXPECT_EQ(fld_eval_map_condition(0x0148), 1);  // a flag above 63 from the following block
    EXPECT_EQ(fld_eval_map_condition(0x1400), 1);  // into the global flags
    // With every flag set, a 0 can only come from the range check. 0x183F is block 24, flag 63:
    // byte 24 x 8 + 7 = 199, still inside; one flag more is byte 200 and reads clear.
    std::memset(g_module_flag_blocks, 0xFF, sizeof g_module_flag_blocks);
    std::memset(g_global_flags, 0xFF, sizeof g_global_flags);
    EXPECT_EQ(fld_eval_map_condition(0x1FFF), 0);  // a byte past the global flags reads clear
    EXPECT_EQ(fld_eval_map_condition(0x3FFF), 1);
    EXPECT_EQ(fld_eval_map_condition(0x183F), 1);  // byte 199, the last global byte
    EXPECT_EQ(fld_eval_map_condition(0x1840), 0);  // byte 200

    EXPECT_EQ(fld_eval_map_condition(0x4001), 1);
    EXPECT_EQ(fld_eval_map_condition(0x4000), 0);
    EXPECT_EQ(fld_eval_map_condition(0x5001), 1);  // any other: bit 0
    g_event_module = 5;
    EXPECT_EQ(fld_eval_map_condition(0xFA05), 1);
    EXPECT_EQ(fld_eval_map_condition(0xFA06), 0);

    struct Yaw {
        int16_t yaw;
        uint8_t inside;
    };
    // The yaw wraps at 4096 and both ends of 512..2560 count as inside: -1536 becomes 2560 and
    // 5120 becomes 1024. Low byte 1 asks for the opposite.
    for (Yaw y : {Yaw{512, 1}, Yaw{2560, 1}, Yaw{2561, 0}, Yaw{511, 0}, Yaw{-1536, 1}, Yaw{1024 + 4096, 1}}) {
        g_view_yaw = y.yaw;
        EXPECT_EQ(fld_eval_map_condition(0xFB00), y.inside) << y.yaw;
        EXPECT_EQ(fld_eval_map_condition(0xFB01), y.inside ^ 1) << y.yaw;
    }
    EXPECT_EQ(fld_eval_map_condition(0xFC00), 0);
    g_game_mode = 7;
    EXPECT_EQ(fld_eval_map_condition(0xFC00), 1);
    EXPECT_EQ(fld_eval_map_condition(0xFC01), 0);
    // Puts the mode back so that the request alone has to make the condition true.
    g_game_mode = 2;
    g_mode_request = 4;
    EXPECT_EQ(fld_eval_map_condition(0xFC00), 1);
    g_area_entry_zone = 3;
    // The low byte is not matched against the stored zone as it stands: zone 3 fails for 3 and
    // holds for 4.
    EXPECT_EQ(fld_eval_map_condition(0xFD03), 0);
    EXPECT_EQ(fld_eval_map_condition(0xFD04), 1);
    // 0xFExx reads the stage byte under both of its names.
    g_area_effect_state = 7;
    EXPECT_EQ(&g_area_effect_state, &g_map_stage);
    EXPECT_EQ(fld_eval_map_condition(0xFE07), 1);
    EXPECT_EQ(fld_eval_map_condition(0xFE08), 0);
    g_alt_map_state = 0;
    // 0xFF01 holds while the alternate state is 0, the reverse of what its low byte suggests. The
    // tint record in the next test depends on this.
    EXPECT_EQ(fld_eval_map_condition(0xFF01), 1);
    EXPECT_EQ(fld_eval_map_condition(0xFF00), 0);
    g_alt_map_state = 1;
    EXPECT_EQ(fld_eval_map_condition(0xFF01), 0);
}

TEST_F(MapCommandsTest, MapCommandKinds) {
    for (int alt = 0; alt < 2; alt++) {
        FieldMapBuilder m = map();
        m.ground(5, 5, {0x11});
        // A record head takes the kind, the length in words with the head included, and a
        // kind-specific value: a condition for the tint, and for kind 2 the cell, 0x0505 being (5,
        // 5).
        m.map_commands = {
            Head::record_head(0, 3, 0xFF01), 0x0001FFFF, 0x00FE04,  // tint row 3 by (+4, -2, 0) while alt is 0
            Head::record_head(1, 3, 0), 0x22221111, 0x44443333,
            Head::record_head(2, 3, 0x0505), 0xAAAA, 0xBBBB,
        };
        open(m);
        g_clut_backup[3][0] = rgb15(30, 10, 5);
        // Set after opening and before the run, because it is the run that carries this flag over
        // into g_alt_map_state.
        g_event_scene_flags = static_cast<uint8_t>(alt);
        fld_run_map_commands();
        EXPECT_EQ(g_alt_map_state, alt);
        // The first pass gives 30 + 4 clamped to 31, 10 - 2 = 8 and 5 unchanged. The second pass
        // starts with that tinted colour in the live palette, so it also shows that the backup's
        // colour is put back when the tint is skipped.
        EXPECT_EQ(g_clut_image[3][0], alt ? rgb15(30, 10, 5) : rgb15(31, 8, 5)) << alt;
        // Each shade word holds both alternatives, the low half for state 0 and the high half for
        // state 1.
        EXPECT_EQ(g_map_info.header.shade_colours[0], alt ? 0x2222 : 0x1111);
        EXPECT_EQ(g_map_info.header.shade_colours[1], alt ? 0x4444 : 0x3333);
        // The colour must reach the block in memory as well as the decoded header; byte 0x1C is
        // where the second shade colour lies.
        uint16_t in_block;
        std::memcpy(&in_block, g_field_map + 0x1C, 2);
        EXPECT_EQ(in_block, alt ? 0x4444 : 0x3333);
        // Kind 2 orders its alternatives the other way round from the shade words: the first word
        // belongs to state 1, the second to state 0.
        EXPECT_EQ(definition_of(5, 5), alt ? 0xAAAAu : 0xBBBBu);
    }
}

TEST_F(MapCommandsTest, PerFrameKinds) {
    FieldMapBuilder m = map();
    const uint32_t switch_entry = 1u << 24 | 5u << 16 | 1u << 12 | 6u << 4 | 2;  // frame 1: row 5 table 1 -> row 6 table 2
    // For kinds 0 and 2 the head's last value is a period in frames and the next word a condition,
    // here the constant 0x4001. The kind 3 word has both starts at 4 and both sizes at 3, which
    // gives cells 4..6 on each axis.
    m.frame_commands = {
        Head::record_head(0, 4, 4), 0x4001, switch_entry, 3u << 24 | 7u << 16 | 7u << 4,
        Head::record_head(1, 4, 0), 0x0F0F0000, uint32_t{rgb15(31, 0, 0)} | uint32_t{rgb15(0, 0, 31)} << 16, 0,
        Head::record_head(2, 4, 3), 0x4001, 2u << 24 | 1u << 20 | 2u << 16 | 3u << 9 | 40, 8u << 24 | 2u << 16 | 5u << 9 | 9,
        Head::record_head(3, 2, 0), 4u << 24 | 4u << 16 | 3u << 9 | 3u << 2 | 1,
    };
    open(m);
    for (int k = 0; k < 16; k++) g_clut_image[5][16 + k] = static_cast<uint16_t>(100 + k);
    g_map_draw_state = 1;
    // A cell is 256 view units and the view runs against the map axes, so cell 3 is 0x7FFF - 0x300
    // = 0x7CFF in x. The base for z is 0x8000, one more than for x.
    g_view_pos_x = 0x7FFF - ((3 << 16) >> 8);  // the view at cell (3, 3)
    g_view_pos_z = 0x8000 - ((3 << 16) >> 8);
    g_party_actors[0] = PartyActor{};
    g_party_actors[0].head.x = 5 << 16;
    g_party_actors[0].head.z = 5 << 16;
    g_party_actors[1] = PartyActor{};
    g_party_actors[1].head.x = 9 << 16;
    g_party_actors[1].head.layer = 6;
    g_party_actors[2] = PartyActor{};
    g_marker_actor = FieldActor{};
    g_marker_actor.head.x = g_marker_actor.head.z = 0x48000;  // 4.5 rounds to cell 5

    g_frame_counter = 1;  // palette switch t = 1: no entry of frame 2; move image t = 1
    fld_run_frame_map_commands();
    EXPECT_EQ(g_clut_image[6][32], 0);
    g_frame_counter = 4;  // t = 0: the frame-1 entry
    // The dirty mark and the packet lists are cleared between the two runs, so what is checked
    // below comes from the second run alone.
    g_clut_dirty = 0;
    plat_reset_frame_lists();
    fld_run_frame_map_commands();
    // A table is 16 colours, so table 1 of row 5 starts at 16 and table 2 of row 6 at 32.
    for (int k = 0; k < 16; k++) EXPECT_EQ(g_clut_image[6][32 + k], 100 + k);
    EXPECT_EQ(g_clut_dirty, 1);

    // Gradient: a draw mode and a screen-sized Gouraud quad on layer 7, red above and blue below.
    const uint8_t* p = g_packet_buffers[0];
    // The packets are found by their sizes, back to back from the start of buffer 0. This relies
    // on the gradient being queued before the texture move and on the palette switch queuing
    // nothing.
    EXPECT_EQ(reinterpret_cast<const PrimPacket*>(p)->code & PRIM_KIND_MASK, PRIM_DRAW_MODE);
    const auto* q = reinterpret_cast<const PrimGouraudQuad*>(p + sizeof(PrimDrawMode));
    EXPECT_EQ(q->head.code & PRIM_KIND_MASK, PRIM_GOURAUD_QUAD);
    // Five-bit colours are widened by 8, so 31 becomes 248.
    EXPECT_EQ(q->head.r, 248);
    EXPECT_EQ(q->v1.r, 248);
    EXPECT_EQ(q->v3.b, 248);
    EXPECT_EQ(q->v3.r, 0);
    EXPECT_EQ(q->v3.x, 320);
    EXPECT_EQ(q->v3.y, 240);
    // Animated texture: t = 0 takes the first entry (frame 2 is not below 0).
    const auto* mi = reinterpret_cast<const PrimMoveImage*>(p + sizeof(PrimDrawMode) + sizeof(PrimGouraudQuad));
    EXPECT_EQ(mi->head.code & PRIM_KIND_MASK, PRIM_MOVE_IMAGE);
    // Page sets lie 128 apart from x 320, and their rows start at y 256. Set 2, offset 5 is 256 +
    // 5 + 320 = 581.
    EXPECT_EQ(mi->source.x, 2 * 128 + 5 + 320);
    EXPECT_EQ(mi->source.y, 9 + 256);
    EXPECT_EQ(mi->source.w, 8);
    EXPECT_EQ(mi->source.h, 3);
    EXPECT_EQ(mi->dest_x, 1u * 128 + 3 + 320);
    EXPECT_EQ(mi->dest_y, 40u + 256);
    // Raised-floor zone of cells x 4..6, z 4..6.
    EXPECT_EQ(g_party_actors[0].party_flags & PARTY_ON_RAISED_FLOOR, 1);
    EXPECT_EQ(g_party_actors[0].head.layer, 4);
    EXPECT_EQ(g_party_actors[1].party_flags, 0);
    EXPECT_EQ(g_party_actors[1].head.layer, 6);
    EXPECT_EQ(g_marker_actor.head.parameter & 1, 1);

    // In battle the zones are left alone; with draw flag bit 2 clear nothing runs.
    g_party_actors[0].party_flags = 0;
    g_field_sprite_layer = 4;
    fld_run_frame_map_commands();
    EXPECT_EQ(g_party_actors[0].party_flags, 0);
    g_field_sprite_layer = 6;
    g_field_draw_flags = 0x1B;
    plat_reset_frame_lists();
    uint8_t* before = g_prim_cursor;
    fld_run_frame_map_commands();
    EXPECT_EQ(g_prim_cursor, before);
    EXPECT_EQ(g_party_actors[0].party_flags, 0);
}

TEST_F(MapCommandsTest, CellChangesWithBothAlternatives) {
    // 0x4000 and 0x4001 are constant conditions, so their low bit is also the number of the
    // alternative expected.
    for (uint16_t condition : {0x4000, 0x4001}) {
        const int a = condition & 1;
        FieldMapBuilder m = map();
        m.ground(4, 4, {0x11, 0x12});
        // The count in the upper half leaves out the head, unlike the record lengths above: 3 + 3
        // + 2 + 2 = 10 words follow. An entry packs its kind, a word offset, x and z from the top
        // byte down. Kinds 0 and 2 carry one word for each alternative, while kind 3 packs both
        // into the halves of one word.
        m.cell_changes = {
            condition | 10u << 16,
            0u << 24 | 1u << 16 | 4u << 8 | 4, 0x21, 0x22,   // definition word 1 of cell (4, 4)
            2u << 24 | 5u << 8 | 5, 0x01010101, 0x02020202,  // corner heights of (5, 5)
            3u << 24 | 6u << 8 | 6, 0x00300010,              // attribute of (6, 6)
            1u << 24 | 4u << 8 | 4, 0x00000045,              // re-texture (4, 4): not visible, nothing
        };
        open(m);
        g_map_redraw = 0;
        fld_run_map_commands();
        // Word 0 must survive, since the entry's offset byte of 1 selects only the word after it.
        EXPECT_EQ(definition_of(4, 4), 0x11u);
        EXPECT_EQ(definition_of(4, 4, 1), a ? 0x22u : 0x21u) << condition;
        EXPECT_EQ(fld_corner_word(5, 5), a ? 0x02020202u : 0x01010101u) << condition;
        // Two rebuilds are requested, one for each frame's copy of the cell quads.
        EXPECT_EQ(g_map_redraw, 2);
        EXPECT_EQ(fld_read_attr_grid(6, 6), a ? 0x30 : 0x10) << condition;
    }
}

TEST_F(MapCommandsTest, CellChangesRetextureTheVisibleQuad) {
    FieldMapBuilder m(64, 64);
    m.ground_everywhere(0x00F80023);
    m.cell_changes = {0x4001 | 3u << 16, 1u << 24 | 33u << 8 | 32, 0x00000011, 0x00000044};
    // The block is placed by hand instead of through open(), as fld_init_map sets the map up
    // below.
    std::memset(g_field_map, 0, DATA_VRAM_STAGING - DATA_FIELD_MAP);
    const std::vector<uint8_t> b = m.bytes();
    std::memcpy(g_field_map, b.data(), b.size());
    plat_geo_init();
    g_area_flags = 0;
    g_view_target_x = g_view_target_z = 32 << 16;
    fld_init_map();
    // Quads are handed out by the scroll step, not by the init, so the cell has no index to look
    // up before this call.
    fld_scroll_map();
    const uint16_t index = fld_cell_prim_index(33, 32);
    ASSERT_NE(index, 0);
    // The low hex digit of a tile code counts 16 texels in u and the next one in v: 0x23 gives u
    // 48, and 0x44 gives 64 for both.
    EXPECT_EQ(g_cell_prims[index][0].v[0].u, 48);
    fld_run_map_commands();
    // Alternative 1 of a type-1 entry reads the word after the entry.
    EXPECT_EQ(g_cell_prims[index][0].v[0].u, 64);
    EXPECT_EQ(g_cell_prims[index][0].v[0].v, 64);
}

TEST_F(MapCommandsTest, SwitchesStartOffAndSetAlternativeZero) {
    FieldMapBuilder m = map();
    m.ground(4, 4, {0x11});
    // Bit 15 marks a switch and bit 0 holds its state. The first one is stored as on, so the
    // initial pass has something to turn off; the second is already off.
    m.cell_changes = {0x8001 | 3u << 16, 0u << 24 | 4u << 8 | 4, 0x55, 0x66,
                      0x8000 | 2u << 16, 3u << 24 | 5u << 8 | 5, 0x00200010};
    open(m);
    fld_apply_initial_cell_changes();
    uint32_t head;
    // Header positions count 32-bit words, hence the factor 4.
    std::memcpy(&head, g_field_map + 4 * g_map_info.header.cell_changes, 4);
    EXPECT_EQ(head & 0xFFFF, 0x8000u);
    EXPECT_EQ(definition_of(4, 4), 0x55u);
    fld_run_map_commands();
    EXPECT_EQ(definition_of(4, 4), 0x55u);  // off: alternative 0
    EXPECT_EQ(fld_read_attr_grid(5, 5), 0x10);
}

TEST_F(MapCommandsTest, TintClampsAndDoesNotAccumulate) {
    open(map());
    // Red is 0 here because a channel of 0 stays 0 when the tint raises the others; bit 15 must
    // come through as well.
    g_clut_backup[3][0] = rgb15(0, 30, 10) | 0x8000;
    g_clut_backup[14][255] = rgb15(31, 1, 27);
    g_clut_backup[15][0] = rgb15(5, 5, 5);  // outside rows 3..14
    fld_tint_map(4);
    // The same tint twice must equal one, because each starts from the backup: blue is 10 + 4 =
    // 14, not 18.
    fld_tint_map(4);
    EXPECT_EQ(g_clut_image[3][0], rgb15(0, 31, 14) | 0x8000);
    EXPECT_EQ(g_clut_image[14][255], rgb15(31, 5, 31));
    EXPECT_EQ(g_clut_image[15][0], 0);
    fld_tint_map(-30);
    // The lower clamp is 1, not 0: 31 - 30 is 1, and both 1 - 30 and 27 - 30 are raised to 1.
    EXPECT_EQ(g_clut_image[14][255], rgb15(1, 1, 1));
    // None while the alternate state is set.
    g_event_scene_flags = 1;
    fld_tint_map(4);
    EXPECT_EQ(g_clut_image[14][255], rgb15(1, 1, 1));
    // The table mask picks tables of row 3 only.
    g_clut_backup[3][16] = rgb15(10, 10, 10);
    g_clut_backup[4][16] = rgb15(10, 10, 10);
    // The second mask picks rows from 3 on, so 0x0003 is rows 3 and 4. The scene flag set above is
    // still 1, which stops fld_tint_map but not this call.
    fld_tint_map_palettes(0x0001, 0x0003, 2, 2, 2);
    EXPECT_EQ(g_clut_image[3][16], 0);  // table 1 of row 3 is not in the mask
    EXPECT_EQ(g_clut_image[4][16], rgb15(12, 12, 12));
}

TEST_F(MapCommandsTest, UndecodableListsEnd) {
    FieldMapBuilder m = map();
    // Each list would break a simple reader: a length of 0 never moves on to the next record, a
    // period of 0 cannot divide the frame counter, and a count of 0xFFFF words reaches far beyond
    // the map.
    m.map_commands = {Head::record_head(2, 0, 0x0505)};          // length 0
    m.frame_commands = {Head::record_head(0, 3, 0), 0x4001, 0};  // period 0
    m.cell_changes = {0x4000u | 0xFFFFu << 16, 3u << 24};        // runs past the block
    open(m);
    // The copy covers the whole map region, so a stray write beyond the block's own data would
    // show too.
    const std::vector<uint8_t> before(g_field_map, g_field_map + (DATA_VRAM_STAGING - DATA_FIELD_MAP));
    fld_run_map_commands();
    fld_run_frame_map_commands();
    fld_apply_initial_cell_changes();
    EXPECT_EQ(std::vector<uint8_t>(g_field_map, g_field_map + (DATA_VRAM_STAGING - DATA_FIELD_MAP)), before);
}

}  // namespace
