#include "plan/PlanDrawing.h"

#include "LabelRoom.h"
#include "PlanStrings.h"
#include "base/Basics.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <map>
#include <numbers>
#include <random>
#include <set>
#include <span>
#include <string>
#include <vector>

using namespace genioconv;
using genioconv::testing::PointString;

namespace {

// An alignment from chainage 0 to `length` in `steps` equal steps, placed by `at(chainage)`.
template <class At> PlanString Alignment(std::string name, double length, int steps, At at) {
    PlanString s;
    s.Model = "Roads";
    s.Name = std::move(name);
    s.Kind = PlanStringKind::Alignment;
    for (int i = 0; i <= steps; ++i) {
        const double c = i == steps ? length : length * i / steps;
        s.Points.push_back(at(c));
        s.Chainages.push_back(c);
    }
    return s;
}

double Distance(PlanPixel a, PlanPixel b) {
    return std::hypot(a.X - b.X, a.Y - b.Y);
}

// Distance from p to the segment a-b, written out here apart from the drawing's own.
double SegmentDistance(PlanPixel p, PlanPixel a, PlanPixel b) {
    const double dx = b.X - a.X;
    const double dy = b.Y - a.Y;
    const double l2 = dx * dx + dy * dy;
    double t = l2 > 0 ? ((p.X - a.X) * dx + (p.Y - a.Y) * dy) / l2 : 0;
    t = std::max(0.0, std::min(1.0, t));
    return std::hypot(p.X - (a.X + t * dx), p.Y - (a.Y + t * dy));
}

double PolylineDistance(PlanPixel p, const std::vector<PlanPixel>& line) {
    double d = Distance(p, line.front());
    for (std::size_t i = 1; i < line.size(); ++i)
        d = std::min(d, SegmentDistance(p, line[i - 1], line[i]));
    return d;
}

const PlanPolyline* PolylineOf(const PlanDrawing& drawing, std::size_t stringIndex) {
    for (const PlanPolyline& line : drawing.Polylines) {
        if (line.StringIndex == stringIndex)
            return &line;
    }
    return nullptr;
}

std::vector<const PlanLabel*> LabelsOf(const PlanDrawing& drawing, const std::string& text) {
    std::vector<const PlanLabel*> found;
    for (const PlanLabel& label : drawing.Labels) {
        if (label.Text == text)
            found.push_back(&label);
    }
    return found;
}

bool IsNumber(const std::string& text) {
    return !text.empty() && text.find_first_not_of("0123456789.") == std::string::npos;
}

// True when value is 1, 2 or 5 times a power of ten (to rounding).
bool IsOneTwoFive(double value) {
    const double mantissa = value / std::pow(10.0, std::floor(std::log10(value) + 1e-9));
    return std::abs(mantissa - 1) < 1e-9 || std::abs(mantissa - 2) < 1e-9 || std::abs(mantissa - 5) < 1e-9;
}

} // namespace

// ---- the view -----------------------------------------------------------------------------

TEST(PlanView, FitsTheDataIntoThePlotAreaLessItsMarginNorthUpAtOneScale) {
    // Data 1000 wide and 500 high; a 1200 x 900 picture with a panel of 200 leaves a plot area of
    // 1000 x 900, and a margin of 50 a data area of 900 x 800: the scale is min(900 / 1000,
    // 800 / 500) = 0.9 pixels per unit, and the data's centre (300500, 6200250) lies at the plot
    // area's centre (500, 450).
    PlanView view;
    view.Width = 1200;
    view.Height = 900;
    view.PanelWidth = 200;
    view.Margin = 50;
    const std::vector<PlanString> strings = {PointString(
        "Survey", "box", {{300000, 6200000}, {301000, 6200000}, {301000, 6200500}, {300000, 6200500}})};
    const PlanDrawing drawing = BuildPlanDrawing(strings, view);
    EXPECT_NEAR(drawing.Transform.Scale, 0.9, 1e-12);
    EXPECT_DOUBLE_EQ(drawing.PlotArea.Width, 1000);
    EXPECT_DOUBLE_EQ(drawing.Panel.Left, 1000);
    EXPECT_DOUBLE_EQ(drawing.Panel.Width, 200);

    const PlanPixel centre = drawing.Transform.ToPixel(300500, 6200250);
    EXPECT_NEAR(centre.X, 500, 1e-6);
    EXPECT_NEAR(centre.Y, 450, 1e-6);
    ASSERT_EQ(drawing.Polylines.size(), 1u);
    const std::vector<PlanPixel> expected = {{50, 675}, {950, 675}, {950, 225}, {50, 225}};
    const std::vector<PlanPixel>& drawn = drawing.Polylines[0].Points;
    ASSERT_EQ(drawn.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NEAR(drawn[i].X, expected[i].X, 1e-6) << i;
        EXPECT_NEAR(drawn[i].Y, expected[i].Y, 1e-6) << i;
    }

    // One unit east is Scale pixels to the right, one unit north Scale pixels up; and back.
    const PlanTransform& t = drawing.Transform;
    const PlanPixel p = t.ToPixel(300200, 6200100);
    const PlanPixel east = t.ToPixel(300201, 6200100);
    const PlanPixel north = t.ToPixel(300200, 6200101);
    EXPECT_NEAR(east.X - p.X, 0.9, 1e-6);
    EXPECT_NEAR(east.Y - p.Y, 0, 1e-6);
    EXPECT_NEAR(north.X - p.X, 0, 1e-6);
    EXPECT_NEAR(north.Y - p.Y, -0.9, 1e-6);
    const PlanPoint back = t.ToPlan(p);
    EXPECT_NEAR(back.X, 300200, 1e-6);
    EXPECT_NEAR(back.Y, 6200100, 1e-6);
}

TEST(PlanView, DrawnStringsMapBackToTheirPointsWithinHalfAPixel) {
    // Points far apart and off any straight line, so that nothing is thinned away.
    std::vector<PlanString> strings = {
        PointString("Survey", "a", {{1000, 2000}, {1130, 2090}, {1170, 2010}, {1300, 2200}}),
        PointString("Survey", "b", {{1250, 1900}, {1010, 1950}, {1100, 2240}}, PlanStringKind::InterfaceCut),
        PointString("Kerbs", "c", {{950, 2100}, {990, 2300}}),
    };
    const PlanDrawing drawing = BuildPlanDrawing(strings);
    for (std::size_t k = 0; k < strings.size(); ++k) {
        const PlanPolyline* line = PolylineOf(drawing, k);
        ASSERT_NE(line, nullptr);
        ASSERT_EQ(line->Points.size(), strings[k].Points.size()) << k;
        for (std::size_t i = 0; i < line->Points.size(); ++i) {
            const PlanPoint back = drawing.Transform.ToPlan(line->Points[i]);
            EXPECT_LE(std::hypot(back.X - strings[k].Points[i].X, back.Y - strings[k].Points[i].Y) *
                          drawing.Transform.Scale,
                      0.5)
                << k << " " << i;
        }
    }
    // The view holds every point inside the plot area, clear of its edges.
    for (const PlanPolyline& line : drawing.Polylines) {
        for (const PlanPixel& p : line.Points) {
            EXPECT_GT(p.X, 0);
            EXPECT_LT(p.X, drawing.PlotArea.Width);
            EXPECT_GT(p.Y, 0);
            EXPECT_LT(p.Y, drawing.PlotArea.Height);
        }
    }
}

