#include "geometry/Utils.h"

#include "geometry/GeometryTestSupport.h"

#include <cmath>
#include <gtest/gtest.h>
#include <string>

namespace genioconv {
namespace {

using test::LinearCurvature;
using test::TestPi;

// Runs `action` and returns the message of the RunError it throws ("" when it throws none).
template <typename Action> std::string RunErrorMessage(Action action) {
    try {
        action();
    } catch (const RunError& error) {
        return error.what();
    }
    return "";
}

TEST(RunErrorTest, CarriesMessageAndOptionalLine) {
    const RunError withoutLine("Floating point overflow");
    EXPECT_STREQ(withoutLine.what(), "Floating point overflow");
    EXPECT_EQ(withoutLine.Line(), -1);
    const RunError withLine("'x' is not a valid floating point value", 12);
    EXPECT_EQ(withLine.Line(), 12);
}

TEST(FaultChecksTest, FaultsBecomeRunErrorsWithClearMessages) {
    EXPECT_EQ(RunErrorMessage([] { CheckedDivide(1, 0); }), "Floating point division by zero");
    EXPECT_EQ(RunErrorMessage([] { CheckedDivide(0, 0); }), "Invalid floating point operation");
    EXPECT_EQ(RunErrorMessage([] { CheckedDouble(1e309L); }), "Floating point overflow");
    EXPECT_EQ(RunErrorMessage([] { CheckedDouble(-1e309L); }), "Floating point overflow");
    EXPECT_EQ(RunErrorMessage([] { CheckedArcCos(1.0000001L); }), "Invalid floating point operation");
    EXPECT_EQ(RunErrorMessage([] { CheckedArcCos(-1.0000001L); }), "Invalid floating point operation");
    EXPECT_DOUBLE_EQ(static_cast<double>(CheckedDivide(1, 4)), 0.25);
    EXPECT_NEAR(static_cast<double>(CheckedArcCos(-1)), TestPi, 1e-15);
}

TEST(ConstantsTest, ExtendedPiPlacesTheDoubleNearest2PiBelowIt) {
    // The double nearest 2*pi is 6.283185307179586, below the true value; compared with the
    // extended constant it counts as less than a full turn.
    const double nearestTwoPi = 6.283185307179586;
    EXPECT_LT(static_cast<long double>(nearestTwoPi), TwoPi);
    EXPECT_LT(static_cast<long double>(3.141592653589793), Pi);
    EXPECT_EQ(static_cast<double>(TwoPi), nearestTwoPi);
}

TEST(VectorAngleTest, QuadrantsMeasuredFromAToB) {
    struct Row {
        long double db, da;
        double expected;
    };
    const Row rows[] = {
        {0, 0, 0},
        {1, 0, TestPi / 2},
        {0, -1, TestPi},
        {-1, 0, 3 * TestPi / 2},
        {-1, 1, 7 * TestPi / 4},
        {1, 1, TestPi / 4},
        {1, -1, 3 * TestPi / 4},
        {-1, -1, 5 * TestPi / 4},
        {1e-300L, 1, 1e-300},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message()
                     << "db " << static_cast<double>(row.db) << " da " << static_cast<double>(row.da));
        EXPECT_NEAR(static_cast<double>(VectorAngle(row.db, row.da)), row.expected, 1e-15);
    }
}

TEST(VectorAngleTest, AgreesWithAtan2OverTheCircle) {
    for (int i = 0; i < 360; ++i) {
        const double angle = (i + 0.37) * TestPi / 180;
        const double expected =
            std::fmod(std::atan2(std::sin(angle), std::cos(angle)) + 2 * TestPi, 2 * TestPi);
        EXPECT_NEAR(static_cast<double>(VectorAngle(7 * std::sin(angle), 7 * std::cos(angle))), expected,
                    1e-13);
    }
}

TEST(BearingDistanceTest, NorthingEastingPairsGiveBearingsFromNorth) {
    // Horizontal callers pass (Y, X): east is bearing pi/2, south pi.
    struct Row {
        double y2, x2;
        bool ok;
        double bearing, distance;
    };
    const Row rows[] = {
        {0, 1, true, TestPi / 2, 1},
        {-1, 0, true, TestPi, 1},
        {1e-7, -1e-7, true, 0, 0}, // coincident within 1e-6
        {3, -4, true, 2 * TestPi - std::atan2(4, 3), 5},
        {-30, -40, true, TestPi + std::atan2(40, 30), 50},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "to (" << row.y2 << ", " << row.x2 << ")");
        double bearing = -1, distance = -1;
        EXPECT_EQ(BearingDistance(bearing, distance, 0, 0, row.y2, row.x2), row.ok);
        EXPECT_NEAR(bearing, row.bearing, 1e-15);
        EXPECT_NEAR(distance, row.distance, 1e-13);
    }
}

