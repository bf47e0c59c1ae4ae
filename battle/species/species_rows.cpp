// The 64 species: their animation index tables, cue tables, state tables and start extras, and
// the species table's entries that run them.
#include "battle/species/species.h"

#include "platform/dispatch.h"

// 12 bytes each: an animation index table, or a cue table (four u16 sound ids, 0xFFFF none).
#define CUES(a, b, c, d) \
    {(a) & 0xFF, (a) >> 8, (b) & 0xFF, (b) >> 8, (c) & 0xFF, (c) >> 8, (d) & 0xFF, (d) >> 8, 0, 0, 0, 0}
// Holds the constant data that sets how the species entries behave, and the functions that put it
// to work. A btl_species_NN function hands its number to btl_run_species, which finds the row,
// then the row's state table, and runs the function standing at the current enemy's state. A
// handler that sets another state thereby picks the function for a later run. The byte tables are
// reached by number instead, through built_in_table(), and the rows' other fields are read by
// btl_species_state_start when it sets an enemy up. Order is meaning here: no table or row carries
// its own index.
constexpr unsigned NO = 0xFFFF;
#define ANIM_GENERIC {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x00, 0x01, 0x00, 0x00}
// Shared by species 2, 3 and 47. Unlike the other shared tables it fills the last two bytes too,
// as species 63 does in its own row, so these bytes must not be taken for padding.
#define ANIM_2 {0x00, 0x00, 0x01, 0x01, 0x03, 0x03, 0x08, 0x08, 0x00, 0x00, 0x05, 0x06}
// Species 13, 14, 15, 26 and 35 share it, so a change here alters all five. Its first ten bytes
// are pairs whose two values differ only in bit 0x80.
#define ANIM_13 {0x00, 0x80, 0x01, 0x81, 0x02, 0x82, 0x01, 0x81, 0x00, 0x80, 0x00, 0x00}
#define ANIM_16 {0x02, 0x82, 0x03, 0x83, 0x04, 0x84, 0x03, 0x83, 0x02, 0x82, 0x00, 0x00}
#define ANIM_22 {0x03, 0x83, 0x04, 0x84, 0x05, 0x85, 0x04, 0x84, 0x03, 0x83, 0x00, 0x00}
// The byte with bit 0x80 comes first in each of the five pairs, the reverse of ANIM_13. As the
// bytes are picked by index, the order within a pair counts.
#define ANIM_30 {0x80, 0x00, 0x82, 0x02, 0x83, 0x03, 0x81, 0x01, 0x80, 0x00, 0x00, 0x00}
#define ANIM_31 {0x8B, 0x0B, 0x8C, 0x0C, 0x8D, 0x0D, 0x8C, 0x0C, 0x8E, 0x0E, 0x00, 0x00}
#define ANIM_37 {0x80, 0x00, 0x82, 0x02, 0x83, 0x03, 0x82, 0x02, 0x80, 0x00, 0x00, 0x00}
// Both bytes of a pair are equal here, so it makes no difference which of the two an index picks.
#define ANIM_41 {0x00, 0x00, 0x01, 0x01, 0x02, 0x02, 0x01, 0x01, 0x03, 0x03, 0x00, 0x00}
#define ANIM_42 {0x00, 0x00, 0x01, 0x01, 0x04, 0x04, 0x02, 0x02, 0x00, 0x00, 0x00, 0x00}
#define ANIM_44 {0x00, 0x00, 0x04, 0x04, 0x03, 0x03, 0x02, 0x02, 0x00, 0x00, 0x00, 0x00}
#define ANIM_46 {0x00, 0x00, 0x01, 0x01, 0x02, 0x02, 0x03, 0x03, 0x00, 0x00, 0x00, 0x00}
#define ANIM_48 {0x01, 0x01, 0x02, 0x02, 0x04, 0x04, 0x03, 0x03, 0x01, 0x01, 0x00, 0x00}
#define ANIM_53 {0x00, 0x00, 0x02, 0x02, 0x04, 0x04, 0x06, 0x06, 0x00, 0x00, 0x00, 0x00}
// The empty initialiser zeroes all twelve bytes. That suits an animation index table only: read as
// a cue table, the zeros would be sound id 0, while no sound is 0xFFFF.
#define ANIM_NONE {}

