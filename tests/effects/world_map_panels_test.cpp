// The world-map panels (kind 88) and clouds (set-piece sub-kinds 2 and 3), and the information
// routines of global event routine 27, on a synthetic world-map area.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "areas/world_map_areas.h"
#include "core/data/game_state.h"
#include "core/data/area_state.h"
#include "core/data/mode_state.h"
#include "core/party/characters.h"
#include "core/ui/message_window.h"
#include "effects/effects.h"
#include "effects/set_piece.h"
#include "effects/world_map.h"
#include "events/global_events.h"
#include "extras/extras.h"
#include "field/field.h"
#include "field/actors/view.h"
#include "field/map/map.h"
#include "field/map/map_window.h"
#include "field/objects/effect_slots.h"
#include "field/party/party_actor.h"
#include "platform/frame_loop.h"
#include "support/doubles/gameloop_doubles.h"
#include "support/kits/effects_kit.h"

namespace {

constexpr uint8_t KIND_PANELS = 88;
constexpr uint8_t KIND_SET_PIECE = 24;

class WorldMapPanels : public ::testing::Test {
protected:
    void SetUp() override {
        FieldMapBuilder map(64, 64);
        map.attribute(10, 10, CELL_ENTRANCE_INFO).attribute(12, 10, CELL_FISHING_SPOT);
        fx_kit_world_map(map);
        g_party_file = 0;
        g_world_map_hud_mode = 0;
        g_field_draw_flags = 0x1F;
        g_button_map[0] = 0x20;  // confirm on the button of glyph 10
        g_button_map[6] = 0x10;  // information on the button of glyph 6
        g_view_target_x = 5 << 16;
        g_view_target_z = 5 << 16;
    }
    static EffectObject* spawn(uint8_t kind, uint8_t parameter = 0) { return fx_kit_place(kind, parameter); }
};

// One runner pass on fresh packet lists (the panels and clouds commit packets every frame).
void frame() { fx_kit_frame_trace(); }

// The sprites of one frame's trace with a texture origin and size, as "x,y" strings.
std::vector<std::string> sprites_at(const std::vector<std::string>& trace, int u, int v, int w, int h) {
    char key[64];
    std::snprintf(key, sizeof key, "uv=%d,%d clut=0x7B80 size=%d,%d", u, v, w, h);
    std::vector<std::string> out;
    for (const std::string& l : trace) {
        if (l.find(" sprite ") == std::string::npos || l.find(key) == std::string::npos) continue;
        const size_t open = l.find('('), comma = l.find(',', l.find(',', open) + 1);
        out.push_back(l.substr(open + 1, comma - open - 1));
    }
    return out;
}
// The y of the action panel's background (or -999 when it is not drawn).
int panel_y(const std::vector<std::string>& t) {
    const std::vector<std::string> s = sprites_at(t, 0, 0, 112, 48);
    return s.empty() ? -999 : std::stoi(s[0].substr(s[0].find(',') + 1));
}
int plate_y(const std::vector<std::string>& t) {
    const std::vector<std::string> s = sprites_at(t, 0, 56, 128, 24);
    return s.empty() ? -999 : std::stoi(s[0].substr(s[0].find(',') + 1));
}

TEST_F(WorldMapPanels, ActionPanelSlidesInFourFramesAndFollowsTheDisplayMode) {
    g_player_flags = 0x100;  // locked: the panel waits before sliding in
    EffectObject* o = spawn(KIND_PANELS);
    std::vector<int> ys;
    for (int i = 0; i < 3; i++) ys.push_back(panel_y(fx_kit_frame_trace()));
    EXPECT_EQ(ys, (std::vector<int>{-999, -999, -999}));
    g_player_flags = 0;
    ys.clear();
    for (int i = 0; i < 6; i++) ys.push_back(panel_y(fx_kit_frame_trace()));
    EXPECT_EQ(ys, (std::vector<int>{-999, -32, -16, 0, 16, 16}));
    // Once out, a lock no longer hides it; mode 1 keeps it; mode 2 slides it out in 4 frames.
    g_player_flags = 0x100;
    g_world_map_hud_mode = 1;
    EXPECT_EQ(panel_y(fx_kit_frame_trace()), 16);
    g_world_map_hud_mode = 2;
    ys.clear();
    for (int i = 0; i < 6; i++) ys.push_back(panel_y(fx_kit_frame_trace()));
    EXPECT_EQ(ys, (std::vector<int>{16, 0, -16, -32, -48, -999}));
    // Back to mode 0 while it slides out: it turns and comes back.
    g_player_flags = 0;
    g_world_map_hud_mode = 0;
    EXPECT_EQ(panel_y(fx_kit_frame_trace()), -999);  // hidden: starts again at -48
    EXPECT_EQ(panel_y(fx_kit_frame_trace()), -32);
    g_world_map_hud_mode = 2;
    EXPECT_EQ(panel_y(fx_kit_frame_trace()), -16);  // still sliding in this frame
    g_world_map_hud_mode = 0;
    EXPECT_EQ(panel_y(fx_kit_frame_trace()), 0);
    EXPECT_EQ(o->flags, OBJ_ACTIVE);
}

TEST_F(WorldMapPanels, PlateStaysItsFirstNinetyFramesThenShowsOnlyInModeZero) {
    g_world_map_hud_mode = 1;
    EffectObject* o = spawn(KIND_PANELS);
    frame();  // set-up
    std::vector<int> ys;
    for (int i = 0; i < 6; i++) ys.push_back(plate_y(fx_kit_frame_trace()));
    EXPECT_EQ(ys, (std::vector<int>{-999, 230, 220, 210, 200, 200}));
    // The frame it arrives, then 90 counted frames (the last one already starts the slide).
    int shown = 2;
    while (plate_y(fx_kit_frame_trace()) == 200) shown++;
    EXPECT_EQ(shown, 91);
    EXPECT_EQ(o->parameter, 1);
    ys.clear();
    for (int i = 0; i < 4; i++) ys.push_back(plate_y(fx_kit_frame_trace()));
    EXPECT_EQ(ys, (std::vector<int>{220, 230, 240, -999}));
    // Mode 0 brings it back; an open message sends it away while the panel stays.
    g_world_map_hud_mode = 0;
    for (int i = 0; i < 5; i++) frame();
    std::vector<std::string> t = fx_kit_frame_trace();
    EXPECT_EQ(plate_y(t), 200);
    EXPECT_EQ(panel_y(t), 16);
    g_mode_request = 2;
    EXPECT_EQ(plate_y(fx_kit_frame_trace()), 200);  // turns to leave
    t = fx_kit_frame_trace();
    EXPECT_EQ(plate_y(t), 210);
    EXPECT_EQ(panel_y(t), 16);
    // Nothing is drawn while the field draws neither screen sprites, sprites, models nor rows.
    g_field_draw_flags = 0x04;
    t = fx_kit_frame_trace();
    EXPECT_EQ(plate_y(t), -999);
    EXPECT_EQ(panel_y(t), -999);
}

TEST_F(WorldMapPanels, PanelLinesShowTheActionsOfTheCellAhead) {
    struct Case {
        int cx;
        uint16_t field_flags, player_flags;
        uint8_t party_file;
        uint16_t confirm_binding;
        bool cover1, cover2, cover3;
        int glyphs_lit, glyphs_dim;
    };
    const Case cases[] = {
        {5, 0, 0, 0, 0x20, true, true, false, 0, 2},          // plain cell
        {10, 0, 0, 0, 0x20, false, false, true, 2, 0},        // entrance: both lit, no escape
        {12, 0, 0, 0, 0x20, false, false, true, 2, 0},        // fishing cell
        {5, 0x1000, 0, 0, 0x20, false, true, true, 1, 1},     // world-map window
        {5, 0, 0, 12 | 128, 0x20, true, true, true, 0, 2},    // party file 12
        {5, 0, 0x4000, 0, 0x20, true, true, true, 0, 2},      // escape barred by the flag
        {5, 0, 0, 0, 0x100, true, true, false, 0, 1},         // confirm on a button with no glyph
    };
    for (const Case& c : cases) {
        SetUp();
        g_view_target_x = c.cx << 16;
        g_view_target_z = 10 << 16;
        if (c.cx == 5) g_view_target_z = 5 << 16;
        g_field_flags = c.field_flags;
        g_party_file = c.party_file;
        g_button_map[0] = c.confirm_binding;
        spawn(KIND_PANELS);
        for (int i = 0; i < 5; i++) frame();  // out at y 16
        g_player_flags = c.player_flags;
        const std::vector<std::string> t = fx_kit_frame_trace();
        ASSERT_EQ(panel_y(t), 16) << c.cx;
        EXPECT_EQ(sprites_at(t, 8, 80, 56, 16).size(), c.cover1 ? 1u : 0u) << c.cx;
        EXPECT_EQ(sprites_at(t, 8, 96, 56, 8).size(), c.cover2 ? 1u : 0u) << c.cx;
        EXPECT_EQ(sprites_at(t, 8, 104, 56, 16) == std::vector<std::string>{"64,40"}, c.cover3) << c.cx;
        // Glyph 10 (confirm) lit at u 64, dim at u 72, v 96; glyph 6 (information) at v 80.
        const size_t lit = sprites_at(t, 64, 96, 8, 8).size() + sprites_at(t, 64, 80, 8, 8).size();
        const size_t dim = sprites_at(t, 72, 96, 8, 8).size() + sprites_at(t, 72, 80, 8, 8).size();
        EXPECT_EQ(lit, static_cast<size_t>(c.glyphs_lit)) << c.cx;
        EXPECT_EQ(dim, static_cast<size_t>(c.glyphs_dim)) << c.cx;
    }
}

TEST_F(WorldMapPanels, CompassNeedleIsCentredBesideThePanel) {
    spawn(KIND_PANELS);
    for (int i = 0; i < 5; i++) frame();
    const std::vector<std::string> t = fx_kit_frame_trace();
    // No camera turn: the needle lies along x, 20 pixels either side of (x + 2, y + 2) = (42, 42).
    const auto it = std::find_if(t.begin(), t.end(), [](const std::string& l) { return l.find("gouraud_quad") != std::string::npos; });
    ASSERT_NE(it, t.end());
    EXPECT_NE(it->find("L1 gouraud_quad rgb=255,0,0 (22,42,"), std::string::npos) << *it;
    EXPECT_NE(it->find("(62,42,0 rgb=0,0,255)"), std::string::npos) << *it;
}

// Clouds: set pieces of sub-kind 2 (large) and 3 (small) through the set-piece dispatch.
class WorldMapClouds : public WorldMapPanels {
protected:
    EffectObject* cloud(uint8_t sub_kind, int cx, int cz) {
        EffectObject* o = spawn(KIND_SET_PIECE, sub_kind);
        o->x = cx << 16;
        o->z = cz << 16;
        return o;
    }
};

TEST_F(WorldMapClouds, CloudsDriftFromTheirStartOffsetAndWrapPastTheMap) {
    g_frame_counter = 0x25;  // a start offset of 5 cells
    EffectObject* big = cloud(2, 10, 10);
    EffectObject* small = cloud(3, 10, 10);
    frame();  // the set-piece initialisation
    g_frame_counter = 0x25;
    frame();
    EXPECT_EQ(big->z, (15 << 16) + 0x800);
    EXPECT_EQ(small->z, (15 << 16) + 0xC00);
    // Without map rows nothing moves.
    g_field_draw_flags = 0x0F;
    frame();
    EXPECT_EQ(big->z, (15 << 16) + 0x800);
    g_field_draw_flags = 0x1F;
    // Past depth (64) + 8 it comes back at -8 with its fraction.
    big->z = (72 << 16) + 0xF800;
    frame();
    EXPECT_EQ(big->z, (-8 * 65536) + 0x0000);
    big->z = (72 << 16) + 0xF000;
    frame();
    EXPECT_EQ(big->z, (72 << 16) + 0xF800);
    frame();
    EXPECT_EQ(big->z, -8 * 65536);
}

TEST_F(WorldMapClouds, CloudQuadIsDrawnUnlessFarInBothAxes) {
    struct Case {
        int cx, cz;
        bool drawn;
    };
    const Case cases[] = {{5, 5, true}, {40, 5, true}, {5, 40, true}, {40, 40, false}};
    for (const Case& c : cases) {
        SetUp();
        g_frame_counter = 0x10;  // no start offset
        cloud(2, c.cx, c.cz);
        frame();
        g_frame_counter = 0x10;  // pulse 15: half size 512 + 15
        const std::vector<std::string> t = fx_kit_frame_trace();
        const auto n = std::count_if(t.begin(), t.end(), [](const std::string& l) {
            return l.rfind("L4 textured_quad", 0) == 0;
        });
        EXPECT_EQ(n, c.drawn ? 1 : 0) << c.cx << "," << c.cz;
    }
}

TEST_F(WorldMapClouds, FlatFormDrawsAGroundShadowUnderTheCloud) {
    g_area_number = 104;
    g_frame_counter = 0x10;
    cloud(3, 5, 5);
    frame();
    const std::vector<std::string> t = fx_kit_frame_trace();
    const auto layer = [&](const char* prefix) {
        return std::count_if(t.begin(), t.end(), [&](const std::string& l) { return l.rfind(prefix, 0) == 0; });
    };
    EXPECT_EQ(layer("L5 textured_quad"), 1);
    EXPECT_EQ(layer("L4 textured_quad"), 1);
}

TEST_F(WorldMapClouds, ShadowCopiesTheDrawnCellsUnderTheCloud) {
    FieldMapBuilder map(64, 64);
    map.ground_everywhere(0x11);
    fx_kit_load_map(map);
    g_view_target_x = g_view_target_z = 32 << 16;
    fld_init_map();
    fld_scroll_map();
    g_frame_counter = 0x10;
    EffectObject* o = cloud(2, 32, 32);
    frame();
    o->z = (32 << 16) + 0x8000 - 0x800;  // half a cell in after this frame's drift
    g_frame_counter = 0x10;
    int cells = 0;
    for (int r = 0; r < 9; r++)
        for (int c = 0; c < 8; c++) cells += fld_cell_prim(32 + c - 2, 32 + r - 2) != nullptr;
    ASSERT_GT(cells, 0);
    uint8_t* const before = g_prim_cursor;
    g_current_object = o;
    fx_draw_world_map_module();
    const ptrdiff_t added = g_prim_cursor - before;
    EXPECT_EQ(added, static_cast<ptrdiff_t>((1 + cells) * sizeof(PrimTexturedQuad)));
    // The first shadow: cell (30, 30) if drawn, its corners' positions, page 0x5B, colour 40.
    const PrimTexturedQuad* cell = fld_cell_prim(30, 30);
    ASSERT_NE(cell, nullptr);
    const auto* q = reinterpret_cast<const PrimTexturedQuad*>(before + sizeof(PrimTexturedQuad));
    EXPECT_EQ(q->v[1].word, 0x5B);
    EXPECT_EQ(q->v[0].word, 0x78CB);
    EXPECT_EQ(q->head.r, 40);
    for (int i = 0; i < 4; i++) EXPECT_EQ(q->v[i].x, cell->v[i].x);
    // u = column x 10, v = row x 10 - half a cell's 5 texels + 160.
    EXPECT_EQ(q->v[0].u, 0);
    EXPECT_EQ(q->v[3].u, 10);
    EXPECT_EQ(q->v[0].v, 155);
    EXPECT_EQ(q->v[3].v, 165);
}

// Information routines: global event routine 27 while it runs.
class WorldMapInfo : public WorldMapPanels {
protected:
    void SetUp() override {
        WorldMapPanels::SetUp();
        g_event_routine = 27;
        g_event_routine_state = 0;
        g_event_module = 1;
        g_message_id = 0xFFFF;
        std::memset(g_name_strings, 0xAA, sizeof g_name_strings);
        std::memset(g_largest_catch, 0, sizeof g_largest_catch);
    }
    static void put_leader(int cx, int cz) {
        g_party_actors[0].head.x = cx << 16;
        g_party_actors[0].head.z = cz << 16;
    }
    // Runs the routine's first frame; answers the message opened, or -1.
    static int open() {
        fx_run_world_map_info();
        return g_event_routine_state == 1 ? g_message_id : -1;
    }
};

TEST_F(WorldMapInfo, EntranceRowsGiveTheMessageOfTheStoryModule) {
    struct Case {
        uint16_t area, next;
        int8_t module;
        int message;
    };
    const Case cases[] = {
        {16, 3, 7, 5}, {16, 3, 8, 13}, {16, 0, 8, 8}, {16, 0, 9, 14}, {45, 51, 2, 3}, {45, 51, 3, 4},
        {33, 8, 1, 5},   // entrance only: whatever the cell
        {104, 101, 5, 4},  // always message 4
        {121, 130, 5, 2}, {121, 104, 5, 4}, {121, 7, 5, 5},  // the destination list
        {16, 200, 5, -1},  // a destination without a row: nothing
    };
    for (const Case& c : cases) {
        SetUp();
        g_area_number = c.area;
        g_next_area = c.next;
        g_event_module = c.module;
        put_leader(10, 10);  // an entrance cell
        EXPECT_EQ(open(), c.message) << c.area << " " << c.next << " " << int(c.module);
        if (c.message < 0) {
            EXPECT_EQ(g_event_routine, 0);
            EXPECT_EQ(g_player_flags & 0x100, 0);
        }
    }
}

TEST_F(WorldMapInfo, FishingCellListsTheSpotsFish) {
    // Area 16's point 1 is (48, 36), spot 1: record 1 (fish 2, 3, 22), message 23.
    FieldMapBuilder map(64, 64);
    map.attribute(48, 36, CELL_FISHING_SPOT);
    fx_kit_load_map(map);
    put_leader(48, 36);
    static const uint8_t fixed[16] = {'K', 'I', 'N', 'D', '2', '2'};
    std::memcpy(g_fish_kind22_name, fixed, sizeof fixed);
    g_largest_catch[22] = 40;
    EXPECT_EQ(open(), 23);
    EXPECT_STREQ(reinterpret_cast<const char*>(g_name_strings[0]), "????????");
    EXPECT_STREQ(reinterpret_cast<const char*>(g_name_strings[1]), "????????");
    EXPECT_STREQ(reinterpret_cast<const char*>(g_name_strings[2]), "KIND22");
    EXPECT_EQ(g_name_strings[3][0], 0xAA);  // the list ended
    EXPECT_EQ(g_player_flags & 0x100, 0x100);
    EXPECT_EQ(g_mode_request, 2);
    // The routine ends when the message has closed.
    fx_run_world_map_info();
    EXPECT_EQ(g_event_routine, 27);
    g_mode_request = 0;
    fx_run_world_map_info();
    EXPECT_EQ(g_event_routine, 0);
    EXPECT_EQ(g_event_routine_state, 0);
    EXPECT_EQ(g_player_flags & 0x100, 0);

    // A cell that is no point of the list, and an area without a record: nothing opens.
    SetUp();
    put_leader(12, 10);
    EXPECT_EQ(open(), -1);
    EXPECT_EQ(g_event_routine, 0);
    SetUp();
    g_area_number = 17;
    EXPECT_EQ(open(), -1);
    EXPECT_EQ(g_event_routine, 0);
}

TEST_F(WorldMapInfo, SingleSpotListsRecordZeroAwayFromEntrances) {
    g_area_number = 151;
    put_leader(5, 5);
    EXPECT_EQ(open(), 22);
    EXPECT_STREQ(reinterpret_cast<const char*>(g_name_strings[4]), "????????");
    EXPECT_EQ(g_name_strings[5][0], 0xAA);
}

// Through the routine table: in an area with no world-map module (index 11, past the eleven
// routines) the routine ends in its first frame and opens nothing.
TEST_F(WorldMapInfo, GlobalRoutine27EndsAtOnceOutsideTheWorldMaps) {
    g_area_number = 17;
    g_event_routine_param = 3;
    ASSERT_EQ(fx_find_world_map_module(), 11);
    evt_run_global_event_routine();
    EXPECT_EQ(g_event_routine, 0);
    EXPECT_EQ(g_event_routine_state, 0);
    EXPECT_EQ(g_event_routine_param, 0);
    EXPECT_NE(g_mode_request, 2);
}

// Area 104's routine holds the trails back without key item 10; every other area's sends four.
TEST_F(WorldMapInfo, KindNinetyTwoGoesToTheAreasOwnRoutine) {
    for (uint16_t area : {104, 121, 16}) {
        for (EffectObject& e : g_effect_objects) e.flags = 0;
        g_area_number = area;
        // The model looks its entry up in the area's record, which these tests do not load.
        const AreaRecord* saved = g_area_records[area];
        g_area_records[area] = nullptr;
        spawn(92);
        frame();
        g_area_records[area] = saved;
        int live = 0;
        for (const EffectObject& e : g_effect_objects) live += e.flags != 0 && e.slot == 92;
        EXPECT_EQ(live, area == 104 ? 1 : 5) << area;
    }
}

}  // namespace
