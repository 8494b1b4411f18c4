#include "geometry/HorizontalAlignment.h"

#include "geometry/GeometryTestSupport.h"

#include <cmath>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

namespace genioconv {
namespace {

using test::CompoundSpiral;
using test::Ip;
using test::Simpson;
using test::TestPi;

constexpr double N = NullValue;
constexpr double HalfTurn = TestPi / 2;

struct ElementRow {
    THorizElementKind kind;
    double startX, startY, endX, endY;
    double startBearing, endBearing;
    double startRadius, endRadius;
    double length, startChainage, endChainage;
    bool rightHand;
};

void ExpectNearOrNull(double actual, double expected, double tolerance, const char* what) {
    if (expected == N) {
        EXPECT_EQ(actual, N) << what;
    } else {
        EXPECT_NEAR(actual, expected, tolerance) << what;
    }
}

// Positions, lengths and chainages to 1e-6, bearings to 1e-6 (the worked examples give 6 decimals).
void ExpectElements(const THorizElementList& actual, const std::vector<ElementRow>& expected) {
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "element " << i);
        const THorizElement& a = actual[i];
        const ElementRow& e = expected[i];
        EXPECT_EQ(a.Kind, e.kind);
        ExpectNearOrNull(a.StartX, e.startX, 1e-6, "StartX");
        ExpectNearOrNull(a.StartY, e.startY, 1e-6, "StartY");
        ExpectNearOrNull(a.EndX, e.endX, 1e-6, "EndX");
        ExpectNearOrNull(a.EndY, e.endY, 1e-6, "EndY");
        ExpectNearOrNull(a.StartBearing, e.startBearing, 1e-6, "StartBearing");
        ExpectNearOrNull(a.EndBearing, e.endBearing, 1e-6, "EndBearing");
        ExpectNearOrNull(a.StartRadius, e.startRadius, 1e-9, "StartRadius");
        ExpectNearOrNull(a.EndRadius, e.endRadius, 1e-9, "EndRadius");
        ExpectNearOrNull(a.Length, e.length, 1e-6, "Length");
        ExpectNearOrNull(a.StartChainage, e.startChainage, 1e-6, "StartChainage");
        ExpectNearOrNull(a.EndChainage, e.endChainage, 1e-6, "EndChainage");
        EXPECT_EQ(a.RightHand, e.rightHand);
        if (i > 0) {
            EXPECT_EQ(a.StartChainage, actual[i - 1].EndChainage);
        }
    }
}

THorizontalAlignment Fit(const TIPList& ips, double startChainage, bool expectFitted = true) {
    THorizontalAlignment alignment;
    EXPECT_EQ(alignment.BuildFromIPs(ips, startChainage), expectFitted);
    return alignment;
}

// The spiralled curve of the worked example: IPs (0, 0), (0, 300) with radius 100 and 50 m
// spirals, (300, 300), first chainage 1000.
THorizontalAlignment SpiralExample() {
    return Fit({Ip(0, 0), Ip(0, 300, 100, 50, 50), Ip(300, 300)}, 1000);
}

// A left-hand arc after an angle point: IPs (0, 0), (0, 100), (100, 100) radius 50, (100, 300).
THorizontalAlignment LeftArcExample() {
    return Fit({Ip(0, 0), Ip(0, 100), Ip(100, 100, 50), Ip(100, 300)}, 0);
}

template <typename Action> std::string RunErrorMessage(Action action) {
    try {
        action();
    } catch (const RunError& error) {
        return error.what();
    }
    return "";
}

// ---- the fit: worked examples -----------------------------------------------------------------

TEST(BuildFromIPsTest, TwoIPsMakeOneStraight) {
    const THorizontalAlignment a = Fit({Ip(0, 0), Ip(0, 100)}, 0);
    ExpectElements(a.Elements, {{heStraight, 0, 0, 0, 100, 0, 0, N, N, 100, 0, 100, true}});
}

TEST(BuildFromIPsTest, ArcBetweenTwoStraights) {
    // Deflection pi/2, T = R tan(pi/4) = 50, arc length 50 pi/2 = 78.539816.
    const THorizontalAlignment a = Fit({Ip(0, 0), Ip(0, 100, 50), Ip(100, 100)}, 0);
    ExpectElements(
        a.Elements,
        {
            {heStraight, 0, 0, 0, 50, 0, 0, N, N, 50, 0, 50, true},
            {heArc, 0, 50, 50, 100, 0, HalfTurn, 50, 50, 78.539816, 50, 128.539816, true},
            {heStraight, 50, 100, 100, 100, HalfTurn, HalfTurn, N, N, 50, 128.539816, 178.539816, true},
        });
}

TEST(BuildFromIPsTest, SpiralArcSpiral) {
    const THorizontalAlignment a = SpiralExample();
    ExpectElements(a.Elements,
                   {
                       {heStraight, 0, 0, 0, 174.012648, 0, 0, N, N, 174.012648, 1000, 1174.012648, true},
                       {heEntrySpiral, 0, 174.012648, 4.148102, 223.701051, 0, 0.25, N, 100, 50, 1174.012648,
                        1224.012648, true},
                       {heArc, 4.148102, 223.701051, 76.298949, 295.851898, 0.25, 1.320796, 100, 100,
                        107.079633, 1224.012648, 1331.092281, true},
                       {heExitSpiral, 76.298949, 295.851898, 125.987352, 300, 1.320796, HalfTurn, 100, N, 50,
                        1331.092281, 1381.092281, true},
                       {heStraight, 125.987352, 300, 300, 300, HalfTurn, HalfTurn, N, N, 174.012648,
                        1381.092281, 1555.104929, true},
                   });
    // By hand: each spiral turns L / 2R = 0.25, so the arc turns pi/2 - 0.5 over R (pi/2 - 0.5).
    EXPECT_NEAR(a.Elements[2].Length, 100 * (HalfTurn - 0.5), 1e-9);
}

