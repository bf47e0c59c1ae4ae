/*
 * Runs the service screens one frame at a time in place of the game loop. service_frames_reset
 * must come first, to put the game state, pad, windows and threads in a known state. service_frame
 * then feeds the pad, runs the screen and logs messages and fades in g_service_frames, and
 * service_frames_until repeats it until a condition holds.
 */
#include "support/kits/service_frames.h"

#include <cstring>

#include "core/data/area_state.h"
#include "core/data/mode_state.h"
#include "core/data/game_state.h"
#include "core/party/item_use.h"
#include "core/ui/menu_windows.h"
#include "core/ui/message_window.h"
#include "core/ui/pad_repeat.h"
#include "core/flow/transitions.h"
#include "field/actors/field_actor.h"
#include "field/party/party_actor.h"
#include "menus/services/service_mode.h"
#include "platform/input.h"
#include "platform/threads.h"
#include "support/doubles/text_doubles.h"

ServiceFrames g_service_frames;

void service_frames_reset() {
    g_service_frames = ServiceFrames{};
    plat_reset_threads();
    plat_init_thread_stacks();
    sys_clear_game_state();
    g_event_scene_state = EventSceneState{};
    std::memset(&g_subscreen, 0, sizeof g_subscreen);
    std::memset(g_field_actors, 0, sizeof g_field_actors);
    std::memset(g_party_actors, 0, sizeof g_party_actors);
    sys_close_all_menu_windows();
    std::memset(g_button_map, 0, sizeof g_button_map);
    g_button_map[7] = SERVICE_TEST_CONFIRM;
    g_button_map[8] = SERVICE_TEST_CANCEL;
    g_pad1 = {};
    g_pad_repeat_latch = g_pad_repeat_delay = 0;
    g_message_flags = 0;
    g_message_id = 0;
    g_area_flags = 0;
    g_area_number = 0;
    g_game_mode = GAME_MODE_SERVICES;
    g_game_submode = 1;
    g_player_flags = 0;
    g_party_members[0] = 0;
    g_party_members[1] = g_party_members[2] = 255;
    g_battle_members[0] = g_battle_members[1] = g_battle_members[2] = 255;
}

void service_frame(uint16_t pressed) {
    g_pad1.previous = g_pad1.now;
    g_pad1.now = pressed;
    // Not compared with the previous frame, so a button passed in two successive calls counts as
    // newly pressed twice.
    g_pad1.pressed = pressed;
    const uint16_t message_before = g_message_id;
    // A marker for "nothing opened", so that reopening the same message id is still logged. The
    // old id returns if the marker survives.
    g_message_id = 0xFFFF;
    text_frame_begin();
    if (g_service_frames.run_windows) sys_run_menu_windows();
    menu_run_service_screen();
    if (g_message_id != 0xFFFF) {
        g_service_frames.messages.push_back(g_message_id);
    } else {
        g_message_id = message_before;
    }
    g_message_flags |= MSG_FINISHED;
    // Clearing the busy flag here lets a screen that waits for its fade go on in the next frame.
    if (g_fade_busy) {
        g_service_frames.fades.push_back(static_cast<uint8_t>(g_fade_kind));
        g_fade_busy = 0;
    }
    ++g_service_frames.frames;
}

bool service_frames_until(const std::function<bool()>& done, int limit) {
    for (int i = 0; i < limit; ++i) {
        if (done()) return true;
        service_frame();
    }
    // Tested once more because the last frame run may have met the condition.
    return done();
}
