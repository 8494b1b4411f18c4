#include "base/Basics.h"
#include "genio/GeometryString.h"
#include "genio/MasterString.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <gtest/gtest.h>
#include <iomanip>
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
    EXPECT_EQ(v.BuildGeometry(), "");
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

// An arc from (x0, y0) leaving along `bearing`, radius r, turning right or left, from chainage
// `start`. The centre lies r to the turning side; the bearing at distance s is bearing +- s / r.
THorizElement ArcFrom(double x0, double y0, double bearing, double r, bool right, double length,
                      double start) {
    const double side = right ? 1 : -1;
    const double cx = x0 + side * r * std::cos(bearing);
    const double cy = y0 - side * r * std::sin(bearing);
    const double endBearing = bearing + side * length / r;
    THorizElement e;
    e.Kind = heArc;
    e.StartX = x0;
    e.StartY = y0;
    e.EndX = cx - side * r * std::cos(endBearing);
    e.EndY = cy + side * r * std::sin(endBearing);
    e.StartBearing = bearing;
    e.EndBearing = endBearing;
    e.StartRadius = e.EndRadius = r;
    e.Length = length;
    e.StartChainage = start;
    e.EndChainage = start + length;
    e.RightHand = right;
    return e;
}

// One piece of a road: a straight (radius 0) or an arc turning right.
struct Piece {
    double radius, length;
};

// The pieces one after the other from (0, 0) heading north, the first at chainage `start`.
THorizontalAlignment Road(double start, const std::vector<Piece>& pieces) {
    THorizontalAlignment h;
    double x = 0, y = 0, bearing = 0, chainage = start;
    for (const Piece& p : pieces) {
        h.Elements.push_back(p.radius > 0 ? ArcFrom(x, y, bearing, p.radius, true, p.length, chainage)
                                          : Straight(x, y, bearing, p.length, chainage));
        const THorizElement& e = h.Elements.back();
        x = e.EndX;
        y = e.EndY;
        bearing = e.EndBearing;
        chainage = e.EndChainage;
    }
    return h;
}

// A level profile over the whole road: VIPs at its two ends only, so that the 12D points are the
// element starts and the end.
TVerticalAlignment FlatOver(const THorizontalAlignment& h) {
    return Profile({{vkGradeChange, h.Elements.front().StartChainage, 0, 0, NullValue},
                    {vkGradeChange, h.Elements.back().EndChainage, 0, 0, NullValue}});
}

// The double nearest the decimal tenths / 10, read back from its decimal text (strtod rounds
// correctly), as a station meant there must be written.
double TenthsDecimal(long long tenths) {
    const long long whole = tenths / 10;
    const long long tenth = tenths < 0 ? -(tenths % 10) : tenths % 10;
    const std::string text = std::string(tenths < 0 && whole == 0 ? "-" : "") + std::to_string(whole) + "." +
                             std::to_string(tenth);
    return std::strtod(text.c_str(), nullptr);
}

// No two chainages of a station list within 1e-6 of each other.
void ExpectSpacedApart(const std::vector<double>& chainages) {
    for (std::size_t k = 1; k < chainages.size(); ++k)
        EXPECT_GE(chainages[k] - chainages[k - 1], 1e-6) << "stations " << k - 1 << " and " << k;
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
    EXPECT_EQ(NumberLabel(7).String(), "7   ");
    EXPECT_EQ(NumberLabel(12).String(), "12  ");
    EXPECT_EQ(NumberLabel(0).String(), "0   ");
    EXPECT_EQ(NumberLabel(12345).String(), "1234");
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
        EXPECT_EQ(HorizontalElementCode(h, 1, false).String(), c.code);
    }
    THorizontalAlignment h;
    h.Elements.resize(1);
    h.Elements[0].Kind = heArc;
    EXPECT_EQ(HorizontalElementCode(h, 0, false).String(), "PBC ");
    EXPECT_EQ(HorizontalElementCode(h, 0, true).String(), "PAC ");
    h.Elements[0].Kind = heEntrySpiral;
    EXPECT_EQ(HorizontalElementCode(h, 0, false).String(), "PBT ");
    EXPECT_EQ(HorizontalElementCode(h, 0, true).String(), "PAT ");
}

