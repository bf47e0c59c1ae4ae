// Recording doubles for the field calls the service screens make.
#pragma once

#include <string>
#include <vector>

extern std::vector<std::string> g_service_double_calls;

void service_doubles_reset();
