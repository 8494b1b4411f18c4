// A super alignment converted end to end. The road is built forward here, element by element
// (straights, arcs, clothoids of both hands and spirals between two arcs, integrated numerically),
// its tangent points and element blocks are written as 12d ASCII text, and the converted master
// stations are checked against the road: positions, bearings, radii, and levels on grade lines,
// parabolas and circles.
#include "convert/ConversionRun.h"
#include "convert/MasterStations.h"
#include "convert/VerticalCircle.h"
#include "geometry/Utils.h"
#include "reader/Scanning.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace genioconv;
using genioconv::testing::MasterStations;
using genioconv::testing::Station;
using genioconv::testing::VerticalCircle;

namespace {

constexpr double PiValue = 3.14159265358979323846;

// One element of the plan: its length and its curvature (1/radius, positive turning right) at
// both ends, varying linearly along it.
struct Piece {
    enum Form { Straight, Arc, SpiralBlock, CurveBlock } form;
    double length, k0, k1;
};

struct Pose {
    double x, y, bearing;
};

class PlanRoad {
public:
    PlanRoad(Pose start, double startChainage, std::vector<Piece> pieces)
        : pieces_(std::move(pieces)), startChainage_(startChainage) {
        Pose p = start;
        double ch = startChainage;
        for (const Piece& piece : pieces_) {
            starts_.push_back(p);
            chainages_.push_back(ch);
            p = Advance(p, piece, piece.length);
            ch += piece.length;
        }
        starts_.push_back(p);
        chainages_.push_back(ch);
    }

    const std::vector<Pose>& TangentPoints() const { return starts_; }
    const std::vector<double>& Changes() const { return chainages_; }
    double End() const { return chainages_.back(); }

    // Position, bearing and signed radius (NullValue where straight) at a chainage.
    void At(double ch, Pose& pose, double& radius) const {
        std::size_t k = 0;
        while (k + 1 < pieces_.size() && ch >= chainages_[k + 1])
            ++k;
        const Piece& piece = pieces_[k];
        const double s = ch - chainages_[k];
        pose = Advance(starts_[k], piece, s);
        const double curvature = piece.k0 + (piece.k1 - piece.k0) * s / piece.length;
        radius = std::fabs(curvature) < 1e-12 ? NullValue : 1 / curvature;
    }

private:
    static double BearingAlong(const Pose& p, const Piece& piece, double s) {
        return p.bearing + piece.k0 * s + (piece.k1 - piece.k0) * s * s / (2 * piece.length);
    }
    // Simpson's rule over dx = sin(bearing) ds, dy = cos(bearing) ds.
    static Pose Advance(const Pose& p, const Piece& piece, double s) {
        const int steps = 400;
        const double h = s / steps;
        double sx = 0, sy = 0;
        for (int i = 0; i <= steps; ++i) {
            const double w = (i == 0 || i == steps) ? 1 : (i % 2 ? 4 : 2);
            const double b = BearingAlong(p, piece, i * h);
            sx += w * std::sin(b);
            sy += w * std::cos(b);
        }
        return {p.x + sx * h / 3, p.y + sy * h / 3, BearingAlong(p, piece, s)};
    }

    std::vector<Piece> pieces_;
    double startChainage_;
    std::vector<Pose> starts_;
    std::vector<double> chainages_;
};

// Degrees counter-clockwise from east, as the spiral blocks write directions.
double AngleOf(double bearing) {
    return 90 - bearing * 180 / PiValue;
}

std::string Format(const char* format, double a, double b = 0) {
    char text[128];
    std::snprintf(text, sizeof text, format, a, b);
    return text;
}

// The profile: grade lines through (100, 20), (200, 24), (350, 21), (500, 23), (660, 22), (760, 32),
// (980, 10), with parabolas of 80 at 200 and of 60 at 500, a sag circle of radius 2000 at 350 and a
// crest circle of radius 800 between grades of +10 % and -10 % at 760.
struct Profile {
    VerticalCircle sag{350, 21, -3.0 / 150, 2.0 / 150, 2000};
    VerticalCircle crest{760, 32, 0.1, -0.1, 800};