TEST(BuildFromIPsTest, AnglePointIsAZeroLengthStraight) {
    const THorizontalAlignment a = Fit({Ip(0, 0), Ip(0, 100), Ip(100, 100)}, 0);
    ExpectElements(a.Elements,
                   {
                       {heStraight, 0, 0, 0, 100, 0, 0, N, N, 100, 0, 100, true},
                       {heStraight, 0, 100, 0, 100, 0, HalfTurn, N, N, 0, 100, 100, true},
                       {heStraight, 0, 100, 100, 100, HalfTurn, HalfTurn, N, N, 100, 100, 200, true},
                   });
}

TEST(BuildFromIPsTest, AnglePointStraightRunsOnToTheNextCurve) {
    const THorizontalAlignment a = LeftArcExample();
    ExpectElements(a.Elements,
                   {
                       {heStraight, 0, 0, 0, 100, 0, 0, N, N, 100, 0, 100, true},
                       {heStraight, 0, 100, 50, 100, 0, HalfTurn, N, N, 50, 100, 150, true},
                       {heArc, 50, 100, 100, 150, HalfTurn, 0, 50, 50, 78.539816, 150, 228.539816, false},
                       {heStraight, 100, 150, 100, 300, 0, 0, N, N, 150, 228.539816, 378.539816, true},
                   });
}

TEST(BuildFromIPsTest, SpiralsThatUseTheWholeDeflectionMeetWithoutArc) {
    // Deflection pi/2 and spirals of length 50 pi on radius 100, each turning L / 2R = pi/4: no arc,
    // and the exit spiral starts with the entry spiral's end bearing.
    const THorizontalAlignment a =
        Fit({Ip(0, 0), Ip(0, 1000, 100, 50 * TestPi, 50 * TestPi), Ip(1000, 1000)}, 0);
    ASSERT_EQ(a.Elements.size(), 4u);
    EXPECT_EQ(a.Elements[1].Kind, heEntrySpiral);
    EXPECT_EQ(a.Elements[2].Kind, heExitSpiral);
    EXPECT_NEAR(a.Elements[1].EndBearing, TestPi / 4, 1e-9);
    EXPECT_EQ(a.Elements[2].StartBearing, a.Elements[1].EndBearing);
    EXPECT_NEAR(a.Elements[2].StartX, a.Elements[1].EndX, 1e-5);
    EXPECT_NEAR(a.Elements[2].StartY, a.Elements[1].EndY, 1e-5);
}

TEST(BuildFromIPsTest, SkippedAndPassedOverIPs) {
    // A point within 5e-4 of the angle point is skipped.
    ExpectElements(Fit({Ip(0, 0), Ip(0, 100), Ip(0.0004, 100.0004), Ip(100, 100)}, 0).Elements,
                   {
                       {heStraight, 0, 0, 0, 100, 0, 0, N, N, 100, 0, 100, true},
                       {heStraight, 0, 100, 0, 100, 0, HalfTurn, N, N, 0, 100, 100, true},
                       {heStraight, 0, 100, 100, 100, HalfTurn, HalfTurn, N, N, 100, 100, 200, true},
                   });
    // A curve on a straight run adds nothing: the angle point's straight runs on through it.
    ExpectElements(Fit({Ip(0, 0), Ip(0, 100), Ip(100, 100, 50), Ip(200, 100), Ip(200, 300)}, 0).Elements,
                   {
                       {heStraight, 0, 0, 0, 100, 0, 0, N, N, 100, 0, 100, true},
                       {heStraight, 0, 100, 200, 100, 0, HalfTurn, N, N, 200, 100, 300, true},
                       {heStraight, 200, 100, 200, 100, HalfTurn, 0, N, N, 0, 300, 300, true},
                       {heStraight, 200, 100, 200, 300, 0, 0, N, N, 200, 300, 500, true},
                   });
    // Passed over right after the first IP: the first straight runs to the last IP.
    ExpectElements(Fit({Ip(0, 0), Ip(0, 100, 50), Ip(0, 200)}, 5).Elements,
                   {{heStraight, 0, 0, 0, 200, 0, 0, N, N, 200, 5, 205, true}});
}

// ---- the fit: failures ------------------------------------------------------------------------

