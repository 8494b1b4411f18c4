#include "geometry/HorizontalElements.h"

#include "geometry/Chords.h"
#include "geometry/GeometryTestSupport.h"

#include <cmath>
#include <gtest/gtest.h>
#include <vector>

namespace genioconv {
namespace {

using test::CompoundSpiral;
using test::Ip;
using test::Simpson;
using test::TangentLinesMeet;
using test::TestPi;

constexpr double N = NullValue;

THorizontalAlignment Fit(const TIPList& ips, double startChainage) {
    THorizontalAlignment a;
    EXPECT_TRUE(a.BuildFromIPs(ips, startChainage));
    return a;
}

// Two bearings that name the same direction.
void ExpectSameDirection(double actual, double expected, double tolerance, const char* what) {
    ASSERT_NE(actual, N) << what;
    EXPECT_NEAR(std::remainder(actual - expected, 2 * TestPi), 0, tolerance) << what;
}

void ExpectAt(const TPlanPosition& p, double x, double y, double tolerance, const char* what) {
    ASSERT_TRUE(p.IsSet()) << what;
    EXPECT_NEAR(p.X, x, tolerance) << what;
    EXPECT_NEAR(p.Y, y, tolerance) << what;
}

double Distance(const TPlanPosition& p, double x, double y) {
    return std::hypot(p.X - x, p.Y - y);
}

// What every element of an alignment must say of itself: its ends as stored and where its own
// evaluation starts and ends, the bearings it runs in there, its radii at either end, an arc's
// centre one radius from both ends, and the PI of every arc and spiral where the tangents at its two
// ends meet (intersected here from the stored end points and bearings).
void ExpectSelfConsistent(const THorizontalAlignment& a) {
    for (std::size_t i = 0; i < a.Elements.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "element " << i);
        const THorizElement& e = a.Elements[i];
        const TElementDescription d = DescribeElement(e);
        EXPECT_EQ(d.Kind, e.Kind);
        EXPECT_EQ(d.Start.X, e.StartX);
        EXPECT_EQ(d.Start.Y, e.StartY);
        EXPECT_EQ(d.End.X, e.EndX);
        EXPECT_EQ(d.End.Y, e.EndY);
        EXPECT_EQ(d.Length, e.Length);
        EXPECT_EQ(d.StartChainage, e.StartChainage);
        EXPECT_EQ(d.Clockwise, e.RightHand);
        if (i > 0) {
            EXPECT_NEAR(Distance(d.Start, a.Elements[i - 1].EndX, a.Elements[i - 1].EndY), 0, 1e-6);
        }

        double x = 0, y = 0;
        ElementPointAt(e, 0, x, y);
        EXPECT_NEAR(Distance(d.Start, x, y), 0, 1e-6) << "evaluated start";
        ElementPointAt(e, e.Length, x, y);
        EXPECT_NEAR(Distance(d.End, x, y), 0, 1e-6) << "evaluated end";
        // A straight runs in its own direction, the end bearing (the straight leaving an angle
        // point stores the incoming leg's as its start bearing).
        ExpectSameDirection(d.StartBearing, e.Kind == heStraight ? e.EndBearing : e.StartBearing, 1e-9,
                            "start bearing");
        ExpectSameDirection(d.EndBearing, e.EndBearing, 1e-9, "end bearing");

        const double sign = e.RightHand ? 1 : -1;
        const auto signedRadius = [sign](double r) { return r == N ? N : sign * r; };
        EXPECT_EQ(ElementRadiusAt(e, 0), signedRadius(d.StartRadius));
        if (e.Length > 0) {
            EXPECT_NEAR(ElementRadiusAt(e, e.Length), signedRadius(d.EndRadius), 1e-9);
        }

        if (e.Kind == heArc) {
            ASSERT_TRUE(d.Centre.IsSet());
            EXPECT_NEAR(Distance(d.Centre, e.StartX, e.StartY), e.StartRadius, 1e-6);
            EXPECT_NEAR(Distance(d.Centre, e.EndX, e.EndY), e.StartRadius, 1e-6);
            EXPECT_NEAR(d.Turn, e.Length / e.StartRadius, 1e-12);
        } else {
            EXPECT_FALSE(d.Centre.IsSet());
        }
        double px = 0, py = 0;
        if (e.Kind != heStraight && d.Turn > 1e-9 && d.Turn < TestPi - 1e-6 &&
            TangentLinesMeet(e.StartX, e.StartY, e.StartBearing, e.EndX, e.EndY, e.EndBearing, px, py)) {
            ExpectAt(d.PI, px, py, 1e-6, "PI");
        } else {
            EXPECT_FALSE(d.PI.IsSet());
        }
    }
}

// ---- straights -------------------------------------------------------------------------------

TEST(HorizontalElementsTest, StraightRunsFromItsStartInItsOwnDirection) {
    // IPs (0, 0), (0, 100), (100, 100) radius 50, (100, 300): a straight north to the angle point,
    // the straight that leaves it east to the arc's first tangent point (50, 100) (its stored start
    // bearing is the incoming leg's, 0), and the last straight north from (100, 150).
    const THorizontalAlignment a = Fit({Ip(0, 0), Ip(0, 100), Ip(100, 100, 50), Ip(100, 300)}, 0);
    ASSERT_EQ(a.Elements.size(), 4u);
    struct Row {
        std::size_t index;
        double startX, startY, endX, endY, bearing, length, startChainage;
        double s, x, y; // a point along it
    };
    const Row rows[] = {
        {0, 0, 0, 0, 100, 0, 100, 0, 30, 0, 30},
        {1, 0, 100, 50, 100, TestPi / 2, 50, 100, 20, 20, 100},
        {3, 100, 150, 100, 300, 0, 150, 150 + 25 * TestPi, 100, 100, 250},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "element " << row.index);
        const THorizElement& e = a.Elements[row.index];
        const TElementDescription d = DescribeElement(e);
        EXPECT_EQ(d.Kind, heStraight);
        ExpectAt(d.Start, row.startX, row.startY, 1e-9, "start");
        ExpectAt(d.End, row.endX, row.endY, 1e-9, "end");
        EXPECT_NEAR(d.StartBearing, row.bearing, 1e-12);
        EXPECT_NEAR(d.EndBearing, row.bearing, 1e-12);
        EXPECT_EQ(d.StartRadius, N);
        EXPECT_EQ(d.EndRadius, N);
        EXPECT_EQ(d.Turn, 0);
        EXPECT_FALSE(d.Centre.IsSet());
        EXPECT_FALSE(d.PI.IsSet());
        EXPECT_NEAR(d.Length, row.length, 1e-9);
        EXPECT_NEAR(d.StartChainage, row.startChainage, 1e-9);
        double x = 0, y = 0;
        ElementPointAt(e, row.s, x, y);
        EXPECT_NEAR(x, row.x, 1e-9);
        EXPECT_NEAR(y, row.y, 1e-9);
        EXPECT_NEAR(ElementBearingAt(e, row.s), row.bearing, 1e-12);
        EXPECT_EQ(ElementRadiusAt(e, row.s), N);
    }
}

