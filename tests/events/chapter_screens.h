// The walks of the later chapters: the loads their scenes ask for, messages closed, and the party
// change or camp screens they open closed again (those modes are stand-ins on the harness).
#pragma once

#include <cstdint>

#include "core/data/mode_state.h"
#include "menus/subscreen_state.h"
#include "chapter_walk.h"

class ChapterScreensWalk : public ChapterWalk {
protected:
    explicit ChapterScreensWalk(uint8_t module) : ChapterWalk(module) {}

    // The load of `area` that a scene asked for, setting entry zone `zone`.
    bool lands(uint16_t area, uint8_t zone = 0) {
        world_.next_zone(zone);
        return arrived(area);
    }
    void close() {
        world_.close_message();
        world_.frames(1);
    }
    void screen_closes() {
        world_.frames(1);
        g_mode_request = REQUEST_NONE;
        g_game_mode = GAME_MODE_FIELD;
        g_camp_direct_entry = 0;
    }
};