TEST(BuildFromIPsTest, UnfittableListsFailAndSayWhy) {
    struct Row {
        const char* what;
        TIPList ips;
        std::string problem; // completes "string 'X' was not written: ..."
    };
    TIPElement noRadius = Ip(0, 100, 50);
    noRadius.Radius = N; // a curve IP without radius
    const double overshoot = 1000 * (HalfTurn + 9e-8);
    const Row rows[] = {
        {"first IP with a curve",
         {Ip(0, 0, 50), Ip(0, 100), Ip(100, 100)},
         "its first horizontal intersection point carries a curve"},
        {"last IP with a curve",
         {Ip(0, 0), Ip(0, 100), Ip(100, 100, 50)},
         "its last horizontal intersection point carries a curve"},
        {"NullValue coordinate",
         {Ip(0, 0), Ip(N, 100), Ip(100, 100)},
         "one of its horizontal intersection points has no position"},
        {"NullValue coordinate later",
         {Ip(0, 0), Ip(0, 100), Ip(100, N), Ip(200, 200)},
         "one of its horizontal intersection points has no position"},
        {"curve without radius",
         {Ip(0, 0), noRadius, Ip(100, 100)},
         "the curve at horizontal intersection point 2 has no radius"},
        // IPs are counted as the caller lists them, dropped copies included.
        {"curve without radius after a copied IP",
         {Ip(0, 0), Ip(0, 0), noRadius, Ip(100, 100)},
         "the curve at horizontal intersection point 3 has no radius"},
        {"curves overlap on a leg",
         {Ip(0, 0), Ip(0, 100, 50), Ip(50, 100, 40), Ip(50, 300)},
         "the curves either side of the leg before horizontal intersection point 3 overlap"},
        // Spirals turning 2 rad at an IP that deflects pi/2.
        {"spirals turn too much",
         {Ip(0, 0), Ip(0, 1000, 100, 200, 200), Ip(1000, 1000)},
         "the spirals at horizontal intersection point 2 turn more than its deflection"},
        // Spirals overshooting by 9e-8 rad pass the angle check (1e-7) but the exit spiral then
        // starts about R * 9e-8 = 9e-5 behind the entry spiral's end.
        {"exit spiral behind the entry spiral",
         {Ip(0, 0), Ip(0, 100000, 1000, overshoot, overshoot), Ip(100000, 100000)},
         "the exit spiral at horizontal intersection point 2 starts behind the end of its entry spiral"},
        // T = 100 on a first leg of 10: the first straight would run backwards.
        {"curve needs more than the first leg",
         {Ip(0, 0), Ip(0, 10, 100), Ip(100, 10)},
         "its first leg is shorter than the tangent of the curve after it"},
        // T = 1000 on the 100 m leg leaving an angle point.
        {"curve needs more than the leg after an angle point",
         {Ip(0, 0), Ip(0, 100), Ip(100, 100, 1000), Ip(100, 300)},
         "the leg before horizontal intersection point 3 is shorter than the tangent of its curve"},
        // T = 100 on a last leg of 10: the last straight would run backwards.
        {"curve needs more than the last leg",
         {Ip(0, 0), Ip(0, 100, 100), Ip(10, 100)},
         "its last leg is shorter than the tangent of the curve before it"},
        {"spiralled curve of radius 0",
         {Ip(0, 0), Ip(0, 100, 0, 20, 20), Ip(100, 100)},
         "the spiralled curve at horizontal intersection point 2 has radius 0"},
        {"fewer than two distinct IPs",
         {Ip(5, 5), Ip(5.0003, 4.9998)},
         "it has fewer than two distinct horizontal intersection points"},
        {"out and straight back",
         {Ip(0, 0), Ip(0, 100, 50), Ip(0, 0)},
         "its horizontal intersection points fold back onto the first one"},
        // 3e308 between the IPs is beyond double range.
        {"numbers beyond double range",
         {Ip(-1.5e308, 0), Ip(1.5e308, 0)},
         "its horizontal intersection points hold numbers too large to fit"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        THorizontalAlignment a;
        std::string problem = "not set";
        EXPECT_FALSE(a.BuildFromIPs(row.ips, 0, &problem));
        EXPECT_EQ(problem, row.problem);
        THorizontalAlignment b;
        EXPECT_FALSE(b.BuildFromIPs(row.ips, 0)); // the call without a problem text
    }
    THorizontalAlignment a;
    EXPECT_FALSE(a.BuildFromIPs({Ip(0, 0, 50), Ip(0, 100), Ip(100, 100)}, 0));
    EXPECT_TRUE(a.Elements.empty()); // nothing appended for a curved first IP

    // A fit that succeeds clears the problem text.
    THorizontalAlignment fitted;
    std::string problem = "left over";
    EXPECT_TRUE(fitted.BuildFromIPs({Ip(0, 0), Ip(0, 100, 50), Ip(100, 100)}, 0, &problem));
    EXPECT_EQ(problem, "");
}

TEST(BuildFromIPsTest, LastLegMustHoldTheTangentOfTheCurveBeforeIt) {
    // IPs (0, 0), (0, 200) with radius 100 turning right by pi/2, then the last IP on the outgoing
    // leg (Y = 200) at X: the arc needs T = R tan(pi/4) = 100 of that leg and ends at CT (100, 200).
    // With X below 100 the last straight would start at CT and run back to the last IP with
    // bearing pi/2: refused beyond 5e-4 (as on the first leg). Within 5e-4 the arc ends the
    // alignment at CT; at X = 100 the last straight has no length and is dropped.
    struct Row {
        double lastX;
        bool fitted;
        double endX;       // where the alignment ends
        std::size_t count; // elements
    };
    const Row rows[] = {
        {300, true, 300, 3},     {100.0006, true, 100.0006, 3}, {100, true, 100, 2},
        {99.9996, true, 100, 2}, {99.9994, false, N, 0},        {10, false, N, 0},
        {-50, false, N, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "last IP at X " << row.lastX);
        THorizontalAlignment a;
        std::string problem;
        EXPECT_EQ(a.BuildFromIPs({Ip(0, 0), Ip(0, 200, 100), Ip(row.lastX, 200)}, 0, &problem), row.fitted);
        if (!row.fitted) {
            EXPECT_EQ(problem, "its last leg is shorter than the tangent of the curve before it");
            continue;
        }
        ASSERT_EQ(a.Elements.size(), row.count);
        EXPECT_NEAR(a.Elements.back().EndX, row.endX, 1e-9);
        EXPECT_NEAR(a.Elements.back().EndY, 200, 1e-9);
        EXPECT_EQ(a.Elements[1].Kind, heArc);
        // Every element runs forward: its end lies ahead of its start along its start bearing.
        for (const THorizElement& e : a.Elements)
            EXPECT_GE((e.EndX - e.StartX) * std::sin(e.StartBearing) +
                          (e.EndY - e.StartY) * std::cos(e.StartBearing),
                      0);
    }

    // The same with a spiralled curve: T2 = 125.987352 (the worked example) on a last leg of 100.
    THorizontalAlignment spiralled;
    std::string problem;
    EXPECT_FALSE(spiralled.BuildFromIPs({Ip(0, 0), Ip(0, 300, 100, 50, 50), Ip(100, 300)}, 1000, &problem));
    EXPECT_EQ(problem, "its last leg is shorter than the tangent of the curve before it");
}

// ---- mend M3: duplicate IPs are dropped before the fit ---------------------------------------

TEST(BuildFromIPsDuplicatesTest, FewerThanTwoDistinctIPsFailWithoutThrowing) {
    const TIPList lists[] = {
        {}, {Ip(5, 5)}, {Ip(5, 5), Ip(5, 5)}, {Ip(5, 5), Ip(5.0003, 4.9998), Ip(5, 5)}, {Ip(N, N), Ip(N, N)},
    };
    for (const TIPList& ips : lists) {
        SCOPED_TRACE(testing::Message() << ips.size() << " IPs");
        THorizontalAlignment a;
        bool fitted = true;
        EXPECT_NO_THROW(fitted = a.BuildFromIPs(ips, 0));
        EXPECT_FALSE(fitted);
        EXPECT_TRUE(a.Elements.empty());
    }
}

TEST(BuildFromIPsDuplicatesTest, FirstStraightTakesTheDirectionOfTheFirstDistinctIPs) {
    // The copy of the first IP would give bearing 0 (north); the straight runs east.
    ExpectElements(Fit({Ip(0, 0), Ip(0, 0), Ip(100, 0)}, 0).Elements,
                   {{heStraight, 0, 0, 100, 0, HalfTurn, HalfTurn, N, N, 100, 0, 100, true}});
    ExpectElements(Fit({Ip(0, 0), Ip(0, 0), Ip(100, 0), Ip(100, 100)}, 0).Elements,
                   {
                       {heStraight, 0, 0, 100, 0, HalfTurn, HalfTurn, N, N, 100, 0, 100, true},
                       {heStraight, 100, 0, 100, 0, HalfTurn, 0, N, N, 0, 100, 100, true},
                       {heStraight, 100, 0, 100, 100, 0, 0, N, N, 100, 100, 200, true},
                   });
}

TEST(BuildFromIPsDuplicatesTest, CopyOfACurveIPIsDropped) {
    // The copy would leave the arc without an outgoing leg (0/0 in the tangent point).
    const THorizontalAlignment withCopy = Fit({Ip(0, 0), Ip(0, 100, 50), Ip(0, 100), Ip(100, 100)}, 0);
    const THorizontalAlignment plain = Fit({Ip(0, 0), Ip(0, 100, 50), Ip(100, 100)}, 0);
    ASSERT_EQ(withCopy.Elements.size(), plain.Elements.size());
    for (std::size_t i = 0; i < plain.Elements.size(); ++i) {
        EXPECT_EQ(withCopy.Elements[i].EndX, plain.Elements[i].EndX);
        EXPECT_EQ(withCopy.Elements[i].EndY, plain.Elements[i].EndY);
        EXPECT_EQ(withCopy.Elements[i].EndChainage, plain.Elements[i].EndChainage);
    }
    // A copy of the last IP after a curve IP: the curve IP is then the last one, which fails.
    Fit({Ip(0, 0), Ip(0, 100), Ip(100, 100, 50), Ip(100, 100)}, 0, false);
}

TEST(BuildFromIPsDuplicatesTest, ListThatFoldsBackOntoItsStartFails) {
    // Out and straight back: the curve is passed over and the only straight has no length.
    THorizontalAlignment a;
    bool fitted = true;
    EXPECT_NO_THROW(fitted = a.BuildFromIPs({Ip(0, 0), Ip(0, 100, 50), Ip(0, 0)}, 0));
    EXPECT_FALSE(fitted);
}

TEST(BuildFromIPsDuplicatesTest, NoInputThrowsOrLeavesNullValues) {
    // Random small lists on a coarse grid, so that duplicates, collinear legs, U-turns, overlapping
    // curves and NullValues all occur; also radii and coordinates far beyond any real alignment.
    std::mt19937 random(20240611);
    const double coordinates[] = {0, 0, 100, 100, 250, -300, 0.0002, N, 1e300, -1e307};
    const double radii[] = {N, N, N, 0, 10, 50, 200, 1e6, 1e300};
    const double spirals[] = {0, 0, 20, 60, 400, -10};
    auto pick = [&random](const auto& values) {
        return values[std::uniform_int_distribution<std::size_t>(0, std::size(values) - 1)(random)];
    };
    int fittedCount = 0;
    for (int trial = 0; trial < 3000; ++trial) {
        TIPList ips;
        const int count = std::uniform_int_distribution<int>(0, 6)(random);
        for (int i = 0; i < count; ++i) {
            const bool wild = std::uniform_int_distribution<int>(0, 9)(random) == 0;
            const double x =
                wild ? pick(coordinates) : 100.0 * std::uniform_int_distribution<int>(-2, 2)(random);
            const double y =
                wild ? pick(coordinates) : 100.0 * std::uniform_int_distribution<int>(-2, 2)(random);
            const bool inner = i > 0 && i + 1 < count;
            ips.push_back(Ip(x, y, inner || wild ? pick(radii) : N, pick(spirals), pick(spirals)));
        }
        SCOPED_TRACE(testing::Message() << "trial " << trial);
        THorizontalAlignment a;
        bool fitted = false;
        std::string problem;
        ASSERT_NO_THROW(fitted = a.BuildFromIPs(ips, 0, &problem));
        if (!fitted) {
            // Every failure names its own reason, never the catch-all.
            EXPECT_NE(problem, "");
            EXPECT_NE(problem, "its horizontal intersection points cannot be fitted");
            continue;
        }
        EXPECT_EQ(problem, "");
        ++fittedCount;
        ASSERT_FALSE(a.Elements.empty());
        for (const THorizElement& e : a.Elements) {
            for (const double value : {e.StartX, e.StartY, e.EndX, e.EndY, e.StartBearing, e.EndBearing,
                                       e.Length, e.StartChainage, e.EndChainage})
                ASSERT_NE(value, N);
        }
    }
    EXPECT_GT(fittedCount, 100); // the generator does make fittable lists
}

// ---- queries: worked examples -----------------------------------------------------------------

TEST(HorizontalQueriesTest, SpiralExampleTable) {
    const THorizontalAlignment a = SpiralExample();
    struct Row {
        double ch, x, y, bearing, radius;
        int index;
    };
    const Row rows[] = {
        {999, N, N, N, N, 4},
        {999.9996, 0, 0, 0, N, 4}, // snapped onto 1000 (the index lookup does not snap)
        {1100, 0, 100, 0, N, 0},
        {1200, 0.584821, 199.988150, 0.067534, 192.401291, 1},
        {1300, 47.842562, 283.637112, 1.009874, 100, 2},
        {1350, 94.924116, 298.998741, 1.474123, 160.811617, 3},
        {1555.1052, 300, 300, HalfTurn, N, 4}, // 0.00027 past the end: snapped onto it
        {1556, N, N, N, N, 4},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "chainage " << row.ch);
        double x = 0, y = 0;
        a.PointAt(x, y, row.ch);
        ExpectNearOrNull(x, row.x, 1e-6, "X");
        ExpectNearOrNull(y, row.y, 1e-6, "Y");
        ExpectNearOrNull(a.BearingAt(row.ch), row.bearing, 1e-6, "bearing");
        ExpectNearOrNull(a.RadiusAt(row.ch), row.radius, 1e-6, "radius");
        EXPECT_EQ(a.ElementIndexAt(row.ch), row.index);
    }
    EXPECT_EQ(a.ElementRadius(1), 100);
    EXPECT_EQ(a.ElementRadius(2), 100);
    EXPECT_EQ(a.ElementRadius(3), 100);
    EXPECT_EQ(a.ElementRadius(0), N);
    EXPECT_EQ(a.SnapChainage(999.9996), 1000);
    EXPECT_EQ(a.SnapChainage(1555.1052), a.Elements.back().EndChainage);
    EXPECT_EQ(a.SnapChainage(1200), 1200);
}

