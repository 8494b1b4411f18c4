#include "convert/FileIO.h"

#include "TestFiles.h"
#include "base/Basics.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <sstream>

using namespace genioconv;
using genioconv::testing::EntriesIn;
using genioconv::testing::ReadWhole;
namespace fs = std::filesystem;

namespace {

fs::path Scratch(const char* name) {
    return genioconv::testing::FreshFolder(std::string("io-") + name);
}

} // namespace

TEST(SaveOutputFile, ReplacesTheTargetWhole) {
    const fs::path folder = Scratch("replace");
    const fs::path target = folder / "out.mos";
    std::ofstream(target) << "old contents that are longer than the new ones";
    SaveOutputFile(target.string(), "new\r\n");
    EXPECT_EQ(ReadWhole(target), "new\r\n");
    EXPECT_EQ(EntriesIn(folder), 1u);
    fs::remove_all(folder);
}

TEST(SaveOutputFile, AFullDiskLeavesThePreviousFileAndNoTemporary) {
    const fs::path folder = Scratch("full");
    const fs::path target = folder / "out.mos";
    std::ofstream(target) << "previous";
    // Half of the text goes out, then the disk is full.
    const WriteFunction full = [](platform::File& file, const void* data, std::size_t size) {
        if (size > 4)
            return file.Write(data, 4);
        return platform::IoResult{0, platform::ErrorDiskFull};
    };
    try {
        SaveOutputFile(target.string(), "0123456789", full);
        FAIL();
    } catch (const RunError& error) {
        // "No space left on device", or the words of the system for it.
        EXPECT_NE(std::string(error.what()).find(platform::ErrorText(platform::ErrorDiskFull)),
                  std::string::npos)
            << error.what();
    }
    EXPECT_EQ(ReadWhole(target), "previous");
    EXPECT_EQ(EntriesIn(folder), 1u);
    fs::remove_all(folder);
}

TEST(SaveOutputFile, TargetIsAFolderOrInAMissingFolder) {
    const fs::path folder = Scratch("folder");
    fs::create_directories(folder / "out.mos");
    EXPECT_THROW(SaveOutputFile((folder / "out.mos").string(), "x"), RunError);
    EXPECT_THROW(SaveOutputFile((folder / "missing" / "out.mos").string(), "x"), RunError);
    EXPECT_EQ(EntriesIn(folder), 1u);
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
          fs::path(GENIOCONV_E2E_DIR "/modern.12daz"), folder / "one-break.12da"}) {
        const InputLines loaded = LoadInputLines(path.string());
        const InputLines read = InputLines::FromBytes(ReadInputBytes(path.string()));
        ASSERT_EQ(loaded.Count(), read.Count()) << path;
        for (std::size_t i = 0; i < read.Count(); ++i) {
            EXPECT_EQ(loaded[i], read[i]);
            EXPECT_EQ(loaded.Flags(i), read.Flags(i));
        }
    }
    // An empty file holds no text to convert, and says so.
    try {
        LoadInputLines((folder / "empty.12da").string());
        ADD_FAILURE() << "an empty file was loaded";
    } catch (const RunError& error) {
        EXPECT_STREQ(error.what(), "The file is empty: it holds no 12d ASCII text");
    }
    EXPECT_THROW(LoadInputLines("/nonexistent/genioconv/file.12da"), RunError);
    EXPECT_THROW(LoadInputLines(folder.string()), RunError);
    fs::remove_all(folder);
}

