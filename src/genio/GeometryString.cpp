#include "genio/GeometryString.h"

#include <cmath>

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
    return (std::to_string(n) + "    ").substr(0, 4);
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
        elements.push_back(std::move(p));
    }
    if (!list.empty()) {
        const THorizElement& last = list.back();
        TMX12DStringElement p = point(last.EndChainage, last.EndX, last.EndY, last.EndBearing);
        p.HorizontalCode = HorizontalElementCode(hAlign, static_cast<int>(list.size()) - 1, true);
        p.HorizontalNumber = NumberLabel(static_cast<long>(list.size()));
        elements.push_back(std::move(p));
    }
}

void MergeGeometryPoint(const THorizontalAlignment& hAlign, const TVerticalAlignment& vAlign,
                        const Label4& numberLabel, const Label4& code, double rate, double chainage,
                        TMX12DStringElementList& elements) {
    double x, y;
    hAlign.PointAt(x, y, chainage);
    if (x == NullValue || y == NullValue)
        return;

    std::size_t at = 0;
    for (; at < elements.size(); ++at) {
        TMX12DStringElement& e = elements[at];
        if (std::fabs(chainage - e.Chainage) < MergeTolerance) {
            // Merge the event into the point already there.
            if (e.VerticalCode == BlankLabel)
                e.VerticalCode = code;
            if (e.VerticalNumber == BlankLabel)
                e.VerticalNumber = numberLabel;
            if (e.VerticalCode == "PBT " && code == "PBC ")
                e.VerticalCode = "PBC ";
            if (e.VerticalCode == "PAT " && (code == "PAC " || code == "PT  "))
                e.VerticalCode = "PAC ";
            if (e.VerticalCode == "PAC ") {
                e.GradeChangeRate = 0;
                rate = 0;
            }
            if (code == "PCC " || code == "PRC ")
                e.VerticalCode = code;
            if (e.VerticalCode == "PT  " && code == "PC  ")
                e.VerticalCode = "PRC ";
            if (e.VerticalCode == "VM  " && code == "VX  ")
                e.VerticalCode = "VMX ";
            if (rate != 0)
                e.GradeChangeRate = rate;
            break;
        }
        if (e.Chainage > chainage) {
            TMX12DStringElement p;
            p.Chainage = chainage;
            p.X = x;
            p.Y = y;
            p.Level = vAlign.LevelAt(chainage);
            p.Bearing = hAlign.BearingAt(chainage);
            p.Radius = hAlign.RadiusAt(chainage);
            p.Grade = vAlign.GradeAt(chainage);
            p.GradeChangeRate = rate;
            p.VerticalCode = code;
            p.VerticalNumber = numberLabel;
            p.HorizontalNumber = at == 0 ? BlankLabel : elements[at - 1].HorizontalNumber;
            elements.insert(elements.begin() + static_cast<std::ptrdiff_t>(at), std::move(p));
            break;
        }
    }
    if (at == elements.size())
        return; // beyond the last point: dropped
    // Every later point belongs to this event's vertical element until a later event says otherwise.
    for (std::size_t k = at + 1; k < elements.size(); ++k) {
        elements[k].GradeChangeRate = rate;
        elements[k].VerticalNumber = numberLabel;
    }
}

void AddVerticalPoints(const THorizontalAlignment& hAlign, const TVerticalAlignment& vAlign,
                       TMX12DStringElementList& elements) {
    const TVerticalIPList& ips = vAlign.IPs;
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
            MergeGeometryPoint(hAlign, vAlign, label,
                               VerticalElementCode(true, vAlign, v.StartChainage, index, gapBefore), rate,
                               v.StartChainage, elements);
            MergeGeometryPoint(hAlign, vAlign, label, "VM  ", rate, v.Chainage, elements);
            if (extremeChainage != NullValue)
                MergeGeometryPoint(hAlign, vAlign, label, "VX  ", rate, extremeChainage, elements);
            MergeGeometryPoint(hAlign, vAlign, label,
                               VerticalElementCode(false, vAlign, v.EndChainage, index, gapAfter), 0,
                               v.EndChainage, elements);
        } else {
            if (i == 0)
                code = "PBT ";
            if (last)
                code = "PAT ";
            else
                ++n;
            MergeGeometryPoint(hAlign, vAlign, NumberLabel(n), code, 0, v.Chainage, elements);
        }
    }
}

void WriteGeometryString(const TMX12DStringElementList& elements, std::string_view name, OutputLines& output,
                         const AlignmentLabels* labels) {
    const AlignmentLabels own = labels ? AlignmentLabels{} : AlignmentLabels::Of(name);
    const AlignmentLabels& written = labels ? *labels : own;
    output.Add(records::Format12D);
    output.Add("080," + written.Geometry + "," + written.Master + std::string(records::Tail12D));
    for (const TMX12DStringElement& p : elements) {
        output.AddReals({OutputValue(false, p.X), OutputValue(false, p.Y), OutputValue(true, p.Level)});
        output.AddReals(
            {OutputValue(false, p.Chainage), OutputValue(false, p.Bearing), OutputValue(false, p.Radius)});
        output.AddReals({OutputValue(false, p.Grade), OutputValue(false, p.GradeChangeRate)},
                        p.HorizontalCode + p.VerticalCode + p.HorizontalNumber + p.VerticalNumber);
    }
    output.Add(records::AlignmentEnd1);
    output.Add(records::AlignmentEnd2);
    output.Add(records::GeometryEnd3);
}

} // namespace genioconv
