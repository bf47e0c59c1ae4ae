// Routine 24: a music hall member plays the tracks the hall has collected; the music that
// played when the list opened plays again when it closes.
#include <algorithm>

#include "core/data/game_state.h"
#include "core/media/sound_driver.h"
#include "core/party/characters.h"
#include "core/ui/message_window.h"
#include "core/ui/text.h"
#include "core/ui/window_toolkit.h"
#include "effects/fx_draw.h"
#include "events/global_events.h"
#include "extras/community/commu_screens.h"
#include "extras/community/community.h"
#include "extras/extras.h"
#include "menus/menu_input.h"
#include "platform/dispatch.h"
#include "platform/packets.h"

// Runs the music hall's track list as nested state machines. g_event_routine_state picks the
// loading, screen or closing stage; within the screen stage g_commu_screen_state picks opening,
// picking or leaving, and g_commu_screen_step the function in that table. The functions share this
// object, which holds the cursor, the slide counter and the music to bring back. Opening must run
// first, because it records that music before a track can replace it. Each function after the
// first draws the panel itself, so the panel stays up whichever step is running.
CommuMusicScreen g_commu_music_screen;

namespace {

constexpr int k_music_dat_file = 302;  // "COMMU03.DAT"
// Maps a list position to a music number. Titles are consecutive texts from k_first_track_text, so
// the order here must match theirs: position 3 is music 14 with text 628.
constexpr uint8_t k_tracks[COMMU_TRACK_COUNT] = {
    0,  7,  11, 14, 66, 40,  71, 9,  31, 37, 48, 32, 91, 57,  63,  85, 102, 131, 65,  125,
    17, 27, 8,  35, 45, 23,  51, 139, 116, 134, 24, 26, 15, 56,  80,  82, 60,  107, 111, 142,
};
constexpr uint16_t k_first_track_text = 625;
constexpr uint16_t k_play = 0x20, k_leave = 0x40;
constexpr uint8_t k_slide_frames = 4;
constexpr int16_t k_panel_x = 50, k_panel_y = 40;

CommuMusicScreen& screen() { return g_commu_music_screen; }
// The counter is the distance from rest in steps of 50 pixels: 0 puts the panel at y 40, and 4 at
// -160, where its 110 pixels of height are wholly above the screen.
int16_t panel_y() { return static_cast<int16_t>(k_panel_y - 50 * screen().counter); }

void mini_commu_music_init() {
    for (int r = 0; r < 7; ++r) sys_set_name_string(r, 9, g_character_records[r].name);
    // Has to be read before any track is started, since mini_commu_music_restore plays exactly
    // this value.
    screen().saved_music = g_current_music;
    screen().cursor = 0;
    screen().counter = k_slide_frames;
    g_commu_screen_step = 1;
}

void mini_commu_music_slide_in() {
    // Counting down before drawing gives y -110, -60, -10 and 40 over four calls, so the last one
    // already shows the panel at rest.
    --screen().counter;
    mini_commu_draw_music_panel(k_panel_x, panel_y());
    if (screen().counter == 0) {
        // The step is an index into the table of the current state, so it goes back to 0 whenever
        // the state changes.
        g_commu_screen_step = 0;
        g_commu_screen_state = 1;
    }
}

// Moving the cursor wraps at both ends of the collected tracks and returns at once, so play and
// leave are not looked at in a call that moves it. Right wins if both directions are held.
void mini_commu_music_pick() {
    mini_commu_draw_music_panel(k_panel_x, k_panel_y);
    const int last = mini_commu_last_track();
    const uint16_t keys = menu_repeat_keys(MENU_KEY_LEFT | MENU_KEY_RIGHT);
    if (keys & MENU_KEY_RIGHT) {
        screen().cursor = static_cast<int16_t>(screen().cursor >= last ? 0 : screen().cursor + 1);
        return;
    }
    if (keys & MENU_KEY_LEFT) {
        screen().cursor = static_cast<int16_t>(screen().cursor <= 0 ? last : screen().cursor - 1);
        return;
    }
    const uint16_t pressed = menu_pressed();
    if (pressed & k_play) {
        const uint8_t track = k_tracks[std::clamp<int>(screen().cursor, 0, last)];
        // Compared before the fade is requested, so the choice between stopping and starting rests
        // on what was playing when the button was pressed.
        const bool playing = g_current_music == track;
        if (g_current_music < MUSIC_NONE) sys_fade_out_music(10);
        // Pressing play on the track already playing stops it. Setting MUSIC_NONE takes the
        // highlight off the title and lets the next press start the track again. Any other track
        // is started by the following step, one call after the fade begins.
        if (playing) g_current_music = MUSIC_NONE;
        else g_commu_screen_step = 1;
    } else if (pressed & k_leave) {
        g_commu_screen_step = 0;
        g_commu_screen_state = 2;
    }
}

void mini_commu_music_start_track() {
    mini_commu_draw_music_panel(k_panel_x, k_panel_y);
    // Uses the same clamp as mini_commu_music_pick, so the track started is the one that was
    // compared there.
    sys_play_music(k_tracks[std::clamp<int>(screen().cursor, 0, mini_commu_last_track())], 8);
    g_commu_screen_step = 0;
}

void mini_commu_music_stop_track() {
    mini_commu_draw_music_panel(k_panel_x, k_panel_y);
    // There is nothing to fade when no music plays, and no reason to fade when the music from
    // before the list is still on.
    if (g_current_music < MUSIC_NONE && g_current_music != screen().saved_music) sys_fade_out_music(10);
    g_commu_screen_step = 1;
}

void mini_commu_music_restore() {
    mini_commu_draw_music_panel(k_panel_x, k_panel_y);
    sys_play_music(screen().saved_music, 8);
    // The slide out counts up from 0, the resting position, so the counter is reset here whatever
    // the slide in left.
    screen().counter = 0;
    g_commu_screen_step = 2;
}

// The reverse of the slide in: y goes -10, -60, -110, -160. Only when the panel is fully off the
// screen does the member speak and the last step take over.
void mini_commu_music_slide_out() {
    ++screen().counter;
    mini_commu_draw_music_panel(k_panel_x, panel_y());
    if (screen().counter < k_slide_frames) return;
    mini_commu_say(90);
    g_commu_screen_step = 3;
}

const EventRoutineFn k_opening[] = {mini_commu_music_init, mini_commu_music_slide_in};
const EventRoutineFn k_picking[] = {mini_commu_music_pick, mini_commu_music_start_track};
// The position in each of these tables is the value of g_commu_screen_step, so inserting a
// function means renumbering the steps set by the others.
const EventRoutineFn k_leaving[] = {mini_commu_music_stop_track, mini_commu_music_restore, mini_commu_music_slide_out, mini_commu_screen_next_state};

void mini_commu_music_load() { mini_commu_screen_load(k_music_dat_file); }

const EventRoutineFn k_routine_states[] = {
    mini_commu_music_load, mini_commu_screen_wait_load, mini_commu_music_screen, mini_commu_screen_restore_sounds,
    mini_commu_game_finish,
};

}  // namespace

