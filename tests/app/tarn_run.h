// Running the real tarn program headless on the sample, for the tests of this folder.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/files/png_read.h"

// The sample data root, written by the tool into `folder`.
inline bool tarn_write_sample_data(const std::string& folder) {
    const std::string tool = TARN_BINARY_DIR "/tools/make_sample_data '" + folder + "' >/dev/null";
    return std::system(tool.c_str()) == 0;
}

struct TarnOutcome {
    int code = -1;
    std::string output;  // standard output and error together
};

struct TarnRun {
    std::string folder;    // where the program runs
    std::string settings;  // environment settings, VAR=value words
};

// The runs at once, the outcomes in order. The settings a test does not give are unset, so the
// caller's environment cannot reach the run; a run still going after `seconds` (a named pipe
// opened for good, say) ends as a failure.
inline std::vector<TarnOutcome> tarn_run_together(const std::vector<TarnRun>& runs, int seconds = 300) {
    std::vector<std::FILE*> pipes;
    for (const TarnRun& r : runs) {
        const std::string command = "cd '" + r.folder + "' && env -u DISPLAY -u WAYLAND_DISPLAY -u TARN_DISC_ROOTS -u TARN_TABLES " +
                                    "-u TARN_AUDIO TARN_BACKEND=headless " + r.settings + " timeout " + std::to_string(seconds) +
                                    " '" TARN_BINARY_DIR "/app/tarn' 2>&1";
        pipes.push_back(popen(command.c_str(), "r"));
    }
    std::vector<TarnOutcome> outcomes;
    for (std::FILE* p : pipes) {
        TarnOutcome o;
        if (p) {
            char buf[256];
            while (std::fgets(buf, sizeof(buf), p)) o.output += buf;
            const int status = pclose(p);
            o.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        outcomes.push_back(o);
    }
    return outcomes;
}

// One run headless in `dir` with the given settings.
inline TarnOutcome tarn_run(const std::string& dir, const std::string& settings) {
    return tarn_run_together({{dir, settings}}).front();
}

inline std::string tarn_read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

inline std::vector<uint8_t> tarn_file_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The payload of a data file's copy into the data image at `offset`; empty when it has none.
inline std::vector<uint8_t> tarn_dat_copy(const std::vector<uint8_t>& b, uint32_t offset) {
    auto u32 = [&b](size_t at) {
        return uint32_t{b[at]} | uint32_t{b[at + 1]} << 8 | uint32_t{b[at + 2]} << 16 | uint32_t{b[at + 3]} << 24;
    };
    for (size_t at = 0; at + 16 <= b.size();) {
        const uint32_t size = u32(at + 8);
        if (at + 16 + size > b.size()) break;
        if (b[at] == 0 && u32(at + 4) == offset) return {b.begin() + at + 16, b.begin() + at + 16 + size};
        at += 16 + size;
    }
    return {};
}

// The "name values..." lines of a TARN_STATE_DUMP file.
inline std::map<std::string, std::string> tarn_read_state_dump(const std::string& path) {
    std::map<std::string, std::string> values;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
        const size_t space = line.find(' ');
        values[line.substr(0, space)] = space == std::string::npos ? "" : line.substr(space + 1);
    }
    return values;
}

// The file of the screenshot of `pass` in `folder`.
inline std::string tarn_shot_path(const std::string& folder, int pass) {
    char name[32];
    std::snprintf(name, sizeof name, "/shot_%05d.png", pass);
    return folder + name;
}

// The pixels of the screenshot of `pass` in `folder`.
inline std::vector<uint32_t> tarn_shot_pixels(const std::string& folder, int pass) {
    const std::string path = tarn_shot_path(folder, pass);
    std::vector<uint32_t> px;
    EXPECT_TRUE(read_png(path, &px)) << path.substr(folder.size());
    return px;
}

// Whether a screenshot pixel shows the 15-bit colour `c`, each channel within `tolerance`.
inline bool tarn_near_colour(uint32_t px, uint16_t c, int tolerance = 12) {
    for (int k = 0; k < 3; k++) {
        const int want = ((c >> (5 * k)) & 31) * 255 / 31, got = (px >> (16 - 8 * k)) & 255;
        if (std::abs(want - got) > tolerance) return false;
    }
    return true;
}

// How many pixels of the rows y0 .. y1 - 1 of a 640-wide screenshot show `c`.
inline int tarn_count_colour(const std::vector<uint32_t>& px, uint16_t c, int y0 = 0, int y1 = 480) {
    int n = 0;
    for (int i = y0 * 640; i < y1 * 640 && i < static_cast<int>(px.size()); i++) n += tarn_near_colour(px[i], c);
    return n;
}

// Pixels of a screenshot (640 x 480) within `tolerance` of the 15-bit colour `c` in each channel,
// in the box (x, y, w, h) of the game's 320 x 240 screen (two pixels a unit).
inline int tarn_pixels_near(const std::vector<uint32_t>& px, uint16_t c, int x, int y, int w, int h, int tolerance = 24) {
    if (px.size() != 640u * 480u) return 0;
    int n = 0;
    for (int j = 2 * y; j < 2 * (y + h); j++)
        for (int i = 2 * x; i < 2 * (x + w); i++) n += tarn_near_colour(px[static_cast<size_t>(j) * 640 + i], c, tolerance);
    return n;
}

// An empty folder build/screenshots/NAME for a run's pictures, kept after the test for review.
inline std::string tarn_fresh_shots(const std::string& name) {
    const std::string shots = TARN_BINARY_DIR "/screenshots/" + name;
    std::filesystem::remove_all(shots);
    std::filesystem::create_directories(shots);
    return shots;
}

// The lines by which the program says a text it draws is empty or missing.
inline std::string tarn_missing_text_lines(const std::string& output) {
    std::istringstream in(output);
    std::string said;
    for (std::string line; std::getline(in, line);)
        if (line.rfind("tarn: ", 0) == 0 && (line.find(" is empty") != std::string::npos || line.find(" is undefined") != std::string::npos))
            said += line + "\n";
    return said;
}
