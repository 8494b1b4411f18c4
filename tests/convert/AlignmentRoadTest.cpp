// An alignment converted end to end, its master stations checked against the road built forward
// here from its intersection points with independent formulas: straight lines, circles, a clothoid
// integrated numerically, and the closed forms of a symmetric vertical curve and of vertical
// circles.
#include "convert/ConversionRun.h"
#include "convert/MasterStations.h"
#include "convert/VerticalCircle.h"
#include "geometry/Utils.h"
#include "reader/Scanning.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

using namespace genioconv;
using genioconv::testing::MasterStations;
using genioconv::testing::Station;
using genioconv::testing::VerticalCircle;

namespace {

constexpr double PiValue = 3.14159265358979323846;

struct Point {
    double x, y;
};

// Bearing clockwise from north of the direction from a to b.
double Bearing(Point a, Point b) {
    return std::atan2(b.x - a.x, b.y - a.y);
}
double Distance(Point a, Point b) {
    return std::hypot(b.x - a.x, b.y - a.y);
}
Point Along(Point p, double bearing, double d) {
    return {p.x + d * std::sin(bearing), p.y + d * std::cos(bearing)};
}

// Clothoid from its straight end: the curvature grows linearly to 1/R at length L. Local
// coordinates along (u) and across (v, to the turning side) the start tangent, by Simpson's rule.
void Clothoid(double s, double r, double l, double& u, double& v) {
    const int steps = 400;
    const double h = s / steps;
    u = v = 0;
    for (int k = 0; k <= steps; ++k) {
        const double t = k * h;
        const double w = (k == 0 || k == steps) ? 1 : (k % 2 ? 4 : 2);
        const double angle = t * t / (2 * r * l);
        u += w * std::cos(angle);
        v += w * std::sin(angle);
    }
    u *= h / 3;
    v *= h / 3;
}

// The road of alignment.12da built forward: each piece gives position, bearing and signed radius
// at a chainage.
struct Expected {
    double x, y, bearing, radius;
};

class Road {
public:
    Road() {
        const Point ip0{1000, 1000}, ip1{1000, 1100}, ip2{1050, 1200}, ip3{1050, 1400}, ip4{1250, 1550};
        b0 = Bearing(ip0, ip1);
        b1 = Bearing(ip1, ip2);
        b2 = Bearing(ip2, ip3);
        b3 = Bearing(ip3, ip4);
        start = ip0;
        angle = ip1;
        // Left arc at IP2: deflection d2 (negative), tangent length R tan(|d2|/2).
        const double d2 = b2 - b1;
        const double t2 = R2 * std::tan(std::fabs(d2) / 2);
        arcStart = Along(ip2, b1 + PiValue, t2);
        chArcStart = 100 + Distance(ip1, ip2) - t2;
        arcLength = R2 * std::fabs(d2);
        // Centre to the left of the arc start.
        arcCentre = Along(arcStart, b1 - PiValue / 2, R2);
        arcEnd = Along(ip2, b2, t2);
        chArcEnd = chArcStart + arcLength;
        // Spiral-arc-spiral at IP3: spirals of L, arc of R3; the shift p and the offset k come from
        // the clothoid's end point.
        const double d3 = b3 - b2;
        const double theta = L / (2 * R3);
        double u, v;
        Clothoid(L, R3, L, u, v);
        const double p = v - R3 * (1 - std::cos(theta));
        const double k = u - R3 * std::sin(theta);
        const double ts = (R3 + p) * std::tan(d3 / 2) + k;
        tsPoint = Along(ip3, b2 + PiValue, ts);
        chTs = chArcEnd + Distance(ip2, ip3) - t2 - ts;
        chSc = chTs + L;
        // The circular arc: centre R3 to the right of the spiral's end, on the normal of its bearing.
        const Point sc = Local(tsPoint, b2, u, v, +1);
        circleCentre = Along(sc, b2 + theta + PiValue / 2, R3);
        circleLength = R3 * (d3 - 2 * theta);
        chCs = chSc + circleLength;
        chSt = chCs + L;
        stPoint = Along(ip3, b3, ts);
        end = chSt + Distance(ip3, ip4) - ts;
    }

    double End() const { return end; }
    double ArcStart() const { return chArcStart; }
    double ArcEnd() const { return chArcEnd; }
    double Ts() const { return chTs; }
    double Sc() const { return chSc; }
    double Cs() const { return chCs; }
    double St() const { return chSt; }

