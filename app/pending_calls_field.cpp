// Stand-ins for the field's own routines that later issues build: the actor movement modes, the
// push move and the NPC behaviours. Each is weak and says so once.
#include <cstdint>

#include "app/pending.h"
#include "field/actors/actor_modes.h"

PENDING void fld_actor_mode_ride(FieldActor*) { PENDING_SAY("fld_actor_mode_ride"); }
PENDING void fld_actor_mode_fade_in(FieldActor*) { PENDING_SAY("fld_actor_mode_fade_in"); }
PENDING void fld_actor_mode_fade_out(FieldActor*) { PENDING_SAY("fld_actor_mode_fade_out"); }
PENDING void fld_run_npc_behaviour(uint16_t) { PENDING_SAY("fld_run_npc_behaviour"); }
