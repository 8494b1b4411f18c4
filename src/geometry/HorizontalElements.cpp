#include "geometry/HorizontalElements.h"

#include <cmath>

namespace genioconv {

namespace {

// Radii are stored unsigned; the sense of turn signs them.
double Signed(double radius, bool rightHand) {
    return radius != NullValue && !rightHand ? -radius : radius;
}

// The point at `distance` from `from` in the direction `bearing`; none when an input is missing.
TPlanPosition Toward(const TPlanPosition& from, double bearing, double distance) {
    TPlanPosition to;
    if (!from.IsSet() || bearing == NullValue || distance == NullValue)
        return to;
    PolarPoint(to.Y, to.X, from.Y, from.X, bearing, distance);
    return to;
}

// A turn after which the two end tangents still meet ahead of both ends: more than none, less
// than a half circle.
bool TangentsMeet(double turn) {
    return turn != NullValue && turn > 0 && turn < Pi - CoincidentTolerance;
}

// What every kind fills in alike.
TElementDescription Common(const THorizElement& e) {
    TElementDescription d;
    d.Kind = e.Kind;
    d.Start = {e.StartX, e.StartY};
    d.End = {e.EndX, e.EndY};
    d.StartRadius = e.StartRadius;
    d.EndRadius = e.EndRadius;
    d.Clockwise = e.RightHand;
    d.Length = e.Length;
    d.StartChainage = e.StartChainage;
    return d;
}

} // namespace

// ---- straight --------------------------------------------------------------------------------

TElementDescription TStraightElement::Describe() const {
    TElementDescription d = Common(E);
    d.StartRadius = NullValue;
    d.EndRadius = NullValue;
    d.StartBearing = d.EndBearing = BearingAt(0);
    return d;
}

void TStraightElement::PointAt(double s, double& x, double& y) const {
    // A straight of no length (a repeated last point) has no direction to move in: it is its start
    // point.
    if (E.StartX == E.EndX && E.StartY == E.EndY) {
        x = E.StartX;
        y = E.StartY;
    } else {
        PointTowards(y, x, E.StartY, E.StartX, E.EndY, E.EndX, s);
    }
}

double TStraightElement::BearingAt(double) const {
    return E.EndBearing != NullValue ? E.EndBearing : E.StartBearing;
}

// ---- arc -------------------------------------------------------------------------------------

TElementDescription TArcElement::Describe() const {
    TElementDescription d = Common(E);
    const double radius = E.StartRadius;
    d.EndRadius = radius;
    if (radius == NullValue || radius == 0 || E.Length == NullValue || E.StartBearing == NullValue)
        return d;
    d.StartBearing = BearingAt(0);
    d.EndBearing = BearingAt(E.Length);
    d.Turn = CheckedDouble(CheckedDivide(E.Length, static_cast<long double>(radius)));
    // The centre lies R square to the start tangent, on the side the arc turns to.
    const long double side = E.RightHand ? HalfPi : -HalfPi;
    d.Centre = Toward(d.Start, CheckedDouble(E.StartBearing + side), radius);
    if (TangentsMeet(d.Turn))
        d.PI = Toward(d.Start, E.StartBearing,
                      CheckedDouble(radius * std::tan(static_cast<long double>(d.Turn) / 2)));
    return d;
}

void TArcElement::PointAt(double s, double& x, double& y) const {
    // Chord from the start: half the turned angle h = s / 2R, chord length 2R sin h, in the
    // direction of the start bearing turned by h.
    long double half = CheckedDivide(s, static_cast<long double>(E.StartRadius)) / 2;
    const double chord = CheckedDouble(2 * E.StartRadius * std::sin(half));
    if (!E.RightHand)
        half = -half;
    PolarPoint(y, x, E.StartY, E.StartX, static_cast<double>(E.StartBearing + half), chord);
}

double TArcElement::BearingAt(double s) const {
    const long double turned = CheckedDivide(s, static_cast<long double>(E.StartRadius));
    return CheckedDouble(E.RightHand ? E.StartBearing + turned : E.StartBearing - turned);
}

double TArcElement::RadiusAt(double) const {
    return Signed(E.StartRadius, E.RightHand);
}

// ---- spiral ----------------------------------------------------------------------------------

TElementDescription TSpiralElement::Describe() const {
    TElementDescription d = Common(E);
    // The far end as seen from the end the spiral is measured from: turn th, along x, offset y.
    double turn = NullValue, along = NullValue, offset = NullValue;
    if (MeasuredFromEnd())
        SpiralOffsets(turn, along, offset, E.StartRadius, E.EndRadius, E.Length, E.Length,
                      static_cast<double>(SpiralTolerance));
    else
        SpiralOffsets(turn, along, offset, E.EndRadius, E.StartRadius, E.Length, E.Length,
                      static_cast<double>(SpiralTolerance));
    if (turn == NullValue)
        return d; // a spiral without radius or length
    d.Turn = turn;
    d.StartBearing = BearingAt(0);
    d.EndBearing = BearingAt(E.Length);
    if (TangentsMeet(turn)) {
        // The far end's tangent meets the near end's tangent x - y / tan(th) from the near end.
        const double tangent = CheckedDouble(static_cast<long double>(along) -
                                             CheckedDivide(offset, std::tan(static_cast<long double>(turn))));
        d.PI = MeasuredFromEnd() ? Toward(d.End, CheckedDouble(E.EndBearing + Pi), tangent)
                                 : Toward(d.Start, E.StartBearing, tangent);
    }
    return d;
}

void TSpiralElement::PointAt(double s, double& x, double& y) const {
    double deflection = NullValue, along = NullValue, offset = NullValue;
    if (!MeasuredFromEnd()) {
        // Foot on the start tangent at `along`, then `offset` square to it toward the inside.
        SpiralOffsets(deflection, along, offset, E.EndRadius, E.StartRadius, E.Length, s,
                      static_cast<double>(SpiralTolerance));
        if (deflection == NullValue)
            return; // a spiral without radius or length: no point
        double footY = 0, footX = 0;
        PolarPoint(footY, footX, E.StartY, E.StartX, E.StartBearing, along);
        if (!E.RightHand && offset > 0)
            offset = -offset;
        PolarPoint(y, x, footY, footX, static_cast<double>(E.StartBearing + HalfPi), offset);
        return;
    }
    // The same measured back from the end: the foot on the end tangent behind the end point.
    const double back = CheckedDouble(static_cast<long double>(E.Length) - s);
    SpiralOffsets(deflection, along, offset, E.StartRadius, E.EndRadius, E.Length, back,
                  static_cast<double>(SpiralTolerance));
    if (deflection == NullValue)
        return;
    double footY = 0, footX = 0;
    PolarPoint(footY, footX, E.EndY, E.EndX, static_cast<double>(E.EndBearing + Pi), along);
    if (E.RightHand && offset > 0)
        offset = -offset;
    PolarPoint(y, x, footY, footX, static_cast<double>(E.EndBearing - HalfPi), offset);
}

double TSpiralElement::BearingAt(double s) const {
    double deflection = NullValue, along = 0, offset = 0;
    if (!MeasuredFromEnd()) {
        SpiralOffsets(deflection, along, offset, E.EndRadius, E.StartRadius, E.Length, s,
                      static_cast<double>(SpiralTolerance));
        if (deflection == NullValue)
            return NullValue;
        return CheckedDouble(E.RightHand ? static_cast<long double>(E.StartBearing) + deflection
                                         : static_cast<long double>(E.StartBearing) - deflection);
    }
    const double back = CheckedDouble(static_cast<long double>(E.Length) - s);
    SpiralOffsets(deflection, along, offset, E.StartRadius, E.EndRadius, E.Length, back,
                  static_cast<double>(SpiralTolerance));
    if (deflection == NullValue)
        return NullValue;
    return CheckedDouble(E.RightHand ? static_cast<long double>(E.EndBearing) - deflection
                                     : static_cast<long double>(E.EndBearing) + deflection);
}

double TSpiralElement::RadiusAt(double s) const {
    // On a clothoid the radius falls as 1/distance from its straight end: r(d) = R L / d.
    auto scaled = [](double radius, double length, double distance) {
        if (radius == NullValue || length == NullValue)
            return NullValue;
        return CheckedDouble(static_cast<long double>(radius) * length / distance);
    };
    // Between a start radius Rs and an end radius Re the curvature runs linearly,
    // 1/r(s) = 1/Rs + (1/Re - 1/Rs) s / L, so r(s) = Rs Re L / (Re L + (Rs - Re) s): exactly Rs at
    // the start and Re at the end.
    if (E.StartRadius != NullValue && E.EndRadius != NullValue && E.Length != NullValue) {
        const long double rs = E.StartRadius, re = E.EndRadius;
        return Signed(CheckedDouble(CheckedDivide(rs * re * E.Length,
                                                  re * E.Length + (rs - re) * static_cast<long double>(s))),
                      E.RightHand);
    }
    double radius = NullValue;
    if (!MeasuredFromEnd()) {
        radius = s < CoincidentTolerance ? E.StartRadius : scaled(E.EndRadius, E.Length, s);
    } else {
        const double back = CheckedDouble(static_cast<long double>(E.Length) - s);
        if (back < CoincidentTolerance)
            radius = E.EndRadius;
        else if (std::fabs(static_cast<long double>(back) - E.Length) < CoincidentTolerance)
            radius = E.StartRadius;
        else
            radius = scaled(E.StartRadius, E.Length, back);
    }
    return Signed(radius, E.RightHand);
}

// ---- by kind ---------------------------------------------------------------------------------

THorizontalShape ShapeOf(const THorizElement& element) {
    switch (element.Kind) {
    case heStraight:
        return TStraightElement(element);
    case heArc:
        return TArcElement(element);
    case heEntrySpiral:
    case heExitSpiral:
        return TSpiralElement(element);
    default:
        return TUnknownElement{element};
    }
}

namespace {

template <class... F> struct Overloaded : F... { using F::operator()...; };
template <class... F> Overloaded(F...) -> Overloaded<F...>;

} // namespace

TElementDescription DescribeElement(const THorizElement& element) {
    return std::visit(Overloaded{[](const TUnknownElement& u) { return Common(u.E); },
                                 [](const auto& shape) { return shape.Describe(); }},
                      ShapeOf(element));
}

void ElementPointAt(const THorizElement& element, double s, double& x, double& y) {
    x = NullValue;
    y = NullValue;
    std::visit(Overloaded{[](const TUnknownElement&) {}, [&](const auto& shape) { shape.PointAt(s, x, y); }},
               ShapeOf(element));
    if (x == NullValue || y == NullValue) {
        x = NullValue;
        y = NullValue;
    }
}

double ElementBearingAt(const THorizElement& element, double s) {
    return std::visit(Overloaded{[](const TUnknownElement&) { return NullValue; },
                                 [s](const auto& shape) { return shape.BearingAt(s); }},
                      ShapeOf(element));
}

double ElementRadiusAt(const THorizElement& element, double s) {
    return std::visit(Overloaded{[](const TUnknownElement&) { return NullValue; },
                                 [s](const auto& shape) { return shape.RadiusAt(s); }},
                      ShapeOf(element));
}

} // namespace genioconv
