// The story event core: the current story module and its entries.
#pragma once

#include <cstdint>

// Requests the current story module's data file (only module 17 has one); the caller waits for
// the load.
void evt_load_module_data();
// One story step: the current module's run entry, then the global event routines.
void evt_run_module();
// Makes story module `module` (0..19) current and runs its first step.
void evt_select_module(uint8_t module);
