// The species table and species 0, the generic species of random battles.
#include "battle/actors/enemy_behaviour.h"
#include "platform/dispatch.h"

// The position in the table is the species number, so entries cannot be dropped or reordered; an
// unused number keeps its place with nullptr, which run_species replaces by
// btl_enemy_behaviour_none. Scripted battles arrive one higher than their data says: species byte
// 19 there runs entry 20.
EnemySpeciesTable k_enemy_species_table = {
    btl_species_00,             // 0, the generic species of random battles
    nullptr,                    // 1, empty
    btl_species_02,
    btl_species_03,
    btl_species_04,
    btl_species_05,
    btl_species_06,
    btl_species_07,
    btl_species_08,
    btl_species_09,
    btl_species_10,
    btl_species_11,
    btl_species_12,
    btl_species_13,
    btl_species_14,
    btl_species_15,
    btl_species_16,
    btl_species_17,
    btl_species_18,
    btl_species_19,
    btl_enemy_behaviour_none,   // 20, never leaves its start state
    btl_enemy_behaviour_none,   // 21, never leaves its start state
    btl_species_22,
    btl_species_23,
    btl_species_24,
    btl_species_25,
    btl_species_26,
    btl_species_27,
    btl_species_28,
    btl_species_29,
    btl_species_30,
    btl_species_31,
    btl_species_32,
    btl_species_33,
    btl_species_34,
    btl_species_35,
    btl_species_36,
    btl_species_37,
    btl_species_38,
    btl_species_39,
    btl_species_40,
    btl_species_41,
    btl_species_42,
    btl_species_43,
    btl_species_44,
    btl_species_45,
    btl_species_46,
    btl_species_47,
    btl_species_48,
    btl_species_49,
    btl_species_50,
    btl_species_51,
    btl_species_52,
    btl_species_53,
    btl_species_54,
    btl_species_55,
    btl_species_56,
    btl_species_57,
    btl_species_58,
    btl_species_59,
    btl_species_60,
    btl_species_61,
    btl_species_62,
    btl_species_63,
};

// Indexed by the enemy's state, so the order must match the ENEMY_ state constants. Start moves on
// by adding one to the state, so entrance has to follow it directly. An enemy in state 10 stays
// there until other code changes its state.
static const EnemyBehaviourFn k_species_00_states[] = {
    btl_enemy_state_start,           // 0
    btl_enemy_state_entrance,        // 1
    btl_enemy_state_to_idle,         // 2
    btl_enemy_state_idle,            // 3
    btl_enemy_state_attack,          // 4
    btl_enemy_state_attack_swing,    // 5
    btl_enemy_state_hit_reaction,    // 6
    btl_enemy_state_cast,            // 7
    btl_enemy_state_release_wait,    // 8
    btl_enemy_state_run_away,        // 9
    plat_noop,                       // 10
    btl_enemy_state_condition_pose,  // 11
};

// Runs one state function per call. A state set during that call therefore takes effect the next
// time the species is run, normally on the next frame.
void btl_species_00() { dispatch(k_species_00_states, enemy_state(g_enemy_current->head)); }
