// The scene-visual kinds' tests: the light kit's frames, an area whose model points the extra
// actors carry, the vertices of a traced packet and the frames until an object ends.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/data/game_state.h"
#include "core/data/area_state.h"
#include "effects/effects.h"
#include "field/actors/field_actor.h"
#include "field/map/area_record.h"
#include "support/kits/effects_kit.h"
#include "support/kits/light_kit.h"
#include "support/kits/packet_trace.h"

constexpr int32_t CELL = 0x10000;

struct TracedVertex {
    float x, y;
    unsigned u, v;
};

// The vertices of a traced packet: "(x,y,z" groups, with their "uv=" when the kind has one.
inline std::vector<TracedVertex> traced_vertices(const std::string& line) {
    std::vector<TracedVertex> out;
    for (size_t at = line.find(" ("); at != std::string::npos; at = line.find(" (", at + 2)) {
        TracedVertex t = {};
        float z = 0;
        const int n = std::sscanf(line.c_str() + at, " (%g,%g,%g uv=%u,%u", &t.x, &t.y, &z, &t.u, &t.v);
        if (n >= 3) out.push_back(t);
    }
    return out;
}

// The lines that contain `text`.
inline std::vector<std::string> lines_with(const std::vector<std::string>& lines, const std::string& text) {
    std::vector<std::string> out;
    for (const std::string& l : lines)
        if (l.find(text) != std::string::npos) out.push_back(l);
    return out;
}

class SceneVisuals : public ::testing::Test {
protected:
    const AreaRecord* saved_area = nullptr;
    uint16_t saved_number = 0;
    AreaRecord area{};
    // Model heights grow downward: point 1 stands 200 height units up.
    AreaModelPoint points[4] = {{0, 0, 0}, {0, 0, -100}, {16, 0, 40}, {-8, 32, 0}};

    void SetUp() override {
        light_kit_reset();
        saved_number = g_area_number;
        saved_area = g_area_records[0];
        area.model_points = points;
        area.model_point_count = 4;
        g_area_records[0] = &area;
        g_area_number = 0;
    }
    void TearDown() override {
        g_area_records[0] = saved_area;
        g_area_number = saved_number;
        g_field_draw_flags = 0x1F;
    }
    static ObjectHead& extra(int n, int32_t x, int32_t z, int32_t height = 0) {
        ObjectHead& a = g_extra_actors[n].head;
        a.flags = OBJ_ACTIVE;
        a.x = x;
        a.z = z;
        a.height = height;
        return a;
    }
    // Kit frames until the object is freed; the frames run (`limit` + 1 when it never was).
    static int frames_until_freed(const EffectObject* o, int limit) {
        for (int f = 1; f <= limit; f++) {
            light_kit_frame();
            if (o->flags == 0) return f;
        }
        return limit + 1;
    }
    // The map-row packets of the last frame (the kit's "R<row> ..." lines).
    static std::vector<std::string> rows() { return g_fx_kit.last_rows; }
};
