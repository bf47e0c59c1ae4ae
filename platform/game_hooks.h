// The game as the platform sees it: one table of hooks that the program fills before the frame
// loop starts (app/main.cpp). The platform knows nothing above itself; every call it makes into
// the game goes through this table, and a hook left empty does nothing (a hook with an answer
// answers 0, false or null), so the platform runs and is tested with none.
#pragma once

#include <cstdint>

// What the quick-save key's hook answers; 0 (nothing happened) is also an empty hook's answer.
enum PlatQuickSaveResult : uint8_t {
    PLAT_QUICK_SAVE_NOT_NOW = 0,  // no moment that can be saved: nothing is shown
    PLAT_QUICK_SAVE_SAVED,
    PLAT_QUICK_SAVE_FAILED,       // the old save stands
};

struct PlatGameHooks {
    // Thread slot 0's entry, created at start-up and again at every restart (F9 in a game).
    void (*game_entry)();
    // A pass's frame lists were reset (plat_reset_frame_lists): the game's per-frame scratch
    // areas start again.
    void (*frame_lists_reset)();
    // Before the previous frame's ordering table is walked: the palettes, then the queued
    // video-memory images.
    void (*upload_palettes)();
    void (*flush_vram_uploads)();
    // Called over and over while a pass waits for its deadline, at least once per pass.
    void (*update_sound)();
    // Window deactivation and the pause key stop the sound; activation and the end of a pause
    // bring the music back.
    void (*pause_all_sound)();
    void (*resume_music)();
    // Draws a line of the pause prompt (game text) at x, y with an attribute and a length limit.
    const uint8_t* (*draw_text)(uint16_t x, uint16_t y, uint8_t attribute, uint8_t limit,
                                const uint8_t* text);
    // Which pair of pause-prompt lines is shown, and whether the second F9 quits or restarts.
    bool (*title_on_screen)();
    // The quick-save key (F12).
    PlatQuickSaveResult (*quick_save)();
};

extern PlatGameHooks g_game_hooks;

// Calls a hook when it is set; an empty hook answers a zero of its result type.
template <typename R, typename... P, typename... A>
inline R plat_call_hook(R (*hook)(P...), A... args) {
    if (!hook) return R();
    return hook(args...);
}
