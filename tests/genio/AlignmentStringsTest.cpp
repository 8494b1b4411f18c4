#include "base/Basics.h"
#include "genio/GeometryString.h"
#include "genio/MasterString.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace genioconv;

namespace {

// A straight element from (x0, y0) heading along `bearing` for `length`, from chainage `start`.
THorizElement Straight(double x0, double y0, double bearing, double length, double start) {
    THorizElement e;
    e.Kind = heStraight;
    e.StartX = x0;
    e.StartY = y0;
    e.EndX = x0 + length * std::sin(bearing);
    e.EndY = y0 + length * std::cos(bearing);
    e.StartBearing = e.EndBearing = bearing;
    e.Length = length;
    e.StartChainage = start;
    e.EndChainage = start + length;
    return e;
}

// An arc turning right from (x0, y0) heading north, radius r, length `length`, from chainage `start`.
// Centre (x0 + r, y0); the end lies at angle length/r round it.
THorizElement ArcRight(double x0, double y0, double r, double length, double start) {
    THorizElement e;
    e.Kind = heArc;
    e.StartX = x0;
    e.StartY = y0;
    const double a = length / r;
    e.EndX = x0 + r - r * std::cos(a);
    e.EndY = y0 + r * std::sin(a);
    e.StartBearing = 0;
    e.EndBearing = a;
    e.StartRadius = e.EndRadius = r;
    e.Length = length;
    e.StartChainage = start;
    e.EndChainage = start + length;
    e.RightHand = true;
    return e;
}

struct Vip {
    TVerticalIPKind kind;
    double chainage, level, curveLength, radius;
};

TVerticalAlignment Profile(std::initializer_list<Vip> vips) {
    TVerticalAlignment v;
    for (const Vip& p : vips)
        v.AddIP(p.kind, p.chainage, p.level, p.curveLength, p.radius);
    v.BuildGeometry();
    return v;
}

// Chainages of the stations of a written master string (the fourth real of each station).
std::vector<double> StationChainages(const OutputLines& output) {
    const std::vector<std::string> records = output.Records();
    std::vector<double> chainages;
    // Three header records, then two per station, then two terminators.
    for (std::size_t k = 4; k + 2 < records.size(); k += 2)
        chainages.push_back(std::stod(records[k].substr(0, 23)));
    return chainages;
}

void ExpectStations(const std::vector<double>& actual, const std::vector<double>& expected) {
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t k = 0; k < expected.size(); ++k)
        EXPECT_NEAR(actual[k], expected[k], 1e-9) << "station " << k;
}

struct Built {
    THorizontalAlignment h;
    TVerticalAlignment v;
    TMX12DStringElementList points;
};

void Build(Built& b) {
    BuildGeometryElements(b.h, b.v, b.points);
    AddVerticalPoints(b.h, b.v, b.points);
}

} // namespace

TEST(GeometryString, NumberLabels) {
    EXPECT_EQ(NumberLabel(7), "7   ");
    EXPECT_EQ(NumberLabel(12), "12  ");
    EXPECT_EQ(NumberLabel(0), "0   ");
    EXPECT_EQ(NumberLabel(12345), "1234");
}

TEST(GeometryString, HorizontalCodes) {
    struct Case {
        THorizElementKind previous, current;
        bool sameHand;
        const char* code;
    } cases[] = {
        {heStraight, heArc, true, "PC  "},
        {heArc, heStraight, true, "PT  "},
        {heStraight, heEntrySpiral, true, "TS  "},
        {heExitSpiral, heStraight, true, "ST  "},
        {heArc, heExitSpiral, true, "CS  "},
        {heEntrySpiral, heArc, true, "SC  "},
        {heArc, heArc, true, "PCC "},
        {heArc, heArc, false, "PRC "},
        {heExitSpiral, heEntrySpiral, true, "SS  "},
        {heStraight, heStraight, true, "    "},
    };
    for (const Case& c : cases) {
        THorizontalAlignment h;
        h.Elements.resize(2);
        h.Elements[0].Kind = c.previous;
        h.Elements[1].Kind = c.current;
        h.Elements[1].RightHand = c.sameHand;
        EXPECT_EQ(HorizontalElementCode(h, 1, false), c.code);
    }
    THorizontalAlignment h;
    h.Elements.resize(1);
    h.Elements[0].Kind = heArc;
    EXPECT_EQ(HorizontalElementCode(h, 0, false), "PBC ");
    EXPECT_EQ(HorizontalElementCode(h, 0, true), "PAC ");
    h.Elements[0].Kind = heEntrySpiral;
    EXPECT_EQ(HorizontalElementCode(h, 0, false), "PBT ");
    EXPECT_EQ(HorizontalElementCode(h, 0, true), "PAT ");
}

