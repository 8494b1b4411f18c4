// File input and output where only POSIX systems behave so: permissions that even the owner
// cannot pass, symbolic links anyone may make, names that are bytes, and inputs seen where they lie.
#include "TestFiles.h"
#include "base/Basics.h"
#include "convert/ConversionRun.h"
#include "convert/FakeUserInterface.h"
#include "convert/FileIO.h"

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace genioconv;
using genioconv::testing::EntriesIn;
using genioconv::testing::ReadWhole;
namespace fs = std::filesystem;

namespace {

fs::path Scratch(const char* name) {
    return genioconv::testing::FreshFolder(std::string("genioconv-io-posix-") + name);
}

} // namespace

TEST(SaveOutputFile, AFolderWithoutWriteRightLeavesThePreviousFileAndNoTemporary) {
    const fs::path folder = Scratch("unwritable");
    const fs::path target = folder / "out.mos";
    std::ofstream(target) << "previous";
    ASSERT_EQ(::chmod(folder.c_str(), 0555), 0);
    // The folder's owner could still write it if it is the superuser (as in a container), so the
    // save is tried by a child process that gives up that right first.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        constexpr uid_t Nobody = 65534;
        if (::geteuid() == 0 && (::setgid(Nobody) != 0 || ::setuid(Nobody) != 0))
            ::_exit(10);
        try {
            SaveOutputFile(target.string(), "new");
            ::_exit(11);
        } catch (const RunError& error) {
            const std::string message = error.what();
            const bool clear = message.rfind("Cannot create file \"" + target.string() + "\".", 0) == 0 &&
                               message.find("Permission denied") != std::string::npos;
            ::_exit(clear ? 0 : 12);
        }
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ::chmod(folder.c_str(), 0755);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "10: could not give up the right, 11: saved, 12: unclear message";
    EXPECT_EQ(ReadWhole(target), "previous");
    EXPECT_EQ(EntriesIn(folder), 1u);
    fs::remove_all(folder);
}

TEST(IsSameFile, EverySpellingOfOneFileAndNothingElse) {
    const fs::path folder = Scratch("same");
    fs::create_directories(folder / "sub");
    const fs::path input = folder / "site.12da";
    std::ofstream(input) << "model \"k\"\n";
    // A copy holds the same bytes but is another file.
    std::ofstream(folder / "copy.12da") << "model \"k\"\n";
    fs::create_symlink(input, folder / "link.12da");
    fs::create_symlink(folder / "link.12da", folder / "link-to-link.12da");
    fs::create_hard_link(input, folder / "hard.12da");
    fs::create_symlink(folder / "missing.12da", folder / "dangling.12da");
    const std::string in = input.string();
    const std::string dir = folder.string();
    struct Case {
        std::string a, b;
        bool same;
    } cases[] = {
        {in, in, true},
        {in, dir + "/./site.12da", true},
        {in, dir + "/sub/../site.12da", true},
        {in, dir + "//site.12da", true},
        {in, dir + "/link.12da", true},
        {dir + "/link-to-link.12da", in, true},
        {in, dir + "/hard.12da", true},
        {dir + "/hard.12da", dir + "/sub/../link.12da", true},
        {in, dir + "/copy.12da", false},
        {in, dir + "/site.mos", false},
        {dir + "/missing.12da", dir + "/missing.12da", false},
        {dir + "/dangling.12da", dir + "/missing.12da", false},
        {in, dir + "/sub/site.12da", false},
        {in, "", false},
        {"", "", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsSameFile(c.a, c.b), c.same) << c.a << " and " << c.b;
        EXPECT_EQ(IsSameFile(c.b, c.a), c.same) << c.b << " and " << c.a;
    }
    // A relative name is taken from the working folder.
    const fs::path previous = fs::current_path();
    fs::current_path(folder / "sub");
    EXPECT_TRUE(IsSameFile("../site.12da", in));
    EXPECT_TRUE(IsSameFile("./../link.12da", "../hard.12da"));
    EXPECT_FALSE(IsSameFile("site.12da", in));
    fs::current_path(previous);
    fs::remove_all(folder);
}

