#include "convert/OutputName.h"

#include <algorithm>

namespace genioconv {

namespace {

bool IsFolderSeparator(char c) {
#ifdef _WIN32
    return c == '\\' || c == '/' || c == ':';
#else
    return c == '/';
#endif
}

} // namespace

FileNameParts SplitFileName(const std::string& fileName) {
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

} // namespace genioconv
