// The laser barriers (kinds 40, 42, 111, 138), read from the packets they commit and from the
// party members they turn back, and the conveyors' runner (kind 112).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "core/data/flags.h"
#include "core/data/game_state.h"
#include "core/data/area_state.h"
#include "core/data/mode_state.h"
#include "core/party/characters.h"
#include "effects/effects.h"
#include "effects/map_gimmicks/map_gimmicks.h"
#include "field/field.h"
#include "field/map/map.h"
#include "field/map/map_window.h"
#include "field/party/party_actor.h"
#include "platform/frame_loop.h"
#include "support/builders/sound_bank_builder.h"
#include "support/kits/effects_kit.h"

namespace {

constexpr int32_t cells(double c) { return static_cast<int32_t>(c * 65536); }
constexpr uint8_t KIND_BARRIER = 40;
constexpr uint8_t KIND_GATE = 42;
constexpr uint8_t KIND_AREA139 = 111;
constexpr uint8_t KIND_CONVEYORS = 112;
constexpr uint8_t KIND_AREA168 = 138;

// A packet's trace up to its first vertex: what it is, where and in which colour.
std::vector<std::string> shapes(const std::vector<std::string>& trace) {
    std::vector<std::string> out;
    for (const std::string& line : trace) {
        std::string s = line.substr(0, line.find(" ("));
        if (s[0] == 'R') s = s.substr(s.find(' ') + 1);  // the map row does not matter here
        out.push_back(s);
    }
    return out;
}
std::vector<std::string> repeat(const std::string& s, int n) { return std::vector<std::string>(n, s); }
std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
std::string page(int layer_or_row, int dither) {
    char s[96];
    std::snprintf(s, sizeof s, "%sdraw_mode tpage=0x%04X draw_on_display=0 dither=%d window=none",
                  layer_or_row >= 0 ? ("L" + std::to_string(layer_or_row) + " ").c_str() : "",
                  plat_texture_page_word(0, 1, 960, 0), dither);
    return s;
}
std::string rgb(int r, int g, int b) { return "rgb=" + std::to_string(r) + "," + std::to_string(g) + "," + std::to_string(b); }
// One beam of kinds 40 and 42 on layer 3.
std::vector<std::string> layer_beam(const std::string& colour) {
    return std::vector<std::string>{page(3, 1), "L3 flat_line " + colour} +
           repeat("L3 gouraud_triangle semi " + colour, 16) + repeat("L3 gouraud_quad semi " + colour, 2);
}

class Barriers : public ::testing::Test {
protected:
    void SetUp() override {
        fx_kit_reset();
        fx_kit_load_map(FieldMapBuilder(128, 96));
        g_mode_request = 0;
        g_field_flags = 0;
        g_party_count = 1;
        g_frame_counter = 0;
        for (const uint8_t f : {11, 13, 92, 93, 145}) sys_clear_flag(g_global_flags, f);
    }
    void TearDown() override {
        g_mode_request = 0;
        g_field_flags = 0;
    }
    static PartyActor& member(int slot, double x, double z, uint8_t mode = 1) {
        PartyActor& p = kit_party_member(slot, x, z, 3);
        p.head.mode = mode;
        p.head.state = 0;
        if (g_party_count <= slot) g_party_count = static_cast<uint8_t>(slot + 1);
        return p;
    }
    static bool caught(const PartyActor& p, uint8_t value) {
        return p.head.mode == 2 && p.head.state == 8 && p.head.parameter == value;
    }
    // Kind 40 as its event routine spawns it: colour 2, from (65.5, 16.5) to (77.5, 16.5).
    static EffectObject& barrier() {
        EffectObject* o = fx_kit_spawn(KIND_BARRIER);
        o->mode = 0;
        o->kind = 2;
        o->velocity_x = cells(65.5);
        o->velocity_z = o->carrier_offset = cells(16.5);
        o->carrier = cells(77.5);
        return *o;
    }
};

// ---- kind 40 ----

// With flag 11 clear nothing is drawn or guarded; once it is set the barrier goes through state 0
// and draws from the frame after.
TEST_F(Barriers, TheBarrierShowsOnlyWhileFlag11IsSet) {
    PartyActor& p = member(0, 68, 16);
    barrier();
    for (int i = 0; i < 3; i++) EXPECT_TRUE(fx_kit_frame_trace().empty()) << i;
    EXPECT_EQ(p.head.mode, 1);
    sys_set_flag(g_global_flags, 11);
    EXPECT_TRUE(fx_kit_frame_trace().empty());  // state 1 sees the flag
    EXPECT_TRUE(fx_kit_frame_trace().empty());  // state 0
    EXPECT_EQ(shapes(fx_kit_frame_trace()), layer_beam(rgb(128, 0, 0)));
    EXPECT_TRUE(caught(p, 2));
    sys_clear_flag(g_global_flags, 11);
    fx_kit_frame();
    EXPECT_TRUE(fx_kit_frame_trace().empty());
}

// The guarded corners are x 66-69 and 74-77 of row 16; members are left alone while the field
// holds the party or a request is pending.
TEST_F(Barriers, TheBarrierCatchesMembersInItsCellsOnly) {
    struct Case {
        const char* what;
        double x;
        uint16_t field_flags;
        uint8_t request;
        bool caught;
    };
    const Case cases[] = {
        {"x 68", 68, 0, 0, true},           {"x 76.5", 76.5, 0, 0, true},     {"x 70.5", 70.5, 0, 0, false},
        {"x 72", 72, 0, 0, false},          {"held 0x400", 68, 0x400, 0, false}, {"held 0x1000", 68, 0x1000, 0, false},
        {"a message", 68, 0, REQUEST_MESSAGE, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        sys_set_flag(g_global_flags, 11);
        PartyActor& p = member(0, c.x, 16);
        barrier();
        g_field_flags = c.field_flags;
        g_mode_request = c.request;
        fx_kit_frame();
        fx_kit_frame();
        EXPECT_EQ(caught(p, 2), c.caught);
    }
}

// The glow's radius at each end is the perspective size of 64 there, a pixel wider on odd frames.
TEST_F(Barriers, TheGlowFlickersByAPixel) {
    sys_set_flag(g_global_flags, 11);
    barrier();
    fx_kit_frame();
    float radius[2];
    for (int f = 0; f < 2; f++) {
        g_frame_counter = static_cast<uint32_t>(f);
        const std::vector<std::string> t = fx_kit_frame_trace();
        ASSERT_GE(t.size(), 3u);
        float x0, y0, x1, y1;
        ASSERT_EQ(std::sscanf(t[2].c_str(), "L3 gouraud_triangle semi rgb=128,0,0 (%f,%f,%*f) (%f,%f,", &x0, &y0, &x1, &y1), 4);
        radius[f] = std::hypot(x1 - x0, y1 - y0);
    }
    EXPECT_NEAR(radius[1] - radius[0], 1.0f, 0.01f);
    EXPECT_GT(radius[0], 1.0f);
}

// ---- kind 42 ----

// Flag 13 clear: beams 0 and 2 (blue and red); set: beam 1 (purple). A member at the guarded
// point (100.5, 21) faces the beam at z 21.5 and, in mode 1, gets script 2.
TEST_F(Barriers, TheGateTurnsMembersToItsBeam) {
    struct Case {
        double z;
        uint8_t mode;
        uint8_t facing;
    };
    for (const Case& c : {Case{21, 1, 5}, Case{21.9, 1, 1}, Case{21, 3, 5}}) {
        SCOPED_TRACE(testing::Message() << c.z << " mode " << int(c.mode));
        SetUp();
        PartyActor& p = member(0, 100.5, c.z, c.mode);
        fx_kit_place(KIND_GATE);
        fx_kit_frame();
        EXPECT_EQ(shapes(fx_kit_frame_trace()), layer_beam(rgb(0, 0, 128)) + layer_beam(rgb(128, 0, 0)));
        EXPECT_EQ(p.head.facing & 7, c.facing);
        EXPECT_EQ(caught(p, 2), c.mode == 1);
    }
    sys_set_flag(g_global_flags, 13);
    fx_kit_frame();
    EXPECT_EQ(shapes(fx_kit_frame_trace()), layer_beam(rgb(128, 0, 128)));
}

// ---- kind 111 ----

class Area139 : public Barriers {
protected:
    void SetUp() override {
        Barriers::SetUp();
        g_area_number = 139;
        window(80, 0);
    }
    // The map window over the barrier, so that its rows are drawn.
    static void window(int32_t x, int32_t z) {
        g_window_origin_x = x;
        g_window_origin_z = z;
    }
    static std::vector<std::string> row_beam(const std::string& colour) {
        return {page(-1, 1), "flat_line " + colour, "gouraud_quad semi " + colour, "gouraud_quad semi " + colour,
                page(-1, 0)};
    }
};

// Barrier A (zone 2, flag 92 clear): two segments of two beams each, linked by map row; a
// member in its cells under a pending request is pushed back in the first frame without one.
TEST_F(Area139, BarrierAPushesMembersBackOnceNothingIsPending) {
    g_area_entry_zone = 2;
    PartyActor& p = member(0, 92.4, 11);
    fx_kit_place(KIND_AREA139);
    g_mode_request = REQUEST_MESSAGE;
    fx_kit_frame();
    fx_kit_frame();
    EXPECT_EQ(p.head.mode, 1);
    g_mode_request = 0;
    fx_kit_frame();
    EXPECT_TRUE(caught(p, 2));
    EXPECT_EQ(p.head.facing & 7, 7);
    std::vector<std::string> four;
    for (int i = 0; i < 4; i++) four = four + row_beam(rgb(128, 128, 0));
    EXPECT_EQ(shapes(g_fx_kit.last_rows), four);
}

// Flag 92 switches barrier A off with sound 518 in that frame; cleared, the barrier comes back
// through state 0, one frame without beams.
TEST_F(Area139, Flag92SwitchesBarrierAOffAndBackOn) {
    g_area_entry_zone = 2;
    EffectObject* o = fx_kit_place(KIND_AREA139);
    fx_kit_frame();
    fx_kit_frame();
    EXPECT_EQ(g_fx_kit.last_rows.size(), 20u);
    sys_set_flag(g_global_flags, 92);
    {
        SoundEffectProbe off(518);
        fx_kit_frame();
        EXPECT_TRUE(off.played());
        EXPECT_EQ(o->mode, 3);
    }
    fx_kit_frame();
    EXPECT_TRUE(g_fx_kit.last_rows.empty());
    sys_clear_flag(g_global_flags, 92);
    {
        SoundEffectProbe on(518);
        fx_kit_frame();
        EXPECT_TRUE(on.played());
    }
    fx_kit_frame();  // state 0
    EXPECT_TRUE(g_fx_kit.last_rows.empty());
    fx_kit_frame();
    EXPECT_EQ(g_fx_kit.last_rows.size(), 20u);
}

// Barrier B (zone 3, flag 93 set) stands on the floor at its first point, (61.5, 68): here a
// raised one, 64 up; a member south of it is turned north and pushed back.
TEST_F(Area139, BarrierBStandsOnTheFloorAtItsFirstPoint) {
    FieldMapBuilder map(128, 96);
    for (int x = 58; x < 70; x++)
        for (int z = 64; z < 72; z++) map.flat(x, z, 2);
    fx_kit_load_map(map);
    window(50, 50);
    g_area_entry_zone = 3;
    sys_set_flag(g_global_flags, 93);
    PartyActor& p = member(0, 63, 67.5);
    p.head.height = 64 << 16;
    EffectObject* o = fx_kit_place(KIND_AREA139);
    fx_kit_frame();
    fx_kit_frame();
    EXPECT_EQ(o->mode, 2);
    EXPECT_EQ(o->height >> 16, 64);
    EXPECT_EQ(o->vertical_velocity, (64 + 512) << 16);  // the upper beam, drawn last
    EXPECT_EQ(o->velocity_x, cells(65.5));
    EXPECT_TRUE(caught(p, 2));
    EXPECT_EQ(p.head.facing & 7, 5);
    std::vector<std::string> four;
    for (int i = 0; i < 4; i++) four = four + row_beam(rgb(0, 16, 70));
    EXPECT_EQ(shapes(g_fx_kit.last_rows), four);
}

// ---- kind 138 ----

// The six cells at x 16 are blocked (137) while the barrier lives and get their own codes back
// when flag 145 ends it; three red beams with one draw-mode packet each.
TEST_F(Barriers, TheRedBarrierBlocksSixCellsAndGivesThemBack) {
    fx_kit_load_map(FieldMapBuilder(32, 32).attribute(16, 21, 0x85).attribute(16, 19, 0x44));
    EffectObject* o = fx_kit_place(KIND_AREA168);
    fx_kit_frame();
    for (const int z : {24, 23, 21, 20, 18, 17}) EXPECT_EQ(fld_read_attr_grid(16, z), 137) << z;
    EXPECT_EQ(fld_read_attr_grid(16, 19), 0x44);
    fx_kit_frame();
    const std::vector<std::string> beam = {page(-1, 1), "flat_line " + rgb(128, 0, 0),
                                           "gouraud_quad semi " + rgb(128, 0, 0), "gouraud_quad semi " + rgb(128, 0, 0)};
    EXPECT_EQ(shapes(g_fx_kit.last_rows), beam + beam + beam);
    sys_set_flag(g_global_flags, 145);
    fx_kit_frame();
    fx_kit_frame();
    EXPECT_EQ(o->flags, 0);
    EXPECT_EQ(fld_read_attr_grid(16, 21), 0x85);
    for (const int z : {24, 23, 20, 18, 17}) EXPECT_EQ(fld_read_attr_grid(16, z), 0) << z;
}

// ---- kind 112 ----

// In area 117 a member on the belt is taken up by the body (its bit in the mask); the members
// of the mask get their control mode back. While the field holds the party nothing happens.
TEST_F(Barriers, TheConveyorsRunTheAreasBodyAndHandMembersBack) {
    g_area_number = 117;
    for (const bool held : {false, true}) {
        SCOPED_TRACE(held ? "held" : "free");
        SetUp();
        g_area_number = 117;
        g_player_flags = 0;
        member(0, 38.5, 30, 7);
        member(1, 5, 5, 7);
        PartyActor& third = member(2, 6, 6, 7);
        EffectObject* o = fx_kit_spawn(KIND_CONVEYORS);
        o->parameter = 0x02;
        g_field_flags = held ? 0x400 : 0;
        fx_kit_frame();
        EXPECT_EQ(o->parameter, held ? 0x02 : 0x01);  // member 1 is off the belts, member 0 on one
        const PartyActor& lead = g_party_actors[0];
        EXPECT_EQ(lead.head.mode, held ? 7 : 1);
        EXPECT_EQ(lead.head.state, held ? 0 : 2);
        EXPECT_EQ(third.head.mode, 7);
    }
}

}  // namespace