TEST(FileNames, OnlyTheSlashSeparatesFolders) {
    // A back slash or a colon is a letter of a POSIX file name.
    struct Case {
        const char* path;
        const char* folder;
    } cases[] = {
        {"/data/site.12da", "/data/"}, {"site.12da", ""}, {"a\\b.12da", ""}, {"C:site.12da", ""},
        {"/data/a\\b.12da", "/data/"}, {"/", "/"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FolderOf(c.path), c.folder) << c.path;
}

TEST(SaveOutputFile, NamesAreBytesWhateverTheirEncoding) {
    const fs::path folder = Scratch("bytes");
    // "Straße" in UTF-8 and in Latin-1: two names, two files.
    for (const std::string& name : {std::string("Stra\xC3\x9F"
                                                "e.mos"),
                                    std::string("Stra\xDF"
                                                "e.mos")}) {
        const std::string path = folder.string() + "/" + name;
        SaveOutputFile(path, name);
        EXPECT_TRUE(FileExists(path));
        EXPECT_EQ(ReadFileBytes(path), name);
    }
    EXPECT_EQ(EntriesIn(folder), 2u);
    fs::remove_all(folder);
}

// An input is seen where it lies in the system's file cache. Another program may shorten or
// rewrite it while it is converted (an export written anew): the run must then fail with a
// message, neither ending the process (a read past the file's new end) nor saving a mix of the
// old file and the new.
namespace {

// A kerb of `count` points, about 30 bytes a line.
std::string ManyPoints(int count) {
    std::string text = "model \"Kerbs\"\n{\n string 3d {\n  name kerb\n  data {\n";
    for (int k = 0; k < count; ++k)
        text += "   " + std::to_string(1000 + k) + ".5 2000.25 " + std::to_string(k % 100) + ".75\n";
    return text + "  }\n }\n}\n";
}

// Acts on the input while the user chooses the models, the file already loaded.
struct InputChangedWhileChoosing : genioconv::testing::FakeUserInterface {
    std::function<void()> Change;
    bool ShowModelSelection() override {
        Change();
        return FakeUserInterface::ShowModelSelection();
    }
};

} // namespace

TEST(MappedInput, AFileChangedWhileItIsConvertedFailsTheRunAndSavesNothing) {
    const fs::path folder = Scratch("changed");
    const std::string input = (folder / "site.12da").string();
    const std::string output = (folder / "site.mos").string();
    const std::string text = ManyPoints(100000);
    struct Case {
        const char* what;
        std::function<void()> change;
    } cases[] = {
        {"shortened to its first lines", [&] { ASSERT_EQ(::truncate(input.c_str(), 300), 0); }},
        {"emptied", [&] { ASSERT_EQ(::truncate(input.c_str(), 0), 0); }},
        {"shortened by a few bytes", [&] { ASSERT_EQ(::truncate(input.c_str(), text.size() - 5), 0); }},
        {"grown", [&] { std::ofstream(input, std::ios::app) << "model \"More\"\n"; }},
        {"rewritten in place",
         [&] {
             std::fstream file(input, std::ios::in | std::ios::out | std::ios::binary);
             file.seekp(static_cast<std::streamoff>(text.size() / 2));
             file << '7';
             file.close();
             // Two writes within one tick of the system's clock can leave the time unchanged; the
             // time an editor would leave is set here.
             struct stat info {};
             ASSERT_EQ(::stat(input.c_str(), &info), 0);
             const struct timespec times[2] = {info.st_atim, {info.st_mtim.tv_sec + 1, info.st_mtim.tv_nsec}};
             ASSERT_EQ(::utimensat(AT_FDCWD, input.c_str(), times, 0), 0);
         }},
    };
    for (const Case& c : cases) {
        std::ofstream(input, std::ios::binary | std::ios::trunc) << text;
        fs::remove(output);
        InputChangedWhileChoosing ui;
        ui.Change = c.change;
        ui.SelectionAnswers = {{{0}, true, false}};
        ui.SaveAnswers = {output};
        RunReport report;
        bool cancelled = false;
        EXPECT_FALSE(ProcessFile(RunSettings{input, false, ""}, ui, cancelled, &report)) << c.what;
        EXPECT_EQ(report.End, RunEnd::Failed) << c.what;
        EXPECT_EQ(report.Failure.Message, messages::FileChangedWhileRead) << c.what;
        EXPECT_FALSE(fs::exists(output)) << c.what;
    }
    fs::remove_all(folder);
}

TEST(MappedInput, ThePartCutOffReadsAsNulBytesAndIsReported) {
    const fs::path folder = Scratch("cut");
    const std::string input = (folder / "site.12da").string();
    const std::string text = ManyPoints(50000);
    std::ofstream(input, std::ios::binary) << text;
    const InputLines lines = LoadInputLines(input);
    EXPECT_FALSE(lines.BytesLost());
    constexpr std::size_t Cut = 10000;
    ASSERT_EQ(::truncate(input.c_str(), Cut), 0);
    // Every byte of every line is read, the part past the new end included: the bytes before the
    // cut as they were, every byte after it NUL.
    std::size_t kept = 0;
    std::size_t nul = 0;
    for (std::size_t i = 0; i < lines.Count(); ++i) {
        for (const char c : lines[i])
            (c == '\0' ? nul : kept) += 1;
    }
    EXPECT_TRUE(lines.BytesLost());
    const auto bytesOfLines = [&](std::size_t from, std::size_t to) {
        return to - from - static_cast<std::size_t>(std::count(text.begin() + from, text.begin() + to, '\n'));
    };
    EXPECT_EQ(kept, bytesOfLines(0, Cut));
    EXPECT_EQ(nul, bytesOfLines(Cut, text.size()));
    fs::remove_all(folder);
}

TEST(MappedInputDeathTest, ABusErrorOutsideAnInputStillEndsTheProcess) {
    const fs::path folder = Scratch("bus");
    const std::string input = (folder / "site.12da").string();
    std::ofstream(input, std::ios::binary) << ManyPoints(1000);
    const InputLines lines = LoadInputLines(input); // the guard is in place from here on
    const std::string other = (folder / "other.bin").string();
    std::ofstream(other, std::ios::binary) << std::string(3 * 4096, 'x');
    EXPECT_DEATH(
        {
            const int fd = ::open(other.c_str(), O_RDWR);
            const auto* bytes =
                static_cast<const volatile char*>(::mmap(nullptr, 3 * 4096, PROT_READ, MAP_SHARED, fd, 0));
            if (::ftruncate(fd, 0) == 0)
                std::fprintf(stderr, "%c", bytes[2 * 4096]);
        },
        "");
    fs::remove_all(folder);
}
