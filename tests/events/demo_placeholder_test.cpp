// The attract demo's module is not built; its placeholder still ends, so the title comes back.
#include <gtest/gtest.h>

#include "core/flow/boot.h"
#include "core/data/game_state.h"
#include "events/event_core.h"
#include "platform/threads.h"

namespace {

int g_demo_steps;

// The game loop's part that matters here: one story step a frame.
void demo_thread() {
    for (;;) {
        g_demo_steps++;
        evt_run_module();
        plat_thread_sleep(1);
    }
}

// Frames until slot 0 ends (the limit when it does not).
int frames_until_the_demo_ends(int limit, int start_at = -1) {
    plat_reset_threads();
    g_demo_steps = 0;
    evt_select_module(ATTRACT_DEMO_MODULE);
    plat_create_thread(0, demo_thread);
    int f = 0;
    for (; f < limit && g_thread_slots[0].state != THREAD_FREE; f++) {
        if (f == start_at) g_scene_step = 1;  // what the boot sequence writes on start
        plat_run_threads();
    }
    plat_reset_threads();
    return f;
}

TEST(DemoPlaceholder, EndsAfterItsTimeOrAtTheStepAfterStart) {
    EXPECT_EQ(frames_until_the_demo_ends(1000), 599);  // selecting the module runs its first step
    EXPECT_EQ(frames_until_the_demo_ends(1000, 100), 101);
}

}  // namespace
