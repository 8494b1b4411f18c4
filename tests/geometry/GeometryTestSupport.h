#pragma once

// Independent numerics for the geometry tests: composite Simpson integration and the linear
// curvature law of a clothoid, used to check the series and closed forms of the library.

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

} // namespace genioconv::test