TEST(GeometryString, OneStraightWithGradeChangesAtBothEnds) {
    Built b;
    b.h.Elements.push_back(Straight(0, 0, 0, 12, 0));
    b.v = Profile({{vkGradeChange, 0, 10, 0, NullValue}, {vkGradeChange, 12, 11.2, 0, NullValue}});
    Build(b);
    ASSERT_EQ(b.points.size(), 2u);
    EXPECT_EQ(b.points[0].HorizontalCode.String() + b.points[0].VerticalCode.String(), "PBT PBT ");
    EXPECT_EQ(b.points[0].HorizontalNumber.String() + b.points[0].VerticalNumber.String(), "1   1   ");
    EXPECT_EQ(b.points[1].HorizontalCode.String() + b.points[1].VerticalCode.String(), "PAT PAT ");
    EXPECT_EQ(b.points[1].HorizontalNumber.String() + b.points[1].VerticalNumber.String(), "1   1   ");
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

    // Farther still, beyond any count of tenths the stations could be kept in.
    Built farther;
    farther.h.Elements.push_back(Straight(0, 0, 0, 1000, 2e18));
    farther.v = FlatOver(farther.h);
    Build(farther);
    EXPECT_THROW(WriteMasterString(farther.h, farther.v, farther.points, "a", output), RunError);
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
            codes.push_back(p.VerticalCode.String() + p.VerticalNumber.String());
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
        EXPECT_EQ(at150->VerticalCode.String(), c.code);
        // The first grade line is element 1 and the first curve element 2; the second curve keeps
        // that number, as no grade line lies between them.
        EXPECT_EQ(at150->VerticalNumber.String(), "2   ");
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
    EXPECT_EQ(b.points[1].VerticalCode.String(), "TT  ");
    EXPECT_EQ(b.points[1].VerticalNumber.String(), "1   ");
    EXPECT_EQ(b.points[2].VerticalNumber.String(), "2   ");
}

