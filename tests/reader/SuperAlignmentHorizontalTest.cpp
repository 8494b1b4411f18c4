#include "reader/SuperAlignmentHorizontal.h"

#include "base/Basics.h"
#include "geometry/HorizontalAlignment.h"
#include "geometry/Utils.h"

#include <cmath>
#include <cstddef>
#include <gtest/gtest.h>
#include <string>

using namespace genioconv;

namespace {

constexpr double PiD = 3.14159265358979323846;
constexpr double Degree = PiD / 180;

// Tolerances per quantity.
constexpr double LengthTolerance = 1e-9; // lengths, chainages, coordinates (file units)
constexpr double AngleTolerance = 1e-12; // bearings (radians)

InputLines Text(const std::string& text) {
    return InputLines::FromBytes(text);
}

TIPList Points(std::initializer_list<std::pair<double, double>> xy) {
    TIPList points;
    for (const auto& [x, y] : xy) {
        TIPElement point;
        point.X = x;
        point.Y = y;
        points.push_back(point);
    }
    return points;
}

// Angles compared on the circle, so that 2*pi - 1e-15 and 0 agree.
void ExpectBearing(double actual, double expected, const char* what) {
    const double difference = std::remainder(actual - expected, 2 * PiD);
    EXPECT_NEAR(difference, 0, AngleTolerance) << what << ": " << actual << " vs " << expected;
    EXPECT_GE(actual, 0) << what;
    EXPECT_LE(actual, 2 * PiD) << what; // may be the double nearest 2 pi, which lies below 2 pi
}

// An arc element checked against its own circle, by plain trigonometry: the centre lies R to the
// right of the start (left for a left-hand arc), square to the start bearing; it must lie R from the
// end point too, the end bearing must be square to the radius there, and the length must be R times
// the turn from the start bearing to the end bearing.
void ExpectArcOnItsCircle(const THorizElement& arc) {
    ASSERT_EQ(arc.Kind, heArc);
    const double r = arc.StartRadius;
    EXPECT_EQ(arc.EndRadius, r);
    const double side = arc.RightHand ? PiD / 2 : -PiD / 2;
    const double centreX = arc.StartX + r * std::sin(arc.StartBearing + side);
    const double centreY = arc.StartY + r * std::cos(arc.StartBearing + side);
    EXPECT_NEAR(std::hypot(arc.EndX - centreX, arc.EndY - centreY), r, 1e-9 * r);
    // The end tangent, turned by a quarter toward the centre, points at the centre.
    const double toCentreX = arc.EndX + r * std::sin(arc.EndBearing + side);
    const double toCentreY = arc.EndY + r * std::cos(arc.EndBearing + side);
    EXPECT_NEAR(toCentreX, centreX, 1e-9 * r);
    EXPECT_NEAR(toCentreY, centreY, 1e-9 * r);
    double turn = arc.RightHand ? arc.EndBearing - arc.StartBearing : arc.StartBearing - arc.EndBearing;
    if (turn <= 0)
        turn += 2 * PiD;
    EXPECT_NEAR(arc.Length, r * turn, 1e-9 * r);
}

struct ElementExpectation {
    THorizElementKind kind;
    double startBearing;
    double endBearing;
    double startRadius;
    double endRadius;
    double length;
    double startChainage;
    bool rightHand;
};

void ExpectElement(const THorizElement& e, const ElementExpectation& x) {
    EXPECT_EQ(e.Kind, x.kind);
    if (x.startBearing == NullValue)
        EXPECT_EQ(e.StartBearing, NullValue);
    else
        ExpectBearing(e.StartBearing, x.startBearing, "start bearing");
    if (x.endBearing == NullValue)
        EXPECT_EQ(e.EndBearing, NullValue);
    else
        ExpectBearing(e.EndBearing, x.endBearing, "end bearing");
    if (x.startRadius == NullValue)
        EXPECT_EQ(e.StartRadius, NullValue);
    else
        EXPECT_NEAR(e.StartRadius, x.startRadius, LengthTolerance);
    if (x.endRadius == NullValue)
        EXPECT_EQ(e.EndRadius, NullValue);
    else
        EXPECT_NEAR(e.EndRadius, x.endRadius, LengthTolerance);
    EXPECT_NEAR(e.Length, x.length, LengthTolerance);
    EXPECT_NEAR(e.StartChainage, x.startChainage, LengthTolerance);
    EXPECT_NEAR(e.EndChainage, x.startChainage + x.length, LengthTolerance);
    EXPECT_EQ(e.RightHand, x.rightHand);
}

// The three points of the straight-then-arc example: a straight north from (0, 0) to (0, 100),
// then an arc to (100, 200).
TIPList StraightThenArcPoints() {
    return Points({{0, 0}, {0, 100}, {100, 200}});
}

std::string StraightThenArc(const std::string& radiusLine, const std::string& flagLine) {
    return "geometry_data {\n"
           "  straight {\n"
           "  }\n"
           "  arc {\n"
           "    " +
           radiusLine +
           "\n"
           "    " +
           flagLine +
           "\n"
           "  }\n"
           "}\n"
           "after\n";
}

// A spiral block with its nine value lines.
std::string SpiralBlock(const std::string& leading, const std::string& s1, const std::string& r1,
                        const std::string& a1, const std::string& s2, const std::string& r2,
                        const std::string& a2) {
    return "  spiral {\n"
           "    type clothoid\n"
           "    leading " +
           leading +
           "\n"
           "    start_length " +
           s1 +
           "\n"
           "    start_radius " +
           r1 +
           "\n"
           "    start_angle " +
           a1 +
           "\n"
           "    end_length " +
           s2 +
           "\n"
           "    end_radius " +
           r2 +
           "\n"
           "    end_angle " +
           a2 +
           "\n"
           "  }\n";
}

// A curve block: thirteen lines, the radius on the sixth and the length on the seventh.
std::string CurveBlock(const std::string& leading, const std::string& radius, const std::string& length) {
    return "  curve {\n"
           "    type clothoid\n"
           "    leading " +
           leading +
           "\n"
           "    unused 1\n"
           "    unused 2\n"
           "    radius " +
           radius +
           "\n"
           "    length " +
           length +
           "\n"
           "    unused 7\n"
           "    unused 8\n"
           "    unused 9\n"
           "    unused 10\n"
           "    unused 11\n"
           "  }\n";
}

} // namespace

