// Stand-ins for the story-module routines that area code calls, until their modules land: no
// record is found and nothing is attached (and nothing waits for it).
#include <cstdint>

#include "app/pending.h"
#include "events/modules/module_routines.h"

PENDING void evt_module10_item_object_setup() { PENDING_SAY("evt_module10_item_object_setup"); }
PENDING void evt_module10_item_object_effect() { PENDING_SAY("evt_module10_item_object_effect"); }
