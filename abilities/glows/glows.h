// The glow, twinkle, sight and star modules: the glow-particle engine of launchers 44, 45, 113,
// 47 and 114, the target sights of 69, the palette pulses of 117/152 and 149 with 118's curtains,
// the stars and image glow of 158, 166 and 159, and the twinkle showers of 162 and 168.
//
// Glow particles and twinkles are small records of private pools, never tasks: their launcher
// runs them after its own state with the record in the pool's current pointer and the record's
// owner as g_battle_task_owner; g_current_object stays the launcher.
#pragma once

#include <cstddef>
#include <cstdint>

#include "battle/flow/battle_tasks.h"

// One glow particle.
struct AblGlowParticle {
    uint8_t flags;       // bit 0 in use
    uint8_t state;       // always 0
    uint8_t substate;    // 0 waiting to launch, 1 sway, 2 fade
    uint8_t colour;      // 0..3, one of the variant's four colours
    uint8_t variant;     // the launcher's substep
    uint8_t brightness;  // first the launch delay, then 16 down to 0
    uint8_t size;        // disc radius and spoke length
    uint8_t index;       // spawn index (its launch offset); from launch on the sway frames
    int16_t base_x;      // screen x of the sway centre
    int16_t drift;       // 0 or 1, added to screen y every frame
    uint16_t phase;
    int32_t x;           // the owner's map position at launch (16.16), for the map row
    int32_t z;
    int32_t height;
    int16_t screen_x;
    int16_t screen_y;
    uint32_t owner;      // the spawning task (an owner code); its param counts the particles
};
static_assert(offsetof(AblGlowParticle, base_x) == 8);
static_assert(offsetof(AblGlowParticle, x) == 16);
static_assert(offsetof(AblGlowParticle, screen_x) == 28);
static_assert(offsetof(AblGlowParticle, owner) == 32);

constexpr int ABL_GLOW_POOL_SMALL = 128;  // launchers 44, 45, 113
constexpr int ABL_GLOW_POOL_LARGE = 160;  // launchers 47, 114
extern AblGlowParticle g_abl_glow_pool_032[ABL_GLOW_POOL_SMALL];
extern AblGlowParticle g_abl_glow_pool_033[ABL_GLOW_POOL_SMALL];
extern AblGlowParticle g_abl_glow_pool_072[ABL_GLOW_POOL_SMALL];
extern AblGlowParticle g_abl_glow_pool_073[ABL_GLOW_POOL_LARGE];
extern AblGlowParticle g_abl_glow_pool_074[ABL_GLOW_POOL_LARGE];
// The particle being run.
extern AblGlowParticle* g_abl_glow_current;

// The first free record of the pool marked in use; 255 when all are taken.
uint8_t abl_glow_particle_alloc(AblGlowParticle* pool, int count);
// Enemies 3..10 and members 0..2 that are not out and are in their hit reaction (state 6).
int abl_count_reacting_combatants();


// Target sights: the arms' triangle angles (64ths of a turn) and the members' bar heights by
// member id and facing (0 or 1, 2 or 3).
extern const uint8_t g_069_arm_angles[4];
extern const uint8_t g_member_bar_heights[9][2];
// The bar height over combatant `id` (party: by member id and facing; enemy: its EnemyData's
// screen height); a member id past the table takes the first row.
uint8_t abl_069_bar_height(uint8_t id);
// The glows' spawning, from the leading sight once it has locked on; the sight and bar drawers,
// on the current task.
void abl_069_spawn_glows();
void abl_069_draw_sight_ring();
void abl_069_draw_sight_arms();
void abl_069_draw_sight_cross();
void abl_069_draw_bar();

// One twinkle of 162's or 168's shower.
struct AbilityTwinkle {
    uint8_t flags;       // bit 0 taken
    uint8_t state;       // always 0
    uint8_t substate;
    uint8_t colour;      // 0..3
    uint8_t variant;
    uint8_t brightness;  // first the start delay
    uint8_t size;
    uint8_t index;       // number at spawn; later its lifetime
    int16_t base_x;
    int16_t drift;
    uint16_t phase;
    uint8_t spare_0e[6];
    int32_t x;
    int32_t z;
    int32_t height;
    int16_t screen_x;
    int16_t screen_y;
    uint8_t spare_24[4];
    uint32_t owner;      // the launcher (an owner code)
};
static_assert(sizeof(AbilityTwinkle) == 44);
static_assert(offsetof(AbilityTwinkle, x) == 20);
static_assert(offsetof(AbilityTwinkle, screen_x) == 32);
static_assert(offsetof(AbilityTwinkle, owner) == 40);

constexpr int ABL_TWINKLE_COUNT = 128;
extern AbilityTwinkle g_abl_twinkles_162[ABL_TWINKLE_COUNT];
extern AbilityTwinkle g_abl_twinkles_168[ABL_TWINKLE_COUNT];
extern AbilityTwinkle* g_abl_twinkle_current_162;
extern AbilityTwinkle* g_abl_twinkle_current_168;

// Star pools of 158 and 166 (task-shaped records).
constexpr int ABL_STAR_POOL_COUNT = 64;
extern BattleTask g_abl_pool_158[ABL_STAR_POOL_COUNT];
extern BattleTask g_abl_pool_166[ABL_STAR_POOL_COUNT];
// The current star's matrix (pushed; the caller pops it) and its five points; 159's image glow
// at the current task's screen point.
void abl_star_matrix();
void abl_star_draw();
void abl_image_glow_draw();