TEST(HorizontalQueriesTest, LeftHandArcExample) {
    const THorizontalAlignment a = LeftArcExample();
    double x = 0, y = 0;
    a.PointAt(x, y, 160);
    EXPECT_NEAR(x, 59.933467, 1e-6);
    EXPECT_NEAR(y, 100.996671, 1e-6);
    EXPECT_NEAR(a.BearingAt(160), 1.370796, 1e-6);
    EXPECT_NEAR(a.RadiusAt(160), -50, 1e-12);
    EXPECT_NEAR(a.BearingAt(200), 0.570796, 1e-6);
}

TEST(HorizontalQueriesTest, ElementThatStartsAtAJoinAnswers) {
    const THorizontalAlignment a = SpiralExample();
    const double entryStart = a.Elements[1].StartChainage;
    const double arcStart = a.Elements[2].StartChainage;
    const double exitEnd = a.Elements[3].EndChainage;
    EXPECT_EQ(a.ElementIndexAt(entryStart), 1);
    EXPECT_EQ(a.RadiusAt(entryStart), N); // the entry spiral's infinite start radius
    EXPECT_EQ(a.ElementIndexAt(arcStart), 2);
    EXPECT_NEAR(a.RadiusAt(arcStart), 100, 1e-12);
    EXPECT_EQ(a.ElementIndexAt(exitEnd), 4);
    EXPECT_EQ(a.RadiusAt(exitEnd), N); // the straight after the exit spiral
}

