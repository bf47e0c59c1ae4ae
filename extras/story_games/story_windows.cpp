#include "extras/story_games/story_windows.h"

#include <cstring>

MenuWindow& mini_open_story_window(uint8_t slot, uint8_t type, uint8_t state, int16_t x, int16_t y, uint8_t slide,
                                   void* list) {
    MenuWindow& w = g_menu_windows[slot < MENU_WINDOW_COUNT ? slot : 0];
    const uint8_t layer = w.layer;
    std::memset(&w, 0, sizeof w);
    w.active = 1;
    w.type = type;
    w.state = state;
    w.sub_state = slide;
    w.x = x;
    w.y = y;
    w.layer = layer;
    w.list = list;
    return w;
}
