// Fuzz target: the atlas program's command line, any argument vector, parsed and answered as
// the program answers it: the status is 0, 1 or 2, nothing crashes, and no file is left but
// the ones asked for. It runs in a scratch directory of its own, where every -o writes; plays
// of --check and a run's stops are capped, so that no run takes the fuzzer's whole time.
//
// The input is the arguments, separated by NUL bytes. Every file named by --after is one of
// a game's lines that the target writes afresh for each input, or none.
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "atlas_main.h"

namespace {

[[noreturn]] void breach(const std::string& what) {
    std::fprintf(stderr, "atlas broken: %s\n", what.c_str());
    std::abort();
}

std::filesystem::path scratch;

// A game's lines for --after, written in the scratch directory before each input.
constexpr char LINES[] = "lines";
constexpr char LINES_TEXT[] = "rand\nb fo 5\nj zaonce\ns fo 5\nxyzzy\nc 1e9\n";

void remove_scratch() {
    std::error_code ignored;
    std::filesystem::remove_all(scratch, ignored);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    char dir[] = "/tmp/quorvantix-atlas-fuzz-XXXXXX";
    if (mkdtemp(dir) == nullptr) breach("no scratch directory");
    scratch = dir;
    std::atexit(remove_scratch);
    std::filesystem::current_path(scratch);
    // What the atlas writes to standard output goes nowhere: the status and the files are
    // what is checked.
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, STDOUT_FILENO);
    close(null);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (FILE* lines = std::fopen(LINES, "w")) {
        std::fputs(LINES_TEXT, lines);
        std::fclose(lines);
    }
    std::vector<std::string> words = {"quorvantix-atlas"};
    std::string word;
    for (std::size_t i = 0; i < size && words.size() < 24; ++i) {
        if (data[i] == '\0') {
            words.push_back(word);
            word.clear();
        } else {
            word += static_cast<char>(data[i]);
        }
    }
    if (!word.empty()) words.push_back(word);
    // Every file the atlas may write is a plain name in the scratch directory, f and a
    // number: a path that leaves it is no test of the atlas. -o FILE, -oFILE, --output FILE
    // and --output=FILE, with any start of --output, are all given such a name.
    for (std::size_t i = 1; i < words.size(); ++i) {
        std::string& w = words[i];
        const std::string name = "f" + std::to_string(i);
        const std::string next = "f" + std::to_string(i + 1);
        const std::size_t equals = w.find('=');
        const std::string head = w.substr(0, equals);
        const bool long_output = head.size() > 2 && head.rfind("--", 0) == 0 &&
                                 std::string("--output").rfind(head, 0) == 0;
        // --after reads the file it names: a device or a pipe could take forever. A name of
        // the input's own (an empty one), or the lines, which the input's words choose.
        const bool after = head.size() > 2 && head.rfind("--", 0) == 0 &&
                           std::string("--after").rfind(head, 0) == 0;
        if (after) {
            const std::string file = w.size() % 2 == 0 ? LINES : "f" + std::to_string(i);
            if (equals == std::string::npos) {
                if (i + 1 < words.size()) words[i + 1] = file;
            } else {
                w = head + "=" + file;
            }
            continue;
        }
        if (w == "-o" || (long_output && equals == std::string::npos)) {
            if (i + 1 < words.size()) words[i + 1] = next;
        } else if (w.rfind("-o", 0) == 0) {
            w = "-o" + name;
        } else if (long_output) {
            w = head + "=" + name;
        }
    }
    std::vector<char*> argv;
    for (std::string& w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);

    AtlasLimits limits;
    limits.most_check_plays = 3;
    limits.most_stops = 2;
    limits.most_detours = 2;
    const int status = atlas_main(static_cast<int>(words.size()), argv.data(), limits);
    if (status != 0 && status != 1 && status != 2) breach("status " + std::to_string(status));
    std::fflush(stdout);
    for (const auto& entry : std::filesystem::directory_iterator(scratch)) {
        const std::string name = entry.path().filename().string();
        if (name == LINES) continue;
        if (name.empty() || name[0] != 'f' ||
            name.find_first_not_of("0123456789", 1) != std::string::npos)
            breach("a file the atlas was not asked for: " + name);
        std::filesystem::remove_all(entry.path());
    }
    return 0;
}
