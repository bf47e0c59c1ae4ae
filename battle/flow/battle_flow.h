// The battle flow: the phase machine that btl_frame steps, its routine tables and the battle
// hooks, and the per-frame passes of the battle objects. Phases 1 to 5 and the passes belong to
// the command input, action loop, round end, actors, captions and windows.
#pragma once

#include <cstdint>

// Flow points at which a scripted battle's flow hook is called.
enum : uint8_t {
    FLOW_ACTION_FINISHED = 0,
    FLOW_NEXT_ACTOR = 1,
    FLOW_ROUND_END = 2,
    FLOW_EVERY_STEP = 3,
    FLOW_FILES_RELOADED = 4,
    FLOW_NEXT_ACTOR_END = 5,
    FLOW_INIT_END = 6,
};
constexpr uint8_t FLOW_HOOK_STAY = 255;

void btl_flow_step();
// Calls the flow hook in a scripted battle; 0 in a random battle.
uint8_t btl_call_flow_hook(uint8_t point);

void btl_phase_start();       // 0
void btl_phase_command();     // 1
void btl_phase_input_end();   // 2
void btl_phase_actions();     // 3
void btl_phase_round_end();   // 4
void btl_phase_end();         // 5

// The action loop's steps: the next entry of the turn order acts (phase 3, sub-phase 0, step 0);
// the ability-use check (kind 4, sub-step 0); the actor's one-shot attack boosts are used up.
void btl_pick_next_actor();
void btl_use_ability_check();
void btl_consume_boosts();

void btl_battle_init();       // phase 0, sub-phase 0
void btl_phase_intro();       // phase 0, sub-phase 1

// Per-frame passes.
void btl_party_actors_update();
void btl_enemies_update();
void btl_party_actors_animate();
void btl_enemies_animate();

// Round end (phase 4): sub-phase 0 grants an extra round or counts the round, 1 runs the
// end-of-round effects, 2 starts the next round or the battle end (the action loop also enters
// it when the battle is over).
void btl_check_extra_round();
void btl_tick_round_counters();
void btl_round_effects();
void btl_next_round_or_end();

// What the experience of character record `record_index` would bring: n = 0 the levels gained,
// 1..6 the gain of base stat n over them (max HP, max AP, stats 1 to 4); 0 when none.
int btl_level_up_preview(uint8_t record_index, uint8_t n);
