// Recording doubles for what the frame loop calls outside the platform layer's built parts:
// the game thread's entry, the sound driver, the uploads, text drawing, the quick save and
// nothing else. All are weak; the real subsystems replace them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "menus/quick_save.h"

struct FrameDoubles {
    // Inputs.
    bool game_in_play = false;
    bool title_on_screen = false;
    QuickSaveResult quick_save_result = QUICK_SAVE_SAVED;
    // Run in thread slot 0 by sys_game_entry each frame (before it sleeps); null: nothing.
    void (*game_frame)() = nullptr;

    // Records.
    int game_entries = 0;
    uint32_t game_frames = 0;
    uint32_t sound_updates = 0;
    int pause_all_sound = 0;
    int resume_music = 0;
    int quick_saves = 0;
    std::vector<std::pair<int, int>> text_positions;  // sys_draw_text x, y
};

extern FrameDoubles g_frame_doubles;
void reset_frame_doubles();
