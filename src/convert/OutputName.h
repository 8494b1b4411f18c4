// The output file name of a command-line run that named its output: the user may change the bare
// file name, while the folder and the extension of the given name stay as they were. Shared by the
// desktop programs' output file name windows.
#pragma once

#include <genioconv/genioconv.h>

#include <string>
#include <vector>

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

// The format a file of this name is written in when none is asked for: LandXML for ".xml" in any
// letter case, GENIO for any other name.
OutputFormat FormatOfName(const std::string& name);

// The extension, with its dot, of a file of that format named after its input.
const char* ExtensionOf(OutputFormat format);

// The input file's name without its folder, its extension replaced by that of `format`.
std::string OutputNameFor(const std::string& inputFileName, OutputFormat format);

// True when the file is a 12d ASCII file: named so (.12da, .12daz, in any letter case), or, for one
// that is there, its first bytes read as one (a model header, a ZIP archive). A GENIO file is never
// saved over one: a second export named by mistake as the output would be lost.
bool Is12dFile(const std::string& path);

// True when the file is there and its first bytes are those of a ZIP archive.
bool IsZipFile(const std::string& path);

// Why the GENIO file may not be saved under `output`, naming the file: it is one of `inputs`
// (however spelled), or a 12d ASCII file. Empty when it may (replacing another file is asked
// about separately).
std::string WhyNotSavedAs(const std::string& output, const std::vector<std::string>& inputs);

} // namespace genioconv
