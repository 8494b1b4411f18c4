// The platform on Linux and other POSIX systems: names are bytes passed as they are, large blocks
// are mappings in huge pages, input files are mapped where they lie, the replace is rename(2).
#include "platform/Platform.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/mman.h>
#include <sys/stat.h>
#if defined(__linux__)
#include <sys/vfs.h>
#endif
#include <unistd.h>

namespace genioconv::platform {

const ErrorCode ErrorDiskFull = ENOSPC;
const ErrorCode ErrorIsFolder = EISDIR;
const ErrorCode ErrorExists = EEXIST;

bool IsOutOfRoom(ErrorCode error) {
    return error == ENOSPC || error == EFBIG
#ifdef EDQUOT
           || error == EDQUOT
#endif
        ;
}

std::string ErrorText(ErrorCode error) {
    return std::strerror(error);
}

namespace {

constexpr std::size_t HugePage = std::size_t{2} << 20;

std::size_t RoundUp(std::size_t bytes) {
    return (bytes + HugePage - 1) & ~(HugePage - 1);
}

EntryKind KindOfMode(mode_t mode) {
    if (S_ISREG(mode))
        return EntryKind::File;
    if (S_ISDIR(mode))
        return EntryKind::Folder;
    return EntryKind::Other;
}

} // namespace

void* MapBlock(std::size_t bytes, bool askHugePages) {
    const std::size_t size = RoundUp(bytes);
    if (size < bytes || size + HugePage < size)
        return nullptr;
    // Map one huge page more than needed and trim both ends, so that the block starts on a huge
    // page boundary.
    void* mapped =
        ::mmap(nullptr, size + HugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED)
        return nullptr;
    const auto start = reinterpret_cast<std::uintptr_t>(mapped);
    const std::uintptr_t aligned = (start + HugePage - 1) & ~(std::uintptr_t{HugePage} - 1);
    if (aligned > start)
        ::munmap(mapped, aligned - start);
    if (const std::size_t after = start + size + HugePage - (aligned + size); after > 0)
        ::munmap(reinterpret_cast<void*>(aligned + size), after);
    void* block = reinterpret_cast<void*>(aligned);
#ifdef MADV_HUGEPAGE
    // Only advice: where huge pages are off, the block is made of ordinary pages.
    if (askHugePages)
        ::madvise(block, size, MADV_HUGEPAGE);
#else
    (void)askHugePages;
#endif
    return block;
}

void UnmapBlock(void* block, std::size_t bytes) noexcept {
    if (block != nullptr)
        ::munmap(block, RoundUp(bytes));
}

EntryKind KindOf(const std::string& path) {
    struct stat info {};
    if (path.empty() || ::stat(path.c_str(), &info) != 0)
        return EntryKind::Missing;
    return KindOfMode(info.st_mode);
}

namespace {

FileIdentity IdentityOfStat(const struct stat& info) {
    return FileIdentity{static_cast<std::uint64_t>(info.st_dev), 0, static_cast<std::uint64_t>(info.st_ino)};
}

std::int64_t Nanoseconds(const struct timespec& time) {
    return static_cast<std::int64_t>(time.tv_sec) * 1000000000 + time.tv_nsec;
}

FileVersion VersionOfStat(const struct stat& info) {
    return FileVersion{IdentityOfStat(info), info.st_size > 0 ? static_cast<std::uint64_t>(info.st_size) : 0,
                       Nanoseconds(info.st_mtim), Nanoseconds(info.st_ctim)};
}

} // namespace

std::optional<FileIdentity> IdentityOf(const std::string& path) {
    struct stat info {};
    if (path.empty() || ::stat(path.c_str(), &info) != 0)
        return std::nullopt;
    return IdentityOfStat(info);
}

std::optional<FileVersion> VersionOf(const std::string& path) {
    struct stat info {};
    if (path.empty() || ::stat(path.c_str(), &info) != 0)
        return std::nullopt;
    return VersionOfStat(info);
}

File File::OpenForReading(const std::string& path, ErrorCode& error) {
    File file;
    file.handle_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    error = file.handle_ < 0 ? errno : 0;
    return file;
}

File File::CreateNew(const std::string& path, ErrorCode& error) {
    File file;
    file.handle_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    error = file.handle_ < 0 ? errno : 0;
    return file;
}

File File::CreateNameless(const std::string& folder, ErrorCode& error) {
    File file;
#if defined(O_TMPFILE)
    // The file gets its name through its entry in /proc (linkat(2)), which ordinary users may
    // use: without /proc it could never be named, so it is not made.
    static const bool procFiles = ::access("/proc/self/fd", X_OK) == 0;
    if (!procFiles) {
        error = EOPNOTSUPP;
        return file;
    }
    file.handle_ = ::open(folder.empty() ? "." : folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
    error = file.handle_ < 0 ? errno : 0;
#else
    (void)folder;
    error = EOPNOTSUPP;
#endif
    return file;
}

File File::CreateScratch(const std::string& folder, ErrorCode& error) {
    File file = CreateNameless(folder, error);
    if (file.IsOpen())
        return file;
    // A name of its own, removed at once: the open handle keeps the file until it closes.
    std::string pattern = (folder.empty() ? std::string(".") : folder) + "/genioconv-scratch-XXXXXX";
    file.handle_ = ::mkostemp(pattern.data(), O_CLOEXEC);
    error = file.handle_ < 0 ? errno : 0;
    if (file.handle_ >= 0)
        ::unlink(pattern.c_str());
    return file;
}

std::string TemporaryFolder() {
    const char* folder = std::getenv("TMPDIR");
    return folder && *folder ? folder : "/tmp";
}

File File::Standard(int which) {
    File file;
    file.handle_ = ::fcntl(which == 0 ? STDIN_FILENO : STDOUT_FILENO, F_DUPFD_CLOEXEC, 0);
    return file;
}

IoResult File::ReadAt(std::uint64_t offset, void* data, std::size_t size) {
    for (;;) {
        const ssize_t n = ::pread(static_cast<int>(handle_), data, size, static_cast<off_t>(offset));
        if (n >= 0)
            return {static_cast<std::size_t>(n), 0};
        if (errno != EINTR)
            return {0, errno};
    }
}

ErrorCode File::LinkInto(const std::string& path) {
    char entry[64];
    std::snprintf(entry, sizeof entry, "/proc/self/fd/%d", static_cast<int>(handle_));
    if (::linkat(AT_FDCWD, entry, AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0)
        return 0;
    return errno;
}

void File::TakeAccessOf(const std::string& like) {
    struct stat info {};
    if (::stat(like.c_str(), &info) != 0)
        return;
    // The owner first: a change of owner clears the set-user and set-group bits that the mode
    // then gives back. Only the superuser may give a file away; anyone may pass it to a group of
    // their own.
    const int fd = static_cast<int>(handle_);
    if (::fchown(fd, info.st_uid, info.st_gid) != 0 &&
        ::fchown(fd, static_cast<uid_t>(-1), info.st_gid) != 0) {
        // The file stays the writer's own, as a copy would be.
    }
    ::fchmod(fd, info.st_mode & 07777);
}

bool File::WrittenBackBeforeReplacing() const {
#if defined(__linux__)
    // ext2, ext3 and ext4 share the number; of them ext4 is the one in use, and writes back a
    // file that replaces another unless mounted with noauto_da_alloc.
    constexpr long ExtFileSystem = 0xEF53;
    struct statfs info {};
    return handle_ >= 0 && ::fstatfs(static_cast<int>(handle_), &info) == 0 &&
           static_cast<long>(info.f_type) == ExtFileSystem;
#else
    return false;
#endif
}

void File::StartWriteBack(std::uint64_t offset, std::uint64_t size) {
#if defined(__linux__)
    if (handle_ >= 0 && size > 0)
        ::sync_file_range(static_cast<int>(handle_), static_cast<off_t>(offset), static_cast<off_t>(size),
                          SYNC_FILE_RANGE_WRITE);
#else
    (void)offset;
    (void)size;
#endif
}

void File::LetGoOfCachedBytes() {
#if defined(POSIX_FADV_DONTNEED)
    if (handle_ >= 0)
        ::posix_fadvise(static_cast<int>(handle_), 0, 0, POSIX_FADV_DONTNEED);
#endif
}

bool File::IsOpen() const {
    return handle_ >= 0;
}

bool File::Describe(EntryKind& kind, std::uint64_t& size, ErrorCode& error) const {
    struct stat info {};
    if (::fstat(static_cast<int>(handle_), &info) != 0) {
        error = errno;
        return false;
    }
    kind = KindOfMode(info.st_mode);
    size = info.st_size > 0 ? static_cast<std::uint64_t>(info.st_size) : 0;
    error = 0;
    return true;
}

IoResult File::Read(void* data, std::size_t size) {
    for (;;) {
        const ssize_t n = ::read(static_cast<int>(handle_), data, size);
        if (n >= 0)
            return {static_cast<std::size_t>(n), 0};
        if (errno != EINTR)
            return {0, errno};
    }
}

IoResult File::Write(const void* data, std::size_t size) {
    for (;;) {
        const ssize_t n = ::write(static_cast<int>(handle_), data, size);
        if (n >= 0)
            return {static_cast<std::size_t>(n), 0};
        if (errno != EINTR)
            return {0, errno};
    }
}

std::optional<FileVersion> File::Version() const {
    struct stat info {};
    if (handle_ < 0 || ::fstat(static_cast<int>(handle_), &info) != 0)
        return std::nullopt;
    return VersionOfStat(info);
}

ErrorCode File::Close() {
    if (handle_ < 0)
        return 0;
    const int fd = static_cast<int>(handle_);
    handle_ = -1;
    return ::close(fd) == 0 ? 0 : errno;
}

namespace {

// The guard against parts of a mapped file that are gone. A read from a page of a file mapping
// that lies past the file's end raises SIGBUS; the handler puts zero pages in place of the
// mapping from that page on, notes the loss and lets the read go on. The mappings it may act on
// are kept in a fixed table that the handler reads without locks or allocation.
struct GuardedMapping {
    std::atomic<bool> InUse{false};
    std::atomic<std::uintptr_t> Begin{0}; // 0 while the slot is being filled or emptied
    std::atomic<std::uintptr_t> End{0};
    std::atomic<bool> Lost{false};
};
constexpr int GuardedMappings = 256;
GuardedMapping Guarded[GuardedMappings];
struct sigaction PreviousBusAction {};
std::uintptr_t PageSize = 4096; // the system's, read when the handler is installed

void OnBusError(int, siginfo_t* info, void*) {
    // The interrupted code may be about to read errno.
    struct KeepErrno {
        int Saved = errno;
        ~KeepErrno() { errno = Saved; }
    } keepErrno;
    // Only a fault the system raised for a read carries the address read; a SIGBUS sent by a
    // program does not.
    if (info->si_code > 0) {
        const auto address = reinterpret_cast<std::uintptr_t>(info->si_addr);
        for (GuardedMapping& mapping : Guarded) {
            const std::uintptr_t begin = mapping.Begin.load(std::memory_order_acquire);
            if (begin == 0 || address < begin || address >= mapping.End.load(std::memory_order_acquire))
                continue;
            const std::uintptr_t from = address & ~(PageSize - 1);
            void* zeros = ::mmap(reinterpret_cast<void*>(from), mapping.End.load() - from, PROT_READ,
                                 MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0);
            if (zeros == MAP_FAILED)
                break;
            mapping.Lost.store(true);
            return;
        }
    }
    // Not a part of a guarded mapping: the action there was before takes the signal when the
    // read faults again.
    ::sigaction(SIGBUS, &PreviousBusAction, nullptr);
}

void InstallBusGuard() {
    static std::once_flag installed;
    std::call_once(installed, [] {
        PageSize = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
        struct sigaction action {};
        action.sa_sigaction = OnBusError;
        action.sa_flags = SA_SIGINFO;
        sigemptyset(&action.sa_mask);
        ::sigaction(SIGBUS, &action, &PreviousBusAction);
    });
}

} // namespace

std::unique_ptr<MappedFile> MappedFile::Map(const File& file) {
    struct stat info {};
    if (!file.IsOpen() || ::fstat(static_cast<int>(file.handle_), &info) != 0 || !S_ISREG(info.st_mode) ||
        info.st_size <= 0 || static_cast<std::uint64_t>(info.st_size) > SIZE_MAX)
        return nullptr;
    int slot = 0;
    for (bool expected = false; slot < GuardedMappings; ++slot, expected = false) {
        if (Guarded[slot].InUse.compare_exchange_strong(expected, true))
            break;
    }
    if (slot == GuardedMappings)
        return nullptr;
    std::unique_ptr<MappedFile> mapped(new MappedFile);
    mapped->slot_ = slot;
    mapped->size_ = static_cast<std::size_t>(info.st_size);
    mapped->version_ = VersionOfStat(info);
    mapped->handle_ = ::fcntl(static_cast<int>(file.handle_), F_DUPFD_CLOEXEC, 0);
    if (mapped->handle_ < 0)
        return nullptr;
    InstallBusGuard();
    // Pages are brought in as they are first read: a conversion that passes over most of a file
    // (its line index is built from reads of the file, not from the mapping) touches few of them.
    void* data = ::mmap(nullptr, mapped->size_, PROT_READ, MAP_PRIVATE, static_cast<int>(mapped->handle_), 0);
    if (data == MAP_FAILED)
        return nullptr;
    mapped->data_ = static_cast<const char*>(data);
    GuardedMapping& guard = Guarded[slot];
    guard.Lost.store(false);
    guard.End.store(reinterpret_cast<std::uintptr_t>(data) + mapped->size_, std::memory_order_release);
    guard.Begin.store(reinterpret_cast<std::uintptr_t>(data), std::memory_order_release);
    return mapped;
}

MappedFile::~MappedFile() {
    if (slot_ >= 0)
        Guarded[slot_].Begin.store(0, std::memory_order_release);
    if (data_ != nullptr)
        ::munmap(const_cast<char*>(data_), size_);
    if (handle_ >= 0)
        ::close(static_cast<int>(handle_));
    if (slot_ >= 0)
        Guarded[slot_].InUse.store(false, std::memory_order_release);
}

bool MappedFile::Unchanged() const {
    struct stat info {};
    // The status change time moves on with every write, also when the time of last change is set
    // back afterwards (a rewrite in place by a tool that keeps times).
    return !Guarded[slot_].Lost.load() && ::fstat(static_cast<int>(handle_), &info) == 0 &&
           VersionOfStat(info) == version_;
}

ErrorCode MoveIntoPlace(const std::string& source, const std::string& target, bool replace) {
    if (replace)
        return std::rename(source.c_str(), target.c_str()) == 0 ? 0 : errno;
#if defined(__linux__) && defined(RENAME_NOREPLACE)
    if (::renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
#endif
    // A second name that cannot be made where one is there, then the first one removed.
    if (::link(source.c_str(), target.c_str()) == 0) {
        ::unlink(source.c_str());
        return 0;
    }
    return errno;
}

std::string FinalName(const std::string& path, ErrorCode& error) {
    error = 0;
    std::string name = path;
    // As many links as the system itself follows before it gives up on a loop.
    for (int hops = 0; hops < 40; ++hops) {
        struct stat info {};
        if (name.empty() || ::lstat(name.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
            return name;
        char target[PATH_MAX];
        const ssize_t length = ::readlink(name.c_str(), target, sizeof target);
        if (length <= 0 || static_cast<std::size_t>(length) >= sizeof target)
            return name;
        std::string next(target, static_cast<std::size_t>(length));
        // A relative link is read from the folder the link lies in.
        if (next.front() != '/')
            next = name.substr(0, FolderLength(name)) + next;
        name = std::move(next);
    }
    error = ELOOP;
    return path;
}

ErrorCode RemoveFile(const std::string& path) {
    return ::unlink(path.c_str()) == 0 ? 0 : errno;
}

std::size_t FolderLength(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? 0 : slash + 1;
}

unsigned long ProcessId() {
    return static_cast<unsigned long>(::getpid());
}

std::vector<std::string> CommandLineArguments(int argc, const char* const* argv) {
    return std::vector<std::string>(argv, argv + argc);
}

void SetUpTerminal() {}

bool StandardErrorIsTerminal() {
    return ::isatty(STDERR_FILENO) == 1;
}

bool StandardOutputIsTerminal() {
    return ::isatty(STDOUT_FILENO) == 1;
}

namespace {

// The temporary files to remove on a stop, in a fixed table that the signal handler reads
// without locks or allocation. A slot's name is whole while Ready is set.
struct TemporarySlot {
    std::atomic<bool> InUse{false};
    std::atomic<bool> Ready{false};
    char Path[PATH_MAX];
};
constexpr int TemporarySlots = 256;
TemporarySlot Temporaries[TemporarySlots];
std::atomic<bool> ProgressLineShown{false};

void OnStop(int signal) {
    if (ProgressLineShown.load()) {
        static const char wipe[] = "\r\033[K";
        const ssize_t ignored = ::write(STDERR_FILENO, wipe, sizeof wipe - 1);
        (void)ignored;
    }
    for (TemporarySlot& slot : Temporaries)
        if (slot.Ready.load(std::memory_order_acquire))
            ::unlink(slot.Path);
    // Ended by the signal itself, so that whoever started the program sees why it ended.
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

} // namespace

void EndCleanlyWhenStopped() {
    static std::once_flag installed;
    std::call_once(installed, [] {
        for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
            struct sigaction before {};
            if (::sigaction(signal, nullptr, &before) == 0 && before.sa_handler == SIG_IGN)
                continue; // started to ignore it (nohup, a background job): it stays ignored
            struct sigaction action {};
            action.sa_handler = OnStop;
            sigemptyset(&action.sa_mask);
            for (const int other : {SIGINT, SIGTERM, SIGHUP})
                sigaddset(&action.sa_mask, other);
            ::sigaction(signal, &action, nullptr);
        }
        // A write past the file size limit then fails with EFBIG, as a full disk fails with ENOSPC.
        ::signal(SIGXFSZ, SIG_IGN);
    });
}

int RememberTemporary(const std::string& path) noexcept {
    if (path.size() >= PATH_MAX)
        return -1;
    for (int k = 0; k < TemporarySlots; ++k) {
        TemporarySlot& slot = Temporaries[k];
        if (slot.InUse.exchange(true))
            continue;
        std::memcpy(slot.Path, path.c_str(), path.size() + 1);
        slot.Ready.store(true, std::memory_order_release);
        return k;
    }
    return -1;
}

void ForgetTemporary(int handle) noexcept {
    if (handle < 0 || handle >= TemporarySlots)
        return;
    Temporaries[handle].Ready.store(false, std::memory_order_release);
    Temporaries[handle].InUse.store(false, std::memory_order_release);
}

void SetProgressLineShown(bool shown) noexcept {
    ProgressLineShown.store(shown);
}

} // namespace genioconv::platform

// ---- the processors this program may use -----------------------------------------------------

#include <thread>
#if defined(__linux__)
#include <sched.h>
#endif

namespace genioconv::platform {

unsigned UsableProcessors() {
#if defined(__linux__)
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof set, &set) == 0) {
        if (const int count = CPU_COUNT(&set); count > 0)
            return static_cast<unsigned>(count);
    } else if (errno == EINVAL) {
        // A machine of more processors than cpu_set_t holds: a set large enough for them.
        for (int processors = 2 * CPU_SETSIZE; processors <= (1 << 16); processors *= 2) {
            cpu_set_t* const large = CPU_ALLOC(processors);
            if (large == nullptr)
                break;
            const std::size_t size = CPU_ALLOC_SIZE(processors);
            CPU_ZERO_S(size, large);
            const bool read = ::sched_getaffinity(0, size, large) == 0;
            const int error = errno;
            const int count = read ? CPU_COUNT_S(size, large) : 0;
            CPU_FREE(large);
            if (count > 0)
                return static_cast<unsigned>(count);
            if (read || error != EINVAL)
                break;
        }
    }
#endif
    const unsigned all = std::thread::hardware_concurrency();
    return all == 0 ? 1 : all;
}

} // namespace genioconv::platform
