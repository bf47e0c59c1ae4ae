// README's list of what is not built yet names exactly the stand-ins that tarn links.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

namespace {

std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The names the stand-ins say, from every app/pending_calls*.cpp.
std::set<std::string> stand_in_names() {
    std::set<std::string> names;
    const std::regex say(R"re(PENDING_SAY\("([A-Za-z0-9_]+)"\))re");
    for (const auto& entry : std::filesystem::directory_iterator(TARN_SOURCE_DIR "/app")) {
        const std::string file = entry.path().filename().string();
        if (file.rfind("pending_calls", 0) != 0 || entry.path().extension() != ".cpp") continue;
        const std::string text = read_file(entry.path());
        for (std::sregex_iterator m(text.begin(), text.end(), say), end; m != end; ++m) names.insert((*m)[1]);
    }
    return names;
}

// The names on the subsystem lines of README's "Not built yet, by subsystem" item: indented
// "- Subsystem: `name` `name` ..." lines.
std::set<std::string> readme_names() {
    std::set<std::string> names;
    std::istringstream readme(read_file(TARN_SOURCE_DIR "/README.md"));
    const std::regex line(R"(^  - [^:`]+: (`[A-Za-z0-9_]+`( |$))+)");
    const std::regex name("`([A-Za-z0-9_]+)`");
    for (std::string l; std::getline(readme, l);) {
        if (!std::regex_search(l, line)) continue;
        for (std::sregex_iterator m(l.begin(), l.end(), name), end; m != end; ++m) names.insert((*m)[1]);
    }
    return names;
}

TEST(ReadmeStandIns, EveryStandInIsListedAndEveryListedNameIsAStandIn) {
    const std::set<std::string> stand_ins = stand_in_names();
    const std::set<std::string> listed = readme_names();
    ASSERT_FALSE(stand_ins.empty());
    for (const std::string& n : stand_ins)
        EXPECT_TRUE(listed.count(n)) << n << " is a stand-in: name it on its subsystem's line in README.md";
    for (const std::string& n : listed)
        EXPECT_TRUE(stand_ins.count(n)) << n << " is no stand-in any more: take it off README.md's list";
}

}  // namespace