// ---- arcs ------------------------------------------------------------------------------------

TEST(HorizontalElementsTest, ArcEitherWayKnowsItsCentreAndPI) {
    // Right: IPs (0, 0), (0, 100) radius 50, (100, 100): the quarter circle from (0, 50) to
    // (50, 100) about (50, 50). Left: the arc at (100, 100) of IPs (0, 0), (0, 100), (100, 100)
    // radius 50, (100, 300): from (50, 100) to (100, 150) about (50, 150). A plain arc's tangent
    // points lie T = R tan(90 / 2) = 50 from its IP on both legs, so its PI is the IP. Halfway round
    // each lies 50 from its centre at 45 degrees, heading 45 degrees (pi/4).
    const double h = 50 * std::sqrt(0.5);
    struct Row {
        const char* name;
        TIPList ips;
        std::size_t index;
        double startX, startY, endX, endY, centreX, centreY, piX, piY;
        bool clockwise;
        double midX, midY, midRadius;
    };
    const Row rows[] = {
        {"right",
         {Ip(0, 0), Ip(0, 100, 50), Ip(100, 100)},
         1,
         0,
         50,
         50,
         100,
         50,
         50,
         0,
         100,
         true,
         50 - h,
         50 + h,
         50},
        {"left",
         {Ip(0, 0), Ip(0, 100), Ip(100, 100, 50), Ip(100, 300)},
         2,
         50,
         100,
         100,
         150,
         50,
         150,
         100,
         100,
         false,
         50 + h,
         150 - h,
         -50},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const THorizontalAlignment a = Fit(row.ips, 0);
        ExpectSelfConsistent(a);
        const THorizElement& e = a.Elements.at(row.index);
        const TElementDescription d = DescribeElement(e);
        EXPECT_EQ(d.Kind, heArc);
        ExpectAt(d.Start, row.startX, row.startY, 1e-9, "start");
        ExpectAt(d.End, row.endX, row.endY, 1e-9, "end");
        ExpectAt(d.Centre, row.centreX, row.centreY, 1e-9, "centre");
        ExpectAt(d.PI, row.piX, row.piY, 1e-9, "PI");
        EXPECT_EQ(d.StartRadius, 50);
        EXPECT_EQ(d.EndRadius, 50);
        EXPECT_EQ(d.Clockwise, row.clockwise);
        EXPECT_NEAR(d.Turn, TestPi / 2, 1e-12);
        EXPECT_NEAR(d.Length, 25 * TestPi, 1e-9);
        double x = 0, y = 0;
        ElementPointAt(e, d.Length / 2, x, y);
        EXPECT_NEAR(x, row.midX, 1e-9);
        EXPECT_NEAR(y, row.midY, 1e-9);
        ExpectSameDirection(ElementBearingAt(e, d.Length / 2), TestPi / 4, 1e-12, "halfway");
        EXPECT_EQ(ElementRadiusAt(e, d.Length / 2), row.midRadius);
    }
}