TEST(BearingDistanceTest, NullValueInAnyPositionFails) {
    for (int position = 0; position < 4; ++position) {
        double c[4] = {1, 2, 3, 4};
        c[position] = NullValue;
        double bearing = 0, distance = 0;
        EXPECT_FALSE(BearingDistance(bearing, distance, c[0], c[1], c[2], c[3]));
        EXPECT_EQ(bearing, NullValue);
        EXPECT_EQ(distance, NullValue);
    }
}

TEST(PointDistanceTest, PythagorasAndNullValue) {
    EXPECT_DOUBLE_EQ(PointDistance(1, 2, 4, 6), 5);
    EXPECT_DOUBLE_EQ(PointDistance(-1, -2, -1, -2), 0);
    EXPECT_EQ(PointDistance(NullValue, 0, 0, 0), NullValue);
    EXPECT_EQ(PointDistance(0, 0, 0, NullValue), NullValue);
}

TEST(SamePointTest, BothCoordinatesWithinHalfAMillimetre) {
    EXPECT_TRUE(SamePoint(100, 200, 100.00049, 200.00049));
    EXPECT_TRUE(SamePoint(100, 200, 99.99951, 199.99951));
    EXPECT_FALSE(SamePoint(100, 200, 100.0006, 200));
    EXPECT_FALSE(SamePoint(100, 200, 100, 199.9994));
    EXPECT_TRUE(SamePoint(NullValue, NullValue, NullValue, NullValue)); // no NullValue test
}

TEST(NormalizeDeflectionTest, ReducesIntoMinusPiToPi) {
    const double pi = static_cast<double>(Pi);
    struct Row {
        double angle, expected;
    };
    const Row rows[] = {
        {pi, pi}, // both ends of [-pi, pi] stay
        {-pi, -pi},
        {1.5 * pi, -0.5 * pi},
        {-1.5 * pi, 0.5 * pi},
        {10.5 * pi, 0.5 * pi},
        {-7, -7 + 2 * TestPi},
        {0.25, 0.25},
        {NullValue, NullValue},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "angle " << row.angle);
        EXPECT_NEAR(NormalizeDeflection(row.angle), row.expected, 1e-14);
    }
    EXPECT_EQ(NormalizeDeflection(pi), pi);
}

TEST(NormalizeBearingTest, ReducesIntoZeroToTwoPi) {
    struct Row {
        double angle, expected;
    };
    const Row rows[] = {
        {-0.5, 2 * TestPi - 0.5},
        {7, 7 - 2 * TestPi},
        {6.283185307179586, 6.283185307179586}, // below the extended 2*pi: kept
        {-13, -13 + 6 * TestPi},
        {0, 0},
        {NullValue, NullValue},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "angle " << row.angle);
        EXPECT_NEAR(NormalizeBearing(row.angle), row.expected, 1e-14);
    }
    EXPECT_EQ(NormalizeBearing(6.283185307179586), 6.283185307179586);
}

TEST(NormalizeBearingTest, HugeAnglesEndInRangeAndInfinityIsAFault) {
    const double huge = 1e9 + 0.5;
    const double reduced = NormalizeBearing(huge);
    EXPECT_GE(reduced, 0);
    EXPECT_LT(reduced, 2 * TestPi);
    EXPECT_NEAR(std::remainder(reduced - huge, 2 * TestPi), 0, 1e-6);
    EXPECT_EQ(RunErrorMessage([] { NormalizeBearing(HUGE_VAL); }), "Invalid floating point operation");
}

TEST(PointTowardsTest, AlongBeyondAndBehind) {
    struct Row {
        double distance, a, b;
    };
    // From (1, 1) toward (4, 5): direction (0.6, 0.8).
    const Row rows[] = {{5, 4, 5}, {10, 7, 9}, {-5, -2, -3}, {0, 1, 1}, {2.5, 2.5, 3}};
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "distance " << row.distance);
        double a = 0, b = 0;
        PointTowards(a, b, 1, 1, 4, 5, row.distance);
        EXPECT_NEAR(a, row.a, 1e-14);
        EXPECT_NEAR(b, row.b, 1e-14);
    }
}

