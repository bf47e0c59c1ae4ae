// The mote swirl (kind 67): the stream toward the ring, the circling until cue 17, the burst and
// the end, and the three packets of every mote.
#include "capture_fixture.h"

#include <cmath>

#include "field/map/map_window.h"
#include "support/builders/sound_bank_builder.h"

namespace {

const FxSwirlMote* motes() { return reinterpret_cast<const FxSwirlMote*>(g_effect_scratch); }

class MoteSwirl : public Captures {
protected:
    void SetUp() override {
        Captures::SetUp();
        fx_kit_load_map(FieldMapBuilder(64, 128));
        // The rows round the swirl's place (37, 116.5) in the visible window.
        g_window_origin_x = 20;
        g_window_origin_z = 110;
    }
    void TearDown() override {
        g_window_origin_x = g_window_origin_z = 0;
        Captures::TearDown();
    }
    struct Census {
        int active = 0;
        int by_state[5] = {};
        double min_ring = 1e9, max_ring = 0;  // distance from the ring's centre, in cells
    };
    static Census census(const EffectObject& o) {
        Census c;
        for (int i = 0; i < FX_SWIRL_MOTES; i++) {
            const FxSwirlMote& m = motes()[i];
            if (!m.active) continue;
            c.active++;
            c.by_state[m.state < 5 ? m.state : 0]++;
            if (m.state < 2) continue;
            const double dx = (m.x - (o.x - 0x58000)) / 65536.0, dz = (m.z - o.z) / 65536.0;
            const double d = std::sqrt(dx * dx + dz * dz);
            c.min_ring = std::min(c.min_ring, d);
            c.max_ring = std::max(c.max_ring, d);
        }
        return c;
    }
};

TEST_F(MoteSwirl, TheMotesStreamInAndCircleTheRingUntilCue17ThenBurstAndTheSwirlEnds) {
    EffectObject* o = fx_kit_place(67);
    {
        SoundEffectProbe start(513);
        light_kit_frame();
        EXPECT_TRUE(start.played());
    }
    EXPECT_EQ(o->x, 0x250000);
    EXPECT_EQ(o->z, 0x748000);
    // Each mote in flight is a draw-mode packet, a glint and a 3 x 3 glow, linked by map row.
    for (int f = 0; f < 40; f++) light_kit_frame();
    const Census streaming = census(*o);
    EXPECT_EQ(streaming.active, 4 * 40);
    EXPECT_EQ(trace_count(g_fx_kit.last_rows, "tile1"), streaming.active);
    EXPECT_EQ(trace_count(g_fx_kit.last_rows, "tile"), streaming.active);
    EXPECT_EQ(trace_count(g_fx_kit.last_rows, "draw_mode"), streaming.active);
    EXPECT_GT(streaming.by_state[2], 0);  // the first arrivals circle a while and go
    // Long after the stream, the last arrivals circle on: a ring of one cell, 5.5 cells to -x.
    for (int f = 0; f < 300; f++) light_kit_frame();
    const Census circling = census(*o);
    EXPECT_EQ(o->mode, 2);
    EXPECT_GT(circling.active, 64);
    EXPECT_EQ(circling.by_state[3], circling.active);
    EXPECT_NEAR(circling.min_ring, 1.0, 0.01);
    EXPECT_NEAR(circling.max_ring, 1.0, 0.01);
    SoundEffectProbe chime(515);
    light_kit_frame();
    EXPECT_FALSE(chime.played());
    // The cue: the motes fly outward and the swirl ends when the last has gone.
    g_script_scratch[0] = 17;
    light_kit_frame();
    EXPECT_TRUE(chime.played());
    int frames = 0;
    while (o->flags && frames < 40) {
        light_kit_frame();
        frames++;
        if (frames == 2) {
            const Census bursting = census(*o);
            EXPECT_EQ(bursting.by_state[4], circling.active);
            EXPECT_GT(bursting.min_ring, 1.0);
        }
    }
    EXPECT_EQ(o->flags, 0);
    EXPECT_EQ(frames, 18);  // a frame to take the cue, 16 of flight, one that finds none
}

}  // namespace
