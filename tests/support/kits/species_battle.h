// A battle of chosen enemy species on the battle harness: one enemy per species byte (data id n
// for enemy n), in a random battle or a scripted formation with a field enemy standing for each,
// set up by the battle's own init with the flow held, so that only the battle objects move.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "battle/actors/enemy_records.h"
#include "support/kits/battle_harness.h"

struct SpeciesBattle {
    BattleHarness h;
    // `visible`: on raised ground under a view that sees the enemies, the draw pass drawing
    // sprites (not the map). `before_init` runs right before the battle's init.
    explicit SpeciesBattle(const std::vector<uint8_t>& species, uint8_t formation = 0, bool visible = false,
                           const std::function<void()>& before_init = nullptr);
    EnemyCombatant& enemy(int slot) { return g_enemy_combatants[slot]; }
    // Frames until every enemy idles.
    void to_idle();
    // Party member 0 strikes enemy `slot` hard.
    void hit(int slot);
    // Frames until nobody is busy and the enemy has left its hit reaction.
    void settle(int slot);
    // Enemy `slot` is given state `state` by the flow.
    void act(int slot, uint8_t state);
};
