// What the tests of this folder read out of README.md.
#pragma once

#include <sstream>
#include <string>

#include "app/tarn_run.h"

// The example TARN.CFG of README's Keys section, as it stands there: the indented lines after
// "This file keeps".
inline std::string readme_tarn_cfg_example() {
    std::istringstream readme(tarn_read_file(TARN_SOURCE_DIR "/README.md"));
    std::string cfg;
    bool after = false;
    for (std::string l; std::getline(readme, l);) {
        if (l.find("This file keeps") != std::string::npos) after = true;
        if (!after) continue;
        if (l.rfind("    ", 0) == 0) cfg += l.substr(4) + "\n";
        else if (!cfg.empty()) break;
    }
    return cfg;
}