TEST(PlanView, OnePointOrPointsAllAtOnePlaceGetAScaleAndSitInTheMiddle) {
    // The default view: plot area 1200 - 220 = 980 wide, data area 900 x 820 inside a margin of
    // 40; with no span the view shows MinimumViewSpan = 10 units across the smaller side: 82
    // pixels per unit, the point at the plot area's centre (490, 450).
    struct Case {
        const char* what;
        std::vector<PlanString> strings;
        PlanPoint at;
    } cases[] = {
        {"one point", {PointString("M", "a", {{512.5, 77.25}})}, {512.5, 77.25}},
        {"one point far out", {PointString("M", "a", {{356789.125, 6234567.5}})}, {356789.125, 6234567.5}},
        {"many equal points", {PointString("M", "a", std::vector<PlanPoint>(1000, {20, 30}))}, {20, 30}},
        {"two strings at one point",
         {PointString("M", "a", {{0, 0}}), PointString("N", "b", {{0, 0}, {0, 0}})},
         {0, 0}},
    };
    for (const Case& c : cases) {
        const PlanDrawing drawing = BuildPlanDrawing(c.strings);
        EXPECT_NEAR(drawing.Transform.Scale, 82, 1e-9) << c.what;
        const PlanPixel p = drawing.Transform.ToPixel(c.at.X, c.at.Y);
        EXPECT_NEAR(p.X, 490, 1e-6) << c.what;
        EXPECT_NEAR(p.Y, 450, 1e-6) << c.what;
        ASSERT_EQ(drawing.Polylines.size(), c.strings.size()) << c.what;
        for (const PlanPolyline& line : drawing.Polylines) {
            ASSERT_FALSE(line.Points.empty());
            for (const PlanPixel& q : line.Points) {
                EXPECT_NEAR(q.X, 490, 1e-6) << c.what;
                EXPECT_NEAR(q.Y, 450, 1e-6) << c.what;
            }
        }
        EXPECT_TRUE(std::isfinite(drawing.ScaleBar.Length) && drawing.ScaleBar.Length > 0) << c.what;
    }

    // A line along one axis only: the other axis has no span and does not limit the scale.
    const PlanDrawing north = BuildPlanDrawing({PointString("M", "a", {{100, 0}, {100, 420}})});
    EXPECT_NEAR(north.Transform.Scale, 820.0 / 420, 1e-12);
}

TEST(PlanView, EmptyInputGivesAnEmptyPictureWithItsFurniture) {
    for (const std::vector<PlanString>& strings :
         {std::vector<PlanString>{}, std::vector<PlanString>{PointString("M", "no points", {})},
          std::vector<PlanString>{PointString("M", "unset", {{NullValue, NullValue}, {1e300, 5}})}}) {
        const PlanDrawing drawing = BuildPlanDrawing(strings);
        EXPECT_TRUE(drawing.Polylines.empty());
        EXPECT_TRUE(drawing.Marks.empty());
        EXPECT_GT(drawing.Transform.Scale, 0);
        EXPECT_TRUE(std::isfinite(drawing.Transform.OriginX) && std::isfinite(drawing.Transform.OriginY));
        ASSERT_EQ(drawing.Labels.size(), 1u);
        EXPECT_EQ(drawing.Labels[0].Text, "Nothing to draw");
        EXPECT_FALSE(drawing.NorthArrow.Outline.empty());
        EXPECT_FALSE(drawing.ScaleBar.Shape.empty());
    }
}

TEST(PlanView, PointsAtTheUnsetValueAreLeftOutOfTheViewAndTheString) {
    const std::vector<PlanString> strings = {
        PointString("M", "a", {{0, 0}, {NullValue, NullValue}, {100, 0}, {std::nan(""), 3}, {100, 50}})};
    const PlanDrawing drawing = BuildPlanDrawing(strings);
    // Default data area 900 x 820: scale min(900 / 100, 820 / 50) = 9.
    EXPECT_NEAR(drawing.Transform.Scale, 9, 1e-12);
    ASSERT_EQ(drawing.Polylines.size(), 1u);
    EXPECT_EQ(drawing.Polylines[0].Points.size(), 3u);
}

// ---- strings ------------------------------------------------------------------------------

TEST(PlanStrings, EveryStringWithAPointIsDrawnOnceAlignmentsOnTop) {
    const std::vector<PlanString> strings = {
        PointString("Survey", "s1", {{0, 0}, {10, 5}, {20, 0}}),
        Alignment("MC01", 100, 20,
                  [](double c) {
                      return PlanPoint{c, 50};
                  }),
        PointString("Survey", "empty", {}),
        PointString("Design", "cut", {{0, 30}, {50, 60}}, PlanStringKind::InterfaceCut),
        PointString("Survey", "s2", {{5, 5}}),
        PointString("Design", "unset", {{NullValue, NullValue}}),
        Alignment("MC02", 50, 10,
                  [](double c) {
                      return PlanPoint{0, c};
                  }),
    };
    const PlanDrawing drawing = BuildPlanDrawing(strings);
    std::vector<std::size_t> order;
    for (const PlanPolyline& line : drawing.Polylines)
        order.push_back(line.StringIndex);
    EXPECT_EQ(order, (std::vector<std::size_t>{0, 3, 4, 1, 6}));
    for (const PlanPolyline& line : drawing.Polylines) {
        EXPECT_EQ(line.Name, strings[line.StringIndex].Name);
        EXPECT_EQ(line.Model, strings[line.StringIndex].Model);
        EXPECT_EQ(line.Kind, strings[line.StringIndex].Kind);
    }
}

TEST(PlanStrings, StylesTellTheKindsApart) {
    const std::vector<PlanString> strings = {
        PointString("Survey", "s1", {{0, 0}, {10, 5}}),
        PointString("Survey", "s2", {{0, 5}, {10, 0}}),
        PointString("Survey", "cut", {{0, 2}, {10, 3}}, PlanStringKind::InterfaceCut),
        PointString("Kerbs", "k", {{0, 9}, {10, 9}}),
        Alignment("MC01", 10, 2,
                  [](double c) {
                      return PlanPoint{c, 7};
                  }),
        Alignment("MC02", 10, 2,
                  [](double c) {
                      return PlanPoint{c, 8};
                  }),
    };
    const PlanDrawing drawing = BuildPlanDrawing(strings);
    std::map<std::size_t, const PlanStyle*> style;
    for (const PlanPolyline& line : drawing.Polylines)
        style[line.StringIndex] = &line.Style;
    ASSERT_EQ(style.size(), 6u);
    // One colour per model for point strings; interface cuts dashed; alignments wider, each its own.
    EXPECT_EQ(style[0]->Colour, style[1]->Colour);
    EXPECT_EQ(style[0]->Colour, style[2]->Colour);
    EXPECT_NE(style[0]->Colour, style[3]->Colour);
    EXPECT_TRUE(style[0]->Dashes.empty());
    EXPECT_FALSE(style[2]->Dashes.empty());
    EXPECT_GT(style[4]->Width, style[0]->Width);
    EXPECT_NE(style[4]->Colour, style[5]->Colour);
    EXPECT_TRUE(style[4]->Dashes.empty());
}

