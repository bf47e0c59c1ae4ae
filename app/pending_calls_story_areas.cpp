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
