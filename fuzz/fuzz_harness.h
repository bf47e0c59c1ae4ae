// Helpers shared by the fuzz targets: a private scratch folder and whole-file writes.
#pragma once

#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

// A fresh folder under /tmp for one fuzzing process, removed at exit (one per process); exits when none can be made, since no
// input could be tried.
inline std::string fuzz_scratch_dir(const char* tag) {
    std::string pattern = std::string("/tmp/tarn_fuzz_") + tag + "_XXXXXX";
    if (!mkdtemp(pattern.data())) {
        std::perror("mkdtemp");
        std::exit(1);
    }
    static std::string s_dir;
    s_dir = pattern;
    std::atexit([] {
        std::error_code ec;
        std::filesystem::remove_all(s_dir, ec);
    });
    return pattern;
}

inline void fuzz_write_file(const std::string& path, const uint8_t* data, size_t size) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f || (size && std::fwrite(data, 1, size, f) != size) || std::fclose(f) != 0) {
        std::perror(path.c_str());
        std::exit(1);
    }
}
