#include "reader/SuperAlignmentHorizontal.h"

#include "geometry/Utils.h"
#include "reader/SuperAlignmentBlocks.h"
#include "reader/TextPrimitives.h"

#include <cmath>
#include <string>
#include <string_view>
#include <vector>

// Layout of the element blocks of "GEOMETRY_DATA {", by line from the block's opening line L0. A
// value is the text after the first blank of its line; the default replaces an unreadable value.
//
//   straight  L0 "STRAIGHT {"   L1 (closing line, not read)
//   arc       L0 "ARC {"        L1 "radius R" (signed: positive turns right) [0]
//                               L2 "...radius... flag": the major-arc flag when it holds RADIUS
//                               L3 (closing line, not read)
//   spiral    L0 "SPIRAL {"     L1 "type ..." (not used)   L2 "leading flag"
//                               L3 s1 [0]  L4 r1 [none]  L5 a1 (degrees)
//                               L6 s2 [0]  L7 r2 [none]  L8 a2 (degrees)   L9 (closing line)
//   curve     L0 "CURVE {"      L1 "type ..."   L2 "leading flag"   L3, L4 (not read)
//                               L5 r, signed curve radius [none]   L6 length [0]   L7 to L12 (not read)
//
// A spiral block describes the transition from its straight end: s is the distance from that
// end, r the radius there (0 for none) and a the tangent direction in degrees counter-clockwise
// from east. With the leading flag set the straight end comes first (an entry spiral); otherwise the
// block runs against the alignment from the element's end (an exit spiral).
//
// Each block is consumed by a fixed count of lines. Reading stops once the last line a block
// actually read holds "}", so a line that is not an element block (a blank, the closing line of
// the geometry block) moves on by one line and still uses up an element number.

