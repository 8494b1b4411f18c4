// The master alignment string: stations every 5 units, closer on tight curves, plus every point of
// the 12D geometry string, each with position, level, chainage, bearing and radius.
#pragma once

#include "genio/GeometryString.h"
#include "genio/Records.h"
#include "geometry/HorizontalAlignment.h"
#include "geometry/VerticalAlignment.h"

#include <cstddef>
#include <string_view>
#include <vector>

namespace genioconv {

struct TStationItem {
    double Chainage = NullValue;
};

using TStationList = std::vector<TStationItem>;

// Regular station spacing, in chainage units, on straights and gentle curves.
inline constexpr double StationInterval = 5.0;
// How far a chord between stations may stand off a curve.
inline constexpr double StationChordOffset = 0.01;
// More stations than any real road has (5000 km at the regular spacing): a run that would make more
// is stopped instead of writing hundreds of megabytes for a damaged file.
inline constexpr std::size_t MaxStations = 1'000'000;

// The chord length whose mid-ordinate on an arc of `radius` is `offset`, cut down to a multiple of
// 0.1; 0.1 at least and 5 at most.
double CurveStationInterval(double offset, double radius);

// -1, 0 or 1 as a's chainage is below, equal to or above b's.
int CompareStations(const TStationItem& a, const TStationItem& b);

// Writes the master alignment block. Throws RunError when the stations would not advance along
// the chainage or would exceed MaxStations.
void WriteMasterString(const THorizontalAlignment& hAlign, const TVerticalAlignment& vAlign,
                       const TMX12DStringElementList& elements, std::string_view name, OutputLines& output);

} // namespace genioconv
