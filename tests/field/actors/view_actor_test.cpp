#include "field/actors/view_actor.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/data/data_files.h"
#include "core/data/game_state.h"
#include "core/data/area_state.h"
#include "core/data/mode_state.h"
#include "core/party/item_use.h"
#include "effects/effects.h"
#include "field/field.h"
#include "field/map/area_tables.h"
#include "field/map/map.h"
#include "field/map/map_window.h"
#include "field/actors/view.h"
#include "field/party/party_actor.h"
#include "platform/geometry.h"
#include "support/builders/move_script_assembler.h"
#include "support/kits/field_kit.h"

namespace {

using Asm = MoveScriptAssembler;

constexpr int32_t CELL = 0x10000;

class ViewActorTest : public ::testing::Test {
protected:
    const AreaRecord* saved_area = nullptr;
    AreaRecord area{};
    std::vector<uint8_t> bytes;
    AreaScript script{};

    void SetUp() override {
        saved_area = g_area_records[0];
        reset();
    }
    void reset() {
        plat_geo_init();
        g_area_number = 0;
        g_area_flags = 0;
        g_mode_request = 0;
        g_frame_index = 0;
        g_area_records[0] = &area;
        std::memset(&g_view_actor, 0, sizeof g_view_actor);
        std::memset(&g_cell_prims[0][0], 0, sizeof(g_cell_prims));
        FieldMapBuilder map(32, 32);
        map.ground_everywhere(0x00F80023);
        map.flat(20, 16, 3);  // a raised cell east of the start
        ASSERT_TRUE(kit_open_map(map));
        g_view_target_x = 16 * CELL;
        g_view_target_z = 16 * CELL;
        fld_init_map();
    }
    void TearDown() override {
        g_area_records[0] = saved_area;
        g_mode_request = 0;
    }
    // Starts `s` as view script 0 of the area.
    void start(const Asm& s) {
        bytes = s.bytes();
        script = AreaScript{bytes.data(), static_cast<uint32_t>(bytes.size())};
        area.view_scripts = &script;
        area.view_script_count = 1;
        fld_start_view_script(0);
    }
    // A field frame's view actor and map scroll.
    void frame() {
        fld_run_view_actor();
        fld_scroll_map();
        g_frame_index ^= 1;
    }
    // Frames until the view stands still; their count.
    int frames_until_still(int limit = 500) {
        int n = 0;
        do {
            frame();
            n++;
        } while (g_view_scrolling && n < limit);
        return n;
    }
    static int32_t view_x() { return (0x7FFF - g_view_pos_x) << 8; }
};

TEST_F(ViewActorTest, TiltAndTurnStepTowardTheirAngles) {
    g_view_tilt = -682;
    int trues = 0;
    while (fld_tilt_view(-90, -2)) trues++;
    EXPECT_EQ(trues, 15);  // the masked tilt falls by 22 a call from 3414
    EXPECT_EQ(g_view_tilt, 3072);
    EXPECT_FALSE(fld_tilt_view(30, 0));  // no step: the target at once
    EXPECT_EQ(g_view_tilt, 341);
    g_view_yaw = 0;
    trues = 0;
    while (fld_turn_view(45, 5)) trues++;
    EXPECT_EQ(trues, 9);  // 56 units a call up to 512
    EXPECT_EQ(g_view_yaw, 512);
}

TEST_F(ViewActorTest, TheTimedYawTurnEndsExactlyOnItsTarget) {
    struct Case {
        uint8_t speed_index, facing;
        int16_t start;
        int8_t steps;
        int frames;  // calls after the first that still turn; 0: set at once
    };
    const Case cases[] = {
        {3, 0, 512, 10, 40},
        {3, 2, 512, 10, 80},    // facings 2 and 6 take twice as long
        {3, 0, 3000, 10, 40},   // a yaw past half a turn ends on the target too
        {0, 0, 512, 10, 0},     // no speed
        {3, 0, 512, 0, 0},      // no steps
        {8, 0, 512, 10, 10},    // faster than a half cell a frame: a frame per half cell
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "speed " << int(c.speed_index) << " facing " << int(c.facing)
                                        << " start " << c.start << " steps " << int(c.steps));
        g_view_actor.script.speed_index = c.speed_index;
        g_view_actor.head.facing = c.facing;
        g_view_yaw = c.start;
        g_view_yaw_frames = 0;
        if (c.frames == 0) {
            EXPECT_FALSE(fld_animate_view_yaw(15, c.steps));
            EXPECT_EQ(g_view_yaw, 170);
            continue;
        }
        EXPECT_TRUE(fld_animate_view_yaw(15, c.steps));
        EXPECT_EQ(g_view_yaw, c.start);  // the first call only prepares
        for (int i = 1; i < c.frames; i++) ASSERT_TRUE(fld_animate_view_yaw(15, c.steps)) << i;
        EXPECT_FALSE(fld_animate_view_yaw(15, c.steps));
        EXPECT_EQ(g_view_yaw, 170);
    }
}

