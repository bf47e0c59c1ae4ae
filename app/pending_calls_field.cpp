// Stand-ins for the field's own routines that later issues build: the actor movement modes, the
// push move and the NPC behaviours. Each is weak and says so once.
#include <cstdint>

#include "app/pending.h"
#include "field/actors/actor_modes.h"

