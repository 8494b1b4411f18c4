// The 12D geometry string: one point per horizontal element change and per vertical event, each
// with its element codes and numbers.
#pragma once

#include "genio/Records.h"
#include "geometry/HorizontalAlignment.h"
#include "geometry/VerticalAlignment.h"

#include <string>
#include <string_view>
#include <vector>

namespace genioconv {

// A 4-character label of a 12D point.
using Label4 = std::string;
inline const Label4 BlankLabel = "    ";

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

// Merges the vertical events (curve starts, VIPs, high and low points, curve ends, grade changes).
void AddVerticalPoints(const THorizontalAlignment& hAlign, const TVerticalAlignment& vAlign,
                       TMX12DStringElementList& elements);

// Merges one vertical event into the point within 5e-4 of its chainage, or inserts a new point.
void MergeGeometryPoint(const THorizontalAlignment& hAlign, const TVerticalAlignment& vAlign,
                        const Label4& numberLabel, const Label4& code, double rate, double chainage,
                        TMX12DStringElementList& elements);

// The 12D block: format, header, three records per point, terminators. The header carries the
// labels of `name`, or `labels` when given.
void WriteGeometryString(const TMX12DStringElementList& elements, std::string_view name, OutputLines& output,
                         const AlignmentLabels* labels = nullptr);

} // namespace genioconv
