#include "convert/FileIO.h"

#include "base/Basics.h"
#include "convert/ConversionRun.h"
#include "convert/ZipArchive.h"
#include "memory/LargeBlocks.h"
#include "platform/Platform.h"
#include "reader/Scanning.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <vector>

namespace genioconv {

namespace {

using platform::EntryKind;
using platform::ErrorCode;

[[noreturn]] void Fail(const std::string& what, const std::string& path, ErrorCode error) {
    throw RunError(what + " \"" + path + "\". " + platform::ErrorText(error));
}

// Opens a file to read; a folder or anything that cannot be opened is an error.
platform::File OpenInput(const std::string& path, std::uint64_t& size) {
    ErrorCode error = 0;
    platform::File file = platform::File::OpenForReading(path, error);
    if (!file.IsOpen())
        Fail("Cannot open file", path, error);
    EntryKind kind = EntryKind::Missing;
    if (!file.Describe(kind, size, error))
        Fail("Cannot open file", path, error);
    if (kind == EntryKind::Folder)
        Fail("Cannot open file", path, platform::ErrorIsFolder);
    return file;
}

} // namespace

bool FileExists(const std::string& path) {
    const EntryKind kind = platform::KindOf(path);
    return kind != EntryKind::Missing && kind != EntryKind::Folder;
}

bool PathExists(const std::string& path) {
    return platform::KindOf(path) != EntryKind::Missing;
}

bool IsFolder(const std::string& path) {
    return !path.empty() && platform::KindOf(path) == EntryKind::Folder;
}

bool IsReadable(const std::string& path) {
    ErrorCode error = 0;
    return platform::File::OpenForReading(path, error).IsOpen();
}

bool IsSameFile(const std::string& a, const std::string& b) {
    const std::optional<platform::FileIdentity> first = platform::IdentityOf(a);
    return first && first == platform::IdentityOf(b);
}

std::string FolderOf(const std::string& path) {
    return path.substr(0, platform::FolderLength(path));
}

std::string ReadFileBytes(const std::string& path) {
    std::uint64_t size = 0;
    platform::File file = OpenInput(path, size);
    // Read straight into the buffer that the text is decoded in; a file that grows meanwhile is
    // read to its end all the same.
    std::string bytes(static_cast<std::size_t>(size), '\0');
    std::size_t done = 0;
    char spill[1 << 16];
    for (;;) {
        const bool full = done == bytes.size();
        char* target = full ? spill : bytes.data() + done;
        const std::size_t room = full ? sizeof spill : bytes.size() - done;
        const platform::IoResult read = file.Read(target, room);
        if (read.Error != 0)
            Fail("Cannot read file", path, read.Error);
        if (read.Bytes == 0)
            break;
        if (full)
            bytes.append(spill, read.Bytes);
        done += read.Bytes;
    }
    bytes.resize(done);
    return bytes;
}

namespace {

bool IsZipArchive(std::string_view bytes) {
    return bytes.substr(0, 4) == std::string_view("PK\x03\x04", 4);
}

bool EndsWithNoCase(const std::string& text, std::string_view suffix) {
    if (text.size() < suffix.size())
        return false;
    for (std::size_t k = 0; k < suffix.size(); ++k) {
        const char c = text[text.size() - suffix.size() + k];
        if ((c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c) != suffix[k])
            return false;
    }
    return true;
}

std::string UnpackSingleMember(const std::string& path, std::string_view archiveBytes) {
    try {
        std::vector<ZipMember> members;
        for (ZipMember& member : ListZipMembers(archiveBytes)) {
            if (EndsWithNoCase(member.Name, ".12da"))
                members.push_back(std::move(member));
        }
        if (members.empty())
            throw RunError("The archive \"" + path + "\" holds no 12d ASCII file (.12da)");
        if (members.size() > 1)
            throw RunError("The archive \"" + path + "\" holds more than one 12d ASCII file (.12da)");
        return UnpackZipMember(archiveBytes, members[0]);
    } catch (const ZipError& error) {
        throw RunError("Cannot read archive \"" + path + "\". " + error.what());
    }
}

} // namespace

std::string ReadInputBytes(const std::string& path) {
    std::string bytes = ReadFileBytes(path);
    if (IsZipArchive(bytes))
        return UnpackSingleMember(path, bytes);
    return bytes;
}

namespace {

// A file's bytes read into one large block, freed when the last owner lets go.
class FileBlock {
public:
    explicit FileBlock(std::size_t size)
        : data_(static_cast<char*>(AllocateBlock(size, true))), size_(size) {}
    ~FileBlock() { FreeBlock(data_, size_); }
    FileBlock(const FileBlock&) = delete;
    FileBlock& operator=(const FileBlock&) = delete;
    char* Data() const { return data_; }

private:
    char* data_;
    std::size_t size_;
};

} // namespace

namespace {

InputLines ReadInputLines(const std::string& path) {
    ErrorCode error = 0;
    platform::File file = platform::File::OpenForReading(path, error);
    EntryKind kind = EntryKind::Missing;
    std::uint64_t fileSize = 0;
    // Anything but a plain file that is not empty (a pipe, a device, a folder, an unreadable name)
    // goes the general way, which also words the errors.
    if (!file.IsOpen() || !file.Describe(kind, fileSize, error) || kind != EntryKind::File || fileSize == 0)
        return InputLines::FromBytes(ReadInputBytes(path));
    // Where the system can, the file is seen where it lies in its file cache: no copy, no fresh
    // memory. A file changed while it was indexed (an export still being written) is read again
    // whole, the general way; one changed later fails the run that reads it (BytesLost).
    if (const std::shared_ptr<const platform::MappedFile> mapped = platform::MappedFile::Map(file)) {
        const std::string_view bytes(mapped->Data(), mapped->Size());
        InputLines lines;
        try {
            lines = IsZipArchive(bytes) ? InputLines::FromBytes(UnpackSingleMember(path, bytes))
                                        : InputLines::FromSharedBytes(bytes, mapped, [view = mapped.get()] {
                                              return !view->Unchanged();
                                          });
        } catch (const RunError&) {
            // A file shortened while it was read shows NUL bytes where its text was.
            if (mapped->Unchanged())
                throw;
        }
        if (!mapped->Unchanged())
            return InputLines::FromBytes(ReadInputBytes(path));
        return lines;
    }
    const auto size = static_cast<std::size_t>(fileSize);
    const auto block = std::make_shared<const FileBlock>(size);
    std::size_t done = 0;
    while (done < size) {
        const platform::IoResult read = file.Read(block->Data() + done, size - done);
        if (read.Error != 0)
            Fail("Cannot read file", path, read.Error);
        if (read.Bytes == 0)
            break;
        done += read.Bytes;
    }
    // A file that grew while it was read is read again whole, the general way.
    char probe;
    if (done == size && file.Read(&probe, 1).Bytes > 0)
        return InputLines::FromBytes(ReadInputBytes(path));
    const std::string_view bytes(block->Data(), done);
    if (IsZipArchive(bytes))
        return InputLines::FromBytes(UnpackSingleMember(path, bytes));
    return InputLines::FromSharedBytes(bytes, block);
}

} // namespace

InputLines LoadInputLines(const std::string& path) {
    InputLines lines = ReadInputLines(path);
    if (lines.Empty())
        throw RunError("The file is empty: it holds no 12d ASCII text");
    // A file whose blocks are not whole was cut short or is still being written: it is not
    // converted, listed or offered as if it were complete. A file changed meanwhile says so.
    try {
        CheckBlocksClosed(lines);
    } catch (const RunError&) {
        if (lines.BytesLost())
            throw RunError(messages::FileChangedWhileRead);
        throw;
    }
    return lines;
}

void SaveOutputFile(const std::string& path, std::string_view text, WriteFunction writeFn,
                    const SaveProgress& progress) {
    if (writeFn == nullptr)
        writeFn = [](platform::File& file, const void* data, std::size_t size) {
            return file.Write(data, size);
        };

    // A unique name in the target's folder, so that the final replace stays on one file system.
    static std::atomic<unsigned> counter{0};
    const std::string temporary =
        path + ".tmp" + std::to_string(platform::ProcessId()) + "-" + std::to_string(counter.fetch_add(1));
    ErrorCode error = 0;
    platform::File file = platform::File::CreateNew(temporary, error);
    if (!file.IsOpen())
        Fail("Cannot create file", path, error);

    const auto fail = [&](const std::string& what, ErrorCode failure) {
        file.Close();
        platform::RemoveFile(temporary);
        Fail(what, path, failure);
    };

    // Told to `progress`; what it throws leaves no temporary file behind.
    const auto tell = [&](std::size_t written) {
        if (!progress)
            return;
        try {
            progress(written, text.size());
        } catch (...) {
            file.Close();
            platform::RemoveFile(temporary);
            throw;
        }
    };
    // With someone to tell, the text goes out in pieces, so that the telling keeps pace.
    const std::size_t piece = progress ? SaveStep : text.size();
    std::size_t written = 0;
    while (written < text.size()) {
        const std::size_t size = std::min(piece, text.size() - written);
        const platform::IoResult write = writeFn(file, text.data() + written, size);
        if (write.Error != 0)
            fail("Cannot write file", write.Error);
        if (write.Bytes == 0)
            fail("Cannot write file", platform::ErrorDiskFull);
        written += write.Bytes;
        if (written < text.size())
            tell(written);
    }
    if (const ErrorCode closed = file.Close(); closed != 0)
        fail("Cannot write file", closed);
    if (const ErrorCode replaced = platform::MoveIntoPlace(temporary, path); replaced != 0)
        fail("Cannot create file", replaced);
    if (progress)
        progress(text.size(), text.size());
}

} // namespace genioconv
