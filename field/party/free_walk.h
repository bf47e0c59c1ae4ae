// What the leader's free-walk checks find in front of it: talk targets, the cell probe, examine
// points, the world-map cell buttons and the escape destination; the examine and chest modes;
// the random-encounter counter. The checks themselves are declared in field/party/party.h.
#pragma once

#include <cstdint>

#include "field/map/area_record.h"

// The cell the last successful fld_probe_cell_ahead found; the action hook receives it.
extern uint16_t g_probe_cell_x;
extern uint16_t g_probe_cell_z;
// The examine point leader mode 7 works on.
extern const ExaminePoint* g_examine_point;

// Looks for a cell of attribute `code` in front of the leader (g_current_object); it may turn
// the leader toward the cell it found. True when found.
bool fld_probe_cell_ahead(uint8_t code);
// The field actor (0-29) or extra actor (30-33) the leader can talk to, 255 none; on a diagonal
// it may turn the leader toward a target at one side.
uint8_t fld_find_talk_target();
// The actor at the point that the leader can talk to, 255 none.
uint8_t fld_talkable_actor_at(int32_t x, int32_t z);
// Starts talking to actor `index` (0-33), or opening it when it is a chest.
void fld_start_talk(uint8_t index);
// The area's examine point in front of the leader; null when none.
const ExaminePoint* fld_find_examine_point();

// Sound 262, the amount in name slot 0, system message 5, the amount added as earned money.
void fld_give_money_message(uint32_t amount);

// True when the current area has an escape destination; it is left in g_next_area and its
// position, with entry index 4.
bool fld_find_escape_destination();
// Cells from which no escape is possible (entrances, exits and their like).
bool fld_is_blocking_cell(int32_t cx, int32_t cz);

// Encounter rates by region kind: base steps and the random range added to them.
struct EncounterRate {
    uint8_t base;
    uint8_t range;
};
constexpr int ENCOUNTER_KIND_COUNT = 7;
extern const EncounterRate g_encounter_rates[ENCOUNTER_KIND_COUNT];
