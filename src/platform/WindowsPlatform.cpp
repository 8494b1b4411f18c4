// The platform on Windows: every name is opened through its UTF-16 form, the command line is read
// as UTF-16, large blocks come from VirtualAlloc, the replace is MoveFileExW.
#include "platform/Platform.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <iostream>
#include <mutex>
#include <streambuf>

// windows.h comes before every other Windows header.
// clang-format off
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#include <shellapi.h>
// clang-format on

namespace genioconv::platform {

const ErrorCode ErrorDiskFull = ERROR_DISK_FULL;
const ErrorCode ErrorExists = ERROR_ALREADY_EXISTS;
// Windows has no error for a folder opened as a file: this one is the program's own (bit 29 marks
// the codes that applications define) and ErrorText words it.
const ErrorCode ErrorIsFolder = 0x20000001;

namespace {

std::wstring Widen(const std::string& text) {
    if (text.empty())
        return {};
    const int size = static_cast<int>(text.size());
    // Names are UTF-8 inside the program; bytes that are not can only be in the ANSI code page.
    UINT codePage = CP_UTF8;
    int length = ::MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, text.data(), size, nullptr, 0);
    if (length == 0) {
        codePage = CP_ACP;
        length = ::MultiByteToWideChar(codePage, 0, text.data(), size, nullptr, 0);
    }
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    ::MultiByteToWideChar(codePage, 0, text.data(), size, wide.data(), length);
    return wide;
}

std::string Narrow(const wchar_t* text, std::size_t count) {
    if (count == 0)
        return {};
    const int size = static_cast<int>(count);
    const int length = ::WideCharToMultiByte(CP_UTF8, 0, text, size, nullptr, 0, nullptr, nullptr);
    std::string narrow(static_cast<std::size_t>(length), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text, size, narrow.data(), length, nullptr, nullptr);
    return narrow;
}

// A handle to what a name leads to, opened only to ask about it: no read or write right is
// needed, folders open too, and links are followed.
HANDLE OpenForQuery(const std::string& path) {
    if (path.empty())
        return INVALID_HANDLE_VALUE;
    return ::CreateFileW(Widen(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

EntryKind KindOfHandle(HANDLE handle) {
    // A device (NUL, a console, a serial port) or a pipe is no file of a disk, and has no file
    // information to give.
    if (::GetFileType(handle) != FILE_TYPE_DISK)
        return EntryKind::Other;
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileInformationByHandle(handle, &info))
        return EntryKind::Missing;
    if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        return EntryKind::Folder;
    return EntryKind::File;
}

HANDLE Handle(std::intptr_t handle) {
    return reinterpret_cast<HANDLE>(handle);
}

// ReadFile and WriteFile take at most 4 GB at once.
constexpr std::size_t MaxTransfer = std::size_t{1} << 30;

} // namespace

bool IsOutOfRoom(ErrorCode error) {
    // 1295 is ERROR_DISK_QUOTA_EXCEEDED, which MinGW's headers do not name.
    return error == ERROR_DISK_FULL || error == ERROR_HANDLE_DISK_FULL || error == 1295 ||
           error == ERROR_FILE_TOO_LARGE;
}

std::string ErrorText(ErrorCode error) {
    if (error == ErrorIsFolder)
        return "Is a folder";
    wchar_t* buffer = nullptr;
    const DWORD length = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
        static_cast<DWORD>(error), 0, reinterpret_cast<LPWSTR>(&buffer), 0, nullptr);
    std::string text = length > 0 ? Narrow(buffer, length) : std::string();
    if (buffer != nullptr)
        ::LocalFree(buffer);
    while (!text.empty() &&
           (text.back() == '\n' || text.back() == '\r' || text.back() == ' ' || text.back() == '.'))
        text.pop_back();
    if (text.empty())
        text = "System error " + std::to_string(error);
    return text;
}

void* MapBlock(std::size_t bytes, bool /*askHugePages*/) {
    // Large pages need a right that ordinary users do not hold; committed pages that are never
    // touched cost no memory all the same.
    return ::VirtualAlloc(nullptr, bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
}

void UnmapBlock(void* block, std::size_t) noexcept {
    if (block != nullptr)
        ::VirtualFree(block, 0, MEM_RELEASE);
}

// Files are read rather than mapped here; mapping them as well waits until it is measured on
// Windows.
std::unique_ptr<MappedFile> MappedFile::Map(const File&) {
    return nullptr;
}

MappedFile::~MappedFile() = default;

bool MappedFile::Unchanged() const {
    return true;
}

EntryKind KindOf(const std::string& path) {
    const HANDLE handle = OpenForQuery(path);
    if (handle == INVALID_HANDLE_VALUE)
        return EntryKind::Missing;
    const EntryKind kind = KindOfHandle(handle);
    ::CloseHandle(handle);
    return kind;
}

namespace {

std::optional<FileIdentity> IdentityOfHandle(HANDLE handle) {
    std::optional<FileIdentity> identity;
    // The 128-bit identifier where the file system has one (ReFS needs it), else the 64-bit index.
    FILE_ID_INFO id{};
    BY_HANDLE_FILE_INFORMATION info{};
    if (::GetFileInformationByHandleEx(handle, FileIdInfo, &id, sizeof id)) {
        std::uint64_t high = 0;
        std::uint64_t low = 0;
        static_assert(sizeof id.FileId.Identifier == 2 * sizeof low);
        std::memcpy(&low, id.FileId.Identifier, sizeof low);
        std::memcpy(&high, id.FileId.Identifier + sizeof low, sizeof high);
        identity = FileIdentity{id.VolumeSerialNumber, high, low};
    } else if (::GetFileInformationByHandle(handle, &info)) {
        identity = FileIdentity{info.dwVolumeSerialNumber, 0,
                                (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow};
    }
    return identity;
}

std::optional<FileVersion> VersionOfHandle(HANDLE handle) {
    const std::optional<FileIdentity> identity = IdentityOfHandle(handle);
    FILE_BASIC_INFO times{};
    FILE_STANDARD_INFO standard{};
    if (!identity || !::GetFileInformationByHandleEx(handle, FileBasicInfo, &times, sizeof times) ||
        !::GetFileInformationByHandleEx(handle, FileStandardInfo, &standard, sizeof standard))
        return std::nullopt;
    return FileVersion{*identity, static_cast<std::uint64_t>(standard.EndOfFile.QuadPart),
                       times.LastWriteTime.QuadPart, times.ChangeTime.QuadPart};
}

} // namespace

std::optional<FileIdentity> IdentityOf(const std::string& path) {
    const HANDLE handle = OpenForQuery(path);
    if (handle == INVALID_HANDLE_VALUE)
        return std::nullopt;
    const std::optional<FileIdentity> identity = IdentityOfHandle(handle);
    ::CloseHandle(handle);
    return identity;
}

std::optional<FileVersion> VersionOf(const std::string& path) {
    const HANDLE handle = OpenForQuery(path);
    if (handle == INVALID_HANDLE_VALUE)
        return std::nullopt;
    const std::optional<FileVersion> version = VersionOfHandle(handle);
    ::CloseHandle(handle);
    return version;
}

File File::OpenForReading(const std::string& path, ErrorCode& error) {
    File file;
    // Others may go on reading and writing the file meanwhile, as they may on other systems.
    const HANDLE handle = ::CreateFileW(
        Widen(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        error = static_cast<ErrorCode>(::GetLastError());
        // A folder cannot be opened as a file: say so rather than "access denied".
        if (error == ERROR_ACCESS_DENIED && KindOf(path) == EntryKind::Folder)
            error = ErrorIsFolder;
        return file;
    }
    file.handle_ = reinterpret_cast<std::intptr_t>(handle);
    error = 0;
    return file;
}

File File::CreateNew(const std::string& path, ErrorCode& error) {
    File file;
    // Others may not read or write it meanwhile, but it may be removed: a console closed while it
    // is written removes it (EndCleanlyWhenStopped).
    const HANDLE handle = ::CreateFileW(Widen(path).c_str(), GENERIC_WRITE, FILE_SHARE_DELETE, nullptr,
                                        CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        error = static_cast<ErrorCode>(::GetLastError());
        if (error == ERROR_FILE_EXISTS)
            error = ErrorExists;
        return file;
    }
    file.handle_ = reinterpret_cast<std::intptr_t>(handle);
    error = 0;
    return file;
}

File File::CreateNameless(const std::string&, ErrorCode& error) {
    // Every file has a name here; see ScratchFile for one that goes when its handle does.
    error = ERROR_NOT_SUPPORTED;
    return File();
}

File File::CreateScratch(const std::string& folder, ErrorCode& error) {
    File file;
    static std::atomic<unsigned> counter{0};
    const std::wstring base = Widen(folder.empty() ? std::string(".") : folder) + L"\\genioconv-scratch-" +
                              std::to_wstring(::GetCurrentProcessId()) + L"-";
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::wstring name =
            base + std::to_wstring(counter++) + L"-" + std::to_wstring(::GetTickCount64());
        // Windows deletes it when its last handle closes, also when the program is ended outright.
        const HANDLE handle =
            ::CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                          FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
        if (handle != INVALID_HANDLE_VALUE) {
            file.handle_ = reinterpret_cast<std::intptr_t>(handle);
            error = 0;
            return file;
        }
        error = static_cast<ErrorCode>(::GetLastError());
        if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS)
            break;
    }
    return file;
}

std::string TemporaryFolder() {
    wchar_t folder[MAX_PATH + 1];
    const DWORD length = ::GetTempPathW(MAX_PATH + 1, folder);
    if (length == 0 || length > MAX_PATH)
        return ".";
    std::size_t size = length;
    while (size > 1 && (folder[size - 1] == L'\\' || folder[size - 1] == L'/'))
        --size;
    return Narrow(folder, size);
}

File File::Standard(int which) {
    File file;
    HANDLE duplicate = INVALID_HANDLE_VALUE;
    const HANDLE process = ::GetCurrentProcess();
    if (::DuplicateHandle(process, ::GetStdHandle(which == 0 ? STD_INPUT_HANDLE : STD_OUTPUT_HANDLE), process,
                          &duplicate, 0, FALSE, DUPLICATE_SAME_ACCESS))
        file.handle_ = reinterpret_cast<std::intptr_t>(duplicate);
    return file;
}

IoResult File::ReadAt(std::uint64_t offset, void* data, std::size_t size) {
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(offset);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    DWORD done = 0;
    if (!::ReadFile(Handle(handle_), data, static_cast<DWORD>(std::min(size, MaxTransfer)), &done, &at)) {
        const DWORD error = ::GetLastError();
        if (error == ERROR_HANDLE_EOF)
            return {0, 0};
        return {0, static_cast<ErrorCode>(error)};
    }
    return {done, 0};
}

ErrorCode File::LinkInto(const std::string&) {
    return ERROR_NOT_SUPPORTED;
}

void File::TakeAccessOf(const std::string&) {
    // A file made in a folder takes the folder's access rules; Windows users expect no more.
}

bool File::WrittenBackBeforeReplacing() const {
    // Windows puts a file in the place of another without writing its bytes first.
    return false;
}

void File::StartWriteBack(std::uint64_t, std::uint64_t) {}

void File::LetGoOfCachedBytes() {}

bool File::IsOpen() const {
    return handle_ != -1;
}

bool File::Describe(EntryKind& kind, std::uint64_t& size, ErrorCode& error) const {
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileInformationByHandle(Handle(handle_), &info)) {
        error = static_cast<ErrorCode>(::GetLastError());
        return false;
    }
    kind = KindOfHandle(Handle(handle_));
    size = (std::uint64_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow;
    error = 0;
    return true;
}

IoResult File::Read(void* data, std::size_t size) {
    DWORD done = 0;
    if (!::ReadFile(Handle(handle_), data, static_cast<DWORD>(std::min(size, MaxTransfer)), &done, nullptr)) {
        const DWORD error = ::GetLastError();
        // The end of a pipe is the end of the text.
        if (error == ERROR_BROKEN_PIPE || error == ERROR_HANDLE_EOF)
            return {0, 0};
        return {0, static_cast<ErrorCode>(error)};
    }
    return {done, 0};
}

IoResult File::Write(const void* data, std::size_t size) {
    DWORD done = 0;
    if (!::WriteFile(Handle(handle_), data, static_cast<DWORD>(std::min(size, MaxTransfer)), &done, nullptr))
        return {0, static_cast<ErrorCode>(::GetLastError())};
    return {done, 0};
}

std::optional<FileVersion> File::Version() const {
    if (handle_ == -1)
        return std::nullopt;
    return VersionOfHandle(Handle(handle_));
}

ErrorCode File::Close() {
    if (handle_ == -1)
        return 0;
    const HANDLE handle = Handle(handle_);
    handle_ = -1;
    return ::CloseHandle(handle) ? 0 : static_cast<ErrorCode>(::GetLastError());
}

ErrorCode MoveIntoPlace(const std::string& source, const std::string& target, bool replace) {
    // A read-only target stays, as Windows users expect: Windows refuses to replace it, and asking
    // first gives the same answer where the file system would not (Wine, some network shares).
    const std::wstring wideTarget = Widen(target);
    const DWORD attributes = ::GetFileAttributesW(wideTarget.c_str());
    if (replace && attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0)
        return ERROR_ACCESS_DENIED;
    // Without MOVEFILE_REPLACE_EXISTING the move fails on a target that is there, in one step.
    if (::MoveFileExW(Widen(source).c_str(), wideTarget.c_str(),
                      (replace ? MOVEFILE_REPLACE_EXISTING : 0) | MOVEFILE_WRITE_THROUGH))
        return 0;
    const DWORD error = ::GetLastError();
    return error == ERROR_FILE_EXISTS ? ErrorExists : static_cast<ErrorCode>(error);
}

std::string FinalName(const std::string& path, ErrorCode& error) {
    // Symbolic links need a right that ordinary users lack here, and a link's target is written
    // through by the file system itself: the name is the name.
    error = 0;
    return path;
}

ErrorCode RemoveFile(const std::string& path) {
    return ::DeleteFileW(Widen(path).c_str()) ? 0 : static_cast<ErrorCode>(::GetLastError());
}

std::size_t FolderLength(const std::string& path) {
    // "C:site.12da" lies in the current folder of drive C.
    const std::size_t separator = path.find_last_of("/\\:");
    return separator == std::string::npos ? 0 : separator + 1;
}

unsigned long ProcessId() {
    return ::GetCurrentProcessId();
}

std::vector<std::string> CommandLineArguments(int argc, const char* const* argv) {
    // main's argv is in the ANSI code page, which cannot hold every letter of a file name.
    int count = 0;
    wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    if (wide == nullptr)
        return std::vector<std::string>(argv, argv + argc);
    std::vector<std::string> arguments;
    arguments.reserve(static_cast<std::size_t>(count));
    for (int k = 0; k < count; ++k)
        arguments.push_back(Narrow(wide[k], std::wcslen(wide[k])));
    ::LocalFree(wide);
    return arguments;
}

namespace {

// A stream to a console window: the program's UTF-8 goes out as UTF-16 through WriteConsoleW, so
// that every letter shows whatever code page the console has.
class ConsoleBuffer : public std::streambuf {
public:
    explicit ConsoleBuffer(HANDLE console) : console_(console) { setp(buffer_, buffer_ + sizeof buffer_); }

protected:
    int_type overflow(int_type c) override {
        if (Flush() != 0)
            return traits_type::eof();
        if (!traits_type::eq_int_type(c, traits_type::eof())) {
            *pptr() = traits_type::to_char_type(c);
            pbump(1);
        }
        return traits_type::not_eof(c);
    }
    int sync() override { return Flush(); }

private:
    // Writes what the buffer holds up to its last whole UTF-8 sequence; the start of a sequence
    // waits for the rest of it.
    int Flush() {
        const std::size_t count = static_cast<std::size_t>(pptr() - pbase());
        std::size_t whole = count;
        for (std::size_t back = 1; back <= std::min<std::size_t>(3, count); ++back) {
            const auto byte = static_cast<unsigned char>(buffer_[count - back]);
            if ((byte & 0xC0) == 0x80)
                continue;
            const std::size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
            if (length > back)
                whole = count - back;
            break;
        }
        int result = 0;
        if (whole > 0) {
            const int size = static_cast<int>(whole);
            const int length = ::MultiByteToWideChar(CP_UTF8, 0, buffer_, size, nullptr, 0);
            std::wstring wide(static_cast<std::size_t>(length), L'\0');
            ::MultiByteToWideChar(CP_UTF8, 0, buffer_, size, wide.data(), length);
            DWORD written = 0;
            if (!::WriteConsoleW(console_, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr))
                result = -1;
        }
        std::memmove(buffer_, buffer_ + whole, count - whole);
        setp(buffer_, buffer_ + sizeof buffer_);
        pbump(static_cast<int>(count - whole));
        return result;
    }

    HANDLE console_;
    char buffer_[4096];
};

// A console behind a standard handle, or nullptr.
HANDLE ConsoleOf(DWORD standardHandle, DWORD& mode) {
    const HANDLE handle = ::GetStdHandle(standardHandle);
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE || !::GetConsoleMode(handle, &mode))
        return nullptr;
    return handle;
}

DWORD startErrorMode = 0;

void RestoreTerminal() {
    ::SetConsoleMode(::GetStdHandle(STD_ERROR_HANDLE), startErrorMode);
}

} // namespace

void SetUpTerminal() {
    DWORD outputMode = 0;
    if (const HANDLE output = ConsoleOf(STD_OUTPUT_HANDLE, outputMode)) {
        // Never destroyed: the stream may still be flushed while the program ends.
        std::cout.flush();
        std::cout.rdbuf(new ConsoleBuffer(output));
    }
    if (const HANDLE error = ConsoleOf(STD_ERROR_HANDLE, startErrorMode)) {
        std::cerr.flush();
        std::cerr.rdbuf(new ConsoleBuffer(error));
        // "\033[K" wipes the progress line where the console knows escape sequences (Windows 10
        // on); the console gets its own mode back when the program ends.
        if (::SetConsoleMode(error,
                             startErrorMode | ENABLE_PROCESSED_OUTPUT | ENABLE_VIRTUAL_TERMINAL_PROCESSING))
            std::atexit(RestoreTerminal);
    }
}

bool StandardOutputIsTerminal() {
    const HANDLE out = ::GetStdHandle(STD_OUTPUT_HANDLE);
    return out != nullptr && out != INVALID_HANDLE_VALUE && ::GetFileType(out) == FILE_TYPE_CHAR;
}

namespace {

// The temporary files to remove when the console is closed or Ctrl+C pressed. The console's
// handler runs on a thread of its own while the others go on.
struct TemporarySlot {
    std::atomic<bool> InUse{false};
    std::atomic<bool> Ready{false};
    std::wstring Path;
};
constexpr int TemporarySlots = 256;
TemporarySlot Temporaries[TemporarySlots];
std::atomic<bool> ProgressLineShown{false};

BOOL WINAPI OnConsoleStop(DWORD event) {
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT && event != CTRL_CLOSE_EVENT)
        return FALSE;
    if (ProgressLineShown.load())
        std::fputs("\r\033[K", stderr);
    for (TemporarySlot& slot : Temporaries)
        if (slot.Ready.load(std::memory_order_acquire))
            ::DeleteFileW(slot.Path.c_str());
    // Windows' own handler ends the program, with the exit status of an interrupt.
    return FALSE;
}

} // namespace

