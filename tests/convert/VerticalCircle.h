// A vertical circle given by its VIP, grade lines and radius, worked out independently of the
// converter, for the road tests to check the written levels against.
#pragma once

#include <cmath>

namespace genioconv::testing {

// A vertical circle of radius r tangent to the grade lines g1 and g2 through the VIP (c, z): its
// centre is the point r from both lines (below them on a crest, g1 > g2), found by Cramer's rule
// from n . (centre - VIP) = side r with the unit normals n = (g, -1) / sqrt(1 + g^2) of the lines
// in (chainage, level); its tangent points are the feet of the normals from the centre.
struct VerticalCircle {
    double r, centreChainage, centreLevel, tp1Chainage, tp1Level, tp2Chainage, tp2Level;
    bool crest;

    VerticalCircle(double c, double z, double g1, double g2, double radius) : r(radius), crest(g1 > g2) {
        const double side = crest ? 1 : -1;
        const double m1 = std::sqrt(1 + g1 * g1), m2 = std::sqrt(1 + g2 * g2);
        const double a11 = g1 / m1, a12 = -1 / m1, a21 = g2 / m2, a22 = -1 / m2;
        const double det = a11 * a22 - a12 * a21;
        centreChainage = c + side * r * (a22 - a12) / det;
        centreLevel = z + side * r * (a11 - a21) / det;
        tp1Chainage = centreChainage - side * r * a11;
        tp1Level = centreLevel - side * r * a12;
        tp2Chainage = centreChainage - side * r * a21;
        tp2Level = centreLevel - side * r * a22;
    }
    bool Holds(double ch) const { return ch > tp1Chainage && ch < tp2Chainage; }
    // The true circle: centre level +- sqrt(r^2 - (ch - centre chainage)^2).
    double LevelAt(double ch) const {
        const double rise = std::sqrt(r * r - (ch - centreChainage) * (ch - centreChainage));
        return crest ? centreLevel + rise : centreLevel - rise;
    }
};

} // namespace genioconv::testing
