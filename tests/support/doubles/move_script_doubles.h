// Recording doubles of the field calls that move-script commands make into concerns not built
// yet (animation choice, talks, actor modes, view steps, the party's visibility).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct MoveScriptDoubles {
    std::vector<std::string> calls;   // "fld_choose_actor_animation(4)", "fld_view_step(3)", ...
    uint16_t next_sequence_position = 0;  // what fld_next_sequence_position answers
};
extern MoveScriptDoubles g_ms_doubles;
