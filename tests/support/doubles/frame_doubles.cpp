/*
 * Counts the calls that the frame code makes and answers its questions from one shared struct,
 * which tests set beforehand and read afterwards.
 */
#include "support/doubles/frame_doubles.h"

#include "core/media/palettes.h"
#include "core/media/upload_queue.h"
#include "platform/threads.h"

FrameDoubles g_frame_doubles;

// Replaces the whole struct, so the answers and the game_frame hook go back to their defaults
// along with the counts.
void reset_frame_doubles() { g_frame_doubles = FrameDoubles{}; }

#define WEAK __attribute__((weak))

WEAK void sys_game_entry() {
    ++g_frame_doubles.game_entries;
    // Never returns; the sleep hands control back once a pass, after the hook has run.
    for (;;) {
        ++g_frame_doubles.game_frames;
        if (g_frame_doubles.game_frame) g_frame_doubles.game_frame();
        plat_thread_sleep(1);
    }
}
WEAK bool sys_title_on_screen() { return g_frame_doubles.title_on_screen; }
WEAK bool sys_game_in_play() { return g_frame_doubles.game_in_play; }
WEAK void sys_update_sound() { ++g_frame_doubles.sound_updates; }
WEAK void sys_pause_all_sound() { ++g_frame_doubles.pause_all_sound; }
WEAK void sys_resume_music() { ++g_frame_doubles.resume_music; }
WEAK void sys_upload_clut_image() {}
WEAK void sys_reset_vram_staging() {}
WEAK void sys_flush_vram_uploads() {}
WEAK const uint8_t* sys_draw_text(uint16_t x, uint16_t y, uint8_t, uint8_t, const uint8_t* text) {
    g_frame_doubles.text_positions.push_back({x, y});
    while (*text) ++text;
    // Answers the byte after the terminator: for "AB" that is text + 3.
    return text + 1;
}
WEAK QuickSaveResult menu_quick_save() {
    ++g_frame_doubles.quick_saves;
    return g_frame_doubles.quick_save_result;
}

