// String attributes (chainage, level) and the point, HIP and VIP data lines.
#pragma once

#include "reader/InputLines.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace genioconv {

// The start chainage of the string whose header is at `headerIndex`: the value of the first
// attribute line whose keyword holds CHAINAGE ("chainage", "start_chainage"), searched up to and
// including the first line that opens a block. Nothing when there is none, or its value is null.
std::optional<double> ReadStringChainage(const InputLines& lines, std::size_t headerIndex);

// The level of a 2d or super string: the value of the first attribute line whose keyword ends in Z
// ("z"), searched as the chainage is. Nothing when there is none, when it is null, or when it is
// -999 (the level that stands for none).
std::optional<double> ReadStringLevel(const InputLines& lines, std::size_t headerIndex);

// The first three values of a point line: X, Y, Z. A value that is not there, or the word null, is
// nothing. Throws RunError on a field that is there and is not a number.
struct PointValues {
    std::optional<double> X, Y, Z;
};
PointValues ReadPointLine(std::string_view line);

// One horizontal intersection point: X, Y, radius (NullValue when missing or 0, otherwise signed),
// then optionally "SPIL1" and the entry spiral length, then optionally "SPIL2" and the exit length.
void ReadHIPLine(std::string_view line, double& x, double& y, double& radius, double& spiral1,
                 double& spiral2);

// One vertical intersection point and its curve. Kind: 0 none (neither chainage nor level),
// 1 grade change, 2 parabola, 3 circle. `circleValue` is left untouched unless the line gives a
// circle size or no size at all.
void ReadVIPLine(std::string_view line, double& chainage, double& level, double& parabolaLength,
                 double& circleValue, std::uint8_t& kind);

} // namespace genioconv
