// Recording doubles of the area routines the later chapters call, until those areas land: each
// call is a line of g_story_calls; the member lines answer 100 + the member id in area 191's
// lines and 200 + it in area 192's.
#include <string>

#include "areas/areas.h"
#include "support/doubles/story_doubles.h"

#define WEAK __attribute__((weak))

WEAK uint8_t area_191_member_line(uint8_t member_id) {
    g_story_calls.push_back("area_191_member_line(" + std::to_string(member_id) + ")");
    return static_cast<uint8_t>(100 + member_id);
}
WEAK uint8_t area_192_member_line(uint8_t member_id) {
    g_story_calls.push_back("area_192_member_line(" + std::to_string(member_id) + ")");
    return static_cast<uint8_t>(200 + member_id);
}
