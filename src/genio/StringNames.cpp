/*
 * Renames repeated master alignments in the list of written strings, then prints that list as
 * comment records. Both steps split an entry at its first separator into name and type code.
 * Renaming changes entries in place and keeps their order and number, so it must run before the
 * table is written for the new names to show there.
 */
#include "genio/StringNames.h"

#include <map>
#include <set>

namespace genioconv {

namespace {

// Orders strings by their ASCII-lowered characters, a prefix before the longer string. "MC10" and
// "mc10" count as equal, which is what makes the set and map below ignore case.
struct CaseInsensitiveLess {
    bool operator()(const std::string& a, const std::string& b) const {
        const std::size_t n = std::min(a.size(), b.size());
        for (std::size_t k = 0; k < n; ++k) {
            const auto ca = static_cast<unsigned char>(Lower(a[k]));
            const auto cb = static_cast<unsigned char>(Lower(b[k]));
            if (ca != cb)
                return ca < cb;
        }
        return a.size() < b.size();
    }
    static char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c; }
};

} // namespace

std::string_view StringTypeName(std::string_view typeCode) {
    if (typeCode == "5D")
        return "InterfaceCut";
    if (typeCode == "6D")
        return "Master";
    if (typeCode == "12D")
        return "Geometry";
    return "Design";
}

void MakeStringNamesUnique(StringNames& names) {
    // Holds whole entries, type code included, so a 3D and a 6D string of the same name do not
    // clash.
    std::set<std::string, CaseInsensitiveLess> seen;
    // Entries only ever join the set, so a name's free suffix can only grow: each name (ignoring
    // case) resumes its search where the previous duplicate found its number.
    std::map<std::string, long, CaseInsensitiveLess> nextSuffix;
    for (std::string& entry : names) {
        if (seen.insert(entry).second)
            continue;
        const std::size_t separator = entry.find(StringNameSeparator);
        // An entry without a separator gets an empty type code and is therefore never renamed.
        const std::string_view typeCode = separator == std::string::npos
                                              ? std::string_view()
                                              : std::string_view(entry).substr(separator + 1);
        if (typeCode != "6D")
            continue;
        const std::string name = entry.substr(0, separator);
        long& n = nextSuffix.try_emplace(name, 1).first->second;
        // A candidate must be new to the set as well. "MC10", "mc10", "MC10-1" become "MC10",
        // "mc10-1", "MC10-1-1", because the second entry has already taken the third one's name. n
        // stays on the number used, so the next repeat fails there once and moves on.
        for (;; ++n) {
            std::string candidate = MakeStringNameEntry(name + "-" + std::to_string(n), "6D");
            if (seen.insert(candidate).second) {
                entry = std::move(candidate);
                break;
            }
        }
    }
}

void WriteStringNamesTable(const StringNames& names, OutputLines& output) {
    if (names.empty())
        return;
    output.Add("000 PLOV.STRING_NAMES");
    output.Add("000 Start string names");
    std::string record;
    for (std::size_t n = 0; n < names.size(); ++n) {
        const std::string_view entry = names[n];
        const std::size_t separator = entry.find(StringNameSeparator);
        // Without a separator, find gives npos and substr returns the whole entry as the name.
        const std::string_view name = entry.substr(0, separator);
        const std::string_view typeCode =
            separator == std::string_view::npos ? std::string_view() : entry.substr(separator + 1);
        record = "000 Index=" + std::to_string(n) + " Type=";
        record.append(StringTypeName(typeCode));
        record.append(" Name=");
        record.append(name);
        output.Add(record);
    }
    output.Add("000 End string names");
}

} // namespace genioconv
