#include "desktop/PlanViewState.h"

#include "base/Basics.h"

#include <chrono>
#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

using namespace genioconv;

namespace {

// A road along the x axis from 0 to 100 with its chainages from 1000, and a point string that turns:
// (0, 0), (30, 40), (30, 100).
std::shared_ptr<const std::vector<PlanString>> Strings() {
    auto strings = std::make_shared<std::vector<PlanString>>();
    PlanString road{"ROADS", "MC01", PlanStringKind::Alignment, {}, {}, {}, {}};
    for (int k = 0; k <= 10; ++k) {
        road.Points.push_back({10.0 * k, 0});
        road.Chainages.push_back(1000 + 10.0 * k);
        road.Levels.push_back(100 + k); // rising 1 in 10
    }
    strings->push_back(road);
    // Its last point without a level.
    strings->push_back(
        {"KERBS", "kerb", PlanStringKind::Design, {{0, 0}, {30, 40}, {30, 100}}, {}, {}, {10, 20, NullValue}});
    return strings;
}

// Waits until the state shows the drawing of its latest request.
void WaitShown(PlanViewState& state) {
    for (int round = 0; round < 2000 && (state.Building() || !state.Drawing()); ++round) {
        state.TakeBuilt();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_FALSE(state.Building());
}

class PlanViewStateTest : public ::testing::Test {
protected:
    PlanViewStateTest() : State([] {}) {
        State.SetSize(600, 400);
        State.SetStrings(Strings());
        WaitShown(State);
    }
    PlanPixel PixelOf(PlanPoint p) const { return State.TargetTransform().ToPixel(p.X, p.Y); }
    PlanViewState State;
};

void ExpectNear(PlanPixel a, PlanPixel b, const std::string& what) {
    EXPECT_NEAR(a.X, b.X, 1e-6) << what;
    EXPECT_NEAR(a.Y, b.Y, 1e-6) << what;
}

} // namespace

TEST(PlanViewStateMessages, WaitsThenSaysWhenThereIsNothingToShow) {
    PlanViewState state([] {});
    EXPECT_EQ(state.Paint(), PlanPaint::Message);
    EXPECT_EQ(state.Message(), "Drawing the plan...");
    state.SetStrings(std::make_shared<const std::vector<PlanString>>());
    for (int round = 0; round < 2000 && state.Building(); ++round) {
        state.TakeBuilt();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(state.Message(), "No plan to show");
    state.SetWaiting();
    EXPECT_EQ(state.Message(), "Drawing the plan...");
}

// Zooming keeps the plan point under the pixel where it is: ToPixel after the zoom gives the pixel
// back for the point ToPlan gave before it.
TEST_F(PlanViewStateTest, ZoomKeepsThePointUnderThePixel) {
    const std::tuple<double, double, double> cases[] = {
        {300, 200, 1.25}, {10, 390, 1.25}, {580, 5, 1 / 1.25}, {123.5, 77.25, 4}, {300, 200, 0.5}};
    for (const auto& [x, y, factor] : cases) {
        const PlanTransform before = State.TargetTransform();
        const PlanPoint under = before.ToPlan({x, y});
        ASSERT_TRUE(State.ZoomAbout({x, y}, factor));
        const PlanTransform after = State.TargetTransform();
        EXPECT_NEAR(after.Scale, before.Scale * factor, before.Scale * factor * 1e-12);
        ExpectNear(after.ToPixel(under.X, under.Y), {x, y}, "zoom about " + std::to_string(x));
    }
}

// Zooming stops 1e5 times closer and 20 times farther than the fitted view.
TEST_F(PlanViewStateTest, ZoomStopsAtItsLimits) {
    const double fitted = State.TargetTransform().Scale;
    for (int k = 0; k < 100; ++k)
        State.Wheel({300, 200}, 1);
    EXPECT_NEAR(State.TargetTransform().Scale, fitted * 1e5, fitted * 1e-6);
    EXPECT_FALSE(State.Wheel({300, 200}, 1));
    for (int k = 0; k < 200; ++k)
        State.Wheel({300, 200}, -1);
    EXPECT_NEAR(State.TargetTransform().Scale, fitted / 20, fitted * 1e-9);
    EXPECT_TRUE(State.Fit());
    WaitShown(State);
    EXPECT_DOUBLE_EQ(State.TargetTransform().Scale, fitted);
}

// A drag moves the plan with the cursor: the plan point under the press comes to lie under the
// cursor. A move shorter than the threshold is no drag, and its release is a click.
TEST_F(PlanViewStateTest, DragMovesThePlanWithTheCursor) {
    const PlanPoint under = State.TargetTransform().ToPlan({200, 150});
    State.Press({200, 150});
    EXPECT_FALSE(State.DragTo({202, 151}, 4));
    EXPECT_TRUE(State.DragTo({260, 110}, 4));
    ExpectNear(State.TargetTransform().ToPixel(under.X, under.Y), {260, 110}, "dragged");
    EXPECT_FALSE(State.Release({260, 110})); // the end of a drag picks nothing
    EXPECT_FALSE(State.Dragging());
    EXPECT_TRUE(State.DoubleClick()); // fits again
}

// The arrows move the view by an eighth of the plot area; + and - zoom by 1.25 about its middle;
// Home fits again.
TEST_F(PlanViewStateTest, TheKeysMoveZoomAndFit) {
    const PlanRect area = State.Drawing()->PlotArea;
    const PlanPixel middle{area.Left + area.Width / 2, area.Top + area.Height / 2};
    struct Case {
        PlanKey Key;
        double Dx, Dy, Zoom; // pixels the view moves by, and its zoom
    };
    const Case cases[] = {
        {PlanKey::Left, -area.Width / 8, 0, 1}, {PlanKey::Right, area.Width / 8, 0, 1},
        {PlanKey::Up, 0, -area.Height / 8, 1},  {PlanKey::Down, 0, area.Height / 8, 1},
        {PlanKey::ZoomIn, 0, 0, 1.25},          {PlanKey::ZoomOut, 0, 0, 1 / 1.25},
    };
    for (const Case& c : cases) {
        const PlanTransform before = State.TargetTransform();
        // The plan point that comes to lie at the middle: the one at middle + (dx, dy) before.
        const PlanPoint coming = before.ToPlan({middle.X + c.Dx, middle.Y + c.Dy});
        ASSERT_TRUE(State.Key(c.Key));
        const PlanTransform after = State.TargetTransform();
        EXPECT_NEAR(after.Scale, before.Scale * c.Zoom, before.Scale * 1e-12);
        ExpectNear(after.ToPixel(coming.X, coming.Y), middle,
                   "key " + std::to_string(static_cast<int>(c.Key)));
        EXPECT_TRUE(State.Fit());
        WaitShown(State);
    }
}

// While the rebuild of a moved view runs, the last drawing is painted mapped onto the new view.
TEST_F(PlanViewStateTest, TheLastDrawingIsPaintedMovedUntilTheNextIsReady) {
    const PlanTransform drawn = State.Drawing()->Transform;
    const PlanPoint p{30, 40};
    State.ZoomAbout({100, 100}, 2);
    ASSERT_EQ(State.Paint(), PlanPaint::Moved);
    const PlanTransform target = State.TargetTransform();
    ExpectNear(State.Mapping().Map(drawn.ToPixel(p.X, p.Y)), target.ToPixel(p.X, p.Y), "mapped");
    WaitShown(State);
    EXPECT_EQ(State.Paint(), PlanPaint::AsBuilt);
    for (int k = 0; k < 7; ++k)
        State.ZoomAbout({100, 100}, 2); // 128 times the drawing's scale
    EXPECT_EQ(State.Paint(), PlanPaint::PanelOnly);
}

// A click names the string under it with the place on it nearest the click: the chainage on a road,
// the distance from its first point on another string, the coordinates and the level between the
// levels of the points either side (hand worked: the point string's legs are 50 and 60 long; (15,
// 20) lies halfway along the first, between levels 10 and 20; (30, 70) lies 30 along the second,
// whose end has no level).
TEST_F(PlanViewStateTest, AClickNamesTheStringAndThePlaceOnIt) {
    const std::tuple<PlanPoint, const char*> cases[] = {
        {{45, 0}, "Model: ROADS\nString: MC01\nChainage: 1045.000\nX: 45.000  Y: 0.000  Level: 104.500"},
        {{30, 70}, "Model: KERBS\nString: kerb\nDistance along: 80.000\nX: 30.000  Y: 70.000"},
        {{15, 20}, "Model: KERBS\nString: kerb\nDistance along: 25.000\nX: 15.000  Y: 20.000  Level: 15.000"},
    };
    for (const auto& [at, text] : cases) {
        const std::optional<PlanPick> pick = State.Pick(PixelOf(at));
        ASSERT_TRUE(pick) << text;
        EXPECT_EQ(pick->Text, text);
    }
    // A press and release without a move is a click: its readout stays until the next.
    State.Press(PixelOf({45, 0}));
    ASSERT_TRUE(State.Release(PixelOf({45, 0})));
    EXPECT_EQ(State.PickedText(), std::get<1>(cases[0]));
    EXPECT_FALSE(State.Pick(PixelOf({90, 90})));
}

// Only the models shown are drawn, and a change of them fits the plan to what is shown.
TEST_F(PlanViewStateTest, ShowingOtherModelsFitsWhatIsShown) {
    State.ZoomAbout({300, 200}, 3);
    EXPECT_TRUE(State.SetShownModels({"KERBS"}));
    EXPECT_FALSE(State.SetShownModels({"KERBS"}));
    WaitShown(State);
    ASSERT_EQ(State.Drawing()->Polylines.size(), 1u);
    EXPECT_EQ(State.Drawing()->Polylines[0].Name, "kerb");
    EXPECT_EQ(State.Paint(), PlanPaint::AsBuilt);
}

// The legend gets the room its rows need where the view can spare it: no name is cut in a narrow
// plan that has room for it.
TEST(PlanViewLegend, RowsAreNotCutWhereThereIsRoom) {
    PlanViewState state([] {});
    state.SetSize(380, 330);
    state.SetStrings(Strings());
    WaitShown(state);
    for (const PlanLegendEntry& entry : state.Drawing()->Legend)
        EXPECT_EQ(entry.Label.Text.find("\xE2\x80\xA6"), std::string::npos) << entry.Label.Text;
}

// More models than the drawing's ten colours: every model keeps a colour of its own, in the plan and
// in the legend.
TEST(PlanViewLegend, ModelsBeyondTheTenthKeepColoursOfTheirOwn) {
    std::set<std::tuple<int, int, int>> seen;
    for (std::size_t k = 0; k < 100; ++k) {
        const PlanColour c = ModelColour(k);
        EXPECT_TRUE(seen.insert({c.R, c.G, c.B}).second) << k;
    }
    auto strings = std::make_shared<std::vector<PlanString>>();
    for (int k = 0; k < 24; ++k)
        strings->push_back({"Survey " + std::to_string(k + 1),
                            "s",
                            PlanStringKind::Design,
                            {{0, 10.0 * k}, {100, 10.0 * k}},
                            {},
                            {},
                            {}});
    PlanViewState state([] {});
    state.SetSize(900, 700);
    state.SetStrings(strings);
    WaitShown(state);
    const PlanDrawing& drawing = *state.Drawing();
    ASSERT_EQ(drawing.Polylines.size(), 24u);
    for (std::size_t k = 0; k < 24; ++k) {
        const PlanColour c = drawing.Polylines[k].Style.Colour;
        const PlanColour expected = ModelColour(k);
        EXPECT_TRUE(c == expected) << drawing.Polylines[k].Model;
    }
    for (const PlanLegendEntry& entry : drawing.Legend) {
        if (!entry.HasSwatch)
            continue;
        ASSERT_EQ(entry.Label.Text.rfind("Survey ", 0), 0u) << entry.Label.Text;
        const std::size_t k = std::stoul(entry.Label.Text.substr(7)) - 1;
        EXPECT_TRUE(entry.Style.Colour == ModelColour(k)) << entry.Label.Text;
    }
}
