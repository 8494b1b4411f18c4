#include "convert/FileIO.h"

#include "base/Basics.h"
#include "convert/Assembly.h"
#include "convert/ZipArchive.h"
#include "memory/LargeBlocks.h"
#include "platform/Platform.h"
#include "reader/Scanning.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#ifdef _WIN32
#include <cwctype>
#endif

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

bool IsPlainFile(const std::string& path) {
    return platform::KindOf(path) == EntryKind::File;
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

bool NamesOneFile(const std::string& a, const std::string& b) {
    if (IsSameFile(a, b))
        return true;
    // Names are UTF-8 on every system.
    const auto whole = [](const std::string& name, std::error_code& error) {
        return std::filesystem::weakly_canonical(
            std::filesystem::path(std::u8string(name.begin(), name.end())), error);
    };
    std::error_code errorA, errorB;
    const std::filesystem::path first = whole(a, errorA);
    const std::filesystem::path second = whole(b, errorB);
    if (errorA || errorB || a.empty() || b.empty())
        return false;
#ifdef _WIN32
    // Windows file systems ignore the case of letters in names.
    const auto folded = [](const std::filesystem::path& path) {
        std::wstring text = path.wstring();
        for (wchar_t& c : text)
            c = static_cast<wchar_t>(std::towlower(c));
        return text;
    };
    return folded(first) == folded(second);
#else
    return first == second;
#endif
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

// True when the first bytes read as text: a byte-order mark, or no control character that text
// does not hold (tab, line ends, form feed and the end-of-file mark of old editors are text).
bool LooksLikeText(std::string_view bytes) {
    for (std::string_view mark :
         {std::string_view("\xEF\xBB\xBF"), std::string_view("\xFF\xFE"), std::string_view("\xFE\xFF")})
        if (bytes.substr(0, mark.size()) == mark)
            return true;
    for (const char c : bytes.substr(0, 4096)) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 && byte != '\t' && byte != '\n' && byte != '\r' && byte != '\f' && byte != 0x1A)
            return false;
    }
    return true;
}

// What the bytes are decides how a file is read, whatever its name: an archive named .12da is
// unpacked. A file named as an archive (.12daz) that is not one is refused rather than read as
// text: the designer who named it so expects an archive, and a 12d ASCII file renamed by mistake or
// another file altogether would otherwise end in a message about its text or its models that
// leaves the name unexplained. An empty file is left to say that it is empty.
void RefuseArchiveNameWithoutArchive(const std::string& path, std::string_view bytes) {
    if (bytes.empty() || BeginsAsZipArchive(bytes) || !EndsWithNoCase(path, ".12daz"))
        return;
    const std::string notAnArchive = "The file is named as a 12d archive (.12daz) but is not a ZIP archive: ";
    if (LooksLikeText(bytes))
        throw RunError(notAnArchive + "it holds plain text. If it is a 12d ASCII file, name it .12da");
    throw RunError(notAnArchive + "it does not begin as one. It may be damaged, or be another kind of file");
}

// The single .12da member of an archive, unpacked. What is wrong with a damaged archive is said in
// the archive's own terms; the callers name the file.
std::string UnpackSingleMember(std::string_view archiveBytes) {
    try {
        std::vector<ZipMember> members;
        for (ZipMember& member : ListZipMembers(archiveBytes)) {
            if (EndsWithNoCase(member.Name, ".12da"))
                members.push_back(std::move(member));
        }
        if (members.empty())
            throw RunError("The archive holds no 12d ASCII file (.12da)");
        if (members.size() > 1)
            throw RunError("The archive holds more than one 12d ASCII file (.12da)");
        return UnpackZipMember(archiveBytes, members[0]);
    } catch (const ZipError& error) {
        throw RunError(error.what());
    }
}

} // namespace

std::string ReadInputBytes(const std::string& path) {
    std::string bytes = ReadFileBytes(path);
    RefuseArchiveNameWithoutArchive(path, bytes);
    if (BeginsAsZipArchive(bytes))
        return UnpackSingleMember(bytes);
    return bytes;
}

