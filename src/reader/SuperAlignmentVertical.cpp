#include "reader/SuperAlignmentVertical.h"

#include "geometry/Chords.h"
#include "geometry/Utils.h"
#include "reader/ElementFields.h"
#include "reader/ElementRecords.h"
#include "reader/LineWords.h"
#include "reader/SuperAlignmentBlocks.h"
#include "reader/TextPrimitives.h"

#include <cmath>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The element records of "geometry_data" (their fields: ElementFields.h):
//
//   straight  (no fields)
//   parabola  the chainage and level of the parabola's VIP
//   arc       radius R: signed, positive for a crest (centre below the chord), negative for a sag
//
// The arc is built in the profile plane with level as the first coordinate and chainage as the
// second, so a bearing there runs from the +level axis toward +chainage.

namespace genioconv {

using superalignment::ArcProblem;

namespace {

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

// Makes VIP i the circle of signed radius R through VIP i (start tangent point) and VIP i + 1 (end
// tangent point), see CircleOnChord. Returns why the arc cannot be built, or an empty text.
std::string MakeCircle(TVerticalIPList& ips, std::size_t i, double radius, const ElementRecord& record) {
    double chord = 0;
    if (!CircleOnChord(ips[i], ips[i + 1], radius, chord))
        return ArcProblem(record.At(), radius, chord);
    return {};
}

} // namespace

void ReadVerticalPoints(const InputLines& lines, const LineBlock& block, TVerticalAlignment& vAlign,
                        double startChainage, const THorizontalAlignment& hAlign) {
    // One point per line: chainage then level.
    superalignment::ReadPairBlock(lines, block, [&](double chainage, double level) {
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

namespace {

// The element records in turn, rewriting the VIPs; a record without a field it needs throws
// MissingField.
std::string RewriteVerticalIPs(const InputLines& lines, const LineBlock& block, TVerticalAlignment& vAlign,
                               ElementNotes* notes) {
    using namespace elementfields::vertical;
    TVerticalIPList& ips = vAlign.IPs;
    std::size_t i = 0; // element number: the element runs from VIP i to VIP i + 1
    for (const ElementRecord& record : ReadElementRecords(lines, block, KnownFields)) {
        if (record.Kind == "STRAIGHT") {
            // A straight grade leaves both its VIPs as they are.
        } else if (record.Kind == "PARABOLA") {
            const double chainage = record.Number(Chainage);
            const double level = record.Number(Level);
            // A parabola as the first element turns the first point into its VIP: a copy of that
            // point goes in front to keep the alignment's start, and every later element moves up
            // by one with the points.
            if (i == 0 && !ips.empty()) {
                InsertStartCopy(ips);
                i = 1;
            }
            if (i + 1 < ips.size())
                MakeParabola(ips, i, chainage, level);
        } else if (record.Kind == "ARC") {
            const double radius = record.Number(Radius);
            if (i + 1 < ips.size()) {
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
                if (std::string problem = MakeCircle(ips, i, radius, record); !problem.empty())
                    return problem;
                if (!endsProfile)
                    ips[i + 1].Kind = vkNone;
            }
        } else if (i + 1 < ips.size()) {
            return "its vertical element at line " + std::to_string(record.Line + 1) + " is a \"" +
                   record.KindName() + "\" block, which is not converted";
        }
        if (notes)
            notes->NoteReadByPlace(record);
        ++i;
    }
    std::erase_if(ips, [](const TVerticalIP& ip) { return ip.Kind == vkNone; });
    return {};
}

} // namespace

std::string ReadVerticalGeometry(const InputLines& lines, const LineBlock& block, TVerticalAlignment& vAlign,
                                 ElementNotes* notes) {
    try {
        return RewriteVerticalIPs(lines, block, vAlign, notes);
    } catch (const MissingField& missing) {
        return missing.what();
    }
}

std::string ReadVerticalData(const InputLines& lines, const LineBlock& block, TVerticalAlignment& vAlign,
                             double startChainage, const THorizontalAlignment& hAlign, ElementNotes* notes) {
    std::vector<LineBlock> geometry;
    LineWords words;
    for (std::size_t k = block.First(); k < block.End();) {
        words.Split(lines[k]);
        if (!words.Opens()) {
            ++k;
            continue;
        }
        LineBlock child;
        if (words.Keyword() == "DATA_2D") {
            child = DataBlockAt(lines, k);
            ReadVerticalPoints(lines, child, vAlign, startChainage, hAlign);
        } else {
            child = NestedBlockAt(lines, k);
            if (words.Keyword() == "GEOMETRY_DATA")
                geometry.push_back(child);
        }
        k = child.After();
    }
    for (const LineBlock& g : geometry)
        if (std::string problem = ReadVerticalGeometry(lines, g, vAlign, notes); !problem.empty())
            return problem;
    return {};
}

} // namespace genioconv
