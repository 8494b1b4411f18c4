#include "convert/FileIO.h"

#include "base/Basics.h"

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace genioconv;
namespace fs = std::filesystem;

namespace {

fs::path Scratch(const char* name) {
    const fs::path folder = fs::temp_directory_path() / (std::string("genioconv-io-") + name);
    fs::remove_all(folder);
    fs::create_directories(folder);
    return folder;
}

std::string Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::size_t Entries(const fs::path& folder) {
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

} // namespace

TEST(SaveOutputFile, ReplacesTheTargetWhole) {
    const fs::path folder = Scratch("replace");
    const fs::path target = folder / "out.mos";
    std::ofstream(target) << "old contents that are longer than the new ones";
    SaveOutputFile(target.string(), "new\r\n");
    EXPECT_EQ(Read(target), "new\r\n");
    EXPECT_EQ(Entries(folder), 1u);
    fs::remove_all(folder);
}

TEST(SaveOutputFile, AFullDiskLeavesThePreviousFileAndNoTemporary) {
    const fs::path folder = Scratch("full");
    const fs::path target = folder / "out.mos";
    std::ofstream(target) << "previous";
    // Half of the text goes out, then the disk is full.
    const WriteFunction full = [](int fd, const void* data, std::size_t size) -> ssize_t {
        if (size > 4) {
            return ::write(fd, data, 4);
        }
        errno = ENOSPC;
        return -1;
    };
    try {
        SaveOutputFile(target.string(), "0123456789", full);
        FAIL();
    } catch (const RunError& error) {
        EXPECT_NE(std::string(error.what()).find("No space left on device"), std::string::npos)
            << error.what();
    }
    EXPECT_EQ(Read(target), "previous");
    EXPECT_EQ(Entries(folder), 1u);
    fs::remove_all(folder);
}

TEST(SaveOutputFile, TargetIsAFolderOrInAMissingFolder) {
    const fs::path folder = Scratch("folder");
    fs::create_directories(folder / "out.mos");
    EXPECT_THROW(SaveOutputFile((folder / "out.mos").string(), "x"), RunError);
    EXPECT_THROW(SaveOutputFile((folder / "missing" / "out.mos").string(), "x"), RunError);
    EXPECT_EQ(Entries(folder), 1u);
    fs::remove_all(folder);
}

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
    EXPECT_EQ(Read(target), "previous");
    EXPECT_EQ(Entries(folder), 1u);
    fs::remove_all(folder);
}

TEST(ReadFileBytes, MissingFileIsAnError) {
    EXPECT_THROW(ReadFileBytes("/nonexistent/genioconv/file.12da"), RunError);
    EXPECT_FALSE(FileExists("/nonexistent/genioconv/file.12da"));
    EXPECT_FALSE(FileExists(""));
}

TEST(LoadInputLines, GivesTheLinesOfTheBytesReadWhateverTheFileHolds) {
    const fs::path folder = Scratch("load");
    {
        std::ofstream(folder / "empty.12da", std::ios::binary);
        std::ofstream(folder / "one-break.12da", std::ios::binary) << "\n";
    }
    for (const fs::path& path :
         {fs::path(GENIOCONV_E2E_DIR "/points.12da"), fs::path(GENIOCONV_E2E_DIR "/modern.12da"),
          fs::path(GENIOCONV_E2E_DIR "/modern.12daz"), folder / "empty.12da", folder / "one-break.12da"}) {
        const InputLines loaded = LoadInputLines(path.string());
        const InputLines read = InputLines::FromBytes(ReadInputBytes(path.string()));
        ASSERT_EQ(loaded.Count(), read.Count()) << path;
        for (std::size_t i = 0; i < read.Count(); ++i) {
            EXPECT_EQ(loaded[i], read[i]);
            EXPECT_EQ(loaded.Flags(i), read.Flags(i));
        }
    }
    EXPECT_THROW(LoadInputLines("/nonexistent/genioconv/file.12da"), RunError);
    EXPECT_THROW(LoadInputLines(folder.string()), RunError);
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