    Expected At(double ch) const {
        if (ch <= 100)
            return Straight(start, b0, ch);
        if (ch <= chArcStart)
            return Straight(angle, b1, ch - 100);
        if (ch <= chArcEnd) {
            // Turning left: the bearing falls by s / R.
            const double s = ch - chArcStart;
            const double b = b1 - s / R2;
            const Point p = Along(arcCentre, b + PiValue / 2, R2);
            return {p.x, p.y, b, -R2};
        }
        if (ch <= chTs)
            return Straight(arcEnd, b2, ch - chArcEnd);
        if (ch <= chSc) {
            const double s = ch - chTs;
            double u, v;
            Clothoid(s, R3, L, u, v);
            const Point p = Local(tsPoint, b2, u, v, +1);
            return {p.x, p.y, b2 + s * s / (2 * R3 * L), s == 0 ? NullValue : R3 * L / s};
        }
        if (ch <= chCs) {
            const double theta = L / (2 * R3);
            const double b = b2 + theta + (ch - chSc) / R3;
            const Point p = Along(circleCentre, b - PiValue / 2, R3);
            return {p.x, p.y, b, R3};
        }
        if (ch <= chSt) {
            // The exit spiral seen backwards from its straight end.
            const double s = chSt - ch;
            double u, v;
            Clothoid(s, R3, L, u, v);
            const Point p = Local(stPoint, b3 + PiValue, u, v, -1);
            return {p.x, p.y, b3 - s * s / (2 * R3 * L), s == 0 ? NullValue : R3 * L / s};
        }
        return Straight(stPoint, b3, ch - chSt);
    }

private:
    static Expected Straight(Point from, double bearing, double s) {
        const Point p = Along(from, bearing, s);
        return {p.x, p.y, bearing, NullValue};
    }
    // The point u along `bearing` from `origin` and v across it, to the right for side +1.
    static Point Local(Point origin, double bearing, double u, double v, int side) {
        return Along(Along(origin, bearing, u), bearing + side * PiValue / 2, v);
    }

    static constexpr double R2 = 200, R3 = 150, L = 40;
    double b0, b1, b2, b3;
    Point start, angle, arcStart, arcCentre, arcEnd, tsPoint, circleCentre, stPoint;
    double chArcStart, arcLength, chArcEnd, chTs, chSc, chCs, chSt, circleLength, end;
};

// Level of the profile: grade lines through the VIPs, with symmetric parabolas of length 100 at
// chainage 150 and 80 at 300: z = z0 + g1 x + (g2 - g1) x^2 / (2 Lc), x from the curve's start.
double LevelAt(double ch) {
    struct Vip {
        double ch, z, length;
    } vips[] = {{0, 50, 0}, {150, 53, 100}, {300, 51, 80}, {420, 51.5, 0}, {600, 49, 0}};
    for (int k = 1; k < 4; ++k) {
        const Vip& v = vips[k];
        const double g1 = (v.z - vips[k - 1].z) / (v.ch - vips[k - 1].ch);
        const double g2 = (vips[k + 1].z - v.z) / (vips[k + 1].ch - v.ch);
        const double bvc = v.ch - v.length / 2;
        if (v.length > 0 && ch >= bvc && ch <= bvc + v.length) {
            const double x = ch - bvc;
            return v.z - g1 * v.length / 2 + g1 * x + (g2 - g1) * x * x / (2 * v.length);
        }
    }
    for (int k = 1; k < 5; ++k) {
        if (ch <= vips[k].ch) {
            const double g = (vips[k].z - vips[k - 1].z) / (vips[k].ch - vips[k - 1].ch);
            return vips[k - 1].z + g * (ch - vips[k - 1].ch);
        }
    }
    return -999; // past the last VIP
}

// A second profile on the same plan: VIPs (0, 50), (200, 70), (400, 50), (700, 65), with a crest
// circle of radius 1000 between +10 % and -10 % at 200 and a sag circle of radius 800 between
// -10 % and +5 % at 400, given on VIP lines.
const char* const CircleProfileText = R"(model "Roads"
{
  string alignment {
    name "MC20"
    chainage 0
    hipdata {
      1000 1000 0
      1000 1100 0
      1050 1200 200
      1050 1400 150 SPIL1 40 SPIL2 40
      1250 1550 0
    }
    vipdata {
      0 50
      200 70 1000 circle
      400 50 800 circle
      700 65
    }
  }
}
)";

