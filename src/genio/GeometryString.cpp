#include "genio/GeometryString.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace genioconv {

namespace {

// Events this close to a point's chainage merge into it; curve gaps shorter than this are none.
constexpr double MergeTolerance = 5e-4;

bool IsArc(const THorizElement& e) {
    return e.Kind == heArc;
}

// The direction in which an element leaves its start point. A straight runs in one direction, its
// end bearing: the straight that leaves an angle point (and the zero-length straight that marks one)
// holds the incoming leg's bearing as its start bearing, but it runs along the outgoing leg. Curves
// and spirals leave along their start bearing.
double StartDirection(const THorizElement& e) {
    if (e.Kind == heStraight && e.EndBearing != NullValue)
        return e.EndBearing;
    return e.StartBearing;
}

} // namespace

Label4 NumberLabel(long n) {
    char digits[24];
    const char* const end = std::to_chars(digits, digits + sizeof digits, n).ptr;
    return Label4::Of(std::string_view(digits, static_cast<std::size_t>(end - digits)));
}

Label4 HorizontalElementCode(const THorizontalAlignment& hAlign, int index, bool atEnd) {
    const THorizElementList& elements = hAlign.Elements;
    if (atEnd)
        return IsArc(elements.back()) ? "PAC " : "PAT ";
    if (index == 0)
        return IsArc(elements.front()) ? "PBC " : "PBT ";
    const THorizElement& previous = elements[static_cast<std::size_t>(index) - 1];
    const THorizElement& current = elements[static_cast<std::size_t>(index)];
    const auto pair = [&](THorizElementKind a, THorizElementKind b) {
        return previous.Kind == a && current.Kind == b;
    };
    if (pair(heStraight, heArc))
        return "PC  ";
    if (pair(heArc, heStraight))
        return "PT  ";
    if (pair(heStraight, heEntrySpiral))
        return "TS  ";
    if (pair(heExitSpiral, heStraight))
        return "ST  ";
    if (pair(heArc, heExitSpiral))
        return "CS  ";
    if (pair(heEntrySpiral, heArc))
        return "SC  ";
    if (pair(heArc, heArc))
        return previous.RightHand == current.RightHand ? "PCC " : "PRC ";
    if (pair(heExitSpiral, heEntrySpiral))
        return "SS  ";
    return BlankLabel;
}

Label4 VerticalElementCode(bool isStart, const TVerticalAlignment& vAlign, double chainage, int index,
                           double gap) {
    Label4 code = isStart ? BlankLabel : "PT  ";
    if (isStart) {
        if (gap < MergeTolerance) {
            // A curve straight after another curve: compound or reverse by their senses.
            const TCurveSense current = vAlign.IPs[static_cast<std::size_t>(index)].CurveSense;
            const TCurveSense previous =
                index == 0 ? csNone : vAlign.IPs[static_cast<std::size_t>(index) - 1].CurveSense;
            if (current != csNone && previous != csNone)
                code = current == previous ? "PCC " : "PRC ";
        } else {
            code = "PC  ";
        }
    }
    if (std::fabs(chainage - vAlign.IPs.front().StartChainage) < MergeTolerance)
        code = "PBC ";
    if (std::fabs(chainage - vAlign.IPs.back().EndChainage) < MergeTolerance)
        code = "PAC ";
    return code;
}

