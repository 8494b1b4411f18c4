/*
 * Checks how an output path is cut into folder, name and extension, and which output names are
 * refused. SplitFileName leaves the separator with the folder and the dot with the extension, so
 * the three parts joined give the path back.
 */
#include "convert/OutputName.h"

#include <gtest/gtest.h>
#include <string>

namespace genioconv {
namespace {

struct SplitCase {
    std::string Given;
    std::string Folder;
    std::string Name;
    std::string Extension;
};

// The extension starts at the last dot after the folder: "site.tar.mos" gives "site.tar" and
// ".mos", while the dot in "folder.d/noext" belongs to the folder.
TEST(OutputName, SplitsFolderNameAndExtension) {
    const SplitCase cases[] = {
        {"out/job.mos", "out/", "job", ".mos"},
        {"out1", "", "out1", ""},
        {"a.b/site.tar.mos", "a.b/", "site.tar", ".mos"},
        {"folder.d/noext", "folder.d/", "noext", ""},
#ifdef _WIN32
        {"C:\\Projekte\\Straße\\job.mos", "C:\\Projekte\\Straße\\", "job", ".mos"},
        {"D:job.mos", "D:", "job", ".mos"},
#endif
    };
    for (const SplitCase& c : cases) {
        const FileNameParts parts = SplitFileName(c.Given);
        EXPECT_EQ(parts.Folder, c.Folder) << c.Given;
        EXPECT_EQ(parts.Name, c.Name) << c.Given;
        EXPECT_EQ(parts.Extension, c.Extension) << c.Given;
    }
}

TEST(OutputName, RefusesEmptyNamesAndFolderSeparators) {
    EXPECT_STREQ(OutputNameRefusal(""), messages::EmptyOutputName);
    EXPECT_STREQ(OutputNameRefusal("../x"), messages::OutputNameWithFolder);
    EXPECT_STREQ(OutputNameRefusal("sub/site"), messages::OutputNameWithFolder);
#ifdef _WIN32
    EXPECT_STREQ(OutputNameRefusal("sub\\site"), messages::OutputNameWithFolder);
    // A drive letter counts as a folder even without a slash after it.
    EXPECT_STREQ(OutputNameRefusal("C:site"), messages::OutputNameWithFolder);
#endif
    // Blanks, dots and letters of any alphabet make a name like any other.
    EXPECT_EQ(OutputNameRefusal(" site"), nullptr);
    EXPECT_EQ(OutputNameRefusal("site.txt"), nullptr);
    EXPECT_EQ(OutputNameRefusal("Łódź"), nullptr);
}

} // namespace
} // namespace genioconv
