// ZIP archives (.12daz) read from memory: the list of members and the bytes of one, unpacked with
// zlib. Stored and deflated members are read, in archives of any size (ZIP64 included).
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace genioconv {

// A damaged archive, or a member that cannot be unpacked; the text says what is wrong.
class ZipError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A member as the archive's central directory lists it.
struct ZipMember {
    std::string Name;
    std::uint16_t Flags = 0;
    std::uint16_t Method = 0;
    std::uint32_t Crc = 0;
    std::uint64_t CompressedSize = 0;
    std::uint64_t Size = 0;
    std::uint64_t LocalHeaderOffset = 0;
};

// True when `bytes` begin as a ZIP archive does: with a member's local header, with the end record of
// an archive that holds nothing, or with the marker of an archive written for splitting (or, in two
// or three bytes, with the start of one of them).
bool BeginsAsZipArchive(std::string_view bytes);

// The members of the archive in `bytes`, in the order of its central directory. Throws ZipError
// when there is no central directory to be found (an archive cut short says so) or it does not fit
// in the bytes.
std::vector<ZipMember> ListZipMembers(std::string_view bytes);

// The bytes of `member` of the archive in `bytes`, unpacked and checked against the size and
// CRC-32 that the archive gives. Throws ZipError when the member is encrypted, packed with a
// method other than store or deflate, or damaged.
std::string UnpackZipMember(std::string_view bytes, const ZipMember& member);

} // namespace genioconv