double CircleProfileLevelAt(double ch) {
    static const VerticalCircle crest(200, 70, 0.1, -0.1, 1000), sag(400, 50, -0.1, 0.05, 800);
    for (const VerticalCircle* circle : {&crest, &sag})
        if (circle->Holds(ch))
            return circle->LevelAt(ch);
    if (ch <= 200)
        return 50 + 0.1 * ch;
    if (ch <= 400)
        return 70 - 0.1 * (ch - 200);
    return 50 + 0.05 * (ch - 400);
}

std::vector<Station> ConvertedStations(const std::string& text, const char* fileName,
                                       std::vector<std::string>& records) {
    const InputLines lines = InputLines::FromBytes(text);
    ModelSelection selection;
    selection.Select(ListModels(lines).at(0).HeaderLine);
    OutputLines output;
    AssembleOutput(lines, fileName, selection, output);
    records = output.Records();
    return MasterStations(records);
}

} // namespace

TEST(AlignmentRoad, VerticalCirclesFromVIPLinesAreTrueCircles) {
    std::vector<std::string> records;
    const std::vector<Station> stations = ConvertedStations(CircleProfileText, "circles.12da", records);
    const Road road;
    ASSERT_GT(stations.size(), 100u);
    EXPECT_NEAR(stations.back().chainage, road.End(), 1e-6);
    int onCircles = 0;
    for (const Station& s : stations) {
        SCOPED_TRACE("chainage " + std::to_string(s.chainage));
        const Expected e = road.At(s.chainage);
        EXPECT_NEAR(s.x, e.x, 1e-6);
        EXPECT_NEAR(s.y, e.y, 1e-6);
        EXPECT_NEAR(s.level, CircleProfileLevelAt(s.chainage), 1e-6);
        onCircles += (s.chainage > 100 && s.chainage < 300) || (s.chainage > 340 && s.chainage < 460);
    }
    EXPECT_GT(onCircles, 30);
}

TEST(AlignmentRoad, MasterStationsFollowTheRoad) {
    std::ifstream in(GENIOCONV_E2E_DIR "/alignment.12da", std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    std::vector<std::string> records;
    const std::vector<Station> stations = ConvertedStations(text.str(), "alignment.12da", records);

    const Road road;
    ASSERT_GT(stations.size(), 100u);
    EXPECT_NEAR(stations.front().chainage, 0, 1e-9);
    EXPECT_NEAR(stations.back().chainage, road.End(), 1e-6);

    // Every station, whatever piece of the road it is on. Position, level and (but at the angle
    // point) bearing are continuous; the radius jumps at element changes, where either side's
    // value is right.
    const double changes[] = {100.0,     road.ArcStart(), road.ArcEnd(), road.Ts(),
                              road.Sc(), road.Cs(),       road.St()};
    const auto atChange = [&](double ch) {
        return std::any_of(std::begin(changes), std::end(changes),
                           [&](double c) { return std::fabs(ch - c) < 1e-6; });
    };
    for (const Station& s : stations) {
        const Expected e = road.At(s.chainage);
        SCOPED_TRACE("chainage " + std::to_string(s.chainage));
        EXPECT_NEAR(s.x, e.x, 1e-6);
        EXPECT_NEAR(s.y, e.y, 1e-6);
        const double level = LevelAt(s.chainage);
        EXPECT_NEAR(s.level, level, 1e-6);
        if (atChange(s.chainage))
            continue;
        // Bearings may be written unreduced on curves; compare them modulo a full turn.
        EXPECT_NEAR(std::remainder(s.bearing - e.bearing, 2 * PiValue), 0, 1e-7);
        if (e.radius == NullValue)
            EXPECT_NEAR(s.radius, 999999.9, 1e-9);
        else
            EXPECT_NEAR(s.radius, e.radius, 1e-6 * std::fabs(e.radius));
    }

    // The 12D geometry string names the element changes in order (third record of each point).
    std::vector<std::string> codes;
    for (const std::string& r : records) {
        if (r.size() == 62 && r.substr(46, 4) != "    ")
            codes.push_back(r.substr(46, 4));
    }
    EXPECT_EQ(codes,
              (std::vector<std::string>{"PBT ", "PC  ", "PT  ", "TS  ", "SC  ", "CS  ", "ST  ", "PAT "}));

    // The element changes are stations themselves.
    for (double ch : changes) {
        const bool found = std::any_of(stations.begin(), stations.end(),
                                       [&](const Station& s) { return std::fabs(s.chainage - ch) < 1e-6; });
        EXPECT_TRUE(found) << ch;
    }
}
