// The enemies' behaviours: the species table the enemy runner calls, the generic states that
// almost every species shares, the defeat bookkeeping with experience, money and drops, the
// counter and critical rolls, and the default hooks of random battles.
//
// An enemy's state machine lives in its object head: the state byte is the head's mode, then
// the sub-state, the sub-sub-state and a work byte; timer A and timer B are the head's timer and
// counter bytes, the two work words hold a target position or an acceleration.
#pragma once

#include <cstdint>

#include "battle/actors/enemy_records.h"

constexpr int ENEMY_SPECIES_COUNT = 64;

using EnemyBehaviourFn = void (*)();
// Entry n: the behaviour of species n (random battles) or n - 1 (scripted battles).
using EnemySpeciesTable = const EnemyBehaviourFn[ENEMY_SPECIES_COUNT];
extern EnemySpeciesTable k_enemy_species_table;

// Generic state numbers.
enum : uint8_t {
    ENEMY_START = 0,
    ENEMY_ENTRANCE = 1,
    ENEMY_TO_IDLE = 2,
    ENEMY_IDLE = 3,
    ENEMY_ATTACK = 4,
    ENEMY_ATTACK_SWING = 5,
    ENEMY_HIT = 6,
    ENEMY_CAST = 7,
    ENEMY_RELEASE = 8,
    ENEMY_RUN_AWAY = 9,
    ENEMY_NOTHING = 10,
    ENEMY_CONDITION_POSE = 11,
};

// Sub-states of the hit reaction.
enum : uint8_t {
    ENEMY_HIT_BEGIN = 0,
    ENEMY_HIT_RESOLVE = 1,
    ENEMY_HIT_EVADE = 3,
    ENEMY_HIT_DEFEAT = 4,
    ENEMY_HIT_HP_CHANGE = 5,
};

// Condition word bits of the enemy states.
enum : uint32_t {
    COND_POSE_LOOP = 0x10,
    COND_POSE_HOLD = 0x20,
    COND_IDLE_STOPPED = 0x1000,
};

// A table the enemy record names (animation index table, cue table) is a data-image offset, or
// one of the program's own tables: this bit and the table's number.
constexpr uint32_t ENEMY_TABLE_BUILT_IN = 0x80000000;
extern const uint8_t k_enemy_built_in_tables[][12];
extern const unsigned k_enemy_built_in_table_count;
bool btl_enemy_table_holds(uint32_t table, unsigned offset);
uint8_t btl_enemy_table_u8(uint32_t table, unsigned index);  // 0 outside
uint16_t btl_enemy_table_u16(uint32_t table, unsigned index);  // 0xFFFF outside

inline uint8_t& enemy_state(ObjectHead& h) { return h.mode; }
inline uint8_t& enemy_sub_state(ObjectHead& h) { return h.state; }
inline uint8_t& enemy_sub_state2(ObjectHead& h) { return h.sub_state; }
inline uint8_t& enemy_work(ObjectHead& h) { return h.sub_sub_state; }
inline uint8_t& enemy_timer_a(ObjectHead& h) { return h.step_frames; }
inline uint8_t& enemy_timer_b(ObjectHead& h) { return h.half_mark; }
inline uint8_t& enemy_palette_slot(ObjectHead& h) { return h.parameter; }
inline uint8_t& enemy_scale_mode(ObjectHead& h) { return h.model_flag; }
// State s with the sub-state, sub-sub-state and work byte cleared.
void btl_enemy_set_state(EnemyCombatant& e, uint8_t state);

// What an empty species entry (or a species past the table) does: nothing, except that an action
// or reaction it is given ends at once, so the flow never waits on it.
void btl_enemy_behaviour_none();

// Species 0, the generic species of random battles, and the other species (battle/species/).
void btl_species_00();
#define ENEMY_SPECIES(n) void btl_species_##n();
ENEMY_SPECIES(02) ENEMY_SPECIES(03) ENEMY_SPECIES(04) ENEMY_SPECIES(05) ENEMY_SPECIES(06)
ENEMY_SPECIES(07) ENEMY_SPECIES(08) ENEMY_SPECIES(09) ENEMY_SPECIES(10) ENEMY_SPECIES(11)
ENEMY_SPECIES(12) ENEMY_SPECIES(13) ENEMY_SPECIES(14) ENEMY_SPECIES(15) ENEMY_SPECIES(16)
ENEMY_SPECIES(17) ENEMY_SPECIES(18) ENEMY_SPECIES(19) ENEMY_SPECIES(22) ENEMY_SPECIES(23)
ENEMY_SPECIES(24) ENEMY_SPECIES(25) ENEMY_SPECIES(26) ENEMY_SPECIES(27) ENEMY_SPECIES(28)
ENEMY_SPECIES(29) ENEMY_SPECIES(30) ENEMY_SPECIES(31) ENEMY_SPECIES(32) ENEMY_SPECIES(33)
ENEMY_SPECIES(34) ENEMY_SPECIES(35) ENEMY_SPECIES(36) ENEMY_SPECIES(37) ENEMY_SPECIES(38)
ENEMY_SPECIES(39) ENEMY_SPECIES(40) ENEMY_SPECIES(41) ENEMY_SPECIES(42) ENEMY_SPECIES(43)
ENEMY_SPECIES(44) ENEMY_SPECIES(45) ENEMY_SPECIES(46) ENEMY_SPECIES(47) ENEMY_SPECIES(48)
ENEMY_SPECIES(49) ENEMY_SPECIES(50) ENEMY_SPECIES(51) ENEMY_SPECIES(52) ENEMY_SPECIES(53)
ENEMY_SPECIES(54) ENEMY_SPECIES(55) ENEMY_SPECIES(56) ENEMY_SPECIES(57) ENEMY_SPECIES(58)
ENEMY_SPECIES(59) ENEMY_SPECIES(60) ENEMY_SPECIES(61) ENEMY_SPECIES(62) ENEMY_SPECIES(63)
#undef ENEMY_SPECIES

// The generic states, for the species tables.
void btl_enemy_state_start();           // 0, species 0
void btl_enemy_state_entrance();        // 1, species 0
void btl_enemy_state_to_idle();         // 2
void btl_enemy_state_idle();            // 3
void btl_enemy_state_attack();          // 4
void btl_enemy_state_attack_swing();    // 5
void btl_enemy_state_hit_reaction();    // 6
void btl_enemy_state_cast();            // 7
void btl_enemy_state_release_wait();    // 8
void btl_enemy_state_run_away();        // 9
void btl_enemy_state_condition_pose();  // 11
// Hit reaction sub-state 1, sub-sub-state 0: the hit is resolved; cast state 8, sub-state 1:
// the release point.
void btl_enemy_state_hit();
void btl_enemy_state_release();

void btl_enemy_defeated();
void btl_enemy_finish_if_done();
void btl_enemy_act_done();
bool btl_enemy_counter_roll();
void btl_enemy_critical_roll();
void btl_enemy_roll_drops();
void btl_play_sound_unless_none(uint16_t id);

void btl_default_victory_hook();
void btl_default_teardown_hook();
