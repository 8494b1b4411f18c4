// The table of every string written, as GENIO comment records at the end of the file.
#pragma once

#include "genio/Records.h"

#include <string>
#include <string_view>
#include <vector>

namespace genioconv {

// Separates a string's name from its type code in a StringNames entry.
inline constexpr char StringNameSeparator = '\x01';

// One entry per string written, in writing order: name, character 1, type code
// ("3D" design, "5D" interface cut, "6D" master alignment, "12D" geometry string).
using StringNames = std::vector<std::string>;

inline std::string MakeStringNameEntry(std::string_view name, std::string_view typeCode) {
    std::string entry(name);
    entry.push_back(StringNameSeparator);
    entry.append(typeCode);
    return entry;
}

// "InterfaceCut" for 5D, "Master" for 6D, "Geometry" for 12D, "Design" for anything else.
std::string_view StringTypeName(std::string_view typeCode);

// Gives repeated master alignment entries (compared without regard to letter case) the first free
// suffix "-1", "-2", ...; other entries are left as they are.
void MakeStringNamesUnique(StringNames& names);

// Appends the table records; writes nothing for an empty list.
void WriteStringNamesTable(const StringNames& names, OutputLines& output);

} // namespace genioconv
