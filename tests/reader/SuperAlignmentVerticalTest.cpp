#include "reader/SuperAlignmentVertical.h"

#include "base/Basics.h"
#include "geometry/HorizontalAlignment.h"
#include "geometry/Utils.h"
#include "geometry/VerticalAlignment.h"
#include "reader/LineBlock.h"

#include <charconv>
#include <cmath>
#include <cstddef>
#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

using namespace genioconv;

namespace {

// Tolerances per quantity.
constexpr double ChainageTolerance = 1e-9; // chainages and levels read or moved by the readers
constexpr double CentreTolerance = 1e-9;   // circle centres, from square roots of file values
// The profile measures the chainage run along an arc as arc length; on the arcs of radius 10000 and
// grades up to 1 % used here, that keeps a level within 5e-5 of the true circle.
constexpr double ArcLevelTolerance = 5e-5;
constexpr double GradeTolerance = 1e-9;

InputLines Text(const std::string& text) {
    return InputLines::FromBytes(text);
}

// Shortest text that reads back as the same double.
std::string NumberText(double value) {
    char buffer[32];
    return std::string(buffer, std::to_chars(buffer, buffer + sizeof buffer, value).ptr);
}

// A "DATA_2D {" block with one chainage-level pair per line.
std::string PointsBlock(const std::vector<std::pair<double, double>>& points) {
    std::string text = "data_2d {\n";
    for (const auto& [chainage, level] : points)
        text += "  " + NumberText(chainage) + " " + NumberText(level) + "\n";
    return text + "}\n";
}

TVerticalAlignment ReadPoints(const std::vector<std::pair<double, double>>& points) {
    TVerticalAlignment v;
    const InputLines lines = Text(PointsBlock(points));
    ReadVerticalPoints(lines, DataBlockAt(lines, 0), v, points.empty() ? 0 : points.front().first,
                       THorizontalAlignment());
    return v;
}

const std::string Straight = "  straight {\n  }\n";
std::string Parabola(const std::string& chainage, const std::string& level) {
    return "  parabola {\n    chainage " + chainage + "\n    level " + level + "\n  }\n";
}
std::string Arc(const std::string& radius) {
    return "  arc {\n    radius " + radius + "\n  }\n";
}

// Reads a geometry block of the given element blocks; the reason it gives when the profile cannot
// be built, or "".
std::string ReadGeometry(TVerticalAlignment& v, const std::string& blocks) {
    const std::string text = "geometry_data {\n" + blocks + "}\nafter\n";
    const InputLines lines = Text(text);
    const LineBlock block = NestedBlockAt(lines, 0);
    EXPECT_EQ(block.Closing, lines.Count() - 2) << "the closing line";
    return ReadVerticalGeometry(lines, block, v);
}

struct IPExpectation {
    TVerticalIPKind kind;
    double chainage;
    double level;
    double curveLength; // checked for parabolas
};

void ExpectIPs(const TVerticalAlignment& v, const std::vector<IPExpectation>& expected) {
    ASSERT_EQ(v.IPs.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE("IP " + std::to_string(i));
        EXPECT_EQ(v.IPs[i].Kind, expected[i].kind);
        EXPECT_NEAR(v.IPs[i].Chainage, expected[i].chainage, ChainageTolerance);
        EXPECT_NEAR(v.IPs[i].Level, expected[i].level, ChainageTolerance);
        if (expected[i].kind == vkParabola) {
            EXPECT_NEAR(v.IPs[i].CurveLength, expected[i].curveLength, ChainageTolerance);
        }
    }
}

// A circle VIP: its tangent points, its radius, its centre where expected (below the chord for a
// crest, above for a sag), and that centre R from both tangent points.
void ExpectCircle(const TVerticalIP& ip, double startChainage, double startLevel, double endChainage,
                  double endLevel, double radius, double centreChainage, double centreLevel) {
    EXPECT_EQ(ip.Kind, vkCircle);
    EXPECT_EQ(ip.StartChainage, startChainage);
    EXPECT_EQ(ip.StartLevel, startLevel);
    EXPECT_EQ(ip.EndChainage, endChainage);
    EXPECT_EQ(ip.EndLevel, endLevel);
    EXPECT_EQ(ip.Radius, radius);
    EXPECT_NEAR(ip.Chainage, centreChainage, CentreTolerance);
    EXPECT_NEAR(ip.Level, centreLevel, CentreTolerance);
    EXPECT_NEAR(std::hypot(ip.Chainage - startChainage, ip.Level - startLevel), radius, CentreTolerance);
    EXPECT_NEAR(std::hypot(ip.Chainage - endChainage, ip.Level - endLevel), radius, CentreTolerance);
}

// Level of the circle of centre (cc, lc) and radius r at chainage c, on its upper (crest) or lower
// (sag) half.
double TrueCircleLevel(double cc, double lc, double r, bool crest, double c) {
    const double rise = std::sqrt(r * r - (c - cc) * (c - cc));
    return crest ? lc + rise : lc - rise;
}

// Grade of the tangent to a circle of centre (cc, lc) at its point (c, l): square to the radius.
double TangentGrade(double cc, double lc, double c, double l) {
    return -(c - cc) / (l - lc);
}

} // namespace