TEST(PointTowardsTest, CoincidentPointsHaveNoDirection) {
    double a = 0, b = 0;
    EXPECT_EQ(RunErrorMessage([&] { PointTowards(a, b, 3, 4, 3, 4, 10); }),
              "Invalid floating point operation");
    EXPECT_EQ(RunErrorMessage([&] { PointTowards(a, b, 3, 4, 3, 4, 0); }),
              "Invalid floating point operation");
}

TEST(ArcAngleTest, LengthOverRadiusWithFullCircleSnap) {
    const double nearestTwoPi = 6.283185307179586;
    struct Row {
        double radius, length, expected;
    };
    const Row rows[] = {
        {100, 50, 0.5},
        {100, -50, -0.5},
        {100, 628.3185307, nearestTwoPi},  // within 5e-8 of a full circle
        {1, -nearestTwoPi, -nearestTwoPi}, // -2*pi itself stays
        {100, -700, NullValue},
        {100, 700, NullValue},
        {0, 10, NullValue},
        {NullValue, 10, NullValue},
        {100, NullValue, NullValue},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "radius " << row.radius << " length " << row.length);
        double angle = 0;
        ArcAngle(angle, row.radius, row.length);
        EXPECT_NEAR(angle, row.expected, 1e-15);
    }
    double angle = 0;
    ArcAngle(angle, 100, 628.3185307);
    EXPECT_EQ(angle, nearestTwoPi);
}

TEST(PolarPointTest, BearingIsNormalisedFirst) {
    struct Row {
        double bearing, distance, a, b;
    };
    const Row rows[] = {
        {0, 10, 11, 2},
        {TestPi / 2, 10, 1, 12},
        {-TestPi / 2, 10, 1, -8},
        {5 * TestPi, 10, -9, 2},
        {TestPi / 4, -std::sqrt(2.0), 0, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "bearing " << row.bearing);
        double a = 0, b = 0;
        PolarPoint(a, b, 1, 2, row.bearing, row.distance);
        EXPECT_NEAR(a, row.a, 1e-13);
        EXPECT_NEAR(b, row.b, 1e-13);
    }
}

TEST(ClothoidSeriesTest, ZeroDistanceIsTheOrigin) {
    double offset = 1, along = 1;
    ClothoidSeries(offset, along, 0, 5000, 1e-7);
    EXPECT_EQ(offset, 0);
    EXPECT_EQ(along, 0);
}

TEST(ClothoidSeriesTest, MatchesNumericalIntegrationOfTheClothoid) {
    // A clothoid with p = R L turns by u^2 / 2p; integrate cos and sin of that with Simpson's rule.
    struct Row {
        double s, p;
    };
    const Row rows[] = {{50, 5000},    {25, 5000},  {120, 400 * 120},
                        {80, 30 * 80}, {10, -1000}, {300, 150 * 300}};
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "s " << row.s << " p " << row.p);
        const LinearCurvature clothoid{0, row.s / row.p, row.s};
        double offset = 0, along = 0;
        ClothoidSeries(offset, along, row.s, row.p, 1e-7);
        EXPECT_NEAR(along, clothoid.Along(row.s), 1e-7);
        EXPECT_NEAR(offset, clothoid.Offset(row.s), 1e-7);
    }
}

TEST(ClothoidSeriesTest, FaultsOfDegenerateParameters) {
    double offset = 0, along = 0;
    EXPECT_EQ(RunErrorMessage([&] { ClothoidSeries(offset, along, 10, 0, 1e-7); }),
              "Floating point division by zero");
    // Far beyond any transition (the tangent turned by 5e7 rad) the terms outgrow a double.
    EXPECT_EQ(RunErrorMessage([&] { ClothoidSeries(offset, along, 1e4, 1, 1e-7); }),
              "Floating point overflow");
}

struct SpiralRow {
    double r1, r2, l, s;
    double deflection, along, offset;
};

