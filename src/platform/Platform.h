// What differs between the systems genioconv runs on, behind one interface: memory for large
// buffers, files opened by name, the atomic replace of a file, the terminal and the command-line
// arguments. Names of files are UTF-8 on every system; each system opens them in its own form.
// PosixPlatform.cpp and WindowsPlatform.cpp implement it; the build picks one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace genioconv::platform {

// A system error: errno on POSIX systems, GetLastError() on Windows. 0 is no error.
using ErrorCode = int;

// The errors that the callers name themselves.
extern const ErrorCode ErrorDiskFull; // no room left on the disk
extern const ErrorCode ErrorIsFolder; // a folder where a file was wanted
extern const ErrorCode ErrorExists;   // a file of that name is already there

// True for the errors that say there is no room to write: a full disk, a spent quota, a file
// size limit.
bool IsOutOfRoom(ErrorCode error);

// The system's own words for an error, without a final full stop or line break.
std::string ErrorText(ErrorCode error);

// Memory straight from the system for a large buffer: `bytes` bytes, nullptr when there is none.
// Pages never touched cost no memory. The block starts on a huge page boundary, so that where the
// system hands out huge pages of its own accord the block can be made of them. With `askHugePages`
// it is also advised to (Linux: MADV_HUGEPAGE), which makes the system work for them at the first
// touch: worth it for a block filled once from a file, dearer than it saves for buffers that grow
// by copying into ever larger blocks (measured on the bench inputs: bench/RESULTS.md).
void* MapBlock(std::size_t bytes, bool askHugePages = false);
// Returns a block of MapBlock, given the same size.
void UnmapBlock(void* block, std::size_t bytes) noexcept;

// What a name leads to, following links.
enum class EntryKind { Missing, File, Folder, Other };
EntryKind KindOf(const std::string& path);

// What tells one file from every other, the same through every name that leads to it (links,
// "..", another letter case where the file system ignores case).
struct FileIdentity {
    std::uint64_t Volume = 0;
    std::uint64_t High = 0;
    std::uint64_t Low = 0;
    bool operator==(const FileIdentity&) const = default;
};
// The identity of the file a name leads to; nothing when there is none.
std::optional<FileIdentity> IdentityOf(const std::string& path);

// What moves on whenever a file's bytes change: which file it is, its size, its time of last
// change, and the time that anything about it last changed (POSIX: the status change time; Windows:
// the change time). A program that writes a file and then sets its time of last change back, as
// a copy that keeps times does, still moves the last of these on: no program sets it on POSIX.
struct FileVersion {
    FileIdentity Identity;
    std::uint64_t Size = 0;
    std::int64_t ChangedAt = 0;      // time of last change of the bytes, in the system's units
    std::int64_t EntryChangedAt = 0; // time of the last change of anything about the file
    bool operator==(const FileVersion&) const = default;
};
// The version of the file a name leads to, following links; nothing when there is none.
std::optional<FileVersion> VersionOf(const std::string& path);

// Bytes moved by a read or a write, or the error that stopped it.
struct IoResult {
    std::size_t Bytes = 0;
    ErrorCode Error = 0;
};

// An open file, closed when it goes out of scope.
class File {
public:
    File() = default;
    ~File();
    File(File&& other) noexcept;
    File& operator=(File&& other) noexcept;
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    // Opens an existing file for reading. On failure the file is not open and `error` says why.
    static File OpenForReading(const std::string& path, ErrorCode& error);
    // Creates a file for writing that must not exist yet.
    static File CreateNew(const std::string& path, ErrorCode& error);
    // Creates a file for reading and writing in `folder` ("" for the current folder) that has no
    // name: it vanishes with its last handle, also when the program is killed or the machine
    // stops, unless LinkInto gives it one. Not open (with `error`) where the system makes no such
    // files or the folder's file system cannot (the caller then makes a named file).
    static File CreateNameless(const std::string& folder, ErrorCode& error);
    // Creates a file for reading and writing in `folder` that goes with its handle, whatever ends
    // the program: nameless where the system allows (CreateNameless), removed from its folder at
    // once elsewhere on POSIX systems, deleted by Windows when the handle closes. For scratch data
    // the program reads back itself (ReadAt).
    static File CreateScratch(const std::string& folder, ErrorCode& error);
    // A handle of its own on standard input (0) or standard output (1): closing it leaves the
    // stream open.
    static File Standard(int which);