TEST(GeometryString, OneStraightWithGradeChangesAtBothEnds) {
    Built b;
    b.h.Elements.push_back(Straight(0, 0, 0, 12, 0));
    b.v = Profile({{vkGradeChange, 0, 10, 0, NullValue}, {vkGradeChange, 12, 11.2, 0, NullValue}});
    Build(b);
    ASSERT_EQ(b.points.size(), 2u);
    EXPECT_EQ(b.points[0].HorizontalCode + b.points[0].VerticalCode, "PBT PBT ");
    EXPECT_EQ(b.points[0].HorizontalNumber + b.points[0].VerticalNumber, "1   1   ");
    EXPECT_EQ(b.points[1].HorizontalCode + b.points[1].VerticalCode, "PAT PAT ");
    EXPECT_EQ(b.points[1].HorizontalNumber + b.points[1].VerticalNumber, "1   1   ");
    EXPECT_NEAR(b.points[1].Grade, 0.1, 1e-12);
    EXPECT_NEAR(b.points[1].Level, 11.2, 1e-12);

    OutputLines output;
    WriteMasterString(b.h, b.v, b.points, "mc01", output);
    ExpectStations(StationChainages(output), {0, 5, 10, 12});
    const auto records = output.Records();
    EXPECT_EQ(records[2], "080,MC01,GC01,5=       0.0,       0.0,    7706");
    EXPECT_EQ(records.back(), "0.00000000000000000E+000.00000000000000000E+000.00000000000000000E+02");
}

TEST(MasterString, StraightThenArc) {
    Built b;
    b.h.Elements.push_back(Straight(0, 0, 0, 20, 0));
    b.h.Elements.push_back(ArcRight(0, 20, 100, 10, 20));
    b.v = Profile({{vkGradeChange, 0, 0, 0, NullValue}, {vkGradeChange, 30, 0, 0, NullValue}});
    Build(b);
    OutputLines output;
    WriteMasterString(b.h, b.v, b.points, "a", output);
    // 5, 10, 15; 20.1, the first tenth past the arc start counted from 15; then every 2.8; the
    // arc start 20 and the end 30 come from the 12D points.
    ExpectStations(StationChainages(output), {0, 5, 10, 15, 20, 20.1, 22.9, 25.7, 28.5, 30});
}

TEST(MasterString, IntervalsAndStart) {
    EXPECT_DOUBLE_EQ(CurveStationInterval(0.01, 100), 2.8);
    EXPECT_DOUBLE_EQ(CurveStationInterval(0.01, 312.505), 5);
    EXPECT_DOUBLE_EQ(CurveStationInterval(0.01, 0.1), 0.1);
    EXPECT_EQ(CompareStations({1}, {2}), -1);
    EXPECT_EQ(CompareStations({2}, {2}), 0);
    EXPECT_EQ(CompareStations({3}, {2}), 1);

    struct Case {
        double start, length;
        std::vector<double> stations;
    } cases[] = {
        {-12, 12, {-12, -5, 0}}, // Int cuts toward zero
        {0, 3, {0, 3}},          // a first element of 3 gives the interval 3
        {1003.2, 10, {1003.2, 1005, 1010, 1013.2}},
    };
    for (const Case& c : cases) {
        Built b;
        b.h.Elements.push_back(Straight(0, 0, 0, c.length, c.start));
        b.v = Profile({{vkGradeChange, c.start, 0, 0, NullValue},
                       {vkGradeChange, c.start + c.length, 0, 0, NullValue}});
        Build(b);
        OutputLines output;
        WriteMasterString(b.h, b.v, b.points, "a", output);
        ExpectStations(StationChainages(output), c.stations);
    }
}

// A first element of no length (an angle point at the start) would give no interval at all; the
// regular spacing of 5 serves instead.
TEST(MasterString, FirstElementOfNoLength) {
    Built b;
    b.h.Elements.push_back(Straight(0, 0, 0, 0, 0));
    b.h.Elements.push_back(Straight(0, 0, 0, 12, 0));
    b.v = Profile({{vkGradeChange, 0, 0, 0, NullValue}, {vkGradeChange, 12, 0, 0, NullValue}});
    Build(b);
    OutputLines output;
    WriteMasterString(b.h, b.v, b.points, "a", output);
    ExpectStations(StationChainages(output), {0, 5, 10, 12});
}