TEST(HorizontalElementsTest, ArcOfMoreThanAHalfCircleHasNoPI) {
    // The major arc of radius 100 turning right from (0, 0) to (100, 0), as a super alignment arc
    // is built on its chord: the chord subtends 2 asin(1/2) = pi/3 of the minor arc, so the major
    // one turns 5 pi / 3 about the centre north of the chord, (50, 100 cos(pi/6)). Its end tangents
    // meet behind both ends: no PI.
    THorizElement e;
    e.StartX = 0;
    e.StartY = 0;
    e.EndX = 100;
    e.EndY = 0;
    e.StartChainage = 0;
    double chord = 0;
    ASSERT_TRUE(ArcOnChord(e, 100, true, false, chord));
    e.EndChainage = e.Length;
    const TElementDescription d = DescribeElement(e);
    EXPECT_NEAR(d.Turn, 5 * TestPi / 3, 1e-12);
    EXPECT_NEAR(d.Length, 500 * TestPi / 3, 1e-9);
    ExpectAt(d.Centre, 50, 100 * std::cos(TestPi / 6), 1e-9, "centre");
    EXPECT_FALSE(d.PI.IsSet());
    double x = 0, y = 0;
    ElementPointAt(e, d.Length, x, y);
    EXPECT_NEAR(x, 100, 1e-9);
    EXPECT_NEAR(y, 0, 1e-9);
}

// ---- spirals from a straight -----------------------------------------------------------------