// ---- alignments ---------------------------------------------------------------------------

TEST(PlanAlignments, TangentPointsGetATickAcrossTheRoadAndTheirCodeOnItsLeft) {
    // A circle of radius 100 about (5000, 3000) run anticlockwise: at chainage c the road is at
    // angle a = c / 100, heading (-sin a, cos a); its left is the centre.
    const double radius = 100;
    const auto at = [&](double c) {
        return PlanPoint{5000 + radius * std::cos(c / radius), 3000 + radius * std::sin(c / radius)};
    };
    PlanString road = Alignment("Loop", 300, 60, at);
    const struct {
        double chainage;
        const char* code;
        const char* label;
    } tangents[] = {{25, "TS  ", "TS"}, {100, "SC  ", "SC"}, {212.5, "CS  ", "CS"}, {297, "PT  ", "PT"}};
    for (const auto& t : tangents) {
        const PlanPoint p = at(t.chainage);
        road.TangentPoints.push_back({p.X, p.Y, t.chainage, t.code});
    }
    const PlanDrawing drawing = BuildPlanDrawing({road});
    const PlanTransform& transform = drawing.Transform;

    for (const auto& t : tangents) {
        const PlanPoint p = at(t.chainage);
        const PlanPixel centre = transform.ToPixel(p.X, p.Y);
        const double a = t.chainage / radius;
        // On the screen (y down): heading (-sin a, -cos a), towards the circle's centre (-cos a, sin a).
        const PlanPixel heading{-std::sin(a), -std::cos(a)};
        const PlanPixel inward{-std::cos(a), std::sin(a)};

        const PlanMark* tick = nullptr;
        for (const PlanMark& m : drawing.Marks) {
            if (Distance({(m.From.X + m.To.X) / 2, (m.From.Y + m.To.Y) / 2}, centre) < 1e-6)
                tick = &m;
        }
        ASSERT_NE(tick, nullptr) << t.code;
        // Across the road: the chord of a 5-unit segment turns at most 0.025 rad from the tangent.
        const double length = Distance(tick->From, tick->To);
        EXPECT_GT(length, 4);
        const double along =
            ((tick->To.X - tick->From.X) * heading.X + (tick->To.Y - tick->From.Y) * heading.Y);
        EXPECT_LT(std::abs(along) / length, std::sin(0.03)) << t.code;

        const auto labels = LabelsOf(drawing, t.label);
        ASSERT_EQ(labels.size(), 1u) << t.code;
        const PlanLabel& label = *labels[0];
        const double dx = label.Position.X - centre.X;
        const double dy = label.Position.Y - centre.Y;
        EXPECT_LT(std::hypot(dx, dy), 25) << t.code;
        EXPECT_GT(dx * inward.X + dy * inward.Y, 5) << t.code; // on the left, clear of the line
        EXPECT_EQ(label.StringIndex, 0u);
        EXPECT_TRUE(label.Rotation >= -90 && label.Rotation <= 90) << t.code << " reads upside down";
    }
    EXPECT_EQ(LabelsOf(drawing, "Loop").size(), 1u);
}

TEST(PlanAlignments, ChainageLabelsAtRoundSpacingThatDoesNotCrowd) {
    // A straight road due east of `length` units. With the data's height 0 the scale is set by its
    // width, or by MinimumViewSpan = 10 across the data area's smaller side:
    //   default view: data area 900 x 820, scale min(900 / length, 82);
    //   3000 x 3000 view: panel 220, data area 2700 x 2920, scale min(2700 / length, 270).
    // The step is the smallest 1-2-5 value whose pixels reach 60.
    PlanView large;
    large.Width = 3000;
    large.Height = 3000;
    struct Case {
        double length;
        PlanView view;
        std::vector<std::string> labels;
    } cases[] = {
        // scale 9: 60 / 9 = 6.7 -> 10
        {100, {}, {"0", "10", "20", "30", "40", "50", "60", "70", "80", "90", "100"}},
        // scale 0.9: 66.7 -> 100
        {1000, {}, {"0", "100", "200", "300", "400", "500", "600", "700", "800", "900", "1000"}},
        // scale 0.45: 133.3 -> 200
        {2000, {}, {"0", "200", "400", "600", "800", "1000", "1200", "1400", "1600", "1800", "2000"}},
        // scale 82: 0.73 -> 1
        {4, {}, {"0", "1", "2", "3", "4"}},
        // the end a rounding short of a multiple is labelled: scale 9 -> 10
        {99.99999999, {}, {"0", "10", "20", "30", "40", "50", "60", "70", "80", "90", "100"}},
        // scale 270: 0.22 -> 0.5
        {2.5, large, {"0.0", "0.5", "1.0", "1.5", "2.0", "2.5"}},
        // scale 0.027: 2222.2 -> 5000
        {100000, large, {"0",     "5000",  "10000", "15000", "20000", "25000", "30000",
                         "35000", "40000", "45000", "50000", "55000", "60000", "65000",
                         "70000", "75000", "80000", "85000", "90000", "95000", "100000"}},
    };
    for (const Case& c : cases) {
        const PlanString road = Alignment("E", c.length, 50, [](double ch) { return PlanPoint{ch, 0}; });
        const PlanDrawing drawing = BuildPlanDrawing({road}, c.view);
        std::vector<std::string> numbers;
        std::vector<const PlanLabel*> labels;
        for (const PlanLabel& label : drawing.Labels) {
            if (IsNumber(label.Text)) {
                numbers.push_back(label.Text);
                labels.push_back(&label);
            }
        }
        EXPECT_EQ(numbers, c.labels) << c.length;
        // Each label stands below the road (its right going east), at the chainage it names.
        const double roadY = drawing.Transform.ToPixel(0, 0).Y;
        for (const PlanLabel* label : labels) {
            const PlanPixel at = drawing.Transform.ToPixel(std::stod(label->Text), 0);
            EXPECT_NEAR(label->Position.X, at.X, 0.5 * label->Size) << label->Text;
            EXPECT_GT(label->Position.Y, roadY) << label->Text;
            EXPECT_LT(label->Position.Y - roadY, 25) << label->Text;
        }
    }
}

