// Battle state that field set pieces read (the braziers and light shafts light up by enemy and
// pulse with the battle's glow), kept apart from the code that writes it so that reading it does
// not pull the battle's set-up and tasks into a program.
#include "battle/actors/enemy_records.h"
#include "battle/flow/battle_state.h"
#include "battle/rules/battle_rules.h"

EnemyCombatant g_enemy_combatants[ENEMY_COMBATANTS];
EncounterSlot g_encounter_slots[ENCOUNTER_SLOT_COUNT];
uint32_t g_battle_placement;
uint8_t g_pulse_value;
