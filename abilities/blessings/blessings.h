// What the stat-change modules share: the variant tables that count an item as an ability, the
// spinning tops of launchers 32, 94 and 95, the ground ring and disc under them, and the spawner
// of one task per present combatant of the target side.
#pragma once

#include <cstddef>
#include <cstdint>

#include "abilities/magic/magic_draw.h"
#include "battle/flow/battle_tasks.h"
#include "battle/rules/battle_rules.h"

// A variant row: an ability number, or an item id (counted as the ability `counts_as`, which
// the battle system's stat change then reads the amount of).
struct AblVariantRow {
    uint16_t number;
    bool item;
    uint8_t variant;
    uint16_t counts_as;
};
// The variant of the current action by the table, `fallback` for anything else; an item in the
// table rewrites g_ability_current to the ability it counts as.
uint8_t abl_stat_variant(const AblVariantRow* rows, int count, uint8_t fallback);
uint8_t abl_stat_variant_034();
uint8_t abl_stat_variant_083();
uint8_t abl_stat_variant_030();

// Battle modifier index of a stat-change variant 0..3: defence, agility, attack, wisdom.
constexpr uint8_t k_abl_variant_modifier[4] = {1, 2, 0, 3};

// The side the target code aims at: the enemies' for an enemy's id or bit 0x40, else the party's.
inline bool abl_side_is_enemies(uint8_t code) { return btl_target_means_enemies(code); }
// Combatant id of slot `slot` of that side.
inline uint8_t abl_side_combatant(bool enemies, int slot) { return static_cast<uint8_t>(enemies ? slot + 3 : slot); }

// One task of `type` per combatant of the target side that the code means and is not out (the one
// of a single code, a group's present members; 0xC0 the enemies'), in id order, counted in
// the current task's param: step = its slot, substep = the current task's, param = the number
// made before it, timer = 1 + spacing x (that number, or the slot when `by_slot`), at the
// combatant's place. `made` (when given) sees each task with its combatant id. Answers the count.
int abl_spawn_per_combatant(uint8_t type, int spacing, bool by_slot, void (*made)(ObjectHead& task, uint8_t id));

// Launcher state: abl_target_glow_down, advancing at 0.
void abl_launch_glow_down_to_zero();

// A child of `type` in `state` at the current task's place, its timer, counter and param 0,
// counted when asked; null when the pool is full.
BattleTask* abl_spawn_at_current(uint8_t type, uint8_t state, bool counted);
// The stat caption (type 72) over the current task with `label`, counted in its param.
void abl_spawn_caption(uint8_t label);
// The target glow's slot (in counter) one step down to its level kept in timer; at 0 the target's
// palette effects are released and its status tint is back, and the answer is true. The level is
// the task's own, so a glow whose slot was never given takes the same frames.
bool abl_target_glow_down();

// ---------------------------------------------------------------------------------------------
// Spinning tops

// How a module draws and ends its tops; the colour index is the top's substep.
struct AblTopStyle {
    const AblRgb (*upper)[4];      // face colours by colour index
    const AblRgb (*lower)[4];
    const AblRgb* flare_centre;    // by colour index; null: grey 128
    uint8_t row_offset;            // of the top's faces
    bool pool;                     // a pool record (cleared) rather than a battle task (freed)
    bool sound_by_step;            // 0x101 / 0x102 by step below 16, else 0x101 from param 0
};
extern const AblRgb k_abl_top_upper[4][4];
extern const AblRgb k_abl_top_lower[4][4];

// The top sub-states, each on the current task with g_battle_task_owner its owner; the style
// is set by the module's runner before it dispatches (abl_top_run).
void abl_top_place();
void abl_top_rise();
void abl_top_hover();
void abl_top_spin_up();
void abl_top_spiral_out();
// Runs the current top: the 16-frame wait first when `wait_first`, then the sub-states above.
void abl_top_run(const AblTopStyle& style, bool wait_first);

void abl_draw_flare(int size, AblRgb centre);
void abl_draw_top(const AblTopStyle& style);

// The ground ring and disc of the tops, lit by the current task's timer in the variant's colours.
void abl_draw_stat_ground_ring(uint8_t variant);
void abl_draw_ground_disc(uint8_t variant);

// ---------------------------------------------------------------------------------------------
// Private pools

constexpr int ABL_083_POOL_COUNT = 24;
extern BattleTask g_abl_083_pool[ABL_083_POOL_COUNT];  // launcher 94's tops
constexpr int ABL_087_POOL_COUNT = 80;
extern BattleTask g_abl_087_pool[ABL_087_POOL_COUNT];  // launcher 48's sparks
constexpr int ABL_POOL_223_COUNT = 64;
extern BattleTask g_abl_pool_223[ABL_POOL_223_COUNT];  // abilities 223/224's streaks
constexpr int ABL_POOL_225_COUNT = 32;
extern BattleTask g_abl_pool_225[ABL_POOL_225_COUNT];  // ability 225's sprites
// Launcher 29's dome ring phases: kept for the whole run, drifting on every frame a dome is drawn.
extern int32_t g_abl_030_ring_phases[6];

// Launcher 143's motes: sparks (state 0) and halos (state 1) owned by a selector.
struct AblMoteRecord {
    uint8_t in_use;
    uint8_t state;
    uint8_t substate;
    uint8_t tilt;
    uint8_t index;
    uint8_t r, g, b;  // base colour 5..12
    uint8_t counter;
    uint8_t brightness;
    uint8_t timer;
    uint8_t spin;
    int16_t radius;
    int16_t angle;   // 4096 a turn
    int32_t x, z;    // 16.16
    int32_t height;  // drawn at its high half
    uint32_t owner;  // owner code of the selector
};
static_assert(sizeof(AblMoteRecord) == 32);
static_assert(offsetof(AblMoteRecord, radius) == 12);
static_assert(offsetof(AblMoteRecord, x) == 16);
static_assert(offsetof(AblMoteRecord, owner) == 28);
constexpr int ABL_063_MOTE_COUNT = 96;
extern AblMoteRecord g_abl_063_motes[ABL_063_MOTE_COUNT];
extern AblMoteRecord* g_abl_063_current;
// The first free mote marked in use (its index), 255 when none is free.
uint8_t abl_063_mote_alloc();
// The current mote's in-use byte and the next four cleared.
void abl_063_mote_clear();

// Module 62: the modifier of `stat` (battle index 0..3) of the single target changed by the
// current ability's amount, held within -100..100; the effective stats are recomputed.
void abl_062_change_modifier(uint8_t stat);

// ---------------------------------------------------------------------------------------------
// Screen-space drawers of abilities 223 to 225, on the current task.
void abl_diagonal_flash_draw();
void abl_wind_streak_draw();
void abl_backdrop_draw();
void abl_vignette_disc_draw(uint16_t x, uint16_t y, uint16_t r, uint8_t row);

// ---------------------------------------------------------------------------------------------
// The caption launcher's two drawers.
void abl_caption_image_draw();
void abl_caption_text_draw();
