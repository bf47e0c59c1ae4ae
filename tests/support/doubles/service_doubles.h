// Recording doubles for the service screens of later kinds and the field calls the service
// screens make. Each screen double leaves at once, as tarn's stand-ins do. The framed panel
// records "menu_draw_framed_panel(x,y,w,h,colour)".
#pragma once

#include <string>
#include <vector>

extern std::vector<std::string> g_service_double_calls;

void service_doubles_reset();
