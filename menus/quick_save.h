// The quick save of the function key.
#pragma once

// Saves the live game to slot 0 in the current directory; true when the save file was written.
bool menu_quick_save();
