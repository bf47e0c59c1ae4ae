// The intro-movie player, headless: tiny AVI files written by the test, every presented picture
// recorded with the clock's time, window messages posted while the movie plays.
#include "platform/gfx/graphics_device.h"
#include "platform/movie/movie.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/files.h"
#include "platform/frame_loop.h"
#include "platform/sound/sound_output.h"
#include "platform/window.h"
#include "support/kits/hook_recorder.h"
#include "support/files/temp_dir.h"
#include "tools/avi_writer.h"

namespace {

// Runs the movie player against a headless backend whose present and sleep calls are wrapped, so a
// test sees each picture together with the clock's time. Each presented picture becomes one Shown
// entry in s_shown; the hooks s_on_present and s_on_sleep then let a test post window messages at
// a chosen picture or moment of waiting. The fixture installs the wrapped backend, opens a window
// and clears the shared recording before each test. The tests write small AVI files, play them,
// and compare picture count, times, colours, recorded sound and window placements with what the
// file's frame rate implies.
struct Shown {
    uint32_t ticks;
    uint32_t top;       // 0x00RRGGBB a quarter down the picture
    uint32_t bottom;    // three quarters down
    bool uniform_rows;  // every row is one colour
    bool graphics_up;  // the graphics device existed when this picture was shown
};

std::vector<Shown> s_shown;
// Both hooks are plain function pointers, so the lambdas assigned to them cannot capture; whatever
// such a lambda needs has to be static.
void (*s_on_present)(size_t count) = nullptr;  // after each picture
void (*s_on_sleep)(uint32_t ms) = nullptr;     // before each sleep
// A copy of the headless backend with two entries replaced. It has static storage because
// g_backend points at it while a test runs.
PlatBackend s_recorder;
std::vector<uint32_t> s_main_messages;  // what the main window's own procedure received

// The real present runs first, since the picture is read back from the headless backend's last
// frame and not from the image argument.
void record_present(const PlatImage& image) {
    g_headless_backend.present(image);
    const HeadlessFrame* f = plat_headless_last_frame();
    // A frame that is not MOVIE_WIDTH by MOVIE_HEIGHT keeps these starting values: black samples
    // and uniform_rows true. It is still counted in s_shown.
    Shown s{g_backend->ticks_ms(), 0, 0, true, g_gfx.direct_draw};
    if (f->width == MOVIE_WIDTH && f->height == MOVIE_HEIGHT) {
        s.top = f->xrgb[static_cast<size_t>(120) * f->width + 320];
        s.bottom = f->xrgb[static_cast<size_t>(360) * f->width + 320];
        // Each pixel is compared with the first of its own row, so a horizontal split such as red
        // over blue passes, while a skewed or wrongly strided copy of it would not.
        for (int y = 0; y < f->height && s.uniform_rows; ++y) {
            for (int x = 1; x < f->width; ++x) {
                if (f->xrgb[static_cast<size_t>(y) * f->width + x] !=
                    f->xrgb[static_cast<size_t>(y) * f->width]) {
                    s.uniform_rows = false;
                    break;
                }
            }
        }
    }
    s_shown.push_back(s);
    // Called after the push, so the count includes the picture just shown: count 3 means the
    // picture at index 2 is on screen.
    if (s_on_present) s_on_present(s_shown.size());
}

// The hook runs before the clock moves on, so a message it posts is already queued when the sleep
// returns to the player.
void record_sleep(uint32_t ms) {
    if (s_on_sleep) s_on_sleep(ms);
    g_headless_backend.sleep_ms(ms);
}

// Only notes what arrives. Whether a message lands here tells if the window is using its own
// procedure.
intptr_t main_proc(PlatWindow, uint32_t message, uint32_t, int32_t) {
    s_main_messages.push_back(message);
    return 0;
}

// Same 0x00RRGGBB layout as the frame's xrgb pixels, so samples compare with these directly.
constexpr uint32_t k_red = 0xFF0000, k_green = 0x00FF00, k_blue = 0x0000FF, k_white = 0xFFFFFF;

// Four 16 x 16 pictures at 10 a second: red over blue, then green, blue, white.
AviMovie four_frames(bool sound) {
    AviMovie m;
    // 256 pixels are 16 rows of 16, top row first here; the first 128 entries are the upper 8
    // rows, and the fill turns the rest blue.
    std::vector<uint32_t> split(256, k_red);
    std::fill(split.begin() + 128, split.end(), k_blue);
    m.frames = {split, std::vector<uint32_t>(256, k_green), std::vector<uint32_t>(256, k_blue),
                std::vector<uint32_t>(256, k_white)};
    if (sound) {
        // Each picture's tenth of a second holds one level: 1000, 2000, 3000, 4000.
        for (int k = 0; k < 4; ++k)
            m.samples.insert(m.samples.end(), 2205, static_cast<int16_t>(1000 * (k + 1)));
    }
    return m;
}

class MovieTest : public ::testing::Test {
protected:
    // Environment settings, mount points and the drive prefix are cleared first, so that a bare
    // movie name is looked up in the temporary directory and the machine's own settings do not
    // count. The recorder is copied and installed after the headless backend is selected and
    // reset. A failed window class registration is fatal and keeps the test body from running.
    void SetUp() override {
        dir.enter();
        unsetenv("TARN_DISC_ROOTS");
        unsetenv("TARN_AUDIO");
        unsetenv("TARN_AUDIO_WAV");
        plat_set_mount_points({});
        g_drive_prefix.clear();
        plat_select_backend("headless");
        plat_headless_reset(1000);
        s_recorder = g_headless_backend;
        s_recorder.present = record_present;
        s_recorder.sleep_ms = record_sleep;
        g_backend = &s_recorder;
        s_shown.clear();
        s_main_messages.clear();
        s_on_present = nullptr;
        s_on_sleep = nullptr;
        hook_recorder_install();
        plat_reset_frame_loop_state();
        plat_close_all_files();
        ASSERT_TRUE(plat_register_window_class("movie test", main_proc));
        window = plat_create_window("movie test", "", PLAT_WINDOW_STYLE, 0, 0, 640, 480);
    }
    // Selecting the headless backend again takes the recorder out of use before the next test sets
    // up its own.
    void TearDown() override {
        plat_shutdown_sound();
        plat_destroy_windows();
        unsetenv("TARN_AUDIO_WAV");
        plat_select_backend("headless");
    }
    void write(const std::string& name, const AviMovie& m) { dir.write(name, avi_build(m)); }
    // Plays the movie; the clock's start is kept for times().
    void play(const char* name, int fullscreen) {
        // times() and elapsed() are measured from here. A test that calls plat_play_movie directly
        // leaves start as it was, so it must not rely on either of them.
        start = g_backend->ticks_ms();
        plat_play_movie(name, window, fullscreen);
    }
    // When each picture was shown, from the start of the movie.
    std::vector<uint32_t> times() const {
        std::vector<uint32_t> t;
        for (const Shown& s : s_shown) t.push_back(s.ticks - start);
        return t;
    }
    uint32_t elapsed() const { return g_backend->ticks_ms() - start; }
    uint32_t start = 0;
    TempDir dir;
    PlatWindow window = PLAT_NO_WINDOW;
};

TEST_F(MovieTest, EveryPictureInOrderAtItsTimeWithAndWithoutSound) {
    // Both rounds share one fixture, so the recordings are cleared by hand; the expected times are
    // the same with and without sound.
    for (bool sound : {false, true}) {
        SCOPED_TRACE(sound ? "with a sound track" : "pictures only");
        s_shown.clear();
        s_main_messages.clear();
        write("KOSTAN.AVI", four_frames(sound));
        play("KOSTAN.AVI", 0);
        ASSERT_EQ(s_shown.size(), 4u);
        EXPECT_EQ(times(), (std::vector<uint32_t>{0, 100, 200, 300}));
        // The last picture keeps its tenth of a second before the movie ends.
        EXPECT_EQ(elapsed(), 400u);
        // Rows are stored bottom up in the file: the first picture is red over blue.
        EXPECT_EQ(s_shown[0].top, k_red);
        EXPECT_EQ(s_shown[0].bottom, k_blue);
        const uint32_t rest[] = {k_green, k_blue, k_white};
        for (int k = 1; k < 4; ++k) {
            EXPECT_EQ(s_shown[k].top, rest[k - 1]) << k;
            EXPECT_EQ(s_shown[k].bottom, rest[k - 1]) << k;
        }
        for (const Shown& s : s_shown) EXPECT_TRUE(s.uniform_rows);
        EXPECT_EQ(g_movie.playing, 0);
        EXPECT_EQ(g_quit, 0);
        // The window has its own procedure back.
        plat_headless_post(plat_headless_pass(), {PLAT_MSG_KEYDOWN, PLAT_KEY_OTHER, 0});
        WinMessage m;
        ASSERT_TRUE(plat_peek_message(&m));
        plat_dispatch_message(m);
        // Equality with a one-element list also shows that no message reached main_proc while the
        // movie was playing.
        EXPECT_EQ(s_main_messages, std::vector<uint32_t>{WM_KEYDOWN});
    }
}

// The mix heard while the movie plays, read back from the pull device's recording.
std::vector<int16_t> read_wav_samples(const std::string& path) {
    // A file that cannot be opened gives an empty result, which the callers' size assertions then
    // catch.
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<int16_t> out;
    // Starts after a 44-byte header and joins two bytes, low byte first, into each signed sample.
    // An odd byte at the end is dropped.
    for (size_t i = 44; i + 1 < bytes.size(); i += 2) {
        out.push_back(static_cast<int16_t>(static_cast<uint8_t>(bytes[i]) |
                                           (static_cast<uint8_t>(bytes[i + 1]) << 8)));
    }
    return out;
}

TEST_F(MovieTest, SoundTrackPlaysOnAMixerVoiceInStepWithThePictures) {
    setenv("TARN_AUDIO", "pull", 1);
    const std::string wav = dir.path() + "/heard.wav";
    setenv("TARN_AUDIO_WAV", wav.c_str(), 1);
    write("KOSTAN.AVI", four_frames(true));
    plat_play_movie("KOSTAN.AVI", window, 0);
    ASSERT_EQ(s_shown.size(), 4u);
    // The sound is shut down before the recording is read, so that the file is finished.
    plat_shutdown_sound();
    const std::vector<int16_t> heard = read_wav_samples(wav);
    ASSERT_GE(heard.size(), 2u * 17640);  // 0.4 s of stereo
    for (int k = 0; k < 4; ++k) {
        // The middle of each picture's tenth of a second, left and right.
        const size_t at = (static_cast<size_t>(k) * 4410 + 2205) * 2;
        // For k = 1 the index is (4410 + 2205) * 2 = 13230, the left sample at 150 ms. Levels lie
        // 1000 apart, so a tolerance of 60 cannot mistake one picture's sound for its neighbour's.
        EXPECT_NEAR(heard[at], 1000 * (k + 1), 60) << k;
        EXPECT_NEAR(heard[at + 1], 1000 * (k + 1), 60) << k;
    }
    // The voice is given back when the movie ends.
    for (const MixBuffer& b : g_mix_buffers) EXPECT_EQ(b.in_use, 0);
}

TEST_F(MovieTest, SoundThatRunsOutIsFollowedBySilenceNotARepeat) {
    setenv("TARN_AUDIO", "pull", 1);
    const std::string wav = dir.path() + "/heard.wav";
    setenv("TARN_AUDIO_WAV", wav.c_str(), 1);
    AviMovie m;
    m.frames.assign(15, std::vector<uint32_t>(256, k_green));  // 1.5 s of pictures
    m.samples.assign(2205, 1000);                              // 0.1 s of sound
    write("KOSTAN.AVI", m);
    plat_play_movie("KOSTAN.AVI", window, 0);
    plat_shutdown_sound();
    const std::vector<int16_t> heard = read_wav_samples(wav);
    // 15 pictures at 10 a second last 1.5 s: 66150 stereo pairs, or 132300 values.
    ASSERT_GE(heard.size(), 2u * 44100 * 3 / 2);
    EXPECT_NEAR(heard[2 * 2205], 1000, 60);
    // A second on, the voice's ring has come round to where the sound was.
    EXPECT_EQ(heard[2 * (44100 + 2205)], 0);
}

TEST_F(MovieTest, KeyOrMouseButtonEndsTheMovieAndTheNextOneStarts) {
    const PlatMessage skips[] = {
        {PLAT_MSG_KEYDOWN, PLAT_KEY_OTHER, 0},
        {PLAT_MSG_MOUSEDOWN, 0, 0},  // left
        {PLAT_MSG_MOUSEDOWN, 1, 0},  // right
    };
    // Static so that the captureless lambda below can read it.
    static PlatMessage s_skip;
    write("KOSTAN.AVI", four_frames(true));
    write("LOGOS.AVI", four_frames(false));
    for (const PlatMessage& skip : skips) {
        SCOPED_TRACE(skip.a);
        s_shown.clear();
        s_skip = skip;
        // The skip arrives while the third picture (picture 2) is on screen.
        s_on_present = [](size_t count) {
            if (count == 3) plat_headless_post(plat_headless_pass(), s_skip);
        };
        play("KOSTAN.AVI", 0);
        ASSERT_EQ(s_shown.size(), 3u);
        // Picture 3 would be due at 300 ms, so ending sooner shows that the skip does not wait for
        // it.
        EXPECT_LT(elapsed(), 300u);
        s_on_present = nullptr;
        plat_play_movie("LOGOS.AVI", window, 0);
        // Three pictures from the first movie and all four of the second: the skip is used up and
        // does not end the next movie too.
        EXPECT_EQ(s_shown.size(), 7u);
        EXPECT_EQ(g_quit, 0);
    }
}

TEST_F(MovieTest, ClosingTheWindowSetsQuitAndTheNextMovieShowsNothing) {
    write("KOSTAN.AVI", four_frames(false));
    write("LOGOS.AVI", four_frames(false));
    s_on_present = [](size_t count) {
        if (count == 2) plat_headless_post(plat_headless_pass(), {PLAT_MSG_DESTROY, 0, 0});
    };
    plat_play_movie("KOSTAN.AVI", window, 0);
    EXPECT_EQ(s_shown.size(), 2u);
    EXPECT_EQ(g_quit, 1);
    s_on_present = nullptr;
    plat_play_movie("LOGOS.AVI", window, 0);  // the quit message ends it at once
    EXPECT_EQ(s_shown.size(), 2u);
}

TEST_F(MovieTest, DeactivationHoldsTheClockAndActivationResumes) {
    write("KOSTAN.AVI", four_frames(true));
    static uint32_t s_paused_ms;
    s_paused_ms = 0;
    s_on_present = [](size_t count) {
        if (count == 2) plat_headless_post(plat_headless_pass(), {PLAT_MSG_ACTIVATE, 0, 0});
    };
    s_on_sleep = [](uint32_t ms) {
        if (!g_movie.paused) return;
        s_paused_ms += ms;
        // An exact comparison posts the activation once, but it needs the paused sleeps to add up
        // to 1000 precisely. A sleep step that jumped over 1000 would leave the movie paused for
        // good.
        if (s_paused_ms == 1000)
            plat_headless_post(plat_headless_pass(), {PLAT_MSG_ACTIVATE, 1, 0});
    };
    play("KOSTAN.AVI", 0);
    ASSERT_EQ(s_shown.size(), 4u);
    EXPECT_EQ(s_paused_ms, 1000u);
    // Nothing is shown while paused, and the movie goes on where it stopped.
    EXPECT_EQ(times(), (std::vector<uint32_t>{0, 100, 1200, 1300}));
    EXPECT_EQ(s_shown[2].top, k_blue);
}

TEST_F(MovieTest, MissingOrDamagedMoviesAreSkipped) {
    const std::string whole = avi_build(four_frames(true));
    struct Case {
        const char* what;
        std::string bytes;
        size_t pictures;
    };
    // The nested finds step past two "00db" chunk tags to the third and cut 400 bytes after it, so
    // two pictures are whole. The WAVE case passes its length of 20 because the text holds NUL
    // bytes that would otherwise end it early.
    const Case cases[] = {
        {"empty", "", 0},
        {"not a movie", "synthetic sample: not a movie\n", 0},
        {"cut inside the headers", whole.substr(0, 200), 0},
        {"cut inside the third picture",
         whole.substr(0, whole.find("00db", whole.find("00db", whole.find("00db") + 4) + 4) + 400),
         2},
        {"a riff of another kind", std::string("RIFF\x10\0\0\0WAVEfmt \0\0\0\0", 20), 0},
    };
    plat_play_movie("KOSTAN.AVI", window, 1);  // missing
    EXPECT_TRUE(s_shown.empty());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        s_shown.clear();
        dir.write("KOSTAN.AVI", c.bytes);
        plat_play_movie("KOSTAN.AVI", window, 0);
        EXPECT_EQ(s_shown.size(), c.pictures);
        EXPECT_EQ(g_movie.playing, 0);
    }
    // A skipped full-screen movie leaves the display alone.
    const size_t placed = plat_headless_window_placements().size();
    dir.write("KOSTAN.AVI", "");
    plat_play_movie("KOSTAN.AVI", window, 1);
    EXPECT_EQ(plat_headless_window_placements().size(), placed);
}

