// The story event core: the current story module and its entries.
#pragma once

// Requests the current story module's data file (only module 17 has one); the caller waits for
// the load.
void evt_load_module_data();