    // Level on grade lines and parabolas (z = z0 + g1 x + (g2 - g1) x^2 / 2L from the curve's
    // start) and circles.
    double LevelAt(double ch) const {
        for (const VerticalCircle* circle : {&sag, &crest})
            if (circle->Holds(ch))
                return circle->LevelAt(ch);
        struct Curve {
            double vip, z, length, g1, g2;
        } curves[] = {{200, 24, 80, 0.04, -0.02}, {500, 23, 60, 2.0 / 150, -1.0 / 160}};
        for (const Curve& c : curves) {
            const double start = c.vip - c.length / 2;
            if (ch >= start && ch <= start + c.length) {
                const double x = ch - start;
                return c.z - c.g1 * c.length / 2 + c.g1 * x + (c.g2 - c.g1) * x * x / (2 * c.length);
            }
        }
        const double vips[][2] = {{100, 20}, {200, 24}, {350, 21}, {500, 23},
                                  {660, 22}, {760, 32}, {980, 10}};
        for (int k = 1; k < 7; ++k) {
            if (ch <= vips[k][0])
                return vips[k - 1][1] +
                       (vips[k][1] - vips[k - 1][1]) / (vips[k][0] - vips[k - 1][0]) * (ch - vips[k - 1][0]);
        }
        return NAN;
    }
};

std::string SuperAlignmentText(const PlanRoad& road, const Profile& profile) {
    const auto& tp = road.TangentPoints();
    std::string t =
        "model \"Design\"\n{\n  string super_alignment {\n    name \"SA1\"\n    horizontal_data {\n"
        "      chainage 100\n      data_2d {\n";
    for (const Pose& p : tp)
        t += Format("        %.12f %.12f\n", p.x, p.y);
    t += "      }\n      geometry_data {\n";
    // A spiral block: s1, r1, a1 at one end and s2, r2, a2 at the other, s the distance from the
    // clothoid's origin, r the radius there (0 for none) and a the direction; leading: the first
    // end is the element's start, otherwise its end.
    const auto spiralBetween = [&](bool leading, double s1, double r1, double a1, double s2, double r2,
                                   double a2) {
        t += "        spiral {\n          type clothoid\n          leading " +
             std::string(leading ? "true" : "false") + "\n" + Format("          s1 %.15g\n", s1) +
             Format("          r1 %.15g\n", r1) + Format("          a1 %.15f\n", a1) +
             Format("          s2 %.15g\n", s2) + Format("          r2 %.15g\n", r2) +
             Format("          a2 %.15f\n", a2) + "        }\n";
    };
    const auto spiral = [&](bool leading, double s2, double r2, double a1, double a2) {
        spiralBetween(leading, 0, 0, a1, s2, r2, a2);
    };
    const auto curve = [&](bool leading, double radius, double length) {
        t += "        curve {\n          type \"natural clothoid\"\n          leading " +
             std::string(leading ? "true" : "false") + "\n          xorigin 0\n          yorigin 0\n" +
             Format("          radius %.15g\n", radius) + Format("          length %.15g\n", length) +
             "          start 0\n          end 0\n          angle 0\n"
             "          offset 0\n          mvalue 0\n        }\n";
    };
    const auto straight = [&] { t += "        straight {\n        }\n"; };
    const auto arc = [&](double radius) {
        t += Format("        arc {\n          radius %.15g\n          major 0\n        }\n", radius);
    };
    straight();
    arc(300);
    straight();
    // Entry spiral turning left, written from its straight end onward.
    spiral(true, 40, -200, AngleOf(tp[3].bearing), AngleOf(tp[4].bearing));
    arc(-200);
    // Exit spiral turning left, written backwards from its straight end.
    spiral(false, 40, 200, AngleOf(tp[6].bearing - PiValue), AngleOf(tp[5].bearing - PiValue));
    straight();
    curve(true, 250, 30);
    arc(250);
    curve(false, -250, 30);
    straight();
    // Right: a clothoid into radius 300, the arc, a spiral from 300 to 150 written from its start
    // (a clothoid of A^2 = 15000 between 50 and 100 from its origin), the arc, a spiral from 150 to
    // 400 written backwards from its end (A^2 = 12000, between 80 and 30; negative radii turn right
    // when written backwards), the arc and a clothoid out.
    spiral(true, 30, 300, AngleOf(tp[11].bearing), AngleOf(tp[12].bearing));
    arc(300);
    spiralBetween(true, 50, 300, AngleOf(tp[13].bearing), 100, 150, AngleOf(tp[14].bearing));
    arc(150);
    spiralBetween(false, 30, -400, AngleOf(tp[16].bearing - PiValue), 80, -150,
                  AngleOf(tp[15].bearing - PiValue));
    arc(400);
    spiral(false, 30, -400, AngleOf(tp[18].bearing - PiValue), AngleOf(tp[17].bearing - PiValue));
    straight();
    t += "      }\n    }\n    vertical_data {\n      data_2d {\n";
    const double points[][2] = {{100, 20},
                                {160, 22.4},
                                {240, 23.2},
                                {profile.sag.tp1Chainage, profile.sag.tp1Level},
                                {profile.sag.tp2Chainage, profile.sag.tp2Level},
                                {470, 22.6},
                                {530, 22.8125},
                                {660, 22},
                                {profile.crest.tp1Chainage, profile.crest.tp1Level},
                                {profile.crest.tp2Chainage, profile.crest.tp2Level},
                                {980, 10}};
    for (const auto& p : points)
        t += Format("        %.12f %.12f\n", p[0], p[1]);
    t += "      }\n      geometry_data {\n        straight {\n        }\n        parabola {\n          "
         "chainage 200\n"
         "          level 24\n        }\n        straight {\n        }\n        arc {\n          radius "
         "-2000\n        }\n"
         "        straight {\n        }\n        parabola {\n          chainage 500\n          level 23\n    "
         "    }\n"
         "        straight {\n        }\n        straight {\n        }\n        arc {\n          radius 800\n"
         "        }\n        straight {\n        }\n      }\n    }\n  }\n}\n";
    return t;
}

// The master stations written for the one super alignment of a 12d text; no string may be dropped.
std::vector<Station> ConvertedStations(const std::string& text) {
    const InputLines lines = InputLines::FromBytes(text);
    ModelSelection selection;
    selection.Select(ListModels(lines).at(0).HeaderLine);
    OutputLines output;
    AssemblySummary summary;
    AssembleOutput(lines, "super.12da", selection, output, &summary);
    EXPECT_TRUE(summary.Dropped.empty()) << summary.Dropped.front().Reason;
    return MasterStations(output.Records());
}

// A station lies on the road: its position within 1e-6 and its bearing within 1e-7 rad of the road
// built forward. Gives the road's signed radius there (NullValue where straight).
double ExpectOnTheRoad(const Station& s, const PlanRoad& road) {
    Pose pose;
    double radius;
    road.At(s.chainage, pose, radius);
    EXPECT_NEAR(s.x, pose.x, 1e-6);
    EXPECT_NEAR(s.y, pose.y, 1e-6);
    EXPECT_NEAR(std::remainder(s.bearing - pose.bearing, 2 * PiValue), 0, 1e-7);
    return radius;
}

} // namespace

