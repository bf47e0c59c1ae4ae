// The light kinds' test kit, over the effects kit: the field camera the light routines load
// (sys_load_camera_view) pointed straight down at cell (16, 16), frames that move the frame
// counter on as the frame loop does, and counts of traced packets by kind.
#pragma once

#include <string>
#include <vector>

// fx_kit_reset, then script scratch clear, the random generator and the frame counter reset and
// the field camera over cell (16, 16).
void light_kit_reset();
// One kit frame with g_frame_counter one on; the trace of what the runner committed.
std::vector<std::string> light_kit_frame();
// The traced packets of `kind` ("gouraud_quad", "draw_mode" ...), with or without a layer or row.
int trace_count(const std::vector<std::string>& lines, const std::string& kind);
std::vector<std::string> trace_only(const std::vector<std::string>& lines, const std::string& kind);
