// Running the command line inside a test, as main would, and looking at what a run left behind.
#pragma once

#include "cli/CommandLine.h"

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace genioconv::testing {

// A run's exit status and what it printed on standard error.
struct RunResult {
    int Status;
    std::string Err;
};

// Runs the command line on `words`, the program's name first.
inline RunResult RunGenioconv(const std::vector<std::string>& words, bool errIsTerminal = false) {
    std::vector<const char*> argv;
    for (const std::string& word : words)
        argv.push_back(word.c_str());
    std::ostringstream out, err;
    const int status = RunCommandLine(static_cast<int>(argv.size()), argv.data(), out, err, errIsTerminal);
    return {status, err.str()};
}

// The names in a folder and its subfolders, sorted: for telling that a run left nothing behind.
inline std::vector<std::string> NamesIn(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        names.push_back(std::filesystem::relative(entry.path(), folder).string());
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace genioconv::testing
