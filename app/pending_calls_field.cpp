// Stand-ins for the field's own routines that later issues build: the actor movement modes, the
// push move and the NPC behaviours. Each is weak and says so once.
#include <cstdint>

#include "app/pending.h"
#include "field/actors/actor_modes.h"

PENDING void fld_actor_mode_wander(FieldActor*) { PENDING_SAY("fld_actor_mode_wander"); }
PENDING void fld_actor_mode_flee(FieldActor*) { PENDING_SAY("fld_actor_mode_flee"); }
PENDING void fld_actor_mode_approach(FieldActor*) { PENDING_SAY("fld_actor_mode_approach"); }
PENDING void fld_actor_mode_wander_home(FieldActor*) { PENDING_SAY("fld_actor_mode_wander_home"); }
PENDING void fld_actor_mode_script(FieldActor*) { PENDING_SAY("fld_actor_mode_script"); }
PENDING void fld_actor_mode_pause(FieldActor*) { PENDING_SAY("fld_actor_mode_pause"); }
PENDING void fld_actor_mode_idle(FieldActor*) { PENDING_SAY("fld_actor_mode_idle"); }
PENDING void fld_actor_mode_turn(FieldActor*) { PENDING_SAY("fld_actor_mode_turn"); }
PENDING void fld_move_pushed_actor(FieldActor*) { PENDING_SAY("fld_move_pushed_actor"); }
