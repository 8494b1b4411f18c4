// File input and output where only POSIX systems behave so: permissions that even the owner
// cannot pass, symbolic links anyone may make, names that are bytes, and inputs seen where they lie.
#include "TestFiles.h"
#include "base/Basics.h"
#include "convert/ConversionRun.h"
#include "convert/FakeUserInterface.h"
#include "convert/FileIO.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace genioconv;
using genioconv::testing::EntriesIn;
using genioconv::testing::ReadWhole;
namespace fs = std::filesystem;

namespace {

fs::path Scratch(const char* name) {
    return genioconv::testing::FreshFolder(std::string("io-posix-") + name);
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

// Waits until the system's clock for file times has moved past the last change of `path`, so that
// a change made now shows in its status change time. (The clock of file times may move in steps
// of some milliseconds: two changes within one step leave the same time.)
void WaitForTheFileClockToPass(const std::string& path) {
    struct stat file {};
    ASSERT_EQ(::stat(path.c_str(), &file), 0);
    const std::string probe = path + ".clock";
    for (;;) {
        std::ofstream(probe, std::ios::trunc) << 'x';
        struct stat now {};
        ASSERT_EQ(::stat(probe.c_str(), &now), 0);
        if (now.st_ctim.tv_sec > file.st_ctim.tv_sec ||
            (now.st_ctim.tv_sec == file.st_ctim.tv_sec && now.st_ctim.tv_nsec > file.st_ctim.tv_nsec))
            break;
    }
    fs::remove(probe);
}

// Changes a byte in the middle of the file where it lies, then sets its times back to what they
// were, as a tool that keeps times would: its size and time of last change stay as they were.
void RewriteKeepingTheTime(const std::string& path) {
    struct stat before {};
    ASSERT_EQ(::stat(path.c_str(), &before), 0);
    WaitForTheFileClockToPass(path);
    {
        std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
        file.seekp(static_cast<std::streamoff>(before.st_size / 2));
        file << '7';
    }
    const struct timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    struct stat after {};
    ASSERT_EQ(::stat(path.c_str(), &after), 0);
    ASSERT_EQ(after.st_size, before.st_size);
    ASSERT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
    ASSERT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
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
        {"rewritten in place, its time set back", [&] { RewriteKeepingTheTime(input); }},
        {"replaced by another file of the same size",
         [&] {
             std::string other = text;
             other[text.size() / 2] = other[text.size() / 2] == '7' ? '8' : '7';
             std::ofstream(input + ".new", std::ios::binary) << other;
             fs::rename(input + ".new", input);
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
    // cut as they were, every byte after it NUL (its line breaks too: lines of numbers are found by
    // their breaks when read, so past the cut one line of NULs runs to the end).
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
    EXPECT_EQ(nul, text.size() - 1 - Cut); // the final line break ends the text, it is no byte of it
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

// A call may hold more inputs than the guard of mapped files watches at once (a merge loads every
// input before it converts the first): those beyond are read into memory. A change to any input,
// however it is held, shows once its walk is done.
TEST(MappedInput, AChangeShowsHoweverManyInputsAreLoaded) {
    const fs::path folder = Scratch("many");
    constexpr int Count = 300;
    const std::string text = ManyPoints(200);
    std::vector<std::string> names;
    for (int k = 0; k < Count; ++k) {
        names.push_back((folder / ("site" + std::to_string(k) + ".12da")).string());
        std::ofstream(names.back(), std::ios::binary) << text;
    }
    std::vector<InputLines> loaded;
    for (const std::string& name : names)
        loaded.push_back(LoadInputLines(name));
    for (const InputLines& lines : loaded)
        ASSERT_FALSE(lines.BytesLost());

    const auto shorten = [&](const std::string& name) { ASSERT_EQ(::truncate(name.c_str(), 300), 0); };
    const auto grow = [&](const std::string& name) {
        std::ofstream(name, std::ios::binary | std::ios::app) << "model \"More\"\n";
    };
    const struct {
        int Input;
        const char* What;
        std::function<void(const std::string&)> Change;
    } changes[] = {
        {0, "shortened", shorten},
        {1, "rewritten in place, its time set back", RewriteKeepingTheTime},
        {255, "grown", grow},
        {256, "shortened", shorten},
        {257, "rewritten in place, its time set back", RewriteKeepingTheTime},
        {298, "grown", grow},
        {299, "removed", [](const std::string& name) { fs::remove(name); }},
    };
    std::vector<bool> changed(Count, false);
    for (const auto& change : changes) {
        change.Change(names[change.Input]);
        changed[change.Input] = true;
    }
    for (int k = 0; k < Count; ++k)
        EXPECT_EQ(loaded[k].BytesLost(), changed[k]) << "input " << k;
    fs::remove_all(folder);
}

// Only plain files are replaced: a named pipe or a device node named as an output is refused and
// stays what it was (the desktop program's save goes through here too). A device node is made only
// where this process may make one.
TEST(SaveOutputFile, APipeOrADeviceIsNeverReplaced) {
    const fs::path folder = Scratch("special");
    const std::string pipe = (folder / "pipe.mos").string();
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    std::vector<std::string> specials{pipe};
    const std::string device = (folder / "node.mos").string();
    // The numbers of the null device: a faulty write to it loses nothing.
    if (::mknod(device.c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0)
        specials.push_back(device);
    for (const std::string& special : specials) {
        SCOPED_TRACE(special);
        try {
            SaveOutputFile(special, "text");
            ADD_FAILURE() << "replaced";
        } catch (const RunError& error) {
            EXPECT_NE(std::string(error.what()).find("not a plain file"), std::string::npos) << error.what();
        }
        struct stat info {};
        ASSERT_EQ(::lstat(special.c_str(), &info), 0);
        EXPECT_FALSE(S_ISREG(info.st_mode));
    }
    EXPECT_EQ(EntriesIn(folder), specials.size());
    fs::remove_all(folder);
}

// A symbolic link named as the output is written through, as a shell's ">" or cp writes: the file
// it leads to (at the end of a chain of links, in another folder, not yet there) gets the new
// text, and every link stays a link.
TEST(SaveOutputFile, ALinkIsWrittenThroughAndStays) {
    const fs::path folder = Scratch("links");
    fs::create_directories(folder / "real");
    struct Case {
        const char* What;
        std::vector<std::pair<fs::path, fs::path>> Links; // link -> what it names, made in order
        fs::path Named;                                    // the output's name
        fs::path Written;                                  // where the text must land
        bool Existed;
    } cases[] = {
        {"a link to a file", {{"out.mos", "real/a.mos"}}, "out.mos", "real/a.mos", true},
        {"a chain of two links", {{"two.mos", "one.mos"}, {"one.mos", "real/b.mos"}}, "two.mos", "real/b.mos", true},
        {"a link to a file not yet there", {{"new.mos", "real/c.mos"}}, "new.mos", "real/c.mos", false},
        {"an absolute link", {{"abs.mos", folder / "real" / "d.mos"}}, "abs.mos", "real/d.mos", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        if (c.Existed)
            std::ofstream(folder / c.Written) << "old";
        for (const auto& [link, target] : c.Links)
            fs::create_symlink(target, folder / link);
        SaveOutputFile((folder / c.Named).string(), "new");
        EXPECT_EQ(ReadWhole(folder / c.Written), "new");
        for (const auto& [link, target] : c.Links) {
            EXPECT_TRUE(fs::is_symlink(folder / link)) << link;
            EXPECT_EQ(fs::read_symlink(folder / link), target) << link;
        }
    }
    // Only what was asked for was made: the links and the files they lead to.
    EXPECT_EQ(EntriesIn(folder / "real"), 4u);
    EXPECT_EQ(EntriesIn(folder), 6u);
    // A loop of links is refused with the system's words, and changes nothing.
    fs::create_symlink("loop-b.mos", folder / "loop-a.mos");
    fs::create_symlink("loop-a.mos", folder / "loop-b.mos");
    EXPECT_THROW(SaveOutputFile((folder / "loop-a.mos").string(), "x"), RunError);
    EXPECT_TRUE(fs::is_symlink(folder / "loop-a.mos"));
    EXPECT_EQ(EntriesIn(folder), 8u);
    fs::remove_all(folder);
}

// A file written in the place of another keeps what the other allowed: its permissions whatever
// the process's umask, and, where this process may give files away (the superuser), its owner.
TEST(SaveOutputFile, AReplacedFileKeepsItsPermissionsAndOwner) {
    const fs::path folder = Scratch("access");
    const fs::path target = folder / "out.mos";
    for (const mode_t mode : {0600, 0640, 0664, 0444}) {
        SCOPED_TRACE(mode);
        fs::remove(target);
        std::ofstream(target) << "old";
        ASSERT_EQ(::chmod(target.c_str(), mode), 0);
        const bool superuser = ::geteuid() == 0;
        constexpr uid_t Nobody = 65534;
        if (superuser) {
            ASSERT_EQ(::chown(target.c_str(), Nobody, Nobody), 0);
        }
        SaveOutputFile(target.string(), "new");
        struct stat info {};
        ASSERT_EQ(::stat(target.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, mode);
        if (superuser) {
            EXPECT_EQ(info.st_uid, Nobody);
            EXPECT_EQ(info.st_gid, Nobody);
        }
        EXPECT_EQ(ReadWhole(target), "new");
    }
    // A new file takes what the umask leaves, as every program's new file does.
    const mode_t mask = ::umask(027);
    SaveOutputFile((folder / "fresh.mos").string(), "new");
    ::umask(mask);
    struct stat info {};
    ASSERT_EQ(::stat((folder / "fresh.mos").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u);
    EXPECT_EQ(EntriesIn(folder), 2u);
    fs::remove_all(folder);
}

// While an output is written it has no name in its folder: a program killed outright part-way
// (SIGKILL, which no program can act on) leaves nothing behind, and the old file as it was.
TEST(StreamedOutputFile, AProgramKilledPartWayLeavesNothing) {
    const fs::path folder = Scratch("killed");
    const fs::path target = folder / "out.mos";
    std::ofstream(target) << "old";
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        try {
            StreamedOutputFile output(target.string());
            output.Write(std::string(1 << 20, 'x'));
            const char done = 1;
            if (::write(ready[1], &done, 1) != 1)
                ::_exit(2);
            for (;;)
                ::pause();
        } catch (...) {
            ::_exit(3);
        }
    }
    char done = 0;
    ASSERT_EQ(::read(ready[0], &done, 1), 1);
    // A megabyte written, and nothing in the folder but the old file.
    EXPECT_EQ(EntriesIn(folder), 1u);
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ::close(ready[0]);
    ::close(ready[1]);
    EXPECT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(ReadWhole(target), "old");
    EXPECT_EQ(EntriesIn(folder), 1u);
    fs::remove_all(folder);
}

// A desktop run converts into a file of its own in the temporary folder before the user names the
// output; however the run ends, that file goes.
TEST(DesktopRun, LeavesNothingInTheTemporaryFolder) {
    const fs::path folder = Scratch("scratch");
    const fs::path temporary = folder / "tmp";
    fs::create_directories(temporary);
    const char* const before = std::getenv("TMPDIR");
    const std::string kept = before ? before : "";
    ASSERT_EQ(::setenv("TMPDIR", temporary.c_str(), 1), 0);
    const std::string input = (folder / "site.12da").string();
    const std::string bad = (folder / "bad.12da").string();
    std::ofstream(input) << "model \"Kerbs\"\n{\n string 3d {\n  name kerb\n  data {\n   1 2 3\n  }\n }\n}\n";
    std::ofstream(bad) << "model \"Kerbs\"\n{\n string 3d {\n  name kerb\n  data {\n   1 2 3\n   4 x 6\n  }\n }\n}\n";
    struct Case {
        const char* what;
        std::string input;
        std::optional<std::string> saveAs;
        bool saved;
    } cases[] = {
        {"saved", input, (folder / "site.mos").string(), true},
        {"save dialog cancelled", input, std::nullopt, false},
        {"a value that cannot be read", bad, (folder / "bad.mos").string(), false},
    };
    for (const Case& c : cases) {
        genioconv::testing::FakeUserInterface ui;
        ui.SelectionAnswers = {{{0}, true, false}};
        ui.SaveAnswers = {c.saveAs};
        bool cancelled = false;
        RunReport report;
        ProcessFile(RunSettings{c.input, false, ""}, ui, cancelled, &report);
        EXPECT_EQ(report.Saved(), c.saved) << c.what;
        EXPECT_TRUE(fs::is_empty(temporary)) << c.what;
    }
    // Saved, it is the conversion's text whole: its header names the input.
    std::ifstream file(folder / "site.mos", std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(file)), {});
    EXPECT_EQ(text.rfind("GENIO   SITE\r\n017,RADI\r\n", 0), 0u);
    EXPECT_EQ(text.substr(text.size() - 15), "999\r\nFINISH  \r\n");
    if (before)
        ::setenv("TMPDIR", kept.c_str(), 1);
    else
        ::unsetenv("TMPDIR");
    fs::remove_all(folder);
}

// A desktop program ended while its save dialog is open (a kill, a crash, a log-off) has its whole
// output converted by then; it leaves nothing of it in the temporary folder, which holds no name of
// it even while the dialog is open.
TEST(DesktopRun, EndedWhileItsSaveDialogIsOpenLeavesNothing) {
    const fs::path folder = Scratch("killed-run");
    const fs::path temporary = folder / "tmp";
    fs::create_directories(temporary);
    const std::string input = (folder / "site.12da").string();
    {
        std::ofstream out(input);
        out << "model \"Kerbs\"\n{\n string 3d {\n  name kerb\n  data {\n";
        for (int k = 0; k < 20000; ++k)
            out << "   " << 1000 + k << ".5 2000.25 7\n";
        out << "  }\n }\n}\n";
    }
    // A dialog that says it is open, then waits to be ended.
    struct DialogLeftOpen : genioconv::testing::FakeUserInterface {
        int Open = -1;
        std::optional<std::string> AskSaveFileName(const std::string&) override {
            const char open = 1;
            if (::write(Open, &open, 1) != 1)
                ::_exit(2);
            for (;;)
                ::pause();
        }
    };
    for (const int signal : {SIGTERM, SIGKILL}) {
        SCOPED_TRACE(signal);
        int pipeEnds[2];
        ASSERT_EQ(::pipe(pipeEnds), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::setenv("TMPDIR", temporary.c_str(), 1);
            DialogLeftOpen ui;
            ui.Open = pipeEnds[1];
            ui.SelectionAnswers = {{{0}, true, false}};
            bool cancelled = false;
            ProcessFile(RunSettings{input, false, ""}, ui, cancelled);
            ::_exit(3);
        }
        char open = 0;
        ASSERT_EQ(::read(pipeEnds[0], &open, 1), 1);
        EXPECT_EQ(EntriesIn(temporary), 0u); // converted, and no name for it
        ::kill(child, signal);
        int status = 0;
        ::waitpid(child, &status, 0);
        ::close(pipeEnds[0]);
        ::close(pipeEnds[1]);
        EXPECT_TRUE(WIFSIGNALED(status));
        EXPECT_EQ(EntriesIn(temporary), 0u);
        EXPECT_EQ(EntriesIn(folder), 2u); // the input and the temporary folder
    }
    fs::remove_all(folder);
}
