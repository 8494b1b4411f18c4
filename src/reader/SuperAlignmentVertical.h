// The vertical data of a super alignment: the element end points of "data_2d" (chainage, level)
// and the element records of "geometry_data" (straight grade, parabola, circular arc), turned into
// the vertical intersection points (VIPs) of a TVerticalAlignment.
//
// Every point first becomes a plain change of grade. Element i (from 0) runs from VIP i to VIP
// i + 1; a curved element then rewrites its VIPs: a parabola's start point becomes the parabola's
// VIP, an arc's start point becomes the circle (its centre, with both tangent points recorded), and
// the end point that a curve swallows is removed.
//
// As for the horizontal data, a value that cannot be read ends the run (RunError with the line
// and the field); element data that cannot make the profile (a field missing from its element, an
// arc that cannot span its chord, an element of another kind) makes the readers return the reason,
// and the string is not written. An empty reason means all is well. Values read by their place in
// a block are noted in `notes`.
#pragma once

#include "geometry/HorizontalAlignment.h"
#include "geometry/VerticalAlignment.h"
#include "reader/ElementRecords.h"
#include "reader/InputLines.h"
#include "reader/LineBlock.h"

#include <string>

namespace genioconv {

// The whole "vertical_data" block: every "data_2d" block gives points, then every "geometry_data"
// block rewrites them. Other blocks inside are passed over. The caller completes the profile
// (BuildGeometry) afterwards.
std::string ReadVerticalData(const InputLines& lines, const LineBlock& block, TVerticalAlignment& vAlign,
                             double startChainage, const THorizontalAlignment& hAlign,
                             ElementNotes* notes = nullptr);

// Appends one vkGradeChange VIP per line of a "data_2d" block that holds exactly two readable
// numbers. A chainage within 5e-4 of `startChainage` (first VIP only) or of the end chainage of the
// horizontal alignment's last element is pulled onto it.
void ReadVerticalPoints(const InputLines& lines, const LineBlock& block, TVerticalAlignment& vAlign,
                        double startChainage, const THorizontalAlignment& hAlign);

// Rewrites the VIPs of `vAlign` from a "geometry_data" block, then removes the VIPs the curves
// swallowed.
std::string ReadVerticalGeometry(const InputLines& lines, const LineBlock& block, TVerticalAlignment& vAlign,
                                 ElementNotes* notes = nullptr);

} // namespace genioconv