TEST(HorizontalElementsTest, SpiralledCurveOfTheWorkedExample) {
    // IPs (0, 0), (0, 300) radius 100 with 50 long spirals, (300, 300), from chainage 1000. The
    // entry spiral runs from TS (0, 174.012648) to SC (4.148102, 223.701051) and turns
    // 50 / (2 100) = 0.25; its end lies x = 49.6884029 along and y = 4.1481024 off its start
    // tangent, so the SC tangent meets the leg x - y / tan(0.25) past TS. The exit spiral mirrors it
    // in the line x + y = 300 through the IP, from CS (76.298949, 295.851898) to ST (125.987352, 300).
    // The arc between them turns pi/2 - 2 (0.25) about a centre 100 from both its ends on that
    // line. Halfway along the entry spiral the radius is R L / s = 100 50 / 25 = 200.
    const THorizontalAlignment a = Fit({Ip(0, 0), Ip(0, 300, 100, 50, 50), Ip(300, 300)}, 1000);
    ExpectSelfConsistent(a);
    ASSERT_EQ(a.Elements.size(), 5u);
    const double longTangent = 49.6884029 - 4.1481024 / std::tan(0.25);
    const double piY = 174.012648 + longTangent;

    const TElementDescription entry = DescribeElement(a.Elements[1]);
    EXPECT_EQ(entry.Kind, heEntrySpiral);
    ExpectAt(entry.Start, 0, 174.012648, 1e-6, "TS");
    ExpectAt(entry.End, 4.148102, 223.701051, 1e-6, "SC");
    ExpectAt(entry.PI, 0, piY, 1e-6, "entry PI");
    EXPECT_EQ(entry.StartRadius, N);
    EXPECT_EQ(entry.EndRadius, 100);
    EXPECT_NEAR(entry.Turn, 0.25, 1e-12);
    EXPECT_TRUE(entry.Clockwise);
    EXPECT_NEAR(entry.StartChainage, 1174.012648, 1e-6);
    EXPECT_NEAR(ElementRadiusAt(a.Elements[1], 25), 200, 1e-9);

    const TElementDescription exit = DescribeElement(a.Elements[3]);
    EXPECT_EQ(exit.Kind, heExitSpiral);
    ExpectAt(exit.Start, 76.298949, 295.851898, 1e-6, "CS");
    ExpectAt(exit.End, 125.987352, 300, 1e-6, "ST");
    ExpectAt(exit.PI, 300 - piY, 300, 1e-6, "exit PI");
    EXPECT_EQ(exit.StartRadius, 100);
    EXPECT_EQ(exit.EndRadius, N);
    EXPECT_NEAR(exit.Turn, 0.25, 1e-12);
    EXPECT_NEAR(ElementRadiusAt(a.Elements[3], 25), 200, 1e-9);

    const TElementDescription arc = DescribeElement(a.Elements[2]);
    EXPECT_NEAR(arc.Turn, TestPi / 2 - 0.5, 1e-9);
    EXPECT_NEAR(arc.Centre.X + arc.Centre.Y, 300, 1e-6);
    EXPECT_NEAR(Distance(arc.Centre, 4.148102, 223.701051), 100, 1e-6);
    EXPECT_NEAR(Distance(arc.Centre, 76.298949, 295.851898), 100, 1e-6);
    EXPECT_NEAR(arc.PI.X + arc.PI.Y, 300, 1e-6);
}

// ---- spirals between two arcs ----------------------------------------------------------------

