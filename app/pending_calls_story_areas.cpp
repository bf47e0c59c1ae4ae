// Stand-ins for the area routines the later chapters call, until those areas land: a member says
// area message 0, no scene object is made and the ride does not loop.
#include <cstdint>

#include "app/pending.h"
#include "areas/areas.h"

PENDING uint8_t area_191_member_line(uint8_t) {
    PENDING_SAY("area_191_member_line");
    return 0;
}
PENDING uint8_t area_192_member_line(uint8_t) {
    PENDING_SAY("area_192_member_line");
    return 0;
}
PENDING void area_141_spawn_objects_1() { PENDING_SAY("area_141_spawn_objects_1"); }
PENDING void area_141_spawn_objects_2() { PENDING_SAY("area_141_spawn_objects_2"); }
PENDING void area_141_spawn_objects_3() { PENDING_SAY("area_141_spawn_objects_3"); }
PENDING void area_141_spawn_objects_4() { PENDING_SAY("area_141_spawn_objects_4"); }
PENDING void area_141_spawn_objects_5() { PENDING_SAY("area_141_spawn_objects_5"); }
