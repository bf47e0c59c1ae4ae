// The configuration file: the input is "TARN.CFG" in the current directory.
#include <unistd.h>

#include "fuzz_harness.h"
#include "platform/input.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const std::string dir = fuzz_scratch_dir("config");
    if (chdir(dir.c_str()) != 0) return 1;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_write_file("TARN.CFG", data, size);
    plat_read_config();
    return 0;
}
