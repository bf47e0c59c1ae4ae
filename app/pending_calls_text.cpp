// Weak placeholders for the calls of the text and window code into subsystems not built yet.
#include <cstdint>

#include "app/pending.h"
#include "battle/flow/battle_state.h"
#include "battle/display/battle_windows.h"
#include "core/ui/menu_windows.h"
#include "core/ui/window_toolkit.h"
#include "menus/window_types.h"

// The battle's list windows: until they are drawn, a slide or a smooth scroll ends at once, so no
// battle menu waits for ever on one.
static void finish_scroll(uint8_t* first, uint16_t* scroll) {
    int8_t offset;
    uint8_t extra;
    for (int step = 0; step < 4 && *scroll; step++) sys_step_list_scroll(first, &offset, &extra, scroll);
    *scroll = 0;
}

PENDING void menu_window_type8() {
    PENDING_SAY("menu_window_type8");
    MenuWindow& w = *g_current_window;
    w.sub_state = 0;
    switch (w.state) {
    case 1:  // items: first row p3, scroll w1
        finish_scroll(&w.bytes[3], &w.word[1]);
        break;
    case 2: {  // abilities: first row w0, scroll w1
        uint8_t first = static_cast<uint8_t>(w.word[0]);
        finish_scroll(&first, &w.word[1]);
        w.word[0] = first;
        break;
    }
    case 4:  // items for a slot: first row p2, scroll w0
        finish_scroll(&w.bytes[2], &w.word[0]);
        break;
    default:
        break;
    }
}
