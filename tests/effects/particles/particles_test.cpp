// The particle helpers' packets, and the gathering streaks (98), the rising orb (100, 185) and
// the shard burst (114) run through the real pool.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/data/game_state.h"
#include "core/data/mode_state.h"
#include "core/media/camera.h"
#include "core/ui/message_window.h"
#include "effects/effects.h"
#include "effects/fx_draw_particles.h"
#include "field/party/party_actor.h"
#include "platform/frame_loop.h"
#include "support/builders/sound_bank_builder.h"
#include "support/kits/effects_kit.h"
#include "support/kits/light_kit.h"
#include "support/kits/packet_trace.h"

namespace {

// Runs the particle drawing helpers and four effect kinds, then reads back what they drew as text
// lines, one per packet. Helper tests pass a draw function to trace_of, which starts from an
// emptied ordering table. Kind tests spawn an object, step whole frames with light_kit_frame and
// follow the object's mode until its flags fall to 0. Both routes work on the shared
// g_effect_scratch bytes and on cue globals, so the fixture resets these before each test, and a
// cue must be written only once the object waits for it.
constexpr int32_t CELL = 0x10000;

class Particles : public ::testing::Test {
protected:
    void SetUp() override {
        light_kit_reset();
        fx_kit_load_map(FieldMapBuilder(64, 80));
        // These three globals together form kind 98's cue, so leftovers from another test could
        // start its ending early.
        g_mode_request = 0;
        g_message_id = 0;
        g_scene_substep = 0;
        fx_claim_effect_scratch(0);
        // Non-zero filler makes a slot that was never cleared look occupied or absurd. Tests that
        // spawn discs or streaks directly therefore call the matching clear function first.
        std::memset(g_effect_scratch, 0xCD, 4096);
    }
};

// Returns only what draw itself queued: the table and the frame's lists are emptied before it
// runs. The layers are linked after it, because the trace walks the table and not the layers.
std::vector<std::string> trace_of(const std::function<void()>& draw) {
    plat_clear_ordering_table(g_cur_frame->ot.entry, OT_LAYERS);
    plat_reset_frame_lists();
    draw();
    plat_link_layers_into_ot();
    return trace_ordering_table(&g_cur_frame->ot);
}

// Formats the page word as the trace prints it, with 0x and four upper-case hex digits, so that
// callers can search for it as plain text.
std::string tpage(int x, int y) {
    char s[16];
    std::snprintf(s, sizeof s, "0x%04X", plat_texture_page_word(0, 1, x, y));
    return s;
}

// The first two vertices' screen x and y of a traced Gouraud triangle.
struct Fan {
    // In a glow's triangles the first vertex is the fan's centre (cx, cy) and the second a point
    // on its rim (rx, ry).
    float cx, cy, rx, ry;
};
// Skips to the first bracket so the colour numbers before it are not read as coordinates. The
// depth is matched but not stored, which is why four conversions are expected and not five. The
// line must contain a vertex.
Fan parse_fan(const std::string& line) {
    Fan f{};
    const size_t at = line.find(" (");
    EXPECT_EQ(std::sscanf(line.c_str() + at, " (%f,%f,%*f) (%f,%f", &f.cx, &f.cy, &f.rx, &f.ry), 4) << line;
    return f;
}

// ---------------------------------------------------------------------------------------------
// Helpers

TEST_F(Particles, EachHelperWritesItsPacketSet) {
    EffectObject& o = *fx_kit_spawn(0);
    // Several helpers below take no position argument, so the current object is set and placed at
    // the same spot as p before any of them runs.
    g_current_object = &o;
    o.x = 16 * CELL;
    o.z = 16 * CELL;
    o.height = 0;
    const int32_t p[3] = {16 * CELL, 16 * CELL, 0};
    const int32_t tip[3] = {7 * CELL, 14 * CELL, 0};  // nine cells off: room for all 8 sparkles
    // One helper call and the packets it must leave. The counts are exact, so a 0 means that no
    // packet of that sort may appear.
    struct Case {
        const char* name;
        std::function<void()> draw;
        int layer;
        int modes, triangles, quads, lines, tiles;
        int vx, vy;      // the draw-mode page's corner
        int dither;
        // Holds for each primitive the helper draws, not just for one of them.
        bool semi;
    };
    const Case cases[] = {
        {"glow point", [&] { fx_draw_glow_point(p, 64, 6); }, 2, 1, 32, 0, 0, 0, 704, 256, 1, true},
        {"half glow point", [&] { fx_draw_half_glow_point(p, 64, 7); }, 2, 1, 32, 0, 0, 0, 704, 256, 1, true},
        {"backdrop disc", [&] { fx_draw_backdrop_disc(p, 64, 7); }, 7, 1, 32, 0, 0, 0, 704, 256, 1, false},
        {"closing ring", [&] { fx_draw_closing_ring(p, 0xA000, 0xB000); }, 2, 1, 0, 32, 0, 0, 704, 256, 0, true},
        {"beam", [&] { fx_draw_beam(tip, p, 64); }, 2, 1, 0, 2, 0, 8, 704, 256, 0, true},
        {"three discs",
         [&] {
             // The scratch bytes are filler at this point, so the set is cleared before spawning.
             // Each disc brings its own draw mode and 32 triangles, hence 3 and 96 for three
             // discs.
             fx_clear_glow_discs();
             for (int i = 0; i < 3; i++) fx_spawn_glow_disc();
             fx_run_glow_discs();
         },
         2, 3, 96, 0, 0, 0, 960, 0, 1, true},
        {"shards",
         [&] {
             // Every shard is initialised because the draw reads the whole set. A single draw mode
             // serves all 16 triangles.
             for (int i = 0; i < FX_SHARDS; i++) fx_init_shard(fx_disc_shards()[i]);
             fx_draw_shards();
         },
         2, 1, 16, 0, 0, 0, 896, 256, 1, true},
        {"two streaks",
         [&] {
             fx_clear_gather_streaks();
             fx_spawn_gather_streak();
             fx_spawn_gather_streak();
             fx_run_gather_streaks();
         },
         2, 1, 0, 0, 2, 0, 704, 256, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::string> t = trace_of(c.draw);
        // The trailing space keeps layer 2 from also matching a layer such as 20.
        const std::string layer = "L" + std::to_string(c.layer) + " ";
        for (const std::string& l : t) EXPECT_EQ(l.rfind(layer, 0), 0u) << l;
        const std::vector<std::string> modes = trace_only(t, "draw_mode");
        ASSERT_EQ(static_cast<int>(modes.size()), c.modes);
        for (const std::string& m : modes) {
            EXPECT_NE(m.find("tpage=" + tpage(c.vx, c.vy)), std::string::npos) << m;
            EXPECT_NE(m.find("dither=" + std::to_string(c.dither)), std::string::npos) << m;
        }
        EXPECT_EQ(trace_count(t, "gouraud_triangle"), c.triangles);
        EXPECT_EQ(trace_count(t, "gouraud_quad"), c.quads);
        EXPECT_EQ(trace_count(t, "gouraud_line"), c.lines);
        EXPECT_EQ(trace_count(t, "tile1"), c.tiles);
        // Compares both ways: the backdrop disc must be opaque just as strictly as the others must
        // be semi-transparent.
        for (const char* kind : {"gouraud_triangle", "gouraud_quad", "gouraud_line", "tile1"})
            for (const std::string& l : trace_only(t, kind))
                EXPECT_EQ(l.find(" semi ") != std::string::npos, c.semi) << l;
    }
}

TEST_F(Particles, AGlowFansRimStartsAtAngleZeroAtTheDepthScaledRadius) {
    // No full frame runs in this test, so the camera view is loaded by hand before anything is
    // projected or measured.
    sys_load_camera_view();
    for (const int32_t height : {0, 0x2000000}) {  // on the ground and raised two cells
        for (const uint32_t frame : {2u, 3u}) {
            g_frame_counter = frame;
            const int32_t p[3] = {17 * CELL, 15 * CELL, height};
            const std::vector<std::string> t = trace_of([&] { fx_draw_glow_point(p, 100, 4); });
            const std::vector<std::string> tri = trace_only(t, "gouraud_triangle");
            ASSERT_EQ(tri.size(), 32u);
            // Odd frames widen the glow by one pixel: frame 2 gives the plain scaled width, frame
            // 3 that width plus 1.
            const int32_t r = fx_scaled_width(p, 100) + static_cast<int32_t>(frame & 1);
            // Whatever order the layer lists them in, one triangle starts its rim at (r, 0).
            int first = 0;
            for (const std::string& l : tri) {
                const Fan f = parse_fan(l);
                if (f.rx == f.cx + static_cast<float>(r) && f.ry == f.cy) first++;
                EXPECT_NE(l.find("rgb=128,0,0"), std::string::npos) << l;  // code 4: red only
            }
            // Exactly one: none means a wrong radius or starting angle, two would mean that a
            // triangle is repeated.
            EXPECT_EQ(first, 1) << height << " " << frame;
        }
    }
    // Guards the loop above: if both heights gave the same width, it would not show that the
    // radius follows depth.
    const int32_t low[3] = {17 * CELL, 15 * CELL, 0}, high[3] = {17 * CELL, 15 * CELL, 0x2000000};
    EXPECT_NE(fx_scaled_width(low, 100), fx_scaled_width(high, 100));
}

TEST_F(Particles, ADiscIsDrawnInTheFrameItEndsAndAFullSetSkipsASpawn) {
    EffectObject& o = *fx_kit_spawn(0);
    g_current_object = &o;
    o.x = o.z = 16 * CELL;
    o.height = 0;
    fx_clear_glow_discs();
    fx_spawn_glow_disc();
    // Looks at the scratch bytes directly as the disc array; the first spawn after a clear lands
    // in slot 0.
    FxGlowDisc* d = reinterpret_cast<FxGlowDisc*>(g_effect_scratch);
    int drawn = 0;
    for (int f = 0; f < 20; f++) {
        // trace_of discards the draw's result, so the inner lambda stores the run's return value
        // in r while the trace is taken.
        const int any = [&] {
            int r = 0;
            const std::vector<std::string> t = trace_of([&] { r = fx_run_glow_discs(); });
            // A disc is 32 triangles, so the division turns triangles into discs drawn this frame.
            drawn += trace_count(t, "gouraud_triangle") / 32;
            return r;
        }();
        EXPECT_EQ(any, f < 16 ? 1 : 0) << f;
    }
    // Sixteen draws for sixteen steps of 16 from 256 down to 0: the step that ends the disc still
    // draws it, and the four later calls draw nothing.
    EXPECT_EQ(drawn, 16);
    EXPECT_EQ(d[0].size, 256 - 16 * 16);
    for (int i = 0; i < FX_GLOW_DISCS; i++) fx_spawn_glow_disc();
    // Comparing all the bytes shows that a spawn into a full set neither replaces a disc nor
    // alters one.
    const std::vector<uint8_t> before(g_effect_scratch, g_effect_scratch + FX_GLOW_DISCS * sizeof(FxGlowDisc));
    fx_spawn_glow_disc();
    EXPECT_EQ(std::vector<uint8_t>(g_effect_scratch, g_effect_scratch + FX_GLOW_DISCS * sizeof(FxGlowDisc)), before);
}

// ---------------------------------------------------------------------------------------------
// Kind 98

EffectObject* spawn_at(uint8_t kind, int32_t x, int32_t z, int32_t height) {
    // Mode 0 makes the kind begin with its set-up state. The returned slot is still read after the
    // effect ends, when flags is 0.
    EffectObject* o = fx_kit_spawn(kind);
    o->mode = 0;
    o->x = x;
    o->z = z;
    o->height = height;
    return o;
}

int live_streaks() {
    int n = 0;
    // Adding active gives a count only while it holds nothing but 0 or 1.
    for (int i = 0; i < FX_GATHER_STREAKS; i++) n += fx_gather_streaks()[i].active;
    return n;
}

// Sets two of the three cue conditions; the third is that g_mode_request is 0, which the caller
// controls.
void ring_cue() {
    g_message_id = 18;
    g_scene_substep = 12;
}

TEST_F(Particles, GatheringStreaksWaitForTheirCueAndEndWhenRingAndStreaksAreDone) {
    SoundEffectProbe ring_sound(517);
    EffectObject* o = spawn_at(98, 0x380000, 0x260000, 0x2800000);
    // The cue needs all three: a pending message request holds it off.
    g_mode_request = 2;
    ring_cue();
    for (int f = 0; f < 300; f++) light_kit_frame();
    EXPECT_EQ(o->mode, 1);
    // The kind field serves as the spawn interval by now, so whether the slot is alive must be
    // read from flags and not from kind.
    EXPECT_EQ(o->kind, 0);  // the interval is down to every frame
    g_mode_request = 0;
    light_kit_frame();  // a streak spawned in the last frame of the gathering
    ASSERT_EQ(o->mode, 2);
    EXPECT_GT(live_streaks(), 0);
    int frames = 0, sounds = 0, sound_frame = 0;
    ring_sound.clear();
    // The limit makes an effect that never ends fail the count below instead of hanging the run.
    while (o->flags && frames < 100) {
        light_kit_frame();
        frames++;
        if (ring_sound.played()) {
            sounds++;
            sound_frame = frames;
            ring_sound.clear();
        }
        if (o->flags) {
            // velocity_x and velocity_z hold the ring's two radii here, so the object may stay
            // alive only while a streak or a radius is left.
            EXPECT_TRUE(live_streaks() > 0 || o->velocity_x != 0 || o->velocity_z != 0) << frames;
        }
    }
    EXPECT_EQ(sounds, 1);
    EXPECT_EQ(sound_frame, 21);
    EXPECT_EQ(live_streaks(), 0);
    // Both radii reach 0 in the 25th frame, by which the streaks have long died (16 frames each).
    EXPECT_EQ(frames, 25);
    EXPECT_EQ(o->velocity_x, 0);
    EXPECT_EQ(o->velocity_z, 0);
}

// ---------------------------------------------------------------------------------------------
// Kinds 100 and 185

EffectObject* spawn_orb(uint8_t kind) {
    // The leader is placed before the spawn, and the orb itself at 0, so the height checked later
    // can only have come from him.
    ObjectHead& leader = g_party_actors[0].head;
    leader.x = 15 * CELL;
    leader.z = 17 * CELL;
    leader.height = 0x300000;  // raised: the orb rises from 128 above him
    return spawn_at(kind, 0, 0, 0);
}

// Returns the trace of the last frame run, which is empty if the object was already in that mode.
// It also stops at the limit or when the effect ends, so a caller that depends on the mode has to
// check it.
std::vector<std::string> run_until_mode(EffectObject* o, uint8_t mode, int limit = 400) {
    std::vector<std::string> t;
    for (int f = 0; f < limit && o->flags && o->mode != mode; f++) t = light_kit_frame();
    return t;
}

// Counts draw modes, not primitives. Since each disc sets its own page, the count for (960, 0) is
// the number of discs drawn, while (896, 256) shows whether the shards were.
int pages(const std::vector<std::string>& t, int x, int y) {
    int n = 0;
    for (const std::string& l : trace_only(t, "draw_mode")) n += l.find("tpage=" + tpage(x, y)) != std::string::npos;
    return n;
}

TEST_F(Particles, TheRisingOrbRunsItsNineStatesOnItsCues) {
    SoundEffectProbe burst_sound(519);
    EffectObject* o = spawn_orb(100);
    run_until_mode(o, 4);
    EXPECT_TRUE(burst_sound.played());
    // yaw holds the height risen to: the leader's 48, plus 128, plus 32 steps of 12, which makes
    // 560 in the upper 16 bits.
    EXPECT_EQ(o->yaw, 0x300000 + 0x800000 + 32 * 0xC0000);
    EXPECT_EQ(o->height, o->yaw);  // the burst point is where the orb rose to
    // From the burst on the shards turn 16 a frame, and the beam's first frame shows one sparkle.
    int16_t turn = fx_disc_shards()[0].turn;
    std::vector<std::string> t;
    while (o->mode != 6) {
        t = light_kit_frame();
        EXPECT_EQ(fx_disc_shards()[0].turn, turn + 16);
        turn = fx_disc_shards()[0].turn;
    }
    t = light_kit_frame();
    EXPECT_LE(trace_count(t, "tile1"), 1);  // the tip still lies at the base
    EXPECT_EQ(pages(t, 896, 256), 1);
    run_until_mode(o, 7);
    for (int f = 0; f < 300; f++) light_kit_frame();
    EXPECT_EQ(o->mode, 7);  // no cue, no end
    g_script_scratch[0] = 24;
    t = run_until_mode(o, 8);
    turn = fx_disc_shards()[0].turn;
    // The fade: no shards and no new discs, the discs still out shrink on until they end.
    std::vector<int> discs;
    for (int f = 0; f < 8; f++) {
        ASSERT_EQ(o->flags, 1) << f;
        t = light_kit_frame();
        EXPECT_EQ(pages(t, 896, 256), 0);
        discs.push_back(pages(t, 960, 0));
    }
    EXPECT_EQ(o->flags, 0);
    EXPECT_EQ(fx_disc_shards()[0].turn, turn);
    // At least one disc must be out when the fade starts, or the shrinking check below would pass
    // on zeros alone.
    EXPECT_GT(discs.front(), 0);
    for (size_t i = 1; i < discs.size(); i++) EXPECT_LE(discs[i], discs[i - 1]);
}

TEST_F(Particles, KindOneEightyFiveEndsSixteenFramesAfterItsCue) {
    EffectObject* o = spawn_orb(185);
    {
        SoundEffectProbe gathered(532);  // one probe per sound bank at a time
        run_until_mode(o, 2);
        EXPECT_TRUE(gathered.played());
    }
    SoundEffectProbe end(534);
    run_until_mode(o, 7);
    for (int f = 0; f < 50; f++) light_kit_frame();
    // run_until_mode may have stopped at its limit, so the waiting state is confirmed before the
    // cue is given.
    ASSERT_EQ(o->mode, 7);
    g_script_scratch[0] = 3;
    int frames = 0, sounds = 0;
    end.clear();
    while (o->flags && frames < 100) {
        light_kit_frame();
        frames++;
        sounds += end.played();
        end.clear();
    }
    EXPECT_EQ(frames, 17);  // the cue's frame and 15 more count down; the last state frees it
    EXPECT_EQ(sounds, 1);
}

// ---------------------------------------------------------------------------------------------
// Kind 114

TEST_F(Particles, TheShardBurstFlaresTo128InFourFramesAndFadesOut) {
    EffectObject* o = spawn_at(114, 16 * CELL, 16 * CELL, 0x1000000);
    light_kit_frame();  // set-up
    const FxShard* shards = reinterpret_cast<const FxShard*>(g_effect_scratch);
    std::vector<std::string> t;
    for (int f = 1; f <= 4; f++) t = light_kit_frame();
    for (int i = 0; i < 32; i++) {
        EXPECT_EQ(shards[i].brightness, 128);
        EXPECT_GE(shards[i].length, 8);
        EXPECT_LE(shards[i].length, 15);
        // 64 after four frames, at 16 a frame, also shows that each shard started from turn 0.
        EXPECT_EQ(shards[i].turn, 4 * 16);
    }
    t = light_kit_frame();
    EXPECT_EQ(trace_count(t, "gouraud_triangle"), 32);
    for (const std::string& l : trace_only(t, "gouraud_triangle")) EXPECT_EQ(l.rfind("L1 gouraud_triangle semi rgb=128,128,64", 0), 0u) << l;
    for (const std::string& l : trace_only(t, "draw_mode")) EXPECT_NE(l.find("dither=0"), std::string::npos);
    // Counts the four flaring frames and the one just traced, still at full brightness. From 128
    // there to 0 in the 69th is 64 frames at 2 each.
    int frames = 5;
    while (o->mode == 1) {
        t = light_kit_frame();
        frames++;
    }
    EXPECT_EQ(frames, 69);
    for (const std::string& l : trace_only(t, "gouraud_triangle")) EXPECT_NE(l.find("rgb=0,0,0"), std::string::npos) << l;
    EXPECT_LT(shards[0].brightness, 0);  // drawn as 0
    light_kit_frame();
    EXPECT_EQ(o->flags, 0);
}

// A shard over bytes another kind left (any root, edges and length) is still drawn: its tips
// wrap as the 32-bit words they are rather than overflow.
TEST_F(Particles, AShardOfLeftoverBytesIsDrawnWithWrappedTips) {
    FxShard s{};
    // The largest whole number a 16.16 word can hold, paired with edges at both ends of the 16-bit
    // range and the longest length.
    s.point[0] = s.point[1] = s.point[2] = 0x7FFF0000;
    s.edge_a[0] = s.edge_a[1] = s.edge_a[2] = 32767;
    s.edge_b[0] = s.edge_b[1] = s.edge_b[2] = -32768;
    s.length = 32767;
    s.turn = 511;
    const std::vector<std::string> trace = trace_of([&] { fx_draw_shard_as(s, 3, FX_SHARD_WHITE); });
    // A lone packet: the shard was drawn, and this call adds no draw mode of its own.
    EXPECT_EQ(trace.size(), 1u);
}

}  // namespace