// A row's position is its table number: 0 to 63 by species, 64 to 127 the cue tables, then the
// rest in the order of the TABLE_ enum. The cue row of species 30 is 64 + 30 = 94; its CUES(0x600,
// NO, NO, 0x601) is stored low byte first, as 00 06 FF FF FF FF 01 06 and four zeros. A row left
// out would shift all later ones without a compile error, as the fixed bound fills the end with
// zeros; one too many does not compile.
const uint8_t k_enemy_built_in_tables[TABLE_BUILT_IN_COUNT][12] = {
    // animation index tables by species
    ANIM_GENERIC,                                                          // 0
    ANIM_NONE,                                                             // 1
    ANIM_2,                                                                // 2
    ANIM_2,                                                                // 3
    {0x00, 0x81, 0x02, 0x83, 0x04, 0x85, 0x02, 0x83, 0x00, 0x81, 0x00, 0x00},  // 4
    {0x01, 0x88, 0x01, 0x87, 0x01, 0x89, 0x01, 0x83, 0x01, 0x88, 0x00, 0x00},  // 5
    {0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x00, 0x00},  // 6
    {0x19, 0x99, 0x1A, 0x9A, 0x1B, 0x9B, 0x1A, 0x9A, 0x19, 0x99, 0x00, 0x00},  // 7
    {0x14, 0x94, 0x15, 0x95, 0x16, 0x96, 0x15, 0x95, 0x14, 0x94, 0x00, 0x00},  // 8
    ANIM_GENERIC, ANIM_GENERIC, ANIM_GENERIC, ANIM_GENERIC,                // 9 to 12
    ANIM_13,                                                               // 13
    ANIM_13,                                                               // 14
    ANIM_13,                                                               // 15
    ANIM_16,                                                               // 16
    {0x00, 0x00, 0x01, 0x01, 0x02, 0x02, 0x01, 0x01, 0x00, 0x00, 0x00, 0x00},  // 17
    {0x05, 0x85, 0x01, 0x81, 0x05, 0x05, 0x01, 0x81, 0x05, 0x85, 0x00, 0x00},  // 18
    {0x81, 0x01, 0x82, 0x02, 0x83, 0x03, 0x84, 0x04, 0x81, 0x01, 0x00, 0x00},  // 19
    ANIM_NONE, ANIM_NONE,                                                  // 20, 21
    ANIM_22, ANIM_22, ANIM_22,                                             // 22 to 24
    {0x88, 0x08, 0x88, 0x08, 0x89, 0x09, 0x88, 0x08, 0x88, 0x08, 0x00, 0x00},  // 25
    ANIM_13,                                                               // 26
    ANIM_NONE,                                                             // 27: by body
    {0x01, 0x81, 0x02, 0x82, 0x03, 0x83, 0x02, 0x82, 0x01, 0x81, 0x00, 0x00},  // 28
    {0x82, 0x02, 0x83, 0x03, 0x84, 0x04, 0x83, 0x03, 0x82, 0x02, 0x00, 0x00},  // 29, in slot 0
    ANIM_30,                                                               // 30
    ANIM_31, ANIM_31,                                                      // 31, 32
    {0x04, 0x84, 0x0A, 0x8A, 0x0B, 0x8B, 0x0A, 0x8A, 0x09, 0x89, 0x00, 0x00},  // 33
    {0x00, 0x80, 0x01, 0x81, 0x03, 0x83, 0x00, 0x80, 0x00, 0x80, 0x00, 0x00},  // 34
    ANIM_13,                                                               // 35
    {0x05, 0x85, 0x03, 0x83, 0x04, 0x84, 0x02, 0x82, 0x00, 0x80, 0x00, 0x00},  // 36
    ANIM_37, ANIM_37,                                                      // 37, 38
    {0x00, 0x80, 0x02, 0x82, 0x04, 0x84, 0x01, 0x81, 0x00, 0x80, 0x00, 0x00},  // 39
    {0x80, 0x00, 0x86, 0x06, 0x81, 0x01, 0x86, 0x06, 0x80, 0x00, 0x00, 0x00},  // 40
    ANIM_41,                                                               // 41
    ANIM_42,                                                               // 42
    ANIM_NONE,                                                             // 43: all zero
    ANIM_44,                                                               // 44
    {0x00, 0x00, 0x02, 0x02, 0x03, 0x03, 0x01, 0x01, 0x00, 0x00, 0x00, 0x00},  // 45
    ANIM_46,                                                               // 46
    ANIM_2,                                                                // 47
    ANIM_48,                                                               // 48
    ANIM_41,                                                               // 49
    {0x00, 0x80, 0x01, 0x81, 0x04, 0x84, 0x01, 0x81, 0x00, 0x80, 0x00, 0x00},  // 50
    ANIM_44,                                                               // 51
    ANIM_46,                                                               // 52
    ANIM_53,                                                               // 53
    ANIM_16,                                                               // 54
    ANIM_42,                                                               // 55
    ANIM_30,                                                               // 56
    ANIM_53,                                                               // 57
    {0x00, 0x00, 0x01, 0x01, 0x04, 0x04, 0x03, 0x03, 0x00, 0x00, 0x00, 0x00},  // 58
    {0x00, 0x00, 0x01, 0x01, 0x03, 0x03, 0x01, 0x01, 0x00, 0x00, 0x00, 0x00},  // 59
    {0x00, 0x00, 0x02, 0x02, 0x05, 0x05, 0x03, 0x03, 0x00, 0x00, 0x00, 0x00},  // 60
    ANIM_48,                                                               // 61
    {0x00, 0x00, 0x01, 0x01, 0x04, 0x04, 0x01, 0x01, 0x00, 0x00, 0x00, 0x00},  // 62
    {0x0D, 0x0D, 0x0B, 0x0B, 0x09, 0x09, 0x08, 0x08, 0x09, 0x09, 0x0B, 0x0B},  // 63

    // cue tables by species: attack, cast, hurt, defeat
    CUES(NO, NO, NO, NO),              // 0: its own sounds
    CUES(NO, NO, NO, NO),              // 1
    CUES(0x600, 0x600, NO, 0x601),     // 2
    CUES(0x600, 0x600, NO, 0x601),     // 3
    CUES(0x600, NO, NO, NO),           // 4
    CUES(0x600, NO, NO, NO),           // 5
    CUES(NO, NO, NO, NO),              // 6
    CUES(0x600, NO, NO, NO),           // 7
    CUES(0x601, NO, NO, NO),           // 8
    CUES(0x600, 0x600, NO, NO),        // 9
    CUES(0x600, 0x600, NO, NO),        // 10
    CUES(0x600, 0x600, NO, NO),        // 11
    CUES(0x600, 0x600, NO, NO),        // 12
    CUES(0x600, 0x600, NO, 0x601),     // 13
    CUES(0x600, 0x600, 0x602, NO),     // 14
    CUES(0x600, 0x600, 0x603, NO),     // 15
    CUES(0x600, 0x600, NO, 0x601),     // 16
    CUES(0x600, NO, NO, 0x601),        // 17
    CUES(0x601, 0x601, 0x400, NO),     // 18
    CUES(0x600, NO, NO, NO),           // 19
    CUES(NO, NO, NO, NO),              // 20
    CUES(NO, NO, NO, NO),              // 21
    CUES(0x602, 0x602, NO, NO),        // 22
    CUES(0x602, 0x602, NO, NO),        // 23
    CUES(0x602, 0x602, NO, NO),        // 24
    CUES(NO, NO, NO, NO),              // 25
    CUES(0x600, NO, NO, NO),           // 26
    CUES(NO, NO, NO, NO),              // 27
    CUES(0x600, 0x601, 0x602, NO),     // 28
    CUES(0x600, NO, NO, NO),           // 29, in slot 0
    CUES(0x600, NO, NO, 0x601),        // 30
    CUES(0x600, 0x600, 0x601, 0x601),  // 31
    CUES(0x600, 0x600, 0x601, 0x601),  // 32
    CUES(0x602, 0x602, 0x603, 0x603),  // 33
    CUES(0x601, NO, NO, NO),           // 34
    CUES(0x600, 0x600, NO, NO),        // 35
    CUES(NO, NO, NO, NO),              // 36
    CUES(0x600, NO, NO, NO),           // 37
    CUES(0x600, 0x601, 0x602, 0x602),  // 38
    CUES(0x600, NO, NO, NO),           // 39
    CUES(0x602, 0x605, 0x600, 0x601),  // 40
    CUES(0x600, 0x600, NO, NO),        // 41
    CUES(0x600, 0x600, 0x601, NO),     // 42
    CUES(NO, NO, NO, NO),              // 43
    CUES(0x600, 0x601, NO, NO),        // 44
    CUES(0x601, 0x600, 0x602, NO),     // 45
    CUES(0x600, 0x602, 0x601, NO),     // 46
    CUES(0x600, 0x600, NO, NO),        // 47
    CUES(0x600, NO, NO, NO),           // 48
    CUES(0x600, 0x600, NO, NO),        // 49
    CUES(0x600, 0x600, 0x601, NO),     // 50
    CUES(0x600, 0x601, NO, NO),        // 51
    CUES(0x600, 0x602, 0x601, NO),     // 52
    CUES(0x600, NO, 0x601, NO),        // 53
    CUES(0x600, 0x600, NO, NO),        // 54
    CUES(0x600, 0x600, 0x601, NO),     // 55
    CUES(0x600, NO, NO, 0x601),        // 56
    CUES(0x600, NO, 0x601, NO),        // 57
    CUES(0x600, 0x600, 0x602, NO),     // 58
    CUES(0x601, 0x600, 0x602, NO),     // 59
    CUES(0x601, NO, 0x602, NO),        // 60
    CUES(0x600, NO, NO, NO),           // 61
    CUES(0x600, 0x600, 0x602, NO),     // 62
    CUES(0x600, 0x602, 0x601, NO),     // 63

    {0x81, 0x01, 0x82, 0x02, 0x83, 0x03, 0x82, 0x02, 0x81, 0x01, 0x00, 0x00},  // species 29 elsewhere
    CUES(0x601, NO, NO, NO),                                                // species 29 in slot 1
    CUES(0x602, NO, NO, NO),                                                // species 29 elsewhere
    {0x01, 0x81, 0x01, 0x81, 0x01, 0x81, 0x01, 0x81, 0x01, 0x81, 0x00, 0x00},  // posed: animation 1
    {0x00, 0x80, 0x00, 0x80, 0x00, 0x80, 0x00, 0x80, 0x00, 0x80, 0x00, 0x00},  // posed: animation 0
    // The guardian's bodies, shaped like the one given in full: four pairs of the pose and its
    // mirror, then the standing pair.
    {0x82, 0x02, 0x82, 0x02, 0x82, 0x02, 0x82, 0x02, 0x82, 0x02, 0x00, 0x00},  // body 4, flag 52 clear
    {0x83, 0x03, 0x83, 0x03, 0x83, 0x03, 0x83, 0x03, 0x82, 0x02, 0x00, 0x00},  // body 4, flag 52 set
    {0x02, 0x82, 0x02, 0x82, 0x02, 0x82, 0x02, 0x82, 0x02, 0x82, 0x00, 0x00},  // body 5, flag 51 clear
    {0x03, 0x83, 0x03, 0x83, 0x03, 0x83, 0x03, 0x83, 0x02, 0x82, 0x00, 0x00},  // body 5, flag 51 set
};
// 64 animation rows, 64 cue rows and 9 others make 137. The enum value is written out by hand, so
// a new table needs it raised as well as a row at the end of the array.
const unsigned k_enemy_built_in_table_count = TABLE_BUILT_IN_COUNT;

