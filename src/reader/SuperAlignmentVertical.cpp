#include "reader/SuperAlignmentVertical.h"

#include "geometry/Utils.h"
#include "reader/SuperAlignmentBlocks.h"
#include "reader/TextPrimitives.h"

#include <cmath>
#include <string_view>
#include <vector>

// Layout of the element blocks of "GEOMETRY_DATA {", by line from the block's opening line L0 (a
// value is the text after the first blank of its line):
//
//   straight  L0 "STRAIGHT {"   L1 (closing line, not read)
//   parabola  L0 "PARABOLA {"   L1 chainage of the parabola's VIP   L2 its level   L3 (closing line)
//   arc       L0 "ARC {"        L1 "radius R" (signed: positive for a crest, centre below the
//                               chord; negative for a sag)          L2 (closing line)
//
// Each block is consumed by a fixed count of lines; reading stops once the last line a block
// actually read holds "}". A line that is not an element block moves on by one line and still
// uses up an element number.
//
// The arc is built in the profile plane with level as the first coordinate and chainage as the
// second, so a bearing there runs from the +level axis toward +chainage.

namespace genioconv {

using superalignment::BlockLines;
using superalignment::ClosesBlock;
using superalignment::HalfCentralAngle;

namespace {

constexpr std::size_t StraightLines = 2;
constexpr std::size_t ParabolaLines = 4;
constexpr std::size_t ArcLines = 3;

// Puts a copy of the first VIP (every field) in front of it.
void InsertStartCopy(TVerticalIPList& ips) {
    const TVerticalIP first = ips.front();
    ips.insert(ips.begin(), first);
}

// Makes VIP i a symmetric parabola with its VIP at (chainage, level) spanning the chainages of
// VIPs i and i + 1 (its tangent points). The end tangent point is removed unless it is the last VIP.
void MakeParabola(TVerticalIPList& ips, std::size_t i, double chainage, double level) {
    TVerticalIP& start = ips[i];
    start.CurveLength = CheckedDouble(static_cast<long double>(ips[i + 1].Chainage) - start.Chainage);
    start.Chainage = chainage;
    start.Level = level;
    start.Kind = vkParabola;
    if (i + 2 < ips.size())
        ips[i + 1].Kind = vkNone;
}

// Makes VIP i the circle of signed radius R through VIP i (start tangent point A) and VIP i + 1
// (end tangent point B). With L the chord AB and h half the central angle (sin h = L / 2|R|), the
// centre lies |R| cos h = tan(pi/2 - h) L/2 from the chord's midpoint, square to the chord: on the
// -level side for a crest (R > 0), on the +level side for a sag.
void MakeCircle(TVerticalIPList& ips, std::size_t i, double radius, std::size_t lineIndex) {
    TVerticalIP& a = ips[i];
    const TVerticalIP& b = ips[i + 1];
    double chordBearing = 0, chord = 0;
    BearingDistance(chordBearing, chord, a.Level, a.Chainage, b.Level, b.Chainage);
    const double h = static_cast<double>(HalfCentralAngle(radius, chord, lineIndex));
    const long double theta = HalfPi - h; // between the chord and the radius at a tangent point
    const double toCentre = CheckedDouble(std::tan(theta) * chord / 2);
    const double side = CheckedDouble(radius > 0 ? chordBearing + HalfPi : chordBearing - HalfPi);
    double centreLevel = 0, centreChainage = 0;
    PolarPoint(centreLevel, centreChainage, CheckedDouble((static_cast<long double>(a.Level) + b.Level) / 2),
               CheckedDouble((static_cast<long double>(a.Chainage) + b.Chainage) / 2), NormalizeBearing(side),
               toCentre);
    a.StartChainage = a.Chainage;
    a.StartLevel = a.Level;
    a.EndChainage = b.Chainage;
    a.EndLevel = b.Level;
    a.Chainage = centreChainage;
    a.Level = centreLevel;
    a.Radius = std::fabs(radius);
    a.Kind = vkCircle;
}

} // namespace

void ReadVerticalPoints(const InputLines& lines, std::size_t& lineIndex, TVerticalAlignment& vAlign,
                        double startChainage, const THorizontalAlignment& hAlign) {
    // One point per line: chainage then level.
    superalignment::ReadPairBlock(lines, lineIndex, [&](double chainage, double level) {
        // A chainage a rounding step away from either end of the alignment is that end.
        if (vAlign.IPs.empty() &&
            std::fabs(static_cast<long double>(chainage) - startChainage) < ChainageTolerance)
            chainage = startChainage;
        if (!hAlign.Elements.empty()) {
            const double end = hAlign.Elements.back().EndChainage;
            if (std::fabs(static_cast<long double>(chainage) - end) < ChainageTolerance)
                chainage = end;
        }
        vAlign.AddIP(vkGradeChange, chainage, level, 0, NullValue);
    });
}

void ReadVerticalGeometry(const InputLines& lines, std::size_t& lineIndex, TVerticalAlignment& vAlign) {
    BlockLines block(lines);
    TVerticalIPList& ips = vAlign.IPs;
    const std::size_t count = lines.Count();
    ++lineIndex;
    std::size_t i = 0; // element number: the element runs from VIP i to VIP i + 1
    while (lineIndex < count) {
        const std::size_t at = lineIndex; // the block's opening line
        std::size_t lastRead = at;
        std::size_t advance = 1;
        if (block.Holds(at, "STRAIGHT {")) {
            advance = StraightLines; // a straight grade leaves both its VIPs as they are
        } else if (block.Holds(at, "PARABOLA {")) {
            advance = ParabolaLines;
            lastRead = at + 2;
            const double chainage = block.Value(at + 1, NullValue);
            const double level = block.Value(at + 2, NullValue);
            // A parabola as the first element turns the first point into its VIP: a copy of that
            // point goes in front to keep the alignment's start, and every later element moves up
            // by one with the points.
            if (i == 0 && !ips.empty()) {
                InsertStartCopy(ips);
                i = 1;
            }
            if (chainage != NullValue && level != NullValue && i + 1 < ips.size())
                MakeParabola(ips, i, chainage, level);
        } else if (block.Holds(at, "ARC {")) {
            advance = ArcLines;
            lastRead = at + 1;
            if (block.Holds(at + 1, "RADIUS") && i + 1 < ips.size()) {
                const double radius = block.Value(at + 1, 0);
                // An arc at either end of the profile keeps both its tangent points. The first and
                // the last VIP of a profile carry no curve, so the circle must be an inner VIP:
                // an arc that starts at the first point gets a copy of that point in front (as a
                // parabola does), which stays as the profile's start on the arc's start tangent
                // point; an arc that ends at the last point keeps that point as the profile's end
                // on its end tangent point. The grade between such an end VIP and the circle runs
                // over no chainage; it is the arc's own tangent grade at that tangent point.
                if (i == 0) {
                    InsertStartCopy(ips);
                    i = 1;
                }
                const bool endsProfile = i + 2 == ips.size();
                MakeCircle(ips, i, radius, at + 1);
                if (!endsProfile)
                    ips[i + 1].Kind = vkNone;
            }
        }
        ++i;
        lineIndex += advance;
        if (ClosesBlock(block.Line(lastRead)))
            break;
    }
    // Back onto the last line consumed; a block cut short by the end of the input ends on the last line.
    --lineIndex;
    if (count > 0 && lineIndex >= count)
        lineIndex = count - 1;
    std::erase_if(ips, [](const TVerticalIP& ip) { return ip.Kind == vkNone; });
}

} // namespace genioconv
