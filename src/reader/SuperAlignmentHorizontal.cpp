#include "reader/SuperAlignmentHorizontal.h"

#include "geometry/Chords.h"
#include "geometry/Utils.h"
#include "reader/ElementFields.h"
#include "reader/ElementRecords.h"
#include "reader/LineWords.h"
#include "reader/SuperAlignmentBlocks.h"
#include "reader/TextPrimitives.h"

#include <cmath>
#include <string_view>
#include <vector>

// The element records of "geometry_data", by field name (the first name is the one messages use;
// the others are names that exports have also written). A value is the rest of its line.
//
//   straight  (no fields)
//   arc       radius R: signed, positive turns right          major: 1 or true picks the major arc
//   spiral    type, leading (flag)
//             start_length s1, start_radius r1, start_angle a1   (also s1, r1, a1)
//             end_length s2, end_radius r2, end_angle a2         (also s2, r2, a2)
//   curve     type, leading (flag), radius r (signed curve radius), length
//
// A spiral record describes the transition from its straight end: s is the distance from that end,
// r the radius there (0 or null for none) and a the tangent direction in degrees counter-clockwise
// from east (null: the direction the road has at that point, the last element's end bearing). With
// the leading flag set the straight end comes first (an entry spiral); otherwise the record runs
// against the alignment from the element's end (an exit spiral). A curve record gives a spiral by
// its curve radius and length; it continues the direction of the element before it.
//
// Transitions are evaluated as clothoids (Euler spirals). A record whose type names another law
// makes the string unbuildable rather than bent onto a clothoid.

