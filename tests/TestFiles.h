// Files and folders the tests make and look at, on every system.
#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace genioconv::testing {

// An empty folder of that name in the system's folder for temporary files, made afresh.
inline std::filesystem::path FreshFolder(const std::filesystem::path& name) {
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / name;
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder;
}

// The whole file as bytes; empty when it cannot be read.
inline std::string ReadWhole(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// How many entries a folder holds.
inline std::size_t EntriesIn(const std::filesystem::path& folder) {
    return static_cast<std::size_t>(
        std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()));
}

} // namespace genioconv::testing
