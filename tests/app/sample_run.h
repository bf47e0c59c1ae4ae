// Running the real program on the sample: its data written by the tool, a save of the sample's
// party placed where a test wants it, the program run headless and its state dump read.
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>

#include "support/builders/sample_save.h"
#include "support/builders/save_builder.h"

inline bool write_sample_data(const std::string& folder) {
    const std::string tool = TARN_BINARY_DIR "/tools/make_sample_data '" + folder + "' >/dev/null";
    return std::system(tool.c_str()) == 0;
}

// The sample's save as slot 0 of `folder`, its leader in `area` at cell (x, z).
inline void write_sample_save_at(const std::string& folder, int area, int x, int z) {
    SaveBuilder save = sample_slice_save();
    save.u16(0x024, static_cast<uint16_t>(area))
        .u32(0x028, static_cast<uint32_t>(x) << 16)
        .u32(0x02C, static_cast<uint32_t>(z) << 16);
    SaveBuilder::write_bytes(folder + "/VIVUZA00.DAT", save.file());
}

// Title, continue, slot 0, yes: the save's field from about pass 600 (Enter 0x1C, V 0x2F).
inline const char* const k_sample_continue =
    "60 down 0x1C\n62 up 0x1C\n300 down 0x1C\n302 up 0x1C\n420 down 0x1C\n422 up 0x1C\n"
    "480 down 0x2F\n482 up 0x2F\n500 down 0x2F\n502 up 0x2F\n";

struct Outcome {
    int code;
    std::string output;
};

// tarn run headless in `dir` with the settings; standard output and error together.
inline Outcome run_tarn(const std::string& dir, const std::string& settings) {
    const std::string command = "cd '" + dir + "' && env -u DISPLAY -u WAYLAND_DISPLAY -u TARN_DISC_ROOTS -u TARN_TABLES " +
                                "TARN_BACKEND=headless " + settings + " timeout 300 '" TARN_BINARY_DIR "/app/tarn' 2>&1";
    Outcome o{-1, {}};
    std::FILE* p = popen(command.c_str(), "r");
    if (!p) return o;
    char buf[256];
    while (std::fgets(buf, sizeof(buf), p)) o.output += buf;
    const int status = pclose(p);
    o.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return o;
}

inline std::map<std::string, std::string> read_state_dump(const std::string& path) {
    std::map<std::string, std::string> values;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
        const size_t space = line.find(' ');
        values[line.substr(0, space)] = space == std::string::npos ? "" : line.substr(space + 1);
    }
    return values;
}
