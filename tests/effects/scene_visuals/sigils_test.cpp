// The flame shape (kind 32), the diamonds and their ring (33, 34), the line stars (35, 36), the
// flash disc (37), the light domes (38, 39) and the sigil between two actors (45), through the
// real pool on dirty slots.
#include "scene_fixture.h"

#include <algorithm>
#include <cmath>

#include "core/media/camera.h"
#include "core/ui/message_window.h"
#include "effects/fx_draw.h"
#include "effects/fx_draw_lights.h"
#include "field/map/map_window.h"
#include "field/party/party_actor.h"
#include "platform/frame_loop.h"
#include "support/builders/sound_bank_builder.h"

namespace {

using Sigils = SceneVisuals;

// Slot n taken by a ray onto a point the area does not list: it draws nothing and never ends.
void occupy(int n) {
    EffectObject& o = g_effect_objects[n];
    o.flags = OBJ_ACTIVE;
    o.slot = 1;
    // Set by hand, so that the object skips its start step and keeps the carrier values given
    // here.
    o.mode = 1;
    o.carrier = 0;
    // The fixture's area lists four points, 0 to 3, so 99 is well past them.
    o.carrier_offset = 99;
}

// A line star's reach and inner length, as its record from vel_x holds them.
std::pair<uint16_t, int16_t> star_reach_inner(const EffectObject& s) {
    uint16_t reach;
    int16_t inner;
    // Copied as bytes because the star's record lies over object fields of other types: the reach
    // is unsigned at byte 12, the inner length signed at byte 18.
    std::memcpy(&reach, reinterpret_cast<const uint8_t*>(&s) + 12, 2);
    std::memcpy(&inner, reinterpret_cast<const uint8_t*>(&s) + 18, 2);
    return {reach, inner};
}

ObjectHead& leader_at(int32_t x, int32_t z, int32_t height = 0) {
    ObjectHead& l = g_party_actors[0].head;
    l.x = x;
    l.z = z;
    l.height = height;
    return l;
}

TEST_F(Sigils, TheDiamondRingReportsAbout165FramesAfterItsChildrenAlsoWhenSomeWereNeverMade) {
    struct Case {
        const char* name;
        int free_slots;     // the pool's slots left free for the ring and its children
        bool child_replaced;  // one child's slot taken by another kind after it started
    };
    for (const Case c : {Case{"all five", 20, false}, Case{"two never made", 4, false}, Case{"one replaced", 20, true}}) {
        SCOPED_TRACE(c.name);
        SetUp();
        // Fills the pool from its end. With 4 free slots, 16 are taken, so the ring gets one slot
        // and just three of its five children find room.
        for (int i = 20 - c.free_slots; i-- > 0;) occupy(EFFECT_OBJECT_COUNT - 1 - i);
        EffectObject* o = fx_kit_spawn(34);
        o->mode = 0;
        o->x = o->z = 16 * CELL;
        o->height = 0;
        // The ring reports by moving this cell on from 4 to 5, which is what the loop below waits
        // for.
        g_script_scratch[0] = 4;
        light_kit_frame();
        light_kit_frame();  // the children start and draw
        const std::vector<std::string> t = trace_only(g_fx_kit.last_trace, "gouraud_triangle");
        // The ring itself uses one free slot: 4 free give 3 children, while 6 or more give all
        // five. Each child draws two triangles.
        const size_t made = c.free_slots >= 6 ? 5 : c.free_slots - 1;
        ASSERT_EQ(t.size(), 2 * made);
        EXPECT_NE(t[0].find("L1 gouraud_triangle semi rgb=64,64,64"), std::string::npos) << t[0];
        // Slot 1 holds a child by now. Writing another kind over it means that this child can
        // never finish, and the ring must not wait for it.
        if (c.child_replaced) occupy(1);
        int frames = 0;
        while (g_script_scratch[0] == 4 && frames < 400) {
            light_kit_frame();
            frames++;
        }
        // The same count in all three cases: the report does not depend on how many children were
        // made or survived.
        EXPECT_EQ(frames, 165);
        EXPECT_EQ(g_script_scratch[0], 5);
        EXPECT_EQ(o->flags, 0);
    }
}

TEST_F(Sigils, TheLineStarsComeFourAQuarterTurnApartAndEndWhenTheirOuterLengthFallsBelow0) {
    leader_at(16 * CELL, 16 * CELL);
    EffectObject* o = fx_kit_spawn(36);
    o->mode = 0;
    light_kit_frame();
    // The view has to be loaded before a point is projected, so both happen here, between two kit
    // frames, for the leader's own position.
    const VertXYZ centre = [] {
        sys_load_camera_view();
        return fx_project_point(16 * CELL, 16 * CELL, 0);
    }();
    light_kit_frame();
    const std::vector<std::string> lines = trace_only(g_fx_kit.last_trace, "gouraud_line");
    ASSERT_EQ(lines.size(), 4u);
    std::vector<std::pair<float, float>> tips;
    for (const std::string& l : lines) {
        const std::vector<TracedVertex> v = traced_vertices(l);
        // Taken relative to the centre, so that the lengths and angles below can be worked out
        // directly from the pairs.
        tips.push_back({v[1].x - centre.x, v[1].y - centre.y});
    }
    // Each line is compared with the next, and the fourth with the first again. Equal lengths and
    // a dot product near 0 put them a quarter turn apart; the tolerance grows with the squared
    // length, plus 2 for short lines.
    for (int i = 0; i < 4; i++) {
        const auto [ax, ay] = tips[i];
        const auto [bx, by] = tips[(i + 1) % 4];
        EXPECT_NEAR(std::hypot(ax, ay), std::hypot(bx, by), 1.5);
        EXPECT_NEAR(ax * bx + ay * by, 0, 0.05 * (ax * ax + ay * ay) + 2);  // at right angles
    }
    // The two frames already run are added to those counted here, 26 in all.
    EXPECT_EQ(frames_until_freed(o, 60) + 2, 26);
}

TEST_F(Sigils, TheStarEmitterStarts48StarsIn96Frames) {
    leader_at(16 * CELL, 16 * CELL);
    EffectObject* o = fx_kit_spawn(35);
    o->mode = 0;
    int stars = 0, frames = 0;
    while (o->flags && frames < 200) {
        light_kit_frame();
        frames++;
        // A star counts only while it still has its starting values, reach 1536 and inner length
        // 256, so that it is counted in its first frame and not again as it moves.
        for (const EffectObject& s : g_effect_objects)
            stars += s.flags && s.slot == 36 && s.mode == 1 && star_reach_inner(s) == std::pair<uint16_t, int16_t>{1536, 256};
    }
    // One frame to start and 96 that emit 48 stars, which is one star every second frame.
    EXPECT_EQ(frames, 97);
    EXPECT_EQ(stars, 48);
}

// The rim's distance from the centre of the disc's first triangle (angle 0), or -1.
float disc_radius(const std::vector<std::string>& trace) {
    for (const std::string& l : trace)
        if (l.find("gouraud_triangle") != std::string::npos) {
            // Vertex 0 is the centre and vertex 1 the rim at angle 0, on the same level, so the
            // difference in x is the radius itself.
            const std::vector<TracedVertex> v = traced_vertices(l);
            return v[1].x - v[0].x;
        }
    return -1;
}

TEST_F(Sigils, TheFlashDiscReachesRadius60InItsSixthFrameFlickersByAPixelAndShrinksAway) {
    leader_at(16 * CELL, 16 * CELL, 32 * CELL);
    SoundEffectProbe chime(520);
    EffectObject* o = fx_kit_spawn(37);
    o->mode = 0;
    std::vector<float> radii;
    int chimed_at = 0;
    for (int f = 1; f <= 400 && o->flags; f++) {
        light_kit_frame();
        radii.push_back(disc_radius(g_fx_kit.last_trace));
        // The probe is not cleared, so only the first frame in which it has played is kept.
        if (chime.played() && !chimed_at) chimed_at = f;
    }
    // Stops here if the run was too short, because the checks below index as far as radii[321].
    ASSERT_GE(radii.size(), 323u);
    // radii[n] belongs to frame n + 1. The start frame draws no disc (-1), then the radius grows
    // by 15 a frame from 0 to 60, and the 61 is the flicker.
    EXPECT_EQ(std::vector<float>(radii.begin(), radii.begin() + 7), (std::vector<float>{-1, 0, 15, 30, 45, 60, 61}));
    EXPECT_EQ(radii[7], 60);
    EXPECT_EQ(chimed_at, 6 + 41);
    // 255 frames held, then 60 down to 0.
    EXPECT_EQ(radii.size(), 6u + 255 + 61 + 1);
    EXPECT_EQ(radii[6 + 255], 60);
    // After 6 + 255 entries the radius falls by one a frame, so 60 is at index 261 and 0 at index
    // 321. The last entry is the frame that frees the disc.
    EXPECT_EQ(radii[6 + 255 + 60], 0);
    const VertXYZ p = [] {
        sys_load_camera_view();
        return fx_project_point(16 * CELL, 16 * CELL, 32 * CELL);
    }();
    EXPECT_EQ(o->screen_y, fx_screen_int(p.y));
}

TEST_F(Sigils, TheDomeLightsItsLowerCircleOnlyForItsFirst256PhaseUnits) {
    EffectObject* o = fx_kit_spawn(38);
    o->mode = 0;
    o->x = o->z = 16 * CELL;
    o->height = 0;
    light_kit_frame();
    int frames = 0, lit_lower = 0;
    while (o->flags && frames < 200) {
        light_kit_frame();
        frames++;
        const std::vector<std::string> q = trace_only(g_fx_kit.last_trace, "gouraud_quad");
        // A frame that draws no dome has no corner to look at, but it still counts as a frame of
        // the run.
        if (q.empty()) continue;
        ASSERT_EQ(q.size(), 16u);
        const std::string black = "rgb=0,0,0)";  // the last corner is a lower one
        // The packet's text ends with its last corner, so comparing the end of the line shows
        // whether the lower circle is lit in this frame.
        lit_lower += q[0].compare(q[0].size() - black.size(), black.size(), black) != 0;
    }
    EXPECT_EQ(frames, 81);  // phases 0 to 1280 by 16
    // 256 phase units at 16 a frame are 16 frames; after them the lower circle is black.
    EXPECT_EQ(lit_lower, 16);
}

TEST_F(Sigils, TheDomeEmitterStartsADomeOnTheGroundEvery16Frames) {
    FieldMapBuilder map(32, 32);
    // Only the emitter's own cell is raised, so a dome with a height other than 0 must have taken
    // it from the ground under the emitter.
    map.flat(20, 20, 2);
    fx_kit_load_map(map);
    EffectObject* o = fx_kit_spawn(39);
    o->mode = 0;
    o->x = o->z = 20 * CELL + 0x8000;
    light_kit_frame();
    int domes = 0;
    for (int f = 0; f < 64; f++) {
        light_kit_frame();
        // A dome is counted only while velocity_x is 16, the sign of one just started. Without
        // that, each dome would be counted in every frame it lives.
        for (const EffectObject& d : g_effect_objects)
            if (d.flags && d.slot == 38 && d.mode == 1 && d.velocity_x == 16) {
                domes++;
                EXPECT_EQ(d.height, fx_ground_word(o->x, o->z));
                EXPECT_NE(d.height, 0);
            }
    }
    EXPECT_EQ(domes, 4);
}

TEST_F(Sigils, TheFlameSwellsRisesTurnsAndShootsOffIn131Frames) {
    EffectObject* o = fx_kit_spawn(32);
    o->mode = 0;
    o->x = o->z = 16 * CELL;
    o->height = 0;
    light_kit_frame();
    EXPECT_EQ(trace_count(g_fx_kit.last_trace, "gouraud_triangle"), 16);
    // The five phases in turn, 100 frames: the height comes from the 12 that rise by 64, and the
    // angle from 32 x 4 - 12 x 6 + 24 x 3 = 128.
    for (int f = 0; f < 32 + 16 + 12 + 24 + 16; f++) light_kit_frame();
    EXPECT_EQ(o->mode, 6);
    EXPECT_EQ(o->height, 12 * 64 * CELL);
    EXPECT_EQ(o->angle_x, 32 * 4 - 12 * 6 + 24 * 3);
    const int32_t z = o->z;
    EXPECT_EQ(frames_until_freed(o, 40), 30);
    // The speed grows by 8192 each frame, so 30 frames cover 8192 x (1 + 2 + ... + 30) = 8192 x
    // 465. With the start frame and the 100 above, the run is 131 frames.
    EXPECT_EQ(o->z - z, 8192 * (30 * 31 / 2));
}

TEST_F(Sigils, TheActorSigilOpensItsMessageHands49BeforeTheCurtainRisesAnd50AsItEnds) {
    g_field_actors[0].head.float_screen_x = 100;
    g_field_actors[1].head.float_screen_x = 180;
    g_field_actors[0].head.float_screen_y = g_field_actors[1].head.float_screen_y = 140;
    g_window_origin_x = g_window_origin_z = 12;  // the anchor's row, (28, 24) cells, in the window
    EffectObject* o = fx_kit_spawn(45);
    o->mode = 0;
    g_message_flags = 0;
    light_kit_frame();
    std::vector<std::string> events = g_fx_kit.events;
    // Sorted, because the test asks only that both events come in the first frame, not which is
    // first.
    std::sort(events.begin(), events.end());
    EXPECT_EQ(events, (std::vector<std::string>{"message 20", "request 2"}));
    int frames = 1, at49 = 0;
    float y_at_49 = 0;
    while (o->flags && frames < 500) {
        light_kit_frame();
        frames++;
        // Caught in the first frame that shows 49, since the value stays there until the sigil
        // ends.
        if (g_script_scratch[0] == 49 && !at49) {
            at49 = frames;
            EXPECT_EQ(o->mode, 6);
            float y;
            // The curtain's height is kept as a float at byte 16 of the object, so it is copied
            // out as bytes.
            std::memcpy(&y, reinterpret_cast<const uint8_t*>(o) + 16, sizeof y);
            y_at_49 = y;
            EXPECT_EQ(y, 140);  // not risen yet
        }
        // Frame 182, forty frames into the longest phase, when all three parts are on screen
        // together.
        if (o->mode == 4 && frames == 1 + 50 + 1 + 90 + 40) {
            // Rings, streaks and the curtain, all linked at the anchor's row.
            EXPECT_EQ(lines_with(rows(), "gouraud_quad").size(), 8u * 16 + 8);
            EXPECT_GT(lines_with(rows(), "flat_quad").size(), 10u);
        }
        // Left out in the frame that frees the object, because that is the frame in which the
        // message may be marked finished.
        if (o->flags) {
            EXPECT_EQ(g_message_flags & MSG_FINISHED, 0) << frames;
        }
    }
    // The phases up to the curtain add up to frame 278; 15 more and the freeing frame make 294.
    EXPECT_EQ(at49, 1 + 50 + 1 + 90 + 129 + 7);
    EXPECT_EQ(frames, at49 + 15 + 1);
    EXPECT_EQ(g_script_scratch[0], 50);
    EXPECT_NE(g_message_flags & MSG_FINISHED, 0);
    // Still 0 if 49 was never seen, in which case the check of the curtain's height inside the
    // loop would not have run.
    EXPECT_NE(y_at_49, 0);
}

}  // namespace
