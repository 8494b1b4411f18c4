// The fields of the element blocks of a super alignment, by block kind: the name messages use,
// the other names exports write, and the value's place in the block as 12d lays out its lines
// (counted from the block's opening line; 0 where 12d marks the value by its keyword alone, so it
// is never taken by place).
//
//   horizontal ("geometry_data" of "horizontal_data")
//     straight  (no fields)
//     arc       radius R (signed, positive turns right), major (1 or true: the major arc)
//     spiral    type, leading, then by place: s1 r1 a1 s2 r2 a2 (lines 3 to 8)
//     curve     type, leading, then by place: radius r (line 5), length (line 6)
//   vertical ("geometry_data" of "vertical_data")
//     straight  (no fields)
//     parabola  by place: the chainage (line 1) and the level (line 2) of its intersection point;
//               12d's own vertical parts name a point's chainage x and its level y
//     arc       radius R (signed, positive for a crest)
//
// The lists of "radius_data" and "major_data" carry no names: one value per element, in order.
#pragma once

#include "reader/ElementRecords.h"

#include <string_view>
#include <vector>

namespace genioconv::elementfields {

namespace horizontal {
inline constexpr FieldNames Radius = {"RADIUS"};
inline constexpr FieldNames Major = {"MAJOR", "MAJOR_RADIUS MAJOR_ARC"};
inline constexpr FieldNames Type = {"TYPE"};
inline constexpr FieldNames Leading = {"LEADING"};
inline constexpr FieldNames StartLength = {"START_LENGTH", "S1", 3};
inline constexpr FieldNames StartRadius = {"START_RADIUS", "R1", 4};
inline constexpr FieldNames StartAngle = {"START_ANGLE", "A1", 5};
inline constexpr FieldNames EndLength = {"END_LENGTH", "S2", 6};
inline constexpr FieldNames EndRadius = {"END_RADIUS", "R2", 7};
inline constexpr FieldNames EndAngle = {"END_ANGLE", "A2", 8};
inline constexpr FieldNames CurveRadius = {"RADIUS", {}, 5};
inline constexpr FieldNames CurveLength = {"LENGTH", {}, 6};

// The known fields of a horizontal element block of this kind (upper-case); nullptr for a kind
// that is not converted.
const std::vector<FieldNames>* KnownFields(std::string_view kind);
} // namespace horizontal

namespace vertical {
inline constexpr FieldNames Chainage = {"CHAINAGE", "IP_CHAINAGE VIP_CHAINAGE X", 1};
inline constexpr FieldNames Level = {"LEVEL", "IP_LEVEL VIP_LEVEL Y", 2};
inline constexpr FieldNames Radius = {"RADIUS"};

const std::vector<FieldNames>* KnownFields(std::string_view kind);
} // namespace vertical

} // namespace genioconv::elementfields
