// The horizontal data of a super alignment: the element end points of "DATA_2D {" and the element
// descriptions of "GEOMETRY_DATA {" or "RADIUS_DATA {" (with "MAJOR_DATA"), turned into elements
// appended to a THorizontalAlignment.
//
// Points are numbered from 0 in file order; element k (numbered from 1) runs from point k-1 to
// point k and is built only when point k exists. Element 1 starts at the start chainage given by
// the caller, every other element at the end chainage of the last element already in the list.
// Every number is read leniently: an unreadable value takes its default and never ends the run.
// What does end the run is a RunError: an element that needs the last element of an empty list
// ("List index out of bounds (-1)"), a missing major-arc flag, or an arc that cannot span its chord.
//
// The block readers take `lineIndex` on their block's opening line and leave it on the last line
// they consumed, so that the caller's next step moves past the block.
#pragma once

#include "geometry/HorizontalAlignment.h"
#include "reader/InputLines.h"

#include <cstddef>

namespace genioconv {

// Appends the points of the "DATA_2D {" block opened at `lineIndex`: one ipNoCurve point (X, Y)
// per line holding exactly two readable numbers. Leaves `lineIndex` on the block's closing line.
void ReadHorizontalPoints(const InputLines& lines, std::size_t& lineIndex, TIPList& points);

// Appends the elements of the "GEOMETRY_DATA {" block opened at `lineIndex` (straight, arc, spiral
// and curve blocks, each of a fixed number of lines) and then fills missing bearings. Leaves
// `lineIndex` on the closing line of the geometry block (one before where a next element block
// would have started).
void ReadHorizontalGeometry(const InputLines& lines, std::size_t& lineIndex, const TIPList& points,
                            THorizontalAlignment& hAlign, double startChainage);

// For every element but the first and the last: a missing start bearing is taken from the
// previous element's end bearing, then a missing end bearing from the next element's start bearing.
void FillMissingBearings(THorizontalAlignment& hAlign);

// Appends one element per radius of the "RADIUS_DATA {" block opened at `lineIndex` (0: a straight,
// otherwise an arc, positive turning right), the arcs major where the "MAJOR_DATA" block that may
// follow says so. Leaves `lineIndex` on the closing line of the last block read.
void ReadRadiusData(const InputLines& lines, std::size_t& lineIndex, const TIPList& points,
                    THorizontalAlignment& hAlign, double startChainage);

// Appends one straight per pair of consecutive points, the first at `startChainage`.
void StraightsFromPoints(const TIPList& points, THorizontalAlignment& hAlign, double startChainage);

} // namespace genioconv
