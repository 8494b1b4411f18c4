// Reading the input file and saving the output without ever leaving a half-written file.
#pragma once

#include "reader/InputLines.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace genioconv {

// The whole file as raw bytes. Throws RunError when it cannot be opened or read.
std::string ReadFileBytes(const std::string& path);

// The bytes of a 12d ASCII file to convert: the file itself, or, for a ZIP archive (.12daz), its
// single .12da member. Throws RunError when the file or archive cannot be read, or when an
// archive holds no .12da member or more than one.
std::string ReadInputBytes(const std::string& path);

// The lines of a 12d ASCII file to convert, read as ReadInputBytes does. A plain file in plain
// ASCII is indexed where it was read, without a copy.
InputLines LoadInputLines(const std::string& path);

// True when a file (not a folder) of that name exists, the name taken exactly as given.
bool FileExists(const std::string& path);

// True when both names lead to one existing file, however each is spelled (through a symbolic or
// hard link, "..", "./"): the two have the same device and inode. False when either does not
// exist. An output that is the input itself must never be written: it would replace the text
// being converted.
bool IsSameFile(const std::string& a, const std::string& b);

// Writes `text` to a temporary file beside `path`, then renames it over `path`. On any failure the
// temporary file is removed, an existing `path` is left as it was, and RunError is thrown.
// `writeFn` performs the writes; tests pass one that fails to stand for a full disk.
using WriteFunction = ssize_t (*)(int fd, const void* data, std::size_t size);
void SaveOutputFile(const std::string& path, std::string_view text, WriteFunction writeFn = nullptr);

} // namespace genioconv
