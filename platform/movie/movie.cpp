// The intro-movie player and the window procedure while a movie plays.
//
// The movie clock is the backend's tick count less the time spent paused. Pictures are kept one
// ahead of the clock; sound is written into a looping mixer voice at the ring position that
// matches its place in the movie, so it stays in step with the pictures whatever the order the
// file interleaves them in.
#include "platform/movie/movie.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/files.h"
#include "platform/frame_loop.h"
#include "platform/sound/mixer.h"
#include "platform/sound/sound_output.h"

MovieState g_movie;

namespace {

constexpr uint32_t k_voice_frames = MIX_RATE;  // one second of sound ahead at most
constexpr uint32_t k_frame_bytes = 4;          // 16-bit stereo
// Sound held beyond this (values) loses its oldest part: a file that piles up its sound track
// before its pictures cannot take the memory.
constexpr size_t k_held_audio_max = static_cast<size_t>(MIX_RATE) * 2 * 30;
// A picture stays at most this long, so a damaged timestamp cannot hold the start-up.
constexpr int64_t k_longest_frame_ms = 5000;
// The longest the loop sleeps between looks at the window's messages.
constexpr uint32_t k_poll_ms = 10;
// Past its end, the sound track is waited for at most this long (a stalled output device).
constexpr int64_t k_audio_grace_ms = 500;

struct Playback {
    MovieDecoder* decoder;
    bool decoder_ended;
    uint32_t start_ticks;  // tick count at movie time 0; moved on by pauses
    // The picture waiting for its time.
    bool have_frame;
    int64_t frame_ms;
    int64_t last_frame_ms;  // when the last picture shown is due
    int64_t end_ms;         // when the last picture shown has had its time
    // Sound: sample frames from the movie's start.
    MixBuffer* voice;
    uint32_t voice_start;  // ring frame of movie sample 0
    uint32_t voice_last;   // ring frame last seen playing
    uint64_t played;       // sample frames heard
    uint64_t held_start;   // movie sample of held[0]
    uint64_t audio_end;    // sample frames decoded
    std::vector<int16_t> held;
    std::vector<uint8_t> frame_pixels;
};

Playback s_play;

int64_t movie_now_ms() {
    return static_cast<int64_t>(static_cast<uint32_t>(plat_tick_count() - s_play.start_ticks));
}

// The path the movie opens at: by its name, then under the data root.
std::string movie_path(const char* name) {
    std::string path = plat_resolve_path("", name);
    if (path.empty() && !g_drive_prefix.empty()) path = plat_resolve_path(g_drive_prefix, name);
    return path;
}

// ---------------------------------------------------------------------------------------------
// Sound

void voice_open() {
    if (!plat_movie_has_audio(s_play.decoder)) return;
    if (plat_init_sound(nullptr) != 0) return;  // no output device: the movie plays silent
    plat_mix_lock_device();
    s_play.voice = plat_mix_create(2, 16, MIX_RATE, k_voice_frames * k_frame_bytes);
    if (s_play.voice) {
        s_play.voice_start = plat_mix_position(s_play.voice) / k_frame_bytes;
        s_play.voice_last = s_play.voice_start;
        plat_mix_play(s_play.voice, true);
    }
    plat_mix_unlock_device();
}

void voice_close() {
    if (!s_play.voice) return;
    plat_mix_lock_device();
    plat_mix_release(s_play.voice);
    plat_mix_unlock_device();
    s_play.voice = nullptr;
}

// Copies bytes into the voice's ring from a ring frame on, wrapping at its end.
void voice_write(uint32_t ring_frame, const void* bytes, uint32_t frames) {
    uint8_t *p1, *p2;
    uint32_t s1, s2;
    if (!plat_mix_region(s_play.voice, ring_frame * k_frame_bytes, frames * k_frame_bytes, &p1, &s1,
                         &p2, &s2))
        return;
    if (bytes) {
        std::memcpy(p1, bytes, s1);
        if (p2) std::memcpy(p2, static_cast<const uint8_t*>(bytes) + s1, s2);
    } else {
        std::memset(p1, 0, s1);
        if (p2) std::memset(p2, 0, s2);
    }
}

void hold_audio(const MovieEvent& e) {
    if (!s_play.voice) return;
    s_play.held.insert(s_play.held.end(), e.samples, e.samples + static_cast<size_t>(e.frames) * 2);
    s_play.audio_end += e.frames;
    if (s_play.held.size() > k_held_audio_max) {  // the oldest goes, so the rest keeps its place
        const size_t excess = s_play.held.size() - k_held_audio_max;  // both even
        s_play.held.erase(s_play.held.begin(), s_play.held.begin() + static_cast<long>(excess));
        s_play.held_start += excess / 2;
    }
}

// Follows the play position, silences what has been heard (so a starved voice plays silence,
// not the last second again), and writes the held sound that now fits the ring.
void voice_feed() {
    if (!s_play.voice) return;
    plat_mix_pull_behind_clock(MIX_RATE);  // headless: the mix keeps time with the clock
    plat_mix_lock_device();
    const uint32_t now = plat_mix_position(s_play.voice) / k_frame_bytes;
    const uint32_t heard = (now + k_voice_frames - s_play.voice_last) % k_voice_frames;
    if (heard) voice_write(s_play.voice_last, nullptr, heard);
    s_play.voice_last = now;
    s_play.played += heard;

    size_t held_frames = s_play.held.size() / 2;
    if (s_play.held_start < s_play.played) {  // late: what should have been heard is dropped
        const size_t late =
            static_cast<size_t>(std::min<uint64_t>(s_play.played - s_play.held_start, held_frames));
        s_play.held.erase(s_play.held.begin(), s_play.held.begin() + static_cast<long>(late * 2));
        s_play.held_start += late;
        held_frames -= late;
    }
    const uint64_t room = s_play.played + k_voice_frames - 1 - s_play.held_start;
    const uint32_t n = static_cast<uint32_t>(std::min<uint64_t>(room, held_frames));
    if (n) {
        const uint32_t at =
            static_cast<uint32_t>((s_play.voice_start + s_play.held_start) % k_voice_frames);
        voice_write(at, s_play.held.data(), n);
        s_play.held.erase(s_play.held.begin(), s_play.held.begin() + static_cast<long>(n) * 2);
        s_play.held_start += n;
    }
    plat_mix_unlock_device();
}

bool voice_done(int64_t now_ms) {
    if (!s_play.voice) return true;
    const int64_t end_ms = static_cast<int64_t>(s_play.audio_end * 1000 / MIX_RATE);
    return s_play.played >= s_play.audio_end || now_ms >= end_ms + k_audio_grace_ms;
}

// ---------------------------------------------------------------------------------------------
// Pictures

// Reads on to the next picture, holding the sound on the way.
void next_frame() {
    s_play.have_frame = false;
    while (!s_play.decoder_ended) {
        MovieEvent e;
        plat_movie_decode(s_play.decoder, &e);
        if (e.kind == MOVIE_EVENT_END) {
            s_play.decoder_ended = true;
        } else if (e.kind == MOVIE_EVENT_AUDIO) {
            hold_audio(e);
        } else if (e.kind == MOVIE_EVENT_VIDEO) {
            // Timestamps only move forward, by no more than the longest a picture may stay.
            const int64_t at = e.time_us / 1000;
            s_play.frame_ms =
                std::clamp(at, s_play.last_frame_ms, s_play.last_frame_ms + k_longest_frame_ms);
            const int64_t stays = std::clamp<int64_t>(e.duration_us / 1000, 0, k_longest_frame_ms);
            s_play.end_ms = std::max(s_play.end_ms, s_play.frame_ms + stays);
            s_play.frame_pixels.assign(
                e.pixels, e.pixels + static_cast<size_t>(MOVIE_WIDTH) * MOVIE_HEIGHT * 4);
            s_play.have_frame = true;
            return;
        }
    }
}

void present_frame() {
    const PlatImage image{s_play.frame_pixels.data(), MOVIE_WIDTH, MOVIE_HEIGHT, MOVIE_WIDTH * 4,
                          PLAT_PIX_XRGB8888};
    g_backend->present(image);
    s_play.last_frame_ms = s_play.frame_ms;
}

// One look at the clock: shows the pictures that are due and feeds the sound. Answers how long
// the loop may sleep before the next look.
uint32_t advance(PlatWindow window) {
    voice_feed();
    int64_t now = movie_now_ms();
    while (s_play.have_frame && now >= s_play.frame_ms) {
        present_frame();
        next_frame();
        voice_feed();
        now = movie_now_ms();
    }
    if (!s_play.have_frame && now >= s_play.end_ms && voice_done(now)) {
        plat_movie_window_proc(window, MM_MCINOTIFY, MCI_NOTIFY_SUCCESSFUL, 0);
        return 0;
    }
    const int64_t next = s_play.have_frame ? s_play.frame_ms : s_play.end_ms;
    return static_cast<uint32_t>(std::clamp<int64_t>(next - now, 1, k_poll_ms));
}

void pause_movie() {
    if (g_movie.paused) return;
    voice_feed();
    g_movie.paused = 1;
    g_movie.pause_ticks = plat_tick_count();
    if (s_play.voice) {
        plat_mix_lock_device();
        plat_mix_stop(s_play.voice);
        plat_mix_unlock_device();
    }
}

void resume_movie() {
    if (!g_movie.paused) return;
    g_movie.paused = 0;
    s_play.start_ticks += plat_tick_count() - g_movie.pause_ticks;  // the clock was held
    if (s_play.voice) {
        // Headless: the paused time is mixed first, with the voice still stopped.
        while (plat_mix_pull_behind_clock(MIX_RATE)) {
        }
        plat_mix_lock_device();
        plat_mix_play(s_play.voice, true);
        plat_mix_unlock_device();
    }
}

void play_until_done(PlatWindow window) {
    g_movie.playing = 1;
    g_movie.paused = 0;
    s_play.start_ticks = plat_tick_count();
    next_frame();
    for (;;) {
        WinMessage m;
        bool quit = false;
        while (g_movie.playing && plat_peek_message(&m)) {
            if (m.message == WM_QUIT) {
                quit = true;
                break;
            }
            plat_dispatch_message(m);
        }
        if (quit || !g_movie.playing) break;
        if (g_movie.paused) {
            plat_sleep_ms(k_poll_ms);
            continue;
        }
        const uint32_t wait = advance(window);
        if (!g_movie.playing) break;
        plat_sleep_ms(wait);
    }
    g_movie.playing = 0;
    g_movie.paused = 0;
}

}  // namespace

