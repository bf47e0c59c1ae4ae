// The light pillars: kinds 178 to 184 settle once and then draw the flickering cylinder every
// frame; the step triggers around them start cast script 0.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "areas/area_code.h"
#include "areas/areas.h"
#include "core/data/flags.h"
#include "core/data/game_state.h"
#include "core/data/area_state.h"
#include "core/party/characters.h"
#include "effects/effects.h"
#include "events/event_core.h"
#include "field/field.h"
#include "field/map/area_tables.h"
#include "field/map/map_window.h"
#include "field/objects/draw_pass.h"
#include "field/party/party_actor.h"
#include "platform/frame_loop.h"
#include "platform/packets.h"
#include "support/kits/area_kit.h"
#include "support/kits/effects_kit.h"
#include "support/kits/packet_trace.h"

namespace {

constexpr uint8_t k_draw_row_prims = 0x10;  // g_field_draw_flags: the rows' packets

struct PillarFrame {
    uint32_t bytes;                  // of the packet area the effect pool wrote
    std::vector<std::string> lines;  // the row packets, as the draw pass links them
};

// One frame of the live effect objects through their rows of the kind table (the runner is
// the effect pool's, which these tests do not link) on fresh lists; then the map rows' packets
// linked as the draw pass links them (no ground, no sprites).
PillarFrame pillar_frame() {
    PillarFrame f;
    plat_clear_ordering_table(g_cur_frame->ot.entry, OT_LAYERS);
    plat_reset_frame_lists();
    const uint8_t* before = g_prim_cursor;
    for (EffectObject& o : g_effect_objects) {
        if (!(o.flags & OBJ_ACTIVE)) continue;
        g_current_object = &o;
        g_effect_kinds[o.slot]();
    }
    f.bytes = static_cast<uint32_t>(g_prim_cursor - before);
    plat_clear_ordering_table(g_cur_frame->ot.entry, OT_LAYERS);
    g_field_draw_flags = k_draw_row_prims;
    g_sprite_count = 0;
    g_deferred_cell_count = 0;
    fld_draw_map_rows();
    plat_link_layers_into_ot();
    // The draw pass's own draw mode (page 149) is not the pillar's.
    for (const std::string& l : trace_ordering_table(&g_cur_frame->ot))
        if (l.find("tpage=0x0095") == std::string::npos) f.lines.push_back(l);
    return f;
}

// The greys of each Gouraud quad's two edges (vertex 0, vertex 2), sorted: the trace lists the
// segments by map row, and the sixteen steps of the ring are sixteen different pairs.
std::vector<std::pair<int, int>> grey_steps(const std::vector<std::string>& lines) {
    std::vector<std::pair<int, int>> out;
    for (const std::string& l : lines) {
        if (l.find("gouraud_quad") == std::string::npos) continue;
        unsigned first = 0, second = 0;
        const size_t p = l.find("rgb=");
        std::sscanf(l.c_str() + p, "rgb=%u", &first);
        const size_t q = l.find("rgb=", l.find("rgb=", p + 1) + 1);  // vertex 2
        std::sscanf(l.c_str() + q, "rgb=%u", &second);
        out.emplace_back(static_cast<int>(first), static_cast<int>(second));
    }
    std::sort(out.begin(), out.end());
    return out;
}

class LightPillar : public ::testing::Test {
protected:
    void SetUp() override {
        fx_kit_reset();
        g_frame_counter = 0;
    }
};

TEST_F(LightPillar, SettlesOnceAtTheRaisedGroundAndKeepsIt) {
    FieldMapBuilder map(32, 32);
    for (int x = 0; x < 32; x++)
        for (int z = 0; z < 32; z++) map.flat(x, z, 0);
    map.flat(16, 16, 4);  // 4 corner units: 128 height units
    fx_kit_load_map(map);
    EffectObject* o = fx_kit_place(184);
    o->x = 16 << 16 | 0x8000;
    o->z = 16 << 16 | 0x8000;
    o->height = 0x12345678;
    pillar_frame();
    EXPECT_EQ(o->mode, 1);
    EXPECT_EQ(o->height, 128 << 16);
    // A later change of the map leaves it where it settled.
    map.flat(16, 16, 8);
    fx_kit_load_map(map);
    for (int i = 0; i < 3; i++) pillar_frame();
    EXPECT_EQ(o->mode, 1);
    EXPECT_EQ(o->height, 128 << 16);
    EXPECT_EQ(o->flags, OBJ_ACTIVE);  // never ends by itself
}

TEST_F(LightPillar, EachFrameDraws48PacketsWhoseGreysRiseFallAndCloseFourApartOnOddFrames) {
    EffectObject* o = fx_kit_place(178);
    o->x = 16 << 16;
    o->z = 16 << 16;
    pillar_frame();  // settles
    // 32 up by 4 to 48 at angle 1024, down to 16 at 3072, up to 32 again.
    std::vector<int> ring = {32};
    for (int i = 0; i < 16; i++) ring.push_back(ring.back() + (i < 4 || i >= 12 ? 4 : -4));
    ASSERT_EQ(ring[4], 48);
    ASSERT_EQ(ring[12], 16);
    ASSERT_EQ(ring[16], 32);
    for (uint32_t frame : {2u, 3u}) {
        g_frame_counter = frame;
        const PillarFrame f = pillar_frame();
        EXPECT_EQ(f.bytes, 1472u) << frame;
        ASSERT_EQ(f.lines.size(), 48u) << frame;
        for (size_t i = 0; i < 48; i += 3) {
            EXPECT_NE(f.lines[i].find("draw_mode tpage=0x002F draw_on_display=0 dither=1"), std::string::npos) << f.lines[i];
            EXPECT_NE(f.lines[i + 1].find("gouraud_quad semi"), std::string::npos) << f.lines[i + 1];
            EXPECT_NE(f.lines[i + 2].find("draw_mode tpage=0x002F draw_on_display=0 dither=0"), std::string::npos)
                << f.lines[i + 2];
        }
        const int odd = frame & 1 ? 4 : 0;
        std::vector<std::pair<int, int>> want;
        for (int i = 0; i < 16; i++) want.emplace_back(ring[i] + odd, ring[i + 1] + odd);
        std::sort(want.begin(), want.end());
        EXPECT_EQ(grey_steps(f.lines), want) << frame;
    }
}

TEST_F(LightPillar, TwoFramesDrawTheSameGeometry) {
    EffectObject* o = fx_kit_place(181);
    o->x = 15 << 16;
    o->z = 17 << 16;
    pillar_frame();
    g_frame_counter = 6;
    const PillarFrame a = pillar_frame();
    g_frame_counter = 7;
    const PillarFrame b = pillar_frame();
    ASSERT_EQ(a.lines.size(), b.lines.size());
    // Only the rgb values differ.
    auto strip = [](std::string l) {
        for (size_t p = l.find("rgb="); p != std::string::npos; p = l.find("rgb=", p + 1)) {
            const size_t e = l.find_first_of(" )", p);
            l.erase(p, e - p);
        }
        return l;
    };
    for (size_t i = 0; i < a.lines.size(); i++) EXPECT_EQ(strip(a.lines[i]), strip(b.lines[i])) << i;
    EXPECT_NE(a.lines[1], b.lines[1]);
}

// ---- the step triggers ----

struct TriggerArea {
    uint16_t area;
    int8_t (*trigger)(int32_t, int32_t);
    int px, pz;       // the pillar's tile
    uint8_t zone;
    bool flag_51;     // needs global flag 51
    bool module_13;   // needs flag 16 of module 13
};

const TriggerArea k_trigger_areas[] = {
    {36, area_036_step_trigger, 71, 36, 2, true, false},   {59, area_059_step_trigger, 71, 42, 2, true, false},
    {100, area_100_step_trigger, 70, 52, 3, true, false},  {112, area_112_step_trigger, 12, 88, 3, true, true},
    {116, area_116_step_trigger, 71, 52, 2, true, false},  {143, area_143_step_trigger, 56, 101, 1, false, false},
    {146, area_146_step_trigger, 69, 43, 1, true, false},
};

class PillarTrigger : public ::testing::Test {
protected:
    void SetUp() override {
        std::memset(g_global_flags, 0, sizeof g_global_flags);
        std::memset(g_module_flag_blocks, 0, sizeof g_module_flag_blocks);
        g_party_count = 1;
        g_party_actors[0].head.flags = OBJ_ACTIVE;
    }
    // Whether the trigger took the step, and ran the area's cast script 0 (which locks the
    // player) with scratch byte 0 cleared.
    static bool steps(AreaKit& kit, const TriggerArea& a, int tile_x, int tile_z, uint8_t facing) {
        g_player_flags = 0;
        g_script_scratch[0] = 0x5A;
        g_party_actors[0].head.facing = facing;
        const int8_t taken = a.trigger(tile_x << 16 | 0x8000, tile_z << 16);
        const bool cast = (g_player_flags & 0x100) != 0;
        EXPECT_EQ(taken != 0, cast) << kit.area;
        EXPECT_EQ(g_script_scratch[0], cast ? 0 : 0x5A) << kit.area;
        return taken != 0;
    }
};

TEST_F(PillarTrigger, TakesAStepOntoTheNineCellsFacingUpOrLeftInItsZoneWithItsFlags) {
    // The area data: cast script 0 for any party of one or more, member 0 on party move script
    // 0, which ends at once.
    static const uint8_t k_data[] = {0x81, 0, 0xFF};
    static const AreaScript k_cast_list[] = {{k_data, 2}};
    static const AreaScript k_party_list[] = {{k_data + 2, 1}};
    const uint8_t* const saved_data = g_area_data;
    g_area_data = k_data;
    for (const TriggerArea& a : k_trigger_areas) {
        SetUp();
        AreaKit kit(a.area);
        kit.code = *g_area_code[a.area];  // the area's own tables, with the record below
        kit.record.cast_scripts = k_cast_list;
        kit.record.cast_script_count = 1;
        kit.record.party_move_scripts = k_party_list;
        kit.record.party_move_script_count = 1;
        kit.install();
        g_area_entry_zone = a.zone;
        sys_set_flag(g_global_flags, 51);
        sys_set_flag(g_module_flag_blocks[13], 16);
        for (int dx = -2; dx <= 2; dx++)
            for (int dz = -2; dz <= 2; dz++)
                for (uint8_t f = 0; f < 8; f++) {
                    const bool inside = dx >= -1 && dx <= 1 && dz >= -1 && dz <= 1;
                    const bool facing = f == 0 || f == 6 || f == 7;
                    EXPECT_EQ(steps(kit, a, a.px + dx, a.pz + dz, f), inside && facing)
                        << a.area << " " << dx << "," << dz << " facing " << int(f);
                }
        // Through the story's step fall-back too.
        g_party_actors[0].head.facing = 7;
        g_player_flags = 0;
        EXPECT_EQ(evt_area_step_triggers(a.px << 16, a.pz << 16), 1) << a.area;
        // Another zone; then each flag missing.
        g_area_entry_zone = a.zone + 1;
        EXPECT_FALSE(steps(kit, a, a.px, a.pz, 0)) << a.area;
        g_area_entry_zone = a.zone;
        sys_clear_flag(g_global_flags, 51);
        EXPECT_EQ(steps(kit, a, a.px, a.pz, 0), !a.flag_51) << a.area;
        sys_set_flag(g_global_flags, 51);
        sys_clear_flag(g_module_flag_blocks[13], 16);
        EXPECT_EQ(steps(kit, a, a.px, a.pz, 0), !a.module_13) << a.area;
    }
    g_area_data = saved_data;
}

}  // namespace
