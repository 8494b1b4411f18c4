// The 12D geometry string: one point per horizontal element change and per vertical event, each
// with its element codes and numbers.
#pragma once

#include "genio/Records.h"
#include "geometry/HorizontalAlignment.h"
#include "geometry/VerticalAlignment.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace genioconv {

// A 4-character label of a 12D point (an element code or number), held by value: a point carries
// four of them, and a long alignment has hundreds of thousands of points.
class Label4 {
public:
    constexpr Label4() = default;
    // From a literal of exactly four characters: "PC  ".
    constexpr Label4(const char (&text)[5]) : text_{text[0], text[1], text[2], text[3]} {}

    // The first four characters of `text`, blanks after a shorter one.
    static Label4 Of(std::string_view text) {
        Label4 label;
        for (std::size_t k = 0; k < 4 && k < text.size(); ++k)
            label.text_[k] = text[k];
        return label;
    }

    std::string_view View() const { return {text_, 4}; }
    operator std::string_view() const { return View(); }
    std::string String() const { return std::string(View()); }
    const char* Data() const { return text_; }

    friend bool operator==(const Label4& a, const Label4& b) {
        return a.text_[0] == b.text_[0] && a.text_[1] == b.text_[1] && a.text_[2] == b.text_[2] &&
               a.text_[3] == b.text_[3];
    }

private:
    char text_[4] = {' ', ' ', ' ', ' '};
};

inline constexpr Label4 BlankLabel = "    ";

// One point of the 12D geometry string.
struct TMX12DStringElement {
    double Chainage = NullValue;
    double X = NullValue;
    double Y = NullValue;
    double Level = NullValue;
    double Bearing = NullValue;
    double Radius = NullValue; // signed; NullValue on straights
    double Grade = NullValue;
    // Rate of change of grade of the vertical element the point belongs to, in percent per 100
    // units of chainage; 0 on grade lines.
    double GradeChangeRate = NullValue;
    Label4 HorizontalCode = BlankLabel;
    Label4 VerticalCode = BlankLabel;
    Label4 HorizontalNumber = BlankLabel;
    Label4 VerticalNumber = BlankLabel;
};

// In increasing chainage, as built; never sorted.
using TMX12DStringElementList = std::vector<TMX12DStringElement>;

// The decimal digits of n followed by blanks, cut to 4 characters: 7 -> "7   ", 12345 -> "1234".
Label4 NumberLabel(long n);

// Code of the horizontal element change at element `index` (its start), or at the alignment's end.
Label4 HorizontalElementCode(const THorizontalAlignment& hAlign, int index, bool atEnd);

// Code of a vertical curve's start (isStart) or end at `chainage`; `gap` is the length of the grade
// line before (start) or after (end) the curve of the VIP at `index`.
Label4 VerticalElementCode(bool isStart, const TVerticalAlignment& vAlign, double chainage, int index,
                           double gap);

// One point per horizontal element start, plus the end of the last element. Each point carries the
// direction in which its element leaves it; on a straight that is the straight's own direction, also
// where it leaves an angle point.
void BuildGeometryElements(const THorizontalAlignment& hAlign, const TVerticalAlignment& vAlign,
                           TMX12DStringElementList& elements);

// One vertical event to merge into the 12D points: the start, VIP, high or low point or end of a
// vertical curve, or a VIP without curve, with the code, rate and vertical element number it gives.
struct TVerticalEvent {
    Label4 NumberLabel = BlankLabel;
    Label4 Code = BlankLabel;
    double Rate = 0;
    double Chainage = NullValue;
};

using TVerticalEventList = std::vector<TVerticalEvent>;

// The vertical events of the profile in the order they are merged: VIP by VIP, and for a curve its
// start, its VIP, its high or low point (where it has one) and its end. The first grade line is
// vertical element 1; a curve after a grade line longer than 5e-4 starts the next element, a curve
// straight after another keeps its number.
TVerticalEventList VerticalEvents(const TVerticalAlignment& vAlign);

// Merges the events into the points, one after the other in the order given. An event without a
// position on the horizontal alignment is passed over. Otherwise it merges into the first point
// within 5e-4 of its chainage, or a new point is inserted before the first point beyond it; an
// event beyond the last point is dropped. Merging into a point e, in this order:
//  1. a blank e.VerticalCode becomes the event's code;
//  2. a blank e.VerticalNumber becomes the event's number;
//  3. "PBT " meeting "PBC " becomes "PBC ";
//  4. "PAT " meeting "PAC " or "PT  " becomes "PAC ";
//  5. at "PAC " the point's rate is 0, and so is the event's from here on;
//  6. the event's "PCC " or "PRC " replaces any code;
//  7. "PT  " meeting "PC  " becomes "PRC ";
//  8. "VM  " meeting "VX  " becomes "VMX ";
//  9. a rate other than 0 becomes the point's rate.
// An inserted point takes its values from the alignments at the chainage, the event's code, rate
// and number, and the horizontal number of the point before it (blank when it is the first). After
// each event, every point after its own takes its rate and number, until a later event says
// otherwise from its own point on.
//
// `elements` must be in increasing chainage, as BuildGeometryElements makes them. The events are
// taken in one pass: each finds its point by binary search, the points it adds are kept apart in
// chainage order, and the numbers and rates that each event hands on are worked out once at the
// end, in one sweep over the merged list; the cost grows with the points and events and the log of
// their number. Events that come out of chainage order (a high point before its curve's VIP) add
// their points a few places from the end of that list.
void MergeGeometryPoints(const THorizontalAlignment& hAlign, const TVerticalAlignment& vAlign,
                         const TVerticalEventList& events, TMX12DStringElementList& elements);

// Merges the vertical events of the profile (VerticalEvents) into the points.
void AddVerticalPoints(const THorizontalAlignment& hAlign, const TVerticalAlignment& vAlign,
                       TMX12DStringElementList& elements);

// The 12D block: format, header, three records per point, terminators. The header carries the
// labels of `name`, or `labels` when given.
void WriteGeometryString(const TMX12DStringElementList& elements, std::string_view name, OutputLines& output,
                         const AlignmentLabels* labels = nullptr);
// The two halves of that block. The header (the format and the record with the labels) is all that
// depends on the strings written before; the points with the terminators are the rest, and may be
// made before it is known where they go.
void WriteGeometryHeader(const AlignmentLabels& labels, OutputLines& output);
void WriteGeometryPoints(const TMX12DStringElementList& elements, OutputLines& output);

} // namespace genioconv
