// Sprite task type 8: the rounds left of formations 25 and 26, in a small window at the top of
// the screen, out of the way while a message or a centred caption is up.
#include <cstdio>
#include <cstring>

#include "battle/actors/sprite_tasks.h"
#include "battle/display/battle_display.h"
#include "battle/scripted/script_tables.h"
#include "battle/scripted/scripted.h"
#include "core/ui/menu_windows.h"
#include "core/ui/text.h"

namespace {

constexpr uint8_t ROUNDS = 21;
constexpr uint8_t CENTRE_CAPTION_KIND = 0x2;

bool something_over_it() { return g_menu_windows[0].state != 0 || (g_caption_kinds_running & CENTRE_CAPTION_KIND); }

void draw_text(uint16_t x, const uint8_t (&text)[16]) {
    uint8_t ended[sizeof text + 1];
    std::memcpy(ended, text, sizeof text);
    ended[sizeof text] = 0;
    sys_draw_text(x, 18, 0, 16, ended, sizeof ended);
}

}  // namespace

void btl_spawn_round_counter() {
    // Without a free slot the battle goes on without the counter.
    const uint8_t slot = btl_task_spawn(TASK_SPRITE, 8);
    if (slot == TASK_NONE) return;
    ObjectHead& h = g_battle_tasks[slot].head;
    task_state(h) = task_sub_state(h) = 0;
    g_battle_tasks[slot].owner = OWNER_NONE;
}

void btl_sprite_formation() {
    ObjectHead& h = g_battle_task_current->head;
    if (g_battle_phase == 5) {
        btl_task_free_current();
        return;
    }
    if (task_state(h) == 0) {
        if (!something_over_it()) task_state(h) = 1;
        return;
    }
    if (something_over_it()) {
        task_state(h) = 0;
        return;
    }
    btl_draw_window_frame_medium(107, 16);
    draw_text(122, g_battle_script_table.round_text_before);
    char number[16];
    std::snprintf(number, sizeof number, "%2d", static_cast<int>(ROUNDS) - static_cast<int>(g_battle_round));
    sys_draw_ascii_large(146, 18, 0, number);
    draw_text(170, g_battle_script_table.round_text_after);
}
