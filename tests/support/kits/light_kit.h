// The light kinds' test kit, over the effects kit: the field camera the light routines load
// (sys_load_camera_view) pointed straight down at cell (16, 16), frames that move the frame
// counter on as the frame loop does, and counts of traced packets by kind.
#pragma once

#include <functional>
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

// The scene of story module 7 that starts the ten scene-light sub-kinds (kind 73), in its order
// and at its gaps; where it gives no gap the next spawn waits until the ones before have ended.
// `frame` runs one frame of whatever drives the pool. `passing`: the swoop's target lies half a
// cell off its one-cell steps and the second flight moves 1.75 cells a frame, so both step past
// their targets. Answers the frames run; `stuck` gets the sub-kinds still running after 600
// frames of waiting.
int light_kit_module7_scene(const std::function<void()>& frame, bool passing, std::vector<int>& stuck);
