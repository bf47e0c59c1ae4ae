// The per-area code as the core reaches it.
#pragma once

// Game mode 0 clears the two bytes of the area handlers' own state.
void area_clear_handler_state();
