// The form-changing modules: ability 64's change of form (its rays, snapshots and cross-fade),
// the dragon transformation of ability 151 with its burst of light (effect type 68), and the
// summoned creature of ability 131, which puts the party's models back after it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "battle/flow/battle_tasks.h"

// ---------------------------------------------------------------------------------------------
// Ability 64: the change of form.

// One ray of the burst: a line pair flying out from the caster's screen point.
struct AblRayRecord {
    uint8_t in_use;
    uint8_t state;  // 0 new, 1 running
    int16_t angle;  // 4096 units
    int32_t origin_x;  // screen; the low 16 bits are used
    int32_t origin_y;
    int32_t inner_radius;  // 16.16
    int32_t outer_radius;
    int32_t inner_speed;
    int32_t outer_speed;
};
static_assert(sizeof(AblRayRecord) == 28);
static_assert(offsetof(AblRayRecord, origin_x) == 4);
static_assert(offsetof(AblRayRecord, outer_speed) == 24);

constexpr int ABL_RAY_COUNT = 192;
extern AblRayRecord g_abl_ray_pool[ABL_RAY_COUNT];
extern AblRayRecord* g_abl_ray_current;

// Where a ray starts from the caster's screen point, by its facing 0..3: (dx, dy).
extern const int8_t g_abl_ray_origin_offsets[4][2];
// Marks up to six free rays in use, scanning from record 0.
void abl_rays_activate();
// Runs g_abl_ray_current by its state (new: placed at the caster; running: flies and draws).
void abl_ray_run();
// A semi-transparent line from (240, 20, 120) at the first point to black at the second, layer 2.
void abl_ray_draw_line(int x0, int y0, int x1, int y1);

// The snapshot area: the rectangle of video memory the four posed copies are captured into and
// the cross-fade reads as one 15-bit page.
constexpr int ABL_FORM_AREA_X = 832;
constexpr int ABL_FORM_AREA_Y = 256;
constexpr int ABL_FORM_AREA_W = 192;
constexpr int ABL_FORM_AREA_H = 256;
constexpr int ABL_FORM_PART_W = 80;
constexpr int ABL_FORM_PART_H = 72;
// The (u, v) origin of each part of the snapshot area; part k holds snapshot copy k + 1.
extern const uint8_t g_form_part_uv[4][2];

// One part of the snapshot area drawn at the caster (the current object): a draw mode of the
// 15-bit page at (832, 256) with blend mode `blend` and an 80 x 72 sprite in grey `grey`, both
// linked at the caster's map row.
void abl_form_draw_part(int part, int blend, uint8_t grey);

// The field view started again round the view target and height, as the map's start sets it up:
// the window rebuilt about the target, the map commands run again.
void abl_recentre_field_view();

// ---------------------------------------------------------------------------------------------
// Ability 151: the dragon transformation.

// The number of a data file by its name in the file-name table; 0 for a name it does not hold.
uint16_t abl_dat_file_number(const char* name);

// The data-file number of a dragon form's model by the member's facing and the party
// composition (g_party_file, bit 7 ignored); 0 for a form without lists, one past the table, a
// composition outside the lists or an entry of file 0: nothing is loaded then.
uint16_t abl_dragon_form_model_file(uint8_t form, uint8_t facing, uint8_t composition);
constexpr int DRAGON_FORM_FILE_FORMS = 26;
constexpr int DRAGON_FORM_FILE_COMPOSITIONS = 19;

// Battle facing bit 1: the up-facing model files.
inline bool abl_up_facing(uint8_t facing) { return (facing & 2) != 0; }

// ---------------------------------------------------------------------------------------------
// Ability 131: the summoned creature's flames, records of their own (never a task); the runner
// keeps its own current record and runs each with g_battle_task_owner at its owner.
struct AbilityFlame {
    uint8_t flags;  // bit 0 in use
    uint8_t state;  // 0 the low ring, 1 the rising column
    uint8_t sub_state;
    uint8_t brightness;
    uint8_t size;
    uint8_t index;
    uint16_t radius;
    int32_t x;       // 16.16
    int32_t z;
    int32_t height;  // the height in the upper half
    int16_t screen_x, screen_y;
    uint16_t delay;
    uint16_t unused_26;
    uint32_t owner;  // the launcher, as a task reference
};
static_assert(sizeof(AbilityFlame) == 32);
static_assert(offsetof(AbilityFlame, x) == 8);
static_assert(offsetof(AbilityFlame, screen_x) == 20);
static_assert(offsetof(AbilityFlame, owner) == 28);

constexpr int ABL_FLAME_COUNT = 48;
extern AbilityFlame g_abl_flames_131[ABL_FLAME_COUNT];
extern AbilityFlame* g_abl_flame_current;
