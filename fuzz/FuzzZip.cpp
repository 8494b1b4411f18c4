// Fuzz target: the reader of .12daz archives. Listing the members and unpacking each may end only
// with ZipError (a damaged archive, an unsupported member); anything else is a fault, and a member
// that unpacks must have the size the archive gives.
#include "convert/ZipArchive.h"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace genioconv;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::vector<ZipMember> members;
    try {
        members = ListZipMembers(bytes);
    } catch (const ZipError&) {
        return 0;
    }
    for (std::size_t k = 0; k < members.size() && k < 8; ++k) {
        try {
            if (UnpackZipMember(bytes, members[k]).size() != members[k].Size)
                __builtin_trap();
        } catch (const ZipError&) {
        }
    }
    return 0;
}
