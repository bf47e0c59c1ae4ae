#include "core/data/game_state.h"

#include <cstring>

#include "core/media/sound_driver.h"

GameState g_game_state;

EventSceneState g_event_scene_state;
uint8_t g_script_scratch[4];
uint16_t g_player_flags;
uint16_t g_button_map[BUTTON_MAP_WORDS];

void sys_clear_game_state() {
    std::memset(&g_game_state, 0, sizeof g_game_state);
    // 0 is a music number: a cleared state has none.
    g_current_music = MUSIC_NONE;
}
