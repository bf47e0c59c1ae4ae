// The model dissolves (kinds 30, 53), the shard burst (31) and the glow-particle streams and
// well (44, 46), through the real pool on dirty slots.
#include "scene_fixture.h"

#include <cmath>

#include "effects/fx_draw_particles.h"
#include "field/map/area_tables.h"
#include "field/objects/draw_pass.h"
#include "field/party/party_actor.h"
#include "platform/frame_loop.h"
#include "support/builders/sound_bank_builder.h"

namespace {

// The glow particle as the streams lay it over the scratch area.
struct Particle {
    int32_t x, z, height;
    int32_t direction[3];
    int32_t size;
    uint8_t brightness, life;
    uint16_t unused;
};
// The fields add up to 12 + 12 + 4 + 1 + 1 + 2 = 32 bytes. particles() steps through
// g_effect_scratch by this size, so a field added here would put each later record out of step
// with the bytes the effect writes.
static_assert(sizeof(Particle) == 32);
const Particle* particles() { return reinterpret_cast<const Particle*>(g_effect_scratch); }

class Dissolves : public SceneVisuals {
protected:
    // Backs g_area_data while a test runs, so it has to stay alive and unresized until the frames
    // are done. It is also the unmoved original that moved_polygons() compares with.
    std::vector<uint8_t> polygons;
    AreaModelEntry entry{};
    const uint8_t* saved_data = nullptr;
    uint32_t saved_size = 0;