namespace {

using Fn = EnemyBehaviourFn;
// Holds the place of a state that has nothing to run: state 10 in all the tables, and state 1
// where no entrance is played. Without it the functions after it would slide to lower state
// numbers.
constexpr Fn NOP = plat_noop;
// State 0. It ends by moving the enemy to the row's first_state, so it is not run again until
// something sets state 0 anew.
constexpr Fn START = btl_species_state_start;
// State 2, ENEMY_TO_IDLE: the start leads here unless the row asks for an entrance first.
constexpr Fn IDLE2 = btl_enemy_state_to_idle;
constexpr Fn IDLE = btl_enemy_state_idle;
// State 4. Species 34, 40, 44, 51, 59 and 63 have an attack of their own in its place.
constexpr Fn ATTACK = btl_enemy_state_attack;
// State 5. The tables that replace ATTACK replace this too, except k_40; k_33 does the reverse and
// pairs its own swing with the common attack.
constexpr Fn SWING = btl_enemy_state_attack_swing;
constexpr Fn HIT = btl_enemy_state_hit_reaction;
constexpr Fn CAST = btl_enemy_state_cast;
constexpr Fn RELEASE = btl_enemy_state_release_wait;
// State 9. Replaced where an enemy leaves the battle in another way: species 2 and 40 jump,
// species 18 walks off.
constexpr Fn RUN = btl_enemy_state_run_away;
constexpr Fn POSE = btl_enemy_state_condition_pose;
// Stands at state 6 in place of HIT, so it has to handle ordinary hits as well as the defeat.
constexpr Fn STAY = btl_species_hit_stay_down;

// An entry's place in the list is its state number, so a replaced state must stand exactly where
// the common one stood. The length is left to the compiler.
#define STATES(name, ...) const Fn name[] = {__VA_ARGS__}
//                      0      1                            2      3     4        5       6      7     8        9     10   11
STATES(k_generic,       START, NOP,                         IDLE2, IDLE, ATTACK,  SWING,  HIT,   CAST, RELEASE, RUN,  NOP, POSE);
STATES(k_stay_down,     START, NOP,                         IDLE2, IDLE, ATTACK,  SWING,  STAY,  CAST, RELEASE, RUN,  NOP, POSE);
// Species 4, 7 and 8. Two of them are linked in state 11 through g_battle_script_timer: species 8
// sets it to 60 and counts it down, while species 7 only waits until it reads 0. The change also
// puts TABLE_POSED_1 or TABLE_POSED_0 into animation_table, so the table installed at the start no
// longer applies.
STATES(k_pose_change,   START, NOP,                         IDLE2, IDLE, ATTACK,  SWING,  STAY,  CAST, RELEASE, RUN,  NOP, btl_species_pose_change);
STATES(k_transform,     START, NOP,                         IDLE2, IDLE, ATTACK,  SWING,  btl_species_hit_transform, CAST, RELEASE, RUN, NOP, POSE);
STATES(k_transform_13,  START, NOP,                         IDLE2, IDLE, ATTACK,  SWING,  btl_species_hit_transform_13, CAST, RELEASE, RUN, NOP, POSE);
STATES(k_transform_41,  START, NOP,                         IDLE2, IDLE, ATTACK,  SWING,  btl_species_hit_transform_41, CAST, RELEASE, RUN, NOP, POSE);
// State 9 gives the slot back here: once the jump is over, the handler clears the head's flags and
// sets state 0. k_40 uses the same handler, which picks out entry 40 to play animation 0 instead
// of 6 and to add the enemy's experience to the total.
STATES(k_jump,          START, NOP,                         IDLE2, IDLE, ATTACK,  SWING,  HIT,   CAST, RELEASE, btl_species_leave_by_jump, NOP, POSE);
// Unlike k_jump, this keeps the record. The handler moves x by 0x8000 a run until OBJ_OFF_SCREEN
// is set, clears the busy mark, then rests in a sub-state that does nothing.
STATES(k_walk_off,      START, NOP,                         IDLE2, IDLE, ATTACK,  SWING,  HIT,   CAST, RELEASE, btl_species_walk_off, NOP, POSE);
// State 1 is reached from the start only if the row names ENEMY_ENTRANCE as its first state; with
// PLAIN or CALLS the entrance would be skipped. Once its animation has played through, it goes on
// to ENEMY_TO_IDLE.
STATES(k_posed_in,      START, btl_species_entrance_by_pose, IDLE2, IDLE, ATTACK, SWING,  HIT,   CAST, RELEASE, RUN,  NOP, POSE);
STATES(k_posed_in_stay, START, btl_species_entrance_by_pose, IDLE2, IDLE, ATTACK, SWING,  STAY,  CAST, RELEASE, RUN,  NOP, POSE);
// The only table with a state 12, and so with 13 entries. The others end at 11, so an enemy that
// runs one of them must not be given state 12.
STATES(k_guardian,      START, NOP,                         IDLE2, IDLE, ATTACK,  SWING,  btl_species_guardian_hit, CAST, RELEASE, RUN, NOP, POSE,
                        btl_species_guardian_tremble);
// The attack is the common one; the way to idle, the swing and the hit reaction are what differs
// from k_generic.
STATES(k_33,            START, NOP,                         btl_species_33_to_idle, IDLE, ATTACK, btl_species_33_swing, STAY, CAST, RELEASE, RUN, NOP, POSE);
STATES(k_34,            START, NOP,                         IDLE2, IDLE, btl_species_34_attack, btl_species_34_swing, HIT, CAST, RELEASE, RUN, NOP, POSE);
STATES(k_40,            START, NOP,                         IDLE2, IDLE, btl_species_40_attack, SWING, HIT, CAST, RELEASE, btl_species_leave_by_jump, NOP, POSE);
// For species 44 and 51. State 5 holds the return from the charge rather than a swing, so the two
// handlers belong together.
STATES(k_charge,        START, NOP,                         IDLE2, IDLE, btl_species_charge_attack, btl_species_charge_return, HIT, CAST, RELEASE, RUN, NOP, POSE);
STATES(k_59,            START, NOP,                         IDLE2, IDLE, btl_species_59_attack, btl_species_59_swing, HIT, CAST, RELEASE, RUN, NOP, POSE);
// Keeps only the common idle, running away and condition pose. As state 0 is its own too, START
// does not stand in this table, and a change to btl_species_state_start has to be checked against
// btl_species_63_start as well.
STATES(k_63,            btl_species_63_start, NOP,          btl_species_63_to_idle, IDLE, btl_species_63_attack, btl_species_63_swing,
                        btl_species_63_hit, btl_species_63_cast, btl_species_63_release, RUN, NOP, POSE);
#undef STATES

// Takes the array itself, because sizeof on a pointer would give a wrong count. The result is 12,
// or 13 for k_guardian, and follows the table when a state is added.
#define ROW(table, first, callbacks, flag8) {table, sizeof table / sizeof table[0], first, callbacks, flag8}
#define PLAIN(table) ROW(table, ENEMY_TO_IDLE, false, false)
// The _8 forms set no_after_image, for which the start adds bit 0x8 to the enemy's flags.
#define PLAIN_8(table) ROW(table, ENEMY_TO_IDLE, false, true)
// With callbacks set, the start stores a callback number for the enemy; the other rows get 0.
#define CALLS(table) ROW(table, ENEMY_TO_IDLE, true, false)
#define CALLS_8(table) ROW(table, ENEMY_TO_IDLE, true, true)
// A null table with a count of 0, so no state number lies inside it. The first_state is there only
// to complete the row.
constexpr SpeciesRow EMPTY = {nullptr, 0, ENEMY_TO_IDLE, false, false};

}  // namespace