TEST(SuperAlignmentHorizontal, PointsTakeLinesOfExactlyTwoNumbers) {
    const InputLines lines = Text("data_2d {\n"
                                  "  10.5 20.25\n"
                                  "  1 2 3\n"  // three values: no point
                                  "  7\n"      // one value: no point
                                  "  abc 7\n"  // unreadable: no point
                                  "\n"         // blank: no point
                                  "-3   4e2\n" // several blanks act as one
                                  "}\n"
                                  "99 99\n");
    TIPList points;
    std::size_t index = 0;
    ReadHorizontalPoints(lines, index, points);
    EXPECT_EQ(index, 7u); // the closing line
    ASSERT_EQ(points.size(), 2u);
    EXPECT_EQ(points[0].Kind, ipNoCurve);
    EXPECT_EQ(points[0].X, 10.5);
    EXPECT_EQ(points[0].Y, 20.25);
    EXPECT_EQ(points[1].X, -3);
    EXPECT_EQ(points[1].Y, 400);
    EXPECT_EQ(points[1].Radius, NullValue);
}

TEST(SuperAlignmentHorizontal, PointsAppendToThoseReadBefore) {
    const InputLines lines = Text("x\ndata_2d {\n 1 2\n }");
    TIPList points = Points({{5, 6}});
    std::size_t index = 1;
    ReadHorizontalPoints(lines, index, points);
    EXPECT_EQ(index, 3u);
    ASSERT_EQ(points.size(), 2u);
    EXPECT_EQ(points[1].X, 1);
}

TEST(SuperAlignmentHorizontal, PointsBlockCutShortByTheEndOfTheInput) {
    const InputLines lines = Text("data_2d {\n 1 2\n 3 4");
    TIPList points;
    std::size_t index = 0;
    ReadHorizontalPoints(lines, index, points);
    EXPECT_EQ(index, 2u); // the last line
    EXPECT_EQ(points.size(), 2u);
}