TEST_F(ViewActorTest, AViewStepGlidesTheViewByItsHalfCells) {
    start(Asm().step(3, 2).halt());
    frame();
    EXPECT_EQ(g_view_scroll_speed, 32);
    EXPECT_EQ(g_view_target_x, 17 * CELL);  // one cell in +x
    EXPECT_EQ(g_view_actor.head.state, VIEW_STATE_STEP);
    EXPECT_EQ(frames_until_still(), 7);  // 8 frames in all, the first above
    EXPECT_EQ(view_x(), 17 * CELL);
    frame();  // the step's end
    EXPECT_EQ(g_view_actor.head.state, VIEW_STATE_SCRIPT);
    EXPECT_EQ(g_view_actor.script.steps_left, 0);

    // Onto the raised cell: the view height rises on the way and ends on the ground there.
    reset();
    start(Asm().op(0xF2, {3, 8}).halt());
    const int32_t ground = fld_ground_height(20 * CELL, 16 * CELL);
    ASSERT_GT(ground, 0);
    frame();
    frames_until_still();
    frame();
    EXPECT_EQ(g_view_target_x, 20 * CELL);
    EXPECT_EQ(g_view_height, ground);
}

TEST_F(ViewActorTest, ViewStepsAtSpeedsWithoutWholeFramesCutAtOnce) {
    for (uint8_t speed : {0, 8}) {
        SCOPED_TRACE(int(speed));
        reset();
        start(Asm().op(0xE8, {speed}).op(0xF2, {3, 8}).halt());
        frame();  // the speed
        frame();  // the step: the view is rebuilt at its end
        EXPECT_EQ(g_view_target_x, 20 * CELL);
        EXPECT_EQ(view_x(), 20 * CELL);
        EXPECT_EQ(g_view_scrolling, 0);
        EXPECT_EQ(g_view_height, fld_ground_height(20 * CELL, 16 * CELL));
        frame();
        EXPECT_EQ(g_view_actor.head.state, VIEW_STATE_SCRIPT);
    }
}

