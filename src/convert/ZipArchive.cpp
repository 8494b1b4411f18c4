#include "convert/ZipArchive.h"

#include <algorithm>
#include <limits>
#include <zlib.h>

namespace genioconv {

namespace {

constexpr std::uint32_t LocalHeaderSignature = 0x04034b50;
constexpr std::uint32_t CentralHeaderSignature = 0x02014b50;
constexpr std::uint32_t EndSignature = 0x06054b50;
constexpr std::uint32_t Zip64EndSignature = 0x06064b50;
constexpr std::uint32_t Zip64LocatorSignature = 0x07064b50;
constexpr std::uint32_t SplitMarkerSignature = 0x08074b50;
constexpr std::size_t EndSize = 22;
constexpr std::size_t Zip64LocatorSize = 20;
constexpr std::size_t Zip64EndSize = 56;
constexpr std::size_t CentralHeaderSize = 46;
constexpr std::size_t LocalHeaderSize = 30;
constexpr std::uint16_t Zip64ExtraId = 0x0001;
constexpr std::uint16_t FlagEncrypted = 0x0001;
constexpr std::uint16_t MethodStored = 0;
constexpr std::uint16_t MethodDeflated = 8;
// Deflate cannot pack more tightly than about 1032 to 1; a member that claims more is damaged,
// and its claimed size is not worth allocating.
constexpr std::uint64_t MaxDeflateRatio = 1032;

[[noreturn]] void Damaged(const std::string& what) {
    throw ZipError("The archive is damaged: " + what);
}

// Little-endian fields at an offset of the bytes; every read is checked against their end.
class Fields {
public:
    explicit Fields(std::string_view bytes) : bytes_(bytes) {}

