// String attributes (chainage, level) and the point, HIP and VIP data lines.
#pragma once

#include "base/Basics.h"
#include "geometry/VerticalAlignment.h"
#include "reader/InputLines.h"

#include <cstddef>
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

// The point line that starts at `line` in a text that ends at `end`, read in one pass when it has
// the usual shape: blanks, then one to three plain decimals ("-12.345", at most 19 characters, no
// exponent) separated by spaces, then the end of the line (after the third value, a space and
// anything). Gives what ReadPointLine gives for the trimmed line, or that the line is blank, and
// where the line ends (its '\n', or `end`). Any other line is left to ReadPointLine: Other, and
// its end not looked for.
struct PlainPointLine {
    enum Kind { Other, Blank, Point } Is = Other;
    // The values read, in order (X, then Y, then Z): 1 to 3 of a Point. Plain numbers rather than
    // optionals, so that the caller reads each as it was written.
    int Count = 0;
    double Values[3] = {0, 0, 0};
    const char* End = nullptr;
};
PlainPointLine ReadPlainPointLine(const char* line, const char* end);

// One line of a "hipdata" block: a horizontal intersection point and the curve at it. The line is
// X, Y, radius, then optionally "SPIL1" and the entry spiral length, then optionally "SPIL2" and the
// exit spiral length, in that order and place only. Throws RunError on a field that is there and
// is not a number.
struct HipRow {
    double X = NullValue;
    double Y = NullValue;
    // With the sign the file gives it; NullValue when missing or 0 (no curve at this point).
    double Radius = NullValue;
    // Entry (SPIL1) and exit (SPIL2) spiral lengths; 0 when not given.
    double Spiral1 = 0;
    double Spiral2 = 0;
};
HipRow ReadHIPLine(std::string_view line);

// One line of a "vipdata" block: a vertical intersection point and its curve. The line is chainage,
// level, then the curve's size followed by its type word (a parabola unless only "circle" is
// named). Throws RunError on a field that is there and is not a number.
struct VipRow {
    // vkNone when the line gives neither chainage nor level (no point); vkGradeChange when it gives
    // no curve size or a size of 0; otherwise vkParabola or vkCircle.
    TVerticalIPKind Kind = vkNone;
    double Chainage = NullValue;
    double Level = NullValue;
    // The size of a parabola line (0 included); NullValue on every other line.
    double ParabolaLength = NullValue;
    // The circle value that the caller carries from one line of the block to the next and gives
    // each point as its radius: a circle line sets it to its size (0 included), a point without a
    // size clears it to NullValue, and on the other lines (a parabola, no point) it is nothing: the
    // carried value stays.
    std::optional<double> CircleValue;
};
VipRow ReadVIPLine(std::string_view line);

} // namespace genioconv
