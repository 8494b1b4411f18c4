#pragma once

// Each kind of horizontal element, in one place: a straight, an arc, and a spiral (an entry
// spiral, an exit spiral, or a spiral between two arcs). Each says what it is (its ends, centre,
// PI, radii, turn, length, start chainage) and evaluates itself at a distance along it (point,
// bearing, signed radius). The alignment's queries and every writer go through these.
//
// Symbols:
//   s      distance along the element from its start; back = Length - s, from its end
//   R      radius of an arc; Rs, Re the radii at a spiral's start and end (NullValue: infinite)
//   th     turn: how far the tangent turns from the start to the end, >= 0 (the sense is
//          Clockwise); an arc turns L / R, a spiral L (1/Rs + 1/Re) / 2
//   T      an arc's tangent length R tan(th / 2), from either end to its PI
//   x, y   a spiral's far end relative to the end it is measured from: along that end's tangent,
//          and square to it (SpiralOffsets); its tangent there meets that end's tangent
//          x - y / tan(th) from that end (the long tangent of a spiral from a straight)
// Bearings are radians clockwise from north; points are (easting X, northing Y).

#include "geometry/HorizontalAlignment.h"

#include <variant>

namespace genioconv {

// A point of the plan: easting and northing; NullValue when there is none.
struct TPlanPosition {
    double X = NullValue;
    double Y = NullValue;
    bool IsSet() const { return X != NullValue && Y != NullValue; }
};

// What an element says of itself.
struct TElementDescription {
    THorizElementKind Kind = heStraight;
    TPlanPosition Start;
    TPlanPosition End;
    TPlanPosition Centre; // arcs only
    // Where the tangents at the two ends meet: arcs and spirals that turn less than a half circle.
    TPlanPosition PI;
    double StartRadius = NullValue; // unsigned; NullValue is infinite (a straight end)
    double EndRadius = NullValue;
    bool Clockwise = true;           // the bearing increases along the element (a turn to the right)
    double Turn = 0;                 // th
    double StartBearing = NullValue; // the tangent at either end, as the element runs
    double EndBearing = NullValue;
    double Length = NullValue;
    double StartChainage = NullValue;
};

// A straight: from its start point toward its end point.
class TStraightElement {
public:
    explicit TStraightElement(const THorizElement& element) : E(element) {}
    TElementDescription Describe() const;
    void PointAt(double s, double& x, double& y) const;
    // Its own direction (the end bearing): the straight leaving an angle point keeps the incoming
    // leg's bearing as its start bearing, but runs along its own.
    double BearingAt(double s) const;
    double RadiusAt(double) const { return NullValue; }

private:
    const THorizElement& E;
};

// An arc of radius R from its start point and start bearing, turning Length / R.
class TArcElement {
public:
    explicit TArcElement(const THorizElement& element) : E(element) {}
    TElementDescription Describe() const;
    void PointAt(double s, double& x, double& y) const;
    double BearingAt(double s) const;
    double RadiusAt(double s) const;

private:
    const THorizElement& E;
};

// A clothoid spiral whose curvature runs linearly from 1/Rs to 1/Re. An entry spiral is measured
// from its start point and start bearing, an exit spiral back from its end point and end bearing;
// either may lie between two arcs (both radii finite).
class TSpiralElement {
public:
    explicit TSpiralElement(const THorizElement& element) : E(element) {}
    TElementDescription Describe() const;
    // NullValue both for a spiral without radius or length.
    void PointAt(double s, double& x, double& y) const;
    double BearingAt(double s) const;
    double RadiusAt(double s) const;

private:
    bool MeasuredFromEnd() const { return E.Kind == heExitSpiral; }
    const THorizElement& E;
};

// An element of no known kind: no point, bearing or radius.
struct TUnknownElement {
    const THorizElement& E;
};

using THorizontalShape = std::variant<TStraightElement, TArcElement, TSpiralElement, TUnknownElement>;

// The element as the kind it is.
THorizontalShape ShapeOf(const THorizElement& element);

// The same through the element's kind. PointAt gives NullValue both when either is missing;
// RadiusAt is signed (negative turning left), NullValue on straights and at a spiral's straight end.
TElementDescription DescribeElement(const THorizElement& element);
void ElementPointAt(const THorizElement& element, double s, double& x, double& y);
double ElementBearingAt(const THorizElement& element, double s);
double ElementRadiusAt(const THorizElement& element, double s);

} // namespace genioconv
