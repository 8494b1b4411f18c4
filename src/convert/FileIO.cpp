#include "convert/FileIO.h"

#include "base/Basics.h"
#include "memory/LargeBlocks.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>
#include <zip.h>

namespace genioconv {

namespace {

std::string SystemMessage(int error) {
    return std::strerror(error);
}

// Closes a descriptor when it goes out of scope.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int Get() const { return fd_; }
    int Release() {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }

private:
    int fd_;
};

} // namespace

bool FileExists(const std::string& path) {
    struct stat info {};
    return !path.empty() && ::stat(path.c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

bool IsSameFile(const std::string& a, const std::string& b) {
    struct stat first {};
    struct stat second {};
    if (a.empty() || b.empty() || ::stat(a.c_str(), &first) != 0 || ::stat(b.c_str(), &second) != 0)
        return false;
    return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

std::string ReadFileBytes(const std::string& path) {
    FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (file.Get() < 0)
        throw RunError("Cannot open file \"" + path + "\". " + SystemMessage(errno));
    struct stat info {};
    if (::fstat(file.Get(), &info) != 0 || S_ISDIR(info.st_mode))
        throw RunError("Cannot open file \"" + path + "\". " +
                       SystemMessage(S_ISDIR(info.st_mode) ? EISDIR : errno));
    // Read straight into the buffer that the text is decoded in; a file that grows meanwhile is
    // read to its end all the same.
    std::string bytes(info.st_size > 0 ? static_cast<std::size_t>(info.st_size) : 0, '\0');
    std::size_t done = 0;
    char spill[1 << 16];
    for (;;) {
        const bool full = done == bytes.size();
        char* target = full ? spill : bytes.data() + done;
        const std::size_t room = full ? sizeof spill : bytes.size() - done;
        const ssize_t n = ::read(file.Get(), target, room);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            throw RunError("Cannot read file \"" + path + "\". " + SystemMessage(errno));
        }
        if (n == 0)
            break;
        if (full)
            bytes.append(spill, static_cast<std::size_t>(n));
        done += static_cast<std::size_t>(n);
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
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(archiveBytes.data(), archiveBytes.size(), 0, &error);
    if (source == nullptr)
        throw RunError("Cannot read archive \"" + path + "\". " + zip_error_strerror(&error));
    zip_t* archive = zip_open_from_source(source, ZIP_RDONLY, &error);
    if (archive == nullptr) {
        zip_source_free(source);
        const std::string message = zip_error_strerror(&error);
        zip_error_fini(&error);
        throw RunError("Cannot read archive \"" + path + "\". " + message);
    }
    zip_error_fini(&error);
    const std::unique_ptr<zip_t, int (*)(zip_t*)> owner(archive, zip_close);

    std::vector<zip_uint64_t> members;
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    for (zip_int64_t k = 0; k < count; ++k) {
        const char* name = zip_get_name(archive, static_cast<zip_uint64_t>(k), 0);
        if (name != nullptr && EndsWithNoCase(name, ".12da"))
            members.push_back(static_cast<zip_uint64_t>(k));
    }
    if (members.empty())
        throw RunError("The archive \"" + path + "\" holds no 12d ASCII file (.12da)");
    if (members.size() > 1)
        throw RunError("The archive \"" + path + "\" holds more than one 12d ASCII file (.12da)");

    zip_stat_t info;
    zip_stat_init(&info);
    if (zip_stat_index(archive, members[0], 0, &info) != 0 || !(info.valid & ZIP_STAT_SIZE))
        throw RunError("Cannot read archive \"" + path + "\". " + zip_strerror(archive));
    zip_file_t* member = zip_fopen_index(archive, members[0], 0);
    if (member == nullptr)
        throw RunError("Cannot read archive \"" + path + "\". " + zip_strerror(archive));
    const std::unique_ptr<zip_file_t, int (*)(zip_file_t*)> memberOwner(member, zip_fclose);
    std::string bytes;
    bytes.resize(static_cast<std::size_t>(info.size));
    zip_uint64_t done = 0;
    while (done < info.size) {
        const zip_int64_t n = zip_fread(member, bytes.data() + done, info.size - done);
        if (n < 0)
            throw RunError("Cannot read archive \"" + path + "\". " + zip_file_strerror(member));
        if (n == 0)
            break;
        done += static_cast<zip_uint64_t>(n);
    }
    bytes.resize(static_cast<std::size_t>(done));
    return bytes;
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
    explicit FileBlock(std::size_t size) : data_(static_cast<char*>(AllocateBlock(size))), size_(size) {}
    ~FileBlock() { FreeBlock(data_, size_); }
    FileBlock(const FileBlock&) = delete;
    FileBlock& operator=(const FileBlock&) = delete;
    char* Data() const { return data_; }

private:
    char* data_;
    std::size_t size_;
};

} // namespace

InputLines LoadInputLines(const std::string& path) {
    FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    struct stat info {};
    // Anything but a plain file that is not empty (a pipe, a device, a folder, an unreadable name)
    // goes the general way, which also words the errors.
    if (file.Get() < 0 || ::fstat(file.Get(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_size <= 0)
        return InputLines::FromBytes(ReadInputBytes(path));
    const auto size = static_cast<std::size_t>(info.st_size);
    const auto block = std::make_shared<const FileBlock>(size);
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::read(file.Get(), block->Data() + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            throw RunError("Cannot read file \"" + path + "\". " + SystemMessage(errno));
        if (n == 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    // A file that grew while it was read is read again whole, the general way.
    char probe;
    if (done == size && ::read(file.Get(), &probe, 1) > 0)
        return InputLines::FromBytes(ReadInputBytes(path));
    const std::string_view bytes(block->Data(), done);
    if (IsZipArchive(bytes))
        return InputLines::FromBytes(UnpackSingleMember(path, bytes));
    return InputLines::FromSharedBytes(bytes, block);
}

void SaveOutputFile(const std::string& path, std::string_view text, WriteFunction writeFn) {
    if (writeFn == nullptr)
        writeFn = [](int fd, const void* data, std::size_t size) { return ::write(fd, data, size); };

    // A unique name in the target's folder, so that the final rename stays on one file system.
    static std::atomic<unsigned> counter{0};
    const std::string temporary =
        path + ".tmp" + std::to_string(::getpid()) + "-" + std::to_string(counter.fetch_add(1));
    FileDescriptor file(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    if (file.Get() < 0)
        throw RunError("Cannot create file \"" + path + "\". " + SystemMessage(errno));

    const auto fail = [&](const std::string& what, int error) {
        ::close(file.Release());
        ::unlink(temporary.c_str());
        throw RunError(what + " \"" + path + "\". " + SystemMessage(error));
    };

    std::size_t written = 0;
    while (written < text.size()) {
        const ssize_t n = writeFn(file.Get(), text.data() + written, text.size() - written);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            fail("Cannot write file", errno);
        }
        if (n == 0)
            fail("Cannot write file", ENOSPC);
        written += static_cast<std::size_t>(n);
    }
    if (::close(file.Release()) != 0) {
        const int error = errno;
        ::unlink(temporary.c_str());
        throw RunError("Cannot write file \"" + path + "\". " + SystemMessage(error));
    }
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        const int error = errno;
        ::unlink(temporary.c_str());
        throw RunError("Cannot create file \"" + path + "\". " + SystemMessage(error));
    }
}

} // namespace genioconv