InputLines LoadStandardInput() {
    platform::File input = platform::File::Standard(0);
    if (!input.IsOpen())
        throw RunError("Cannot read standard input. It is closed");
    std::string bytes;
    std::vector<char> buffer(std::size_t{1} << 20);
    for (;;) {
        const platform::IoResult read = input.Read(buffer.data(), buffer.size());
        if (read.Error != 0)
            throw RunError("Cannot read standard input. " + platform::ErrorText(read.Error));
        if (read.Bytes == 0)
            break;
        bytes.append(buffer.data(), read.Bytes);
    }
    InputLines lines =
        InputLines::FromBytes(BeginsAsZipArchive(bytes) ? UnpackSingleMember(bytes) : std::move(bytes));
    if (lines.Empty())
        throw RunError("Standard input is empty: it holds no 12d ASCII text");
    CheckBlocksClosed(lines);
    return lines;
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

// Whether a file being converted is still the one that was read: the version it had when it was
// opened, its bytes where they lie while they are seen there, and whether the read itself saw it
// change. Asked once a walk over the lines is done.
//
// The file is watched by its name until then, however its bytes are held (mapped or read into
// memory): a file that another program shortens, rewrites or replaces while it is converted fails
// the run in every case, so that the outcome does not hang on how many inputs a call holds at
// once (a copy would hold the old bytes whole, but the output would then stand for a file that is
// no longer there). A file that is gone by then counts as changed.
std::function<bool()> WatchFile(std::string path, std::optional<platform::FileVersion> opened,
                                std::weak_ptr<const platform::MappedFile> mapped, bool changedWhileRead) {
    return [path = std::move(path), opened, mapped = std::move(mapped), changedWhileRead] {
        if (changedWhileRead || !opened)
            return true;
        if (const std::shared_ptr<const platform::MappedFile> view = mapped.lock();
            view && !view->Unchanged())
            return true;
        return platform::VersionOf(path) != opened;
    };
}

// Reads an open plain file into a block of its own. A file whose version moved on while it was
// read, or whose size is not what the file said when opened, was read as a mix of old and new
// bytes: its lines say so at the end of their walk (BytesLost).
InputLines ReadWatched(const std::string& path, platform::File& file, std::uint64_t fileSize) {
    const std::optional<platform::FileVersion> opened = file.Version();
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
    char probe;
    const bool changed = done != size || file.Read(&probe, 1).Bytes > 0 || file.Version() != opened;
    const std::string_view bytes(block->Data(), done);
    // An archive's member is checked against its CRC as it is unpacked.
    RefuseArchiveNameWithoutArchive(path, bytes);
    if (BeginsAsZipArchive(bytes))
        return InputLines::FromBytes(UnpackSingleMember(bytes));
    return InputLines::FromSharedBytes(bytes, block, WatchFile(path, opened, {}, changed));
}

InputLines ReadInputLines(const std::string& path, unsigned threads) {
    ErrorCode error = 0;
    platform::File file = platform::File::OpenForReading(path, error);
    EntryKind kind = EntryKind::Missing;
    std::uint64_t fileSize = 0;
    // Anything but a plain file that is not empty (a pipe, a device, a folder, an unreadable name)
    // goes the general way, which also words the errors.
    if (!file.IsOpen() || !file.Describe(kind, fileSize, error) || kind != EntryKind::File || fileSize == 0)
        return InputLines::FromBytes(ReadInputBytes(path));
    // Where the system can, the file is seen where it lies in its file cache: no copy, no fresh
    // memory. Its line index is built from reads of the open file through a small buffer, so that
    // only the pages of the lines that the conversion reads are ever touched. A file changed while
    // it was indexed (an export still being written) is read again whole; one changed later fails
    // the run that reads it (BytesLost).
    const std::optional<platform::FileVersion> opened = file.Version();
    if (const std::shared_ptr<const platform::MappedFile> mapped = platform::MappedFile::Map(file)) {
        const std::string_view bytes(mapped->Data(), mapped->Size());
        InputLines lines;
        try {
            RefuseArchiveNameWithoutArchive(path, bytes);
            lines = BeginsAsZipArchive(bytes)
                        ? InputLines::FromBytes(UnpackSingleMember(bytes))
                        : InputLines::FromSharedBytes(
                              bytes, mapped, WatchFile(path, opened, mapped, false),
                              [&file](std::uint64_t offset, char* into, std::size_t size) {
                                  const platform::IoResult read = file.ReadAt(offset, into, size);
                                  return read.Error == 0 ? read.Bytes : 0;
                              },
                              threads);
        } catch (const RunError&) {
            // A file shortened while it was read shows NUL bytes where its text was.
            if (mapped->Unchanged())
                throw;
        }
        if (mapped->Unchanged())
            return lines;
        platform::File again = platform::File::OpenForReading(path, error);
        if (!again.IsOpen() || !again.Describe(kind, fileSize, error) || kind != EntryKind::File ||
            fileSize == 0)
            return InputLines::FromBytes(ReadInputBytes(path));
        return ReadWatched(path, again, fileSize);
    }
    return ReadWatched(path, file, fileSize);
}

} // namespace

