/*
 * Refuses a quick save unless play is idle in the field mode, then passes the fixed slot 0 to the
 * save writer and turns its true or false into a result code.
 */
#include "menus/services/quick_save.h"

#include "core/data/mode_state.h"
#include "core/data/game_state.h"
#include "core/data/game_status.h"
#include "core/flow/transitions.h"
#include "menus/services/save_writer.h"
#include "menus/services/service_mode.h"  // PLAYER_FLAG_LOCKED

constexpr uint32_t QUICK_SAVE_SLOT = 0;

static bool saveable_moment() {
    return sys_game_in_play() && g_game_mode == GAME_MODE_FIELD && g_fade_busy == 0 &&
           g_mode_request == REQUEST_NONE && (g_event_scene_flags & SCENE_FLAG_PLAYER_LOCKED) == 0 &&
           (g_player_flags & PLAYER_FLAG_LOCKED) == 0;
}

QuickSaveResult menu_quick_save() {
    // Tested before the writer runs, because building the image already overwrites the block's
    // copies of live state.
    if (!saveable_moment()) return QUICK_SAVE_NOT_NOW;
    return menu_write_save_slot(QUICK_SAVE_SLOT) ? QUICK_SAVE_SAVED : QUICK_SAVE_FAILED;
}