TEST(HorizontalElementsTest, SpiralBetweenTwoArcsDescribesItselfFromItsCurvature) {
    // Its curvature runs from 1/rs to 1/re, so it turns l (1/rs + 1/re) / 2; both radii are finite;
    // its far end and the tangents there come from integrating the curvature.
    const CompoundSpiral spirals[] = {
        {heEntrySpiral, 200, 100, 50, true},   {heEntrySpiral, 100, 200, 50, false},
        {heEntrySpiral, 1000, 400, 80, false}, {heExitSpiral, 200, 100, 50, true},
        {heExitSpiral, 100, 200, 50, false},   {heExitSpiral, 3000, 2500, 60, true},
    };
    for (const CompoundSpiral& spiral : spirals) {
        SCOPED_TRACE(testing::Message()
                     << (spiral.kind == heEntrySpiral ? "entry" : "exit") << " spiral from " << spiral.rs
                     << " to " << spiral.re << (spiral.rightHand ? " right" : " left"));
        const THorizElement e = spiral.Element();
        const TElementDescription d = DescribeElement(e);
        EXPECT_EQ(d.StartRadius, spiral.rs);
        EXPECT_EQ(d.EndRadius, spiral.re);
        EXPECT_EQ(d.Clockwise, spiral.rightHand);
        EXPECT_NEAR(d.Turn, spiral.l * (1 / spiral.rs + 1 / spiral.re) / 2, 1e-12);
        ExpectSameDirection(d.StartBearing, CompoundSpiral::StartBearing, 1e-9, "start bearing");
        ExpectSameDirection(d.EndBearing, spiral.Heading(spiral.l), 1e-9, "end bearing");
        double endX = 0, endY = 0, x = 0, y = 0;
        spiral.Position(spiral.l, endX, endY);
        ElementPointAt(e, spiral.l, x, y);
        EXPECT_NEAR(x, endX, 1e-6);
        EXPECT_NEAR(y, endY, 1e-6);
        double piX = 0, piY = 0;
        ASSERT_TRUE(TangentLinesMeet(CompoundSpiral::StartX, CompoundSpiral::StartY,
                                     CompoundSpiral::StartBearing, endX, endY, spiral.Heading(spiral.l), piX,
                                     piY));
        ExpectAt(d.PI, piX, piY, 1e-6, "PI");
        EXPECT_NEAR(ElementRadiusAt(e, spiral.l / 2), spiral.SignedRadius(spiral.l / 2), 1e-9);
    }
}

// ---- alignments ------------------------------------------------------------------------------

