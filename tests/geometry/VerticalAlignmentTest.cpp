#include "geometry/VerticalAlignment.h"

#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace genioconv {
namespace {

constexpr double N = NullValue;

struct VipRow {
    TVerticalIPKind kind;
    double chainage, level, curveLength, radius;
};

TVerticalAlignment Build(const std::vector<VipRow>& rows) {
    TVerticalAlignment a;
    for (const VipRow& row : rows)
        a.AddIP(row.kind, row.chainage, row.level, row.curveLength, row.radius);
    a.BuildGeometry();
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

TEST(VerticalGradeLineTest, ChainagesOutOfOrderAreLookedUpFromTheFirstVIP) {
    // VIPs at 0, 100, 50, 200: the first VIP at or after the chainage, scanning from the first,
    // picks the grade line. Grades: 0.1 after the first VIP, 0 after the third.
    const TVerticalAlignment a = Build({{vkGradeChange, 0, 0, 0, N},
                                        {vkGradeChange, 100, 10, 0, N},
                                        {vkGradeChange, 50, 0, 0, N},
                                        {vkGradeChange, 200, 0, 0, N}});
    EXPECT_NEAR(a.LevelAt(60), 6, 1e-12);
    EXPECT_NEAR(a.LevelAt(75), 7.5, 1e-12);
    EXPECT_NEAR(a.LevelAt(150), 0, 1e-12);
}

TEST(VerticalBuildTest, DuplicateChainagesAreRemovedExceptInTheLastPair) {
    const TVerticalAlignment a = Build({{vkGradeChange, 0, 100, 0, N},
                                        {vkGradeChange, 0.0000005, 100, 0, N},
                                        {vkGradeChange, 100, 101, 0, N}});
    ASSERT_EQ(a.IPs.size(), 2u);
    EXPECT_EQ(a.IPs[0].Chainage, 0.0000005);
    EXPECT_EQ(a.IPs[1].Chainage, 100);

    // The last pair is not examined: two VIPs at one chainage leave a grade over a zero span.
    TVerticalAlignment zeroSpan;
    zeroSpan.AddIP(vkGradeChange, 0, 1, 0, N);
    zeroSpan.AddIP(vkGradeChange, 100, 2, 0, N);
    zeroSpan.AddIP(vkGradeChange, 100, 3, 0, N);
    EXPECT_EQ(RunErrorMessage([&] { zeroSpan.BuildGeometry(); }), "Floating point division by zero");

    TVerticalAlignment flatZeroSpan;
    flatZeroSpan.AddIP(vkGradeChange, 0, 1, 0, N);
    flatZeroSpan.AddIP(vkGradeChange, 100, 2, 0, N);
    flatZeroSpan.AddIP(vkGradeChange, 100, 2, 0, N);
    EXPECT_EQ(RunErrorMessage([&] { flatZeroSpan.BuildGeometry(); }), "Invalid floating point operation");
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

TVerticalAlignment SuperCircle(double g1, double g2, double radius) {
    // VIP (100, 102) with grade lines from (0, 102 - 100 g1) and to (200, 102 + 100 g2).
    const TangentCircle c = CircleBetween(100, 102, g1, g2, radius);
    TVerticalAlignment a;
    a.AddIP(vkGradeChange, 0, 102 - 100 * g1, 0, N);
    a.AddIP(vkCircle, c.centreChainage, c.centreLevel, 0, radius);
    a.IPs[1].StartChainage = c.startChainage;
    a.IPs[1].StartLevel = c.startLevel;
    a.IPs[1].EndChainage = c.endChainage;
    a.IPs[1].EndLevel = c.endLevel;
    a.AddIP(vkGradeChange, 200, 102 + 100 * g2, 0, N);
    a.BuildGeometry();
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

// The level formula walks the circle by the chainage run taken as arc length. Over grades up to
// 3 % the angle that walks off differs from the true one by at most about 2 psi^3 / 6 = 9e-6 rad,
// which moves the level by up to R sin(psi) * 9e-6: 1e-3 at R = 3000. Levels are compared with
// the true circle to that bound, grades to 1e-5.
void ExpectOnTrueCircle(const TVerticalAlignment& a, std::size_t index, double levelTolerance) {
    const TVerticalIP& v = a.IPs[index];
    const bool crest = v.CurveSense == csCrest;
    for (int i = 1; i < 20; ++i) {
        const double ch = v.StartChainage + (v.EndChainage - v.StartChainage) * i / 20;
        SCOPED_TRACE(testing::Message() << "chainage " << ch);
        EXPECT_NEAR(a.LevelAt(ch), TrueCircleLevel(v, ch, crest), levelTolerance);
        EXPECT_NEAR(a.GradeAt(ch), TrueCircleGrade(v, ch, crest), 1e-5);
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
    // The formulas walk the circle by chainage as arc length, reaching the top short by
    // psi - sin(psi) = 1.3e-6 rad: the grade there is that small, the level off by R (1.3e-6)^2 / 2.
    EXPECT_NEAR(a.LevelAt(100), level, 1e-8);
    EXPECT_NEAR(a.GradeAt(100), 0, 1e-5);

    // The tangent points are taken exactly, with the grade lines' grades.
    EXPECT_EQ(a.LevelAt(v.StartChainage), v.StartLevel);
    EXPECT_EQ(a.LevelAt(v.EndChainage), v.EndLevel);
    EXPECT_NEAR(a.GradeAt(v.StartChainage), g, 1e-12);
    EXPECT_NEAR(a.GradeAt(v.EndChainage), -g, 1e-12);
    ExpectOnTrueCircle(a, 1, 1e-4);
}

TEST(VerticalCircleTest, GradesAgreeingWithinAMicroradianLoseTheArc) {
    // A circle recorded between grade lines that both run at 1 %: no arc is left. The tangent
    // points collapse onto the VIP's chainage and level, and the circle formulas are never used.
    TVerticalAlignment a;
    a.AddIP(vkGradeChange, 0, 100, 0, N);
    a.AddIP(vkCircle, 100, 101, 0, 500);
    a.IPs[1].StartChainage = 90;
    a.IPs[1].StartLevel = 100.9;
    a.IPs[1].EndChainage = 110;
    a.IPs[1].EndLevel = 101.1;
    a.AddIP(vkGradeChange, 200, 102, 0, N);
    a.BuildGeometry();
    const TVerticalIP& v = a.IPs[1];
    EXPECT_EQ(v.StartChainage, 100);
    EXPECT_EQ(v.EndChainage, 100);
    EXPECT_EQ(v.StartLevel, 101);
    EXPECT_EQ(v.EndLevel, 101);
    EXPECT_EQ(v.CurveSense, csNone);
    for (const double ch : {50.0, 95.0, 100.0, 105.0, 150.0})
        EXPECT_NEAR(a.LevelAt(ch), 100 + 0.01 * ch, 1e-12) << ch;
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
        ExpectOnTrueCircle(a, 1, 1e-3);

        // The high or low point is the top or bottom of the circle when it lies on the arc.
        double ch = 0, level = 0;
        a.CurveHighLowPoint(1, ch, level);
        if (row.g1 * row.g2 < 0) {
            EXPECT_NEAR(ch, expected.centreChainage, 1e-8);
            EXPECT_NEAR(level, expected.centreLevel + (row.sense == csCrest ? radius : -radius), 1e-8);
            EXPECT_NEAR(a.GradeAt(ch), 0, 1e-5); // see the symmetric crest above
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
    ExpectOnTrueCircle(a, 1, 1e-4);
    ExpectOnTrueCircle(a, 2, 1e-4);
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
        TVerticalAlignment a;
        for (const VipRow& vip : row.vips)
            a.AddIP(vip.kind, vip.chainage, vip.level, vip.curveLength, vip.radius);
        ASSERT_NO_THROW(a.BuildGeometry());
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

} // namespace
} // namespace genioconv