// ---- queries: independent checks --------------------------------------------------------------

TEST(HorizontalQueriesTest, ArcPointsLieOnTheCircle) {
    struct Row {
        const char* what;
        THorizontalAlignment alignment;
        std::size_t arc;
        double centreX, centreY, radius;
    };
    // Right-hand arc from (0, 50) heading north: centre (50, 50). Left-hand arc from (50, 100)
    // heading east: centre (50, 150).
    const Row rows[] = {
        {"right", Fit({Ip(0, 0), Ip(0, 100, 50), Ip(100, 100)}, 0), 1, 50, 50, 50},
        {"left", LeftArcExample(), 2, 50, 150, 50},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const THorizElement& arc = row.alignment.Elements[row.arc];
        for (int i = 0; i <= 40; ++i) {
            const double ch = arc.StartChainage + arc.Length * i / 40;
            double x = 0, y = 0;
            row.alignment.PointAt(x, y, ch);
            EXPECT_NEAR(std::hypot(x - row.centreX, y - row.centreY), row.radius, 1e-9) << "chainage " << ch;
        }
    }
}

TEST(HorizontalQueriesTest, BearingIsTheDirectionOfTravel) {
    // The bearing at c against the direction from the point 5e-5 before c to the point 5e-5 after.
    for (const THorizontalAlignment& a : {SpiralExample(), LeftArcExample()}) {
        const double first = a.Elements.front().StartChainage;
        const double last = a.Elements.back().EndChainage;
        for (double ch = first + 0.37; ch < last - 0.001; ch += 3.1) {
            double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
            a.PointAt(x0, y0, ch - 5e-5);
            a.PointAt(x1, y1, ch + 5e-5);
            const double chord = std::atan2(x1 - x0, y1 - y0);
            const double difference = std::remainder(a.BearingAt(ch) - chord, 2 * TestPi);
            EXPECT_NEAR(difference, 0, 1e-7) << "chainage " << ch;
        }
    }
}