TEST_F(MovieTest, DamagedTimestampsCannotHoldTheStartUp) {
    AviMovie m = four_frames(false);
    // 1 / 86400 pictures a second. The expected times show each picture held for 5000 ms at most,
    // so four take 20 s instead of four days.
    m.frames_per_second = 1;
    m.rate_scale = 86400;  // a picture a day
    write("KOSTAN.AVI", m);
    play("KOSTAN.AVI", 0);
    ASSERT_EQ(s_shown.size(), 4u);
    EXPECT_EQ(times(), (std::vector<uint32_t>{0, 5000, 10000, 15000}));
    EXPECT_EQ(elapsed(), 20000u);
}

TEST_F(MovieTest, FullScreenSetsItsOwnModeAndGivesTheDesktopBack) {
    plat_headless_set_desktop(1280, 1024, 32);
    write("KOSTAN.AVI", four_frames(false));
    // Placements made before the movie, such as the fixture's own window, are left out by counting
    // from here.
    const size_t before = plat_headless_window_placements().size();
    plat_play_movie("KOSTAN.AVI", window, 1);
    EXPECT_EQ(s_shown.size(), 4u);
    const auto& placed = plat_headless_window_placements();
    // Exactly two placements: the movie's 640 x 480 mode, then the desktop's size set above.
    ASSERT_EQ(placed.size(), before + 2);
    EXPECT_EQ(placed[before].width, 640);
    EXPECT_EQ(placed[before].height, 480);
    EXPECT_TRUE(placed[before].fullscreen);
    EXPECT_EQ(placed[before + 1].width, 1280);
    EXPECT_EQ(placed[before + 1].height, 1024);
    EXPECT_TRUE(placed[before + 1].fullscreen);
    EXPECT_EQ(g_movie.mode_set, 0);
    // A windowed movie leaves the window where it is.
    plat_play_movie("KOSTAN.AVI", window, 0);
    EXPECT_EQ(plat_headless_window_placements().size(), before + 2);
}

