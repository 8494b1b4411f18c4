// Reading the input file and saving the output without ever leaving a half-written file. File
// names are UTF-8 on every system.
#pragma once

#include "platform/Platform.h"
#include "reader/InputLines.h"

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace genioconv {

// The whole file as raw bytes. Throws RunError when it cannot be opened or read.
std::string ReadFileBytes(const std::string& path);

// The bytes of a 12d ASCII file to convert: the file itself, or, for a ZIP archive (.12daz), its
// single .12da member. Throws RunError when the file or archive cannot be read, or when an
// archive holds no .12da member or more than one.
std::string ReadInputBytes(const std::string& path);

// The lines of a 12d ASCII file to convert, read as ReadInputBytes does. A plain file in plain
// ASCII is indexed where it lies (mapped, where the system allows) or where it was read, without
// a copy; a mapped file that another program changes later shows it through BytesLost.
InputLines LoadInputLines(const std::string& path);

// True when a file (not a folder) of that name exists, the name taken exactly as given.
bool FileExists(const std::string& path);

// True when anything of that name exists: a file, a folder or anything else.
bool PathExists(const std::string& path);

// True when a folder of that name exists.
bool IsFolder(const std::string& path);

// True when the file of that name can be opened for reading.
bool IsReadable(const std::string& path);

// True when both names lead to one existing file, however each is spelled (through a symbolic or
// hard link, "..", "./", another letter case where the file system ignores case). False when
// either does not exist. An output that is the input itself must never be written: it would
// replace the text being converted.
bool IsSameFile(const std::string& a, const std::string& b);

// The folder part of a path with its last separator ("" for a bare name), so that a name put
// after it lies beside the path's file.
std::string FolderOf(const std::string& path);

// Writes `text` to a temporary file beside `path`, then puts it in the place of `path` in one step.
// On any failure the temporary file is removed, an existing `path` is left as it was (also when
// it is read-only where the system protects such files), and RunError is thrown. `writeFn`
// performs the writes; tests pass one that fails to stand for a full disk.
// `progress`, when given, is told of the bytes written after each piece of SaveStep bytes and once
// at the end; whatever it throws (the user's Cancel) removes the temporary file and goes on up.
using WriteFunction = platform::IoResult (*)(platform::File& file, const void* data, std::size_t size);
using SaveProgress = std::function<void(std::size_t written, std::size_t total)>;
inline constexpr std::size_t SaveStep = std::size_t{16} << 20;
void SaveOutputFile(const std::string& path, std::string_view text, WriteFunction writeFn = nullptr,
                    const SaveProgress& progress = {});

} // namespace genioconv
