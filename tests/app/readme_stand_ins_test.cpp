// README's list of what is not built yet names exactly the stand-ins that tarn links.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/pending.h"
#include "tarn_run.h"

namespace {

// The stand-ins the built tarn really links: the functions left in its stand-in section
// (app/pending.h), however their source spells them; a real definition takes a name out.
std::set<std::string> linked_stand_in_names(bool& read_any) {
    std::set<std::string> names;
    read_any = false;
    const std::string command = "nm -f sysv -C --defined-only '" TARN_BINARY_DIR "/app/tarn'";
    std::FILE* p = popen(command.c_str(), "r");
    if (!p) return names;
    char buf[512];
    while (std::fgets(buf, sizeof buf, p)) {
        std::vector<std::string> cols;
        std::stringstream line(buf);
        for (std::string c; std::getline(line, c, '|');) {
            const size_t first = c.find_first_not_of(" \t\n"), last = c.find_last_not_of(" \t\n");
            cols.push_back(first == std::string::npos ? "" : c.substr(first, last - first + 1));
        }
        if (cols.size() >= 7 && cols[3] == "FUNC") read_any = true;
        if (cols.size() < 7 || cols[6] != PENDING_SECTION || cols[3] != "FUNC") continue;
        names.insert(cols[0].substr(0, cols[0].find('(')));
    }
    pclose(p);
    return names;
}

// The names on the subsystem lines of README's "Not built yet, by subsystem" item: indented
// "- Subsystem: `name` `name` ..." lines.
std::set<std::string> readme_names() {
    std::set<std::string> names;
    std::istringstream readme(tarn_read_file(TARN_SOURCE_DIR "/README.md"));
    for (std::string l; std::getline(readme, l);) {
        const size_t colon = l.find(": `");
        if (l.rfind("  - ", 0) != 0 || colon == std::string::npos || l.find('`') < colon) continue;
        std::istringstream words(l.substr(colon + 2));
        for (std::string w; words >> w;)
            if (w.size() > 2 && w.front() == '`' && w.back() == '`') names.insert(w.substr(1, w.size() - 2));
    }
    return names;
}

TEST(ReadmeStandIns, EveryStandInTarnLinksIsListedAndEveryListedNameIsOne) {
    bool read_any = false;
    const std::set<std::string> stand_ins = linked_stand_in_names(read_any);
    const std::set<std::string> listed = readme_names();
    // Once everything is built tarn links no stand-in at all: what must hold is that nm read it.
    ASSERT_TRUE(read_any) << "nm names no function in " TARN_BINARY_DIR "/app/tarn (built? binutils?)";
    for (const std::string& n : stand_ins)
        EXPECT_TRUE(listed.count(n)) << n << " is a stand-in: run scripts/readme_stand_ins.py";
    for (const std::string& n : listed)
        EXPECT_TRUE(stand_ins.count(n)) << n << " is no stand-in any more: run scripts/readme_stand_ins.py";
}

}  // namespace