// Indexed by the species entry, not by the raw species byte. Byte 30 runs row 30 in a random
// battle but row 31 in a scripted one, so a row changed for one kind of battle may also serve
// another byte in the other kind.
const SpeciesRow k_species_rows[ENEMY_SPECIES_COUNT] = {
    EMPTY,                     // 0: the generic species keeps its own entry
    EMPTY,                     // 1
    CALLS(k_jump),             // 2
    PLAIN(k_stay_down),        // 3
    PLAIN(k_pose_change),      // 4
    PLAIN(k_generic),          // 5
    CALLS(k_generic),          // 6
    PLAIN(k_pose_change),      // 7
    PLAIN(k_pose_change),      // 8
    PLAIN(k_transform),        // 9
    PLAIN(k_transform),        // 10
    PLAIN(k_transform),        // 11
    PLAIN(k_transform),        // 12
    ROW(k_transform_13, ENEMY_TO_IDLE, false, false),  // 13
    CALLS(k_generic),          // 14
    CALLS(k_generic),          // 15
    PLAIN(k_generic),          // 16
    PLAIN(k_generic),          // 17
    CALLS(k_walk_off),         // 18
    PLAIN(k_stay_down),        // 19
    EMPTY,                     // 20
    EMPTY,                     // 21
    ROW(k_posed_in, ENEMY_ENTRANCE, true, false),    // 22
    ROW(k_posed_in, ENEMY_ENTRANCE, true, false),    // 23
    ROW(k_generic, ENEMY_TO_IDLE, true, false),      // 24
    CALLS(k_stay_down),        // 25
    PLAIN(k_generic),          // 26
    ROW(k_guardian, ENEMY_TO_IDLE, true, false), // 27
    ROW(k_posed_in_stay, ENEMY_ENTRANCE, false, false),             // 28
    PLAIN(k_generic),          // 29
    PLAIN(k_generic),          // 30
    CALLS(k_stay_down),        // 31
    CALLS(k_stay_down),        // 32
    CALLS(k_33),               // 33
    PLAIN(k_34),               // 34
    PLAIN(k_generic),          // 35
    PLAIN(k_generic),          // 36
    PLAIN(k_generic),          // 37
    PLAIN(k_stay_down),        // 38
    PLAIN_8(k_stay_down),      // 39
    CALLS(k_40),               // 40
    PLAIN(k_transform_41),     // 41
    CALLS_8(k_generic),        // 42
    CALLS_8(k_generic),        // 43
    CALLS_8(k_charge),         // 44
    PLAIN_8(k_generic),        // 45
    PLAIN_8(k_generic),        // 46
    PLAIN_8(k_generic),        // 47
    PLAIN_8(k_generic),        // 48
    PLAIN_8(k_generic),        // 49
    PLAIN_8(k_generic),        // 50
    CALLS_8(k_charge),         // 51
    PLAIN_8(k_generic),        // 52
    PLAIN_8(k_generic),        // 53
    PLAIN_8(k_generic),        // 54
    PLAIN_8(k_generic),        // 55
    PLAIN_8(k_generic),        // 56
    PLAIN_8(k_generic),        // 57
    PLAIN_8(k_generic),        // 58
    PLAIN_8(k_59),             // 59
    CALLS_8(k_stay_down),      // 60
    PLAIN_8(k_generic),        // 61
    PLAIN_8(k_generic),        // 62
    PLAIN_8(k_63),             // 63
};