TEST(SuperAlignmentHorizontal, StraightThenArcCases) {
    // The chord of the arc runs from (0, 100) to (100, 200): bearing pi/4, length 100 sqrt 2.
    // A radius of 100 gives h = pi/2 - arccos(sqrt(2)/2) = pi/4: a quarter circle of length 50 pi
    // about (100, 100) turning right, or about (0, 200) turning left; the major arc about (0, 200)
    // turns right through 270 degrees.
    struct Case {
        const char* radiusLine;
        const char* flagLine;
        double startBearing, endBearing, length;
        bool rightHand;
    } cases[] = {
        {"radius 100", "major_radius false", 0, PiD / 2, 50 * PiD, true},
        {"radius -100", "major_radius 0", PiD / 2, 0, 50 * PiD, false},
        {"radius 100", "major_radius true", 3 * PiD / 2, PiD, 150 * PiD, true},
        {"radius 100", "major 1", 0, PiD / 2, 50 * PiD, true}, // flag line without RADIUS: minor
        {"radius 100", "", 0, PiD / 2, 50 * PiD, true},        // blank flag line: minor
        {"radius -100", "major_radius yes", PiD, 3 * PiD / 2, 150 * PiD, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.radiusLine) + " / " + c.flagLine);
        const InputLines lines = Text(StraightThenArc(c.radiusLine, c.flagLine));
        THorizontalAlignment h;
        std::size_t index = 0;
        ReadHorizontalGeometry(lines, index, StraightThenArcPoints(), h, 1000);
        EXPECT_EQ(index, 7u); // the closing line of the geometry block
        ASSERT_EQ(h.Elements.size(), 2u);
        ExpectElement(h.Elements[0], {heStraight, 0, 0, NullValue, NullValue, 100, 1000, true});
        ExpectElement(h.Elements[1],
                      {heArc, c.startBearing, c.endBearing, 100, 100, c.length, 1100, c.rightHand});
        ExpectArcOnItsCircle(h.Elements[1]);
        const THorizElement& arc = h.Elements[1];
        EXPECT_EQ(arc.StartX, 0);
        EXPECT_EQ(arc.StartY, 100);
        EXPECT_EQ(arc.EndX, 100);
        EXPECT_EQ(arc.EndY, 200);
    }
}

TEST(SuperAlignmentHorizontal, QuarterCircleCentreIsRadiusFromBothTangentPoints) {
    const InputLines lines = Text(StraightThenArc("radius 100", "major_radius false"));
    THorizontalAlignment h;
    std::size_t index = 0;
    ReadHorizontalGeometry(lines, index, StraightThenArcPoints(), h, 1000);
    ASSERT_EQ(h.Elements.size(), 2u);
    const THorizElement& arc = h.Elements[1];
    // Turning right from bearing 0 the centre lies east of the start point: (100, 100).
    EXPECT_NEAR(std::hypot(arc.StartX - 100, arc.StartY - 100), 100, LengthTolerance);
    EXPECT_NEAR(std::hypot(arc.EndX - 100, arc.EndY - 100), 100, LengthTolerance);
    EXPECT_NEAR(arc.EndChainage, 1100 + 157.0796327, 1e-7);
}

