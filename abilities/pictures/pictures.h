// What the picture, column and spark-fountain modules share: the rising glow spark that 76/77's
// fountain and 169's bubbles are made of, and the screen picture of the data file's 8-bit image.
#pragma once

#include <cstddef>
#include <cstdint>

#include "battle/flow/battle_tasks.h"

// The rising glow spark, a record of a private pool owned by the task it rises about (index k in
// param): it waits out its timer, starts at radius 8 on the ring of angle (k & 15) x 256 round its
// owner, 128 height units up, spirals out rising ever slower while it brightens to 16, then fades
// on odd frames and ends (owner's param - 1). Drawn as the glow disc and halo between draw modes
// 0x35 and 0x15 at its map row. `abl_glow_spark_run` is the fountain's: its spark 0 plays sound
// 0x101 when it starts; `abl_glow_bubble_run` the same without a sound.
void abl_glow_spark_run();
void abl_glow_bubble_run();

// The 8-bit picture of the page at (832, 256) (colour table (0, 506)) in screen space, texels
// (u, v) to (u + 2 x half_width, v + height), standing on the current task's screen point and
// half_width to each side of it, grey `grey`; after draw mode 0xB5, both linked at the task's map
// row + 1.
void abl_draw_screen_picture(int half_width, int height, uint8_t u, uint8_t v, uint8_t grey);

// The target record's glow slot in `slot` (PALETTE_EFFECT_COUNT when none was given) released, if
// it is still the target's.
void abl_release_target_slot(uint8_t slot);

// The private pools of task-shaped records.
constexpr int ABL_076_POOL_COUNT = 64;
constexpr int ABL_081_POOL_COUNT = 48;
constexpr int ABL_125_POOL_COUNT = 64;
constexpr int ABL_129_POOL_COUNT = 64;
constexpr int ABL_169_POOL_COUNT = 80;
extern BattleTask g_abl_076_pool[ABL_076_POOL_COUNT];
extern BattleTask g_abl_081_pool[ABL_081_POOL_COUNT];
extern BattleTask g_abl_pool_125[ABL_125_POOL_COUNT];
extern BattleTask g_abl_pool_129[ABL_129_POOL_COUNT];
extern BattleTask g_abl_pool_169[ABL_169_POOL_COUNT];

// One spark of ability 81's pool, run by its launcher.
void abl_081_spark_run();

// Ability 126's sparks: records of their own, never a task or the current object; the runner
// keeps its own current record. Freeing zeroes the first four bytes.
struct AbilitySpark {
    uint8_t flags;  // bit 0 in use
    uint8_t state;
    uint8_t sub_state;
    uint8_t index;
    uint8_t size;     // the start delay, then the size
    uint8_t counter;  // brightness
    uint8_t radius;
    uint8_t unused_7;
    int32_t rise;  // 16.16 height units a frame
    int16_t screen_x, screen_y;
    int32_t x, z;    // 16.16
    int32_t height;  // the height in the upper half
    uint32_t owner;  // the launcher, as a task reference
};
static_assert(sizeof(AbilitySpark) == 32);
static_assert(offsetof(AbilitySpark, rise) == 8);
static_assert(offsetof(AbilitySpark, x) == 16);
static_assert(offsetof(AbilitySpark, owner) == 28);

constexpr int ABL_126_SPARK_COUNT = 128;
extern AbilitySpark g_abl_sparks_126[ABL_126_SPARK_COUNT];
extern AbilitySpark* g_abl_spark_current;
