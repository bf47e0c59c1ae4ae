// What the walks of the later chapters (modules 14 and 15) add to the chapter walk: messages the
// test closes, the party change and camp menu closed as they open, effects that move a scene on,
// and scenes started as their starters leave them.
#pragma once

#include <cstdint>

#include "core/data/mode_state.h"
#include "events/event_core.h"
#include "events/scene_toolkit.h"
#include "field/field.h"
#include "menus/subscreen_state.h"
#include "chapter_walk.h"

class LateChapterWalk : public ChapterWalk {
protected:
    explicit LateChapterWalk(uint8_t module) : ChapterWalk(module) {}

    // A message the scene shows and the test closes.
    bool says(uint16_t n, int limit = 5) {
        if (!message_shown(n, limit)) return false;
        world_.close_message();
        world_.frames(1);
        return true;
    }
    // Frames until the scene reaches (step, substep), the party change and the camp menu closed
    // as soon as they open, as the player would; false after `limit` frames.
    bool close_requests_until(int8_t step, uint8_t substep, int limit = 60) {
        for (int i = 0; i < limit; ++i) {
            if (g_scene_step == step && g_scene_substep == substep) return true;
            world_.frames(1);
            if (g_mode_request == REQUEST_PARTY_CHANGE || g_mode_request == REQUEST_CAMP_MENU ||
                g_game_mode == GAME_MODE_CAMP_MENU) {
                g_game_mode = GAME_MODE_FIELD;
                g_game_submode = 0;
                g_mode_request = REQUEST_NONE;
                g_camp_direct_entry = 0;
            }
        }
        return false;
    }
    // What an effect kind does once its work is done: the scene on at `substep`.
    static void effect_moves_scene(uint8_t substep) { g_scene_substep = substep; }
    // Scene `step` at `substep` with the player locked, as its starter leaves it.
    static void at(int8_t step, uint8_t substep) {
        fld_lock_player();
        evt_start_scene(step, substep);
    }
};
