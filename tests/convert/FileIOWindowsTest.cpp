// File input and output on Windows: names with letters beyond any ANSI code page, drive letters
// and back slashes, letter case, read-only files and files that another program holds open.
#include "TestFiles.h"
#include "base/Basics.h"
#include "convert/FileIO.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <windows.h>

using namespace genioconv;
using genioconv::testing::EntriesIn;
using genioconv::testing::ReadWhole;
namespace fs = std::filesystem;

namespace {

// The UTF-8 form of a path, as names are held inside the program.
std::string Utf8(const fs::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

fs::path Scratch(const wchar_t* name) {
    return genioconv::testing::FreshFolder(std::wstring(L"io-windows-") + name);
}

std::string Replace(std::string text, char from, char to) {
    for (char& c : text) {
        if (c == from)
            c = to;
    }
    return text;
}

} // namespace

TEST(WindowsFileNames, LettersOfEveryAlphabetInFoldersAndNames) {
    // ß and Ä are in the ANSI code page of Western Europe, Ł and ą only in others, Ω in none of these.
    const fs::path folder = Scratch(L"Stra\u00DFe \u00C4u\u00DFere \u0141\u0105ka \u03A9");
    const fs::path output = folder / L"Gr\u00FC\u00DFe \u0141\u00F3d\u017A.mos";
    const std::string name = Utf8(output);
    SaveOutputFile(name, "text\r\n");
    // The file has the name given, letter for letter, and nothing else is left in the folder.
    EXPECT_TRUE(fs::exists(output));
    EXPECT_EQ(ReadWhole(output), "text\r\n");
    EXPECT_EQ(EntriesIn(folder), 1u);
    EXPECT_TRUE(FileExists(name));
    EXPECT_TRUE(PathExists(name));
    EXPECT_TRUE(IsReadable(name));
    EXPECT_TRUE(IsSameFile(name, name));
    EXPECT_EQ(ReadFileBytes(name), "text\r\n");
    EXPECT_EQ(LoadInputLines(name)[0], "text");
    EXPECT_EQ(FolderOf(name), Utf8(folder) + "\\");
    // Replacing it keeps its name.
    SaveOutputFile(name, "again");
    EXPECT_EQ(ReadWhole(output), "again");
    EXPECT_EQ(EntriesIn(folder), 1u);
    // Another letter of the same alphabet is another file.
    EXPECT_FALSE(FileExists(Utf8(folder / L"Gr\u00FC\u00DFe \u0141\u00F3d\u017B.mos")));
    fs::remove_all(folder);
}

TEST(WindowsFileNames, EverySpellingOfOneFile) {
    const fs::path folder = Scratch(L"spellings");
    fs::create_directories(folder / "Sub");
    const fs::path input = folder / L"Site \u0141.12da";
    std::ofstream(input) << "model \"k\"\n";
    std::ofstream(folder / "copy.12da") << "model \"k\"\n";
    fs::create_hard_link(input, folder / "hard.12da");
    const std::string in = Utf8(input);
    const std::string dir = Utf8(folder);
    const std::string forward = Replace(dir, '\\', '/');
    std::string otherDrive = dir;
    otherDrive[0] = static_cast<char>(otherDrive[0] == 'c' || otherDrive[0] == 'C' ? 'd' : 'c');
    struct Case {
        std::string a, b;
        bool same;
    } cases[] = {
        {in, dir + "\\Site \xC5\x81.12da", true},
        {in, forward + "/Site \xC5\x81.12da", true},
        {in, dir + "\\.\\Sub\\..\\Site \xC5\x81.12da", true},
        {in, dir + "\\SITE \xC5\x81.12DA", true},
        // ł is the small letter of Ł: Windows names ignore case in every alphabet.
        {in, dir + "\\site \xC5\x82.12da", true},
        {in, dir + "\\hard.12da", true},
        {in, dir + "\\copy.12da", false},
        {in, dir + "\\sub", false},
        {in, otherDrive + "\\Site \xC5\x81.12da", false},
        {in, dir + "\\Site L.12da", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsSameFile(c.a, c.b), c.same) << c.a << " and " << c.b;
        EXPECT_EQ(IsSameFile(c.b, c.a), c.same) << c.b << " and " << c.a;
    }
    fs::remove_all(folder);
}

TEST(WindowsFileNames, FoldersEndAtSlashesAndDriveLetters) {
    struct Case {
        const char* path;
        const char* folder;
    } cases[] = {
        {"C:\\data\\site.12da", "C:\\data\\"},
        {"C:/data/site.12da", "C:/data/"},
        {"C:\\data/sub\\site.12da", "C:\\data/sub\\"},
        {"C:site.12da", "C:"},
        {"\\\\server\\share\\site.12da", "\\\\server\\share\\"},
        {"site.12da", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FolderOf(c.path), c.folder) << c.path;
}

TEST(WindowsSaveOutputFile, AReadOnlyTargetIsKept) {
    const fs::path folder = Scratch(L"read-only");
    const fs::path target = folder / "out.mos";
    std::ofstream(target) << "previous";
    ASSERT_TRUE(::SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_READONLY));
    try {
        SaveOutputFile(Utf8(target), "new");
        ADD_FAILURE() << "a read-only file was replaced";
    } catch (const RunError& error) {
        EXPECT_EQ(std::string(error.what()).rfind("Cannot create file \"" + Utf8(target) + "\". ", 0), 0u)
            << error.what();
    }
    EXPECT_EQ(ReadWhole(target), "previous");
    EXPECT_EQ(EntriesIn(folder), 1u);
    ::SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_NORMAL);
    fs::remove_all(folder);
}

TEST(WindowsSaveOutputFile, ATargetAnotherProgramHoldsOpenIsKept) {
    const fs::path folder = Scratch(L"held-open");
    const fs::path target = folder / "out.mos";
    std::ofstream(target) << "previous";
    {
        // The C library opens files without leave to delete or replace them, as most programs do.
        std::ifstream reader(target);
        ASSERT_TRUE(reader.is_open());
        EXPECT_THROW(SaveOutputFile(Utf8(target), "new"), RunError);
    }
    EXPECT_EQ(ReadWhole(target), "previous");
    EXPECT_EQ(EntriesIn(folder), 1u);
    // Once the other program lets go, the save goes through.
    SaveOutputFile(Utf8(target), "new");
    EXPECT_EQ(ReadWhole(target), "new");
    fs::remove_all(folder);
}