TEST_F(MovieTest, FoundUnderTheDataRootInAnyCase) {
    TempDir disc;
    disc.write("kostan.avi", avi_build(four_frames(false)));
    // The file lies outside the working directory and in lower case, so it can only be found
    // through this prefix and by a match that ignores case. The prefix needs its closing slash.
    g_drive_prefix = disc.path() + "/";
    plat_play_movie("KOSTAN.AVI", window, 0);
    EXPECT_EQ(s_shown.size(), 4u);
}

TEST_F(MovieTest, StartUpPlaysTheMovieBeforeAnythingElse) {
    plat_destroy_windows();  // plat_win_main opens its own
    write("KOSTAN.AVI", four_frames(false));
    dir.write("TARN.CFG", "0\n1\n");
    // The limit lets plat_win_main return without a quit message from the test.
    plat_headless_set_pass_limit(5, 0);
    EXPECT_EQ(plat_win_main(nullptr, nullptr, "", 1), PLAT_EXIT_OK);
    // At least four, not exactly: frames presented after the movie go through the same recorder,
    // so only the first four entries are looked at.
    ASSERT_GE(s_shown.size(), 4u);
    for (size_t k = 0; k < 4; ++k) EXPECT_FALSE(s_shown[k].graphics_up) << k;
    EXPECT_EQ(s_shown[1].top, k_green);
    EXPECT_EQ(s_shown[3].top, k_white);
}

TEST_F(MovieTest, ClosingTheWindowDuringTheMovieEndsTheProgramBeforeGraphics) {
    plat_destroy_windows();
    write("KOSTAN.AVI", four_frames(false));
    // The second movie is present and playable, so a count of two shows it was not played after
    // the close.
    write("LOGOS.AVI", four_frames(false));
    s_on_present = [](size_t count) {
        if (count == 2) plat_headless_post(plat_headless_pass(), {PLAT_MSG_DESTROY, 0, 0});
    };
    plat_headless_set_pass_limit(5, 0);
    EXPECT_EQ(plat_win_main(nullptr, nullptr, "", 1), PLAT_EXIT_OK);
    EXPECT_EQ(s_shown.size(), 2u);
    EXPECT_EQ(g_quit, 1);
    EXPECT_FALSE(g_gfx.direct_draw);
    // No game entry was recorded: the quit set during the movie ends the start-up before the game
    // is reached.
    EXPECT_EQ(g_hook_record.game_entries, 0);
}

}  // namespace