// Any position outside the table, negative ones included, gives MUSIC_NONE.
uint8_t mini_commu_music_track(int t) { return t >= 0 && t < COMMU_TRACK_COUNT ? k_tracks[t] : MUSIC_NONE; }

// Returns the highest list position, not a count: progress 0 allows one track and progress 5
// allows six. In this routine g_event_routine_param is a member number, and the hall is the
// building slot that member's job points to. A member without a slot job gets only the first
// track.
int mini_commu_last_track() {
    // The hall's progress from the save is held to the track table.
    const uint8_t p = g_event_routine_param;
    if (p >= COMMU_MEMBER_COUNT) return 0;
    const int slot = g_commu_members[p].job - COMMU_JOB_FIRST_SLOT;
    if (slot < 0 || slot >= COMMU_BUILDING_COUNT) return 0;
    return std::min<int>(g_commu_buildings[slot].progress, COMMU_TRACK_COUNT - 1);
}

void mini_commu_music_routine() { dispatch(k_routine_states, static_cast<uint8_t>(g_event_routine_state)); }

void mini_commu_music_screen() {
    switch (g_commu_screen_state) {
    case 0: dispatch(k_opening, g_commu_screen_step); break;
    case 1: dispatch(k_picking, g_commu_screen_step); break;
    case 2: dispatch(k_leaving, g_commu_screen_step); break;
    default: break;
    }
}