TEST(SuperAlignmentVertical, PointsBecomeGradeChanges) {
    TVerticalAlignment v;
    const InputLines lines = Text("vertical_data {\n"
                                  "data_2d {\n"
                                  "  0 10\n"
                                  "  100 12 5\n" // three values: no VIP
                                  "  7\n"        // one value: no VIP
                                  "  x 7\n"      // unreadable: no VIP
                                  "  200   8.5\n"
                                  "}\n"
                                  "}\n");
    const LineBlock block = DataBlockAt(lines, 1);
    EXPECT_EQ(block.Closing, 7u);
    ReadVerticalPoints(lines, block, v, 0, THorizontalAlignment());
    ASSERT_EQ(v.IPs.size(), 2u);
    for (const TVerticalIP& ip : v.IPs) {
        EXPECT_EQ(ip.Kind, vkGradeChange);
        EXPECT_EQ(ip.CurveLength, 0);
        EXPECT_EQ(ip.Radius, NullValue);
        EXPECT_EQ(ip.StartChainage, NullValue);
    }
    EXPECT_EQ(v.IPs[1].Chainage, 200);
    EXPECT_EQ(v.IPs[1].Level, 8.5);
}

TEST(SuperAlignmentVertical, PointChainagesSnapToTheEnds) {
    // Start chainage 1000; the horizontal alignment ends at 1500.
    THorizontalAlignment h;
    THorizElement element;
    element.StartChainage = 1000;
    element.Length = 500;
    element.EndChainage = 1500;
    h.Elements.push_back(element);
    struct Case {
        const char* first;
        const char* last;
        double firstChainage, secondChainage, lastChainage;
    } cases[] = {
        {"1000.0003", "1499.9997", 1000, 1000.0003,
         1500}, // 0.0003 away: snapped (the start only for the first)
        {"999.9997", "1500.0003", 1000, 1000.0003, 1500},
        {"1000.0006", "1500.0006", 1000.0006, 1000.0003, 1500.0006}, // 0.0006 away: kept
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.first) + " " + c.last);
        const InputLines lines =
            Text(std::string("data_2d {\n ") + c.first + " 1\n 1000.0003 2\n " + c.last + " 3\n}");
        TVerticalAlignment v;
        ReadVerticalPoints(lines, DataBlockAt(lines, 0), v, 1000, h);
        ASSERT_EQ(v.IPs.size(), 3u);
        EXPECT_EQ(v.IPs[0].Chainage, c.firstChainage);
        EXPECT_EQ(v.IPs[1].Chainage, c.secondChainage);
        EXPECT_EQ(v.IPs[2].Chainage, c.lastChainage);
    }
    // Without horizontal elements there is no end to snap to.
    TVerticalAlignment v;
    const InputLines last = Text("data_2d {\n 1499.9997 3\n}");
    ReadVerticalPoints(last, DataBlockAt(last, 0), v, 0, THorizontalAlignment());
    ASSERT_EQ(v.IPs.size(), 1u);
    EXPECT_EQ(v.IPs[0].Chainage, 1499.9997);
}

