// The output file name of a command-line run that named its output: the user may change the bare
// file name, while the folder and the extension of the given name stay as they were. Shared by the
// desktop programs' output file name windows.
#pragma once

#include <string>

namespace genioconv {

namespace messages {
inline constexpr const char* EmptyOutputName = "Type a name for the file";
#ifdef _WIN32
inline constexpr const char* OutputNameWithFolder =
    "The name cannot hold a folder separator (\\, / or :): the file is saved in the folder given";
#else
inline constexpr const char* OutputNameWithFolder =
    "The name cannot hold a folder separator (/): the file is saved in the folder given";
#endif
} // namespace messages

// A file name cut into its folder (with the last path separator, empty when there is none), its
// bare name and its extension (from the last dot after the folder, dot included, empty when
// there is no dot).
struct FileNameParts {
    std::string Folder;
    std::string Name;
    std::string Extension;
};
FileNameParts SplitFileName(const std::string& fileName);

// Why a typed bare name cannot be used, or nullptr when it can. The file goes into the given
// folder under a name of its own: an empty name would make a hidden file of the extension alone,
// a folder separator would lead out of the folder.
const char* OutputNameRefusal(const std::string& typed);

} // namespace genioconv