InputLines LoadInputLines(const std::string& path, unsigned threads) {
    InputLines lines = ReadInputLines(path, threads);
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

namespace {

// Refuses to put a file in the place of anything but a plain file: a device, a named pipe or a
// socket named as an output is some other program's business, and a rename would replace it
// with a plain file. A name that leads nowhere yet is fine.
void RefuseSpecialTarget(const std::string& path) {
    const EntryKind kind = platform::KindOf(path);
    if (kind == EntryKind::Folder)
        Fail("Cannot create file", path, platform::ErrorIsFolder);
    if (kind == EntryKind::Other)
        throw RunError("Cannot create file \"" + path +
                       "\". It is not a plain file (a device or a pipe); only "
                       "plain files are written");
}

// The longest name a temporary may take in its folder: file systems allow 255 bytes (and
// Windows 255 UTF-16 units, never more than the bytes of the same name in UTF-8).
constexpr std::size_t LongestName = 255;

// A name beside `target`, in its folder (so that putting it in place stays on one file system),
// that no file there is likely to have: the target's name, cut short where it is long, then
// ".tmp" and eight hexadecimal digits that differ from call to call and from process to process.
std::string TemporaryBeside(const std::string& target) {
    static std::atomic<std::uint64_t> counter{0};
    const std::uint64_t salt =
        (std::uint64_t{platform::ProcessId()} << 32) ^
        static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    // A mix of the counter and the salt (splitmix64), so that two processes with the same number
    // (a container's, or a number used again) take different names.
    std::uint64_t z = salt + 0x9E3779B97F4A7C15ULL * (counter.fetch_add(1) + 1);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    z ^= z >> 31;
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, ".tmp%08x", static_cast<unsigned>(z));
    const std::size_t folder = platform::FolderLength(target);
    std::string name = target.substr(folder);
    const std::size_t room = LongestName - std::strlen(suffix);
    if (name.size() > room) {
        // Cut before a UTF-8 continuation byte, never inside a letter.
        std::size_t cut = room;
        while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80)
            --cut;
        name.resize(cut);
    }
    return target.substr(0, folder) + name + suffix;
}

} // namespace

OutputExists::OutputExists(const std::string& path)
    : SaveError("Cannot create file \"" + path +
                "\". Another program made a file of that name meanwhile; it is left as it is"),
      path_(path) {}

bool IsStandardStream(const std::string& name) {
    return name == StandardStream;
}

namespace {

// A file being written for `path`, which it takes the place of only when placed; dropped
// otherwise, it leaves nothing behind. Where the system allows, it has no name until it is
// placed, so that even a program killed outright or a machine that stops leaves nothing; elsewhere
// it is a temporary beside its target under a name of its own, which a stop by a signal removes
// too. A link named as the output is written through: the file goes where the link leads, and the
// link stays.
class PendingFile {
public:
    explicit PendingFile(const std::string& path) : shown_(path) {
        ErrorCode error = 0;
        target_ = platform::FinalName(path, error);
        if (error != 0)
            Fail("Cannot create file", shown_, error);
        file_ = platform::File::CreateNameless(FolderOf(target_), error);
        if (file_.IsOpen())
            return;
        CreateNamed();
    }
    ~PendingFile() { Discard(); }
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;