TEST(HorizontalQueriesTest, SpiralledCurveMatchesIntegratedCurvature) {
    // Curvature 0 -> 1/R linearly over the entry spiral, 1/R on the arc, 1/R -> 0 over the exit
    // spiral; the tangent turns by the integral of it, and the position is the integral of the
    // direction, done element by element with Simpson's rule from TS.
    const THorizontalAlignment a = SpiralExample();
    const double r = 100, l1 = 50, l2 = 50;
    const double arcLength = r * (HalfTurn - 0.5);
    const double total = l1 + arcLength + l2;
    auto turn = [&](double u) {
        if (u <= l1)
            return u * u / (2 * r * l1);
        if (u <= l1 + arcLength)
            return l1 / (2 * r) + (u - l1) / r;
        const double v = u - l1 - arcLength;
        return l1 / (2 * r) + arcLength / r + (v - v * v / (2 * l2)) / r;
    };
    const double breaks[] = {0, l1, l1 + arcLength, total};
    auto position = [&](double d, double& x, double& y) {
        x = a.Elements[1].StartX;
        y = a.Elements[1].StartY;
        for (int piece = 0; piece < 3 && d > breaks[piece]; ++piece) {
            const double to = std::min(d, breaks[piece + 1]);
            x += Simpson([&](double u) { return std::sin(turn(u)); }, breaks[piece], to);
            y += Simpson([&](double u) { return std::cos(turn(u)); }, breaks[piece], to);
        }
    };
    const double ts = a.Elements[1].StartChainage;
    for (int i = 0; i <= 60; ++i) {
        const double d = total * i / 60;
        SCOPED_TRACE(testing::Message() << "distance from TS " << d);
        double x = 0, y = 0, ix = 0, iy = 0;
        a.PointAt(x, y, ts + d);
        position(d, ix, iy);
        EXPECT_NEAR(x, ix, 1e-6);
        EXPECT_NEAR(y, iy, 1e-6);
        EXPECT_NEAR(a.BearingAt(ts + d), turn(d), 1e-9);
        const double expectedRadius = d <= 0 || d >= total ? N
                                                           : (d < l1                ? r * l1 / d
                                                              : d <= l1 + arcLength ? r
                                                                                    : r * l2 / (total - d));
        ExpectNearOrNull(a.RadiusAt(ts + d), expectedRadius, 1e-6, "radius");
    }
    // The integrated curve closes on ST: on the outgoing leg (Y = 300) heading east.
    double endX = 0, endY = 0;
    position(total, endX, endY);
    EXPECT_NEAR(endY, 300, 1e-6);
    EXPECT_NEAR(endX, a.Elements[3].EndX, 1e-6);
    EXPECT_NEAR(turn(total), HalfTurn, 1e-12);
}

TEST(BuildFromIPsTest, UnequalSpiralsPutTheirTangentPointsWhereTheIntegratedCurveMeetsTheLegs) {
    // Entry spiral 40, exit spiral 20 on radius 100 at an IP deflecting pi/2. The curve is
    // integrated from its TS, taken at the origin heading north: curvature 0 -> 1/R over the entry
    // spiral, 1/R over the arc (turning pi/2 - 40/200 - 20/200), 1/R -> 0 over the exit spiral. The
    // exit tangent through its end E meets the entry tangent (x = 0) at T1 = E.y - E.x cot(D) from
    // TS, and lies T2 = E.x / sin(D) before E.
    const double r = 100, l1 = 40, l2 = 20, deflection = HalfTurn;
    const double arcLength = r * (deflection - l1 / (2 * r) - l2 / (2 * r));
    const double breaks[] = {0, l1, l1 + arcLength, l1 + arcLength + l2};
    auto turn = [&](double u) {
        if (u <= l1)
            return u * u / (2 * r * l1);
        if (u <= l1 + arcLength)
            return l1 / (2 * r) + (u - l1) / r;
        const double v = u - l1 - arcLength;
        return l1 / (2 * r) + arcLength / r + (v - v * v / (2 * l2)) / r;
    };
    double endX = 0, endY = 0;
    for (int piece = 0; piece < 3; ++piece) {
        endX += Simpson([&](double u) { return std::sin(turn(u)); }, breaks[piece], breaks[piece + 1]);
        endY += Simpson([&](double u) { return std::cos(turn(u)); }, breaks[piece], breaks[piece + 1]);
    }
    const double t1 = endY - endX / std::tan(deflection);
    const double t2 = endX / std::sin(deflection);

    // The same curve at the IP (0, 300) between the legs from (0, 0) and to (300, 300).
    const THorizontalAlignment a = Fit({Ip(0, 0), Ip(0, 300, r, l1, l2), Ip(300, 300)}, 0);
    ASSERT_EQ(a.Elements.size(), 5u);
    EXPECT_NEAR(a.Elements[1].StartX, 0, 1e-6);
    EXPECT_NEAR(a.Elements[1].StartY, 300 - t1, 1e-6);
    EXPECT_NEAR(a.Elements[3].EndX, t2, 1e-6);
    EXPECT_NEAR(a.Elements[3].EndY, 300, 1e-6);
    EXPECT_NEAR(a.Elements[1].Length, l1, 1e-9);
    EXPECT_NEAR(a.Elements[2].Length, arcLength, 1e-6);
    EXPECT_NEAR(a.Elements[3].Length, l2, 1e-9);
}

// ---- spirals between two arcs -----------------------------------------------------------------

