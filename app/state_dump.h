// TARN_STATE_DUMP: a few named values of the game state, written at exit so that a scripted
// run can be checked from outside.
#pragma once

#include <string>

// Writes one "name value..." line per value to `path`; false when it cannot be written.
bool app_write_state_dump(const std::string& path);
