// Reads the stations of the first master alignment string back from written GENIO records.
#pragma once

#include "genio/Records.h"

#include <string>
#include <vector>

namespace genioconv::testing {

struct Station {
    double x, y, level, chainage, bearing, radius;
};

// Two records a station after the 080 header of a master string (tail 7706), up to the first
// terminator record.
inline std::vector<Station> MasterStations(const std::vector<std::string>& records) {
    std::vector<Station> stations;
    std::size_t k = 0;
    while (k < records.size() &&
           !(records[k].rfind("080,M", 0) == 0 && records[k].find("7706") != std::string::npos))
        ++k;
    const auto real = [](const std::string& r, int field) { return std::stod(r.substr(field * 23, 23)); };
    for (k += 1; k + 1 < records.size() && records[k] != records::AlignmentEnd1; k += 2) {
        stations.push_back({real(records[k], 0), real(records[k], 1), real(records[k], 2),
                            real(records[k + 1], 0), real(records[k + 1], 1), real(records[k + 1], 2)});
    }
    return stations;
}

} // namespace genioconv::testing
