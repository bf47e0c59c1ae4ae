// Marker mode: walking the marker within reach of the leader, leaving it, the party facing it,
// its pointer and ring, and the field actors drawn meanwhile.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/data/game_state.h"
#include "core/data/area_state.h"
#include "core/data/mode_state.h"
#include "core/media/camera.h"
#include "field/actors/field_actor.h"
#include "field/actors/marker_actor.h"
#include "field/actors/view.h"
#include "field/field.h"
#include "field/map/map.h"
#include "field/objects/animation.h"
#include "field/objects/draw_pass.h"
#include "field/party/party.h"
#include "field/party/party_actor.h"
#include "platform/frame_loop.h"
#include "platform/input.h"
#include "platform/packets.h"
#include "support/kits/effects_kit.h"
#include "support/kits/field_kit.h"
#include "support/kits/packet_trace.h"
#include "support/kits/pad_kit.h"

namespace {

constexpr uint16_t PAD_RIGHT = 0x2000;  // facing 2: +x
// SetUp puts this mask and PAD_CAMERA into g_button_map, entries 1 and 3, so both buttons reach
// the mode through the configurable mapping. PAD_RIGHT and PAD_START are not entered there.
constexpr uint16_t PAD_DASH = 0x0040;
constexpr uint16_t PAD_START = 0x0800;
constexpr uint16_t PAD_CAMERA = 0x0008;

class MarkerModeTest : public ::testing::Test {
protected:
    // The order matters: the kit and the map come first, then the leader at cell (10, 10), and
    // fld_start_marker_actor() last, after the old marker has been wiped so no state carries over
    // between tests.
    void SetUp() override {
        fx_kit_reset();  // the camera, a flat map and the sprite layer
        FieldMapBuilder map(30, 30);
        fx_kit_load_map(map);
        g_field_flags = 0;
        g_player_flags = 0;
        g_area_flags = 0;
        // The mode counts as running while this request stands. The tests watch it to tell a
        // marker still in use from one that has finished leaving.
        g_mode_request = REQUEST_MARKER;
        g_auto_run = 0;
        g_button_map[1] = PAD_DASH;
        g_button_map[3] = PAD_CAMERA;
        g_pad1 = PadState{};
        g_game_submode = 0;
        g_view_scrolling = 0;
        kit_party_member(0, 10, 10, 3).head.mode = 14;
        g_marker_actor = FieldActor{};
        fld_start_marker_actor();
    }
    // One frame of marker mode and nothing else: the pad is set first because the update reads it.
    // What other passes would change, such as g_view_scrolling, the tests set by hand.
    void frame(uint16_t held) {
        kit_hold_pad(held);
        fld_update_marker_mode();
    }
    static ObjectHead& marker() { return g_marker_actor.head; }
    static PartyActor& leader() { return g_party_actors[0]; }
};

// Positions are 16.16 fixed point with one cell as 1 << 16. Half a cell in 8 frames is 0x1000 a
// frame, so nine frames give one finished half cell plus the first 0x1000 of the next.
TEST_F(MarkerModeTest, MarkerWalksWithinSixCellsOfTheLeaderAndNeverLeavesTheArea) {
    frame(0);
    EXPECT_EQ(marker().mode, 1);
    EXPECT_EQ(marker().x, 10 << 16);
    EXPECT_EQ(marker().slot, 0);
    // Walking: a half cell every 8 frames on facing 2.
    for (int i = 0; i < 9; i++) frame(PAD_RIGHT);
    EXPECT_EQ(marker().x, (10 << 16) + 0x8000 + 0x1000);
    EXPECT_EQ(g_mode_request, REQUEST_MARKER);
    // Six cells are 12 half cells of 8 frames, 96 frames in all, so 400 frames press against the
    // limit long after it is reached. The leader must not have moved with the marker.
    for (int i = 0; i < 400; i++) frame(PAD_RIGHT);
    EXPECT_EQ(marker().x, 16 << 16);  // six cells, and no further
    EXPECT_EQ(leader().head.x, 10 << 16);
    // The view followed it.
    EXPECT_EQ(g_view_target_x, 16 << 16);
    // An exit or area-change request never sticks: the mode's request stays.
    g_field_flags = 0xFFC0;
    frame(PAD_RIGHT);
    EXPECT_EQ(g_field_flags, 0);
    EXPECT_EQ(g_mode_request, REQUEST_MARKER);
}

// With dash held a frame moves 0x2000, and five frames reach 0x8000 + 0x2000. The dash also shows
// in the leader's speed index, 4 while it is held and 3 after release.
TEST_F(MarkerModeTest, DashRunsAndReleasingStopsOnTheLattice) {
    frame(0);
    for (int i = 0; i < 5; i++) frame(PAD_RIGHT | PAD_DASH);
    EXPECT_EQ(marker().x, (10 << 16) + 0x8000 + 0x2000);  // a half cell every 4 frames
    EXPECT_EQ(leader().state.script.speed_index, 4);
    // The release comes one frame into the second half cell. Three more frames of 0x2000 finish
    // it, 0xA000 + 0x6000 = 0x10000, and by the fourth the marker stands at cell 11 with no
    // velocity.
    frame(0);
    frame(0);
    frame(0);
    frame(0);
    EXPECT_EQ(marker().x, (11 << 16));
    EXPECT_EQ(marker().velocity_x, 0);
    EXPECT_EQ(leader().state.script.speed_index, 3);
}

// Leaving takes two stages: start hides the marker and sends the view back to the leader, and the
// request is dropped only once that scroll is over.
TEST_F(MarkerModeTest, CameraButtonStepsToTheLookSubStateAndStartLeaves) {
    frame(0);
    frame(PAD_CAMERA);
    EXPECT_EQ(g_game_submode, 1);
    EXPECT_EQ(marker().mode, 1);
    for (int i = 0; i < 17; i++) frame(PAD_RIGHT);
    for (int i = 0; i < 10; i++) frame(0);  // the step ends; the marker waits for input
    // The view is placed by hand one cell from the leader and 64 height units below him, so the
    // return path has known numbers: the height of 64 is spread over the 8 scroll steps, 8 a step.
    g_view_target_x = 11 << 16;
    g_view_target_z = 10 << 16;
    g_view_height = 0;
    leader().head.height = 64 << 16;
    frame(PAD_START);
    EXPECT_EQ(marker().mode, 3);
    EXPECT_TRUE(marker().flags & OBJ_HIDDEN);
    EXPECT_EQ(g_view_target_x, 10 << 16);
    EXPECT_EQ(g_view_scroll_speed, 32);
    EXPECT_EQ(g_view_height_step, 64 / 8);  // one cell back: 8 steps of 8192
    // While the view is reported as scrolling the mode must hold its request. Dropping it here
    // would give control back before the view has reached the leader.
    g_view_scrolling = 1;
    frame(0);
    EXPECT_EQ(g_mode_request, REQUEST_MARKER);
    g_view_scrolling = 0;
    frame(0);
    EXPECT_EQ(g_mode_request, REQUEST_NONE);
    // The view height is in whole units, while the leader's height of 64 << 16 carries 16 fraction
    // bits.
    EXPECT_EQ(g_view_height, 64);
}

TEST_F(MarkerModeTest, PartyTurnsToFaceTheMarker) {
    struct Case {
        int dx, dz;
        uint8_t facing;
    };
    // Offsets are in cells from the member at (10, 10): {1, -1} puts the marker at (11, 9) and
    // expects facing 2. With {0, 0} there is no direction to turn to, and the facing stays at the
    // 3 the member was built with.
    const Case cases[] = {{-1, -1, 0}, {1, 1, 4}, {-1, 1, 6}, {1, -1, 2}, {1, 0, 3},
                          {-1, 0, 7}, {0, 1, 5},  {0, -1, 1}, {0, 0, 3}};
    for (const Case& c : cases) {
        // The member is rebuilt for each case, so a facing left by the case before cannot satisfy
        // the next one.
        PartyActor& p = kit_party_member(1, 10, 10, 3);
        p.head.mode = 14;
        marker().x = (10 + c.dx) << 16;
        marker().z = (10 + c.dz) << 16;
        fld_leader_face_marker();
        EXPECT_EQ(p.head.facing & 7, c.facing) << c.dx << "," << c.dz;
        EXPECT_EQ(p.head.mode, 14);
    }
    // The same call also ends the waiting: once the marker request is gone, a member in mode 14
    // goes to mode 1 instead of turning.
    g_mode_request = REQUEST_NONE;
    fld_leader_face_marker();
    EXPECT_EQ(g_party_actors[1].head.mode, 1);
}

TEST_F(MarkerModeTest, PointerBobsOverARingOfThirtyTwoTrianglesOnTheGround) {
    frame(0);
    marker().x = 16 << 16;
    marker().z = 16 << 16;
    marker().parameter = 1;  // raised floor: everything into layer 3, where the trace sees it
    struct Case {
        uint32_t frame;
        int top_offset;  // from the projected point
        int radius;
    };
    // The cases fit a bob b that goes 0, 1, 2, 3, 3, 2, 1, 0, changing every second frame: the top
    // is at -24 - b and the radius is 56 - 2b. Frame 10 gives b = 2, hence -26 and 52.
    const Case cases[] = {{0, -24, 56}, {6, -27, 50}, {8, -27, 50}, {14, -24, 56}, {10, -26, 52}};
    for (const Case& c : cases) {
        g_frame_counter = c.frame;
        // Both the table and the frame's lists are emptied before each draw. Otherwise primitives
        // of the earlier cases would be counted again and the totals of 1 and 32 would not hold.
        plat_clear_ordering_table(g_cur_frame->ot.entry, OT_LAYERS);
        plat_reset_frame_lists();
        fld_draw_marker();
        plat_link_layers_into_ot();
        const std::vector<std::string> t = trace_ordering_table(&g_cur_frame->ot);
        // rfind with position 0 matches only at the start of the line, so this counts lines that
        // begin with the layer and the primitive name.
        const long quads = std::count_if(t.begin(), t.end(), [](const std::string& l) { return l.rfind("L3 textured_quad", 0) == 0; });
        const long triangles = std::count_if(t.begin(), t.end(), [](const std::string& l) { return l.rfind("L3 gouraud_triangle semi rgb=128,128,128", 0) == 0; });
        EXPECT_EQ(quads, 1) << c.frame;
        EXPECT_EQ(triangles, 32) << c.frame;
        // The pointer's top edge against the projection of the point 128 units up.
        const int32_t raised[3] = {marker().x, marker().z, marker().height + (128 << 16)};
        VertXYZ at{};
        sys_project_world_point(raised, &at);
        const auto quad = std::find_if(t.begin(), t.end(), [](const std::string& l) { return l.rfind("L3 textured_quad", 0) == 0; });
        char top[48];
        // The expected corner lies 6 pixels left of the projected point. The text stops after the
        // second comma, so only x and y of that corner are compared.
        std::snprintf(top, sizeof top, "(%d,%d,", static_cast<int>(at.x) - 6, static_cast<int>(at.y) + c.top_offset);
        EXPECT_NE(quad->find(top), std::string::npos) << c.frame << " " << *quad << " " << top;
        // The hand of the menu cursor on the system sheet at (960, 0), in its colour table.
        EXPECT_NE(quad->find("clut=0x7802 tpage=0x000F"), std::string::npos) << *quad;
        // The ring's centre is the marker's ground point in the field's axis order, its first rim
        // point the radius along map x.
        const int32_t ground[3] = {marker().x, marker().z, 0};
        // A radius unit is 512 in fixed point, 128 units to a cell. The widest ring, 56, therefore
        // reaches 28672, a little under half a cell.
        const int32_t rim[3] = {marker().x + c.radius * 512, marker().z, 0};
        VertXYZ centre{}, edge{};
        sys_project_world_point(ground, &centre);
        sys_project_world_point(rim, &edge);
        const auto tri = std::find_if(t.begin(), t.end(), [](const std::string& l) { return l.rfind("L3 gouraud_triangle", 0) == 0; });
        char want[96];
        std::snprintf(want, sizeof want, "(%g,%g,", centre.x, centre.y);
        EXPECT_NE(tri->find(want), std::string::npos) << *tri << " " << want;
        std::snprintf(want, sizeof want, "(%g,%g,", edge.x, edge.y);
        EXPECT_NE(tri->find(want), std::string::npos) << c.frame << " " << *tri << " " << want;
    }
    // Hidden: nothing.
    marker().flags |= OBJ_HIDDEN;
    // The last case left its primitives in the table, so it must be cleared again before an empty
    // trace can prove that the hidden marker draws nothing.
    plat_clear_ordering_table(g_cur_frame->ot.entry, OT_LAYERS);
    plat_reset_frame_lists();
    fld_draw_marker();
    plat_link_layers_into_ot();
    EXPECT_TRUE(trace_ordering_table(&g_cur_frame->ot).empty());
}

// The three actors share one cell, so position cannot explain the outcome: only actor 0 is queued.
TEST_F(MarkerModeTest, OnlyActorsWhoseSpritesAreOnTheListAreQueued) {
    const KitBytes sheet = kit_sprite_sheet({{31, 2, 0, 15, 0, 0, 1}, {32, 3, 0, 9, 64, 0, 2}});
    std::memcpy(g_data_image + DATA_AREA_SPRITE_TABLE - 4, sheet.data(), sheet.size());
    std::memset(g_field_actors, 0, sizeof g_field_actors);
    const uint16_t models[3] = {1, 2, 1};
    for (int i = 0; i < 3; i++) {
        FieldActor& a = g_field_actors[i];
        a.head.flags = OBJ_ACTIVE;
        a.head.model_id = models[i];
        a.head.x = a.head.z = 16 << 16;
    }
    // Actor 2 has the same model as the queued actor 0, which leaves its kind and draw flag as the
    // reason it is skipped.
    g_field_actors[2].head.kind = ACTOR_KIND_CHEST;
    g_field_actors[2].head.draw_flags = DRAW_MODEL_LAYER4;  // a chest on layer 4 is skipped
    g_sprite_count = 0;
    fld_queue_marked_actor_sprites();
    ASSERT_EQ(g_sprite_count, 1);
    EXPECT_EQ(g_sprite_list[0], &g_field_actors[0].head);
    // Actor 1 is not queued, yet the pass still writes the sprite layer into it.
    EXPECT_EQ(g_field_actors[1].head.layer, g_field_sprite_layer);
}

}  // namespace