TEST_F(ViewActorTest, APlaceCommandCutsOrGlides) {
    // Cut: the whole view is rebuilt at the spot in one frame.
    start(Asm().op(0x0D, {20, 0, 16, 1}).halt());
    frame();
    EXPECT_EQ(g_view_target_x, 20 * CELL);
    EXPECT_EQ(g_view_target_z, 16 * CELL + 0x8000);
    EXPECT_EQ(view_x(), 20 * CELL);
    EXPECT_EQ(g_view_scrolling, 0);
    EXPECT_EQ(g_view_actor.head.facing, 0);

    // Glide: four cells at 8 x 4 per frame, the flag cleared at the end.
    reset();
    start(Asm().op(0x83).op(0x0D, {20, 0, 16, 0}).halt());
    frame();  // the flag
    frame();  // the place
    EXPECT_EQ(g_view_actor.head.state, VIEW_STATE_PAN);
    EXPECT_EQ(g_view_scroll_speed, 32);
    EXPECT_EQ(g_view_target_x, 20 * CELL);
    EXPECT_TRUE(g_view_actor.script.flags & VIEW_GLIDE_NEXT_PLACE);
    EXPECT_EQ(frames_until_still(), 31);  // 32 frames in all
    frame();
    EXPECT_EQ(g_view_actor.head.state, VIEW_STATE_SCRIPT);
    EXPECT_EQ(g_view_actor.script.flags & VIEW_GLIDE_NEXT_PLACE, 0);
    EXPECT_EQ(g_view_height, fld_ground_height(20 * CELL, 16 * CELL));

    // A glide to where the view already is only clears the flag.
    reset();
    start(Asm().op(0x83).op(0x0D, {16, 0, 16, 0}).halt());
    frame();
    frame();
    EXPECT_EQ(g_view_actor.script.flags & VIEW_GLIDE_NEXT_PLACE, 0);
    EXPECT_EQ(g_view_actor.head.state, VIEW_STATE_SCRIPT);
    EXPECT_EQ(g_view_target_x, 16 * CELL);

    // Nearer than half a cell there are no frames to glide over: it cuts.
    reset();
    g_view_target_x = 16 * CELL + 0x4000;
    fld_init_map();
    start(Asm().op(0x83).op(0x0D, {16, 0, 16, 0}).halt());
    frame();
    frame();
    EXPECT_EQ(g_view_target_x, 16 * CELL);
    EXPECT_EQ(view_x(), 16 * CELL);
    EXPECT_EQ(g_view_actor.script.flags & VIEW_GLIDE_NEXT_PLACE, 0);
    EXPECT_EQ(g_view_actor.head.state, VIEW_STATE_SCRIPT);
}

TEST_F(ViewActorTest, MessageHeightAndEndStates) {
    // A talk waits until the message has closed.
    start(Asm().op(0xE3, {5}).pause(0).halt());
    frame();
    EXPECT_EQ(g_mode_request, REQUEST_MESSAGE);
    EXPECT_EQ(g_view_actor.head.state, VIEW_STATE_MESSAGE);
    frame();
    EXPECT_EQ(g_view_actor.head.state, VIEW_STATE_MESSAGE);
    g_mode_request = 0;
    frame();
    EXPECT_EQ(g_view_actor.head.state, VIEW_STATE_SCRIPT);
    EXPECT_EQ(g_view_actor.script.flags & VIEW_WAIT_MESSAGE, 0);

    // The height alone moves to 400 over 4 frames.
    reset();
    start(Asm().op(0xF4, {0x01, 0x90, 4}).pause(0).halt());
    const int32_t before = g_view_height;
    frame();
    EXPECT_EQ(g_view_actor.head.state, VIEW_STATE_HEIGHT);
    frame();
    EXPECT_EQ(g_view_height, before + (400 - before) / 4);
    for (int i = 0; i < 3; i++) frame();
    EXPECT_EQ(g_view_height, 400);
    frame();
    EXPECT_EQ(g_view_actor.head.state, VIEW_STATE_SCRIPT);
    EXPECT_EQ(g_view_actor.script.flags & VIEW_HEIGHT_MOVE, 0);

    // The end: idle again, at the resting speed.
    reset();
    start(Asm().op(0xE8, {5}).op(0xEF).halt());
    frame();
    frame();
    EXPECT_EQ(g_view_actor.head.mode, 0);
    EXPECT_EQ(g_view_actor.head.state, 0);
    EXPECT_EQ(g_view_actor.script.speed_index, SPEED_INDEX_REST);
    EXPECT_EQ(g_view_actor.script.flags & VIEW_SCRIPT_ENDED, 0);
}

