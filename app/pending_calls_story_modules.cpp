// Stand-ins for the story-module routines that area code calls, until their modules land: no
// record is found and nothing is attached (and nothing waits for it).
#include <cstdint>

#include "app/pending.h"
#include "events/modules/module_routines.h"