TEST(SuperAlignmentRoad, MasterStationsFollowTheRoad) {
    const double r1 = 1 / 300.0, r2 = -1 / 200.0, r3 = 1 / 250.0, r4 = 1 / 300.0, r5 = 1 / 150.0,
                 r6 = 1 / 400.0;
    const PlanRoad road({2000, 3000, 30 * PiValue / 180}, 100,
                        {{Piece::Straight, 80, 0, 0},
                         {Piece::Arc, 70, r1, r1},
                         {Piece::Straight, 60, 0, 0},
                         {Piece::SpiralBlock, 40, 0, r2},
                         {Piece::Arc, 50, r2, r2},
                         {Piece::SpiralBlock, 40, r2, 0},
                         {Piece::Straight, 50, 0, 0},
                         {Piece::CurveBlock, 30, 0, r3},
                         {Piece::Arc, 40, r3, r3},
                         {Piece::CurveBlock, 30, r3, 0},
                         {Piece::Straight, 70, 0, 0},
                         {Piece::SpiralBlock, 30, 0, r4},
                         {Piece::Arc, 40, r4, r4},
                         {Piece::SpiralBlock, 50, r4, r5},
                         {Piece::Arc, 30, r5, r5},
                         {Piece::SpiralBlock, 50, r5, r6},
                         {Piece::Arc, 30, r6, r6},
                         {Piece::SpiralBlock, 30, r6, 0},
                         {Piece::Straight, 60, 0, 0}});
    ASSERT_NEAR(road.End(), 980, 1e-12);
    const Profile profile;
    const std::vector<Station> stations = ConvertedStations(SuperAlignmentText(road, profile));

    ASSERT_GT(stations.size(), 100u);
    EXPECT_NEAR(stations.front().chainage, 100, 1e-9);
    EXPECT_NEAR(stations.back().chainage, road.End(), 1e-6);
    const auto atChange = [&](double ch) {
        return std::any_of(road.Changes().begin(), road.Changes().end(),
                           [&](double c) { return std::fabs(ch - c) < 1e-6; });
    };
    int curvedStations = 0, compoundStations = 0, circleStations = 0;
    for (const Station& s : stations) {
        SCOPED_TRACE("chainage " + std::to_string(s.chainage));
        const double radius = ExpectOnTheRoad(s, road);
        if (!atChange(s.chainage)) {
            if (radius == NullValue)
                EXPECT_NEAR(s.radius, 999999.9, 1e-9);
            else {
                EXPECT_NEAR(s.radius, radius, 1e-6 * std::fabs(radius));
                ++curvedStations;
                compoundStations +=
                    (s.chainage > 770 && s.chainage < 820) || (s.chainage > 850 && s.chainage < 900);
            }
        }
        EXPECT_NEAR(s.level, profile.LevelAt(s.chainage), 1e-6);
        circleStations += profile.sag.Holds(s.chainage) || profile.crest.Holds(s.chainage);
    }
    // The checks covered the curves, the spirals between arcs and the circles.
    EXPECT_GT(curvedStations, 100);
    EXPECT_GT(compoundStations, 10);
    EXPECT_GT(circleStations, 20);
    // The circles' tangent points are stations, with their levels.
    for (const VerticalCircle& circle : {profile.sag, profile.crest}) {
        for (const auto& [ch, level] :
             {std::pair{circle.tp1Chainage, circle.tp1Level}, {circle.tp2Chainage, circle.tp2Level}}) {
            const auto found = std::find_if(stations.begin(), stations.end(), [&](const Station& s) {
                return std::fabs(s.chainage - ch) < 1e-6;
            });
            ASSERT_NE(found, stations.end()) << ch;
            EXPECT_NEAR(found->level, level, 1e-6);
        }
    }
}

