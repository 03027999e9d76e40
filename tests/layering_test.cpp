// The folders of src/ are layers: a file may include its own folder's headers and those of
// the folders below it, never one above. The program's entry at the top of src/ may include
// any of them.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

namespace {

// Bottom to top. The README's developer section gives the same order.
constexpr std::array<const char*, 10> LAYERS = {
    "io",     "core",       "random", "galaxy",   "describe",
    "market", "navigation", "shell",  "terminal", "atlas",
};

int rank_of(const std::string& folder) {
    const auto* at = std::find(LAYERS.begin(), LAYERS.end(), folder);
    return at == LAYERS.end() ? -1 : static_cast<int>(at - LAYERS.begin());
}

// What a file reaches that it must not: one message for each such include.
std::vector<std::string> faults_of(const std::filesystem::path& file, const std::string& folder) {
    std::vector<std::string> faults;
    const std::regex include_line(R"(^\s*#\s*include\s*"([^/"]+)/[^"]+")");
    std::ifstream in(file);
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        std::smatch m;
        if (!std::regex_search(line, m, include_line)) continue;
        const std::string target = m[1];
        const std::string where = file.string() + ":" + std::to_string(number) + ": ";
        if (rank_of(target) < 0) {
            faults.push_back(where + "includes from " + target + "/, which is no layer");
        } else if (rank_of(target) > rank_of(folder)) {
            faults.push_back(where + folder + "/ includes " + target + "/, a layer above it");
        }
    }
    return faults;
}

TEST(Layering, NoFolderIncludesOneAboveIt) {
    const std::filesystem::path src = SOURCE_DIR;
    std::vector<std::string> faults;
    int files = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(src)) {
        if (!entry.is_regular_file()) continue;
        const auto relative = std::filesystem::relative(entry.path(), src);
        if (relative.parent_path().empty()) continue;  // the entry point, above every layer
        const std::string folder = relative.begin()->string();
        if (rank_of(folder) < 0) {
            faults.push_back(entry.path().string() + ": " + folder + "/ is no layer");
            continue;
        }
        ++files;
        for (const std::string& fault : faults_of(entry.path(), folder))
            faults.push_back(fault);
    }
    EXPECT_GT(files, 0) << "no sources under " << src;
    for (const std::string& fault : faults)
        ADD_FAILURE() << fault;
}

}  // namespace
