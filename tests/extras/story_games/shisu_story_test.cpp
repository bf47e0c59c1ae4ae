// The mixing game as a story scene meets it: the scene asks for game mode 10 and, back in the
// field, continues at the sub-step the game wrote and reads scratch byte 3.
#include <gtest/gtest.h>

#include "core/data/game_state.h"
#include "core/data/mode_state.h"
#include "core/party/items.h"
#include "events/event_core.h"
#include "extras/story_games/shisu.h"
#include "menus/subscreen_state.h"
#include "shisu_model_fixture.h"
#include "support/kits/field_kit.h"
#include "support/kits/pad_kit.h"
#include "support/kits/story_harness.h"

namespace {

// Plays the mixing game from a scene's request to its result, through the running game loop.
// scene_run asks for the game once, and the test then works the rows and buttons with pad taps
// until the game writes sub-step 20. The scene answers by copying the scratch byte and moving to
// sub-step 21, which tells the test that control is back in the field. g_requests and
// g_scratch_read carry what the scene did over to the checks.
constexpr uint8_t SCENE_MODULE = 9;
constexpr uint16_t CONFIRM = 0x0020, CANCEL = 0x0040, UP = 0x1000, DOWN = 0x4000;

int g_requests;
int g_scratch_read = -1;

// A scene that asks for the game once, then takes the sub-step the game left.
void scene_run() {
    // g_requests keeps the scene from asking again should the sub-step return to 0.
    if (g_scene_substep == 0 && g_requests == 0 && g_game_mode == GAME_MODE_FIELD) {
        g_requests++;
        g_mode_request = REQUEST_SHISU;
        g_scene_substep = 1;
    } else if (g_scene_substep == 20) {
        g_scratch_read = g_script_scratch[3];
        g_scene_substep = 21;
    }
}
int8_t no_talk(FieldActor*) { return 0; }
const EventModule k_scene_module = {scene_run, no_talk, evt_hook_return_false, evt_hook_return_false, nullptr, 0};

TEST(ShisuStory, TheSceneContinuesAtSubStep20AndReadsScratchByte3) {
    // Declared before world, so the old module goes back into the table only after the harness is
    // destroyed.
    struct ModuleSwap {
        const EventModule* saved = g_event_modules[SCENE_MODULE];
        ModuleSwap() { g_event_modules[SCENE_MODULE] = &k_scene_module; }
        ~ModuleSwap() { g_event_modules[SCENE_MODULE] = saved; }
    } swap;
    StoryHarness world;
    g_requests = 0;
    g_scratch_read = -1;
    world.use_map(FieldMapBuilder(64, 64));
    g_button_map[7] = CONFIRM;
    g_button_map[8] = CANCEL;
    g_largest_catch[21] = 45;  // level 12
    const uint8_t held[4][2] = {{77, 1}, {35, 12}, {36, 3}, {86, 5}};
    for (const auto& h : held) sys_add_item(0, h[0], h[1]);
    world.start(SCENE_MODULE, 130);
    ShisuModels models;
    auto tap = [&](uint16_t b) {
        kit_hold_pad(b);
        world.frames(1);
        kit_hold_pad(0);
        world.frames(1);
    };
    ASSERT_TRUE(world.run_until([] { return g_game_mode == GAME_MODE_SHISU && g_subscreen_mode == 2; }));
    // Rows 0..3 take 1, 12, 3 and 5.
    tap(DOWN);
    // The DOWN above reached row 0. Each round's DOWN goes one row on, and the fourth leaves row 3
    // for the button row.
    for (int row = 0; row < 4; row++) {
        for (int i = 0; i < held[row][1]; i++) tap(CONFIRM);
        tap(DOWN);
    }
    ASSERT_EQ(g_subscreen_state, 0);
    tap(CONFIRM);
    // The first counted press plays an animation, so the second press has to wait for state 0.
    ASSERT_TRUE(world.run_until([] { return g_subscreen_state == 0; }));
    tap(CONFIRM);
    EXPECT_EQ(g_shisu_state.process_count, 2);
    tap(CANCEL);
    ASSERT_TRUE(world.run_until([] { return g_scene_substep == 21; }));
    EXPECT_EQ(g_game_mode, GAME_MODE_FIELD);
    EXPECT_EQ(g_mode_request, REQUEST_NONE);
    // 2 reports a mix that succeeded; 143 is the score of level 12 with amounts 12, 3 and 5 and
    // two presses.
    EXPECT_EQ(g_scratch_read, 2);
    EXPECT_EQ(g_shisu_state.score, 143);
    EXPECT_EQ(g_shisu_result_class, 2);
    EXPECT_EQ(g_requests, 1);
    for (const auto& h : held) EXPECT_EQ(sys_count_item(0, h[0], false), 0) << int(h[0]);
}

}  // namespace