TEST_F(ViewActorTest, AScriptStartsAtTheViewTargetAndClearingLeavesTheActorIdle) {
    g_view_actor.script.flags = 0xFF;
    g_view_actor.script.pause = 9;
    g_view_actor.script.program_counter = 40;
    g_view_actor.head.state = VIEW_STATE_PAN;
    g_view_target_x = 20 * CELL;
    start(Asm().pause(3).halt());
    EXPECT_EQ(g_view_actor.head.mode, 1);
    EXPECT_EQ(g_view_actor.head.state, 0);
    EXPECT_EQ(g_view_actor.script.flags, 0);
    EXPECT_EQ(g_view_actor.script.pause, 0);
    EXPECT_EQ(g_view_actor.script.program_counter, 0);
    EXPECT_EQ(g_view_actor.script.saved_facing, 0x80);
    EXPECT_EQ(g_view_actor.head.x, 20 * CELL);
    EXPECT_EQ(g_view_actor.head.height >> 16, fld_ground_height(20 * CELL, 16 * CELL));
    EXPECT_EQ(g_view_height, fld_ground_height(20 * CELL, 16 * CELL));
    frame();
    EXPECT_EQ(g_view_actor.script.pause, 3);
    fld_clear_view_actor_state();
    EXPECT_EQ(g_view_actor.head.mode, 0);
    EXPECT_EQ(g_view_actor.head.state, 0);
    EXPECT_EQ(g_view_actor.head.sub_state, 0);
    frame();
    EXPECT_EQ(g_view_actor.script.pause, 3);  // idle: nothing runs
}

TEST_F(ViewActorTest, TheLockSetsAndClearsBothBits) {
    g_player_flags = 0x0400;
    g_event_scene_flags = 0x01;
    EXPECT_EQ(fld_lock_player(), 0x41);
    EXPECT_EQ(g_player_flags, 0x0500);
    fld_unlock_player();
    EXPECT_EQ(g_player_flags, 0x0400);
    EXPECT_EQ(g_event_scene_flags, 0x01);
}

TEST_F(ViewActorTest, ObjectUtilities) {
    const std::pair<ObjectHead*, uint32_t> classes[] = {
        {&g_view_actor.head, OBJECT_CLASS_VIEW_ACTOR},        {&g_party_actors[2].head, OBJECT_CLASS_PARTY_ACTOR},
        {&g_field_actors[29].head, OBJECT_CLASS_FIELD_ACTOR}, {&g_extra_actors[3].head, OBJECT_CLASS_EXTRA_ACTOR},
        {&g_effect_objects[4], OBJECT_CLASS_OTHER},           {nullptr, OBJECT_CLASS_OTHER},
    };
    for (auto [o, c] : classes) {
        g_current_object = o;
        EXPECT_EQ(fld_current_object_class(), c);
    }
    g_current_object = nullptr;

    std::memset(g_field_actors, 0, sizeof g_field_actors);
    for (int i = 0; i < 5; i++) g_field_actors[i].head.flags = OBJ_ACTIVE;
    g_field_actors[2].head.flags = 0;
    EXPECT_EQ(fld_find_free_actor(), 2);
    for (FieldActor& a : g_field_actors) a.head.flags = OBJ_HIDDEN;  // any flag counts as in use
    EXPECT_EQ(fld_find_free_actor(), ACTOR_NONE);
    std::memset(g_field_actors, 0, sizeof g_field_actors);

    g_party_actors[1].head.sub_state = 7;
    fld_set_party_actor_mode2(1, 0x89);
    EXPECT_EQ(g_party_actors[1].head.mode, 2);
    EXPECT_EQ(g_party_actors[1].head.state, 8);
    EXPECT_EQ(g_party_actors[1].head.sub_state, 0);
    EXPECT_EQ(g_party_actors[1].head.parameter, 0x89);
}

}  // namespace