// Transitions given by radius and length ("curve" blocks) take their direction from the element
// before them and their end from their own curvature, so that one that ends the road, or two that
// meet, are evaluated alone: every master station lies on the road built forward. Both hands, an
// entry transition ending the road, an exit transition ending it, and two transitions meeting.
TEST(SuperAlignmentRoad, TransitionsEndingTheRoadOrMeetingFollowTheRoad) {
    const double right = 1 / 250.0, left = -1 / 180.0;
    struct Case {
        const char* what;
        std::vector<Piece> pieces;
    } cases[] = {
        {"entry to the right ends the road",
         {{Piece::Straight, 60, 0, 0}, {Piece::CurveBlock, 40, 0, right}}},
        {"entry to the left ends the road", {{Piece::Straight, 60, 0, 0}, {Piece::CurveBlock, 40, 0, left}}},
        {"exit to the right ends the road",
         {{Piece::Straight, 60, 0, 0}, {Piece::Arc, 30, right, right}, {Piece::CurveBlock, 40, right, 0}}},
        {"exit to the left ends the road",
         {{Piece::Straight, 60, 0, 0}, {Piece::Arc, 30, left, left}, {Piece::CurveBlock, 40, left, 0}}},
        {"transitions meet, right",
         {{Piece::Straight, 60, 0, 0},
          {Piece::CurveBlock, 40, 0, right},
          {Piece::CurveBlock, 40, right, 0},
          {Piece::Straight, 50, 0, 0}}},
        {"transitions meet, left, ending the road",
         {{Piece::Straight, 60, 0, 0}, {Piece::CurveBlock, 45, 0, left}, {Piece::CurveBlock, 45, left, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const PlanRoad road({1000, 500, 0.3}, 0, c.pieces);
        std::string t =
            "model \"Design\"\n{\n  string super_alignment {\n    name \"T\"\n    horizontal_data {\n"
            "      data_2d {\n";
        for (const Pose& p : road.TangentPoints())
            t += Format("        %.12f %.12f\n", p.x, p.y);
        t += "      }\n      geometry_data {\n";
        for (const Piece& piece : c.pieces) {
            switch (piece.form) {
            case Piece::Straight:
                t += "        straight {\n        }\n";
                break;
            case Piece::Arc:
                t += Format("        arc {\n          radius %.15g\n        }\n", 1 / piece.k0);
                break;
            default: {
                // An entry transition gives the radius it reaches; an exit transition, written
                // against the road, the radius it leaves with its sense as seen backwards.
                const bool entry = piece.k0 == 0;
                t += "        curve {\n          type clothoid\n          leading " +
                     std::string(entry ? "true" : "false") + "\n" +
                     Format("          radius %.15g\n", entry ? 1 / piece.k1 : -1 / piece.k0) +
                     Format("          length %.15g\n        }\n", piece.length);
            }
            }
        }
        t += "      }\n    }\n    vertical_data {\n      data_2d {\n" +
             Format("        0 10\n        %.12f 12\n", road.End()) + "      }\n    }\n  }\n}\n";
        const std::vector<Station> stations = ConvertedStations(t);
        ASSERT_GT(stations.size(), 20u);
        EXPECT_NEAR(stations.back().chainage, road.End(), 1e-6);
        for (const Station& s : stations) {
            SCOPED_TRACE("chainage " + std::to_string(s.chainage));
            ExpectOnTheRoad(s, road);
            EXPECT_NEAR(s.level, 10 + 2 * s.chainage / road.End(), 1e-6);
        }
    }
}
