// Reading the input file and saving the output without ever leaving a half-written file. File
// names are UTF-8 on every system.
#pragma once

#include "base/Basics.h"
#include "convert/ConversionWorkers.h"
#include "platform/Platform.h"
#include "reader/InputLines.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace genioconv {

// The whole file as raw bytes. Throws RunError when it cannot be opened or read.
std::string ReadFileBytes(const std::string& path);

// The bytes of a 12d ASCII file to convert: the file itself, or, for a ZIP archive (.12daz), its
// single .12da member. Throws RunError when the file or archive cannot be read, or when an
// archive holds no .12da member or more than one.
std::string ReadInputBytes(const std::string& path);

// The lines of a 12d ASCII file to convert, read as ReadInputBytes does. A plain file in plain
// ASCII is indexed where it lies (mapped, where the system allows) or where it was read, without
// a copy. A plain file that another program changes while it is read or converted (mapped or
// not, however many inputs are loaded at once) shows it through BytesLost. `threads`: how many
// threads may index a large file at once (the calling thread among them).
InputLines LoadInputLines(const std::string& path, unsigned threads = 1);

// True when a file (not a folder) of that name exists, the name taken exactly as given.
bool FileExists(const std::string& path);

// True when a plain file of that name exists: not a folder, a device, a pipe or a socket.
bool IsPlainFile(const std::string& path);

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

// True when writing to either name would write one file: IsSameFile for names of existing files,
// and for names of files still to be written, the same place once both are made whole (the
// current folder, ".", "..", links in their folders). Two outputs of one run must never be one
// file: the second would replace the first.
bool NamesOneFile(const std::string& a, const std::string& b);

// The folder part of a path with its last separator ("" for a bare name), so that a name put
// after it lies beside the path's file.
std::string FolderOf(const std::string& path);

// The name by which the command line (and a library caller that asks for it) means standard input
// as an input and standard output as an output, as Unix tools do.
inline constexpr const char* StandardStream = "-";
bool IsStandardStream(const std::string& name);

// The lines of what standard input holds, read to its end: a 12d ASCII text, or a ZIP archive
// holding one, as ReadInputBytes reads a file. Throws RunError as LoadInputLines does.
InputLines LoadStandardInput();

// Whether saving may replace a file that is there when the saved file is put in place.
enum class IfExists { Replace, Refuse };

// The saved file was to take a name that nothing held when the run began, and a file of that name
// appeared meanwhile (another program, another run): it is left as it is, and nothing is saved.
class OutputExists : public SaveError {
public:
    explicit OutputExists(const std::string& path);
    // The file that appeared, named as the caller named it.
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

// Writes `text` to a file of its own beside `path`, then puts it in the place of `path` in one step.
// On any failure that file is dropped, an existing `path` is left as it was (also when it is
// read-only where the system protects such files), and RunError is thrown. Only a plain file is
// replaced, and only with IfExists::Replace (OutputExists otherwise): a device, a pipe or a folder
// of that name is refused (RunError) untouched. A symbolic link is written through: the file it
// leads to is replaced, the link stays. A file written in the place of another keeps the other's
// permissions (and owner, where the program may set it).
//
// Until it is in place the file has no name where the system allows (Linux), so that nothing is
// left of it whatever ends the program; elsewhere it is a temporary under a name that no file has,
// which is removed on every way out the program sees (EndCleanlyWhenStopped). `writeFn` performs
// the writes; tests pass one that fails to stand for a full disk. `progress`, when given, is told
// of the bytes written after each piece of SaveStep bytes and once at the end; whatever it throws
// (the user's Cancel) drops the file and goes on up.
using WriteFunction = platform::IoResult (*)(platform::File& file, const void* data, std::size_t size);
using SaveProgress = std::function<void(std::size_t written, std::size_t total)>;
inline constexpr std::size_t SaveStep = std::size_t{16} << 20;
void SaveOutputFile(const std::string& path, std::string_view text, WriteFunction writeFn = nullptr,
                    const SaveProgress& progress = {}, IfExists ifExists = IfExists::Replace);

// A file to save together with others.
struct OutputFile {
    std::string Path;
    std::string_view Text;
};
// Saves several files as SaveOutputFile saves one, all or nothing: every file is written to its
// temporary file first, and a failure anywhere, up to the last file going into place, leaves every
// target as it was. The targets go into place in the order given; every one but the last is read
// first to be put back should a later one fail, so the large file goes last. `progress` hears of
// the bytes of all the files together.
void SaveOutputFiles(const std::vector<OutputFile>& files, WriteFunction writeFn = nullptr,
                     const SaveProgress& progress = {}, IfExists ifExists = IfExists::Replace);

class ScratchFile;

// An output written piece by piece while the conversion goes on, so that it is never held whole in
// memory: the pieces go into a file of its own for `path` (as SaveOutputFile's), which Commit puts
// in its place. Left without Commit (a failure, a cancel, nothing worth saving) that file is
// dropped, and `path` was never touched. Every failure to create, write or place the file throws
// SaveError (OutputExists for a file that appeared meanwhile under IfExists::Refuse).
class StreamedOutputFile {
public:
    explicit StreamedOutputFile(std::string path, WriteFunction writeFn = nullptr,
                                IfExists ifExists = IfExists::Replace);
    // Standard output, named StandardStream: the pieces go out as they come (there is nothing to
    // put in place), and a failure part-way leaves what went out before it.
    struct ToStandardOutput {};
    explicit StreamedOutputFile(ToStandardOutput, IfExists ifExists = IfExists::Replace);
    // A scratch file, from its start: Commit keeps what was written there (nothing is put in
    // place), a write that fails for want of room says so to the scratch file (OutOfRoom).
    explicit StreamedOutputFile(ScratchFile& scratch);
    ~StreamedOutputFile();
    StreamedOutputFile(const StreamedOutputFile&) = delete;
    StreamedOutputFile& operator=(const StreamedOutputFile&) = delete;

