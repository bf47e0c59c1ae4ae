/*
 * Checks that committing a primitive moves the cursor and the layer's tail only while the packet
 * ends short of the buffer's limit.
 */
#include "core/commit.h"

#include <gtest/gtest.h>

#include "platform/packets.h"

namespace {

TEST(CommitPrimitive, PacketReachingTheLimitIsDropped) {
    struct Case {
        uint32_t end;  // where the packet would end, in bytes into the buffer
        bool kept;
    };
    uint32_t heads[OT_LAYERS] = {};
    // The limit itself is excluded: a packet ending one byte below it is kept, one ending exactly
    // on it is dropped.
    for (const Case c : {Case{PACKET_COMMIT_LIMIT, false}, Case{PACKET_COMMIT_LIMIT - 1, true},
                         Case{PACKET_COMMIT_LIMIT + 40, false}, Case{28, true}}) {
        g_frame_index = 1;
        for (int i = 0; i < OT_LAYERS; ++i) g_layer_tails[i] = &heads[i];
        uint8_t* packet = g_packet_buffers[1] + c.end - sizeof(PrimTile);
        g_prim_cursor = packet;

        sys_commit_primitive(5, sizeof(PrimTile));
        EXPECT_EQ(g_prim_cursor, c.kept ? packet + sizeof(PrimTile) : packet) << c.end;
        EXPECT_EQ(g_layer_tails[5], c.kept ? reinterpret_cast<uint32_t*>(packet) : &heads[5]);
        // The neighbouring layer's tail must stay put whether or not the packet was kept.
        EXPECT_EQ(g_layer_tails[4], &heads[4]);
    }
}

}  // namespace
