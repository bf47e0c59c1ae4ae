// The start menu: its table, the set-up, the new game and the start of play. The title choices
// are in start_menu_choices.cpp, the continue screen in start_menu_continue.cpp and the
// settings screen in settings_screen.cpp.
#include "core/flow/start_menu.h"

#include <cstring>

#include "core/party/characters.h"
#include "core/data/flags.h"
#include "core/flow/game_loop.h"
#include "core/data/game_state.h"
#include "core/flow/area_change.h"
#include "core/data/save_file.h"
#include "core/flow/settings_screen.h"
#include "core/media/sound_driver.h"
#include "core/flow/transitions.h"
#include "events/event_core.h"
#include "field/field.h"
#include "field/objects/object_head.h"
#include "field/party/party_actor.h"
#include "field/party/party_roster.h"
#include "field/objects/sprite_layer.h"
#include "core/ui/subscreen_state.h"
#include "platform/dispatch.h"

// Runs the start menu as a table of states on g_game_submode, one per frame. Set-up opens the
// title choices with a cursor that suits the saves found, and the choice made there leads to the
// new game, the continue screen or the settings. The new game and a restored save both end in
// sys_start_game, which waits for the running fade and then restarts the thread as the game loop.
uint8_t g_start_menu_state;
int8_t g_start_menu_cursor;
uint8_t g_saves_exist;
uint8_t g_title_choice_levels[3];
uint32_t g_start_menu_error;

constexpr uint8_t PARTY_FILE_NONE = 255;
constexpr uint8_t FADE_DARKEN = 0;

// ---------------------------------------------------------------------------------------------
// Set-up

void sys_start_menu_setup() {
    g_player_flags = 0;
    g_field_flags = 0;
    g_party_file = 0;
    ObjectHead& actor = g_party_actors[0].head;
    // fld_set_animation below is not passed an object, so the actor is made the current one first.
    g_current_object = &actor;
    fld_init_party_actor_model(0, 0);
    actor.flags |= OBJ_ACTIVE;
    actor.draw_flags = DRAW_SPRITE_DATA | DRAW_SCREEN_SPACE;
    actor.screen_x = 266;
    actor.screen_y = 81;
    fld_set_animation(12);
    g_party_file = PARTY_FILE_NONE;
    g_saves_exist = sys_list_save_files() != 0 ? 1 : 0;
    // Without saves the cursor must not rest on Continue, which is then not drawn. Later returns
    // go straight to the title choices and skip this state, so they keep the player's last choice.
    g_start_menu_cursor = g_saves_exist ? TITLE_CHOICE_CONTINUE : TITLE_CHOICE_NEW_GAME;
    g_start_menu_state = 0;
    g_game_submode = START_MENU_TITLE_CHOICES;
}

// ---------------------------------------------------------------------------------------------
// New game

// The attract demo ran the game loop on this block: a new game starts from a clean one, keeping
// only the player's settings.
static void clear_game_state_but_settings() {
    uint8_t settings[8];
    std::memcpy(settings, &g_game_state.text_speed, sizeof settings);
    sys_clear_game_state();
    std::memcpy(&g_game_state.text_speed, settings, sizeof settings);
    g_current_music = MUSIC_NONE;
    g_party_file = PARTY_FILE_NONE;
}
// The offset of 7 makes the start of sound_mono the last of the 8 bytes saved above; a field added
// between the two stops the build.
static_assert(offsetof(GameState, sound_mono) - offsetof(GameState, text_speed) == 7);

void sys_start_new_game() {
    clear_game_state_but_settings();
    sys_init_character_records();
    g_event_boot_state = 0;
    g_area_number = 0xFFFF;
    evt_select_module(0);
    for (auto& block : g_module_flag_blocks)
        for (uint8_t n = 0; n < 32; n++) sys_clear_flag(block, n);
    // sys_start_game holds back until this fade ends: kind 0 climbs by 2048 a frame from 0, so its
    // 16th step overflows and ends it.
    sys_start_fade(FADE_DARKEN);
    g_game_submode = START_MENU_START_GAME;
}

// ---------------------------------------------------------------------------------------------
// Start of play

void sys_start_game() {
    if (g_fade_busy) return;
    g_subscreen_substate = 0;
    g_subscreen_step3 = 0;
    g_subscreen_cursor = 0;
    // The cursor still holds the title choice here, so it tells a return from the settings from a
    // start of play.
    if (g_start_menu_cursor == TITLE_CHOICE_SETTINGS) {
        g_game_submode = START_MENU_TITLE_CHOICES;
        g_start_menu_state = 0;
        return;
    }
    for (int i = 0; i < CHARACTER_RECORD_COUNT; i++) {
        sys_reset_character_bonus(i);
        sys_recalc_character_stats(&g_character_records[i]);
    }
    plat_thread_restart(sys_game_loop);
}

// ---------------------------------------------------------------------------------------------

using StartMenuFn = void (*)();
// The order must match the START_MENU_ values. Entries 2 to 4 must also keep the cursor's order,
// because choices_leave adds the cursor to START_MENU_NEW_GAME.
static const StartMenuFn g_start_menu_table[] = {
    sys_start_menu_setup,     // 0
    sys_run_title_choices,    // 1
    sys_start_new_game,       // 2
    sys_run_continue,         // 3
    sys_run_settings_screen,  // 4
    sys_start_game,           // 5
};

void sys_run_start_menu() { dispatch(g_start_menu_table, g_game_submode); }
