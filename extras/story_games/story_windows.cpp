#include "extras/story_games/story_windows.h"

#include "menus/services/service_windows.h"

MenuWindow& mini_open_story_window(uint8_t slot, uint8_t type, uint8_t state, int16_t x, int16_t y, uint8_t slide,
                                   void* list) {
    // The service screens' opener clears and places the record the same way; only the type differs.
    MenuWindow& w = *menu_open_service_window(slot < MENU_WINDOW_COUNT ? slot : 0, state, x, y, slide, list);
    w.type = type;
    return w;
}