TEST(GeometryString, FirstVipWithAParabolaLength) {
    Built b;
    b.h.Elements.push_back(Straight(0, 0, 0, 100, 0));
    b.v = Profile({{vkParabola, 0, 0, 20, NullValue}, {vkGradeChange, 100, 1, 0, NullValue}});
    Build(b);
    ASSERT_FALSE(b.points.empty());
    EXPECT_EQ(b.points[0].VerticalCode.String(), "PBC ");
    EXPECT_EQ(b.points[0].VerticalNumber.String(), "0   ");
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

// Regular stations meant at a multiple of 0.1 are written as that decimal (the double nearest it),
// however many steps led to them. Each case works the stations out by hand from the spacing rules:
// the first interval (5, or the curve interval of a first arc), the first station
// Int(start / iv) * iv + iv, then every 5 on straights and every curve interval on arcs, the first
// tenth past an element's end when the next step would leave it, and the next multiple of 5 on
// entering a straight. The 12D points (element starts and the end) join them.
TEST(MasterString, RegularStationsAreExactDecimals) {
    // Curve intervals, the chord 2c with mid-ordinate 0.01 cut down to tenths, c = sqrt(0.02 R - 1e-4):
    // R 30: 2c = 1.549 -> 1.5; R 100: 2.828 -> 2.8; R 150: 3.464 -> 3.4; R 200: 3.99995 -> 3.9.
    std::vector<double> onto155 = {5, 10, 15, 20};
    for (long long k = 0; k <= 44; ++k)
        onto155.push_back(TenthsDecimal(224 + 34 * k)); // 22.4, 25.8, ..., 155 (k = 39), ..., 172.0
    onto155.insert(onto155.end(), {172.4, 175, 180});

    struct Case {
        const char* what;
        double start;
        std::vector<Piece> pieces;
        std::vector<double> regular;
    } cases[] = {
        // Int(1000.03 / 5) = 200: first station 1005; the end 1023.03.
        {"straight from 1000.03", 1000.03, {{0, 23}}, {1005, 1010, 1015, 1020}},
        // Int(1000.03 / 2.8) = 357: first 358 * 2.8 = 1002.4; the arc ends at 1010.03.
        {"arc of radius 100 from 1000.03", 1000.03, {{100, 10}}, {1002.4, 1005.2, 1008}},
        // Int(1000.03 / 3.9) = 256: first 257 * 3.9 = 1002.3; the arc ends at 1020.03.
        {"arc of radius 200 from 1000.03", 1000.03, {{200, 20}}, {1002.3, 1006.2, 1010.1, 1014, 1017.9}},
        // Int(12345.6 / 1.5) = 8230: first 8231 * 1.5 = 12346.5; the arc ends at 12351.6.
        {"arc of radius 30 from 12345.6", 12345.6, {{30, 6}}, {12346.5, 12348, 12349.5, 12351}},
        // Int(12345.6 / 5) = 2469: 12350 ... 12365; 12370 would lie on the arc (from 12365.6): the
        // first tenth past 12365.6 is 12365.7, then 2.8 apart up to 12393.7; 12396.5 would lie on
        // the last straight (from 12395.6): 12395.7; entering the straight, the next multiple of
        // 5, 12400, then 12405 (the end is 12407.6).
        {"straight, arc of radius 100, straight from 12345.6",
         12345.6,
         {{0, 20}, {100, 30}, {0, 12}},
         {12350, 12355, 12360, 12365, 12365.7, 12368.5, 12371.3, 12374.1, 12376.9, 12379.7, 12382.5, 12385.3,
          12388.1, 12390.9, 12393.7, 12395.7, 12400, 12405}},
        // 5 ... 20; the arc starts at 22.35: 22.4, then 3.4 apart, the 39th step landing on 155,
        // up to 172.0; the last straight starts at 172.35: 172.4, then 175 and 180 (end 182.35).
        {"45 curve steps from 22.4 (over 155) on an arc of radius 150",
         0,
         {{0, 22.35}, {150, 150}, {0, 10}},
         onto155},
        // Int(-12.3 / 5) = -2, cut toward zero: first station -10 + 5 = -5; the end is 17.7.
        {"straight from -12.3", -12.3, {{0, 30}}, {-5, 0, 5, 10, 15}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Built b;
        b.h = Road(c.start, c.pieces);
        b.v = FlatOver(b.h);
        Build(b);
        std::vector<double> expected = c.regular;
        for (const THorizElement& e : b.h.Elements)
            expected.push_back(e.StartChainage);
        expected.push_back(b.h.Elements.back().EndChainage);
        std::sort(expected.begin(), expected.end());

        OutputLines output;
        WriteMasterString(b.h, b.v, b.points, "a", output);
        const std::vector<double> actual = StationChainages(output);
        ASSERT_EQ(actual.size(), expected.size());
        for (std::size_t k = 0; k < expected.size(); ++k)
            EXPECT_EQ(actual[k], expected[k]) << std::setprecision(17) << "station " << k;
        ExpectSpacedApart(actual);
    }

    // The 39th curve step above, in the record itself.
    Built b;
    b.h = Road(0, {{0, 22.35}, {150, 150}, {0, 10}});
    b.v = FlatOver(b.h);
    Build(b);
    OutputLines output;
    WriteMasterString(b.h, b.v, b.points, "a", output);
    const std::vector<std::string> records = output.Records();
    EXPECT_NE(std::find_if(records.begin(), records.end(),
                           [](const std::string& r) { return r.rfind("1.55000000000000000E+02", 0) == 0; }),
              records.end());
}

// A first element shorter than 5 whose length is no whole number of tenths sets the first interval
// off the grid of tenths: the stations count on from that first station until a straight brings
// them back to a multiple of 5. Each of them is rounded once from the first, so after many curve
// steps it still lies within a rounding step of its decimal.
TEST(MasterString, FirstStationOffTheGrid) {
    Built b;
    // Elements 1000.03 to 1003.8 (straight), to 1103.8 (arc of radius 100, interval 2.8), to 1113.8.
    b.h = Road(1000.03, {{0, 3.77}, {100, 100}, {0, 10}});
    b.v = FlatOver(b.h);
    Build(b);
    OutputLines output;
    WriteMasterString(b.h, b.v, b.points, "a", output);
    const std::vector<double> actual = StationChainages(output);

    // Int(1000.03 / 3.77) = 265: first 266 * 3.77 = 1002.82; 1007.82 would lie on the arc: the
    // first tenth past 1003.8 counted from 1002.82 is 1003.82; then 2.8 apart up to 1101.82 (35
    // steps); 1104.62 would lie on the last straight: the first tenth past 1103.8 is 1103.82;
    // entering the straight, the next multiple of 5: 1105, then 1110. Hundredths as decimal text.
    const auto hundredths = [](long long n) {
        return std::strtod(
            (std::to_string(n / 100) + "." + std::to_string(n / 10 % 10) + std::to_string(n % 10)).c_str(),
            nullptr);
    };
    std::vector<double> offGrid = {hundredths(100282)};
    for (long long k = 0; k <= 35; ++k)
        offGrid.push_back(hundredths(100382 + 280 * k));
    offGrid.push_back(hundredths(110382));

    const THorizElementList& e = b.h.Elements;
    ASSERT_EQ(actual.size(), offGrid.size() + 2 + 4);
    EXPECT_EQ(actual[0], e[0].StartChainage);
    EXPECT_EQ(actual[2], e[1].StartChainage);
    EXPECT_EQ(actual[actual.size() - 5], e[2].StartChainage);
    EXPECT_EQ(actual[actual.size() - 3], 1105);
    EXPECT_EQ(actual[actual.size() - 2], 1110);
    EXPECT_EQ(actual.back(), e[2].EndChainage);
    std::vector<double> written = {actual[1]};
    written.insert(written.end(), actual.begin() + 3, actual.end() - 5);
    written.push_back(actual[actual.size() - 4]);
    ASSERT_EQ(written.size(), offGrid.size());
    for (std::size_t k = 0; k < offGrid.size(); ++k) {
        // Within one step of the doubles there of the nearest double.
        const double step = std::nextafter(offGrid[k], 2 * offGrid[k]) - offGrid[k];
        EXPECT_LE(std::fabs(written[k] - offGrid[k]), step)
            << std::setprecision(17) << "station " << written[k] << " for " << offGrid[k];
    }
}

// No two stations closer than 1e-6: a regular station that close to a 12D point gives way to it,
// on either side; 2e-6 apart both stay.
TEST(MasterString, NoTwoStationsWithinAMicron) {
    Built b;
    // Element boundaries at 10.0000004, 14.9999996, 25.000002 and the end 30.0000004. Regular
    // stations: 5, 10; 15 would lie two elements on: the first tenth past 10.0000004, 10.1; then
    // the next multiple of 5, 15; 20, 25; 30 would lie on the last straight: 25.1; then 30.
    b.h.Elements.push_back(Straight(0, 0, 0, 10.0000004, 0));
    b.h.Elements.push_back(Straight(0, 10.0000004, 0, 14.9999996 - 10.0000004, 10.0000004));
    b.h.Elements.push_back(Straight(0, 14.9999996, 0, 25.000002 - 14.9999996, 14.9999996));
    b.h.Elements.push_back(Straight(0, 25.000002, 0, 30.0000004 - 25.000002, 25.000002));
    b.v = FlatOver(b.h);
    Build(b);
    OutputLines output;
    WriteMasterString(b.h, b.v, b.points, "a", output);
    const std::vector<double> actual = StationChainages(output);
    // 10, 15 and 30 give way to the 12D points 4e-7 from them; 25 and 25.000002 both stay.
    const std::vector<double> expected = {
        0,  5,  b.h.Elements[1].StartChainage, 10.1, b.h.Elements[2].StartChainage,
        20, 25, b.h.Elements[3].StartChainage, 25.1, b.h.Elements[3].EndChainage};
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t k = 0; k < expected.size(); ++k)
        EXPECT_EQ(actual[k], expected[k]) << std::setprecision(17) << "station " << k;
    ExpectSpacedApart(actual);
    // The station that stayed is the 12D point, at its own position (northing = chainage here).
    const std::vector<std::string> records = output.Records();
    EXPECT_EQ(std::stod(records[3 + 2 * 2].substr(23, 23)), b.h.Elements[1].StartY);
}

// A regular station a few hundredths of a millimetre inside either end of the alignment is written
// at its own position, bearing, radius and level, not at the end's, and the end follows as a
// station of its own.
TEST(MasterString, StationNearAnEndIsWrittenWhereItLies) {
    const double length = 500.000079;
    struct Case {
        const char* what;
        THorizontalAlignment h;
        double start, station;          // chainages of the alignment's start and of the station
        double x, y, bearing, radius;   // at the station, from closed forms
        double endX, endY, endChainage; // the alignment end nearest the station
    };
    std::vector<Case> cases;
    {
        // A straight at bearing 0.3 from (100, 200): the station 500 lies 79e-6 before the end.
        THorizontalAlignment h;
        h.Elements.push_back(Straight(100, 200, 0.3, length, 0));
        cases.push_back({"straight ending 79e-6 after the station 500", h, 0, 500, 100 + 500 * std::sin(0.3),
                         200 + 500 * std::cos(0.3), 0.3, NullValue, 100 + length * std::sin(0.3),
                         200 + length * std::cos(0.3), length});
    }
    {
        // An arc of radius 100 turning right from (0, 0) heading north: centre (100, 0); at s the
        // point (100 - 100 cos(s/100), 100 sin(s/100)) and the bearing s/100. Stations every 2.8:
        // the tenth, 28, lies 4e-5 before the end.
        const double arcLength = 28.00004;
        THorizontalAlignment h;
        h.Elements.push_back(ArcFrom(0, 0, 0, 100, true, arcLength, 0));
        cases.push_back({"arc ending 4e-5 after the station 28", h, 0, 28, 100 - 100 * std::cos(0.28),
                         100 * std::sin(0.28), 0.28, 100, 100 - 100 * std::cos(arcLength / 100),
                         100 * std::sin(arcLength / 100), arcLength});
    }
    {
        // A straight heading north from (0, 0) at chainage 4.99996: the first station, 5, lies 4e-5
        // after the start.
        THorizontalAlignment h;
        h.Elements.push_back(Straight(0, 0, 0, 20, 4.99996));
        cases.push_back({"straight starting 4e-5 before the station 5", h, 4.99996, 5, 0, 5 - 4.99996, 0,
                         NullValue, 0, 0, 4.99996});
    }
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        Built b;
        b.h = c.h;
        // A grade of 2 % over the whole alignment, level 50 at its start.
        const double end = b.h.Elements.back().EndChainage;
        b.v = Profile({{vkGradeChange, c.start, 50, 0, NullValue},
                       {vkGradeChange, end, 50 + 0.02 * (end - c.start), 0, NullValue}});
        Build(b);
        OutputLines output;
        WriteMasterString(b.h, b.v, b.points, "a", output);
        const std::vector<std::string> records = output.Records();
        const auto real = [&](std::size_t record, int field) {
            return std::stod(records[record].substr(static_cast<std::size_t>(field) * 23, 23));
        };
        // Stations: records 3 + 2k (X, Y, level) and 4 + 2k (chainage, bearing, radius).
        std::size_t at = 0, endAt = 0;
        for (std::size_t r = 4; r + 2 < records.size(); r += 2) {
            if (real(r, 0) == c.station)
                at = r;
            if (real(r, 0) == c.endChainage)
                endAt = r;
        }
        if (at == 0 || endAt == 0) {
            ADD_FAILURE() << "no station at " << c.station << " or at the end";
            continue;
        }
        EXPECT_NEAR(real(at - 1, 0), c.x, 1e-9);
        EXPECT_NEAR(real(at - 1, 1), c.y, 1e-9);
        EXPECT_NEAR(real(at - 1, 2), 50 + 0.02 * (c.station - c.start), 1e-9);
        EXPECT_NEAR(real(at, 1), c.bearing, 1e-12);
        EXPECT_NEAR(real(at, 2), OutputValue(false, c.radius), 1e-9);
        // As far from the end point as along the chainage.
        EXPECT_NEAR(real(endAt - 1, 0), c.endX, 1e-9);
        EXPECT_NEAR(real(endAt - 1, 1), c.endY, 1e-9);
        EXPECT_NEAR(std::hypot(real(at - 1, 0) - real(endAt - 1, 0), real(at - 1, 1) - real(endAt - 1, 1)),
                    std::fabs(c.endChainage - c.station), 1e-9);
    }
}