namespace genioconv {

using superalignment::BlockLines;
using superalignment::ClosesBlock;
using superalignment::HalfCentralAngle;
using superalignment::ThrowListIndex;

namespace {

constexpr std::size_t StraightLines = 2;
constexpr std::size_t ArcLines = 4;
constexpr std::size_t SpiralLines = 10;
constexpr std::size_t CurveLines = 13;

// The bearing (clockwise from north, not yet reduced) of a direction given in degrees
// counter-clockwise from east.
double BearingFromDegrees(double degrees) {
    return CheckedDouble((90 - static_cast<long double>(degrees)) * Pi / 180);
}

// A stored radius: its magnitude, the sense going to RightHand; NullValue (infinite) stays.
double Magnitude(double radius) {
    return radius == NullValue ? NullValue : std::fabs(radius);
}

const THorizElement& LastElement(const THorizontalAlignment& hAlign, std::size_t lineIndex) {
    if (hAlign.Elements.empty())
        ThrowListIndex(-1, lineIndex);
    return hAlign.Elements.back();
}

// Element k starts at the caller's start chainage when it is element 1, else where the last
// element of the list ends.
double ElementStartChainage(const THorizontalAlignment& hAlign, std::size_t k, double startChainage,
                            std::size_t lineIndex) {
    return k == 1 ? startChainage : LastElement(hAlign, lineIndex).EndChainage;
}

// Element k, from point k-1 to point k; the caller fills in its kind, and Append its chainages.
THorizElement ElementBetween(const TIPList& points, std::size_t k) {
    THorizElement element;
    element.StartX = points[k - 1].X;
    element.StartY = points[k - 1].Y;
    element.EndX = points[k].X;
    element.EndY = points[k].Y;
    return element;
}

void Append(THorizontalAlignment& hAlign, THorizElement& element, double start) {
    element.StartChainage = start;
    element.EndChainage = CheckedDouble(static_cast<long double>(start) + element.Length);
    hAlign.Elements.push_back(element);
}

void AppendStraight(const TIPList& points, std::size_t k, THorizontalAlignment& hAlign, double start) {
    THorizElement element = ElementBetween(points, k);
    element.Kind = heStraight;
    double bearing = 0, distance = 0;
    BearingDistance(bearing, distance, element.StartY, element.StartX, element.EndY, element.EndX);
    element.StartBearing = element.EndBearing = bearing;
    element.Length = distance;
    Append(hAlign, element, start);
}

// An arc of signed radius (positive turns right) on the chord from point k-1 to point k: the
// minor arc, or with `major` the rest of the circle. With h half the minor arc's central angle, the
// tangent of the minor arc leaves the chord at -h and meets it again at +h (turning right); the
// major arc's tangent is turned by a further half circle, u = -h - pi. Within the semicircle
// tolerance, when it applies, a chord as long as the diameter is a half circle.
void AppendArc(const TIPList& points, std::size_t k, double radius, bool major, bool semicircleTolerance,
               THorizontalAlignment& hAlign, double start, std::size_t lineIndex) {
    THorizElement element = ElementBetween(points, k);
    element.Kind = heArc;
    const double magnitude = std::fabs(radius);
    element.StartRadius = element.EndRadius = magnitude;
    double chordBearing = 0, chord = 0;
    BearingDistance(chordBearing, chord, element.StartY, element.StartX, element.EndY, element.EndX);
    long double h = 0;
    if (semicircleTolerance &&
        std::fabs(static_cast<long double>(chord) / 2 - magnitude) < CoincidentTolerance)
        h = HalfPi;
    else
        h = HalfCentralAngle(radius, chord, lineIndex);
    long double u = h;
    if (major) {
        element.Length = CheckedDouble(magnitude * (TwoPi - 2 * h));
        u = -h - Pi;
    } else {
        element.Length = CheckedDouble(magnitude * 2 * h);
    }
    const long double c = chordBearing;
    const bool right = radius >= 0;
    element.StartBearing = NormalizeBearing(CheckedDouble(right ? c - u : c + u));
    element.EndBearing = NormalizeBearing(CheckedDouble(right ? c + u : c - u));
    element.RightHand = right;
    Append(hAlign, element, start);
}

// A spiral block at L0 = `at`, its leading flag already read.
void AppendSpiral(BlockLines& block, std::size_t at, bool leading, const TIPList& points, std::size_t k,
                  THorizontalAlignment& hAlign, double startChainage) {
    const auto radiusAt = [&block](std::size_t index) {
        const double r = block.Value(index, NullValue);
        return r == 0 ? NullValue : r;
    };
    // A direction that cannot be read continues the last element's end bearing, as it stands.
    const auto directionAt = [&](std::size_t index) {
        double degrees = 0;
        if (TryReadNumber(RestAfterFirstBlank(block.Line(index)), degrees))
            return BearingFromDegrees(degrees);
        return LastElement(hAlign, index).EndBearing;
    };
    const double s1 = block.Value(at + 3, 0);
    const double r1 = radiusAt(at + 4);
    const double t1 = directionAt(at + 5);
    const double s2 = block.Value(at + 6, 0);
    const double r2 = radiusAt(at + 7);
    const double t2 = directionAt(at + 8);
    // The sense comes from r2 as written: NullValue (none, or 0) counts as positive.
    const bool r2Positive = r2 >= 0;

    THorizElement element = ElementBetween(points, k);
    if (leading) {
        element.Kind = heEntrySpiral;
        element.StartRadius = Magnitude(r1);
        element.StartBearing = NormalizeBearing(t1);
        element.EndRadius = Magnitude(r2);
        element.EndBearing = NormalizeBearing(t2);
        element.RightHand = r2Positive;
    } else {
        // Described backwards: its first values belong to the element's end, and its directions
        // point against the alignment.
        const auto reversed = [](double t) { return t == NullValue ? NullValue : CheckedDouble(t + Pi); };
        element.Kind = heExitSpiral;
        element.EndRadius = Magnitude(r1);
        element.EndBearing = NormalizeBearing(reversed(t1));
        element.StartRadius = Magnitude(r2);
        element.StartBearing = NormalizeBearing(reversed(t2));
        element.RightHand = !r2Positive;
    }
    element.Length = CheckedDouble(static_cast<long double>(s2) - s1);
    Append(hAlign, element, ElementStartChainage(hAlign, k, startChainage, at));
}

// A curve block at L0 = `at`: a spiral given by its curve radius and length. It continues the last
// element's direction; its end bearing is left for FillMissingBearings.
void AppendCurve(BlockLines& block, std::size_t at, bool leading, const TIPList& points, std::size_t k,
                 THorizontalAlignment& hAlign, double startChainage) {
    const double r = block.Value(at + 5, NullValue);
    const double length = block.Value(at + 6, 0);
    const bool positive = r >= 0; // NullValue counts as positive
    THorizElement element = ElementBetween(points, k);
    if (leading) {
        element.Kind = heEntrySpiral;
        element.EndRadius = Magnitude(r);
        element.RightHand = positive;
    } else {
        element.Kind = heExitSpiral;
        element.StartRadius = Magnitude(r);
        element.RightHand = !positive;
    }
    element.Length = length;
    element.StartBearing = LastElement(hAlign, at).EndBearing;
    Append(hAlign, element, ElementStartChainage(hAlign, k, startChainage, at));
}

// Reads the fields of the lines from `lineIndex` up to and including the first line holding "}"
// (or the end of the input) into `list`; `lineIndex` ends after that line.
void ReadFieldList(const InputLines& lines, std::size_t& lineIndex, std::vector<std::string>& list) {
    while (lineIndex < lines.Count()) {
        const std::string_view line = TrimLine(lines[lineIndex]);
        ++lineIndex;
        if (ClosesBlock(line))
            break;
        SplitFields(line, list);
    }
}

} // namespace

void ReadHorizontalPoints(const InputLines& lines, std::size_t& lineIndex, TIPList& points) {
    // One point per line: easting then northing.
    superalignment::ReadPairBlock(lines, lineIndex, [&](double x, double y) {
        TIPElement& point = points.emplace_back();
        point.Kind = ipNoCurve;
        point.X = x;
        point.Y = y;
    });
}

void ReadHorizontalGeometry(const InputLines& lines, std::size_t& lineIndex, const TIPList& points,
                            THorizontalAlignment& hAlign, double startChainage) {
    BlockLines block(lines);
    const std::size_t count = lines.Count();
    ++lineIndex;
    std::size_t k = 1; // element number: the element runs from point k-1 to point k
    while (lineIndex < count) {
        const std::size_t at = lineIndex; // the block's opening line
        std::size_t lastRead = at;
        std::size_t advance = 1;
        const bool pointExists = k < points.size();
        if (block.Holds(at, "STRAIGHT {")) {
            advance = StraightLines;
            if (pointExists)
                AppendStraight(points, k, hAlign, ElementStartChainage(hAlign, k, startChainage, at));
        } else if (block.Holds(at, "ARC {")) {
            advance = ArcLines;
            if (pointExists) {
                lastRead = at + 1;
                if (!block.Holds(at + 1, "RADIUS")) {
                    advance = ArcLines - 1;
                } else {
                    lastRead = at + 2;
                    const double radius = block.Value(at + 1, 0);
                    const bool major = block.Holds(at + 2, "RADIUS") && block.Flag(at + 2);
                    const double start = ElementStartChainage(hAlign, k, startChainage, at);
                    AppendArc(points, k, radius, major, false, hAlign, start, at + 1);
                }
            }
        } else if (const bool spiral = block.Holds(at, "SPIRAL {"); spiral || block.Holds(at, "CURVE {")) {
            advance = spiral ? SpiralLines : CurveLines;
            lastRead = at + 1;
            if (pointExists && block.Holds(at + 1, "TYPE")) {
                lastRead = at + 2;
                if (!block.Holds(at + 2, "LEADING")) {
                    advance = 4;
                } else {
                    const bool leading = block.Flag(at + 2);
                    if (spiral) {
                        lastRead = at + 8;
                        AppendSpiral(block, at, leading, points, k, hAlign, startChainage);
                    } else {
                        lastRead = at + 6;
                        AppendCurve(block, at, leading, points, k, hAlign, startChainage);
                    }
                }
            }
        }
        ++k;
        lineIndex += advance;
        if (ClosesBlock(block.Line(lastRead)))
            break;
    }
    // Back onto the last line consumed; a block cut short by the end of the input ends on the last line.
    --lineIndex;
    if (count > 0 && lineIndex >= count)
        lineIndex = count - 1;
    FillMissingBearings(hAlign);
}

void FillMissingBearings(THorizontalAlignment& hAlign) {
    THorizElementList& elements = hAlign.Elements;
    for (std::size_t j = 1; j + 1 < elements.size(); ++j) {
        if (elements[j].StartBearing == NullValue && elements[j - 1].EndBearing != NullValue)
            elements[j].StartBearing = elements[j - 1].EndBearing;
        if (elements[j].EndBearing == NullValue && elements[j + 1].StartBearing != NullValue)
            elements[j].EndBearing = elements[j + 1].StartBearing;
    }
}

void ReadRadiusData(const InputLines& lines, std::size_t& lineIndex, const TIPList& points,
                    THorizontalAlignment& hAlign, double startChainage) {
    // "RADIUS_DATA {" holds one radius per element, in file order over any number of lines (0 for
    // a straight, positive for an arc turning right, negative for one turning left). A
    // "MAJOR_DATA" block right after it holds one flag per element choosing the major arc; without
    // it every arc is minor.
    const std::size_t opening = lineIndex;
    std::vector<std::string> radii;
    std::vector<std::string> flagTexts;
    ++lineIndex;
    ReadFieldList(lines, lineIndex, radii);
    if (lineIndex < lines.Count()) {
        std::string upper;
        if (Contains(UpperCaseInto(TrimLine(lines[lineIndex]), upper), "MAJOR_DATA")) {
            ++lineIndex;
            ReadFieldList(lines, lineIndex, flagTexts);
        }
    }
    --lineIndex;

    std::vector<bool> major;
    if (!radii.empty() && flagTexts.empty())
        major.assign(radii.size(), false);
    else
        for (const std::string& text : flagTexts)
            major.push_back(IsTrueText(text));

    for (std::size_t k = 1; k <= radii.size() && k < points.size(); ++k) {
        double radius = 0;
        if (!TryReadNumber(radii[k - 1], radius))
            radius = 0;
        const double start = ElementStartChainage(hAlign, k, startChainage, opening);
        if (radius == 0) {
            AppendStraight(points, k, hAlign, start);
            continue;
        }
        if (k - 1 >= major.size())
            ThrowListIndex(static_cast<long>(k - 1), opening);
        AppendArc(points, k, radius, major[k - 1], true, hAlign, start, opening);
    }
}

void StraightsFromPoints(const TIPList& points, THorizontalAlignment& hAlign, double startChainage) {
    for (std::size_t k = 1; k < points.size(); ++k) {
        const double start = k == 1 ? startChainage : hAlign.Elements.back().EndChainage;
        AppendStraight(points, k, hAlign, start);
    }
}

} // namespace genioconv
