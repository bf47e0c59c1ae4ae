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
PENDING void area_172_event_routine_35() { PENDING_SAY("area_172_event_routine_35"); end(); }
PENDING void area_170_event_routine_37() { PENDING_SAY("area_170_event_routine_37"); end(); }
PENDING void area_173_event_routine_38() { PENDING_SAY("area_173_event_routine_38"); end(); }
PENDING void area_169_event_routine_47() { PENDING_SAY("area_169_event_routine_47"); end(); }
PENDING void area_171_event_routine_48() { PENDING_SAY("area_171_event_routine_48"); end(); }
PENDING void area_191_event_routine_53() { PENDING_SAY("area_191_event_routine_53"); end(); }
PENDING void area_192_event_routine_54() { PENDING_SAY("area_192_event_routine_54"); end(); }
PENDING void area_193_event_routine_57() { PENDING_SAY("area_193_event_routine_57"); end(); }
// area code: object handlers
PENDING int8_t area_170_object_handler_19(FieldActor*, uint8_t*) { PENDING_SAY("area_170_object_handler_19"); return 0; }
PENDING int8_t area_170_object_handler_20(FieldActor*, uint8_t*) { PENDING_SAY("area_170_object_handler_20"); return 0; }
PENDING int8_t area_171_object_handler_55(FieldActor*, uint8_t*) { PENDING_SAY("area_171_object_handler_55"); return 0; }
PENDING int8_t area_170_object_handler_56(FieldActor*, uint8_t*) { PENDING_SAY("area_170_object_handler_56"); return 0; }
PENDING int8_t area_object_handler_49(FieldActor*, uint8_t*) { PENDING_SAY("area_object_handler_49"); return 0; }
