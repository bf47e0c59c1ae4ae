/*
 * Drives a battle through its command menus by scripted key presses. The constructor binds the
 * buttons and places the view, then members and enemies are added, and start stores the records
 * and runs to the first command input. Key presses are written into the harness's pad script and
 * played by frame, which also tallies the menu sounds.
 */
#include "support/kits/menu_battle.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "battle/flow/battle_state.h"
#include "battle/rules/combatants.h"
#include "core/data/game_state.h"
#include "core/party/characters.h"
#include "core/ui/menu_windows.h"
#include "field/actors/view.h"
#include "field/party/combatant_action.h"
#include "field/party/party_actor.h"

// The command menu's keys: up ability, down item, left observe, right guard, the shoulders
// automatic and flee.
static const uint16_t k_command_keys[7] = {0, 0x1000, 0x4000, 0x8000, 0x2000, 0x0004, 0x0008};

MenuBattle::MenuBattle() {
    g_button_map[BUTTON_CONFIRM] = MENU_KEY_CONFIRM;
    g_button_map[BUTTON_CANCEL] = MENU_KEY_CANCEL;
    for (int file : {204, 207, 209, 349}) h.expect_load(file);
    // The view at rest where it looks, so that a pull-back glides and ends.
    g_view_target_x = g_view_target_z = 0x40000;
    // 0x40000 >> 8 is 0x400, so the position comes to 0x7BFF in x and 0x7C00 in z.
    g_view_pos_x = 0x7FFF - (0x40000 >> 8);
    g_view_pos_z = 0x8000 - (0x40000 >> 8);
}

CharacterRecord& MenuBattle::member(int slot, uint8_t id, uint16_t hp) {
    CharacterRecord& r = h.member(slot, id, hp, 100);
    g_party_actors[slot].record_index = g_character_slot_of_id[id % CHARACTER_ID_COUNT];
    return r;
}

void MenuBattle::enemies(int n) {
    h.enemy_data(0, 1, 300);
    for (int i = 0; i < n; i++) h.encounter(i, 0, 0x40000 + 0x10000 * i, 0x40000);
}

bool MenuBattle::start() {
    h.store_records();
    return h.run_until([] { return g_battle_phase == 1 && g_battle_subphase == 2; }, 300);
}

void MenuBattle::tap(uint16_t word, int after) {
    // The script counts from the battle's first frame, so the frames already run are filled with
    // zeros: after 5 frames the word sits at index 5, the next one to be played.
    std::vector<uint16_t> pad(static_cast<size_t>(h.frames_run), 0);
    pad.push_back(word);
    h.pad_script(pad);
    run(1 + after);
}

void MenuBattle::hold(uint16_t word, int frames) {
    std::vector<uint16_t> pad(static_cast<size_t>(h.frames_run), 0);
    for (int i = 0; i < frames; i++) pad.push_back(word);
    h.pad_script(pad);
    run(frames + 1);
}

void MenuBattle::command(uint8_t command) {
    const uint16_t key = command < 7 ? k_command_keys[command] : 0;
    // A frame with nothing held first: the command cursor rests on attack.
    std::vector<uint16_t> pad(static_cast<size_t>(h.frames_run) + 1, 0);
    if (key) pad.push_back(key);
    pad.push_back(static_cast<uint16_t>(key | MENU_KEY_CONFIRM));
    h.pad_script(pad);
    // The empty frame, the direction key if there is one, the key with confirm, and one frame more
    // for the menu to react.
    run(key ? 4 : 3);
    if (command == 1 || command == 2) {
        EXPECT_TRUE(until([] { return g_battle_substep == 1 && g_menu_windows[16].sub_state == 0; }, 30)) << h.dump();
    }
}

bool MenuBattle::until(const std::function<bool()>& done, int budget) {
    // The condition is tested before each frame, so one that already holds runs nothing.
    for (int i = 0; i < budget && !done(); i++) frame();
    if (done()) return true;
    ADD_FAILURE() << "frame budget of " << budget << " ran out\n" << h.dump();
    return false;
}

void MenuBattle::frame() {
    h.frame();
    for (uint16_t id = 256; id < 272; id++)
        if (probe.played(id)) started_[id - 256]++;
    // The cues loop, so without this clear a sound started once would be counted again in each
    // later frame.
    probe.clear();
}

void MenuBattle::run(int frames) {
    for (int i = 0; i < frames; i++) frame();
}

uint8_t MenuBattle::target() const { return btl_combatant(g_input_member_id).action->target_code; }

int MenuBattle::sounds(uint16_t id) const { return id >= 256 && id < 272 ? started_[id - 256] : 0; }
