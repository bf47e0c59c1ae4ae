/*
 * Checks how finished packets join a frame's draw layers. A caller builds a packet at
 * g_prim_cursor, then sys_commit_primitive links it to the tail of its layer and moves the cursor
 * past it. Both tests reset the shared frame lists before and after use.
 */
#include "core/media/commit.h"

#include <gtest/gtest.h>

#include "platform/packets.h"
#include "support/kits/packet_trace.h"

namespace {

// The end of a packet must stay below the limit: 27 bytes from last fit, 28 do not. A dropped
// packet leaves the cursor where it was and the layer's tail on its list head, so the next packet
// reuses the space. Buffer 1 is used, so g_frame_index must be set before the lists are reset.
TEST(CommitPrimitive, PacketReachingTheLimitIsDropped) {
    struct Case {
        uint32_t start;  // bytes into the buffer; packets sit on 4-byte boundaries
        uint8_t size;
        bool kept;
    };
    const uint32_t last = PACKET_COMMIT_LIMIT - 28;  // a 28-byte packet here ends at the limit
    for (const Case c : {Case{last, 28, false}, Case{last, 27, true}, Case{last + 40, 28, false},
                         Case{0, 28, true}}) {
        g_frame_index = 1;
        plat_reset_frame_lists();
        uint8_t* packet = g_packet_buffers[1] + c.start;
        g_prim_cursor = packet;

        sys_commit_primitive(5, c.size);
        EXPECT_EQ(g_prim_cursor, c.kept ? packet + c.size : packet) << c.start << " " << +c.size;
        uint32_t* tail = c.kept ? reinterpret_cast<uint32_t*>(packet) : &g_layer_heads[1][5];
        EXPECT_EQ(g_layer_tails[5], tail);
        EXPECT_EQ(g_layer_tails[4], &g_layer_heads[1][4]);
    }
    g_frame_index = 0;
    plat_reset_frame_lists();
}

// Layer 7 is drawn first and layer 0 last; a layer's packets in commit order.
TEST(CommitPrimitive, LayersDrawBackToFrontInCommitOrder) {
    g_frame_index = 0;
    plat_reset_frame_lists();
    plat_init_frame_buffer(g_cur_frame);
    const struct {
        uint8_t layer;
        uint8_t red;
    } commits[] = {{3, 1}, {7, 2}, {3, 3}, {0, 4}};
    for (const auto& c : commits) {
        // The cursor is read again for each tile because the previous commit moved it.
        auto* tile = reinterpret_cast<PrimTile*>(g_prim_cursor);
        plat_init_tile(tile);
        tile->head.r = c.red;
        sys_commit_primitive(c.layer, sizeof(PrimTile));
    }
    plat_link_layers_into_ot();

    std::vector<int> order;
    for (const std::string& line : trace_ordering_table(&g_cur_frame->ot)) {
        const size_t at = line.find("rgb=");
        ASSERT_NE(at, std::string::npos) << line;
        // The red value tags each tile; stoi stops at the comma after it.
        order.push_back(std::stoi(line.substr(at + 4)));
    }
    EXPECT_EQ(order, std::vector<int>({2, 1, 3, 4}));
    plat_reset_frame_lists();
}

}  // namespace