void BuildGeometryElements(const THorizontalAlignment& hAlign, const TVerticalAlignment& vAlign,
                           TMX12DStringElementList& elements) {
    const THorizElementList& list = hAlign.Elements;
    elements.reserve(elements.size() + list.size() + 1);
    const auto point = [&](double chainage, double x, double y, double bearing) {
        TMX12DStringElement p;
        p.Chainage = chainage;
        p.X = x;
        p.Y = y;
        p.Level = vAlign.LevelAt(chainage);
        p.Bearing = bearing;
        p.Radius = hAlign.RadiusAt(chainage);
        p.Grade = vAlign.GradeAt(chainage);
        p.GradeChangeRate = 0;
        return p;
    };
    for (std::size_t i = 0; i < list.size(); ++i) {
        const THorizElement& e = list[i];
        TMX12DStringElement p = point(e.StartChainage, e.StartX, e.StartY, StartDirection(e));
        p.HorizontalCode = HorizontalElementCode(hAlign, static_cast<int>(i), false);
        p.HorizontalNumber = NumberLabel(static_cast<long>(i) + 1);
        elements.push_back(p);
    }
    if (!list.empty()) {
        const THorizElement& last = list.back();
        TMX12DStringElement p = point(last.EndChainage, last.EndX, last.EndY, last.EndBearing);
        p.HorizontalCode = HorizontalElementCode(hAlign, static_cast<int>(list.size()) - 1, true);
        p.HorizontalNumber = NumberLabel(static_cast<long>(list.size()));
        elements.push_back(p);
    }
}

TVerticalEventList VerticalEvents(const TVerticalAlignment& vAlign) {
    const TVerticalIPList& ips = vAlign.IPs;
    TVerticalEventList events;
    events.reserve(4 * ips.size());
    long n = 0;
    for (std::size_t i = 0; i < ips.size(); ++i) {
        const TVerticalIP& v = ips[i];
        if (v.Kind == vkNone)
            continue;
        const bool last = i + 1 == ips.size();
        const double gapBefore = i == 0 ? 0 : v.StartChainage - ips[i - 1].EndChainage;
        const double gapAfter = last ? 0 : ips[i + 1].StartChainage - v.EndChainage;
        Label4 code = BlankLabel;
        double extremeChainage = NullValue;
        if (v.Kind == vkGradeChange)
            code = "TT  ";
        if (v.Kind == vkParabola || v.Kind == vkCircle) {
            double extremeLevel;
            vAlign.CurveHighLowPoint(static_cast<int>(i), extremeChainage, extremeLevel);
        }
        double rate = 0;
        if (v.CurveLength != 0 && v.CurveLength != NullValue) {
            if (v.GradeIn != NullValue && v.GradeOut != NullValue)
                rate = (100 * v.GradeOut - 100 * v.GradeIn) / v.CurveLength * 100;
            if (gapBefore > MergeTolerance)
                ++n;
            const Label4 label = NumberLabel(n);
            const int index = static_cast<int>(i);
            events.push_back({label, VerticalElementCode(true, vAlign, v.StartChainage, index, gapBefore),
                              rate, v.StartChainage});
            events.push_back({label, "VM  ", rate, v.Chainage});
            if (extremeChainage != NullValue)
                events.push_back({label, "VX  ", rate, extremeChainage});
            events.push_back({label, VerticalElementCode(false, vAlign, v.EndChainage, index, gapAfter), 0,
                              v.EndChainage});
        } else {
            if (i == 0)
                code = "PBT ";
            if (last)
                code = "PAT ";
            else
                ++n;
            events.push_back({NumberLabel(n), code, 0, v.Chainage});
        }
    }
    return events;
}

namespace {

constexpr std::size_t None = std::numeric_limits<std::size_t>::max();

// True for a point at `pointChainage` that an event at `chainage` merges into (within the
// tolerance) or would be inserted before (beyond it). Over points in increasing chainage it is
// false up to some point and true from there on: the event's point is found by binary search.
bool Reaches(double chainage, double pointChainage) {
    return std::fabs(chainage - pointChainage) < MergeTolerance || pointChainage > chainage;
}

// A point that an event adds: where, and which event.
struct AddedPoint {
    double Chainage;
    double X, Y;
    std::size_t Event;
};

// An event merged into point e: the merge rules on e's code, and on its number and rate where
// `counts` (an event whose point is later overwritten by the rate and number handed on from an
// earlier point changes them for nothing). Returns the rate the event hands on to later points.
double MergeInto(TMX12DStringElement& e, const TVerticalEvent& event, bool counts) {
    Label4& code = e.VerticalCode;
    double rate = event.Rate;
    if (code == BlankLabel)
        code = event.Code;
    if (counts && e.VerticalNumber == BlankLabel)
        e.VerticalNumber = event.NumberLabel;
    if (code == "PBT " && event.Code == "PBC ")
        code = "PBC ";
    if (code == "PAT " && (event.Code == "PAC " || event.Code == "PT  "))
        code = "PAC ";
    if (code == "PAC ") {
        if (counts)
            e.GradeChangeRate = 0;
        rate = 0;
    }
    if (event.Code == "PCC " || event.Code == "PRC ")
        code = event.Code;
    if (code == "PT  " && event.Code == "PC  ")
        code = "PRC ";
    if (code == "VM  " && event.Code == "VX  ")
        code = "VMX ";
    if (counts && rate != 0)
        e.GradeChangeRate = rate;
    return rate;
}

} // namespace