    bool IsOpen() const;
    // The kind and size of the open file; false (with `error`) when the system cannot tell.
    bool Describe(EntryKind& kind, std::uint64_t& size, ErrorCode& error) const;
    // Reads up to `size` bytes; 0 bytes without an error is the end of the file.
    IoResult Read(void* data, std::size_t size);
    // Writes up to `size` bytes; fewer may be written.
    IoResult Write(const void* data, std::size_t size);
    // Closes the file; the error of the close, which may be the first news of a failed write.
    ErrorCode Close();
    // The version of the open file; nothing when the system cannot tell.
    std::optional<FileVersion> Version() const;
    // Reads up to `size` bytes from `offset`, whatever has been read or written before.
    IoResult ReadAt(std::uint64_t offset, void* data, std::size_t size);
    // Gives a file of CreateNameless the name `path` in its folder; ErrorExists when anything of
    // that name is there already, which is left as it is.
    ErrorCode LinkInto(const std::string& path);
    // Gives the open file the permissions of the file `like` and, where the program may set it,
    // its owner: a file written anew in the place of another keeps what the other allowed.
    void TakeAccessOf(const std::string& like);
    // True when the file's file system writes every byte of a file back to the disk before the
    // file takes the place of another (ext4 does, so that a crash cannot leave an empty file in
    // the place of a whole one): putting a large file in place then waits for all of its bytes.
    bool WrittenBackBeforeReplacing() const;
    // Asks the system to start putting `size` bytes from `offset` on the disk now, without
    // waiting for them (nothing where the system has no such call).
    void StartWriteBack(std::uint64_t offset, std::uint64_t size);
    // Tells the system that the bytes the file holds will not be read again: what it keeps of them
    // in its cache may go (nothing where the system has no such call).
    void LetGoOfCachedBytes();

private:
    friend class MappedFile;
    std::intptr_t handle_ = -1;
};

// An open file's bytes seen where they lie in the system's file cache (a private, read-only
// mapping): a large input is then neither copied nor given fresh memory, which is most of the
// cost of reading it.
//
// Another program may shorten the file while it is mapped (an export written anew). Reading a
// part that is gone would end the process (SIGBUS); instead that part reads as NUL bytes from
// then on, and Unchanged() turns false. The same holds for a part the system can no longer read.
class MappedFile {
public:
    // Maps the whole of an open plain file that is not empty, with a handle of its own on it.
    // Nothing where the system does not map files this way (the caller reads the file instead),
    // cannot map this one, or when the guard against lost parts already watches as many mappings
    // as it can (a slot comes free when a mapping goes).
    static std::unique_ptr<MappedFile> Map(const File& file);
    ~MappedFile();
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    const char* Data() const { return data_; }
    std::size_t Size() const { return size_; }

    // False once the file is not as it was when mapped: a part of it lost, or its version (size,
    // times of change) not the same. The bytes seen may then be a mix of old and new.
    bool Unchanged() const;

private:
    MappedFile() = default;
    const char* data_ = nullptr;
    std::size_t size_ = 0;
    int slot_ = -1;             // where the guard against lost parts knows the mapping
    std::intptr_t handle_ = -1; // the mapping's own handle on the file
    FileVersion version_;       // the file's version when mapped
};

// Puts `source` in the place of `target` in one step: whoever opens `target` meanwhile finds the
// old file whole or the new one whole. Both names lie in one folder. Without `replace` a target
// that is there (however it got there, up to the last moment) is left as it is: ErrorExists.
// Returns the error, or 0.
ErrorCode MoveIntoPlace(const std::string& source, const std::string& target, bool replace = true);
// The system's folder for temporary files (TMPDIR, TEMP): where scratch files go.
std::string TemporaryFolder();

// The name that writing to `path` finally writes: `path` itself, or, when it is a symbolic link,
// the name the chain of links ends at (which need not exist yet), as a shell's ">" writes through
// a link. `error` is set when the chain cannot be followed (a loop).
std::string FinalName(const std::string& path, ErrorCode& error);
// Removes a file; returns the error, or 0.
ErrorCode RemoveFile(const std::string& path);

// Where the folder part of a path ends: the length of the folder with its last separator, 0 for
// a bare name.
std::size_t FolderLength(const std::string& path);

// This process's number, for names that no other running process uses.
unsigned long ProcessId();

// The program's command-line arguments as UTF-8, the program's name first. `argc` and `argv` are
// main's; a system that hands them over in another form reads them afresh.
std::vector<std::string> CommandLineArguments(int argc, const char* const* argv);

// Sets up the terminal, where there is one, for the program's messages that go to std::cout and
// std::cerr: UTF-8 text, and lines rewritten in place. A terminal that needed other settings gets
// its own back when the program exits (through atexit): flush what is written before then.
void SetUpTerminal();

// True when standard error is a terminal that shows a line rewritten in place ("\r", and
// "\033[K" to wipe it), once SetUpTerminal has run.
bool StandardErrorIsTerminal();

// True when standard output goes to a terminal (a console window).
bool StandardOutputIsTerminal();

// The end of a program stopped from outside. After this, an interrupt, a termination request or
// a hang-up (Ctrl+C, a closed console on Windows) first removes every temporary file that is
// remembered and wipes a progress line that is shown, then ends the program as the signal would
// have (a shell sees 128 + the signal). A write past the file size limit fails as a write ("File
// too large") rather than ending the program. Once per process, by a program's main: a library
// leaves the process's signals alone. A signal that the program was started to ignore stays
// ignored.
void EndCleanlyWhenStopped();
// A temporary file to remove should the program be stopped; the handle to forget it by (-1 when
// there is no room to remember it: it then goes only on the ways out the program itself takes).
int RememberTemporary(const std::string& path) noexcept;
void ForgetTemporary(int handle) noexcept;
// Whether a progress line is on the terminal, to be wiped should the program be stopped.
void SetProgressLineShown(bool shown) noexcept;

// How many processors this program may run on: those of its affinity mask (Linux: the calling
// thread's, which new threads inherit; Windows: the process's), which a container's CPU set or
// `taskset` narrows; every processor of the machine where the system cannot tell. At least 1.
unsigned UsableProcessors();

} // namespace genioconv::platform
