// The shaking actor (kind 154), the light cylinder (155), the rising pillar (173) and the falling
// column (174): their moves, their ends and the packets each frame draws.
#include "capture_fixture.h"

#include "field/map/map.h"
#include "platform/frame_loop.h"
#include "support/builders/sound_bank_builder.h"

namespace {

// The corners of a traced Gouraud packet: screen point and colour (the first corner's is the
// packet's own, traced before the corners).
struct Corner {
    float x, y;
    int r, g, b;
};
std::vector<Corner> corners(const std::string& line) {
    std::vector<Corner> out;
    Corner head{};
    const size_t rgb = line.find(" rgb=");
    if (rgb == std::string::npos) return out;
    std::sscanf(line.c_str() + rgb, " rgb=%d,%d,%d", &head.r, &head.g, &head.b);
    for (size_t at = line.find(" ("); at != std::string::npos; at = line.find(" (", at + 2)) {
        Corner c = head;
        float z = 0;
        const int n = std::sscanf(line.c_str() + at, " (%g,%g,%g rgb=%d,%d,%d)", &c.x, &c.y, &z, &c.r, &c.g, &c.b);
        if (n == 6 || (n == 3 && out.empty())) out.push_back(c);
    }
    return out;
}

class LightWalls : public Captures {
protected:
    // Raised ground under the cells the shapes stand on.
    void SetUp() override {
        Captures::SetUp();
        FieldMapBuilder map(32, 32);
        for (auto [x, z] : {std::pair{16, 16}, std::pair{15, 17}, std::pair{24, 18}}) map.flat(x, z, 4);
        fx_kit_load_map(map);
    }
    static int32_t ground_word(int32_t x, int32_t z) {
        return static_cast<int32_t>(static_cast<uint32_t>(fld_ground_height(x, z)) << 16);
    }
    static EffectObject* at(uint8_t kind, int32_t x = 16 * CELL, int32_t z = 16 * CELL) {
        EffectObject* o = fx_kit_place(kind);
        o->x = x;
        o->z = z;
        return o;
    }
};

// Every move is undone before the next choice: the actor stands one sixteenth of a cell off along
// x or z at most, and where it was whenever a move is chosen; cue 40 ends the shaking.
TEST_F(LightWalls, TheShakeUndoesEveryMoveAndEndsOnCue40) {
    ObjectHead& a = field_actor(1);
    EffectObject* o = at(154);
    int moved_x = 0, moved_z = 0, off = 0;
    for (int f = 0; f < 300; f++) {
        light_kit_frame();
        const int32_t dx = a.x - 16 * CELL, dz = a.z - 16 * CELL;
        moved_x += dx == 4096 && dz == 0;
        moved_z += dz == 4096 && dx == 0;
        off += !((dx == 0 && dz == 0) || (dx == 4096 && dz == 0) || (dx == 0 && dz == 4096));
        if (o->mode == 0) {
            EXPECT_TRUE(dx == 0 && dz == 0) << f;
        }
    }
    EXPECT_EQ(off, 0);
    EXPECT_GT(moved_x, 0);
    EXPECT_GT(moved_z, 0);
    g_script_scratch[0] = 40;
    EXPECT_LE(frames_until_freed(o, 20), 8);
    EXPECT_EQ(a.x, 16 * CELL);
    EXPECT_EQ(a.z, 16 * CELL);
}

// The wall grows for 16 frames to 0x8000000 and stands there; each of its 16 segments is a quad
// framed by a dithered and a plain draw-mode packet in its map row, the greys starting at 32 or
// 36 by the frame.
TEST_F(LightWalls, TheCylinderRisesToItsHeightInSixteenFramesAndStays) {
    EffectObject* o = at(155, 16 * CELL + 0x8000, 16 * CELL + 0x8000);
    light_kit_frame();
    ASSERT_NE(ground_word(o->x, o->z), 0);
    EXPECT_EQ(o->height, ground_word(o->x, o->z));
    std::vector<int32_t> heights;
    for (int f = 0; f < 40; f++) {
        light_kit_frame();
        heights.push_back(o->vertical_velocity);
        const std::vector<std::string> rows = g_fx_kit.last_rows;
        ASSERT_EQ(trace_count(rows, "gouraud_quad"), 16);
        ASSERT_EQ(trace_count(rows, "draw_mode"), 32);
        const std::string first = trace_only(rows, "gouraud_quad")[0];
        const int grey = (8 + static_cast<int>(g_frame_counter & 1)) * 4;
        EXPECT_NE(first.find("rgb=" + std::to_string(grey) + "," + std::to_string(grey)), std::string::npos) << first;
    }
    EXPECT_LT(heights[14], 0x8000000);
    EXPECT_EQ(heights[15], 0x8000000);
    EXPECT_EQ(heights.back(), 0x8000000);
    EXPECT_EQ(o->mode, 2);
    EXPECT_NE(o->flags, 0);
}

// The pillar stands at party member 2 and rises 128 height units a frame until cue 11, drawn as a
// draw-mode packet and 16 quads on layer 1; then it ends drawing nothing more.
TEST_F(LightWalls, ThePillarRisesAtMember2UntilCue11) {
    const int32_t x = 15 * CELL + 0x8000, z = 17 * CELL + 0x8000;
    g_party_actors[2].head.x = x;
    g_party_actors[2].head.z = z;
    EffectObject* o = at(173);
    light_kit_frame();
    EXPECT_EQ(o->x, x);
    EXPECT_EQ(o->z, z);
    const int32_t ground = ground_word(x, z);
    ASSERT_NE(ground, 0);
    EXPECT_EQ(o->vertical_velocity, ground);
    for (int f = 1; f <= 50; f++) {
        const std::vector<std::string> t = light_kit_frame();
        EXPECT_EQ(o->height, ground + f * 0x800000);
        EXPECT_EQ(trace_count(t, "gouraud_quad"), 16);
        EXPECT_EQ(trace_count(t, "draw_mode"), 1);
        // The top edge black, the foot grey 128.
        for (const std::string& q : trace_only(t, "gouraud_quad")) {
            const std::vector<Corner> c = corners(q);
            ASSERT_EQ(c.size(), 4u);
            EXPECT_TRUE(c[0].g == 0 && c[1].g == 0 && c[2].g == 128 && c[3].g == 128) << q;
        }
    }
    g_script_scratch[0] = 11;
    light_kit_frame();
    int drawn = 0;
    int frames = 0;
    while (o->flags && frames < 10) {
        drawn += trace_count(light_kit_frame(), "gouraud_quad");
        frames++;
    }
    EXPECT_EQ(frames, 3);
    EXPECT_EQ(drawn, 0);
}

// From 2048 above cell (24.5, 18) the column falls for 8 frames, flares for 4, settles for 2 and
// fades for 16; every frame it is a draw-mode packet and 16 triangles on layer 1.
TEST_F(LightWalls, TheColumnFallsFlaresSettlesAndFades) {
    SoundEffectProbe sound(514);
    EffectObject* o = at(174, 0, 0);
    struct Seen {
        int32_t height;
        int16_t w, h;
    };
    std::vector<Seen> seen;
    int frames = 0;
    while (o->flags && frames < 60) {
        const std::vector<std::string> t = light_kit_frame();
        frames++;
        seen.push_back({o->height, o->screen_x, o->screen_y});
        if (o->flags) {
            EXPECT_EQ(trace_count(t, "gouraud_triangle"), 16) << frames;
            EXPECT_EQ(trace_count(t, "draw_mode"), 1) << frames;
            // A white centre on odd frames, yellow on even ones, black at the rim.
            const std::vector<Corner> c = corners(trace_only(t, "gouraud_triangle")[0]);
            ASSERT_EQ(c.size(), 3u);
            EXPECT_EQ(c[0].r, 192);
            EXPECT_EQ(c[0].b, g_frame_counter & 1 ? 192 : 0) << frames;
            EXPECT_EQ(c[1].r + c[1].g + c[1].b + c[2].r, 0);
        }
    }
    EXPECT_TRUE(sound.played());
    EXPECT_EQ(o->x, 0x188000);
    EXPECT_EQ(o->z, 0x120000);
    ASSERT_EQ(frames, 1 + 8 + 4 + 2 + 16);
    const int32_t ground = ground_word(0x188000, 0x120000);
    ASSERT_NE(ground, 0);
    EXPECT_EQ(seen[0].height, ground + 0x8000000);
    EXPECT_EQ(seen[7].height, ground + 0x1000000);
    EXPECT_EQ(seen[8].height, ground);
    EXPECT_EQ(seen[12].w, 128 + 4 * 64);
    EXPECT_EQ(seen[12].h, 384 - 4 * 64);
    EXPECT_EQ(seen[14].w, 256);
    EXPECT_EQ(seen[14].h, 256);
    EXPECT_EQ(seen[30].w, 0);
    EXPECT_EQ(seen[30].h, 0);
}

}  // namespace