TEST(PlanAlignments, AnAlignmentOfOnePointIsNamedAndDrawnAsADot) {
    PlanString road;
    road.Model = "Roads";
    road.Name = "Stub";
    road.Kind = PlanStringKind::Alignment;
    road.Points = {{10, 10}};
    road.Chainages = {0};
    const PlanDrawing drawing = BuildPlanDrawing({road});
    ASSERT_EQ(drawing.Polylines.size(), 1u);
    EXPECT_EQ(drawing.Polylines[0].Points.size(), 1u);
    EXPECT_EQ(LabelsOf(drawing, "Stub").size(), 1u);
}

// ---- label placement ------------------------------------------------------------------------

namespace {

// A long winding road: 20 km in steps of 10, its heading swinging as 0.9 sin(c / 900) +
// 0.35 sin(c / 260) radians, a tangent point every 150 (TS, SC, CS, ST in turn), as a long
// export's main road crowds its codes at the scale that shows it whole.
PlanString WindingRoad() {
    PlanString road;
    road.Model = "Roads";
    road.Name = "MC10";
    road.Kind = PlanStringKind::Alignment;
    const char* const codes[] = {"TS  ", "SC  ", "CS  ", "ST  "};
    double x = 310000;
    double y = 5800000;
    for (int i = 0; i <= 2000; ++i) {
        const double c = 10.0 * i;
        road.Points.push_back({x, y});
        road.Chainages.push_back(c);
        if (i % 15 == 0 && i > 0)
            road.TangentPoints.push_back({x, y, c, codes[(i / 15) % 4]});
        const double heading = 0.9 * std::sin(c / 900) + 0.35 * std::sin(c / 260);
        x += 10 * std::cos(heading);
        y += 10 * std::sin(heading);
    }
    return road;
}

// Four roads meeting at one point, each with tangent points crowded at its start, and a kerb
// along the first road's left: every name wants the same place.
std::vector<PlanString> Junction() {
    std::vector<PlanString> strings;
    strings.push_back(PointString("Kerbs", "kerb", {{0, 4}, {300, 4}}));
    const struct {
        const char* name;
        double dx;
        double dy;
    } roads[] = {{"MC01", 1, 0}, {"MC02", 0, 1}, {"MC03", 0.6, 0.8}, {"MC04 link road", -1, 0}};
    for (const auto& r : roads) {
        PlanString road = Alignment(r.name, 300, 30, [&](double c) { return PlanPoint{c * r.dx, c * r.dy}; });
        for (const double c : {0.0, 6.0, 12.0, 150.0})
            road.TangentPoints.push_back({c * r.dx, c * r.dy, c, c == 0 ? "IP  " : c == 6 ? "TS  " : "SC  "});
        strings.push_back(std::move(road));
    }
    return strings;
}

// The sizes the plan is seen at: the command line's picture, the model selection's preview and a
// small preview.
std::vector<PlanView> LabelViews() {
    PlanView preview;
    preview.Width = 410;
    preview.Height = 345;
    preview.PanelWidth = 143;
    preview.Margin = 20;
    PlanView small = preview;
    small.Width = 300;
    small.Height = 220;
    small.PanelWidth = 100;
    return {PlanView{}, preview, small};
}

bool InQuad(PlanPixel p, const std::array<PlanPixel, 4>& quad) {
    int positive = 0;
    int negative = 0;
    for (int i = 0; i < 4; ++i) {
        const PlanPixel a = quad[i];
        const PlanPixel b = quad[(i + 1) % 4];
        const double cross = (b.X - a.X) * (p.Y - a.Y) - (b.Y - a.Y) * (p.X - a.X);
        positive += cross > 0 ? 1 : 0;
        negative += cross < 0 ? 1 : 0;
    }
    return positive == 0 || negative == 0;
}

} // namespace

TEST(PlanLabels, NoTwoLabelsOverlapAndEveryLabelStaysInThePicture) {
    const struct {
        const char* what;
        std::vector<PlanString> strings;
    } cases[] = {
        {"a 20 km winding road", {WindingRoad()}},
        {"four roads meeting", Junction()},
        {"the winding road and the junction",
         [] {
             std::vector<PlanString> both = Junction();
             PlanString road = WindingRoad();
             for (PlanPoint& p : road.Points)
                 p = {p.X - 310000 - 3000, p.Y - 5800000};
             for (PlanTangentPoint& t : road.TangentPoints)
                 t = {t.X - 310000 - 3000, t.Y - 5800000, t.Chainage, t.Code};
             both.push_back(road);
             return both;
         }()},
    };
    for (const auto& c : cases) {
        for (const PlanView& view : LabelViews()) {
            const PlanDrawing drawing = BuildPlanDrawing(c.strings, view);
            const std::string where = std::string(c.what) + " at " + std::to_string(view.Width) + " x " +
                                      std::to_string(view.Height);
            for (const std::string& clash : LabelClashes(drawing))
                ADD_FAILURE() << where << ": " << clash;
            // Every road is named once, whatever crowds its start, where the picture has room for
            // the names; a small one leaves out a name rather than write it over another.
            for (const PlanString& s : c.strings) {
                if (s.Kind != PlanStringKind::Alignment)
                    continue;
                if (view.Width >= 1200)
                    EXPECT_EQ(LabelsOf(drawing, s.Name).size(), 1u) << where << ": " << s.Name;
                else
                    EXPECT_LE(LabelsOf(drawing, s.Name).size(), 1u) << where << ": " << s.Name;
            }
        }
    }
}

TEST(PlanLabels, NamesGoWhereNoStringRuns) {
    const std::vector<PlanString> strings = Junction();
    const PlanDrawing drawing = BuildPlanDrawing(strings);
    for (const PlanString& s : strings) {
        if (s.Kind != PlanStringKind::Alignment)
            continue;
        const auto names = LabelsOf(drawing, s.Name);
        ASSERT_EQ(names.size(), 1u) << s.Name;
        const auto letters = LetterCorners(*names[0]);
        // Every drawn string and tick, looked at every half pixel.
        std::vector<std::pair<PlanPixel, PlanPixel>> segments;
        for (const PlanPolyline& line : drawing.Polylines)
            for (std::size_t i = 1; i < line.Points.size(); ++i)
                segments.push_back({line.Points[i - 1], line.Points[i]});
        for (const PlanMark& mark : drawing.Marks)
            segments.push_back({mark.From, mark.To});
        for (const auto& [a, b] : segments) {
            const int steps = static_cast<int>(Distance(a, b) * 2) + 1;
            for (int k = 0; k <= steps; ++k) {
                const PlanPixel p{a.X + (b.X - a.X) * k / steps, a.Y + (b.Y - a.Y) * k / steps};
                ASSERT_FALSE(InQuad(p, letters))
                    << s.Name << " is written over a string at " << p.X << ", " << p.Y;
            }
        }
    }
}