void plat_play_movie(const char* name, PlatWindow window, int fullscreen) {
    g_movie.playing = 0;
    const std::string path = movie_path(name);
    MovieDecoder* decoder = path.empty() ? nullptr : plat_movie_open_decoder(path.c_str());
    if (!decoder) return;  // a movie that cannot be opened is skipped
    if (fullscreen && !plat_movie_window_style(window)) {
        plat_movie_close_decoder(decoder);
        return;
    }
    const WindowProc previous = plat_set_window_proc(window, plat_movie_window_proc);
    s_play = Playback{};
    s_play.decoder = decoder;
    voice_open();

    play_until_done(window);

    voice_close();
    plat_movie_close_decoder(decoder);
    s_play = Playback{};
    plat_set_window_proc(window, previous);
    if (g_movie.mode_set) {
        g_movie.mode_set = 0;
        int w = 0, h = 0, depth = 0;
        plat_desktop_mode(&w, &h, &depth);
        plat_set_window_pos(window, 0, 0, w, h);
    }
}

int plat_movie_window_style(PlatWindow window) {
    if (window == PLAT_NO_WINDOW) return 0;
    // The backend's full-screen window has no frame to take off: the 640 x 480 mode is the
    // whole set-up.
    g_backend->set_window(MOVIE_WIDTH, MOVIE_HEIGHT, true);
    g_movie.mode_set = 1;
    return 1;
}

intptr_t plat_movie_window_proc(PlatWindow window, uint32_t message, uint32_t wparam,
                                int32_t lparam) {
    switch (message) {
        case WM_DESTROY:
            g_movie.playing = 0;
            g_quit = 1;
            plat_post_quit_message(0);
            return 0;
        case WM_ACTIVATEAPP:
            if (wparam) {
                plat_set_focus(window);
                resume_movie();
            } else {
                pause_movie();
            }
            return 0;
        case WM_KEYDOWN:
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
            g_movie.playing = 0;
            return 0;
        case MM_MCINOTIFY:
            if (wparam != MCI_NOTIFY_SUCCESSFUL) break;
            g_movie.playing = 0;
            return 0;
        default:
            break;
    }
    return plat_def_window_proc(window, message, wparam, lparam);
}
