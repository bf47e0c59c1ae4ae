// Running the real tarn program headless on the sample, for the tests of this folder.
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

// The sample data root, written by the tool into `folder`.
inline bool tarn_write_sample_data(const std::string& folder) {
    const std::string tool = TARN_BINARY_DIR "/tools/make_sample_data '" + folder + "' >/dev/null";
    return std::system(tool.c_str()) == 0;
}

struct TarnOutcome {
    int code;
    std::string output;  // standard output and error together
};

// Runs tarn headless in `dir` with the given settings (VAR=value words); a run that hangs ends
// as a failure.
inline TarnOutcome tarn_run(const std::string& dir, const std::string& settings) {
    const std::string command = "cd '" + dir + "' && env -u DISPLAY -u WAYLAND_DISPLAY -u TARN_DISC_ROOTS -u TARN_TABLES " +
                                "-u TARN_AUDIO TARN_BACKEND=headless " + settings + " timeout 300 '" TARN_BINARY_DIR
                                "/app/tarn' 2>&1";
    TarnOutcome o{-1, {}};
    std::FILE* p = popen(command.c_str(), "r");
    if (!p) return o;
    char buf[256];
    while (std::fgets(buf, sizeof(buf), p)) o.output += buf;
    const int status = pclose(p);
    o.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return o;
}

inline std::string tarn_read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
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
