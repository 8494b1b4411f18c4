// ZIP archives written here field by field: stored and deflated members, data descriptors,
// ZIP64 records, and the damage a reader must refuse rather than unpack into wrong text.
#include "convert/ZipArchive.h"

#include <cstdint>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>
#include <zlib.h>

#if defined(__linux__)
#include <fstream>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

// The sanitizers reserve terabytes of address space for their own books: a bound on the address
// space cannot be tested under them.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define GENIOCONV_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(memory_sanitizer) || __has_feature(thread_sanitizer)
#define GENIOCONV_SANITIZED 1
#endif
#endif

using namespace genioconv;

namespace {

void Put(std::string& out, std::uint64_t value, int width) {
    for (int k = 0; k < width; ++k)
        out += static_cast<char>((value >> (8 * k)) & 0xFF);
}

std::string Deflate(const std::string& text) {
    z_stream stream{};
    deflateInit2(&stream, 9, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    std::string packed(deflateBound(&stream, static_cast<uLong>(text.size())), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    stream.avail_in = static_cast<uInt>(text.size());
    stream.next_out = reinterpret_cast<Bytef*>(packed.data());
    stream.avail_out = static_cast<uInt>(packed.size());
    deflate(&stream, Z_FINISH);
    packed.resize(stream.total_out);
    deflateEnd(&stream);
    return packed;
}

std::uint32_t Crc(const std::string& text) {
    return static_cast<std::uint32_t>(crc32(crc32(0, Z_NULL, 0), reinterpret_cast<const Bytef*>(text.data()),
                                            static_cast<uInt>(text.size())));
}

struct Entry {
    Entry(std::string name, std::string text) : Name(std::move(name)), Text(std::move(text)) {}
    Entry& Stored() {
        Method = 0;
        return *this;
    }
    Entry& WithMethod(std::uint16_t method) {
        Method = method;
        return *this;
    }
    Entry& WithFlags(std::uint16_t flags) {
        Flags = flags;
        return *this;
    }
    Entry& InZip64() {
        Zip64 = true;
        return *this;
    }
    Entry& WithCrc(std::uint32_t crc) {
        CrcSet = crc;
        return *this;
    }
    Entry& WithSize(std::uint64_t size) {
        SizeSet = size;
        return *this;
    }
    Entry& WithPacked(std::string packed) {
        Packed = std::move(packed);
        return *this;
    }

    std::string Name;
    std::string Text;
    std::uint16_t Method = 8;
    std::uint16_t Flags = 0;
    bool Zip64 = false;                   // sizes and offset in the ZIP64 extra field
    std::optional<std::uint32_t> CrcSet;  // a CRC other than the text's
    std::optional<std::uint64_t> SizeSet; // a size other than the text's
    std::optional<std::string> Packed;    // packed bytes other than the text's
};

// An archive of the entries, with a central directory and its end record (ZIP64 ones when asked).
std::string MakeZip(const std::vector<Entry>& entries, bool zip64End = false,
                    const std::string& comment = "") {
    std::string out;
    std::string directory;
    for (const Entry& e : entries) {
        const std::string packed = e.Packed ? *e.Packed : e.Method == 8 ? Deflate(e.Text) : e.Text;
        const std::uint32_t crc = e.CrcSet ? *e.CrcSet : Crc(e.Text);
        const std::uint64_t size = e.SizeSet ? *e.SizeSet : e.Text.size();
        const std::uint64_t offset = out.size();
        // A member written with a data descriptor (flag 8) has no sizes in its local header.
        const bool descriptor = (e.Flags & 8) != 0;
        Put(out, 0x04034b50, 4);
        Put(out, 20, 2);
        Put(out, e.Flags, 2);
        Put(out, e.Method, 2);
        Put(out, 0, 4);
        Put(out, descriptor ? 0 : crc, 4);
        Put(out, descriptor ? 0 : packed.size(), 4);
        Put(out, descriptor ? 0 : size, 4);
        Put(out, e.Name.size(), 2);
        Put(out, 0, 2);
        out += e.Name;
        out += packed;
        if (descriptor) {
            Put(out, 0x08074b50, 4);
            Put(out, crc, 4);
            Put(out, packed.size(), 4);
            Put(out, size, 4);
        }
        std::string extra;
        if (e.Zip64) {
            Put(extra, 0x0001, 2);
            Put(extra, 24, 2);
            Put(extra, size, 8);
            Put(extra, packed.size(), 8);
            Put(extra, offset, 8);
        }
        // Another extra field before it, which the reader passes over.
        std::string other;
        Put(other, 0x5455, 2);
        Put(other, 5, 2);
        other += std::string(5, '\x01');
        extra = other + extra;
        Put(directory, 0x02014b50, 4);
        Put(directory, 0x031E, 2);
        Put(directory, 20, 2);
        Put(directory, e.Flags, 2);
        Put(directory, e.Method, 2);
        Put(directory, 0, 4);
        Put(directory, crc, 4);
        Put(directory, e.Zip64 ? 0xFFFFFFFF : packed.size(), 4);
        Put(directory, e.Zip64 ? 0xFFFFFFFF : size, 4);
        Put(directory, e.Name.size(), 2);
        Put(directory, extra.size(), 2);
        Put(directory, 0, 2);
        Put(directory, 0, 2);
        Put(directory, 0, 2);
        Put(directory, 0, 4);
        Put(directory, e.Zip64 ? 0xFFFFFFFF : offset, 4);
        directory += e.Name + extra;
    }
    const std::uint64_t directoryOffset = out.size();
    out += directory;
    if (zip64End) {
        const std::uint64_t record = out.size();
        Put(out, 0x06064b50, 4);
        Put(out, 44, 8);
        Put(out, 45, 2);
        Put(out, 45, 2);
        Put(out, 0, 4);
        Put(out, 0, 4);
        Put(out, entries.size(), 8);
        Put(out, entries.size(), 8);
        Put(out, directory.size(), 8);
        Put(out, directoryOffset, 8);
        Put(out, 0x07064b50, 4);
        Put(out, 0, 4);
        Put(out, record, 8);
        Put(out, 1, 4);
    }
    Put(out, 0x06054b50, 4);
    Put(out, 0, 2);
    Put(out, 0, 2);
    Put(out, zip64End ? 0xFFFF : entries.size(), 2);
    Put(out, zip64End ? 0xFFFF : entries.size(), 2);
    Put(out, zip64End ? 0xFFFFFFFF : directory.size(), 4);
    Put(out, zip64End ? 0xFFFFFFFF : directoryOffset, 4);
    Put(out, comment.size(), 2);
    return out + comment;
}

// A text that deflate packs well, with every byte value in it.
std::string Sample() {
    std::string text;
    for (int k = 0; k < 3000; ++k)
        text += "      " + std::to_string(1000 + k) + ".5 2000.25 50.125\r\n";
    for (int c = 0; c < 256; ++c)
        text += static_cast<char>(c);
    return text;
}

std::string Unpack(const std::string& archive, std::size_t member = 0) {
    return UnpackZipMember(archive, ListZipMembers(archive).at(member));
}

} // namespace

TEST(ZipArchive, UnpacksEveryWellFormedLayout) {
    const std::string text = Sample();
    struct Case {
        const char* what;
        std::string archive;
        std::size_t member;
    } cases[] = {
        {"deflated", MakeZip({Entry("site.12da", text)}), 0},
        {"stored", MakeZip({Entry("site.12da", text).Stored()}), 0},
        {"after another member", MakeZip({Entry("readme.txt", "read me").Stored(), Entry("site.12da", text)}),
         1},
        {"with a data descriptor", MakeZip({Entry("site.12da", text).WithFlags(8)}), 0},
        {"sizes and offset in ZIP64 fields",
         MakeZip({Entry("a.txt", "a"), Entry("site.12da", text).InZip64()}), 1},
        {"ZIP64 end records", MakeZip({Entry("site.12da", text).InZip64()}, true), 0},
        {"an archive comment", MakeZip({Entry("site.12da", text)}, false, "made by hand"), 0},
        {"an empty member", MakeZip({Entry("site.12da", "")}), 0},
        {"an empty stored member", MakeZip({Entry("site.12da", "").Stored()}), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<ZipMember> members = ListZipMembers(c.archive);
        ASSERT_EQ(members.size(), c.member + 1);
        EXPECT_EQ(members[c.member].Name, "site.12da");
        const bool empty = members[c.member].Size == 0;
        EXPECT_EQ(Unpack(c.archive, c.member), empty ? std::string() : text);
    }
}

TEST(ZipArchive, ListsTheMembersInTheirOrder) {
    const std::string archive =
        MakeZip({Entry("docs/", "").Stored(), Entry("Site.12DA", "x"), Entry("b.12da", "y").Stored()});
    const std::vector<ZipMember> members = ListZipMembers(archive);
    ASSERT_EQ(members.size(), 3u);
    EXPECT_EQ(members[0].Name, "docs/");
    EXPECT_EQ(members[1].Name, "Site.12DA");
    EXPECT_EQ(members[2].Name, "b.12da");
    EXPECT_EQ(members[2].Method, 0);
    EXPECT_EQ(members[2].Size, 1u);
    EXPECT_EQ(Unpack(archive, 2), "y");
}

TEST(ZipArchive, RefusesDamageWithAMessageThatSaysWhat) {
    const std::string text = Sample();
    const std::string good = MakeZip({Entry("site.12da", text)});
    std::string packed = Deflate(text);
    std::string flipped = packed;
    flipped[flipped.size() / 2] = static_cast<char>(flipped[flipped.size() / 2] ^ 0x10);
    std::string badHeader = good;
    badHeader[0] = 'X';
    struct Case {
        const char* what;
        std::string archive;
        std::string message;
    } cases[] = {
        // What begins as an archive and has no end record was cut off: it says so.
        {"no end record", "PK\x03\x04 and nothing else", "The archive is cut short: "},
        {"cut short", good.substr(0, good.size() - 30), "The archive is cut short: "},
        {"cut in its end record", good.substr(0, good.size() - 1), "The archive is cut short: "},
        {"cut after two bytes", "PK", "The archive is cut short: "},
        {"an empty archive cut short", "PK\x05\x06\0\0", "The archive is cut short: "},
        {"no end record, nor the start of an archive", "ZIP? no", "Not a ZIP archive"},
        {"cut in its data", good.substr(0, 60) + good.substr(good.size() - 22), ""},
        {"a wrong CRC", MakeZip({Entry("site.12da", text).WithCrc(Crc(text) ^ 1)}), "fails its CRC check"},
        {"a size smaller than the text", MakeZip({Entry("site.12da", text).WithSize(text.size() - 1)}),
         "does not unpack to its size: it unpacks to more than the " + std::to_string(text.size() - 1) +
             " bytes the archive lists"},
        {"a size larger than the text", MakeZip({Entry("site.12da", text).WithSize(text.size() + 1)}),
         "does not unpack to its size: it unpacks to " + std::to_string(text.size()) + " bytes, not the " +
             std::to_string(text.size() + 1) + " the archive lists"},
        {"a size no deflate can reach",
         MakeZip({Entry("site.12da", text).InZip64().WithSize(std::uint64_t{1} << 40)}),
         "do not fit together"},
        {"a stored size that is not its packed size",
         MakeZip({Entry("site.12da", text).Stored().WithSize(5)}), "do not fit together"},
        {"deflated data cut short",
         MakeZip({Entry("site.12da", text).WithPacked(packed.substr(0, packed.size() / 2))}),
         "does not unpack to its size: its packed data ends before the member is whole"},
        {"deflated data damaged", MakeZip({Entry("site.12da", text).WithPacked(flipped)}), ""},
        // A block type that deflate does not have (the three bits 111 of a final block of type 3).
        {"not deflated data", MakeZip({Entry("site.12da", text).WithPacked("\x07" + std::string(200, 'x'))}),
         "does not unpack to its size: its packed data is corrupt"},
        {"encrypted", MakeZip({Entry("site.12da", text).WithFlags(1)}), "is encrypted"},
        {"another method", MakeZip({Entry("site.12da", text).WithMethod(12).WithPacked("BZh9")}),
         "method 12"},
        {"no local header", badHeader, "has no local header"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            const std::vector<ZipMember> members = ListZipMembers(c.archive);
            for (const ZipMember& member : members)
                UnpackZipMember(c.archive, member);
            FAIL() << "no error";
        } catch (const ZipError& error) {
            EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
        }
    }
}

TEST(ZipArchive, EveryCutOfAnArchiveIsRefusedOrReadWhole) {
    // Whatever is cut off, the reader reports damage or gives the text itself: never a part of it.
    const std::string text = Sample();
    const std::string archive = MakeZip({Entry("readme.txt", "read me").Stored(), Entry("site.12da", text)});
    for (std::size_t length = 0; length < archive.size(); ++length) {
        const std::string cut = archive.substr(0, length);
        try {
            for (const ZipMember& member : ListZipMembers(cut)) {
                const std::string unpacked = UnpackZipMember(cut, member);
                EXPECT_TRUE(unpacked == text || unpacked == "read me") << length;
            }
        } catch (const ZipError&) {
        }
    }
}

#if defined(__linux__) && !defined(GENIOCONV_SANITIZED)
namespace {

// Runs `work` in a child process whose address space may grow by `room` bytes beyond what it holds
// when it starts; the child's exit status: 0 when `work` returned true, 1 when false, 2 when it
// threw something else than it expected (out of memory), a signal's number above 128 when it died.
int InBoundedChild(std::size_t room, const std::function<bool()>& work) {
    const pid_t child = ::fork();
    if (child == 0) {
        std::size_t pages = 0;
        std::ifstream("/proc/self/statm") >> pages;
        const auto now = static_cast<rlim_t>(pages) * static_cast<rlim_t>(::sysconf(_SC_PAGESIZE));
        const rlimit limit{now + room, now + room};
        if (pages == 0 || ::setrlimit(RLIMIT_AS, &limit) != 0)
            ::_exit(3);
        int status = 2;
        try {
            status = work() ? 0 : 1;
        } catch (...) {
        }
        ::_exit(status);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Bytes that look like nothing: what a damaged archive holds.
std::string Noise(std::size_t size) {
    std::string bytes(size, '\0');
    std::uint32_t state = 12345;
    for (char& c : bytes) {
        state = state * 1664525u + 1013904223u;
        c = static_cast<char>(state >> 24);
    }
    return bytes;
}

} // namespace
#endif

#if defined(__linux__)
// The memory an archive member takes follows what it really unpacks to, never the size its
// records claim: a member that claims gigabytes (within what deflate could give from its packed
// bytes) is refused within a small bound of memory, and a real one that unpacks to many times
// its packed size still reads whole.
TEST(ZipArchive, MemoryFollowsWhatIsUnpackedNotWhatIsClaimed) {
#ifdef GENIOCONV_SANITIZED
    GTEST_SKIP() << "the address space cannot be bounded under a sanitizer";
#else
    constexpr std::size_t Room = std::size_t{256} << 20;
    constexpr std::uint64_t GB = std::uint64_t{1} << 30;
    const std::string sample = Sample();
    std::string large;
    while (large.size() < (std::size_t{24} << 20))
        large += sample;
    const std::string packedSample = Deflate(sample);
    const struct {
        const char* What;
        std::string Archive;
        std::string Expected; // the text, or a part of the error message
        bool Whole;
    } cases[] = {
        // 2.1 MB could give up to 2.1 GB through deflate: the claim is not refused by its size.
        {"noise claiming 2 GB", MakeZip({Entry("site.12da", "").WithPacked(Noise(2100000)).WithSize(2 * GB)}),
         "does not unpack to its size", false},
        {"real data and noise claiming 6 GB in ZIP64",
         MakeZip({Entry("site.12da", sample)
                      .InZip64()
                      .WithPacked(packedSample + Noise(6500000))
                      .WithSize(6 * GB)},
                 true),
         "does not unpack to its size", false},
        {"real data many times its packed size", MakeZip({Entry("site.12da", large)}), large, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        const int status = InBoundedChild(Room, [&] {
            try {
                const std::string text = Unpack(c.Archive);
                return c.Whole && text == c.Expected;
            } catch (const ZipError& error) {
                return !c.Whole && std::string(error.what()).find(c.Expected) != std::string::npos;
            }
        });
        EXPECT_EQ(status, 0) << "1: a wrong outcome, 2: out of memory, above 128: died";
    }
#endif
}
#endif
