// The mode words that are not kept in slot 0's record.
#include "core/data/mode_state.h"

uint8_t g_area_leave_transition;
uint8_t g_input_delay;
uint8_t g_warp_area;
uint8_t g_warp_request;
uint8_t g_camera_return_dir;