    platform::File& File() { return file_; }
    const std::string& Shown() const { return shown_; }
    const std::string& Target() const { return target_; }

    // Puts the file in the place of its target; a target that is there is replaced only with
    // IfExists::Replace (OutputExists otherwise, the target left as it was). The file written anew
    // in place of another keeps what the other allowed (its permissions, its owner where the
    // program may set it). On failure the file is dropped and the target left as it was.
    void Place(IfExists ifExists) {
        const bool replace = ifExists == IfExists::Replace;
        if (replace && platform::KindOf(target_) == EntryKind::File)
            file_.TakeAccessOf(target_);
        if (temporary_.empty() && !replace) {
            // Named in one step where nothing of that name is: never over a file that appeared
            // meanwhile.
            const ErrorCode linked = file_.LinkInto(target_);
            if (linked == platform::ErrorExists) {
                Discard();
                throw OutputExists(shown_);
            }
            if (linked == 0) {
                if (const ErrorCode closed = file_.Close(); closed != 0) {
                    platform::RemoveFile(target_);
                    Discard();
                    Fail("Cannot write file", shown_, closed);
                }
                placed_ = true;
                return;
            }
            // The file system cannot name such a file: a named temporary instead.
            ToNamed();
        } else if (temporary_.empty()) {
            // Replacing: named beside the target first, then put in its place in one step.
            temporary_ = TemporaryBeside(target_);
            slot_ = platform::RememberTemporary(temporary_);
            for (int attempt = 0; attempt < 100; ++attempt) {
                const ErrorCode linked = file_.LinkInto(temporary_);
                if (linked == 0)
                    break;
                if (linked != platform::ErrorExists || attempt == 99) {
                    ForgetName();
                    ToNamed();
                    break;
                }
                ForgetName();
                temporary_ = TemporaryBeside(target_);
                slot_ = platform::RememberTemporary(temporary_);
            }
        }
        if (const ErrorCode closed = file_.Close(); closed != 0) {
            Discard();
            Fail("Cannot write file", shown_, closed);
        }
        if (const ErrorCode moved = platform::MoveIntoPlace(temporary_, target_, replace); moved != 0) {
            Discard();
            if (moved == platform::ErrorExists)
                throw OutputExists(shown_);
            Fail("Cannot create file", shown_, moved);
        }
        ForgetName();
        placed_ = true;
    }

    // Drops the file: closed, and its temporary name (if it has one) removed.
    void Discard() noexcept {
        if (placed_)
            return;
        file_.Close();
        if (!temporary_.empty())
            platform::RemoveFile(temporary_);
        ForgetName();
    }

private:
    // A temporary beside the target, under a name that no other file has: a name that is taken
    // (a file left by another run) is passed over for the next.
    void CreateNamed() {
        ErrorCode error = 0;
        for (int attempt = 0; attempt < 100; ++attempt) {
            temporary_ = TemporaryBeside(target_);
            slot_ = platform::RememberTemporary(temporary_);
            file_ = platform::File::CreateNew(temporary_, error);
            if (file_.IsOpen())
                return;
            ForgetName();
            if (error != platform::ErrorExists)
                break;
        }
        temporary_.clear();
        Fail("Cannot create file", shown_, error);
    }

    // A nameless file whose file system cannot give it a name: its bytes copied into a named
    // temporary, which then takes its place.
    void ToNamed() {
        platform::File nameless = std::move(file_);
        CreateNamed();
        std::vector<char> buffer(std::size_t{1} << 20);
        for (std::uint64_t at = 0;;) {
            const platform::IoResult read = nameless.ReadAt(at, buffer.data(), buffer.size());
            if (read.Error != 0) {
                Discard();
                Fail("Cannot write file", shown_, read.Error);
            }
            if (read.Bytes == 0)
                break;
            for (std::size_t done = 0; done < read.Bytes;) {
                const platform::IoResult write = file_.Write(buffer.data() + done, read.Bytes - done);
                if (write.Error != 0 || write.Bytes == 0) {
                    Discard();
                    Fail("Cannot write file", shown_,
                         write.Error != 0 ? write.Error : platform::ErrorDiskFull);
                }
                done += write.Bytes;
            }
            at += read.Bytes;
        }
    }