TEST(PlanLabels, CodesLeftOutAtOneScaleComeBackWhenZoomedIn) {
    const PlanString road = WindingRoad();
    const auto codesIn = [](const PlanDrawing& drawing) {
        std::size_t count = 0;
        for (const PlanLabel& label : drawing.Labels)
            count += label.Text.size() == 2 && !IsNumber(label.Text) ? 1 : 0;
        return count;
    };
    // Whole, 133 tangent points 150 apart at about 0.06 pixels a unit: most codes stay out.
    const PlanDrawing whole = BuildPlanDrawing({road});
    EXPECT_LT(codesIn(whole), road.TangentPoints.size() / 2);
    EXPECT_GT(codesIn(whole), 0u);
    // At 0.5 pixels a unit, the tangent points stand 75 pixels apart along the road: each one well
    // inside the picture has its code, and still no two labels overlap.
    const PlanPoint middle = road.Points[1000];
    PlanView zoomed;
    zoomed.Fixed = PlanTransform{0.5, middle.X - 490 / 0.5, middle.Y + 450 / 0.5};
    const PlanDrawing near = BuildPlanDrawing({road}, zoomed);
    EXPECT_TRUE(LabelClashes(near).empty());
    std::size_t inside = 0;
    for (const PlanTangentPoint& t : road.TangentPoints) {
        const PlanPixel p = near.Transform.ToPixel(t.X, t.Y);
        if (p.X < 60 || p.X > near.PlotArea.Width - 60 || p.Y < 60 || p.Y > near.PlotArea.Height - 60)
            continue;
        ++inside;
        bool found = false;
        for (const PlanLabel& label : near.Labels)
            found = found || (label.Text == t.Code.substr(0, 2) && Distance(label.Position, p) < 30);
        EXPECT_TRUE(found) << "no " << t.Code << " at chainage " << t.Chainage;
    }
    EXPECT_GT(inside, 5u);
}

// ---- thinning -----------------------------------------------------------------------------

TEST(PlanThinning, SmallCases) {
    struct Case {
        const char* what;
        std::vector<PlanPixel> in;
        std::vector<PlanPixel> out;
    } cases[] = {
        {"nothing", {}, {}},
        {"one point", {{3, 4}}, {{3, 4}}},
        {"two equal points: first and last", {{3, 4}, {3, 4}}, {{3, 4}, {3, 4}}},
        {"steps under the tolerance: first and last",
         {{0, 0}, {0.2, 0}, {0.4, 0}, {0.45, 0.1}},
         {{0, 0}, {0.45, 0.1}}},
        {"a straight run", {{0, 0}, {10, 0}, {20, 0}, {30, 0}}, {{0, 0}, {30, 0}}},
        {"a corner stays", {{0, 0}, {10, 0}, {10, 10}}, {{0, 0}, {10, 0}, {10, 10}}},
        {"a bump of 0.4 goes", {{0, 0}, {10, 0.4}, {20, 0}}, {{0, 0}, {20, 0}}},
        {"a bump of 0.6 stays", {{0, 0}, {10, 0.6}, {20, 0}}, {{0, 0}, {10, 0.6}, {20, 0}}},
        {"back on itself", {{0, 0}, {10, 0}, {5, 0}}, {{0, 0}, {10, 0}, {5, 0}}},
        {"a closed ring",
         {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}},
         {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}},
    };
    for (const Case& c : cases) {
        const std::vector<PlanPixel> out = ThinPolyline(c.in, 0.5);
        ASSERT_EQ(out.size(), c.out.size()) << c.what;
        for (std::size_t i = 0; i < out.size(); ++i) {
            EXPECT_EQ(out[i].X, c.out[i].X) << c.what << " " << i;
            EXPECT_EQ(out[i].Y, c.out[i].Y) << c.what << " " << i;
        }
    }
}

TEST(PlanThinning, KeepsTheEndsMovesNoPointAndStaysNearTheOriginal) {
    std::mt19937 random(20240611);
    std::uniform_real_distribution<double> step(-0.6, 0.6);
    for (const double tolerance : {0.5, 2.0}) {
        std::vector<PlanPixel> walk;
        PlanPixel p{400, 300};
        for (int i = 0; i < 20000; ++i) {
            p.X += step(random);
            p.Y += step(random);
            walk.push_back(p);
        }
        const std::vector<PlanPixel> kept = ThinPolyline(walk, tolerance);
        ASSERT_GE(kept.size(), 2u);
        EXPECT_LT(kept.size(), walk.size());
        EXPECT_EQ(kept.front().X, walk.front().X);
        EXPECT_EQ(kept.front().Y, walk.front().Y);
        EXPECT_EQ(kept.back().X, walk.back().X);
        EXPECT_EQ(kept.back().Y, walk.back().Y);
        // Every kept point is an input point, unchanged, in the input's order.
        std::size_t i = 0;
        for (const PlanPixel& k : kept) {
            while (i < walk.size() && (walk[i].X != k.X || walk[i].Y != k.Y))
                ++i;
            ASSERT_LT(i, walk.size()) << "a kept point that is not in the input, or out of order";
            ++i;
        }
        // Nothing dropped lies farther than twice the tolerance from what is drawn.
        for (std::size_t j = 0; j < walk.size(); j += 7)
            EXPECT_LE(PolylineDistance(walk[j], kept), 2 * tolerance + 1e-9) << j;
    }
}

TEST(PlanThinning, AMillionPointsThinToAFewPointsPerPixelColumn) {
    std::mt19937 random(7);
    std::uniform_real_distribution<double> jitter(-0.002, 0.002);
    struct Case {
        const char* what;
        double (*y)(double);
    } cases[] = {
        {"a straight line", [](double) { return 0.0; }},
        {"a gentle wave", [](double x) { return 20 * std::sin(x / 50); }},
        {"a slope", [](double x) { return 0.3 * x; }},
    };
    for (const Case& c : cases) {
        const int count = 1'000'000;
        std::vector<PlanPoint> points;
        points.reserve(count);
        for (int i = 0; i < count; ++i) {
            const double x = 300000 + 1000.0 * i / (count - 1);
            points.push_back({x + jitter(random), 6200000 + c.y(x - 300000) + jitter(random)});
        }
        const PlanString huge = PointString("Survey", "huge", points);
        const PlanDrawing drawing = BuildPlanDrawing({huge});
        ASSERT_EQ(drawing.Polylines.size(), 1u);
        const std::vector<PlanPixel>& drawn = drawing.Polylines[0].Points;
        std::map<long, int> perColumn;
        for (const PlanPixel& p : drawn)
            ++perColumn[std::lround(std::floor(p.X))];
        int most = 0;
        for (const auto& [column, n] : perColumn)
            most = std::max(most, n);
        EXPECT_LE(most, 3) << c.what;
        EXPECT_LE(drawn.size(), 3 * static_cast<std::size_t>(drawing.PlotArea.Width)) << c.what;
        const PlanPixel first = drawing.Transform.ToPixel(points.front().X, points.front().Y);
        const PlanPixel last = drawing.Transform.ToPixel(points.back().X, points.back().Y);
        EXPECT_EQ(drawn.front().X, first.X);
        EXPECT_EQ(drawn.front().Y, first.Y);
        EXPECT_EQ(drawn.back().X, last.X);
        EXPECT_EQ(drawn.back().Y, last.Y);
        // Still the same line: every 997th input point within a pixel of the drawing.
        for (std::size_t i = 0; i < points.size(); i += 997)
            ASSERT_LE(PolylineDistance(drawing.Transform.ToPixel(points[i].X, points[i].Y), drawn), 1.0)
                << c.what << " " << i;
    }
}

