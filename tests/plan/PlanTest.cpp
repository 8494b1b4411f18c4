#include "plan/Plan.h"

#include "PlanStrings.h"
#include "base/Windows1252.h"
#include "plan/PlanDrawing.h"
#include "plan/Svg.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <numbers>
#include <string>
#include <vector>

using namespace genioconv;
using genioconv::testing::PointString;

TEST(PlanText, Windows1252BecomesUtf8) {
    struct Case {
        std::string in;
        std::string out;
    } cases[] = {
        {"", ""},
        {"MC01 - kerb", "MC01 - kerb"},
        {"\xE9", "\xC3\xA9"},     // e acute, U+00E9
        {"\xA0", "\xC2\xA0"},     // no-break space, U+00A0
        {"\xFF", "\xC3\xBF"},     // y diaeresis, U+00FF
        {"\x80", "\xE2\x82\xAC"}, // euro sign, U+20AC
        {"\x96", "\xE2\x80\x93"}, // en dash, U+2013
        {"\x9F", "\xC5\xB8"},     // Y diaeresis, U+0178
        {"\x8A", "\xC5\xA0"},     // S caron, U+0160
        {"\x81", "\xC2\x81"},     // unused byte: the C1 control U+0081
        {"\x9D", "\xC2\x9D"},     // unused byte: U+009D
        {"Caf\xE9 \x80 5", "Caf\xC3\xA9 \xE2\x82\xAC 5"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Windows1252ToUtf8(c.in), c.out) << c.in;
}

TEST(PlanCollector, KeepsStringsInOrderWithoutCopyingTheirPoints) {
    PlanCollector collector;
    std::vector<const PlanPoint*> buffers;
    for (int k = 0; k < 50; ++k) {
        PlanString s;
        s.Model = "Survey";
        s.Name = "S" + std::to_string(k);
        s.Points.assign(1000, PlanPoint{static_cast<double>(k), 2.0 * k});
        buffers.push_back(s.Points.data());
        collector.Add(std::move(s));
    }
    ASSERT_EQ(collector.Strings().size(), 50u);
    for (int k = 0; k < 50; ++k) {
        const PlanString& s = collector.Strings()[static_cast<std::size_t>(k)];
        EXPECT_EQ(s.Name, "S" + std::to_string(k));
        EXPECT_EQ(s.Points.data(), buffers[static_cast<std::size_t>(k)]);
        EXPECT_EQ(s.Points.back().Y, 2.0 * k);
    }
}

namespace {

std::size_t PointsOf(const std::vector<PlanString>& strings) {
    std::size_t points = 0;
    for (const PlanString& s : strings)
        points += s.Points.size();
    return points;
}

// The default picture's data area is 900 x 820 pixels: 1200 less the panel's 220 and a margin of 40
// on either side, 900 less the two margins. A string from (0, 0) to (900, 820) makes its scale one
// pixel a metre, and the drawing thins at half a pixel: half a metre.
PlanString Frame() {
    return PointString("Frame", "frame", {{0, 0}, {900, 820}});
}

} // namespace

TEST(PlanCollector, AMillionPointsOfOneStringKeepNoMoreThanThePictureCanShow) {
    constexpr int Count = 1'000'000;
    const double pi = std::numbers::pi;
    struct Case {
        const char* what;
        PlanPoint (*at)(int k);
        // Points kept at most: the first and the last, and between them one for each half pixel of
        // the string's length on the picture (each point kept lies that far from the one before).
        std::size_t most;
    } cases[] = {
        // A station logging one place: every point within 0.15 m of it, so within 0.3 m (0.3 px) of
        // each other.
        {"one place logged a million times",
         [](int k) {
             const double turn = k * 2.399963;
             const double reach = 0.15 * ((static_cast<long long>(k) * 7919) % 1000) / 1000.0;
             return PlanPoint{450 + reach * std::cos(turn), 410 + reach * std::sin(turn)};
         },
         2},
        // Once round a circle of radius 100 m: 628.3 px long.
        {"once round a circle",
         [](int k) {
             const double turn = 2 * std::numbers::pi * k / (Count - 1);
             return PlanPoint{450 + 100 * std::cos(turn), 410 + 100 * std::sin(turn)};
         },
         static_cast<std::size_t>(2 * pi * 100 / 0.5) + 2},
    };
    for (const Case& c : cases) {
        for (const bool frameFirst : {true, false}) {
            SCOPED_TRACE(std::string(c.what) + (frameFirst ? ", the frame first" : ", the frame last"));
            PlanString big;
            big.Model = "Survey";
            big.Name = "dense";
            big.Points.reserve(Count);
            for (int k = 0; k < Count; ++k)
                big.Points.push_back(c.at(k));
            PlanCollector collector;
            if (frameFirst)
                collector.Add(Frame());
            collector.Add(std::move(big));
            if (!frameFirst)
                collector.Add(Frame());
            const std::vector<PlanString>& strings = collector.Strings();
            ASSERT_EQ(strings.size(), 2u);
            const PlanString& dense = strings[frameFirst ? 1 : 0];
            EXPECT_LE(dense.Points.size(), c.most);
            EXPECT_LE(PointsOf(strings), c.most + 2);
            // Its ends stay where they were.
            ASSERT_GE(dense.Points.size(), 2u);
            EXPECT_EQ(dense.Points.front().X, c.at(0).X);
            EXPECT_EQ(dense.Points.back().Y, c.at(Count - 1).Y);
        }
    }
}

namespace {

// Distance from p to the segment a-b, written out here apart from the drawing's own.
double SegmentDistance(PlanPixel p, PlanPixel a, PlanPixel b) {
    const double dx = b.X - a.X;
    const double dy = b.Y - a.Y;
    const double l2 = dx * dx + dy * dy;
    const double t = l2 > 0 ? std::clamp(((p.X - a.X) * dx + (p.Y - a.Y) * dy) / l2, 0.0, 1.0) : 0.0;
    return std::hypot(p.X - (a.X + t * dx), p.Y - (a.Y + t * dy));
}

double DistanceToLine(PlanPixel p, const std::vector<PlanPixel>& line) {
    double d = std::hypot(p.X - line.front().X, p.Y - line.front().Y);
    for (std::size_t i = 1; i < line.size(); ++i)
        d = std::min(d, SegmentDistance(p, line[i - 1], line[i]));
    return d;
}

// How far the farthest place on `a` (its points and every tenth of a pixel along its segments) lies
// from `b`.
double FarthestFrom(const std::vector<PlanPixel>& a, const std::vector<PlanPixel>& b) {
    double farthest = DistanceToLine(a.front(), b);
    for (std::size_t i = 1; i < a.size(); ++i) {
        const double length = std::hypot(a[i].X - a[i - 1].X, a[i].Y - a[i - 1].Y);
        const int steps = std::max(1, static_cast<int>(std::ceil(length / 0.1)));
        for (int k = 1; k <= steps; ++k) {
            const double t = static_cast<double>(k) / steps;
            farthest = std::max(farthest, DistanceToLine({a[i - 1].X + t * (a[i].X - a[i - 1].X),
                                                          a[i - 1].Y + t * (a[i].Y - a[i - 1].Y)},
                                                         b));
        }
    }
    return farthest;
}

} // namespace

// A small site collected by a collector that thins from its first string on, the strings coming
// in an order that widens the picture twice: a kerb (a picture of 200 x 150 m, 4.5 px a metre), an
// island (420 x 420 m, 1.95 px a metre: what is held is thinned again), a cut, a station, and a
// road that makes the picture 800 x 720 m (1.125 px a metre).
TEST(PlanCollector, DrawsAThinnedCollectionAsItDrawsEveryPoint) {
    std::vector<PlanString> strings;
    std::vector<PlanPoint> kerb;
    for (int k = 0; k <= 3200; ++k) // every 1/16 m along (100, 100) to (300, 100)
        kerb.push_back({100 + k / 16.0, 100});
    for (int k = 1; k <= 2400; ++k) // and on to (300, 250)
        kerb.push_back({300, 100 + k / 16.0});
    strings.push_back(PointString("Kerbs", "kerb", kerb));
    std::vector<PlanPoint> island;
    for (int k = 0; k <= 2000; ++k) {
        const double turn = 2 * std::numbers::pi * k / 2000;
        island.push_back({500 + 20 * std::cos(turn), 500 + 20 * std::sin(turn)});
    }
    island.push_back({100, 520}); // a spur out to the picture's edge: the extent is that of its end
    strings.push_back(PointString("Kerbs", "island", island));
    std::vector<PlanPoint> cut; // a zigzag of three legs of 100 m, a point every 1/16 m
    for (int k = 0; k <= 4800; ++k) {
        const double along = k / 16.0;
        const double leg = std::fmod(along, 200.0);
        cut.push_back({600 + along / 3, 100 + (leg <= 100 ? leg : 200 - leg)});
    }
    strings.push_back(PointString("Cuts", "CUT", cut, PlanStringKind::InterfaceCut));
    std::vector<PlanPoint> station; // one place logged a thousand times, within 0.1 m
    for (int k = 0; k < 1000; ++k)
        station.push_back({200 + 0.1 * ((k * 37) % 11) / 10, 600 - 0.1 * ((k * 53) % 7) / 6});
    strings.push_back(PointString("Survey", "station", station));
    PlanString road = PointString("Roads", "MC10", {}, PlanStringKind::Alignment);
    for (int k = 0; k <= 600; ++k) {
        road.Points.push_back({50 + 800 * k / 600.0, 50 + 720 * k / 600.0});
        road.Chainages.push_back(k * std::hypot(800.0, 720.0) / 600);
    }
    road.TangentPoints = {{50, 50, 0, "    "}, {850, 770, road.Chainages.back(), "    "}};
    strings.push_back(road);

    PlanCollector collector(PlanView{}, 0);
    for (const PlanString& s : strings)
        collector.Add(s);
    EXPECT_LT(collector.PointsHeld(), PointsOf(strings) / 10);
    EXPECT_EQ(collector.PointsHeld(), PointsOf(collector.Strings()));

    const PlanDrawing every = BuildPlanDrawing(strings);
    const PlanDrawing thinned = BuildPlanDrawing(collector.Strings());
    // The same picture: one scale and place, the same strings in the same styles, each within half
    // a pixel of its drawing from every point, the same ticks, labels and legend. (The two thin the
    // island's arc at different points, either within the tolerance of the arc: 0.42 px apart at
    // most.)
    EXPECT_EQ(thinned.Transform.Scale, every.Transform.Scale);
    EXPECT_EQ(thinned.Transform.OriginX, every.Transform.OriginX);
    EXPECT_EQ(thinned.Transform.OriginY, every.Transform.OriginY);
    ASSERT_EQ(thinned.Polylines.size(), every.Polylines.size());
    for (std::size_t k = 0; k < every.Polylines.size(); ++k) {
        const PlanPolyline& a = every.Polylines[k];
        const PlanPolyline& b = thinned.Polylines[k];
        SCOPED_TRACE(a.Name);
        EXPECT_EQ(b.Name, a.Name);
        EXPECT_EQ(b.StringIndex, a.StringIndex);
        EXPECT_EQ(b.Style.Colour, a.Style.Colour);
        EXPECT_EQ(b.Style.Dashes, a.Style.Dashes);
        EXPECT_LE(FarthestFrom(a.Points, b.Points), ThinningTolerance);
        EXPECT_LE(FarthestFrom(b.Points, a.Points), ThinningTolerance);
    }
    PlanDrawing everyElse = every;
    PlanDrawing thinnedElse = thinned;
    everyElse.Polylines.clear();
    thinnedElse.Polylines.clear();
    EXPECT_EQ(WriteSvg(thinnedElse), WriteSvg(everyElse));
}

TEST(PlanCollector, ForAViewThatMayBeZoomedKeepsEveryPoint) {
    PlanCollector collector(PlanCollector::EveryPoint{});
    PlanString dense = PointString("Survey", "dense", {});
    dense.Points.assign(PlanCollector::KeepWholeBelow * 2, PlanPoint{1, 2});
    const PlanPoint* buffer = dense.Points.data();
    collector.Add(Frame());
    collector.Add(std::move(dense));
    ASSERT_EQ(collector.Strings().size(), 2u);
    EXPECT_EQ(collector.Strings()[1].Points.data(), buffer);
    EXPECT_EQ(collector.Strings()[1].Points.size(), PlanCollector::KeepWholeBelow * 2);
}