TEST(SuperAlignmentHorizontal, SpiralBlocks) {
    // Entry: from a straight heading 0 degrees of bearing (90 counter-clockwise from east) into a
    // left-hand radius of 300 at bearing -10 degrees. Exit: the same block read backwards.
    struct Case {
        const char* leading;
        ElementExpectation expected;
    } cases[] = {
        {"true", {heEntrySpiral, 0, 350 * Degree, NullValue, 300, 60, 500, false}},
        {"false", {heExitSpiral, 170 * Degree, PiD, 300, NullValue, 60, 500, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.leading);
        const InputLines lines =
            Text("geometry_data {\n" + SpiralBlock(c.leading, "0", "0", "90", "60", "-300", "100") + "}\n");
        THorizontalAlignment h;
        std::size_t index = 0;
        ReadHorizontalGeometry(lines, index, Points({{0, 0}, {-5, 60}}), h, 500);
        EXPECT_EQ(index, 11u);
        ASSERT_EQ(h.Elements.size(), 1u);
        ExpectElement(h.Elements[0], c.expected);
        EXPECT_EQ(h.Elements[0].EndX, -5);
        EXPECT_EQ(h.Elements[0].EndY, 60);
    }
    EXPECT_NEAR(350 * Degree, 6.1087, 1e-4);
    EXPECT_NEAR(170 * Degree, 2.9671, 1e-4);
}

TEST(SuperAlignmentHorizontal, SpiralSenseAndRadiiFromTheSecondRadius) {
    // Offsets s1 = 20 and s2 = 80 give a length of 60; r1 = 1000 and r2 = 400 (right-hand) between
    // two curves; the angles 45 and 40 degrees give bearings 45 and 50 degrees.
    struct Case {
        const char* leading;
        const char* r2;
        ElementExpectation expected;
    } cases[] = {
        {"yes", "400", {heEntrySpiral, 45 * Degree, 50 * Degree, 1000, 400, 60, 0, true}},
        {"no", "400", {heExitSpiral, 230 * Degree, 225 * Degree, 400, 1000, 60, 0, false}},
        // r2 unreadable: no radius, counted as positive.
        {"1", "none", {heEntrySpiral, 45 * Degree, 50 * Degree, 1000, NullValue, 60, 0, true}},
        {"0", "none", {heExitSpiral, 230 * Degree, 225 * Degree, NullValue, 1000, 60, 0, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.leading) + " " + c.r2);
        const InputLines lines =
            Text("geometry_data {\n" + SpiralBlock(c.leading, "20", "-1000", "45", "80", c.r2, "40") + "}\n");
        THorizontalAlignment h;
        std::size_t index = 0;
        ReadHorizontalGeometry(lines, index, Points({{0, 0}, {40, 40}}), h, 0);
        ASSERT_EQ(h.Elements.size(), 1u);
        ExpectElement(h.Elements[0], c.expected);
    }
}

TEST(SuperAlignmentHorizontal, SpiralUnreadableValuesTakeTheirDefaults) {
    // After a straight of bearing pi/4: s1 unreadable is 0, r1 unreadable is no radius, an
    // unreadable angle continues the straight's end bearing (plus a half turn for an exit spiral).
    const std::string text = "geometry_data {\n"
                             "  straight {\n"
                             "  }\n" +
                             SpiralBlock("true", "x", "?", "-", "75", "250", "30") +
                             SpiralBlock("false", "10", "-250", "40", "70", "", "north") + "}\n";
    THorizontalAlignment h;
    std::size_t index = 0;
    ReadHorizontalGeometry(Text(text), index, Points({{0, 0}, {10, 10}, {20, 30}, {40, 40}}), h, 0);
    EXPECT_EQ(index, 23u);
    ASSERT_EQ(h.Elements.size(), 3u);
    const double straight = PiD / 4;
    const double straightLength = 10 * std::sqrt(2.0);
    ExpectElement(h.Elements[1],
                  {heEntrySpiral, straight, 60 * Degree, NullValue, 250, 75, straightLength, true});
    // The exit spiral's second angle continues the entry spiral's end bearing (60 degrees), turned
    // by a half circle; its first angle, 40 degrees, gives 50 + 180.
    ExpectElement(h.Elements[2],
                  {heExitSpiral, 240 * Degree, 230 * Degree, NullValue, 250, 60, straightLength + 75, false});
}

TEST(SuperAlignmentHorizontal, CurveAfterAStraight) {
    // A straight of bearing 0.5 (100 long), then a left-hand curve block of radius 250 and length 80.
    const TIPList forward = Points({{0, 0}, {100 * std::sin(0.5), 100 * std::cos(0.5)}, {80, 120}});
    const std::string text = "geometry_data {\n"
                             "  straight {\n"
                             "  }\n" +
                             CurveBlock("true", "-250", "80") + "}\n";
    THorizontalAlignment h;
    std::size_t index = 0;
    ReadHorizontalGeometry(Text(text), index, forward, h, 20);
    EXPECT_EQ(index, 16u);
    ASSERT_EQ(h.Elements.size(), 2u);
    ExpectElement(h.Elements[0], {heStraight, 0.5, 0.5, NullValue, NullValue, 100, 20, true});
    // The last element keeps its missing end bearing.
    ExpectElement(h.Elements[1], {heEntrySpiral, 0.5, NullValue, NullValue, 250, 80, 120, false});
}

TEST(SuperAlignmentHorizontal, CurveBetweenStraightsGetsBothBearings) {
    // An exit curve block (radius 300, positive: the exit spiral turns left as written) between a
    // straight heading north and a straight heading east: its end bearing is filled from the next
    // straight's start bearing.
    const std::string text = "geometry_data {\n"
                             "  straight {\n"
                             "  }\n" +
                             CurveBlock("false", "300", "bad") +
                             "  straight {\n"
                             "  }\n"
                             "}\n";
    THorizontalAlignment h;
    std::size_t index = 0;
    ReadHorizontalGeometry(Text(text), index, Points({{0, 0}, {0, 50}, {30, 90}, {130, 90}}), h, 0);
    EXPECT_EQ(index, 18u);
    ASSERT_EQ(h.Elements.size(), 3u);
    ExpectElement(h.Elements[1], {heExitSpiral, 0, PiD / 2, 300, NullValue, 0, 50, false});
    ExpectElement(h.Elements[2], {heStraight, PiD / 2, PiD / 2, NullValue, NullValue, 100, 50, true});
}

TEST(SuperAlignmentHorizontal, CurveUnreadableRadiusIsNoRadiusAndCountsAsPositive) {
    const std::string text = "geometry_data {\n  straight {\n  }\n" + CurveBlock("true", "r", "12.5") + "}\n";
    THorizontalAlignment h;
    std::size_t index = 0;
    ReadHorizontalGeometry(Text(text), index, Points({{0, 0}, {0, 10}, {5, 20}}), h, 0);
    ASSERT_EQ(h.Elements.size(), 2u);
    ExpectElement(h.Elements[1], {heEntrySpiral, 0, NullValue, NullValue, NullValue, 12.5, 10, true});
}

TEST(SuperAlignmentHorizontal, ElementsThatNeedALastElementOfAnEmptyListEndTheRun) {
    const TIPList points = Points({{0, 0}, {0, 10}, {5, 20}});
    const std::string cases[] = {
        // A curve block as element 1 continues a direction that does not exist.
        "geometry_data {\n" + CurveBlock("true", "100", "10") + "}\n",
        // A spiral as element 1 whose angle cannot be read.
        "geometry_data {\n" + SpiralBlock("true", "0", "0", "?", "10", "100", "80") + "}\n",
        // A blank line uses up element number 1, so the straight is element 2 and starts where the
        // last element ends, which does not exist.
        "geometry_data {\n\n  straight {\n  }\n}\n",
    };
    for (const std::string& text : cases) {
        SCOPED_TRACE(text);
        THorizontalAlignment h;
        std::size_t index = 0;
        try {
            ReadHorizontalGeometry(Text(text), index, points, h, 0);
            ADD_FAILURE() << "no exception";
        } catch (const RunError& error) {
            EXPECT_STREQ(error.what(), "List index out of bounds (-1)");
        }
    }
}

TEST(SuperAlignmentHorizontal, ElementNumbersCountEveryLineThatIsNoBlock) {
    // The blank line after the first straight uses up element 2: the second straight is element 3,
    // from point 2 to point 3, and starts where element 1 ends.
    const InputLines lines = Text("geometry_data {\n  straight {\n  }\n\n  straight {\n  }\n}\n");
    THorizontalAlignment h;
    std::size_t index = 0;
    ReadHorizontalGeometry(lines, index, Points({{0, 0}, {0, 10}, {0, 30}, {40, 30}}), h, 0);
    EXPECT_EQ(index, 6u);
    ASSERT_EQ(h.Elements.size(), 2u);
    EXPECT_EQ(h.Elements[1].StartY, 30);
    ExpectElement(h.Elements[1], {heStraight, PiD / 2, PiD / 2, NullValue, NullValue, 40, 10, true});
}

TEST(SuperAlignmentHorizontal, ExtraBlockBeyondThePointsBuildsNothing) {
    const std::string text = "geometry_data {\n"
                             "  straight {\n"
                             "  }\n"
                             "  arc {\n"
                             "    radius 5\n"
                             "    major_radius 0\n"
                             "  }\n" +
                             SpiralBlock("true", "0", "0", "90", "10", "100", "80") +
                             CurveBlock("true", "1", "1") + "}\n";
    THorizontalAlignment h;
    std::size_t index = 0;
    ReadHorizontalGeometry(Text(text), index, Points({{0, 0}, {0, 10}}), h, 0);
    EXPECT_EQ(index, 30u);
    ASSERT_EQ(h.Elements.size(), 1u);
    EXPECT_EQ(h.Elements[0].Kind, heStraight);
}

TEST(SuperAlignmentHorizontal, ArcLineWithoutRadiusBuildsNothingAndMovesThreeLines) {
    // The malformed arc is element 2; the straight three lines after its opening line is element 3.
    const InputLines lines = Text("geometry_data {\n"
                                  "  straight {\n"
                                  "  }\n"
                                  "  arc {\n"
                                  "    centre 5\n"
                                  "  }\n"
                                  "  straight {\n"
                                  "  }\n"
                                  "}\n");
    THorizontalAlignment h;
    std::size_t index = 0;
    ReadHorizontalGeometry(lines, index, Points({{0, 0}, {0, 10}, {0, 20}, {0, 50}}), h, 0);
    EXPECT_EQ(index, 8u);
    ASSERT_EQ(h.Elements.size(), 2u);
    ExpectElement(h.Elements[1], {heStraight, 0, 0, NullValue, NullValue, 30, 10, true});
    EXPECT_EQ(h.Elements[1].StartY, 20);
}

TEST(SuperAlignmentHorizontal, MalformedSpiralAndCurveBlocksMoveByTheirAdvance) {
    // A spiral without its TYPE line moves on ten lines, without its LEADING line four lines; a curve
    // without LEADING four lines. Each builds nothing, and the straight that follows is read at the
    // line where the advance lands.
    struct Case {
        std::string block;
        std::size_t closingLine;
    } cases[] = {
        {"  spiral {\n    kind x\n" + std::string(7, '\n') + "  }\n", 15},
        {"  spiral {\n    type x\n    lead x\n  }\n", 9},
        {"  curve {\n    type x\n    lead x\n  }\n", 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.block);
        const std::string text = "geometry_data {\n  straight {\n  }\n" + c.block + "  straight {\n  }\n}\n";
        THorizontalAlignment h;
        std::size_t index = 0;
        ReadHorizontalGeometry(Text(text), index, Points({{0, 0}, {0, 10}, {0, 20}, {0, 50}}), h, 0);
        EXPECT_EQ(index, c.closingLine);
        ASSERT_EQ(h.Elements.size(), 2u);
        EXPECT_EQ(h.Elements[1].StartY, 20); // element 3
        EXPECT_NEAR(h.Elements[1].StartChainage, 10, LengthTolerance);
    }
}

TEST(SuperAlignmentHorizontal, ReadingStopsWhenTheLastLineReadClosesABlock) {
    // An arc block of three lines: its flag line is the arc's closing line, so the reading stops
    // after the arc (a minor one) and leaves the index one before where the next block would start,
    // on the straight's opening line; the straight is not read.
    const InputLines lines = Text("geometry_data {\n"
                                  "  arc {\n"
                                  "    radius 100\n"
                                  "  }\n"
                                  "  straight {\n"
                                  "  }\n"
                                  "}\n");
    THorizontalAlignment h;
    std::size_t index = 0;
    ReadHorizontalGeometry(lines, index, Points({{0, 100}, {100, 200}, {100, 300}}), h, 0);
    EXPECT_EQ(index, 4u);
    ASSERT_EQ(h.Elements.size(), 1u);
    ExpectElement(h.Elements[0], {heArc, 0, PiD / 2, 100, 100, 50 * PiD, 0, true});
}

TEST(SuperAlignmentHorizontal, GeometryBlockCutShortByTheEndOfTheInput) {
    // The straight's second line is missing: the index ends on the last line.
    THorizontalAlignment h;
    std::size_t index = 0;
    ReadHorizontalGeometry(Text("geometry_data {\n  straight {"), index, Points({{0, 0}, {0, 10}}), h, 0);
    EXPECT_EQ(index, 1u);
    EXPECT_EQ(h.Elements.size(), 1u);
    // An opening line that is the last line of the input reads nothing.
    index = 0;
    ReadHorizontalGeometry(Text("geometry_data {"), index, Points({{0, 0}, {0, 10}}), h, 0);
    EXPECT_EQ(index, 0u);
    EXPECT_EQ(h.Elements.size(), 1u);
}

TEST(SuperAlignmentHorizontal, ElementOneStartsAtTheStartChainageAfterEarlierBlocks) {
    // Element 1 of a second geometry block starts at the caller's start chainage again; its element 2
    // continues from the last element in the list.
    const InputLines lines = Text("geometry_data {\n  straight {\n  }\n  straight {\n  }\n}\n");
    THorizontalAlignment h;
    std::size_t index = 0;
    const TIPList points = Points({{0, 0}, {0, 10}, {0, 30}});
    ReadHorizontalGeometry(lines, index, points, h, 100);
    index = 0;
    ReadHorizontalGeometry(lines, index, points, h, 100);
    ASSERT_EQ(h.Elements.size(), 4u);
    EXPECT_EQ(h.Elements[2].StartChainage, 100);
    EXPECT_EQ(h.Elements[3].StartChainage, 110);
}

TEST(SuperAlignmentHorizontal, ImpossibleArcsEndTheRun) {
    // Radius 40 cannot span the chord of 141.42; an unreadable radius counts as 0.
    const char* radiusLines[] = {"radius 40", "radius abc", "radius 0"};
    for (const char* radiusLine : radiusLines) {
        SCOPED_TRACE(radiusLine);
        THorizontalAlignment h;
        std::size_t index = 0;
        try {
            ReadHorizontalGeometry(Text(StraightThenArc(radiusLine, "major_radius 0")), index,
                                   StraightThenArcPoints(), h, 0);
            ADD_FAILURE() << "no exception";
        } catch (const RunError& error) {
            EXPECT_NE(std::string(error.what()).find("Invalid floating point operation"), std::string::npos)
                << error.what();
            EXPECT_EQ(error.Line(), 5); // the radius line
        }
        for (const THorizElement& e : h.Elements)
            EXPECT_TRUE(std::isfinite(e.Length) && std::isfinite(e.StartBearing));
    }
}

TEST(SuperAlignmentHorizontal, GeometryArcHasNoSemicircleTolerance) {
    // A chord of 200.000001 on radius 100 is a hair longer than the diameter.
    const TIPList points = Points({{0, 0}, {200.000001, 0}});
    const InputLines lines = Text("geometry_data {\n  arc {\n    radius 100\n    major_radius 0\n  }\n}\n");
    THorizontalAlignment h;
    std::size_t index = 0;
    EXPECT_THROW(ReadHorizontalGeometry(lines, index, points, h, 0), RunError);
}

TEST(SuperAlignmentHorizontal, FillMissingBearingsSkipsTheEnds) {
    THorizontalAlignment h;
    h.Elements.resize(4);
    h.Elements[0].StartBearing = NullValue;
    h.Elements[0].EndBearing = 1;
    h.Elements[1].StartBearing = NullValue;
    h.Elements[1].EndBearing = NullValue;
    h.Elements[2].StartBearing = NullValue;
    h.Elements[2].EndBearing = NullValue;
    h.Elements[3].StartBearing = 4;
    h.Elements[3].EndBearing = NullValue;
    FillMissingBearings(h);
    EXPECT_EQ(h.Elements[0].StartBearing, NullValue); // the first element is never filled
    EXPECT_EQ(h.Elements[1].StartBearing, 1);
    EXPECT_EQ(h.Elements[1].EndBearing, NullValue);   // element 2 had no start bearing yet
    EXPECT_EQ(h.Elements[2].StartBearing, NullValue); // element 1 had no end bearing
    EXPECT_EQ(h.Elements[2].EndBearing, 4);
    EXPECT_EQ(h.Elements[3].EndBearing, NullValue); // the last element is never filled
}

namespace {

// Four points for the radius data: a straight north, then a chord of 100 sqrt 2 at bearing pi/4,
// then a chord of 100 due east.
TIPList RadiusPoints() {
    return Points({{0, 0}, {0, 100}, {100, 200}, {200, 200}});
}

// Half the central angle of an arc of radius r on a chord of length l, by arcsine.
double HalfAngle(double r, double l) {
    return std::asin(l / 2 / r);
}

} // namespace

TEST(SuperAlignmentHorizontal, RadiusDataCases) {
    const double h2 = HalfAngle(250, 100 * std::sqrt(2.0));
    const double h3 = HalfAngle(250, 100);
    const double straight = 100;
    const ElementExpectation minor2 = {heArc, PiD / 4 - h2, PiD / 4 + h2, 250, 250, 500 * h2, straight, true};
    const ElementExpectation major2 = {heArc, PiD / 4 + h2 + PiD,       PiD / 4 - h2 - PiD, 250,
                                       250,   250 * (2 * PiD - 2 * h2), straight,           true};
    struct Case {
        const char* text;
        std::size_t lastLine;
        ElementExpectation second;
    } cases[] = {
        {"radius_data {\n 0 250 -250\n}\nnext\n", 2, minor2},
        {"radius_data {\n 0 250\n -250\n}\nnext\n", 3, minor2}, // radii over several lines
        {"radius_data {\n 0 250 -250\n}\nmajor_data {\n 0 yes 0\n}\nnext\n", 5, major2},
        {"radius_data {\n 0 250 -250\n}\nmajor_data {\n false\n true\n no\n}\n", 7, major2},
        {"radius_data {\n 0 250 -250\n}\nmajor_data {\n 0 0 0\n}\n", 5, minor2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        THorizontalAlignment h;
        std::size_t index = 0;
        ReadRadiusData(Text(c.text), index, RadiusPoints(), h, 0);
        EXPECT_EQ(index, c.lastLine);
        ASSERT_EQ(h.Elements.size(), 3u);
        ExpectElement(h.Elements[0], {heStraight, 0, 0, NullValue, NullValue, 100, 0, true});
        ExpectElement(h.Elements[1], c.second);
        ExpectArcOnItsCircle(h.Elements[1]);
        const double start3 = 100 + c.second.length;
        ExpectElement(h.Elements[2], {heArc, PiD / 2 + h3, PiD / 2 - h3, 250, 250, 500 * h3, start3, false});
        ExpectArcOnItsCircle(h.Elements[2]);
    }
}

TEST(SuperAlignmentHorizontal, RadiusDataDefaultsAndLimits) {
    // An unreadable radius is a straight; radii beyond the last point pair are ignored.
    THorizontalAlignment h;
    std::size_t index = 0;
    ReadRadiusData(Text("radius_data {\n abc 0 0 250 250\n}"), index, RadiusPoints(), h, 7);
    EXPECT_EQ(index, 2u);
    ASSERT_EQ(h.Elements.size(), 3u);
    for (const THorizElement& e : h.Elements)
        EXPECT_EQ(e.Kind, heStraight);
    EXPECT_NEAR(h.Elements[2].EndChainage, 7 + 100 + 100 * std::sqrt(2.0) + 100, LengthTolerance);
}

TEST(SuperAlignmentHorizontal, RadiusDataSemicircleTolerance) {
    // A chord of 200 on radius 100.0000005 is within 1e-6 of the diameter: a half circle, turning
    // right from due south to due north.
    THorizontalAlignment h;
    std::size_t index = 0;
    ReadRadiusData(Text("radius_data {\n 100.0000005\n}\n"), index, Points({{0, 0}, {200, 0}}), h, 0);
    ASSERT_EQ(h.Elements.size(), 1u);
    ExpectElement(h.Elements[0], {heArc, 0, PiD, 100.0000005, 100.0000005, 100.0000005 * PiD, 0, true});
    // 1e-5 shorter than the half chord is beyond the tolerance: no arc.
    THorizontalAlignment impossible;
    index = 0;
    EXPECT_THROW(ReadRadiusData(Text("radius_data {\n 99.99999\n}\n"), index, Points({{0, 0}, {200, 0}}),
                                impossible, 0),
                 RunError);
}

TEST(SuperAlignmentHorizontal, RadiusDataMissingFlagEndsTheRun) {
    // Two flags for three radii: the third element, an arc, has no flag (list index 2).
    THorizontalAlignment h;
    std::size_t index = 0;
    try {
        ReadRadiusData(Text("radius_data {\n 0 250 -250\n}\nmajor_data {\n 0 1\n}\n"), index, RadiusPoints(),
                       h, 0);
        ADD_FAILURE() << "no exception";
    } catch (const RunError& error) {
        EXPECT_STREQ(error.what(), "List index out of bounds (2)");
    }
    // A straight needs no flag.
    THorizontalAlignment straights;
    index = 0;
    ReadRadiusData(Text("radius_data {\n 250 0 0\n}\nmajor_data {\n 0\n}\n"), index, RadiusPoints(),
                   straights, 0);
    EXPECT_EQ(straights.Elements.size(), 3u);
}

TEST(SuperAlignmentHorizontal, PointsOnlyGiveStraights) {
    const InputLines lines = Text("data_2d {\n 0 0\n 0 100\n 100 100\n 100 -50\n}\n");
    TIPList points;
    std::size_t index = 0;
    ReadHorizontalPoints(lines, index, points);
    THorizontalAlignment h;
    StraightsFromPoints(points, h, 2000);
    ASSERT_EQ(h.Elements.size(), 3u);
    ExpectElement(h.Elements[0], {heStraight, 0, 0, NullValue, NullValue, 100, 2000, true});
    ExpectElement(h.Elements[1], {heStraight, PiD / 2, PiD / 2, NullValue, NullValue, 100, 2100, true});
    ExpectElement(h.Elements[2], {heStraight, PiD, PiD, NullValue, NullValue, 150, 2200, true});
    EXPECT_EQ(h.Elements[2].EndX, 100);
    EXPECT_EQ(h.Elements[2].EndY, -50);
}

TEST(SuperAlignmentHorizontal, CoincidentPointsGiveAZeroStraight) {
    THorizontalAlignment h;
    StraightsFromPoints(Points({{10, 10}, {10 + 5e-7, 10 + 5e-7}}), h, 0);
    ASSERT_EQ(h.Elements.size(), 1u);
    EXPECT_EQ(h.Elements[0].Length, 0);
    EXPECT_EQ(h.Elements[0].StartBearing, 0);
    EXPECT_EQ(h.Elements[0].EndChainage, 0);
}

TEST(SuperAlignmentHorizontal, FewerThanTwoPointsGiveNoStraight) {
    THorizontalAlignment h;
    StraightsFromPoints(Points({{1, 2}}), h, 0);
    StraightsFromPoints(TIPList(), h, 0);
    EXPECT_TRUE(h.Elements.empty());
}
