// Weak doubles of what the shared area routines reach in subsystems not built yet: the view
// actor's script start (recorded in g_story_calls), the leader's step count and the
// apprenticeship screen's bytes.
#include <string>

#include "field/party/party.h"
#include "field/actors/view_actor.h"
#include "menus/menus.h"
#include "support/doubles/story_doubles.h"

#define WEAK __attribute__((weak))

WEAK void fld_start_view_script(uint8_t n) { g_story_calls.push_back("fld_start_view_script(" + std::to_string(n) + ")"); }
WEAK uint16_t g_leader_step_count;
WEAK uint8_t g_apprentice_state;
WEAK uint8_t g_apprentice_option;