    void ForgetName() noexcept {
        platform::ForgetTemporary(slot_);
        slot_ = -1;
    }

    std::string shown_;     // the name as the caller gave it, for messages
    std::string target_;    // where the file goes: the name, or where its links lead
    std::string temporary_; // the temporary name; empty while the file has none
    int slot_ = -1;         // where a stop by a signal finds the temporary name
    platform::File file_;
    bool placed_ = false;
};

// Writes `text` into a pending file; on failure drops it and throws. `tell` hears of the bytes
// written so far after each piece.
void WritePending(PendingFile& pending, std::string_view text, WriteFunction writeFn, std::size_t piece,
                  const std::function<void(std::size_t)>& tell) {
    std::size_t written = 0;
    while (written < text.size()) {
        const std::size_t size = std::min(piece, text.size() - written);
        const platform::IoResult write = writeFn(pending.File(), text.data() + written, size);
        if (write.Error != 0 || write.Bytes == 0) {
            pending.Discard();
            Fail("Cannot write file", pending.Shown(),
                 write.Error != 0 ? write.Error : platform::ErrorDiskFull);
        }
        written += write.Bytes;
        // What it throws (the user's Cancel) leaves nothing behind.
        if (written < text.size() && tell) {
            try {
                tell(written);
            } catch (...) {
                pending.Discard();
                throw;
            }
        }
    }
}

platform::IoResult WriteToFile(platform::File& file, const void* data, std::size_t size) {
    return file.Write(data, size);
}

// Puts each written file in the place of its target, in order. A file that is not the last keeps
// what its target held, so that should a later one fail to go into place, the earlier ones are
// put back: an earlier target written anew with its old bytes, a new one removed. So either every
// file is saved or none is changed. (Put the small files first: their old bytes are what is
// kept.) On failure every file not yet in place is dropped.
void PutIntoPlace(const std::vector<PendingFile*>& files, IfExists ifExists) {
    struct Previous {
        std::string Target;
        bool Existed = false;
        std::string Bytes;
    };
    std::vector<Previous> previous;
    const auto putBack = [&]() {
        for (const Previous& kept : previous) {
            if (!kept.Existed) {
                platform::RemoveFile(kept.Target);
                continue;
            }
            try {
                SaveOutputFile(kept.Target, kept.Bytes);
            } catch (const std::exception&) {
                // Nothing more can be done for it; the failure that led here is the one reported.
            }
        }
    };
    const auto dropAll = [&]() {
        for (PendingFile* file : files)
            file->Discard();
    };
    for (std::size_t k = 0; k < files.size(); ++k) {
        PendingFile& file = *files[k];
        const bool kept = k + 1 < files.size();
        try {
            if (kept) {
                Previous before;
                before.Target = file.Target();
                before.Existed = platform::KindOf(file.Target()) == EntryKind::File;
                if (before.Existed)
                    before.Bytes = ReadFileBytes(file.Target());
                previous.push_back(std::move(before));
            }
            file.Place(ifExists);
        } catch (...) {
            // This one did not go into place: it is not among those to put back.
            if (kept)
                previous.pop_back();
            dropAll();
            putBack();
            throw;
        }
    }
}

// Writes each file's text into a pending file of its own; on failure drops them all and throws.
std::vector<std::unique_ptr<PendingFile>> WritePendingFiles(const std::vector<OutputFile>& files,
                                                            WriteFunction writeFn,
                                                            const SaveProgress& progress, std::size_t total) {
    std::vector<std::unique_ptr<PendingFile>> pending;
    // With someone to tell, the text goes out in pieces, so that the telling keeps pace.
    const std::size_t piece = progress ? SaveStep : std::max<std::size_t>(total, 1);
    std::size_t before = 0;
    for (const OutputFile& file : files) {
        pending.push_back(std::make_unique<PendingFile>(file.Path));
        const std::function<void(std::size_t)> tell =
            progress ? std::function<void(std::size_t)>(
                           [&](std::size_t written) { progress(before + written, total); })
                     : nullptr;
        WritePending(*pending.back(), file.Text, writeFn, piece, tell);
        before += file.Text.size();
        if (progress && before < total)
            progress(before, total);
    }
    return pending;
}

std::vector<PendingFile*> InOrder(const std::vector<std::unique_ptr<PendingFile>>& files,
                                  PendingFile* last = nullptr) {
    std::vector<PendingFile*> order;
    for (const std::unique_ptr<PendingFile>& file : files)
        order.push_back(file.get());
    if (last)
        order.push_back(last);
    return order;
}

} // namespace