// The entry comes from the caller but the state from the current enemy, so g_enemy_current must
// already point at an enemy of that species. An entry beyond the rows does nothing.
void btl_run_species(unsigned entry) {
    if (entry >= ENEMY_SPECIES_COUNT) return;
    const SpeciesRow& row = k_species_rows[entry];
    // The count goes along with the table because the lengths differ. The state is read afresh on
    // each run, so a change made by a handler shows from the next run on.
    dispatch_n(row.states, row.state_count, enemy_state(sp_head()));
}

// 1##n - 100: the two-digit name as a decimal number (08 alone would read as octal).
#define SPECIES(n) \
    void btl_species_##n() { btl_run_species(1##n - 100); }
// 00, 01, 20 and 21 are left out because their rows are EMPTY, and 27 because btl_species_27 is
// declared as a function of its own. SPECIES(08) runs entry 108 - 100 = 8. Both digits are needed:
// SPECIES(8) would give 18 - 100, which turns into a huge unsigned number that btl_run_species
// ignores.
SPECIES(02) SPECIES(03) SPECIES(04) SPECIES(05) SPECIES(06) SPECIES(07) SPECIES(08) SPECIES(09)
SPECIES(10) SPECIES(11) SPECIES(12) SPECIES(13) SPECIES(14) SPECIES(15) SPECIES(16) SPECIES(17)
SPECIES(18) SPECIES(19) SPECIES(22) SPECIES(23) SPECIES(24) SPECIES(25) SPECIES(26) SPECIES(28)
SPECIES(29) SPECIES(30) SPECIES(31) SPECIES(32) SPECIES(33) SPECIES(34) SPECIES(35) SPECIES(36)
SPECIES(37) SPECIES(38) SPECIES(39) SPECIES(40) SPECIES(41) SPECIES(42) SPECIES(43) SPECIES(44)
SPECIES(45) SPECIES(46) SPECIES(47) SPECIES(48) SPECIES(49) SPECIES(50) SPECIES(51) SPECIES(52)
SPECIES(53) SPECIES(54) SPECIES(55) SPECIES(56) SPECIES(57) SPECIES(58) SPECIES(59) SPECIES(60)
SPECIES(61) SPECIES(62) SPECIES(63)
#undef SPECIES
