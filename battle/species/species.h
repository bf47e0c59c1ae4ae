// The species behaviours' own header: the per-species rows (state table, animation index table,
// cue table, callbacks, start extras), the families of replaced states several species share,
// and the small helpers every species state uses on the current enemy.
#pragma once

#include <cstdint>

#include "battle/actors/enemy_actions.h"
#include "battle/actors/enemy_behaviour.h"
#include "battle/actors/enemy_records.h"
#include "battle/actors/enemy_setup.h"
#include "battle/flow/battle_state.h"
#include "battle/flow/battle_tasks.h"
#include "battle/rules/battle_rules.h"
#include "battle/rules/combatants.h"

// Built-in tables (ENEMY_TABLE_BUILT_IN | n): the animation index table of species s at s, its
// cue table at 64 + s, then the tables single species switch to.
enum : uint8_t {
    TABLE_CUES = 64,
    TABLE_29_OTHERS = 128,      // species 29 not in slot 0
    TABLE_29_CUES_4 = 129,
    TABLE_29_CUES_OTHERS = 130,
    TABLE_POSED_1 = 131,        // species 4 and 7 after their pose change
    TABLE_POSED_0 = 132,        // species 8 after it
    TABLE_27_BODY_4 = 133,      // the guardian's bodies, by body; _LOW with its module flag set
    TABLE_27_BODY_4_LOW = 134,
    TABLE_27_BODY_5 = 135,
    TABLE_27_BODY_5_LOW = 136,
    TABLE_BUILT_IN_COUNT = 137,
};
constexpr uint32_t built_in_table(uint8_t n) { return ENEMY_TABLE_BUILT_IN | n; }

struct SpeciesRow {
    const EnemyBehaviourFn* states;
    uint8_t state_count;
    uint8_t first_state;        // after the start: 2, or 1 for an entrance by pose
    bool callbacks;             // scripted-battle callbacks of its own
    bool no_after_image;        // flag-word bit 0x8
};
extern const SpeciesRow k_species_rows[ENEMY_SPECIES_COUNT];

// The species entry an enemy runs: its species byte, one higher in a scripted battle.
unsigned btl_species_entry(const EnemyCombatant& e);
// Runs the species' state table on the current enemy.
void btl_run_species(unsigned entry);
// State 0 of every species other than 0.
void btl_species_state_start();

// The current enemy and its pieces.
inline EnemyCombatant& sp_self() { return *g_enemy_current; }
inline ObjectHead& sp_head() { return g_enemy_current->head; }
inline uint8_t sp_id() { return btl_combatant_id_byte(g_enemy_current->head); }
inline uint8_t sp_slot() { return static_cast<uint8_t>(sp_id() - 3); }
inline bool sp_animate() { return btl_enemy_advance_animation(); }
inline bool sp_animate_once() { return btl_enemy_advance_animation_once(); }
inline void sp_next() { enemy_sub_state(g_enemy_current->head)++; }
uint8_t sp_wind_up();
uint8_t sp_cast_pose();
// Cue n: from the cue table in a scripted battle; in a random battle the enemy's own attack
// (n 0) and cast (n 1) sounds of the area's bank, and nothing else.
void sp_play_cue(int n);
// The ability's flag byte: 0x08 physical hit effects and no cast pose.
uint8_t sp_ability_flag_byte();
// The action is finished: the done bit, then the enemy back to idle.
void sp_action_finished();
// A sprite animation chosen directly, not through the animation index table.
void sp_select_animation(uint8_t id);
// Counts a timer byte down; true when it is 0.
bool sp_count_down(uint8_t& timer);
// A spawned enemy effect: a category-3 task of `type` copying `from` (null: nothing copied),
// owned by `owner`; null when the pool is full.
BattleTask* sp_spawn_effect(uint8_t type, const ObjectHead* from, const ObjectHead* owner);
bool sp_module_flag(uint8_t n);
void sp_set_module_flag(uint8_t n, bool on);

// Families of replaced states.
void btl_species_hit_stay_down();       // hit reaction, defeat = stay down
void btl_species_hit_transform();       // species 9 to 12
void btl_species_hit_transform_13();
void btl_species_hit_transform_41();
void btl_species_pose_change();         // state 11 of species 4, 7, 8
void btl_species_entrance_by_pose();    // state 1 of species 22, 23, 28
void btl_species_leave_by_jump();       // state 9 of species 2 and 40
void btl_species_walk_off();            // state 9 of species 18
void btl_species_stay_down();           // the defeat sub-state itself

// Species with moves of their own.
void btl_species_guardian_hit();        // 27
void btl_species_guardian_tremble();    // 27, state 12
void btl_species_27();
void btl_species_33_to_idle();
void btl_species_33_swing();
void btl_species_34_attack();
void btl_species_34_swing();
void btl_species_40_attack();
void btl_species_charge_attack();       // 44, 51
void btl_species_charge_return();
void btl_species_59_attack();
void btl_species_59_swing();
void btl_species_63_start();
void btl_species_63_to_idle();
void btl_species_63_attack();
void btl_species_63_swing();
void btl_species_63_hit();
void btl_species_63_cast();
void btl_species_63_release();
void btl_species_casting_aura();        // every frame of 44 and 51
void btl_species_casting_aura_60();

// Start extras.
void btl_species_start_boss(EnemyCombatant& e);      // 22, 23, 24
void btl_species_start_guardian(EnemyCombatant& e);  // 27
using SpeciesCallbackFn = void (*)();