void SaveOutputFile(const std::string& path, std::string_view text, WriteFunction writeFn,
                    const SaveProgress& progress, IfExists ifExists) {
    SaveOutputFiles({{path, text}}, writeFn, progress, ifExists);
}

void SaveOutputFiles(const std::vector<OutputFile>& files, WriteFunction writeFn,
                     const SaveProgress& progress, IfExists ifExists) {
    if (writeFn == nullptr)
        writeFn = WriteToFile;
    for (const OutputFile& file : files)
        RefuseSpecialTarget(file.Path);
    std::size_t total = 0;
    for (const OutputFile& file : files)
        total += file.Text.size();

    // Every file is written whole beside its target before any target is touched.
    const std::vector<std::unique_ptr<PendingFile>> pending =
        WritePendingFiles(files, writeFn, progress, total);
    PutIntoPlace(InOrder(pending), ifExists);
    if (progress)
        progress(total, total);
}

namespace {

// The work that a large output replacing another file gives the conversion's threads beside its
// writing, where the file system writes such a file back whole before the move (ext4 does, so that
// a crash cannot leave an empty file in the place of a whole one): its bytes put on the disk while
// the rest is still being made, so that putting the file in place no longer waits for all of them.
// The cached bytes of the file to be replaced go first: they are let go beside the conversion
// instead of by the move at its end.
class WriteBack final : public ConversionWorkers::Source {
public:
    // `replaced`: the file to be replaced, open for reading.
    WriteBack(platform::File& file, platform::File replaced)
        : file_(file), replaced_(std::move(replaced)), toLetGo_(replaced_.IsOpen()) {}

    // The file holds `total` bytes now; on the writing thread. (The threads look for work when
    // the source is offered to them, and find the cached bytes to let go then.)
    void Written(std::uint64_t total) {
        if (total < told_ + Step)
            return;
        told_ = total;
        written_.store(total);
        MoreJobs(1);
    }

    // No job runs once this returns (one that runs now is waited for): the file may be closed.
    void Stop() noexcept {
        const std::lock_guard<std::mutex> lock(mutex_);
        stopped_ = true;
    }

    bool RunOne() noexcept override {
        // One job at a time; a thread that finds another at it looks for other work.
        const std::unique_lock<std::mutex> lock(mutex_, std::try_to_lock);
        if (!lock.owns_lock() || stopped_)
            return false;
        if (toLetGo_.exchange(false)) {
            replaced_.LetGoOfCachedBytes();
            replaced_.Close(); // held no longer than needed: the move lets go of the rest of it
            return true;
        }
        std::uint64_t from = done_.load();
        const std::uint64_t upTo = written_.load();
        if (upTo <= from || !done_.compare_exchange_strong(from, upTo))
            return false;
        file_.StartWriteBack(from, upTo - from);
        return true;
    }

private:
    // Bytes written back at a time: large enough for the disk to take in long runs, small enough
    // that little is left for the end.
    static constexpr std::uint64_t Step = std::uint64_t{8} << 20;

    platform::File& file_;
    platform::File replaced_;
    std::atomic<bool> toLetGo_;
    std::uint64_t told_ = 0;                // on the writing thread
    std::atomic<std::uint64_t> written_{0}; // what may be written back
    std::atomic<std::uint64_t> done_{0};    // what was
    std::mutex mutex_;                      // held by the job that runs
    bool stopped_ = false;                  // under mutex_
};

} // namespace

