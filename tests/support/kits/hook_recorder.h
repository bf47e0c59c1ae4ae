// Recording game hooks for the platform's tests: what the frame loop and the window procedure
// call in the game, counted, with a scripted answer where a hook has one.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "platform/game_hooks.h"

struct HookRecord {
    // Inputs.
    bool title_on_screen = false;
    PlatQuickSaveResult quick_save_result = PLAT_QUICK_SAVE_SAVED;
    // Run in thread slot 0 by the game entry each frame (before it sleeps); null: nothing.
    void (*game_frame)() = nullptr;

    // Records.
    int game_entries = 0;
    uint32_t game_frames = 0;
    uint32_t sound_updates = 0;
    uint32_t frame_lists_resets = 0;
    uint32_t palette_uploads = 0;
    uint32_t vram_flushes = 0;
    int pause_all_sound = 0;
    int resume_music = 0;
    int quick_saves = 0;
    std::vector<std::pair<int, int>> text_positions;  // the pause prompt's lines, x and y
};

extern HookRecord g_hook_record;
// Clears the record and fills g_game_hooks with the recorders.
void hook_recorder_install();
