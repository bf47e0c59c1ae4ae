// Drawing and states the flame, cone and image modules share: the textured cone of the two cone
// families, the launcher's glow disc, the flame column and the pieces of the flame-column
// module's private pool that other flame modules run too.
#pragma once

#include <cstdint>

#include "abilities/ability_helpers.h"
#include "battle/flow/battle_tasks.h"

// The cone family's launcher states 1 and 2 and the four states of its cone type (the cone's draw
// routine differs by family: cone_draw below).
void abl_state_count_up_to_16();
void abl_launch_055_finish();
void abl_effect_052_start();
void abl_effect_052_grow();
void abl_effect_052_shrink();
void abl_effect_052_flash();
// The launcher's spawn of the six staggered cones of `type`, counted in param, with row 26 made
// translucent, the targets flinching and sound 256.
void abl_cone_launch_start(uint8_t type);
void abl_launch_091_start();
// The launcher's glow and ground shadow of the cone family, drawn after its state.
void abl_cone_launcher_draw();
void abl_launch_055_shadow();
// One cone of the current task, its draw-mode word and texture-page blend given by the family.
void abl_cone_draw(uint16_t mode_word, int blend);
// The current task's cone states (by `state`), then its drawing while in use past state 0.
void abl_cone_run(uint16_t mode_word, int blend);

void abl_draw_launch_glow();
// Eight screen triangles about the current task's screen point from `centre` to a (1, 1, 1) rim
// at `radius`, each after its own additive draw mode, at the task's map row + 2.
void abl_draw_glow_fan(int radius, AblRgb centre);
void abl_draw_flame_column();

// Row 26 colours 1..15 translucent, colour 0 cleared: the flame and cone modules' palette.
void abl_flame_palette();

// The flame-column module's private pool: the index of the first free record, marked in use;
// 255 when all are taken.
constexpr int ABL_092_POOL_COUNT = 48;
extern BattleTask g_abl_092_pool[ABL_092_POOL_COUNT];
uint8_t abl_092_pool_alloc();

// The flame-column pieces of the three-record owners (one flame, two side glows).
void abl_144_flame_start();
void abl_144_flame_grow();
void abl_144_flame_fade();
void abl_144_glow_start();
void abl_144_wait_owner_param_128();
void abl_144_glow_end();
void abl_144_wait_param_128();
void abl_144_draw_dark_disc();
void abl_144_draw_glow();
// The three records of a flame owner, each from `take` (null: none free, the record is skipped):
// one flame (state 0) and two glows (state 1), owned by the current task and counted in its
// param, which starts at 0.
void abl_144_take_records(BattleTask* (*take)());
// A pool record's sub-state by its state, then its drawing: the flame column or a side glow.
void abl_144_record_run();

// The crackling column of ability 143, drawn under the current task's eighth-turn matrix.
void abl_column_blue_draw(int w, int r, int mask);
void abl_crackle_line_draw();
void abl_screen_glow_draw();

constexpr int ABL_POOL_144_COUNT = 48;
extern BattleTask g_abl_pool_144[ABL_POOL_144_COUNT];
constexpr int ABL_POOL_146_COUNT = 64;
extern BattleTask g_abl_pool_146[ABL_POOL_146_COUNT];

// Where the three images of abilities 145 and 146 stand beside their combatant: x, z and the
// height word (its upper half in height units), before the facing turn.
struct AbilityImageOffset {
    int32_t x, z, height;
};
extern const AbilityImageOffset k_ability_image_offsets[3];
// Row 26 colours 33..47 translucent, colour 32 cleared.
void abl_image_palette();
// The current task takes `at`'s facing and stands at offset `row` from it, projected; timer and
// counter 0.
void abl_image_place(const ObjectHead& at, uint8_t row);
void abl_texture_square_draw();
