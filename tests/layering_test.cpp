// The architecture of layers.txt, held: every #include of the libraries and the apps keeps
// to it, and the README's table of layers says the same.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The order of folders carries the rule: a folder may include itself and those before it. uses
// names whole libraries and is not followed further, so a library reached through another has to
// be listed too.
struct Library {
    std::string name;
    std::vector<std::string> uses;
    std::string words;
    std::vector<std::pair<std::string, std::string>> folders;  // bottom up: name, words
};

struct App {
    std::string name;
    std::vector<std::string> uses;
    std::string words;
};

// Bad lines do not stop the reading, so errors has to be looked at before the rest is relied on.
struct Architecture {
    std::vector<Library> libraries;
    std::vector<App> apps;
    std::vector<std::string> errors;  // lines of the declaration that could not be read
};

// Strips spaces but not tabs. Text of nothing but spaces has to be caught first, because substr
// from npos throws.
std::string trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(' ');
    const auto last = text.find_last_not_of(' ');
    return first == std::string::npos ? "" : text.substr(first, last - first + 1);
}

// "library NAME [uses A B]: words", "app NAME uses A B: words" and "  FOLDER: words".
Architecture read_declaration(const std::string& text) {
    Architecture arch;
    std::istringstream in(text);
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        // Skipped lines still count, so the numbers in errors match the file.
        if (trimmed(line).empty() || trimmed(line)[0] == '#') continue;
        const auto colon = line.find(':');
        if (colon == std::string::npos) {
            arch.errors.push_back("line " + std::to_string(number) + ": no ':'");
            continue;
        }
        const std::string words = trimmed(line.substr(colon + 1));
        std::istringstream head(line.substr(0, colon));
        std::vector<std::string> parts;
        for (std::string part; head >> part;)
            parts.push_back(part);
        const bool indented = line[0] == ' ';
        // A folder goes to the library read last, so its line must follow that library's. Before
        // the first library there is nothing to add it to, and the line ends up in errors.
        if (indented && parts.size() == 1 && !arch.libraries.empty()) {
            arch.libraries.back().folders.emplace_back(parts[0], words);
            continue;
        }
        // For "library extra uses core" there are four parts and the names start at index 3;
        // without uses a head has exactly two parts. An app must have the word uses, a library
        // need not.
        const bool has_uses = parts.size() >= 3 && parts[2] == "uses";
        if (!indented && parts.size() >= 2 && (parts.size() == 2 || has_uses)) {
            const std::vector<std::string> uses(parts.begin() + (has_uses ? 3 : 2), parts.end());
            if (parts[0] == "library") {
                arch.libraries.push_back({parts[1], uses, words, {}});
                continue;
            }
            if (parts[0] == "app" && has_uses) {
                arch.apps.push_back({parts[1], uses, words});
                continue;
            }
        }
        arch.errors.push_back("line " + std::to_string(number) + ": not a library, app or folder");
    }
    return arch;
}

