#include "geometry/VerticalAlignment.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

namespace genioconv {
namespace {

constexpr double N = NullValue;

struct VipRow {
    TVerticalIPKind kind;
    double chainage, level, curveLength, radius;
};

// The VIPs added in order; BuildGeometry's answer in `problem`.
TVerticalAlignment Add(const std::vector<VipRow>& rows) {
    TVerticalAlignment a;
    for (const VipRow& row : rows)
        a.AddIP(row.kind, row.chainage, row.level, row.curveLength, row.radius);
    return a;
}

// A profile that must hold: BuildGeometry finds nothing wrong with it.
TVerticalAlignment Build(const std::vector<VipRow>& rows) {
    TVerticalAlignment a = Add(rows);
    EXPECT_EQ(a.BuildGeometry(), "");
    return a;
}

template <typename Action> std::string RunErrorMessage(Action action) {
    try {
        action();
    } catch (const RunError& error) {
        return error.what();
    }
    return "";
}

void ExpectNearOrNull(double actual, double expected, double tolerance) {
    if (expected == N) {
        EXPECT_EQ(actual, N);
    } else {
        EXPECT_NEAR(actual, expected, tolerance);
    }
}

// Grades 0.02 in and -0.01 out at a VIP (100, 102) with a 100 long parabola.
TVerticalAlignment ParabolaExample() {
    return Build(
        {{vkGradeChange, 0, 100, 0, N}, {vkParabola, 100, 102, 100, N}, {vkGradeChange, 200, 101, 0, N}});
}

// ---- parabolas --------------------------------------------------------------------------------

TEST(VerticalParabolaTest, WorkedExample) {
    const TVerticalAlignment a = ParabolaExample();
    ASSERT_EQ(a.IPs.size(), 3u);
    const TVerticalIP& v = a.IPs[1];
    EXPECT_DOUBLE_EQ(v.StartChainage, 50);
    EXPECT_DOUBLE_EQ(v.EndChainage, 150);
    EXPECT_DOUBLE_EQ(v.StartLevel, 101);
    EXPECT_DOUBLE_EQ(v.EndLevel, 101.5);
    EXPECT_DOUBLE_EQ(v.GradeIn, 0.02);
    EXPECT_DOUBLE_EQ(v.GradeOut, -0.01);
    EXPECT_EQ(v.CurveSense, csCrest);
    EXPECT_EQ(a.IPs[0].GradeIn, N);
    EXPECT_DOUBLE_EQ(a.IPs[0].GradeOut, 0.02);
    EXPECT_DOUBLE_EQ(a.IPs[2].GradeIn, -0.01);
    EXPECT_EQ(a.IPs[2].GradeOut, N);

    // High point at StartChainage + 0.02 * 100 / 0.03; level by hand
    // 101 + 0.02 * 66.667 - 0.03 * 66.667^2 / 200 = 101.666667.
    double ch = 0, level = 0;
    a.CurveHighLowPoint(1, ch, level);
    EXPECT_NEAR(ch, 50 + 0.02 * 100 / 0.03, 1e-9);
    EXPECT_NEAR(ch, 116.666667, 1e-6);
    EXPECT_NEAR(level, 101.666667, 1e-6);
    for (const int end : {0, 2}) {
        a.CurveHighLowPoint(end, ch, level);
        EXPECT_EQ(ch, N);
        EXPECT_EQ(level, N);
    }
}

TEST(VerticalParabolaTest, LevelsAndGradesFollowTheSymmetricVerticalCurve) {
    // y = y_start + g1 x + (g2 - g1) x^2 / 2L and y' = g1 + (g2 - g1) x / L with x from the curve
    // start; straight grade lines outside the curve.
    const TVerticalAlignment a = ParabolaExample();
    const double g1 = 0.02, g2 = -0.01, length = 100, start = 50, startLevel = 101;
    for (double ch = 0; ch <= 200; ch += 2.5) {
        SCOPED_TRACE(testing::Message() << "chainage " << ch);
        double level = 0, grade = 0;
        if (ch <= start) {
            level = 100 + g1 * ch;
            grade = g1;
        } else if (ch < start + length) {
            const double x = ch - start;
            level = startLevel + g1 * x + (g2 - g1) * x * x / (2 * length);
            grade = g1 + (g2 - g1) * x / length;
        } else {
            level = 102 + g2 * (ch - 100);
            grade = g2;
        }
        EXPECT_NEAR(a.LevelAt(ch), level, 1e-12);
        EXPECT_NEAR(a.GradeAt(ch), grade, 1e-12);
    }
}

TEST(VerticalParabolaTest, ZeroGradePointOutsideOrAbsent) {
    struct Row {
        const char* what;
        double level1, level2; // levels of the VIP and of the last point
        TCurveSense sense;
    };
    const Row rows[] = {
        {"both grades rising (0.01, 0.03)", 101, 104, csSag},
        {"unbroken grade (0.01, 0.01)", 101, 102, csCrest},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const TVerticalAlignment a = Build({{vkGradeChange, 0, 100, 0, N},
                                            {vkParabola, 100, row.level1, 100, N},
                                            {vkGradeChange, 200, row.level2, 0, N}});
        EXPECT_EQ(a.IPs[1].CurveSense, row.sense);
        double ch = 0, level = 0;
        a.CurveHighLowPoint(1, ch, level);
        EXPECT_EQ(ch, N);
        EXPECT_EQ(level, N);
    }
}

TEST(VerticalParabolaTest, ZeroGradeOnEitherTangentPointIsTheHighOrLowPoint) {
    // d = -g1 L / (g2 - g1) from the curve's start lands on a tangent point when a grade is 0; the
    // tangent points belong to the curve. Grades of 1/16 keep every product exact.
    // Flat in, then 6.25 % down: zero grade at the start (ch 50), level 10.
    // 6.25 % up, then flat: zero grade at the end (ch 150), level 10 + 0.0625 100 = 16.25
    // (13.125 + 0.0625 100 - 0.0625 100^2 / 200 = 16.25 along the curve).
    const struct {
        const char* what;
        double level0, level1, level2;
        double ch, level;
    } rows[] = {
        {"flat, then falling", 10, 10, 3.75, 50, 10},
        {"rising, then flat", 10, 16.25, 16.25, 150, 16.25},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const TVerticalAlignment a = Build({{vkGradeChange, 0, row.level0, 0, N},
                                            {vkParabola, 100, row.level1, 100, N},
                                            {vkGradeChange, 200, row.level2, 0, N}});
        double ch = 0, level = 0;
        a.CurveHighLowPoint(1, ch, level);
        EXPECT_EQ(ch, row.ch);
        EXPECT_NEAR(level, row.level, 1e-12);
    }
}

// ---- grade lines, snapping, lookup ------------------------------------------------------------

TEST(VerticalGradeLineTest, TwoVIPsAreOneGradeLine) {
    const TVerticalAlignment a = Build({{vkGradeChange, 10, 50, 0, N}, {vkGradeChange, 110, 40, 0, N}});
    for (const double ch : {10.0, 35.0, 60.0, 109.0, 110.0}) {
        EXPECT_NEAR(a.LevelAt(ch), 50 - 0.1 * (ch - 10), 1e-12) << ch;
        EXPECT_NEAR(a.GradeAt(ch), -0.1, 1e-15) << ch;
    }
}

TEST(VerticalGradeLineTest, GradeChangeVIPReportsTheIncomingGrade) {
    const TVerticalAlignment a = Build(
        {{vkGradeChange, 0, 100, 0, N}, {vkGradeChange, 100, 102, 0, N}, {vkGradeChange, 200, 101, 0, N}});
    EXPECT_NEAR(a.LevelAt(100), 102, 1e-12);
    EXPECT_NEAR(a.GradeAt(100), 0.02, 1e-15);
    EXPECT_NEAR(a.GradeAt(100.0001), -0.01, 1e-15);
    EXPECT_EQ(a.IPs[1].CurveSense, csNone);
}

TEST(VerticalGradeLineTest, ChainagesNearTheEndsSnapOthersAreOutside) {
    const TVerticalAlignment a = ParabolaExample();
    struct Row {
        double ch, level, grade;
    };
    const Row rows[] = {
        {-0.0003, 100, 0.02}, {-0.001, N, N}, {200.0004, 101, -0.01}, {200.001, N, N}, {-50, N, N},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "chainage " << row.ch);
        ExpectNearOrNull(a.LevelAt(row.ch), row.level, 1e-12);
        ExpectNearOrNull(a.GradeAt(row.ch), row.grade, 1e-15);
    }
    EXPECT_EQ(a.SnapChainage(-0.0003), 0);
    EXPECT_EQ(a.SnapChainage(200.0004), 200);
    EXPECT_EQ(a.SnapChainage(100), 100);
}

TEST(VerticalGradeLineTest, ManyVIPsInterpolateLikeAPolyline) {
    // 300 grade changes at uneven spacing: every level is the straight line between its VIPs.
    std::vector<VipRow> rows;
    std::vector<double> chainages, levels;
    double ch = 1000;
    for (int i = 0; i < 300; ++i) {
        const double level = 50 + 7 * std::sin(i * 0.7) + 0.01 * i;
        rows.push_back({vkGradeChange, ch, level, 0, N});
        chainages.push_back(ch);
        levels.push_back(level);
        ch += 5 + (i * 37 % 23);
    }
    const TVerticalAlignment a = Build(rows);
    for (std::size_t i = 0; i + 1 < chainages.size(); ++i) {
        for (const double t : {0.0, 0.3, 0.999}) {
            const double c = chainages[i] + t * (chainages[i + 1] - chainages[i]);
            const double grade = (levels[i + 1] - levels[i]) / (chainages[i + 1] - chainages[i]);
            EXPECT_NEAR(a.LevelAt(c), levels[i] + grade * (c - chainages[i]), 1e-9) << "chainage " << c;
            if (t > 0) {
                EXPECT_NEAR(a.GradeAt(c), grade, 1e-12) << "chainage " << c;
            }
        }
    }
}

TEST(VerticalBuildTest, RepeatedVIPsArePassedOverTheLastPairToo) {
    const TVerticalAlignment a = Build({{vkGradeChange, 0, 100, 0, N},
                                        {vkGradeChange, 0.0000005, 100, 0, N},
                                        {vkGradeChange, 100, 101, 0, N}});
    ASSERT_EQ(a.IPs.size(), 2u);
    EXPECT_EQ(a.IPs[0].Chainage, 0.0000005);
    EXPECT_EQ(a.IPs[1].Chainage, 100);

    // A VIP within 1e-6 of the next one is passed over at the start, in the middle and at the end
    // alike; the later of the two stays (at the end: it ends the profile). No grade is taken over a
    // zero span.
    struct Row {
        const char* what;
        std::vector<VipRow> vips;
        double levelAt100, levelAt200;
    };
    const Row rows[] = {
        {"repeated last VIP",
         {{vkGradeChange, 0, 100, 0, N}, {vkGradeChange, 200, 102, 0, N}, {vkGradeChange, 200, 102, 0, N}},
         101,
         102},
        {"last VIP repeated with another level",
         {{vkGradeChange, 0, 100, 0, N}, {vkGradeChange, 200, 102, 0, N}, {vkGradeChange, 200, 104, 0, N}},
         102,
         104},
        {"repeated everywhere",
         {{vkGradeChange, 0, 100, 0, N},
          {vkGradeChange, 0, 100, 0, N},
          {vkGradeChange, 99.9999996, 101, 0, N},
          {vkGradeChange, 100, 101, 0, N},
          {vkGradeChange, 200, 102, 0, N},
          {vkGradeChange, 200, 102, 0, N}},
         101,
         102},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        TVerticalAlignment b = Add(row.vips);
        std::string problem = "not run";
        ASSERT_NO_THROW(problem = b.BuildGeometry());
        EXPECT_EQ(problem, "");
        for (std::size_t i = 1; i < b.IPs.size(); ++i)
            EXPECT_GT(b.IPs[i].Chainage - b.IPs[i - 1].Chainage, 1e-6);
        EXPECT_NEAR(b.LevelAt(100), row.levelAt100, 1e-12);
        EXPECT_NEAR(b.LevelAt(200), row.levelAt200, 1e-12);
        EXPECT_NEAR(b.GradeAt(150), (row.levelAt200 - row.levelAt100) / 100, 1e-12);
    }
}

TEST(VerticalBuildTest, AddIPIgnoresKindNone) {
    TVerticalAlignment a;
    a.AddIP(vkNone, 10, 20, 0, N);
    EXPECT_TRUE(a.IPs.empty());
    a.AddIP(vkParabola, 10, 20, 80, 5);
    ASSERT_EQ(a.IPs.size(), 1u);
    EXPECT_EQ(a.IPs[0].Kind, vkParabola);
    EXPECT_EQ(a.IPs[0].CurveLength, 80);
    EXPECT_EQ(a.IPs[0].Radius, 5);
    EXPECT_EQ(a.IPs[0].StartChainage, N);
    EXPECT_EQ(a.IPs[0].CurveSense, csNone);
}

TEST(VerticalBuildTest, QueriesOnAnEmptyAlignmentAreListIndexErrors) {
    const TVerticalAlignment a;
    EXPECT_EQ(RunErrorMessage([&] { a.LevelAt(0); }), "List index out of bounds (0)");
    EXPECT_EQ(RunErrorMessage([&] { a.GradeAt(0); }), "List index out of bounds (0)");
    double ch = 0, level = 0;
    EXPECT_EQ(RunErrorMessage([&] { a.CurveHighLowPoint(3, ch, level); }), "List index out of bounds (3)");
}

// ---- circles with tangent points (super alignments) -------------------------------------------

// The circle of radius r tangent to the grade lines of a VIP, found as the point at distance r
// from both lines: with unit normals n = (g, -1) / sqrt(1 + g^2) (pointing below a line) the
// centre C satisfies (C - VIP) . n = side * r for both lines, side 1 below (crest), -1 above (sag).
// Tangent points are the feet of the perpendiculars from C.
struct TangentCircle {
    double centreChainage, centreLevel;
    double startChainage, startLevel, endChainage, endLevel;
};

TangentCircle CircleBetween(double vipChainage, double vipLevel, double g1, double g2, double radius) {
    const double side = g1 > g2 ? 1 : -1;
    const double m1 = std::sqrt(1 + g1 * g1), m2 = std::sqrt(1 + g2 * g2);
    // (dc g - dl) / m = side r for each line, dc = C.chainage - VIP.chainage, dl likewise.
    const double a11 = g1 / m1, a12 = -1 / m1, a21 = g2 / m2, a22 = -1 / m2;
    const double det = a11 * a22 - a12 * a21;
    const double dc = (side * radius * a22 - a12 * side * radius) / det;
    const double dl = (a11 * side * radius - side * radius * a21) / det;
    TangentCircle c{};
    c.centreChainage = vipChainage + dc;
    c.centreLevel = vipLevel + dl;
    // Foot: C - side r n.
    c.startChainage = c.centreChainage - side * radius * a11;
    c.startLevel = c.centreLevel - side * radius * a12;
    c.endChainage = c.centreChainage - side * radius * a21;
    c.endLevel = c.centreLevel - side * radius * a22;
    return c;
}

// Appends a circle as a super alignment's vertical data gives it: its two tangent points, the
// radius (positive), and the centre found from the chord between them: the chord's midpoint moved
// by d = sqrt(R^2 - (c/2)^2) square to the chord, below it for a crest, above it for a sag.
void AddTangentPointCircle(TVerticalAlignment& a, double startChainage, double startLevel, double endChainage,
                           double endLevel, double radius, bool crest) {
    const double dc = endChainage - startChainage, dl = endLevel - startLevel;
    const double chord = std::hypot(dc, dl);
    const double d = std::sqrt(radius * radius - chord * chord / 4);
    // Unit normal of the chord pointing up: (-dl, dc) / chord in (chainage, level).
    const double side = crest ? -1 : 1;
    a.AddIP(vkCircle, (startChainage + endChainage) / 2 + side * d * -dl / chord,
            (startLevel + endLevel) / 2 + side * d * dc / chord, 0, radius);
    TVerticalIP& v = a.IPs.back();
    v.StartChainage = startChainage;
    v.StartLevel = startLevel;
    v.EndChainage = endChainage;
    v.EndLevel = endLevel;
}

TVerticalAlignment SuperCircle(double g1, double g2, double radius) {
    // VIP (100, 102) with grade lines from (0, 102 - 100 g1) and to (200, 102 + 100 g2).
    const TangentCircle c = CircleBetween(100, 102, g1, g2, radius);
    TVerticalAlignment a;
    a.AddIP(vkGradeChange, 0, 102 - 100 * g1, 0, N);
    AddTangentPointCircle(a, c.startChainage, c.startLevel, c.endChainage, c.endLevel, radius, g1 > g2);
    a.AddIP(vkGradeChange, 200, 102 + 100 * g2, 0, N);
    EXPECT_EQ(a.BuildGeometry(), "");
    return a;
}

// Level and grade of the true circle at a chainage on its upper (crest) or lower (sag) half.
double TrueCircleLevel(const TVerticalIP& v, double ch, bool crest) {
    const double run = ch - v.Chainage;
    const double rise = std::sqrt(v.Radius * v.Radius - run * run);
    return crest ? v.Level + rise : v.Level - rise;
}

double TrueCircleGrade(const TVerticalIP& v, double ch, bool crest) {
    const double run = ch - v.Chainage;
    const double rise = std::sqrt(v.Radius * v.Radius - run * run);
    return crest ? -run / rise : run / rise;
}

// Levels and grades between the tangent points lie on the circle of the VIP's centre and radius.
void ExpectOnTrueCircle(const TVerticalAlignment& a, std::size_t index) {
    const TVerticalIP& v = a.IPs[index];
    const bool crest = v.CurveSense == csCrest;
    for (int i = 1; i < 20; ++i) {
        const double ch = v.StartChainage + (v.EndChainage - v.StartChainage) * i / 20;
        SCOPED_TRACE(testing::Message() << "chainage " << ch);
        EXPECT_NEAR(a.LevelAt(ch), TrueCircleLevel(v, ch, crest), 1e-9);
        EXPECT_NEAR(a.GradeAt(ch), TrueCircleGrade(v, ch, crest), 1e-9);
    }
}

TEST(VerticalCircleTest, SymmetricCrestWithTangentPoints) {
    const double radius = 1000, g = 0.02;
    const TVerticalAlignment a = SuperCircle(g, -g, radius);
    const TVerticalIP& v = a.IPs[1];
    // By symmetry the centre lies below the VIP at R / cos(psi), the tangent points R sin(psi) to
    // either side of it.
    const double psi = std::atan(g);
    EXPECT_NEAR(v.Chainage, 100, 1e-9);
    EXPECT_NEAR(v.Level, 102 - radius / std::cos(psi), 1e-9);
    EXPECT_NEAR(v.StartChainage, 100 - radius * std::sin(psi), 1e-9);
    EXPECT_NEAR(v.EndChainage, 100 + radius * std::sin(psi), 1e-9);
    EXPECT_NEAR(v.GradeIn, g, 1e-12);
    EXPECT_NEAR(v.GradeOut, -g, 1e-12);
    EXPECT_EQ(v.CurveSense, csCrest);
    EXPECT_NEAR(v.CurveLength, 2 * radius * std::sin(psi), 1e-9);

    double ch = 0, level = 0;
    a.CurveHighLowPoint(1, ch, level);
    EXPECT_NEAR(ch, 100, 1e-9);
    EXPECT_NEAR(level, 102 - radius / std::cos(psi) + radius, 1e-9);
    // The top of the circle is level.
    EXPECT_NEAR(a.LevelAt(100), level, 1e-9);
    EXPECT_NEAR(a.GradeAt(100), 0, 1e-12);

    // The tangent points carry the grade lines' levels and grades.
    EXPECT_NEAR(a.LevelAt(v.StartChainage), v.StartLevel, 1e-12);
    EXPECT_NEAR(a.LevelAt(v.EndChainage), v.EndLevel, 1e-12);
    EXPECT_NEAR(a.GradeAt(v.StartChainage), g, 1e-12);
    EXPECT_NEAR(a.GradeAt(v.EndChainage), -g, 1e-12);
    ExpectOnTrueCircle(a, 1);
}

TEST(VerticalCircleTest, BetweenGradeLinesOfOneGradeItKeepsTheGradeLineThroughItsTangentPoints) {
    // A circle given by its tangent points between grade lines that agree (within 1e-6 in angle) has
    // no arc: its tangent points become plain VIPs on the grade line, and its centre is no point of
    // the profile. Points (0, 0), (100, 0), (200, 0), (300, 0) with an arc of radius 1000 from 100
    // to 200 (centre 150, -998.749 for a crest, +998.749 for a sag) stay level.
    for (const bool crest : {true, false}) {
        SCOPED_TRACE(crest ? "crest" : "sag");
        TVerticalAlignment a;
        a.AddIP(vkGradeChange, 0, 0, 0, N);
        AddTangentPointCircle(a, 100, 0, 200, 0, 1000, crest);
        ASSERT_NEAR(a.IPs[1].Level, crest ? -998.749 : 998.749, 1e-3);
        a.AddIP(vkGradeChange, 300, 0, 0, N);
        EXPECT_EQ(a.BuildGeometry(), "");
        ASSERT_EQ(a.IPs.size(), 4u);
        const double chainages[] = {0, 100, 200, 300};
        for (std::size_t i = 0; i < 4; ++i) {
            EXPECT_EQ(a.IPs[i].Kind, vkGradeChange);
            EXPECT_EQ(a.IPs[i].Chainage, chainages[i]);
            EXPECT_EQ(a.IPs[i].Level, 0);
        }
        for (double ch = 0; ch <= 300; ch += 2.5) {
            EXPECT_EQ(a.LevelAt(ch), 0) << "chainage " << ch;
            EXPECT_EQ(a.GradeAt(ch), 0) << "chainage " << ch;
        }
    }

    // Grade lines of 1 % either side of tangent points that lie higher, on a grade line of their
    // own (a step the input makes): the profile runs through the tangent points.
    TVerticalAlignment a;
    a.AddIP(vkGradeChange, 0, 100, 0, N);
    AddTangentPointCircle(a, 90, 100.9, 110, 101.5, 500, true);
    a.AddIP(vkGradeChange, 200, 102.4, 0, N);
    EXPECT_EQ(a.BuildGeometry(), "");
    ASSERT_EQ(a.IPs.size(), 4u);
    for (const double ch : {50.0, 90.0, 95.0, 100.0, 105.0, 110.0, 150.0}) {
        const double expected = ch <= 90    ? 100 + 0.01 * ch
                                : ch <= 110 ? 100.9 + 0.03 * (ch - 90)
                                            : 101.5 + 0.01 * (ch - 110);
        EXPECT_NEAR(a.LevelAt(ch), expected, 1e-12) << ch;
    }
    double ch = 0, level = 0;
    for (int i = 0; i < 4; ++i) {
        a.CurveHighLowPoint(i, ch, level);
        EXPECT_EQ(ch, N);
    }
}

// ---- the profile's elements ------------------------------------------------------------------

TEST(VerticalProfileElementsTest, OnePerVIPInStationOrder) {
    // A PVI at either end and at each VIP without a curve, a parabola at its VIP with its length, and
    // a circle at the PVI where its grade lines meet, with the span of its tangent points (from the
    // circle tangent to both lines, CircleBetween) and its radius positive.
    struct Element {
        TProfileElementKind kind;
        double station, elevation, length, radius;
    };
    struct Case {
        const char* name;
        TVerticalAlignment profile;
        std::vector<Element> elements;
    };
    // VIP lines: grades -0.02 and 0.03 either side of the circle at (200, 100), written with a
    // negative radius.
    const TangentCircle lineCircle = CircleBetween(200, 100, -0.02, 0.03, 1000);
    // A super alignment circle given by its tangent points between grade lines of 3 % and -1 %
    // that meet at (100, 102).
    const TangentCircle superCircle = CircleBetween(100, 102, 0.03, -0.01, 2000);
    const Case cases[] = {
        {"VIP lines",
         Build({{vkGradeChange, 0, 100, 0, N},
                {vkParabola, 100, 102, 40, N},
                {vkCircle, 200, 100, N, -1000},
                {vkGradeChange, 300, 103, 0, N},
                {vkParabola, 400, 101, 60, N},
                {vkGradeChange, 500, 100, 0, N}}),
         {{pkPoint, 0, 100, N, N},
          {pkParabola, 100, 102, 40, N},
          {pkCircle, 200, 100, lineCircle.endChainage - lineCircle.startChainage, 1000},
          {pkPoint, 300, 103, N, N},
          {pkParabola, 400, 101, 60, N},
          {pkPoint, 500, 100, N, N}}},
        {"super alignment circle",
         SuperCircle(0.03, -0.01, 2000),
         {{pkPoint, 0, 99, N, N},
          {pkCircle, 100, 102, superCircle.endChainage - superCircle.startChainage, 2000},
          {pkPoint, 200, 101, N, N}}},
        {"curves that are none",
         // The first VIP's parabola is not part of the profile; a circle without a radius has no arc.
         Build({{vkParabola, 0, 100, 50, N}, {vkCircle, 100, 101, N, N}, {vkGradeChange, 200, 103, 0, N}}),
         {{pkPoint, 0, 100, N, N}, {pkPoint, 100, 101, N, N}, {pkPoint, 200, 103, N, N}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(c.profile.ProfileElementCount(), c.elements.size());
        double previous = -1e9;
        for (std::size_t i = 0; i < c.elements.size(); ++i) {
            SCOPED_TRACE(testing::Message() << "element " << i);
            const TProfileElement actual = c.profile.ProfileElement(i);
            const Element& expected = c.elements[i];
            EXPECT_EQ(actual.Kind, expected.kind);
            EXPECT_NEAR(actual.Station, expected.station, 1e-9);
            EXPECT_NEAR(actual.Elevation, expected.elevation, 1e-9);
            ExpectNearOrNull(actual.Length, expected.length, 1e-9);
            ExpectNearOrNull(actual.Radius, expected.radius, 0);
            EXPECT_GT(actual.Station, previous);
            previous = actual.Station;
        }
    }
}

// ---- mend M7: circles from VIP lines -----------------------------------------------------------

TEST(VerticalLineCircleTest, CompletedFromItsGradeLinesAndRadius) {
    struct Row {
        const char* what;
        double g1, g2, fileRadius;
        TCurveSense sense;
    };
    const Row rows[] = {
        {"crest", 0.02, -0.01, 1000, csCrest},
        {"sag, radius written negative", -0.02, 0.01, -2000, csSag},
        {"crest on rising grades", 0.03, 0.01, 3000, csCrest},
        {"sag on falling grades", -0.03, -0.005, 2500, csSag},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const double radius = std::fabs(row.fileRadius);
        const TVerticalAlignment a = Build({{vkGradeChange, 0, 102 - 100 * row.g1, 0, N},
                                            {vkCircle, 100, 102, N, row.fileRadius},
                                            {vkGradeChange, 200, 102 + 100 * row.g2, 0, N}});
        const TVerticalIP& v = a.IPs[1];
        const TangentCircle expected = CircleBetween(100, 102, row.g1, row.g2, radius);
        EXPECT_NEAR(v.Chainage, expected.centreChainage, 1e-8);
        EXPECT_NEAR(v.Level, expected.centreLevel, 1e-8);
        EXPECT_NEAR(v.StartChainage, expected.startChainage, 1e-8);
        EXPECT_NEAR(v.StartLevel, expected.startLevel, 1e-8);
        EXPECT_NEAR(v.EndChainage, expected.endChainage, 1e-8);
        EXPECT_NEAR(v.EndLevel, expected.endLevel, 1e-8);
        EXPECT_EQ(v.Radius, radius);
        EXPECT_EQ(v.CurveSense, row.sense);
        EXPECT_NEAR(v.CurveLength, v.EndChainage - v.StartChainage, 1e-12);
        EXPECT_NEAR(v.GradeIn, row.g1, 1e-12);
        EXPECT_NEAR(v.GradeOut, row.g2, 1e-12);

        // On the grade lines up to the tangent points and beyond them, on the circle between.
        auto line = [&](double ch) {
            return ch < 100 ? 102 + row.g1 * (ch - 100) : 102 + row.g2 * (ch - 100);
        };
        for (double ch = 0; ch <= 200; ch += 0.5) {
            if (ch > v.StartChainage && ch < v.EndChainage)
                continue;
            EXPECT_NEAR(a.LevelAt(ch), line(ch), 1e-9) << "chainage " << ch;
            EXPECT_NEAR(a.GradeAt(ch), ch <= v.StartChainage ? row.g1 : row.g2, 1e-12) << "chainage " << ch;
        }
        ExpectOnTrueCircle(a, 1);

        // The high or low point is the top or bottom of the circle when it lies on the arc.
        double ch = 0, level = 0;
        a.CurveHighLowPoint(1, ch, level);
        if (row.g1 * row.g2 < 0) {
            EXPECT_NEAR(ch, expected.centreChainage, 1e-8);
            EXPECT_NEAR(level, expected.centreLevel + (row.sense == csCrest ? radius : -radius), 1e-8);
            EXPECT_NEAR(a.GradeAt(ch), 0, 1e-12);
        } else {
            EXPECT_EQ(ch, N);
            EXPECT_EQ(level, N);
        }
    }
}

TEST(VerticalLineCircleTest, NeighbouringCirclesShareTheirGradeLine) {
    // Two circles in a row: the grade line between them runs from VIP (100, 102) to VIP (200, 101).
    const TVerticalAlignment a = Build({{vkGradeChange, 0, 100, 0, N},
                                        {vkCircle, 100, 102, N, 1000},
                                        {vkCircle, 200, 101, N, 1000},
                                        {vkGradeChange, 300, 103, 0, N}});
    const TVerticalIP& first = a.IPs[1];
    const TVerticalIP& second = a.IPs[2];
    ASSERT_LT(first.EndChainage, second.StartChainage);
    EXPECT_NEAR(first.GradeOut, -0.01, 1e-12);
    EXPECT_NEAR(second.GradeIn, -0.01, 1e-12);
    EXPECT_EQ(first.CurveSense, csCrest);
    EXPECT_EQ(second.CurveSense, csSag);
    for (double ch = first.EndChainage; ch <= second.StartChainage; ch += 1)
        EXPECT_NEAR(a.LevelAt(ch), 102 - 0.01 * (ch - 100), 1e-9) << "chainage " << ch;
    ExpectOnTrueCircle(a, 1);
    ExpectOnTrueCircle(a, 2);
}

TEST(VerticalLineCircleTest, CirclesWithoutAnArcStayPlainVIPs) {
    struct Row {
        const char* what;
        std::vector<VipRow> vips;
    };
    const Row rows[] = {
        {"unbroken grade",
         {{vkGradeChange, 0, 100, 0, N}, {vkCircle, 100, 101, N, 1000}, {vkGradeChange, 200, 102, 0, N}}},
        {"circles at both ends",
         {{vkCircle, 0, 100, N, 500}, {vkGradeChange, 100, 101, 0, N}, {vkCircle, 200, 102, N, 500}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        TVerticalAlignment a = Add(row.vips);
        std::string problem = "not run";
        ASSERT_NO_THROW(problem = a.BuildGeometry());
        EXPECT_EQ(problem, "");
        for (const TVerticalIP& v : a.IPs) {
            EXPECT_EQ(v.StartChainage, v.Chainage);
            EXPECT_EQ(v.EndChainage, v.Chainage);
        }
        for (double ch = 0; ch <= 200; ch += 10) {
            EXPECT_NEAR(a.LevelAt(ch), 100 + 0.01 * ch, 1e-12) << "chainage " << ch;
            EXPECT_NEAR(a.GradeAt(ch), 0.01, 1e-15) << "chainage " << ch;
        }
        double ch = 0, level = 0;
        a.CurveHighLowPoint(1, ch, level);
        EXPECT_EQ(ch, N);
    }
}

// ---- the true circle --------------------------------------------------------------------------

// Circles of radius R tangent to grade lines g1 and g2 through the VIP (1000, 50), given either as a
// VIP line (the VIP and its radius) or as a super alignment gives them (tangent points and the
// centre found from their chord). The closed form: on the grade lines outside the tangent points;
// between them level = cl +- sqrt(R^2 - (ch - cc)^2) (+ on a crest) and grade = -+(ch - cc) / that
// root, with the centre (cc, cl) and the tangent points from CircleBetween. Checked on a grid, at the
// tangent points and 1 mm either side of each.
TEST(VerticalTrueCircleTest, LevelsAndGradesOfTheCircleTangentToBothGradeLines) {
    struct Row {
        double g1, g2, radius;
    };
    const Row rows[] = {
        {0.10, -0.10, 1000}, {0.01, -0.01, 300},   {0.12, -0.12, 5000}, {-0.12, 0.12, 300},
        {0.03, 0.12, 2000},  {-0.05, -0.12, 800},  {0.12, 0.01, 5000},  {-0.01, 0.04, 3000},
        {0.06, -0.02, 450},  {-0.08, -0.01, 1500}, {0.01, 0.02, 4000},  {-0.12, -0.11, 300},
    };
    const double vipChainage = 1000, vipLevel = 50;
    for (const Row& row : rows) {
        const TangentCircle c = CircleBetween(vipChainage, vipLevel, row.g1, row.g2, row.radius);
        const bool crest = row.g1 > row.g2;
        // Outer VIPs on the grade lines, 50 beyond the tangent points.
        const double before = c.startChainage - 50, after = c.endChainage + 50;
        const auto line = [&](double ch, double g) { return vipLevel + g * (ch - vipChainage); };
        const auto expectedLevel = [&](double ch) {
            if (ch <= c.startChainage)
                return line(ch, row.g1);
            if (ch >= c.endChainage)
                return line(ch, row.g2);
            const double root =
                std::sqrt(row.radius * row.radius - (ch - c.centreChainage) * (ch - c.centreChainage));
            return crest ? c.centreLevel + root : c.centreLevel - root;
        };
        const auto expectedGrade = [&](double ch) {
            if (ch <= c.startChainage)
                return row.g1;
            if (ch >= c.endChainage)
                return row.g2;
            const double run = ch - c.centreChainage;
            const double root = std::sqrt(row.radius * row.radius - run * run);
            return crest ? -run / root : run / root;
        };
        for (const bool fromVipLine : {true, false}) {
            SCOPED_TRACE(testing::Message() << (fromVipLine ? "VIP line" : "tangent points") << ", grades "
                                            << row.g1 << " " << row.g2 << ", radius " << row.radius);
            TVerticalAlignment a;
            a.AddIP(vkGradeChange, before, line(before, row.g1), 0, N);
            if (fromVipLine)
                a.AddIP(vkCircle, vipChainage, vipLevel, N, crest ? row.radius : -row.radius);
            else
                AddTangentPointCircle(a, c.startChainage, c.startLevel, c.endChainage, c.endLevel, row.radius,
                                      crest);
            a.AddIP(vkGradeChange, after, line(after, row.g2), 0, N);
            ASSERT_EQ(a.BuildGeometry(), "");
            EXPECT_EQ(a.IPs[1].CurveSense, crest ? csCrest : csSag);

            std::vector<double> chainages = {before,
                                             c.startChainage - 1e-3,
                                             c.startChainage,
                                             c.startChainage + 1e-3,
                                             c.endChainage - 1e-3,
                                             c.endChainage,
                                             c.endChainage + 1e-3,
                                             after};
            for (int i = 1; i < 40; ++i)
                chainages.push_back(before + (after - before) * i / 40);
            for (const double ch : chainages) {
                SCOPED_TRACE(testing::Message() << "chainage " << ch);
                EXPECT_NEAR(a.LevelAt(ch), expectedLevel(ch), 1e-6);
                EXPECT_NEAR(a.GradeAt(ch), expectedGrade(ch), 1e-7);
            }
        }
    }
}

TEST(VerticalTrueCircleTest, CrestOfTenPercentMeetsItsOutgoingGradeLine) {
    // +10 % to -10 % with radius 1000 at the VIP (0, 0): the tangent points lie R sin(psi) =
    // 99.503719 either side, T sin(psi) = 9.950372 below the VIP (T = R tan(psi), psi = atan 0.1).
    // A millimetre before the end the circle lies below its tangent, the grade line, by
    // y'' d^2 / 2 with y'' = (1 + g^2)^(3/2) / R the bend of the profile: 5.075e-10; a millimetre
    // after it the level is on the grade line. No step between.
    const TVerticalAlignment a =
        Build({{vkGradeChange, -200, -20, 0, N}, {vkCircle, 0, 0, N, 1000}, {vkGradeChange, 200, -20, 0, N}});
    const double psi = std::atan(0.1);
    const double end = 1000 * std::sin(psi);
    EXPECT_NEAR(a.IPs[1].EndChainage, end, 1e-9);
    EXPECT_NEAR(a.IPs[1].EndLevel, -1000 * std::tan(psi) * std::sin(psi), 1e-9);
    EXPECT_NEAR(a.IPs[1].EndLevel, -9.950372, 1e-6);
    const double onLine = -0.1 * (end - 1e-3);
    EXPECT_NEAR(a.LevelAt(end - 1e-3) - onLine, -std::pow(1.01, 1.5) * 1e-6 / 2000, 1e-12);
    EXPECT_NEAR(a.LevelAt(end), a.IPs[1].EndLevel, 1e-12);
    EXPECT_NEAR(a.LevelAt(end + 1e-3), -0.1 * (end + 1e-3), 1e-12);
}

// ---- profiles that cannot hold their curves ---------------------------------------------------

TEST(VerticalRefusedProfileTest, CurvesThatDoNotFitAreRefusedWithTheirReason) {
    struct Row {
        const char* what;
        std::vector<VipRow> vips;
        std::string problem;
    };
    const Row rows[] = {
        // +10 % and -10 % need T = 2000 tan(0.0997) = 200.7 on legs of 100.
        {"circle too large for its grades",
         {{vkGradeChange, 0, 10, 0, N}, {vkCircle, 100, 20, N, 2000}, {vkGradeChange, 200, 10, 0, N}},
         "its vertical curve at chainage 100 reaches back past the vertical intersection point before it"},
        {"parabola longer than its span",
         {{vkGradeChange, 0, 10, 0, N}, {vkParabola, 100, 12, 300, N}, {vkGradeChange, 200, 10, 0, N}},
         "its vertical curve at chainage 100 reaches back past the vertical intersection point before it"},
        {"parabola reaching past the next VIP",
         {{vkGradeChange, 0, 10, 0, N},
          {vkParabola, 100, 12, 160, N},
          {vkGradeChange, 150, 10, 0, N},
          {vkGradeChange, 400, 12, 0, N}},
         "its vertical curve at chainage 100 reaches past the next vertical intersection point"},
        // Spans [50, 150] and [100, 200].
        {"parabolas overlapping",
         {{vkGradeChange, 0, 0, 0, N},
          {vkParabola, 100, 2, 100, N},
          {vkParabola, 150, 1, 100, N},
          {vkGradeChange, 300, 3, 0, N}},
         "its vertical curve at chainage 100 overlaps the next one"},
        // Spans [49.9994, 150.0006] and [150, 250]: 6e-4 more than touching.
        {"parabolas overlapping by 6e-4",
         {{vkGradeChange, 0, 100, 0, N},
          {vkParabola, 100, 102, 100.0012, N},
          {vkParabola, 200, 101, 100, N},
          {vkGradeChange, 300, 104, 0, N}},
         "its vertical curve at chainage 100 overlaps the next one"},
        // The parabola spans [40, 160]; the circle (grades -5 % and +5 %, T = 49.96) starts at 150.04.
        {"parabola overlapping a circle",
         {{vkGradeChange, 0, 0, 0, N},
          {vkParabola, 100, 5, 120, N},
          {vkCircle, 200, 0, N, 1000},
          {vkGradeChange, 300, 5, 0, N}},
         "its vertical curve at chainage 100 overlaps the next one"},
        {"VIPs out of chainage order",
         {{vkGradeChange, 0, 0, 0, N},
          {vkGradeChange, 100, 10, 0, N},
          {vkGradeChange, 50, 0, 0, N},
          {vkGradeChange, 200, 0, 0, N}},
         "its vertical intersection points are out of chainage order at chainage 50"},
        {"parabola of negative length",
         {{vkGradeChange, 0, 0, 0, N}, {vkParabola, 100, 2, -50, N}, {vkGradeChange, 200, 0, 0, N}},
         "its vertical curve at chainage 100 has a negative length"},
        // A grade of 2e309 does not fit a double.
        {"numbers beyond double range",
         {{vkGradeChange, 0, -1e304, 0, N},
          {vkGradeChange, 0.00001, 1e304, 0, N},
          {vkGradeChange, 1, 0, 0, N}},
         "its vertical geometry cannot be computed (floating point overflow)"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        TVerticalAlignment a = Add(row.vips);
        std::string problem;
        ASSERT_NO_THROW(problem = a.BuildGeometry());
        EXPECT_EQ(problem, row.problem);
    }
}

TEST(VerticalRefusedProfileTest, ArcsGivenByTangentPointsMustFitAndBeCurvesOverChainage) {
    struct Row {
        const char* what;
        double start, startLevel, end, endLevel, centre, centreLevel, radius;
        std::string problem;
    };
    // Between (0, 95) and (200, 95).
    const Row rows[] = {
        // Radius 8 about (100, 100): the tangent points lie 10 from the centre's chainage.
        {"arc turning past the vertical", 90, 100, 110, 101, 100, 100, 8,
         "its vertical curve at chainage 90 turns past the vertical"},
        {"arc ending before it starts", 110, 100, 90, 101, 100, 0, 100,
         "its vertical intersection points are out of chainage order at chainage 90"},
        {"arc starting before the VIP before it", -10, 100, 110, 101, 50, -1000, 1000,
         "its vertical intersection points are out of chainage order at chainage -10"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        TVerticalAlignment a;
        a.AddIP(vkGradeChange, 0, 95, 0, N);
        a.AddIP(vkCircle, row.centre, row.centreLevel, 0, row.radius);
        a.IPs[1].StartChainage = row.start;
        a.IPs[1].StartLevel = row.startLevel;
        a.IPs[1].EndChainage = row.end;
        a.IPs[1].EndLevel = row.endLevel;
        a.AddIP(vkGradeChange, 200, 95, 0, N);
        std::string problem;
        ASSERT_NO_THROW(problem = a.BuildGeometry());
        EXPECT_EQ(problem, row.problem);
    }

    // An arc ending at (200, 100) where the next VIP stands at (200, 95): a step of 5 in level.
    TVerticalAlignment step;
    step.AddIP(vkGradeChange, 0, 95, 0, N);
    AddTangentPointCircle(step, 100, 96, 200, 100, 1000, true);
    step.AddIP(vkGradeChange, 200, 95, 0, N);
    step.AddIP(vkGradeChange, 300, 95, 0, N);
    EXPECT_EQ(step.BuildGeometry(), "its vertical intersection points step in level at chainage 200");
}

TEST(VerticalRefusedProfileTest, CurvesThatTouchStillHold) {
    // Parabolas spanning [50, 150] and [150, 250]: the level runs on without a step at 150.
    const TVerticalAlignment touching = Build({{vkGradeChange, 0, 100, 0, N},
                                               {vkParabola, 100, 102, 100, N},
                                               {vkParabola, 200, 101, 100, N},
                                               {vkGradeChange, 300, 104, 0, N}});
    EXPECT_NEAR(touching.LevelAt(150 - 1e-9), touching.LevelAt(150 + 1e-9), 1e-8);
    EXPECT_NEAR(touching.LevelAt(150), 101.5, 1e-12); // on the grade line from (100, 102) to (200, 101)

    // 4e-4 of overlap is rounding.
    Build({{vkGradeChange, 0, 100, 0, N},
           {vkParabola, 100, 102, 100.0008, N},
           {vkParabola, 200, 101, 100, N},
           {vkGradeChange, 300, 104, 0, N}});
    // A parabola from one neighbouring VIP to the other.
    Build({{vkGradeChange, 0, 10, 0, N}, {vkParabola, 100, 12, 200, N}, {vkGradeChange, 200, 10, 0, N}});

    // Two arcs given by their tangent points that share one, as consecutive arc elements of a super
    // alignment: 0 % to +4 % to 0 % with radius 2500 each, tangent points by hand: the first from
    // (100, 10) over R sin(psi) = 99.9201 in chainage, ending R (1 - cos psi) = 1.9984 higher.
    const double psi = std::atan(0.04);
    const double run = 2500 * std::sin(psi), lift = 2500 * (1 - std::cos(psi));
    TVerticalAlignment arcs;
    arcs.AddIP(vkGradeChange, 0, 10, 0, N);
    AddTangentPointCircle(arcs, 100, 10, 100 + run, 10 + lift, 2500, false);
    AddTangentPointCircle(arcs, 100 + run, 10 + lift, 100 + 2 * run, 10 + 2 * lift, 2500, true);
    arcs.AddIP(vkGradeChange, 400, 10 + 2 * lift, 0, N);
    EXPECT_EQ(arcs.BuildGeometry(), "");
    EXPECT_NEAR(arcs.GradeAt(100 + run), 0.04, 1e-12);
    EXPECT_NEAR(arcs.LevelAt(100 + run - 1e-4), arcs.LevelAt(100 + run + 1e-4), 1e-5);
    EXPECT_NEAR(arcs.GradeAt(100 + 2 * run + 1), 0, 1e-12);
}

TEST(VerticalRefusedProfileTest, ProfilesThatHoldAnswerEveryQueryAndTheRestSayWhy) {
    // Random small profiles on a coarse grid, so that repeated and reversed chainages, curves too
    // long for their spans, overlapping curves, flat and steep grades all occur, with circles from
    // VIP lines and arcs given by tangent points. BuildGeometry never throws; a profile it accepts
    // answers every level and grade query over its length without a fault, its grades stay within
    // the steepest of its lines and arcs, and its level does not step where one piece of the
    // profile meets the next.
    std::mt19937 random(20240612);
    auto pick = [&random](int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(random);
    };
    int accepted = 0, refused = 0;
    for (int trial = 0; trial < 3000; ++trial) {
        TVerticalAlignment a;
        const int count = pick(1, 6);
        double chainage = 0;
        for (int i = 0; i < count; ++i) {
            chainage += pick(0, 9) == 0 ? -50 : 50.0 * pick(0, 3);
            const double level = 10.0 * pick(-2, 2);
            const int kind = pick(0, 5);
            if (kind == 0)
                a.AddIP(vkParabola, chainage, level, 20.0 * pick(-1, 8), N);
            else if (kind == 1)
                a.AddIP(vkCircle, chainage, level, N, 100.0 * pick(-20, 20));
            else if (kind == 2 && i > 0) {
                // An arc from the previous point to this one, as a super alignment gives it.
                const TVerticalIP previous = a.IPs.back();
                a.IPs.pop_back();
                const double start = previous.Kind == vkCircle && previous.EndChainage != N
                                         ? previous.EndChainage
                                         : previous.Chainage;
                const double startLevel = previous.Kind == vkCircle && previous.EndChainage != N
                                              ? previous.EndLevel
                                              : previous.Level;
                a.IPs.push_back(previous);
                const double chord = std::hypot(chainage - start, level - startLevel);
                const double radius = chord / 2 + 10.0 * pick(0, 100);
                if (chord > 0 && chainage > start)
                    AddTangentPointCircle(a, start, startLevel, chainage, level, radius, pick(0, 1) == 1);
                else
                    a.AddIP(vkGradeChange, chainage, level, 0, N);
            } else {
                a.AddIP(vkGradeChange, chainage, level, 0, N);
            }
        }
        SCOPED_TRACE(testing::Message() << "trial " << trial);
        std::string problem;
        ASSERT_NO_THROW(problem = a.BuildGeometry());
        if (!problem.empty()) {
            ++refused;
            continue;
        }
        ++accepted;
        if (a.IPs.size() < 2)
            continue; // one VIP: one point, no grade
        const double first = a.IPs.front().Chainage, last = a.IPs.back().Chainage;
        // The steepest grade: of a grade line, or of an arc at one of its ends (along a circle the
        // grade changes monotonically; an arc given by its tangent points need not be tangent to
        // its grade lines).
        double steepest = 0;
        for (const TVerticalIP& v : a.IPs) {
            for (const double g : {v.GradeIn, v.GradeOut})
                if (g != N)
                    steepest = std::max(steepest, std::fabs(g));
            if (v.Kind == vkCircle && v.StartChainage < v.EndChainage)
                for (const double end : {v.StartChainage, v.EndChainage}) {
                    const double run = end - v.Chainage;
                    steepest =
                        std::max(steepest, std::fabs(run) / std::sqrt(v.Radius * v.Radius - run * run));
                }
        }
        // Every query over the length answers, without a fault and within the steepest grade.
        // (Within 5e-4 of either end a chainage is that end, so the ends are left 1e-3 aside.)
        const double from = first + 1e-3, to = last - 1e-3;
        for (int k = 0; k <= 400 && from < to; ++k) {
            const double ch = from + (to - from) * k / 400;
            double level = 0, grade = 0;
            ASSERT_NO_THROW(level = a.LevelAt(ch)) << "chainage " << ch;
            ASSERT_NO_THROW(grade = a.GradeAt(ch)) << "chainage " << ch;
            ASSERT_NE(level, N) << "chainage " << ch;
            ASSERT_LE(std::fabs(grade), steepest + 1e-9) << "chainage " << ch;
        }
        // No step where the profile changes from one piece to the next.
        for (const TVerticalIP& v : a.IPs) {
            for (const double c : {v.StartChainage, v.Chainage, v.EndChainage}) {
                if (!(c > from && c < to))
                    continue;
                const double before = a.LevelAt(c - 1e-6), after = a.LevelAt(c + 1e-6);
                ASSERT_LE(std::fabs(after - before), 2e-6 * steepest + 1e-9) << "chainage " << c;
            }
        }
    }
    EXPECT_GT(accepted, 300);
    EXPECT_GT(refused, 300);
}

} // namespace
} // namespace genioconv