struct StreamedOutputFile::Pending {
    explicit Pending(const std::string& path) : File(path) {}
    PendingFile File;
    std::unique_ptr<WriteBack> Back; // once asked for
};

ConversionWorkers::Source* StreamedOutputFile::WriteBackAside() {
    if (!pending_ || done_)
        return nullptr;
    if (!pending_->Back) {
        // A new file's bytes go to the disk in the system's own time, after the program is done:
        // writing them back while converting would only add to the run.
        const std::string& target = pending_->File.Target();
        if (ifExists_ != IfExists::Replace || platform::KindOf(target) != EntryKind::File ||
            !pending_->File.File().WrittenBackBeforeReplacing())
            return nullptr;
        ErrorCode error = 0;
        platform::File replaced = platform::File::OpenForReading(target, error);
        EntryKind kind = EntryKind::Missing;
        std::uint64_t size = 0;
        if (replaced.IsOpen() && (!replaced.Describe(kind, size, error) || kind != EntryKind::File))
            replaced.Close(); // not the plain file it was a moment ago: nothing of it to let go
        pending_->Back = std::make_unique<WriteBack>(pending_->File.File(), std::move(replaced));
    }
    return pending_->Back.get();
}

StreamedOutputFile::StreamedOutputFile(ToStandardOutput, IfExists ifExists)
    : path_(StandardStream), writeFn_(WriteToFile), ifExists_(ifExists) {
    stream_ = platform::File::Standard(1);
    if (!stream_.IsOpen())
        throw SaveError("Cannot write to standard output. It is closed");
}

StreamedOutputFile::StreamedOutputFile(std::string path, WriteFunction writeFn, IfExists ifExists)
    : path_(std::move(path)), writeFn_(writeFn != nullptr ? writeFn : WriteToFile), ifExists_(ifExists) {
    try {
        RefuseSpecialTarget(path_);
        pending_ = std::make_unique<Pending>(path_);
    } catch (const SaveError&) {
        throw;
    } catch (const RunError& error) {
        throw SaveError(error.what());
    }
}

StreamedOutputFile::~StreamedOutputFile() {
    Discard();
}

void StreamedOutputFile::Discard() noexcept {
    if (done_)
        return;
    done_ = true;
    if (pending_) {
        if (pending_->Back)
            pending_->Back->Stop();
        pending_->File.Discard();
    }
    stream_.Close();
}

void StreamedOutputFile::Write(std::string_view bytes) {
    const auto fail = [&](ErrorCode failure) {
        Discard();
        if (!pending_)
            throw SaveError("Cannot write to standard output. " + platform::ErrorText(failure));
        throw SaveError("Cannot write file \"" + path_ + "\". " + platform::ErrorText(failure));
    };
    if (done_)
        throw SaveError("Cannot write file \"" + path_ + "\". It is no longer open");
    platform::File& file = pending_ ? pending_->File.File() : scratch_ ? scratch_->file_ : stream_;
    while (!bytes.empty()) {
        const platform::IoResult write = writeFn_(file, bytes.data(), bytes.size());
        if (write.Error != 0 || write.Bytes == 0) {
            const ErrorCode error = write.Error != 0 ? write.Error : platform::ErrorDiskFull;
            if (scratch_) {
                scratch_->outOfRoom_ = scratch_->outOfRoom_ || platform::IsOutOfRoom(error);
                done_ = true;
                throw SaveError("Cannot write in the temporary folder " + platform::TemporaryFolder() + ". " +
                                platform::ErrorText(error));
            }
            fail(error);
        }
        bytes.remove_prefix(write.Bytes);
        written_ += write.Bytes;
        if (scratch_)
            scratch_->size_ = written_;
    }
    if (pending_ && pending_->Back)
        pending_->Back->Written(written_);
}

