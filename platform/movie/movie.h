// The two intro movies, played during start-up before the rendering device exists.
//
// plat_play_movie opens the movie by its name, then under the data root; a movie that opens
// nowhere or that the decoder cannot read is skipped. While it plays, the window's procedure is
// plat_movie_window_proc: any key or mouse button ends the movie, closing the window ends it and
// sets g_quit, losing the focus pauses it (the movie clock is held) and getting it back resumes
// it. Pictures are scaled to 640 x 480 and presented through the backend; the sound track plays
// on a voice of the mixer. Frames are shown when the backend's clock reaches their timestamps.
#pragma once

#include <cstdint>

#include "platform/window.h"

// The notification the window procedure receives when the movie has played to its end.
constexpr uint32_t MCI_NOTIFY_SUCCESSFUL = 0x0001;

constexpr int MOVIE_WIDTH = 640;
constexpr int MOVIE_HEIGHT = 480;

struct MovieState {
    uint8_t playing;
    uint8_t paused;
    uint8_t mode_set;      // full screen: the movie set the 640 x 480 mode and restores the desktop
    uint32_t pause_ticks;  // tick count when the pause began
};
extern MovieState g_movie;

// Plays one movie to its end or until it is skipped.
void plat_play_movie(const char* name, PlatWindow window, int fullscreen);
// Full-screen set-up for a movie: the 640 x 480 mode with the window covering it. 1 on success.
int plat_movie_window_style(PlatWindow window);
intptr_t plat_movie_window_proc(PlatWindow window, uint32_t message, uint32_t wparam,
                                int32_t lparam);

// ---------------------------------------------------------------------------------------------
// The decoder behind the player (movie_libav.cpp): an AVI file demuxed and decoded into
// pictures of 640 x 480 and sound at the mixer's rate, in file order.

struct MovieDecoder;

enum MovieEventKind : uint8_t {
    MOVIE_EVENT_END = 0,  // nothing more will come
    MOVIE_EVENT_VIDEO,
    MOVIE_EVENT_AUDIO,
};

struct MovieEvent {
    uint8_t kind;
    int64_t time_us;         // video: when the picture is due, from the movie's start
    int64_t duration_us;     // video: how long it stays
    const uint8_t* pixels;   // video: 640 x 480, 4 bytes a pixel (b, g, r, x), rows top down
    const int16_t* samples;  // audio: 44100 Hz stereo, interleaved
    uint32_t frames;         // audio: sample frames
};

// Null when the file is no AVI the libraries can read, or holds no decodable video stream.
MovieDecoder* plat_movie_open_decoder(const char* path);
void plat_movie_close_decoder(MovieDecoder* decoder);
bool plat_movie_has_audio(const MovieDecoder* decoder);
// The next picture or sound; what it points to stays valid until the next call.
void plat_movie_decode(MovieDecoder* decoder, MovieEvent* out);
