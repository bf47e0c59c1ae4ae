// Ability and item effect start: the launcher table, the maps from ability numbers and item ids
// to launcher types, the preload of a launcher's data file and the start of its task, and the
// launchers and the effect type the battle system supplies itself.
#pragma once

#include <cstdint>

#include "battle/flow/battle_tasks.h"

constexpr int LAUNCHER_COUNT = 151;
constexpr int EFFECT_TYPE_COUNT = 110;
constexpr int ENEMY_FX_TYPE_COUNT = 8;
constexpr uint32_t LAUNCHER_NO_FILE = 0xFFFF;

struct AbilityLauncher {
    uint32_t data_file;   // low 16 bits a data-file number; 0xFFFF none
    BattleTaskFn handler;
    const char* handler_name;  // for logs and test names
};

extern const AbilityLauncher k_ability_launchers[LAUNCHER_COUNT];
extern const BattleTaskFn k_effect_task_types[EFFECT_TYPE_COUNT];
extern const BattleTaskFn k_enemy_fx_task_types[ENEMY_FX_TYPE_COUNT];

// Launcher type of an ability number or an item id; 0 for a number or id no table has.
uint8_t btl_ability_launcher(uint16_t ability);
uint8_t btl_item_launcher(uint16_t item);

void btl_preload_ability_effect(uint8_t ability);
void btl_preload_item_effect(uint16_t item);
void btl_start_ability_effect(uint16_t ability, ObjectHead* owner);
void btl_start_item_effect(uint16_t item, ObjectHead* owner);
// Runs the handler of launcher type `type` on the current task.
void btl_run_launcher(uint8_t type);

void btl_launcher_none();         // launchers 0 and 126
void btl_launcher_enemy_cry();    // launcher 123
void btl_launcher_triple_drop();  // launcher 128
void btl_launcher_member_pose();  // launcher 108, the party actors'
void btl_effect_093();            // the falling object of launcher 128

// Category-3 types 2..7: effects of the enemy behaviours.
void btl_enemy_fx_2();
void btl_enemy_fx_3();
void btl_enemy_fx_4();
void btl_enemy_fx_5();
void btl_enemy_fx_6();
void btl_enemy_fx_7();
