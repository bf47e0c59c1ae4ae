// Recording doubles for the calls the save layer makes into subsystems not built yet.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Every recorded call, in order, as "name(args)".
extern std::vector<std::string> g_save_double_calls;
// What fld_count_group_members answers; 0: counted from the party group as the real one does.
extern uint8_t g_save_double_group_members;

void save_doubles_reset();
