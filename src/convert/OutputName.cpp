/*
 * Cuts file names into folder, bare name and extension, picks the output format from the
 * extension, and gives the reason when a typed name or an output path is refused. The name
 * functions work on the text alone, while IsZipFile and Is12dFile may also read the file's first
 * bytes through FirstBytes. WhyNotSavedAs relies on Is12dFile, which tries the name first and the
 * content only when the name does not settle it.
 */
#include "convert/OutputName.h"

#include "genio/Records.h"

#include "convert/Conversion.h"
#include "convert/FileIO.h"
#include "platform/Platform.h"

#include <algorithm>
#include <cctype>

namespace genioconv {

namespace {

// These characters must match those listed in messages::OutputNameWithFolder, which is switched by
// the same macro.
bool IsFolderSeparator(char c) {
#ifdef _WIN32
    return c == '\\' || c == '/' || c == ':';
#else
    return c == '/';
#endif
}

} // namespace

FileNameParts SplitFileName(const std::string& fileName) {
    // Walks back to just after the last separator, so a dot in a folder name is never taken for
    // the extension. "out/a.b.mos" gives nameStart 4, then "out/", "a.b" and ".mos"; joined again,
    // the parts give the input.
    std::size_t nameStart = fileName.size();
    while (nameStart > 0 && !IsFolderSeparator(fileName[nameStart - 1]))
        --nameStart;
    FileNameParts parts;
    parts.Folder = fileName.substr(0, nameStart);
    const std::string name = fileName.substr(nameStart);
    const std::size_t dot = name.rfind('.');
    if (dot == std::string::npos) {
        parts.Name = name;
    } else {
        parts.Name = name.substr(0, dot);
        parts.Extension = name.substr(dot);
    }
    return parts;
}

const char* OutputNameRefusal(const std::string& typed) {
    if (typed.empty())
        return messages::EmptyOutputName;
    if (std::any_of(typed.begin(), typed.end(), IsFolderSeparator))
        return messages::OutputNameWithFolder;
    return nullptr;
}

namespace {

// The first bytes of a file, or nothing when it cannot be read.
std::string FirstBytes(const std::string& path, std::size_t count) {
    if (!IsPlainFile(path))
        return {};
    platform::ErrorCode error = 0;
    platform::File file = platform::File::OpenForReading(path, error);
    if (!file.IsOpen())
        return {};
    std::string bytes(count, '\0');
    std::size_t done = 0;
    // One read may bring fewer bytes than asked for, so reading goes on until count, the end or an
    // error. What came before an error is kept, and callers must expect a short result.
    while (done < count) {
        const platform::IoResult read = file.Read(bytes.data() + done, count - done);
        if (read.Error != 0 || read.Bytes == 0)
            break;
        done += read.Bytes;
    }
    bytes.resize(done);
    return bytes;
}

bool EndsWithNoCase(const std::string& text, const std::string& suffix) {
    if (text.size() < suffix.size())
        return false;
    return std::equal(suffix.begin(), suffix.end(), text.end() - static_cast<std::ptrdiff_t>(suffix.size()),
                      [](char a, char b) {
                          // tolower takes no negative values except EOF, and a char of a non-ASCII
                          // name may be negative.
                          return std::tolower(static_cast<unsigned char>(a)) ==
                                 std::tolower(static_cast<unsigned char>(b));
                      });
}

// A model header at the start of the text: "model" and a blank or a quote, after byte order marks,
// blanks and line breaks. UTF-16 text is seen with its zero bytes left out.
bool StartsWithModelHeader(std::string bytes) {
    // With the zeros gone, UTF-16 in either byte order reads like plain text.
    bytes.erase(std::remove(bytes.begin(), bytes.end(), '\0'), bytes.end());
    std::size_t at = 0;
    const auto isMark = [](unsigned char c) {
        return c == 0xEF || c == 0xBB || c == 0xBF || c == 0xFF || c == 0xFE;
    };
    while (at < bytes.size() && (isMark(static_cast<unsigned char>(bytes[at])) ||
                                 std::isspace(static_cast<unsigned char>(bytes[at]))))
        ++at;
    static const std::string keyword = "model";
    // The extra one is the character after the keyword, read below: "model" alone is refused here,
    // "models" by the last test.
    if (bytes.size() < at + keyword.size() + 1)
        return false;
    for (std::size_t k = 0; k < keyword.size(); ++k)
        if (std::tolower(static_cast<unsigned char>(bytes[at + k])) != keyword[k])
            return false;
    const char after = bytes[at + keyword.size()];
    return after == ' ' || after == '\t' || after == '"';
}

} // namespace

OutputFormat FormatOfName(const std::string& name) {
    return EndsWithNoCase(name, ".xml") ? OutputFormat::LandXml : OutputFormat::Genio;
}

const char* ExtensionOf(OutputFormat format) {
    return format == OutputFormat::LandXml ? ".xml" : ".mos";
}

std::string OutputNameFor(const std::string& inputFileName, OutputFormat format) {
    return BaseName(inputFileName) + ExtensionOf(format);
}

bool IsZipFile(const std::string& path) {
    return FirstBytes(path, 4) == std::string("PK\x03\x04", 4);
}

bool Is12dFile(const std::string& path) {
    // The name alone decides here, even for a file that does not exist yet.
    if (EndsWithNoCase(path, ".12da") || EndsWithNoCase(path, ".12daz"))
        return true;
    const std::string bytes = FirstBytes(path, 512);
    return bytes.substr(0, 4) == std::string("PK\x03\x04", 4) || StartsWithModelHeader(bytes);
}

std::string WhyNotSavedAs(const std::string& output, const std::vector<std::string>& inputs) {
    // Asked first, since an input would often pass the second test too and get the less exact
    // reason.
    if (ReplacesAnInput(output, inputs))
        return output + ": the GENIO file cannot replace the 12d ASCII file it is converted from; "
                        "choose another name";
    if (Is12dFile(output))
        return output + " is a 12d ASCII file: the GENIO file is never saved over one; choose another "
                        "name (.mos)";
    return {};
}

} // namespace genioconv