// The values of a station: where it lies inside the alignment, also within 5e-4 of an end; just
// outside an end (within 5e-4), the end's values, as a chainage meant as the end with some rounding;
// farther out, none.
TEST(MasterString, StationValuesInsideAndOutsideTheEnds) {
    THorizontalAlignment h;
    h.Elements.push_back(Straight(0, 0, 0, 100, 0));
    // Level 10 at 0, grade 1 %: level 11 at the end 100.
    const TVerticalAlignment v =
        Profile({{vkGradeChange, 0, 10, 0, NullValue}, {vkGradeChange, 100, 11, 0, NullValue}});
    struct Case {
        double chainage;
        double y, level; // NullValue: no position
    } cases[] = {
        {0, 0, 10},
        {0.0001, 0.0001, 10.000001},
        {50, 50, 10.5},
        {99.9996, 99.9996, 10.999996},
        {100, 100, 11},
        {100.0004, 100, 11}, // pulled onto the end
        {-0.0004, 0, 10},    // pulled onto the start
        {100.001, NullValue, NullValue},
        {-1, NullValue, NullValue},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chainage);
        const TStationValues values = StationValuesAt(h, v, c.chainage);
        if (c.y == NullValue) {
            EXPECT_EQ(values.X, NullValue);
            EXPECT_EQ(values.Y, NullValue);
            continue;
        }
        EXPECT_NEAR(values.X, 0, 1e-12);
        EXPECT_NEAR(values.Y, c.y, 1e-12);
        EXPECT_NEAR(values.Level, c.level, 1e-12);
        EXPECT_EQ(values.Bearing, 0);
        EXPECT_EQ(values.Radius, NullValue);
    }

    // An arc of radius 100 turning right from (0, 0) heading north, 30 long: at s the point
    // (100 - 100 cos(s/100), 100 sin(s/100)), the bearing s/100 and the radius 100.
    THorizontalAlignment arc;
    arc.Elements.push_back(ArcFrom(0, 0, 0, 100, true, 30, 0));
    const TVerticalAlignment flat = FlatOver(arc);
    struct ArcCase {
        double chainage, s; // s: the distance along the arc where the values belong
    } arcCases[] = {{0.0001, 0.0001}, {15, 15}, {29.9999, 29.9999}, {30.0004, 30}, {-0.0002, 0}};
    for (const ArcCase& c : arcCases) {
        SCOPED_TRACE(c.chainage);
        const TStationValues values = StationValuesAt(arc, flat, c.chainage);
        EXPECT_NEAR(values.X, 100 - 100 * std::cos(c.s / 100), 1e-12);
        EXPECT_NEAR(values.Y, 100 * std::sin(c.s / 100), 1e-12);
        EXPECT_NEAR(values.Bearing, c.s / 100, 1e-14);
        EXPECT_EQ(values.Radius, 100);
        EXPECT_EQ(values.Level, 0);
    }
}
