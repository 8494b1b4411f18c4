// The horizontal data of a super alignment: the element end points of "data_2d" and the element
// records of "geometry_data", or the radii of "radius_data" (with "major_data"), turned into
// elements appended to a THorizontalAlignment.
//
// Points are numbered from 0 in file order; element k (numbered from 1) runs from point k-1 to
// point k and is built only when point k exists. Element 1 starts at the start chainage, every
// other element at the end chainage of the last element already in the list.
//
// Two kinds of trouble are told apart. A value that cannot be read (a radius that is not a
// number) ends the run with a RunError naming the line and the field. Element data that cannot
// make the road it describes (a field missing from its element, an arc that cannot span its chord,
// a transition of a law other than the clothoid, a negative length, a transition with no direction
// to start from, fewer elements than the points need) makes the readers return the reason, worded
// to complete "string 'X' was not written: ...", and the string is then not written. An empty
// reason means all is well. What the readers notice without refusing the road (values read by
// their place in a block, a transition without radii written as a straight) goes to `notes`.
#pragma once

#include "geometry/HorizontalAlignment.h"
#include "reader/ElementRecords.h"
#include "reader/InputLines.h"
#include "reader/LineBlock.h"

#include <string>

namespace genioconv {

// The whole "horizontal_data" block: a chainage line in it moves `startChainage`; every "data_2d"
// block gives points; then, in file order, each "geometry_data" block and each "radius_data" block
// (with the "major_data" block that follows it) gives elements; with neither, straights join the
// points. Other blocks inside are passed over.
std::string ReadHorizontalData(const InputLines& lines, const LineBlock& block, THorizontalAlignment& hAlign,
                               double& startChainage, ElementNotes* notes = nullptr);

// Appends the points of a "data_2d" block: one ipNoCurve point (X, Y) per line holding exactly two
// readable numbers.
void ReadHorizontalPoints(const InputLines& lines, const LineBlock& block, TIPList& points);

// Appends the elements of a "geometry_data" block (straight, arc, spiral and curve records) and
// completes their bearings.
std::string ReadHorizontalGeometry(const InputLines& lines, const LineBlock& block, const TIPList& points,
                                   THorizontalAlignment& hAlign, double startChainage,
                                   ElementNotes* notes = nullptr);

// Appends one element per radius of a "radius_data" block (0: a straight, otherwise an arc,
// positive turning right), the arcs major where the flags of `majorBlock` (when given) say so.
std::string ReadRadiusData(const InputLines& lines, const LineBlock& radiusBlock, const LineBlock* majorBlock,
                           const TIPList& points, THorizontalAlignment& hAlign, double startChainage);

// Appends one straight per pair of consecutive points, the first at `startChainage`.
void StraightsFromPoints(const TIPList& points, THorizontalAlignment& hAlign, double startChainage);

} // namespace genioconv
