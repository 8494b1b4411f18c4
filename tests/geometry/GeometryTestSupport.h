#pragma once

// Independent numerics for the geometry tests: composite Simpson integration, the linear
// curvature law of a clothoid, a spiral between two arcs integrated from that law, and where two
// tangent lines meet, used to check the series, closed forms and descriptions of the library.

#include "geometry/HorizontalAlignment.h"

#include <cmath>
#include <functional>

namespace genioconv::test {

inline constexpr double TestPi = 3.14159265358979323846;

// Composite Simpson rule over [a, b] with `steps` (even) intervals.
inline double Simpson(const std::function<double(double)>& f, double a, double b, int steps = 400) {
    const double h = (b - a) / steps;
    double sum = f(a) + f(b);
    for (int i = 1; i < steps; ++i)
        sum += f(a + i * h) * (i % 2 == 1 ? 4 : 2);
    return sum * h / 3;
}

// A curve whose curvature changes linearly from k0 at its start to k1 after `length`. Its tangent
// turns by phi(u) = k0 u + (k1 - k0) u^2 / (2 length); the point at distance s lies
// along = integral cos(phi), offset = integral sin(phi) from the start, relative to the start tangent.
struct LinearCurvature {
    double K0;
    double K1;
    double Length;

    double Turn(double u) const { return K0 * u + (K1 - K0) * u * u / (2 * Length); }
    double Along(double s) const {
        return Simpson([this](double u) { return std::cos(Turn(u)); }, 0, s);
    }
    double Offset(double s) const {
        return Simpson([this](double u) { return std::sin(Turn(u)); }, 0, s);
    }
};

// An IP as the string conversion makes it from a HIP line: no radius is an angle point, a radius
// with a spiral length a spiralled curve, a radius alone an arc.
inline TIPElement Ip(double x, double y, double radius = NullValue, double entry = 0, double exit = 0) {
    TIPElement ip;
    ip.X = x;
    ip.Y = y;
    ip.Radius = radius;
    ip.EntrySpiralLength = entry;
    ip.ExitSpiralLength = exit;
    ip.Kind = radius == NullValue ? ipNoCurve : (entry != 0 || exit != 0 ? ipSpiralArc : ipArc);
    return ip;
}

// A spiral element joining an arc of radius rs to one of radius re over l, as a super alignment
// spiral block with both radii gives it: its curvature runs linearly from 1/rs to 1/re (turning
// right when rightHand), so the heading after u is b0 +- (u / rs + (1/re - 1/rs) u^2 / 2l).
// Positions come from Simpson's rule on that heading; the element's end point and bearing (from
// which the queries work an exit spiral back) are set from the same integration.
struct CompoundSpiral {
    THorizElementKind kind;
    double rs, re, l;
    bool rightHand;

    static constexpr double StartX = 1200, StartY = 3400, StartBearing = 0.6, StartChainage = 500;

    double Heading(double u) const {
        const double turn = u / rs + (1 / re - 1 / rs) * u * u / (2 * l);
        return rightHand ? StartBearing + turn : StartBearing - turn;
    }
    void Position(double u, double& x, double& y) const {
        x = StartX + Simpson([this](double v) { return std::sin(Heading(v)); }, 0, u, 2000);
        y = StartY + Simpson([this](double v) { return std::cos(Heading(v)); }, 0, u, 2000);
    }
    double SignedRadius(double u) const {
        const double radius = 1 / (1 / rs + (1 / re - 1 / rs) * u / l);
        return rightHand ? radius : -radius;
    }
    THorizElement Element() const {
        THorizElement e;
        e.Kind = kind;
        e.StartX = StartX;
        e.StartY = StartY;
        Position(l, e.EndX, e.EndY);
        e.StartBearing = StartBearing;
        e.EndBearing = Heading(l);
        e.StartRadius = rs;
        e.EndRadius = re;
        e.Length = l;
        e.StartChainage = StartChainage;
        e.EndChainage = StartChainage + l;
        e.RightHand = rightHand;
        return e;
    }
    THorizontalAlignment Alignment() const {
        THorizontalAlignment a;
        a.Elements.push_back(Element());
        return a;
    }
};

// Where the line through (x1, y1) at bearing b1 meets the line through (x2, y2) at bearing b2
// (bearings clockwise from north, so a direction is (sin b, cos b) in easting and northing):
// (x1, y1) + t (sin b1, cos b1) with t = cross(p2 - p1, d2) / cross(d1, d2). False for parallel
// lines.
inline bool TangentLinesMeet(double x1, double y1, double b1, double x2, double y2, double b2, double& x,
                             double& y) {
    const double d1x = std::sin(b1), d1y = std::cos(b1), d2x = std::sin(b2), d2y = std::cos(b2);
    const double across = d1x * d2y - d1y * d2x;
    if (std::fabs(across) < 1e-12)
        return false;
    const double t = ((x2 - x1) * d2y - (y2 - y1) * d2x) / across;
    x = x1 + t * d1x;
    y = y1 + t * d1y;
    return true;
}

} // namespace genioconv::test