TEST(HorizontalElementsTest, EveryElementOfAHipAlignmentDescribesItself) {
    // Spiralled curves either way, with equal and unequal spirals, plain arcs and an angle point.
    // Besides what every element says of itself, a plain arc's PI is its IP.
    struct Case {
        const char* name;
        TIPList ips;
        std::vector<TPlanPosition> plainArcPIs;
    };
    const Case cases[] = {
        {"worked example", {Ip(0, 0), Ip(0, 300, 100, 50, 50), Ip(300, 300)}, {}},
        {"left, unequal spirals", {Ip(0, 0), Ip(100, 400, 250, 60, 90), Ip(-200, 800)}, {}},
        {"arcs, spirals and an angle point",
         {Ip(0, 0), Ip(0, 200, 80), Ip(150, 350, 120, 40, 40), Ip(400, 300), Ip(600, 500, 60), Ip(600, 800)},
         {{0, 200}, {600, 500}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const THorizontalAlignment a = Fit(c.ips, 250);
        ExpectSelfConsistent(a);
        std::size_t arcs = 0, spirals = 0;
        std::vector<TPlanPosition> plainArcPIs;
        for (std::size_t i = 0; i < a.Elements.size(); ++i) {
            const THorizElementKind kind = a.Elements[i].Kind;
            spirals += kind == heEntrySpiral || kind == heExitSpiral;
            if (kind != heArc)
                continue;
            ++arcs;
            const bool spiralled = (i > 0 && a.Elements[i - 1].Kind == heEntrySpiral) ||
                                   (i + 1 < a.Elements.size() && a.Elements[i + 1].Kind == heExitSpiral);
            if (!spiralled)
                plainArcPIs.push_back(DescribeElement(a.Elements[i]).PI);
        }
        EXPECT_GT(arcs, 0u);
        EXPECT_GT(spirals, 0u);
        ASSERT_EQ(plainArcPIs.size(), c.plainArcPIs.size());
        for (std::size_t k = 0; k < plainArcPIs.size(); ++k)
            ExpectAt(plainArcPIs[k], c.plainArcPIs[k].X, c.plainArcPIs[k].Y, 1e-6, "plain arc PI");
    }
}

TEST(HorizontalElementsTest, SuperAlignmentElementsBuiltFromPointsAndRecords) {
    // As the super alignment reader builds them: element k runs between points k-1 and k of the
    // data_2d block, an arc is made on its chord, a transition record gives its radii and length,
    // and the bearings the records leave open are completed. The points: (1000, 5000); 120 north;
    // the end of a right arc of radius 200 turning 0.6 about (1200, 5120); the end of a 60 long
    // transition from that radius to a straight (worked out here by integrating its curvature,
    // 1/200 falling to 0, from heading 0.6); 100 on along its end heading 0.6 + 60 / (2 200).
    const double r = 200, l = 60, arcTurn = 0.6, spiralTurn = l / (2 * r);
    const auto heading = [&](double u) { return arcTurn + u / r - u * u / (2 * l * r); };
    const double arcEndX = 1200 - r * std::cos(arcTurn), arcEndY = 5120 + r * std::sin(arcTurn);
    const double spiralEndX = arcEndX + Simpson([&](double u) { return std::sin(heading(u)); }, 0, l, 2000);
    const double spiralEndY = arcEndY + Simpson([&](double u) { return std::cos(heading(u)); }, 0, l, 2000);
    const double endHeading = arcTurn + spiralTurn;
    const TIPList points = {
        Ip(1000, 5000), Ip(1000, 5120), Ip(arcEndX, arcEndY), Ip(spiralEndX, spiralEndY),
        Ip(spiralEndX + 100 * std::sin(endHeading), spiralEndY + 100 * std::cos(endHeading))};

    THorizontalAlignment a;
    const auto between = [&](std::size_t k) {
        THorizElement e;
        e.StartX = points[k - 1].X;
        e.StartY = points[k - 1].Y;
        e.EndX = points[k].X;
        e.EndY = points[k].Y;
        return e;
    };
    const auto append = [&](THorizElement e) {
        e.StartChainage = a.Elements.empty() ? 2000 : a.Elements.back().EndChainage;
        e.EndChainage = e.StartChainage + e.Length;
        a.Elements.push_back(e);
    };
    THorizElement straight = between(1);
    straight.StartBearing = straight.EndBearing = 0;
    straight.Length = 120;
    append(straight);
    THorizElement arc = between(2);
    double chord = 0;
    ASSERT_TRUE(ArcOnChord(arc, r, false, false, chord));
    append(arc);
    THorizElement spiral = between(3);
    spiral.Kind = heExitSpiral;
    spiral.StartRadius = r;
    spiral.RightHand = true;
    spiral.Length = l;
    spiral.StartBearing = a.Elements.back().EndBearing;
    append(spiral);
    THorizElement last = between(4);
    double bearing = 0, distance = 0;
    BearingDistance(bearing, distance, last.StartY, last.StartX, last.EndY, last.EndX);
    last.StartBearing = last.EndBearing = bearing;
    last.Length = distance;
    append(last);
    CompleteBearings(a);
    ExpectSelfConsistent(a);

    // The arc: T = 200 tan(0.3) north of its start to its PI.
    const TElementDescription arcSays = DescribeElement(a.Elements[1]);
    ExpectAt(arcSays.Centre, 1200, 5120, 1e-9, "centre");
    ExpectAt(arcSays.PI, 1000, 5120 + r * std::tan(arcTurn / 2), 1e-9, "arc PI");
    EXPECT_NEAR(arcSays.Turn, arcTurn, 1e-12);
    // The transition: from radius 200 to none, turning 60 / 400.
    const TElementDescription spiralSays = DescribeElement(a.Elements[2]);
    EXPECT_EQ(spiralSays.StartRadius, r);
    EXPECT_EQ(spiralSays.EndRadius, N);
    EXPECT_NEAR(spiralSays.Turn, spiralTurn, 1e-12);
    // The road passes through every point of the block at the chainages of the element ends.
    for (std::size_t k = 0; k < points.size(); ++k) {
        SCOPED_TRACE(testing::Message() << "point " << k);
        const double ch = k == 0 ? a.Elements[0].StartChainage : a.Elements[k - 1].EndChainage;
        double x = 0, y = 0;
        a.PointAt(x, y, ch);
        EXPECT_NEAR(x, points[k].X, 1e-6);
        EXPECT_NEAR(y, points[k].Y, 1e-6);
    }
}

} // namespace
} // namespace genioconv