    void SetUp() override {
        SceneVisuals::SetUp();
        // Kept because model_actor() points the area data into this fixture's own vector, which is
        // destroyed with the fixture.
        saved_data = g_area_data;
        saved_size = g_area_data_size;
    }
    void TearDown() override {
        g_area_data = saved_data;
        g_area_data_size = saved_size;
        // Empties the copy of the polygons, so that a burst in one test leaves nothing behind for
        // the next.
        g_model_own_polygons = {};
        SceneVisuals::TearDown();
    }
    // Extra actor n a model of `count` squares of side 20 round its centre, corners in turn;
    // every other one wound the other way, so that half face the camera.
    ObjectHead& model_actor(int n, int count) {
        polygons.assign(AREA_MODEL_POLYGON_SIZE * count, 0);
        for (int i = 0; i < count; i++) {
            // The half side grows by one a polygon: 10 for the first (side 20), 69 for the
            // sixtieth.
            const int16_t s = static_cast<int16_t>(10 + i);
            int16_t w[13] = {1, static_cast<int16_t>(-s), static_cast<int16_t>(-s), 0, s, static_cast<int16_t>(-s), 0,
                             s, s, 0, static_cast<int16_t>(-s), s, 0};
            // Words 4 to 6 are the second corner and 10 to 12 the fourth. Swapping them reverses
            // the winding and leaves the square's shape as it was.
            if (i % 2) std::swap_ranges(w + 4, w + 7, w + 10);
            std::memcpy(polygons.data() + i * AREA_MODEL_POLYGON_SIZE, w, sizeof w);
        }
        // The list has this one entry, which model_id 0 picks below. Tests may change its count
        // afterwards without touching the polygon bytes.
        entry = {static_cast<uint16_t>(count), 0, 0, 0};
        area.model_list = &entry;
        area.model_count = 1;
        g_area_data = polygons.data();
        g_area_data_size = static_cast<uint32_t>(polygons.size());
        ObjectHead& a = extra(n, 16 * CELL, 16 * CELL, 0);
        a.draw_flags = DRAW_MODEL;
        a.model_id = 0;
        a.sequence = 0;
        // A recognisable value: the burst puts the polygon count here while the actor draws from
        // its copy, and the tests look for 0x1234 to see the old value given back.
        a.frame_table = 0x1234;
        return a;
    }
    // How many of the first `n` polygons the actor draws from differ from the area's.
    int moved_polygons(const ObjectHead& a, int n) const {
        // Without this mark in sequence the actor does not draw from the copy, so none of its
        // polygons count as moved, whatever the copy holds.
        if (a.sequence != MODEL_OWN_POLYGONS) return 0;
        int moved = 0;
        for (int i = 0; i < n; i++)
            moved += std::memcmp(g_model_own_polygons.polygons + i * AREA_MODEL_POLYGON_SIZE,
                                 polygons.data() + i * AREA_MODEL_POLYGON_SIZE, AREA_MODEL_POLYGON_SIZE) != 0;
        return moved;
    }
};

TEST_F(Dissolves, TheDissolveOutlinesItsFrontPolygonsFor64FramesThenBurstsAndGivesASmallModelBackWhole) {
    ObjectHead& a = model_actor(0, 8);
    EffectObject* o = fx_kit_spawn(30);
    o->mode = 0;
    light_kit_frame();
    int outlined = 0;
    while (o->mode == 1 && outlined < 100) {
        // Read before the frame, because the outline is expected in the grey that step_frames
        // holds when the frame begins.
        const uint8_t grey = o->step_frames;
        light_kit_frame();
        outlined++;
        const std::vector<std::string> lines = trace_only(g_fx_kit.last_trace, "flat_polyline4");
        ASSERT_EQ(lines.size(), 4u);  // the four that face the camera
        const std::string level = "rgb=" + std::to_string(grey) + "," + std::to_string(grey);
        EXPECT_NE(lines[0].find("L1 flat_polyline4 semi " + level), std::string::npos) << lines[0];
    }
    EXPECT_EQ(outlined, 64);
    // The outline phase leaves the model itself alone; polygons start to move only in the next
    // frame.
    EXPECT_EQ(moved_polygons(a, 8), 0);
    light_kit_frame();
    // 16 shards, all 8 polygons tumbling, the copy no longer than the model.
    EXPECT_EQ(trace_count(g_fx_kit.last_trace, "gouraud_triangle"), 16);
    EXPECT_EQ(moved_polygons(a, 8), 8);
    // The model has 8 polygons, so the count is 8 and not the 55 that the larger burst below
    // breaks up.
    EXPECT_EQ(a.frame_table, 8u);
    const int left = frames_until_freed(o, 200);
    EXPECT_EQ(left, 68 + 2);  // the sparkles' 4 + 64 frames, the frame none is left, the actor goes
    EXPECT_EQ(a.flags & OBJ_ACTIVE, 0);
    EXPECT_EQ(a.sequence, 0u);
    EXPECT_EQ(a.frame_table, 0x1234u);
}

TEST_F(Dissolves, TheDissolveSoundsItsBurstInTheFrameTheOutlineEnds) {
    // A probe listens for one sound, so the whole run is repeated for each of the three, on a
    // freshly reset pool.
    for (const uint16_t id : {518, 526, 515}) {
        SCOPED_TRACE(id);
        SetUp();
        SoundEffectProbe probe(id);
        model_actor(0, 8);
        EffectObject* o = fx_kit_spawn(30);
        o->mode = 0;
        int heard = 0, at = 0;
        for (int f = 1; f <= 70; f++) {
            light_kit_frame();
            if (probe.played()) {
                heard++;
                at = f;
            }
            // Cleared each frame, so that a sound is counted only in the frame that played it.
            probe.clear();
        }
        EXPECT_EQ(heard, 1);
        // One frame to start and 64 of outline: the sound belongs to the last outline frame, one
        // before the shards are first drawn.
        EXPECT_EQ(at, 65);
        TearDown();
    }
}

TEST_F(Dissolves, TheBurstBreaksUp55PolygonsOfExtraActor1AndLeavesTheRestOfItsModel) {
    // Five polygons more than the burst takes, so that there is a rest to be left alone.
    ObjectHead& a = model_actor(1, 60);
    EffectObject* o = fx_kit_spawn(53);
    o->mode = 0;
    o->x = o->z = 16 * CELL;  // where the sparkles start
    o->height = 0;
    light_kit_frame();
    light_kit_frame();
    EXPECT_EQ(moved_polygons(a, 55), 55);
    // With all of the first 55 moved, still 55 among 60 means that polygons 55 to 59 match the
    // area's bytes.
    EXPECT_EQ(moved_polygons(a, 60), 55);
    EXPECT_EQ(lines_with(rows(), "textured_quad semi").size(), 16u);  // the sparkles
    EXPECT_EQ(lines_with(rows(), "tpage=0x005B").size(), 16u);  // blend mode 2
    EXPECT_EQ(frames_until_freed(o, 200), 68 + 1);
    EXPECT_EQ(a.flags & OBJ_ACTIVE, 0);
    EXPECT_EQ(a.sequence, 0u);
}

TEST_F(Dissolves, AModelWithoutPolygonsOrPastTheAreaDataBurstsSafely) {
    for (const uint16_t count : {0, 2000}) {
        SCOPED_TRACE(count);
        SetUp();
        ObjectHead& a = model_actor(1, 2);
        // Changed after model_actor() has sized the data, so the entry claims 2000 polygons while
        // g_area_data_size still covers two. With 0 there is nothing to copy at all.
        entry.polygon_count = count;  // 2000 lies past the two polygons there are
        EffectObject* o = fx_kit_spawn(53);
        o->mode = 0;
        // frames_until_freed() returns 201 when the object is never freed, so this bound checks
        // that the burst ends.
        EXPECT_LE(frames_until_freed(o, 200), 200);
        EXPECT_EQ(a.sequence, 0u);
        TearDown();
    }
}

TEST_F(Dissolves, TheShardBurstTurnsItsShards16AFrameAndEndsAt69) {
    EffectObject* o = fx_kit_spawn(31);
    o->mode = 0;
    o->x = o->z = 16 * CELL;
    o->height = 0;
    light_kit_frame();
    light_kit_frame();
    EXPECT_EQ(lines_with(trace_only(g_fx_kit.last_trace, "gouraud_triangle"), "L1 ").size(), 32u);
    const FxShard* shards = reinterpret_cast<const FxShard*>(g_effect_scratch);
    // The first frame starts the burst and the second moves it, so one step of 16 has been made by
    // now.
    EXPECT_EQ(shards[5].turn, 16);
    EXPECT_EQ(frames_until_freed(o, 100), 69);
}

TEST_F(Dissolves, TheStreamsStartEightParticlesEvery16Frames32TimesAndSlideUpHigherGround) {
    FieldMapBuilder map(32, 32);
    for (int z = 0; z < 32; z++)
        for (int x = 17; x < 32; x++) map.flat(x, z, 1);  // ground 32 from x 17 on
    fx_kit_load_map(map);
    // The source stands at 16.5 cells, half a cell before the step up at x 17, so particles that
    // fly that way soon meet the higher ground.
    extra(0, 16 * CELL + 0x8000, 16 * CELL + 0x8000, 0);
    EffectObject* o = fx_kit_spawn(44);
    o->mode = 0;
    light_kit_frame();
    int bursts = 0, frames = 0;
    bool slid = false;
    while (o->flags && frames < 600) {
        light_kit_frame();
        frames++;
        // Full grey 128 marks a particle in its first drawn frame; older ones have faded and are
        // not counted again.
        const size_t fresh = lines_with(rows(), "textured_quad semi rgb=128,128,128").size();
        EXPECT_TRUE(fresh == 0 || fresh == 8) << frames;
        bursts += fresh == 8;
        // Once the object is freed the scratch area is no longer its own, so the records are not
        // looked at after that.
        for (int i = 0; i < 128 && o->flags; i++) {
            const Particle& p = particles()[i];
            // Dead records keep old positions, and those before x 17 are over low ground; neither
            // says anything about the step.
            if (p.life == 0 || p.x < 17 * CELL) continue;
            EXPECT_GE(p.height, 32 * 256);
            // Exactly at ground level with no upward or downward part left: this particle has been
            // turned along the ground.
            if (p.height == 32 * 256 && p.direction[2] == 0) {
                slid = true;
                // The slide keeps the full speed: the two level parts alone have length 4096
                // again, give or take 2 for rounding.
                EXPECT_NEAR(std::hypot(p.direction[0], p.direction[1]), 4096, 2);
            }
        }
    }
    EXPECT_EQ(bursts, 32);
    // 32 bursts, 16 frames apart, make 512 frames, and one more frees the object.
    EXPECT_EQ(frames, 512 + 1);
    EXPECT_TRUE(slid);
}

TEST_F(Dissolves, TheWellFillsAll128RecordsWithin8FramesOnItsCueThenStartsOnlyAsManyAsDied) {
    g_field_actors[1].head.x = g_field_actors[1].head.z = 16 * CELL;
    EffectObject* o = fx_kit_spawn(46);
    o->mode = 0;
    // The cue the well waits for. The first frame below starts the object and the second takes it
    // to mode 2.
    g_script_scratch[0] = 3;
    g_frame_counter = 4;  // nothing welled before the cue
    light_kit_frame();
    light_kit_frame();
    ASSERT_EQ(o->mode, 2);
    std::vector<int> fresh;
    for (int f = 0; f < 70; f++) {
        light_kit_frame();
        fresh.push_back(static_cast<int>(lines_with(rows(), "textured_quad semi rgb=64,64,64").size()));
        // From the eighth frame on the pool stays full: a record that dies is filled again in the
        // same frame, so the count does not dip below 128.
        if (f >= 7) {
            EXPECT_EQ(lines_with(rows(), "textured_quad").size(), 128u) << f;
        }
    }
    // Sixteen a frame fill 128 records in 8 frames. Then no record is free until frame 64, when
    // the sixteen of frame 0 have died and are replaced.
    for (int f = 0; f < 8; f++) EXPECT_EQ(fresh[f], 16) << f;
    for (int f = 8; f < 64; f++) EXPECT_EQ(fresh[f], 0) << f;
    EXPECT_EQ(fresh[64], 16);
    EXPECT_EQ(o->velocity_x, 64);
    EXPECT_EQ(o->flags, 1);
}

}  // namespace