void MergeGeometryPoints(const THorizontalAlignment& hAlign, const TVerticalAlignment& vAlign,
                         const TVerticalEventList& events, TMX12DStringElementList& elements) {
    const std::size_t given = elements.size();
    const std::size_t count = events.size();

    // 1. The point of each event, in the order of the events. Points are named by number: the
    // given ones 0 to given - 1, a point added by event j given + j. The added points are kept
    // apart in increasing chainage; an event in chainage order adds its point at the end.
    std::vector<std::size_t> target(count, None);
    std::vector<AddedPoint> added;
    for (std::size_t j = 0; j < count; ++j) {
        const double chainage = events[j].Chainage;
        double x, y;
        hAlign.PointAt(x, y, chainage);
        if (x == NullValue || y == NullValue)
            continue;
        const auto given0 = std::partition_point(
            elements.begin(), elements.begin() + static_cast<std::ptrdiff_t>(given),
            [chainage](const TMX12DStringElement& p) { return !Reaches(chainage, p.Chainage); });
        const auto added0 = std::partition_point(added.begin(), added.end(), [chainage](const AddedPoint& p) {
            return !Reaches(chainage, p.Chainage);
        });
        const bool haveGiven = given0 != elements.begin() + static_cast<std::ptrdiff_t>(given);
        const bool haveAdded = added0 != added.end();
        if (!haveGiven && !haveAdded)
            continue; // beyond the last point: dropped
        // The first of the two in the list (no two points share a chainage but given ones).
        const bool isGiven = haveGiven && (!haveAdded || given0->Chainage <= added0->Chainage);
        const double at = isGiven ? given0->Chainage : added0->Chainage;
        if (std::fabs(chainage - at) < MergeTolerance) {
            target[j] = isGiven ? static_cast<std::size_t>(given0 - elements.begin()) : given + added0->Event;
        } else {
            added.insert(added0, {chainage, x, y, j});
            target[j] = given + j;
        }
    }

    // 2. The list in chainage order: the given points with the added ones between them.
    TMX12DStringElementList merged;
    merged.reserve(given + added.size());
    std::vector<std::size_t> position(given + count, None);
    std::vector<std::size_t> addedBy(given + added.size(), None); // the event that added the point
    Label4 horizontalNumber = BlankLabel;
    for (std::size_t k = 0, a = 0; k < given || a < added.size();) {
        if (a == added.size() || (k < given && elements[k].Chainage <= added[a].Chainage)) {
            horizontalNumber = elements[k].HorizontalNumber;
            position[k] = merged.size();
            merged.push_back(elements[k++]);
            continue;
        }
        const AddedPoint& p = added[a++];
        const TVerticalEvent& event = events[p.Event];
        TMX12DStringElement e;
        e.Chainage = p.Chainage;
        e.X = p.X;
        e.Y = p.Y;
        e.Level = vAlign.LevelAt(p.Chainage);
        e.Bearing = hAlign.BearingAt(p.Chainage);
        e.Radius = hAlign.RadiusAt(p.Chainage);
        e.Grade = vAlign.GradeAt(p.Chainage);
        e.GradeChangeRate = event.Rate;
        e.VerticalCode = event.Code;
        e.VerticalNumber = event.NumberLabel;
        // The point before it has the horizontal number of the given point before it.
        e.HorizontalNumber = horizontalNumber;
        position[given + p.Event] = merged.size();
        addedBy[merged.size()] = p.Event;
        merged.push_back(e);
    }

    // 3. The events that merge into each point, in their order (a counting sort by position).
    std::vector<std::size_t> first(merged.size() + 1, 0);
    for (std::size_t j = 0; j < count; ++j)
        if (target[j] != None && target[j] != given + j)
            ++first[position[target[j]] + 1];
    for (std::size_t p = 0; p < merged.size(); ++p)
        first[p + 1] += first[p];
    std::vector<std::size_t> merging(first.back());
    {
        std::vector<std::size_t> next(first.begin(), first.end() - 1);
        for (std::size_t j = 0; j < count; ++j)
            if (target[j] != None && target[j] != given + j)
                merging[next[position[target[j]]]++] = j;
    }

    // 4. One sweep in list order. Each point takes the rate and number handed on by the last event
    // (in event order) whose point lies before it, when that event came after the point was made,
    // and then the events that merge into it after that one.
    std::size_t handed = None; // that event
    double handedRate = 0;
    Label4 handedNumber = BlankLabel;
    for (std::size_t p = 0; p < merged.size(); ++p) {
        TMX12DStringElement& e = merged[p];
        const std::size_t made = addedBy[p]; // None for a given point, made before every event
        const bool overwritten = handed != None && (made == None || handed > made);
        if (overwritten) {
            e.GradeChangeRate = handedRate;
            e.VerticalNumber = handedNumber;
        }
        std::size_t last = made;
        double lastRate = made == None ? 0 : events[made].Rate;
        for (std::size_t m = first[p]; m < first[p + 1]; ++m) {
            const std::size_t j = merging[m];
            lastRate = MergeInto(e, events[j], !overwritten || j > handed);
            last = j;
        }
        if (last != None && (handed == None || last > handed)) {
            handed = last;
            handedRate = lastRate;
            handedNumber = events[last].NumberLabel;
        }
    }
    elements = std::move(merged);
}