TEST(ReadInputBytes, AnArchiveGivesItsSingle12daMember) {
    const fs::path folder = Scratch("archive");
    const std::string plain = ReadFileBytes(GENIOCONV_E2E_DIR "/modern.12da");
    const std::string archive = ReadFileBytes(GENIOCONV_E2E_DIR "/modern.12daz");
    EXPECT_EQ(ReadInputBytes(GENIOCONV_E2E_DIR "/modern.12daz"), plain);
    // The bytes decide, not the name: an archive named .12da (in any letter case) is unpacked too.
    for (const char* name : {"site.12da", "SITE.12DAZ", "site.zip"}) {
        SCOPED_TRACE(name);
        std::ofstream(folder / name, std::ios::binary) << archive;
        EXPECT_EQ(ReadInputBytes((folder / name).string()), plain);
        EXPECT_EQ(LoadInputLines((folder / name).string()).Count(), InputLines::FromBytes(plain).Count());
    }

    // What is wrong with a file named as an archive, or with an archive, is said in words; the
    // message leaves the file's name to the caller, who puts it first (once).
    std::string corrupt = archive;
    for (std::size_t at = 60; at < 70; ++at) // inside the deflated text of the one member
        corrupt[at] = static_cast<char>(corrupt[at] ^ 0x5A);
    struct Case {
        const char* what;
        const char* name;
        std::string bytes;
        std::string message;
    } cases[] = {
        {"no 12d ASCII member", "site.12daz", ReadFileBytes(GENIOCONV_E2E_DIR "/empty-archive.12daz"),
         "The archive holds no 12d ASCII file (.12da)"},
        {"only the start of an archive", "site.12daz", "PK\x03\x04 cut short", "The archive is cut short: "},
        {"an archive cut in half", "site.12daz", archive.substr(0, archive.size() / 2),
         "The archive is cut short: "},
        {"the first two bytes of an archive", "site.12daz", "PK", "The archive is cut short: "},
        {"an archive cut short, named .12da", "site.12da", archive.substr(0, archive.size() - 10),
         "The archive is cut short: "},
        {"damaged packed data", "site.12daz", corrupt,
         "The archive is damaged: the member \"modern.12da\" does not unpack to its size: its packed data is "
         "corrupt"},
        {"12d ASCII text named .12daz", "site.12daz", plain,
         "The file is named as a 12d archive (.12daz) but is not a ZIP archive: it holds plain text. If it "
         "is "
         "a 12d ASCII file, name it .12da"},
        {"UTF-16 text named .12DAZ", "site.12DAZ", "\xFF\xFEm\0o\0d\0e\0l\0",
         "The file is named as a 12d archive (.12daz) but is not a ZIP archive: it holds plain text"},
        {"a picture named .12daz", "site.12daz", std::string("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16),
         "The file is named as a 12d archive (.12daz) but is not a ZIP archive: it does not begin as one. It "
         "may be damaged, or be another kind of file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path path = folder / c.name;
        std::ofstream(path, std::ios::binary) << c.bytes;
        for (const auto& read : {std::function<void()>([&] { ReadInputBytes(path.string()); }),
                                 std::function<void()>([&] { LoadInputLines(path.string()); })}) {
            try {
                read();
                ADD_FAILURE() << "no error";
            } catch (const RunError& error) {
                EXPECT_EQ(std::string(error.what()).rfind(c.message, 0), 0u) << error.what();
                EXPECT_EQ(std::string(error.what()).find(c.name), std::string::npos) << error.what();
            }
        }
        fs::remove(path);
    }
    fs::remove_all(folder);
}

TEST(FileNames, WhatExistsAndCanBeRead) {
    const fs::path folder = Scratch("names");
    const std::string file = (folder / "site.12da").string();
    std::ofstream(file) << "model \"k\"\n";
    fs::create_directories(folder / "sub");
    const std::string sub = (folder / "sub").string();
    const std::string missing = (folder / "missing.12da").string();
    struct Case {
        std::string path;
        bool exists, fileExists, readable;
    } cases[] = {
        {file, true, true, true},
        {sub, true, false, false},
        {missing, false, false, false},
        {"", false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(PathExists(c.path), c.exists);
        EXPECT_EQ(FileExists(c.path), c.fileExists);
        // A folder opens for reading on some systems; either way it is no input file.
        if (c.fileExists || !c.exists) {
            EXPECT_EQ(IsReadable(c.path), c.readable);
        }
    }
    // A folder given as the input names itself in the error.
    try {
        ReadFileBytes(sub);
        FAIL() << "no error";
    } catch (const RunError& error) {
        EXPECT_EQ(std::string(error.what()).rfind("Cannot open file \"" + sub + "\". ", 0), 0u)
            << error.what();
    }
    EXPECT_EQ(FolderOf(file), folder.string() + std::string(1, fs::path::preferred_separator));
    EXPECT_EQ(FolderOf("site.12da"), "");
    EXPECT_EQ(FolderOf("a/b/site.12da"), "a/b/");
    fs::remove_all(folder);
}

TEST(IsSameFile, NamesOfOneFileAndOfOthers) {
    const fs::path folder = Scratch("same-portable");
    fs::create_directories(folder / "sub");
    const fs::path input = folder / "site.12da";
    std::ofstream(input) << "model \"k\"\n";
    std::ofstream(folder / "copy.12da") << "model \"k\"\n";
    fs::create_hard_link(input, folder / "hard.12da");
    const std::string in = input.string();
    const std::string dir = folder.string();
    struct Case {
        std::string a, b;
        bool same;
    } cases[] = {
        {in, in, true},
        {in, dir + "/./site.12da", true},
        {in, dir + "/sub/../site.12da", true},
        {in, dir + "/hard.12da", true},
        {in, dir + "/copy.12da", false},
        {in, dir + "/sub", false},
        {in, dir + "/missing.12da", false},
        {dir + "/missing.12da", dir + "/missing.12da", false},
        {in, "", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsSameFile(c.a, c.b), c.same) << c.a << " and " << c.b;
        EXPECT_EQ(IsSameFile(c.b, c.a), c.same) << c.b << " and " << c.a;
    }
    fs::remove_all(folder);
}

// A large output is saved in pieces, each told; what the telling throws leaves no file behind.
TEST(SaveOutputFile, TellsEachPieceAndStopsWhenTold) {
    const fs::path folder = Scratch("pieces");
    const std::string text(2 * SaveStep + 5, 'x');
    std::vector<std::pair<std::size_t, std::size_t>> told;
    SaveOutputFile((folder / "out.mos").string(), text, nullptr,
                   [&](std::size_t written, std::size_t total) { told.emplace_back(written, total); });
    EXPECT_EQ(told, (std::vector<std::pair<std::size_t, std::size_t>>{
                        {SaveStep, text.size()}, {2 * SaveStep, text.size()}, {text.size(), text.size()}}));
    EXPECT_EQ(ReadWhole(folder / "out.mos"), text);

    struct Stop {};
    EXPECT_THROW(SaveOutputFile((folder / "stopped.mos").string(), text, nullptr,
                                [](std::size_t, std::size_t) { throw Stop{}; }),
                 Stop);
    EXPECT_EQ(EntriesIn(folder), 1u);
    fs::remove_all(folder);
}

namespace {

// What the writes of a save meet: the call that fails (counted from 1; 0 for none), and a folder
// that another program makes, during that write, where the second file is to go.
int failingWrite = 0;
int writesSoFar = 0;
fs::path folderMadeMeanwhile;

platform::IoResult WriteMeetingTrouble(platform::File& file, const void* data, std::size_t size) {
    if (++writesSoFar == failingWrite) {
        if (folderMadeMeanwhile.empty())
            return {0, platform::ErrorDiskFull};
        fs::create_directories(folderMadeMeanwhile / "inside");
    }
    return file.Write(data, size);
}

} // namespace

// A plan and its GENIO file are saved both or neither: whatever fails, up to the last file going
// into place, every target is left as it was and nothing else is left behind.
TEST(SaveOutputFiles, BothOrNeither) {
    const fs::path folder = Scratch("both");
    const fs::path plan = folder / "plan.svg";
    const fs::path output = folder / "site.mos";
    const struct {
        const char* What;
        bool PlanExists;
        bool OutputExists;
        int FailingWrite;
        bool FolderInTheWay; // the GENIO file cannot go into place: a folder took its name
    } cases[] = {
        {"the GENIO file meets a full disk", true, true, 2, false},
        {"the plan meets a full disk", false, true, 1, false},
        {"the GENIO file cannot go into place, the plan existed", true, false, 2, true},
        {"the GENIO file cannot go into place, the plan is new", false, false, 2, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        fs::remove_all(folder);
        fs::create_directories(folder);
        if (c.PlanExists)
            std::ofstream(plan, std::ios::binary) << "old plan";
        if (c.OutputExists)
            std::ofstream(output, std::ios::binary) << "old output";
        failingWrite = c.FailingWrite;
        writesSoFar = 0;
        folderMadeMeanwhile = c.FolderInTheWay ? output : fs::path();
        EXPECT_THROW(SaveOutputFiles({{plan.string(), "new plan"}, {output.string(), "new output"}},
                                     WriteMeetingTrouble),
                     RunError);
        EXPECT_EQ(fs::exists(plan), c.PlanExists);
        if (c.PlanExists) {
            EXPECT_EQ(ReadWhole(plan), "old plan");
        }
        if (c.OutputExists) {
            EXPECT_EQ(ReadWhole(output), "old output");
        }
        // The targets (or the folder in the way), and nothing else.
        EXPECT_EQ(EntriesIn(folder),
                  (c.PlanExists ? 1u : 0u) + (c.OutputExists || c.FolderInTheWay ? 1u : 0u));
    }
    failingWrite = 0;
    SaveOutputFiles({{plan.string(), "new plan"}, {output.string() + "2", "new output"}},
                    WriteMeetingTrouble);
    EXPECT_EQ(ReadWhole(plan), "new plan");
    EXPECT_EQ(ReadWhole(output.string() + "2"), "new output");
    fs::remove_all(folder);
}

// Without leave to replace, the last step never replaces a file: one that appeared after the
// output was begun (another program, a second run) is left as it was, and nothing is saved.
TEST(StreamedOutputFile, AFileThatAppearsMeanwhileIsNeverReplacedWithoutLeave) {
    const fs::path folder = Scratch("appears");
    const struct {
        const char* What;
        IfExists Leave;
        const char* Expected; // what the target holds after Commit
    } cases[] = {
        {"refused", IfExists::Refuse, "the other program's"},
        {"replaced when allowed", IfExists::Replace, "converted"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        const fs::path target = folder / "site.mos";
        fs::remove(target);
        StreamedOutputFile output(target.string(), nullptr, c.Leave);
        output.Write("converted");
        std::ofstream(target, std::ios::binary) << "the other program's";
        if (c.Leave == IfExists::Refuse) {
            EXPECT_THROW(output.Commit(), OutputExists);
        } else {
            output.Commit();
        }
        EXPECT_EQ(ReadWhole(target), c.Expected);
        EXPECT_EQ(EntriesIn(folder), 1u);
    }
    // Saved whole the same way, with a plan beside it: both or neither.
    std::ofstream(folder / "site.svg", std::ios::binary) << "the other plan";
    EXPECT_THROW(
        SaveOutputFiles({{(folder / "new.svg").string(), "plan"}, {(folder / "site.svg").string(), "x"}},
                        nullptr, {}, IfExists::Refuse),
        OutputExists);
    EXPECT_FALSE(fs::exists(folder / "new.svg"));
    EXPECT_EQ(ReadWhole(folder / "site.svg"), "the other plan");
    fs::remove_all(folder);
}

// A large output written back to the disk by other threads as it is made: the file put in place
// holds every byte written, in order, and one dropped (left without Commit, or failed part-way)
// leaves the file it was to replace as it was, and nothing beside it.
TEST(StreamedOutputFile, WrittenBackAsItIsMadeStillAllOrNothing) {
    const fs::path folder = Scratch("write-back");
    const fs::path target = folder / "large.mos";
    static std::size_t failAfter = 0;
    static std::size_t writtenSoFar = 0;
    const WriteFunction failing = [](platform::File& file, const void* data, std::size_t size) {
        if (writtenSoFar + size > failAfter)
            return platform::IoResult{0, platform::ErrorDiskFull};
        writtenSoFar += size;
        return file.Write(data, size);
    };
    const struct {
        const char* What;
        bool Existing; // a file is there to be replaced
        bool Commit;   // false: left without Commit
        bool FailsPartWay;
    } cases[] = {
        {"replacing", true, true, false},
        {"made anew", false, true, false},
        {"dropped", true, false, false},
        {"failed part-way", true, true, true},
    };
    constexpr std::size_t Piece = std::size_t{1} << 20;
    constexpr std::size_t Pieces = 40; // five times the bytes written back at a time
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        fs::remove(target);
        if (c.Existing)
            std::ofstream(target, std::ios::binary) << std::string(3 * Piece, 'o') << "old end";
        std::string expected;
        {
            writtenSoFar = 0;
            failAfter = c.FailsPartWay ? 25 * Piece : static_cast<std::size_t>(-1);
            StreamedOutputFile output(target.string(), failing);
            ConversionWorkers workers(2);
            // (Asked for where the file system writes a file that replaces another back first.)
            ConversionWorkers::Source* const back = output.WriteBackAside();
            if (!c.Existing) {
                EXPECT_EQ(back, nullptr);
            }
            if (back)
                workers.Add(*back);
            bool failed = false;
            for (std::size_t k = 0; k < Pieces && !failed; ++k) {
                const std::string piece(Piece, static_cast<char>('a' + k % 26));
                try {
                    output.Write(piece);
                    expected += piece;
                } catch (const SaveError&) {
                    failed = true;
                }
            }
            EXPECT_EQ(failed, c.FailsPartWay);
            if (back)
                workers.Remove(*back);
            if (c.Commit && !failed)
                output.Commit();
        }
        const bool saved = c.Commit && !c.FailsPartWay;
        if (saved) {
            EXPECT_TRUE(ReadWhole(target) == expected);
        } else {
            EXPECT_TRUE(ReadWhole(target) == std::string(3 * Piece, 'o') + "old end");
        }
        EXPECT_EQ(EntriesIn(folder), 1u);
    }
    fs::remove_all(folder);
}

// Whatever its length, an output's name that the file system takes is written under: the file
// written meanwhile has a name that fits too. Names up to 255 bytes, in letters of one and of two
// bytes.
TEST(SaveOutputFile, NamesUpToTheLongestTheFileSystemTakes) {
    const fs::path folder = Scratch("long-names");
    for (const std::size_t bytes : {200u, 245u, 250u, 251u, 255u}) {
        for (const std::string& letter : {std::string("a"), std::string("\xC3\xA9")}) {
            SCOPED_TRACE(std::to_string(bytes) + " bytes of " + letter);
            std::string name;
            while (name.size() + letter.size() + 4 <= bytes)
                name += letter;
            name += std::string(bytes - 4 - name.size(), 'b') + ".mos";
            ASSERT_EQ(name.size(), bytes);
            const fs::path target = folder / fs::path(std::u8string(name.begin(), name.end()));
            const std::u8string utf8 = target.u8string();
            SaveOutputFile(std::string(utf8.begin(), utf8.end()), "text");
            EXPECT_EQ(ReadWhole(target), "text");
            EXPECT_EQ(EntriesIn(folder), 1u);
            fs::remove(target);
        }
    }
    fs::remove_all(folder);
}

// Files that earlier runs left beside an output, under the names their temporaries had (a run of
// the same process number: numbers repeat, in containers above all), keep no run from saving.
TEST(SaveOutputFile, TemporariesLeftByEarlierRunsAreNotInTheWay) {
    const fs::path folder = Scratch("left");
    const std::string pid = std::to_string(platform::ProcessId());
    for (int k = 0; k < 100; ++k)
        std::ofstream(folder / ("site.mos.tmp" + pid + "-" + std::to_string(k))) << "left";
    SaveOutputFile((folder / "site.mos").string(), "new");
    EXPECT_EQ(ReadWhole(folder / "site.mos"), "new");
    EXPECT_EQ(EntriesIn(folder), 101u);
    fs::remove_all(folder);
}