TEST(SpiralOffsetsTest, WorkedExamples) {
    const SpiralRow rows[] = {
        {100, NullValue, 50, 50, 0.25, 49.6884029, 4.1481024}, // from a straight
        {100, 100, 50, 50, 0.5, 47.9425539, 12.2417438},       // arc
        {100, 200, 50, 50, 0.375, 49.0170442, 8.2435272},      // between radii, p = 10000, s0 = 50
    };
    for (const SpiralRow& row : rows) {
        SCOPED_TRACE(testing::Message() << "r1 " << row.r1 << " r2 " << row.r2);
        double deflection = 0, along = 0, offset = 0;
        EXPECT_TRUE(SpiralOffsets(deflection, along, offset, row.r1, row.r2, row.l, row.s, 1e-7));
        EXPECT_NEAR(deflection, row.deflection, 1e-9);
        EXPECT_NEAR(along, row.along, 1e-7);
        EXPECT_NEAR(offset, row.offset, 1e-7);
    }
}

TEST(SpiralOffsetsTest, AgreesWithCurvatureIntegration) {
    // Curvature 1/r2 at the start (0 for a straight) growing linearly to 1/r1 at length l.
    struct Row {
        double r1, r2, l;
    };
    const Row rows[] = {
        {100, NullValue, 50}, {350, NullValue, 120}, {100, 200, 50}, {250, 900, 80}, {60, 60, 40}};
    for (const Row& row : rows) {
        const LinearCurvature curve{row.r2 == NullValue ? 0 : 1 / row.r2, 1 / row.r1, row.l};
        for (const double fraction : {0.1, 0.37, 0.5, 0.81, 1.0}) {
            const double s = row.l * fraction;
            SCOPED_TRACE(testing::Message() << "r1 " << row.r1 << " r2 " << row.r2 << " s " << s);
            double deflection = 0, along = 0, offset = 0;
            ASSERT_TRUE(SpiralOffsets(deflection, along, offset, row.r1, row.r2, row.l, s, 1e-7));
            EXPECT_NEAR(deflection, curve.Turn(s), 1e-12);
            EXPECT_NEAR(along, curve.Along(s), 1e-6);
            EXPECT_NEAR(offset, curve.Offset(s), 1e-6);
        }
    }
}

TEST(SpiralOffsetsTest, BetweenTwoRadiiFollowsTheLinearCurvatureEitherWay) {
    // Spirals joining two arcs: the curvature runs linearly from 1/r2 at the start to 1/r1 at the
    // end, growing (r2 > r1) or shrinking (r2 < r1), over short and long spirals, radii far apart
    // and nearly equal (the clothoid they belong to then starts thousands of units away), and
    // turns of up to 2.5 rad. Against Simpson's rule on the heading written in the test.
    struct Row {
        double r1, r2, l;
    };
    const Row rows[] = {
        {100, 200, 50},  {200, 100, 50},   {250, 900, 80},   {900, 250, 80}, {1000, 999, 60},
        {999, 1000, 60}, {3000, 5000, 40}, {5000, 3000, 40}, {30, 60, 100},  {60, 30, 100},
        {40, 40.5, 90},  {1e5, 1e4, 120},  {150, 1e6, 70},   {1e6, 150, 70},
    };
    for (const Row& row : rows) {
        const LinearCurvature curve{1 / row.r2, 1 / row.r1, row.l};
        for (const double fraction : {0.02, 0.1, 0.37, 0.5, 0.81, 0.999, 1.0}) {
            const double s = row.l * fraction;
            SCOPED_TRACE(testing::Message() << "r1 " << row.r1 << " r2 " << row.r2 << " s " << s);
            double deflection = 0, along = 0, offset = 0;
            ASSERT_TRUE(SpiralOffsets(deflection, along, offset, row.r1, row.r2, row.l, s, 1e-7));
            EXPECT_NEAR(deflection, curve.Turn(s), 1e-12);
            EXPECT_NEAR(along, curve.Along(s), 1e-6);
            EXPECT_NEAR(offset, curve.Offset(s), 1e-6);
        }
    }
}

