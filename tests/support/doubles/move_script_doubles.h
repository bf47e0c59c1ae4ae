// Recording doubles of the field calls that move-script commands make into concerns not built
// yet (the next animation position, talks).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct MoveScriptDoubles {
    std::vector<std::string> calls;   // "fld_start_actor_message(5)", ...
    uint16_t next_sequence_position = 0;  // what fld_next_sequence_position answers
};
extern MoveScriptDoubles g_ms_doubles;
