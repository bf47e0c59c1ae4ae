// The quick save of the function key.
#pragma once

#include <cstdint>

enum QuickSaveResult : uint8_t {
    QUICK_SAVE_SAVED = 0,
    QUICK_SAVE_FAILED,   // the file could not be written; the old slot-0 save stands
    QUICK_SAVE_NOT_NOW,  // no game in play, or not a moment whose state can be saved
};

// Saves the live game into slot 0 in the current directory. Only a game in play, standing in the
// field mode with no screen transition, no pending mode request and the player not locked by a scene or a talk,
// is saved: at any other moment part of the state lives in a screen's working bytes that a save
// does not keep. The chosen slot (g_save_slot) is not changed.
QuickSaveResult menu_quick_save();
