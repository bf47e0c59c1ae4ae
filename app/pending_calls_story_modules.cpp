// Stand-ins for the story-module routines that area code calls, until their modules land: no
// record is found, nothing is attached (and nothing waits for it) and a hop has landed at once.
#include <cstdint>

#include "app/pending.h"
#include "events/modules/module_routines.h"

PENDING void evt_module10_item_object_setup() { PENDING_SAY("evt_module10_item_object_setup"); }
PENDING void evt_module10_item_object_effect() { PENDING_SAY("evt_module10_item_object_effect"); }
PENDING int evt_module06_object_dispatch(MoveScriptState*, int8_t, int8_t, int16_t, int16_t, uint8_t, uint8_t) {
    PENDING_SAY("evt_module06_object_dispatch");
    return 0;
}