    bool Holds(std::uint64_t at, std::uint64_t count) const {
        return at <= bytes_.size() && count <= bytes_.size() - at;
    }
    std::uint64_t Read(std::uint64_t at, int width) const {
        if (!Holds(at, static_cast<std::uint64_t>(width)))
            Damaged("a record runs past the end of the file");
        std::uint64_t value = 0;
        for (int k = width - 1; k >= 0; --k)
            value = (value << 8) | static_cast<unsigned char>(bytes_[static_cast<std::size_t>(at) + k]);
        return value;
    }
    std::uint16_t U16(std::uint64_t at) const { return static_cast<std::uint16_t>(Read(at, 2)); }
    std::uint32_t U32(std::uint64_t at) const { return static_cast<std::uint32_t>(Read(at, 4)); }
    std::uint64_t U64(std::uint64_t at) const { return Read(at, 8); }
    std::string_view Slice(std::uint64_t at, std::uint64_t count) const {
        if (!Holds(at, count))
            Damaged("a record runs past the end of the file");
        return bytes_.substr(static_cast<std::size_t>(at), static_cast<std::size_t>(count));
    }
    std::uint64_t Size() const { return bytes_.size(); }

private:
    std::string_view bytes_;
};

struct Directory {
    std::uint64_t Entries = 0;
    std::uint64_t Offset = 0;
    std::uint64_t Size = 0;
};

// An archive is closed by its central directory and the record after it: what begins as an archive
// and has neither was cut off on its way (a copy broken off, a download or an export unfinished).
[[noreturn]] void NoEndRecord(const Fields& fields) {
    if (BeginsAsZipArchive(fields.Slice(0, std::min<std::uint64_t>(fields.Size(), 4))))
        throw ZipError("The archive is cut short: it ends before the list of its contents that closes every "
                       "ZIP archive (a copy or a download broken off, or an archive still being written)");
    throw ZipError("Not a ZIP archive: no end of central directory");
}

// The end of central directory record: the last one in the file whose comment fits.
Directory FindDirectory(const Fields& fields) {
    if (fields.Size() < EndSize)
        NoEndRecord(fields);
    const std::uint64_t last = fields.Size() - EndSize;
    const std::uint64_t first = last > 0xFFFF ? last - 0xFFFF : 0;
    for (std::uint64_t at = last + 1; at-- > first;) {
        if (fields.U32(at) != EndSignature || at + EndSize + fields.U16(at + 20) > fields.Size())
            continue;
        Directory directory{fields.U16(at + 10), fields.U32(at + 16), fields.U32(at + 12)};
        const bool zip64 =
            directory.Entries == 0xFFFF || directory.Offset == 0xFFFFFFFF || directory.Size == 0xFFFFFFFF;
        if (zip64 && at >= Zip64LocatorSize && fields.U32(at - Zip64LocatorSize) == Zip64LocatorSignature) {
            const std::uint64_t record = fields.U64(at - Zip64LocatorSize + 8);
            if (!fields.Holds(record, Zip64EndSize) || fields.U32(record) != Zip64EndSignature)
                Damaged("the ZIP64 end of central directory is missing");
            directory = {fields.U64(record + 32), fields.U64(record + 48), fields.U64(record + 40)};
        }
        if (!fields.Holds(directory.Offset, directory.Size))
            Damaged("the central directory lies outside the file");
        return directory;
    }
    NoEndRecord(fields);
}

// Sizes and offset that do not fit in 32 bits are in the ZIP64 extra field, in this order.
void ReadZip64Extra(const Fields& fields, std::uint64_t extra, std::uint64_t extraEnd, ZipMember& member) {
    while (extra + 4 <= extraEnd) {
        const std::uint16_t id = fields.U16(extra);
        const std::uint16_t size = fields.U16(extra + 2);
        std::uint64_t at = extra + 4;
        const std::uint64_t end = at + size;
        if (end > extraEnd)
            Damaged("an extra field of \"" + member.Name + "\" runs past its record");
        if (id == Zip64ExtraId) {
            for (std::uint64_t* value : {&member.Size, &member.CompressedSize, &member.LocalHeaderOffset}) {
                if (*value != 0xFFFFFFFF)
                    continue;
                if (at + 8 > end)
                    Damaged("the ZIP64 field of \"" + member.Name + "\" is too short");
                *value = fields.U64(at);
                at += 8;
            }
            return;
        }
        extra = end;
    }
}

} // namespace

bool BeginsAsZipArchive(std::string_view bytes) {
    // A file of two or three bytes that begins a signature is an archive cut short, not text.
    if (bytes.size() < 2)
        return false;
    const std::string_view first = bytes.substr(0, 4);
    for (const std::uint32_t signature : {LocalHeaderSignature, EndSignature, SplitMarkerSignature}) {
        bool same = true;
        for (std::size_t k = 0; k < first.size(); ++k)
            same = same && static_cast<unsigned char>(first[k]) == ((signature >> (8 * k)) & 0xFF);
        if (same)
            return true;
    }
    return false;
}

std::vector<ZipMember> ListZipMembers(std::string_view bytes) {
    const Fields fields(bytes);
    const Directory directory = FindDirectory(fields);
    std::vector<ZipMember> members;
    std::uint64_t at = directory.Offset;
    const std::uint64_t end = directory.Offset + directory.Size;
    for (std::uint64_t k = 0; k < directory.Entries; ++k) {
        if (at + CentralHeaderSize > end || fields.U32(at) != CentralHeaderSignature)
            Damaged("the central directory ends before its last member");
        ZipMember member;
        member.Flags = fields.U16(at + 8);
        member.Method = fields.U16(at + 10);
        member.Crc = fields.U32(at + 16);
        member.CompressedSize = fields.U32(at + 20);
        member.Size = fields.U32(at + 24);
        const std::uint16_t nameLength = fields.U16(at + 28);
        const std::uint16_t extraLength = fields.U16(at + 30);
        const std::uint16_t commentLength = fields.U16(at + 32);
        member.LocalHeaderOffset = fields.U32(at + 42);
        const std::uint64_t name = at + CentralHeaderSize;
        const std::uint64_t next = name + nameLength + extraLength + commentLength;
        if (next > end)
            Damaged("the central directory ends before its last member");
        member.Name = std::string(fields.Slice(name, nameLength));
        ReadZip64Extra(fields, name + nameLength, name + nameLength + extraLength, member);
        members.push_back(std::move(member));
        at = next;
    }
    return members;
}

std::string UnpackZipMember(std::string_view bytes, const ZipMember& member) {
    const Fields fields(bytes);
    const std::string name = "\"" + member.Name + "\"";
    if (member.Flags & FlagEncrypted)
        throw ZipError("The member " + name + " is encrypted");
    if (member.Method != MethodStored && member.Method != MethodDeflated)
        throw ZipError("The member " + name + " is packed with method " + std::to_string(member.Method) +
                       "; only stored and deflated members are read");
    const std::uint64_t header = member.LocalHeaderOffset;
    if (!fields.Holds(header, LocalHeaderSize) || fields.U32(header) != LocalHeaderSignature)
        Damaged("the member " + name + " has no local header");
    const std::uint64_t data = header + LocalHeaderSize + fields.U16(header + 26) + fields.U16(header + 28);
    const std::string_view packed = fields.Slice(data, member.CompressedSize);
    if (member.Method == MethodStored ? member.Size != member.CompressedSize
                                      : member.Size / MaxDeflateRatio > member.CompressedSize)
        Damaged("the sizes of the member " + name + " do not fit together: it claims " +
                std::to_string(member.Size) + " bytes from " + std::to_string(member.CompressedSize) +
                " packed bytes, more than " + (member.Method == MethodStored ? "stored" : "deflated") +
                " data can give");
    if (member.Size > std::numeric_limits<std::size_t>::max() / 2)
        Damaged("the member " + name + " is too large to unpack here");

    std::string text;
    if (member.Method == MethodStored) {
        text.assign(packed);
    } else {
        // Memory follows what is really unpacked, never what the archive claims: damaged data that
        // claims gigabytes takes no more than the room it fills. The room starts at a size that
        // text packed the usual way fills, and doubles as it is filled, up to one byte past the
        // claimed size (a member that fills that byte holds more than it claims).
        const std::uint64_t limit = member.Size + 1;
        text.resize(static_cast<std::size_t>(std::min(limit, packed.size() * std::uint64_t{4} + (1 << 16))));
        z_stream stream{};
        if (inflateInit2(&stream, -MAX_WBITS) != Z_OK)
            throw ZipError("Cannot unpack the member " + name + ": out of memory");
        std::uint64_t in = 0;
        std::uint64_t out = 0;
        int status = Z_OK;
        // zlib counts in 32 bits: a large member goes through in slices.
        constexpr std::uint64_t Slice = std::uint64_t{1} << 30;
        for (;;) {
            if (out == text.size()) {
                if (text.size() == limit)
                    break;
                try {
                    text.resize(static_cast<std::size_t>(std::min(limit, std::uint64_t{text.size()} * 2)));
                } catch (...) {
                    inflateEnd(&stream);
                    throw;
                }
            }
            const std::uint64_t inSlice = std::min(Slice, packed.size() - in);
            const std::uint64_t outSlice = std::min(Slice, text.size() - out);
            stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data() + in));
            stream.avail_in = static_cast<uInt>(inSlice);
            stream.next_out = reinterpret_cast<Bytef*>(text.data() + out);
            stream.avail_out = static_cast<uInt>(outSlice);
            status = inflate(&stream, Z_NO_FLUSH);
            in += inSlice - stream.avail_in;
            out += outSlice - stream.avail_out;
            // The end of the data, damage, or neither side able to move (the data ends early).
            if (status != Z_OK || (inSlice == stream.avail_in && outSlice == stream.avail_out))
                break;
        }
        inflateEnd(&stream);
        if (status != Z_STREAM_END || out != member.Size) {
            // Why, in the words of what the archive holds: data that is not deflate data, more than
            // the archive lists, data that stops before its end, or a whole stream that is shorter.
            std::string why;
            if (status == Z_DATA_ERROR)
                why = "its packed data is corrupt";
            else if (out > member.Size)
                why =
                    "it unpacks to more than the " + std::to_string(member.Size) + " bytes the archive lists";
            else if (status != Z_STREAM_END)
                why = "its packed data ends before the member is whole";
            else
                why = "it unpacks to " + std::to_string(out) + " bytes, not the " +
                      std::to_string(member.Size) + " the archive lists";
            Damaged("the member " + name + " does not unpack to its size: " + why);
        }
        text.resize(static_cast<std::size_t>(out));
    }
    uLong crc = crc32(0L, Z_NULL, 0);
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t count = std::min<std::size_t>(text.size() - at, std::size_t{1} << 30);
        crc = crc32(crc, reinterpret_cast<const Bytef*>(text.data() + at), static_cast<uInt>(count));
        at += count;
    }
    if (crc != member.Crc)
        Damaged("the member " + name + " fails its CRC check");
    return text;
}

} // namespace genioconv
