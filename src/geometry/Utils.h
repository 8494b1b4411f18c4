#pragma once

// Plane geometry shared by the horizontal and vertical alignments and the super alignment readers.
//
// Points are (A, B) pairs, first coordinate first; angles run from +A toward +B, in radians. The
// horizontal callers pass (Y, X) = (northing, easting), which turns every angle into a whole-circle
// bearing clockwise from north. The vertical profile passes (level, chainage).
//
// Arithmetic runs in long double (the 64-bit mantissa of the x87 format); what is stored in an
// out-argument or returned as double is rounded to double. A floating-point fault (0/0, x/0, an
// overflow of a stored double, an arccos argument outside [-1, 1]) throws RunError; NaN and infinity
// never leave these functions.

#include "base/Basics.h"

namespace genioconv {

// Extended-precision constants. On x86-64 these round to the 64-bit mantissa values
// pi = 3.141592653589793238513..., so the double nearest 2*pi (6.283185307179586) is below TwoPi.
inline constexpr long double Pi = 3.14159265358979323846264338327950288L;
inline constexpr long double HalfPi = Pi / 2;
inline constexpr long double TwoPi = 2 * Pi;

// Tolerances, all absolute.
inline constexpr long double ChainageTolerance = 5e-4L;   // chainage snaps, coincident IPs, SamePoint
inline constexpr long double CoincidentTolerance = 1e-6L; // coincident points, negligible lengths and angles
inline constexpr long double SpiralTolerance = 1e-7L;     // spiral angle checks and series terms
inline constexpr long double ArcTestTolerance = 1e-5L;    // is there an arc between two spirals
inline constexpr long double FullCircleTolerance = 5e-8L; // an arc angle this close to 2*pi is a full circle

// ---- floating-point fault checks -------------------------------------------------------------

[[noreturn]] void ThrowInvalidOperation(); // "Invalid floating point operation"
[[noreturn]] void ThrowDivisionByZero();   // "Floating point division by zero"
[[noreturn]] void ThrowOverflow();         // "Floating point overflow"

// numerator / denominator; 0/0 throws an invalid operation, x/0 a division by zero.
inline long double CheckedDivide(long double numerator, long double denominator) {
    if (denominator == 0) {
        if (numerator == 0 || numerator != numerator)
            ThrowInvalidOperation();
        ThrowDivisionByZero();
    }
    return numerator / denominator;
}

// The value rounded to double; throws when it does not fit (overflow) or is not a number.
inline double CheckedDouble(long double value) {
    const double result = static_cast<double>(value);
    if (result - result != 0) { // true for infinities and NaN only
        if (result != result)
            ThrowInvalidOperation();
        ThrowOverflow();
    }
    return result;
}

// arccos; an argument outside [-1, 1] is an invalid operation.
long double CheckedArcCos(long double x);

// ---- plane functions -------------------------------------------------------------------------

// Angle of the vector (da, db) from +A toward +B, in [0, 2*pi). Note: the B component comes first.
long double VectorAngle(long double db, long double da);

// Bearing and distance from point 1 to point 2. False (both outputs NullValue) when an input is
// NullValue; points closer than 1e-6 in both coordinates give bearing 0 and distance 0.
bool BearingDistance(double& bearing, double& distance, double a1, double b1, double a2, double b2);

// Distance between two points, NullValue when an input is NullValue.
double PointDistance(double a1, double b1, double a2, double b2);

// Both coordinates differ by less than 5e-4 (no NullValue test).
bool SamePoint(double a1, double b1, double a2, double b2);

// A turn angle reduced to [-pi, pi]; angles already in [-pi, pi] and NullValue pass unchanged.
double NormalizeDeflection(double angle);

// A bearing reduced to [0, 2*pi); NullValue passes unchanged.
double NormalizeBearing(double angle);

// The point at `distance` from point 1 toward point 2 (beyond point 2 or behind point 1 when the
// distance is larger than theirs or negative). Coincident points have no direction: invalid operation.
void PointTowards(double& a, double& b, double a1, double b1, double a2, double b2, double distance);

// Angle subtended by an arc of length arcLength on `radius`; NullValue for a NullValue or zero radius,
// a NullValue length, or an angle beyond a full circle. Within 5e-8 of +2*pi it is exactly the double
// nearest 2*pi.
void ArcAngle(double& angle, double radius, double arcLength);

// The point at `distance` from (a0, b0) in the direction `bearing`.
void PolarPoint(double& a, double& b, double a0, double b0, double bearing, double distance);

// Clothoid position at distance s from its origin (infinite radius), p = radius * distance from the
// origin (R*L for a transition of length L from a straight to radius R). Power series of the Fresnel
// integrals, each stopping after the first term not larger than `tolerance` or after 30 terms.
void ClothoidSeries(double& offset, double& along, double s, double p, double tolerance);

// Point at distance s along an element of length l that starts on radius r2 (NullValue: a straight)
// and ends on radius r1 (r2 == r1: an arc of radius r1), relative to its start point and start
// tangent: the turn of the tangent (deflection), the distance along the start tangent and the offset
// square to it, toward the side the element turns to for positive radii. Along every kind the
// curvature k runs linearly from 1/r2 to 1/r1, so the tangent has turned by
//   phi(u) = u / r2 + (1/r1 - 1/r2) u^2 / 2l
// after a distance u, and along = integral of cos(phi), offset = integral of sin(phi) over [0, s].
// From a straight this is the clothoid of ClothoidSeries with p = r1 l; on an arc the circle,
// along = r1 sin(s/r1), offset = r1 (1 - cos(s/r1)); between two radii the integrals are taken by
// Gauss-Legendre quadrature, whichever radius is the larger. False with the outputs untouched for
// NullValue inputs or s outside [0, l] (a distance within a rounding step, 1e-6, outside is first
// pulled into [0, l]); false with zero outputs for s = 0 or r1 = 0.
bool SpiralOffsets(double& deflection, double& along, double& offset, double r1, double r2, double l,
                   double s, double tolerance);

} // namespace genioconv
