// Weak doubles of what the shared area routines reach in subsystems not built yet: the leader's
// step count.
#include <string>

#include "field/party/party.h"
#include "field/actors/view_actor.h"
#include "support/doubles/story_doubles.h"

#define WEAK __attribute__((weak))

WEAK uint16_t g_leader_step_count;
