// String attributes (chainage, level) and the point, HIP and VIP data lines.
#pragma once

#include "reader/InputLines.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace genioconv {

// The start chainage of the string whose header is at `headerIndex`, or NullValue. The attribute
// lines after the header are searched up to and including the first line that opens a block.
double ReadStringChainage(const InputLines& lines, std::size_t headerIndex);

// The level of a 2d or super string ("z" attribute), or NullValue when none is given or it is -999.
double ReadStringLevel(const InputLines& lines, std::size_t headerIndex);

// X, Y and Z of a point line (trimmed); a missing field gives NullValue. Throws on a field that is
// present but not a number.
void ReadPointLine(std::string_view line, double& x, double& y, double& z);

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
