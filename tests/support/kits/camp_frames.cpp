/*
 * Sets up a camp menu session in the game's globals and steps it; the reset comes first, because
 * each frame works on the party, mode and pad state left by earlier calls.
 */
#include "support/kits/camp_frames.h"

#include "core/party/characters.h"
#include "core/data/mode_state.h"
#include "core/data/game_state.h"
#include "core/ui/menu_windows.h"
#include "menus/camp/camp_menu.h"
#include "platform/input.h"
#include "support/kits/service_frames.h"
#include "support/doubles/text_doubles.h"

void camp_frames_reset(std::initializer_list<uint8_t> ids) {
    service_frames_reset();
    g_game_mode = GAME_MODE_CAMP_MENU;
    g_game_submode = 1;
    g_camp_visit_request = 0;
    g_party_members[0] = 255;
    int i = 0;
    for (uint8_t id : ids) {
        if (i == 3) break;
        g_party_members[i] = g_battle_members[i] = id;
        CharacterRecord& r = g_character_records[g_character_slot_of_id[id]];
        r.character_id = id;
        r.roster = ROSTER_PRESENT;
        r.current.max_hp = r.base.max_hp = 100;
        r.hp = 100;
        ++i;
    }
    g_party_count = static_cast<uint8_t>(i);
}

void camp_frame(uint16_t pressed) {
    // The old word moves to previous before now is overwritten; pressed takes the whole word, so
    // one button in two frames running counts as two presses.
    g_pad1.previous = g_pad1.now;
    g_pad1.now = pressed;
    g_pad1.pressed = pressed;
    text_frame_begin();
    menu_run_camp_menu();
    sys_run_menu_windows();
}

void camp_frames(int n) {
    for (int i = 0; i < n; ++i) camp_frame();
}
