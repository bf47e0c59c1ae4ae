// Stand-ins for the global event routines and object handlers of area and community code, and
// for the apprenticeship screen, until their code lands. A routine ends at once as every routine
// ends (the player released, the routine cleared), so nothing waits on it for ever; a handler
// answers 0. The tests take these from here as tarn does.
#include <cstdint>

#include "app/pending.h"
#include "areas/areas.h"
#include "core/data/game_state.h"
#include "events/global_events.h"
#include "extras/extras.h"
#include "menus/menus.h"

static void end() { evt_finish_event_routine(); }

// area code: global event routines
// area code: object handlers
PENDING int8_t area_object_handler_49(FieldActor*, uint8_t*) { PENDING_SAY("area_object_handler_49"); return 0; }
