#include "support/kits/light_kit.h"

#include <cstring>

#include "core/data/game_state.h"
#include "field/actors/view.h"
#include "platform/frame_loop.h"
#include "platform/random.h"
#include "support/kits/effects_kit.h"

void light_kit_reset() {
    fx_kit_reset();
    std::memset(g_script_scratch, 0, sizeof g_script_scratch);
    plat_rand_reset();
    g_frame_counter = 0;
    // The camera's translation is half the view position: cell 16's geometry x and z come to 0.
    g_view_pos_x = g_view_pos_z = 2 * (16384 - 16 * 128);
    g_view_height = 0;
}

std::vector<std::string> light_kit_frame() {
    g_frame_counter++;
    return fx_kit_frame_trace();
}

int trace_count(const std::vector<std::string>& lines, const std::string& kind) {
    return static_cast<int>(trace_only(lines, kind).size());
}

std::vector<std::string> trace_only(const std::vector<std::string>& lines, const std::string& kind) {
    std::vector<std::string> out;
    for (const std::string& l : lines)
        if (l.find(" " + kind + " ") != std::string::npos) out.push_back(l);
    return out;
}