// ---- round numbers, legend, scale bar, north arrow ----------------------------------------

TEST(PlanRoundSteps, OneTwoFiveAboveAndBelow) {
    struct Case {
        double value;
        double atLeast;
        double atMost;
    } cases[] = {
        {1, 1, 1},       {0.7, 1, 0.5},      {1.01, 2, 1},    {3, 5, 2},          {5, 5, 5},
        {7, 10, 5},      {10.6, 20, 10},     {199, 200, 100}, {1234, 2000, 1000}, {0.03, 0.05, 0.02},
        {0.2, 0.2, 0.2}, {1000, 1000, 1000}, {9.99, 10, 5},   {2.5e6, 5e6, 2e6},  {0.0011, 0.002, 0.001},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(RoundStepAtLeast(c.value), c.atLeast, 1e-12 * c.atLeast) << c.value;
        EXPECT_NEAR(RoundStepAtMost(c.value), c.atMost, 1e-12 * c.atMost) << c.value;
    }
}

TEST(PlanFurniture, ScaleBarIsARoundLengthAtTheDrawingsScale) {
    for (const double span : {3.0, 47.0, 1000.0, 123456.0}) {
        const PlanDrawing drawing = BuildPlanDrawing({PointString("M", "a", {{0, 0}, {span, span / 2}})});
        const PlanScaleBar& bar = drawing.ScaleBar;
        EXPECT_TRUE(IsOneTwoFive(bar.Length)) << span << ": " << bar.Length;
        ASSERT_EQ(bar.Shape.size(), 4u);
        const double pixels = Distance(bar.Shape[1], bar.Shape[2]);
        EXPECT_NEAR(pixels, bar.Length * drawing.Transform.Scale, 1e-6) << span;
        // Inside the panel, and not needlessly short: the next round length would not fit.
        EXPECT_GE(bar.Shape[1].X, drawing.Panel.Left);
        EXPECT_LE(bar.Shape[2].X, drawing.Panel.Left + drawing.Panel.Width);
        EXPECT_GT(pixels * 2.5, drawing.Panel.Width * 0.6) << span;
        EXPECT_NE(bar.Label.Text.find(" m"), std::string::npos) << bar.Label.Text;
        EXPECT_EQ(std::stod(bar.Label.Text), bar.Length) << bar.Label.Text;
    }
}

TEST(PlanFurniture, NorthArrowPointsUpInThePanel) {
    const PlanDrawing drawing = BuildPlanDrawing({PointString("M", "a", {{0, 0}, {10, 10}})});
    const PlanNorthArrow& arrow = drawing.NorthArrow;
    ASSERT_GE(arrow.Outline.size(), 3u);
    for (const PlanPixel& p : arrow.Outline) {
        EXPECT_GE(p.Y, arrow.Tip.Y);
        EXPECT_GT(p.X, drawing.Panel.Left);
        EXPECT_LT(p.X, drawing.Panel.Left + drawing.Panel.Width);
    }
    EXPECT_EQ(arrow.Label.Text, "N");
    EXPECT_LT(arrow.Label.Position.Y, arrow.Tip.Y);
}

TEST(PlanFurniture, LegendNamesAlignmentsInterfaceCutsAndModelsInUtf8) {
    const std::vector<PlanString> strings = {
        PointString("Survey", "s1", {{0, 0}, {10, 5}}),
        PointString("Caf\xE9", "s2", {{0, 5}, {10, 0}}),
        PointString("Survey", "cut", {{0, 2}, {10, 3}}, PlanStringKind::InterfaceCut),
        Alignment("MC01", 10, 2,
                  [](double c) {
                      return PlanPoint{c, 7};
                  }),
    };
    const PlanDrawing drawing = BuildPlanDrawing(strings);
    std::vector<std::string> texts;
    for (const PlanLegendEntry& entry : drawing.Legend)
        texts.push_back(entry.Label.Text);
    EXPECT_EQ(texts, (std::vector<std::string>{"MC01 (Roads)", "interface cut", "Survey", "Caf\xC3\xA9"}));
    EXPECT_EQ(drawing.Legend[0].Style.Colour, PolylineOf(drawing, 3)->Style.Colour);
    EXPECT_FALSE(drawing.Legend[1].Style.Dashes.empty());
    EXPECT_EQ(drawing.Legend[2].Style.Colour, PolylineOf(drawing, 0)->Style.Colour);
    EXPECT_EQ(drawing.Legend[3].Style.Colour, PolylineOf(drawing, 1)->Style.Colour);
}

TEST(PlanFurniture, ALegendTooLongForThePanelSaysHowManyItLeavesOut) {
    std::vector<PlanString> strings;
    for (int k = 0; k < 120; ++k)
        strings.push_back(PointString("Survey model number " + std::to_string(k) + " with a long name", "s",
                                      {{k * 1.0, 0}, {k * 1.0, 10}}));
    strings.push_back(Alignment("MC01", 100, 10, [](double c) { return PlanPoint{c, 5}; }));
    const PlanDrawing drawing = BuildPlanDrawing(strings);
    ASSERT_GE(drawing.Legend.size(), 5u);
    ASSERT_LT(drawing.Legend.size(), 121u);
    EXPECT_EQ(drawing.Legend.front().Label.Text, "MC01 (Roads)"); // the alignment is never the one left out
    const PlanLegendEntry& last = drawing.Legend.back();
    EXPECT_FALSE(last.HasSwatch);
    EXPECT_EQ(last.Label.Text, "and " + std::to_string(121 - (drawing.Legend.size() - 1)) + " more");
    const double bottom = drawing.ScaleBar.Label.Position.Y - drawing.ScaleBar.Label.Size;
    double previous = -1e9;
    for (const PlanLegendEntry& entry : drawing.Legend) {
        EXPECT_GE(entry.Label.Position.X, drawing.Panel.Left);
        EXPECT_GE(entry.Label.Position.Y - previous, entry.Label.Size); // rows do not overlap
        EXPECT_LT(entry.Label.Position.Y, bottom);                      // nor reach the scale bar
        EXPECT_GT(entry.Label.Position.Y - entry.Label.Size, drawing.NorthArrow.Outline[1].Y);
        previous = entry.Label.Position.Y;
        // Text cut to the panel: at most (width / (0.6 x size)) characters.
        EXPECT_LE(entry.Label.Text.size(), drawing.Panel.Width / (0.5 * entry.Label.Size));
    }
}

