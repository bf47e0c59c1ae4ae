// The scripted battles' own header: the common victory and tear-down hooks the formations share,
// the counters single formations keep, and the formations' routines that the species callbacks
// and the formation table name.
#pragma once

#include <cstdint>

#include "battle/flow/battle_state.h"

constexpr int SCRIPTED_FORMATION_COUNT = 56;

// Counters single formations keep for one battle.
struct ScriptCounters {
    uint8_t countdown;          // formation 16: species 18's turns of waiting
    uint16_t saved_hp;          // formation 25: member 0's HP and AP before the tutorial
    uint16_t saved_ap;
    uint8_t learner;            // formation 34: the party position of the learner (255 none)
};
extern ScriptCounters g_script_counters;

// Common victory hooks. "Enemies gone" is g_battle_over bit 0x02.
void btl_scratch_victory(uint8_t n);
void btl_substep_victory(uint8_t n);
// Not defeated: the scene goes on at its next sub-step; defeated: `fallback` (may be null).
// Both take the escape end.
void btl_story_continue(void (*fallback)());
void btl_party_posing();
// The cast script the field runs again on the return (mode flag 0x80 with it).
void btl_set_end_cast(uint8_t n);
void btl_script_area_message(uint16_t n);

// Common tear-down hooks. A field enemy shown from an enemy slot: its sprite sheet, mirror,
// animation and frame words (each -1 to leave it), its position from a slot (-1 none).
struct FieldEnemyShow {
    int sheet = -1;
    int mirror = -1;
    int animation = -1;
    int frames_from = -1;
    int position_from = -1;
    bool unscaled = false;
};
void btl_show_field_enemy(uint8_t k, const FieldEnemyShow& how = {});
void btl_hold_and_fade();

// Forced ability 120 (formations 1, 4 to 7).
uint8_t btl_forced_ability_hook(uint8_t point);
// Formation 16.
void btl_f16_setup();
void btl_f16_victory();
void btl_f16_teardown();
uint8_t btl_f16_flow(uint8_t point);
void btl_f16_species14_chosen();
void btl_f16_species15_chosen();
void btl_f16_species18_chosen();
void btl_f16_species18_hit();
// The three-stage boss (formations 18 to 20).
void btl_boss_victory();
void btl_boss_teardown();
uint8_t btl_boss_flow(uint8_t point);
// The tutorial (formation 25).
void btl_tutorial_setup();
void btl_tutorial_victory();
void btl_tutorial_teardown();
uint8_t btl_tutorial_flow(uint8_t point);
void btl_tutorial_species31_chosen();
// The sparring match (26), the duel (27), the learning fight (34), formation 38's view.
void btl_sparring_setup();
void btl_sparring_victory();
uint8_t btl_sparring_flow(uint8_t point);
void btl_duel_victory();
void btl_duel_teardown();
uint8_t btl_duel_flow(uint8_t point);
void btl_learning_setup();
void btl_learning_victory();
uint8_t btl_learning_flow(uint8_t point);
void btl_view_setup_38();

// Sprite task type 8, the round counter of formations 25 and 26.
void btl_spawn_round_counter();
