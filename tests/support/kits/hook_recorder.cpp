/*
 * Stands in for the game behind the platform's hook table: a hook bumps a counter or notes a
 * position in one global record, and two of them answer from values a test sets there.
 */
#include "support/kits/hook_recorder.h"

#include "platform/threads.h"

HookRecord g_hook_record;

namespace {

void game_entry() {
    ++g_hook_record.game_entries;
    for (;;) {
        ++g_hook_record.game_frames;
        if (g_hook_record.game_frame) g_hook_record.game_frame();
        plat_thread_sleep(1);
    }
}

const uint8_t* draw_text(uint16_t x, uint16_t y, uint8_t, uint8_t, const uint8_t* text) {
    g_hook_record.text_positions.push_back({x, y});
    while (*text) ++text;
    // Answers the address one past the terminating zero: for a two-letter text that is text + 3.
    return text + 1;
}

}  // namespace

void hook_recorder_install() {
    // Wipes the inputs too, so a test sets its scripted answers and game_frame after this call.
    g_hook_record = HookRecord{};
    g_game_hooks = PlatGameHooks{};
    g_game_hooks.game_entry = game_entry;
    g_game_hooks.frame_lists_reset = [] { ++g_hook_record.frame_lists_resets; };
    g_game_hooks.upload_palettes = [] { ++g_hook_record.palette_uploads; };
    g_game_hooks.flush_vram_uploads = [] { ++g_hook_record.vram_flushes; };
    g_game_hooks.update_sound = [] { ++g_hook_record.sound_updates; };
    g_game_hooks.pause_all_sound = [] { ++g_hook_record.pause_all_sound; };
    g_game_hooks.resume_music = [] { ++g_hook_record.resume_music; };
    g_game_hooks.draw_text = draw_text;
    g_game_hooks.title_on_screen = [] { return g_hook_record.title_on_screen; };
    g_game_hooks.quick_save = [] {
        ++g_hook_record.quick_saves;
        return g_hook_record.quick_save_result;
    };
}