// ---- picking ------------------------------------------------------------------------------

TEST(PlanPicking, FindsTheStringNearestAClickWithinAFewPixels) {
    PlanDrawing drawing;
    PlanPolyline a;
    a.Points = {{100, 100}, {300, 100}};
    a.StringIndex = 10;
    PlanPolyline b;
    b.Points = {{200, 20}, {200, 180}};
    b.StringIndex = 11;
    PlanPolyline dot;
    dot.Points = {{400, 400}};
    dot.StringIndex = 12;
    drawing.Polylines = {a, b, dot};
    struct Case {
        PlanPixel click;
        std::optional<std::size_t> polyline;
    } cases[] = {
        {{150, 100}, 0},
        {{150, 103}, 0},
        {{150, 105}, std::nullopt},
        {{200, 100}, 1},
        {{197, 60}, 1},
        {{203.5, 150}, 1},
        {{205, 102}, 0},
        {{302, 101}, 0},
        {{306, 100}, std::nullopt},
        {{400, 403}, 2},
        {{403, 403}, std::nullopt},
        {{0, 0}, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PolylineAt(drawing, c.click), c.polyline) << c.click.X << "," << c.click.Y;
    EXPECT_EQ(PolylineAt(drawing, {150, 109}, 10), std::optional<std::size_t>(0));
    EXPECT_EQ(PolylineAt(PlanDrawing{}, {0, 0}), std::nullopt);
}

// ---- fixed views --------------------------------------------------------------------------

TEST(PlanFixedView, TakesTheTransformAsGivenAndCutsEachStringAtTheClipArea) {
    // Default picture 1200 x 900 with a panel of 220: plot area 980 x 900; with the clip margin of
    // 16 the strings are kept within x from -16 to 996 and y from -16 to 916. The transform
    //   px = (X - 1000) * 2,  py = (2000 - Y) * 2   and back   X = 1000 + px / 2,  Y = 2000 - py / 2.
    PlanView view;
    view.Fixed = PlanTransform{2, 1000, 2000};
    const auto plan = [](double px, double py) { return PlanPoint{1000 + px / 2, 2000 - py / 2}; };
    struct Case {
        const char* what;
        std::vector<PlanPoint> points;
        std::vector<std::vector<PlanPixel>> drawn; // a polyline for each run across the area
    } cases[] = {
        {"inside: as the transform maps it", {{1100, 1900}, {1200, 1800}}, {{{200, 200}, {400, 400}}}},
        {"both ends far off: cut at both edges", {{-1e6, 1800}, {1e6, 1800}}, {{{-16, 400}, {996, 400}}}},
        // Out through the top at x 200; back in along (200, -1000)-(600, 200), which reaches
        // y = -16 at t = 984 / 1200 = 0.82, x = 200 + 0.82 * 400 = 528.
        {"out and back in: two runs",
         {plan(200, 200), plan(200, -1000), plan(600, 200)},
         {{{200, 200}, {200, -16}}, {{528, -16}, {600, 200}}}},
        // (-100, 800)-(100, 1100) passes the bottom-left corner (-16, 916) outside: at x = -16
        // it is at y = 926, and at y = 916 at x = -22.7.
        {"past a corner", {plan(-100, 800), plan(100, 1100)}, {}},
        {"wholly off", {plan(2000, -500), plan(3000, -600)}, {}},
        {"one point in: a dot", {plan(50, 60)}, {{{50, 60}}}},
        {"one point off", {plan(50, 960)}, {}},
        // Out through the right edge: (900, 800)-(1100, 1000) reaches x = 996 at t = 0.48, y = 896.
        // Back in through the bottom: (1100, 1000)-(900, 850) is at x = 996 only at y = 922, and
        // reaches y = 916 at t = 84 / 150 = 0.56, x = 1100 - 0.56 * 200 = 988.
        {"out past the bottom-right corner and back",
         {plan(900, 800), plan(1100, 1000), plan(900, 850)},
         {{{900, 800}, {996, 896}}, {{988, 916}, {900, 850}}}},
    };
    for (const Case& c : cases) {
        const std::vector<PlanString> strings = {PointString("Survey", "s", c.points)};
        const PlanDrawing drawing = BuildPlanDrawing(strings, view);
        EXPECT_EQ(drawing.Transform.Scale, 2) << c.what;
        EXPECT_EQ(drawing.Transform.OriginX, 1000) << c.what;
        EXPECT_EQ(drawing.Transform.OriginY, 2000) << c.what;
        ASSERT_EQ(drawing.Polylines.size(), c.drawn.size()) << c.what;
        for (std::size_t k = 0; k < c.drawn.size(); ++k) {
            const PlanPolyline& line = drawing.Polylines[k];
            EXPECT_EQ(line.StringIndex, 0u) << c.what;
            EXPECT_EQ(line.Name, "s") << c.what;
            ASSERT_EQ(line.Points.size(), c.drawn[k].size()) << c.what << " run " << k;
            for (std::size_t i = 0; i < line.Points.size(); ++i) {
                EXPECT_NEAR(line.Points[i].X, c.drawn[k][i].X, 1e-9) << c.what << " run " << k << " " << i;
                EXPECT_NEAR(line.Points[i].Y, c.drawn[k][i].Y, 1e-9) << c.what << " run " << k << " " << i;
            }
        }
        // The legend is the whole data's, and a string out of view is not "nothing to draw".
        ASSERT_EQ(drawing.Legend.size(), 1u) << c.what;
        EXPECT_EQ(drawing.Legend[0].Label.Text, "Survey") << c.what;
        EXPECT_TRUE(LabelsOf(drawing, "Nothing to draw").empty()) << c.what;
    }
}

TEST(PlanFixedView, ATransformWithoutAUsableScaleIsIgnoredAndTheDataFitted) {
    const std::vector<PlanString> strings = {PointString("M", "a", {{0, 0}, {100, 50}})};
    const PlanDrawing fitted = BuildPlanDrawing(strings);
    for (const double scale :
         {0.0, -2.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
        PlanView view;
        view.Fixed = PlanTransform{scale, 0, 0};
        const PlanDrawing drawing = BuildPlanDrawing(strings, view);
        EXPECT_EQ(drawing.Transform.Scale, fitted.Transform.Scale) << scale;
        EXPECT_EQ(drawing.Transform.OriginX, fitted.Transform.OriginX) << scale;
        EXPECT_EQ(drawing.Transform.OriginY, fitted.Transform.OriginY) << scale;
    }
}

TEST(PlanFixedView, ThinsAtItsOwnScale) {
    // A zigzag along the X axis: X = i / 10 for i = 0..1000, Y = -0.02 for even i and +0.02 for
    // odd. Fitted (data 100 x 0.04 in a data area of 900 x 820) the scale is 9: the points are
    // 0.9 pixels apart and lie within 0.18 pixels either side of the axis, so within 0.36 of any
    // chord between two of them, under the tolerance of 0.5: the zigzag goes, and only the ends
    // stay (with the ends of the runs that the thinning works on, a few at most).
    std::vector<PlanPoint> points;
    for (int i = 0; i <= 1000; ++i)
        points.push_back({i / 10.0, i % 2 == 0 ? -0.02 : 0.02});
    const std::vector<PlanString> strings = {PointString("Survey", "zigzag", points)};
    const PlanDrawing fitted = BuildPlanDrawing(strings);
    EXPECT_NEAR(fitted.Transform.Scale, 9, 1e-9);
    ASSERT_EQ(fitted.Polylines.size(), 1u);
    EXPECT_LE(fitted.Polylines[0].Points.size(), 4u);

    // Zoomed to 100 pixels a unit with X = 0 at the left edge and Y = 4.5 at the top: the points are
    // 10 pixels apart at py = (4.5 - Y) * 100, 452 and 448 in turn, every one kept. The plot area
    // ends at 980 and the clip area at 996: points 0 to 99 (px 0 to 990) are in, and the segment
    // from (990, 448) to (1000, 452) is cut at px 996, py = 448 + 0.6 * 4 = 450.4.
    PlanView view;
    view.Fixed = PlanTransform{100, 0, 4.5};
    const PlanDrawing zoomed = BuildPlanDrawing(strings, view);
    ASSERT_EQ(zoomed.Polylines.size(), 1u);
    const std::vector<PlanPixel>& drawn = zoomed.Polylines[0].Points;
    ASSERT_EQ(drawn.size(), 101u);
    for (std::size_t i = 0; i < 100; ++i) {
        EXPECT_NEAR(drawn[i].X, 10.0 * static_cast<double>(i), 1e-9) << i;
        EXPECT_NEAR(drawn[i].Y, i % 2 == 0 ? 452 : 448, 1e-9) << i;
    }
    EXPECT_NEAR(drawn[100].X, 996, 1e-9);
    EXPECT_NEAR(drawn[100].Y, 450.4, 1e-9);
}

TEST(PlanFixedView, ALongRoadZoomedInIsLabelledAlongItsStretchInView) {
    // A road due east from (0, 0), 10000 long, a point every 10. Zoomed to 5 pixels a unit with
    // X = 5000 at the left edge and Y = 90 at the top: the road runs at py = 450, and the plot area
    // (980 wide) shows X from 5000 to 5196. The chainage step is the least 1-2-5 value with
    // step * 5 >= 60: 20.
    PlanString road = Alignment("E", 10000, 1000, [](double c) { return PlanPoint{c, 0}; });
    road.TangentPoints = {{100, 0, 100, "TS  "}, {5100, 0, 5100, "SC  "}};
    PlanView view;
    view.Fixed = PlanTransform{5, 5000, 90};
    const PlanDrawing drawing = BuildPlanDrawing({road}, view);

    std::set<double> labelled;
    for (const PlanLabel& label : drawing.Labels) {
        if (!IsNumber(label.Text))
            continue;
        const double chainage = std::stod(label.Text);
        labelled.insert(chainage);
        const PlanPixel at = drawing.Transform.ToPixel(chainage, 0);
        EXPECT_NEAR(label.Position.X, at.X, 0.5 * label.Size) << label.Text;
        EXPECT_GT(label.Position.Y, 450) << label.Text;
        EXPECT_LT(label.Position.Y, 475) << label.Text;
    }
    // Every multiple whose label lies wholly in the picture; 5000 stands on its left edge, and a
    // label there would be cut in half.
    for (double chainage = 5020; chainage <= 5196; chainage += 20)
        EXPECT_EQ(labelled.count(chainage), 1u) << chainage;
    EXPECT_EQ(labelled.count(5000), 0u);
    // Only the stretch near the picture: of the 501 multiples of 20 along the road, a few dozen
    // at most, none near either end.
    EXPECT_LT(labelled.size(), 40u);
    EXPECT_GT(*labelled.begin(), 4000);
    EXPECT_LT(*labelled.rbegin(), 6000);

    // The tangent point in view has its tick and code; the one 4900 units off the left edge and
    // the name at the road's start have none.
    EXPECT_EQ(LabelsOf(drawing, "SC").size(), 1u);
    EXPECT_TRUE(LabelsOf(drawing, "TS").empty());
    EXPECT_TRUE(LabelsOf(drawing, "E").empty());
    const PlanPixel sc = drawing.Transform.ToPixel(5100, 0);
    bool tick = false;
    for (const PlanMark& m : drawing.Marks) {
        EXPECT_GT(std::min(m.From.X, m.To.X), -1000);
        EXPECT_LT(std::max(m.From.X, m.To.X), 2000);
        tick = tick || Distance({(m.From.X + m.To.X) / 2, (m.From.Y + m.To.Y) / 2}, sc) < 1e-6;
    }
    EXPECT_TRUE(tick);

    // The road is drawn across the plot area, cut at the clip area's edges.
    ASSERT_EQ(drawing.Polylines.size(), 1u);
    const std::vector<PlanPixel>& drawn = drawing.Polylines[0].Points;
    EXPECT_NEAR(drawn.front().X, -16, 1e-9);
    EXPECT_NEAR(drawn.back().X, 996, 1e-9);
    for (const PlanPixel& p : drawn)
        EXPECT_NEAR(p.Y, 450, 1e-9);
    // The legend still names the road.
    ASSERT_FALSE(drawing.Legend.empty());
    EXPECT_EQ(drawing.Legend[0].Label.Text, "E (Roads)");
}

TEST(PlanFixedView, BuildsOverAChosenFewOfTheStrings) {
    const std::vector<PlanString> strings = {
        PointString("Survey", "a", {{0, 0}, {100, 0}}),
        PointString("Kerbs", "b", {{0, 300}, {100, 300}}),
        PointString("Survey", "c", {{0, 50}, {100, 50}}),
    };
    const std::vector<const PlanString*> chosen = {&strings[2], &strings[0]};
    const PlanDrawing drawing = BuildPlanDrawing(std::span<const PlanString* const>(chosen));
    ASSERT_EQ(drawing.Polylines.size(), 2u);
    EXPECT_EQ(drawing.Polylines[0].Name, "c");
    EXPECT_EQ(drawing.Polylines[0].StringIndex, 0u);
    EXPECT_EQ(drawing.Polylines[1].Name, "a");
    EXPECT_EQ(drawing.Polylines[1].StringIndex, 1u);
    // Fitted to the two chosen, 100 x 50 in a data area of 900 x 820: scale min(900 / 100,
    // 820 / 50) = 9 (all three, 300 high, would give 820 / 300).
    EXPECT_NEAR(drawing.Transform.Scale, 9, 1e-9);
    ASSERT_EQ(drawing.Legend.size(), 1u);
    EXPECT_EQ(drawing.Legend[0].Label.Text, "Survey");
}
