// The vertical data of a super alignment: the element end points of "DATA_2D {" (chainage, level)
// and the element kinds of "GEOMETRY_DATA {" (straight grade, parabola, circular arc), turned into
// the vertical intersection points (VIPs) of a TVerticalAlignment.
//
// Every point first becomes a plain change of grade. Element i (from 0) runs from VIP i to VIP
// i + 1; a curved element then rewrites its VIPs: a parabola's start point becomes the parabola's
// VIP, an arc's start point becomes the circle (its centre, with both tangent points recorded), and
// the end point that a curve swallows is removed. Numbers are read leniently; an arc that cannot
// span its chord ends the run with a RunError.
#pragma once

#include "geometry/HorizontalAlignment.h"
#include "geometry/VerticalAlignment.h"
#include "reader/InputLines.h"

#include <cstddef>

namespace genioconv {

// Appends one vkGradeChange VIP per line of the "DATA_2D {" block opened at `lineIndex` that holds
// exactly two readable numbers. A chainage within 5e-4 of `startChainage` (first VIP only) or of
// the end chainage of the horizontal alignment's last element is pulled onto it. Leaves
// `lineIndex` on the block's closing line.
void ReadVerticalPoints(const InputLines& lines, std::size_t& lineIndex, TVerticalAlignment& vAlign,
                        double startChainage, const THorizontalAlignment& hAlign);

// Rewrites the VIPs of `vAlign` from the "GEOMETRY_DATA {" block opened at `lineIndex`, then
// removes the VIPs the curves swallowed. Leaves `lineIndex` on the block's closing line.
void ReadVerticalGeometry(const InputLines& lines, std::size_t& lineIndex, TVerticalAlignment& vAlign);

} // namespace genioconv
