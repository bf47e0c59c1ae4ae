// Area 199's closing question: the first answer leads to the ending save, any other to the title,
// each through g_scene_substep, whatever the ending's own count had left there.
#include <gtest/gtest.h>

#include "core/data/game_state.h"
#include "support/kits/area_cases.h"

namespace {

using C = AreaCase;

TEST(Area199, TheClosingQuestionWritesTheSubStepTheEndingReads) {
    auto counting = [] { g_scene_step = 11; g_scene_substep = 5; };
    area_case_check({
        {"first answer: the ending save", 199, C::CHOICE, 0, 0, counting, {"close", "scene 11.0"}},
        {"second answer: the title", 199, C::CHOICE, 0, 1, counting, {"close", "scene 11.1"}},
        {"any other answer", 199, C::CHOICE, 0, 3, counting, {"close", "scene 11.1"}},
        {"cancelled", 199, C::CHOICE, 0, -1, counting, {"close", "scene 11.1"}},
    });
}

}  // namespace
