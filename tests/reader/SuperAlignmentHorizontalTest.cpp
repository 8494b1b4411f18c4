#include "reader/SuperAlignmentHorizontal.h"

#include "base/Basics.h"
#include "geometry/Chords.h"
#include "geometry/HorizontalAlignment.h"
#include "geometry/Utils.h"
#include "reader/LineBlock.h"
#include "reader/LineWords.h"

#include <cmath>
#include <cstddef>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <utility>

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

// A spiral block with its eight fields.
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

// A curve block as current exports write it, with fields that are not read among those that are.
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

// The block that opens the text's first line, read as geometry data: the reason it gives, or "".
std::string ReadGeometry(const std::string& text, const TIPList& points, THorizontalAlignment& h,
                         double start) {
    const InputLines lines = Text(text);
    return ReadHorizontalGeometry(lines, NestedBlockAt(lines, 0), points, h, start);
}

// A radius_data block at the top of the text, with the major_data block right after it if there is one.
std::string ReadRadii(const std::string& text, const TIPList& points, THorizontalAlignment& h, double start) {
    const InputLines lines = Text(text);
    const LineBlock radii = DataBlockAt(lines, 0);
    std::optional<LineBlock> major;
    if (radii.After() < lines.Count() && LineWords(lines[radii.After()]).Is("MAJOR_DATA"))
        major = DataBlockAt(lines, radii.After());
    return ReadRadiusData(lines, radii, major ? &*major : nullptr, points, h, start);
}

// The message of the RunError that `read` throws, with its line, or "no exception".
template <typename Read> std::pair<std::string, long> RunErrorOf(Read read) {
    try {
        read();
    } catch (const RunError& error) {
        return {error.what(), error.Line()};
    }
    return {"no exception", -1};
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
    const LineBlock block = DataBlockAt(lines, 0);
    EXPECT_EQ(block.Closing, 7u);
    ReadHorizontalPoints(lines, block, points);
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
    ReadHorizontalPoints(lines, DataBlockAt(lines, 1), points);
    ASSERT_EQ(points.size(), 2u);
    EXPECT_EQ(points[1].X, 1);
}

TEST(SuperAlignmentHorizontal, PointsBlockCutShortByTheEndOfTheInput) {
    const InputLines lines = Text("data_2d {\n 1 2\n 3 4");
    TIPList points;
    const LineBlock block = DataBlockAt(lines, 0);
    EXPECT_FALSE(block.Closed);
    ReadHorizontalPoints(lines, block, points);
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
        {"radius 100", "major 1", 3 * PiD / 2, PiD, 150 * PiD, true}, // the flag as exports write it
        {"radius 100", "major 0", 0, PiD / 2, 50 * PiD, true},
        {"radius 100", "", 0, PiD / 2, 50 * PiD, true}, // no flag: minor
        {"radius -100", "major_radius yes", PiD, 3 * PiD / 2, 150 * PiD, false},
        {"major true", "radius -100", PiD, 3 * PiD / 2, 150 * PiD, false}, // fields in any order
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.radiusLine) + " / " + c.flagLine);
        THorizontalAlignment h;
        EXPECT_EQ(ReadGeometry(StraightThenArc(c.radiusLine, c.flagLine), StraightThenArcPoints(), h, 1000),
                  "");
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
    THorizontalAlignment h;
    ReadGeometry(StraightThenArc("radius 100", "major_radius false"), StraightThenArcPoints(), h, 1000);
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
        THorizontalAlignment h;
        EXPECT_EQ(ReadGeometry("geometry_data {\n" +
                                   SpiralBlock(c.leading, "0", "0", "90", "60", "-300", "100") + "}\n",
                               Points({{0, 0}, {-5, 60}}), h, 500),
                  "");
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
        // r2 null or 0: no radius, counted as positive.
        {"1", "null", {heEntrySpiral, 45 * Degree, 50 * Degree, 1000, NullValue, 60, 0, true}},
        {"0", "0", {heExitSpiral, 230 * Degree, 225 * Degree, NullValue, 1000, 60, 0, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.leading) + " " + c.r2);
        THorizontalAlignment h;
        ReadGeometry("geometry_data {\n" + SpiralBlock(c.leading, "20", "-1000", "45", "80", c.r2, "40") +
                         "}\n",
                     Points({{0, 0}, {40, 40}}), h, 0);
        ASSERT_EQ(h.Elements.size(), 1u);
        ExpectElement(h.Elements[0], c.expected);
    }
}