void StreamedOutputFile::Commit(const std::vector<OutputFile>& others) {
    if (done_)
        throw SaveError("Cannot write file \"" + path_ + "\". It is no longer open");
    try {
        if (scratch_) {
            // The scratch file keeps what was written; saving it is SaveCopyOf's.
            done_ = true;
            if (!others.empty())
                SaveOutputFiles(others, writeFn_, {}, ifExists_);
            return;
        }
        if (!pending_) {
            // Standard output has had every byte; the others are saved once it has.
            done_ = true;
            if (const ErrorCode closed = stream_.Close(); closed != 0)
                throw SaveError("Cannot write to standard output. " + platform::ErrorText(closed));
            if (!others.empty())
                SaveOutputFiles(others, writeFn_, {}, ifExists_);
            return;
        }
        for (const OutputFile& file : others)
            RefuseSpecialTarget(file.Path);
        std::size_t total = 0;
        for (const OutputFile& file : others)
            total += file.Text.size();
        const std::vector<std::unique_ptr<PendingFile>> pending =
            WritePendingFiles(others, writeFn_, {}, total);
        if (pending_->Back)
            pending_->Back->Stop();
        // This file goes last, as the largest: the others' old bytes are what is kept.
        done_ = true; // from here on the files not placed are dropped by PutIntoPlace
        PutIntoPlace(InOrder(pending, &pending_->File), ifExists_);
    } catch (const SaveError&) {
        Discard();
        throw;
    } catch (const RunError& error) {
        Discard();
        throw SaveError(error.what());
    }
}

ScratchFile::ScratchFile(WriteFunction writeFn) : writeFn_(writeFn != nullptr ? writeFn : WriteToFile) {
    ErrorCode error = 0;
    file_ = platform::File::CreateScratch(platform::TemporaryFolder(), error);
}

ScratchFile::ScratchFile(Nowhere)
    : writeFn_([](platform::File&, const void*, std::size_t size) {
          return platform::IoResult{size, 0};
      }),
      nowhere_(true) {}

StreamedOutputFile::StreamedOutputFile(ScratchFile& scratch)
    : path_("the temporary folder"), scratch_(&scratch), writeFn_(scratch.writeFn_),
      ifExists_(IfExists::Replace) {
    if (!scratch.Usable())
        throw SaveError("Cannot create a file in the temporary folder " + platform::TemporaryFolder());
}

void SaveCopyOf(const ScratchFile& source, const std::string& path, const std::string& firstLine,
                const SaveProgress& progress, IfExists ifExists) {
    const std::uint64_t total = source.size_;
    const auto cannotRead = [](ErrorCode error) {
        return SaveError("Cannot read the converted file back from the temporary folder. " +
                         platform::ErrorText(error));
    };
    StreamedOutputFile output(path, nullptr, ifExists);
    std::vector<char> buffer(std::size_t{1} << 20);
    bool lineReplaced = firstLine.empty();
    std::uint64_t done = 0, told = 0;
    platform::File& file = const_cast<platform::File&>(source.file_);
    while (done < total) {
        const platform::IoResult read =
            file.ReadAt(done, buffer.data(),
                        static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), total - done)));
        if (read.Error != 0 || read.Bytes == 0)
            throw cannotRead(read.Error != 0 ? read.Error : platform::ErrorDiskFull);
        std::string_view piece(buffer.data(), read.Bytes);
        if (!lineReplaced) {
            // The first line lies within the first piece: a header record is short.
            const std::size_t end = piece.find('\n');
            if (end == std::string_view::npos)
                throw SaveError(
                    "Cannot read the converted file back from the temporary folder. Its first line does "
                    "not end");
            const bool crlf = end > 0 && piece[end - 1] == '\r';
            output.Write(firstLine + (crlf ? "\r\n" : "\n"));
            piece.remove_prefix(end + 1);
            lineReplaced = true;
        }
        output.Write(piece);
        done += read.Bytes;
        if (progress && done - told >= SaveStep && done < total) {
            told = done;
            progress(static_cast<std::size_t>(done), static_cast<std::size_t>(total));
        }
    }
    output.Commit();
    if (progress)
        progress(static_cast<std::size_t>(total), static_cast<std::size_t>(total));
}

} // namespace genioconv