TEST(HorizontalQueriesTest, SpiralBetweenTwoArcsFollowsItsLinearCurvature) {
    // Entry and exit spirals, both hands, radius shrinking and growing along the spiral.
    const CompoundSpiral spirals[] = {
        {heEntrySpiral, 200, 100, 50, true}, {heEntrySpiral, 200, 100, 50, false},
        {heEntrySpiral, 100, 200, 50, true}, {heEntrySpiral, 1000, 400, 80, false},
        {heExitSpiral, 200, 100, 50, true},  {heExitSpiral, 100, 200, 50, false},
        {heExitSpiral, 400, 1000, 80, true}, {heExitSpiral, 3000, 2500, 60, false},
    };
    for (const CompoundSpiral& spiral : spirals) {
        SCOPED_TRACE(testing::Message()
                     << (spiral.kind == heEntrySpiral ? "entry" : "exit") << " spiral from " << spiral.rs
                     << " to " << spiral.re << (spiral.rightHand ? " right" : " left"));
        const THorizontalAlignment a = spiral.Alignment();
        for (int i = 0; i <= 25; ++i) {
            const double u = spiral.l * i / 25;
            const double ch = CompoundSpiral::StartChainage + u;
            SCOPED_TRACE(testing::Message() << "distance " << u);
            double x = 0, y = 0, ix = 0, iy = 0;
            a.PointAt(x, y, ch);
            spiral.Position(u, ix, iy);
            EXPECT_NEAR(x, ix, 1e-6);
            EXPECT_NEAR(y, iy, 1e-6);
            EXPECT_NEAR(a.BearingAt(ch), spiral.Heading(u), 1e-7);
            const double radius = spiral.SignedRadius(u);
            EXPECT_NEAR(a.RadiusAt(ch), radius, 1e-9 * std::fabs(radius));
        }
    }
}

TEST(HorizontalQueriesTest, RadiusAlongASpiralFromRadius200To100) {
    // Curvature 1/200 + (1/100 - 1/200) s / 50: 1/0.0051 = 196.078431 one unit along, 1/0.006 =
    // 166.666667 ten units along; exactly 200 and 100 at the ends. Negative turning left.
    for (const bool right : {true, false}) {
        for (const THorizElementKind kind : {heEntrySpiral, heExitSpiral}) {
            const THorizontalAlignment a = CompoundSpiral{kind, 200, 100, 50, right}.Alignment();
            const double sign = right ? 1 : -1;
            const double start = CompoundSpiral::StartChainage;
            EXPECT_NEAR(a.RadiusAt(start + 1), sign * 196.078431, 1e-6);
            EXPECT_NEAR(a.RadiusAt(start + 10), sign * 166.666667, 1e-6);
            EXPECT_EQ(a.RadiusAt(start), sign * 200);
            EXPECT_EQ(a.RadiusAt(start + 50), sign * 100);
        }
    }
}

// ---- mend M5: the straight that leaves an angle point -----------------------------------------

TEST(HorizontalQueriesTest, StraightLeavingAnAnglePointReportsItsOwnDirection) {
    // Element 1 of the left-hand example starts at the angle point (0, 100) with StartBearing 0
    // (the incoming leg) and runs east to the arc.
    const THorizontalAlignment a = LeftArcExample();
    ASSERT_EQ(a.Elements[1].StartBearing, 0);
    for (const double ch : {100.0, 100.5, 120.0, 149.9}) {
        SCOPED_TRACE(testing::Message() << "chainage " << ch);
        EXPECT_NEAR(a.BearingAt(ch), HalfTurn, 1e-15);
        double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        a.PointAt(x0, y0, ch);
        a.PointAt(x1, y1, ch + 1e-4);
        EXPECT_NEAR(std::atan2(x1 - x0, y1 - y0), a.BearingAt(ch), 1e-9);
    }
    EXPECT_NEAR(a.BearingAt(99.9), 0, 1e-15); // still on the incoming straight
}

// ---- mend M6: a rounding step past the end of a spiral ----------------------------------------

TEST(HorizontalQueriesTest, LastSpiralAnswersAtItsRoundedEndChainage) {
    // One 50 m spiral from (0, 0) heading north into radius 100 (right), starting at chainage
    // 1000.07: the end chainage minus the start chainage exceeds 50 in the last bits.
    THorizElement entry;
    entry.Kind = heEntrySpiral;
    entry.StartX = 0;
    entry.StartY = 0;
    entry.StartBearing = 0;
    entry.EndBearing = 0.25;
    entry.EndRadius = 100;
    entry.Length = 50;
    entry.StartChainage = 1000.07;
    entry.EndChainage = entry.StartChainage + entry.Length;
    entry.EndX = 4.1481024;
    entry.EndY = 49.6884029;
    ASSERT_GT(entry.EndChainage - entry.StartChainage, entry.Length);

    THorizontalAlignment a;
    a.Elements.push_back(entry);
    double x = 0, y = 0;
    a.PointAt(x, y, entry.EndChainage);
    EXPECT_NEAR(x, 4.1481024, 1e-7);
    EXPECT_NEAR(y, 49.6884029, 1e-7);
    EXPECT_NEAR(a.BearingAt(entry.EndChainage), 0.25, 1e-12);
    EXPECT_NEAR(a.RadiusAt(entry.EndChainage), 100, 1e-9);

    // The mirror case: an exit spiral ending at (0, 0) heading north, out of radius 100 (right).
    // Measured back from the end, its chainage distance is a rounding step below zero.
    THorizElement exit = entry;
    exit.Kind = heExitSpiral;
    exit.StartX = 4.1481024;
    exit.StartY = -49.6884029;
    exit.EndX = 0;
    exit.EndY = 0;
    exit.StartBearing = -0.25;
    exit.EndBearing = 0;
    exit.StartRadius = 100;
    exit.EndRadius = N;
    THorizontalAlignment b;
    b.Elements.push_back(exit);
    b.PointAt(x, y, exit.EndChainage);
    EXPECT_NEAR(x, 0, 1e-9);
    EXPECT_NEAR(y, 0, 1e-9);
    EXPECT_NEAR(b.BearingAt(exit.EndChainage), 0, 1e-12);
    b.PointAt(x, y, exit.StartChainage);
    EXPECT_NEAR(x, 4.1481024, 1e-7);
    EXPECT_NEAR(y, -49.6884029, 1e-7);
    EXPECT_NEAR(b.BearingAt(exit.StartChainage), -0.25, 1e-12);
}

// ---- element lookup ---------------------------------------------------------------------------

