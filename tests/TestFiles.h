// Files and folders the tests make and look at, on every system.
//
// Every test program works in a folder of its own, made under the system's folder for temporary
// files with a name that no other process can have taken (ctest runs test programs side by side,
// and two builds, or two clones, may run their tests at once on one machine). It is removed with
// everything in it when the program ends; the folders of one program's tests lie inside it.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <system_error>

#ifdef _WIN32
#include <process.h>
#else
#include <unistd.h>
#endif

namespace genioconv::testing {

namespace detail {

inline long CurrentProcess() {
#ifdef _WIN32
    return static_cast<long>(::_getpid());
#else
    return static_cast<long>(::getpid());
#endif
}

// The program's folder, made on first use and removed at the program's end by the process that
// made it (a child of a fork that exits leaves it to its parent).
class ProgramFolderOwner {
public:
    ProgramFolderOwner() : owner_(CurrentProcess()) {
        const std::filesystem::path base = std::filesystem::temp_directory_path();
        std::random_device device;
        std::mt19937_64 random(
            (std::uint64_t{device()} << 32) ^ device() ^ static_cast<std::uint64_t>(owner_) ^
            static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
        // create_directory makes the folder only when no such name exists: whoever makes it owns it.
        for (int attempt = 0; attempt < 100; ++attempt) {
            std::ostringstream name;
            name << "genioconv-test-" << std::hex << random();
            const std::filesystem::path candidate = base / name.str();
            std::error_code error;
            if (std::filesystem::create_directory(candidate, error)) {
                path_ = candidate;
                return;
            }
            if (error)
                throw std::filesystem::filesystem_error("cannot make a test folder", candidate, error);
        }
        throw std::runtime_error("no free name for a test folder in " + base.string());
    }
    ~ProgramFolderOwner() {
        if (CurrentProcess() != owner_)
            return;
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    ProgramFolderOwner(const ProgramFolderOwner&) = delete;
    ProgramFolderOwner& operator=(const ProgramFolderOwner&) = delete;

    const std::filesystem::path& Path() const { return path_; }

private:
    long owner_;
    std::filesystem::path path_;
};

} // namespace detail

// This test program's own folder.
inline const std::filesystem::path& ProgramFolder() {
    static const detail::ProgramFolderOwner folder;
    return folder.Path();
}

// An empty folder of that name in the program's own folder, made afresh.
inline std::filesystem::path FreshFolder(const std::filesystem::path& name) {
    const std::filesystem::path folder = ProgramFolder() / name;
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

// Writes `bytes` as the file `path` so that nobody sees it half-written: into another name beside
// it first, then renamed into place.
inline void WriteWhole(const std::filesystem::path& path, const std::string& bytes) {
    std::filesystem::path partial = path;
    partial += ".partial";
    {
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        out << bytes;
        if (!out.flush())
            throw std::runtime_error("cannot write " + partial.string());
    }
    std::filesystem::rename(partial, path);
}

// How many entries a folder holds.
inline std::size_t EntriesIn(const std::filesystem::path& folder) {
    return static_cast<std::size_t>(
        std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()));
}

} // namespace genioconv::testing
