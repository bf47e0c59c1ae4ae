// A random battle at its command input for the command sub-menus: members and enemies on the
// battle harness, the confirm and cancel buttons bound, and the pad tapped or held frame by frame
// through the harness's pad script.
#pragma once

#include <cstdint>
#include <functional>

#include "core/party/character_record.h"
#include "support/kits/battle_harness.h"
#include "support/kits/menu_sounds.h"

constexpr uint16_t MENU_KEY_CONFIRM = 0x0020;
constexpr uint16_t MENU_KEY_CANCEL = 0x0040;
constexpr uint16_t MENU_KEY_EXTRA = 0x0010;

struct MenuBattle {
    BattleHarness h;
    MenuSoundProbe probe;

    MenuBattle();
    // Party member `slot` (character id `id`) with 20 AP; its lasting record is its battle copy.
    CharacterRecord& member(int slot, uint8_t id, uint16_t hp = 50);
    // Enemies in encounter slots 0 .. n - 1.
    void enemies(int n);
    // To the first member's command menu.
    bool start();
    // `word` pressed for one frame, then released for `after` frames.
    void tap(uint16_t word, int after = 1);
    // `word` held for `frames` frames, then released for one.
    void hold(uint16_t word, int frames);
    // Takes command `command` (0 attack .. 6 flee) at the command menu and runs until its
    // sub-menu's list (if it has one) takes input.
    void command(uint8_t command);
    bool until(const std::function<bool()>& done, int budget = 120);
    // The choosing member's target byte.
    uint8_t target() const;
    // Battle frames, noting the menu sounds (256 to 271) that started in each.
    void frame();
    void run(int frames);
    // How often menu sound `id` started.
    int sounds(uint16_t id) const;

private:
    int started_[16] = {};
};