TEST(SuperAlignmentVertical, StraightsAndParabolas) {
    // The points (0, 10), (100, 12), (200, 8).
    struct Case {
        const char* name;
        std::string blocks;
        std::vector<IPExpectation> expected;
    } cases[] = {
        {"straight, straight",
         Straight + Straight,
         {{vkGradeChange, 0, 10, 0}, {vkGradeChange, 100, 12, 0}, {vkGradeChange, 200, 8, 0}}},
        // The first point becomes the parabola's VIP; its copy keeps the start, and the end tangent
        // point (100, 12) goes.
        {"parabola, straight",
         Parabola("50", "13") + Straight,
         {{vkGradeChange, 0, 10, 0}, {vkParabola, 50, 13, 100}, {vkGradeChange, 200, 8, 0}}},
        // The last point is the parabola's end tangent point and stays.
        {"straight, parabola",
         Straight + Parabola("150", "7"),
         {{vkGradeChange, 0, 10, 0}, {vkParabola, 150, 7, 100}, {vkGradeChange, 200, 8, 0}}},
        // Consecutive parabolas share the tangent point at 100.
        {"parabola, parabola",
         Parabola("50", "13") + Parabola("150", "7"),
         {{vkGradeChange, 0, 10, 0},
          {vkParabola, 50, 13, 100},
          {vkParabola, 150, 7, 100},
          {vkGradeChange, 200, 8, 0}}},
        // Elements beyond the last pair of points change nothing.
        {"straight, straight, parabola, arc",
         Straight + Straight + Parabola("250", "1") + Arc("100"),
         {{vkGradeChange, 0, 10, 0}, {vkGradeChange, 100, 12, 0}, {vkGradeChange, 200, 8, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TVerticalAlignment v = ReadPoints({{0, 10}, {100, 12}, {200, 8}});
        ReadGeometry(v, c.blocks);
        ExpectIPs(v, c.expected);
    }
}

TEST(SuperAlignmentVertical, InnerArcCrestAndSag) {
    // Points (0, 0), (100, 0), (200, 0), (300, 0): straight, arc, straight. The chord of the arc is
    // 100 long and level; the centre lies sqrt(1000^2 - 50^2) = 998.749 below it (crest) or above
    // it (sag), halfway along.
    const double offset = std::sqrt(1000.0 * 1000.0 - 50.0 * 50.0);
    EXPECT_NEAR(offset, 998.749, 1e-3);
    struct Case {
        const char* radius;
        double centreLevel;
    } cases[] = {{"1000", -offset}, {"-1000", offset}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.radius);
        TVerticalAlignment v = ReadPoints({{0, 0}, {100, 0}, {200, 0}, {300, 0}});
        ReadGeometry(v, Straight + Arc(c.radius) + Straight);
        ASSERT_EQ(v.IPs.size(), 3u);
        EXPECT_EQ(v.IPs[0].Kind, vkGradeChange);
        EXPECT_EQ(v.IPs[0].Chainage, 0);
        ExpectCircle(v.IPs[1], 100, 0, 200, 0, 1000, 150, c.centreLevel);
        EXPECT_EQ(v.IPs[2].Kind, vkGradeChange);
        EXPECT_EQ(v.IPs[2].Chainage, 300);
    }
}

TEST(SuperAlignmentVertical, ArcOnASlopingChord) {
    // Chord from (100, 1) to (200, 3): length sqrt(10004), midpoint (150, 2). A crest of radius 500
    // has its centre sqrt(500^2 - 10004/4) from the midpoint, square to the chord on the lower side:
    // along the direction (chainage, level) = (2, -100) / |...|.
    TVerticalAlignment v = ReadPoints({{0, 0}, {100, 1}, {200, 3}, {300, 3}});
    ReadGeometry(v, Straight + Arc("500") + Straight);
    ASSERT_EQ(v.IPs.size(), 3u);
    const double toCentre = std::sqrt(500.0 * 500.0 - 10004.0 / 4);
    const double norm = std::sqrt(2.0 * 2.0 + 100.0 * 100.0);
    ExpectCircle(v.IPs[1], 100, 1, 200, 3, 500, 150 + toCentre * 2 / norm, 2 - toCentre * 100 / norm);
}

TEST(SuperAlignmentVertical, ConsecutiveArcsShareTheirTangentPoint) {
    const double offset = std::sqrt(1000.0 * 1000.0 - 50.0 * 50.0);
    TVerticalAlignment v = ReadPoints({{0, 0}, {100, 0}, {200, 0}, {300, 0}, {400, 0}});
    ReadGeometry(v, Straight + Arc("1000") + Arc("-1000") + Straight);
    ASSERT_EQ(v.IPs.size(), 4u);
    ExpectCircle(v.IPs[1], 100, 0, 200, 0, 1000, 150, -offset);
    ExpectCircle(v.IPs[2], 200, 0, 300, 0, 1000, 250, offset);
    EXPECT_EQ(v.IPs[3].Chainage, 400);
}

TEST(SuperAlignmentVertical, ParabolaAfterAnArc) {
    // The arc's end tangent point (200, 0) becomes the parabola's VIP.
    TVerticalAlignment v = ReadPoints({{0, 0}, {100, 0}, {200, 0}, {300, 0}, {400, 0}});
    ReadGeometry(v, Straight + Arc("1000") + Parabola("250", "1") + Straight);
    ASSERT_EQ(v.IPs.size(), 4u);
    EXPECT_EQ(v.IPs[1].Kind, vkCircle);
    EXPECT_EQ(v.IPs[1].EndChainage, 200);
    TVerticalAlignment tail;
    tail.IPs = {v.IPs[2], v.IPs[3]};
    ExpectIPs(tail, {{vkParabola, 250, 1, 100}, {vkGradeChange, 400, 0, 0}});
}

TEST(SuperAlignmentVertical, ParabolaFieldsByAnyOfTheirNamesOrByTheirPlace) {
    // The parabola of IP chainage 150 and level 7 as exporters write it: by any of the names known
    // for its two values, in either order, with an unknown field between; or under names nobody
    // uses, when its first value is the chainage and its second the level. Only the last is noted.
    struct Case {
        std::string fields;
        bool byPlace;
    } cases[] = {
        {"    chainage 150\n    level 7\n", false},
        {"    level 7\n    k 12\n    chainage 150\n", false},
        {"    ip_chainage 150\n    ip_level 7\n", false},
        {"    vip_level 7\n    vip_chainage 150\n", false},
        {"    x 150\n    y 7\n", false},
        {"    where 150\n    height 7\n", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fields);
        TVerticalAlignment v = ReadPoints({{0, 10}, {100, 12}, {200, 8}});
        const InputLines lines =
            Text("geometry_data {\n" + Straight + "  parabola {\n" + c.fields + "  }\n}\n");
        ElementNotes notes;
        EXPECT_EQ(ReadVerticalGeometry(lines, NestedBlockAt(lines, 0), v, &notes), "");
        ExpectIPs(v, {{vkGradeChange, 0, 10, 0}, {vkParabola, 150, 7, 100}, {vkGradeChange, 200, 8, 0}});
        EXPECT_EQ(notes.ReadByPlace.has_value(), c.byPlace);
        if (c.byPlace) {
            EXPECT_EQ(notes.ReadByPlace->Text,
                      "the fields of its parabola at line 4 go by names that are not known "
                      "(where, height); their values were read by position");
        }
    }
}

TEST(SuperAlignmentVertical, LinesThatAreNoBlockUseUpNoElementNumber) {
    // The blank line and the note are passed over, so the parabola is element 1.
    TVerticalAlignment v = ReadPoints({{0, 10}, {100, 12}, {200, 8}});
    ReadGeometry(v, Straight + "\n  note x\n" + Parabola("150", "7"));
    ExpectIPs(v, {{vkGradeChange, 0, 10, 0}, {vkParabola, 150, 7, 100}, {vkGradeChange, 200, 8, 0}});
}

TEST(SuperAlignmentVertical, AMissingFieldRefusesTheProfileNamingIt) {
    struct Case {
        std::string block;
        const char* reason;
    } cases[] = {
        // The radius goes by its name alone.
        {"  arc {\n    size 1000\n  }\n", "its arc at line 4 has no radius field"},
        {"  parabola {\n    chainage 150\n  }\n", "its parabola at line 4 has no level field"},
        // One value under a name nobody uses is the chainage, by its place; the level is missing.
        {"  parabola {\n    where 150\n  }\n", "its parabola at line 4 has no level field"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.block);
        TVerticalAlignment v = ReadPoints({{0, 0}, {100, 0}, {200, 0}, {300, 0}});
        EXPECT_EQ(ReadGeometry(v, Straight + c.block + Straight), c.reason);
    }
}

TEST(SuperAlignmentVertical, AnUnreadableValueEndsTheRunNamingIt) {
    struct Case {
        std::string block;
        const char* message;
        long line; // 1-based
    } cases[] = {
        {Arc("abc"), "'abc' is not a valid floating point value (the radius of the arc block)", 5},
        {Parabola("x", "7"), "'x' is not a valid floating point value (the chainage of the parabola block)",
         5},
        {"  parabola {\n    a 150\n    b 7,5\n  }\n",
         "'7,5' is not a valid floating point value (the level of the parabola block)", 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.block);
        TVerticalAlignment v = ReadPoints({{0, 0}, {100, 0}, {200, 0}, {300, 0}});
        try {
            ReadGeometry(v, Straight + c.block + Straight);
            ADD_FAILURE() << "no exception";
        } catch (const RunError& error) {
            EXPECT_STREQ(error.what(), c.message);
            EXPECT_EQ(error.Line(), c.line);
        }
    }
}

TEST(SuperAlignmentVertical, ArcsThatCannotBeBuiltRefuseTheProfile) {
    // A radius of 40 cannot span a chord of 100; a radius of 0 is no circle; an element of another
    // kind is not guessed at.
    struct Case {
        std::string block;
        const char* reason;
    } cases[] = {
        {Arc("40"), "its arc at line 4 cannot span the chord of 100 between its points with radius 40"},
        {Arc("0"), "its arc at line 4 has radius 0"},
        {"  spline {\n  }\n", "its vertical element at line 4 is a \"spline\" block, which is not converted"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.block);
        TVerticalAlignment v = ReadPoints({{0, 0}, {100, 0}, {200, 0}, {300, 0}});
        EXPECT_EQ(ReadGeometry(v, Straight + c.block + Straight), c.reason);
        for (const TVerticalIP& ip : v.IPs)
            EXPECT_TRUE(std::isfinite(ip.Chainage) && std::isfinite(ip.Level));
    }
}

TEST(SuperAlignmentVertical, GeometryBlockCutShortByTheEndOfTheInput) {
    TVerticalAlignment v = ReadPoints({{0, 10}, {100, 12}, {200, 8}});
    const InputLines lines = Text("geometry_data {\n  straight {\n  }\n  parabola {\n    chainage 150");
    const LineBlock block = NestedBlockAt(lines, 0);
    EXPECT_FALSE(block.Closed);
    // The parabola has no level: the file ends before it.
    EXPECT_EQ(ReadVerticalGeometry(lines, block, v), "its parabola at line 4 has no level field");
}

// ---- an arc at either end of the profile ----
//
// The circle stays an inner VIP with both tangent points: an arc from the first point gets a copy of
// that point in front, an arc to the last point keeps that point.

namespace {

// A point of the profile plane.
struct Station {
    double Chainage;
    double Level;
};

struct EndArcCase {
    const char* name;
    std::vector<std::pair<double, double>> points;
    std::string blocks;
    std::size_t ipCount;
    Station start, end, centre; // of the arc, radius 10000
    bool crest;
};

// The centre of an arc of radius 10000 on a level chord of 100 lies this far below (crest) or above
// (sag) the chord's midpoint.
const double LevelChordOffset = std::sqrt(10000.0 * 10000.0 - 50.0 * 50.0);

// A crest of radius 10000 that starts level at (0, 0): its centre lies straight below, at
// (0, -10000), and it reaches chainage 100 at this level.
const double LevelStartEnd = -10000 + std::sqrt(10000.0 * 10000.0 - 100.0 * 100.0);

EndArcCase EndArc(const char* name, std::vector<std::pair<double, double>> points, std::string blocks,
                  std::size_t ipCount, Station start, Station end, Station centre, bool crest) {
    return {name, std::move(points), std::move(blocks), ipCount, start, end, centre, crest};
}

std::vector<EndArcCase> EndArcCases() {
    const double d = LevelChordOffset;
    const double e = LevelStartEnd;
    return {
        EndArc("arc from the first point", {{0, 0}, {100, 0}, {200, -2.5}}, Arc("10000") + Straight, 3,
               {0, 0}, {100, 0}, {50, -d}, true),
        EndArc("arc to the last point", {{0, 2.5}, {100, 0}, {200, 0}}, Straight + Arc("10000"), 3, {100, 0},
               {200, 0}, {150, -d}, true),
        EndArc("arc alone", {{0, 0}, {100, 0}}, Arc("-10000"), 3, {0, 0}, {100, 0}, {50, d}, false),
        EndArc("arc at both ends", {{0, 0}, {100, 0}, {200, 0}}, Arc("10000") + Arc("-10000"), 4, {0, 0},
               {100, 0}, {50, -d}, true),
        // The centre's chainage is the start chainage: the copy of the first point must not be taken
        // for a duplicate of the circle.
        EndArc("arc from a level start", {{0, 0}, {100, e}, {200, e - 5}}, Arc("10000") + Straight, 3, {0, 0},
               {100, e}, {0, -10000}, true),
    };
}

} // namespace

TEST(SuperAlignmentVertical, ArcAtAnEndKeepsItsTangentPoints) {
    for (const EndArcCase& c : EndArcCases()) {
        SCOPED_TRACE(c.name);
        TVerticalAlignment v = ReadPoints(c.points);
        ReadGeometry(v, c.blocks);
        ASSERT_EQ(v.IPs.size(), c.ipCount);
        const TVerticalIP& first = v.IPs.front();
        const TVerticalIP& last = v.IPs.back();
        EXPECT_EQ(first.Kind, vkGradeChange);
        EXPECT_EQ(first.Chainage, c.points.front().first);
        EXPECT_EQ(first.Level, c.points.front().second);
        EXPECT_EQ(last.Kind, vkGradeChange);
        EXPECT_EQ(last.Chainage, c.points.back().first);
        EXPECT_EQ(last.Level, c.points.back().second);
        const TVerticalIP& circle = v.IPs[1];
        ExpectCircle(circle, c.start.Chainage, c.start.Level, c.end.Chainage, c.end.Level, 10000,
                     c.centre.Chainage, c.centre.Level);
    }
    // The second arc of "arc at both ends" ends at the last point.
    TVerticalAlignment v = ReadPoints({{0, 0}, {100, 0}, {200, 0}});
    ReadGeometry(v, Arc("10000") + Arc("-10000"));
    ASSERT_EQ(v.IPs.size(), 4u);
    ExpectCircle(v.IPs[2], 100, 0, 200, 0, 10000, 150, LevelChordOffset);
}

// Disabled until the profile's BuildGeometry takes a circle's tangent grade over a zero chainage
// span (today it divides by zero there) and no longer removes the VIP in front of a circle whose
// centre shares its chainage.
TEST(SuperAlignmentVertical, ArcAtAnEndGivesTheCircleLevelsAndItsTangentGrades) {
    for (const EndArcCase& c : EndArcCases()) {
        SCOPED_TRACE(c.name);
        TVerticalAlignment v = ReadPoints(c.points);
        ReadGeometry(v, c.blocks);
        ASSERT_NO_THROW(v.BuildGeometry());
        ASSERT_EQ(v.IPs.size(), c.ipCount);
        for (double ch = c.start.Chainage; ch <= c.end.Chainage; ch += 12.5) {
            SCOPED_TRACE(ch);
            EXPECT_NEAR(v.LevelAt(ch), TrueCircleLevel(c.centre.Chainage, c.centre.Level, 10000, c.crest, ch),
                        ArcLevelTolerance);
        }
        // Where the arc meets the end of the profile, the grade is the arc's tangent grade.
        if (c.start.Chainage == c.points.front().first) {
            EXPECT_NEAR(v.GradeAt(c.start.Chainage),
                        TangentGrade(c.centre.Chainage, c.centre.Level, c.start.Chainage, c.start.Level),
                        GradeTolerance);
        }
        if (c.end.Chainage == c.points.back().first) {
            EXPECT_NEAR(v.GradeAt(c.end.Chainage),
                        TangentGrade(c.centre.Chainage, c.centre.Level, c.end.Chainage, c.end.Level),
                        GradeTolerance);
        }
        for (const TVerticalIP& ip : v.IPs) {
            EXPECT_TRUE(ip.GradeIn == NullValue || std::isfinite(ip.GradeIn));
            EXPECT_TRUE(ip.GradeOut == NullValue || std::isfinite(ip.GradeOut));
        }
    }
}