TEST(MasterString, HugeChainagesEndWithAnErrorInsteadOfSpinning) {
    Built b;
    b.h.Elements.push_back(Straight(0, 0, 0, 1e9, 0));
    b.v = Profile({{vkGradeChange, 0, 0, 0, NullValue}, {vkGradeChange, 1e9, 0, 0, NullValue}});
    Build(b);
    OutputLines output;
    EXPECT_THROW(WriteMasterString(b.h, b.v, b.points, "a", output), RunError);

    // A damaged intersection point made a road of 20,000 km: four million stations are refused
    // rather than written (found by fuzzing).
    Built long_;
    long_.h.Elements.push_back(Straight(0, 0, 0, 2e7, 0));
    long_.v = Profile({{vkGradeChange, 0, 0, 0, NullValue}, {vkGradeChange, 2e7, 0, 0, NullValue}});
    Build(long_);
    EXPECT_THROW(WriteMasterString(long_.h, long_.v, long_.points, "a", output), RunError);

    // So far along that a step of 5 no longer changes the chainage.
    Built far;
    far.h.Elements.push_back(Straight(0, 0, 0, 1000, 1e17));
    far.v = Profile({{vkGradeChange, 1e17, 0, 0, NullValue}, {vkGradeChange, 1e17 + 1000, 0, 0, NullValue}});
    Build(far);
    EXPECT_THROW(WriteMasterString(far.h, far.v, far.points, "a", output), RunError);
}

TEST(GeometryString, VerticalEvents) {
    // A symmetric crest: grades +2 % and -2 %, a parabola of 40 centred on chainage 100.
    {
        Built b;
        b.h.Elements.push_back(Straight(0, 0, 0, 200, 0));
        b.v = Profile({{vkGradeChange, 0, 0, 0, NullValue},
                       {vkParabola, 100, 2, 40, NullValue},
                       {vkGradeChange, 200, 0, 0, NullValue}});
        Build(b);
        std::vector<std::string> codes;
        for (const auto& p : b.points)
            codes.push_back(p.VerticalCode + p.VerticalNumber);
        EXPECT_EQ(codes,
                  (std::vector<std::string>{"PBT 1   ", "PC  2   ", "VMX 2   ", "PT  2   ", "PAT 2   "}));
        // The curve's rate: (100 * -0.02 - 100 * 0.02) / 40 * 100 = -10 % per 100.
        EXPECT_NEAR(b.points[1].GradeChangeRate, -10, 1e-12);
        EXPECT_NEAR(b.points[2].GradeChangeRate, -10, 1e-12);
        EXPECT_EQ(b.points[3].GradeChangeRate, 0);
        EXPECT_NEAR(b.points[2].Chainage, 100, 1e-12);
        EXPECT_NEAR(b.points[1].Chainage, 80, 1e-12);
    }
    // Two parabolas back to back: the second curve's start replaces the first curve's "PT  ".
    struct Pair {
        double thirdLevel, fourthLevel;
        const char* code;
    } pairs[] = {
        {3, 3.5, "PCC "}, // 2 %, 1 %, 0.5 %: two crests
        {0, 2, "PRC "},   // 2 %, -2 %, 2 %: a crest then a sag
    };
    for (const Pair& c : pairs) {
        Built b;
        b.h.Elements.push_back(Straight(0, 0, 0, 300, 0));
        b.v = Profile({{vkGradeChange, 0, 0, 0, NullValue},
                       {vkParabola, 100, 2, 100, NullValue},
                       {vkParabola, 200, c.thirdLevel, 100, NullValue},
                       {vkGradeChange, 300, c.fourthLevel, 0, NullValue}});
        Build(b);
        const auto at150 = std::find_if(b.points.begin(), b.points.end(), [](const TMX12DStringElement& p) {
            return std::fabs(p.Chainage - 150) < 1e-9;
        });
        ASSERT_NE(at150, b.points.end());
        EXPECT_EQ(at150->VerticalCode, c.code);
        // The first grade line is element 1 and the first curve element 2; the second curve keeps
        // that number, as no grade line lies between them.
        EXPECT_EQ(at150->VerticalNumber, "2   ");
    }
}

TEST(GeometryString, EventsMergeWithinHalfAMillimetre) {
    Built b;
    b.h.Elements.push_back(Straight(0, 0, 0, 50, 0));
    b.h.Elements.push_back(Straight(0, 50, 0, 50, 50));
    b.v = Profile({{vkGradeChange, 0, 0, 0, NullValue},
                   {vkGradeChange, 50.0004, 1, 0, NullValue},
                   {vkGradeChange, 100, 0, 0, NullValue}});
    Build(b);
    ASSERT_EQ(b.points.size(), 3u);
    EXPECT_EQ(b.points[1].VerticalCode, "TT  ");
    EXPECT_EQ(b.points[1].VerticalNumber, "1   ");
    EXPECT_EQ(b.points[2].VerticalNumber, "2   ");
}

TEST(GeometryString, FirstVipWithAParabolaLength) {
    Built b;
    b.h.Elements.push_back(Straight(0, 0, 0, 100, 0));
    b.v = Profile({{vkParabola, 0, 0, 20, NullValue}, {vkGradeChange, 100, 1, 0, NullValue}});
    Build(b);
    ASSERT_FALSE(b.points.empty());
    EXPECT_EQ(b.points[0].VerticalCode, "PBC ");
    EXPECT_EQ(b.points[0].VerticalNumber, "0   ");
}

