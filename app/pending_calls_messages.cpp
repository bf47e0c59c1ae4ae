// Weak placeholders for what the message window and the panel painters reach in subsystems not
// built yet, so that tarn links.
#include <cstdint>

#include "app/pending.h"
#include "field/area_record.h"
#include "menus/menus.h"

PENDING const AreaRecord* g_area_records[AREA_COUNT];      // area loading