THorizElement Span(double start, double end) {
    THorizElement e;
    e.StartX = e.StartY = 0;
    e.EndX = 0;
    e.EndY = end - start;
    e.StartBearing = e.EndBearing = 0;
    e.Length = end - start;
    e.StartChainage = start;
    e.EndChainage = end;
    return e;
}

// The lookup rule written out plainly: the first element holding ch, else the last one.
int ScanForElement(const THorizElementList& elements, double ch) {
    for (std::size_t i = 0; i < elements.size(); ++i)
        if (elements[i].StartChainage <= ch && ch < elements[i].EndChainage)
            return static_cast<int>(i);
    return static_cast<int>(elements.size()) - 1;
}

void ExpectLookupMatchesScan(const THorizontalAlignment& a) {
    std::vector<double> probes;
    for (double ch = -5; ch <= 50; ch += 0.25)
        probes.push_back(ch);
    for (const THorizElement& e : a.Elements)
        for (const double edge : {e.StartChainage, e.EndChainage}) {
            probes.push_back(edge);
            probes.push_back(std::nextafter(edge, -1e9));
            probes.push_back(std::nextafter(edge, 1e9));
        }
    for (const double ch : probes)
        EXPECT_EQ(a.ElementIndexAt(ch), ScanForElement(a.Elements, ch)) << "chainage " << ch;
}

TEST(ElementIndexAtTest, SameElementAsAScanFromTheFirst) {
    struct Row {
        const char* what;
        std::vector<std::pair<double, double>> spans;
    };
    const Row rows[] = {
        {"contiguous with zero-length elements", {{0, 10}, {10, 10}, {10, 25}, {25, 25}, {25, 25}, {25, 40}}},
        {"zero-length elements at both ends", {{0, 0}, {0, 10}, {10, 20}, {20, 20}}},
        {"single element", {{3, 9}}},
        {"single zero-length element", {{3, 3}}},
        {"gaps between elements", {{0, 10}, {12, 20}, {20, 30}}},
        {"overlapping elements", {{0, 10}, {5, 15}, {15, 30}}},
        {"chainages out of order", {{20, 30}, {0, 10}, {10, 20}}},
        {"negative length", {{0, 10}, {10, 4}, {4, 30}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        THorizontalAlignment a;
        for (const auto& [start, end] : row.spans)
            a.Elements.push_back(Span(start, end));
        ExpectLookupMatchesScan(a);
    }
    ExpectLookupMatchesScan(SpiralExample());
}

TEST(ElementIndexAtTest, NoticesAppendedElementsAndResetAfterEdits) {
    THorizontalAlignment a;
    a.Elements.push_back(Span(0, 10));
    a.Elements.push_back(Span(10, 20));
    EXPECT_EQ(a.ElementIndexAt(15), 1);
    a.Elements.push_back(Span(20, 30)); // appended after a query
    EXPECT_EQ(a.ElementIndexAt(25), 2);
    a.Elements[1] = Span(30, 40); // edited in place: out of order now
    a.ResetLookup();
    ExpectLookupMatchesScan(a);
}

// ---- queries: failures ------------------------------------------------------------------------

TEST(HorizontalQueriesTest, EmptyListAndBadIndexAreListIndexErrors) {
    const THorizontalAlignment empty;
    double x = 0, y = 0;
    EXPECT_EQ(RunErrorMessage([&] { empty.PointAt(x, y, 0); }), "List index out of bounds (0)");
    EXPECT_EQ(RunErrorMessage([&] { empty.BearingAt(0); }), "List index out of bounds (0)");
    EXPECT_EQ(RunErrorMessage([&] { empty.RadiusAt(0); }), "List index out of bounds (0)");
    EXPECT_EQ(RunErrorMessage([&] { empty.SnapChainage(0); }), "List index out of bounds (0)");
    EXPECT_EQ(empty.ElementIndexAt(0), -1);
    const THorizontalAlignment a = SpiralExample();
    EXPECT_EQ(RunErrorMessage([&] { a.ElementRadius(5); }), "List index out of bounds (5)");
    EXPECT_EQ(RunErrorMessage([&] { a.ElementRadius(-1); }), "List index out of bounds (-1)");
}

TEST(HorizontalQueriesTest, ZeroLengthStraightAtTheEndIsItsStartPoint) {
    // A repeated last point of a super alignment ends it with a straight of no length, which answers
    // at the end chainage: its start point, its bearing, no radius.
    THorizontalAlignment a;
    a.Elements.push_back(Span(0, 10));
    a.Elements.push_back(Span(10, 10));
    a.Elements.back().StartY = a.Elements.back().EndY = 10;
    a.Elements.back().StartBearing = a.Elements.back().EndBearing = 0.75;
    double x = 1, y = 1;
    ASSERT_NO_THROW(a.PointAt(x, y, 10));
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 10);
    EXPECT_EQ(a.BearingAt(10), 0.75);
    EXPECT_EQ(a.RadiusAt(10), N);
    a.PointAt(x, y, 10.0004); // snapped onto the end
    EXPECT_EQ(y, 10);
    a.PointAt(x, y, 5);
    EXPECT_NEAR(y, 5, 1e-15);
    EXPECT_EQ(a.BearingAt(5), 0);
}

TEST(HorizontalQueriesTest, SpiralWithoutRadiusHasNoPoint) {
    THorizElement entry = Span(0, 50);
    entry.Kind = heEntrySpiral; // EndRadius left NullValue
    THorizontalAlignment a;
    a.Elements.push_back(entry);
    double x = 0, y = 0;
    a.PointAt(x, y, 20);
    EXPECT_EQ(x, N);
    EXPECT_EQ(y, N);
    EXPECT_EQ(a.BearingAt(20), N);
    EXPECT_EQ(a.RadiusAt(20), N);
}

} // namespace
} // namespace genioconv
