// File input and output where only POSIX systems behave so: permissions that even the owner
// cannot pass, symbolic links anyone may make, and names that are bytes.
#include "base/Basics.h"
#include "convert/FileIO.h"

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
    const fs::path folder = fs::temp_directory_path() / (std::string("genioconv-io-posix-") + name);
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
    EXPECT_EQ(Entries(folder), 2u);
    fs::remove_all(folder);
}