void EndCleanlyWhenStopped() {
    static std::once_flag installed;
    std::call_once(installed, [] { ::SetConsoleCtrlHandler(OnConsoleStop, TRUE); });
}

int RememberTemporary(const std::string& path) noexcept {
    for (int k = 0; k < TemporarySlots; ++k) {
        TemporarySlot& slot = Temporaries[k];
        if (slot.InUse.exchange(true))
            continue;
        try {
            slot.Path = Widen(path);
        } catch (...) {
            slot.InUse.store(false);
            return -1;
        }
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

bool StandardErrorIsTerminal() {
    const HANDLE err = ::GetStdHandle(STD_ERROR_HANDLE);
    DWORD mode = 0;
    return err != nullptr && err != INVALID_HANDLE_VALUE && ::GetConsoleMode(err, &mode) &&
           (mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0;
}

} // namespace genioconv::platform

// ---- the processors this program may use -----------------------------------------------------

#include <bit>
#include <cstdint>
#include <thread>

namespace genioconv::platform {

unsigned UsableProcessors() {
    // A process whose threads run in several processor groups has no one mask: both come back 0.
    DWORD_PTR process = 0, system = 0;
    if (::GetProcessAffinityMask(::GetCurrentProcess(), &process, &system) && process != 0)
        return static_cast<unsigned>(std::popcount(static_cast<std::uint64_t>(process)));
    const unsigned all = std::thread::hardware_concurrency();
    return all == 0 ? 1 : all;
}

} // namespace genioconv::platform