void AddVerticalPoints(const THorizontalAlignment& hAlign, const TVerticalAlignment& vAlign,
                       TMX12DStringElementList& elements) {
    MergeGeometryPoints(hAlign, vAlign, VerticalEvents(vAlign), elements);
}

void WriteGeometryString(const TMX12DStringElementList& elements, std::string_view name, OutputLines& output,
                         const AlignmentLabels* labels) {
    WriteGeometryHeader(labels ? *labels : AlignmentLabels::Of(name), output);
    WriteGeometryPoints(elements, output);
}

void WriteGeometryHeader(const AlignmentLabels& labels, OutputLines& output) {
    output.Add(records::Format12D);
    output.Add("080," + labels.Geometry + "," + labels.Master + std::string(records::Tail12D));
}

void WriteGeometryPoints(const TMX12DStringElementList& elements, OutputLines& output) {
    char labels4[16];
    for (const TMX12DStringElement& p : elements) {
        output.AddReals({OutputValue(false, p.X), OutputValue(false, p.Y), OutputValue(true, p.Level)});
        output.AddReals(
            {OutputValue(false, p.Chainage), OutputValue(false, p.Bearing), OutputValue(false, p.Radius)});
        std::copy_n(p.HorizontalCode.Data(), 4, labels4);
        std::copy_n(p.VerticalCode.Data(), 4, labels4 + 4);
        std::copy_n(p.HorizontalNumber.Data(), 4, labels4 + 8);
        std::copy_n(p.VerticalNumber.Data(), 4, labels4 + 12);
        output.AddReals({OutputValue(false, p.Grade), OutputValue(false, p.GradeChangeRate)},
                        std::string_view(labels4, sizeof labels4));
    }
    output.Add(records::AlignmentEnd1);
    output.Add(records::AlignmentEnd2);
    output.Add(records::GeometryEnd3);
}

} // namespace genioconv
