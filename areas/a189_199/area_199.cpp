// Area 199: the closing question's answer, which the ending module reads in g_scene_substep.
#include "areas/a189_199/area_199.h"

#include "areas/area_code.h"
#include "areas/area_helpers.h"
#include "areas/area_patterns.h"
#include "core/data/game_state.h"
#include "core/ui/message_window.h"

void area_199_choice_00() {
    area_choice_close();
    g_scene_substep = g_message_choice == 0 ? 0 : 1;
}

namespace {
const AreaRoutine k_199_choices[] = {area_199_choice_00};
}  // namespace

const AreaCodeTables g_area_199_code = {.choice_handlers = k_199_choices,
                                        .choice_handler_count = area_count(k_199_choices)};