namespace genioconv {

using superalignment::ArcProblem;
using superalignment::IsEulerSpiralType;
using superalignment::NumberText;

namespace {

using namespace elementfields::horizontal;

// The bearing (clockwise from north, not yet reduced) of a direction given in degrees
// counter-clockwise from east.
double BearingFromDegrees(double degrees) {
    return CheckedDouble((90 - static_cast<long double>(degrees)) * Pi / 180);
}

// A stored radius: its magnitude, the sense going to RightHand; NullValue (infinite) stays.
double Magnitude(double radius) {
    return radius == NullValue ? NullValue : std::fabs(radius);
}

// Element k starts at the caller's start chainage when it is element 1, else where the last
// element of the list ends.
double ElementStartChainage(const THorizontalAlignment& hAlign, std::size_t k, double startChainage) {
    return k == 1 || hAlign.Elements.empty() ? startChainage : hAlign.Elements.back().EndChainage;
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

// The arc of signed radius on the chord from point k-1 to point k (see ArcOnChord), appended;
// why it cannot be built (`name` names it), or an empty text.
std::string AppendArc(const TIPList& points, std::size_t k, double radius, bool major,
                      bool semicircleTolerance, THorizontalAlignment& hAlign, double start,
                      const std::string& name) {
    THorizElement element = ElementBetween(points, k);
    double chord = 0;
    if (!ArcOnChord(element, radius, major, semicircleTolerance, chord))
        return ArcProblem(name, radius, chord);
    Append(hAlign, element, start);
    return {};
}

// Why a transition of this record cannot be built as a clothoid, or an empty text.
std::string TransitionTypeProblem(const ElementRecord& record) {
    const std::string type = record.Text(Type);
    if (IsEulerSpiralType(type))
        return {};
    return record.At() + " is a transition of type \"" + std::string(type) +
           "\"; only clothoid transitions are converted";
}

// A radius field where 0 or null means none (an infinite radius).
double OptionalRadius(const ElementRecord& record, FieldNames names) {
    const std::optional<double> r = record.NumberOrNull(names);
    return !r || *r == 0 ? NullValue : *r;
}

std::string AppendSpiral(const ElementRecord& record, const TIPList& points, std::size_t k,
                         THorizontalAlignment& hAlign, double startChainage, ElementNotes& notes) {
    if (std::string problem = TransitionTypeProblem(record); !problem.empty()) {
        notes.TransitionNotConverted = true;
        return problem;
    }
    const bool leading = record.RequiredFlag(Leading);
    // A direction left null continues the last element's end bearing, as it stands.
    bool noDirection = false;
    const auto directionOf = [&](FieldNames names) {
        if (const std::optional<double> degrees = record.NumberOrNull(names))
            return BearingFromDegrees(*degrees);
        if (hAlign.Elements.empty()) {
            noDirection = true;
            return NullValue;
        }
        return hAlign.Elements.back().EndBearing;
    };
    const double s1 = record.Number(StartLength);
    const double r1 = OptionalRadius(record, StartRadius);
    const double t1 = directionOf(StartAngle);
    const double s2 = record.Number(EndLength);
    const double r2 = OptionalRadius(record, EndRadius);
    const double t2 = directionOf(EndAngle);
    if (r1 == NullValue && r2 == NullValue) {
        // No curvature at either end: the element is a straight between its points, whatever the
        // block calls it, and the road goes on through it.
        AppendStraight(points, k, hAlign, ElementStartChainage(hAlign, k, startChainage));
        notes.Warnings.push_back({record.Line, record.At() + " has no radius at either end; it was written "
                                                             "as the straight between its points"});
        return {};
    }
    if (noDirection)
        return record.At() + " is the first element and gives no direction to start from";
    const long double length = static_cast<long double>(s2) - s1;
    if (length < 0)
        return record.At() + " has a negative length (" + NumberText(static_cast<double>(length)) + ")";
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
    element.Length = CheckedDouble(length);
    Append(hAlign, element, ElementStartChainage(hAlign, k, startChainage));
    return {};
}

std::string AppendCurve(const ElementRecord& record, const TIPList& points, std::size_t k,
                        THorizontalAlignment& hAlign, double startChainage, ElementNotes& notes) {
    if (std::string problem = TransitionTypeProblem(record); !problem.empty()) {
        notes.TransitionNotConverted = true;
        return problem;
    }
    const bool leading = record.RequiredFlag(Leading);
    const double r = record.Number(CurveRadius);
    const double length = record.Number(CurveLength);
    if (hAlign.Elements.empty())
        return record.At() + " is the first element; a transition given by radius and length takes its "
                             "direction from the element before it";
    if (r == 0)
        return record.At() + " has radius 0";
    if (length < 0)
        return record.At() + " has a negative length (" + NumberText(length) + ")";
    const bool positive = r >= 0;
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
    element.StartBearing = hAlign.Elements.back().EndBearing;
    Append(hAlign, element, ElementStartChainage(hAlign, k, startChainage));
    return {};
}

// True when `elements` elements, from the first point on, stop short of the last point: a point
// after the one they end at lies elsewhere (a repeat of that point needs no element of its own).
bool EndsEarly(const TIPList& points, std::size_t elements) {
    if (elements + 1 >= points.size())
        return false;
    const TIPElement& end = points[elements];
    for (std::size_t k = elements + 1; k < points.size(); ++k)
        if (std::fabs(points[k].X - end.X) >= CoincidentTolerance ||
            std::fabs(points[k].Y - end.Y) >= CoincidentTolerance)
            return true;
    return false;
}

// "geometry_data" for messages.
std::string LowerCaseWord(std::string_view word) {
    std::string text(word);
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

} // namespace

void ReadHorizontalPoints(const InputLines& lines, const LineBlock& block, TIPList& points) {
    // One point per line: easting then northing.
    superalignment::ReadPairBlock(lines, block, [&](double x, double y) {
        TIPElement& point = points.emplace_back();
        point.Kind = ipNoCurve;
        point.X = x;
        point.Y = y;
    });
}

std::string ReadHorizontalGeometry(const InputLines& lines, const LineBlock& block, const TIPList& points,
                                   THorizontalAlignment& hAlign, double startChainage, ElementNotes* notes) {
    ElementNotes ownNotes;
    ElementNotes& noted = notes ? *notes : ownNotes;
    const std::vector<ElementRecord> records = ReadElementRecords(lines, block, KnownFields);
    std::size_t k = 1; // element number: the element runs from point k-1 to point k
    for (const ElementRecord& record : records) {
        const std::size_t element = k++;
        if (element >= points.size())
            continue; // no end point: the record builds nothing
        std::string problem;
        try {
            if (record.Kind == "STRAIGHT") {
                AppendStraight(points, element, hAlign, ElementStartChainage(hAlign, element, startChainage));
            } else if (record.Kind == "ARC") {
                const double radius = record.Number(Radius);
                const bool major = record.Flag(Major, false);
                problem = AppendArc(points, element, radius, major, false, hAlign,
                                    ElementStartChainage(hAlign, element, startChainage), record.At());
            } else if (record.Kind == "SPIRAL") {
                problem = AppendSpiral(record, points, element, hAlign, startChainage, noted);
            } else if (record.Kind == "CURVE") {
                problem = AppendCurve(record, points, element, hAlign, startChainage, noted);
            } else {
                problem = "its horizontal element at line " + std::to_string(record.Line + 1) + " is a \"" +
                          record.KindName() + "\" block, which is not converted";
            }
        } catch (const MissingField& missing) {
            problem = missing.what();
        }
        noted.NoteReadByPlace(record);
        if (!problem.empty())
            return problem;
    }
    CompleteBearings(hAlign);
    return {};
}

std::string ReadRadiusData(const InputLines& lines, const LineBlock& radiusBlock, const LineBlock* majorBlock,
                           const TIPList& points, THorizontalAlignment& hAlign, double startChainage) {
    // One radius per element, in file order over any number of lines (0 for a straight, positive
    // for an arc turning right, negative for one turning left), and one flag per element choosing
    // the major arc; without flags every arc is minor.
    const std::vector<ListValue> radii = ReadListValues(lines, radiusBlock);
    const std::vector<ListValue> flags =
        majorBlock ? ReadListValues(lines, *majorBlock) : std::vector<ListValue>();
    for (std::size_t k = 1; k <= radii.size() && k < points.size(); ++k) {
        const ListValue& text = radii[k - 1];
        double radius = 0;
        if (!TryReadNumber(text.Text, radius))
            throw RunError("'" + text.Text + "' is not a valid floating point value (radius " +
                               std::to_string(k) + " of the radius_data block)",
                           static_cast<long>(text.Line) + 1);
        const double start = ElementStartChainage(hAlign, k, startChainage);
        if (radius == 0) {
            AppendStraight(points, k, hAlign, start);
            continue;
        }
        if (!flags.empty() && k - 1 >= flags.size())
            throw RunError("The major_data block holds " + std::to_string(flags.size()) + " flags for " +
                               std::to_string(radii.size()) + " radii",
                           static_cast<long>(majorBlock->Opening) + 1);
        const bool major = !flags.empty() && IsTrueText(flags[k - 1].Text);
        const std::string name =
            "its arc " + std::to_string(k) + " of radius_data at line " + std::to_string(text.Line + 1);
        if (std::string problem = AppendArc(points, k, radius, major, true, hAlign, start, name);
            !problem.empty())
            return problem;
    }
    return {};
}

void StraightsFromPoints(const TIPList& points, THorizontalAlignment& hAlign, double startChainage) {
    for (std::size_t k = 1; k < points.size(); ++k) {
        const double start = k == 1 ? startChainage : hAlign.Elements.back().EndChainage;
        AppendStraight(points, k, hAlign, start);
    }
}

std::string ReadHorizontalData(const InputLines& lines, const LineBlock& block, THorizontalAlignment& hAlign,
                               double& startChainage, ElementNotes* notes) {
    struct ElementBlock {
        std::string Kind;
        LineBlock Block;
    };
    TIPList points;
    std::vector<ElementBlock> elementBlocks;
    LineWords words;
    for (std::size_t k = block.First(); k < block.End();) {
        words.Split(lines[k]);
        if (words.Opens()) {
            const std::string_view keyword = words.Keyword();
            LineBlock child;
            if (keyword == "DATA_2D") {
                child = DataBlockAt(lines, k);
                ReadHorizontalPoints(lines, child, points);
            } else if (keyword == "RADIUS_DATA" || keyword == "MAJOR_DATA") {
                child = DataBlockAt(lines, k);
                elementBlocks.push_back({std::string(keyword), child});
            } else {
                child = NestedBlockAt(lines, k);
                if (keyword == "GEOMETRY_DATA")
                    elementBlocks.push_back({std::string(keyword), child});
            }
            k = child.After();
            continue;
        }
        // A chainage line moves the start of the road; a name or note that mentions a chainage
        // does not (only the keyword counts).
        if (words.Keyword().find("CHAINAGE") != std::string_view::npos) {
            const std::string_view value = words.FirstValue();
            if (!value.empty() && !IsNullWord(value))
                startChainage = ReadNumber(value, static_cast<long>(k) + 1);
        }
        ++k;
    }

    for (std::size_t b = 0; b < elementBlocks.size(); ++b) {
        const ElementBlock& element = elementBlocks[b];
        std::string problem;
        if (element.Kind == "GEOMETRY_DATA") {
            problem = ReadHorizontalGeometry(lines, element.Block, points, hAlign, startChainage, notes);
        } else if (element.Kind == "RADIUS_DATA") {
            // The flags are those of the major_data block that follows the radii.
            const bool flagsFollow =
                b + 1 < elementBlocks.size() && elementBlocks[b + 1].Kind == "MAJOR_DATA";
            problem =
                ReadRadiusData(lines, element.Block, flagsFollow ? &elementBlocks[b + 1].Block : nullptr,
                               points, hAlign, startChainage);
        }
        if (!problem.empty())
            return problem;
    }
    if (points.size() >= 2 && hAlign.Elements.empty()) {
        StraightsFromPoints(points, hAlign, startChainage);
    } else if (points.size() >= 2 && EndsEarly(points, hAlign.Elements.size())) {
        // Element data that ends before the points do would end the road early, and cut its
        // profile to match: the road is not written rather than written short.
        const ElementBlock& first = elementBlocks.front();
        return "its " + LowerCaseWord(first.Kind) + " block at line " +
               std::to_string(first.Block.Opening + 1) + " describes " +
               std::to_string(hAlign.Elements.size()) + " elements for the " +
               std::to_string(points.size() - 1) + " between its " + std::to_string(points.size()) +
               " points";
    }
    // A point repeated makes a straight of no length and no direction of its own; the road passes
    // over it, wherever it stands (at the start, in the middle or at the end).
    if (hAlign.Elements.size() > 1)
        std::erase_if(hAlign.Elements,
                      [](const THorizElement& e) { return e.Kind == heStraight && e.Length == 0; });
    return {};
}

} // namespace genioconv
