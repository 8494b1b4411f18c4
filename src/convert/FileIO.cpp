#include "convert/FileIO.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "geometry/Errors.h"

namespace genioconv {

namespace {

std::string SystemMessage(int error) { return std::strerror(error); }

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

std::string ReadFileBytes(const std::string& path) {
    FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (file.Get() < 0)
        throw RunError("Cannot open file \"" + path + "\". " + SystemMessage(errno));
    struct stat info {};
    if (::fstat(file.Get(), &info) != 0 || S_ISDIR(info.st_mode))
        throw RunError("Cannot open file \"" + path + "\". " + SystemMessage(S_ISDIR(info.st_mode) ? EISDIR : errno));
    std::string bytes;
    if (info.st_size > 0)
        bytes.reserve(static_cast<std::size_t>(info.st_size));
    char buffer[1 << 16];
    for (;;) {
        const ssize_t n = ::read(file.Get(), buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            throw RunError("Cannot read file \"" + path + "\". " + SystemMessage(errno));
        }
        if (n == 0)
            break;
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
    return bytes;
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
