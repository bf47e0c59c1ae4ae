// Area 189's sky (68): the clock's colours and map tints, the stars, the beacons, the leader's
// double and its signals, read from the packets of its frames.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/data/flags.h"
#include "core/data/game_state.h"
#include "core/media/palettes.h"
#include "effects/scenery/scenery.h"
#include "field/actors/view.h"
#include "field/map/map_window.h"
#include "field/objects/draw_pass.h"
#include "field/party/party_actor.h"
#include "support/kits/set_piece_kit.h"

namespace {

// Keeps the matching lines in their order in the frame, so callers can index the result by drawing
// order and pass it back in to narrow it further.
std::vector<std::string> with(const std::vector<std::string>& lines, const std::string& what) {
    std::vector<std::string> out;
    for (const std::string& l : lines)
        if (l.find(what) != std::string::npos) out.push_back(l);
    return out;
}
// Takes the first colour of a packet line, up to the next space: "tile semi rgb=255,0,0 (0,0,"
// gives "255,0,0". Later vertex colours of a gouraud quad are ignored. The line must contain
// "rgb=", as nothing here checks for it.
std::string rgb_of(const std::string& line) {
    const size_t at = line.find("rgb=");
    return line.substr(at + 4, line.find(' ', at) - at - 4);
}
// Whole cells to 16.16 fixed point. The shift is done unsigned so that a negative cell would not
// shift a signed value.
int32_t cell(int c) { return static_cast<int32_t>(static_cast<uint32_t>(c) << 16); }

// All fifteen colour bits set. The tints below start from 16 and only go down, so no tinted entry
// can equal this, and finding it means the frame left the entry alone.
constexpr uint16_t MARK = 0x7FFF;
// 16 in each five-bit channel, which leaves room to take the largest tint off (16 - 6 = 10)
// without borrowing from the next channel.
constexpr uint16_t GREY16 = 16 | 16 << 5 | 16 << 10;

// The sky is placed at clock 600, in full day, with the view out of sight of both beacons. Each
// test then changes only the clock, view, flag or signal it is about.
struct DaySky : ::testing::Test {
    SetPieceKit kit;
    EffectObject* sky = nullptr;
    void SetUp() override {
        g_view_yaw = 0;
        g_view_target_x = cell(3000);
        g_view_target_z = cell(3000);
        g_sky_clock = 600;
        // The second beacon depends on a bit in these blocks, so one left set by another test
        // would light it here.
        std::memset(g_module_flag_blocks, 0, sizeof g_module_flag_blocks);
        sky = &kit.place(68, 0, 0);
        kit.frames(2);
        // Filled after the first two frames so that nothing they wrote remains. Backup and image
        // differ on purpose: a tint worked out from the backup starts from 16, one worked out from
        // the image would start from 31.
        for (int row = 3; row <= 6; row++)
            for (int c = 0; c < 256; c++) {
                g_clut_backup[row][c] = GREY16;
                g_clut_image[row][c] = MARK;
            }
    }
    // The clock has to be set before the frame runs, since the frame's packets and tints are what
    // show it.
    SpFrame at_clock(uint16_t t) {
        g_sky_clock = t;
        return kit.frame();
    }
    static std::vector<std::string> beacons(const SpFrame& f) { return with(f.rows, "tpage=0x00D7"); }
};

TEST_F(DaySky, TheClockColoursTheSkyAndTintsTheMapAtDawnAndDusk) {
    // The colours are kept as text to compare directly with rgb_of. The tints are steps of a
    // five-bit channel, added to the backup's 16.
    struct Case {
        uint16_t t;
        const char *day, *night;
        bool tinted;
        int dr, dg, db;
    };
    // The times sit on both sides of each change: 479 and 480, 911 and 912. The night level is 128
    // less the day's green, not its red: at 959 it is 128 - 8 = 120 although red is still 20.
    const Case cases[] = {
        {0, "0,0,0", "128,128,128", false, 0, 0, 0},
        {432, "0,0,0", "128,128,128", true, -6, -2, 0},
        {479, "120,120,120", "8,8,8", true, 0, -1, 0},
        {480, "128,128,128", "0,0,0", false, 0, 0, 0},
        {911, "128,128,128", "0,0,0", false, 0, 0, 0},
        {912, "128,128,128", "0,0,0", true, 0, -1, 0},
        // Red fades later than green and blue at dusk.
        {930, "128,80,80", "48,48,48", true, -2, -2, -2},
        {959, "20,8,8", "120,120,120", true, -6, -2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.t);
        // Without this the tint of the case before would still be in rows 4 and 5 and could pass
        // for this one's.
        for (int row = 3; row <= 6; row++)
            for (int i = 0; i < 256; i++) g_clut_image[row][i] = MARK;
        const SpFrame f = at_clock(c.t);
        // Three bands of each set: the day set's colour table on row 486, the night's on 487.
        const auto bands = with(f.rows, "tpage=0x00B7");
        // A colour table word holds its row above the low six bits: 486 x 64 = 0x7980 and 487 x 64
        // = 0x79C0.
        const auto day = with(bands, "clut=0x7980"), night = with(bands, "clut=0x79C0");
        ASSERT_EQ(day.size(), 3u);  // no beacon in sight from (3000, 3000)
        ASSERT_EQ(night.size(), 3u);
        for (int j = 0; j < 3; j++) {
            EXPECT_EQ(rgb_of(day[j]), c.day);
            EXPECT_EQ(rgb_of(night[j]), c.night);
        }
        // Rows 4 and 5 of the map's colour tables take the tint; the rows round them do not.
        const uint16_t tinted = static_cast<uint16_t>((16 + c.dr) | (16 + c.dg) << 5 | (16 + c.db) << 10);
        // At 432 the entry is 10 | 14 << 5 | 16 << 10 = 0x41CA. One entry near each end of the
        // rows is probed.
        EXPECT_EQ(g_clut_image[4][7], c.tinted ? tinted : MARK);
        EXPECT_EQ(g_clut_image[5][200], c.tinted ? tinted : MARK);
        EXPECT_EQ(g_clut_image[3][7], MARK);
        EXPECT_EQ(g_clut_image[6][7], MARK);
        // Stars only while the night's red is not 0.
        const size_t stars = with(f.rows, "tile1").size();
        if (std::string(c.night) == "0,0,0") EXPECT_EQ(stars, 0u);
        else {
            EXPECT_GT(stars, 0u);
            EXPECT_LE(stars, 28u);
        }
    }
}

TEST_F(DaySky, TheBandsGroundAndGlowSitWhereTheyBelong) {
    g_view_yaw = 100;  // the bands start at (100 x 10 >> 5) = 31 pixels
    const SpFrame f = at_clock(600);
    ASSERT_EQ(f.trace.size(), 3u);
    // A texture window stays in force until the next one is set, so the quad needs its own before
    // it and the full 256 x 256 after it.
    EXPECT_EQ(f.trace[0], "L7 draw_mode tpage=0x0095 draw_on_display=0 dither=0 window=32,0,32,32");
    EXPECT_EQ(f.trace[1],
              "L7 textured_quad raw rgb=128,128,128 clut=0x7900 tpage=0x0095 (0,90,0.01 uv=0,0) (320,90,0.01 uv=255,0) "
              "(0,122,0.01 uv=0,64) (320,122,0.01 uv=255,64)");
    EXPECT_EQ(f.trace[2], "L7 draw_mode tpage=0x0095 draw_on_display=0 dither=0 window=0,0,256,256");
    // Everything else is in map row 45: haze, six bands, two glows, the beacon.
    for (const std::string& r : f.rows) EXPECT_EQ(r.substr(0, 4), "R45 ") << r;
    EXPECT_EQ(f.rows[0], "R45 draw_mode tpage=0x00D5 draw_on_display=0 dither=0 window=none");
    EXPECT_EQ(f.rows[1], "R45 tile semi rgb=255,255,255 (0,50,0.01) size=320,40");
    const auto bands = with(f.rows, "tpage=0x00B7");
    // The bands repeat every 256 pixels from the start at 31: the first is at 31 - 256 = -225 and
    // the third at 31 + 256 = 287.
    EXPECT_NE(bands[0].find("(-225,0,"), std::string::npos) << bands[0];
    EXPECT_NE(bands[2].find("(287,0,"), std::string::npos) << bands[2];
    const auto glow = with(f.rows, "gouraud_quad");
    // Four quads to each of the two glows. The one checked next spans x 60 to 160 and fades to
    // black at its lower edge.
    ASSERT_EQ(glow.size(), 8u);
    EXPECT_EQ(glow[1], "R45 gouraud_quad semi rgb=128,128,128 (60,90,0.01) (160,90,0.01 rgb=128,128,128) "
                       "(60,105,0.01 rgb=0,0,0) (160,102,0.01 rgb=0,0,0)");
    // The dither flag is part of the search because the haze's draw mode in the first row has the
    // same page as the second glow's, but with dither=0.
    EXPECT_EQ(with(f.rows, "draw_mode tpage=0x00B5 draw_on_display=0 dither=1").size(), 1u);
    EXPECT_EQ(with(f.rows, "draw_mode tpage=0x00D5 draw_on_display=0 dither=1").size(), 1u);
}

TEST_F(DaySky, TheFirstBeaconIsFullUpTo64AndGoneFrom192) {
    struct Case {
        int d;
        int brightness;  // 0: not drawn
    };
    const Case cases[] = {{0, 128}, {64, 128}, {65, 127}, {191, 1}, {192, 0}, {300, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.d);
        // Along x three cells count as one unit of distance, so d = 65 puts the view 195 cells
        // away. From 64 on the brightness is 192 - d, here 127.
        g_view_target_x = cell(6016 + 3 * c.d);
        g_view_target_z = cell(4992);
        const auto b = beacons(at_clock(600));
        if (c.brightness == 0) {
            EXPECT_TRUE(b.empty());
            continue;
        }
        ASSERT_EQ(b.size(), 1u);
        const std::string v = std::to_string(c.brightness);
        EXPECT_EQ(rgb_of(b[0]), v + "," + v + "," + v);
    }
    // Half bright by day: the day set's quad at 128 x b / 128, the night's black.
    g_view_target_x = cell(6016 + 3 * 128);
    // Here d is 128, so b = 192 - 128 = 64 and the day quad gets 128 x 64 / 128 = 64. The view's z
    // is still 4992 from the loop.
    const SpFrame f = at_clock(600);
    const auto day = with(with(f.rows, "tpage=0x00B7"), "uv=80,192");
    ASSERT_EQ(day.size(), 1u);
    EXPECT_EQ(rgb_of(with(with(f.rows, "tpage=0x00B7"), "uv=0,192")[0]), "64,64,64");
}

TEST_F(DaySky, TheSecondBeaconShinesOnlyWithModule14Flag4) {
    g_view_target_x = cell(6016);
    g_view_target_z = cell(3584);  // the first beacon is out of sight here
    EXPECT_TRUE(beacons(at_clock(600)).empty());
    // The sky was placed before this, so the flag has to be read while frames run and not just at
    // placement.
    sys_set_flag(g_module_flag_blocks[14], 4);
    const auto b = beacons(at_clock(600));
    ASSERT_EQ(b.size(), 1u);
    EXPECT_EQ(rgb_of(b[0]), "128,128,128");
    // The beacons are 1408 cells apart in z, where four cells count as one: 1408 / 4 = 352, well
    // past the limit of 192.
    g_view_target_z = cell(4992);
    EXPECT_EQ(beacons(at_clock(600)).size(), 1u);  // the first alone: the second is 352 away
}

TEST_F(DaySky, TheDoubleFlashesOnSignal1WashesRedOn2AndLeavesOtherValues) {
    ObjectHead& leader = g_party_actors[0].head;
    leader.screen_y = 77;
    // With no vertical velocity the double takes the leader's screen_y as it stands, hence the 77
    // below.
    leader.vertical_velocity = 0;
    SpFrame f = kit.frame({.signal = 1});
    EXPECT_EQ(sky->colour_r, 127);
    EXPECT_EQ(sky->colour_g, 128);
    EXPECT_EQ(sky->colour_b, 128);
    // A signal that was acted on is set back to 0, so the flash lasts one frame and the next frame
    // finds red at 0.
    EXPECT_EQ(g_set_piece_signal, 0);
    EXPECT_EQ(sky->screen_x, 160);
    EXPECT_EQ(sky->float_screen_x, 160.0f);
    EXPECT_EQ(sky->screen_y, 77);
    EXPECT_EQ(sky->depth_key, 12800);
    ASSERT_EQ(fx_kit_queued(static_cast<int>(sky - g_effect_objects), f.frame).size(), 1u);
    kit.frame();
    EXPECT_EQ(sky->colour_r, 0);

    f = kit.frame({.signal = 2});
    EXPECT_EQ(g_set_piece_signal, 0);
    const auto wash = with(f.trace, "L3 ");
    ASSERT_EQ(wash.size(), 2u);
    EXPECT_EQ(wash[0], "L3 draw_mode tpage=0x00B5 draw_on_display=0 dither=0 window=none");
    // The first 30 characters stop just before the depth, which is left unchecked.
    EXPECT_EQ(wash[1].substr(0, 30), "L3 tile semi rgb=255,0,0 (0,0,");
    EXPECT_NE(wash[1].find("size=320,240"), std::string::npos);
    EXPECT_EQ(sky->colour_r, 0);

    f = kit.frame({.signal = 5});
    // A value the sky does not handle must stay in place for whatever else reads it.
    EXPECT_EQ(g_set_piece_signal, 5);
    EXPECT_EQ(sky->colour_r, 0);
    EXPECT_TRUE(with(f.trace, "L3 ").empty());
    g_set_piece_signal = 0;
}

TEST_F(DaySky, WhileTheLeaderRisesTheDoubleFollowsItsProjectedHeight) {
    ObjectHead& leader = g_party_actors[0].head;
    // Any upward speed switches the double from the leader's stored screen_y to a height projected
    // from its position.
    leader.vertical_velocity = 0x10000;
    leader.height = 0;
    kit.frame();
    const int16_t ground = sky->screen_y;
    leader.height = 400 << 16;
    kit.frame();
    EXPECT_NE(sky->screen_y, ground);
    EXPECT_EQ(leader.screen_y, sky->screen_y);
    EXPECT_EQ(static_cast<int16_t>(sky->float_screen_y), sky->screen_y);
}

TEST_F(DaySky, AFullSpriteListLeavesTheDoubleOut) {
    // Runs during the frame and tops the list up with another actor's head, so a double that still
    // got in would be found by its own index.
    g_fx_kit.queue_hook = [] {
        while (g_sprite_count < SPRITE_LIST_MAX) g_sprite_list[g_sprite_count++] = &g_party_actors[1].head;
    };
    const SpFrame f = kit.frame();
    g_fx_kit.queue_hook = nullptr;
    EXPECT_TRUE(fx_kit_queued(static_cast<int>(sky - g_effect_objects), f.frame).empty());
}

// What a frame wrote at the packet cursor is exactly the packets it linked: the texture windows
// are handles, not rectangles laid in the packet area.
TEST_F(DaySky, ThePacketAreaHoldsOnlyPackets) {
    // Static because the hook is a lambda without captures and cannot reach locals.
    static uint32_t used = 0, linked = 0;
    g_fx_kit.capture_hook = [] {
        used = static_cast<uint32_t>(g_prim_cursor - g_packet_buffers[g_frame_index & 1]);
        linked = 0;
        OtWalk w;
        plat_walk_begin(&w, &g_cur_frame->ot);
        while (const PrimPacket* p = plat_walk_next(&w)) linked += plat_prim_size(p->code);
        // Row 45 has its own packet chain beside the ordering table, so its sizes are added
        // separately. The walk ends when it reaches the tail's link word.
        const PacketChain& row = g_row_lists[g_frame_index & 1][45][ROW_LIST_PRIMS];
        for (const uint32_t* word = &row.head; word != row.tail;) {
            const auto* p = static_cast<const PrimPacket*>(plat_link_target(*word));
            linked += plat_prim_size(p->code);
            word = &p->link;
        }
    };
    // Night, so the stars' packets are counted too.
    at_clock(100);
    g_fx_kit.capture_hook = nullptr;
    // Keeps 0 == 0 from passing if the hook never ran.
    EXPECT_GT(linked, 0u);
    EXPECT_EQ(used, linked);
}

}  // namespace
