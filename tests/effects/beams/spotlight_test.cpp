// The spotlight (kind 68) on field actor 1, through the real pool on a dirty slot.
#include "effects/scene_visuals/scene_fixture.h"

#include "effects/beams/beams.h"

namespace {

using Spotlight = SceneVisuals;

ObjectHead& actor1(int32_t x, int32_t z) {
    ObjectHead& a = g_field_actors[1].head;
    a.flags = OBJ_ACTIVE;
    a.x = x, a.z = z, a.height = 0;
    return a;
}

// The rows the shadow's two tiles cover: above the ring and below it.
int tile_rows(const std::vector<std::string>& trace) {
    int rows = 0;
    for (const std::string& t : trace_only(trace, "tile")) {
        float x = 0, y = 0, z = 0, w = 0, h = 0;
        std::sscanf(t.c_str() + t.find(" ("), " (%g,%g,%g) size=%g,%g", &x, &y, &z, &w, &h);
        rows += static_cast<int>(h);
    }
    return rows;
}

int active_streaks() {
    const FxStreak* s = reinterpret_cast<const FxStreak*>(reinterpret_cast<const FxBeam*>(fx_effect_scratch()) + 1);
    int n = 0;
    for (int i = 0; i < SPOT_STREAKS; i++) n += s[i].active;
    return n;
}

TEST_F(Spotlight, DarkensTheWholeScreenOpensTheSpotFollowsTheActorAndLiftsTheDarkness) {
    ObjectHead& a = actor1(16 * CELL, 16 * CELL);
    EffectObject* o = fx_kit_spawn(68);
    o->mode = 0;
    light_kit_frame();
    const FxBeam& b = *reinterpret_cast<const FxBeam*>(fx_effect_scratch());
    std::vector<int> frames(6);
    int streaks_after_state2 = 0, longest_late_streak = 0;
    while (o->flags && frames[5] < 100) {
        const int state = o->mode;
        const int before = active_streaks();
        const std::vector<std::string> t = light_kit_frame();
        frames[state]++;
        if (state <= 2) {
            // Ring radius 0: the two tiles meet and the whole screen is darkened.
            EXPECT_EQ(b.radius, 0);
            EXPECT_EQ(tile_rows(t), 240) << state;
            EXPECT_EQ(trace_count(t, "flat_triangle"), 0);
        }
        if (state == 1 && o->mode == 2) {
            EXPECT_EQ(b.shade, 48);
        }
        if (state == 3 && frames[3] == 8) {
            EXPECT_EQ(b.radius, 384);
        }
        if (state == 4 && frames[4] == 60) {
            a.x += 2 * CELL;  // the spot follows
            light_kit_frame();
            frames[4]++;
            EXPECT_EQ(b.bottom[0], a.x);
        }
        if (state > 2) {
            EXPECT_LE(active_streaks(), before) << "a streak started after state 2";
            if (active_streaks() > 0) longest_late_streak = frames[3] + frames[4] + frames[5];
        }
        if (state == 2 && o->mode == 3) streaks_after_state2 = active_streaks();
    }
    EXPECT_EQ(frames, (std::vector<int>{0, 16, 120, 30, 120, 16}));
    EXPECT_EQ(o->flags, 0);
    // Streaks started in the last frames of state 2 fly on into state 3 for at most 32 frames.
    EXPECT_GT(streaks_after_state2, 0);
    EXPECT_GT(longest_late_streak, 0);
    EXPECT_LE(longest_late_streak, 32);
}

TEST_F(Spotlight, TheConeDrawsOnlyItsFrontFacesAndEachStreakIsALineAndThreeFadingQuads) {
    struct Case {
        int32_t x;
        int at_least, at_most;
    };
    for (const Case c : {Case{16 * CELL, 16, 16}, Case{24 * CELL, 1, 15}}) {
        SCOPED_TRACE(c.x);
        SetUp();
        actor1(c.x, 16 * CELL);
        EffectObject* o = fx_kit_spawn(68);
        o->mode = 0;
        for (int f = 0; f < 1 + 16 + 120 + 8; f++) light_kit_frame();
        const std::vector<std::string> t = light_kit_frame();
        const int cone = trace_count(t, "flat_triangle");
        EXPECT_GE(cone, c.at_least);
        EXPECT_LE(cone, c.at_most);
        // Each of the 16 shadow quads, and the ring left undarkened: the tiles stop at it.
        EXPECT_EQ(trace_count(t, "flat_quad"), 16);
        EXPECT_LT(tile_rows(t), 240);
        const int streaks = trace_count(t, "flat_line");
        EXPECT_EQ(trace_count(t, "gouraud_quad"), 3 * streaks);
    }
}

}  // namespace