void mini_commu_draw_italic_ascii(int16_t x, int16_t y, uint8_t palette, const char* text) {
    constexpr int k_page = 15;
    const uint16_t page = plat_texture_page_word(0, 0, (k_page % 16) * 64, (k_page / 16) * 256);
    // In this palette word the bits above the low six hold the row, and 0x7800 / 64 is row 480.
    // The low bits count in units of 16 pixels, so palettes 0, 1, 2 lie side by side.
    const uint16_t clut = static_cast<uint16_t>(0x7800 | palette);
    for (int i = 0; text[i]; ++i, x = static_cast<int16_t>(x + 8)) {
        const int c = static_cast<uint8_t>(text[i]);
        // Spaces and control characters draw nothing but still advance 8 pixels, which the gap in
        // "PLAY      EXIT" relies on.
        if (c <= ' ') continue;
        // Glyphs are 8 by 8, 32 to a row, starting from the space. 'P' is 80, so 48 places on:
        // column 16, row 1, giving u 128, v 8.
        const uint8_t u = static_cast<uint8_t>(((c - 32) % 32) * 8), v = static_cast<uint8_t>(((c - 32) / 32) * 8);
        // The bottom edge leans 4 pixels left of the top.
        const FxVertex q[4] = {{float(x), float(y), PRIM_DEFAULT_Z, {}, u, v},
                               {float(x + 8), float(y), PRIM_DEFAULT_Z, {}, uint8_t(u + 8), v},
                               {float(x - 4), float(y + 8), PRIM_DEFAULT_Z, {}, u, uint8_t(v + 8)},
                               {float(x + 4), float(y + 8), PRIM_DEFAULT_Z, {}, uint8_t(u + 8), uint8_t(v + 8)}};
        fx_draw_textured_quad(fx_to_layer(1), q, FxColour{128, 128, 128}, clut, page, false);
    }
}

// Every part is placed relative to x and y, so the whole panel moves together during the slides.
void mini_commu_draw_music_panel(int16_t x, int16_t y) {
    sys_draw_window_box(x, y, 220, 110, 0, g_window_colour);
    sys_draw_cut_window_border(static_cast<int16_t>(x + 4), static_cast<int16_t>(y + 4), 210, 102, 0);
    sys_draw_cut_window_border(static_cast<int16_t>(x + 8), static_cast<int16_t>(y + 8), 202, 94, 1);
    sys_draw_cut_window_border(static_cast<int16_t>(x + 16), static_cast<int16_t>(y + 18), 188, 34, 1);
    sys_draw_window_box(static_cast<int16_t>(x + 72), static_cast<int16_t>(y + 60), 124, 14, 0, g_window_colour);
    sys_draw_window_border(static_cast<int16_t>(x + 72), static_cast<int16_t>(y + 60), 124, 14, true);
    // Held to the table alone, not to the hall's progress, which is enough to keep both the track
    // and title lookups in range.
    const int t = std::clamp<int>(screen().cursor, 0, COMMU_TRACK_COUNT - 1);
    const uint8_t attribute = g_current_music == k_tracks[t] ? TEXT_HIGHLIGHT : TEXT_NORMAL;
    sys_draw_text(static_cast<uint16_t>(x + 20), static_cast<uint16_t>(y + 23), attribute, 255,
                  sys_area_text(static_cast<uint16_t>(k_first_track_text + t)));
    mini_commu_draw_italic_ascii(static_cast<int16_t>(x + 16), static_cast<int16_t>(y + 64), 0,
                                 g_sound_mono ? "MONO" : "STEREO");
    // The six spaces leave room from x + 64 to x + 112 for the first pair of small marks, at x +
    // 68 and x + 92. EXIT ends at x + 144, just before the second pair, so changing either word
    // means moving the marks.
    mini_commu_draw_italic_ascii(static_cast<int16_t>(x + 32), static_cast<int16_t>(y + 84), 0, "PLAY      EXIT");
    sys_draw_ascii_small(static_cast<int16_t>(x + 68), static_cast<int16_t>(y + 84), 0, ":::");
    sys_draw_ascii_small(static_cast<int16_t>(x + 148), static_cast<int16_t>(y + 84), 0, ":::");
    sys_draw_ascii_small(static_cast<int16_t>(x + 92), static_cast<int16_t>(y + 84), 3, ";");
    sys_draw_ascii_small(static_cast<int16_t>(x + 172), static_cast<int16_t>(y + 84), 3, "=");
}