TEST(SpiralOffsetsTest, ShrinkingCurvatureWorkedByHand) {
    // From radius 100 to radius 200 over 50: the tangent turns by the mean curvature times the
    // length, (1/100 + 1/200) / 2 * 50 = 0.375, as on the spiral from 200 to 100. Walked the other
    // way round the second spiral is the first: its end point, seen from its end tangent, is the
    // first one's start point seen from its start tangent. So the chord and its angle to the
    // tangents agree: chord^2 = along^2 + offset^2 for both, and the angle the chord makes with the
    // start tangent of one is the angle it makes with the end tangent of the other,
    // atan(offset / along) = deflection - atan(offset' / along').
    double d1 = 0, a1 = 0, o1 = 0, d2 = 0, a2 = 0, o2 = 0;
    ASSERT_TRUE(SpiralOffsets(d1, a1, o1, 200, 100, 50, 50, 1e-7)); // curvature 1/100 -> 1/200
    ASSERT_TRUE(SpiralOffsets(d2, a2, o2, 100, 200, 50, 50, 1e-7)); // curvature 1/200 -> 1/100
    EXPECT_NEAR(d1, 0.375, 1e-15);
    EXPECT_NEAR(d2, 0.375, 1e-15);
    EXPECT_NEAR(std::hypot(a1, o1), std::hypot(a2, o2), 1e-9);
    EXPECT_NEAR(std::atan2(o1, a1), d2 - std::atan2(o2, a2), 1e-12);
    // The worked example of the growing spiral: along 49.0170442, offset 8.2435272.
    EXPECT_NEAR(a2, 49.0170442, 1e-7);
    EXPECT_NEAR(o2, 8.2435272, 1e-7);
}

TEST(SpiralOffsetsTest, RefusedDistancesAndInputs) {
    double deflection = 7, along = 7, offset = 7;
    // s = 0: all outputs 0, false.
    EXPECT_FALSE(SpiralOffsets(deflection, along, offset, 100, NullValue, 50, 0, 1e-7));
    EXPECT_EQ(deflection, 0);
    EXPECT_EQ(along, 0);
    EXPECT_EQ(offset, 0);
    // r1 = 0 likewise.
    deflection = along = offset = 7;
    EXPECT_FALSE(SpiralOffsets(deflection, along, offset, 0, NullValue, 50, 20, 1e-7));
    EXPECT_EQ(deflection + along + offset, 0);

    // Beyond the element, or NullValue inputs: false, outputs untouched.
    const SpiralRow refused[] = {
        {100, NullValue, 50, 51, 0, 0, 0},        {100, NullValue, 50, -1, 0, 0, 0},
        {100, NullValue, 50, 50.001, 0, 0, 0},    {NullValue, NullValue, 50, 20, 0, 0, 0},
        {100, NullValue, NullValue, 20, 0, 0, 0}, {100, NullValue, 50, NullValue, 0, 0, 0},
    };
    for (const SpiralRow& row : refused) {
        SCOPED_TRACE(testing::Message() << "r1 " << row.r1 << " l " << row.l << " s " << row.s);
        deflection = along = offset = 7;
        EXPECT_FALSE(SpiralOffsets(deflection, along, offset, row.r1, row.r2, row.l, row.s, 1e-7));
        EXPECT_EQ(deflection, 7);
        EXPECT_EQ(along, 7);
        EXPECT_EQ(offset, 7);
    }
}

TEST(SpiralOffsetsTest, DistanceARoundingStepOutsideIsPulledOntoTheElement) {
    // A chainage difference can exceed the length by the last bits (50.000000000000114 here):
    // the point is the spiral's end, not a refusal. A rounding step before the start is its start.
    double endDeflection = 0, endAlong = 0, endOffset = 0;
    ASSERT_TRUE(SpiralOffsets(endDeflection, endAlong, endOffset, 100, NullValue, 50, 50, 1e-7));
    double deflection = 0, along = 0, offset = 0;
    EXPECT_TRUE(SpiralOffsets(deflection, along, offset, 100, NullValue, 50, 50.000000000000114, 1e-7));
    EXPECT_EQ(deflection, endDeflection);
    EXPECT_EQ(along, endAlong);
    EXPECT_EQ(offset, endOffset);
    EXPECT_TRUE(SpiralOffsets(deflection, along, offset, 100, 200, 50, 50 + 5e-7, 1e-7));
    EXPECT_NEAR(deflection, 0.375, 1e-12);

    deflection = along = offset = 7;
    EXPECT_FALSE(SpiralOffsets(deflection, along, offset, 100, NullValue, 50, -1e-13, 1e-7));
    EXPECT_EQ(deflection, 0);
    EXPECT_EQ(along, 0);
    EXPECT_EQ(offset, 0);
}

} // namespace
} // namespace genioconv