// A file that cannot be opened reads as empty text. As a declaration that gives no errors and no
// libraries, which the size check in TheDeclarationReads catches.
std::string read_file(const fs::path& path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

bool is_source(const fs::path& path) {
    const std::string ext = path.extension().string();
    return ext == ".h" || ext == ".cpp";
}

// Where each folder of every library may be included from: the folder's library, and its
// place in that library's order.
struct Place {
    std::string library;
    // Index in Library::folders, 0 at the bottom.
    std::size_t rank;
};

// One message for each #include of a source under `root` (lib/ and apps/) that the
// architecture does not allow, and for each file or folder it does not declare.
std::vector<std::string> layering_faults(const fs::path& root, const Architecture& arch) {
    std::vector<std::string> faults;
    // Keyed by the folder alone, because an include names it without its library, as in "low/b.h".
    // Folder names therefore have to differ across libraries: a second one of the same name
    // replaces the first.
    std::map<std::string, Place> places;
    std::map<std::string, const Library*> libraries;
    for (const Library& lib : arch.libraries) {
        libraries[lib.name] = &lib;
        for (std::size_t r = 0; r < lib.folders.size(); ++r)
            places[lib.folders[r].first] = {lib.name, r};
    }
    std::set<std::string> apps;
    for (const App& app : arch.apps)
        apps.insert(app.name);

    // The declared folder a path lies in: the longest one that its folders begin with, so that
    // a folder's layers may be folders of their own ("planner/rule"). Empty when none.
    auto folder_of = [&](const std::string& path) {
        std::string found;
        for (const auto& [folder, place] : places) {
            // A prefix counts only when it ends at a slash or at the end of the path, so "low"
            // does not claim "lower/x".
            const bool inside = path.compare(0, folder.size(), folder) == 0 &&
                                (path.size() == folder.size() || path[folder.size()] == '/');
            if (inside && folder.size() > found.size()) found = folder;
        }
        return found;
    };
    // The folder an include names: the declared one it lies in, or its first folder.
    auto target_folder = [&](const std::string& target) {
        // Needs a slash in the target, which both callers check first. For "plan/b.h" with only
        // plan/low and plan/high declared, the result is "plan", a name that allowed then refuses
        // and the message can quote.
        const std::string dir = target.substr(0, target.rfind('/'));
        const std::string found = folder_of(dir);
        return found.empty() ? target.substr(0, target.find('/')) : found;
    };

    // The folders a file may include: by the rules of its library or app.
    auto allowed = [&](const std::string& library, std::size_t rank,
                       const std::vector<std::string>& uses, const std::string& folder) {
        // Within one library the ranks decide; across libraries the uses list does, whatever the
        // rank. Apps pass an empty library name, which no declared library has, so their rank of 0
        // is not consulted.
        const auto at = places.find(folder);
        if (at == places.end()) return false;
        if (at->second.library == library) return at->second.rank <= rank;
        return std::find(uses.begin(), uses.end(), at->second.library) != uses.end();
    };

    // Matches quoted includes only, so headers in angle brackets are free of the rules. The raw
    // string needs its own delimiter because the pattern contains a closing parenthesis followed
    // by a quote.
    const std::regex include_line(R"re(^\s*#\s*include\s*"([^"]+)")re");
    // Leaves the judgement to fault_of, which returns an empty string for an include that is
    // allowed and the reason otherwise.
    auto check_file = [&](const fs::path& file, const std::string& where_from,
                          const std::function<std::string(const std::string&)>& fault_of) {
        std::ifstream in(file);
        std::string line;
        for (int number = 1; std::getline(in, line); ++number) {
            std::smatch m;
            if (!std::regex_search(line, m, include_line)) continue;
            const std::string fault = fault_of(m[1]);
            if (!fault.empty())
                faults.push_back(file.string() + ":" + std::to_string(number) + ": " + where_from +
                                 " includes \"" + std::string(m[1]) + "\", " + fault);
        }
    };

    const fs::path lib_root = root / "lib";
    // The iterator throws when the folder is missing, so root must hold lib/ and, further down,
    // apps/. It visits files in no fixed order, and the faults come out in that order.
    for (const auto& entry : fs::recursive_directory_iterator(lib_root)) {
        if (!entry.is_regular_file() || !is_source(entry.path())) continue;
        const fs::path relative = fs::relative(entry.path(), lib_root);
        // The first part of the path is the library. A file lying straight in lib/ gives its own
        // name here and is reported as being in no library.
        const std::string library = relative.begin()->string();
        const auto lib = libraries.find(library);
        if (lib == libraries.end()) {
            faults.push_back(entry.path().string() + ": lib/" + library + "/ is no library");
            continue;
        }
        const std::string dir = fs::relative(entry.path().parent_path(), lib_root / library);
        // A file beside the layers has "." for its folder; the empty string is no key of places,
        // so the file is reported below.
        const std::string folder = dir == "." ? "" : folder_of(dir);
        const auto place = places.find(folder);
        // The second condition catches a folder whose name is declared, but by another library,
        // such as lib/core/rows when rows belongs to extra.
        if (place == places.end() || place->second.library != library) {
            faults.push_back(entry.path().string() + ": " + dir + "/ is no folder of the " +
                             library + " library");
            continue;
        }
        const std::size_t rank = place->second.rank;
        // Even a neighbour in the same folder has to be included by its folder. The order of the
        // tests matters: places.end() is ruled out before at is read.
        check_file(entry.path(), library + "/" + folder + "/", [&](const std::string& target) {
            const auto slash = target.find('/');
            if (slash == std::string::npos) return std::string("not by its folder");
            const std::string to = target_folder(target);
            if (allowed(library, rank, lib->second->uses, to)) return std::string();
            const auto at = places.find(to);
            if (at == places.end()) return to + "/ is no folder of a library";
            if (at->second.library == library) return to + "/ is a layer above it";
            return "from the " + at->second.library + " library, which " + library +
                   " does not use";
        });
    }

    const fs::path apps_root = root / "apps";
    for (const App& app : arch.apps) {
        // A declared app needs its folder, while a declared library folder that is absent goes
        // unreported.
        if (!fs::is_directory(apps_root / app.name))
            faults.push_back((apps_root / app.name).string() + ": the app has no folder");
    }
    for (const auto& entry : fs::recursive_directory_iterator(apps_root)) {
        if (!entry.is_regular_file()) continue;
        const fs::path relative = fs::relative(entry.path(), apps_root);
        const std::string name = relative.begin()->string();
        // Tested before is_source, so a stray file of any kind under apps/ is reported, where
        // under lib/ other files are skipped first.
        if (apps.count(name) == 0) {
            faults.push_back(entry.path().string() + ": apps/" + name + "/ is no app");
            continue;
        }
        if (!is_source(entry.path())) continue;
        const App& app = *std::find_if(arch.apps.begin(), arch.apps.end(),
                                       [&](const App& a) { return a.name == name; });
        check_file(entry.path(), "the " + name + " app", [&](const std::string& target) {
            const auto slash = target.find('/');
            if (slash == std::string::npos) {
                // Apps include their own files by bare name, looked up beside the including file
                // and not from the top of the app.
                return fs::exists(entry.path().parent_path() / target)
                           ? std::string()
                           : std::string("which is not in its folder");
            }
            const std::string to = target_folder(target);
            if (allowed("", 0, app.uses, to)) return std::string();
            // Both "one/local.h" and "apps/one/local.h" point into an app: the first folder is the
            // app's name or apps itself.
            if (to == "apps" || apps.count(to) != 0) return std::string("another app's file");
            const auto at = places.find(to);
            if (at == places.end()) return to + "/ is no folder of a library";
            return "from the " + at->second.library + " library, which it does not use";
        });
    }
    return faults;
}

// The README's table of layers: its rows in order, each the path and the words.
std::vector<std::pair<std::string, std::string>> readme_rows(const std::string& readme) {
    std::vector<std::pair<std::string, std::string>> rows;
    std::istringstream in(readme);
    std::string line;
    bool inside = false;
    const std::regex row(R"(^\| `([^`]+)` \| (.*) \|$)");
    while (std::getline(in, line)) {
        // The header has to match to the letter; without it no row is read.
        if (line == "| where | what it holds |") {
            inside = true;
            continue;
        }
        if (!inside || line.rfind("|---", 0) == 0) continue;
        std::smatch m;
        // The first line that is not a row ends the table, so later tables in the README are not
        // read.
        if (!std::regex_match(line, m, row)) break;
        rows.emplace_back(m[1], m[2]);
    }
    return rows;
}

// Each library is followed by its folders, bottom up, and the apps come last. The rows are
// compared as lists, so the README has to keep this order.
std::vector<std::pair<std::string, std::string>> declared_rows(const Architecture& arch) {
    std::vector<std::pair<std::string, std::string>> rows;
    for (const Library& lib : arch.libraries) {
        rows.emplace_back("lib/" + lib.name + "/", lib.words);
        for (const auto& [folder, words] : lib.folders)
            rows.emplace_back("lib/" + lib.name + "/" + folder + "/", words);
    }
    for (const App& app : arch.apps)
        rows.emplace_back("apps/" + app.name + "/", app.words);
    return rows;
}

// Has to be the folder that holds layers.txt, README.md, lib/ and apps/.
const fs::path ROOT = SOURCE_DIR;

TEST(Layering, TheDeclarationReads) {
    const Architecture arch = read_declaration(read_file(ROOT / "layers.txt"));
    EXPECT_EQ(arch.errors, std::vector<std::string>{});
    ASSERT_EQ(arch.libraries.size(), 3u);
    EXPECT_EQ(arch.libraries[0].name, "game");
    EXPECT_EQ(arch.libraries[0].folders.front().first, "io");  // the bottom knows no game
    EXPECT_EQ(arch.libraries[0].folders.back().first, "shell");
    EXPECT_EQ(arch.libraries[1].uses, std::vector<std::string>{"game"});
    // The command lines' helpers: the game's number syntax, and nothing of the atlas.
    EXPECT_EQ(arch.libraries[2].name, "cli");
    EXPECT_EQ(arch.libraries[2].uses, std::vector<std::string>{"game"});
    EXPECT_EQ(arch.apps.size(), 3u);
}

TEST(Layering, EveryIncludeKeepsToTheDeclaration) {
    const Architecture arch = read_declaration(read_file(ROOT / "layers.txt"));
    for (const std::string& fault : layering_faults(ROOT, arch))
        ADD_FAILURE() << fault;
}

TEST(Layering, TheReadmeTableIsTheDeclaration) {
    const Architecture arch = read_declaration(read_file(ROOT / "layers.txt"));
    EXPECT_EQ(readme_rows(read_file(ROOT / "README.md")), declared_rows(arch));
}

// A small tree with one include planted in it at a time: the check names the file and the
// include that break the rule, and passes the ones that keep it.
TEST(Layering, PlantedIncludesAreNamed) {
    // In core, low is 0 and high is 1; in extra, rows is 0, plan/low 1 and plan/high 2. Neither
    // core nor app two uses extra, which gives the forbidden cases between libraries.
    const Architecture arch = read_declaration(
        "library core: c\n  low: l\n  high: h\n"
        "library extra uses core: e\n  rows: r\n  plan/low: pl\n  plan/high: ph\n"
        "app one uses extra core: o\napp two uses core: t\n");
    ASSERT_EQ(arch.errors, std::vector<std::string>{});
    const struct {
        const char* file;
        const char* include;
        const char* fault;  // what the message says, or nullptr for none
    } cases[] = {
        {"lib/core/high/a.h", "low/b.h", nullptr},
        {"lib/core/high/a.h", "high/b.h", nullptr},
        {"lib/core/low/a.h", "high/b.h", "high/ is a layer above it"},
        {"lib/core/low/a.h", "rows/b.h", "from the extra library, which core does not use"},
        {"lib/core/low/a.h", "b.h", "not by its folder"},
        {"lib/core/low/a.h", "nowhere/b.h", "nowhere/ is no folder of a library"},
        {"lib/extra/rows/a.cpp", "high/b.h", nullptr},
        // Layers inside a folder: each its own place in the order.
        {"lib/extra/plan/high/a.h", "plan/low/b.h", nullptr},
        {"lib/extra/plan/high/a.cpp", "rows/b.h", nullptr},
        {"lib/extra/plan/low/a.h", "plan/high/b.h", "plan/high/ is a layer above it"},
        {"lib/extra/rows/a.cpp", "plan/low/b.h", "plan/low/ is a layer above it"},
        {"lib/extra/plan/low/a.h", "plan/b.h", "plan/ is no folder of a library"},
        {"apps/one/main.cpp", "rows/b.h", nullptr},
        {"apps/one/main.cpp", "local.h", nullptr},
        {"apps/one/main.cpp", "missing.h", "which is not in its folder"},
        {"apps/two/main.cpp", "rows/b.h", "from the extra library, which it does not use"},
        {"apps/two/main.cpp", "one/local.h", "another app's file"},
        {"apps/two/main.cpp", "apps/one/local.h", "another app's file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " includes " + c.include);
        const fs::path root =
            fs::temp_directory_path() / ("layering-planted-" + std::to_string(::getpid()));
        // Clears what a broken-off run may have left, so the tree holds a single planted include.
        fs::remove_all(root);
        // Both app folders have to exist, or each missing one would add a fault to every row.
        for (const char* dir :
             {"lib/core/low", "lib/core/high", "lib/extra/rows", "lib/extra/plan/low",
              "lib/extra/plan/high", "apps/one", "apps/two"})
            fs::create_directories(root / dir);
        std::ofstream(root / "apps/one/local.h") << "// here\n";
        std::ofstream(root / c.file) << "#include <vector>\n#include \"" << c.include << "\"\n";
        const std::vector<std::string> faults = layering_faults(root, arch);
        // Removed before the checks, since a failed ASSERT leaves the test at once and the tree
        // would stay behind.
        fs::remove_all(root);
        if (c.fault == nullptr) {
            EXPECT_EQ(faults, std::vector<std::string>{});
        } else {
            ASSERT_EQ(faults.size(), 1u);
            EXPECT_NE(faults[0].find(std::string(c.file) + ":2: "), std::string::npos) << faults[0];
            EXPECT_NE(faults[0].find(c.fault), std::string::npos) << faults[0];
        }
    }
}

TEST(Layering, UndeclaredFoldersAndAppsAreNamed) {
    const Architecture arch = read_declaration(
        "library core: c\n  low: l\n  deep/low: d\n"
        "app one uses core: o\napp two uses core: t\n");
    const fs::path root =
        fs::temp_directory_path() / ("layering-undeclared-" + std::to_string(::getpid()));
    fs::remove_all(root);
    // apps/two is left out and apps/three is not declared, so a mismatch in either direction gets
    // its fault.
    for (const char* dir : {"lib/core/low", "lib/core/stray", "lib/core/deep/low", "lib/other/x",
                            "apps/one", "apps/three"})
        fs::create_directories(root / dir);
    std::ofstream(root / "lib/core/stray/a.h") << "\n";
    std::ofstream(root / "lib/core/deep/a.h") << "\n";  // beside its layers, in none of them
    std::ofstream(root / "lib/other/x/a.h") << "\n";
    std::ofstream(root / "apps/three/main.cpp") << "\n";
    const std::vector<std::string> faults = layering_faults(root, arch);
    fs::remove_all(root);
    // The walk has no fixed order, so the messages are searched as one text and not by position.
    const std::string all = ::testing::PrintToString(faults);
    EXPECT_EQ(faults.size(), 5u) << all;
    for (const char* said :
         {"stray/ is no folder of the core library", "deep/ is no folder of the core library",
          "lib/other/ is no library", "apps/three/ is no app", "two: the app has no folder"})
        EXPECT_NE(all.find(said), std::string::npos) << said << " in " << all;
}

}  // namespace
