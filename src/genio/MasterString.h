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
    // A point of the 12D geometry string rather than a station of the regular spacing. A regular
    // station within 1e-6 of a geometry point gives way to it.
    bool GeometryPoint = false;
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

// What a master station writes besides its chainage; NullValue where the alignments give nothing.
struct TStationValues {
    double X = NullValue;
    double Y = NullValue;
    double Level = NullValue;
    double Bearing = NullValue;
    double Radius = NullValue; // signed, as RadiusAt gives it
};

// Position, bearing, radius and level at `chainage`, where it lies. The alignment queries pull a
// chainage within 5e-4 of either end of an alignment onto that end, which absorbs rounding in a
// chainage meant as the end; a station inside the alignment that close to an end is a place of its
// own and is evaluated there. A chainage outside an alignment keeps the queries' answers (the end's
// values within 5e-4, none beyond). Position, bearing and radius stay NullValue when there is no
// position.
TStationValues StationValuesAt(const THorizontalAlignment& hAlign, const TVerticalAlignment& vAlign,
                               double chainage);

// Writes the master alignment block. Regular stations are counted in whole tenths of a chainage
// unit, so that a station meant at a multiple of 0.1 is written as the double nearest that decimal;
// no two stations written lie within 1e-6 of each other. Throws RunError when the stations would not
// advance along the chainage or would exceed MaxStations.
// The header carries the labels of `name`, or `labels` when given.
void WriteMasterString(const THorizontalAlignment& hAlign, const TVerticalAlignment& vAlign,
                       const TMX12DStringElementList& elements, std::string_view name, OutputLines& output,
                       const AlignmentLabels* labels = nullptr);
// The two halves of that block: the header (format, order and the record with the labels), which
// alone depends on the strings written before, and the stations with the terminators. `name` names
// the alignment in a failure.
void WriteMasterHeader(const AlignmentLabels& labels, OutputLines& output);
void WriteMasterStations(const THorizontalAlignment& hAlign, const TVerticalAlignment& vAlign,
                         const TMX12DStringElementList& elements, std::string_view name, OutputLines& output);

} // namespace genioconv