TEST(SuperAlignmentHorizontal, SpiralNullValues) {
    // After a straight of bearing pi/4: r1 null is no radius, a null angle continues the last
    // element's end bearing (plus a half turn for an exit spiral).
    const std::string text = "geometry_data {\n"
                             "  straight {\n"
                             "  }\n" +
                             SpiralBlock("true", "0", "null", "null", "75", "250", "30") +
                             SpiralBlock("false", "10", "-250", "40", "70", "null", "NULL") + "}\n";
    THorizontalAlignment h;
    EXPECT_EQ(ReadGeometry(text, Points({{0, 0}, {10, 10}, {20, 30}, {40, 40}}), h, 0), "");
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

TEST(SuperAlignmentHorizontal, CurveAfterAStraightEndsWhereItsCurvatureTakesIt) {
    // A straight of bearing 0.5 (100 long), then a left-hand curve block of radius 250 and length 80
    // that ends the road. A clothoid from a straight into radius R over L turns by L / 2R:
    // 80 / 500 = 0.16 to the left, so it ends at bearing 0.34.
    const TIPList forward = Points({{0, 0}, {100 * std::sin(0.5), 100 * std::cos(0.5)}, {80, 120}});
    const std::string text = "geometry_data {\n"
                             "  straight {\n"
                             "  }\n" +
                             CurveBlock("true", "-250", "80") + "}\n";
    THorizontalAlignment h;
    EXPECT_EQ(ReadGeometry(text, forward, h, 20), "");
    ASSERT_EQ(h.Elements.size(), 2u);
    ExpectElement(h.Elements[0], {heStraight, 0.5, 0.5, NullValue, NullValue, 100, 20, true});
    ExpectElement(h.Elements[1], {heEntrySpiral, 0.5, 0.34, NullValue, 250, 80, 120, false});
}

TEST(SuperAlignmentHorizontal, CurveBetweenStraightsGetsBothBearings) {
    // An exit curve block (radius 300, positive: the exit spiral turns left as written) between a
    // straight heading north and a straight heading east: its end bearing is the next straight's
    // start bearing.
    const std::string text = "geometry_data {\n"
                             "  straight {\n"
                             "  }\n" +
                             CurveBlock("false", "300", "0") +
                             "  straight {\n"
                             "  }\n"
                             "}\n";
    THorizontalAlignment h;
    EXPECT_EQ(ReadGeometry(text, Points({{0, 0}, {0, 50}, {30, 90}, {130, 90}}), h, 0), "");
    ASSERT_EQ(h.Elements.size(), 3u);
    ExpectElement(h.Elements[1], {heExitSpiral, 0, PiD / 2, 300, NullValue, 0, 50, false});
    ExpectElement(h.Elements[2], {heStraight, PiD / 2, PiD / 2, NullValue, NullValue, 100, 50, true});
}

TEST(SuperAlignmentHorizontal, FieldsAreTakenByNameInAnyOrder) {
    // The same road written as exports write it, and with its fields reordered, unknown fields and
    // nested blocks added, blank lines and notes between the records, and records on one line:
    // the elements are the same to the last bit.
    const TIPList points = Points({{0, 0}, {0, 100}, {100, 200}, {130, 260}, {150, 330}});
    const std::string ordinary = "geometry_data {\n"
                                 "  straight {\n  }\n"
                                 "  arc {\n    radius 100\n    major 0\n  }\n" +
                                 SpiralBlock("true", "0", "0", "0", "60", "-300", "-8") +
                                 CurveBlock("false", "-300", "70") + "}\n";
    const std::string reordered =
        "geometry_data {\n"
        "  straight { }\n"
        "\n"
        "  note \"arc {\"\n"
        "  arc {\n    colour red\n    major 0\n    radius 100\n  }\n"
        "  spiral {\n    end_angle -8\n    end_radius -300\n    end_length 60\n"
        "    start_angle 0\n    start_radius 0\n    start_length 0\n"
        "    leading true\n    type \"Clothoid\"\n    style {\n      radius 5\n    }\n  }\n"
        "  curve {\n    length 70\n    mvalue 0\n    radius -300\n    leading false\n"
        "    type \"NATURAL CLOTHOID\"\n  }\n"
        "}\n";
    THorizontalAlignment a, b;
    ASSERT_EQ(ReadGeometry(ordinary, points, a, 10), "");
    ASSERT_EQ(ReadGeometry(reordered, points, b, 10), "");
    ASSERT_EQ(a.Elements.size(), 4u);
    ASSERT_EQ(b.Elements.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const THorizElement &x = a.Elements[i], &y = b.Elements[i];
        EXPECT_EQ(x.Kind, y.Kind);
        EXPECT_EQ(x.StartBearing, y.StartBearing);
        EXPECT_EQ(x.EndBearing, y.EndBearing);
        EXPECT_EQ(x.StartRadius, y.StartRadius);
        EXPECT_EQ(x.EndRadius, y.EndRadius);
        EXPECT_EQ(x.Length, y.Length);
        EXPECT_EQ(x.EndChainage, y.EndChainage);
        EXPECT_EQ(x.RightHand, y.RightHand);
    }
}

TEST(SuperAlignmentHorizontal, FieldsUnderUnknownNamesAreTakenByTheirPlace) {
    // A spiral and a curve whose values go by names this reader does not know: each value is
    // taken from its line in the 12d layout (spiral: s1 r1 a1 s2 r2 a2 on lines 3 to 8; curve:
    // radius on line 5, length on line 6), the same road as with the usual names; it is noted.
    const TIPList points = Points({{0, 0}, {0, 100}, {10, 160}, {20, 230}});
    const std::string named = "geometry_data {\n  straight {\n  }\n" +
                              SpiralBlock("true", "0", "0", "90", "60", "-300", "95") +
                              CurveBlock("false", "-300", "70") + "}\n";
    const std::string placed = "geometry_data {\n  straight {\n  }\n"
                               "  spiral {\n    type clothoid\n    leading true\n    p 0\n    q 0\n"
                               "    r 90\n    s 60\n    t -300\n    u 95\n  }\n"
                               "  curve {\n    type clothoid\n    leading false\n    x0 0\n    y0 0\n"
                               "    rad -300\n    len 70\n  }\n}\n";
    THorizontalAlignment a, b;
    ElementNotes namedNotes, placedNotes;
    const InputLines namedLines = Text(named), placedLines = Text(placed);
    ASSERT_EQ(ReadHorizontalGeometry(namedLines, NestedBlockAt(namedLines, 0), points, a, 0, &namedNotes),
              "");
    ASSERT_EQ(ReadHorizontalGeometry(placedLines, NestedBlockAt(placedLines, 0), points, b, 0, &placedNotes),
              "");
    ASSERT_EQ(a.Elements.size(), 3u);
    ASSERT_EQ(b.Elements.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const THorizElement &x = a.Elements[i], &y = b.Elements[i];
        EXPECT_EQ(x.Kind, y.Kind);
        EXPECT_EQ(x.StartBearing, y.StartBearing);
        EXPECT_EQ(x.EndBearing, y.EndBearing);
        EXPECT_EQ(x.StartRadius, y.StartRadius);
        EXPECT_EQ(x.EndRadius, y.EndRadius);
        EXPECT_EQ(x.Length, y.Length);
        EXPECT_EQ(x.RightHand, y.RightHand);
    }
    // The usual names (the curve's unused fields are its own "unused" lines: not needed, not read).
    EXPECT_FALSE(namedNotes.ReadByPlace);
    ASSERT_TRUE(placedNotes.ReadByPlace);
    EXPECT_EQ(placedNotes.ReadByPlace->Line, 3u);
    EXPECT_EQ(placedNotes.ReadByPlace->Text,
              "the fields of its spiral at line 4 go by names that are not known (p, q, r, s, t, u); their "
              "values were read by position");
}

TEST(SuperAlignmentHorizontal, ASpiralWithoutRadiiIsTheStraightBetweenItsPoints) {
    // Radius none (0 or null) at both ends: no curvature anywhere, so the element is a straight
    // from (0, 100) to (30, 140): bearing atan2(30, 40), length 50; the road goes on after it.
    const TIPList points = Points({{0, 0}, {0, 100}, {30, 140}, {30, 200}});
    const std::string text = "geometry_data {\n  straight {\n  }\n" +
                             SpiralBlock("true", "0", "0", "90", "50", "null", "null") +
                             "  straight {\n  }\n}\n";
    const InputLines lines = Text(text);
    THorizontalAlignment h;
    ElementNotes notes;
    ASSERT_EQ(ReadHorizontalGeometry(lines, NestedBlockAt(lines, 0), points, h, 0, &notes), "");
    ASSERT_EQ(h.Elements.size(), 3u);
    const double bearing = std::atan2(30.0, 40.0);
    ExpectElement(h.Elements[1], {heStraight, bearing, bearing, NullValue, NullValue, 50, 100, true});
    EXPECT_EQ(h.Elements[2].StartChainage, 150);
    ASSERT_EQ(notes.Warnings.size(), 1u);
    EXPECT_EQ(notes.Warnings[0].Line, 3u);
    EXPECT_EQ(notes.Warnings[0].Text, "its spiral at line 4 has no radius at either end; it was written as "
                                      "the straight between its points");
}

TEST(SuperAlignmentHorizontal, FewerElementsThanThePointsNeedRefuseTheRoad) {
    // Four points need three elements; two would end the road at the third point.
    const InputLines lines =
        Text("horizontal_data {\n  data_2d {\n    0 0\n    0 100\n    0 200\n    0 457\n  }\n"
             "  geometry_data {\n    straight {\n    }\n    straight {\n    }\n  }\n}\n");
    THorizontalAlignment h;
    double start = 0;
    EXPECT_EQ(ReadHorizontalData(lines, NestedBlockAt(lines, 0), h, start),
              "its geometry_data block at line 8 describes 2 elements for the 3 between its 4 points");
}

TEST(SuperAlignmentHorizontal, AFieldThatIsMissingRefusesTheRoadNamingIt) {
    // Each case: the element block after a straight, and the reason the road is not written.
    const TIPList points = Points({{0, 0}, {0, 10}, {5, 20}});
    struct Case {
        std::string block;
        const char* reason;
    } cases[] = {
        // The arc's radius goes by its name alone: a value under another name is not taken for it.
        {"  arc {\n    centre 5\n  }\n", "its arc at line 4 has no radius field"},
        {"  spiral {\n    leading 1\n  }\n", "its spiral at line 4 has no type field"},
        {"  spiral {\n    type clothoid\n  }\n", "its spiral at line 4 has no leading field"},
        {"  spiral {\n    type clothoid\n    leading 1\n    start_length 0\n  }\n",
         "its spiral at line 4 has no start_radius field"},
        {"  curve {\n    type clothoid\n    leading 1\n    length 10\n  }\n",
         "its curve at line 4 has no radius field"},
        // Read by place, the curve's radius would stand on its fifth line: the block has four.
        {"  curve {\n    type clothoid\n    leading 1\n    a 1\n    b 2\n  }\n",
         "its curve at line 4 has no radius field"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.block);
        THorizontalAlignment h;
        EXPECT_EQ(ReadGeometry("geometry_data {\n  straight {\n  }\n" + c.block + "}\n", points, h, 0),
                  c.reason);
    }
}

TEST(SuperAlignmentHorizontal, AValueThatCannotBeReadEndsTheRunNamingIt) {
    // Each case: the element block after a straight, the message and the line (1-based) it names.
    const TIPList points = Points({{0, 0}, {0, 10}, {5, 20}});
    struct Case {
        std::string block;
        const char* message;
        long line;
    } cases[] = {
        {"  arc {\n    radius abc\n  }\n",
         "'abc' is not a valid floating point value (the radius of the arc block)", 5},
        {"  arc {\n    radius null\n  }\n",
         "'null' is not a valid floating point value (the radius of the arc block)", 5},
        {SpiralBlock("1", "x", "0", "0", "10", "100", "5"),
         "'x' is not a valid floating point value (the start_length of the spiral block)", 7},
        {SpiralBlock("1", "0", "?", "0", "10", "100", "5"),
         "'?' is not a valid floating point value (the start_radius of the spiral block)", 8},
        {SpiralBlock("1", "0", "0", "north", "10", "100", "5"),
         "'north' is not a valid floating point value (the start_angle of the spiral block)", 9},
        {CurveBlock("1", "r", "12.5"),
         "'r' is not a valid floating point value (the radius of the curve block)", 9},
        {CurveBlock("1", "100", "long"),
         "'long' is not a valid floating point value (the length of the curve block)", 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.block);
        THorizontalAlignment h;
        const auto [message, line] = RunErrorOf(
            [&] { ReadGeometry("geometry_data {\n  straight {\n  }\n" + c.block + "}\n", points, h, 0); });
        EXPECT_EQ(message, c.message);
        EXPECT_EQ(line, c.line);
    }
}

TEST(SuperAlignmentHorizontal, ElementsThatCannotBeBuiltRefuseTheRoad) {
    // The element blocks read, but cannot make the road they describe: the reason, and no guess.
    const TIPList points = Points({{0, 0}, {0, 100}, {100, 200}});
    struct Case {
        std::string elements; // the second element, after a straight (or the first, where said)
        const char* reason;
    } cases[] = {
        // Radius 40 cannot span the chord of 141.42 from (0, 100) to (100, 200).
        {"  arc {\n    radius 40\n  }\n",
         "its arc at line 4 cannot span the chord of 141.4213562373095 between its points with radius 40"},
        {"  arc {\n    radius 0\n  }\n", "its arc at line 4 has radius 0"},
        {CurveBlock("true", "0", "10"), "its curve at line 4 has radius 0"},
        {CurveBlock("true", "100", "-50"), "its curve at line 4 has a negative length (-50)"},
        {SpiralBlock("true", "60", "0", "90", "10", "100", "80"),
         "its spiral at line 4 has a negative length (-50)"},
        // Transitions of other laws are not bent onto a clothoid.
        {"  curve {\n    type \"cubic parabola\"\n    leading true\n    radius 100\n    length 10\n  }\n",
         "its curve at line 4 is a transition of type \"cubic parabola\"; only clothoid transitions are "
         "converted"},
        {"  spiral {\n    type bloss\n  }\n",
         "its spiral at line 4 is a transition of type \"bloss\"; only clothoid transitions are converted"},
        {"  clothoid_arc {\n    radius 5\n  }\n",
         "its horizontal element at line 4 is a \"clothoid_arc\" block, which is not converted"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.elements);
        THorizontalAlignment h;
        EXPECT_EQ(ReadGeometry("geometry_data {\n  straight {\n  }\n" + c.elements + "}\n", points, h, 0),
                  c.reason);
    }
    // As the first element, a transition has no direction to start from.
    const struct {
        std::string element;
        const char* reason;
    } first[] = {
        {CurveBlock("true", "100", "10"),
         "its curve at line 2 is the first element; a transition given by radius "
         "and length takes its direction from the element before it"},
        {SpiralBlock("true", "0", "0", "null", "10", "100", "80"),
         "its spiral at line 2 is the first element and gives no direction to start from"},
    };
    for (const auto& c : first) {
        THorizontalAlignment h;
        EXPECT_EQ(ReadGeometry("geometry_data {\n" + c.element + "}\n", points, h, 0), c.reason);
    }
    // A chord a hair longer than the diameter: no semicircle tolerance in geometry data.
    THorizontalAlignment h;
    EXPECT_NE(ReadGeometry("geometry_data {\n  arc {\n    radius 100\n  }\n}\n",
                           Points({{0, 0}, {200.000001, 0}}), h, 0),
              "");
}

TEST(SuperAlignmentHorizontal, LinesThatAreNoBlockUseUpNoElementNumber) {
    // The blank line and the note between the straights are passed over: the second straight is
    // element 2, from point 1 to point 2.
    const std::string text = "geometry_data {\n  straight {\n  }\n\n  note x\n  straight {\n  }\n}\n";
    THorizontalAlignment h;
    EXPECT_EQ(ReadGeometry(text, Points({{0, 0}, {0, 10}, {0, 30}, {40, 30}}), h, 0), "");
    ASSERT_EQ(h.Elements.size(), 2u);
    EXPECT_EQ(h.Elements[1].StartY, 10);
    ExpectElement(h.Elements[1], {heStraight, 0, 0, NullValue, NullValue, 20, 10, true});
}

TEST(SuperAlignmentHorizontal, ExtraBlockBeyondThePointsBuildsNothing) {
    const std::string text = "geometry_data {\n"
                             "  straight {\n"
                             "  }\n"
                             "  arc {\n"
                             "    radius 5\n"
                             "  }\n" +
                             SpiralBlock("true", "0", "0", "90", "10", "100", "80") +
                             CurveBlock("true", "1", "1") + "  unknown {\n  }\n}\n";
    THorizontalAlignment h;
    EXPECT_EQ(ReadGeometry(text, Points({{0, 0}, {0, 10}}), h, 0), "");
    ASSERT_EQ(h.Elements.size(), 1u);
    EXPECT_EQ(h.Elements[0].Kind, heStraight);
}

TEST(SuperAlignmentHorizontal, GeometryBlockCutShortByTheEndOfTheInput) {
    // The straight's closing line is missing: it is still a straight.
    THorizontalAlignment h;
    EXPECT_EQ(ReadGeometry("geometry_data {\n  straight {", Points({{0, 0}, {0, 10}}), h, 0), "");
    EXPECT_EQ(h.Elements.size(), 1u);
    // An opening line that is the last line of the input reads nothing.
    EXPECT_EQ(ReadGeometry("geometry_data {", Points({{0, 0}, {0, 10}}), h, 0), "");
    EXPECT_EQ(h.Elements.size(), 1u);
}

TEST(SuperAlignmentHorizontal, ElementOneStartsAtTheStartChainageAfterEarlierBlocks) {
    // Element 1 of a second geometry block starts at the caller's start chainage again; its element 2
    // continues from the last element in the list.
    const std::string text = "geometry_data {\n  straight {\n  }\n  straight {\n  }\n}\n";
    THorizontalAlignment h;
    const TIPList points = Points({{0, 0}, {0, 10}, {0, 30}});
    ReadGeometry(text, points, h, 100);
    ReadGeometry(text, points, h, 100);
    ASSERT_EQ(h.Elements.size(), 4u);
    EXPECT_EQ(h.Elements[2].StartChainage, 100);
    EXPECT_EQ(h.Elements[3].StartChainage, 110);
}

TEST(SuperAlignmentHorizontal, CompleteBearingsFromNeighboursOrTheElementsOwnCurvature) {
    // Two transitions meeting between straights, and a transition that ends the road. A start
    // bearing comes from the element before; an end bearing from the element after when it has a
    // start bearing, else from the element's own turn: a clothoid between radius r1 and r2 (none:
    // infinite) over L turns by L (1/r1 + 1/r2) / 2.
    THorizontalAlignment h;
    h.Elements.resize(5);
    auto& e = h.Elements;
    e[0].StartBearing = e[0].EndBearing = 1; // a straight
    e[1].Kind = heEntrySpiral;               // into radius 200 over 40, turning right
    e[1].Length = 40;
    e[1].EndRadius = 200;
    e[2].Kind = heExitSpiral; // out of radius 200 over 40, turning right
    e[2].Length = 40;
    e[2].StartRadius = 200;
    e[3].StartBearing = e[3].EndBearing = 1.4; // a straight
    e[4].Kind = heEntrySpiral;                 // into radius 500 over 100, turning left, ending the road
    e[4].Length = 100;
    e[4].EndRadius = 500;
    e[4].RightHand = false;
    CompleteBearings(h);
    EXPECT_EQ(e[1].StartBearing, 1);
    EXPECT_NEAR(e[1].EndBearing, 1 + 40.0 / 400, 1e-15); // its own turn: the next start is unknown
    EXPECT_EQ(e[2].StartBearing, e[1].EndBearing);
    EXPECT_EQ(e[2].EndBearing, 1.4); // the next straight's start
    EXPECT_EQ(e[4].StartBearing, 1.4);
    EXPECT_NEAR(e[4].EndBearing, 1.4 - 100.0 / 1000, 1e-15);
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
        ElementExpectation second;
    } cases[] = {
        {"radius_data {\n 0 250 -250\n}\nnext\n", minor2},
        {"radius_data {\n 0 250\n -250\n}\nnext\n", minor2}, // radii over several lines
        {"radius_data {\n 0 250 -250\n}\nmajor_data {\n 0 yes 0\n}\nnext\n", major2},
        {"radius_data {\n 0 250 -250\n}\nmajor_data {\n false\n true\n no\n}\n", major2},
        {"radius_data {\n 0 250 -250\n}\nmajor_data {\n 0 0 0\n}\n", minor2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        THorizontalAlignment h;
        EXPECT_EQ(ReadRadii(c.text, RadiusPoints(), h, 0), "");
        ASSERT_EQ(h.Elements.size(), 3u);
        ExpectElement(h.Elements[0], {heStraight, 0, 0, NullValue, NullValue, 100, 0, true});
        ExpectElement(h.Elements[1], c.second);
        ExpectArcOnItsCircle(h.Elements[1]);
        const double start3 = 100 + c.second.length;
        ExpectElement(h.Elements[2], {heArc, PiD / 2 + h3, PiD / 2 - h3, 250, 250, 500 * h3, start3, false});
        ExpectArcOnItsCircle(h.Elements[2]);
    }
}

TEST(SuperAlignmentHorizontal, RadiusDataLimitsAndUnreadableRadii) {
    // Radii beyond the last point pair are ignored.
    THorizontalAlignment h;
    EXPECT_EQ(ReadRadii("radius_data {\n 0 0 0 250 250\n}", RadiusPoints(), h, 7), "");
    ASSERT_EQ(h.Elements.size(), 3u);
    for (const THorizElement& e : h.Elements)
        EXPECT_EQ(e.Kind, heStraight);
    EXPECT_NEAR(h.Elements[2].EndChainage, 7 + 100 + 100 * std::sqrt(2.0) + 100, LengthTolerance);
    // An unreadable radius is no straight: the run ends, naming it and its line.
    THorizontalAlignment bad;
    const auto [message, line] =
        RunErrorOf([&] { ReadRadii("radius_data {\n 0\n abc 0\n}", RadiusPoints(), bad, 0); });
    EXPECT_EQ(message, "'abc' is not a valid floating point value (radius 2 of the radius_data block)");
    EXPECT_EQ(line, 3);
}

TEST(SuperAlignmentHorizontal, RadiusDataSemicircleTolerance) {
    // A chord of 200 on radius 100.0000005 is within 1e-6 of the diameter: a half circle, turning
    // right from due south to due north.
    THorizontalAlignment h;
    EXPECT_EQ(ReadRadii("radius_data {\n 100.0000005\n}\n", Points({{0, 0}, {200, 0}}), h, 0), "");
    ASSERT_EQ(h.Elements.size(), 1u);
    ExpectElement(h.Elements[0], {heArc, 0, PiD, 100.0000005, 100.0000005, 100.0000005 * PiD, 0, true});
    // 1e-5 shorter than the half chord is beyond the tolerance: no arc, and the road is refused.
    THorizontalAlignment impossible;
    EXPECT_EQ(
        ReadRadii("radius_data {\n 99.99999\n}\n", Points({{0, 0}, {200, 0}}), impossible, 0),
        "its arc 1 of radius_data at line 2 cannot span the chord of 200 between its points with radius "
        "99.99999");
}

TEST(SuperAlignmentHorizontal, RadiusDataMissingFlagEndsTheRun) {
    // Two flags for three radii: the third element, an arc, has no flag.
    THorizontalAlignment h;
    const auto [message, line] = RunErrorOf(
        [&] { ReadRadii("radius_data {\n 0 250 -250\n}\nmajor_data {\n 0 1\n}\n", RadiusPoints(), h, 0); });
    EXPECT_EQ(message, "The major_data block holds 2 flags for 3 radii");
    EXPECT_EQ(line, 4);
    // A straight needs no flag.
    THorizontalAlignment straights;
    EXPECT_EQ(ReadRadii("radius_data {\n 250 0 0\n}\nmajor_data {\n 0\n}\n", RadiusPoints(), straights, 0),
              "");
    EXPECT_EQ(straights.Elements.size(), 3u);
}

TEST(SuperAlignmentHorizontal, PointsOnlyGiveStraights) {
    const InputLines lines = Text("data_2d {\n 0 0\n 0 100\n 100 100\n 100 -50\n}\n");
    TIPList points;
    ReadHorizontalPoints(lines, DataBlockAt(lines, 0), points);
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

TEST(SuperAlignmentHorizontal, HorizontalDataBlock) {
    // The chainage line moves the start wherever it stands; a name that mentions a chainage does
    // not; the points pair with the elements whichever block comes first; other blocks are passed
    // over, also when they hold element-like blocks of their own.
    const std::string text = "horizontal_data {\n"
                             "  name \"chainage 99\"\n"
                             "  geometry_data {\n    straight {\n    }\n    straight {\n    }\n  }\n"
                             "  vertex_text_data {\n    \"\"\n    straight {\n    }\n  }\n"
                             "  data_2d {\n    0 0\n    0 10\n    30 10\n  }\n"
                             "  chainage 250\n"
                             "}\n";
    const InputLines lines = Text(text);
    THorizontalAlignment h;
    double start = 0;
    EXPECT_EQ(ReadHorizontalData(lines, NestedBlockAt(lines, 0), h, start), "");
    EXPECT_EQ(start, 250);
    ASSERT_EQ(h.Elements.size(), 2u);
    ExpectElement(h.Elements[0], {heStraight, 0, 0, NullValue, NullValue, 10, 250, true});
    ExpectElement(h.Elements[1], {heStraight, PiD / 2, PiD / 2, NullValue, NullValue, 30, 260, true});
    // An unreadable chainage ends the run at its line.
    const InputLines bad = Text("horizontal_data {\n  chainage 1,5\n}\n");
    THorizontalAlignment none;
    const auto [message, line] =
        RunErrorOf([&] { ReadHorizontalData(bad, NestedBlockAt(bad, 0), none, start); });
    EXPECT_EQ(message, "'1,5' is not a valid floating point value");
    EXPECT_EQ(line, 2);
}

TEST(SuperAlignmentHorizontal, RepeatedPointsArePassedOverWhereverTheyStand) {
    // The same road with its first, a middle and its last point repeated: two straights, no
    // element of no length, the chainages of the road without the repeats.
    const std::string text = "horizontal_data {\n  data_2d {\n    0 0\n    0 0\n    0 100\n    0 100\n"
                             "    50 150\n    50 150\n  }\n}\n";
    const InputLines lines = Text(text);
    THorizontalAlignment h;
    double start = 10;
    EXPECT_EQ(ReadHorizontalData(lines, NestedBlockAt(lines, 0), h, start), "");
    ASSERT_EQ(h.Elements.size(), 2u);
    ExpectElement(h.Elements[0], {heStraight, 0, 0, NullValue, NullValue, 100, 10, true});
    ExpectElement(h.Elements[1],
                  {heStraight, PiD / 4, PiD / 4, NullValue, NullValue, 50 * std::sqrt(2.0), 110, true});
}