TEST(GeometryString, RecordsOfTheBlock) {
    Built b;
    b.h.Elements.push_back(Straight(0, 0, 0, 12, 0));
    b.v = Profile({{vkGradeChange, 0, 10, 0, NullValue}, {vkGradeChange, 12, 11.2, 0, NullValue}});
    Build(b);
    OutputLines output;
    WriteGeometryString(b.points, "mc01", output);
    const auto records = output.Records();
    ASSERT_EQ(records.size(), 2u + 3 * 2 + 3);
    EXPECT_EQ(records[0], "001FORMAT(3D23.17/3D23.17/2D23.17,4A4)");
    EXPECT_EQ(records[1], "080,GC01,MC01,5=       0.0,       0.0,  777712");
    // Second record of the first point: chainage 0, bearing 0, radius unset (999999.9).
    EXPECT_EQ(records[3], FormatGenioReal(0) + FormatGenioReal(0) + "9.99999900000000023E+05");
    EXPECT_EQ(records[4].size(), 62u);
    EXPECT_EQ(records[4].substr(46), "PBT PBT 1   1   ");
    EXPECT_EQ(records[8], records::AlignmentEnd1);
    EXPECT_EQ(records[9], records::AlignmentEnd2);
    EXPECT_EQ(records[10], "0.00000000000000000E+000.00000000000000000E+00                ");
}

// Where a straight leaves an angle point, the 12D point (and the master station at the same
// chainage) carries the straight's own direction: the bearing of the outgoing leg, taken here from
// the intersection points themselves.
TEST(GeometryString, PointLeavingAnAnglePointCarriesTheOutgoingBearing) {
    struct Ip {
        double x, y, radius;
    };
    struct Case {
        const char* what;
        std::vector<Ip> ips;
    } cases[] = {
        {"one angle point, then the last leg", {{0, 0, 0}, {0, 100, 0}, {100, 200, 0}}},
        {"a left turn", {{0, 0, 0}, {0, 100, 0}, {-100, 130, 0}}},
        {"two angle points in a row", {{0, 0, 0}, {0, 100, 0}, {100, 200, 0}, {100, 300, 0}}},
        {"an angle point, then an arc", {{0, 0, 0}, {0, 100, 0}, {100, 200, 50}, {100, 400, 0}}},
    };
    constexpr double TwoPiValue = 6.283185307179586;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TIPList ips;
        for (const Ip& p : c.ips) {
            TIPElement ip;
            ip.Kind = p.radius > 0 ? ipArc : ipNoCurve;
            ip.X = p.x;
            ip.Y = p.y;
            ip.Radius = p.radius > 0 ? p.radius : NullValue;
            ips.push_back(ip);
        }
        Built b;
        ASSERT_TRUE(b.h.BuildFromIPs(ips, 0));
        const double end = b.h.Elements.back().EndChainage;
        b.v = Profile({{vkGradeChange, 0, 0, 0, NullValue}, {vkGradeChange, end, 0, 0, NullValue}});
        Build(b);
        OutputLines output;
        WriteMasterString(b.h, b.v, b.points, "a", output);
        const std::vector<std::string> records = output.Records();

        // Every inner IP without a radius is an angle point; the chainage there is the length of
        // the legs before it.
        double chainage = 0;
        for (std::size_t k = 1; k + 1 < c.ips.size(); ++k) {
            const Ip& previous = c.ips[k - 1];
            const Ip& at = c.ips[k];
            const Ip& next = c.ips[k + 1];
            chainage += std::hypot(at.x - previous.x, at.y - previous.y);
            if (at.radius > 0)
                break; // legs after a curve are not whole
            const double outgoing = std::atan2(next.x - at.x, next.y - at.y);
            int found = 0;
            for (const TMX12DStringElement& p : b.points) {
                if (std::fabs(p.Chainage - chainage) > 1e-9)
                    continue;
                ++found;
                EXPECT_NEAR(std::remainder(p.Bearing - outgoing, TwoPiValue), 0, 1e-12) << "at " << chainage;
            }
            EXPECT_GE(found, 1) << "no 12D point at " << chainage;
            // The master station there: chainage and bearing are the first two reals of its
            // second record.
            bool station = false;
            for (std::size_t r = 4; r + 2 < records.size(); r += 2) {
                if (std::fabs(std::stod(records[r].substr(0, 23)) - chainage) > 1e-9)
                    continue;
                station = true;
                const double bearing = std::stod(records[r].substr(23, 23));
                EXPECT_NEAR(std::remainder(bearing - outgoing, TwoPiValue), 0, 1e-12) << "at " << chainage;
            }
            EXPECT_TRUE(station) << "no master station at " << chainage;
        }
    }
}