    void Write(std::string_view bytes);
    // Work for the threads of a conversion beside the one that writes, for a file that is to
    // replace another on a file system that writes such a file back before the move: its bytes
    // put on the disk while the rest is still being made, so that putting it in place waits for
    // little. Nothing (null) for a new file, standard output or a scratch file. Its jobs end when
    // the file is committed or dropped (a failed write drops it); take it from the threads
    // (ConversionWorkers::Remove) before the file goes.
    ConversionWorkers::Source* WriteBackAside();
    // Puts the file in its place, together with `others` (small files saved with it, put in place
    // first): all of them or none, as SaveOutputFiles does. For standard output, the others are
    // saved once it has had every byte.
    void Commit(const std::vector<OutputFile>& others = {});

    const std::string& Path() const { return path_; }
    std::uint64_t Written() const { return written_; }

private:
    struct Pending;
    void Discard() noexcept;

    std::string path_;
    std::unique_ptr<Pending> pending_; // the file to put in place; none for standard output
    platform::File stream_;            // standard output
    ScratchFile* scratch_ = nullptr;   // the scratch file written into
    WriteFunction writeFn_;
    IfExists ifExists_;
    std::uint64_t written_ = 0;
    bool done_ = false;
};

// A file of its own in the system's temporary folder for an output converted before anyone has
// chosen where it goes (a desktop run asks after converting). It has no name there that outlives
// the program (Linux: none at all; other POSIX systems: removed as soon as it is made; Windows:
// deleted when the program lets go of it, however it ends), so that a program killed while its
// save dialog is open leaves nothing behind. The conversion writes it through a StreamedOutputFile
// made on it; SaveCopyOf copies it into place.
class ScratchFile {
public:
    // `writeFn` performs its writes (tests pass one that fails to stand for a full folder).
    explicit ScratchFile(WriteFunction writeFn = nullptr);
    // One that keeps nothing: what is written to it is counted and let go (to see what a
    // conversion comes to without keeping its output).
    struct Nowhere {};
    explicit ScratchFile(Nowhere);
    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;

    // False when the temporary folder could not give one (missing, not writable).
    bool Usable() const { return nowhere_ || file_.IsOpen(); }
    // True once a write failed for want of room (a full or too small temporary folder, a file
    // size limit): the conversion must then go elsewhere.
    bool OutOfRoom() const { return outOfRoom_; }
    std::uint64_t Size() const { return size_; }

private:
    friend class StreamedOutputFile;
    friend void SaveCopyOf(const ScratchFile&, const std::string&, const std::string&, const SaveProgress&,
                           IfExists);
    platform::File file_;
    WriteFunction writeFn_;
    std::uint64_t size_ = 0;
    bool outOfRoom_ = false;
    bool nowhere_ = false;
};

// Saves a copy of `source` under `path` as SaveOutputFile saves a text: read and written piece by
// piece, put in place whole or not at all, `progress` told as it goes. `firstLine`, when not empty,
// takes the place of the source's first line (its text without the line break). Throws SaveError
// when `source` cannot be read or `path` cannot be written (OutputExists, under IfExists::Refuse,
// for a file that appeared meanwhile).
void SaveCopyOf(const ScratchFile& source, const std::string& path, const std::string& firstLine = {},
                const SaveProgress& progress = {}, IfExists ifExists = IfExists::Replace);

} // namespace genioconv
